// SPDX-License-Identifier: MIT
// Reading scenarios: every line checked, frame files read, before anything runs. Each line
// goes to the read function of its step word (StepKinds.cpp); here are the lines, the
// structure of repeats and together, and the whole file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>

#include "instrument/PowerOn.h"
#include "scenario/Scenario.h"
#include "scenario/ScenarioTokens.h"
#include "scenario/SessionRecorder.h"
#include "scenario/StepFunctions.h"
#include "scenario/StepKinds.h"
#include "scenario/StepReader.h"
#include "scenario/TextKit.h"

namespace {

uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
  constexpr uint64_t CAP = uint64_t{1} << 62;
  if (a == 0 || b == 0) return 0;
  return a > CAP / b ? CAP : a * b;
}

// "slider, preset, ..., end": every step word, for the message about an unknown one.
std::string StepWordList() {
  std::string list;
  for (const StepVerbRow& row : StepVerbs()) list += (list.empty() ? "" : ", ") + std::string(row.Word);
  return list;
}

}  // namespace

StepReader::StepReader(std::string_view text, const std::string& baseDir, Scenario& scenario,
                       std::vector<ScenarioError>& errors)
    : lines_(SplitLines(text)), baseDir_(baseDir), scenario_(scenario), errors_(errors) {
  PoweredOn = scenario.LitBefore;
}

void StepReader::ReadAll() {
  blocks_.push_back(Block{});
  while (next_ < lines_.size()) {
    const int number = static_cast<int>(next_) + 1;
    const std::string& raw = lines_[next_++];
    const std::string source = Trim(WithoutComment(raw));
    if (source.empty()) continue;
    ReadStep(number, source);
  }
  if (TogetherLine != 0) Error(TogetherLine, "the 'together' has no 'end'");
  while (blocks_.size() > 1) {
    Error(blocks_.back().Line, "the 'repeat' has no 'end'");
    blocks_.pop_back();
  }
  const Block& whole = blocks_.back();
  // Added to what the scenario held: steps may be read onto the end of earlier ones.
  scenario_.TotalWait += whole.Waits;
  scenario_.PowerOns += static_cast<int>(std::min<uint64_t>(whole.PowerOns, 1u << 30));
  scenario_.StepsPlayed += whole.Steps;
}

void StepReader::ReadStep(int line, const std::string& source) {
  const std::vector<std::string> w = Words(source);
  ScenarioStep step{};
  step.Line = line;
  step.Source = source;
  verb_ = FindStepVerb(w[0]);
  if (verb_ == nullptr) return Error(line, "unknown step '" + w[0] + "' (" + StepWordList() + ")");
  // Inside "together" every step runs in one pump: nothing that lets a pass go by.
  if (TogetherLine != 0 && !verb_->InTogether) {
    std::string message = QuotedWord();
    message.append(" lets passes go by, so it cannot be inside 'together' (line ")
        .append(std::to_string(TogetherLine))
        .append("), whose steps run in one pump");
    return Error(line, message);
  }
  if (verb_->Read(*this, step, w)) Push(std::move(step));
}

void StepReader::Error(int line, const std::string& message) { errors_.push_back({line, message}); }

// The step's word in quotes. Built by appending: GCC 12 at -O3 takes "'" + std::string(...)
// for an overlapping copy (a false -Wrestrict).
std::string StepReader::QuotedWord() const {
  std::string quoted(1, '\'');
  quoted.append(verb_->Word).push_back('\'');
  return quoted;
}

void StepReader::WrongForm(int line) { Error(line, QuotedWord().append(" takes the form: ").append(verb_->Form)); }

bool StepReader::Takes(const std::vector<std::string>& w, int line, size_t count) {
  if (w.size() - 1 == count) return true;
  WrongForm(line);
  return false;
}

void StepReader::Push(ScenarioStep step) {
  ++blocks_.back().Steps;
  scenario_.Steps.push_back(std::move(step));
}

void StepReader::AddWait(uint64_t passes) { blocks_.back().Waits += passes; }

void StepReader::CountPowerOn() {
  ++blocks_.back().PowerOns;
  // Repeated, a power-on's splash counts towards the passes a scenario may play.
  if (InRepeat()) AddWait(SPLASH_PASSES);
}

bool StepReader::ReadCount(int line, const std::string& word, int64_t* count) {
  if (!ParseInteger(word, count) || *count < 1 || *count > SCENARIO_MAX_REPEAT) {
    Error(line, "a repeat count is a whole number from 1 to " + std::to_string(SCENARIO_MAX_REPEAT) + ", not '" +
                    word + "'");
    return false;
  }
  return true;
}

void StepReader::OpenRepeat(const ScenarioStep& step, int64_t count) {
  Block block;
  block.Line = step.Line;
  block.Start = scenario_.Steps.size();
  block.Count = count;
  block.RecordingLine = RecordingLine;
  Push(step);
  blocks_.push_back(block);
}

void StepReader::CloseRepeat(ScenarioStep step) {
  const Block body = blocks_.back();
  blocks_.pop_back();
  step.Kind = StepKind::RepeatEnd;
  step.Value = body.Count;
  step.Jump = body.Start;
  scenario_.Steps[body.Start].Jump = scenario_.Steps.size() + 1;
  Push(step);
  Block& outer = blocks_.back();
  const auto count = static_cast<uint64_t>(body.Count);
  outer.Waits += SaturatingMultiply(body.Waits, count);
  outer.PowerOns += SaturatingMultiply(body.PowerOns, count);
  outer.Steps += SaturatingMultiply(body.Steps + 1, count);
  if (outer.Steps > SCENARIO_MAX_STEPS_PLAYED && !tooManySteps_) {
    tooManySteps_ = true;  // reported once
    Error(step.Line, "with its repeats the scenario plays more than " + std::to_string(SCENARIO_MAX_STEPS_PLAYED) +
                         " steps");
  }
}

bool StepReader::NextLine(std::string* line, int* number) {
  if (next_ >= lines_.size()) return false;
  *number = static_cast<int>(next_) + 1;
  *line = lines_[next_++];
  return true;
}

bool ReadRepeat(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  int64_t count = 0;
  if (!reader.ReadCount(step.Line, w[1], &count)) return false;
  step.Kind = StepKind::RepeatStart;
  step.Value = count;
  reader.OpenRepeat(step, count);
  return false;
}

// The steps up to "end" run in one pump, as clicks that reach the window together; a
// "button off" among them lets no pass go by. Nothing of it is a step of its own.
bool ReadTogether(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 0)) return false;
  reader.TogetherLine = step.Line;
  return false;
}

bool ReadEnd(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 0)) return false;
  if (reader.TogetherLine != 0) {
    reader.TogetherLine = 0;
    return false;
  }
  if (!reader.InRepeat()) {
    reader.Error(step.Line, "'end' without a 'repeat'");
    return false;
  }
  if (reader.RepeatRecordingLine() != reader.RecordingLine) {
    reader.Error(step.Line, "a recording started or stopped inside a repeat must be stopped or started inside it too");
  }
  reader.CloseRepeat(step);
  return false;
}

namespace {

// A session recorded at the window marks itself on its second line and ends with a line of
// its own. Without that last line the simulator stopped before its window closed (killed,
// the machine down, the disk full): the file holds no final state to check, and its last
// step may be cut in the middle. Returns the number of the last line, or 0 when the text is
// no recording or a whole one.
size_t CutRecordingLines(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  bool recording = false;
  for (size_t i = 0; i < lines.size() && i < 3; ++i) recording = recording || Trim(lines[i]) == RECORDING_OPENS;
  if (!recording) return 0;
  size_t last = lines.size();
  while (last > 0 && Trim(lines[last - 1]).empty()) --last;
  return last > 0 && Trim(lines[last - 1]) == RECORDING_ENDS ? 0 : last;
}

}  // namespace

bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario& scenario,
                   std::vector<ScenarioError>& errors) {
  const size_t before = errors.size();
  // An editor may save the file with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const size_t last = CutRecordingLines(text); last != 0) {
    errors.push_back({0, "the recording ends without its final state: it was cut short after line " +
                             std::to_string(last) +
                             " (the simulator was killed, or its disk was full), so nothing can be checked; "
                             "to play its steps anyway, delete its line 2"});
    return false;
  }
  StepReader(text, baseDir, scenario, errors).ReadAll();
  if (scenario.TotalWait > SCENARIO_MAX_TOTAL_WAIT) {
    errors.push_back({0, "the waits and profile rows add up to " + std::to_string(scenario.TotalWait) + " passes, more than " +
                             std::to_string(SCENARIO_MAX_TOTAL_WAIT)});
  }
  return errors.size() == before;
}

std::unique_ptr<std::istream> OpenScenarioFileFromDisk(const std::string& path) {
  // Only plain files: a folder, a pipe or a device could not be read, or never end.
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) return nullptr;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) return nullptr;
  return in;
}

bool LoadScenarioFile(const std::string& path, Scenario& scenario, std::vector<ScenarioError>& errors) {
  scenario.Name = path;
  std::unique_ptr<std::istream> in = OpenScenarioFileFromDisk(path);
  if (!in) {
    errors.push_back({0, "cannot read the scenario file '" + path + "'"});
    return false;
  }
  std::string text;
  if (!ReadAtMost(*in, SCENARIO_FILE_MAX, &text)) {
    errors.push_back({0, in->bad() ? "cannot read the scenario file '" + path + "'"
                                   : "the scenario file '" + path + "' is larger than " +
                                         std::to_string(SCENARIO_FILE_MAX) + " bytes"});
    return false;
  }
  // Beside a file named without a folder, the paths it names are given as it writes them
  // ("data/flight.csv", not "./data/flight.csv").
  const bool inFolder = path.find('/') != std::string::npos;
  return ParseScenario(text, inFolder ? FolderOf(path) : std::string(), scenario, errors);
}

