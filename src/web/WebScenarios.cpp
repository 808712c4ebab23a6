// SPDX-License-Identifier: MIT
// The page as a ScenarioHost, and the plays of the steps and scenario files it is handed.
#include "web/WebScenarios.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/Presets.h"
#include "instrument/PowerOn.h"
#include "scenario/Reports.h"
#include "scenario/Scenario.h"
#include "scenario/ScenarioHost.h"
#include "scenario/StepKinds.h"
#include "scenario/TextKit.h"
#include "web/PageBridge.h"

namespace {

enum Answer { PASSED = 0, FAILED = 1, REJECTED = 2, STOPPED = 3 };

// One play: the steps of one request, the player, and what it printed. It lives until it has
// finished and no call is inside its Run any more (a power-on it started may run on).
struct WebPlay {
  int32_t Request = 0;
  bool Typed = false;  // steps typed into the hook: answered with one line
  bool ReadOnly = false;  // typed steps that only look: answered between two passes
  Scenario Steps;
  std::ostringstream Printed;
  PlayOptions Options;
  std::unique_ptr<ScenarioPlayback> Playback;
  bool Finished = false;
  std::chrono::steady_clock::time_point Started;
  int Inside = 0;  // calls inside its player: its Run, its pump hook (which may nest a power-on)
};

// The page's controls as the player works them, and what the page shows.
class WebHost final : public ScenarioHost, public PanelView {
 public:
  explicit WebHost(WebPanel& panel) : panel_(panel) {}

  void SetSliderY(int32_t position) override { panel_.MoveSlider(Axis::Y, position); }
  void SetSliderZ(int32_t position) override { panel_.MoveSlider(Axis::Z, position); }
  void PressPreset(int index) override {
    panel_.MoveSlider(Axis::Y, ORIENTATION_PRESETS[index].SliderY);
    panel_.MoveSlider(Axis::Z, ORIENTATION_PRESETS[index].SliderZ);
  }
  void SetCalibrate(bool ticked) override { panel_.SetTicked(WebEvent::Calibrate, ticked); }
  void SetKeyFast(bool ticked) override { panel_.SetTicked(WebEvent::KeyFast, ticked); }
  void PressKey(uint8_t key) override { panel_.Handle(WebEvent::Key, key); }
  void PressOn() override { panel_.Handle(WebEvent::On, 0); }
  void PressOff() override { panel_.Handle(WebEvent::Off, 0); }
  void PressCalibrate1G() override { panel_.Handle(WebEvent::Calibrate1G, 0); }
  void PressCalibrate0G() override { panel_.Handle(WebEvent::Calibrate0G, 0); }
  const PanelView& View() const override { return *this; }
  void ShownFrame(uint8_t* frame) const override { panel_.ShownFrame(frame); }
  uint64_t Presents() const override { return panel_.Presents(); }
  // The play whose player is listening from now on.
  void Serve(WebPlay* play) { play_ = play; }
  void OnEveryPump(std::function<void()> pumped) override {
    WebPlay* play = play_;
    panel_.SetPumpHook([play, pumped = std::move(pumped)] {
      ++play->Inside;
      pumped();
      --play->Inside;
    });
  }
  void OnEveryPresent(std::function<void(const uint8_t*)> presented) override {
    panel_.SetPresentHook(std::move(presented));
  }

  int32_t SliderY() const override { return panel_.SliderPositionY(); }
  int32_t SliderZ() const override { return panel_.SliderPositionZ(); }
  int32_t LabelY() const override { return panel_.LabelY(); }
  int32_t LabelZ() const override { return panel_.LabelZ(); }
  bool Calibrate() const override { return panel_.CalibrateTicked(); }
  bool KeyFast() const override { return panel_.KeyFastTicked(); }
  bool LcdVisible() const override { return panel_.LcdShownVisible(); }
  uint32_t Led() const override { return panel_.Led(); }
  uint64_t Pumps() const override { return panel_.Pumps(); }
  // Stop ends the play at its next step or pump.
  bool Abandoned() const override { return panel_.StopRequested(); }

 private:
  WebPanel& panel_;
  WebPlay* play_ = nullptr;
};

class Plays {
 public:
  explicit Plays(WebPanel& panel) : panel_(panel), host_(panel) {}

  void Handle(WebEvent kind, int32_t request) {
    Tidy();
    if (!plays_.empty() && !plays_.back()->Finished) {
      PageAnswer(request, REJECTED, "a scenario is playing: wait for its end (or press Stop to end it)");
      return;
    }
    auto play = std::make_unique<WebPlay>();
    play->Request = request;
    play->Typed = kind == WebEvent::Step;
    // Typed into a running page, the steps go on from what the LCD shows.
    if (play->Typed) play->Steps.LitBefore = PowerOnNesting() > 0;
    if (!Read(*play)) return;
    if (!play->Typed) {
      // A scenario file starts from the program-start state, as in the runner, so both end
      // at the same frame; the page's JavaScript has switched the instrument off first.
      if (PowerOnNesting() > 0) {
        PageAnswer(request, REJECTED, "the instrument is still on: press Stop, then play the scenario");
        return;
      }
      panel_.ResetToStart();
    }
    // Typed steps that only look (print, expect) are answered at once, as the window's socket
    // answers them: no pass runs for them, so a paused instrument stays where it is and only
    // Step advances it.
    play->ReadOnly = play->Typed && std::all_of(play->Steps.Steps.begin(), play->Steps.Steps.end(),
                                                [](const ScenarioStep& step) { return StepOnlyReads(step.Kind); });
    panel_.ClearStop();
    if (!play->ReadOnly) panel_.SetDriver(play->Typed ? Driver::Typed : Driver::File);
    WebPlay* playing = play.get();
    SetOptions(*playing);
    playing->Playback = std::make_unique<ScenarioPlayback>(playing->Steps, host_, playing->Printed, playing->Options);
    plays_.push_back(std::move(play));
    host_.Serve(playing);
    if (PowerOnNesting() > 0 && !playing->ReadOnly) {
      // Typed while the instrument runs: the steps run in its pumps.
      playing->Playback->RunInPumps();
      return;
    }
    ++playing->Inside;
    playing->Playback->Run();  // returns when a power-on it started has ended
    --playing->Inside;
    Tidy();
  }

  // The instrument has gone off. Steps typed while it ran play in its pumps, and a pump no
  // longer comes: they end here. After their own "button off" nothing is left to run; steps
  // typed after it would have to run while off, and the answer says to type them again.
  void WentOff() {
    if (plays_.empty()) return;
    WebPlay& play = *plays_.back();
    if (play.Finished || !play.Typed || play.Inside > 0) return;
    const std::vector<ScenarioStep>& steps = play.Steps.Steps;
    if (panel_.StopRequested() || (!steps.empty() && steps.back().Kind == StepKind::ButtonOff)) {
      ScenarioOutcome outcome;
      outcome.Pumps = panel_.Pumps();
      Answer(play, outcome);
    } else {
      play.Finished = true;
      panel_.SetDriver(Driver::User);
      PageAnswer(play.Request, REJECTED,
                 "the instrument went off before these steps had run; type the steps that follow OFF again");
    }
    Tidy();
  }

 private:
  // Reads the request's steps with the shared reader; a rejected text is answered here.
  bool Read(WebPlay& play) {
    const std::string text = PageRequestText(play.Request);
    play.Steps.Name = PageRequestName(play.Request);
    play.Steps.Open = [](const std::string& path) -> std::unique_ptr<std::istream> {
      std::string content;
      if (!PageReadFile(path, &content)) return nullptr;
      return std::make_unique<std::istringstream>(std::move(content));
    };
    std::vector<ScenarioError> errors;
    if (text.size() > SCENARIO_FILE_MAX) {
      errors.push_back({0, "the scenario file '" + play.Steps.Name + "' is larger than " +
                               std::to_string(SCENARIO_FILE_MAX) + " bytes"});
    }
    // Paths in the scenario are beside it, as in the runner; typed steps are beside the page.
    const std::string folder = play.Typed ? "" : FolderOf(play.Steps.Name);
    if (errors.empty() && ParseScenario(text, folder, play.Steps, errors)) return true;
    std::ostringstream problems;
    ReportProblems(problems, play.Steps.Name, errors);
    std::string message = problems.str();
    if (play.Typed) {
      // The hook answers in lines without a last newline, as it answers the rest.
      while (!message.empty() && message.back() == '\n') message.pop_back();
    } else {
      message += play.Steps.Name + ": rejected, nothing was played\n";
    }
    PageAnswer(play.Request, REJECTED, message);
    return false;
  }

  void SetOptions(WebPlay& play) {
    play.Options.OffAtEnd = false;  // the page goes on showing where the play ended
    // Snapshots and recordings become files the page offers to save; a file play may record
    // its whole session as a GIF when the page asks.
    play.Options.WritePictures = true;
    if (play.Typed) {
      play.Options.PassesBefore = panel_.Pumps();
    } else {
      play.Options.StepFailed = [](const std::string& message) { PageMessage(message); };
      if (PageRequestWantsRecording(play.Request) != 0) play.Options.RecordPath = StemOf(play.Steps.Name) + ".gif";
      play.Started = std::chrono::steady_clock::now();
    }
    play.Options.Finished = [this, &play](const ScenarioOutcome& outcome) { Answer(play, outcome); };
  }

  void Answer(WebPlay& play, const ScenarioOutcome& outcome) {
    play.Finished = true;
    const bool stopped = panel_.StopRequested();
    panel_.ClearStop();
    if (!play.ReadOnly) panel_.SetDriver(Driver::User);
    const int status = stopped                                    ? STOPPED
                       : outcome.Status == ScenarioStatus::Passed ? PASSED
                       : outcome.Status == ScenarioStatus::Failed ? FAILED
                                                                  : REJECTED;
    std::string printed = play.Printed.str();
    if (stopped) {
      // Stop is the user's end of the play, not a fault of the scenario.
      const std::string line = play.Steps.Name + ": stopped at pass " + std::to_string(panel_.Pumps()) + ", " +
                               std::to_string(outcome.Expectations) + " expectations held";
      PageAnswer(play.Request, STOPPED, play.Typed ? line : printed + line + "\n");
      return;
    }
    if (play.Typed) {
      // One answer: what the steps printed, the failure, or "ok".
      if (status != PASSED) {
        PageAnswer(play.Request, status, outcome.Message);
      } else {
        while (!printed.empty() && printed.back() == '\n') printed.pop_back();
        PageAnswer(play.Request, status, printed.empty() ? "ok" : printed);
      }
      return;
    }
    std::ostringstream text;
    text << printed;
    for (const std::string& note : outcome.Notes) text << play.Steps.Name << ": note: " << note << "\n";
    FileResult result;
    result.Path = play.Steps.Name;
    result.Line = outcome.Line;
    result.Message = outcome.Message;
    std::string detail;
    switch (outcome.Status) {
      case ScenarioStatus::Passed:
        detail = std::to_string(outcome.Expectations) + " expectations held in " + std::to_string(outcome.Pumps) +
                 " passes";
        break;
      case ScenarioStatus::Failed:
        result.Verdict = FileVerdict::Failed;
        detail = "after " + std::to_string(outcome.Expectations) + " expectations held";
        break;
      case ScenarioStatus::Error:
        result.Verdict = FileVerdict::Rejected;
        if (result.Line == 0) text << result.Message << "\n";
        detail = "could not be played as written";
        break;
    }
    ReportFile(text, text, result, detail);
    // The runner's JUnit report of this one file, for the user to save.
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - play.Started).count();
    if (result.Verdict == FileVerdict::Rejected && result.Line == 0) result.ProblemLine = 0;
    PageSaveText(StemOf(play.Steps.Name) + "-junit.xml", "application/xml",
                 JUnitReport({result}, result.Seconds, ReportTimestamp(), "browser"));
    PageAnswer(play.Request, status, text.str());
  }

  // Drops the plays that have finished and that no call is inside; the newest one's hooks
  // are taken off the panel first.
  void Tidy() {
    while (!plays_.empty()) {
      bool dropped = false;
      for (size_t i = 0; i < plays_.size(); ++i) {
        if (!plays_[i]->Finished || plays_[i]->Inside > 0) continue;
        if (i + 1 == plays_.size()) {
          panel_.SetPumpHook(nullptr);
          panel_.SetPresentHook(nullptr);
        }
        plays_.erase(plays_.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
        break;
      }
      if (!dropped) return;
    }
  }

  WebPanel& panel_;
  WebHost host_;
  std::vector<std::unique_ptr<WebPlay>> plays_;
};

}  // namespace

void ServeScenarios(WebPanel& panel) {
  static Plays plays(panel);
  panel.SetRequestHandler([](WebEvent kind, int32_t request) { plays.Handle(kind, request); });
  panel.SetOffHook([] { plays.WentOff(); });
}
