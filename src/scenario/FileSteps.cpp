// SPDX-License-Identifier: MIT
// Reading the steps that name files beside the scenario: a G profile to play, a snapshot, a
// recording.
#include <istream>
#include <memory>

#include "scenario/Profile.h"
#include "scenario/StepFunctions.h"
#include "scenario/StepKinds.h"
#include "scenario/StepReader.h"
#include "scenario/TextKit.h"

namespace {

// A name must be strictly longer than the extension, so a bare ".png" fails. The ending is matched
// against Lower(name), so callers pass the extension in that form. For example, "Shot.PNG" checked
// against ".png" compares its last 4 characters.
bool HasExtension(const std::string& name, const char* extension) {
  const std::string lower = Lower(name);
  const std::string ending(extension);
  return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
}

// Reads the whole profile once, row by row, so that a broken row rejects the scenario before
// anything runs; it is read again, the same way, while it plays.
bool ReadProfile(StepReader& reader, ScenarioStep& step, const std::string& name) {
  const std::string path = JoinPath(reader.BaseDir(), name);
  std::unique_ptr<std::istream> in = reader.Target().Open(path);
  if (!in) {
    reader.Error(step.Line, "cannot read the profile '" + path + "'");
    return false;
  }
  // CheckProfile fills in rows and the failing line. The line stays 0 for a problem that has no
  // single line, and only a nonzero one is appended, as in "path:12: problem".
  uint64_t rows = 0;
  uint64_t line = 0;
  std::string problem;
  if (!CheckProfile(*in, SCENARIO_MAX_TOTAL_WAIT, &rows, &line, &problem, step.Profile)) {
    std::string where = path;
    if (line > 0) where += ':' + std::to_string(line);
    reader.Error(step.Line, where + ": " + problem);
    return false;
  }
  // Kind, Path and Value are set only once the profile checks out. Value carries the row count,
  // and the same count is passed to AddWait.
  step.Kind = StepKind::Play;
  step.Path = path;
  step.Value = static_cast<int64_t>(rows);
  reader.AddWait(rows);
  return true;
}

}  // namespace

bool ReadPlay(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (w.size() < 2) {
    reader.WrongForm(step.Line);
    return false;
  }
  // Options follow the file name and are read before the profile, so clip and the pass rate in
  // step.Profile reach CheckProfile.
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string option = Lower(w[i]);
    int64_t rate = 0;
    if (option == "clip") {
      step.Profile.Clip = true;
    } else if (option == "rate" && i + 1 < w.size()) {
      // The ++i consumes the value word, so the loop does not read it as an option; w[i] in the
      // message is that value.
      if (!ParseInteger(w[++i], &rate) || rate < 1 || rate > PROFILE_PASS_RATE_MAX) {
        reader.Error(step.Line, "rate takes a number of passes a second from 1 to " +
                                    std::to_string(PROFILE_PASS_RATE_MAX) + ", not '" + w[i] + "'");
        return false;
      }
      step.Profile.PassRate = static_cast<int>(rate);
    } else {
      reader.Error(step.Line, "'" + w[i] + "' is not an option of play: " + StepVerbOf(StepVerb::Play).Form);
      return false;
    }
  }
  return ReadProfile(reader, step, w[1]);
}

bool ReadSnapshot(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  if (!HasExtension(w[1], ".png")) {
    reader.Error(step.Line, "a snapshot is a PNG file: its name ends in .png");
    return false;
  }
  // The extension is checked before the power state, so a wrong name is reported first.
  if (!reader.PoweredOn) {
    reader.Error(step.Line, "nothing is on the LCD before the first 'button on', so there is nothing to snapshot");
    return false;
  }
  step.Kind = StepKind::Snapshot;
  step.Path = JoinPath(reader.BaseDir(), w[1]);
  return true;
}

bool ReadRecord(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  // "stop" is matched before the extension check, so it never needs to end in .gif.
  if (SameWord(w[1], "stop")) {
    // RecordingLine 0 means no recording is open; otherwise it holds the line that started it.
    // Starts and stops must therefore alternate.
    if (reader.RecordingLine == 0) {
      reader.Error(step.Line, "'record stop' without a recording started by 'record <file.gif>'");
      return false;
    }
    reader.RecordingLine = 0;
    step.Kind = StepKind::RecordStop;
    return true;
  }
  if (!HasExtension(w[1], ".gif")) {
    reader.Error(step.Line, "a recording is a GIF file: its name ends in .gif");
    return false;
  }
  if (reader.RecordingLine != 0) {
    reader.Error(step.Line, "the recording started on line " + std::to_string(reader.RecordingLine) +
                                " is still open: 'record stop' first");
    return false;
  }
  reader.RecordingLine = step.Line;
  step.Kind = StepKind::RecordStart;
  step.Path = JoinPath(reader.BaseDir(), w[1]);
  return true;
}
