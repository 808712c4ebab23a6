// SPDX-License-Identifier: MIT
// What a screen reader says of the LCD: the texts the frame shows, read back with the
// instrument's fonts (ListLcdTexts), one line per row of text in reading order (a menu
// item's two tall rows one line), the font's key symbols said as the keys (F1, F2, knob).
// A highlight is said after the row with a clear end: a highlighted row ends ", selected",
// a highlighted value after its label ", editing", a highlighted digit of a code
// ", digit 3 of 4: 1", any other highlighted part ", selected: PART". The main display
// has no words: its reading is put into one sentence from the numbers it draws where it
// draws them (the large G read-out, the temporary maximum and minimum on the right, the
// cycle counts on the left) and the bar's scale counted from its ticks. The splash is read
// as its finished names however far its animation has come.
//
// The LCD's own words stay as the LCD shows them; the words around them (the marks, the
// main display's sentence, the key symbols) are in the listener's language (SpeechWords.h).
//
// When to say it is LcdAnnouncer's job (LcdAnnouncer.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lcdtext/SpeechWords.h"

// Where a line's texts are drawn, in LCD pixels (x right, y down).
struct LcdSpeechBox {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct LcdSpeech {
  // The screen's title: its first row of text, unmarked, or on a screen without a title bar
  // the plain tall rows it opens with ("ENTER NEW CODE" over two rows); "Main display" for
  // the main display; the maker's name on the splash; "LCD blank" when nothing is shown.
  std::string Title;
  // The rows of text, top to bottom; on the main display the one sentence of its reading.
  std::vector<std::string> Lines;
  // Where each line is drawn (one a line).
  std::vector<LcdSpeechBox> Boxes;
  // How many bytes each line opens with that are the LCD's own words (one a line); the rest
  // of the line is the speech's words. 0 on the main display, whose sentence is the speech's.
  std::vector<size_t> Own;
  // The lines the title takes (0 on the main display and the splash).
  size_t TitleLines = 0;
  // The main display's bar scale in g; 0 elsewhere.
  int Scale = 0;
  // The language of the speech's own words.
  SpeechLanguage Language = SpeechLanguage::English;
  bool MainDisplay = false;
  bool Splash = false;
};

// The speech for a 912-byte frame, its own words in the language given.
LcdSpeech SpeakLcd(const uint8_t* frame, SpeechLanguage language = SpeechLanguage::English);

// The lines joined with newlines: the accessible text.
std::string LcdSpeechText(const LcdSpeech& speech);

// True when the line carries one of the marks of a highlight (see above) in the language; a
// line with one is told at once when it changes.
bool LineHasHighlight(const std::string& line, SpeechLanguage language = SpeechLanguage::English);

// The bar scale of the main display in g, counted from the ticks the frame shows on the
// scale (one a g, the top and bottom ones fixed); 0 when the frame shows no scale.
int MainDisplayScale(const uint8_t* frame);

// The main display's G alarm: none, waiting for the key that acknowledges it, acknowledged.
enum class GAlarm : uint8_t { None, Waiting, Acknowledged };
// The line the alarm adds to the main display's text; empty for None.
const char* GAlarmLine(GAlarm alarm, SpeechLanguage language = SpeechLanguage::English);

// The LED's colour as spoken: "red", "dark red", "off", or the colour's hex code.
std::string LedColourName(uint32_t colour, SpeechLanguage language = SpeechLanguage::English);
