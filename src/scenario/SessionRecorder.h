// SPDX-License-Identifier: MIT
// SessionRecorder: writes what a user does at the window as a scenario, step by step, with
// "wait N" counting the passes between steps, so that the runner replays the session pass for
// pass. Each line reaches the file as it is written: a crash or a kill leaves every step up to
// that moment readable. When the session ends, the final state is written as expectations.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

class PanelView;

// The lines that mark a recording: the second line of every recording, and its last line,
// written with the final state. A file that has the first and not the second was cut short.
constexpr char RECORDING_OPENS[] = "# a recording: its last line is \"# end of the recording\"; without it, it was cut short";
constexpr char RECORDING_ENDS[] = "# end of the recording";

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates (or empties) the file and writes firstLine as its opening comment, then the
  // line that marks a recording; false with the reason when the file cannot be created or
  // written.
  bool Open(const std::string& path, std::string_view firstLine, std::string* error);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // A write failed (a full disk, the file or its folder removed): nothing more is written,
  // and failed hears the reason once, as soon as it happens.
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  void OnFailure(std::function<void(const std::string& reason)> failed) { failed_ = std::move(failed); }

  // Where a step happens: inside the event pump of the running instrument (pump is that
  // pump's number), or with the instrument off (no pump runs; pump is the count so far).
  struct When {
    bool InPump;
    uint64_t Pump;
  };

  // A step done at the window ("key select", "preset 1G", "tick calibrate on", ...).
  void Step(std::string_view step, When when);
  // ON: the steps after it are counted from the pump that follows. OFF: again says that OFF
  // was already pressed since the last power-on (a splash going on to its end); where the
  // steps after it run depends on that and on what comes next, so it is written with them.
  void PowerOn(When when);
  // The ON in pump did not nest (the deepest nesting restarts the innermost splash when the
  // pump is over): the steps after it run in that same pump.
  void PowerOnRestarted(uint64_t pump) { position_ = pump; }
  void PowerOff(When when, bool again);
  // A slider's position as the user leaves it; written once a pass (or before the next step
  // while off), so a drag gives the position each pass saw.
  void Slider(char axis, int32_t position);
  // Both sliders set by a step already written (a preset): nothing more to write for them.
  void SlidersAre(int32_t y, int32_t z);
  // The end of a pump: slider positions the pass leaves are written.
  void PumpEnded(uint64_t pump);

  // The end of the session: the passes since the last step, then the final state as
  // expectations (the screens, the main statistics and settings, the window's side and the
  // LCD frame) and the closing line, and the file is closed.
  void Finish(When when, const PanelView& view, const uint8_t* shownFrame);

  // The expectations Finish writes, one a line.
  static std::string FinalExpectations(const PanelView& view, const uint8_t* shownFrame);

 private:
  void Line(std::string_view text);
  void Fail(const std::string& reason);
  void WaitUntil(When when);
  void WriteOff(When next);
  void FlushSliders(When when);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  std::function<void(const std::string&)> failed_;
  // The pump in which the next step runs without a wait; 0 while none is known.
  uint64_t position_ = 0;
  // The last step was done with the instrument running.
  bool running_ = false;
  // An OFF pressed in a pump and not yet written: its pump, and whether OFF was pressed
  // before it since the last power-on.
  struct PendingOff {
    bool Set = false;
    uint64_t Pump = 0;
    bool Again = false;
  } off_;
  int32_t writtenY_ = 2048;
  int32_t writtenZ_ = 2048;
  int32_t pendingY_ = 2048;
  int32_t pendingZ_ = 2048;
};
