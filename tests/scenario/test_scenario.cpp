// SPDX-License-Identifier: MIT
// The scenario runner: what it rejects before anything runs, how steps map to passes, and
// how a failed expectation is reported.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "scenario/Scenario.h"
#include "scenario/SessionRecorder.h"
#include "screens/Screens.h"
#include "support/CountingHooks.h"
#include "support/TempFolder.h"

namespace {

// Builds an all-unlit picture of 64 lines, each 114 '.' plus a newline, so one line spans 115
// characters and the whole frame 64 * 115 = 7360; the tests index into it with that stride and
// compare it with the LCD before any power-on.
std::string BlankFrame() {
  std::string frame;
  for (int y = 0; y < 64; ++y) frame += std::string(114, '.') + "\n";
  return frame;
}

// What ParseScenario gives back: its verdict, the scenario it filled, and every error it
// collected, each with a line number and a message the tests search for fragments of.
struct Parsed {
  bool sound;
  Scenario scenario;
  std::vector<ScenarioError> errors;
};

// Naming the scenario "test.scn" before parsing is what makes run messages start with
// "test.scn:<line>:", as the expected failure texts below show; baseDir is passed straight through
// to ParseScenario.
Parsed Parse(const std::string& text, const std::string& baseDir = "") {
  Parsed parsed;
  parsed.scenario.Name = "test.scn";
  parsed.sound = ParseScenario(text, baseDir, parsed.scenario, parsed.errors);
  return parsed;
}

// The outcome of a run plus everything RunScenario wrote to its stream, such as the lines of
// 'print' steps and the LCD pictures.
struct Played {
  ScenarioOutcome outcome;
  std::string printed;
};

// Parses, then always runs the scenario, even one that did not parse; a bad parse is only recorded
// as a non-fatal failure with its first error message.
Played Play(const std::string& text, const std::string& baseDir = "", const PlayOptions& options = {}) {
  Parsed parsed = Parse(text, baseDir);
  // EXPECT rather than ASSERT, because a googletest ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(parsed.sound) << (parsed.errors.empty() ? "" : parsed.errors[0].Message);
  std::ostringstream out;
  Played played;
  played.outcome = RunScenario(parsed.scenario, out, options);
  played.printed = out.str();
  return played;
}

// The hook counters are cleared around every test, so each HookCalls count checked below belongs
// to that test alone and can be compared with an exact number.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHookCounters(); }
  void TearDown() override { ResetHookCounters(); }
};

// ---------------------------------------------------------------------------------------
// Reading.

struct RejectedLine {
  // The rejected step text; 'message' is matched with find, so any unique substring of the error
  // is enough.
  const char* line;
  const char* message;  // a part of the message
};

// Each malformed step must give exactly one error on its own line; the ranges checked include
// slider values 0 to 4096 and waits from 1 to 1000000, with one past each end rejected.
TEST_F(ScenarioTest, RejectsMalformedStepsWithTheirLineNumber) {
  const RejectedLine cases[] = {
      {"presss 1G", "unknown step 'presss'"},
      {"slider x 100", "axis must be y or z"},
      {"slider y 4097", "0 to 4096"},
      {"slider y -1", "0 to 4096"},
      {"slider z 12ab", "0 to 4096"},
      {"slider y", "slider y|z <0..4096>"},
      {"preset Up", "unknown preset 'Up'"},
      {"key enter", "unknown key 'enter'"},
      {"key select cw", "key select|cw|ccw|f1|f2"},
      {"button up", "unknown button 'up'"},
      {"tick calibrate maybe", "on or off"},
      {"tick backlight on", "unknown check box"},
      {"wait 0", "from 1 to 1000000"},
      {"wait 1000001", "from 1 to 1000000"},
      {"wait", "wait <passes>"},
      {"wait 3.5", "from 1 to 1000000"},
      {"expect", "expect <field> <value>"},
      {"expect Bogus 1", "unknown field 'Bogus'"},
      {"expect GNow", "takes one value"},
      {"expect GNow ten", "whole number"},
      {"expect GNow 1 2", "takes one value"},
      {"expect screen ScreenNowhere", "unknown screen 'ScreenNowhere'"},
      {"expect screen", "one screen name"},
      {"expect GNow 5 within", "'within' takes the most passes to wait for the expectation, from 1 to 1000000"},
      {"expect GNow 5 within 0", "from 1 to 1000000, not '0'"},
      {"expect screen ScreenMain within 1000001", "from 1 to 1000000, not '1000001'"},
      {"expect text \"EXIT\" within soon", "from 1 to 1000000, not 'soon'"},
      {"expect within 5", "expect <field> <value>"},
      {"expect GNow within 5", "takes one value"},
      {"expect text \"EXIT\" within 5 tall", "expect text \"...\" [small|normal|tall|big]"},
      {"expect lcd missing-frame.txt", "cannot read the frame file"},
      {"expect lcd a b", "at most a file name"},
      {"print nothing", "unknown field 'nothing'"},
      {"keys", "keys <key> <key>"},
      {"keys select up", "unknown key 'up'"},
      {"play", "play <profile file>"},
      {"play missing.csv", "cannot read the profile 'missing.csv'"},
      {"snapshot", "snapshot <file.png>"},
      {"snapshot lcd.gif", "its name ends in .png"},
      {"snapshot .png", "its name ends in .png"},
      {"record", "record <file.gif> | record stop"},
      {"record run.png", "its name ends in .gif"},
      {"record stop", "without a recording started"},
      {"record a.gif b.gif", "record <file.gif> | record stop"},
  };
  for (const RejectedLine& c : cases) {
    // Comments and blank lines before the step still count as lines.
    const Parsed parsed = Parse("# a comment\n\nbutton on   # fine\n" + std::string(c.line) + "\nwait 1\n");
    EXPECT_FALSE(parsed.sound) << c.line;
    ASSERT_EQ(parsed.errors.size(), 1u) << c.line;
    EXPECT_EQ(parsed.errors[0].Line, 4) << c.line;
    EXPECT_NE(parsed.errors[0].Message.find(c.message), std::string::npos)
        << c.line << " gave: " << parsed.errors[0].Message;
  }
}

TEST_F(ScenarioTest, ReportsEveryBadLineAndRunsNothing) {
  const Parsed parsed = Parse("button on\nkey up\nwait 80\nexpect screen Nowhere\nexpect GNow 0\n");
  EXPECT_FALSE(parsed.sound);
  ASSERT_EQ(parsed.errors.size(), 2u);
  EXPECT_EQ(parsed.errors[0].Line, 2);
  EXPECT_EQ(parsed.errors[1].Line, 4);
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 0);
}

// Keywords, names and values pass in any letter case (SLIDER Y, Key F1, button ON,
// screenmainmenu). Each of the 19 lines is one step, TotalWait sums the waits (here only the
// 1000000 one), and PowerOns counts the single 'button on'.
TEST_F(ScenarioTest, AcceptsEveryStepInAnyCase) {
  const Parsed parsed = Parse(
      "SLIDER Y 0\nslider z 4096\npreset left\nKey F1\nbutton ON\nbutton calibrate1G\n"
      "button calibrate0g\ntick KeyFast on\ntick calibrate off\nwait 1000000\nexpect gnow -3\n"
      "expect Panel.Led 0x800000\nexpect CodeDigits[3] 9\nexpect screen screenmainmenu\n"
      "expect returnscreen none\nprint lcd\nprint screen\nprint GHistory[9]\nbutton off\n");
  EXPECT_TRUE(parsed.sound) << (parsed.errors.empty() ? "" : parsed.errors[0].Message);
  EXPECT_EQ(parsed.scenario.Steps.size(), 19u);
  EXPECT_EQ(parsed.scenario.TotalWait, 1000000u);
  EXPECT_EQ(parsed.scenario.PowerOns, 1);
}

// Each case gives exactly one error, about a snapshot before any power-on, a second recording
// opened before the first is stopped, or a stop with no recording open.
TEST_F(ScenarioTest, ChecksThePictureStepsInTheirOrder) {
  const RejectedLine cases[] = {
      // Before the first power-on the LCD shows no picture at all.
      {"snapshot early.png\nbutton on\n", "nothing is on the LCD before the first 'button on'"},
      {"record a.gif\nbutton on\nrecord b.gif\n", "the recording started on line 1 is still open"},
      {"record a.gif\nrecord stop\nrecord stop\n", "'record stop' without a recording"},
  };
  // The final line must parse: a recording opened before power-on, a snapshot after stopping it,
  // and a second recording left open at the end, with .PNG and .GIF accepted in upper case.
  for (const RejectedLine& c : cases) {
    const Parsed parsed = Parse(c.line);
    ASSERT_EQ(parsed.errors.size(), 1u) << c.line;
    EXPECT_NE(parsed.errors[0].Message.find(c.message), std::string::npos) << parsed.errors[0].Message;
  }
  // Recording from before the power-on, one recording after another, one left open.
  EXPECT_TRUE(Parse("record a.gif\nbutton on\nwait 80\nrecord stop\nsnapshot s.PNG\nrecord b.GIF\n").sound);
}

// A leading UTF-8 byte order mark is skipped, so the first line still reads as 'button on' and
// both steps are kept.
TEST_F(ScenarioTest, ReadsAFileSavedWithAByteOrderMark) {
  const Parsed parsed = Parse("\xEF\xBB\xBF" "button on\nwait 80\n");
  EXPECT_TRUE(parsed.sound) << (parsed.errors.empty() ? "" : parsed.errors[0].Message);
  EXPECT_EQ(parsed.scenario.Steps.size(), 2u);
}

// With three times as many ONs as the nesting allows, the 80-pass wait still ends on the main
// screen. The single OFF leaves nesting at 0 and the screen unchanged, and PowerOnFirst runs once
// per press.
TEST_F(ScenarioTest, PlaysMoreNestedOnsThanTheInstrumentNestsAndOneOffEndsThemAll) {
  // Past the deepest nesting an ON restarts the innermost splash in place; the steps after
  // each ON still run in the pumps of the splash it started.
  std::string text;
  for (int i = 0; i < 3 * MAX_NESTED_POWER_ONS; ++i) text += "button on\n";
  text += "wait 80\nexpect screen ScreenMain\nexpect PendingKey 0\nbutton off\nexpect screen ScreenMain\n";
  const Played played = Play(text);
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Expectations, 3);
  EXPECT_EQ(PowerOnNesting(), 0);
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 3 * MAX_NESTED_POWER_ONS) << "every ON restored the defaults";
}

// Twenty-one waits of 1000000 add up to 21000000, which is rejected with a single error for the
// whole scenario rather than one per line.
TEST_F(ScenarioTest, BoundsTheWholeScenariosWaiting) {
  std::string text;
  for (int i = 0; i < 21; ++i) text += "wait 1000000\n";
  const Parsed parsed = Parse(text);
  EXPECT_FALSE(parsed.sound);
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_NE(parsed.errors[0].Message.find("add up to 21000000"), std::string::npos);
  // An awaited expectation counts at its most.
  std::string awaited;
  // Nineteen million passes of plain waits plus two 'within 1000000' expectations give the same
  // 21000000, so an awaited expectation is counted at its full N even though it may hold sooner.
  for (int i = 0; i < 19; ++i) awaited += "wait 1000000\n";
  const Parsed twice = Parse(awaited + "expect GNow 0 within 1000000\nexpect GNow 0 within 1000000\n");
  ASSERT_EQ(twice.errors.size(), 1u);
  EXPECT_NE(twice.errors[0].Message.find("add up to 21000000"), std::string::npos);
}

TEST_F(ScenarioTest, ChecksInlineFramesLineByLine) {
  std::string frame = BlankFrame();
  frame[5 * 115 + 7] = 'x';  // frame line 6, column 8
  const Parsed bad = Parse("expect lcd\n" + frame);
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_EQ(bad.errors[0].Line, 7);
  EXPECT_NE(bad.errors[0].Message.find("column 8"), std::string::npos) << bad.errors[0].Message;

  const Parsed shortFrame = Parse("expect lcd\n" + BlankFrame().substr(0, 115 * 10));
  ASSERT_EQ(shortFrame.errors.size(), 1u);
  EXPECT_EQ(shortFrame.errors[0].Line, 1);
  EXPECT_NE(shortFrame.errors[0].Message.find("10 of its 64 lines"), std::string::npos);

  // The frame's '#' are pixels, not comments, and the step after it is read as a step.
  std::string lit = BlankFrame();
  lit[0] = '#';
  const Parsed sound = Parse("expect lcd\n" + lit + "wait 1\n");
  EXPECT_TRUE(sound.sound);
  ASSERT_EQ(sound.scenario.Steps.size(), 2u);
  EXPECT_EQ(sound.scenario.Steps[0].Frame, lit);
  EXPECT_EQ(sound.scenario.Steps[1].Line, 66);
}

TEST_F(ScenarioTest, ReadsFrameFilesBesideTheScenario) {
  const TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string& dir = folder.Path();
  {
    // Each stream is a temporary, so its file is written and closed by the end of its statement,
    // before LoadScenarioFile reads it.
    std::ofstream(dir + "/frame-good.txt") << BlankFrame();
    std::ofstream(dir + "/frame-bad.txt") << "#.#\n";
    std::ofstream(dir + "/flow.scn") << "expect lcd frame-good.txt\nexpect lcd frame-bad.txt\n";
  }
  Scenario scenario;
  std::vector<ScenarioError> errors;
  EXPECT_FALSE(LoadScenarioFile(dir + "/flow.scn", scenario, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Line, 2);
  EXPECT_NE(errors[0].Message.find("not a frame picture"), std::string::npos) << errors[0].Message;
  ASSERT_EQ(scenario.Steps.size(), 1u);
  EXPECT_EQ(scenario.Steps[0].Frame, BlankFrame());

  errors.clear();
  Scenario missing;
  EXPECT_FALSE(LoadScenarioFile(dir + "/no-such.scn", missing, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Line, 0);
}

// ---------------------------------------------------------------------------------------
// Playing.

TEST_F(ScenarioTest, StepsBeforeOnRunWhileOffAndOnReachesTheRunLoopAfterTheSplash) {
  // Steps before ON act at once while off. ON runs pump 1 itself; 'wait 79' reaches pump 80, still
  // the splash, and 'wait 1' makes pump 81 the first run-loop pass. The 11 counted are the eleven
  // expect lines.
  const Played played = Play(
      "slider y 1000\npreset 0G\nkey f1\ntick calibrate on\nexpect screen none\nexpect Panel.LabelY 2112\n"
      "button on\nexpect Panel.Pumps 1\nexpect PendingKey 0\nwait 79\nexpect Panel.Pumps 80\n"
      "expect Panel.Led 0xFF0000\nwait 1\nexpect Panel.Led 0x800000\nexpect AdcInputY 2112\n"
      "expect AdcInputZ 2087\nexpect CalibrateMode 1\nexpect screen ScreenMain\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Expectations, 11);
  // The run ends at pump 81 and this equals SPLASH_PASSES + 1, so the OFF pressed at the end adds
  // no pump; PowerOffRequested shows it was pressed.
  EXPECT_EQ(played.outcome.Pumps, SPLASH_PASSES + 1u) << "OFF is pressed after the last step";
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], 1);
  EXPECT_EQ(State.PowerOffRequested, 1);
}

TEST_F(ScenarioTest, AKeyIsHandledByTheNextPassAndASecondKeyInThePumpIsLost) {
  // 'key select' and 'key cw' land in the same pump. PendingKey is 1, the select; after one pass
  // it is 0, the menu is open, and Cursor 0 shows the cw was lost.
  const Played played = Play(
      "button on\nwait 80\nprint lcd\nkey select\nkey cw\nexpect PendingKey 1\nwait 1\n"
      "expect PendingKey 0\nexpect screen ScreenMainMenu\nexpect Cursor 0\nprint lcd\nwait 1\nprint lcd\n");
  ASSERT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  // Three pictures: the main display, the main display again (the pass that handled the key
  // still drew it), then the menu.
  std::vector<std::string> frames;
  std::istringstream in(played.printed);
  std::string line;
  // Each "LCD at pump" header starts a new picture and the lines after it are collected. A full
  // picture is 64 lines of 114 pixels plus a newline, hence 64 * 115.
  while (std::getline(in, line)) {
    if (line.find("LCD at pump") != std::string::npos) {
      frames.emplace_back();
    } else if (!frames.empty()) {
      frames.back() += line + "\n";
    }
  }
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].size(), 64u * 115u);
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_NE(frames[2], frames[1]);
}

TEST_F(ScenarioTest, KeysLetOnePassHandleEachKey) {
  // After 'wait 80' the scenario sits in pump 81; 'keys' with four keys gives each its own pass,
  // reaching pump 85 with the cursor moved three times, and 'keys f1' takes it back to 2.
  const Played played = Play(
      "tick calibrate on\nbutton on\nwait 80\nkeys select cw cw cw\nexpect Panel.Pumps 85\n"
      "expect screen ScreenMainMenu\nexpect Cursor 3\nkeys f1\nexpect Cursor 2\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
}

TEST_F(ScenarioTest, ANestedOnPlaysTheFollowingStepsAndOneOffEndsBoth) {
  // Pump 86 after 'wait 85', the menu in pump 87, and the nested ON runs its own pump 88; 80 more
  // passes reach 168 on the main screen. Both levels ran their defaults and entered the run loop,
  // and the final OFF ends both.
  const Played played = Play(
      "button on\nwait 85\nkey select\nwait 1\nexpect screen ScreenMainMenu\nbutton on\n"
      "expect Panel.Pumps 88\nwait 80\nexpect screen ScreenMain\nexpect Panel.Pumps 168\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Pumps, 168u);
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 2);
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], 2);
}

TEST_F(ScenarioTest, OffDuringTheSplashLetsTheSplashFinishButNotTheRunLoop) {
  // ON is pump 1, 'wait 10' reaches 11, and an OFF during the splash moves on to pump 12; 68 more
  // passes end the splash at 80 and no pass follows it.
  const Played played =
      Play("button on\nwait 10\nbutton off\nexpect Panel.Pumps 12\nwait 68\nexpect Panel.Pumps 80\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Pumps, 80u);
  EXPECT_EQ(HookCalls[HookId::RunLoopEnter], 1);
  // One backlight call in total: the OFF kept any run-loop pass from calling it again.
  EXPECT_EQ(HookCalls[HookId::BacklightOn], 1) << "no run-loop pass called the backlight hook";
}

TEST_F(ScenarioTest, OffThenOnAgainPlaysTheRestOfTheScenario) {
  // An OFF in the run loop takes no pump (still 81), and steps while off act at once. The second
  // ON restores the defaults again, and the two runs of 81 pumps give 2 * (SPLASH_PASSES + 1).
  const Played played = Play(
      "button on\nwait 80\nbutton off\nslider z 1648\nexpect AdcInputZ 1648\nexpect Panel.Pumps 81\n"
      "button on\nwait 80\nexpect GNow 10\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 2);
  EXPECT_EQ(played.outcome.Pumps, 2u * (SPLASH_PASSES + 1));
}

// Where the steps around an OFF in the splash land: after a first OFF in the next splash
// pump; after an OFF pressed again in a later splash pump, once the instrument is off (the
// splash over, no run-loop pass); inside "together", in the OFF's own pump.
TEST_F(ScenarioTest, StepsAroundAnOffInTheSplashLandWhereTheManualSays) {
  // Each case's name is put in a SCOPED_TRACE, so a failure says which timing broke.
  struct Timed {
    const char* name;
    const char* text;
  };
  const Timed cases[] = {
      {"OFF again in a later splash pump: the next steps run off",
       "button on\nwait 29\nbutton off\nexpect Panel.Pumps 31\nwait 9\nexpect Panel.Pumps 40\nbutton off\n"
       "expect Panel.Pumps 80\nexpect GNow 0\nexpect Panel.Led 0xFF0000\nexpect text \"kelvaneaero.co.uk\" small\n"
       "button on\nwait 80\nexpect Panel.Pumps 161\nexpect screen ScreenMain\n"},
      {"OFF again in the pump right after the first",
       "button on\nwait 10\nbutton off\nbutton off\nexpect Panel.Pumps 80\nexpect PowerOffRequested 1\n"},
      {"OFF and ON together: the ON nests in the OFF's pump and clears it",
       "button on\nwait 30\ntogether\nbutton off\nexpect Panel.Pumps 31\nbutton on\nend\n"
       "expect Panel.Pumps 32\nexpect PowerOffRequested 0\nwait 80\nexpect Panel.Pumps 112\n"
       "expect screen ScreenMain\nexpect Panel.Led 0x800000\n"},
      {"OFF and the knob together: the splash pass of the OFF takes the knob",
       "button on\nwait 10\ntogether\nbutton off\nkey select\nend\nexpect Panel.Pumps 11\nwait 1\n"
       "expect CalibrateMode 1\nwait 68\nexpect Panel.Pumps 80\n"},
      {"OFF three times together, then the splash's last pump",
       "button on\nwait 20\ntogether\nbutton off\nbutton off\nbutton off\nend\nexpect Panel.Pumps 21\n"
       "wait 59\nexpect Panel.Pumps 80\nbutton off\nexpect Panel.Pumps 80\n"},
      {"OFF again together, then clicks in later splash pumps",
       "button on\nwait 20\nbutton off\ntogether\nbutton off\nend\nexpect Panel.Pumps 22\nwait 10\n"
       "slider y 1000\nexpect Panel.Pumps 32\nwait 48\nexpect Panel.Pumps 80\nexpect AdcInputY 1000\n"},
      {"together while off and in the run loop: the steps of one pump",
       "together\nslider z 1648\nbutton off\nend\nbutton on\nwait 85\ntogether\nbutton off\nkey f1\nend\n"
       "expect Panel.Pumps 86\nexpect PendingKey 4\n"},
  };
  // Case one: OFF at pump 30 moves on to 31; a second OFF at 40 lets the splash run to 80 and
  // leaves it off, so the next ON starts at 81 and ends at 161. In 'together', ON shares the OFF's
  // pump 31, runs pump 32 and clears the OFF request.
  for (const Timed& c : cases) {
    SCOPED_TRACE(c.name);
    const Played played = Play(c.text);
    EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  }
}

// At the deepest nesting ON only restarts the innermost splash once the pump is over: the
// steps after it run in that pump, as clicks after it do at the window, and a knob pressed
// there is taken by the restarted splash's first pass.
TEST_F(ScenarioTest, AnOnAtTheDeepestNestingKeepsTheNextStepsInItsPump) {
  // Repeating MAX_NESTED_POWER_ONS ONs ends at pump 100. One more ON adds no pump of its own and
  // the knob shares that pump; the next pass is still not in calibrate mode, the one after is.
  // Five expect lines, five counted.
  const Played played = Play("repeat " + std::to_string(MAX_NESTED_POWER_ONS) +
                             "\nbutton on\nend\nexpect Panel.Pumps 100\nbutton on\nkey select\n"
                             "expect Panel.Pumps 100\nwait 1\nexpect CalibrateMode 0\nwait 1\nexpect CalibrateMode 1\n"
                             "expect text \"CALIBRATE\" small\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Expectations, 5);
}

// A session recorded at the window marks itself on its second line; without its closing
// line it was cut short, and is rejected rather than passed with nothing checked. Files
// without the mark (older recordings, hand-written scenarios) read as before.
TEST_F(ScenarioTest, ARecordingCutShortIsNamedSo) {
  const std::string opens = std::string("# Recorded with tq4sim\n") + RECORDING_OPENS + "\n";
  const struct {
    std::string text;
    const char* problem;  // nullptr: sound
  } cases[] = {
      {opens + "button on\nwait 80\nexpect GNow 0\n" + RECORDING_ENDS + "\n", nullptr},
      {opens + "button on\r\nwait 80\r\n" + RECORDING_ENDS + "\r\n\r\n\n", nullptr},
      {"# Recorded with tq4sim\nbutton on\nwait 80\n", nullptr},
      {opens + "button on\nwait 80\nexpect GNow 0\n", "it was cut short after line 5"},
      {opens + "button on\nwait 80\nexpect GN", "it was cut short after line 5"},
      {opens, "it was cut short after line 2"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.sound, c.problem == nullptr) << c.text;
    if (c.problem == nullptr) continue;
    ASSERT_EQ(parsed.errors.size(), 1u) << c.text;
    EXPECT_EQ(parsed.errors[0].Line, 0);
    EXPECT_NE(parsed.errors[0].Message.find("the recording ends without its final state"), std::string::npos);
    EXPECT_NE(parsed.errors[0].Message.find(c.problem), std::string::npos) << parsed.errors[0].Message;
  }
}

TEST_F(ScenarioTest, TogetherHoldsOnlyStepsOfOnePump) {
  // Inside 'together' only steps of a single pump are allowed: wait, keys, repeat and a nested
  // together are rejected, as are an unclosed block and 'together' with an argument.
  const RejectedLine cases[] = {
      {"together\nwait 1\nend", "'wait' lets passes go by, so it cannot be inside 'together' (line 3)"},
      {"together\nkeys f1\nend", "'keys' lets passes go by"},
      {"together\nrepeat 2\nend\nend", "'repeat' lets passes go by"},
      {"together\ntogether\nend", "'together' lets passes go by"},
      {"together\nbutton off", "the 'together' has no 'end'"},
      {"together 2\nend", "together ... end"},
  };
  for (const RejectedLine& c : cases) {
    // Only the first error is checked, since a broken block may give more than one.
    const Parsed parsed = Parse(std::string("button on\nwait 80\n") + c.line + "\n");
    EXPECT_FALSE(parsed.sound) << c.line;
    ASSERT_FALSE(parsed.errors.empty()) << c.line;
    EXPECT_NE(parsed.errors[0].Message.find(c.message), std::string::npos) << parsed.errors[0].Message;
  }
}

// A case meant to stop the run with an Error status, and the scenario line that should be blamed
// for it.
struct Misplayed {
  const char* text;
  int line;
  const char* message;
};

TEST_F(ScenarioTest, RejectsWaitingWhileTheInstrumentIsOff) {
  const Misplayed cases[] = {
      {"slider y 10\nwait 5\nbutton on\n", 2, "the instrument is off"},
      {"button on\nwait 80\nbutton off\nwait 1\nexpect GNow 0\n", 4, "the instrument is off"},
      {"button on\nwait 80\nbutton on\nwait 85\nbutton off\nwait 1\n", 6, "the instrument is off"},
      // The nested power-on ends while the outer one is still splashing: the wait goes on
      // in the outer splash, but not past its end.
      {"button on\nwait 5\nbutton on\nwait 80\nbutton off\nwait 200\n", 6, "switched off before this wait"},
      // An expectation is checked at once, but waiting for it needs passes.
      {"expect screen ScreenMain within 5\nbutton on\n", 1,
       "the expectation does not hold, and the instrument is off, so no pass can go by"},
      {"button on\nwait 5\nbutton off\nexpect GNow 99 within 200\n", 4,
       "switched off before this expectation's wait was over"},
  };
  for (const Misplayed& c : cases) {
    const Played played = Play(c.text);
    EXPECT_EQ(played.outcome.Status, ScenarioStatus::Error) << c.text;
    EXPECT_EQ(played.outcome.Line, c.line) << c.text;
    EXPECT_NE(played.outcome.Message.find(c.message), std::string::npos) << played.outcome.Message;
  }
}

// "expect ... within N": checked at once, then after each pass; it holds at the first pass
// where its expectation holds (the next steps run in that pass's pump), or fails after N
// passes with the state then, and the next steps run there.
TEST_F(ScenarioTest, AnAwaitedExpectationHoldsAtTheFirstPassWhereItHolds) {
  // The knob pressed in pump 81: the menu is current in pass 82 and drawn in pass 83.
  const std::string pressed = "slider z 1648\nbutton on\nwait 80\nkey select\n";
  const struct {
    const char* name;
    std::string text;
    ScenarioStatus status;
    int pump;             // where the step after it ran
    const char* message;  // the failure; empty when it held
  } cases[] = {
      {"already true", "button on\nwait 80\nexpect screen ScreenMain within 100\n", ScenarioStatus::Passed, 81, ""},
      {"while off, already true", "expect screen none within 5\nbutton on\n", ScenarioStatus::Passed, 1, ""},
      {"a screen after one pass", pressed + "expect screen ScreenMainMenu within 100\n", ScenarioStatus::Passed, 82,
       ""},
      {"a text after two passes", pressed + "expect text \"MAIN MENU\" within 2\n", ScenarioStatus::Passed, 83, ""},
      {"a text one pass short", pressed + "expect text \"MAIN MENU\" within 1\n", ScenarioStatus::Failed, 82,
       "test.scn:5: expect text \"MAIN MENU\" within 1: after waiting 1 pass: \"MAIN MENU\" is not on the LCD; "
       "the closest is "},
      {"no text", pressed + "expect no text \"+1.0\" big within 9\n", ScenarioStatus::Passed, 83, ""},
      {"not a screen", pressed + "expect screen not ScreenMain within 9\n", ScenarioStatus::Passed, 82, ""},
      {"a pixel count", pressed + "expect lcd region 21,0,72,8 lit > 100 within 9\n", ScenarioStatus::Passed, 83, ""},
      {"a field reached on the last pass", "button on\nexpect Panel.Pumps >= 30 within 29\n", ScenarioStatus::Passed,
       30, ""},
      {"a field one pass short", "button on\nexpect Panel.Pumps >= 30 within 28\n", ScenarioStatus::Failed, 29,
       "test.scn:2: expect Panel.Pumps >= 30 within 28: after waiting 28 passes: Panel.Pumps is 29, not >= 30 "
       "(pump 29)"},
      {"each run of a repeat", "button on\nrepeat 3\nexpect Panel.Pumps >= 10 within 9\nwait 1\nend\n",
       ScenarioStatus::Passed, 13, ""},
  };
  // The appended print shows where the following step ran. The space after the number keeps, say,
  // pump 8 from matching "Panel.Pumps 82 (pump 82)".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Played played = Play(c.text + "print Panel.Pumps\n");
    EXPECT_EQ(played.outcome.Status, c.status) << played.outcome.Message;
    EXPECT_NE(played.printed.find("Panel.Pumps " + std::to_string(c.pump) + " "), std::string::npos) << played.printed;
    if (c.status == ScenarioStatus::Passed) {
      EXPECT_GE(played.outcome.Expectations, 1);
    } else {
      // rfind(message, 0) == 0 tests that the message starts with the expected text. An
      // expectation that timed out counts as zero held.
      EXPECT_EQ(played.outcome.Message.rfind(c.message, 0), 0u) << played.outcome.Message;
      EXPECT_EQ(played.outcome.Expectations, 0);
    }
  }
}

TEST_F(ScenarioTest, TheFirstFailedExpectationStopsTheScenarioWithExpectedAndActual) {
  PlayOptions stopAtFirst;
  stopAtFirst.StopAtFirst = true;
  const Played played = Play(
      "button on\nwait 80\nexpect GNow 0\nexpect screen ScreenMainMenu\nprint GNow\nexpect GNow 5\n", "", stopAtFirst);
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Failed);
  EXPECT_EQ(played.outcome.Line, 4);
  EXPECT_EQ(played.outcome.Expectations, 1);
  EXPECT_NE(played.outcome.Message.find("test.scn:4: expect screen ScreenMainMenu"), std::string::npos)
      << played.outcome.Message;
  EXPECT_NE(played.outcome.Message.find("CurrentScreen is ScreenMain, not ScreenMainMenu"), std::string::npos)
      << played.outcome.Message;
  EXPECT_EQ(played.printed, "") << "nothing after the failure runs";
  EXPECT_EQ(played.outcome.Pumps, SPLASH_PASSES + 1u);

  // Default options still give a failure message with the field name, the actual value and the
  // expected one.
  const Played field = Play("button on\nwait 80\nexpect CycleLimitNeg -40\n");
  EXPECT_NE(field.outcome.Message.find("CycleLimitNeg is -50, not -40"), std::string::npos)
      << field.outcome.Message;
}

TEST_F(ScenarioTest, AFailedFrameShowsBothPicturesSideBySide) {
  // The blank inline frame cannot match the main display. The message lays the two pictures side
  // by side and marks a differing row with '>>': row 63 is blank on the expected side and lit on
  // the actual one.
  const Played played = Play("button on\nwait 80\nexpect lcd\n" + BlankFrame());
  ASSERT_EQ(played.outcome.Status, ScenarioStatus::Failed);
  EXPECT_EQ(played.outcome.Line, 3);
  const std::string& message = played.outcome.Message;
  EXPECT_NE(message.find("differs from the inline frame"), std::string::npos) << message;
  EXPECT_NE(message.find("expected | actual"), std::string::npos);
  // The main display's bottom row is lit by the bar; the blank picture's is not.
  EXPECT_NE(message.find(">> 63 " + std::string(114, '.') + " | "), std::string::npos) << message;
}

TEST_F(ScenarioTest, AFrameThatMatchesHolds) {
  // The LCD before any power-on has never been painted and reads as blank.
  const Played played = Play("expect lcd\n" + BlankFrame() + "button on\nexpect PendingKey 0\n");
  EXPECT_EQ(played.outcome.Status, ScenarioStatus::Passed) << played.outcome.Message;
  EXPECT_EQ(played.outcome.Expectations, 2);
}

TEST_F(ScenarioTest, ThePumpLimitEndsAScenarioThatWouldRunTooLong) {
  // A scenario built by hand that understates its waiting: the limit still ends it.
  Parsed parsed = Parse("button on\nwait 100000\nexpect GNow 0\n");
  parsed.scenario.TotalWait = 0;
  std::ostringstream out;
  const ScenarioOutcome outcome = RunScenario(parsed.scenario, out);
  EXPECT_EQ(outcome.Status, ScenarioStatus::Error);
  EXPECT_EQ(outcome.Line, 2);
  EXPECT_NE(outcome.Message.find("pump limit"), std::string::npos) << outcome.Message;
  EXPECT_LE(outcome.Pumps, 2u * SPLASH_PASSES + 16u);
}

TEST_F(ScenarioTest, PrintsFieldsAndScreens) {
  // Each print line names the file, the line, the field and its value, then the pump. 'print
  // screen' shows the current and the return screen, with 'none' for no screen.
  const Played played = Play("preset Down\nbutton on\nwait 80\nprint AdcInputZ\nprint screen\n");
  EXPECT_EQ(played.printed,
            "test.scn:4: AdcInputZ 2167 (pump 81)\n"
            "test.scn:5: CurrentScreen ScreenMain, ReturnScreen none (pump 81)\n");
}

}  // namespace
