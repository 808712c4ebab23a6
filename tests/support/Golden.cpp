// SPDX-License-Identifier: MIT
// Golden frame comparison with an explicit, opt-in regeneration.
#include "support/Golden.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "instrument/InstrumentState.h"
#include "lcdtext/FrameText.h"

namespace {

// The directory comes from the TQ4_GOLDEN_DIR macro; the name "main_0", for example, gives
// "<dir>/main_0.txt".
std::string GoldenPath(const std::string& name) { return std::string(TQ4_GOLDEN_DIR) + "/" + name + ".txt"; }

bool UpdateRequested() {
  const char* update = std::getenv("TQ4_UPDATE_GOLDEN");
  // Only the exact value "1" turns on rewriting; unset, "0" or "true" all leave the comparison in
  // force.
  return update != nullptr && std::string(update) == "1";
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& name, const uint8_t* frameBuffer) {
  const std::string actual = FrameToText(frameBuffer);
  const std::string path = GoldenPath(name);
  // In update mode the frame is written and the assertion succeeds without comparing, so a
  // regeneration run passes whatever the frame holds.
  if (UpdateRequested()) {
    // Binary mode writes the text byte for byte, matching the binary read below, so line endings
    // never differ between writing and comparing.
    std::ofstream out(path, std::ios::binary);
    out << actual;
    return out ? ::testing::AssertionSuccess() << "rewrote " << path
               : ::testing::AssertionFailure() << "cannot write " << path;
  }
  std::ifstream in(path, std::ios::binary);
  // The failure carries the actual frame's text, so the picture can be inspected before the golden
  // is created.
  if (!in) {
    return ::testing::AssertionFailure()
           << "golden frame " << path << " is missing; run with TQ4_UPDATE_GOLDEN=1 to create it\n"
           << actual;
  }
  std::stringstream expected;
  // The whole file is read and compared exactly: even one extra trailing newline makes the frames
  // differ.
  expected << in.rdbuf();
  if (expected.str() == actual) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "frame differs from " << path << "\n"
                                       << FrameDiff(expected.str(), actual);
}

::testing::AssertionResult CurrentFrameMatchesGolden(const std::string& name) {
  // State is the global instrument state, so this checks whatever frame the last drawing left in
  // it.
  return MatchesGolden(name, State.FrameBuffer);
}
