// SPDX-License-Identifier: MIT
// The words a screen reader hears around the LCD's own text, in the listener's language:
// the window's or the page's, never the instrument's LANG (an English window on a French
// LCD says "MENU PRIN, *** FIN ***, selected"). One table of English and French pairs.
#pragma once
#include <cstdint>
#include <string_view>

enum class SpeechLanguage : uint8_t { English, French };

enum SpeechWord : uint8_t {
  // The marks of a highlight, said after its row.
  WORD_SELECTED_END,   // ", selected"
  WORD_EDITING_END,    // ", editing"
  WORD_SELECTED_PART,  // ", selected: " before the highlighted parts
  WORD_DIGIT_PART,     // ", digit " 3 " of " 4 ": " 1
  WORD_DIGIT_OF,
  WORD_DIGIT_VALUE,
  // The font's knob symbol.
  WORD_KNOB,
  // Names of what the LCD shows.
  WORD_MAIN_DISPLAY,
  WORD_LCD_BLANK,
  // The main display's sentence: "+1.0 g, bar scale 6 g, peak +2.5 g, temporary maximum
  // +2.5 g, temporary minimum -0.3 g, cycles 2 and 1". Its parts are parted by ", ".
  WORD_G_UNIT,
  WORD_BAR_SCALE,
  WORD_PEAK,
  WORD_TEMPORARY_MAXIMUM,
  WORD_TEMPORARY_MINIMUM,
  WORD_CYCLES,
  WORD_CYCLES_AND,
  // The G alarm: the line while it waits for its key, the line once acknowledged, and
  // what is told when it is acknowledged.
  WORD_ALARM_WAITING,
  WORD_ALARM_ACKNOWLEDGED_LINE,
  WORD_ALARM_ACKNOWLEDGED,
  // The LED and its colours.
  WORD_LED,
  WORD_LED_RED,
  WORD_LED_DARK_RED,
  WORD_LED_OFF,
  WORD_LED_DESCRIPTION,
  // The LCD as an object of the window, and the page's label of its canvas.
  WORD_LCD_PANEL,
  WORD_LCD_DESCRIPTION,
  WORD_LCD_LABEL,

  SPEECH_WORD_COUNT
};

const char* SpeechText(SpeechWord word, SpeechLanguage language);

// "en" or "fr".
const char* SpeechLanguageCode(SpeechLanguage language);
// French for a language tag or locale name whose language is French ("fr", "fr-CA",
// "fr_FR.UTF-8"), English for any other.
SpeechLanguage SpeechLanguageOf(std::string_view tag);
// The language of the LCD's own words: the instrument's Language (0 English, else French).
SpeechLanguage LcdWordsLanguage(uint8_t instrumentLanguage);
