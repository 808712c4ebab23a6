// SPDX-License-Identifier: MIT
// Calibration: defaults, the 1 g and 0 g captures, the Z-axis trim on ZeroY.
#include <gtest/gtest.h>

#include <cstdint>

#include "instrument/InstrumentState.h"
#include "measurement/Calibration.h"
#include "measurement/Measure.h"
#include "support/CountingHooks.h"

namespace {

// Each test starts from a zeroed state with cleared hook counters, and then the defaults are
// loaded. So the one SettingsChanged call that DefaultsAndTheirHook expects is the one
// LoadCalibrationDefaults makes in SetUp.
class CalibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State = InstrumentState{};
    ResetHookCounters();
    LoadCalibrationDefaults();
  }

  // Samples the inputs as the run loop would before a capture.
  void Sample(int32_t y, int32_t z) {
    State.AdcInputY = y;
    State.AdcInputZ = z;
    // MeasureG copies the live inputs into AdcY and AdcZ. The captures read those copies, so a
    // capture must follow a sample.
    MeasureG();
  }
};

TEST_F(CalibrationTest, DefaultsAndTheirHook) {
  EXPECT_EQ(State.ZeroY, 2048);
  EXPECT_EQ(State.SpanY, 1000);
  EXPECT_EQ(State.ZeroZ, 2048);
  EXPECT_EQ(State.SpanZ, 1000);
  EXPECT_EQ(HookCalls[HookId::SettingsChanged], 1);
}

TEST_F(CalibrationTest, CaptureSequenceFromDefaultsReadsOneG) {
  struct Step {
    bool oneG;
    int32_t y, z;
    int32_t zeroY, spanY, zeroZ, spanZ;
  };
  // A 1 g capture stores the sampled Y as ZeroY and derives SpanZ from Z. A 0 g capture stores the
  // sampled Z as ZeroZ and derives SpanY from Y. Each capture leaves the other two fields as they
  // were.
  const Step steps[] = {
      {true, 2029, 2012, 2029, 1000, 2048, 90},   // |2012 - 2048| x 100 / 40
      {false, 2112, 2087, 2029, 207, 2087, 90},   // |2112 - 2029| x 100 / 40
      {true, 2029, 2012, 2029, 207, 2087, 187},   // |2012 - 2087| x 100 / 40, truncated
  };
  for (const Step& s : steps) {
    Sample(s.y, s.z);
    if (s.oneG) {
      CalibrateOneG();
    } else {
      CalibrateZeroG();
    }
    EXPECT_EQ(State.ZeroY, s.zeroY);
    EXPECT_EQ(State.SpanY, s.spanY);
    EXPECT_EQ(State.ZeroZ, s.zeroZ);
    EXPECT_EQ(State.SpanZ, s.spanZ);
  }
  EXPECT_EQ(HookCalls[HookId::SettingsChanged], 1) << "captures call no hook";
  // Filling the whole history makes GNow the steady reading rather than a value partway through
  // the average's climb.
  for (int i = 0; i < G_HISTORY_LENGTH; ++i) Sample(2029, 2012);
  EXPECT_EQ(State.GNow, 10) << "the 1G position reads +1.0 g";
  for (int i = 0; i < G_HISTORY_LENGTH; ++i) Sample(2112, 2087);
  EXPECT_EQ(State.GNow, -10) << "the 0G position reads 1 g on Y";
}

TEST_F(CalibrationTest, CaptureUsesTheLastSamplesNotTheLiveInputs) {
  Sample(2029, 2012);
  // The live inputs change after the sample but are not measured again, so the capture still sees
  // 2029 and 2012.
  State.AdcInputY = 100;
  State.AdcInputZ = 100;
  CalibrateOneG();
  EXPECT_EQ(State.ZeroY, 2029);
  EXPECT_EQ(State.SpanZ, 90);
}

TEST_F(CalibrationTest, AZeroDeflectionCaptureStoresSpanZeroAndMeasurementStaysDefined) {
  Sample(2048, 2048);
  CalibrateOneG();
  EXPECT_EQ(State.SpanZ, 0);
  CalibrateZeroG();
  EXPECT_EQ(State.SpanY, 0);
  // Both spans are 0 here, so even full deflection on both axes gives components of 0.
  for (int i = 0; i < G_HISTORY_LENGTH; ++i) Sample(4096, 0);
  EXPECT_EQ(State.GNow, 0) << "a channel with span 0 reads as 0 until a real span is stored";
  Sample(2048, 2049);
  // |2049 - 2048| x 100 / 40 is 2.5, which truncates to 2.
  CalibrateOneG();
  EXPECT_EQ(State.SpanZ, 2) << "one count of deflection stores a span of 2";
}

TEST_F(CalibrationTest, TrimMovesZeroYByExactlyTheStepWithoutBound) {
  struct Case {
    int trims;           // positive: raise ZeroY, negative: lower it
    int64_t component;   // Y component of a reading at the old zero, SpanY 1000
  };
  // (-n x 250) / 1000 truncates to 0 for n up to 3.
  const Case cases[] = {{3, 0}, {-3, 0}, {4, -1}, {-4, 1}};
  for (const Case& c : cases) {
    State.ZeroY = 2048;
    const int n = c.trims < 0 ? -c.trims : c.trims;
    for (int i = 0; i < n; ++i) TrimZeroY(c.trims < 0 ? -1 : 1);
    EXPECT_EQ(State.ZeroY, 2048 + c.trims);
    EXPECT_EQ(GComponent(2048, State.ZeroY, 1000), c.component) << c.trims << " trims";
  }
  // A single trim at either end of the 32-bit range wraps around to the other end.
  State.ZeroY = INT32_MAX;
  TrimZeroY(1);
  EXPECT_EQ(State.ZeroY, INT32_MIN) << "the 32-bit ends wrap instead of overflowing";
  TrimZeroY(-1);
  EXPECT_EQ(State.ZeroY, INT32_MAX);
}

TEST_F(CalibrationTest, CaptureAgainstAFarZeroGivesALargeSpanNotAnOverflow) {
  // |4096 - INT32_MIN| x 100 / 40 is beyond 32 bits, and the stored span stops at INT32_MAX.
  State.ZeroY = INT32_MIN;
  Sample(4096, 2048);
  CalibrateZeroG();
  EXPECT_EQ(State.SpanY, INT32_MAX);
  State.ZeroY = -1000000;
  CalibrateZeroG();
  // 1004096 x 100 / 40 = 2510240 fits in 32 bits, so this span is exact.
  EXPECT_EQ(State.SpanY, (4096 + 1000000) * 100 / 40);
}

}  // namespace
