// SPDX-License-Identifier: MIT
// The three font tables: the fixed bytes, the spacing rules of the main font, orientation and
// bit order as the renderers show them, the read-out digits' box, and one picture per font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lcd/Text.h"
#include "support/Golden.h"
#include "test_text_kit.h"

namespace {

using namespace text_kit;

class FontTest : public LcdTest {};

// Each case finds its glyph at (code − first) × glyphBytes bytes into the table and compares the
// whole glyph, byte for byte. For '0' in the small font that is (48 − SMALL_FONT_FIRST) ×
// SMALL_FONT_GLYPH_BYTES. A change to a table's first code, its glyph size or any listed byte
// shows here as a mismatch.
TEST_F(FontTest, FixedGlyphsHoldTheirBytes) {
  struct Case {
    const char* name;
    const uint8_t* table;
    int first, glyphBytes, code;
    std::vector<uint8_t> bytes;
  };
  // Codes 123 to 127 are given as numbers because the 8x8 table holds other signs in those slots,
  // not the ASCII characters of those codes.
  const Case cases[] = {
      {"8x8 A", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 'A', {0x7C, 0x7E, 0x13, 0x11, 0x13, 0x7E, 0x7C, 0x00}},
      {"8x8 0", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, '0', {0x3E, 0x7F, 0x41, 0x41, 0x41, 0x7F, 0x3E, 0x00}},
      {"8x8 up key", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 123, {0x20, 0x30, 0x38, 0x3C, 0x38, 0x30, 0x20, 0x00}},
      {"8x8 degree", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 124, {0x00, 0x00, 0x06, 0x09, 0x09, 0x06, 0x00, 0x00}},
      {"8x8 down key", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 125, {0x04, 0x0C, 0x1C, 0x3C, 0x1C, 0x0C, 0x04, 0x00}},
      {"8x8 knob", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 126, {0x1C, 0x3E, 0x63, 0x63, 0x63, 0x2A, 0x0C, 0x0E}},
      {"8x8 tilde", Font8x8, FONT8X8_FIRST, FONT8X8_GLYPH_BYTES, 127, {0x04, 0x06, 0x02, 0x06, 0x04, 0x06, 0x02, 0x00}},
      {"small A", SmallFont, SMALL_FONT_FIRST, SMALL_FONT_GLYPH_BYTES, 'A', {0x3F, 0x48, 0x48, 0x48, 0x3F}},
      {"small 0", SmallFont, SMALL_FONT_FIRST, SMALL_FONT_GLYPH_BYTES, '0', {0x3E, 0x45, 0x49, 0x51, 0x3E}},
  };
  for (const Case& c : cases) {
    const uint8_t* glyph = c.table + (c.code - c.first) * c.glyphBytes;
    EXPECT_EQ(std::vector<uint8_t>(glyph, glyph + c.glyphBytes), c.bytes) << c.name;
  }
}

// Column 7 and row 7 of each 8x8 cell are the gap to the next glyph or line. Only the listed
// characters may reach into them, and each listed one must. The check runs both ways, so adding or
// losing a descender fails it.
TEST_F(FontTest, MainFontKeepsColumnSevenAndRowSevenForSpacing) {
  const std::string usesRow7 = "gjpqy,;Q_";
  const std::string usesColumn7 = "Y\\_~";
  for (int code = FONT8X8_FIRST; code <= FONT8X8_LAST; ++code) {
    bool row7 = false;
    bool column7 = false;
    for (int i = 0; i < 8; ++i) {
      // Font8x8Bit takes code, column, row: the first call sweeps row 7 across the columns, the
      // second sweeps column 7 down the rows.
      row7 = row7 || Font8x8Bit(code, i, 7);
      column7 = column7 || Font8x8Bit(code, 7, i);
    }
    // The code < 128 guard makes every code from 128 to FONT8X8_LAST count as unlisted, so those
    // glyphs must leave both row 7 and column 7 blank.
    const bool rowListed = code < 128 && usesRow7.find(static_cast<char>(code)) != std::string::npos;
    const bool columnListed = code < 128 && usesColumn7.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(row7, rowListed) << "row 7 of code " << code;
    EXPECT_EQ(column7, columnListed) << "column 7 of code " << code;
  }
}

// Each case names pixels the true glyph must light and pixels a flipped copy would light instead.
// For the 8x8 L at (0,0), a mirrored L lacks (0,0), an upside-down L lacks (6,6), and both of them
// light (6,0).
TEST_F(FontTest, GlyphsAreUprightAndNotMirrored) {
  // "L", "F" and "7" each tell a mirror image and an upside-down one from the real glyph.
  struct Case {
    const char* name;
    // The draw lambdas capture nothing, so they convert to this plain function pointer.
    void (*draw)();
    std::vector<Pixel> lit, unlit;
  };
  // The small cases draw at y = 1 with inverseFrom 100, which leaves the character plain, so glyph
  // row 0 lands on y = 1 and row 6 on y = 7.
  const Case cases[] = {
      {"8x8 L", [] { LcdText(0, 0, "L", 0, 0); }, {{0, 0}, {0, 6}, {6, 6}}, {{6, 0}}},
      {"8x8 F", [] { LcdText(0, 0, "F", 0, 0); }, {{0, 0}, {6, 0}, {0, 6}}, {{6, 6}}},
      {"small L", [] { LcdTextSmall(0, 1, "L", 100); }, {{0, 1}, {0, 7}, {4, 7}}, {{4, 1}}},
      {"small F", [] { LcdTextSmall(0, 1, "F", 100); }, {{0, 1}, {4, 1}, {0, 7}}, {{4, 7}}},
      {"big 7", [] { LcdBigNumber(0, 0, "7"); }, {{3, 2}, {17, 2}, {15, 10}}, {{5, 10}, {3, 27}, {17, 27}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels lit = Drawn(c.draw);
    for (const Pixel& p : c.lit) EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second << " should be lit";
    for (const Pixel& p : c.unlit) EXPECT_FALSE(lit.count(p)) << p.first << "," << p.second << " should be unlit";
  }
}

// In each table a glyph must be blank exactly when its code is in the blank list. A non-blank
// glyph may equal an earlier one only as a pair listed in alike; in the small font that is '}'
// with 127.
TEST_F(FontTest, EveryGlyphIsDrawnAndNoTwoAreAlike) {
  struct Case {
    const char* name;
    const uint8_t* table;
    int first, count, glyphBytes;
    std::vector<int> blank;                  // codes that draw nothing
    std::vector<std::pair<int, int>> alike;  // pairs that show the same sign
  };
  const Case cases[] = {
      {"8x8", Font8x8, FONT8X8_FIRST, FONT8X8_LAST - FONT8X8_FIRST + 1, FONT8X8_GLYPH_BYTES, {' '}, {}},
      {"small", SmallFont, SMALL_FONT_FIRST, SMALL_FONT_LAST - SMALL_FONT_FIRST + 1, SMALL_FONT_GLYPH_BYTES, {' '},
       {{'}', 127}}},
      {"big digits", BigDigitFont, BIG_DIGIT_FIRST, BIG_DIGIT_SLOTS, BIG_DIGIT_GLYPH_BYTES, {'-', '.', '/'}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto glyphAt = [&](int i) { return c.table + i * c.glyphBytes; };
    auto blank = [&](int i) {
      for (int k = 0; k < c.glyphBytes; ++k)
        if (glyphAt(i)[k] != 0) return false;
      return true;
    };
    auto same = [&](int i, int j) {
      for (int k = 0; k < c.glyphBytes; ++k)
        if (glyphAt(i)[k] != glyphAt(j)[k]) return false;
      return true;
    };
    // The inner loop stops at the first earlier match, so the pair always holds that first copy
    // and the lower code first. With three equal glyphs a, b, c, the pairs checked are (a, b) and
    // (a, c).
    for (int i = 0; i < c.count; ++i) {
      const int code = c.first + i;
      const bool shouldBeBlank = std::find(c.blank.begin(), c.blank.end(), code) != c.blank.end();
      EXPECT_EQ(blank(i), shouldBeBlank) << "code " << code;
      // Blank glyphs are skipped here so that the space and other blank codes are never reported
      // as alike.
      if (blank(i)) continue;
      for (int j = 0; j < i; ++j) {
        if (blank(j) || !same(i, j)) continue;
        const std::pair<int, int> pair{c.first + j, code};
        EXPECT_NE(std::find(c.alike.begin(), c.alike.end(), pair), c.alike.end())
            << "codes " << pair.first << " and " << code << " look the same";
        break;
      }
    }
  }
}

// With bit 7 clear in every byte, a small glyph column covers at most seven rows, 0 to 6.
TEST_F(FontTest, SmallFontNeverUsesBitSeven) {
  for (int i = 0; i < SMALL_FONT_SIZE; ++i) EXPECT_EQ(SmallFont[i] & 0x80, 0) << "byte " << i;
}

// Digit d is read from slot 3 + d of the big-digit table. Every digit must start on row 0, end on
// row 29 and keep column 21 blank. The 1 must be under 15 columns wide and every other digit at
// least 17.
TEST_F(FontTest, ReadOutDigitsFillTheirBoxWithBoldStrokes) {
  for (int digit = 0; digit <= 9; ++digit) {
    SCOPED_TRACE(::testing::Message() << "digit " << digit);
    // 99 and −1 lie outside any column or row, so a digit with no lit bit fails the top == 0
    // check.
    int top = 99, bottom = -1, left = 99, right = -1;
    for (int c = 0; c < BIG_DIGIT_COLUMNS; ++c) {
      for (int r = 0; r < 8 * BIG_DIGIT_PAGES; ++r) {
        if (!BigDigitBit(3 + digit, c, r)) continue;
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
    }
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 29) << "30 rows tall; rows 30 and 31 stay blank";
    EXPECT_GE(left, 0);
    EXPECT_LE(right, 20) << "column 21 stays blank";
    if (digit == 1) {
      EXPECT_LT(right - left + 1, 15) << "the 1 is narrower than the other digits";
    } else {
      EXPECT_GE(right - left + 1, 17) << "about 19 columns wide";
    }
  }
  // Stroke widths at mid-height: the stem of the 1 and both walls of the 0.
  auto run = [](int digit, int row, int from) {
    // The lambda skips unlit columns from `from`, then counts the lit run that follows. It returns
    // the run's first column and its width. If the row has nothing lit from there on, the width is
    // 0 and the check below fails.
    int c = from;
    while (c < BIG_DIGIT_COLUMNS && !BigDigitBit(3 + digit, c, row)) ++c;
    int n = 0;
    while (c + n < BIG_DIGIT_COLUMNS && BigDigitBit(3 + digit, c + n, row)) ++n;
    return std::pair<int, int>{c, n};
  };
  const auto stem = run(1, 15, 0);
  const auto leftWall = run(0, 15, 0);
  // The second search starts one column past the left wall's run, so it finds the next run on row
  // 15. A left wall at columns 2 to 7 starts it at 8.
  const auto rightWall = run(0, 15, leftWall.first + leftWall.second);
  // The stem of the 1 and both walls of the 0 must each be 5 or 6 columns wide.
  for (int width : {stem.second, leftWall.second, rightWall.second}) {
    EXPECT_GE(width, 5);
    EXPECT_LE(width, 6);
  }
}

// One picture per font, every glyph in code order, for a person to look at and to catch any
// change to a glyph.
TEST_F(FontTest, EveryGlyphMatchesItsPicture) {
  LcdClear();
  for (int code = FONT8X8_FIRST; code <= FONT8X8_LAST; ++code) {
    const int i = code - FONT8X8_FIRST;
    const char text[2] = {static_cast<char>(code), '\0'};
    // Fourteen 8-column cells fill 112 of the 114 columns. Glyph i goes to x = 8 × (i % 14), y = 8
    // × (i / 14), so i = 15 lands at (8, 8).
    LcdText(static_cast<uint8_t>(8 * (i % 14)), static_cast<uint8_t>(8 * (i / 14)), text, 0, 0);
  }
  EXPECT_TRUE(CurrentFrameMatchesGolden("font_8x8"));

  LcdClear();
  for (int code = SMALL_FONT_FIRST; code <= SMALL_FONT_LAST; ++code) {
    const int i = code - SMALL_FONT_FIRST;
    const char text[2] = {static_cast<char>(code), '\0'};
    // Nineteen 6-column small cells fill all 114 columns, in rows 9 apart from y = 1. Glyph i = 20
    // lands at (6, 10). inverseFrom 100 keeps every character plain.
    LcdTextSmall(static_cast<uint8_t>(6 * (i % 19)), static_cast<uint8_t>(1 + 9 * (i / 19)), text, 100);
  }
  EXPECT_TRUE(CurrentFrameMatchesGolden("font_small"));

  LcdClear();
  // Five 22-column digit cells starting at x = 2 reach column 111. The second row starts at y =
  // 32, below the first row's 30-row digits.
  LcdBigNumber(2, 0, "01234");
  LcdBigNumber(2, 32, "56789");
  EXPECT_TRUE(CurrentFrameMatchesGolden("font_big_digits"));
}

}  // namespace
