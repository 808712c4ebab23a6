// SPDX-License-Identifier: MIT
// One instrument for a Python test: a fresh headless panel played by the scenario player,
// steps given a few at a time and continuing one play, as if one scenario held them all.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lcd/LcdGeometry.h"
#include "lcdtext/LcdTextFinder.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"

using LcdFrame = std::array<uint8_t, FRAME_BUFFER_SIZE>;

// A second instrument while one is alive: the instrument's state is one static record.
class SessionBusy : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What one call's steps did.
struct SessionResult {
  enum class Verdict { Passed, Failed, Rejected, Error };
  Verdict Outcome = Verdict::Passed;
  std::string Message;                 // rejected or unplayable: the runner's words
  std::string Printed;                 // what the "print" steps wrote
  struct Failure {
    std::string Message;               // the runner's message for the failed expectation
    LcdFrame Frame{};                  // the LCD at that moment
  };
  std::vector<Failure> Failures;
};

class SessionHost;

class InstrumentSession {
 public:
  // The program-start state: every field zero, sliders at 2048, nothing ticked, off.
  InstrumentSession();
  // Switches the instrument off and lets the next session start.
  ~InstrumentSession();
  InstrumentSession(const InstrumentSession&) = delete;
  InstrumentSession& operator=(const InstrumentSession&) = delete;

  // Reads the steps (name and baseDir as for a file) and plays them from where the last
  // call left the instrument.
  SessionResult Play(std::string_view text, const std::string& name, const std::string& baseDir);
  // Reads and plays a scenario file.
  SessionResult PlayFile(const std::string& path);
  void Close();
  bool Closed() const { return closed_; }

  // Reading, between calls.
  int64_t Field(std::string_view name, bool* found) const;
  LcdFrame Frame() const;
  uint64_t Passes() const;
  bool On() const;

  // The most steps one session may be given, repeats counted once.
  static constexpr size_t MAX_STEPS = 1u << 16;

 private:
  SessionResult Hand(Scenario&& job);
  void Serve();
  void PlayFromOff();
  void AtEnd(const ScenarioStep& step);
  void Append(Scenario& job);
  void HandBack();
  bool WaitForTurn(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<SessionHost> host_;
  Scenario scenario_;
  std::ostringstream out_;
  SessionResult result_;
  bool closed_ = false;
  bool dead_ = false;                  // the player stopped at an unplayable step
  std::string deadMessage_;

  // One caller at a time (a Python program may call from several threads).
  mutable std::mutex callers_;
  // Strict turns between the caller's thread and the instrument's: exactly one runs.
  std::mutex mutex_;
  std::condition_variable turn_;
  bool instrumentsTurn_ = false;
  bool closing_ = false;
  bool jobWaiting_ = false;
  Scenario job_;
  std::thread instrument_;
};

// Slider counts that make the instrument read g under the default calibration: within
// -5.12..+5.12 g as the live feed and a g profile convert it (Y 2048, Z 2048 - 400 x g);
// beyond, Z stays at its end and Y supplies the rest of the magnitude. false beyond what
// both sliders can reach.
bool SliderCountsForG(double g, ProfileRow* row);
