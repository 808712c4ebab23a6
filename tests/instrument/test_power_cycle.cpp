// SPDX-License-Identifier: MIT
// Power-on order, the splash passes, OFF at every stage, nested ON, and what survives OFF.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "instrument/PowerOn.h"
#include "screens/Keys.h"
#include "screens/Screens.h"
#include "support/InstrumentFixture.h"

namespace {

// Power-on spends exactly SPLASH_PASSES pumps on the splash, so the next pump is the first
// run-loop pass.
constexpr uint64_t FirstRunPass = SPLASH_PASSES + 1;  // pump number of run-loop pass 1

class PowerCycleTest : public InstrumentTest {};

TEST_F(PowerCycleTest, PowerOnRunsItsStepsInOrder) {
  // Each of these is set before PowerOn so the hooks show which ones a power-on step overwrites
  // and which it leaves.
  panel->SetSliderY(1000);
  panel->SetSliderZ(3000);
  State.GNow = 17;
  State.CalibrateMode = 1;
  State.PendingKey = KEY_F1;
  State.PowerOffRequested = 1;

  std::vector<HookId> order;
  // Every hook is recorded in order, and some hooks also check the State that the earlier steps
  // left.
  HookObserver = [&](HookId id) {
    order.push_back(id);
    switch (id) {
      case HookId::MaxValuesReset:
        if (HookCalls[HookId::MaxValuesReset] == 1) {
          // When the maxima are reset, the inputs already hold the slider positions and both
          // maxima start from GNow (17), while Contrast is still 0 because the defaults come
          // later.
          EXPECT_EQ(State.AdcInputY, 1000);
          EXPECT_EQ(State.AdcInputZ, 3000);
          EXPECT_EQ(State.MaxPos, 17);
          EXPECT_EQ(State.MaxNeg, 17);
          EXPECT_EQ(State.Contrast, 0);
        }
        break;
      case HookId::ContrastChanged:
        EXPECT_EQ(State.Contrast, 37);
        EXPECT_EQ(State.BacklightOn, 0);
        break;
      case HookId::SettingsChanged:
        EXPECT_EQ(State.Language, 0);
        EXPECT_EQ(State.GfSpan, 6);
        EXPECT_EQ(State.SpanZ, 1000);
        // Settings are loaded before any screen is chosen, so CurrentScreen is still null here.
        EXPECT_EQ(State.CurrentScreen, nullptr);
        break;
      case HookId::PowerOnFirst:
        EXPECT_EQ(State.CurrentScreen, &ScreenMain);
        EXPECT_EQ(State.KeyStep, 1);
        EXPECT_EQ(State.CalibrateMode, 1) << "calibrate mode is cleared after the power-on hooks";
        // The key pressed before power-on is still pending here; it is cleared after this hook and
        // before the first splash pump.
        EXPECT_EQ(State.PendingKey, KEY_F1);
        break;
      case HookId::RunLoopEnter:
        // The run loop is entered after exactly SPLASH_PASSES pumps, each of which presented a
        // frame.
        EXPECT_EQ(panel->Pumps(), static_cast<uint64_t>(SPLASH_PASSES));
        EXPECT_EQ(panel->Presents(), static_cast<uint64_t>(SPLASH_PASSES));
        EXPECT_EQ(State.CalibrateMode, 0);
        break;
      default:
        break;
    }
  };
  // OFF at the first run-loop pass lets that one pass run, so the recorded order ends with its
  // BacklightOn.
  panel->OffAt(FirstRunPass);
  PowerOn();

  const std::vector<HookId> expected = {
      HookId::MaxValuesReset, HookId::ContrastChanged, HookId::BacklightOn,
      HookId::SettingsChanged, HookId::PowerOnFirst,   HookId::PowerOnSecond,
      HookId::RunLoopEnter,   HookId::BacklightOn,  // the first run-loop pass
  };
  EXPECT_EQ(order, expected);
  // These defaults are checked only after PowerOn returns, once every power-on step has run.
  EXPECT_EQ(State.CycleLimitPos, 50);
  EXPECT_EQ(State.CycleLimitNeg, -50);
  EXPECT_EQ(State.ZeroY, 2048);
  EXPECT_EQ(State.ZeroZ, 2048);
  EXPECT_EQ(State.SpanY, 1000);
}

TEST_F(PowerCycleTest, SplashMovesMakerAndModelNamesAsTheyShould) {
  // The positions each pass draws at, as signed 8-bit values.
  int8_t m = 114;
  int8_t g = -20;
  std::vector<int> drawnM;
  std::vector<int> drawnG;
  for (int pass = 1; pass <= SPLASH_PASSES; ++pass) {
    drawnM.push_back(m);
    drawnG.push_back(g);
    SplashPass(m, g);
  }
  for (int pass = 1; pass <= SPLASH_PASSES; ++pass) {
    // Worked: M moves left by 2 a pass from 114 and reaches 114 - 2 * 52 = 10 at pass 53; G holds
    // at -20 through pass 14, then climbs by 2 and reaches -20 + 2 * 39 = 58 at pass 53; both stay
    // put after that.
    const int expectedM = pass <= 53 ? 114 - 2 * (pass - 1) : 10;
    const int expectedG = pass <= 14 ? -20 : (pass <= 53 ? -20 + 2 * (pass - 14) : 58);
    EXPECT_EQ(drawnM[pass - 1], expectedM) << "pass " << pass;
    EXPECT_EQ(drawnG[pass - 1], expectedG) << "pass " << pass;
  }
  EXPECT_EQ(drawnM[13], 88) << "the model name starts moving the pass after the maker's name is at 88";
  EXPECT_EQ(drawnG[52], 58) << "the model name passes 57 and stops at 58";
}

TEST_F(PowerCycleTest, KnobDuringSplashTicksCalibrateAndOtherKeysAreDiscarded) {
  struct Case {
    uint8_t key;
    uint64_t pump;
    bool calibrates;
  };
  // A SELECT during the splash, even at its last pump, ticks CALIBRATE; any other key is thrown
  // away.
  const Case cases[] = {
      {KEY_SELECT, 10, true}, {KEY_SELECT, SPLASH_PASSES, true}, {KEY_CW, 10, false},
      {KEY_CCW, 20, false},   {KEY_F1, 30, false},               {KEY_F2, SPLASH_PASSES, false},
  };
  for (const Case& c : cases) {
    SetUp();
    panel->KeyAt(c.pump, c.key);
    uint8_t pendingAtFirstPass = 0xFF;
    uint8_t modeAtFirstPass = 0xFF;
    // OFF at the first run-loop pass, after reading what the splash left behind.
    panel->At(FirstRunPass, [&](ScriptedPanel& p) {
      // A key left from the splash would have reached the first screen by now.
      pendingAtFirstPass = State.PendingKey;
      modeAtFirstPass = State.CalibrateMode;
      p.PressOff();
    });
    PowerOn();
    EXPECT_EQ(panel->Calibrate(), c.calibrates) << "key " << int(c.key) << " at pump " << c.pump;
    EXPECT_EQ(modeAtFirstPass, c.calibrates ? 1 : 0);
    EXPECT_EQ(pendingAtFirstPass, KEY_NONE);
  }
}

TEST_F(PowerCycleTest, KeyPendingFromBeforePowerOnIsDiscarded) {
  // Pressed before PowerOn, so it is already pending when power-on starts.
  panel->PressKey(KEY_F2);  // clicked while off: it stays pending
  EXPECT_EQ(State.PendingKey, KEY_F2);
  uint8_t pendingAtFirstPump = 0xFF;
  panel->At(1, [&](ScriptedPanel&) { pendingAtFirstPump = State.PendingKey; });
  panel->OffAt(FirstRunPass);
  PowerOn();
  EXPECT_EQ(pendingAtFirstPump, KEY_NONE);
}

TEST_F(PowerCycleTest, OffDuringSplashFinishesSplashAndWarmUpButNotTheLoop) {
  panel->SetSliderZ(1648);  // +1.0 g
  // OFF at pump 5 does not cut the splash short: all SPLASH_PASSES run, the run loop is entered
  // once and leaves without running a pass.
  panel->OffAt(5);
  PowerOn();
  EXPECT_EQ(panel->Pumps(), static_cast<uint64_t>(SPLASH_PASSES));
  EXPECT_EQ(panel->Presents(), static_cast<uint64_t>(SPLASH_PASSES));
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], 1);
  EXPECT_EQ(panel->Led(), COLOUR_LED_RED) << "the LED turns dark red only in the run loop";
  EXPECT_TRUE(panel->VisibilityChanges().empty()) << "the splash never hides the LCD";
  // The slider's +1.0 g reads as 10, so every warm-up measurement stored 10.
  for (int32_t g : State.GHistory) EXPECT_EQ(g, 10) << "ten warm-up measurements ran";
  EXPECT_EQ(State.GNow, 10);
}

TEST_F(PowerCycleTest, OffWhileRunningEndsTheLoopBeforeTheNextPass) {
  // The pass at the OFF pump still completes and presents its frame, and the LCD is left visible.
  panel->OffAt(FirstRunPass + 4);
  PowerOn();
  EXPECT_EQ(panel->Pumps(), FirstRunPass + 4);
  EXPECT_EQ(panel->Presents(), FirstRunPass + 4);
  EXPECT_TRUE(panel->LcdVisible());
}

TEST_F(PowerCycleTest, OffWhileOffDoesNothingAndTheNextOnRunsNormally) {
  // An OFF while off does not carry over: the next power-on runs until the OFF scheduled at
  // FirstRunPass + 2.
  panel->PressOff();
  panel->OffAt(FirstRunPass + 2);
  PowerOn();
  EXPECT_EQ(panel->Pumps(), FirstRunPass + 2);
}

TEST_F(PowerCycleTest, FiftyNestedOnsEndWithOneOff) {
  // Each ON comes from the pump of the one before, during its splash or its run loop.
  int returned = 0;
  int nesting = 0;
  std::function<void(ScriptedPanel&)> nestedOn = [&](ScriptedPanel& p) {
    ++nesting;
    if (nesting < 50) {
      // Odd nestings press the next ON in its run loop (SPLASH_PASSES + 5 pumps on), even ones
      // during its splash (30 pumps on); the 50th schedules the OFF instead.
      p.At(p.CurrentPump() + (nesting % 2 == 0 ? 30 : SPLASH_PASSES + 5), nestedOn);
    } else {
      p.OffAt(p.CurrentPump() + SPLASH_PASSES + 20);
    }
    p.PressOn();
    ++returned;
  };
  panel->At(40, nestedOn);
  PowerOn();
  ++returned;
  EXPECT_EQ(nesting, 50);
  // 50 nested power-ons plus the outer one, all unwound by the single OFF.
  EXPECT_EQ(returned, 51) << "every power-on returned";
  EXPECT_EQ(State.PowerOffRequested, 1);
}

// The frames presented after an ON pressed at pump `depth`, with that many power-ons running
// (the first called directly, one more nested at each pump before), the knob pressed in the
// next pump and OFF once the new power-on has run a few passes.
std::vector<ScriptedPanel::Frame> FramesAfterOnAtDepth(ScriptedPanel& panel, int depth, int& deepest) {
  const uint64_t onPump = static_cast<uint64_t>(depth);
  for (uint64_t pump = 1; pump <= onPump; ++pump) {
    // Each of the first depth pumps presses ON, nesting one more power-on per pump until the
    // nesting bound.
    panel.At(pump, [](ScriptedPanel& p) { p.PressOn(); });
  }
  // The knob in the new power-on's first splash pump ticks CALIBRATE.
  panel.KeyAt(onPump + 1, KEY_SELECT);
  panel.OffAt(onPump + SPLASH_PASSES + 5);
  panel.EveryPump([&](ScriptedPanel&) { deepest = std::max(deepest, PowerOnNesting()); });
  PowerOn();
  EXPECT_EQ(PowerOnNesting(), 0) << "every power-on returned";
  const auto& frames = panel.Frames();
  // Frame i belongs to pump i + 1, so this keeps the frames of pumps onPump + 1 through onPump +
  // SPLASH_PASSES + 5: the new splash and its first five run-loop passes.
  return std::vector<ScriptedPanel::Frame>(frames.begin() + static_cast<ptrdiff_t>(onPump),
                                           frames.begin() + static_cast<ptrdiff_t>(onPump) + SPLASH_PASSES + 5);
}

TEST_F(PowerCycleTest, BeyondTheDeepestNestingAnOnRestartsTheInnermostPowerOn) {
  // The same ON, once nesting a second power-on and once at the deepest nesting: the same
  // defaults, the same splash (with CALIBRATE from the knob) and the same first passes.
  int deepestNested = 0;
  const auto nested = FramesAfterOnAtDepth(*panel, 1, deepestNested);
  const int nestedOns = HookCalls[HookId::PowerOnFirst];
  const int nestedLoops = HookCalls[HookId::RunLoopEnter];

  // Everything is reset between the two runs; the higher pump limit leaves room for the outer
  // power-ons to finish their splashes after OFF.
  State = InstrumentState{};
  ResetHookCounters();
  panel = std::make_unique<ScriptedPanel>();
  panel->SetPumpLimit(100000);
  int deepestRestarted = 0;
  const auto restarted = FramesAfterOnAtDepth(*panel, MAX_NESTED_POWER_ONS, deepestRestarted);

  EXPECT_EQ(deepestNested, 2);
  EXPECT_EQ(deepestRestarted, MAX_NESTED_POWER_ONS);
  EXPECT_EQ(nestedOns, 2);
  // The outer power-on plus MAX_NESTED_POWER_ONS pressed ONs, including the last one, which
  // restarted rather than nested.
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], MAX_NESTED_POWER_ONS + 1) << "every ON restored the defaults";
  EXPECT_EQ(nestedLoops, 2);
  // The restart leaves MAX_NESTED_POWER_ONS power-ons running, and each of them enters the run
  // loop once.
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], MAX_NESTED_POWER_ONS) << "one run loop a power-on running";
  ASSERT_EQ(nested.size(), restarted.size());
  for (size_t i = 0; i < nested.size(); ++i) {
    EXPECT_EQ(nested[i], restarted[i]) << "frame " << i + 1 << " after the ON";
  }
  EXPECT_EQ(State.CalibrateMode, 1);
  EXPECT_TRUE(panel->Calibrate());
}

TEST_F(PowerCycleTest, ThousandsOfOnsNestNoDeeperThanTheBoundAndOneOffEndsThemAll) {
  constexpr uint64_t ONS = 3000;
  int deepest = 0;
  panel->RecordFrames(false);
  panel->EveryPump([&](ScriptedPanel& p) {
    deepest = std::max(deepest, PowerOnNesting());
    // An ON at every pump through 3000; the nesting never grows past MAX_NESTED_POWER_ONS.
    if (p.CurrentPump() <= ONS) {
      p.PressOn();
    }
  });
  panel->OffAt(ONS + 20);
  PowerOn();
  EXPECT_EQ(deepest, MAX_NESTED_POWER_ONS);
  EXPECT_EQ(PowerOnNesting(), 0);
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], static_cast<int>(ONS) + 1);
  // The outer power-ons, each one pass into its splash, finish their splashes after OFF.
  EXPECT_EQ(panel->Pumps(), ONS + 20 + 60 + (MAX_NESTED_POWER_ONS - 1) * (SPLASH_PASSES - 1));
}

TEST_F(PowerCycleTest, PowerCycleKeepsStatisticsAndRestoresDefaults) {
  panel->SetSliderZ(1648);  // +1.0 g
  // Changed in the last pass, after its measurement, so they are what OFF leaves behind.
  panel->At(FirstRunPass + 20, [](ScriptedPanel& p) {
    p.PressOff();
    State.CyclesPos = 3;
    State.CyclesNeg = 4;
    State.ResetCode = 1234;
    State.Contrast = 12;
    State.Language = 1;
    State.GfSpan = 9;
    State.ZeroY = 1;
    State.SpanZ = 77;
    State.CurrentScreen = ScreenMainMenu;
    State.Cursor = 2;
  });
  PowerOn();
  // The temperature extremes from the first cycle are kept here so the second cycle can be checked
  // against them.
  const int32_t tempMax = State.TempMax;
  const int32_t tempMin = State.TempMin;
  EXPECT_EQ(State.GNow, 10);

  // The second cycle reads a different slider position, so a MaxPos of 10 can only come from the
  // GNow left by the first cycle.
  panel->SetSliderZ(2048);
  int32_t maxPosAtLoop = -1;
  // This is the last splash pump of the second power-on, where ScreenMain is already chosen.
  panel->At(panel->Pumps() + SPLASH_PASSES, [&](ScriptedPanel& p) {
    maxPosAtLoop = State.MaxPos;
    EXPECT_EQ(State.CurrentScreen, &ScreenMain);
    p.PressOff();
  });
  PowerOn();
  // The cycle counts, the reset code and the temperature extremes survive OFF; the next checks
  // show that contrast, language and calibration are back at their defaults.
  EXPECT_EQ(State.CyclesPos, 3u);
  EXPECT_EQ(State.CyclesNeg, 4u);
  EXPECT_EQ(State.ResetCode, 1234);
  EXPECT_EQ(State.TempMax, tempMax);
  EXPECT_EQ(State.TempMin, tempMin);
  EXPECT_EQ(maxPosAtLoop, 10) << "the maxima start from the GNow measured before OFF";
  EXPECT_EQ(State.Cursor, 2) << "the cursor is not reset at power-on";
  EXPECT_EQ(State.Contrast, 37);
  EXPECT_EQ(State.Language, 0);
  EXPECT_EQ(State.GfSpan, 6);
  EXPECT_EQ(State.ZeroY, 2048);
  EXPECT_EQ(State.SpanZ, 1000);
}

TEST_F(PowerCycleTest, LedIsRedUntilTheFirstRunPassThenDarkRedForGood) {
  std::vector<uint32_t> ledAtPump;
  panel->EveryPump([&](ScriptedPanel& p) { ledAtPump.push_back(p.Led()); });
  panel->OffAt(FirstRunPass + 1);
  PowerOn();
  // One entry per pump: the SPLASH_PASSES splash pumps plus the two run-loop passes.
  ASSERT_EQ(ledAtPump.size(), FirstRunPass + 1);
  for (size_t i = 0; i < SPLASH_PASSES; ++i) EXPECT_EQ(ledAtPump[i], COLOUR_LED_RED) << "pump " << i + 1;
  // Index SPLASH_PASSES is pump FirstRunPass, so the LED is already dark red when the first
  // run-loop pass reaches its pump.
  EXPECT_EQ(ledAtPump[SPLASH_PASSES], COLOUR_LED_DARK_RED);

  panel->OffAt(panel->Pumps() + 3);
  PowerOn();
  EXPECT_EQ(panel->LedColours(), std::vector<uint32_t>{COLOUR_LED_DARK_RED})
      << "a later power-on does not turn the LED red again";
}

TEST_F(PowerCycleTest, RunLoopHidesTheLcdWhileDrawingAndShowsItBeforeEvents) {
  std::vector<bool> visibleAtPump;
  panel->EveryPump([&](ScriptedPanel& p) { visibleAtPump.push_back(p.LcdVisible()); });
  panel->OffAt(FirstRunPass + 2);
  PowerOn();
  for (bool visible : visibleAtPump) EXPECT_TRUE(visible);
  // Three run-loop passes each hide the LCD and show it again, and the LCD is visible at every
  // pump.
  EXPECT_EQ(panel->VisibilityChanges(), (std::vector<bool>{false, true, false, true, false, true}));
}

TEST_F(PowerCycleTest, CheckBoxesAreReadOnEveryPass) {
  std::vector<int> keyStep;
  std::vector<int> calibrate;
  panel->EveryPump([&](ScriptedPanel& p) {
    // Only run-loop pumps are recorded: FirstRunPass through FirstRunPass + 3, four entries.
    if (p.CurrentPump() > SPLASH_PASSES) {
      keyStep.push_back(State.KeyStep);
      calibrate.push_back(State.CalibrateMode);
    }
  });
  panel->At(3, [](ScriptedPanel& p) { p.SetCalibrate(true); });
  panel->At(FirstRunPass + 1, [](ScriptedPanel& p) { p.SetKeyFast(true); });
  panel->At(FirstRunPass + 2, [](ScriptedPanel& p) { p.SetCalibrate(false); });
  panel->OffAt(FirstRunPass + 3);
  PowerOn();
  // A box changed at a pump shows up in the next pass: KeyFast set at FirstRunPass + 1 gives 10
  // from FirstRunPass + 2, and CALIBRATE cleared at FirstRunPass + 2 reads 0 only at FirstRunPass
  // + 3.
  EXPECT_EQ(keyStep, (std::vector<int>{1, 1, 10, 10}));
  EXPECT_EQ(calibrate, (std::vector<int>{1, 1, 1, 0}));
}

}  // namespace
