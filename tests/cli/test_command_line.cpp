// SPDX-License-Identifier: MIT
// The command-line reader: both spellings of a value, "--", operands among options, the
// problems it words, Qt's options passed through, and a fresh start at every reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/QtOptions.h"

namespace {

enum Id { HELP, CHECK, RECORD, OUTPUT };

// --output has no French wording of its value: the English one stands in.
constexpr OptionRule OPTIONS[] = {
    {"help", 'h', {}, HELP},
    {"check", 0, {}, CHECK},
    {"record", 0, {"a file", "un fichier"}, RECORD},
    {"output", 'o', {"a path", nullptr}, OUTPUT},
};
const char* const NAMES[] = {"help", "check", "record", "output"};

enum class Syntax { Runner, Window, NoPassThrough };

// What was read, as "name=value name | operand operand", or "! problem".
std::string Read(const std::vector<std::string>& args, Syntax syntax) {
  std::vector<const char*> argv{"prog"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const std::vector<const char*> before = argv;
  CommandSyntax rules{.Options = OPTIONS};
  if (syntax == Syntax::Window) rules = {.Options = OPTIONS, .TakesOperands = false, .PassThrough = QT_OPTIONS};
  CommandLine line;
  const bool ok = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), rules, &line);
  EXPECT_EQ(argv, before) << "argv is left as it was";
  if (!ok) return "! " + line.Problem;
  std::string read;
  for (const GivenOption& given : line.Options) {
    read += std::string(NAMES[given.Id]) + (given.Value.empty() ? "" : "=" + given.Value) + " ";
  }
  read += "|";
  for (const std::string& operand : line.Operands) read += " " + operand;
  return read;
}

struct Case {
  std::vector<std::string> args;
  Syntax syntax;
  const char* read;
};

const Case CASES[] = {
    // A value as the next argument or after '='; options and operands in any order.
    {{"--record", "r.scn"}, Syntax::Runner, "record=r.scn |"},
    {{"--record=r.scn"}, Syntax::Runner, "record=r.scn |"},
    {{"--record=a=b"}, Syntax::Runner, "record=a=b |"},
    {{"a.scn", "--check", "b.scn", "--record", "r", "c.scn"}, Syntax::Runner, "check record=r | a.scn b.scn c.scn"},
    {{"--record", "1", "--record=2"}, Syntax::Runner, "record=1 record=2 |"},
    {{}, Syntax::Runner, "|"},
    // A value is taken whatever it looks like.
    {{"--record", "--check"}, Syntax::Runner, "record=--check |"},
    {{"--record", "--"}, Syntax::Runner, "record=-- |"},
    {{"--record", "-platform", "--check"}, Syntax::Window, "record=-platform check |"},
    // "--" ends the options; "-" alone is an operand.
    {{"--", "--check", "-h", "-"}, Syntax::Runner, "| --check -h -"},
    {{"a", "--", "b"}, Syntax::Runner, "| a b"},
    {{"-", "--check"}, Syntax::Runner, "check | -"},
    // Short options, alone, grouped, with a value attached or following.
    {{"-h"}, Syntax::Runner, "help |"},
    {{"-o", "out"}, Syntax::Runner, "output=out |"},
    {{"-oout"}, Syntax::Runner, "output=out |"},
    {{"-ho", "x", "y"}, Syntax::Runner, "help output=x | y"},
    // Unknown options, named as written; names are spelled whole.
    {{"--frobnicate"}, Syntax::Runner, "! unknown option '--frobnicate'"},
    {{"a.scn", "--frobnicate=1"}, Syntax::Runner, "! unknown option '--frobnicate=1'"},
    {{"--rec", "r.scn"}, Syntax::Runner, "! unknown option '--rec'"},
    {{"--rec=r.scn"}, Syntax::Runner, "! unknown option '--rec=r.scn'"},
    {{"--check=yes"}, Syntax::Runner, "! unknown option '--check=yes'"},
    {{"-x"}, Syntax::Runner, "! unknown option '-x'"},
    {{"-hx"}, Syntax::Runner, "! unknown option '-hx'"},
    {{"-platform", "offscreen"}, Syntax::NoPassThrough, "! unknown option '-platform'"},
    // A missing value, also at the end and when empty.
    {{"a.scn", "--record"}, Syntax::Runner, "! --record takes a file"},
    {{"--record="}, Syntax::Runner, "! --record takes a file"},
    {{"--record", ""}, Syntax::Runner, "! --record takes a file"},
    {{"--output"}, Syntax::Runner, "! --output takes a path"},
    {{"-o"}, Syntax::Runner, "! -o takes a path"},
    {{"-ho"}, Syntax::Runner, "! -o takes a path"},
    // The window takes no operand, also after "--".
    {{"stray"}, Syntax::Window, "! unexpected argument 'stray'"},
    {{""}, Syntax::Window, "! unexpected argument ''"},
    {{"--check", "--", "x"}, Syntax::Window, "! unexpected argument 'x'"},
    {{"--"}, Syntax::Window, "|"},
    // Qt's options pass through, with one dash or two, the first argument too; their values
    // are neither options nor operands, even when they look like options.
    {{"-platform", "offscreen", "--check"}, Syntax::Window, "check |"},
    {{"--display", ":1", "-reverse", "-h", "-style", "fusion"}, Syntax::Window, "help |"},
    {{"-display", "--check"}, Syntax::Window, "|"},
    {{"--check", "-platform"}, Syntax::Window, "check |"},
    {{"-platform", "offscreen", "stray"}, Syntax::Window, "! unexpected argument 'stray'"},
    // Qt reads no "-platform=NAME": it would be silently lost.
    {{"-platform=offscreen"}, Syntax::Window, "! unknown option '-platform=offscreen'"},
    {{"--platform=offscreen"}, Syntax::Window, "! unknown option '--platform=offscreen'"},
    {{"-reverse=1"}, Syntax::Window, "! unknown option '-reverse=1'"},
};

TEST(CommandLine, ReadsEachCaseAsGnuProgramsDo) {
  for (const Case& c : CASES) {
    std::string args;
    for (const std::string& arg : c.args) args += " '" + arg + "'";
    EXPECT_EQ(Read(c.args, c.syntax), c.read) << args;
  }
}

// Each problem in both languages, and the options read before it, which tell a program's
// --lang given ahead of the fault.
TEST(CommandLine, WordsEachProblemInEnglishAndFrench) {
  struct Problem {
    std::vector<std::string> args;
    Syntax syntax;
    const char* english;
    const char* french;
  };
  const Problem problems[] = {
      {{"--frobnicate"}, Syntax::Runner, "unknown option '--frobnicate'", "option non reconnue « --frobnicate »"},
      {{"--rec=r.scn"}, Syntax::Runner, "unknown option '--rec=r.scn'", "option non reconnue « --rec=r.scn »"},
      {{"-hx"}, Syntax::Runner, "unknown option '-hx'", "option non reconnue « -hx »"},
      {{"stray"}, Syntax::Window, "unexpected argument 'stray'", "argument inattendu « stray »"},
      {{"--record"}, Syntax::Runner, "--record takes a file", "--record attend un fichier"},
      {{"--record="}, Syntax::Runner, "--record takes a file", "--record attend un fichier"},
      // Without a French wording of the value, the English one stands in.
      {{"-o"}, Syntax::Runner, "-o takes a path", "-o attend a path"},
  };
  for (const Problem& p : problems) {
    std::vector<const char*> argv{"prog", "--check"};
    for (const std::string& arg : p.args) argv.push_back(arg.c_str());
    CommandLine line;
    const CommandSyntax rules = p.syntax == Syntax::Window
                                    ? CommandSyntax{.Options = OPTIONS, .TakesOperands = false, .PassThrough = QT_OPTIONS}
                                    : CommandSyntax{.Options = OPTIONS};
    ASSERT_FALSE(ReadCommandLine(static_cast<int>(argv.size()), argv.data(), rules, &line)) << p.english;
    EXPECT_EQ(line.ProblemIn(UiLanguage::English), p.english);
    EXPECT_EQ(line.Problem, p.english);
    EXPECT_EQ(line.ProblemIn(UiLanguage::French), p.french);
    ASSERT_FALSE(line.Options.empty()) << p.english;
    EXPECT_EQ(line.Options[0].Id, CHECK) << "the options before the fault are kept";
  }
}

TEST(CommandLine, RefusesInGnuWordingOfEachLanguage) {
  EXPECT_EQ(CommandLineRefusal("tq4sim", "unknown option '--x'"),
            "tq4sim: unknown option '--x'\nTry 'tq4sim --help' for more information.\n");
  EXPECT_EQ(CommandLineRefusal("tq4sim", "unknown option '--x'", UiLanguage::English),
            "tq4sim: unknown option '--x'\nTry 'tq4sim --help' for more information.\n");
  EXPECT_EQ(CommandLineRefusal("tq4-scenario", "option non reconnue « --x »", UiLanguage::French),
            "tq4-scenario : option non reconnue « --x »\nSaisissez « tq4-scenario --help » pour plus d'informations.\n");
}

TEST(CommandLine, EveryReadingStartsAfresh) {
  // getopt's state is global: a reading that stopped inside "-hx" or after "--" must not
  // reach into the next one. The cases read again in reverse order.
  for (size_t i = std::size(CASES); i-- > 0;) {
    EXPECT_EQ(Read(CASES[i].args, CASES[i].syntax), CASES[i].read) << i;
    EXPECT_EQ(Read({"--check", "a"}, Syntax::Runner), "check | a") << "after case " << i;
  }
}

}  // namespace
