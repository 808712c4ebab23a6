// SPDX-License-Identifier: MIT
// The table of steps: a step written from it reads back as the same step, each step word's
// form and the list of step words read exactly as before, the kinds the control socket
// answers at once, and the manual's list of steps against the table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/Scenario.h"
#include "scenario/StepKinds.h"
#include "screens/Keys.h"

namespace {

// Checks that the step table and the scenario parser agree. Each test builds scenario text, reads
// it through Parse into a Parsed record of the soundness flag, the scenario and its errors, then
// compares step kinds, values or the first error message. Texts rendered by StepText are parsed
// back, so the writing and the reading are tested together. StepOnlyReads is checked against
// parsed steps and against StepLetsPassesGo. The last test compares the step words of the manual's
// Steps section with the words StepVerbs lists.
struct Parsed {
  bool sound;
  Scenario scenario;
  std::vector<ScenarioError> errors;
};

// Gives the scenario a name before parsing and returns the flag ParseScenario reports, with every
// error it collected left in errors.
Parsed Parse(const std::string& text) {
  Parsed parsed;
  parsed.scenario.Name = "test.scn";
  parsed.sound = ParseScenario(text, "", parsed.scenario, parsed.errors);
  return parsed;
}

// The steps the recorder and the window write, as they must read back.
TEST(StepKinds, AStepWrittenFromTheTableReadsBackAsTheSameStep) {
  // Value means something different per kind: the slider position, the preset's index (0 writes
  // 1G, 1 writes 0G, 4 writes Down), the key code, 1 or 0 for a tick's on or off, the passes of a
  // wait; the buttons carry 0.
  const struct {
    StepKind kind;
    int64_t value;
    const char* text;
  } cases[] = {
      {StepKind::SliderY, 2048, "slider y 2048"},
      {StepKind::SliderZ, 4096, "slider z 4096"},
      {StepKind::SliderY, 0, "slider y 0"},
      {StepKind::Preset, 0, "preset 1G"},
      {StepKind::Preset, 1, "preset 0G"},
      {StepKind::Preset, 4, "preset Down"},
      {StepKind::Key, KEY_SELECT, "key select"},
      {StepKind::Key, KEY_CW, "key cw"},
      {StepKind::Key, KEY_CCW, "key ccw"},
      {StepKind::Key, KEY_F1, "key f1"},
      {StepKind::Key, KEY_F2, "key f2"},
      {StepKind::ButtonOn, 0, "button on"},
      {StepKind::ButtonOff, 0, "button off"},
      {StepKind::Calibrate1G, 0, "button calibrate1g"},
      {StepKind::Calibrate0G, 0, "button calibrate0g"},
      {StepKind::TickCalibrate, 1, "tick calibrate on"},
      {StepKind::TickCalibrate, 0, "tick calibrate off"},
      {StepKind::TickKeyFast, 1, "tick keyfast on"},
      {StepKind::TickKeyFast, 0, "tick keyfast off"},
      {StepKind::Wait, 80, "wait 80"},
  };
  // Each case is checked both ways: the rendered text must match the written form, and that same
  // rendered text, not the literal, must parse back to the kind and value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StepText(c.kind, c.value), c.text);
    const Parsed parsed = Parse(StepText(c.kind, c.value));
    ASSERT_TRUE(parsed.sound) << parsed.errors[0].Message;
    // A single step line must give exactly one step, so a round trip cannot hide an extra or
    // missing step.
    ASSERT_EQ(parsed.scenario.Steps.size(), 1u);
    EXPECT_EQ(parsed.scenario.Steps[0].Kind, c.kind);
    EXPECT_EQ(parsed.scenario.Steps[0].Value, c.value);
  }
}

TEST(StepKinds, ExpectationsAndTogetherWrittenFromTheTableReadBack) {
  EXPECT_EQ(StepText(StepKind::ExpectScreen, "ScreenMain"), "expect screen ScreenMain");
  EXPECT_EQ(StepText(StepKind::ExpectReturnScreen, "none"), "expect returnscreen none");
  EXPECT_EQ(StepText(StepKind::ExpectField, "Panel.Led 0x800000"), "expect Panel.Led 0x800000");
  EXPECT_EQ(StepText(StepKind::ExpectLcd), "expect lcd");
  // Six lines give four steps: the together and end lines open and close a group and add no step
  // of their own.
  const Parsed parsed = Parse(StepText(StepKind::ExpectScreen, "ScreenMain") + "\n" +
                              StepText(StepKind::ExpectReturnScreen, "none") + "\n" +
                              StepText(StepKind::ExpectField, "Panel.Led 0x800000") + "\n" +
                              StepText(StepVerb::Together) + "\n" + StepText(StepKind::ButtonOff) + "\n" +
                              StepText(StepVerb::End) + "\n");
  ASSERT_TRUE(parsed.sound) << parsed.errors[0].Message;
  ASSERT_EQ(parsed.scenario.Steps.size(), 4u);
  EXPECT_EQ(parsed.scenario.Steps[0].Kind, StepKind::ExpectScreen);
  EXPECT_EQ(parsed.scenario.Steps[1].Kind, StepKind::ExpectReturnScreen);
  EXPECT_EQ(parsed.scenario.Steps[2].Kind, StepKind::ExpectField);
  // The field's value is read from its hexadecimal form, so 0x800000 must arrive as that number,
  // not as text.
  EXPECT_EQ(parsed.scenario.Steps[2].Value, 0x800000);
  EXPECT_EQ(parsed.scenario.Steps[3].Kind, StepKind::ButtonOff);
  EXPECT_EQ(parsed.scenario.Steps[3].Value, 1);  // inside together: the next step in the same pump
}

// The messages built from the table, whole.
TEST(StepKinds, EachStepWordRefusesItsWrongFormWithItsOwnForm) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"SLIDER y", "'slider' takes the form: slider y|z <0..4096>"},
      {"preset", "'preset' takes the form: preset 1G|0G|Left|Right|Down"},
      {"key", "'key' takes the form: key select|cw|ccw|f1|f2"},
      {"keys", "'keys' takes the form: keys <key> <key> ... (a count after a key repeats it: cw*57)"},
      {"button", "'button' takes the form: button on|off|calibrate1g|calibrate0g"},
      {"tick keyfast", "'tick' takes the form: tick calibrate|keyfast on|off"},
      {"Wait", "'wait' takes the form: wait <passes>"},
      {"play", "'play' takes the form: play <profile file> [clip] [rate <passes a second>]"},
      {"play a.csv loud", "'loud' is not an option of play: play <profile file> [clip] [rate <passes a second>]"},
      {"expect",
       "'expect' takes the form: expect <field> <value>, expect screen <name>, expect lcd [<file>], expect text "
       "\"...\""},
      {"print", "'print' takes the form: print lcd|screen|text|<field>"},
      {"snapshot", "'snapshot' takes the form: snapshot <file.png>"},
      {"record a.gif b.gif", "'record' takes the form: record <file.gif> | record stop"},
      {"repeat", "'repeat' takes the form: repeat <count> ... end"},
      {"together now", "'together' takes the form: together ... end (steps run in one pump)"},
      {"end now", "'end' takes the form: end (after the steps of a repeat or of a together)"},
      {"presss 1G",
       "unknown step 'presss' (slider, preset, key, keys, button, tick, wait, play, expect, print, snapshot, "
       "record, repeat, together, end)"},
      {"together\nPlay a.csv\nend",
       "'play' lets passes go by, so it cannot be inside 'together' (line 1), whose steps run in one pump"},
      {"together\nexpect GNow 0 within 5\nend",
       "'expect ... within' lets passes go by, so it cannot be inside 'together' (line 1), whose steps run in one "
       "pump"},
  };
  // Only the first error is compared; the assertion before it guarantees there is one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed parsed = Parse(c.line);
    ASSERT_FALSE(parsed.errors.empty());
    EXPECT_EQ(parsed.errors[0].Message, c.message);
  }
}

// The control socket answers a batch at once when each of its steps only reads.
TEST(StepKinds, OnlyExpectationsAndPrintsOnlyRead) {
  // Adding "within" turns an expectation into one that waits, so the same expectation flips from
  // true to false.
  const struct {
    const char* line;
    bool onlyReads;
  } cases[] = {
      {"expect GNow 5", true},
      {"expect screen not ScreenMain", true},
      {"expect returnscreen none", true},
      {"expect lcd region 0,0,1,1 lit 0", true},
      {"expect no text \"EXIT\"", true},
      {"print lcd", true},
      {"print screen", true},
      {"print Panel.Led", true},
      {"print text", true},
      {"expect GNow 5 within 3", false},
      {"expect no text \"EXIT\" within 3", false},
      {"slider y 1", false},
      {"preset 1G", false},
      {"key cw", false},
      {"button on", false},
      {"button off", false},
      {"button calibrate0g", false},
      {"tick keyfast on", false},
      {"wait 1", false},
      {"record a.gif", false},
      {"record stop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // "record stop" needs a recording before it.
    const Parsed parsed = Parse(std::string(c.line) == "record stop" ? "record a.gif\nrecord stop" : c.line);
    ASSERT_TRUE(parsed.sound) << parsed.errors[0].Message;
    // The last step is taken so that the "record stop" case checks the stop step rather than the
    // recording that precedes it.
    const ScenarioStep& step = parsed.scenario.Steps.back();
    EXPECT_EQ(StepOnlyReads(step.Kind), c.onlyReads);
    // No kind may both only read and let passes go; a batch answered at once must never wait.
    EXPECT_FALSE(StepOnlyReads(step.Kind) && StepLetsPassesGo(step.Kind));
  }
}

// The manual's table of steps names every step word of the table, and no other.
TEST(StepKinds, TheManualListsEveryStepWordAndNoOther) {
  // The macro holds the path of the manual; the assertion prints it when the file cannot be
  // opened.
  std::ifstream in(TQ4_SCENARIO_MANUAL);
  ASSERT_TRUE(in) << TQ4_SCENARIO_MANUAL;
  std::stringstream text;
  text << in.rdbuf();
  const std::string manual = text.str();
  const size_t start = manual.find("\n## Steps\n");
  ASSERT_NE(start, std::string::npos);
  // Searching from start + 1 skips the Steps heading itself and finds the next heading; if none
  // follows, end is npos and substr takes the rest of the manual.
  const size_t end = manual.find("\n## ", start + 1);
  std::istringstream steps(manual.substr(start, end - start));
  // In each row of the table, the words that start its steps: "`slider y ...`, `slider z ...`",
  // "`repeat <n>` ... `end`".
  const std::regex stepStart("`([a-z]+)");
  std::set<std::string> named;
  std::string line;
  while (std::getline(steps, line)) {
    // Only table rows whose first cell opens with a backtick are read; the header, the separator
    // and prose lines are skipped.
    if (line.rfind("| `", 0) != 0) continue;
    // Cutting at the first " |" after the row's opening bar keeps only the first cell, so
    // backticked words in the description column are not taken as step words.
    const std::string first = line.substr(0, line.find(" |", 2));
    for (auto it = std::sregex_iterator(first.begin(), first.end(), stepStart); it != std::sregex_iterator(); ++it) {
      named.insert((*it)[1].str());
    }
  }
  std::set<std::string> words;
  // Both sides are sets, so order and repeats do not matter, but a word missing from either side,
  // or an extra one, fails the comparison.
  for (const StepVerbRow& row : StepVerbs()) words.insert(row.Word);
  EXPECT_EQ(named, words);
}

}  // namespace
