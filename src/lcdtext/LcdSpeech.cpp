// SPDX-License-Identifier: MIT
// The LCD's text as a screen reader speaks it: the words of one frame.
#include "lcdtext/LcdSpeech.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "lcd/LcdGeometry.h"
#include "lcdtext/LcdTextFinder.h"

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

// Where the splash draws the maker's address and, in service mode, "CALIBRATE": the left
// columns of the centred texts, as the text finder reports them.
constexpr int SPLASH_ADDRESS_X = SmallCentredLeft(SPLASH_ADDRESS_CENTRE_X, MAKER_WEB_ADDRESS);
constexpr int SPLASH_CALIBRATE_X = SmallCentredLeft(SPLASH_CALIBRATE_CENTRE_X, SPLASH_CALIBRATE);

// The digits of the code lock.
constexpr int CODE_DIGITS = 4;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The key symbols of the font said as the keys they stand for.
std::string Spoken(const std::string& text, SpeechLanguage language) {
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
        said += SpeechText(WORD_KNOB, language);
        break;
      default:
        said += c;
    }
  }
  return said;
}

// The box a text's cells take on the LCD, clipped to it.
LcdSpeechBox BoxOf(const LcdTextPlace& place) {
  int advance = 8, top = place.Y, height = 8;
  switch (place.Font) {
    case LcdFont::Small:
      advance = 6;
      top = place.Y - 1;
      break;
    case LcdFont::Normal:
      break;
    case LcdFont::Tall:
      height = 16;
      break;
    case LcdFont::Big:
      advance = 22;
      height = 32;
      break;
  }
  const int left = std::max(0, place.X), right = std::min(LCD_WIDTH, place.X + advance * static_cast<int>(place.Text.size()));
  const int upper = std::max(0, top), lower = std::min(LCD_HEIGHT, top + height);
  return {left, upper, std::max(0, right - left), std::max(0, lower - upper)};
}

LcdSpeechBox Union(const LcdSpeechBox& a, const LcdSpeechBox& b) {
  if (a.Width == 0 || a.Height == 0) return b;
  if (b.Width == 0 || b.Height == 0) return a;
  const int left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const int right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return {left, top, right - left, bottom - top};
}

std::string MainSentence(const std::vector<LcdTextPlace>& places, int scale, SpeechLanguage language) {
  const auto word = [language](SpeechWord w) { return std::string(SpeechText(w, language)); };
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
  const std::string g = word(WORD_G_UNIT);
  std::string sentence = reading + g;
  if (scale > 0) sentence += ", " + word(WORD_BAR_SCALE) + std::to_string(scale) + g;
  if (!peak.empty()) sentence += ", " + word(WORD_PEAK) + peak + g;
  if (!tempMax.empty()) sentence += ", " + word(WORD_TEMPORARY_MAXIMUM) + tempMax + g;
  if (!tempMin.empty()) sentence += ", " + word(WORD_TEMPORARY_MINIMUM) + tempMin + g;
  if (!cyclesPos.empty() || !cyclesNeg.empty()) {
    sentence += ", " + word(WORD_CYCLES) + (cyclesPos.empty() ? std::string("0") : cyclesPos) +
                word(WORD_CYCLES_AND) + (cyclesNeg.empty() ? std::string("0") : cyclesNeg);
  }
  return sentence;
}

// A row of texts, left to right, as one line: runs of plain or highlighted texts joined,
// the highlight said after the row.
struct Segment {
  std::string Text;
  bool Inverse = false;
};

std::string RowLine(const std::vector<const LcdTextPlace*>& row, SpeechLanguage language, std::string* plain) {
  std::vector<Segment> segments;
  for (const LcdTextPlace* place : row) {
    const std::string text = Spoken(Trimmed(place->Text), language);
    if (text.empty()) continue;
    if (segments.empty() || segments.back().Inverse != place->Inverse) {
      segments.push_back({text, place->Inverse});
    } else {
      segments.back().Text += ' ' + text;
    }
  }
  plain->clear();
  for (const Segment& segment : segments) *plain += (plain->empty() ? "" : " ") + segment.Text;
  int highlighted = 0;
  for (const Segment& segment : segments) highlighted += segment.Inverse ? 1 : 0;
  if (highlighted == 0) return *plain;
  if (segments.size() == 1) return *plain + SpeechText(WORD_SELECTED_END, language);

  // The code lock: four single digits, the one being set highlighted.
  std::string digits;
  int cursor = -1;
  bool onlyDigits = true;
  for (const Segment& segment : segments) {
    for (const char c : segment.Text) {
      if (c == ' ') continue;
      if (c < '0' || c > '9') onlyDigits = false;
      if (segment.Inverse && segment.Text.size() == 1) cursor = static_cast<int>(digits.size());
      digits += c;
    }
  }
  if (onlyDigits && highlighted == 1 && cursor >= 0 && digits.size() == CODE_DIGITS) {
    return *plain + SpeechText(WORD_DIGIT_PART, language) + std::to_string(cursor + 1) +
           SpeechText(WORD_DIGIT_OF, language) + std::to_string(CODE_DIGITS) + SpeechText(WORD_DIGIT_VALUE, language) +
           digits[static_cast<size_t>(cursor)];
  }
  // A value highlighted after its label: being edited.
  if (segments.size() == 2 && !segments[0].Inverse && segments[0].Text.back() == ':') {
    return *plain + SpeechText(WORD_EDITING_END, language);
  }
  std::string line = *plain + SpeechText(WORD_SELECTED_PART, language);
  bool first = true;
  for (const Segment& segment : segments) {
    if (!segment.Inverse) continue;
    line += (first ? "" : ", ") + segment.Text;
    first = false;
  }
  return line;
}

bool IsSplash(const std::vector<LcdTextPlace>& places) {
  return std::any_of(places.begin(), places.end(), [](const LcdTextPlace& place) {
    return place.Font == LcdFont::Small && Trimmed(place.Text) == MAKER_WEB_ADDRESS;
  });
}

// Whether the splash's plain small text stands at its place.
bool ShowsSmallTextAt(const uint8_t* frame, const char* text, int x, int y) {
  LcdTextQuery query;
  query.Text = text;
  query.Fonts = LcdFontBit(LcdFont::Small);
  query.Inverse = 0;
  query.HasAt = true;
  query.X = x;
  query.Y = y;
  return FindLcdText(frame, query).Found;
}

// The splash told at a glance: the maker's address where the splash draws it on every frame
// (listing every text of a sliding frame takes far longer).
bool ShowsSplashAddress(const uint8_t* frame) {
  return ShowsSmallTextAt(frame, MAKER_WEB_ADDRESS, SPLASH_ADDRESS_X, SPLASH_ADDRESS_Y);
}

// The splash's finished names, in the rows they end in; the boxes of what is drawn so far.
void SpeakSplash(const uint8_t* frame, const std::vector<LcdTextPlace>& places, LcdSpeech& speech) {
  const bool calibrate = ShowsSmallTextAt(frame, SPLASH_CALIBRATE, SPLASH_CALIBRATE_X, SPLASH_CALIBRATE_Y);
  speech.Title = SPLASH_MAKER_NAME;
  speech.Lines = {SPLASH_MAKER_NAME, SPLASH_MODEL_NAME, FIRMWARE_VERSION};
  if (calibrate) speech.Lines.emplace_back(SPLASH_CALIBRATE);
  speech.Lines.emplace_back(MAKER_WEB_ADDRESS);
  // The boxes: each line where its text is found, or a band of the LCD by its order.
  const int band = LCD_HEIGHT / static_cast<int>(speech.Lines.size());
  for (size_t i = 0; i < speech.Lines.size(); ++i) {
    LcdSpeechBox box{0, static_cast<int>(i) * band, LCD_WIDTH, band};
    for (const LcdTextPlace& place : places) {
      const std::string text = Trimmed(place.Text);
      if (!text.empty() && speech.Lines[i].find(text) != std::string::npos && BoxOf(place).Width > 0) {
        box = BoxOf(place);
        break;
      }
    }
    speech.Boxes.push_back(box);
    speech.Own.push_back(speech.Lines[i].size());
  }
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

LcdSpeech SpeakLcd(const uint8_t* frame, SpeechLanguage language) {
  LcdSpeech speech;
  speech.Language = language;
  if (ShowsSplashAddress(frame)) {
    speech.Splash = true;
    SpeakSplash(frame, {}, speech);
    return speech;
  }
  const std::vector<LcdTextPlace> places = ListLcdTexts(frame);
  speech.MainDisplay = std::any_of(places.begin(), places.end(),
                                   [](const LcdTextPlace& place) { return place.Font == LcdFont::Big; });
  if (speech.MainDisplay) {
    speech.Title = SpeechText(WORD_MAIN_DISPLAY, language);
    speech.Scale = MainDisplayScale(frame);
    speech.Lines.push_back(MainSentence(places, speech.Scale, language));
    // The sentence stands where the reading is drawn, so that a review of the window meets
    // it in the read-out's row rather than across the whole LCD.
    LcdSpeechBox box;
    for (const LcdTextPlace& place : places) {
      if (place.Font == LcdFont::Big) box = Union(box, BoxOf(place));
    }
    speech.Boxes.push_back(box);
    speech.Own.push_back(0);
    return speech;
  }
  if (IsSplash(places)) {
    speech.Splash = true;
    SpeakSplash(frame, places, speech);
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
  // Each line's unmarked words, and whether it is plain tall text (a screen without a title
  // bar opens with its title in such rows).
  std::vector<std::string> plains;
  std::vector<bool> tallPlain;
  bool lastTall = false;
  int lastTop = 0;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const LcdTextPlace* a, const LcdTextPlace* b) { return a->X < b->X; });
    std::string plain;
    const std::string line = RowLine(row, language, &plain);
    if (line.empty()) continue;
    LcdSpeechBox box;
    for (const LcdTextPlace* place : row) box = Union(box, BoxOf(*place));
    // A menu item's two words stand in two tall rows one under the other: one line.
    const bool tall = std::all_of(row.begin(), row.end(), [](const LcdTextPlace* p) { return p->Font == LcdFont::Tall; });
    const bool marked = line.size() != plain.size();
    if (tall && lastTall && row.front()->Y - lastTop <= TALL_ROW_PITCH && !speech.Lines.empty()) {
      const bool allOwn = speech.Own.back() == speech.Lines.back().size();
      speech.Lines.back() += ' ' + plain;
      if (allOwn) speech.Own.back() = speech.Lines.back().size();
      speech.Boxes.back() = Union(speech.Boxes.back(), box);
      plains.back() += ' ' + plain;
      tallPlain.back() = tallPlain.back() && !marked;
    } else {
      speech.Lines.push_back(line);
      speech.Boxes.push_back(box);
      speech.Own.push_back(plain.size());
      plains.push_back(plain);
      tallPlain.push_back(tall && !marked);
    }
    lastTall = tall;
    lastTop = row.front()->Y;
  }
  if (plains.empty()) {
    speech.Title = SpeechText(WORD_LCD_BLANK, language);
    return speech;
  }
  // The title: the first line, or every plain tall line a screen without a title bar opens
  // with (the code lock's question stands in two such rows).
  speech.Title = plains.front();
  speech.TitleLines = 1;
  if (tallPlain.front()) {
    while (speech.TitleLines < plains.size() && tallPlain[speech.TitleLines]) {
      speech.Title += ' ' + plains[speech.TitleLines];
      ++speech.TitleLines;
    }
  }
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

bool LineHasHighlight(const std::string& line, SpeechLanguage language) {
  const auto endsWith = [&](SpeechWord word) {
    const char* end = SpeechText(word, language);
    const size_t n = std::strlen(end);
    return line.size() >= n && line.compare(line.size() - n, n, end) == 0;
  };
  const auto has = [&](SpeechWord word) { return line.find(SpeechText(word, language)) != std::string::npos; };
  return endsWith(WORD_SELECTED_END) || endsWith(WORD_EDITING_END) || has(WORD_SELECTED_PART) || has(WORD_DIGIT_PART);
}

const char* GAlarmLine(GAlarm alarm, SpeechLanguage language) {
  switch (alarm) {
    case GAlarm::Waiting:
      return SpeechText(WORD_ALARM_WAITING, language);
    case GAlarm::Acknowledged:
      return SpeechText(WORD_ALARM_ACKNOWLEDGED_LINE, language);
    case GAlarm::None:
      break;
  }
  return "";
}

std::string LedColourName(uint32_t colour, SpeechLanguage language) {
  switch (colour & 0xFFFFFFu) {
    case COLOUR_LED_RED:
      return SpeechText(WORD_LED_RED, language);
    case COLOUR_LED_DARK_RED:
      return SpeechText(WORD_LED_DARK_RED, language);
    case 0x000000u:
      return SpeechText(WORD_LED_OFF, language);
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(colour & 0xFFFFFFu));
      return hex;
    }
  }
}
