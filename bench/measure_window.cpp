// SPDX-License-Identifier: MIT
// Measures the simulator window as it runs on a real display: how long the splash lasts,
// how much of a core the window uses on the main display over ten seconds, and how long a
// knob click takes to show its effect on the LCD, and how long the window takes to be off after
// OFF ends a burst of thousands of ONs. Run it under a display, for example
//   xvfb-run -a build/release/bench/tq4measure-window
// It clicks through the real window with Qt Test's input events and closes it at the end.
#include <sys/resource.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "frontpanel/Application.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/LcdAccessible.h"
#include "frontpanel/Pcmain.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr double CPU_WINDOW_SECONDS = 10.0;
constexpr int CLICKS = 10;
// The burst: ONs as an autoclicker at about 400 a second sends them (up to seven in each
// turn of the event loop), then OFF twenty passes after the last. TQ4_BURST_ONS sets how many.
constexpr int BURST_ONS_DEFAULT = 3000;
constexpr int ONS_PER_TURN = 7;

// One measurement after another, checked on every turn of the event loop (once per pass
// while the instrument runs).
class Measurement {
 public:
  explicit Measurement(TForm1& window) : window_(window) {
    const int ons = qEnvironmentVariableIntValue("TQ4_BURST_ONS");
    burstOns_ = ons > 0 ? ons : BURST_ONS_DEFAULT;
    ticker_.setInterval(0);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { Tick(); });
  }

  void Start() {
    ticker_.start();
    QTimer::singleShot(300, [this] {
      onAt_ = Clock::now();
      QTest::mouseClick(window_.Button1, Qt::LeftButton);  // returns after OFF
    });
  }

  int Report() const {
    const QScreen* screen = window_.screen();
    const double hertz = screen != nullptr ? screen->refreshRate() : 0.0;
    std::printf("screen refresh rate reported: %.2f Hz\n", hertz);
    std::printf("splash: %d passes in %.3f s (%.1f ms a pass)\n", SPLASH_PASSES, splashSeconds_,
                1000.0 * splashSeconds_ / SPLASH_PASSES);
    std::printf("main display: %.1f passes a second, %.2f %% of one core over %.0f s\n",
                runPasses_ / runSeconds_, 100.0 * runCpu_ / runSeconds_, runSeconds_);
    std::printf(
        "burst: %d ONs in %.2f s, nested %d deep at most; after OFF the window was off in %.2f s "
        "(%llu passes); %.0f bytes of stack a nesting level\n",
        ons_, burstSeconds_, deepest_, offSeconds_, static_cast<unsigned long long>(passesAfterOff_),
        stackPerLevel_);
    if (!latencies_.empty()) {
      std::vector<double> sorted = latencies_;
      std::sort(sorted.begin(), sorted.end());
      double sum = 0;
      for (double l : sorted) sum += l;
      std::printf(
          "knob click to its effect on the LCD: mean %.1f ms, max %.1f ms over %zu clicks "
          "(%.1f passes on average)\n",
          1000.0 * sum / sorted.size(), 1000.0 * sorted.back(), sorted.size(),
          static_cast<double>(latencyPasses_) / sorted.size());
    }
    return 0;
  }

 private:
  void Tick() {
    const Clock::time_point now = Clock::now();
    switch (phase_) {
      case Phase::Splash:
        if (window_.Pumps() > static_cast<uint64_t>(SPLASH_PASSES)) {
          splashSeconds_ = Seconds(now - onAt_);
          phase_ = Phase::Settle;
          phaseAt_ = now;
        }
        break;
      case Phase::Settle:
        if (Seconds(now - phaseAt_) > 1.0) {
          phase_ = Phase::Cpu;
          phaseAt_ = now;
          cpuAt_ = CpuSeconds();
          pumpsAt_ = window_.Pumps();
        }
        break;
      case Phase::Cpu:
        if (Seconds(now - phaseAt_) >= CPU_WINDOW_SECONDS) {
          runSeconds_ = Seconds(now - phaseAt_);
          runCpu_ = CpuSeconds() - cpuAt_;
          runPasses_ = static_cast<double>(window_.Pumps() - pumpsAt_);
          phase_ = Phase::Click;
        }
        break;
      case Phase::Click:
        stackAtOne_ = StackAddress();  // one power-on running
        if (static_cast<int>(latencies_.size()) == CLICKS) {
          phase_ = Phase::Burst;
          phaseAt_ = now;
          // From a timer of its own: an ON that nests runs until OFF inside it.
          QTimer::singleShot(0, [this] { PressOns(); });
          break;
        }
        // The knob opens the main menu from the main display, and its first row (EXIT)
        // closes it again.
        screenBefore_ = State.CurrentScreen;
        clickPumps_ = window_.Pumps();
        clickAt_ = now;
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          window_.Image5->geometry().center());
        phase_ = Phase::AwaitScreen;
        break;
      case Phase::AwaitScreen:
        // The screen changes in the pass after the click; the pass after that presents the
        // new screen, and this tick runs in the pump right after that present.
        if (State.CurrentScreen != screenBefore_) {
          changedPumps_ = window_.Pumps();
          phase_ = Phase::AwaitPresent;
        }
        break;
      case Phase::AwaitPresent:
        if (window_.Pumps() > changedPumps_) {
          latencies_.push_back(Seconds(now - clickAt_));
          latencyPasses_ += window_.Pumps() - clickPumps_;
          phase_ = Phase::Click;
        }
        break;
      case Phase::Burst: {
        // The stack a nesting level takes: this tick runs in the innermost power-on's pump.
        const uintptr_t address = StackAddress();
        if (window_.OnDepth() > deepest_ && stackAtOne_ != 0) {
          stackPerLevel_ = static_cast<double>(stackAtOne_ - address) / (window_.OnDepth() - 1);
        }
        deepest_ = std::max(deepest_, window_.OnDepth());
        if (ons_ == burstOns_ && window_.Pumps() >= lastOnPump_ + 20) {
          burstSeconds_ = Seconds(now - phaseAt_);
          phase_ = Phase::AwaitOff;
          phaseAt_ = now;
          pumpsAt_ = window_.Pumps();
          QTest::mouseClick(window_.Button2, Qt::LeftButton);
        }
        break;
      }
      case Phase::AwaitOff:
        if (window_.OnDepth() == 0) {
          offSeconds_ = Seconds(now - phaseAt_);
          passesAfterOff_ = window_.Pumps() - pumpsAt_;
          phase_ = Phase::Done;
          QTimer::singleShot(0, [this] { window_.close(); });
        }
        break;
      case Phase::Done:
        break;
    }
  }

  static uintptr_t StackAddress() {
    volatile char here = 0;
    return reinterpret_cast<uintptr_t>(&here);
  }

  // Presses ON up to ONS_PER_TURN times, having asked for the next turn first: an ON that
  // nests returns only after OFF, and its event pump carries the burst on.
  void PressOns() {
    if (ons_ < burstOns_) {
      QTimer::singleShot(0, [this] { PressOns(); });
    }
    for (int i = 0; i < ONS_PER_TURN && ons_ < burstOns_ && phase_ == Phase::Burst; ++i) {
      ++ons_;
      lastOnPump_ = window_.Pumps();
      QTest::mouseClick(window_.Button1, Qt::LeftButton);
    }
  }

  enum class Phase { Splash, Settle, Cpu, Click, AwaitScreen, AwaitPresent, Burst, AwaitOff, Done };

  TForm1& window_;
  QTimer ticker_;
  Phase phase_ = Phase::Splash;
  Clock::time_point onAt_{};
  Clock::time_point phaseAt_{};
  Clock::time_point clickAt_{};
  double splashSeconds_ = 0;
  double cpuAt_ = 0;
  uint64_t pumpsAt_ = 0;
  double runSeconds_ = 1;
  double runCpu_ = 0;
  double runPasses_ = 0;
  ScreenHandler screenBefore_ = nullptr;
  uint64_t clickPumps_ = 0;
  uint64_t changedPumps_ = 0;
  uint64_t latencyPasses_ = 0;
  std::vector<double> latencies_;
  int burstOns_ = BURST_ONS_DEFAULT;
  int ons_ = 0;
  int deepest_ = 0;
  uintptr_t stackAtOne_ = 0;
  double stackPerLevel_ = 0;
  uint64_t lastOnPump_ = 0;
  double burstSeconds_ = 0;
  double offSeconds_ = 0;
  uint64_t passesAfterOff_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TForm1 window;
  MakeLcdAccessible(window, window.Image1, window.StatusBar1);
  window.show();
  Measurement measurement(window);
  measurement.Start();
  const int status = app.exec();
  return status != 0 ? status : measurement.Report();
}
