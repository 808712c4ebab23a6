// SPDX-License-Identifier: MIT
// Finding and listing texts on an LCD frame with the instrument's fonts. Each frame column
// is one 64-bit word (bit y = row y), so a character cell is compared a column at a time.
#include "lcdtext/LcdTextFinder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>

#include "instrument/InstrumentState.h"
#include "lcd/FrameBuffer.h"
#include "lcd/LcdGeometry.h"
#include "lcd/Text.h"

namespace {

constexpr int MAX_CELL_COLUMNS = 22;  // a big digit
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;        // the codes the instrument's texts use
constexpr int CODE_COUNT = LAST_CODE - FIRST_CODE + 1;

// One character's cell as its renderer writes it on a clear LCD. Bit 0 of a column word is
// the cell's top row, which lies Top rows from the position passed to the renderer.
struct Glyph {
  bool Drawable = false;  // the font has this character
  int Advance = 0;
  int Top = 0;
  int Height = 0;
  std::array<uint64_t, MAX_CELL_COLUMNS> Ink{};   // lit pixels of the cell
  std::array<uint64_t, MAX_CELL_COLUMNS> Cell{};  // every pixel the cell covers
  // The lit pixels that tell the character: the ink, less an inverse cell's wholly lit
  // columns (the inverse of a plain cell's blank column), which may lie beyond the screen's
  // edge as a plain cell's blank column may.
  std::array<uint64_t, MAX_CELL_COLUMNS> Marks{};
  int InkCount = 0;  // marks in all
};

// A font drawn plain or inverse; the big digits have no inverse.
struct Variant {
  LcdFont Font;
  bool Inverse;
};
constexpr Variant VARIANTS[] = {
    {LcdFont::Big, false},   {LcdFont::Tall, false},  {LcdFont::Tall, true},  {LcdFont::Normal, false},
    {LcdFont::Normal, true}, {LcdFont::Small, false}, {LcdFont::Small, true},
};
constexpr int VARIANT_COUNT = sizeof(VARIANTS) / sizeof(VARIANTS[0]);

using GlyphTable = std::array<std::array<Glyph, CODE_COUNT>, VARIANT_COUNT>;

bool FontHas(LcdFont font, char c) {
  const auto code = static_cast<unsigned char>(c);
  if (font == LcdFont::Big) return c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
  return code >= FIRST_CODE && code <= LAST_CODE;
}

// Draws one character with the instrument's renderer into the instrument's frame buffer,
// which is borrowed for the moment and given back unchanged.
Glyph RenderGlyph(const Variant& variant, char c) {
  Glyph glyph;
  if (!FontHas(variant.Font, c)) return glyph;
  uint8_t saved[FRAME_BUFFER_SIZE];
  std::memcpy(saved, State.FrameBuffer, FRAME_BUFFER_SIZE);
  LcdClear();
  constexpr uint8_t y = 8;  // room above for the small font's cell
  const char text[2] = {c, '\0'};
  switch (variant.Font) {
    case LcdFont::Small:
      LcdTextSmall(0, y, text, variant.Inverse ? 0 : 100);
      glyph.Advance = 6, glyph.Top = -1, glyph.Height = 8;
      break;
    case LcdFont::Normal:
      LcdText(0, y, text, 0, variant.Inverse ? 1 : 0);
      glyph.Advance = 8, glyph.Height = 8;
      break;
    case LcdFont::Tall:
      LcdText(0, y, text, 1, variant.Inverse ? 1 : 0);
      glyph.Advance = 8, glyph.Height = 16;
      break;
    case LcdFont::Big:
      LcdBigNumber(0, y, text);
      glyph.Advance = (c == '+' || c == '-') ? 14 : c == '.' ? 12 : 22;
      glyph.Height = 32;
      break;
  }
  const uint64_t cellRows = (uint64_t{1} << glyph.Height) - 1;
  for (int q = 0; q < glyph.Advance; ++q) {
    uint64_t column = 0;
    for (int row = 0; row < LCD_HEIGHT; ++row) {
      if (FramePixelLit(State.FrameBuffer, q, row)) column |= uint64_t{1} << row;
    }
    glyph.Ink[q] = (column >> (y + glyph.Top)) & cellRows;
    glyph.Cell[q] = cellRows;
  }
  for (int q = 0; q < glyph.Advance; ++q) {
    const bool background = variant.Inverse && glyph.Ink[q] == cellRows;
    glyph.Marks[q] = background ? 0 : glyph.Ink[q];
    glyph.InkCount += __builtin_popcountll(glyph.Marks[q]);
  }
  std::memcpy(State.FrameBuffer, saved, FRAME_BUFFER_SIZE);
  glyph.Drawable = true;
  return glyph;
}

const GlyphTable& Glyphs() {
  static const GlyphTable table = [] {
    GlyphTable built{};
    for (int v = 0; v < VARIANT_COUNT; ++v) {
      for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
        built[v][code - FIRST_CODE] = RenderGlyph(VARIANTS[v], static_cast<char>(code));
      }
    }
    return built;
  }();
  return table;
}

const Glyph& GlyphOf(int variant, char c) { return Glyphs()[variant][static_cast<unsigned char>(c) - FIRST_CODE]; }

// The frame's columns as words, bit y = row y.
using Columns = std::array<uint64_t, LCD_WIDTH>;

Columns ColumnsOf(const uint8_t* frame) {
  Columns columns{};
  for (int x = 0; x < LCD_WIDTH; ++x) {
    for (int page = 0; page < LCD_PAGES; ++page) {
      columns[x] |= static_cast<uint64_t>(frame[page * LCD_WIDTH + x]) << (8 * page);
    }
  }
  return columns;
}

// A cell word moved to start on screen row top; rows beyond the screen fall away.
uint64_t ToRow(uint64_t word, int top) {
  if (top >= 64 || top <= -64) return 0;
  return top >= 0 ? word << top : word >> -top;
}

// How one character's cell compares with the frame at (x, renderer's y).
struct CellScore {
  int Differing = 0;  // on the screen
  int Lit = 0;        // pixels lit in the frame or the text, on the screen
  int InkVisible = 0;
  bool Clipped = false;  // the cell reaches beyond an edge
  bool OnScreen = false; // some of the cell lies on the screen
};

// Stops counting once more than limit pixels differ.
CellScore ScoreCell(const Columns& columns, const Glyph& glyph, int x, int y, int limit = INT_MAX) {
  CellScore score;
  const int top = y + glyph.Top;
  score.Clipped = x < 0 || x + glyph.Advance > LCD_WIDTH || top < 0 || top + glyph.Height > LCD_HEIGHT;
  score.OnScreen = x < LCD_WIDTH && x + glyph.Advance > 0 && top < LCD_HEIGHT && top + glyph.Height > 0;
  for (int q = 0; q < glyph.Advance; ++q) {
    const int sx = x + q;
    if (sx < 0 || sx >= LCD_WIDTH) continue;
    const uint64_t ink = ToRow(glyph.Ink[q], top);
    const uint64_t cell = ToRow(glyph.Cell[q], top);
    score.Differing += __builtin_popcountll((columns[sx] ^ ink) & cell);
    score.Lit += __builtin_popcountll((columns[sx] | ink) & cell);
    score.InkVisible += __builtin_popcountll(ToRow(glyph.Marks[q], top));
    if (score.Differing > limit) break;
  }
  return score;
}

// The text's glyphs in a variant; empty when the variant cannot draw it.
std::vector<const Glyph*> GlyphsFor(int variant, const std::string& text) {
  std::vector<const Glyph*> glyphs;
  for (char c : text) {
    if (!FontHas(VARIANTS[variant].Font, c)) return {};
    glyphs.push_back(&GlyphOf(variant, c));
  }
  return glyphs;
}

int WidthOf(const std::vector<const Glyph*>& glyphs) {
  int width = 0;
  for (const Glyph* glyph : glyphs) width += glyph->Advance;
  return width;
}

// How a text compares with the frame at (x, y).
struct TextScore {
  // Every cell reaches the screen and every character with lit pixels shows one of them
  // (or, when characters beyond the edge are allowed, some do); otherwise the text is not
  // drawn there in any sense and nothing else is set.
  bool Possible = false;
  bool AllShown = true;  // every cell reaches the screen and shows its lit pixels
  int Differing = 0;  // pixels differing on the screen (counting stops beyond the limit)
  int Hidden = 0;     // lit pixels of the text beyond the screen's edge
  int Ink = 0;        // lit pixels of the text in all
  int Clipped = 0;    // characters with lit pixels beyond the edge
  int Lit = 0;        // pixels lit in the frame or the text, the hidden ones included
  bool Whole() const { return Possible && AllShown && Differing == 0 && Hidden == 0; }
  // Cut by the edge, but what shows matches and more than half of it shows.
  bool ClippedMatch() const { return Possible && Differing == 0 && Hidden > 0 && 2 * Hidden < Ink; }
};

// beyondEdge: characters wholly beyond the screen's edge are allowed, their lit pixels hidden
// (a clipped text whose last character has scrolled out still shows most of itself).
TextScore ScoreText(const Columns& columns, const std::vector<const Glyph*>& glyphs, int x, int y,
                    int limit = INT_MAX, bool beyondEdge = false) {
  TextScore text;
  int cellX = x;
  for (const Glyph* glyph : glyphs) {
    const CellScore score = ScoreCell(columns, *glyph, cellX, y, limit - text.Differing);
    const bool unseen = !score.OnScreen || (glyph->InkCount > 0 && score.InkVisible == 0);
    if (unseen && !beyondEdge) return TextScore{};
    text.AllShown = text.AllShown && !unseen;
    text.Differing += score.Differing;
    if (text.Differing > limit) return text.Possible = true, text;
    const int hidden = glyph->InkCount - score.InkVisible;
    text.Hidden += hidden;
    text.Ink += glyph->InkCount;
    text.Clipped += hidden > 0 ? 1 : 0;
    text.Lit += score.Lit + hidden;
    cellX += glyph->Advance;
  }
  text.Possible = true;
  return text;
}

// Calls visit(variant, glyphs, x, y) for every place the query allows, variant by variant
// (as VARIANTS lists them), top to bottom, left to right, until it returns false.
template <typename Visit>
void ForEachPlace(const LcdTextQuery& query, Visit&& visit) {
  for (int v = 0; v < VARIANT_COUNT; ++v) {
    const Variant& variant = VARIANTS[v];
    if (!(query.Fonts & LcdFontBit(variant.Font))) continue;
    if (query.Inverse >= 0 && variant.Inverse != (query.Inverse == 1)) continue;
    const std::vector<const Glyph*> glyphs = GlyphsFor(v, query.Text);
    if (glyphs.empty()) continue;
    const int width = WidthOf(glyphs);
    const int top = glyphs[0]->Top, height = glyphs[0]->Height;
    int x0 = -(width - 1), x1 = LCD_WIDTH - 1;
    int y0 = -(height - 1) - top, y1 = LCD_HEIGHT - 1 - top;
    if (query.HasAt) x0 = x1 = query.X;
    if (query.HasAt || query.HasRow) y0 = y1 = query.Y;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (!visit(v, glyphs, x, y)) return;
      }
    }
  }
}

std::string PlainAscii(const std::string& text, bool* changed) {
  // Latin-1 letters in UTF-8 (U+00C0 to U+00FF) and the letters without their accents.
  static const char* const BARE = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
  std::string plain;
  *changed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        plain += BARE[next - 0x80];
        *changed = true;
        ++i;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace

const char* LcdFontName(LcdFont font) {
  switch (font) {
    case LcdFont::Small: return "small";
    case LcdFont::Normal: return "normal";
    case LcdFont::Tall: return "tall";
    case LcdFont::Big: return "big";
  }
  return "normal";
}

std::string DescribeLcdTextPlace(const LcdTextPlace& place) {
  std::string quoted = "\"";
  for (char c : place.Text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\" ";
  quoted += LcdFontName(place.Font);
  if (place.Font != LcdFont::Big) quoted += place.Inverse ? " inverse" : " plain";
  quoted += " at " + std::to_string(place.X) + "," + std::to_string(place.Y);
  if (place.ClippedBefore || place.ClippedAfter) {
    quoted += place.ClippedBefore && place.ClippedAfter ? "  # between two clipped characters"
              : place.ClippedBefore                     ? "  # after a clipped character"
                                                        : "  # then a clipped character";
  }
  return quoted;
}

std::string CheckLcdTextQuery(const LcdTextQuery& query) {
  if (query.Text.empty()) return "the text is empty";
  bool accented = false;
  const std::string plain = PlainAscii(query.Text, &accented);
  for (char c : plain) {
    const auto code = static_cast<unsigned char>(c);
    if (code < FIRST_CODE || code > LAST_CODE) {
      if (accented) break;
      return "the instrument's fonts have no character " + std::to_string(code) + " (they draw codes 32 to 126)";
    }
  }
  if (accented || plain.size() != query.Text.size()) {
    return "the instrument's fonts have no accented letters; its French texts are drawn without them: \"" + plain +
           "\"";
  }
  if (query.Text.size() > LCD_TEXT_MAX) {
    return "a text on the LCD has at most " + std::to_string(LCD_TEXT_MAX) + " characters";
  }
  bool drawable = false;
  for (int v = 0; v < VARIANT_COUNT; ++v) {
    const Variant& variant = VARIANTS[v];
    if (!(query.Fonts & LcdFontBit(variant.Font))) continue;
    if (query.Inverse >= 0 && variant.Inverse != (query.Inverse == 1)) continue;
    bool all = true;
    for (char c : query.Text) all = all && FontHas(variant.Font, c);
    drawable = drawable || all;
  }
  if (drawable) return "";
  if (query.Fonts == LcdFontBit(LcdFont::Big)) {
    return query.Inverse == 1 ? "the big digits are never inverse"
                              : "the big digits draw only 0 to 9, '+', '-', '.' and spaces";
  }
  return "no font allowed here can draw it";
}

LcdTextSearch FindLcdText(const uint8_t* frame, const LcdTextQuery& query) {
  LcdTextSearch search;
  const Columns columns = ColumnsOf(frame);
  // First an exact match anywhere allowed, which gives up on a place at its first differing
  // pixel; the first clipped match is kept on the way.
  bool clipped = false;
  ForEachPlace(query, [&](int v, const std::vector<const Glyph*>& glyphs, int x, int y) {
    const TextScore score = ScoreText(columns, glyphs, x, y, 0, true);
    if (!score.Whole()) {
      if (!clipped && score.ClippedMatch()) {
        clipped = true;
        search.Place = {query.Text, VARIANTS[v].Font, VARIANTS[v].Inverse, x, y};
        search.Differing = score.Hidden;
        search.Clipped = score.Clipped;
      }
      return true;
    }
    search.Found = true;
    search.Differing = 0;
    search.Clipped = 0;
    search.Place = {query.Text, VARIANTS[v].Font, VARIANTS[v].Inverse, x, y};
    return false;
  });
  if (search.Found || clipped) return search;
  // Otherwise the closest place: where the fewest of the pixels lit in the text or the
  // frame differ (so a similar text is closer than a blank stretch of the LCD, which
  // differs in every pixel of the text), then where the fewest differ. The text's pixels
  // beyond the edge count as differing, so the closest place is not one off the screen.
  int bestDiffering = INT_MAX, bestLit = 1;
  ForEachPlace(query, [&](int v, const std::vector<const Glyph*>& glyphs, int x, int y) {
    const TextScore score = ScoreText(columns, glyphs, x, y);
    if (!score.Possible) return true;
    const int differing = score.Differing + score.Hidden, lit = std::max(score.Lit, 1);
    const int64_t here = int64_t{differing} * bestLit, best = int64_t{bestDiffering} * lit;
    if (bestDiffering != INT_MAX && (here > best || (here == best && differing >= bestDiffering))) return true;
    bestDiffering = differing;
    bestLit = lit;
    search.Place = {query.Text, VARIANTS[v].Font, VARIANTS[v].Inverse, x, y};
    search.Differing = differing;
    return true;
  });
  return search;
}

std::vector<LcdTextPlace> FindLcdTextEverywhere(const uint8_t* frame, const std::string& text, size_t max) {
  std::vector<LcdTextPlace> places;
  if (max == 0) return places;
  LcdTextQuery query;
  query.Text = text;
  const Columns columns = ColumnsOf(frame);
  ForEachPlace(query, [&](int v, const std::vector<const Glyph*>& glyphs, int x, int y) {
    if (ScoreText(columns, glyphs, x, y, 0).Whole()) places.push_back({text, VARIANTS[v].Font, VARIANTS[v].Inverse, x, y});
    return true;
  });
  std::stable_sort(places.begin(), places.end(), [](const LcdTextPlace& a, const LcdTextPlace& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
  });
  if (places.size() > max) places.resize(max);
  return places;
}

namespace {

// A character found in a cell. A cell that reaches beyond the screen's edge is read only
// when a single character fits what shows and that character's lit pixels all show;
// otherwise it is Clipped: something is drawn there that cannot be read.
struct Hit {
  char Code;
  bool Clipped;
};

// The characters of one variant whose cells match, keyed by (y, x).
std::map<std::pair<int, int>, Hit> FindCharacters(const Columns& columns, int v) {
  std::map<std::pair<int, int>, Hit> hits;
  const Glyph& sample = GlyphOf(v, VARIANTS[v].Font == LcdFont::Big ? '0' : 'A');
  std::vector<int> codes;
  for (int code = FIRST_CODE + 1; code <= LAST_CODE; ++code) {
    if (GlyphOf(v, static_cast<char>(code)).Drawable) codes.push_back(code);
  }
  const int yMin = -(sample.Height - 1) - sample.Top, yMax = LCD_HEIGHT - 1 - sample.Top;
  for (int y = yMin; y <= yMax; ++y) {
    const int top = y + sample.Top;
    const uint64_t rows = ToRow(sample.Cell[0], top);
    // Cells whose first column is on the screen are picked out by that column.
    std::vector<std::pair<uint64_t, int>> byFirstColumn;
    byFirstColumn.reserve(codes.size());
    for (int code : codes) byFirstColumn.emplace_back(ToRow(GlyphOf(v, static_cast<char>(code)).Ink[0], top), code);
    std::sort(byFirstColumn.begin(), byFirstColumn.end());
    for (int x = -(sample.Advance - 1); x < LCD_WIDTH; ++x) {
      // Of several characters that fit a whole cell (the same drawing), the lowest code.
      int whole = 0, cut = 0;
      char best = 0;
      auto consider = [&](int code) {
        const Glyph& glyph = GlyphOf(v, static_cast<char>(code));
        const CellScore score = ScoreCell(columns, glyph, x, y, 0);
        if (score.Differing != 0 || score.InkVisible == 0) return;
        if (score.InkVisible < glyph.InkCount) {
          ++cut;
          return;
        }
        ++whole;
        if (best == 0 || code < best) best = static_cast<char>(code);
      };
      if (x >= 0) {
        const uint64_t key = columns[x] & rows;
        auto it = std::lower_bound(byFirstColumn.begin(), byFirstColumn.end(), std::make_pair(key, 0));
        for (; it != byFirstColumn.end() && it->first == key; ++it) consider(it->second);
      } else {
        // Clipped at the left: the column that lands on x = 0 picks them out.
        for (int code : codes) {
          const Glyph& glyph = GlyphOf(v, static_cast<char>(code));
          if (-x < glyph.Advance && ((columns[0] ^ ToRow(glyph.Ink[-x], top)) & rows) == 0) consider(code);
        }
      }
      if (whole == 0 && cut == 0) continue;
      hits[{y, x}] = {cut > 0 ? '?' : best, cut > 0};
    }
  }
  return hits;
}

bool IsWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

struct Run {
  LcdTextPlace Place;
  int Left, Top, Right, Bottom;  // the cells' rectangle, inclusive
  int Ink = 0;
};

}  // namespace

std::vector<LcdTextPlace> ListLcdTexts(const uint8_t* frame) {
  const Columns columns = ColumnsOf(frame);
  std::vector<Run> runs;
  for (int v = 0; v < VARIANT_COUNT; ++v) {
    std::map<std::pair<int, int>, Hit> hits = FindCharacters(columns, v);
    const Glyph& space = GlyphOf(v, ' ');
    // The advances of the font's characters: where a clipped cell before a text may start.
    std::vector<int> advances;
    for (int code = FIRST_CODE + 1; code <= LAST_CODE; ++code) {
      const Glyph& glyph = GlyphOf(v, static_cast<char>(code));
      if (glyph.Drawable && std::find(advances.begin(), advances.end(), glyph.Advance) == advances.end()) {
        advances.push_back(glyph.Advance);
      }
    }
    auto clippedAt = [&](int y, int x) {
      const auto at = hits.find({y, x});
      return at != hits.end() && at->second.Clipped;
    };
    for (auto start = hits.begin(); start != hits.end();) {
      const auto [key, hit] = *start;
      if (hit.Clipped) {
        ++start;
        continue;
      }
      start = hits.erase(start);
      const auto [y, x] = key;
      const char code = hit.Code;
      std::string text(1, code);
      bool wholeWord = IsWordCharacter(code);
      int next = x + GlyphOf(v, code).Advance;
      bool spaced = false;  // a space read after the last character
      bool clippedAfter = false;
      for (;;) {
        const auto at = hits.find({y, next});
        if (at != hits.end() && at->second.Clipped) {
          clippedAfter = !spaced;
          break;
        }
        if (at != hits.end()) {
          if (spaced) text += ' ';
          text += at->second.Code;
          wholeWord = wholeWord || IsWordCharacter(at->second.Code);
          spaced = false;
          next += GlyphOf(v, at->second.Code).Advance;
          if (at == start) ++start;
          hits.erase(at);
          continue;
        }
        // One space between words; the space must be exactly what the font draws.
        if (!spaced && next < LCD_WIDTH && ScoreCell(columns, space, next, y).Differing == 0) {
          spaced = true;
          next += space.Advance;
          continue;
        }
        break;
      }
      // A text has a letter or digit; lines and corners of the furniture that happen to
      // look like "_" or "-" are not texts.
      if (!wholeWord) continue;
      Run run;
      run.Place = {text, VARIANTS[v].Font, VARIANTS[v].Inverse, x, y};
      run.Place.ClippedAfter = clippedAfter;
      for (int advance : advances) run.Place.ClippedBefore = run.Place.ClippedBefore || clippedAt(y, x - advance);
      const Glyph& first = GlyphOf(v, code);
      run.Left = x;
      run.Top = y + first.Top;
      run.Right = next - (spaced ? space.Advance : 0) - 1;
      run.Bottom = run.Top + first.Height - 1;
      for (char c : text) run.Ink += GlyphOf(v, c).InkCount;
      runs.push_back(run);
    }
  }
  // Where two readings overlap, the one with more pixels is the text.
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Ink > b.Ink; });
  std::vector<Run> kept;
  for (const Run& run : runs) {
    bool overlaps = false;
    for (const Run& other : kept) {
      overlaps = overlaps || !(run.Right < other.Left || other.Right < run.Left || run.Bottom < other.Top ||
                               other.Bottom < run.Top);
    }
    if (!overlaps) kept.push_back(run);
  }
  std::sort(kept.begin(), kept.end(),
            [](const Run& a, const Run& b) { return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left; });
  std::vector<LcdTextPlace> places;
  for (const Run& run : kept) places.push_back(run.Place);
  return places;
}

void DrawLcdTextPlace(uint8_t* frame, const LcdTextPlace& place) {
  int v = 0;
  while (v < VARIANT_COUNT && !(VARIANTS[v].Font == place.Font && VARIANTS[v].Inverse == place.Inverse)) ++v;
  if (v == VARIANT_COUNT) return;
  int x = place.X;
  for (char c : place.Text) {
    if (!FontHas(place.Font, c)) continue;
    const Glyph& glyph = GlyphOf(v, c);
    for (int q = 0; q < glyph.Advance; ++q, ++x) {
      if (x < 0 || x >= LCD_WIDTH) continue;
      for (int row = 0; row < glyph.Height; ++row) {
        const int y = place.Y + glyph.Top + row;
        if (y < 0 || y >= LCD_HEIGHT) continue;
        uint8_t& byte = frame[FrameByteIndex(x, y)];
        const bool lit = (glyph.Ink[q] >> row) & 1;
        byte = lit ? static_cast<uint8_t>(byte | FrameBitMask(y)) : static_cast<uint8_t>(byte & ~FrameBitMask(y));
      }
    }
  }
}
