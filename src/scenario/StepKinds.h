// SPDX-License-Identifier: MIT
// The steps of the scenario language in one table: each step word with its form, whether it
// may stand inside "together" and how it is read; each kind of step the reader makes with how
// it is written, whether it only reads or lets passes go by, and how it is played. A new step
// is a row here and a read and a play function (StepFunctions.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Scenario.h"

class StepReader;
class StepPlayer;

// The words a step line starts with, in the order "unknown step" lists them.
enum class StepVerb {
  Slider, Preset, Key, Keys, Button, Tick, Wait, Play, Expect, Print, Snapshot, Record, Repeat, Together, End
};

// Reads a line's words (w[0] its step word) into step, reporting problems to the reader.
// True when step is the line's step, to be added; false when the line was refused, or when
// it added its steps itself (keys, repeat) or is structure only (together, end).
using ReadStepFunction = bool (*)(StepReader& reader, ScenarioStep& step, const std::vector<std::string>& w);
// Plays one step in the player's current place (in a pump, or with the instrument off).
using PlayStepFunction = void (*)(StepPlayer& player, const ScenarioStep& step);

struct StepVerbRow {
  StepVerb Verb;
  const char* Word;         // lower case; matched regardless of case
  bool InTogether;          // may stand between "together" and its "end"
  ReadStepFunction Read;
  const char* Form;         // what "'<word>' takes the form: ..." gives
};

// How a step's value is written after its words.
enum class StepValue {
  None,           // "button on"
  Number,         // "slider y 2048", "wait 80"
  OnOff,          // "tick keyfast on": 1 on, 0 off
  KeyName,        // "key cw": the key code's name
  PresetCaption,  // "preset Left": the preset's index
  Written,        // as the step's own words give it (a field, a screen, a file, a picture)
};

struct StepKindRow {
  StepKind Kind;
  StepVerb Verb;
  const char* Option;       // the word after the step word that picks this kind, or nullptr
  StepValue Value;
  bool OnlyReads;           // looks and changes nothing: the control socket answers it between two passes
  bool LetsPassesGo;        // needs the instrument on: passes go by before the next step
  PlayStepFunction Play;    // nullptr: the player's pump loop plays it (it moves where the next steps run)
};

std::span<const StepVerbRow> StepVerbs();
const StepVerbRow& StepVerbOf(StepVerb verb);
// The row of a step word, regardless of case; nullptr for a word that starts no step.
const StepVerbRow* FindStepVerb(std::string_view word);
const StepKindRow& StepKindOf(StepKind kind);

bool StepOnlyReads(StepKind kind);
bool StepLetsPassesGo(StepKind kind);

// "select, cw, ccw, f1, f2": the step words of the keys, in that order.
struct KeyStepName {
  const char* Name;
  uint8_t Code;
};
std::span<const KeyStepName> KeyStepNames();
// A key's word in steps ("cw"); nullptr for a code that has none.
const char* KeyStepWord(uint8_t key);

// A step as a scenario writes it: StepText(StepKind::SliderY, 2048) is "slider y 2048",
// StepText(StepKind::Key, KEY_CW) "key cw", StepText(StepKind::ButtonOff) "button off".
std::string StepText(StepKind kind, int64_t value = 0);
// The step's words followed by what it is given: StepText(StepKind::ExpectScreen,
// "ScreenMain") is "expect screen ScreenMain".
std::string StepText(StepKind kind, const std::string& written);
// A step word alone ("together", "end").
std::string StepText(StepVerb verb);
