// Finding texts on LCD frames with the instrument's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "scripted/FrameText.h"
#include "scripted/LcdTextFinder.h"

namespace {

[[maybe_unused]] std::string ReadGoldenText(const std::string& name) {
  std::ifstream in(std::string(TQ4_GOLDEN_DIR) + "/" + name + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TextFinderProbe, ListsEveryGolden) {
  for (const auto& entry : std::filesystem::directory_iterator(TQ4_GOLDEN_DIR)) {
    uint8_t frame[912];
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    if (!TextToFrame(text.str(), frame, nullptr)) continue;
    std::cout << "== " << entry.path().filename().string() << "\n";
    for (const LcdTextPlace& place : ListLcdTexts(frame)) std::cout << "  " << DescribeLcdTextPlace(place) << "\n";
  }
}

}  // namespace
