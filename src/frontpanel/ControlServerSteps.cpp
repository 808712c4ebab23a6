// SPDX-License-Identifier: MIT
// The control socket's queue of steps: each client's lines in turn, read as scenario steps
// confined to the socket's folder; steps that only read answered at once, acting steps played
// one at a time on the window, in its pumps while the instrument runs.
#include <algorithm>
#include <sys/stat.h>
#include <vector>

#include "frontpanel/ControlServerParts.h"
#include "lcd/LcdGeometry.h"
#include "lcdtext/LcdTextFinder.h"
#include "scenario/StepKinds.h"
#include "scenario/TextKit.h"

using control::Clock;
using control::QueuedLine;
using control::ControlHost;
using control::RealPath;

namespace {

// Every step of a line is read under this name; its answers drop the "step:1: " in front.
const std::string STEP_NAME = "step";

std::string WithoutName(const std::string& text) {
  const std::string lined = STEP_NAME + ":1: ";
  if (text.compare(0, lined.size(), lined) == 0) return text.substr(lined.size());
  const std::string named = STEP_NAME + ": ";
  if (text.compare(0, named.size(), named) == 0) return text.substr(named.size());
  return text;
}

// The texts the LCD shows, as the runner lists them under a failure, on the answer's own
// line: " | texts on the LCD: " and each text, separated by " | ".
std::string TextsOnOneLine(const ScenarioHost& host) {
  uint8_t frame[FRAME_BUFFER_SIZE];
  host.ShownFrame(frame);
  std::string line = " | texts on the LCD: ";
  const std::vector<LcdTextPlace> places = ListLcdTexts(frame);
  for (size_t i = 0; i < places.size(); ++i) {
    if (i > 0) line += " | ";
    line += DescribeLcdTextPlace(places[i]);
  }
  if (places.empty()) line += "(no text)";
  return line;
}

// Steps that only look: answered at once for every client, between two passes.
bool OnlyReads(const Scenario& steps) {
  return std::all_of(steps.Steps.begin(), steps.Steps.end(),
                     [](const ScenarioStep& step) { return StepOnlyReads(step.Kind); });
}

bool Inside(const std::string& folder, const std::string& path) {
  if (path.empty()) return false;
  if (folder == "/") return path[0] == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

// Equal without telling where they differ by the time taken.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace

void ControlServer::ScheduleNext() {
  if (nextPosted_ || form_ == nullptr) return;
  nextPosted_ = true;
  // Steps that run the instrument's loops (ON while off) start from a posted call, as the
  // window's own play does, never from inside a socket's or a timer's signal.
  QMetaObject::invokeMethod(
      this,
      [this] {
        nextPosted_ = false;
        Next();
      },
      Qt::QueuedConnection);
}

void ControlServer::SweepRetired() {
  retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [](const auto& step) { return step->Running == 0; }),
                 retired_.end());
}

void ControlServer::RetireCurrent() {
  if (current_ == nullptr) return;
  if (current_->Running == 0) {
    current_.reset();
  } else {
    retired_.push_back(std::move(current_));
  }
}

void ControlServer::Next() {
  if (form_ == nullptr) return;
  SweepRetired();
  if (inNotifier_ == 0) closed_.clear();
  // A few rounds a call, so a client pipelining a flood of lines that only read cannot hold
  // the window's events back; the rest follows in a posted call.
  bool served = true;
  for (int round = 0; served && form_ != nullptr; ++round) {
    if (round == 16) {
      ScheduleNext();
      break;
    }
    served = false;
    if (current_ != nullptr && current_->Done) RetireCurrent();
    // Every client in turn: its lines that only read are answered now; the first acting
    // step in the turn's order is played.
    std::vector<uint64_t> ids;
    ids.reserve(clients_.size());
    for (size_t i = 0; i < clients_.size(); ++i) ids.push_back(clients_[(turn_ + i) % clients_.size()]->Id);
    for (uint64_t id : ids) {
      Client* client = Find(id);
      if (client == nullptr || form_ == nullptr) continue;
      if (client->Broken) {
        Drop(id);
        continue;
      }
      if (ServeHead(*client, current_ == nullptr)) served = true;
      // Room for more of its lines: its socket is watched again.
      if (Client* still = Find(id); still != nullptr) UpdateNotifiers(*still);
    }
    // Clients whose lines are all answered after their end close once the answers are out.
    for (size_t i = 0; i < clients_.size();) {
      Client& client = *clients_[i];
      if (client.Broken) {
        Drop(client.Id);
        continue;
      }
      if ((client.InputEnded || client.Closing) && client.Lines.empty() && client.Drained() && !client.Busy &&
          client.Pending() == 0) {
        Finish(client);
        continue;
      }
      ++i;
    }
  }
}

bool ControlServer::ServeHead(Client& client, bool mayAct) {
  if (client.Busy || client.Closing || client.Broken || client.Pending() >= MAX_OUTGOING) return false;
  SplitLines(client);
  if (client.Lines.empty()) return false;
  const uint64_t id = client.Id;
  QueuedLine& head = client.Lines.front();
  const auto answer = [&](const std::string& text) {
    client.Lines.pop_front();
    Answer(id, text);
    return true;
  };
  if (!head.Error.empty()) return answer("error: " + head.Error + "\n");
  const std::string text = Trim(head.Text);
  const bool authLine = text.rfind("auth ", 0) == 0 || text == "auth";
  if (!client.Authed) {
    if (!authLine) {
      return answer("error: send 'auth TOKEN' first; the token is in " + tokenPath_ +
                    " (readable by the simulator's user only)\n");
    }
    if (!SameSecret(Trim(text.substr(4)), token_)) return answer("error: wrong token\n");
    client.Authed = true;
    return answer("ok\n");
  }
  if (authLine) return answer("ok\n");  // the Unix socket needs none; a second one changes nothing
  if (form_->Closing()) return answer("error: the window is closing\n");

  auto step = std::make_unique<Step>();
  step->ClientId = id;
  step->Steps.Name = STEP_NAME;
  step->Steps.LitBefore = form_->Presents() > 0;
  // Files are read only inside the folder, for the reader and for the play.
  auto refused = std::make_shared<std::string>();
  const std::string folder = folder_;
  step->Steps.Open = [folder, refused](const std::string& path) -> std::unique_ptr<std::istream> {
    // A file that does not exist is judged by its folder, so it is told missing, not outside.
    std::string real = RealPath(path);
    const bool exists = !real.empty();
    if (!exists) {
      const std::string parent = RealPath(FolderOf(path));
      if (!parent.empty()) real = (parent == "/" ? parent : parent + "/") + FileNameOf(path);
    }
    if (!Inside(folder, real)) {
      *refused = path;
      return nullptr;
    }
    return exists ? OpenScenarioFileFromDisk(real) : nullptr;
  };
  std::vector<ScenarioError> errors;
  if (!ParseScenario(head.Text, folder_, step->Steps, errors)) {
    if (!refused->empty()) {
      return answer("error: '" + *refused + "' is outside the folder the socket's steps may use (" + folder_ + ")\n");
    }
    return answer("error: " + (errors.empty() ? std::string("the step cannot be read") : errors.front().Message) +
                  "\n");
  }
  if (step->Steps.Steps.empty()) return answer("ok\n");  // a blank line or a comment
  for (const ScenarioStep& each : step->Steps.Steps) {
    if (each.Kind == StepKind::RecordStart || each.Kind == StepKind::RecordStop) {
      return answer("error: 'record' works in scenario files only (play one with 'tq4sim --play FILE.scn')\n");
    }
  }
  std::string why;
  if (!FilesAllowed(step->Steps, &why)) return answer("error: " + why + "\n");
  step->ReadOnly = OnlyReads(step->Steps);
  if (!step->ReadOnly && (!mayAct || current_ != nullptr)) return false;  // its turn comes

  client.Lines.pop_front();
  client.LastHeard = Clock::now();
  Step& raw = *step;
  step->Host = std::make_unique<ControlHost>(*form_);
  step->Options.OffAtEnd = false;
  // The pass numbers the answers name are the window's, as Panel.Pumps counts them.
  step->Options.PassesBefore = step->Host->View().Pumps();
  step->Options.Finished = [this, &raw](const ScenarioOutcome& outcome) {
    if (raw.Done) return;
    std::string answerText;
    std::istringstream printed(raw.Out.str());
    for (std::string line; std::getline(printed, line);) answerText += WithoutName(line) + "\n";
    if (outcome.Status == ScenarioStatus::Passed) {
      answerText += "ok\n";
    } else {
      const std::string message = WithoutName(outcome.Message);
      answerText += (outcome.Status == ScenarioStatus::Failed ? "fail: " : "error: ");
      answerText += message.substr(0, message.find('\n'));
      if (outcome.Status == ScenarioStatus::Failed) answerText += TextsOnOneLine(*raw.Host);
      answerText += "\n";
    }
    FinishStep(raw, answerText);
  };
  step->Playback = std::make_unique<ScenarioPlayback>(step->Steps, *step->Host, step->Out, step->Options);

  if (raw.ReadOnly) {
    // Between two passes, at once: nothing of it waits for a pass.
    ++raw.Running;
    raw.Playback->Run();
    --raw.Running;
    return true;
  }
  client.Busy = true;
  // The next acting step goes to the clients after this one first.
  const auto at = std::find_if(clients_.begin(), clients_.end(), [id](const auto& each) { return each->Id == id; });
  turn_ = static_cast<size_t>(at - clients_.begin()) + 1;
  current_ = std::move(step);
  if (form_->OnDepth() > 0) {
    raw.Playback->RunInPumps();
    watchOff_.start();
  } else {
    ++raw.Running;
    raw.Playback->Run();
    --raw.Running;
  }
  return true;
}

bool ControlServer::FilesAllowed(const Scenario& steps, std::string* why) const {
  for (const ScenarioStep& step : steps.Steps) {
    if (step.Kind != StepKind::Snapshot || step.Path.empty()) continue;
    // Written: its folder lies inside, and the name is no link leading elsewhere.
    const std::string real = RealPath(FolderOf(step.Path));
    struct stat info {};
    const bool link = ::lstat(step.Path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (!Inside(folder_, real) || link) {
      *why = "'" + step.Path + "' is outside the folder the socket's steps may use (" + folder_ + ")";
      return false;
    }
  }
  return true;
}

void ControlServer::FinishStep(Step& step, const std::string& text) {
  if (step.Done) return;
  step.Done = true;
  Answer(step.ClientId, text);
  if (step.ReadOnly) return;
  if (Client* client = Find(step.ClientId); client != nullptr) client->Busy = false;
  ScheduleNext();
}

void ControlServer::OnPump() {
  if (current_ == nullptr || current_->Done || !current_->Host->Pump) return;
  Step& step = *current_;
  const std::function<void()> pump = step.Host->Pump;
  ++step.Running;
  pump();
  --step.Running;
  SweepRetired();
}

// A step waiting for passes when the instrument goes off would wait for ever: it ends with
// an error instead.
void ControlServer::WatchOff() {
  if (current_ == nullptr || current_->Done) {
    watchOff_.stop();
    return;
  }
  if (form_ == nullptr || form_->OnDepth() > 0 || current_->Running > 0) return;
  watchOff_.stop();
  current_->Host->Cancel();
  // OFF waits for the instrument to react; going off is that reaction.
  const bool off = current_->Steps.Steps.back().Kind == StepKind::ButtonOff;
  FinishStep(*current_, off ? "ok\n" : "error: the instrument was switched off before the step was over\n");
}
