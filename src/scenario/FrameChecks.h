// SPDX-License-Identifier: MIT
// Comparing what the LCD shows with a picture of "expect lcd": the whole frame or a
// rectangle of it, '#' lit, '.' unlit and '?' for a pixel that does not matter.
#pragma once
#include <cstdint>
#include <string>

struct FrameRectangle {
  int X, Y, W, H;  // within the LCD
};

struct PictureComparison {
  int Differing = 0;  // pixels that matter and differ
  int FirstX = -1;    // the first of them, row by row, in LCD coordinates
  int FirstY = -1;
  bool FirstLit = false;  // whether the LCD shows it lit
};

// The rectangle of the frame as a picture: its lines of '#' and '.', each ended by '\n'.
std::string RectangleText(const uint8_t* frame, const FrameRectangle& area);
// Compares the rectangle of the frame with the picture (lines of area.W characters).
PictureComparison ComparePicture(const uint8_t* frame, const FrameRectangle& area, const std::string& picture);
// "57 pixels differ, the first at 3,0 (lit, expected unlit)".
std::string DescribeComparison(const PictureComparison& comparison);
// The expected and the actual picture side by side, the rows where a pixel that matters
// differs marked ">>", rows numbered as on the LCD.
std::string PictureDiff(const std::string& expected, const std::string& actual, int firstRow);
// The frame with the picture's pixels that matter written into the rectangle: the frame an
// expectation wanted, for pictures of a failure.
void ApplyPicture(uint8_t* frame, const FrameRectangle& area, const std::string& picture);
// The actual picture, with '?' kept where the old one had it (what --update writes).
std::string KeepDontCares(const std::string& old, const std::string& actual);
