// SPDX-License-Identifier: MIT
// The LCD's text as a screen reader speaks it.
#include "scripted/LcdSpeech.h"

#include <algorithm>

#include "lcd/LcdGeometry.h"
#include "scripted/LcdTextFinder.h"

namespace {

// Texts whose tops lie this close together are one row: the small font's top is a row
// below its cell's, and a label and its highlighted value share a row.
constexpr int SAME_ROW = 4;
// Tall rows this far apart (or closer) are the two lines of one item.
constexpr int TALL_ROW_PITCH = 18;

// The main display's layout: the read-out between the rows, the numbers at the top and
// the bottom, the counts left of column 60 and the extremes right of it; the scale's ticks
// in column 25 between the fixed ones at rows 0 and 63.
constexpr int MAIN_TOP_ROWS_END = 8;
constexpr int MAIN_BOTTOM_ROWS_START = 48;
constexpr int MAIN_RIGHT_COLUMN = 60;
constexpr int SCALE_TICK_COLUMN = 25;
constexpr int SCALE_LINE_COLUMN = 23;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The key symbols of the font said as the keys they stand for.
std::string Spoken(const std::string& text) {
  std::string said;
  for (const char c : text) {
    switch (c) {
      case '{':
        said += "F1";
        break;
      case '}':
        said += "F2";
        break;
      case '~':
        said += "knob";
        break;
      default:
        said += c;
    }
  }
  return said;
}

std::string MainSentence(const std::vector<LcdTextPlace>& places, int scale) {
  std::string reading, tempMax, tempMin, cyclesPos, cyclesNeg;
  for (const LcdTextPlace& place : places) {
    const std::string text = Trimmed(place.Text);
    if (place.Font == LcdFont::Big) {
      reading = text;
    } else if (place.Y < MAIN_TOP_ROWS_END) {
      (place.X >= MAIN_RIGHT_COLUMN ? tempMax : cyclesPos) = text;
    } else if (place.Y >= MAIN_BOTTOM_ROWS_START) {
      (place.X >= MAIN_RIGHT_COLUMN ? tempMin : cyclesNeg) = text;
    }
  }
  // The peak marker stands at the temporary maximum while G is positive or zero, and at the
  // temporary minimum's size while it is negative.
  const std::string& peak = !reading.empty() && reading[0] == '-' ? tempMin : tempMax;
  std::string sentence = reading + " g";
  if (scale > 0) sentence += ", bar scale " + std::to_string(scale) + " g";
  if (!peak.empty()) sentence += ", peak " + peak + " g";
  if (!tempMax.empty()) sentence += ", temporary maximum " + tempMax + " g";
  if (!tempMin.empty()) sentence += ", temporary minimum " + tempMin + " g";
  if (!cyclesPos.empty() || !cyclesNeg.empty()) {
    sentence += ", cycles " + (cyclesPos.empty() ? std::string("0") : cyclesPos) + " and " +
                (cyclesNeg.empty() ? std::string("0") : cyclesNeg);
  }
  return sentence;
}

}  // namespace

int MainDisplayScale(const uint8_t* frame) {
  // The scale line runs the whole height; without it there is no scale.
  for (int y = 0; y < LCD_HEIGHT; ++y) {
    if (!FramePixelLit(frame, SCALE_LINE_COLUMN, y)) return 0;
  }
  int ticks = 0;
  for (int y = 1; y < LCD_HEIGHT - 1; ++y) {
    if (FramePixelLit(frame, SCALE_TICK_COLUMN, y)) ++ticks;
  }
  // One tick a g; the last falls on the bottom row (or below it) and is not counted.
  return ticks + 1;
}

LcdSpeech SpeakLcd(const uint8_t* frame) {
  LcdSpeech speech;
  const std::vector<LcdTextPlace> places = ListLcdTexts(frame);
  speech.MainDisplay = std::any_of(places.begin(), places.end(),
                                   [](const LcdTextPlace& place) { return place.Font == LcdFont::Big; });
  if (speech.MainDisplay) {
    speech.Title = "Main display";
    speech.Lines.push_back(MainSentence(places, MainDisplayScale(frame)));
    return speech;
  }
  // Rows: texts whose tops are close, each row read left to right.
  std::vector<std::vector<const LcdTextPlace*>> rows;
  int rowTop = 0;
  for (const LcdTextPlace& place : places) {
    if (rows.empty() || place.Y >= rowTop + SAME_ROW) {
      rows.emplace_back();
      rowTop = place.Y;
    }
    rows.back().push_back(&place);
  }
  std::string title;
  bool lastTall = false;
  int lastTop = 0;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const LcdTextPlace* a, const LcdTextPlace* b) { return a->X < b->X; });
    std::string line;
    std::string plain;
    for (const LcdTextPlace* place : row) {
      const std::string text = Spoken(Trimmed(place->Text));
      if (text.empty()) continue;
      if (!line.empty()) line += ' ';
      if (!plain.empty()) plain += ' ';
      line += place->Inverse ? "selected: " + text : text;
      plain += text;
    }
    if (line.empty()) continue;
    // A menu item's two words stand in two tall rows one under the other: one line.
    const bool tall = std::all_of(row.begin(), row.end(), [](const LcdTextPlace* p) { return p->Font == LcdFont::Tall; });
    if (tall && lastTall && row.front()->Y - lastTop <= TALL_ROW_PITCH && !speech.Lines.empty()) {
      speech.Lines.back() += ' ' + plain;
    } else {
      speech.Lines.push_back(line);
    }
    if (title.empty()) title = plain;
    lastTall = tall;
    lastTop = row.front()->Y;
  }
  speech.Title = title.empty() ? std::string("LCD blank") : title;
  return speech;
}

std::string LcdSpeechText(const LcdSpeech& speech) {
  std::string text;
  for (const std::string& line : speech.Lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}
