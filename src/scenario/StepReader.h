// SPDX-License-Identifier: MIT
// StepReader: reading a scenario's lines, seen from the steps' read functions: where each
// problem goes, the repeats open around a line, what came before (a power-on, an open
// recording, a together), and the lines after a step (an inline frame).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Scenario.h"

struct StepVerbRow;

class StepReader {
 public:
  StepReader(std::string_view text, const std::string& baseDir, Scenario& scenario,
             std::vector<ScenarioError>& errors);

  // Reads every line onto the end of the scenario's steps.
  void ReadAll();

  void Error(int line, const std::string& message);
  // "'<word>' takes the form: ...": the step word's form from the table.
  void WrongForm(int line);
  // The current step's word in quotes, for messages.
  std::string QuotedWord() const;
  // The step takes exactly count words after its step word; otherwise its form is the error.
  bool Takes(const std::vector<std::string>& w, int line, size_t count);
  // A file's first few unknown names get the closest known ones; a file full of them (a
  // fuzzer's) is not searched for each. True while this one gets them.
  bool Suggests() { return ++suggestions_ <= SUGGESTIONS_PER_FILE; }

  void Push(ScenarioStep step);
  void AddWait(uint64_t passes);
  // A "button on": counted, and repeated its splash counts towards the passes played.
  void CountPowerOn();
  // A count after a key ("cw*57") or after "repeat": 1 to SCENARIO_MAX_REPEAT.
  bool ReadCount(int line, const std::string& word, int64_t* count);
  void OpenRepeat(const ScenarioStep& step, int64_t count);
  void CloseRepeat(ScenarioStep step);
  bool InRepeat() const { return blocks_.size() > 1; }
  // The recording that was open when the innermost repeat began (its line, 0 for none).
  int RepeatRecordingLine() const { return blocks_.back().RecordingLine; }

  // The next line of the file, taken from the steps (an inline frame's row); false at the end.
  bool NextLine(std::string* line, int* number);

  const std::string& BaseDir() const { return baseDir_; }
  Scenario& Target() { return scenario_; }

  bool PoweredOn = false;     // a "button on" came before this step
  int RecordingLine = 0;      // the line of the "record" step whose recording is open
  int TogetherLine = 0;       // the line of the "together" whose steps are being read

 private:
  static constexpr int SUGGESTIONS_PER_FILE = 8;

  void ReadStep(int line, const std::string& source);

  // What the steps of a repeat's body (or of the whole scenario) add up to, once through.
  struct Block {
    int Line = 0;
    size_t Start = 0;           // the index of its RepeatStart step
    int64_t Count = 1;
    int RecordingLine = 0;      // the recording open when it began
    uint64_t Waits = 0;
    uint64_t PowerOns = 0;
    uint64_t Steps = 0;
  };

  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::vector<Block> blocks_;  // the scenario, then each repeat open around this line
  bool tooManySteps_ = false;
  int suggestions_ = 0;     // unknown names given the closest known ones
  const StepVerbRow* verb_ = nullptr;  // the step word of the line being read
  std::string baseDir_;
  Scenario& scenario_;
  std::vector<ScenarioError>& errors_;
};
