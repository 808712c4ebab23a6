// SPDX-License-Identifier: MIT
// One reader of command-line options for every program of the project, with GNU's conventions.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Language.h"

// A short text in both languages of the programs; both null where there is none.
struct BilingualText {
  const char* English = nullptr;
  const char* French = nullptr;

  const char* In(UiLanguage language) const { return language == UiLanguage::French ? French : English; }
};

// An option a program takes: --Name (and -Short when it has one letter), with a value when
// Takes names what the value is ({"a file", "un fichier"}); the problem of a missing value
// reads "--Name takes a file". Id is the program's own number for it.
struct OptionRule {
  const char* Name;
  char Short;
  BilingualText Takes;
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
  std::string ProblemFrench;          // the same in French

  const std::string& ProblemIn(UiLanguage language) const {
    return language == UiLanguage::French ? ProblemFrench : Problem;
  }
};

// Reads argv[1..argc): --opt value and --opt=value alike, short options (-h, -ho VALUE), operands
// anywhere among the options, and everything after "--" an operand. An option must be
// spelled whole (no abbreviations), and an empty value counts as none. False, with the
// problem in line->Problem (and line->ProblemFrench), at the first argument not understood;
// line->Options then holds the options read before it. argv is not changed.
// Uses getopt_long, whose state is global: not for two threads at once.
bool ReadCommandLine(int argc, const char* const* argv, const CommandSyntax& syntax, CommandLine* line);

// The line every program's --help gives about the spelling of options.
inline constexpr const char* OPTION_SPELLING_HELP =
    "  a value follows its option or is joined to it by '=' (--opt=value); '--' ends the options\n";
inline constexpr const char* OPTION_SPELLING_HELP_FRENCH =
    "  une valeur suit son option ou s'y joint par « = » (--opt=valeur) ; « -- » clôt les options\n";

// What every program prints on standard error when its command line is refused, GNU's way:
// "PROGRAM: PROBLEM" and where to read about the options; in French with the wording of GNU's
// French catalogues ("Saisissez « PROGRAM --help » pour plus d'informations.").
std::string CommandLineRefusal(std::string_view program, std::string_view problem,
                               UiLanguage language = UiLanguage::English);
