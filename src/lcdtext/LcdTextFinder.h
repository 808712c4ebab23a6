// SPDX-License-Identifier: MIT
// Reading texts back from an LCD frame (912 bytes, the instrument's layout) with the
// instrument's own fonts: every character is drawn once by the instrument's text functions
// into a scratch frame, and its whole cell is looked for in the frame, so a highlighted
// (inverse) and a plain text are told apart. Used by the scenario checks ("expect text",
// "print text"); the window can use it for the LCD's accessible text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class LcdFont : uint8_t { Small, Normal, Tall, Big };
constexpr int LCD_FONT_COUNT = 4;
constexpr uint8_t LCD_FONTS_ALL = 0x0F;
constexpr uint8_t LcdFontBit(LcdFont font) { return static_cast<uint8_t>(1u << static_cast<int>(font)); }
// "small", "normal", "tall", "big".
const char* LcdFontName(LcdFont font);

// A text as the instrument draws it: the font, inverse or plain, and the position passed to
// the renderer (for the small font the glyphs' top row), in screen coordinates: a text
// whose cells' blank margin lies beyond the left or top edge has a negative position.
struct LcdTextPlace {
  std::string Text;
  LcdFont Font = LcdFont::Normal;
  bool Inverse = false;
  int X = 0;
  int Y = 0;
  // A listed text next to a character cut by the screen's edge, which cannot be read: the
  // text is the part seen whole.
  bool ClippedBefore = false;
  bool ClippedAfter = false;
};
// The place as a scenario writes it: "MENU PRIN" normal plain at 21,0. A clipped neighbour
// is named in a comment after it: "KELVANE AE" tall plain at 10,5  # then a clipped character
std::string DescribeLcdTextPlace(const LcdTextPlace& place);

// What "expect text" looks for: the text, and what narrows where it may be.
struct LcdTextQuery {
  std::string Text;
  uint8_t Fonts = LCD_FONTS_ALL;  // a bit per LcdFont
  int Inverse = -1;               // -1 either, 0 plain, 1 inverse
  bool HasAt = false;             // at X,Y
  bool HasRow = false;            // row Y: any X
  int X = 0;
  int Y = 0;
};
// The longest text looked for.
constexpr size_t LCD_TEXT_MAX = 31;

// Empty when some font allowed by the query can draw the text; otherwise why not (a letter
// the fonts lack, accents the instrument never draws, big digits asked for letters or inverse).
std::string CheckLcdTextQuery(const LcdTextQuery& query);

struct LcdTextSearch {
  bool Found = false;
  LcdTextPlace Place;   // where it is, or where it comes closest
  int Differing = -1;   // pixels that differ there (0 when found); -1 when no place was possible
  // Not found, but drawn where the query allows with part of it beyond the screen's edge:
  // the part on the screen matches, more than half of the text's lit pixels show, and
  // Clipped characters have lit pixels beyond the edge (Differing counts those pixels).
  int Clipped = 0;
};
// Looks for the text where the query allows: an exact match of every character's cell
// wholly shown: every pixel the character lights lies on the screen (only the cell's blank
// margin may lie beyond an edge). Otherwise a clipped match, otherwise the closest place.
LcdTextSearch FindLcdText(const uint8_t* frame, const LcdTextQuery& query);

// Every place where the text is drawn whole, in any font, plain or inverse, top to bottom
// and left to right, at most max of them: where a text looked for elsewhere really is.
std::vector<LcdTextPlace> FindLcdTextEverywhere(const uint8_t* frame, const std::string& text, size_t max);

// Every text the frame shows in the instrument's fonts, top to bottom, left to right: runs
// of characters one advance apart (with single spaces between words), the longest kept
// where two overlap; lone punctuation is left out. A character with lit pixels beyond the
// screen's edge is never read as a letter: it ends the text, which says so.
std::vector<LcdTextPlace> ListLcdTexts(const uint8_t* frame);

// Writes the text's cells into frame as the instrument would draw them on a clear LCD
// (the picture a failed check expected).
void DrawLcdTextPlace(uint8_t* frame, const LcdTextPlace& place);
