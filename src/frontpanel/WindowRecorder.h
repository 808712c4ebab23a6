// SPDX-License-Identifier: MIT
// Recording the window: every step done at it goes to a scenario file as it happens (see
// SessionRecorder), and when the window closes the final state follows as expectations. A
// write that fails is shown at once in the status bar and on standard error.
#pragma once
#include <iosfwd>
#include <string>

#include "frontpanel/WindowLink.h"
#include "scenario/SessionRecorder.h"

class WindowRecorder {
 public:
  // Its part of the status bar, the first.
  static constexpr int STATUS_ORDER = 10;

  // Creates the file; false, with the reason, when it cannot be created or written.
  bool Open(const std::string& path, std::string* error);
  // Records form from now until it closes; failures are told on err too.
  void Attach(WindowLink& form, std::ostream& err);
  // Writes the final state and closes the file (done when the window closes). quietly: the
  // window can no longer be shown anything (the application is ending under it).
  void Finish(bool quietly = false);
  const SessionRecorder& Session() const { return session_; }
  // A write failed at some point: the recording is not whole.
  bool Failed() const { return session_.Failed(); }

 private:
  SessionRecorder session_;
  WindowLink* form_ = nullptr;
  WindowLink::StatusPart status_ = 0;
};
