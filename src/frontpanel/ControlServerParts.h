// SPDX-License-Identifier: MIT
// What the three files of the control socket share: a client and its queue of lines, a step
// being played, the window as the host of a step, and two small helpers.
#pragma once
#include <QSocketNotifier>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "frontpanel/ControlServer.h"
#include "frontpanel/WindowLink.h"
#include "scenario/Scenario.h"

namespace control {

using Clock = std::chrono::steady_clock;

// The real path of an existing file or folder; empty when it cannot be resolved.
inline std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// The window as the host of one step from the socket: the window's controls, with the
// step's pump ear on the server's own pump listener (so a play in the window goes on beside
// it), Panel.Pumps counted from the window's opening (so a client can time steps), and no
// pause between steps while off.
class ControlHost final : public ScenarioHost {
 public:
  explicit ControlHost(WindowLink& window) : window_(window.MakeHost(WindowLink::PassesFrom::Opening)) {}

  void Cancel() { window_->Cancel(); }

  void SetSliderY(int32_t position) override { window_->SetSliderY(position); }
  void SetSliderZ(int32_t position) override { window_->SetSliderZ(position); }
  void PressPreset(int index) override { window_->PressPreset(index); }
  void SetCalibrate(bool ticked) override { window_->SetCalibrate(ticked); }
  void SetKeyFast(bool ticked) override { window_->SetKeyFast(ticked); }
  void PressKey(uint8_t key) override { window_->PressKey(key); }
  void PressOn() override { window_->PressOn(); }
  void PressOff() override { window_->PressOff(); }
  void PressCalibrate1G() override { window_->PressCalibrate1G(); }
  void PressCalibrate0G() override { window_->PressCalibrate0G(); }
  const PanelView& View() const override { return window_->View(); }
  void ShownFrame(uint8_t* frame) const override { window_->ShownFrame(frame); }
  uint64_t Presents() const override { return window_->Presents(); }
  void OnEveryPump(std::function<void()> pumped) override { Pump = std::move(pumped); }
  // Only recordings ("record" steps, which the socket refuses) watch the frames.
  void OnEveryPresent(std::function<void(const uint8_t*)>) override {}
  void BetweenOffSteps() override {}
  bool Abandoned() const override { return window_->Abandoned(); }

  std::function<void()> Pump;

 private:
  std::unique_ptr<WindowScenarioHost> window_;
};

// One line read from a client, waiting for its answer.
struct QueuedLine {
  std::string Text;
  std::string Error;  // set when the line was rejected as it arrived (too long, binary)
};

}  // namespace control

struct ControlServer::Client {
  uint64_t Id = 0;
  int Fd = -1;
  bool Authed = true;  // TCP clients authenticate first
  std::unique_ptr<QSocketNotifier> ReadNote;
  std::unique_ptr<QSocketNotifier> WriteNote;
  std::string In;          // bytes read, split into lines from InUsed on
  size_t InUsed = 0;
  std::string Partial;     // the line being read
  bool Skipping = false;   // the rest of an over-long line is being skipped
  std::deque<control::QueuedLine> Lines;
  std::string Out;         // answers not yet sent, from OutSent on
  size_t OutSent = 0;
  bool InputEnded = false;  // the client sent its end (closed or half-closed)
  bool Busy = false;        // its acting step is being played
  bool Closing = false;     // told why, closed once its answers are out
  bool Broken = false;      // the connection failed; dropped in the next pass
  control::Clock::time_point Accepted;
  control::Clock::time_point LastHeard;     // bytes read, or a line answered
  control::Clock::time_point LastProgress;  // answers sent, or answers became due

  size_t Pending() const { return Out.size() - OutSent; }
  bool Drained() const { return InUsed >= In.size(); }
  ~Client() {
    ReadNote.reset();
    WriteNote.reset();
    if (Fd >= 0) ::close(Fd);
  }
};

struct ControlServer::Step {
  uint64_t ClientId = 0;
  bool ReadOnly = false;
  Scenario Steps;
  std::unique_ptr<control::ControlHost> Host;
  PlayOptions Options;
  std::ostringstream Out;
  std::unique_ptr<ScenarioPlayback> Playback;
  bool Done = false;
  int Running = 0;  // plays and pump hooks of this step on the stack
};
