// SPDX-License-Identifier: MIT
// Playing scenarios: the steps run where the window's handlers would run them, in the
// pumps of the running instrument or at once while it is off. One player for every host:
// the runner's headless panel here, the window's real controls in the simulator.
#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>

#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/LcdGeometry.h"
#include "scenario/FrameChecks.h"
#include "scenario/Pictures.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"
#include "scenario/ScriptedHost.h"
#include "scenario/StepFunctions.h"
#include "scenario/StepKinds.h"
#include "scenario/TextKit.h"
#include "scenario/ScenarioHost.h"
#include "lcdtext/FrameText.h"
#include "lcdtext/LcdTextFinder.h"
#include "scripted/ScriptedPanel.h"

namespace {

using FrameBytes = std::array<uint8_t, FRAME_BUFFER_SIZE>;

FrameBytes ShownFrame(const ScenarioHost& host) {
  FrameBytes frame{};
  host.ShownFrame(frame.data());
  return frame;
}

// Fields whose values are colours, shown in hex as "expect" takes them (0xRRGGBB).
bool IsHexField(const StateField* field) { return std::string_view(field->Name) == "Panel.Led"; }

std::string FieldValue(const StateField* field, int64_t value) {
  if (!IsHexField(field) || value < 0) return std::to_string(value);
  char text[24];
  std::snprintf(text, sizeof text, "0x%06" PRIX64, static_cast<uint64_t>(value));
  return text;
}

bool Compares(const ScenarioStep& step, int64_t actual) {
  switch (step.Compare) {
    case Comparison::Equal: return actual == step.Value;
    case Comparison::NotEqual: return actual != step.Value;
    case Comparison::Less: return actual < step.Value;
    case Comparison::LessOrEqual: return actual <= step.Value;
    case Comparison::Greater: return actual > step.Value;
    case Comparison::GreaterOrEqual: return actual >= step.Value;
    case Comparison::Between: return actual >= step.Value && actual <= step.High;
  }
  return false;
}

// What the expectation wants, as written after the field: "60", "not 5", ">= 3", "49..51".
std::string Wanted(const ScenarioStep& step) {
  const std::string value = FieldValue(step.Field, step.Value);
  switch (step.Compare) {
    case Comparison::Equal: return value;
    case Comparison::NotEqual: return "not " + value;
    case Comparison::Less: return "< " + value;
    case Comparison::LessOrEqual: return "<= " + value;
    case Comparison::Greater: return "> " + value;
    case Comparison::GreaterOrEqual: return ">= " + value;
    case Comparison::Between: return value + ".." + FieldValue(step.Field, step.High);
  }
  return value;
}

// A pixel count wanted: "1", ">= 1", "not 0", "3..10".
std::string CountWanted(const ScenarioStep& step) {
  const std::string value = std::to_string(step.Value);
  switch (step.Compare) {
    case Comparison::Equal: return value;
    case Comparison::NotEqual: return "other than " + value;
    case Comparison::Less: return "< " + value;
    case Comparison::LessOrEqual: return "<= " + value;
    case Comparison::Greater: return "> " + value;
    case Comparison::GreaterOrEqual: return ">= " + value;
    case Comparison::Between: return "within " + value + ".." + std::to_string(step.High);
  }
  return value;
}

std::string TextList(const uint8_t* frame) {
  std::string list;
  for (const LcdTextPlace& place : ListLcdTexts(frame)) list += "  " + DescribeLcdTextPlace(place) + "\n";
  return list.empty() ? "  (no text)\n" : list;
}

// A profile being played: its file open, its rows read one a pass.
struct Playing {
  const ScenarioStep* Step = nullptr;
  std::unique_ptr<std::istream> In;
  std::unique_ptr<ProfileReader> Reader;
};

}  // namespace

class StepPlayer {
 public:
  StepPlayer(const Scenario& scenario, ScenarioHost& host, std::ostream& out, const PlayOptions& options)
      : scenario_(scenario), out_(out), options_(options), panel_(host) {}

  // Into the running instrument: the first step runs in the next pump, and Finished tells
  // the end.
  void RunInPumps() { Listen(); }

  ScenarioOutcome Run() {
    Listen();
    if (options_.WritePictures && !options_.RecordPath.empty()) {
      std::string error;
      if (!session_.Open(options_.RecordPath, &error)) return Abandon(error);
    }

    const std::vector<ScenarioStep>& steps = scenario_.Steps;
    // While off, steps run here; ON hands them to the pumps of the running instrument.
    while (!stopped_ && next_ < steps.size()) {
      if (panel_.Abandoned()) {
        Abandon("the play was abandoned at line " + std::to_string(steps[next_].Line));
        break;
      }
      const ScenarioStep& step = steps[next_++];
      Started(step);
      if (step.Kind == StepKind::ExpectWithin) {
        // Checked now; waiting for it needs passes.
        if (!Await(step)) {
          awaiting_ = nullptr;
          Stop(ScenarioStatus::Error, step,
               "the expectation does not hold, and the instrument is off, so no pass can go by");
        }
      } else if (StepLetsPassesGo(step.Kind)) {
        Stop(ScenarioStatus::Error, step, "the instrument is off, so no pass can go by");
      } else if (step.Kind == StepKind::ButtonOn) {
        panel_.PressOn();
        if (waiting_ && waitStep_ != nullptr && !stopped_) {
          Stop(ScenarioStatus::Error, *waitStep_,
               "the instrument was switched off before this " +
                   std::string(waitStep_->Kind == StepKind::Play           ? "profile"
                               : waitStep_->Kind == StepKind::ExpectWithin ? "expectation's wait"
                                                                           : "wait") +
                   " was over");
        }
        waiting_ = false;
        awaiting_ = nullptr;
        playing_ = Playing{};
      } else {
        Perform(step);
        if (next_ < steps.size()) panel_.BetweenOffSteps();
      }
    }
    Finish();
    return outcome_;
  }

 private:
  // Each kind's play function is the player's own code, kept beside its row of the table.
  friend struct StepPlays;

  void Listen() {
    // Every wait and profile row, every splash that can still be running at the end, and
    // some slack: a sound scenario never reaches this, and nothing can make it run longer.
    pumpLimit_ = PumpLimit(scenario_);
    pumpsAtStart_ = panel_.View().Pumps();
    panel_.OnEveryPump([this] { OnPump(); });
    panel_.OnEveryPresent([this](const uint8_t* frame) {
      session_.Add(frame);
      recording_.Add(frame);
      Presented(frame);
    });
  }

  ScenarioOutcome Abandon(const std::string& error) {
    stopped_ = true;
    outcome_.Status = ScenarioStatus::Error;
    outcome_.Message = scenario_.Name + ": " + error;
    return outcome_;
  }

  uint64_t Pumps() const { return panel_.View().Pumps() - pumpsAtStart_; }
  // The pass number the player's lines name: its own passes, after those that went before.
  uint64_t Pass() const { return Pumps() + options_.PassesBefore; }

  void Started(const ScenarioStep& step) {
    if (options_.StepStarted) options_.StepStarted(step);
  }

  // Once, when every step has run or the play has stopped: recordings still open are
  // written, and whoever watches hears the outcome. The runner finishes after its closing
  // OFF, so a session's recording holds the passes that OFF lets run; the window as soon as
  // the last step has run, leaving the instrument running.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    // A failed text check whose next pass never came (the last step): its frame after is the
    // one the LCD keeps.
    WriteAfterPictures(lastFrame_.data());
    if (recording_.IsOpen()) FinishRecording(recordingStep_);
    if (session_.IsOpen()) {
      std::string error;
      bool empty = false;
      if (!session_.Close(&error, &empty) && outcome_.Status == ScenarioStatus::Passed) {
        outcome_.Status = ScenarioStatus::Error;
        outcome_.Message = scenario_.Name + ": " + error;
      }
      if (empty) outcome_.Notes.push_back("no frame was presented, so '" + options_.RecordPath + "' was not written");
    }
    outcome_.Pumps = Pumps();
    if (options_.Finished) options_.Finished(outcome_);
  }

  // Runs in every pump of every power-on, after the pass has presented its frame.
  void OnPump() {
    if (options_.EveryPass) options_.EveryPass();
    if (finished_) return;
    if (panel_.Abandoned()) {
      Abandon("the play was abandoned");
      return Finish();
    }
    if (stopped_) {
      if (options_.OffAtEnd) panel_.PressOff();
      return;
    }
    if (Pumps() >= pumpLimit_) {
      const size_t last = next_ < scenario_.Steps.size() ? next_ : scenario_.Steps.size() - 1;
      Stop(ScenarioStatus::Error, waiting_ && waitStep_ != nullptr ? *waitStep_ : scenario_.Steps[last],
           "the pump limit was reached");
      return;
    }
    if (waiting_ && Pumps() < resumeAt_) return;
    waiting_ = false;
    if (awaiting_ != nullptr && StillAwaiting()) return;
    if (playing_.Reader && PlayRow()) return;
    while (!stopped_ && next_ < scenario_.Steps.size()) {
      const ScenarioStep& step = scenario_.Steps[next_++];
      Started(step);
      if (step.Kind == StepKind::Wait) {
        waiting_ = true;
        waitStep_ = &step;
        resumeAt_ = Pumps() + static_cast<uint64_t>(step.Value);
        return;
      }
      if (step.Kind == StepKind::ExpectWithin) {
        if (Await(step)) continue;
        return;
      }
      if (step.Kind == StepKind::Play) {
        StartProfile(step);
        if (!stopped_ && PlayRow()) return;
        continue;
      }
      if (step.Kind == StepKind::ButtonOn) {
        // A nested power-on: the steps that follow play in its pumps. At the deepest nesting
        // ON only restarts the innermost splash once this pump is over, and no pass runs in
        // between: the steps after it run in this pump, as clicks after it do at the window.
        const uint64_t before = Pumps();
        panel_.PressOn();
        if (Pumps() != before || stopped_ || finished_) return;
        continue;
      }
      if (step.Kind == StepKind::ButtonOff && step.Value == 0) {
        // The steps that follow wait until the instrument has reacted: off, or the next
        // pump of a splash that goes on. An OFF pressed again before that (a splash goes on
        // after the first) has nothing left to change, so its steps wait for the instrument
        // to be off: every splash still owed has ended and no run loop was entered.
        const bool again = State.PowerOffRequested != 0;
        panel_.PressOff();
        waiting_ = true;
        waitStep_ = nullptr;
        resumeAt_ = again ? UINT64_MAX : Pumps() + 1;
        return;
      }
      Perform(step);
    }
    if (stopped_) return;
    // Every step has run (a wait or a profile at the end has had its passes).
    if (options_.OffAtEnd) {
      panel_.PressOff();
    } else {
      Finish();
    }
  }

  // "expect ... within N": checked now; true when it holds. Otherwise the next steps wait
  // while it is checked after each pass.
  bool Await(const ScenarioStep& step) {
    awaited_ = step;
    awaited_.Kind = step.Awaits;
    if (Probe()) {
      Held(step);
      return true;
    }
    awaiting_ = &step;
    awaitLeft_ = step.Within;
    waiting_ = true;
    waitStep_ = &step;
    resumeAt_ = Pumps() + 1;
    return false;
  }

  // A pass has gone by for the awaited expectation: true while it waits on. It holds at the
  // first pass where it holds; after its last pass it is checked as any expectation, its
  // failure saying how long it waited.
  bool StillAwaiting() {
    const ScenarioStep& step = *awaiting_;
    if (--awaitLeft_ > 0) {
      if (!Probe()) {
        waiting_ = true;
        resumeAt_ = Pumps() + 1;
        return true;
      }
      awaiting_ = nullptr;
      Held(step);
      return false;
    }
    awaiting_ = nullptr;
    failPrefix_ = "after waiting " + std::to_string(step.Within) + (step.Within == 1 ? " pass: " : " passes: ");
    Perform(awaited_);
    failPrefix_.clear();
    return stopped_;
  }

  // Whether the awaited expectation holds now, reporting nothing.
  bool Probe() {
    probing_ = true;
    probeHeld_ = false;
    Perform(awaited_);
    probing_ = false;
    return probeHeld_;
  }

  void StartProfile(const ScenarioStep& step) {
    playing_.Step = &step;
    playing_.In = scenario_.Open(step.Path);
    if (!playing_.In) {
      playing_ = Playing{};
      return Stop(ScenarioStatus::Error, step, "cannot read the profile '" + step.Path + "'");
    }
    playing_.Reader = std::make_unique<ProfileReader>(*playing_.In, step.Profile);
  }

  // Sets the sliders from the profile's next row and lets one pass go by: true while a
  // row was played. At the end the steps after "play" run in this pump.
  bool PlayRow() {
    ProfileRow row{};
    if (playing_.Reader->Next(&row)) {
      panel_.SetSliderY(row.Y);
      panel_.SetSliderZ(row.Z);
      waiting_ = true;
      waitStep_ = playing_.Step;
      resumeAt_ = Pumps() + 1;
      return true;
    }
    const ScenarioStep& step = *playing_.Step;
    const bool failed = playing_.Reader->Failed();
    // "play FILE clip": how many values were clipped, as a note.
    const ProfileReader& reader = *playing_.Reader;
    if (!failed && reader.Clipped() > 0) {
      outcome_.Notes.push_back("line " + std::to_string(step.Line) + ": " + step.Source + ": " +
                               std::to_string(reader.Clipped()) + " of " + std::to_string(reader.Samples()) +
                               " rows clipped to the instrument's range, the farthest " + reader.WorstClipped() +
                               " at " + step.Path + ":" + std::to_string(reader.WorstClippedLine()));
    }
    const std::string problem = step.Path + ":" + std::to_string(playing_.Reader->Line()) + ": " +
                                playing_.Reader->Problem();
    playing_ = Playing{};
    if (failed) Stop(ScenarioStatus::Error, step, "the profile changed since it was read: " + problem);
    return false;
  }

  void Stop(ScenarioStatus status, const ScenarioStep& step, const std::string& message) {
    stopped_ = true;
    outcome_.Status = status;
    outcome_.Line = step.Line;
    outcome_.Message = StepPrefix(step) + message + " (pump " + std::to_string(Pass()) + ")";
    if (options_.StepFailed) options_.StepFailed(outcome_.Message);
    // The runner ends the instrument at once; the window leaves it showing what failed.
    if (options_.OffAtEnd) {
      panel_.PressOff();
    } else {
      Finish();
    }
  }

  // A failed expectation: every one is kept; the first is the outcome's. With StopAtFirst it
  // stops the play, otherwise the play goes on.
  // Inside repeats, which run of each: "iteration 3 of 5", outer repeats first
  // ("iteration 2 of 3, 4 of 5"); empty outside.
  std::string Iteration() const {
    std::string text;
    for (size_t i = 0; i < repeats_.size(); ++i) {
      text += (i == 0 ? "iteration " : ", ") + std::to_string(repeatTotals_[i] - repeats_[i] + 1) + " of " +
              std::to_string(repeatTotals_[i]);
    }
    return text;
  }

  // "menu.scn:108: expect GNow 5: ", or inside a repeat
  // "menu.scn:108: iteration 3 of 5: expect GNow 5: ".
  std::string StepPrefix(const ScenarioStep& step) const {
    const std::string iteration = Iteration();
    return scenario_.Name + ":" + std::to_string(step.Line) + ": " + (iteration.empty() ? "" : iteration + ": ") +
           step.Source + ": ";
  }

  void Fail(const ScenarioStep& step, const std::string& expected, const std::string& actual,
            const std::string& said, std::vector<std::string> pictures = {}, std::string listing = {}) {
    if (probing_) return;
    const std::string message = failPrefix_ + said;
    ScenarioFailure failure;
    failure.Line = step.Line;
    failure.Iteration = Iteration();
    failure.Listing = std::move(listing);
    failure.Message = StepPrefix(step) + message + " (pump " + std::to_string(Pass()) + ")";
    failure.Expected = expected;
    failure.Actual = actual;
    failure.Pictures = std::move(pictures);
    failure.HeldBefore = outcome_.Expectations;
    outcome_.Failures.push_back(failure);
    if (outcome_.Failures.size() > 1 && !options_.StopAtFirst) {
      if (options_.StepFailed) options_.StepFailed(failure.Message);
      return;
    }
    outcome_.Expected = expected;
    outcome_.Actual = actual;
    if (options_.StopAtFirst) return Stop(ScenarioStatus::Failed, step, message);
    outcome_.Status = ScenarioStatus::Failed;
    outcome_.Line = step.Line;
    outcome_.Message = failure.Message;
    if (options_.StepFailed) options_.StepFailed(failure.Message);
  }

  // Every frame presented: the last two are kept, and the pictures waiting for the frame
  // after a failed "expect text" are written.
  void Presented(const uint8_t* frame) {
    std::memcpy(previousFrame_.data(), lastFrame_.data(), FRAME_BUFFER_SIZE);
    std::memcpy(lastFrame_.data(), frame, FRAME_BUFFER_SIZE);
    ++presented_;
    WriteAfterPictures(frame);
  }

  void WriteAfterPictures(const uint8_t* frame) {
    for (const auto& [failure, path] : afterPictures_) {
      std::string error;
      if (WriteFramePng(path, frame, &error)) {
        outcome_.Failures[failure].Pictures.push_back(path);
      } else {
        outcome_.Notes.push_back(error);
      }
    }
    afterPictures_.clear();
  }

  std::string ArtifactBase(const ScenarioStep& step) const {
    return JoinPath(options_.ArtifactsDir, options_.ArtifactsStem + "-line" + std::to_string(step.Line) + "-");
  }

  bool WantArtifacts() const { return options_.WritePictures && !options_.ArtifactsDir.empty() && !probing_; }

  void CheckText(const ScenarioStep& step) {
    const FrameBytes shown = ShownFrame(panel_);
    const LcdTextQuery& query = step.Text;
    const LcdTextSearch search = FindLcdText(shown.data(), query);
    if (search.Found != step.Negated) return Held(step);
    if (probing_) return;
    // What was wanted, as the step wrote it after "expect" (before its "within").
    const std::string asWritten = step.Within > 0 ? WithoutLastWords(step.Source, 2) : step.Source;
    const std::string wanted = Trim(asWritten.substr(asWritten.find_first_of(" \t") + 1));
    const std::string quoted = "\"" + query.Text + "\"";
    std::string message;
    std::string actual;
    // Where the text is drawn whole in any font and style, when the step looked only at
    // some places or styles.
    std::string elsewhere;
    if (!step.Negated) {
      constexpr size_t SHOWN_PLACES = 3;
      const std::vector<LcdTextPlace> places = FindLcdTextEverywhere(shown.data(), query.Text, SHOWN_PLACES + 1);
      for (size_t i = 0; i < places.size() && i < SHOWN_PLACES; ++i) {
        elsewhere += (i == 0 ? "" : ", ") + DescribeLcdTextPlace(places[i]);
      }
      if (places.size() > SHOWN_PLACES) elsewhere += ", and more";
    }
    const std::string drawnAs = elsewhere.empty() ? "" : "; it is drawn as " + elsewhere;
    if (step.Negated) {
      message = quoted + " is on the LCD: " + DescribeLcdTextPlace(search.Place);
      actual = DescribeLcdTextPlace(search.Place) + "\n";
    } else if (search.Clipped > 0) {
      const std::string pixels = std::to_string(search.Differing) + (search.Differing == 1 ? " pixel" : " pixels");
      const std::string characters =
          std::to_string(search.Clipped) + (search.Clipped == 1 ? " character" : " characters");
      message = quoted + " is not wholly on the LCD: " + DescribeLcdTextPlace(search.Place) + " is clipped, " +
                characters + " cut by the screen's edge (" + pixels + " beyond it)" + drawnAs;
      actual = "clipped: " + DescribeLcdTextPlace(search.Place) + ", " + pixels + " beyond the edge\n";
    } else if (search.Differing < 0) {
      message = elsewhere.empty() ? quoted + " is not on the LCD, and cannot be where the step looks"
                                  : quoted + " cannot be where the step looks" + drawnAs;
      actual = "";
    } else {
      const std::string where = elsewhere.empty() ? "is not on the LCD; the closest is "
                                                  : "is not where the step looks; the closest there is ";
      message = quoted + " " + where + DescribeLcdTextPlace(search.Place) + ", where " +
                std::to_string(search.Differing) + (search.Differing == 1 ? " pixel differs" : " pixels differ") +
                drawnAs;
      actual = "closest: " + DescribeLcdTextPlace(search.Place) + ", " + std::to_string(search.Differing) +
               " pixels differ\n";
    }
    if (!elsewhere.empty()) actual += "drawn as: " + elsewhere + "\n";
    const std::string listing = "texts on the LCD:\n" + TextList(shown.data());
    actual += listing;
    std::vector<std::string> pictures;
    if (WantArtifacts()) {
      const std::string base = ArtifactBase(step);
      std::string error;
      bool written = WriteFramePng(base + "actual.png", shown.data(), &error);
      if (written) pictures.push_back(base + "actual.png");
      if (written && !step.Negated && search.Differing > 0) {
        FrameBytes expected = shown;
        DrawLcdTextPlace(expected.data(), search.Place);
        written = WriteFramePng(base + "expected.png", expected.data(), &error) &&
                  WriteDiffPng(base + "diff.png", expected.data(), shown.data(), &error);
        if (written) pictures.insert(pictures.end(), {base + "expected.png", base + "diff.png"});
      }
      if (written && presented_ > 1) {
        written = WriteFramePng(base + "before.png", previousFrame_.data(), &error);
        if (written) pictures.push_back(base + "before.png");
      }
      // The frame after it is written when the next pass presents it.
      if (written) afterPictures_.emplace_back(outcome_.Failures.size(), base + "after.png");
      std::string names;
      for (const std::string& picture : pictures) {
        names += (names.empty() ? "" : ",") + picture.substr(base.size(), picture.size() - base.size() - 4);
      }
      message += written ? "; pictures in " + base + "{" + names + "}.png, and " + base +
                               "after.png once the next pass presents"
                         : "; " + error;
    }
    Fail(step, wanted, actual, message, pictures, listing);
  }

  void PrintText(const ScenarioStep& step) {
    const FrameBytes shown = ShownFrame(panel_);
    out_ << scenario_.Name << ":" << step.Line << ": text on the LCD at pump " << Pass() << "\n"
         << TextList(shown.data());
  }

  // An expectation held: every run counts, and its line once.
  void Held(const ScenarioStep& step) {
    if (probing_) {
      probeHeld_ = true;
      return;
    }
    ++outcome_.Expectations;
    if (heldLines_.insert(step.Line).second) ++outcome_.ExpectationLines;
  }

  void FinishRecording(const ScenarioStep* step) {
    std::string error;
    bool empty = false;
    if (!recording_.Close(&error, &empty)) {
      // A failure already reported stays the outcome; the recording's problem is a note then.
      if (!stopped_) return Stop(ScenarioStatus::Error, *step, error);
      outcome_.Notes.push_back(error);
    }
    if (empty) outcome_.Notes.push_back("no frame was presented, so '" + step->Path + "' was not written");
  }

  // expect lcd [region ...] lit|dark <comparison>.
  void CheckPixelCount(const ScenarioStep& step, const uint8_t* shown, const FrameRectangle& area, bool whole) {
    int lit = 0;
    for (int y = area.Y; y < area.Y + area.H; ++y) {
      for (int x = area.X; x < area.X + area.W; ++x) lit += FramePixelLit(shown, x, y) ? 1 : 0;
    }
    const bool countLit = step.PixelCount == 1;
    const int count = countLit ? lit : area.W * area.H - lit;
    if (Compares(step, count)) return Held(step);
    const std::string wanted = CountWanted(step);
    const std::string where = whole ? "the LCD" : "the LCD's region " + std::to_string(area.X) + "," +
                                                      std::to_string(area.Y) + "," + std::to_string(area.W) + "," +
                                                      std::to_string(area.H);
    const std::string kind = countLit ? " lit" : " dark";
    Fail(step, wanted + kind, std::to_string(count) + kind,
         where + " has " + std::to_string(count) + kind + (count == 1 ? " pixel" : " pixels") + ", not " + wanted +
             "\n" + RectangleText(shown, area));
  }

  void CheckFrame(const ScenarioStep& step) {
    const FrameBytes shown = ShownFrame(panel_);
    const FrameRectangle area{step.Region.X, step.Region.Y, step.Region.W, step.Region.H};
    const bool whole = area.W == LCD_WIDTH && area.H == LCD_HEIGHT;
    if (step.PixelCount != 0) return CheckPixelCount(step, shown.data(), area, whole);
    const std::string shownText = RectangleText(shown.data(), area);
    const PictureComparison comparison =
        step.FrameMissing ? PictureComparison{1, 0, 0, false} : ComparePicture(shown.data(), area, step.Frame);
    if (comparison.Differing == 0) return Held(step);
    if (probing_) return;
    if (options_.Update && !step.Path.empty()) return UpdateFrameFile(step, shownText);
    std::string message = std::string(whole ? "the LCD" : "the LCD's region " + std::to_string(area.X) + "," +
                                                              std::to_string(area.Y) + "," + std::to_string(area.W) +
                                                              "," + std::to_string(area.H)) +
                          " differs from the " + step.FrameSource + " (rows marked >>): " +
                          DescribeComparison(comparison);
    std::vector<std::string> pictures;
    if (WantArtifacts()) {
      FrameBytes expected = shown;
      ApplyPicture(expected.data(), area, step.Frame);
      const std::string base = ArtifactBase(step);
      std::string error;
      const bool written = WriteFramePng(base + "expected.png", expected.data(), &error) &&
                           WriteFramePng(base + "actual.png", shown.data(), &error) &&
                           WriteDiffPng(base + "diff.png", expected.data(), shown.data(), &error);
      if (written) pictures = {base + "expected.png", base + "actual.png", base + "diff.png"};
      message += written ? "; pictures in " + base + "{expected,actual,diff}.png" : "; " + error;
    }
    const bool plain = whole && step.Frame.find('?') == std::string::npos;
    const std::string diff = plain ? FrameDiff(step.Frame, shownText) : PictureDiff(step.Frame, shownText, area.Y);
    Fail(step, step.Frame, shownText, message + "\n" + diff, pictures);
  }

  // --update: the frame file is rewritten with what the LCD shows (keeping its '?'), and
  // the note says so.
  void UpdateFrameFile(const ScenarioStep& step, const std::string& shownText) {
    const std::string picture = step.FrameMissing ? shownText : KeepDontCares(step.Frame, shownText);
    std::string error;
    if (MakeParentFolders(step.Path, &error)) {
      std::ofstream file(step.Path, std::ios::binary | std::ios::trunc);
      file << picture;
      file.close();
      if (!file) error = "cannot write the frame file '" + step.Path + "'";
    }
    if (!error.empty()) return Stop(ScenarioStatus::Error, step, error);
    outcome_.Updated.push_back(step.Path);
    outcome_.Notes.push_back("line " + std::to_string(step.Line) + ": " + (step.FrameMissing ? "wrote" : "rewrote") +
                             " the frame file '" + step.Path + "' with what the LCD shows");
    Held(step);
  }

  // A step through its row of the table; button on, wait and play have no play function: the
  // loops above play them (and an OFF in a pump outside "together"), as they move where the
  // next steps run.
  void Perform(const ScenarioStep& step) {
    if (const PlayStepFunction play = StepKindOf(step.Kind).Play) play(*this, step);
  }

  const Scenario& scenario_;
  std::ostream& out_;
  const PlayOptions& options_;
  ScenarioHost& panel_;
  uint64_t pumpLimit_ = 0;
  uint64_t pumpsAtStart_ = 0;
  bool finished_ = false;
  size_t next_ = 0;
  bool waiting_ = false;
  const ScenarioStep* waitStep_ = nullptr;
  uint64_t resumeAt_ = 0;
  bool stopped_ = false;
  Playing playing_;
  GifRecorder session_;     // --record: every presented frame
  GifRecorder recording_;   // the "record" steps
  const ScenarioStep* recordingStep_ = nullptr;
  ScenarioOutcome outcome_;
  std::vector<int64_t> repeats_;  // the passes left of each repeat being played, innermost last
  std::vector<int64_t> repeatTotals_;  // and how many passes each has
  std::set<int> heldLines_;            // the lines of the expectations that held
  FrameBytes lastFrame_{};        // the last two frames presented
  FrameBytes previousFrame_{};
  uint64_t presented_ = 0;
  std::vector<std::pair<size_t, std::string>> afterPictures_;  // failure index, path
  // "expect ... within N": the expectation as its own kind, the step waiting for it and the
  // passes it has left; while probing, an expectation reports nothing, only whether it held.
  ScenarioStep awaited_{};
  const ScenarioStep* awaiting_ = nullptr;
  int64_t awaitLeft_ = 0;
  bool probing_ = false;
  bool probeHeld_ = false;
  std::string failPrefix_;  // before the message of the awaited expectation's failure
};

// The play function of each step kind (the table in StepKinds.cpp names them). Button on,
// wait and play have none: the loops of the player play them, as they move where the next
// steps run.

void StepPlays::SliderY(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.SetSliderY(static_cast<int32_t>(step.Value));
}

void StepPlays::SliderZ(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.SetSliderZ(static_cast<int32_t>(step.Value));
}

void StepPlays::Preset(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.PressPreset(static_cast<int>(step.Value));
}

void StepPlays::Key(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.PressKey(static_cast<uint8_t>(step.Value));
}

void StepPlays::ButtonOff(StepPlayer& player, const ScenarioStep&) { player.panel_.PressOff(); }

void StepPlays::Calibrate1G(StepPlayer& player, const ScenarioStep&) { player.panel_.PressCalibrate1G(); }

void StepPlays::Calibrate0G(StepPlayer& player, const ScenarioStep&) { player.panel_.PressCalibrate0G(); }

void StepPlays::TickCalibrate(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.SetCalibrate(step.Value != 0);
}

void StepPlays::TickKeyFast(StepPlayer& player, const ScenarioStep& step) {
  player.panel_.SetKeyFast(step.Value != 0);
}

void StepPlays::ExpectField(StepPlayer& player, const ScenarioStep& step) {
  const int64_t actual = step.Field->Read(player.panel_.View());
  if (Compares(step, actual)) return player.Held(step);
  const std::string found = FieldValue(step.Field, actual);
  const std::string wanted = Wanted(step);
  player.Fail(step, wanted, found,
              std::string(step.Field->Name) + " is " + found + ", not " +
                  (step.Compare == Comparison::Between ? "within " + wanted
                   : step.Compare == Comparison::NotEqual ? "other than " + FieldValue(step.Field, step.Value)
                                                           : wanted));
}

// expect screen and expect returnscreen.
void StepPlays::ExpectScreen(StepPlayer& player, const ScenarioStep& step) {
  const bool current = step.Kind == StepKind::ExpectScreen;
  const ScreenHandler actual = current ? State.CurrentScreen : State.ReturnScreen;
  if ((actual == step.Screen) != step.Negated) {
    player.Held(step);
  } else if (step.Negated) {
    player.Fail(step, std::string("not ") + NameOfScreen(step.Screen), NameOfScreen(actual),
                std::string(current ? "CurrentScreen" : "ReturnScreen") + " is " + NameOfScreen(actual) +
                    ", which it should not be");
  } else {
    player.Fail(step, NameOfScreen(step.Screen), NameOfScreen(actual),
                std::string(current ? "CurrentScreen" : "ReturnScreen") + " is " + NameOfScreen(actual) + ", not " +
                    NameOfScreen(step.Screen));
  }
}

void StepPlays::ExpectLcd(StepPlayer& player, const ScenarioStep& step) { player.CheckFrame(step); }

void StepPlays::ExpectText(StepPlayer& player, const ScenarioStep& step) { player.CheckText(step); }

void StepPlays::PrintLcd(StepPlayer& player, const ScenarioStep& step) {
  player.out_ << player.scenario_.Name << ":" << step.Line << ": LCD at pump " << player.Pass() << "\n"
              << FrameToText(ShownFrame(player.panel_).data());
}

void StepPlays::PrintScreen(StepPlayer& player, const ScenarioStep& step) {
  player.out_ << player.scenario_.Name << ":" << step.Line << ": CurrentScreen " << NameOfScreen(State.CurrentScreen)
              << ", ReturnScreen " << NameOfScreen(State.ReturnScreen) << " (pump " << player.Pass() << ")\n";
}

void StepPlays::PrintField(StepPlayer& player, const ScenarioStep& step) {
  player.out_ << player.scenario_.Name << ":" << step.Line << ": " << step.Field->Name << " "
              << FieldValue(step.Field, step.Field->Read(player.panel_.View())) << " (pump " << player.Pass()
              << ")\n";
}

void StepPlays::PrintText(StepPlayer& player, const ScenarioStep& step) { player.PrintText(step); }

void StepPlays::Snapshot(StepPlayer& player, const ScenarioStep& step) {
  if (!player.options_.WritePictures) return;
  std::string error;
  if (!WriteFramePng(step.Path, ShownFrame(player.panel_).data(), &error)) {
    player.Stop(ScenarioStatus::Error, step, error);
  }
}

void StepPlays::RecordStart(StepPlayer& player, const ScenarioStep& step) {
  if (!player.options_.WritePictures) return;
  std::string error;
  if (!player.recording_.Open(step.Path, &error)) return player.Stop(ScenarioStatus::Error, step, error);
  player.recordingStep_ = &step;
  // The frame on the LCD now lasts until the next pass presents: it opens the recording.
  if (player.panel_.Presents() > 0) player.recording_.Add(ShownFrame(player.panel_).data());
}

void StepPlays::RecordStop(StepPlayer& player, const ScenarioStep& step) {
  if (player.recording_.IsOpen()) player.FinishRecording(&step);
}

void StepPlays::RepeatStart(StepPlayer& player, const ScenarioStep& step) {
  player.repeats_.push_back(step.Value);
  player.repeatTotals_.push_back(step.Value);
}

void StepPlays::RepeatEnd(StepPlayer& player, const ScenarioStep& step) {
  // Back to the first step of the body while passes of the repeat remain.
  if (!player.repeats_.empty() && --player.repeats_.back() > 0) {
    player.next_ = step.Jump + 1;
  } else if (!player.repeats_.empty()) {
    player.repeats_.pop_back();
    player.repeatTotals_.pop_back();
  }
}

uint64_t PumpLimit(const Scenario& scenario) {
  return scenario.TotalWait + static_cast<uint64_t>(SPLASH_PASSES) * (scenario.PowerOns + 1) + 16;
}

ScenarioPlayback::ScenarioPlayback(const Scenario& scenario, ScenarioHost& host, std::ostream& out,
                                   const PlayOptions& options)
    : player_(std::make_unique<StepPlayer>(scenario, host, out, options)) {}

ScenarioPlayback::~ScenarioPlayback() = default;

ScenarioOutcome ScenarioPlayback::Run() { return player_->Run(); }

void ScenarioPlayback::RunInPumps() { player_->RunInPumps(); }

ScenarioOutcome PlayScenario(const Scenario& scenario, ScenarioHost& host, std::ostream& out,
                             const PlayOptions& options) {
  return ScenarioPlayback(scenario, host, out, options).Run();
}

ScenarioOutcome RunScenario(const Scenario& scenario, std::ostream& out, const PlayOptions& options) {
  State = InstrumentState{};
  ScriptedHost host(PumpLimit(scenario));
  return PlayScenario(scenario, host, out, options);
}
