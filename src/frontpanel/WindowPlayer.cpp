// SPDX-License-Identifier: MIT
// Scenarios and G profiles played in the window.
#include "frontpanel/WindowPlayer.h"

#include <QCoreApplication>
#include <ostream>
#include <sstream>

#include "instrument/PowerOn.h"
#include "scenario/Reports.h"
#include "scenario/TextKit.h"

namespace {

// Steps written here for the file path, read beside it.
bool ParseSteps(const std::string& text, const std::string& path, Scenario& scenario,
                std::vector<ScenarioError>& errors) {
  scenario.Name = path;
  return ParseScenario(text, FolderOf(path), scenario, errors);
}

// sound, with the reader's problems worded as the runner words them when it is not.
bool Reported(bool sound, const std::string& path, const std::vector<ScenarioError>& errors, std::string* problems) {
  if (!sound) {
    std::ostringstream report;
    ReportProblems(report, path, errors);
    *problems = report.str();
  }
  return sound;
}

}  // namespace

struct WindowPlayer::Play {
  std::string Path;
  Scenario Steps;
  std::unique_ptr<WindowScenarioHost> Host;
  std::unique_ptr<ScenarioPlayback> Playback;
  PlayOptions Options;
};

WindowPlayer::WindowPlayer(WindowLink& form, std::ostream& out, std::ostream& err)
    : form_(form), status_(form.AddStatusPart(STATUS_ORDER)), out_(out), err_(err) {
  waitForOff_.setInterval(10);
  connect(&waitForOff_, &QTimer::timeout, this, &WindowPlayer::StartWhenOff);
  watchOff_.setInterval(50);
  connect(&watchOff_, &QTimer::timeout, this, [this] {
    // A profile fed into the running instrument ends when the instrument goes off.
    if (form_.OnDepth() > 0 || current_ == nullptr || finished_) return;
    watchOff_.stop();
    current_->Host->Release();
    finished_ = true;
    form_.SetStatus(status_,
                    QCoreApplication::translate("WindowPlayer",
                                                "%1: stopped, the instrument was switched off before the profile was over")
                        .arg(QString::fromStdString(StemOf(current_->Path))));
  });
}

WindowPlayer::~WindowPlayer() {
  if (current_ != nullptr) current_->Host->Release();
}

bool WindowPlayer::Load(const std::string& path, Scenario& scenario, std::string* problems) {
  std::vector<ScenarioError> errors;
  const bool profile = path.size() < 4 || path.compare(path.size() - 4, 4, ".scn") != 0;
  // A flight: switched on, the splash over, then one row a pass.
  const bool sound =
      profile ? ParseSteps("button on\nwait " + std::to_string(SPLASH_PASSES) + "\nplay " + FileNameOf(path) + "\n",
                           path, scenario, errors)
              : LoadScenarioFile(path, scenario, errors);
  return Reported(sound, path, errors, problems);
}

void WindowPlayer::Reject(const std::string& path, const std::string& problems) {
  err_ << problems;
  err_.flush();
  const std::string first = problems.substr(0, problems.find('\n'));
  form_.SetStatus(status_,
                  QCoreApplication::translate("WindowPlayer", "Cannot play %1: %2").arg(QString::fromStdString(path), QString::fromStdString(first)));
}

bool WindowPlayer::Prepare(const std::string& path, const std::string& scenarioText) {
  auto play = std::make_unique<Play>();
  play->Path = path;
  std::string problems;
  std::vector<ScenarioError> errors;
  const bool sound = scenarioText.empty()
                         ? Load(path, play->Steps, &problems)
                         : Reported(ParseSteps(scenarioText, path, play->Steps, errors), path, errors, &problems);
  if (!sound) {
    Reject(path, problems);
    return false;
  }
  // The play before this one stops; its objects live on until nothing runs them.
  if (current_ != nullptr) {
    current_->Host->Cancel();
    retired_.push_back(std::move(current_));
  }
  next_ = std::move(play);
  return true;
}

void WindowPlayer::PlayFile(const QString& path) {
  if (!Prepare(path.toStdString(), "")) return;
  // From a fresh window, as the runner plays from a fresh panel: the instrument goes off
  // first, and the play starts once every power-on has returned.
  if (form_.OnDepth() > 0) form_.SwitchOff();
  form_.SetStatus(status_, QCoreApplication::translate("WindowPlayer", "Starting %1").arg(path));
  waitForOff_.start();
}

void WindowPlayer::FeedProfile(const QString& path) {
  const std::string file = path.toStdString();
  if (!Prepare(file, "play " + FileNameOf(file) + "\n")) return;
  Begin();
  current_->Playback->RunInPumps();
  watchOff_.start();
}

void WindowPlayer::Dropped(const QString& path) {
  if (path.endsWith(QStringLiteral(".scn"), Qt::CaseInsensitive)) {
    PlayFile(path);
  } else if (form_.OnDepth() > 0) {
    FeedProfile(path);
  } else {
    form_.SetStatus(status_, QCoreApplication::translate("WindowPlayer", "A G profile plays into the running instrument: press ON, then drop it"));
  }
}

void WindowPlayer::Begin() {
  current_ = std::move(next_);
  finished_ = false;
  failures_ = 0;
  Play& play = *current_;
  play.Host = form_.MakeHost(WindowLink::PassesFrom::Now);
  play.Options.OffAtEnd = false;
  play.Options.ArtifactsStem = StemOf(play.Path);
  const QString name = QString::fromStdString(FileNameOf(play.Path));
  play.Options.StepStarted = [this, name](const ScenarioStep& step) {
    if (failures_ == 0) form_.SetStatus(status_, QCoreApplication::translate("WindowPlayer", "Playing %1, line %2").arg(name).arg(step.Line));
  };
  play.Options.StepFailed = [this](const std::string& message) {
    ++failures_;
    err_ << message << "\n";
    err_.flush();
    form_.SetStatus(status_, QString::fromStdString(message.substr(0, message.find('\n'))));
  };
  play.Options.Finished = [this](const ScenarioOutcome& outcome) { Report(outcome); };
  play.Playback = std::make_unique<ScenarioPlayback>(play.Steps, *play.Host, out_, play.Options);
}

void WindowPlayer::StartWhenOff() {
  if (form_.OnDepth() > 0 || runs_ > 0 || next_ == nullptr) return;
  waitForOff_.stop();
  // The play runs the instrument's loops inside this call, as a click on ON does. Started
  // from a posted call rather than from the timer's own signal: while a timer's signal is
  // being handled, the timers that were already running are not served by the loops nested
  // in it.
  QMetaObject::invokeMethod(this, [this] { RunNext(); }, Qt::QueuedConnection);
}

void WindowPlayer::RunNext() {
  if (form_.OnDepth() > 0 || runs_ > 0 || next_ == nullptr) {
    if (next_ != nullptr) waitForOff_.start();
    return;
  }
  retired_.clear();
  if (form_.Recorder() == nullptr) form_.ResetToStart();
  Begin();
  ++runs_;
  current_->Playback->Run();
  --runs_;
  if (current_ != nullptr) current_->Host->Release();
}

void WindowPlayer::Report(const ScenarioOutcome& outcome) {
  finished_ = true;
  outcome_ = outcome;
  watchOff_.stop();
  FileResult result;
  result.Path = current_->Path;
  for (const std::string& note : outcome.Notes) err_ << result.Path << ": note: " << note << "\n";
  const std::string detail = ApplyOutcome(outcome, &result);
  // Failures were printed as they happened; only a problem of the whole play is left.
  if (result.Line == 0 && !result.Message.empty() && result.Verdict != FileVerdict::Passed) {
    err_ << result.Message << "\n";
  }
  result.Message.clear();
  std::ostringstream line;
  ReportFile(line, err_, result, detail);
  out_ << line.str();
  out_.flush();
  std::string verdict = line.str();
  if (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
  form_.SetStatus(status_, QString::fromStdString(verdict));
}
