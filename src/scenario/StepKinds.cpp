// SPDX-License-Identifier: MIT
// The table of the scenario language's steps, and steps spelled from it.
#include "scenario/StepKinds.h"

#include "instrument/Presets.h"
#include "scenario/StepFunctions.h"
#include "scenario/TextKit.h"
#include "screens/Keys.h"

namespace {

using enum StepVerb;

// clang-format off
constexpr StepVerbRow STEP_VERBS[] = {
    {Slider,   "slider",   "slider y|z <0..4096>",                                  true,  ReadSlider},
    {Preset,   "preset",   "preset 1G|0G|Left|Right|Down",                          true,  ReadPreset},
    {Key,      "key",      "key select|cw|ccw|f1|f2",                               true,  ReadKey},
    {Keys,     "keys",     "keys <key> <key> ... (a count after a key repeats it: cw*57)", false, ReadKeys},
    {Button,   "button",   "button on|off|calibrate1g|calibrate0g",                 true,  ReadButton},
    {Tick,     "tick",     "tick calibrate|keyfast on|off",                         true,  ReadTick},
    {Wait,     "wait",     "wait <passes>",                                         false, ReadWait},
    {Play,     "play",     "play <profile file> [clip] [rate <passes a second>]",   false, ReadPlay},
    {Expect,   "expect",   "expect <field> <value>, expect screen <name>, expect lcd [<file>], expect text \"...\"",
                                                                                    true,  ReadExpect},
    {Print,    "print",    "print lcd|screen|text|<field>",                         true,  ReadPrint},
    {Snapshot, "snapshot", "snapshot <file.png>",                                   true,  ReadSnapshot},
    {Record,   "record",   "record <file.gif> | record stop",                       true,  ReadRecord},
    {Repeat,   "repeat",   "repeat <count> ... end",                                false, ReadRepeat},
    {Together, "together", "together ... end (steps run in one pump)",              false, ReadTogether},
    {End,      "end",      "end (after the steps of a repeat or of a together)",    true,  ReadEnd},
};

// Kind, its step word and option, how its value is written, only reads, lets passes go by, play.
constexpr StepKindRow STEP_KINDS[] = {
    {StepKind::SliderY,            Slider,   "y",            StepValue::Number,        false, false, StepPlays::SliderY},
    {StepKind::SliderZ,            Slider,   "z",            StepValue::Number,        false, false, StepPlays::SliderZ},
    {StepKind::Preset,             Preset,   nullptr,        StepValue::PresetCaption, false, false, StepPlays::Preset},
    {StepKind::Key,                Key,      nullptr,        StepValue::KeyName,       false, false, StepPlays::Key},
    {StepKind::ButtonOn,           Button,   "on",           StepValue::None,          false, false, nullptr},
    {StepKind::ButtonOff,          Button,   "off",          StepValue::None,          false, false, StepPlays::ButtonOff},
    {StepKind::Calibrate1G,        Button,   "calibrate1g",  StepValue::None,          false, false, StepPlays::Calibrate1G},
    {StepKind::Calibrate0G,        Button,   "calibrate0g",  StepValue::None,          false, false, StepPlays::Calibrate0G},
    {StepKind::TickCalibrate,      Tick,     "calibrate",    StepValue::OnOff,         false, false, StepPlays::TickCalibrate},
    {StepKind::TickKeyFast,        Tick,     "keyfast",      StepValue::OnOff,         false, false, StepPlays::TickKeyFast},
    {StepKind::Wait,               Wait,     nullptr,        StepValue::Number,        false, true,  nullptr},
    {StepKind::ExpectField,        Expect,   nullptr,        StepValue::Written,       true,  false, StepPlays::ExpectField},
    {StepKind::ExpectScreen,       Expect,   "screen",       StepValue::Written,       true,  false, StepPlays::ExpectScreen},
    {StepKind::ExpectReturnScreen, Expect,   "returnscreen", StepValue::Written,       true,  false, StepPlays::ExpectScreen},
    {StepKind::ExpectLcd,          Expect,   "lcd",          StepValue::Written,       true,  false, StepPlays::ExpectLcd},
    {StepKind::PrintLcd,           Print,    "lcd",          StepValue::None,          true,  false, StepPlays::PrintLcd},
    {StepKind::PrintScreen,        Print,    "screen",       StepValue::None,          true,  false, StepPlays::PrintScreen},
    {StepKind::PrintField,         Print,    nullptr,        StepValue::Written,       true,  false, StepPlays::PrintField},
    {StepKind::Play,               Play,     nullptr,        StepValue::Written,       false, true,  nullptr},
    {StepKind::Snapshot,           Snapshot, nullptr,        StepValue::Written,       false, false, StepPlays::Snapshot},
    {StepKind::RecordStart,        Record,   nullptr,        StepValue::Written,       false, false, StepPlays::RecordStart},
    {StepKind::RecordStop,         Record,   "stop",         StepValue::None,          false, false, StepPlays::RecordStop},
    {StepKind::ExpectText,         Expect,   "text",         StepValue::Written,       true,  false, StepPlays::ExpectText},
    {StepKind::PrintText,          Print,    "text",         StepValue::None,          true,  false, StepPlays::PrintText},
    {StepKind::RepeatStart,        Repeat,   nullptr,        StepValue::Number,        false, false, StepPlays::RepeatStart},
    {StepKind::RepeatEnd,          End,      nullptr,        StepValue::None,          false, false, StepPlays::RepeatEnd},
};
// clang-format on

// Each table is indexed by its enum: a row out of place is a build error.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(STEP_VERBS); ++i) {
    if (static_cast<size_t>(STEP_VERBS[i].Verb) != i) return false;
  }
  for (size_t i = 0; i < std::size(STEP_KINDS); ++i) {
    if (static_cast<size_t>(STEP_KINDS[i].Kind) != i) return false;
  }
  return true;
}
static_assert(InOrder(), "the step tables follow the order of StepVerb and StepKind");
static_assert(std::size(STEP_VERBS) == static_cast<size_t>(End) + 1, "every step word has its row");
static_assert(std::size(STEP_KINDS) == static_cast<size_t>(StepKind::RepeatEnd) + 1, "every step kind has its row");

constexpr KeyStepName KEY_STEP_NAMES[] = {
    {"select", KEY_SELECT}, {"cw", KEY_CW}, {"ccw", KEY_CCW}, {"f1", KEY_F1}, {"f2", KEY_F2},
};

}  // namespace

std::span<const StepVerbRow> StepVerbs() { return STEP_VERBS; }

const StepVerbRow& StepVerbOf(StepVerb verb) { return STEP_VERBS[static_cast<size_t>(verb)]; }

const StepVerbRow* FindStepVerb(std::string_view word) {
  for (const StepVerbRow& row : STEP_VERBS) {
    if (SameWord(word, row.Word)) return &row;
  }
  return nullptr;
}

const StepKindRow& StepKindOf(StepKind kind) { return STEP_KINDS[static_cast<size_t>(kind)]; }

bool StepOnlyReads(StepKind kind) { return StepKindOf(kind).OnlyReads; }

bool StepLetsPassesGo(StepKind kind) { return StepKindOf(kind).LetsPassesGo; }

std::span<const KeyStepName> KeyStepNames() { return KEY_STEP_NAMES; }

const char* KeyStepWord(uint8_t key) {
  for (const KeyStepName& name : KEY_STEP_NAMES) {
    if (name.Code == key) return name.Name;
  }
  return nullptr;
}

std::string StepText(StepVerb verb) { return StepVerbOf(verb).Word; }

std::string StepText(StepKind kind, const std::string& written) {
  const StepKindRow& row = StepKindOf(kind);
  std::string text = StepVerbOf(row.Verb).Word;
  if (row.Option != nullptr) text += std::string(" ") + row.Option;
  return written.empty() ? text : text + " " + written;
}

std::string StepText(StepKind kind, int64_t value) {
  switch (StepKindOf(kind).Value) {
    case StepValue::None:
    case StepValue::Written:
      return StepText(kind, std::string());
    case StepValue::Number:
      return StepText(kind, std::to_string(value));
    case StepValue::OnOff:
      return StepText(kind, std::string(value != 0 ? "on" : "off"));
    case StepValue::KeyName: {
      const char* name = KeyStepWord(static_cast<uint8_t>(value));
      return StepText(kind, std::string(name != nullptr ? name : "?"));
    }
    case StepValue::PresetCaption:
      return StepText(kind, std::string(value >= 0 && value < ORIENTATION_PRESET_COUNT
                                            ? ORIENTATION_PRESETS[value].Caption
                                            : "?"));
  }
  return StepText(kind, std::string());
}
