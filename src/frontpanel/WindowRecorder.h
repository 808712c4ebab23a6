// SPDX-License-Identifier: MIT
// Recording the window: every step done at it goes to a scenario file as it happens (see
// SessionRecorder), and when the window closes the final state follows as expectations.
#pragma once
#include <string>

#include "scenario/SessionRecorder.h"

class TForm1;

class WindowRecorder {
 public:
  // Creates the file; false, with the reason, when it cannot be created.
  bool Open(const std::string& path, std::string* error);
  // Records form from now until it closes.
  void Attach(TForm1& form);
  // Writes the final state and closes the file (done when the window closes).
  void Finish();
  const SessionRecorder& Session() const { return session_; }

 private:
  SessionRecorder session_;
  TForm1* form_ = nullptr;
};
