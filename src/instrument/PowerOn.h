// SPDX-License-Identifier: MIT
// The power cycle: defaults, the splash, the warm-up and the run loop.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SPLASH_PASSES = 80;
constexpr int WARM_UP_PASSES = 10;

// The maker's web address on the splash's bottom line (17 characters: columns 6 to 107).
constexpr char MAKER_WEB_ADDRESS[] = "kelvaneaero.co.uk";
constexpr char FIRMWARE_VERSION[] = "1.06";

// The splash's other texts and where it draws them (x a column, y a row). The maker's name
// slides in from the right on row 5 (normal font), the model's name, centred, from the left
// on row 28 (tall font); the version stands at 85,40, and "CALIBRATE" (in service mode) and
// the web address are centred on a column, all three in the small font. The speech says the
// names finished from the first frame and looks for the small texts where they are drawn.
constexpr char SPLASH_MAKER_NAME[] = "KELVANE AERO";
constexpr int SPLASH_MAKER_NAME_Y = 5;
constexpr char SPLASH_MODEL_NAME[] = "TQ-4";
constexpr int SPLASH_MODEL_NAME_Y = 28;
constexpr int SPLASH_VERSION_X = 85;
constexpr int SPLASH_VERSION_Y = 40;
constexpr char SPLASH_CALIBRATE[] = "CALIBRATE";
constexpr int SPLASH_CALIBRATE_CENTRE_X = 44;
constexpr int SPLASH_CALIBRATE_Y = 46;
constexpr int SPLASH_ADDRESS_CENTRE_X = 57;
constexpr int SPLASH_ADDRESS_Y = 56;

// The left column of a small-font text centred on centreX: three pixels a character to
// either side, as LcdTextSmallCentered draws it.
template <size_t N>
constexpr int SmallCentredLeft(int centreX, const char (&)[N]) {
  return centreX - 3 * static_cast<int>(N - 1);
}

// How deep power-ons nest. An ON while on runs a new power-on inside the event pump of the
// running one, and one OFF ends them all; each level costs a few kilobytes of stack (Qt's
// event delivery included), so past this depth an ON restores the defaults and restarts the
// innermost power-on's splash in place instead of nesting deeper.
constexpr int MAX_NESTED_POWER_ONS = 100;

// The ON button: returns only when the run loop ends (after OFF). At the deepest nesting it
// restores the defaults, has the innermost power-on play its splash again, and returns.
void PowerOn();

// Power-ons running now (0 while off).
int PowerOnNesting();

// Contrast 37, backlight on, G span 6, cycle limits +5.0 g and -5.0 g, English.
void LoadSettingsDefaults();

// One pass of the splash with the maker's-name position m and the model-name position g,
// both moved as the pass moves them.
void SplashPass(int8_t& m, int8_t& g);

// One pass of the run loop.
void RunLoopPass();
