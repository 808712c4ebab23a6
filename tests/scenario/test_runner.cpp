// SPDX-License-Identifier: MIT
// The command line over several files: a line per file, the closing line and the exit
// status, files that cannot see each other's state, --check, the JUnit report parsed back,
// and the options it refuses.
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "ToolRun.h"
#include "scenario/Reports.h"
#include "scenario/Runner.h"
#include "support/CountingHooks.h"

namespace {


// Returns the last line of the text, ignoring trailing newlines: for "a\nb\n\n", end is 2 (the
// 'b'), start is 1, and the result is "b". With no newline before the last line, start is npos and
// the line runs from 0. Text that is empty or holds only newlines gives "".
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Each test gets four scenario files with known outcomes and a temporary folder for them. The hook
// counters are cleared before and after, so a test that reads HookCalls sees only what its own
// runs caused.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHookCounters();
    // Passes: the run reports 1 expectation held in 81 passes, the figure the verdict lines below
    // check.
    passing = folder.Write("a_passes.scn", "button on\nwait 80\nexpect screen ScreenMain\n");
    failing = folder.Write("b_fails.scn", "button on\nwait 80\n\nexpect CycleLimitPos 60\n");
    rejected = folder.Write("c_rejected.scn", "button on\nkey enter\n");
    offWait = folder.Write("d_off.scn", "wait 5\n");
  }
  void TearDown() override { ResetHookCounters(); }

  TempFolder folder;
  std::string passing, failing, rejected, offWait;
};

// The exit status is the worst over all files: 0 when all pass, 1 when any fails, 2 when any is
// rejected. The closing line mentions rejected files only when there are some.
TEST_F(RunnerTest, ALinePerFileAClosingLineAndTheWorstExitStatus) {
  struct Case {
    std::vector<std::string> files;
    int status;
    const char* closing;
  };
  const Case cases[] = {
      {{passing}, 0, "1 passed, 0 failed"},
      {{passing, passing}, 0, "2 passed, 0 failed"},
      {{passing, failing, passing}, 1, "2 passed, 1 failed"},
      {{failing, rejected, passing}, 2, "1 passed, 1 failed, 1 rejected"},
      {{offWait, passing}, 2, "1 passed, 0 failed, 1 rejected"},
  };
  // Each case is a separate run of the tool, and its closing line is the last line of standard
  // output.
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.files);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(LastLine(run.out), c.closing) << run.out;
  }
  // One run over all four files, to check each file's own verdict line and its message on standard
  // error.
  const ToolRun run = RunTool({failing, rejected, passing, offWait});
  EXPECT_NE(run.out.find(failing + ": failed at line 4, after 0 expectations held\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(rejected + ": rejected, nothing was played\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(passing + ": passed, 1 expectations held in 81 passes\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(offWait + ": rejected at line 1, could not be played as written\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find(rejected + ":2: unknown key 'enter'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("CycleLimitPos is 50, not 60"), std::string::npos) << run.err;
}

// Each scenario must start from a fresh instrument, whatever the file before it left behind.
TEST_F(RunnerTest, EveryFileStartsFromAFreshInstrument) {
  // The first file leaves the instrument in the service mode on the G-force setup, with
  // KeyFast ticked, measured extremes and a calibration capture; the second sees none of it.
  const std::string busy = folder.Write(
      "busy.scn", "tick keyfast on\ntick calibrate on\npreset Down\nbutton on\nwait 80\nkeys select cw cw select\n"
                  "button calibrate1g\nexpect screen ScreenGForceSetup\nexpect Panel.KeyFast 1\n");
  const std::string fresh = folder.Write(
      "fresh.scn", "expect screen none\nexpect returnscreen none\nexpect Panel.KeyFast 0\nexpect Panel.Calibrate 0\n"
                   "expect Panel.SliderZ 2048\nexpect Panel.Led 0xFF0000\nexpect Panel.Pumps 0\nexpect AdcInputZ 0\n"
                   "expect Contrast 0\nexpect SpanZ 0\nexpect MaxNeg 0\nexpect KeyStep 0\nexpect CalibrateMode 0\n"
                   "button on\nwait 80\nexpect screen ScreenMain\nexpect CalibrateMode 0\nexpect Cursor 0\n");
  // Alternating busy and fresh twice shows the reset happens before every file, not only once at
  // the start.
  const ToolRun run = RunTool({busy, fresh, busy, fresh});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(LastLine(run.out), "4 passed, 0 failed");
}

// With --check the files are only read. d_off.scn reads without error, since its fault shows only
// when played, so three count as checked and only c_rejected.scn is rejected.
TEST_F(RunnerTest, CheckReadsEveryFileAndPlaysNone) {
  const ToolRun run = RunTool({"--check", passing, failing, rejected, offWait});
  EXPECT_EQ(run.status, 2);
  // Nothing was played, so nothing "passed": the files were checked.
  EXPECT_EQ(LastLine(run.out), "3 checked, 1 rejected") << run.out;
  // b_fails.scn has three steps: its blank line is not a step.
  EXPECT_NE(run.out.find(failing + ": checked, 3 steps, sound"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("passed"), std::string::npos) << run.out;
  // No power-on hook ran, which shows nothing was played.
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 0);
}

// Every refused command line exits with status 2, gives its own message and then the --help hint,
// and never prints the usage text. The --record and --artifacts cases give two files with the same
// stem, whose pictures would share one name.
TEST_F(RunnerTest, RefusesCommandLinesItCannotFollow) {
  folder.Write("other/a_passes.scn", "button on\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no scenario file given"},
      {{"--bogus", passing}, "unknown option '--bogus'"},
      {{passing, "--junit"}, "--junit takes a path"},
      {{"--scale", "0", passing}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"--scale", "9", passing}, "not '9'"},
      {{"--scale", "2.5", passing}, "not '2.5'"},
      {{"--scale", "-1", passing}, "not '-1'"},
      {{passing, "--scale"}, "--scale takes a number"},
      {{"--record", folder / "gifs", passing, folder / "other/a_passes.scn"}, "pictures of the same name 'a_passes'"},
      {{"--artifacts", folder / "art", passing, passing}, "pictures of the same name"},
      {{"--junit=", passing}, "--junit takes a path"},
      {{"--jun=" + folder / "r.xml", passing}, "unknown option '--jun="},
      {{"--list=keys"}, "--list takes 'fields' or 'screens'"},
      {{"--shard", "0/2", passing}, "--shard 0/2: the parts of 2 are numbered from 1 to 2"},
      {{"--shard", "3/2", passing}, "--shard 3/2: the parts of 2 are numbered from 1 to 2"},
      {{"--shard", "1/0", passing}, "--shard 1/0: the number of parts is from 1 to 1000000"},
      {{"--shard", "x/y", passing}, "--shard takes a part as I/N, two whole numbers (1/2 is the first of two parts), "
                                    "not 'x/y'"},
      {{"--shard=2", passing}, "not '2'"},
      {{"--shard", "1/2/3", passing}, "not '1/2/3'"},
      {{"--shard", "+1/2", passing}, "not '+1/2'"},
      {{passing, "--shard"}, "--shard takes a part as I/N"},
  };
  // Each refusal is a separate run with the case's arguments.
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nTry 'tq4-scenario --help' for more information.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("usage:"), std::string::npos) << "the usage is for --help";
  }
  // Summed over all refusals: not one of them powered the instrument on.
  EXPECT_EQ(HookCalls[HookId::PowerOnFirst], 0) << "nothing was played";
  // --help alone exits 0.
  EXPECT_EQ(RunTool({"--help"}).status, 0);
}

// An option's value may follow it after "=" or as the next argument, and "--" ends the options.
// Each case passes only if the named file was written.
TEST_F(RunnerTest, TakesAValueJoinedByEqualsAndFilesAfterDoubleDash) {
  struct Case {
    std::vector<std::string> args;
    std::string written;
  };
  const Case cases[] = {
      {{"--junit=" + folder / "joined.xml", passing}, folder / "joined.xml"},
      {{passing, "--junit", folder / "apart.xml"}, folder / "apart.xml"},
      {{"--trace=" + folder / "t.svg", "--", passing}, folder / "t.svg"},
      {{"--scale=1", "--record=" + folder / "s.gif", passing}, folder / "s.gif"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.written << "\n" << run.err;
    EXPECT_EQ(LastLine(run.out), "1 passed, 0 failed") << c.written;
    EXPECT_TRUE(std::ifstream(c.written).good()) << c.written;
  }
}

// With several files, --record names a folder, and each file's GIF takes the file's stem. Status 1
// comes from b_fails.scn, and its recording is written all the same.
TEST_F(RunnerTest, SeveralFilesRecordIntoAFolderOneGifEach) {
  const ToolRun run = RunTool({"--record", folder / "gifs", passing, failing});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::ifstream(folder / "gifs/a_passes.gif").good());
  EXPECT_TRUE(std::ifstream(folder / "gifs/b_fails.gif").good());
}

// Reads the JUnit report back with Qt's XML parser. The odd file name holds each character XML
// must escape, so a parse error would show the escaping went wrong.
TEST_F(RunnerTest, TheJUnitReportParsesBackWithACasePerFile) {
  // A file name and a message that XML must escape.
  const std::string odd = folder.Write("e_<odd>&\"name\".scn", "button on\nwait 80\nexpect screen ScreenMainMenu\n");
  // Status 2 because c_rejected.scn is among the files.
  const ToolRun run = RunTool({"--junit", folder / "reports/junit.xml", passing, failing, rejected, odd});
  EXPECT_EQ(run.status, 2);
  std::ifstream in(folder / "reports/junit.xml");
  ASSERT_TRUE(in.good());
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    std::string name;
    std::string verdict;  // "", "failure" or "error"
    std::string message;  // the start of its message attribute
  };
  std::vector<Case> cases;
  // Only start elements are looked at. The attribute helper returns "" for an attribute the
  // element lacks.
  QXmlStreamReader reader(QString::fromStdString(xml));
  int suites = 0, roots = 0;
  std::string suiteTests, suiteFailures, suiteErrors, timestamp, hostname;
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attribute = [&reader](const char* name) {
      return reader.attributes().value(QString::fromLatin1(name)).toString().toStdString();
    };
    const std::string element = reader.name().toString().toStdString();
    if (element == "testsuites") {
      ++roots;
      EXPECT_EQ(suites, 0) << "the root comes first";
    } else if (element == "testsuite") {
      ++suites;
      suiteTests = attribute("tests");
      suiteFailures = attribute("failures");
      suiteErrors = attribute("errors");
      timestamp = attribute("timestamp");
      hostname = attribute("hostname");
    } else if (element == "testcase") {
      // Each testcase starts a case with no verdict. A failure or error element that follows sets
      // the verdict and message of the latest case, and is refused if no case came before it.
      cases.push_back({attribute("name"), "", ""});
      // The file attribute repeats the name, which is the path as given on the command line.
      EXPECT_EQ(attribute("file"), attribute("name"));
      lines.push_back(attribute("line"));
      EXPECT_FALSE(attribute("time").empty());
    } else if (element == "failure" || element == "error") {
      ASSERT_FALSE(cases.empty());
      cases.back().verdict = element;
      cases.back().message = attribute("message");
    }
  }
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << xml;
  EXPECT_EQ(roots, 1);
  EXPECT_EQ(suites, 1);
  // The timestamp is a 19-character date and time with 'T' between them and no time zone.
  EXPECT_EQ(timestamp.size(), 19u) << timestamp;  // 2026-12-13T00:15:03
  EXPECT_EQ(timestamp[10], 'T') << timestamp;
  EXPECT_FALSE(hostname.empty());
  // The failing step's line on the failed case; the rejected file's bad line on its case.
  EXPECT_EQ(lines, (std::vector<std::string>{"", "4", "2", "3"}));
  // Four cases, two failures (b_fails.scn and the odd file), one error (c_rejected.scn).
  EXPECT_EQ(suiteTests, "4");
  EXPECT_EQ(suiteFailures, "2");
  EXPECT_EQ(suiteErrors, "1");
  ASSERT_EQ(cases.size(), 4u) << xml;
  EXPECT_EQ(cases[0].name, passing);
  EXPECT_EQ(cases[0].verdict, "");
  EXPECT_EQ(cases[1].verdict, "failure");
  EXPECT_EQ(cases[1].message, failing + ":4: expect CycleLimitPos 60: CycleLimitPos is 50, not 60 (pump 81)");
  EXPECT_EQ(cases[2].verdict, "error");
  EXPECT_NE(cases[2].message.find("unknown key 'enter'"), std::string::npos) << cases[2].message;
  EXPECT_EQ(cases[3].name, odd);
  // The failure element's text holds the expected and actual values, each on its own line under
  // its label.
  EXPECT_NE(xml.find("expected:\nScreenMainMenu\nactual:\nScreenMain</failure>"), std::string::npos) << xml;
}

TEST_F(RunnerTest, EveryFailureOfAFileIsReportedUnlessStopAtFirst) {
  const std::string several = folder.Write(
      "e_several.scn",
      "button on\nwait 80\nexpect CycleLimitPos 60\nexpect screen ScreenMain\nexpect GNow 99\nexpect GNow 0\n");
  const ToolRun all = RunTool({"--junit", folder / "all.xml", several});
  EXPECT_EQ(all.status, 1);
  EXPECT_NE(all.out.find(several + ": failed at lines 3, 5: 2 expectations failed, 2 held\n"), std::string::npos)
      << all.out;
  // The first failure reads as it did when the file stopped there; the second follows.
  const std::string first = several + ":3: expect CycleLimitPos 60: CycleLimitPos is 50, not 60 (pump 81)\n";
  // Standard error starts with the first failure, word for word as a stopped run gives it.
  EXPECT_EQ(all.err.find(first), 0u) << all.err;
  EXPECT_NE(all.err.find(several + ":5: expect GNow 99: GNow is 0, not 99 (pump 81)"), std::string::npos) << all.err;

  const ToolRun stop = RunTool({"--stop-at-first", several});
  EXPECT_EQ(stop.status, 1);
  EXPECT_NE(stop.out.find(several + ": failed at line 3, after 0 expectations held\n"), std::string::npos) << stop.out;
  EXPECT_EQ(stop.err, first);

  // JUnit: one failure element naming both lines, each with its expected and actual value.
  std::ifstream in(folder / "all.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The message attribute holds the first failure and counts the rest, naming their lines.
  EXPECT_NE(xml.find("message=\"" + several + ":3: expect CycleLimitPos 60: CycleLimitPos is 50, not 60 (pump 81) (and 1 "
                     "more, at line 5)\""),
            std::string::npos)
      << xml;
  // The element's text gives each failure's expected and actual value, one after another,
  // separated by a blank line.
  EXPECT_NE(xml.find("expected:\n60\nactual:\n50\n\n" + several + ":5: expect GNow 99"), std::string::npos) << xml;
  // A second "<failure" after the first is not found: a file's failures share one element.
  EXPECT_EQ(xml.find("<failure", xml.find("<failure") + 1), std::string::npos) << "one failure element";
}

// A failed text check writes five pictures to the artifacts folder and names each in the JUnit
// output as [[ATTACHMENT|path]]. The report also lists the texts on the LCD, with quotes escaped.
TEST_F(RunnerTest, AFailedTextCheckAttachesItsPicturesForCiServers) {
  const std::string text = folder.Write("f_text.scn",
                                        "slider z 1648\nbutton on\nwait 80\nexpect text \"MAIN MENU\"\n"
                                        "expect text \"+1.0\" big at 35,17\nwait 1\n");
  const std::string artifacts = folder / "art";
  const ToolRun run = RunTool({"--junit", folder / "text.xml", "--artifacts", artifacts, text});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find(":4: expect text \"MAIN MENU\": \"MAIN MENU\" is not on the LCD; the closest is "),
            std::string::npos)
      << run.err;
  std::ifstream in(folder / "text.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each picture is named after the file's stem, the failing line (4) and its kind.
  for (const char* picture : {"actual", "expected", "diff", "before", "after"}) {
    const std::string path = artifacts + "/f_text-line4-" + picture + ".png";
    EXPECT_TRUE(std::ifstream(path).good()) << path;
    EXPECT_NE(xml.find("[[ATTACHMENT|" + path + "]]"), std::string::npos) << picture << "\n" << xml;
  }
  EXPECT_NE(xml.find("texts on the LCD:\n  &quot;0&quot; normal plain at 36,0\n  &quot;+1.0&quot; normal plain at 78,0\n"
                     "  &quot;+1.0&quot; big at 35,17\n"), std::string::npos) << xml;
}

// What a failure and a verdict say: where a text asked for elsewhere really is, a text cut
// by the edge, the texts on the LCD under a failed text check on the console, the run of a
// repeat a failure happened in, and expectations counted by line and by run.
TEST_F(RunnerTest, FailuresAndVerdictsSayWhereAndWhichRun) {
  // Slider z at 1648 counts, 80 waits: the main display, which shows "+1.0" both small and big.
  // This matches Z = 2048 - 400 g from the profile reader's tests.
  const std::string mainDisplay = "slider z 1648\nbutton on\nwait 80\n";
  // For each case, every piece of out must appear on standard output and every piece of err on
  // standard error. An empty list checks nothing.
  const struct {
    const char* name;
    std::string steps;
    int status;
    std::vector<std::string> out, err;  // pieces each must hold
  } cases[] = {
      {"at another place: the closest there, and where it is drawn",
       mainDisplay + "expect text \"+1.0\" big at 36,17\n", 1, {": failed at line 4, after 0 expectations held\n"},
       {":4: expect text \"+1.0\" big at 36,17: \"+1.0\" is not where the step looks; the closest there is \"+1.0\" "
        "big at 36,17, where ",
        "; it is drawn as \"+1.0\" normal plain at 78,0, \"+1.0\" big at 35,17 (pump 81)\n"
        "  texts on the LCD:\n    \"0\" normal plain at 36,0\n    \"+1.0\" normal plain at 78,0\n"}},
      {"in another font", mainDisplay + "expect text \"+1.0\" tall\n", 1, {},
       {"it is drawn as \"+1.0\" normal plain at 78,0, \"+1.0\" big at 35,17"}},
      {"nowhere: the closest, and no place it is drawn", mainDisplay + "expect text \"MAIN MENU\"\n", 1, {},
       {"\"MAIN MENU\" is not on the LCD; the closest is "}},
      {"cut by the edge: the splash's title scrolling out",
       "button on\nwait 41\nexpect text \"KELVANE AER\"\nexpect no text \"KELVANE AER\"\n", 1,
       {": failed at line 3, after 0 expectations held\n"},
       {"\"KELVANE AER\" is not wholly on the LCD: \"KELVANE AER\" tall plain at 32,5 is clipped, 1 character cut by "
        "the screen's edge (",
        "    \"KELVANE AE\" tall plain at 32,5  # then a clipped character\n"}},
      {"inside repeats: the iteration", mainDisplay + "repeat 2\n  repeat 3\n    wait 1\n    expect GNow 5\n  end\nend\n",
       1, {": failed at lines 7 (iteration 1 of 2, 1 of 3), 7 (iteration 1 of 2, 2 of 3), "},
       {":7: iteration 2 of 2, 3 of 3: expect GNow 5: GNow is 10, not 5"}},
      {"repeated expectations: lines and runs", mainDisplay + "expect GNow 10\nrepeat 4\n  expect GNow 10\nend\n", 0,
       {": passed, 5 expectations held (2 lines, repeated ones counted each time) in 81 passes\n"}, {}},
      {"a failure after repeats says what it counts",
       mainDisplay + "repeat 4\n  expect GNow 10\nend\nexpect GNow 5\n", 1,
       {": failed at line 7, after 4 expectations held (repeated ones counted each time)\n"}, {}},
      {"no repeat: the verdict as it always was", mainDisplay + "expect GNow 10\n", 0,
       {": passed, 1 expectations held in 81 passes\n"}, {}},
      {"pass numbers go on across power-ons",
       "button on\nwait 80\nbutton off\nbutton on\nexpect Panel.Pumps 82\nwait 80\nexpect Panel.Pumps 162\n"
       "expect screen ScreenMain\n",
       0, {": passed, 3 expectations held in 162 passes\n"}, {}},
      {"a logger's profile clipped: how many rows, the farthest value", "button on\nwait 80\nplay clip.csv clip\n", 0,
       {": passed, 0 expectations held in 83 passes\n"},
       {": note: line 3: play clip.csv clip: 1 of 2 rows clipped to the instrument's range, the farthest 6 at "}},
  };
  // One of the two rows, 6 g, lies beyond the range and is clipped. The two rows take two passes
  // after the 81, hence 83 passes.
  folder.Write("clip.csv", "g\n6\n1\n");
  int n = 0;
  // Each case is written to its own file, h_case0.scn and on. --no-pictures keeps the runs from
  // writing pictures.
  for (const auto& c : cases) {
    const std::string file = folder.Write("h_case" + std::to_string(n++) + ".scn", c.steps);
    const ToolRun run = RunTool({"--no-pictures", file});
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out << run.err;
    for (const std::string& piece : c.out) EXPECT_NE(run.out.find(piece), std::string::npos) << c.name << "\n" << run.out;
    for (const std::string& piece : c.err) EXPECT_NE(run.err.find(piece), std::string::npos) << c.name << "\n" << run.err;
  }
}

// --update rewrites the frame file of a failing "expect lcd" and writes one that is missing,
// keeping don't-care pixels. A run afterwards passes and prints nothing on standard error.
TEST_F(RunnerTest, UpdateRewritesTheFramesOfFailingStepsAndSaysWhich) {
  // A frame file that is wrong in one row, with don't-care pixels kept by the update.
  std::string frame;
  for (int row = 0; row < 64; ++row) frame += (row == 0 ? "??" + std::string(112, '#') : std::string(114, '.')) + "\n";
  folder.Write("frames/main.txt", frame);
  const std::string scenario = folder.Write("g_update.scn",
                                            "button on\nwait 80\nexpect lcd frames/main.txt\n"
                                            "expect lcd region 0,0,10,8 frames/corner.txt\n");
  // Without --update the missing file rejects the scenario, as it always has.
  EXPECT_EQ(RunTool({scenario}).status, 2);

  // main.txt existed and is "rewrote"; corner.txt did not and is "wrote".
  const ToolRun update = RunTool({"--update", scenario});
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_NE(update.err.find("note: line 3: rewrote the frame file '" + folder / "frames/main.txt"), std::string::npos)
      << update.err;
  EXPECT_NE(update.err.find("note: line 4: wrote the frame file '" + folder / "frames/corner.txt"), std::string::npos)
      << update.err;
  std::ifstream in(folder / "frames/main.txt");
  const std::string rewritten((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The don't-care pixels survive the rewrite, while the rest of the file changes.
  EXPECT_EQ(rewritten.substr(0, 2), "??");
  EXPECT_NE(rewritten, frame);
  // Now the files hold what the LCD shows: a plain run passes, and rewrites nothing.
  const ToolRun again = RunTool({scenario});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

// Run from inside the folder, with the files named as a user in it names them: the paths in
// messages and pictures are the ones given, the closing line of --check counts the files
// checked, a text cut by the edge is clipped while most of it shows, a profile's line ending
// in "\r\n" has its 255 characters, and a failed text check on the last step still writes the
// frame after it.
TEST_F(RunnerTest, SaysWhatTheManualSaysForFilesNamedFromTheirFolder) {
  // 9 characters of data, 245 spaces and a comment sign: 255 characters. long.csv adds a space for
  // 256. In the \r\n files the \r is not counted, so crlf.csv is read and longcr.csv is refused.
  const std::string row255 = "2048,2048" + std::string(245, ' ') + "#";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"bad.scn", "button on\nplay bad.csv\n"},
      {"bad.csv", "2048,4097\n"},
      {"ok.scn", "button on\nwait 1\n"},
      {"title.scn", "button on\nwait 41\nexpect text \"KELVANE AERO\"\n"},
      {"far.scn", "button on\nplay data/far.csv\n"},
      {"data/far.csv", "y,z\n2048,2048\n2048,4100\n"},
      {"clip.scn", "button on\nplay g.csv clip\nexpect Panel.Pumps 4\n"},
      {"g.csv", "g\n1.0\n6.3\n1.0\n"},
      {"crlf.scn", "button on\nplay crlf.csv\nexpect Panel.SliderZ 1648\n"},
      {"crlf.csv", row255 + "\r\n2048,1648\r\n"},
      {"lf.scn", "button on\nplay lf.csv\n"},
      {"lf.csv", row255 + "\n2048,1648\n"},
      {"long.scn", "button on\nplay long.csv\n"},
      {"long.csv", row255 + " \n"},
      {"longcr.scn", "button on\nplay longcr.csv\n"},
      {"longcr.csv", row255 + " \r\n"},
      {"last.scn", "button on\nwait 80\nexpect text \"MAIN MENU\"\n"},
  };
  // Names are relative to the temporary folder, some in subfolders.
  for (const auto& [name, text] : files) folder.Write(name, text);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* closing;
    std::vector<std::string> said;   // on standard output or error
    std::vector<std::string> written;
  };
  // Cases follow the test's opening comment. --check rejects a profile out of range at read time,
  // so "0 checked". The clip case plays 3 rows after power-on, so Panel.Pumps is 4.
  const Case cases[] = {
      {"check, a profile out of range", {"--check", "bad.scn"}, 2, "0 checked, 1 rejected",
       {"bad.scn:2: bad.csv:1: Z 4097 is out of range"}, {}},
      {"check, beside a sound file", {"--check", "bad.scn", "ok.scn"}, 2, "1 checked, 1 rejected", {}, {}},
      {"a title with a character wholly beyond the edge", {"title.scn"}, 1, "0 passed, 1 failed",
       {"title.scn:3: expect text \"KELVANE AERO\": \"KELVANE AERO\" is not wholly on the LCD: \"KELVANE AERO\" tall "
        "plain at 32,5 is clipped, 2 characters cut by the screen's edge (88 pixels beyond it) (pump 42)"},
       {}},
      {"a profile in a folder", {"far.scn"}, 2, "0 passed, 0 failed, 1 rejected",
       {"\nfar.scn:2: data/far.csv:3: Z 4100 is out of range"}, {}},
      {"the clip note", {"clip.scn"}, 0, "1 passed, 0 failed",
       {"clip.scn: note: line 2: play g.csv clip: 1 of 3 rows clipped to the instrument's range, the farthest 6.3 at "
        "g.csv:3\n"},
       {}},
      {"255 characters and \\r\\n", {"crlf.scn"}, 0, "1 passed, 0 failed", {}, {}},
      {"255 characters and \\n", {"lf.scn"}, 0, "1 passed, 0 failed", {}, {}},
      {"256 characters and \\n", {"long.scn"}, 2, "0 passed, 0 failed, 1 rejected",
       {"long.scn:2: long.csv:1: the line is longer than 255 characters"}, {}},
      {"256 characters and \\r\\n", {"longcr.scn"}, 2, "0 passed, 0 failed, 1 rejected",
       {"longcr.scn:2: longcr.csv:1: the line is longer than 255 characters"}, {}},
      {"artifacts in a folder named with its slash", {"--artifacts", "out/failed/", "last.scn"}, 1,
       "0 passed, 1 failed", {"; pictures in out/failed/last-line3-{actual,expected,diff,before}.png, and "
                              "out/failed/last-line3-after.png once the next pass presents"},
       {"out/failed/last-line3-actual.png", "out/failed/last-line3-before.png", "out/failed/last-line3-after.png"}},
  };
  // Work from inside the folder, so the files can be named as a user in it names them. The loop
  // has only EXPECT checks, so the old working folder is put back after it.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    const std::string said = run.out + run.err;
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << said;
    EXPECT_EQ(LastLine(run.out), c.closing) << c.name;
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << c.name << "\n" << said;
    // Paths appear as given: no "./" added, and no "//" from the artifacts folder's trailing
    // slash.
    EXPECT_EQ(said.find("./"), std::string::npos) << c.name << "\n" << said;
    EXPECT_EQ(said.find("//"), std::string::npos) << c.name << "\n" << said;
    for (const std::string& path : c.written) EXPECT_TRUE(std::filesystem::exists(path)) << c.name << ": " << path;
  }
  std::filesystem::current_path(before);
}

// The element's attributes of every element of that name in a JUnit report, read with an
// XML parser.
std::vector<std::map<std::string, std::string>> JUnitElements(const std::string& path, const char* name) {
  // Reads the whole file into one string and collects, for each start element of that name, its
  // attributes by name. A parse error fails the calling test but still returns what was read.
  std::ifstream in(path);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QXmlStreamReader reader(QString::fromStdString(xml));
  std::vector<std::map<std::string, std::string>> elements;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QString::fromLatin1(name)) continue;
    std::map<std::string, std::string>& element = elements.emplace_back();
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
      element[attribute.name().toString().toStdString()] = attribute.value().toString().toStdString();
    }
  }
  EXPECT_FALSE(reader.hasError()) << path << ": " << reader.errorString().toStdString();
  return elements;
}

// --shard I/N: the N parts of a set of files play each file once between them, whatever the
// order of the files on the command line, the parts differing by at most one file; a part
// with no file says so and passes; the parts' JUnit reports name distinct suites, so they
// merge into one report of the whole set.
TEST_F(RunnerTest, TheShardsOfASetOfFilesPlayEachFileOnce) {
  std::vector<std::string> files;
  for (const char* name : {"g.scn", "c.scn", "a.scn", "f.scn", "b.scn", "e.scn", "d.scn"}) {
    files.push_back(folder.Write(std::string("set/") + name, "expect screen none\n"));
  }
  std::vector<std::string> reversed(files.rbegin(), files.rend());
  // played is a multiset, so a file played by two parts would appear twice and fail the final
  // comparison.
  for (int count : {1, 2, 3, 7, 9}) {
    SCOPED_TRACE("parts: " + std::to_string(count));
    std::multiset<std::string> played;
    std::set<std::string> suites;
    // Fewest and most cases over the parts, for the at-most-one-file spread.
    size_t fewest = files.size(), most = 0;
    for (int index = 1; index <= count; ++index) {
      const std::string shard = std::to_string(index) + "/" + std::to_string(count);
      const std::string report = folder / ("junit/" + std::to_string(count) + "-" + std::to_string(index) + ".xml");
      std::vector<std::string> args = {"--shard", shard, "--junit", report};
      args.insert(args.end(), files.begin(), files.end());
      const ToolRun run = RunTool(args);
      EXPECT_EQ(run.status, 0) << shard << "\n" << run.out << run.err;
      // The same part with the files reversed and no report must print the same output: a part's
      // files depend on the set, not on their order.
      std::vector<std::string> reversedArgs = {"--shard=" + shard};
      reversedArgs.insert(reversedArgs.end(), reversed.begin(), reversed.end());
      EXPECT_EQ(RunTool(reversedArgs).out, run.out) << shard << ": the same part whatever the order given";
      const auto cases = JUnitElements(report, "testcase");
      for (const auto& testcase : cases) played.insert(testcase.at("name"));
      fewest = std::min(fewest, cases.size());
      most = std::max(most, cases.size());
      const auto suite = JUnitElements(report, "testsuite");
      ASSERT_EQ(suite.size(), 1u);
      EXPECT_EQ(suite[0].at("tests"), std::to_string(cases.size()));
      suites.insert(suite[0].at("name"));
      // An empty part says how many files it was given and still passes, with "0 passed, 0
      // failed".
      if (cases.empty()) {
        EXPECT_EQ(run.out, "tq4-scenario: part " + std::to_string(index) + " of " + std::to_string(count) +
                               " holds none of the 7 files given\n0 passed, 0 failed\n");
      }
    }
    // Across the parts each file played exactly once.
    EXPECT_EQ(played, std::multiset<std::string>(files.begin(), files.end()));
    EXPECT_LE(most - fewest, 1u);
    // Distinct suite names let the reports of the parts be merged.
    EXPECT_EQ(suites.size(), static_cast<size_t>(count)) << "each part's suite has its own name";
  }
  // Without --shard the report names its suite as before.
  RunTool({"--junit", folder / "junit/whole.xml", files[0]});
  // Without --shard the suite takes the tool's own name.
  EXPECT_EQ(JUnitElements(folder / "junit/whole.xml", "testsuite")[0].at("name"), "tq4-scenario");
}

// --list prints one name a line: fields start with Cursor, and screens end with "none", the value
// "expect screen none" uses. Any other list is refused with status 2, and the "=" form gives the
// same output.
TEST(Runner, ListsTheFieldsAndScreensAScenarioCanRead) {
  const ToolRun fields = RunTool({"--list", "fields"});
  EXPECT_EQ(fields.status, 0);
  EXPECT_EQ(fields.out.substr(0, 7), "Cursor\n");
  EXPECT_NE(fields.out.find("\nCyclesPos\n"), std::string::npos);
  EXPECT_NE(fields.out.find("\nPanel.Led\n"), std::string::npos);
  const ToolRun screens = RunTool({"--list", "screens"});
  EXPECT_EQ(screens.status, 0);
  EXPECT_NE(screens.out.find("ScreenMainMenu\n"), std::string::npos);
  EXPECT_EQ(LastLine(screens.out), "none");
  EXPECT_EQ(RunTool({"--list", "keys"}).status, 2);
  EXPECT_EQ(RunTool({"--list=screens"}).out, screens.out);
}

// XmlEscape turns the five markup characters into entities, so the result fits in an attribute. It
// keeps \n, writes tab and CR as character references, passes valid UTF-8 unchanged, and puts EF
// BF BD (U+FFFD) in place of control bytes XML cannot hold.
TEST(Reports, XmlEscapeKeepsTheTextAndDropsWhatXmlCannotHold) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"line\nnext\ttab\rcr", "line\nnext&#9;tab&#13;cr"},
      {"caf\xC3\xA9 \xE2\x88\x92", "caf\xC3\xA9 \xE2\x88\x92"},
      {std::string("nul\0bell\x07", 9), "nul\xEF\xBF\xBD" "bell\xEF\xBF\xBD"},
      // One U+FFFD a byte that is not part of a UTF-8 character: a stray byte, a cut
      // sequence, a surrogate, an overlong form.
      {"bad \xFF \xC3 \xED\xA0\x80 \xC0\xAF",
       "bad \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // The text is printed beside a mismatch, so the case that failed can be found.
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.text), c.escaped) << c.text;
}

}  // namespace
