// SPDX-License-Identifier: MIT
// The window's LCD grey, apart from the Qt palette so that the headless pictures use the
// very colour the window shows.
#pragma once
#include <cstdint>

// Unlit LCD pixels take the inactive-window-border colour, which Qt does not have either.
// RGB 212, 208, 200 is that colour on the classic Windows desktop, the warm light grey the
// window was laid out on; it also reads as an unlit reflective LCD.
constexpr uint32_t COLOUR_LCD_UNLIT = 0xD4D0C8;
