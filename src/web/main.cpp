// SPDX-License-Identifier: MIT
// The web page's module: the panel, and the one call through which the page hands the
// instrument its controls' events while no power-on is running to take them.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "instrument/Presets.h"
#include "scenario/GTrace.h"
#include "scenario/StateFields.h"
#include "scripted/PanelView.h"
#include "web/WebPanel.h"
#include "web/WebScenarios.h"

namespace {
WebPanel* thePanel = nullptr;

// A copy the page's JavaScript reads and frees.
char* Copy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The fields panel: the instrument's main fields, a line each ("name<TAB>value"), G in g.
struct PanelField {
  const char* Name;
  bool InG;
};
constexpr PanelField PANEL_FIELDS[] = {
    {"Language", false},     {"GNow", true},          {"CyclesPos", false},     {"CyclesNeg", false},  {"CycleLimitPos", true},
    {"CycleLimitNeg", true}, {"MaxPos", true},         {"MaxNeg", true},      {"TempMax", true},
    {"TempMin", true},       {"AlarmActive", false},   {"ZeroY", false},      {"SpanY", false},
    {"ZeroZ", false},        {"SpanZ", false},         {"CalibrateMode", false}, {"AdcY", false},
    {"AdcZ", false},
};

// The page's panel as the field table reads it.
class PageView final : public PanelView {
 public:
  int32_t SliderY() const override { return thePanel->SliderPositionY(); }
  int32_t SliderZ() const override { return thePanel->SliderPositionZ(); }
  int32_t LabelY() const override { return thePanel->LabelY(); }
  int32_t LabelZ() const override { return thePanel->LabelZ(); }
  bool Calibrate() const override { return thePanel->CalibrateTicked(); }
  bool KeyFast() const override { return thePanel->KeyFastTicked(); }
  bool LcdVisible() const override { return thePanel->LcdShownVisible(); }
  uint32_t Led() const override { return thePanel->Led(); }
  uint64_t Pumps() const override { return thePanel->Pumps(); }
};
}  // namespace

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

// The G trace as SVG, width x height pixels; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* tq4_trace_svg(int32_t width, int32_t height) {
  return Copy(thePanel->Trace().Svg(width, height));
}

// Excursions marked on the trace: which 0 above the limit, 1 below.
EMSCRIPTEN_KEEPALIVE double tq4_trace_marks(int32_t which) {
  return which == 0 ? thePanel->Trace().CountedPos() : thePanel->Trace().CountedNeg();
}

// What the trace spans: 0 the last minute, 1 the whole play (since a play began).
EMSCRIPTEN_KEEPALIVE int32_t tq4_trace_whole() { return thePanel->Trace().Span() == GTraceSpan::Whole ? 1 : 0; }

// The fields panel's lines; the caller frees them.
EMSCRIPTEN_KEEPALIVE char* tq4_fields() {
  std::string text = std::string("CurrentScreen\t") + NameOfScreen(State.CurrentScreen) + "\n";
  for (const PanelField& field : PANEL_FIELDS) {
    const StateField* found = FindStateField(field.Name);
    if (found == nullptr) continue;
    const int64_t value = found->Read(PageView());
    text += std::string(field.Name) + "\t" +
            (field.InG ? TenthsOfG(static_cast<int32_t>(value)) : std::to_string(value)) + "\n";
  }
  return Copy(text);
}

}  // extern "C"

int main() {
  // Made once and kept for the page's lifetime: the instrument's panel outlives main().
  static WebPanel panel;
  thePanel = &panel;
  ServeScenarios(panel);
  return 0;
}
