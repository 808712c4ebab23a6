// SPDX-License-Identifier: MIT
// The main menu: the scroll bar for 3 or 5 entries, the cursor stopping at the last entry
// present, the service entries left over when calibrate mode is cleared, what SELECT
// opens and resets, and the entry's icon.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "lcd/Icons.h"
#include "screens/Keys.h"
#include "screens/Screens.h"
#include "support/Golden.h"
#include "support/InstrumentFixture.h"
#include "MainScreensKit.h"

namespace {

using namespace mainscreens;

// Builds the inclusive set of rows from `from` to `to`, or an empty set when `from` is greater
// than `to`. Unlike the main display's version, it does not clip to the screen.
std::set<int> Rows(int from, int to) {
  std::set<int> rows;
  for (int y = from; y <= to; ++y) rows.insert(y);
  return rows;
}

// Adds up every counter in HookCalls.calls, so a test can check that no hook fired besides the one
// it expects.
int TotalHookCalls() {
  int total = 0;
  for (int calls : HookCalls.calls) total += calls;
  return total;
}

// Starts from the power-on settings with the main menu as the current screen, as if the menu were
// already on display.
class MainMenuTest : public InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    UsePowerOnSettings();
    State.CurrentScreen = ScreenMainMenu;
  }
};

// Columns 109 and 113 hold the thumb and column 111 holds the track. The expected thumb rows come
// from the case table, and the track does not depend on the cursor or the mode.
TEST_F(MainMenuTest, ScrollBarThumbShowsTheEntryAmongThreeOrFive) {
  struct Case {
    uint8_t calibrate, cursor;
    std::set<int> thumb;
  };
  const Case cases[] = {
      {0, 0, Rows(8, 26)},  {0, 1, Rows(26, 44)}, {0, 2, Rows(45, 63)},
      {1, 0, Rows(8, 19)},  {1, 1, Rows(19, 30)}, {1, 2, Rows(30, 41)},
      {1, 3, Rows(41, 52)}, {1, 4, Rows(52, 63)},
      // Calibrate mode cleared on a service entry: the thumb of a 3-entry bar falls off the bottom.
      {0, 3, {63}},         {0, 4, {}},
  };
  for (const Case& c : cases) {
    State.CalibrateMode = c.calibrate;
    State.Cursor = c.cursor;
    RunScreen(ScreenMainMenu);
    std::set<int> expected = c.thumb;
    // The title's rule crosses all three scroll-bar columns at row 4, so row 4 joins every
    // expected set.
    expected.insert(4);  // the title's right rule
    SCOPED_TRACE("calibrate " + std::to_string(c.calibrate) + " cursor " + std::to_string(c.cursor));
    EXPECT_EQ(LitRows(109), expected);
    EXPECT_EQ(LitRows(113), expected);
    std::set<int> track = Rows(8, 63);
    track.insert(4);
    EXPECT_EQ(LitRows(111), track);
  }
}

// CW and F2 move down, and CCW and F1 move up. The last entry is 2 without calibrate mode and 4
// with it. A cursor already past that limit does not move down but still moves up by one.
TEST_F(MainMenuTest, CursorStopsAtTheLastEntryPresent) {
  struct Case {
    uint8_t calibrate, cursor, key, after;
  };
  const Case cases[] = {
      {0, 0, KEY_CW, 1},   {0, 1, KEY_F2, 2},  {0, 2, KEY_CW, 2},  {0, 2, KEY_F2, 2},
      {1, 2, KEY_CW, 3},   {1, 3, KEY_F2, 4},  {1, 4, KEY_CW, 4},  {1, 4, KEY_F2, 4},
      {0, 0, KEY_CCW, 0},  {0, 0, KEY_F1, 0},  {0, 2, KEY_CCW, 1}, {0, 1, KEY_F1, 0},
      {1, 4, KEY_CCW, 3},  {1, 3, KEY_F1, 2},  {0, 1, KEY_NONE, 1},
      // Calibrate mode cleared on a service entry: down does nothing, up moves back.
      {0, 3, KEY_CW, 3},   {0, 3, KEY_F2, 3},  {0, 4, KEY_CW, 4},  {0, 4, KEY_F2, 4},
      {0, 3, KEY_CCW, 2},  {0, 4, KEY_F1, 3},
  };
  for (const Case& c : cases) {
    // The previous case's RunScreen changed the screen and the cursor, so each case sets them
    // again.
    State.CurrentScreen = ScreenMainMenu;
    State.CalibrateMode = c.calibrate;
    State.Cursor = c.cursor;
    State.EditMode = 0;
    RunScreen(ScreenMainMenu, c.key);
    SCOPED_TRACE("calibrate " + std::to_string(c.calibrate) + " cursor " + std::to_string(c.cursor) + " key " +
                 std::to_string(c.key));
    EXPECT_EQ(State.Cursor, c.after);
    EXPECT_EQ(State.CurrentScreen, ScreenMainMenu);
    EXPECT_EQ(State.PendingKey, KEY_NONE);
  }
  // The hook counters are not reset between cases, so this one total shows that no cursor move in
  // any case called a hook.
  EXPECT_EQ(TotalHookCalls(), 0);
}

TEST_F(MainMenuTest, SelectOpensTheEntryAndStartsItOnItsFirstRow) {
  struct Case {
    uint8_t calibrate, cursor;
    ScreenHandler opens;
    int settingsChanged;
  };
  const Case cases[] = {
      {0, 0, ScreenMain, 1},         {1, 0, ScreenMain, 1},         {0, 1, ScreenDisplaySetup, 0},
      {0, 2, ScreenGForceSetup, 0},  {1, 3, ScreenAdcValues, 0},    {1, 4, ScreenCalibrate, 0},
      // A service entry left over from calibrate mode still opens.
      {0, 3, ScreenAdcValues, 0},    {0, 4, ScreenCalibrate, 0},
  };
  for (const Case& c : cases) {
    // The expected hook count is per case, so the counters start again each time.
    ResetHookCounters();
    State.CurrentScreen = ScreenMainMenu;
    // ScreenDone serves only as a marker here, to show that SELECT leaves ReturnScreen untouched.
    State.ReturnScreen = ScreenDone;
    State.CalibrateMode = c.calibrate;
    State.Cursor = c.cursor;
    // EditMode starts at 1 so the check for 0 afterwards shows that SELECT clears it.
    State.EditMode = 1;
    RunScreen(ScreenMainMenu, KEY_SELECT);
    SCOPED_TRACE("calibrate " + std::to_string(c.calibrate) + " cursor " + std::to_string(c.cursor));
    EXPECT_EQ(State.CurrentScreen, c.opens);
    EXPECT_EQ(State.Cursor, 0);
    EXPECT_EQ(State.EditMode, 0);
    EXPECT_EQ(State.PendingKey, KEY_NONE);
    EXPECT_EQ(State.ReturnScreen, ScreenDone) << "the menu leaves ReturnScreen alone";
    // Only the exit entry calls SettingsChanged, once, with or without calibrate mode.
    EXPECT_EQ(HookCalls[HookId::SettingsChanged], c.settingsChanged);
    EXPECT_EQ(TotalHookCalls(), c.settingsChanged) << "no other hook";
  }
}

TEST_F(MainMenuTest, EachEntryShowsItsOwnIcon) {
  const uint8_t icons[] = {ICON_EXIT, ICON_DISPLAY_SETUP, ICON_GFORCE_SETUP, ICON_ADC_VALUES, ICON_CALIBRATE};
  // Calibrate mode is on so that all five entries exist.
  State.CalibrateMode = 1;
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    State.Language = language;
    for (uint8_t entry = 0; entry < 5; ++entry) {
      State.Cursor = entry;
      RunScreen(ScreenMainMenu);
      const Frame expected = DrawnBy([&] { LcdIcon(icons[entry]); });
      // The icon fills x 4 to 35 and y 16 to 47. It is the same in both languages.
      EXPECT_TRUE(SameRegion(expected, CurrentFrame(), 4, 35, 16, 47)) << "entry " << int(entry);
    }
  }
}

TEST_F(MainMenuTest, CursorBeyondTheListDrawsNoEntryAndOpensNothing) {
  State.CalibrateMode = 1;
  State.Cursor = 5;
  RunScreen(ScreenMainMenu, KEY_SELECT);
  EXPECT_EQ(State.CurrentScreen, ScreenMainMenu);
  EXPECT_EQ(State.Cursor, 5);
  // No entry text or icon is drawn in columns 0 to 99 below the title. The scroll-bar columns are
  // not checked.
  for (int x = 0; x < 100; ++x)
    for (int y = 8; y < LCD_HEIGHT; ++y) ASSERT_FALSE(Lit(x, y)) << x << ", " << y;
  // Moving up from 5 brings the cursor back to the last entry, 4.
  RunScreen(ScreenMainMenu, KEY_F1);
  EXPECT_EQ(State.Cursor, 4);
}

// The check box is read on every pass, so the service entries go while the menu is shown;
// the one on screen stays selected and still opens.
TEST_F(MainMenuTest, ServiceEntryOutlivesCalibrateModeBeingCleared) {
  // The check box is set before power-on, so calibrate mode holds from the first pass.
  panel->SetCalibrate(true);
  RunRecorder run(*panel);
  // Each key is pressed at an odd pass and handled on the next one. SELECT opens the menu, and
  // three CWs then bring the cursor to 3.
  panel->KeyAt(PassPump(1), KEY_SELECT);
  panel->KeyAt(PassPump(3), KEY_CW);
  panel->KeyAt(PassPump(5), KEY_CW);
  panel->KeyAt(PassPump(7), KEY_CW);  // ADC VALUES
  // The check box is cleared before pass 10, which reads it and drops calibrate mode while the
  // menu is shown.
  panel->At(PassPump(9), [](ScriptedPanel& p) { p.SetCalibrate(false); });
  // These two down keys find the cursor past the 3-entry limit, so it stays at 3.
  panel->KeyAt(PassPump(11), KEY_CW);
  panel->KeyAt(PassPump(13), KEY_F2);
  panel->KeyAt(PassPump(15), KEY_SELECT);
  panel->OffAt(PassPump(17));
  PowerOn();

  EXPECT_EQ(run.AfterPass(8).Cursor, 3);
  EXPECT_EQ(run.AfterPass(10).CalibrateMode, 0);
  EXPECT_TRUE(run.PassShows(10, ScreenMainMenu));
  const ScriptedPanel::Frame& frame = panel->Frames()[PassPump(10) - 1];
  // This matches the {63} thumb of the 3-entry bar at cursor 3 in the scroll-bar test.
  EXPECT_TRUE(FramePixel(frame, 109, 63)) << "only the bottom row of the thumb is left";
  EXPECT_FALSE(FramePixel(frame, 109, 62));
  EXPECT_EQ(run.AfterPass(12).Cursor, 3);
  EXPECT_EQ(run.AfterPass(14).Cursor, 3);
  // SELECT at pass 15 is handled by pass 16, which opens ADC VALUES and resets the cursor to 0.
  EXPECT_EQ(run.ScreenAfterPass(16), ScreenAdcValues);
  EXPECT_EQ(run.AfterPass(16).Cursor, 0);
}

}  // namespace

namespace {

using namespace mainscreens;

TEST_F(MainMenuTest, GoldenFrames) {
  const char* const entries[] = {"exit", "display", "gforce", "adc", "calibrate"};
  const char* const languages[] = {"en", "fr"};
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    State.Language = language;
    for (uint8_t calibrate : {uint8_t{0}, uint8_t{1}}) {
      State.CalibrateMode = calibrate;
      // Without calibrate mode only entries 0 to 2 exist, so only those have golden frames.
      for (uint8_t entry = 0; entry <= (calibrate ? 4 : 2); ++entry) {
        State.Cursor = entry;
        RunScreen(ScreenMainMenu);
        // Names take the form menu_<language>[_cal]_<entry>, for example "menu_fr_cal_adc".
        const std::string name =
            std::string("menu_") + languages[language] + (calibrate ? "_cal_" : "_") + entries[entry];
        EXPECT_TRUE(CurrentFrameMatchesGolden(name));
      }
    }
    // ADC VALUES still shown after calibrate mode was cleared on it.
    State.CalibrateMode = 0;
    // Cursor 3 without calibrate mode is the left-over service entry.
    State.Cursor = 3;
    RunScreen(ScreenMainMenu);
    EXPECT_TRUE(CurrentFrameMatchesGolden(std::string("menu_") + languages[language] + "_adc_left_over"));
  }
}

}  // namespace
