// SPDX-License-Identifier: MIT
// WindowLink: all that the window's jobs (recording, playing, the control socket, the live G
// feed, the LCD's speech) see of the window. TForm1 implements it; a job includes this
// header, never the window's own, and the window knows no job by name: each one takes a part
// of the status bar and listens to the pumps it needs.
#pragma once
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "scenario/ScenarioHost.h"

class QSlider;
class SessionRecorder;

// A scenario's host on the window's real controls, worked through the handlers a click runs.
class WindowScenarioHost : public ScenarioHost {
 public:
  // The play is abandoned from now on: it ends at its next step.
  virtual void Cancel() = 0;
  // The window's pump and present hooks the host took go back to nothing.
  virtual void Release() = 0;
};

class WindowLink {
 public:
  // A part of the status bar's message, as AddStatusPart gives it.
  using StatusPart = int;
  // Where the window's own part (paused) stands among the jobs' parts.
  static constexpr int PAUSED_ORDER = 30;
  // What Panel.Pumps of a host counts from: the host's making, or the window's opening.
  enum class PassesFrom { Now, Opening };

  virtual ~WindowLink() = default;

  // Power-ons running now: 0 while the instrument is off.
  virtual int OnDepth() const = 0;
  // The window is closing: nothing more is played or shown.
  virtual bool Closing() const = 0;
  virtual uint64_t Presents() const = 0;
  virtual uint64_t Pumps() const = 0;
  // True while the window's events are handled inside a pump of the running instrument.
  virtual bool InPump() const = 0;
  // The frame the LCD shows now (912 bytes); unlit where nothing was presented.
  virtual void ShownFrame(uint8_t* frame) const = 0;
  virtual uint32_t LedColour() const = 0;
  // The channel sliders (Y and Z), which a job moves as a hand would.
  virtual QSlider* SliderY() const = 0;
  virtual QSlider* SliderZ() const = 0;

  // The status bar: a part of its own for a job, and the bar's accessible description, told
  // to a screen reader. Parts are shown in ascending order, equal orders as they were added;
  // each job names its own order (the window's pause is PAUSED_ORDER), so the bar always
  // reads in the same order whoever starts first.
  virtual StatusPart AddStatusPart(int order) = 0;
  virtual void SetStatus(StatusPart part, const QString& text) = 0;
  virtual void DescribeStatus(const QString& description) = 0;

  // Called in every pump after the window's events and the play's own pump hook, in
  // ascending order; a listener may remove itself or another one while it runs. The number
  // returned removes it.
  virtual int AddPumpListener(int order, std::function<void()> pumped) = 0;
  virtual void RemovePumpListener(int listener) = 0;
  // Called when the window is about to close, before the instrument is told to stop.
  virtual void OnClosing(std::function<void()> closing) = 0;
  // How a paced pass waits for the screen's next refresh once its frame is presented: a job
  // may answer queries meanwhile (null: the window sleeps until then).
  virtual void SetRefreshWait(std::function<void(std::chrono::steady_clock::time_point)> wait) = 0;

  // Scenarios: a host on the window's controls; every step done at the window goes to the
  // recorder (null: none); the window as it starts, only while off; OFF as a click.
  virtual std::unique_ptr<WindowScenarioHost> MakeHost(PassesFrom from) = 0;
  virtual void SetRecorder(SessionRecorder* recorder) = 0;
  virtual SessionRecorder* Recorder() const = 0;
  virtual void ResetToStart() = 0;
  virtual void SwitchOff() = 0;

  // A file dropped on the window (its local path); null: drops are refused.
  virtual void OnFileDropped(std::function<void(const QString&)> dropped) = 0;

 protected:
  WindowLink() = default;
  WindowLink(const WindowLink&) = default;
  WindowLink& operator=(const WindowLink&) = default;
};
