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
// LcdAnnouncer decides what is spoken as frames come: the window's notifications and the
// web page's live region say the same words.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lcd/LcdGeometry.h"

// Where a line's texts are drawn, in LCD pixels (x right, y down).
struct LcdSpeechBox {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

struct LcdSpeech {
  // The screen's title: its first row of text, unmarked; "Main display" for the main display;
  // the maker's name on the splash; "LCD blank" when nothing is shown.
  std::string Title;
  // The rows of text, top to bottom; on the main display the one sentence of its reading.
  std::vector<std::string> Lines;
  // Where each line is drawn (one a line).
  std::vector<LcdSpeechBox> Boxes;
  bool MainDisplay = false;
  bool Splash = false;
};

// The speech for a 912-byte frame.
LcdSpeech SpeakLcd(const uint8_t* frame);

// The lines joined with newlines: the accessible text.
std::string LcdSpeechText(const LcdSpeech& speech);

// The bar scale of the main display in g, counted from the ticks the frame shows on the
// scale (one a g, the top and bottom ones fixed); 0 when the frame shows no scale.
int MainDisplayScale(const uint8_t* frame);

// The main display's G alarm: none, waiting for the key that acknowledges it, acknowledged.
enum class GAlarm : uint8_t { None, Waiting, Acknowledged };
// The line the alarm adds to the main display's text; empty for None.
const char* GAlarmLine(GAlarm alarm);

// The LED's colour as spoken: "red", "dark red", "off", or the colour's hex code.
std::string LedColourName(uint32_t colour);

// What the panel shows at one moment, as the announcer needs it.
struct LcdMoment {
  const uint8_t* Frame = nullptr;  // 912 bytes
  GAlarm Alarm = GAlarm::None;
  uint32_t Led = 0;                // 0xRRGGBB
  int64_t NowMs = 0;               // any steady clock
  bool HandOnSlider = false;       // a slider is held or moved within the last QUIET_MS
  // What the keys set (KeyStateSignature): while it stays, a changed frame is changed
  // numbers, and the frame is read again only when they may be said.
  uint64_t KeyState = 0;
};

struct InstrumentState;
// A digest of the state the keys change (the screen, its cursor and edit mode, the code
// being entered, the settings, the language, the alarm's acknowledgement).
uint64_t KeyStateSignature(const InstrumentState& state);

// Decides what a screen reader says as the panel changes: a new screen once, with its
// title and its highlighted entry (or all its lines when nothing is highlighted); then only
// what changed (the line whose highlight moved or whose edited value changed, a menu's new
// item, the main display's changed numbers). A change of numbers alone is said at most
// once every QUIET_MS and not while the user moves a slider; everything else at once. The
// alarm when it starts and when it is acknowledged; the LED's colour when it changes.
class LcdAnnouncer {
 public:
  static constexpr int QUIET_MS = 1000;

  // The speech for the frame (listed again only when the frame or the alarm changed), the
  // alarm's line added on the main display. Listing a frame takes milliseconds: Next lists
  // only a frame that may say something.
  const LcdSpeech& See(const uint8_t* frame, GAlarm alarm);
  // The speech as last seen.
  const LcdSpeech& Speech() const { return speech_; }
  // True once a frame has been seen.
  bool Seen() const { return seen_; }

  // What to say now; empty when nothing.
  std::string Next(const LcdMoment& moment);

 private:
  // What the screen says now that it did not say before.
  std::string Look(const LcdMoment& moment);

  std::array<uint8_t, FRAME_BUFFER_SIZE> frame_{};
  GAlarm alarm_ = GAlarm::None;
  bool seen_ = false;
  LcdSpeech speech_;
  // What was last said of the screen.
  bool spoken_ = false;
  std::string spokenTitle_;
  std::vector<std::string> spokenLines_;
  int64_t spokenAtMs_ = 0;
  int64_t lookedAtMs_ = 0;
  GAlarm spokenAlarm_ = GAlarm::None;
  bool ledSeen_ = false;
  uint32_t led_ = 0;
  uint64_t keyState_ = 0;
  // Frames presented since the key state changed: a key handled in a pass changes the
  // screen after that pass has drawn, so the next frames are read too.
  int framesSinceKeys_ = 0;
};
