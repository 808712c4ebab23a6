// SPDX-License-Identifier: MIT
// Comparisons of the LCD with pictures that may hold don't-care pixels or cover a part of it.
#include "scenario/FrameChecks.h"

#include <sstream>
#include <vector>

#include "lcd/LcdGeometry.h"
#include "scenario/TextKit.h"

// Each row takes W characters plus its newline, hence the reserve. For example, a 3 by 2 area
// gives 8 characters.
std::string RectangleText(const uint8_t* frame, const FrameRectangle& area) {
  std::string text;
  text.reserve(static_cast<size_t>(area.W + 1) * area.H);
  for (int y = area.Y; y < area.Y + area.H; ++y) {
    for (int x = area.X; x < area.X + area.W; ++x) text += FramePixelLit(frame, x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

PictureComparison ComparePicture(const uint8_t* frame, const FrameRectangle& area, const std::string& picture) {
  PictureComparison comparison;
  const std::vector<std::string> lines = SplitLines(picture);
  // Only cells inside both the area and the picture are compared, so missing rows or short lines
  // count as matching, not as differing.
  for (int row = 0; row < area.H && row < static_cast<int>(lines.size()); ++row) {
    const std::string& line = lines[row];
    for (int column = 0; column < area.W && column < static_cast<int>(line.size()); ++column) {
      const char want = line[column];
      if (want == '?') continue;
      const int x = area.X + column, y = area.Y + row;
      const bool lit = FramePixelLit(frame, x, y);
      if (lit == (want == '#')) continue;
      // The post-increment reads 0 only for the first mismatch, so the First fields keep the
      // earliest one in row-major order.
      if (comparison.Differing++ == 0) {
        comparison.FirstX = x;
        comparison.FirstY = y;
        comparison.FirstLit = lit;
      }
    }
  }
  return comparison;
}

std::string DescribeComparison(const PictureComparison& comparison) {
  return std::to_string(comparison.Differing) + (comparison.Differing == 1 ? " pixel differs" : " pixels differ") +
         ", the first at " + std::to_string(comparison.FirstX) + "," + std::to_string(comparison.FirstY) + " (" +
         (comparison.FirstLit ? "lit, expected unlit" : "unlit, expected lit") + ")";
}

std::string PictureDiff(const std::string& expected, const std::string& actual, int firstRow) {
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  const size_t rows = want.size() > got.size() ? want.size() : got.size();
  size_t width = 0;
  for (const std::string& line : want) width = line.size() > width ? line.size() : width;
  // The text column is at least 8 wide so the header word "expected" fits; width - 8 pads the
  // header to line up with the bar.
  width = width < 8 ? 8 : width;
  std::ostringstream out;
  out << "row  " << std::string(width - 8, ' ') << "expected | actual\n";
  for (size_t y = 0; y < rows; ++y) {
    const std::string& a = y < want.size() ? want[y] : std::string();
    const std::string& b = y < got.size() ? got[y] : std::string();
    // A row is marked when the lengths differ or when an expected character other than '?' differs
    // from the actual one.
    bool differs = a.size() != b.size();
    for (size_t x = 0; x < a.size() && x < b.size(); ++x) differs = differs || (a[x] != '?' && a[x] != b[x]);
    out << (differs ? ">> " : "   ");
    // width(2) affects only the next insertion, which is the row number, so 5 prints as " 5".
    out.width(2);
    out << firstRow + static_cast<int>(y) << ' ' << a;
    if (a.size() < width) out << std::string(width - a.size(), ' ');
    out << " | " << b << '\n';
  }
  return out.str();
}

void ApplyPicture(uint8_t* frame, const FrameRectangle& area, const std::string& picture) {
  const std::vector<std::string> lines = SplitLines(picture);
  for (int row = 0; row < area.H && row < static_cast<int>(lines.size()); ++row) {
    for (int column = 0; column < area.W && column < static_cast<int>(lines[row].size()); ++column) {
      const char want = lines[row][column];
      if (want == '?') continue;
      const int x = area.X + column, y = area.Y + row;
      uint8_t& byte = frame[FrameByteIndex(x, y)];
      // Any character other than '#' clears the pixel's bit in its byte. A '?' was skipped above
      // and leaves the frame's pixel as it was.
      byte = want == '#' ? static_cast<uint8_t>(byte | FrameBitMask(y)) : static_cast<uint8_t>(byte & ~FrameBitMask(y));
    }
  }
}

std::string KeepDontCares(const std::string& old, const std::string& actual) {
  std::string merged = actual;
  // Positions are matched by index, so both pictures are taken to share one layout. Newlines are
  // never replaced, and anything beyond the end of old is taken from actual.
  for (size_t i = 0; i < merged.size() && i < old.size(); ++i) {
    if (old[i] == '?' && merged[i] != '\n') merged[i] = '?';
  }
  return merged;
}
