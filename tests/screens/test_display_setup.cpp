// SPDX-License-Identifier: MIT
// DISP SETUP and CONTRAST: rows and edit mode, the backlight and language toggles with their
// hooks, the contrast bar and its stops.
#include <gtest/gtest.h>

#include "SetupScreensFixture.h"
#include "lcd/FrameBuffer.h"

namespace {

class DisplaySetupTest : public SetupScreensTest {};

// Row 0 is DONE, row 1 opens CONTRAST, and rows 2 and 3 switch edit mode on and off. Cursor moves
// stop at rows 0 and 3, and in edit mode the direction keys leave the cursor where it is.
TEST_F(DisplaySetupTest, KeysMoveTheCursorOpenTheRowsAndToggleEditMode) {
  const ListKeyCase cases[] = {
      {0, 0, KEY_SELECT, ScreenMainMenu, 1, 0},  // DONE: the menu's DISPLAY SETUP entry
      {1, 0, KEY_SELECT, ScreenContrast, 0, 0},
      {2, 0, KEY_SELECT, ScreenDisplaySetup, 2, 1},
      {3, 0, KEY_SELECT, ScreenDisplaySetup, 3, 1},
      {2, 1, KEY_SELECT, ScreenDisplaySetup, 2, 0},
      {3, 1, KEY_SELECT, ScreenDisplaySetup, 3, 0},
      {0, 0, KEY_CW, ScreenDisplaySetup, 1, 0},
      {0, 0, KEY_F2, ScreenDisplaySetup, 1, 0},
      {2, 0, KEY_CCW, ScreenDisplaySetup, 1, 0},
      {2, 0, KEY_F1, ScreenDisplaySetup, 1, 0},
      {0, 0, KEY_CCW, ScreenDisplaySetup, 0, 0},  // stops at the first row
      {0, 0, KEY_F1, ScreenDisplaySetup, 0, 0},
      {3, 0, KEY_CW, ScreenDisplaySetup, 3, 0},   // and at the last
      {3, 0, KEY_F2, ScreenDisplaySetup, 3, 0},
      {2, 1, KEY_CW, ScreenDisplaySetup, 2, 1},   // editing: the cursor stays
      {3, 1, KEY_F1, ScreenDisplaySetup, 3, 1},
  };
  for (const ListKeyCase& c : cases) {
    ExpectListKey(ScreenDisplaySetup, c);
    // Moving, opening rows and toggling edit mode never report changed settings.
    EXPECT_EQ(HookCalls[HookId::SettingsChanged], 0);
  }
}

// In edit mode on row 2 each direction key flips BacklightOn. Turning it off calls only
// BacklightOff and turning it back on calls only BacklightOn, so after two presses each hook has
// run once.
TEST_F(DisplaySetupTest, EveryDirectionKeyFlipsTheBacklightWithTheMatchingHook) {
  for (uint8_t key : {KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
    SetUp();
    Open(ScreenDisplaySetup, 2, 1);
    Pass(key);
    EXPECT_EQ(State.BacklightOn, 0) << "key " << int(key);
    EXPECT_EQ(HookCalls[HookId::BacklightOff], 1);
    EXPECT_EQ(HookCalls[HookId::BacklightOn], 0);
    Pass(key);
    EXPECT_EQ(State.BacklightOn, 1);
    EXPECT_EQ(HookCalls[HookId::BacklightOff], 1);
    EXPECT_EQ(HookCalls[HookId::BacklightOn], 1);
    EXPECT_EQ(State.Language, 0) << "only the edited row changes";
    EXPECT_EQ(State.Cursor, 2);
    EXPECT_EQ(State.EditMode, 1);
  }
}

// Flipping the language on row 3 calls neither backlight hook and keeps edit mode on.
TEST_F(DisplaySetupTest, EveryDirectionKeyFlipsTheLanguageAndNothingElse) {
  for (uint8_t key : {KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
    SetUp();
    Open(ScreenDisplaySetup, 3, 1);
    Pass(key);
    EXPECT_EQ(State.Language, 1) << "key " << int(key);
    Pass(key);
    EXPECT_EQ(State.Language, 0);
    EXPECT_EQ(State.BacklightOn, 1);
    EXPECT_EQ(HookCalls[HookId::BacklightOn] + HookCalls[HookId::BacklightOff], 0);
    EXPECT_EQ(State.EditMode, 1);
  }
}

// A non-zero value such as 7 or 2 toggles to 0 rather than to the other flag value.
TEST_F(DisplaySetupTest, ToggleTurnsAnyNonZeroSettingOff) {
  Open(ScreenDisplaySetup, 2, 1);
  State.BacklightOn = 7;
  Pass(KEY_CW);
  EXPECT_EQ(State.BacklightOn, 0);
  EXPECT_EQ(HookCalls[HookId::BacklightOff], 1);

  // The second half reopens without SetUp, so it checks only Language, not hook counts.
  Open(ScreenDisplaySetup, 3, 1);
  State.Language = 2;
  Pass(KEY_CW);
  EXPECT_EQ(State.Language, 0);
}

TEST_F(DisplaySetupTest, EditModeOnTheFirstRowsChangesNoSetting) {
  // Edit mode is reached only on rows 2 and 3; should it ever be set elsewhere, the direction
  // keys change nothing and the knob still leaves it.
  for (uint8_t row : {0, 1}) {
    SetUp();
    Open(ScreenDisplaySetup, row, 1);
    Passes({KEY_CW, KEY_F2});
    EXPECT_EQ(State.BacklightOn, 1);
    EXPECT_EQ(State.Language, 0);
    // 37 is the default contrast, and it is unchanged here.
    EXPECT_EQ(State.Contrast, 37);
    EXPECT_EQ(State.Cursor, row);
    Pass(KEY_SELECT);
    EXPECT_EQ(State.EditMode, 0);
    EXPECT_EQ(State.CurrentScreen, ScreenDisplaySetup);
  }
}

TEST_F(DisplaySetupTest, GoldenFrames) {
  ExpectGoldenFrames({
      {"dispsetup", [] { Open(ScreenDisplaySetup); }},
      // Editing: only the value inverse, behind a label of its language's length.
      {"dispsetup_backlight_edit",
       [] {
         Open(ScreenDisplaySetup, 2, 1);
         State.BacklightOn = 0;
       }},
      {"contrast", [] { Open(ScreenContrast); }},
  });
}

// F2 in edit mode on row 3 switches to French, then CCW switches back.
TEST_F(DisplaySetupTest, LanguageChangeShowsOnEveryTextOfTheNextFrame) {
  Open(ScreenDisplaySetup, 3, 1);
  Pass(KEY_F2);
  // A keyless pass renders a frame after the change before it is compared with the golden image.
  Pass();
  EXPECT_TRUE(CurrentFrameMatchesGolden("dispsetup_lang_edit_fr"));
  Pass(KEY_CCW);
  Pass();
  EXPECT_TRUE(CurrentFrameMatchesGolden("dispsetup_lang_edit_en"));
}

class ContrastTest : public SetupScreensTest {};

// Contrast steps by exactly 1 whatever KeyStep holds and stays within 0..57. ContrastChanged is
// called on every press, even one that stops at an end, and SettingsChanged is not.
TEST_F(ContrastTest, UpAndDownKeysStepByOneStopAtTheEndsAndAlwaysCallTheHook) {
  struct Case {
    uint8_t contrast;
    uint8_t key;
    uint8_t keyStep;
    uint8_t after;
  };
  const Case cases[] = {
      {37, KEY_CW, 1, 38},  {37, KEY_F1, 1, 38}, {37, KEY_CCW, 1, 36}, {37, KEY_F2, 1, 36},
      {56, KEY_CW, 1, 57},  {57, KEY_CW, 1, 57}, {57, KEY_F1, 1, 57},  {1, KEY_CCW, 1, 0},
      {0, KEY_CCW, 1, 0},   {0, KEY_F2, 1, 0},   {0, KEY_CW, 1, 1},    {57, KEY_F2, 1, 56},
      {37, KEY_CW, 10, 38}, {5, KEY_CCW, 10, 4},  // KeyFast does not apply
  };
  for (const Case& c : cases) {
    SetUp();
    Open(ScreenContrast);
    State.Contrast = c.contrast;
    State.KeyStep = c.keyStep;
    Pass(c.key);
    SCOPED_TRACE(testing::Message() << "contrast " << int(c.contrast) << " key " << int(c.key));
    EXPECT_EQ(State.Contrast, c.after);
    EXPECT_EQ(HookCalls[HookId::ContrastChanged], 1);
    EXPECT_EQ(HookCalls[HookId::SettingsChanged], 0);
    EXPECT_EQ(State.CurrentScreen, ScreenContrast);
  }
}

// Leaving CONTRAST reports the settings once through SettingsChanged and returns to row 1 out of
// edit mode.
TEST_F(ContrastTest, KnobGoesBackToAdjContrastAndReportsTheSettings) {
  Open(ScreenContrast);
  State.Contrast = 12;
  Pass(KEY_SELECT);
  EXPECT_EQ(State.CurrentScreen, ScreenDisplaySetup);
  EXPECT_EQ(State.Cursor, 1);
  EXPECT_EQ(State.EditMode, 0);
  EXPECT_EQ(State.Contrast, 12);
  EXPECT_EQ(HookCalls[HookId::SettingsChanged], 1);
  EXPECT_EQ(HookCalls[HookId::ContrastChanged], 0);
}

// Columns x below 2 * contrast are filled. At 0 only the frame columns 0 and 113 are set, at 37
// columns 0..73 are filled, and at 57 all 114 columns are filled.
TEST_F(ContrastTest, BarFillsTwoColumnsPerStepInsideItsFrame) {
  for (uint8_t contrast : {0, 1, 37, 56, 57}) {  // 37, the default: 74 columns
    SetUp();
    Open(ScreenContrast);
    State.Contrast = contrast;
    Pass();
    SCOPED_TRACE(testing::Message() << "contrast " << int(contrast));
    for (int x = 0; x < LCD_WIDTH; ++x) {
      // The frame: rows 15 and 25 whole, columns 0 and 113 between them.
      ASSERT_EQ(LcdGetPixel(x, 15), 1) << "x " << x;
      ASSERT_EQ(LcdGetPixel(x, 25), 1) << "x " << x;
      ASSERT_EQ(LcdGetPixel(x, 14), 0) << "x " << x;
      ASSERT_EQ(LcdGetPixel(x, 26), 0) << "x " << x;
      for (int y = 16; y <= 24; ++y) {
        const bool frame = x == 0 || x == LCD_WIDTH - 1;
        // At contrast 1 the fill covers columns 0 and 1, and column 0 is frame anyway.
        ASSERT_EQ(LcdGetPixel(x, y), frame || x < 2 * contrast ? 1 : 0) << "x " << x << " y " << y;
      }
    }
  }
}

// Walked through the scripted panel from power-on: in from the main menu, into contrast and
// back, the language switched in edit mode, and out through DONE to the menu's own entry.
TEST_F(DisplaySetupTest, SessionThroughContrastAndLanguage) {
  Session s(*panel);
  s.OpenFromMainDisplay(1);
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenDisplaySetup);
    EXPECT_EQ(State.Cursor, 0);
    EXPECT_EQ(State.EditMode, 0);
  });
  s.Press({KEY_CW, KEY_SELECT});
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenContrast);
    EXPECT_EQ(State.Cursor, 0);
  });
  // Three F1 presses raise 37 to 40 and CCW lowers it to 39, four presses in all.
  s.Press(KEY_F1, 3);
  s.Press(KEY_CCW);
  s.Then([] {
    EXPECT_EQ(State.Contrast, 39);
    EXPECT_EQ(HookCalls[HookId::ContrastChanged], 1 + 4) << "one at power-on, one per key";
  });
  s.Press(KEY_SELECT);
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenDisplaySetup);
    EXPECT_EQ(State.Cursor, 1);
    EXPECT_EQ(HookCalls[HookId::SettingsChanged], 1 + 1) << "one at power-on, one on leaving";
  });
  // Two F2 presses reach row 3, SELECT enters edit mode and CCW flips the language to 1.
  s.Press({KEY_F2, KEY_F2, KEY_SELECT, KEY_CCW});
  s.Then([] {
    EXPECT_EQ(State.Language, 1);
    EXPECT_EQ(State.Cursor, 3);
    EXPECT_EQ(State.EditMode, 1);
  });
  // SELECT leaves edit mode on row 3, F1 moves up to row 2 and SELECT edits the backlight.
  s.Press({KEY_SELECT, KEY_F1, KEY_SELECT});
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenDisplaySetup);
    EXPECT_EQ(State.Cursor, 2);
    EXPECT_EQ(State.EditMode, 1);
  });
  // CW turns the backlight off and SELECT leaves edit mode.
  s.Press({KEY_CW, KEY_SELECT});
  s.Then([] { EXPECT_EQ(State.BacklightOn, 0); });
  // Two F1 presses reach DONE, which returns to the menu on its DISPLAY SETUP entry 1.
  s.Press({KEY_F1, KEY_F1, KEY_SELECT});
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenMainMenu);
    EXPECT_EQ(State.Cursor, 1);
    EXPECT_EQ(State.EditMode, 0);
    EXPECT_EQ(State.Language, 1) << "the setting stays until the next power-on";
  });
  // Every other screen now speaks French too.
  s.Press({KEY_CW, KEY_SELECT});
  s.Then([] {
    EXPECT_EQ(State.CurrentScreen, ScreenGForceSetup);
    EXPECT_TRUE(CurrentFrameMatchesGolden("gforce_fr"));
  });
  s.Run();
}

}  // namespace
