// SPDX-License-Identifier: MIT
// The fuzz target over every reader of user files: scenarios (with the frame files and
// profiles they name), frame pictures and G profiles. The first byte chooses the reader
// (its value modulo 3) and, for a profile, how it is read (the rest of the value: clipped
// or not, and the pass rate); the rest is the file. For a scenario, the bytes after the
// first NUL are the content of every file it names, held in memory, so fuzzing touches no
// file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lcdtext/FrameText.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"

namespace {

void ReadScenario(const std::string& input) {
  const size_t split = input.find('\0');
  const std::string text = input.substr(0, split);
  const std::string named = split == std::string::npos ? std::string() : input.substr(split + 1);
  Scenario scenario;
  scenario.Name = "fuzz.scn";
  scenario.Open = [named](const std::string&) -> std::unique_ptr<std::istream> {
    return std::make_unique<std::istringstream>(named);
  };
  std::vector<ScenarioError> errors;
  const bool sound = ParseScenario(text, "fuzz", scenario, errors);
  // A sound scenario reports no problem, and an unsound one at least one.
  if (sound != errors.empty()) std::abort();
  if (sound && scenario.TotalWait > SCENARIO_MAX_TOTAL_WAIT) std::abort();
  if (sound && scenario.StepsPlayed > SCENARIO_MAX_STEPS_PLAYED) std::abort();
  if (!sound) return;
  for (const ScenarioStep& step : scenario.Steps) {
    // A picture holds exactly its rows (repeated rows written out); a pixel count none.
    if (step.Kind == StepKind::ExpectLcd && !step.FrameMissing) {
      const size_t want = static_cast<size_t>(step.Region.W + 1) * static_cast<size_t>(step.Region.H);
      if (step.PixelCount == 0 && step.Frame.size() != want) std::abort();
      if (step.PixelCount != 0 && !step.Frame.empty()) std::abort();
    }
    if (step.Kind == StepKind::Play &&
        (step.Profile.PassRate < 1 || step.Profile.PassRate > PROFILE_PASS_RATE_MAX || step.Value < 1)) {
      std::abort();
    }
  }
}

void ReadFrame(const std::string& text) {
  uint8_t frame[FRAME_BUFFER_SIZE];
  std::string problem;
  if (!TextToFrame(text, frame, &problem)) {
    if (problem.empty()) std::abort();
    return;
  }
  // A frame read back from its own picture is the same frame.
  uint8_t again[FRAME_BUFFER_SIZE];
  if (!TextToFrame(FrameToText(frame), again, nullptr)) std::abort();
  for (size_t i = 0; i < FRAME_BUFFER_SIZE; ++i) {
    if (frame[i] != again[i]) std::abort();
  }
}

void ReadProfile(const std::string& text, uint8_t how) {
  static const int RATES[] = {PROFILE_PASS_RATE, 1, 7, PROFILE_PASS_RATE_MAX};
  const ProfileOptions options{(how & 1) != 0, RATES[(how >> 1) % 4]};
  std::istringstream in(text);
  ProfileReader reader(in, options);
  ProfileRow row{};
  // A timed profile may stand for many more rows than it has lines: the first ones are
  // read one by one, the rest counted up to the scenarios' bound.
  constexpr uint64_t READ = 4096;
  while (reader.Rows() < READ && reader.Next(&row)) {
    if (row.Y < 0 || row.Y > 4096 || row.Z < 0 || row.Z > 4096) std::abort();
  }
  const bool ended = reader.Rows() < READ;
  if (!ended) reader.Skip(SCENARIO_MAX_TOTAL_WAIT);
  if (reader.Failed() && reader.Line() == 0) std::abort();
  if (reader.Clipped() > reader.Samples()) std::abort();
  if (!options.Clip && reader.Clipped() != 0) std::abort();
  // Counting the rows gives what reading them gave.
  if (ended) {
    std::istringstream again(text);
    ProfileReader counting(again, options);
    if (counting.Skip(READ) != reader.Rows() || counting.Failed() != reader.Failed()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      ReadScenario(text);
      break;
    case 1:
      ReadFrame(text);
      break;
    default:
      ReadProfile(text, static_cast<uint8_t>(data[0] / 3));
      break;
  }
  return 0;
}
