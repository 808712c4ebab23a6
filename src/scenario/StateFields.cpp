// SPDX-License-Identifier: MIT
// The table of readable fields and the table of screen names.
#include "scenario/StateFields.h"

#include "scripted/PanelView.h"
#include "screens/Screens.h"

// The captureless lambda becomes the row's Read pointer; it ignores the panel it is given and
// reads the global State, and the stringized name makes the row's name exactly the member's name.
#define TQ4_FIELD(name) {#name, [](const PanelView&) -> int64_t { return State.name; }}
// The adjacent string literals join into one name, so CodeDigits with 2 becomes "CodeDigits[2]";
// each element needs its own row because the index is fixed in the lambda.
#define TQ4_ELEMENT(name, i) \
  {#name "[" #i "]", [](const PanelView&) -> int64_t { return State.name[i]; }}
// Unlike the state rows, these evaluate expr on the PanelView passed to Read and widen the result
// to int64_t under a "Panel." name.
#define TQ4_PANEL(name, expr) \
  {"Panel." #name, [](const PanelView& p) -> int64_t { return static_cast<int64_t>(expr); }}

// All instrument rows must come before the first "Panel." row: INSTRUMENT_FIELD_COUNT counts only
// the leading run, so a state row added after a Panel row would be left out of that count.
const StateField STATE_FIELDS[] = {
    TQ4_FIELD(Cursor),
    TQ4_FIELD(EditMode),
    TQ4_ELEMENT(CodeDigits, 0),
    TQ4_ELEMENT(CodeDigits, 1),
    TQ4_ELEMENT(CodeDigits, 2),
    TQ4_ELEMENT(CodeDigits, 3),
    TQ4_FIELD(PendingCode),
    TQ4_FIELD(PendingKey),
    TQ4_FIELD(KeyStep),
    TQ4_FIELD(AdcY),
    TQ4_FIELD(AdcZ),
    TQ4_FIELD(CyclesPos),
    TQ4_FIELD(CyclesNeg),
    TQ4_FIELD(MaxPos),
    TQ4_FIELD(MaxNeg),
    TQ4_FIELD(TempMax),
    TQ4_FIELD(TempMin),
    TQ4_FIELD(GNow),
    TQ4_FIELD(CycleLatchPos),
    TQ4_FIELD(CycleLatchNeg),
    TQ4_ELEMENT(GHistory, 0),
    TQ4_ELEMENT(GHistory, 1),
    TQ4_ELEMENT(GHistory, 2),
    TQ4_ELEMENT(GHistory, 3),
    TQ4_ELEMENT(GHistory, 4),
    TQ4_ELEMENT(GHistory, 5),
    TQ4_ELEMENT(GHistory, 6),
    TQ4_ELEMENT(GHistory, 7),
    TQ4_ELEMENT(GHistory, 8),
    TQ4_ELEMENT(GHistory, 9),
    TQ4_FIELD(AdcInputY),
    TQ4_FIELD(AdcInputZ),
    TQ4_FIELD(Contrast),
    TQ4_FIELD(BacklightOn),
    TQ4_FIELD(GfSpan),
    TQ4_FIELD(CycleLimitPos),
    TQ4_FIELD(CycleLimitNeg),
    TQ4_FIELD(ZeroY),
    TQ4_FIELD(SpanY),
    TQ4_FIELD(ZeroZ),
    TQ4_FIELD(SpanZ),
    TQ4_FIELD(ResetCode),
    TQ4_FIELD(Language),
    TQ4_FIELD(AlarmActive),
    TQ4_FIELD(CalibrateMode),
    TQ4_FIELD(AlarmAcknowledged),
    TQ4_FIELD(PowerOffRequested),
    // The window's side.
    TQ4_PANEL(SliderY, p.SliderY()),
    TQ4_PANEL(SliderZ, p.SliderZ()),
    TQ4_PANEL(LabelY, p.LabelY()),
    TQ4_PANEL(LabelZ, p.LabelZ()),
    TQ4_PANEL(Calibrate, p.Calibrate()),
    TQ4_PANEL(KeyFast, p.KeyFast()),
    TQ4_PANEL(LcdVisible, p.LcdVisible()),
    TQ4_PANEL(Led, p.Led()),
    TQ4_PANEL(Pumps, p.Pumps()),
};

#undef TQ4_FIELD
#undef TQ4_ELEMENT
#undef TQ4_PANEL

// 47 state rows plus 9 Panel rows give 56 here.
const int STATE_FIELD_COUNT = static_cast<int>(sizeof(STATE_FIELDS) / sizeof(STATE_FIELDS[0]));
// Walks from the start until the first name beginning "Panel."; with the table as it stands that
// stops at index 47. A name shorter than six characters compares as itself and never matches.
const int INSTRUMENT_FIELD_COUNT = [] {
  int count = 0;
  while (count < STATE_FIELD_COUNT && std::string_view(STATE_FIELDS[count].Name).substr(0, 6) != "Panel.") {
    ++count;
  }
  return count;
}();

// A linear scan with exact, case-sensitive comparison; the first row with that name wins.
const StateField* FindStateField(std::string_view name) {
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    if (name == STATE_FIELDS[i].Name) return &STATE_FIELDS[i];
  }
  return nullptr;
}

// Pairs the handler's function name, as text, with its address, so a scenario names a screen by
// its function name.
#define TQ4_SCREEN(name) {#name, &name}

const ScreenName SCREEN_NAMES[] = {
    TQ4_SCREEN(ScreenMain),
    TQ4_SCREEN(ScreenMainMenu),
    TQ4_SCREEN(ScreenDisplaySetup),
    TQ4_SCREEN(ScreenContrast),
    TQ4_SCREEN(ScreenGForceSetup),
    TQ4_SCREEN(ScreenEnterCurrentCode),
    TQ4_SCREEN(ScreenEnterNewCode),
    TQ4_SCREEN(ScreenConfirmNewCode),
    TQ4_SCREEN(ScreenEnterResetCode),
    TQ4_SCREEN(ScreenCodeIncorrect),
    TQ4_SCREEN(ScreenCodeChanged),
    TQ4_SCREEN(ScreenMaxValues),
    TQ4_SCREEN(ScreenResetTempMax),
    TQ4_SCREEN(ScreenResetCycles),
    TQ4_SCREEN(ScreenDone),
    TQ4_SCREEN(ScreenCalibrate),
    TQ4_SCREEN(ScreenZAxisCal),
    TQ4_SCREEN(ScreenAdcValues),
};

#undef TQ4_SCREEN

const int SCREEN_NAME_COUNT = static_cast<int>(sizeof(SCREEN_NAMES) / sizeof(SCREEN_NAMES[0]));

// found starts true so that both "none" and a listed name report success; only falling through the
// loop clears it. Both "none" and an unknown name return nullptr, so callers must look at found to
// tell them apart.
ScreenHandler FindScreen(std::string_view name, bool* found) {
  *found = true;
  if (name == "none") return nullptr;
  for (int i = 0; i < SCREEN_NAME_COUNT; ++i) {
    if (name == SCREEN_NAMES[i].Name) return SCREEN_NAMES[i].Screen;
  }
  *found = false;
  return nullptr;
}

// The inverse lookup compares function pointers; nullptr is checked first so it reads "none"
// rather than "unknown".
const char* NameOfScreen(ScreenHandler screen) {
  if (screen == nullptr) return "none";
  for (int i = 0; i < SCREEN_NAME_COUNT; ++i) {
    if (SCREEN_NAMES[i].Screen == screen) return SCREEN_NAMES[i].Name;
  }
  return "unknown";
}
