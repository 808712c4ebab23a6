// SPDX-License-Identifier: MIT
// Golden frame files and inline frames for "expect lcd".
#include "scenario/ExpectedFrames.h"

#include <filesystem>
#include <istream>
#include <memory>
#include <vector>

#include "lcd/LcdGeometry.h"
#include "lcdtext/FrameText.h"
#include "scenario/StepReader.h"
#include "scenario/TextKit.h"

namespace {

constexpr char FRAME_DONT_CARE = '?';

// Checks one line of a frame picture (width columns of '#', '.' or '?' for a pixel that
// does not matter); returns an empty string when it is sound.
std::string CheckFrameLine(const std::string& line, int width = LCD_WIDTH) {
  if (line.size() != static_cast<size_t>(width)) {
    return "a frame line has " + std::to_string(width) + " characters, this one " + std::to_string(line.size());
  }
  for (size_t x = 0; x < line.size(); ++x) {
    if (line[x] != FRAME_TEXT_LIT && line[x] != FRAME_TEXT_UNLIT && line[x] != FRAME_DONT_CARE) {
      return "column " + std::to_string(x + 1) + " of the frame line is '" + std::string(1, line[x]) +
             "', not '#', '.' or '?'";
    }
  }
  return "";
}

// A picture row may end in "*N" (spaces allowed around it): the row N times, N from 1 to
// the rows left in the picture (room). Takes the count off the line; empty, or the problem.
std::string SplitRowRepeat(std::string* line, int64_t* times, int room) {
  *times = 1;
  const size_t star = line->find('*');
  if (star == std::string::npos) return "";
  const std::string count = Trim(std::string_view(*line).substr(star + 1));
  int64_t n = 0;
  if (!ParseInteger(count, &n) || n < 1 || count[0] == '+' || count[0] == '-') {
    return "a picture row repeats as '<row> *N' with N a whole number from 1, not '*" + count + "'";
  }
  if (n > room) {
    return "the row repeated " + std::to_string(n) + " times goes beyond the picture: " + std::to_string(room) +
           (room == 1 ? " row is" : " rows are") + " left";
  }
  *line = Trim(std::string_view(*line).substr(0, star));
  *times = n;
  return "";
}

// A picture of height lines of width characters, '#', '.' or '?', into the normal form
// (each line ended by '\n').
bool ReadPicture(const std::string& text, int width, int height, std::string* picture,
                 std::string* problem) {
  std::vector<std::string> lines = SplitLines(text);
  // Rows written once with a count ("#....# *20") are written out.
  std::vector<std::string> rows;
  for (size_t y = 0; y < lines.size(); ++y) {
    int64_t times = 1;
    const int room = height - static_cast<int>(rows.size());
    const std::string repeat = SplitRowRepeat(&lines[y], &times, room > 0 ? room : 0);
    if (!repeat.empty()) {
      *problem = "line " + std::to_string(y + 1) + ": " + repeat;
      return false;
    }
    for (int64_t i = 0; i < times && rows.size() <= static_cast<size_t>(height); ++i) rows.push_back(lines[y]);
  }
  lines = std::move(rows);
  if (lines.size() != static_cast<size_t>(height)) {
    *problem = "expected " + std::to_string(height) + " lines, found " + std::to_string(lines.size());
    return false;
  }
  picture->clear();
  for (size_t y = 0; y < lines.size(); ++y) {
    if (lines[y].size() != static_cast<size_t>(width)) {
      *problem = "line " + std::to_string(y + 1) + ": expected " + std::to_string(width) + " characters, found " +
                 std::to_string(lines[y].size());
      return false;
    }
    const size_t bad = lines[y].find_first_not_of("#.?");
    if (bad != std::string::npos) {
      *problem = "line " + std::to_string(y + 1) + ", column " + std::to_string(bad + 1) +
                 ": expected '#', '.' or '?'";
      return false;
    }
    *picture += lines[y] + "\n";
  }
  return true;
}

// A frame picture is 64 lines of 114 characters; a much larger file is not one, and is not
// read whole.
constexpr size_t FRAME_FILE_MAX = 64 * 1024;

}  // namespace

bool ReadGoldenFrame(StepReader& reader, ScenarioStep& step, const std::string& name) {
  const std::string path = JoinPath(reader.BaseDir(), name);
  step.Path = path;
  step.FrameSource = name;
  std::unique_ptr<std::istream> in = reader.Target().Open(path);
  if (!in) {
    std::error_code code;
    if (reader.Target().FramesMayBeMissing && !std::filesystem::exists(path, code)) {
      // --update writes it from the LCD.
      step.FrameMissing = true;
      return true;
    }
    reader.Error(step.Line, "cannot read the frame file '" + path + "'");
    return false;
  }
  std::string text;
  if (!ReadAtMost(*in, FRAME_FILE_MAX, &text)) {
    reader.Error(step.Line, in->bad() ? "cannot read the frame file '" + path + "'"
                                      : "the frame file '" + path + "' is not a frame picture: it is larger than " +
                                            std::to_string(FRAME_FILE_MAX) + " bytes");
    return false;
  }
  std::string problem;
  if (!ReadPicture(text, step.Region.W, step.Region.H, &step.Frame, &problem)) {
    reader.Error(step.Line, "the frame file '" + path + "' is not a frame picture: " + problem);
    return false;
  }
  return true;
}

// The 64 lines that follow "expect lcd" (the region's height after "expect lcd region") are
// the picture itself.
bool ReadInlineFrame(StepReader& reader, ScenarioStep& step) {
  std::string frame;
  bool sound = true;
  for (int row = 0; row < step.Region.H;) {
    std::string line;
    int number = 0;
    if (!reader.NextLine(&line, &number)) {
      reader.Error(step.Line, "the inline frame has " + std::to_string(row) + " of its " +
                                  std::to_string(step.Region.H) + " lines");
      return false;
    }
    line = Trim(line);
    int64_t times = 1;
    std::string problem = SplitRowRepeat(&line, &times, step.Region.H - row);
    if (problem.empty()) problem = CheckFrameLine(line, step.Region.W);
    if (!problem.empty()) {
      reader.Error(number, problem);
      sound = false;
      times = 1;
    }
    for (int64_t i = 0; i < times; ++i) frame += line + "\n";
    row += static_cast<int>(times);
  }
  step.Frame = frame;
  step.FrameSource = "inline frame";
  return sound;
}
