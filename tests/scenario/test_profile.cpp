// SPDX-License-Identifier: MIT
// G profiles: the reader's forms and every kind of broken row, the rejection of a scenario
// whose profile is broken, and how the rows are played pass by pass.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "instrument/InstrumentState.h"
#include "scenario/Profile.h"
#include "scenario/Scenario.h"
#include "support/CountingHooks.h"
#include "support/TempFolder.h"

namespace {

struct ReadBack {
  std::vector<std::pair<int32_t, int32_t>> rows;
  bool failed;
  uint64_t line;
  std::string problem;
};

ReadBack ReadProfileText(const std::string& text, ProfileOptions options = {}) {
  std::istringstream in(text);
  ProfileReader reader(in, options);
  ReadBack back;
  ProfileRow row{};
  while (reader.Next(&row)) back.rows.emplace_back(row.Y, row.Z);
  back.failed = reader.Failed();
  back.line = reader.Line();
  back.problem = reader.Problem();
  return back;
}

using Rows = std::vector<std::pair<int32_t, int32_t>>;

TEST(ProfileReader, ReadsCountsAndGInEveryForm) {
  struct Case {
    const char* name;
    const char* text;
    Rows rows;
  };
  const Case cases[] = {
      {"counts, header", "y,z\n1,2\n4096,0\n", {{1, 2}, {4096, 0}}},
      {"counts, no header, no final newline", "1,2\n3,4", {{1, 2}, {3, 4}}},
      {"header in any case, spaces anywhere", " Y , Z \n 0 ,\t4096 \n", {{0, 4096}}},
      {"comments, blank lines, CRLF", "# recorded 2026\n\ny,z # header\r\n12,13 # first\r\n\r\n+14,-0\r\n",
       {{12, 13}, {14, 0}}},
      {"g column: Z = 2048 - 400 g", "g\n1.0\n-1\n+.5\n5.\n", {{2048, 1648}, {2048, 2448}, {2048, 1848}, {2048, 48}}},
      {"g at its limits", "G\n5.12\n-5.12\n", {{2048, 0}, {2048, 4096}}},
      {"g rounds to the nearest count, halves away from zero g", "g\n0.0026\n0.00125\n-0.00125\n",
       {{2048, 2047}, {2048, 2047}, {2048, 2049}}},
      {"a spreadsheet's byte order mark", "\xEF\xBB\xBFy,z\n7,8\n", {{7, 8}}},
      {"comments only", "# nothing\n\n", {}},
      {"header only", "y,z\n", {}},
  };
  for (const Case& c : cases) {
    const ReadBack back = ReadProfileText(c.text);
    EXPECT_FALSE(back.failed) << c.name << ": " << back.problem;
    EXPECT_EQ(back.rows, c.rows) << c.name;
  }
}

TEST(ProfileReader, StopsAtTheFirstBrokenRowWithItsLine) {
  struct Case {
    std::string text;
    uint64_t line;
    const char* problem;  // a part of the message
    size_t rowsBefore;
  };
  const Case cases[] = {
      {"y,z\n1,2\n1,2,3\n", 3, "two columns, this one 3", 1},
      {"1\n", 1, "two columns, this one 1", 0},
      {"y,z\n4097,0\n", 2, "Y 4097 is out of range (0 to 4096 counts)", 0},
      {"y,z\n0,-1\n", 2, "Z -1 is out of range", 0},
      {"1,99999999999999999999999\n", 1, "Z 99999999999999999999999 is out of range", 0},
      {"1.5,2\n", 1, "Y '1.5' is not a whole number of counts", 0},
      {"1,abc\n", 1, "Z 'abc' is not a whole number", 0},
      {"# c\n\n1,\n", 3, "Z '' is not a whole number", 0},
      {"0x10,1\n", 1, "Y '0x10' is not a whole number", 0},
      {"y,z\n1,2\ny,z\n", 3, "Y 'y' is not a whole number", 1},
      {"g\n5.13\n", 2, "G 5.13 is out of range (-5.12 to +5.12 g)", 0},
      {"g\n-6\n", 2, "G -6 is out of range", 0},
      {"g\n1e0\n", 2, "'1e0' is not a number of g", 0},
      {"g\nnan\n", 2, "'nan' is not a number of g", 0},
      {"g\n.\n", 2, "'.' is not a number of g", 0},
      {"g\n1.0\n\n# c\n1,2\n", 5, "one column, this one 2", 1},
      {"z,y\n", 1, "Y 'z' is not a whole number", 0},
      {"1," + std::string(300, '2') + "\n", 1, "longer than 255 characters", 0},
      {std::string("1,2\n3\0,4\n", 9), 2, "NUL", 1},
      // Out of range: the message says how to play such a profile.
      {"g\n6\n", 2, "out of range (-5.12 to +5.12 g); 'play FILE clip' clips such values", 0},
      // Timed profiles: two columns, numbers, increasing times not too far from zero.
      {"t,g\n0,1\n0.5,1,2\n", 3, "t,g profile has two columns (seconds, g), this one 3", 1},
      {"t,g\nx,1\n", 2, "'x' is not a time in seconds", 0},
      {"t,g\n0,1g\n", 2, "'1g' is not a number of g", 0},
      {"t,g\n1,0\n1,1\n", 3, "must increase", 1},
      {"t,g\n1,0\n0.5,1\n", 3, "must increase", 1},
      {"t,g\n20000000,0\n", 2, "beyond 10000000 s", 0},
      {"t,g\n0,5.2\n", 2, "G 5.2 is out of range", 0},
  };
  for (const Case& c : cases) {
    const ReadBack back = ReadProfileText(c.text);
    EXPECT_TRUE(back.failed) << c.text;
    EXPECT_EQ(back.line, c.line) << c.text;
    EXPECT_EQ(back.rows.size(), c.rowsBefore) << c.text;
    EXPECT_NE(back.problem.find(c.problem), std::string::npos) << c.text << " gave: " << back.problem;
  }
}

// Profiles from real loggers: values beyond the range clipped and counted when asked, and
// timed samples resampled to one row a pass, interpolated between samples.
TEST(ProfileReader, ClipsAndResamplesAsAsked) {
  struct Case {
    const char* name;
    const char* text;
    ProfileOptions options;
    Rows rows;
    uint64_t clipped;
    const char* worst;  // the clipped value farthest beyond the range
    uint64_t worstLine;
  };
  const Case cases[] = {
      {"g clipped", "g\n5.15\n-6\n1\n", {true, 60}, {{2048, 0}, {2048, 4096}, {2048, 1648}}, 2, "-6", 3},
      {"counts clipped, a row once", "y,z\n5000,-3\n1,2\n-99999999999999999999,4097\n", {true, 60},
       {{4096, 0}, {1, 2}, {0, 4096}}, 2, "-99999999999999999999", 4},
      {"within range: nothing clipped", "g\n5.12\n", {true, 60}, {{2048, 0}}, 0, "", 0},
      // 60 passes a second: 0, 1/60, 2/60 and 3/60 s take 0, 1, 2 and 3 g.
      {"timed, 60 passes a second", "t,g\n0,0\n0.05,3\n", {}, {{2048, 2048}, {2048, 1648}, {2048, 1248}, {2048, 848}},
       0, "", 0},
      // 10 passes a second from t = 1 s: 1.0, 1.1, 1.2 s; the last sample's time ends them.
      {"timed, another rate and start", "T, G\n1,1\n1.25,2\n", {false, 10}, {{2048, 1648}, {2048, 1488}, {2048, 1328}},
       0, "", 0},
      // A sample between two passes still moves the passes around it.
      {"timed, samples between passes", "t,g\n0,0\n0.001,4\n0.02,4\n", {false, 100}, {{2048, 2048}, {2048, 448},
       {2048, 448}}, 0, "", 0},
      {"timed and clipped", "t,g\n0,6\n0.02,0\n", {true, 100}, {{2048, 0}, {2048, 1024}, {2048, 2048}}, 1, "6", 2},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    ProfileReader reader(in, c.options);
    Rows rows;
    ProfileRow row{};
    while (reader.Next(&row)) rows.emplace_back(row.Y, row.Z);
    EXPECT_FALSE(reader.Failed()) << c.name << ": " << reader.Problem();
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(reader.Clipped(), c.clipped) << c.name;
    EXPECT_EQ(reader.WorstClipped(), c.worst) << c.name;
    EXPECT_EQ(reader.WorstClippedLine(), c.worstLine) << c.name;
    // Skipping goes over the same rows.
    std::istringstream again(c.text);
    ProfileReader skipping(again, c.options);
    EXPECT_EQ(skipping.Skip(1000), c.rows.size()) << c.name;
    EXPECT_EQ(skipping.Rows(), c.rows.size()) << c.name;
  }
  // An hour's log at 60 passes a second is 216,001 rows, counted without interpolating them
  // one by one; a log of 10,000,000 s at 1000 a second is refused at the bound at once.
  for (const int rate : {60, 7, 1000}) {
    const std::string hour = "t,g\n0,0\n0.3,1\n1799.99,2\n3600,1\n";
    std::istringstream in(hour);
    ProfileReader reader(in, {false, rate});
    ProfileRow row{};
    uint64_t rows = 0;
    while (reader.Next(&row)) ++rows;
    std::istringstream again(hour);
    ProfileReader skipping(again, {false, rate});
    EXPECT_EQ(skipping.Skip(UINT64_MAX / 2), rows) << rate;
    EXPECT_EQ(rows, 3600u * static_cast<uint64_t>(rate) + 1) << rate;
  }
  std::istringstream endless("t,g\n0,0\n10000000,0\n");
  uint64_t rows = 0, line = 0;
  std::string problem;
  EXPECT_FALSE(CheckProfile(endless, 20000000, &rows, &line, &problem, {false, 1000}));
  EXPECT_EQ(problem, "the profile has more than 20000000 rows");
}

TEST(ProfileReader, ChecksAWholeProfileAndBoundsItsRows) {
  struct Case {
    const char* text;
    uint64_t maxRows;
    bool sound;
    uint64_t rows;
    const char* problem;
  };
  const Case cases[] = {
      {"y,z\n1,2\n3,4\n", 10, true, 2, ""},
      {"# only a comment\n", 10, false, 0, "no rows"},
      {"g\n", 10, false, 0, "no rows"},
      {"1,2\n3,4\n5,6\n", 2, false, 3, "more than 2 rows"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    uint64_t rows = 0, line = 0;
    std::string problem;
    EXPECT_EQ(CheckProfile(in, c.maxRows, &rows, &line, &problem), c.sound) << c.text;
    EXPECT_EQ(rows, c.rows) << c.text;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " gave: " << problem;
  }
}

// ---------------------------------------------------------------------------------------
// Profiles in scenarios.

class ProfileScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHookCounters(); }
  void TearDown() override { ResetHookCounters(); }

  ScenarioOutcome Play(const std::string& scenarioText) {
    const std::string path = folder.Write("flow.scn", scenarioText);
    Scenario scenario;
    std::vector<ScenarioError> errors;
    EXPECT_TRUE(LoadScenarioFile(path, scenario, errors)) << (errors.empty() ? "" : errors[0].Message);
    std::ostringstream out;
    return RunScenario(scenario, out);
  }

  TempFolder folder;
};

TEST_F(ProfileScenarioTest, ABrokenProfileRejectsTheScenarioWithItsFileAndLine) {
  folder.Write("data/flight.csv", "y,z\n2048,1648\n\n2048,5000\n");
  const std::string path = folder.Write("flow.scn", "button on\nwait 80\n\nplay data/flight.csv\nplay none.csv\n");
  Scenario scenario;
  std::vector<ScenarioError> errors;
  EXPECT_FALSE(LoadScenarioFile(path, scenario, errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].Line, 4);
  EXPECT_NE(errors[0].Message.find("data/flight.csv:4: Z 5000 is out of range"), std::string::npos)
      << errors[0].Message;
  EXPECT_EQ(errors[1].Line, 5);
  EXPECT_NE(errors[1].Message.find("cannot read the profile"), std::string::npos) << errors[1].Message;
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 0) << "nothing runs";
}

TEST_F(ProfileScenarioTest, ALoggersProfileIsClippedWhenAskedAndTheClipsReported) {
  folder.Write("aerobatic.csv", "t,g\n0,1\n0.05,6.3\n0.3,6.3\n0.35,-5.5\n0.4,1\n");
  // Refused whole unless clipped, with the way to play it.
  const std::string refused = folder.Write("refused.scn", "button on\nwait 80\nplay aerobatic.csv\n");
  Scenario scenario;
  std::vector<ScenarioError> errors;
  EXPECT_FALSE(LoadScenarioFile(refused, scenario, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].Message.find("aerobatic.csv:3: G 6.3 is out of range (-5.12 to +5.12 g); 'play FILE clip'"),
            std::string::npos)
      << errors[0].Message;
  // Clipped: 25 passes (0 to 0.4 s at 60 a second), the meter at its +5.1 g top, the clips
  // in a note.
  const ScenarioOutcome outcome =
      Play("button on\nwait 80\nplay aerobatic.csv clip\nexpect Panel.Pumps 106\nexpect MaxPos 51\n");
  EXPECT_EQ(outcome.Status, ScenarioStatus::Passed) << outcome.Message;
  ASSERT_EQ(outcome.Notes.size(), 1u);
  EXPECT_NE(outcome.Notes[0].find("line 3: play aerobatic.csv clip: 3 of 5 rows clipped to the instrument's range, "
                                  "the farthest 6.3 at "),
            std::string::npos)
      << outcome.Notes[0];
  // The step's options are checked when it is read.
  for (const char* step : {"play aerobatic.csv clop", "play aerobatic.csv rate 0", "play aerobatic.csv rate",
                           "play aerobatic.csv rate 1001"}) {
    const std::string path = folder.Write("bad.scn", std::string("button on\nwait 80\n") + step + "\n");
    Scenario bad;
    std::vector<ScenarioError> problems;
    EXPECT_FALSE(LoadScenarioFile(path, bad, problems)) << step;
  }
}

TEST_F(ProfileScenarioTest, RowsPlayOneAPassAndTheNextStepsRunAfterTheLast) {
  folder.Write("three.csv", "y,z\n2048,1648\n2048,1848\n2000,2448\n");
  // play in pump 81: rows in pumps 81, 82 and 83, the next step in pump 84, whose pass has
  // measured the last row.
  const ScenarioOutcome outcome = Play(
      "button on\nwait 80\nplay three.csv\nexpect Panel.Pumps 84\nexpect Panel.SliderY 2000\n"
      "expect Panel.SliderZ 2448\nexpect Panel.LabelZ 2448\nexpect AdcZ 2448\nexpect AdcY 2000\n");
  EXPECT_EQ(outcome.Status, ScenarioStatus::Passed) << outcome.Message;
  EXPECT_EQ(outcome.Expectations, 6);
}

TEST_F(ProfileScenarioTest, AProfileCountsCyclesAcrossTheLimitsAKnownNumberOfTimes) {
  // The limits are +5.0 g and -5.0 g and G is the mean of the last ten samples: twelve rows
  // beyond a limit carry the mean across it once, twelve rows at 0 g bring it back.
  std::string profile = "g\n";
  const auto block = [&profile](const char* g) {
    for (int i = 0; i < 12; ++i) profile += std::string(g) + "\n";
  };
  for (int i = 0; i < 3; ++i) {
    block("5.12");
    block("0");
  }
  for (int i = 0; i < 2; ++i) {
    block("-5.12");
    block("0");
  }
  block("4.9");  // close to the limit, never beyond it
  folder.Write("cycles.csv", profile);
  const ScenarioOutcome outcome = Play(
      "button on\nwait 80\nplay cycles.csv\nexpect CyclesPos 3\nexpect CyclesNeg 2\nexpect MaxPos 51\n"
      "expect GNow 49\nexpect AlarmActive 0\n");
  EXPECT_EQ(outcome.Status, ScenarioStatus::Passed) << outcome.Message;
}

TEST_F(ProfileScenarioTest, AProfileNeedsTheInstrumentOnAndPlaysToItsEnd) {
  folder.Write("five.csv", "1,2\n1,2\n1,2\n1,2\n1,2\n");
  const ScenarioOutcome off = Play("play five.csv\nbutton on\n");
  EXPECT_EQ(off.Status, ScenarioStatus::Error);
  EXPECT_EQ(off.Line, 1);
  EXPECT_NE(off.Message.find("the instrument is off"), std::string::npos) << off.Message;

  // OFF during the splash: the splash (74 more passes) ends before the profile does.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "2048,2048\n";
  folder.Write("hundred.csv", hundred);
  const ScenarioOutcome cut = Play("button on\nwait 5\nbutton off\nplay hundred.csv\nexpect GNow 0\n");
  EXPECT_EQ(cut.Status, ScenarioStatus::Error);
  EXPECT_EQ(cut.Line, 4);
  EXPECT_NE(cut.Message.find("switched off before this profile was over"), std::string::npos) << cut.Message;

  // At the end of a scenario a profile, and a wait after it, still have all their passes.
  EXPECT_EQ(Play("button on\nwait 80\nplay five.csv\n").Pumps, 86u);
  EXPECT_EQ(Play("button on\nwait 80\nplay five.csv\nwait 10\n").Pumps, 96u);
}

}  // namespace
