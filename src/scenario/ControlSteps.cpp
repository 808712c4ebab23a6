// SPDX-License-Identifier: MIT
// Reading the steps that work the window's controls (sliders, presets, keys, buttons, check
// boxes) and the wait between them.
#include <utility>

#include "instrument/Presets.h"
#include "scenario/StepFunctions.h"
#include "scenario/StepKinds.h"
#include "scenario/StepReader.h"
#include "scenario/TextKit.h"

namespace {

// The code of a key's step word, regardless of case; -1 for none.
int64_t KeyCode(const std::string& name) {
  // Every name is compared with no early exit, so if two names matched, the last one's code would
  // win.
  int64_t code = -1;
  for (const KeyStepName& key : KeyStepNames()) {
    if (SameWord(name, key.Name)) code = key.Code;
  }
  return code;
}

}  // namespace

bool ReadSlider(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 2)) return false;
  // Lower-cased so "Y" and "z" are accepted; the error still quotes the word as written.
  const std::string axis = Lower(w[1]);
  if (axis != "y" && axis != "z") {
    reader.Error(step.Line, "slider axis must be y or z, not '" + w[1] + "'");
    return false;
  }
  int64_t position = 0;
  // Both ends are allowed: 0 and 4096 pass, 4097 or a non-number is rejected.
  if (!ParseInteger(w[2], &position) || position < 0 || position > 4096) {
    reader.Error(step.Line, "slider position must be a whole number from 0 to 4096, not '" + w[2] + "'");
    return false;
  }
  step.Kind = axis == "y" ? StepKind::SliderY : StepKind::SliderZ;
  step.Value = position;
  return true;
}

bool ReadPreset(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  // Value becomes the index into ORIENTATION_PRESETS of the matching caption, compared regardless
  // of case; the last match wins.
  int found = -1;
  for (int i = 0; i < ORIENTATION_PRESET_COUNT; ++i) {
    if (SameWord(w[1], ORIENTATION_PRESETS[i].Caption)) found = i;
  }
  if (found < 0) {
    reader.Error(step.Line, "unknown preset '" + w[1] + "' (1G, 0G, Left, Right, Down)");
    return false;
  }
  step.Kind = StepKind::Preset;
  step.Value = found;
  return true;
}

bool ReadKey(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  const int64_t code = KeyCode(w[1]);
  if (code < 0) {
    reader.Error(step.Line, "unknown key '" + w[1] + "' (select, cw, ccw, f1, f2)");
    return false;
  }
  step.Kind = StepKind::Key;
  step.Value = code;
  return true;
}

// Each key pressed in turn, with one pass after each to handle it; "cw*57" is 57 of them,
// played as a repeat of the press and its pass.
bool ReadKeys(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  // "keys" alone names no key.
  if (w.size() == 1) {
    reader.WrongForm(step.Line);
    return false;
  }
  // Every word is checked before anything is pushed, so an unknown key or bad count anywhere
  // rejects the whole line with no steps added.
  std::vector<std::pair<int64_t, int64_t>> presses;  // key code, count
  for (size_t i = 1; i < w.size(); ++i) {
    const size_t star = w[i].find('*');
    // With no star, find gives npos and substr keeps the whole word; "cw*57" gives the name "cw"
    // and the count text "57".
    const std::string name = w[i].substr(0, star);
    const int64_t code = KeyCode(name);
    if (code < 0) {
      reader.Error(step.Line, "unknown key '" + name + "' (select, cw, ccw, f1, f2)");
      return false;
    }
    int64_t count = 1;
    if (star != std::string::npos && !reader.ReadCount(step.Line, w[i].substr(star + 1), &count)) return false;
    presses.emplace_back(code, count);
  }
  for (const auto& [code, count] : presses) {
    // Only a count above 1 is wrapped in a repeat: "select cw*3" gives Key select, Wait 1, then
    // RepeatStart 3 around Key cw and Wait 1, closed by CloseRepeat.
    if (count > 1) {
      ScenarioStep repeat = step;
      repeat.Kind = StepKind::RepeatStart;
      repeat.Value = count;
      reader.OpenRepeat(repeat, count);
    }
    ScenarioStep press = step;
    press.Kind = StepKind::Key;
    press.Value = code;
    reader.Push(press);
    ScenarioStep pass = step;
    pass.Kind = StepKind::Wait;
    pass.Value = 1;
    reader.Push(pass);
    // Each written press adds one pass to the reader's wait total.
    reader.AddWait(1);
    if (count > 1) reader.CloseRepeat(step);
  }
  // False even when every word was good: the result is the steps already pushed through
  // reader.Push, and step itself is never given a kind here.
  return false;
}

bool ReadButton(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  const std::string button = Lower(w[1]);
  if (button == "on") {
    step.Kind = StepKind::ButtonOn;
    reader.CountPowerOn();
    // Only "on" counts a power-on and marks the reader as powered.
    reader.PoweredOn = true;
  } else if (button == "off") {
    step.Kind = StepKind::ButtonOff;
    step.Value = reader.TogetherLine != 0 ? 1 : 0;  // 1: the next step runs in the same pump
  } else if (button == "calibrate1g") {
    step.Kind = StepKind::Calibrate1G;
  } else if (button == "calibrate0g") {
    step.Kind = StepKind::Calibrate0G;
  } else {
    reader.Error(step.Line, "unknown button '" + w[1] + "' (on, off, calibrate1g, calibrate0g)");
    return false;
  }
  return true;
}

bool ReadTick(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 2)) return false;
  const std::string box = Lower(w[1]);
  const std::string tick = Lower(w[2]);
  // Both words are lower-cased first, so "KeyFast ON" is accepted.
  if (box != "calibrate" && box != "keyfast") {
    reader.Error(step.Line, "unknown check box '" + w[1] + "' (calibrate, keyfast)");
    return false;
  }
  if (tick != "on" && tick != "off") {
    reader.Error(step.Line, "a tick is on or off, not '" + w[2] + "'");
    return false;
  }
  step.Kind = box == "calibrate" ? StepKind::TickCalibrate : StepKind::TickKeyFast;
  step.Value = tick == "on" ? 1 : 0;
  return true;
}

bool ReadWait(StepReader& reader, ScenarioStep& step, const StepWords& w) {
  if (!reader.Takes(w, step.Line, 1)) return false;
  int64_t passes = 0;
  // A wait of 0 passes, a negative one or one above SCENARIO_MAX_WAIT is rejected.
  if (!ParseInteger(w[1], &passes) || passes < 1 || passes > SCENARIO_MAX_WAIT) {
    reader.Error(step.Line, "wait takes a number of passes from 1 to " + std::to_string(SCENARIO_MAX_WAIT) +
                                ", not '" + w[1] + "'");
    return false;
  }
  step.Kind = StepKind::Wait;
  step.Value = passes;
  // passes is at least 1 here, so the cast to unsigned keeps its value.
  reader.AddWait(static_cast<uint64_t>(passes));
  return true;
}
