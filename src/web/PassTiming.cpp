// SPDX-License-Identifier: MIT
// One pass of the run loop timed inside the page, to set beside the native benchmark
// (BM_RunLoopPassMain): the same state, RunLoopPass with no window attached.
#include <emscripten.h>

#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "measurement/Calibration.h"
#include "measurement/Measure.h"
#include "screens/Keys.h"
#include "screens/Screens.h"

extern "C" {

// Microseconds a pass, over passes passes of the main display; -1 while the instrument is on
// (the page's state is put back afterwards).
EMSCRIPTEN_KEEPALIVE double tq4_measure_passes(int32_t passes) {
  if (PowerOnNesting() > 0 || passes <= 0) return -1;
  const InstrumentState saved = State;
  Panel& page = AttachedPanel();
  AttachPanel(nullptr);
  // The benchmark's state: the main display after a power-on in calibrate mode with the
  // "Down" preset and some history.
  State = InstrumentState{};
  LoadSettingsDefaults();
  LoadCalibrationDefaults();
  State.CalibrateMode = 1;
  State.KeyStep = 1;
  State.AdcInputY = ORIENTATION_PRESETS[4].SliderY;
  State.AdcInputZ = ORIENTATION_PRESETS[4].SliderZ;
  State.CyclesPos = 12;
  State.CyclesNeg = 3;
  State.TempMax = 25;
  State.TempMin = -31;
  State.MaxPos = 42;
  State.MaxNeg = -35;
  State.ResetCode = 1234;
  for (int i = 0; i < WARM_UP_PASSES; ++i) MeasureG();
  State.CurrentScreen = ScreenMain;
  State.PendingKey = KEY_NONE;
  const double start = emscripten_get_now();
  for (int32_t i = 0; i < passes; ++i) RunLoopPass();
  const double elapsed = emscripten_get_now() - start;
  State = saved;
  AttachPanel(&page);
  return elapsed * 1000.0 / passes;
}

}  // extern "C"
