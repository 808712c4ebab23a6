// SPDX-License-Identifier: MIT
// ON pressed again and again: thousands of ONs nest no deeper than the instrument allows and
// one OFF ends them all; after OFF only the splash on the screen keeps its pace, while the
// splashes that outer power-ons still owe go through at once.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "support/CountingHooks.h"

namespace {

class PowerOnsTest : public WindowTest {
 protected:
  void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(PowerOnsTest, ABurstOfThousandsOfOnsThenOneOffReturnsEveryPowerOn) {
  constexpr int ONS = 3000;
  ShowWindow();
  int ons = 0;
  int deepest = 0;
  int deepestInstrument = 0;
  uint64_t lastOnPump = 0;
  uint64_t firstRunPump = 0;
  bool offPressed = false;
  // An autoclicker: every ON schedules the next from the event pump it runs in.
  std::function<void()> pressOn = [&] {
    if (++ons < ONS) {
      QTimer::singleShot(0, form.get(), pressOn);
    }
    lastOnPump = form->Pumps();
    Press(form->Button1);
  };
  script.Every([&] {
    deepest = std::max(deepest, form->OnDepth());
    deepestInstrument = std::max(deepestInstrument, PowerOnNesting());
    if (firstRunPump == 0 && HookCalls[HookId::RunLoopEnter] > 0) {
      firstRunPump = form->Pumps();
    }
  });
  script.Then([] { return true; }, [&] { pressOn(); });
  script.Then([&] { return ons == ONS && form->Pumps() >= lastOnPump + 20; },
              [&] {
                Press(form->Button2);
                offPressed = true;
              });
  script.Then([&] { return offPressed && form->OnDepth() == 0; }, [&] { form->close(); });
  script.Start();

  EXPECT_EQ(RunEventLoop(120000), 0);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(ons, ONS);
  EXPECT_EQ(form->OnDepth(), 0) << "every power-on returned";
  EXPECT_EQ(PowerOnNesting(), 0);
  EXPECT_EQ(deepest, MAX_NESTED_POWER_ONS);
  EXPECT_EQ(deepestInstrument, MAX_NESTED_POWER_ONS);
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], ONS) << "every ON restored the defaults";
  // The last ON played the splash from its first pass: the first warm-up ended with its 80th,
  // and OFF during it kept every run loop from being entered.
  EXPECT_EQ(firstRunPump, lastOnPump + RunPass(1));
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], MAX_NESTED_POWER_ONS);
  EXPECT_EQ(State.PowerOffRequested, 1);
}

TEST_F(PowerOnsTest, AfterOffOnlyTheSplashOnScreenKeepsItsPace) {
  struct Row {
    const char* Moment;
    int Nested;      // ONs pressed 5 pumps apart after the first
    uint64_t OffAt;  // pumps after the last ON
  };
  const Row rows[] = {
      {"a single splash near its end", 0, 70},
      {"the innermost of three splashing", 2, 70},
      {"the innermost of three running", 2, RunPass(3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Moment);
    State = InstrumentState{};
    form = std::make_unique<TForm1>();
    form->SetPacing(false);
    ShowWindow();
    WindowScript play;
    // The pump count at each ON (the first is pressed before any pump).
    std::vector<uint64_t> onPumps{0};
    for (int i = 0; i < row.Nested; ++i) {
      play.Then([&] { return form->Pumps() >= onPumps.back() + 5; },
                [&] {
                  onPumps.push_back(form->Pumps());
                  Press(form->Button1);
                });
    }
    uint64_t offPump = 0;
    uint64_t pacedAtOff = 0;
    uint64_t presentsAtOff = 0;
    play.Then([&] { return form->Pumps() >= onPumps.back() + row.OffAt; },
              [&] {
                // Paced from here on, as in the simulator.
                form->SetPacing(true);
                offPump = form->Pumps();
                pacedAtOff = form->PacedPresents();
                presentsAtOff = form->Presents();
                Press(form->Button2);
              });
    play.Start();
    Press(form->Button1);
    ASSERT_TRUE(play.Finished());

    // The splash on the screen at OFF finishes at its pace; each outer power-on, some passes
    // into its splash when the next ON came, owes the rest.
    const uint64_t splashEnd = onPumps.back() + SPLASH_PASSES;
    const uint64_t onScreen = offPump < splashEnd ? splashEnd - offPump : 0;
    uint64_t owed = 0;
    for (size_t i = 0; i + 1 < onPumps.size(); ++i) {
      owed += SPLASH_PASSES - (onPumps[i + 1] - onPumps[i]);
    }
    EXPECT_EQ(form->OnDepth(), 0);
    EXPECT_EQ(form->PacedPresents() - pacedAtOff, onScreen);
    EXPECT_EQ(form->Presents() - presentsAtOff, onScreen + owed);
    EXPECT_GT(owed + onScreen, 0u);
  }
}

}  // namespace
