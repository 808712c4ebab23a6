// Playing scenarios: the steps run where the window's handlers would run them, in the
// pumps of the running instrument or at once while it is off.
#include <ostream>

#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/LcdGeometry.h"
#include "scenario/Scenario.h"
#include "scripted/FrameText.h"
#include "scripted/ScriptedPanel.h"

namespace {

// What the window's LCD image shows, read back from its 2 x 2 blocks.
std::string ShownFrame(const ScriptedPanel& panel) {
  std::string text;
  text.reserve((LCD_WIDTH + 1) * LCD_HEIGHT);
  for (int y = 0; y < LCD_HEIGHT; ++y) {
    for (int x = 0; x < LCD_WIDTH; ++x) {
      text += panel.ImagePixel(2 * x, 2 * y) == COLOUR_LCD_LIT ? FRAME_TEXT_LIT : FRAME_TEXT_UNLIT;
    }
    text += '\n';
  }
  return text;
}

class Player {
 public:
  Player(const Scenario& scenario, std::ostream& out) : scenario_(scenario), out_(out) {}

  ScenarioOutcome Run() {
    // Every wait, every splash that can still be running at the end, and some slack: a
    // sound scenario never reaches this, and nothing can make it run longer.
    pumpLimit_ = scenario_.TotalWait + static_cast<uint64_t>(SPLASH_PASSES) * (scenario_.PowerOns + 1) + 16;
    panel_.RecordFrames(false);
    panel_.SetPumpLimit(pumpLimit_);
    panel_.EveryPump([this](ScriptedPanel&) { OnPump(); });

    const std::vector<ScenarioStep>& steps = scenario_.Steps;
    // While off, steps run here; ON hands them to the pumps of the running instrument.
    while (!stopped_ && next_ < steps.size()) {
      const ScenarioStep& step = steps[next_++];
      if (step.Kind == StepKind::Wait) {
        Stop(ScenarioStatus::Error, step, "the instrument is off, so no pass can go by");
      } else if (step.Kind == StepKind::ButtonOn) {
        panel_.PressOn();
        if (waiting_ && waitStep_ != nullptr && !stopped_) {
          Stop(ScenarioStatus::Error, *waitStep_,
               "the instrument was switched off before this wait was over");
        }
        waiting_ = false;
      } else {
        Perform(step);
      }
    }
    outcome_.Pumps = panel_.Pumps();
    return outcome_;
  }

 private:
  // Runs in every pump of every power-on, after the pass has presented its frame.
  void OnPump() {
    if (stopped_ || next_ >= scenario_.Steps.size()) {
      panel_.PressOff();
      return;
    }
    if (panel_.Pumps() >= pumpLimit_) {
      Stop(ScenarioStatus::Error, waiting_ && waitStep_ != nullptr ? *waitStep_ : scenario_.Steps[next_],
           "the pump limit was reached");
      panel_.PressOff();
      return;
    }
    if (waiting_ && panel_.Pumps() < resumeAt_) return;
    waiting_ = false;
    while (!stopped_ && next_ < scenario_.Steps.size()) {
      const ScenarioStep& step = scenario_.Steps[next_++];
      if (step.Kind == StepKind::Wait) {
        waiting_ = true;
        waitStep_ = &step;
        resumeAt_ = panel_.Pumps() + static_cast<uint64_t>(step.Value);
        return;
      }
      if (step.Kind == StepKind::ButtonOn) {
        // A nested power-on: the steps that follow play in its pumps.
        panel_.PressOn();
        return;
      }
      if (step.Kind == StepKind::ButtonOff) {
        // The steps that follow wait until the instrument has reacted: off, or the next
        // pump of a splash that goes on.
        panel_.PressOff();
        waiting_ = true;
        waitStep_ = nullptr;
        resumeAt_ = panel_.Pumps() + 1;
        return;
      }
      Perform(step);
    }
    panel_.PressOff();
  }

  void Stop(ScenarioStatus status, const ScenarioStep& step, const std::string& message) {
    stopped_ = true;
    outcome_.Status = status;
    outcome_.Line = step.Line;
    outcome_.Message = scenario_.Name + ":" + std::to_string(step.Line) + ": " + step.Source + ": " + message +
                       " (pump " + std::to_string(panel_.Pumps()) + ")";
    panel_.PressOff();
  }

  void Held() { ++outcome_.Expectations; }

  void Perform(const ScenarioStep& step) {
    switch (step.Kind) {
      case StepKind::SliderY:
        panel_.SetSliderY(static_cast<int32_t>(step.Value));
        break;
      case StepKind::SliderZ:
        panel_.SetSliderZ(static_cast<int32_t>(step.Value));
        break;
      case StepKind::Preset:
        panel_.SetSliderY(ORIENTATION_PRESETS[step.Value].SliderY);
        panel_.SetSliderZ(ORIENTATION_PRESETS[step.Value].SliderZ);
        break;
      case StepKind::Key:
        panel_.PressKey(static_cast<uint8_t>(step.Value));
        break;
      case StepKind::ButtonOff:
        panel_.PressOff();
        break;
      case StepKind::Calibrate1G:
        panel_.PressCalibrate1G();
        break;
      case StepKind::Calibrate0G:
        panel_.PressCalibrate0G();
        break;
      case StepKind::TickCalibrate:
        panel_.SetCalibrate(step.Value != 0);
        break;
      case StepKind::TickKeyFast:
        panel_.SetKeyFast(step.Value != 0);
        break;
      case StepKind::ExpectField: {
        const int64_t actual = step.Field->Read(panel_);
        if (actual == step.Value) {
          Held();
        } else {
          Stop(ScenarioStatus::Failed, step,
               std::string(step.Field->Name) + " is " + std::to_string(actual) + ", not " +
                   std::to_string(step.Value));
        }
        break;
      }
      case StepKind::ExpectScreen:
      case StepKind::ExpectReturnScreen: {
        const bool current = step.Kind == StepKind::ExpectScreen;
        const ScreenHandler actual = current ? State.CurrentScreen : State.ReturnScreen;
        if (actual == step.Screen) {
          Held();
        } else {
          Stop(ScenarioStatus::Failed, step,
               std::string(current ? "CurrentScreen" : "ReturnScreen") + " is " + NameOfScreen(actual) +
                   ", not " + NameOfScreen(step.Screen));
        }
        break;
      }
      case StepKind::ExpectLcd: {
        const std::string shown = ShownFrame(panel_);
        if (shown == step.Frame) {
          Held();
        } else {
          Stop(ScenarioStatus::Failed, step,
               "the LCD differs from the " + step.FrameSource + " (rows marked >>)\n" +
                   FrameDiff(step.Frame, shown));
        }
        break;
      }
      case StepKind::PrintLcd:
        out_ << scenario_.Name << ":" << step.Line << ": LCD at pump " << panel_.Pumps() << "\n"
             << ShownFrame(panel_);
        break;
      case StepKind::PrintScreen:
        out_ << scenario_.Name << ":" << step.Line << ": CurrentScreen " << NameOfScreen(State.CurrentScreen)
             << ", ReturnScreen " << NameOfScreen(State.ReturnScreen) << " (pump " << panel_.Pumps()
             << ")\n";
        break;
      case StepKind::PrintField:
        out_ << scenario_.Name << ":" << step.Line << ": " << step.Field->Name << " " << step.Field->Read(panel_)
             << " (pump " << panel_.Pumps() << ")\n";
        break;
      case StepKind::ButtonOn:
      case StepKind::Wait:
        break;  // handled by the callers: they change where the following steps run
    }
  }

  const Scenario& scenario_;
  std::ostream& out_;
  ScriptedPanel panel_;
  uint64_t pumpLimit_ = 0;
  size_t next_ = 0;
  bool waiting_ = false;
  const ScenarioStep* waitStep_ = nullptr;
  uint64_t resumeAt_ = 0;
  bool stopped_ = false;
  ScenarioOutcome outcome_;
};

}  // namespace

ScenarioOutcome RunScenario(const Scenario& scenario, std::ostream& out) {
  State = InstrumentState{};
  Player player(scenario, out);
  return player.Run();
}
