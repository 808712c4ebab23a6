// SPDX-License-Identifier: MIT
// The desktop's system colours that the window uses, taken from Qt's palette where Qt has
// a role for them and chosen here where it has none.
#pragma once
#include <QColor>
#include <QPalette>
#include <cstdint>

// Unlit LCD pixels: COLOUR_LCD_UNLIT, the inactive-window-border grey Qt's palette has no
// role for, kept beside the lit colour in the instrument's panel interface.
#include "instrument/Panel.h"

// Background of the window: the desktop's button-face colour.
inline QColor ButtonFaceColour(const QPalette& palette) { return palette.color(QPalette::Button); }

// Qt has no scroll-bar colour. Desktops draw scroll-bar tracks a little darker than the
// button face (200 grey against 240 on a current Windows desktop), so it is derived from
// the button face in that proportion and follows a dark or light theme alike.
inline QColor ScrollBarColour(const QPalette& palette) {
  return ButtonFaceColour(palette).darker(120);
}
