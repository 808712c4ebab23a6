// SPDX-License-Identifier: MIT
// What a screen reader says of the LCD: the texts the frame shows, read back with the
// instrument's fonts (ListLcdTexts), one line per row of text in reading order (a menu
// item's two tall rows one line), the highlighted (inverse) ones marked "selected: ", the
// font's key symbols said as the keys (F1, F2, knob). The main display has no words: its
// reading is put into one sentence from the numbers it draws where it draws them (the
// large G read-out, the temporary maximum and minimum on the right, the cycle counts on the
// left) and the bar's scale counted from its ticks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LcdSpeech {
  // The screen's title: its first row of text, unmarked; "Main display" for the main display;
  // "LCD blank" when nothing is shown.
  std::string Title;
  // The rows of text, top to bottom; on the main display the one sentence of its reading.
  std::vector<std::string> Lines;
  bool MainDisplay = false;
};

// The speech for a 912-byte frame.
LcdSpeech SpeakLcd(const uint8_t* frame);

// The lines joined with newlines: the accessible text.
std::string LcdSpeechText(const LcdSpeech& speech);

// The bar scale of the main display in g, counted from the ticks the frame shows on the
// scale (one a g, the top and bottom ones fixed); 0 when the frame shows no scale.
int MainDisplayScale(const uint8_t* frame);
