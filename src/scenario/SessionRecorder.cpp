// SPDX-License-Identifier: MIT
// Recording a window session as a scenario.
#include "scenario/SessionRecorder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "instrument/InstrumentState.h"
#include "scenario/StateFields.h"
#include "lcdtext/FrameText.h"
#include "scenario/StepKinds.h"
#include "scripted/PanelView.h"

namespace {

// The state a recorded session ends with, as the runner checks it: the main statistics and
// the settings a user changes, then the window's side. Colours are written in hex.
const char* const FINAL_FIELDS[] = {
    "GNow",          "MaxPos",        "MaxNeg",         "TempMax",     "TempMin",
    "CyclesPos",     "CyclesNeg",     "CycleLimitPos",  "CycleLimitNeg", "GfSpan",
    "Contrast",      "BacklightOn",   "Language",       "ResetCode",   "ZeroY",
    "SpanY",         "ZeroZ",         "SpanZ",          "AlarmActive", "CalibrateMode",
    "Panel.SliderY", "Panel.SliderZ", "Panel.LabelY",   "Panel.LabelZ", "Panel.Calibrate",
    "Panel.KeyFast", "Panel.LcdVisible", "Panel.Led",   "Panel.Pumps",
};

}  // namespace

SessionRecorder::~SessionRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::Open(const std::string& path, std::string_view firstLine, std::string* error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    *error = "cannot create '" + path + "': " + std::strerror(errno);
    return false;
  }
  path_ = path;
  error_.clear();
  Line(std::string("# ") + std::string(firstLine));
  Line(RECORDING_OPENS);
  if (Failed()) {
    *error = error_;
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void SessionRecorder::Fail(const std::string& reason) {
  if (Failed()) return;
  error_ = reason;
  if (failed_) failed_(error_);
}

// Each line reaches the file at once, and any failure is told at once: a full disk, or the
// file gone from its folder (writes to a removed file succeed and are lost).
void SessionRecorder::Line(std::string_view text) {
  if (file_ == nullptr || Failed()) return;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
                       std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!written) {
    const int code = errno;
    return Fail("cannot write to '" + path_ + "': " + (code != 0 ? std::strerror(code) : "write error"));
  }
  struct stat status {};
  if (::fstat(::fileno(file_), &status) == 0 && status.st_nlink == 0) {
    Fail("'" + path_ + "' was removed (or its folder), so nothing more can be kept");
  }
}

// The player lets the instrument react to "button off" before the next step: the first OFF
// in a pump moves the steps to the next pump, an OFF pressed again to the moment the
// instrument is off. What the user did next decides the form: a step in the same pump (or,
// after an OFF pressed again, in a later pump of a splash going on) needs the OFF inside
// "together", whose steps all run in one pump.
void SessionRecorder::WriteOff(When next) {
  const PendingOff off = off_;
  off_ = {};
  const bool plain = next.InPump ? (!off.Again && next.Pump > off.Pump) : true;
  if (plain) {
    Line(StepText(StepKind::ButtonOff));
    position_ = off.Pump + 1;
    // After an OFF pressed again the player waits for the off state: nothing more to say.
    if (off.Again) running_ = false;
  } else {
    Line(StepText(StepVerb::Together));
    Line(StepText(StepKind::ButtonOff));
    Line(StepText(StepVerb::End));
    position_ = off.Pump;
  }
}

void SessionRecorder::WaitUntil(When when) {
  if (off_.Set) WriteOff(when);
  if (!when.InPump) {
    // The instrument has gone off since the last step. When it ran on for passes after that
    // step (a splash goes on to its end after OFF, and outer power-ons finish theirs), the
    // replay lets them go by and presses OFF again in the last, so that it too reaches the
    // off state before this step; a step after OFF in the run loop needs nothing.
    if (running_ && when.Pump >= position_) {
      if (when.Pump > position_) Line(StepText(StepKind::Wait, static_cast<int64_t>(when.Pump - position_)));
      Line(StepText(StepKind::ButtonOff));
    }
    running_ = false;
    return;
  }
  if (position_ != 0 && when.Pump > position_) {
    Line(StepText(StepKind::Wait, static_cast<int64_t>(when.Pump - position_)));
  }
  position_ = when.Pump;
  running_ = true;
}

void SessionRecorder::FlushSliders(When when) {
  if (pendingY_ == writtenY_ && pendingZ_ == writtenZ_) return;
  WaitUntil(when);
  if (pendingY_ != writtenY_) Line(StepText(StepKind::SliderY, pendingY_));
  if (pendingZ_ != writtenZ_) Line(StepText(StepKind::SliderZ, pendingZ_));
  writtenY_ = pendingY_;
  writtenZ_ = pendingZ_;
}

void SessionRecorder::Step(std::string_view step, When when) {
  FlushSliders(when);
  WaitUntil(when);
  Line(step);
}

void SessionRecorder::PowerOn(When when) {
  Step(StepText(StepKind::ButtonOn), when);
  position_ = when.Pump + 1;
  running_ = true;
}

void SessionRecorder::PowerOff(When when, bool again) {
  if (!when.InPump) return Step(StepText(StepKind::ButtonOff), when);
  FlushSliders(when);
  WaitUntil(when);
  off_ = {true, when.Pump, again};
}

void SessionRecorder::Slider(char axis, int32_t position) {
  (axis == 'y' ? pendingY_ : pendingZ_) = position;
}

void SessionRecorder::SlidersAre(int32_t y, int32_t z) {
  writtenY_ = pendingY_ = y;
  writtenZ_ = pendingZ_ = z;
}

void SessionRecorder::PumpEnded(uint64_t pump) { FlushSliders({true, pump}); }

std::string SessionRecorder::FinalExpectations(const PanelView& view, const uint8_t* shownFrame) {
  std::string text = "# the state the session ended with\n";
  text += StepText(StepKind::ExpectScreen, NameOfScreen(State.CurrentScreen)) + "\n";
  text += StepText(StepKind::ExpectReturnScreen, NameOfScreen(State.ReturnScreen)) + "\n";
  for (const char* name : FINAL_FIELDS) {
    const StateField* field = FindStateField(name);
    if (field == nullptr) continue;
    const int64_t value = field->Read(view);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%06llX", static_cast<unsigned long long>(value));
    const std::string shown = std::strcmp(name, "Panel.Led") == 0 ? std::string(hex) : std::to_string(value);
    text += StepText(StepKind::ExpectField, std::string(name) + " " + shown) + "\n";
  }
  text += StepText(StepKind::ExpectLcd) + "\n" + FrameToText(shownFrame);
  return text;
}

void SessionRecorder::Finish(When when, const PanelView& view, const uint8_t* shownFrame) {
  if (file_ == nullptr) return;
  FlushSliders(when);
  WaitUntil(when);
  Line(FinalExpectations(view, shownFrame) + RECORDING_ENDS);
  if (std::fclose(file_) != 0) Fail("cannot write to '" + path_ + "': " + std::strerror(errno));
  file_ = nullptr;
}
