// SPDX-License-Identifier: MIT
// When a screen reader speaks: LcdAnnouncer weighs each frame's speech (LcdSpeech) against
// what it said before and when, so that the window's notifications and the web page's live
// region say the same words at the same moments.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lcd/LcdGeometry.h"
#include "lcdtext/LcdSpeech.h"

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
  // The listener's language: the words the speech adds around the LCD's own.
  SpeechLanguage Language = SpeechLanguage::English;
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

  // The speech for the frame (listed again only when the frame, the alarm or the language
  // changed), the alarm's line added on the main display. Listing a frame takes
  // milliseconds: Next lists only a frame that may say something.
  const LcdSpeech& See(const uint8_t* frame, GAlarm alarm, SpeechLanguage language = SpeechLanguage::English);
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
  SpeechLanguage language_ = SpeechLanguage::English;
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
