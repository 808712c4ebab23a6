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
    // verb, word, may stand inside "together", read, form
    {Slider,   "slider",   true,  ReadSlider,   "slider y|z <0..4096>"},
    {Preset,   "preset",   true,  ReadPreset,   "preset 1G|0G|Left|Right|Down"},
    {Key,      "key",      true,  ReadKey,      "key select|cw|ccw|f1|f2"},
    {Keys,     "keys",     false, ReadKeys,     "keys <key> <key> ... (a count after a key repeats it: cw*57)"},
    {Button,   "button",   true,  ReadButton,   "button on|off|calibrate1g|calibrate0g"},
    {Tick,     "tick",     true,  ReadTick,     "tick calibrate|keyfast on|off"},
    {Wait,     "wait",     false, ReadWait,     "wait <passes>"},
    {Play,     "play",     false, ReadPlay,     "play <profile file> [clip] [rate <passes a second>]"},
    {Expect,   "expect",   true,  ReadExpect,
     "expect <field> <value>, expect screen <name>, expect lcd [<file>], expect text \"...\""},
    {Print,    "print",    true,  ReadPrint,    "print lcd|screen|text|<field>"},
    {Snapshot, "snapshot", true,  ReadSnapshot, "snapshot <file.png>"},
    {Record,   "record",   true,  ReadRecord,   "record <file.gif> | record stop"},
    {Repeat,   "repeat",   false, ReadRepeat,   "repeat <count> ... end"},
    {Together, "together", false, ReadTogether, "together ... end (steps run in one pump)"},
    {End,      "end",      true,  ReadEnd,      "end (after the steps of a repeat or of a together)"},
};

// The kinds of step the reader makes, in the order of StepKind.
using K = StepKind;
using V = StepValue;
// Row i must hold StepKind i, which StepKindOf relies on. A null option means the value follows
// the verb directly ("preset 1G", "expect GNow 3"). ExpectScreen and ExpectReturnScreen share one
// play function; ButtonOn, Wait, Play and ExpectWithin have no play function in this table.
constexpr StepKindRow STEP_KINDS[] = {
    // kind, step word, option, value written, only reads, lets passes go by, play
    {K::SliderY,            Slider,   "y",            V::Number,        false, false, StepPlays::SliderY},
    {K::SliderZ,            Slider,   "z",            V::Number,        false, false, StepPlays::SliderZ},
    {K::Preset,             Preset,   nullptr,        V::PresetCaption, false, false, StepPlays::Preset},
    {K::Key,                Key,      nullptr,        V::KeyName,       false, false, StepPlays::Key},
    {K::ButtonOn,           Button,   "on",           V::None,          false, false, nullptr},
    {K::ButtonOff,          Button,   "off",          V::None,          false, false, StepPlays::ButtonOff},
    {K::Calibrate1G,        Button,   "calibrate1g",  V::None,          false, false, StepPlays::Calibrate1G},
    {K::Calibrate0G,        Button,   "calibrate0g",  V::None,          false, false, StepPlays::Calibrate0G},
    {K::TickCalibrate,      Tick,     "calibrate",    V::OnOff,         false, false, StepPlays::TickCalibrate},
    {K::TickKeyFast,        Tick,     "keyfast",      V::OnOff,         false, false, StepPlays::TickKeyFast},
    {K::Wait,               Wait,     nullptr,        V::Number,        false, true,  nullptr},
    {K::ExpectField,        Expect,   nullptr,        V::Written,       true,  false, StepPlays::ExpectField},
    {K::ExpectScreen,       Expect,   "screen",       V::Written,       true,  false, StepPlays::ExpectScreen},
    {K::ExpectReturnScreen, Expect,   "returnscreen", V::Written,       true,  false, StepPlays::ExpectScreen},
    {K::ExpectLcd,          Expect,   "lcd",          V::Written,       true,  false, StepPlays::ExpectLcd},
    {K::PrintLcd,           Print,    "lcd",          V::None,          true,  false, StepPlays::PrintLcd},
    {K::PrintScreen,        Print,    "screen",       V::None,          true,  false, StepPlays::PrintScreen},
    {K::PrintField,         Print,    nullptr,        V::Written,       true,  false, StepPlays::PrintField},
    {K::Play,               Play,     nullptr,        V::Written,       false, true,  nullptr},
    {K::Snapshot,           Snapshot, nullptr,        V::Written,       false, false, StepPlays::Snapshot},
    {K::RecordStart,        Record,   nullptr,        V::Written,       false, false, StepPlays::RecordStart},
    {K::RecordStop,         Record,   "stop",         V::None,          false, false, StepPlays::RecordStop},
    {K::ExpectText,         Expect,   "text",         V::Written,       true,  false, StepPlays::ExpectText},
    {K::PrintText,          Print,    "text",         V::None,          true,  false, StepPlays::PrintText},
    {K::RepeatStart,        Repeat,   nullptr,        V::Number,        false, false, StepPlays::RepeatStart},
    {K::RepeatEnd,          End,      nullptr,        V::None,          false, false, StepPlays::RepeatEnd},
    {K::ExpectWithin,       Expect,   nullptr,        V::Written,       false, true,  nullptr},
};
// clang-format on

// Each table is indexed by its enum: a row out of place is a build error.
constexpr bool InOrder() {
  // Checking that row i carries enumerator i lets StepVerbOf and StepKindOf index the arrays
  // directly instead of searching.
  for (size_t i = 0; i < std::size(STEP_VERBS); ++i) {
    if (static_cast<size_t>(STEP_VERBS[i].Verb) != i) return false;
  }
  for (size_t i = 0; i < std::size(STEP_KINDS); ++i) {
    if (static_cast<size_t>(STEP_KINDS[i].Kind) != i) return false;
  }
  return true;
}
// Evaluated at compile time, so a row moved or inserted out of order stops the build.
static_assert(InOrder(), "the step tables follow the order of StepVerb and StepKind");
// With InOrder proving row i holds value i, a row count of End + 1 means each verb from 0 to End
// has exactly one row.
static_assert(std::size(STEP_VERBS) == static_cast<size_t>(End) + 1, "every step word has its row");
static_assert(std::size(STEP_KINDS) == static_cast<size_t>(StepKind::ExpectWithin) + 1, "every step kind has its row");

// The key words scenarios use and the key codes they stand for; KeyStepWord searches this in
// reverse.
constexpr KeyStepName KEY_STEP_NAMES[] = {
    {"select", KEY_SELECT}, {"cw", KEY_CW}, {"ccw", KEY_CCW}, {"f1", KEY_F1}, {"f2", KEY_F2},
};

}  // namespace

std::span<const StepVerbRow> StepVerbs() { return STEP_VERBS; }

// Indexes without a range check; a verb value outside the enum would read past the table.
const StepVerbRow& StepVerbOf(StepVerb verb) { return STEP_VERBS[static_cast<size_t>(verb)]; }

// Returns the first row whose word SameWord accepts, or nullptr when no verb matches.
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

// Reverse lookup from a key code to its word; nullptr for a code not in the table, which StepText
// then writes as "?".
const char* KeyStepWord(uint8_t key) {
  for (const KeyStepName& name : KEY_STEP_NAMES) {
    if (name.Code == key) return name.Name;
  }
  return nullptr;
}

// Just the verb's word, for structure lines with no option or value, such as "together" and "end".
std::string StepText(StepVerb verb) { return StepVerbOf(verb).Word; }

// Joins verb, option and value with single spaces. For example, ExpectScreen with "ScreenMain"
// gives "expect screen ScreenMain"; an empty written adds nothing, so ButtonOff gives "button off"
// with no trailing space.
std::string StepText(StepKind kind, const std::string& written) {
  const StepKindRow& row = StepKindOf(kind);
  std::string text = StepVerbOf(row.Verb).Word;
  if (row.Option != nullptr) text += std::string(" ") + row.Option;
  return written.empty() ? text : text + " " + written;
}

// The row's value kind decides how the number is spelled: SliderY with 2048 gives "slider y 2048",
// and TickCalibrate with 1 gives "tick calibrate on".
std::string StepText(StepKind kind, int64_t value) {
  switch (StepKindOf(kind).Value) {
    // These kinds take no number, so value is ignored and only the verb and option are written.
    case StepValue::None:
    case StepValue::Written:
      return StepText(kind, std::string());
    case StepValue::Number:
      return StepText(kind, std::to_string(value));
    case StepValue::OnOff:
      return StepText(kind, std::string(value != 0 ? "on" : "off"));
    // A code with no key word still yields a line, written as "key ?".
    case StepValue::KeyName: {
      const char* name = KeyStepWord(static_cast<uint8_t>(value));
      return StepText(kind, std::string(name != nullptr ? name : "?"));
    }
    // An index outside 0 to ORIENTATION_PRESET_COUNT - 1 is written as "?" rather than read from
    // the preset table.
    case StepValue::PresetCaption:
      return StepText(kind, std::string(value >= 0 && value < ORIENTATION_PRESET_COUNT
                                            ? ORIENTATION_PRESETS[value].Caption
                                            : "?"));
  }
  // Reached only when Value holds something other than a listed enumerator; it then writes the
  // verb and option alone.
  return StepText(kind, std::string());
}
