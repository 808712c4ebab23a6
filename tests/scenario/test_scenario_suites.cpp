// SPDX-License-Identifier: MIT
// The scenario language's tools for whole suites: texts on the LCD, parts of the frame,
// every failure of a file, counted keys and repeats, ranges and negations, and help with
// names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "instrument/PowerOn.h"
#include "scenario/Scenario.h"
#include "support/CountingHooks.h"

namespace {

// Tests for the scenario language, run through two helpers: ReadText only parses a text, and
// PlayText parses it, plays it and captures what its print steps write. Parse tests check the
// sound flag, each error's line and a fragment of its message. Play tests check the outcome's
// status, its failures, its count of expectations and the printed text. Most tests loop over a
// table of cases, each put behind the same opening steps so the step under test sits on a known
// line. The fixture resets the hook counters before every test.
struct Read {
  Scenario scenario;
  std::vector<ScenarioError> errors;
  bool sound = false;
};

// The name is set before parsing, so messages and print headings that name the file begin with
// "suite.scn:", as in "suite.scn:11:" below.
Read ReadText(const std::string& text) {
  Read read;
  read.scenario.Name = "suite.scn";
  read.sound = ParseScenario(text, "", read.scenario, read.errors);
  return read;
}

struct Result {
  ScenarioOutcome outcome;
  std::string printed;
};

// A failed parse is reported with its first error but does not stop the run, because this is
// EXPECT and not ASSERT. stopAtFirst goes straight into PlayOptions, and everything the run writes
// to the stream ends up in printed.
Result PlayText(const std::string& text, bool stopAtFirst = false) {
  Read read = ReadText(text);
  EXPECT_TRUE(read.sound) << (read.errors.empty() ? "" : read.errors[0].Message);
  PlayOptions options;
  options.StopAtFirst = stopAtFirst;
  std::ostringstream out;
  Result result;
  result.outcome = RunScenario(read.scenario, out, options);
  result.printed = out.str();
  return result;
}

class SuiteTest : public ::testing::Test {
 protected:
  // Runs before every test, so hook counts left by an earlier test cannot carry into this one.
  void SetUp() override { ResetHookCounters(); }
};

TEST_F(SuiteTest, RejectsMalformedNewStepsWithTheirLine) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"expect text MENU", "expect text \"...\""},
      {"expect text \"MENU", "closing quote is missing"},
      {"expect text \"MENU\" huge", "[small|normal|tall|big]"},
      {"expect text \"MENU\" at 1", "'at' takes the text's position"},
      {"expect text \"MENU\" at 114,0", "'at' takes the text's position"},
      {"expect text \"MENU\" row 64", "'row' takes the text's top row"},
      {"expect text \"MENU\" at 0,0 row 0", "expect text \"...\""},
      {"expect text \"LUMI\xC3\x88RE\"", "without them: \"LUMIERE\""},
      {"expect text \"AB\" big", "only 0 to 9"},
      {"expect text \"12\" big inverse", "never inverse"},
      {"expect no text", "expect no text \"...\""},
      {"expect GNow 5..1", "is empty"},
      {"expect GNow 1..x", "two whole numbers"},
      {"expect GNow >> 3", "<low>..<high>"},
      {"expect GNow not", "whole number"},
      {"expect screen not", "one screen name"},
      {"expect screen ScreenMian", "did you mean ScreenMain?"},
      {"expect CyclePos 3", "did you mean CyclesPos?"},
      {"print Pannel.Led", "did you mean Panel.Led?"},
      {"expect Nosuch 1", "tq4-scenario --list fields shows them all"},
      {"expect lcd region 110,0,5,1", "not within the LCD"},
      {"expect lcd region 0,0,0,1", "not within the LCD"},
      {"expect lcd region 1,2,3", "expect lcd region X,Y,W,H"},
      {"keys cw*0", "from 1 to 1000000"},
      {"keys cw*1000001", "from 1 to 1000000"},
      {"keys up*2", "unknown key 'up'"},
      {"repeat", "repeat <count> ... end"},
      {"repeat 0", "from 1 to 1000000"},
      {"end", "'end' without a 'repeat'"},
      {"repeat 2", "has no 'end'"},
      {"expect lcd region 0,0,4,4 lit", "'expect lcd region 0,0,4,4 lit' takes a count"},
      {"expect lcd dark >= x", "whole number, not 'x'"},
      {"expect lcd region 0,0,4,4 lit 9..1", "is empty"},
  };
  for (const auto& c : cases) {
    const Read read = ReadText("button on\nwait 80\n# a comment\n" + std::string(c.line) + "\n");
    EXPECT_FALSE(read.sound) << c.line;
    ASSERT_EQ(read.errors.size(), 1u) << c.line;
    EXPECT_EQ(read.errors[0].Line, 4) << c.line;
    EXPECT_NE(read.errors[0].Message.find(c.message), std::string::npos)
        << c.line << " gave: " << read.errors[0].Message;
  }
}

TEST_F(SuiteTest, AHashInsideAQuotedTextIsNotAComment) {
  // The first # sits inside quotes and stays in the text, while the second starts a real comment.
  // Backslash-escaped quotes become plain quotes. Steps[0] is "button on", so Steps[1] and
  // Steps[2] are the two text steps.
  const Read read = ReadText("button on\nexpect text \"A # B\" # the comment\nexpect text \"SAY \\\"HI\\\"\"\n");
  ASSERT_TRUE(read.sound) << read.errors[0].Message;
  EXPECT_EQ(read.scenario.Steps[1].Text.Text, "A # B");
  EXPECT_EQ(read.scenario.Steps[2].Text.Text, "SAY \"HI\"");
}

TEST_F(SuiteTest, RepeatsAreBoundedLikeWaits) {
  // Waits multiply by their repeats; so do the steps played.
  const Read waits = ReadText("button on\nrepeat 1000\nrepeat 1000\nwait 21\nend\nend\n");
  EXPECT_FALSE(waits.sound);
  // The nested repeats multiply the wait: 1000 × 1000 × 21 = 21000000 passes, over the 20000000
  // limit.
  EXPECT_NE(waits.errors.back().Message.find("21000000 passes, more than 20000000"), std::string::npos);
  // Here the product is of steps played, not waits: 1000000 × 1000 = 1000000000 expect steps, over
  // 20000000.
  const Read steps = ReadText("button on\nrepeat 1000000\nrepeat 1000\nexpect GNow 0\nend\nend\n");
  EXPECT_FALSE(steps.sound);
  EXPECT_NE(steps.errors.back().Message.find("more than 20000000 steps"), std::string::npos);
  // A repeated power-on counts its splash.
  const Read ons = ReadText("repeat 3\nbutton on\nwait 5\nbutton off\nend\n");
  ASSERT_TRUE(ons.sound);
  // Each of the 3 rounds adds the splash passes plus its own wait 5.
  EXPECT_EQ(ons.scenario.TotalWait, 3u * (SPLASH_PASSES + 5));
  EXPECT_EQ(ons.scenario.PowerOns, 3);
  // A recording must open and close inside the same repeat.
  const Read recording = ReadText("button on\nrepeat 2\nrecord a.gif\nend\nrecord stop\n");
  EXPECT_FALSE(recording.sound);
}

TEST_F(SuiteTest, CountedKeysAndRepeatsPlayAsTheStepsWrittenOut) {
  // Each key here is followed by wait 1, which should match the single pass that each key of a
  // keys step takes.
  const Result written = PlayText(
      "button on\nwait 80\nkey select\nwait 1\nkey cw\nwait 1\nkey cw\nwait 1\nkey cw\nwait 1\n"
      "key ccw\nwait 1\nkey cw\nwait 1\nkey ccw\nwait 1\nkey cw\nwait 1\nkey ccw\nwait 1\nprint Cursor\nprint Panel.Pumps\n");
  // Inside the inner repeat, key cw alone adds no pass, so the wait 1 after it supplies the second
  // pass of each round.
  const Result counted = PlayText("button on\nwait 80\nkeys select cw*3\nrepeat 2\n  keys ccw\n  repeat 1\n    key cw\n"
                                  "    wait 1\n  end\nend\nkeys ccw\nprint Cursor\nprint Panel.Pumps\n");
  EXPECT_EQ(counted.outcome.Status, ScenarioStatus::Passed) << counted.outcome.Message;
  const auto values = [](const std::string& printed) {
    std::string kept;
    std::istringstream lines(printed);
    // Only the text after ": " is kept. The two files put their print steps on different lines, so
    // the prefixes differ while the values must agree.
    for (std::string line; std::getline(lines, line);) kept += line.substr(line.find(": ") + 2) + "\n";
    return kept;
  };
  // 80 + 1 + 3 + 2 x (1 + 1) + 1 passes after the first pump, the same cursor.
  EXPECT_EQ(values(counted.printed), values(written.printed));
  // 89 passes after the first pump put that pump at 90.
  EXPECT_NE(counted.printed.find("Panel.Pumps 90"), std::string::npos) << counted.printed;
}

TEST_F(SuiteTest, RangesInequalitiesAndNegationsHoldAndFailAsWritten) {
  const struct {
    const char* step;
    bool holds;
    const char* message;  // when it fails
  } cases[] = {
      {"expect GNow 9..11", true, ""},
      {"expect GNow 10..10", true, ""},
      {"expect GNow 11..20", false, "GNow is 10, not within 11..20"},
      {"expect GNow >= 10", true, ""},
      {"expect GNow >10", false, "GNow is 10, not > 10"},
      {"expect GNow < 11", true, ""},
      {"expect GNow <= 9", false, "GNow is 10, not <= 9"},
      {"expect GNow != 10", false, "GNow is 10, not other than 10"},
      {"expect GNow not 3", true, ""},
      {"expect GNow = 10", true, ""},
      {"expect Panel.Led 0x800000", true, ""},
      {"expect Panel.Led not 0x800000", false, "Panel.Led is 0x800000, not other than 0x800000"},
      {"expect screen not ScreenMainMenu", true, ""},
      {"expect screen not ScreenMain", false, "CurrentScreen is ScreenMain, which it should not be"},
      {"expect returnscreen not none", false, "ReturnScreen is none, which it should not be"},
  };
  for (const auto& c : cases) {
    // With the slider at 1648 and wait 90, GNow is 10, as the failure messages show. Each step
    // either passes or fails with the listed fragment.
    const Result result = PlayText("slider z 1648\nbutton on\nwait 90\n" + std::string(c.step) + "\n");
    EXPECT_EQ(result.outcome.Status == ScenarioStatus::Passed, c.holds) << c.step << ": " << result.outcome.Message;
    if (!c.holds) {
      EXPECT_NE(result.outcome.Message.find(c.message), std::string::npos) << c.step << ": " << result.outcome.Message;
    }
  }
}

TEST_F(SuiteTest, EveryFailureIsKeptAndTheFirstIsAsBefore) {
  const std::string text =
      "button on\nwait 80\nexpect GNow 7\nexpect screen ScreenMain\nexpect text \"NOWHERE\"\nkey select\nwait 1\n"
      "expect screen ScreenMainMenu\nexpect Cursor 3\nprint screen\n";
  const Result all = PlayText(text);
  const Result first = PlayText(text, true);
  EXPECT_EQ(all.outcome.Status, ScenarioStatus::Failed);
  ASSERT_EQ(all.outcome.Failures.size(), 3u);
  EXPECT_EQ(all.outcome.Failures[0].Line, 3);
  EXPECT_EQ(all.outcome.Failures[1].Line, 5);
  EXPECT_EQ(all.outcome.Failures[2].Line, 9);
  EXPECT_EQ(all.outcome.Expectations, 2);
  // Shows that play went on past the failures to the final print.
  EXPECT_NE(all.printed.find("CurrentScreen ScreenMainMenu"), std::string::npos) << "the file went on";
  // With --stop-at-first: the same first failure, and nothing after it.
  ASSERT_EQ(first.outcome.Failures.size(), 1u);
  EXPECT_EQ(first.outcome.Message, all.outcome.Message);
  EXPECT_EQ(first.outcome.Line, all.outcome.Line);
  EXPECT_EQ(first.outcome.Expected, all.outcome.Expected);
  // The print comes after the first failure, so a run that stops at it prints nothing.
  EXPECT_EQ(first.printed, "");
  // A step that cannot be played still stops the file, after the failures before it.
  const Result stopped = PlayText("button on\nwait 80\nexpect GNow 7\nbutton off\nwait 1\nexpect GNow 8\n");
  EXPECT_EQ(stopped.outcome.Status, ScenarioStatus::Error);
  EXPECT_EQ(stopped.outcome.Line, 5);
  EXPECT_EQ(stopped.outcome.Failures.size(), 1u);
}

TEST_F(SuiteTest, TextsOnTheLcdAreCheckedAndListed) {
  const Result result = PlayText(
      "slider z 1648\nbutton on\nwait 81\nexpect text \"+1.0\" big at 35,17\nexpect no text \"MAIN MENU\"\n"
      "key select\nwait 2\nexpect text \"MAIN MENU\" normal plain row 0\nexpect text \"EXIT\" tall\n"
      "expect no text \"EXIT\" inverse\nprint text\nexpect text \"EXIT\" normal\n");
  ASSERT_EQ(result.outcome.Failures.size(), 1u) << result.outcome.Message;
  EXPECT_EQ(result.outcome.Line, 12);
  // The closest place in the font asked for, and where the text is drawn in another.
  EXPECT_NE(result.outcome.Message.find("\"EXIT\" is not where the step looks; the closest there is \"EXIT\" normal "
                                        "plain at 57,19, where 42 pixels differ; it is drawn as \"EXIT\" tall plain at "
                                        "57,18"),
            std::string::npos)
      << result.outcome.Message;
  // Expected repeats the failing step as written, without "expect".
  EXPECT_EQ(result.outcome.Expected, "text \"EXIT\" normal");
  EXPECT_NE(result.outcome.Actual.find("texts on the LCD:\n  \"MAIN MENU\" normal plain at 21,0\n"), std::string::npos)
      << result.outcome.Actual;
  // print text lists each text with its size, style and position, one text per line.
  EXPECT_EQ(result.printed,
            "suite.scn:11: text on the LCD at pump 84\n"
            "  \"MAIN MENU\" normal plain at 21,0\n"
            "  \"EXIT\" tall plain at 57,18\n"
            "  \"MENU\" tall plain at 57,36\n");
}

TEST_F(SuiteTest, RegionsAndDontCarePixelsCompareOnlyWhatMatters) {
  // The main menu's title bar: "MAIN MENU" at 21,0 with the title lines at row 4.
  std::string anything;
  // A full 114 × 64 frame of '?' leaves every pixel out of the comparison, so expect lcd passes
  // whatever is shown.
  for (int y = 0; y < 64; ++y) anything += std::string(114, '?') + "\n";
  const std::string corner = "expect lcd region 0,3,4,3\n....\n####\n....\n";
  const std::string wrong = "expect lcd region 0,3,4,3\n....\n#.##\n??..\n";
  const Result result =
      PlayText("button on\nwait 80\nkey select\nwait 2\nexpect lcd\n" + anything + corner + wrong);
  ASSERT_EQ(result.outcome.Failures.size(), 1u) << result.outcome.Message;
  EXPECT_EQ(result.outcome.Expectations, 2);
  const std::string& message = result.outcome.Message;
  EXPECT_NE(message.find(":74: expect lcd region 0,3,4,3: the LCD's region 0,3,4,3 differs from the inline frame "
                         "(rows marked >>): 1 pixel differs, the first at 1,4 (lit, expected unlit)"),
            std::string::npos)
      << message;
  // The left column is the step's row and the right is the LCD's. Row 4 is marked because the LCD
  // has 1,4 lit where the step wants it unlit.
  EXPECT_NE(message.find("    3 ....     | ....\n>>  4 #.##     | ####\n    5 ??..     | ....\n"), std::string::npos)
      << message;
}

// "Something is lit here" as a count of lit or dark pixels with a comparison, and a tall
// picture with repeated rows written once with a count.
TEST_F(SuiteTest, RegionsCountLitPixelsAndPicturesRepeatRows) {
  // The main display: the scale's left line is column 23, rows 0 to 63, and the big "+1.0"
  // lies in 35,17 to 100,48; the top-left corner 0,0,10,8 is blank.
  const struct {
    // Without a picture, a region step compares its lit or dark count. The 10 × 8 corner has 80
    // pixels, so dark 80 means all of them are dark, and lit 64 fills the one-column line.
    const char* step;
    bool holds;
    const char* message;  // of a failure
  } cases[] = {
      {"expect lcd region 35,17,66,32 lit >= 1", true, ""},
      {"expect lcd region 0,0,10,8 lit 0", true, ""},
      {"expect lcd region 0,0,10,8 dark 80", true, ""},
      {"expect lcd region 23,0,1,64 lit 64", true, ""},
      {"expect lcd lit 100..3000", true, ""},
      {"expect lcd region 0,0,10,8 lit >= 1", false,
       "the LCD's region 0,0,10,8 has 0 lit pixels, not >= 1\n..........\n"},
      {"expect lcd region 23,0,1,64 dark not 0", false, "the LCD's region 23,0,1,64 has 0 dark pixels, not other than 0"},
      {"expect lcd region 22,11,3,6\n.#.*6", true, ""},
      {"expect lcd region 22,0,3,64\n.## *4\n.#. *6\n.## *1\n.#. * 53", false,
       "the LCD's region 22,0,3,64 differs from the inline frame"},
  };
  for (const auto& c : cases) {
    // The same opening as the GNow table, with wait 81, so the big "+1.0" is on the screen.
    const Result result = PlayText("slider z 1648\nbutton on\nwait 81\n" + std::string(c.step) + "\n");
    EXPECT_EQ(result.outcome.Status, c.holds ? ScenarioStatus::Passed : ScenarioStatus::Failed)
        << c.step << ": " << result.outcome.Message;
    if (!c.holds) {
      // A failed count check also prints the region, one row of '.' per row, as in the first
      // failing case.
      EXPECT_NE(result.outcome.Message.find(c.message), std::string::npos) << result.outcome.Message;
    }
  }
  // A repeated row needs a count that fits the picture, inline and in a file alike.
  const struct {
    const char* picture;
    const char* message;
  } malformed[] = {
      {"....*0\n....\n", "line 5: a picture row repeats as '<row> *N' with N a whole number from 1, not '*0'"},
      {".... *3\n", "line 5: the row repeated 3 times goes beyond the picture: 2 rows are left"},
      {"....*x\n....\n", "line 5: a picture row repeats as '<row> *N' with N a whole number from 1, not '*x'"},
      {"...*2\n", "line 5: a frame line has 4 characters, this one 3"},
  };
  for (const auto& c : malformed) {
    const Read read = ReadText("button on\nwait 80\nprint text\nexpect lcd region 0,0,4,2\n" + std::string(c.picture));
    EXPECT_FALSE(read.sound) << c.picture;
    ASSERT_FALSE(read.errors.empty()) << c.picture;
    const std::string first = "line " + std::to_string(read.errors[0].Line) + ": " + read.errors[0].Message;
    // Position 0 means the first error, written as "line N: message", must begin with the whole
    // expected text.
    EXPECT_EQ(first.find(c.message), 0u) << c.picture << " gave: " << first;
  }
}

TEST_F(SuiteTest, PrintShowsColoursInHexAsExpectTakesThem) {
  // wait 80 after power-on puts the prints at pump 81.
  const Result result = PlayText("button on\nwait 80\nprint Panel.Led\nprint GNow\nexpect Panel.Led 0x800000\n");
  EXPECT_EQ(result.outcome.Status, ScenarioStatus::Passed) << result.outcome.Message;
  // The colour is printed in hex, the same form that expect Panel.Led accepts, while GNow stays
  // decimal.
  EXPECT_NE(result.printed.find("Panel.Led 0x800000 (pump 81)"), std::string::npos) << result.printed;
  EXPECT_NE(result.printed.find("GNow 0 (pump 81)"), std::string::npos) << result.printed;
}

}  // namespace
