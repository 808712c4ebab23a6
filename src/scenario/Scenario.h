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
#include "lcd/LcdGeometry.h"
#include "scenario/Profile.h"
#include "scenario/StateFields.h"
#include "lcdtext/LcdTextFinder.h"

// The kinds of step a scenario is read into; each has its row in the step table (StepKinds.cpp):
// how it is written, whether it only reads or lets passes go by, and how it is played.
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
  ExpectText,   // a text drawn with the instrument's fonts is on the LCD (or, negated, is not)
  PrintText,    // every text the LCD shows
  RepeatStart,  // "repeat N": the steps up to the matching RepeatEnd, N times
  RepeatEnd,
  ExpectWithin,  // "expect ... within N": an expectation awaited for at most N passes
};

// How "expect <field>" compares: "expect GNow 10", "expect GNow not 10", "expect GNow >= 3",
// "expect GNow 49..51".
enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Between };

struct ScenarioStep {
  StepKind Kind;
  int Line;                     // 1-based line of the step in its file
  std::string Source;           // the step as written, without its comment
  int64_t Value = 0;            // slider position, key code, preset index, tick, passes, expected value;
                                // button off: 1 inside "together" (the next step runs in the same pump)
  const StateField* Field = nullptr;
  ScreenHandler Screen = nullptr;
  std::string Frame;            // expected LCD picture (64 lines of 114 '#', '.' or '?', or the region's)
  std::string FrameSource;      // the golden file's path, or "inline frame"
  std::string Path;             // play, snapshot, record, expect lcd <file>: the file, beside the scenario
  Comparison Compare = Comparison::Equal;  // expect <field>
  int64_t High = 0;             // expect <field> A..B: B (Value is A)
  bool Negated = false;         // expect screen not ..., expect no text
  // expect lcd region X,Y,W,H: the rectangle compared; the whole LCD otherwise. Frame then
  // holds Region.H lines of Region.W characters; '?' marks a pixel that does not matter.
  struct Rectangle {
    int X = 0, Y = 0, W = LCD_WIDTH, H = LCD_HEIGHT;
  } Region;
  bool FrameMissing = false;    // expect lcd <file> under --update: the file does not exist yet
  // expect lcd [region ...] lit|dark <comparison>: 1 counts the lit pixels of the region, 2
  // the dark ones, compared as Compare, Value and High say (no picture then); 0 a picture.
  int PixelCount = 0;
  LcdTextQuery Text;            // expect text
  ProfileOptions Profile;       // play: clip, rate
  size_t Jump = 0;              // RepeatEnd: the index of its RepeatStart (RepeatStart: the step after its end)
  // ExpectWithin: the most passes to wait (1 to SCENARIO_MAX_WAIT), and the kind of the
  // expectation awaited, which the other fields describe as for that kind.
  int64_t Within = 0;
  StepKind Awaits = StepKind::ExpectField;
};

// Opens the files a scenario names (frame pictures and profiles): from disk by default;
// tests and the fuzzer hand over text held in memory instead. nullptr when it cannot.
using ScenarioFileOpener = std::function<std::unique_ptr<std::istream>(const std::string& path)>;
std::unique_ptr<std::istream> OpenScenarioFileFromDisk(const std::string& path);

struct Scenario {
  std::string Name;             // the file name, for messages
  std::vector<ScenarioStep> Steps;
  uint64_t TotalWait = 0;       // sum of every wait
  int PowerOns = 0;             // number of "button on" steps (repeated ones counted each time)
  uint64_t StepsPlayed = 0;     // steps the scenario plays, repeats counted in full
  // Set before reading when the steps continue a session whose LCD has already shown a
  // frame (steps sent to the running window): "snapshot" needs no "button on" before it.
  bool LitBefore = false;
  ScenarioFileOpener Open = OpenScenarioFileFromDisk;
  bool FramesMayBeMissing = false;  // --update: a missing frame file is written, not an error
};

struct ScenarioError {
  int Line;                     // 0 when the error concerns the whole file
  std::string Message;
};

// The largest wait a step may ask for (an expectation's "within" too), and the most a whole
// scenario may wait (profile rows count as passes too, and an awaited expectation its most).
constexpr int64_t SCENARIO_MAX_WAIT = 1000000;
constexpr uint64_t SCENARIO_MAX_TOTAL_WAIT = 20000000;
// The most a "repeat" or a counted key ("keys cw*57") may repeat, and the most steps a whole
// scenario may play with its repeats.
constexpr int64_t SCENARIO_MAX_REPEAT = 1000000;
constexpr uint64_t SCENARIO_MAX_STEPS_PLAYED = 20000000;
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

// One failed expectation.
struct ScenarioFailure {
  int Line = 0;
  std::string Message;          // the step with its file and line, what was found
  std::string Expected;
  std::string Actual;
  std::vector<std::string> Pictures;  // artifacts written for it
  int HeldBefore = 0;                 // expectations that held before it
  std::string Iteration;              // inside repeats: "iteration 3 of 5" (outer repeats first); empty outside
  std::string Listing;                // lines the console prints under the message (the texts on the LCD)
};

struct ScenarioOutcome {
  ScenarioStatus Status = ScenarioStatus::Passed;
  int Line = 0;                 // the step that failed (the first failure)
  std::string Message;          // what failed: expected and actual, frames side by side
  uint64_t Pumps = 0;           // host event pumps (passes) played
  int Expectations = 0;         // expectations that held, each run of a repeated one counted
  int ExpectationLines = 0;     // the lines among them: each expectation counted once
  std::string Expected;         // a failed expectation: the value or frame wanted,
  std::string Actual;           // and the one found
  std::vector<std::string> Notes;  // remarks that do not change the outcome (an empty recording)
  std::vector<ScenarioFailure> Failures;  // every failed expectation, in order (the first as above)
  std::vector<std::string> Updated;       // --update: the frame files rewritten
};

struct PlayOptions {
  // The runner presses OFF after the last step (and at a failure), so every power-on returns;
  // the window leaves the instrument running, showing where the play ended.
  bool OffAtEnd = true;
  bool WritePictures = true;    // false: snapshot, record, the session recording and artifacts write nothing
  std::string RecordPath;       // the whole session's presented frames as a GIF; empty for none
  std::string ArtifactsDir;     // a failed "expect lcd" writes its pictures here; empty for none
  std::string ArtifactsStem;    // the start of their names (the scenario's name)
  bool StopAtFirst = false;     // a failed expectation stops the file (otherwise it goes on)
  bool Update = false;          // a failed "expect lcd <file>" rewrites the file with the LCD
  // Whoever watches the play (the window's status bar): each step as it starts, each failed
  // expectation or unplayable step with the runner's message, and the outcome once.
  std::function<void(const ScenarioStep& step)> StepStarted;
  std::function<void(const std::string& message)> StepFailed;
  std::function<void(const ScenarioOutcome& outcome)> Finished;
  // Passes that went by before this play (steps typed into a running page): the pass numbers
  // its lines give count from the start of the run, not of the play.
  uint64_t PassesBefore = 0;
  // Runs after every pass of every power-on, before the player's own work (the runner's G trace).
  std::function<void()> EveryPass;
};

class ScenarioHost;
class StepPlayer;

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
  std::unique_ptr<StepPlayer> player_;
};

// Plays the scenario on host from the state the host and the instrument are in. "print"
// steps write to out.
ScenarioOutcome PlayScenario(const Scenario& scenario, ScenarioHost& host, std::ostream& out,
                             const PlayOptions& options);

// Plays the scenario from the program-start state (the whole InstrumentState zeroed)
// through a fresh scripted panel, unpaced. "print" steps write to out. After the last step
// OFF is pressed so every power-on returns.
ScenarioOutcome RunScenario(const Scenario& scenario, std::ostream& out, const PlayOptions& options = {});
