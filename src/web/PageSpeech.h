// SPDX-License-Identifier: MIT
// The page's speech: the window's words (LcdAnnouncer over the LCD's text read back with
// the instrument's fonts) told through the page's live region, and the LCD canvas's label
// following the screen (speech.js holds both).
#pragma once
#include <cstdint>

// Once a pass: the frame shown (nullptr when the LCD shows none) and the LED's colour.
void TellPageSpeech(const uint8_t* frame, uint32_t led);
