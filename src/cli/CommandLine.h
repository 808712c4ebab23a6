// SPDX-License-Identifier: MIT
// One reader of command-line options for every program of the project, with GNU's conventions.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option a program takes: --Name (and -Short when it has one letter), with a value when
// Takes names what the value is ("a file"); the problem of a missing value reads
// "--Name takes a file". Id is the program's own number for it.
struct OptionRule {
  const char* Name;
  char Short;
  const char* Takes;
  int Id;
};

// An option that belongs to another reader of the same command line (Qt's -platform NAME):
// accepted as -Name or --Name, skipped with its value, and left where it is.
struct PassThroughOption {
  const char* Name;
  bool TakesValue;
};

// What a program's command line may hold.
struct CommandSyntax {
  std::span<const OptionRule> Options;
  bool TakesOperands = true;  // false: any argument that is no option is refused
  std::span<const PassThroughOption> PassThrough = {};
};

struct GivenOption {
  int Id;
  std::string Value;  // empty for an option without a value
};

struct CommandLine {
  std::vector<GivenOption> Options;   // in the order given
  std::vector<std::string> Operands;  // the other arguments, in the order given
  std::string Problem;                // why the command line was refused
};

// Reads argv[1..argc): --opt value and --opt=value alike, short options (-h, -ho VALUE), operands
// anywhere among the options, and everything after "--" an operand. An option must be
// spelled whole (no abbreviations), and an empty value counts as none. False, with the
// problem in line->Problem, at the first argument not understood. argv is not changed.
// Uses getopt_long, whose state is global: not for two threads at once.
bool ReadCommandLine(int argc, const char* const* argv, const CommandSyntax& syntax, CommandLine* line);

// The line every program's --help gives about the spelling of options.
inline constexpr const char* OPTION_SPELLING_HELP =
    "  a value follows its option or is joined to it by '=' (--opt=value); '--' ends the options\n";

// What every program prints on standard error when its command line is refused, GNU's way:
// "PROGRAM: PROBLEM" and where to read about the options.
std::string CommandLineRefusal(std::string_view program, std::string_view problem);
