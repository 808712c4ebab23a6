// SPDX-License-Identifier: MIT
// MAX VALUES, the two reset confirmations and DONE: which key resets what, with which
// hook, where each goes next, the reset code guarding only the maxima, and the MAX lines
// for every int32.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "lcd/Text.h"
#include "screens/Keys.h"
#include "screens/Screens.h"
#include "support/Golden.h"
#include "support/InstrumentFixture.h"
#include "MainScreensKit.h"

namespace {

using namespace mainscreens;

// The statistics the three screens show or reset.
struct Statistics {
  // The G maxima and the temperature extremes are signed tenths, while the cycle counters are
  // unsigned.
  int32_t maxPos, maxNeg, tempMax, tempMin;
  uint32_t cyclesPos, cyclesNeg;
  // The defaulted comparison checks all six fields, so one expectation covers the whole snapshot.
  bool operator==(const Statistics&) const = default;
};

// Reads the six State fields in the same order as the struct's members.
Statistics CurrentStatistics() {
  return {State.MaxPos, State.MaxNeg, State.TempMax, State.TempMin, State.CyclesPos, State.CyclesNeg};
}

// This is the current G set by the fixture. A maxima or temperature reset copies it into both
// fields of its pair, so the expected values show 12 in place of each field that was reset.
constexpr int32_t G = 12;
// These values differ from G and from zero, so every field a reset touches shows in the
// comparison.
constexpr Statistics BEFORE = {50, -30, 40, -20, 3, 4};

class MaxValuesTest : public InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    UsePowerOnSettings();
    State.GNow = G;
    State.MaxPos = BEFORE.maxPos;
    State.MaxNeg = BEFORE.maxNeg;
    State.TempMax = BEFORE.tempMax;
    State.TempMin = BEFORE.tempMin;
    State.CyclesPos = BEFORE.cyclesPos;
    State.CyclesNeg = BEFORE.cyclesNeg;
    // Both latches start at 1 so the tests can show that a reset leaves them set.
    State.CycleLatchPos = 1;
    State.CycleLatchNeg = 1;
  }
};

TEST_F(MaxValuesTest, OnlyF1ResetsAndEveryOtherKeyGoesBack) {
  struct Case {
    const char* name;
    ScreenHandler screen;
    uint8_t key;
    ScreenHandler next;
    Statistics after;
    int maxValuesHooks, cyclesHooks;
  };
  // F1 resets only the pair its screen names. MAX VALUES calls the MaxValuesReset hook and the
  // cycles screen calls CyclesReset; the temperature reset calls neither.
  const Case cases[] = {
      {"max values F1", ScreenMaxValues, KEY_F1, ScreenDone, {G, G, 40, -20, 3, 4}, 1, 0},
      {"temp max F1", ScreenResetTempMax, KEY_F1, ScreenDone, {50, -30, G, G, 3, 4}, 0, 0},
      {"cycles F1", ScreenResetCycles, KEY_F1, ScreenDone, {50, -30, 40, -20, 0, 0}, 0, 1},
      {"max values SELECT", ScreenMaxValues, KEY_SELECT, ScreenMain, BEFORE, 0, 0},
      {"max values CW", ScreenMaxValues, KEY_CW, ScreenMain, BEFORE, 0, 0},
      {"max values CCW", ScreenMaxValues, KEY_CCW, ScreenMain, BEFORE, 0, 0},
      {"max values F2", ScreenMaxValues, KEY_F2, ScreenMain, BEFORE, 0, 0},
      {"temp max SELECT", ScreenResetTempMax, KEY_SELECT, ScreenMain, BEFORE, 0, 0},
      {"temp max CW", ScreenResetTempMax, KEY_CW, ScreenMain, BEFORE, 0, 0},
      {"temp max CCW", ScreenResetTempMax, KEY_CCW, ScreenMain, BEFORE, 0, 0},
      {"temp max F2, the key that opened it", ScreenResetTempMax, KEY_F2, ScreenMain, BEFORE, 0, 0},
      {"cycles SELECT", ScreenResetCycles, KEY_SELECT, ScreenMain, BEFORE, 0, 0},
      {"cycles CW", ScreenResetCycles, KEY_CW, ScreenMain, BEFORE, 0, 0},
      {"cycles CCW", ScreenResetCycles, KEY_CCW, ScreenMain, BEFORE, 0, 0},
      {"cycles F2", ScreenResetCycles, KEY_F2, ScreenMain, BEFORE, 0, 0},
      {"max values no key", ScreenMaxValues, KEY_NONE, ScreenMaxValues, BEFORE, 0, 0},
      {"temp max no key", ScreenResetTempMax, KEY_NONE, ScreenResetTempMax, BEFORE, 0, 0},
      {"cycles no key", ScreenResetCycles, KEY_NONE, ScreenResetCycles, BEFORE, 0, 0},
      {"cycles not a key code", ScreenResetCycles, 6, ScreenResetCycles, BEFORE, 0, 0},
  };
  for (const Case& c : cases) {
    // This restores the fixture state before each case. The per-case hook counts of 0 after
    // earlier resets show that the counters start again too.
    SetUp();
    State.CurrentScreen = c.screen;
    // ScreenCalibrate is a marker. Going to DONE sets ReturnScreen to the main display, while
    // every other outcome leaves it as it was.
    State.ReturnScreen = ScreenCalibrate;
    RunScreen(c.screen, c.key);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(State.CurrentScreen, c.next);
    EXPECT_EQ(State.PendingKey, KEY_NONE);
    EXPECT_TRUE(CurrentStatistics() == c.after);
    EXPECT_EQ(State.ReturnScreen, c.next == ScreenDone ? ScreenMain : ScreenCalibrate);
    EXPECT_EQ(HookCalls[HookId::MaxValuesReset], c.maxValuesHooks);
    EXPECT_EQ(HookCalls[HookId::CyclesReset], c.cyclesHooks);
    EXPECT_EQ(State.CycleLatchPos, 1) << "a reset leaves the latches";
    EXPECT_EQ(State.CycleLatchNeg, 1);
  }
}

TEST_F(MaxValuesTest, F1StartsTheCodeScreenFromZeroWithOrWithoutACode) {
  for (int32_t code : {0, 4321}) {
    SetUp();
    State.ResetCode = code;
    // The digits and the cursor are preset to non-zero values so that clearing them shows.
    State.CodeDigits[0] = 1;
    State.CodeDigits[1] = 2;
    State.CodeDigits[2] = 3;
    State.CodeDigits[3] = 9;
    State.Cursor = 2;
    State.ReturnScreen = ScreenCalibrate;
    RunScreen(ScreenMaxValues, KEY_F1);
    SCOPED_TRACE("code " + std::to_string(code));
    // F1 clears every code digit, whether or not a code is set.
    for (uint8_t digit : State.CodeDigits) EXPECT_EQ(digit, 0);
    EXPECT_EQ(State.Cursor, 0);
    if (code == 0) {
      EXPECT_EQ(State.CurrentScreen, ScreenDone);
      EXPECT_EQ(State.ReturnScreen, ScreenMain);
      EXPECT_EQ(HookCalls[HookId::MaxValuesReset], 1);
    } else {
      // The code screen resets the maxima itself once the code is right.
      EXPECT_EQ(State.CurrentScreen, ScreenEnterResetCode);
      EXPECT_EQ(State.ReturnScreen, ScreenCalibrate) << "left as it was";
      EXPECT_TRUE(CurrentStatistics() == BEFORE);
      EXPECT_EQ(HookCalls[HookId::MaxValuesReset], 0);
    }
  }
}

TEST_F(MaxValuesTest, DoneGoesToReturnScreenOnAnyKey) {
  for (uint8_t key : {KEY_SELECT, KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
    State.CurrentScreen = ScreenDone;
    State.ReturnScreen = ScreenCalibrate;
    RunScreen(ScreenDone, key);
    EXPECT_EQ(State.CurrentScreen, ScreenCalibrate) << "key " << int(key);
    EXPECT_EQ(State.PendingKey, KEY_NONE);
  }
  // With no key, DONE stays where it is.
  State.CurrentScreen = ScreenDone;
  RunScreen(ScreenDone, KEY_NONE);
  EXPECT_EQ(State.CurrentScreen, ScreenDone);
  // Without a screen to go back to, the main display is the way home rather than no screen.
  State.ReturnScreen = nullptr;
  RunScreen(ScreenDone, KEY_CW);
  EXPECT_EQ(State.CurrentScreen, ScreenMain);
  // DONE changes no statistic.
  EXPECT_TRUE(CurrentStatistics() == BEFORE);
}

TEST_F(MaxValuesTest, MaxLinesShowEveryInt32Whole) {
  struct Case {
    int32_t maxPos, maxNeg;
    const char *posLine, *negLine;
  };
  // The value pads to five characters, so "+1.2" gains a leading space while wider values push
  // against the colon. INT32 max, 2147483647 tenths, reads +214748364.7.
  const Case cases[] = {
      {12, 12, "MAX GF+: +1.2g", "MAX GF-: +1.2g"},
      {72, -35, "MAX GF+: +7.2g", "MAX GF-: -3.5g"},
      {1234, -1234, "MAX GF+:+123.4g", "MAX GF-:-123.4g"},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), "MAX GF+:+214748364.7g",
       "MAX GF-:-214748364.8g"},
  };
  // Both languages must draw the same line texts.
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    for (const Case& c : cases) {
      State.Language = language;
      State.MaxPos = c.maxPos;
      State.MaxNeg = c.maxNeg;
      RunScreen(ScreenMaxValues);
      const Frame expected = DrawnBy([&] {
        LcdText(0, 14, c.posLine, 1, 0);
        LcdText(0, 34, c.negLine, 1, 0);
      });
      EXPECT_TRUE(SameRegion(expected, CurrentFrame(), 0, 113, 8, 55)) << c.posLine;
    }
  }
}

// The widths are 8 columns per character: 7 for " RESET " in language 0 and 5 for " RAZ " in
// language 1.
TEST_F(MaxValuesTest, ResetKeyLabelIsInverseAtTheBottomLeft) {
  const struct {
    ScreenHandler screen;
    uint8_t language;
    int width;  // " RESET " or " RAZ "
  } cases[] = {
      {ScreenMaxValues, 0, 56}, {ScreenResetTempMax, 0, 56}, {ScreenResetCycles, 1, 40}, {ScreenMaxValues, 1, 40},
  };
  for (const auto& c : cases) {
    State.Language = c.language;
    RunScreen(c.screen);
    // The inverse cell of the leading space is solid; nothing lies right of the label.
    for (int y = 56; y < 64; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_TRUE(Lit(x, y)) << x << ", " << y;
      for (int x = c.width - 8; x < c.width; ++x) EXPECT_TRUE(Lit(x, y)) << x << ", " << y;
      for (int x = c.width; x < LCD_WIDTH; ++x) EXPECT_FALSE(Lit(x, y)) << x << ", " << y;
    }
  }
}

// Runs from power-on, from the program-start state.
class MaxValuesRunTest : public InstrumentTest {};

// Y 4096, Z 0 reads +7.2 g; Z 1568 reads +1.2 g.
TEST_F(MaxValuesRunTest, CyclesResetDuringAnExcursionIsNotCountedAgain) {
  // Y 4096 with Z 0 reads +7.2 g from power-on, beyond the limit, so the alarm is active before
  // any key.
  panel->SetSliderY(4096);
  panel->SetSliderZ(0);
  RunRecorder run(*panel);
  // The first F1 only acknowledges. The second opens the cycles confirmation at pass 5, the third
  // resets the counters into DONE at pass 7, and the fourth returns to the main display at pass 9.
  panel->KeyAt(PassPump(2), KEY_F1);  // acknowledges the alarm
  panel->KeyAt(PassPump(4), KEY_F1);
  panel->KeyAt(PassPump(6), KEY_F1);
  panel->KeyAt(PassPump(8), KEY_F1);
  panel->OffAt(PassPump(30));
  PowerOn();

  EXPECT_EQ(run.AfterPass(1).CyclesPos, 1u) << "counted during the warm-up";
  EXPECT_EQ(run.ScreenAfterPass(3), ScreenMain);
  EXPECT_EQ(run.ScreenAfterPass(5), ScreenResetCycles);
  EXPECT_EQ(run.ScreenAfterPass(7), ScreenDone);
  EXPECT_EQ(run.AfterPass(7).CyclesPos, 0u);
  EXPECT_TRUE(run.PassShows(8, ScreenDone));
  EXPECT_EQ(run.ScreenAfterPass(9), ScreenMain);
  // G stays high through pass 29, but the latch is still set, so the reset excursion is not
  // counted a second time.
  EXPECT_EQ(run.AfterPass(29).CyclesPos, 0u);
  EXPECT_EQ(run.AfterPass(29).CycleLatchPos, 1);
  EXPECT_EQ(HookCalls[HookId::CyclesReset], 1);
}

TEST_F(MaxValuesRunTest, MaximaResetWithoutCodeTakeTheCurrentG) {
  // Z 1568 reads +1.2 g. CW at pass 1 opens MAX VALUES, and F1 at pass 3, with no code set, resets
  // straight into DONE.
  panel->SetSliderZ(1568);
  RunRecorder run(*panel);
  panel->KeyAt(PassPump(1), KEY_CW);
  panel->KeyAt(PassPump(3), KEY_F1);
  panel->KeyAt(PassPump(5), KEY_SELECT);
  panel->KeyAt(PassPump(7), KEY_CCW);
  panel->OffAt(PassPump(9));
  PowerOn();

  EXPECT_EQ(run.AfterPass(3).MaxPos, 12);
  // A positive G raises MaxPos but leaves MaxNeg at the 0 g value it took at power-on.
  EXPECT_EQ(run.AfterPass(3).MaxNeg, 0) << "the power-on reset ran at 0 g";
  EXPECT_EQ(run.ScreenAfterPass(4), ScreenDone);
  EXPECT_EQ(run.AfterPass(4).MaxPos, 12);
  // After the reset, both maxima hold the current G.
  EXPECT_EQ(run.AfterPass(4).MaxNeg, 12);
  EXPECT_EQ(HookCalls[HookId::MaxValuesReset], 2) << "once at power-on, once for the reset";
  EXPECT_EQ(run.ScreenAfterPass(6), ScreenMain);
  EXPECT_EQ(run.ScreenAfterPass(8), ScreenMaxValues);
  const Frame expected = DrawnBy([] {
    LcdText(0, 14, "MAX GF+: +1.2g", 1, 0);
    LcdText(0, 34, "MAX GF-: +1.2g", 1, 0);
  });
  // The frame for pass 9, after CCW reopened MAX VALUES, shows both reset maxima as +1.2 g.
  EXPECT_TRUE(SameRegion(expected, panel->Frames()[PassPump(9) - 1], 0, 113, 8, 55));
}

}  // namespace

namespace {

using namespace mainscreens;

// All four screens show the same maxima, 72 and -35, and each is drawn in both languages under
// names ending in _en or _fr.
TEST_F(MaxValuesTest, GoldenFrames) {
  State.MaxPos = 72;
  State.MaxNeg = -35;
  const struct {
    const char* name;
    ScreenHandler screen;
  } screens[] = {
      {"maxvalues", ScreenMaxValues},
      {"resettemp", ScreenResetTempMax},
      {"resetcycles", ScreenResetCycles},
      {"done", ScreenDone},
  };
  for (const auto& s : screens) {
    for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
      State.Language = language;
      RunScreen(s.screen);
      EXPECT_TRUE(CurrentFrameMatchesGolden(std::string(s.name) + (language == 0 ? "_en" : "_fr")));
    }
  }
}

}  // namespace
