// SPDX-License-Identifier: MIT
// Playing scenarios and G profiles in the window, with the runner's reader and player: the
// window's real controls move as the steps say, at the window's pace. Failed expectations
// go to the status bar and to standard error as the runner prints them; the verdict stays
// in the status bar and the runner's line for the file goes to standard output.
#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "frontpanel/WindowLink.h"
#include "scenario/Scenario.h"

class WindowPlayer final : public QObject {
 public:
  // Its part of the status bar, after the recording's.
  static constexpr int STATUS_ORDER = 20;

  WindowPlayer(WindowLink& form, std::ostream& out, std::ostream& err);
  ~WindowPlayer() override;

  // Reads a scenario (.scn) or a G profile (any other name: played as a flight after a
  // power-on) and checks it. False, with every problem as the runner words it, when it is
  // unsound or unreadable.
  static bool Load(const std::string& path, Scenario& scenario, std::string* problems);

  // Plays the file from a fresh window: the instrument is switched off first if it runs.
  // Problems with the file are shown in the status bar and on standard error.
  void PlayFile(const QString& path);
  // Feeds a G profile into the sliders from the next pass of the running instrument.
  void FeedProfile(const QString& path);
  // A file dropped on the window: a scenario (.scn) plays from a fresh window; a G profile
  // feeds the running instrument's sliders from its next pass.
  void Dropped(const QString& path);
  // The play in progress, or none.
  bool Playing() const { return current_ != nullptr && !finished_; }
  // The last play's outcome (Passed before any).
  const ScenarioOutcome& Outcome() const { return outcome_; }
  bool Finished() const { return finished_; }

 private:
  struct Play;
  // Reads the file (or the given steps, beside it) into the next play; false when unsound.
  bool Prepare(const std::string& path, const std::string& scenarioText);
  void Begin();
  void StartWhenOff();
  void RunNext();
  void Report(const ScenarioOutcome& outcome);
  void Reject(const std::string& path, const std::string& problems);

  WindowLink& form_;
  WindowLink::StatusPart status_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Play> next_;
  std::unique_ptr<Play> current_;
  // Plays replaced while their Run may still be on the stack; dropped once none runs.
  std::vector<std::unique_ptr<Play>> retired_;
  int runs_ = 0;
  int failures_ = 0;
  ScenarioOutcome outcome_;
  bool finished_ = false;
  QTimer waitForOff_;
  QTimer watchOff_;
};
