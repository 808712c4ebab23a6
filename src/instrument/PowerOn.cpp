// SPDX-License-Identifier: MIT
// PowerOn: the body of the ON button, which returns only when OFF ends the run loop.
#include "instrument/PowerOn.h"

#include "instrument/Hardware.h"
#include "instrument/Hooks.h"
#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "lcd/FrameBuffer.h"
#include "lcd/Text.h"
#include "measurement/Calibration.h"
#include "measurement/Measure.h"
#include "screens/Keys.h"
#include "screens/Screens.h"

static_assert(sizeof(MAKER_WEB_ADDRESS) - 1 == 17, "the web address spans columns 6 to 107");
static_assert(SmallCentredLeft(SPLASH_ADDRESS_CENTRE_X, MAKER_WEB_ADDRESS) == 6, "the web address starts in column 6");

namespace {

// Power-ons running now, each inside the event pump of the one before.
int nesting = 0;
// An ON arrived at the deepest nesting: the innermost power-on starts its splash again
// (the ON has already restored the defaults) instead of a new one nesting deeper.
bool restartInnermost = false;

}  // namespace

void LoadSettingsDefaults() {
  State.Contrast = 37;
  HookContrastChanged();
  State.BacklightOn = 1;
  HookBacklightOn();
  State.GfSpan = 6;
  State.CycleLimitPos = 50;
  State.CycleLimitNeg = -50;
  State.Language = 0;
}

void SplashPass(int8_t& m, int8_t& g) {
  LcdClear();
  // Positions are signed 8-bit; the renderers receive their 8-bit patterns (-20 is 236).
  LcdTextConst(static_cast<uint8_t>(m), SPLASH_MAKER_NAME_Y, SPLASH_MAKER_NAME, 1, 0);
  if (m > 10) {
    m = static_cast<int8_t>(m - 2);
  }
  LcdTextCenteredConst(static_cast<uint8_t>(g), SPLASH_MODEL_NAME_Y, SPLASH_MODEL_NAME, 1, 0);
  if (m < 88 && g < 57) {
    g = static_cast<int8_t>(g + 2);
  }
  if (State.CalibrateMode == 1) {
    LcdTextSmallCenteredConst(SPLASH_CALIBRATE_CENTRE_X, SPLASH_CALIBRATE_Y, SPLASH_CALIBRATE, 100);
  }
  LcdTextSmallCenteredConst(SPLASH_ADDRESS_CENTRE_X, SPLASH_ADDRESS_Y, MAKER_WEB_ADDRESS, 100);
  LcdTextSmallConst(SPLASH_VERSION_X, SPLASH_VERSION_Y, FIRMWARE_VERSION, 100);
  PresentLcd();
  PumpHostEvents();
  if (restartInnermost) {
    // The rest of this pass belongs to the splash just replaced; a key pressed after the
    // ON stays pending for the first pass of the new splash, as it would for a nested one.
    return;
  }
  if (State.PendingKey == KEY_SELECT) {
    State.CalibrateMode = 1;
    AttachedPanel().TickCalibrate();
  }
  State.PendingKey = KEY_NONE;
}

void RunLoopPass() {
  Panel& panel = AttachedPanel();
  MeasureG();
  State.CalibrateMode = panel.CalibrateTicked() ? 1 : 0;
  if (State.BacklightOn == 1) {
    HookBacklightOn();
  } else {
    HookBacklightOff();
  }
  panel.SetLedColour(COLOUR_LED_DARK_RED);
  State.KeyStep = panel.KeyFastTicked() ? 10 : 1;
  panel.SetLcdVisible(false);
  LcdClear();
  // A screen is always set by power-on; a missing one falls back to the main display
  // rather than calling nothing.
  if (State.CurrentScreen == nullptr) {
    State.CurrentScreen = ScreenMain;
  }
  State.CurrentScreen();
  PresentLcd();
  panel.SetLcdVisible(true);
  PumpHostEvents();
}

namespace {

// The power-on up to its splash: the inputs, the maxima, the defaults, the main screen, no
// key pending, no OFF.
void PowerOnDefaults() {
  Panel& panel = AttachedPanel();
  State.AdcInputY = panel.SliderPositionY();
  State.AdcInputZ = panel.SliderPositionZ();
  ResetMaxValues();
  LoadSettingsDefaults();
  LoadCalibrationDefaults();
  State.CurrentScreen = ScreenMain;
  State.KeyStep = 1;
  HookPowerOnFirst();
  HookPowerOnSecond();
  State.CalibrateMode = 0;
  State.PendingKey = KEY_NONE;
  State.PowerOffRequested = 0;
}

// The splash, the warm-up and the run loop until OFF. False when an ON at the deepest
// nesting asked for the splash to start again.
bool SplashWarmUpAndRun() {
  int8_t makerX = 114;
  int8_t modelX = -20;
  for (int pass = 0; pass < SPLASH_PASSES; ++pass) {
    SplashPass(makerX, modelX);
    if (restartInnermost) {
      return false;
    }
  }

  for (int i = 0; i < WARM_UP_PASSES; ++i) {
    MeasureG();
  }
  HookRunLoopEnter();

  while (State.PowerOffRequested == 0) {
    RunLoopPass();
    if (restartInnermost) {
      return false;
    }
  }
  return true;
}

}  // namespace

void PowerOn() {
  if (nesting >= MAX_NESTED_POWER_ONS) {
    PowerOnDefaults();
    restartInnermost = true;
    return;
  }
  struct Nested {
    Nested() { ++nesting; }
    ~Nested() { --nesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
  } nested;
  PowerOnDefaults();
  do {
    restartInnermost = false;
  } while (!SplashWarmUpAndRun());
}

int PowerOnNesting() { return nesting; }
