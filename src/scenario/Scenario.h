// SPDX-License-Identifier: MIT
// Scenarios: small text scripts that play the instrument through the scripted panel, one
// step a line, and check what it shows. The syntax is described in src/scenario/README.md.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/InstrumentState.h"
#include "scenario/StateFields.h"

enum class StepKind {
  SliderY,
  SliderZ,
  Preset,
  Key,
  ButtonOn,
  ButtonOff,
  Calibrate1G,
  Calibrate0G,
  TickCalibrate,
  TickKeyFast,
  Wait,
  ExpectField,
  ExpectScreen,
  ExpectReturnScreen,
  ExpectLcd,
  PrintLcd,
  PrintScreen,
  PrintField,
  Play,         // a G profile, one row a pass
  Snapshot,     // the LCD as a PNG
  RecordStart,  // presented frames into a GIF from here
  RecordStop,
};

struct ScenarioStep {
  StepKind Kind;
  int Line;                     // 1-based line of the step in its file
  std::string Source;           // the step as written, without its comment
  int64_t Value = 0;            // slider position, key code, preset index, tick, passes, expected value
  const StateField* Field = nullptr;
  ScreenHandler Screen = nullptr;
  std::string Frame;            // expected LCD picture (64 lines of 114 '#' or '.')
  std::string FrameSource;      // the golden file's path, or "inline frame"
  std::string Path;             // play, snapshot, record: the file, beside the scenario
};

// Opens the files a scenario names (frame pictures and profiles): from disk by default;
// tests and the fuzzer hand over text held in memory instead. nullptr when it cannot.
using ScenarioFileOpener = std::function<std::unique_ptr<std::istream>(const std::string& path)>;
std::unique_ptr<std::istream> OpenScenarioFileFromDisk(const std::string& path);

struct Scenario {
  std::string Name;             // the file name, for messages
  std::vector<ScenarioStep> Steps;
  uint64_t TotalWait = 0;       // sum of every wait
  int PowerOns = 0;             // number of "button on" steps
  // Set before reading when the steps continue a session whose LCD has already shown a
  // frame (steps sent to the running window): "snapshot" needs no "button on" before it.
  bool LitBefore = false;
  ScenarioFileOpener Open = OpenScenarioFileFromDisk;
};

struct ScenarioError {
  int Line;                     // 0 when the error concerns the whole file
  std::string Message;
};

// The largest wait a step may ask for, and the most a whole scenario may wait (profile rows
// count as passes too).
constexpr int64_t SCENARIO_MAX_WAIT = 1000000;
constexpr uint64_t SCENARIO_MAX_TOTAL_WAIT = 20000000;
// The largest scenario file read.
constexpr size_t SCENARIO_FILE_MAX = 4 * 1024 * 1024;

// Parses and checks a whole scenario before anything runs: every malformed line is reported
// with its number; frame files and profiles (relative to baseDir, opened through
// scenario.Open) are read and checked. Returns whether
// the scenario is sound; errors holds every problem found.
bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario& scenario,
                   std::vector<ScenarioError>& errors);
// Reads path and parses it, with golden files relative to its folder.
bool LoadScenarioFile(const std::string& path, Scenario& scenario, std::vector<ScenarioError>& errors);

enum class ScenarioStatus {
  Passed = 0,  // every expectation held
  Failed = 1,  // an expectation did not hold
  Error = 2,   // the scenario could not be played as written
};

struct ScenarioOutcome {
  ScenarioStatus Status = ScenarioStatus::Passed;
  int Line = 0;                 // the step that failed
  std::string Message;          // what failed: expected and actual, frames side by side
  uint64_t Pumps = 0;           // host event pumps (passes) played
  int Expectations = 0;         // expectations that held
  std::string Expected;         // a failed expectation: the value or frame wanted,
  std::string Actual;           // and the one found
  std::vector<std::string> Notes;  // remarks that do not change the outcome (an empty recording)
};

struct PlayOptions {
  // The runner presses OFF after the last step (and at a failure), so every power-on returns;
  // the window leaves the instrument running, showing where the play ended.
  bool OffAtEnd = true;
  bool WritePictures = true;    // false: snapshot, record, the session recording and artifacts write nothing
  std::string RecordPath;       // the whole session's presented frames as a GIF; empty for none
  std::string ArtifactsDir;     // a failed "expect lcd" writes its pictures here; empty for none
  std::string ArtifactsStem;    // the start of their names (the scenario's name)
  // Whoever watches the play (the window's status bar): each step as it starts, each failed
  // expectation or unplayable step with the runner's message, and the outcome once.
  std::function<void(const ScenarioStep& step)> StepStarted;
  std::function<void(const std::string& message)> StepFailed;
  std::function<void(const ScenarioOutcome& outcome)> Finished;
};

class ScenarioHost;

// The most pumps a play of the scenario may take: every wait and profile row, every splash
// that can still be running at the end, and some slack.
uint64_t PumpLimit(const Scenario& scenario);

// A play of a scenario on a host that may outlive the call that starts it (the window's).
// The scenario, host, out and options must outlive it.
class ScenarioPlayback {
 public:
  ScenarioPlayback(const Scenario& scenario, ScenarioHost& host, std::ostream& out, const PlayOptions& options);
  ~ScenarioPlayback();
  ScenarioPlayback(const ScenarioPlayback&) = delete;
  ScenarioPlayback& operator=(const ScenarioPlayback&) = delete;
  // From the instrument off: steps run at once until ON, then in its pumps; returns when
  // the last power-on has returned.
  ScenarioOutcome Run();
  // Into the running instrument: the first step runs in the next pump; options.Finished
  // tells the end.
  void RunInPumps();

 private:
  class Player;
  std::unique_ptr<Player> player_;
};

// Plays the scenario on host from the state the host and the instrument are in. "print"
// steps write to out.
ScenarioOutcome PlayScenario(const Scenario& scenario, ScenarioHost& host, std::ostream& out,
                             const PlayOptions& options);

// Plays the scenario from the program-start state (the whole InstrumentState zeroed)
// through a fresh scripted panel, unpaced. "print" steps write to out. After the last step
// OFF is pressed so every power-on returns.
ScenarioOutcome RunScenario(const Scenario& scenario, std::ostream& out, const PlayOptions& options = {});
