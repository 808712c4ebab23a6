// SPDX-License-Identifier: MIT
// The instrument of a Python test: the scenario player runs on a thread of its own, and the
// caller and that thread take strict turns, so the caller's next steps continue the same
// play in the same pump, exactly as the next lines of one scenario would.
//
// The play never runs out of steps: its last step is a placeholder. When the player starts
// it, the steps given so far have all run; the thread hands the turn back and waits. The
// next call's first step takes the placeholder's place (the player reads the step after
// announcing it), its others and a new placeholder go after it. The steps are kept in room
// reserved at the start, so the step the player holds stays where it is.
#include "Session.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/FrameBuffer.h"
#include "scenario/Reports.h"
#include "scenario/ScriptedHost.h"
#include "scenario/StateFields.h"
#include "scripted/ScriptedPanel.h"

namespace {

std::atomic<bool> sessionAlive{false};

// The placeholder's line: no step read from text has it.
constexpr int PLACEHOLDER_LINE = -1;

ScenarioStep Placeholder() {
  ScenarioStep step{};
  step.Kind = StepKind::PrintScreen;
  step.Line = PLACEHOLDER_LINE;
  return step;
}

}  // namespace

// The headless panel as the player's host, kept from one play to the next: one listener of
// each kind, the latest player's.
class SessionHost final : public ScriptedHost {
 public:
  SessionHost() {
    Panel().EveryPump([this](ScriptedPanel&) {
      if (pumped_) pumped_();
    });
    Panel().EveryPresent([this](const uint8_t* frame) {
      if (presented_) presented_(frame);
    });
  }
  void OnEveryPump(std::function<void()> pumped) override { pumped_ = std::move(pumped); }
  void OnEveryPresent(std::function<void(const uint8_t*)> presented) override { presented_ = std::move(presented); }

 private:
  std::function<void()> pumped_;
  std::function<void(const uint8_t*)> presented_;
};

InstrumentSession::InstrumentSession() {
  if (sessionAlive.exchange(true)) {
    throw SessionBusy(
        "another instrument is alive in this process: the instrument's state is one static record, so only one "
        "can exist at a time; close() the other (or leave its 'with' block) first");
  }
  State = InstrumentState{};
  host_ = std::make_unique<SessionHost>();
  instrument_ = std::thread([this] { Serve(); });
}

InstrumentSession::~InstrumentSession() { Close(); }

void InstrumentSession::Close() {
  std::lock_guard<std::mutex> caller(callers_);
  if (closed_) return;
  closed_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    instrumentsTurn_ = true;
  }
  turn_.notify_all();
  instrument_.join();
  host_.reset();
  sessionAlive = false;
}

bool InstrumentSession::WaitForTurn(std::unique_lock<std::mutex>& lock) {
  turn_.wait(lock, [this] { return instrumentsTurn_; });
  return !closing_;
}

// The instrument's thread: a new play for each call that finds no play going on (at the
// start, and after a step that could not be played ended the last).
void InstrumentSession::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (WaitForTurn(lock)) {
    lock.unlock();
    PlayFromOff();
    lock.lock();
    if (closing_) break;
    instrumentsTurn_ = false;
    turn_.notify_all();
  }
}

void InstrumentSession::PlayFromOff() {
  scenario_ = Scenario{};
  scenario_.Steps.reserve(MAX_STEPS + 1);
  // The player's pump limit counts from the play's start: as much as any scenario may wait.
  scenario_.TotalWait = SCENARIO_MAX_TOTAL_WAIT;
  scenario_.Steps.push_back(Placeholder());
  dead_ = false;
  Append(job_);
  jobWaiting_ = false;

  PlayOptions options;
  options.OffAtEnd = false;
  options.PassesBefore = host_->View().Pumps();
  options.StepStarted = [this](const ScenarioStep& step) {
    if (step.Line == PLACEHOLDER_LINE) AtEnd(step);
  };
  options.StepFailed = [this](const std::string& message) {
    SessionResult::Failure failure;
    failure.Message = message;
    host_->ShownFrame(failure.Frame.data());
    result_.Failures.push_back(std::move(failure));
  };
  options.Finished = [this](const ScenarioOutcome& outcome) {
    if (closing_) return;
    // A step that cannot be played ends the play, as in the runner: the instrument goes off.
    dead_ = true;
    deadMessage_ = outcome.Message;
    if (On()) host_->PressOff();
  };
  ScenarioPlayback(scenario_, *host_, out_, options).Run();
}

// The placeholder has been reached: every step given has run.
void InstrumentSession::AtEnd(const ScenarioStep& step) {
  std::unique_lock<std::mutex> lock(mutex_);
  instrumentsTurn_ = false;
  turn_.notify_all();
  auto& slot = const_cast<ScenarioStep&>(step);
  if (!WaitForTurn(lock)) {
    // Closing: OFF ends every power-on, and the play ends after it.
    if (On()) {
      slot = ScenarioStep{};
      slot.Kind = StepKind::ButtonOff;
      slot.Source = "button off";
    }
    return;
  }
  Append(job_);
  jobWaiting_ = false;
}

// The job's steps in the placeholder's place, then a new placeholder; the repeats' jumps
// moved with them.
void InstrumentSession::Append(Scenario& job) {
  std::vector<ScenarioStep>& steps = scenario_.Steps;
  const size_t base = steps.size() - 1;
  for (ScenarioStep& step : job.Steps) {
    if (step.Kind == StepKind::RepeatStart || step.Kind == StepKind::RepeatEnd) step.Jump += base;
  }
  steps[base] = std::move(job.Steps.front());
  for (size_t i = 1; i < job.Steps.size(); ++i) steps.push_back(std::move(job.Steps[i]));
  steps.push_back(Placeholder());
  scenario_.Name = job.Name;
  job = Scenario{};
}

// The caller holds callers_.
SessionResult InstrumentSession::Hand(Scenario&& job) {
  SessionResult result;
  if (job.Steps.empty()) return result;
  if (closed_) {
    result.Outcome = SessionResult::Verdict::Error;
    result.Message = "the instrument is closed";
    return result;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Whether a play is going on, the room left is that of the steps kept so far.
  const size_t kept = dead_ ? 0 : scenario_.Steps.size();
  if (kept + job.Steps.size() + 1 > MAX_STEPS + 1) {
    result.Outcome = SessionResult::Verdict::Rejected;
    result.Message = job.Name + ": one instrument plays at most " + std::to_string(MAX_STEPS) +
                     " steps (repeats counted once); take a fresh one";
    return result;
  }
  if (dead_) scenario_ = Scenario{};
  result_ = SessionResult{};
  out_.str("");
  job_ = std::move(job);
  jobWaiting_ = true;
  instrumentsTurn_ = true;
  turn_.notify_all();
  turn_.wait(lock, [this] { return !instrumentsTurn_; });
  result = std::move(result_);
  result.Printed = out_.str();
  if (dead_) {
    result.Outcome = SessionResult::Verdict::Error;
    result.Message = deadMessage_;
  } else if (!result.Failures.empty()) {
    result.Outcome = SessionResult::Verdict::Failed;
  }
  return result;
}

namespace {

SessionResult Rejected(const std::string& name, const std::vector<ScenarioError>& errors) {
  std::ostringstream problems;
  ReportProblems(problems, name, errors);
  SessionResult result;
  result.Outcome = SessionResult::Verdict::Rejected;
  result.Message = problems.str();
  while (!result.Message.empty() && result.Message.back() == '\n') result.Message.pop_back();
  return result;
}

}  // namespace

SessionResult InstrumentSession::Play(std::string_view text, const std::string& name, const std::string& baseDir) {
  std::lock_guard<std::mutex> caller(callers_);
  Scenario job;
  job.Name = name;
  job.LitBefore = host_ && host_->Presents() > 0;
  std::vector<ScenarioError> errors;
  if (!ParseScenario(text, baseDir, job, errors)) return Rejected(name, errors);
  return Hand(std::move(job));
}

SessionResult InstrumentSession::PlayFile(const std::string& path) {
  std::lock_guard<std::mutex> caller(callers_);
  Scenario job;
  job.LitBefore = host_ && host_->Presents() > 0;
  std::vector<ScenarioError> errors;
  if (!LoadScenarioFile(path, job, errors)) return Rejected(path, errors);
  return Hand(std::move(job));
}

int64_t InstrumentSession::Field(std::string_view name, bool* found) const {
  std::lock_guard<std::mutex> caller(callers_);
  const StateField* field = FindStateField(name);
  *found = field != nullptr && host_ != nullptr;
  return *found ? field->Read(host_->View()) : 0;
}

LcdFrame InstrumentSession::Frame() const {
  std::lock_guard<std::mutex> caller(callers_);
  LcdFrame frame{};
  if (host_) host_->ShownFrame(frame.data());
  return frame;
}

uint64_t InstrumentSession::Passes() const {
  std::lock_guard<std::mutex> caller(callers_);
  return host_ ? host_->View().Pumps() : 0;
}

bool InstrumentSession::On() const { return PowerOnNesting() > 0; }

bool SliderCountsForG(double g, ProfileRow* row) {
  if (!std::isfinite(g)) return false;
  *row = CountsForG(g);
  // The same conversion's zero and counts per g, so the two stay one.
  const double zero = CountsForG(0.0).Z;
  const double perG = zero - CountsForG(1.0).Z;
  const double fromZ = (zero - row->Z) / perG;
  const double rest = g * g - fromZ * fromZ;
  if (rest <= 1e-12) return true;
  const long y = std::lround(zero + perG * std::sqrt(rest));
  if (y > 4096) return false;
  row->Y = static_cast<int32_t>(y);
  return true;
}
