// SPDX-License-Identifier: MIT
// The web page's module: the panel, and the one call through which the page hands the
// instrument its controls' events while no power-on is running to take them.
#include <emscripten.h>

#include "instrument/Presets.h"
#include "web/WebPanel.h"
#include "web/WebScenarios.h"

namespace {
WebPanel* thePanel = nullptr;
}

extern "C" {

// Handles one control event while the instrument is off; ON returns only after OFF.
EMSCRIPTEN_KEEPALIVE void tq4_handle(int32_t kind, int32_t value) {
  thePanel->Handle(static_cast<WebEvent>(kind), value);
}

// One slider position of an orientation preset: which 0 is Y, 1 is Z.
EMSCRIPTEN_KEEPALIVE int32_t tq4_preset(int32_t index, int32_t which) {
  if (index < 0 || index >= ORIENTATION_PRESET_COUNT) return 2048;
  return which == 0 ? ORIENTATION_PRESETS[index].SliderY : ORIENTATION_PRESETS[index].SliderZ;
}

EMSCRIPTEN_KEEPALIVE double tq4_pumps() { return static_cast<double>(thePanel->Pumps()); }

}  // extern "C"

int main() {
  // Made once and kept for the page's lifetime: the instrument's panel outlives main().
  static WebPanel panel;
  thePanel = &panel;
  ServeScenarios(panel);
  return 0;
}
