// SPDX-License-Identifier: MIT
// Text renderers. Every pixel goes through LcdSetPixel; all position arithmetic is 8-bit.
#include "lcd/Text.h"

#include <cstring>

#include "lcd/Fonts.h"
#include "lcd/FrameBuffer.h"

// Copies at most TEXT_BUFFER_SIZE - 1 = 31 characters and always terminates, so a 40-character
// source keeps its first 31 and text[31] is '\0'. A null source gives an empty text.
TextCopy::TextCopy(const char* source) {
  size_t n = 0;
  while (source != nullptr && n < TEXT_BUFFER_SIZE - 1 && source[n] != '\0') {
    text[n] = source[n];
    ++n;
  }
  text[n] = '\0';
}

namespace {

// A missing text counts as empty, here and in every renderer.
uint8_t TextLength(const char* text) { return text == nullptr ? 0 : static_cast<uint8_t>(std::strlen(text)); }

// An all-zero glyph: drawn transparent it sets nothing, drawn inverse it fills the whole cell.
// Both font lookups return it for codes outside their range.
const uint8_t kBlankGlyph[FONT8X8_GLYPH_BYTES] = {};

// A code outside the font draws as a blank cell of the usual advance.
const uint8_t* Font8x8Glyph(uint8_t code) {
  if (code < FONT8X8_FIRST || code > FONT8X8_LAST) {
    return kBlankGlyph;
  }
  // The glyph's offset is the code's distance from FONT8X8_FIRST times the glyph size. The range
  // check above keeps that distance inside the table.
  return &Font8x8[static_cast<uint8_t>(code - FONT8X8_FIRST) * FONT8X8_GLYPH_BYTES];
}

const uint8_t* SmallFontGlyph(uint8_t code) {
  if (code < SMALL_FONT_FIRST || code > SMALL_FONT_LAST) {
    return kBlankGlyph;
  }
  return &SmallFont[static_cast<uint8_t>(code - SMALL_FONT_FIRST) * SMALL_FONT_GLYPH_BYTES];
}

// Fills rows 13-16 and columns 0-11 of the 32-row big-digit cell: a bar 4 rows thick and 12
// columns wide.
void BigMinusBar(int x, int y) {
  for (int r = 13; r <= 16; ++r) {
    LcdLine(x, y + r, x + 11, y + r, 1);
  }
}

// The vertical bar takes columns 4-7 and rows 9-20. Its centre, 5.5, matches the minus bar's
// centre over columns 0-11, so the two cross in the middle.
void BigPlus(int x, int y) {
  for (int c = 4; c <= 7; ++c) {
    LcdLine(x + c, y + 9, x + c, y + 20, 1);
  }
  BigMinusBar(x, y);
}

// A dot near the cell's bottom: columns 3-5 take rows 26-29, and columns 2 and 6 take only rows
// 27-28, so the corners are cut.
void BigDot(int x, int y) {
  LcdLine(x + 2, y + 27, x + 2, y + 28, 1);
  for (int c = 3; c <= 5; ++c) {
    LcdLine(x + c, y + 26, x + c, y + 29, 1);
  }
  LcdLine(x + 6, y + 27, x + 6, y + 28, 1);
}

// No range check here; LcdBigNumber passes only '0' to '9'. Bit k of byte (p, q) is pixel (x + q,
// y + 8p + k), and only lit bits are drawn.
void BigDigit(uint8_t x, uint8_t y, uint8_t code) {
  const uint8_t* glyph = &BigDigitFont[static_cast<uint8_t>(code - BIG_DIGIT_FIRST) * BIG_DIGIT_GLYPH_BYTES];
  for (int p = 0; p < BIG_DIGIT_PAGES; ++p) {
    for (int q = 0; q < BIG_DIGIT_COLUMNS; ++q) {
      const uint8_t column = glyph[p * BIG_DIGIT_COLUMNS + q];
      for (int k = 0; k < 8; ++k) {
        if ((column >> k) & 1) {
          LcdSetPixel(static_cast<uint8_t>(x + q), static_cast<uint8_t>(y + 8 * p + k), 1);
        }
      }
    }
  }
}

// Plots glyph row k of one column at screen column x: one row, or two when tall.
void PlotGlyphRow(uint8_t x, uint8_t y, int k, bool tall, uint8_t on) {
  // Tall doubles each glyph row, so row k covers y + 2k and y + 2k + 1. The cell grows to 16 rows
  // while its width stays the same.
  if (tall) {
    LcdSetPixel(x, static_cast<uint8_t>(y + 2 * k), on);
    LcdSetPixel(x, static_cast<uint8_t>(y + 2 * k + 1), on);
  } else {
    LcdSetPixel(x, static_cast<uint8_t>(y + k), on);
  }
}

}  // namespace

void LcdText(uint8_t x, uint8_t y, const char* text, uint8_t tall, uint8_t inverse) {
  // Only the value 1 selects tall or inverse; a 2 draws normal, transparent text.
  const bool isTall = tall == 1;
  const bool isInverse = inverse == 1;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    const uint8_t* glyph = Font8x8Glyph(static_cast<uint8_t>(*c));
    for (int column = 0; column < FONT8X8_GLYPH_BYTES; ++column) {
      const unsigned bits = glyph[column];
      if (isInverse) {
        // The whole cell is written: glyph pixels cleared, all others set.
        for (int k = 0; k < 8; ++k) PlotGlyphRow(x, y, k, isTall, ((bits >> k) & 1) ? 0 : 1);
      } else {
        // Transparent: only the glyph's own pixels are set.
        for (unsigned rest = bits; rest != 0; rest &= rest - 1) {
          // ctz gives the lowest set bit, and rest &= rest - 1 clears it, so only lit rows are
          // visited. For bits 0x12 that is k = 1, then k = 4.
          PlotGlyphRow(x, y, __builtin_ctz(rest), isTall, 1);
        }
      }
      // Each glyph column advances x by one, wrapping modulo 256 past column 255.
      x = static_cast<uint8_t>(x + 1);
    }
  }
}

void LcdTextConst(uint8_t x, uint8_t y, const char* text, uint8_t tall, uint8_t inverse) {
  // Drawing from the copy limits the text to 31 characters.
  const TextCopy copy(text);
  LcdText(x, y, copy.text, tall, inverse);
}

void LcdTextCentered(uint8_t x, uint8_t y, const char* text, uint8_t tall, uint8_t inverse) {
  // For 5 characters centred on x = 57, drawing starts at 57 - 20 = 37 and covers columns 37-76. A
  // null text starts at x itself.
  LcdText(static_cast<uint8_t>(x - 4 * TextLength(text)), y, text, tall, inverse);
}

void LcdTextCenteredConst(uint8_t x, uint8_t y, const char* text, uint8_t tall, uint8_t inverse) {
  const TextCopy copy(text);
  LcdTextCentered(x, y, copy.text, tall, inverse);
}

void LcdTextSmall(uint8_t x, uint8_t y, const char* text, uint8_t inverseFrom) {
  bool inverse = false;
  size_t position = 0;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c, ++position) {
    // From this character on, every cell is inverse. A value at or past the text's length leaves
    // all of it plain.
    if (position == inverseFrom) {
      inverse = true;
    }
    const uint8_t* glyph = SmallFontGlyph(static_cast<uint8_t>(*c));
    for (int j = 0; j < 6; ++j) {
      // Columns past the glyph's bytes read as 0, so every character takes 6 columns. In inverse
      // cells those padding columns come out lit.
      const uint8_t column = j < SMALL_FONT_GLYPH_BYTES ? glyph[j] : 0;
      const uint8_t px = static_cast<uint8_t>(x + j);
      // Bit 7 lands on row y - 1, bit 0 on row y + 6.
      for (int bit = 7; bit >= 0; --bit) {
        const bool set = (column >> bit) & 1;
        // Plain cells light set bits and inverse cells light clear bits, covering rows y - 1 to y
        // + 6. Pixels are only ever set, never cleared.
        if (set != inverse) {
          LcdSetPixel(px, static_cast<uint8_t>(y + 6 - bit), 1);
        }
      }
    }
    x = static_cast<uint8_t>(x + 6);
  }
}

void LcdTextSmallConst(uint8_t x, uint8_t y, const char* text, uint8_t inverseFrom) {
  const TextCopy copy(text);
  LcdTextSmall(x, y, copy.text, inverseFrom);
}

void LcdTextSmallCentered(uint8_t x, uint8_t y, const char* text, uint8_t inverseFrom) {
  // Each small character is 6 wide, so centring moves the start left by half of that per
  // character.
  LcdTextSmall(static_cast<uint8_t>(x - 3 * TextLength(text)), y, text, inverseFrom);
}

void LcdTextSmallCenteredConst(uint8_t x, uint8_t y, const char* text, uint8_t inverseFrom) {
  const TextCopy copy(text);
  LcdTextSmallCentered(x, y, copy.text, inverseFrom);
}

void LcdBigNumber(uint8_t x, uint8_t y, const char* text) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    switch (*c) {
      case '-':
        BigMinusBar(x, y);
        x = static_cast<uint8_t>(x + 14);
        break;
      case '+':
        BigPlus(x, y);
        x = static_cast<uint8_t>(x + 14);
        break;
      case '.':
        BigDot(x, y);
        x = static_cast<uint8_t>(x + 12);
        break;
      default:
        // Digits draw their glyph; a space or any other character leaves its cell blank.
        if (*c >= '0' && *c <= '9') {
          BigDigit(x, y, static_cast<uint8_t>(*c));
        }
        // Digits, spaces and unknown characters all advance 22 columns, against 14 for signs and
        // 12 for the point.
        x = static_cast<uint8_t>(x + 22);
        break;
    }
  }
}
