// SPDX-License-Identifier: MIT
// The command-line reader: getopt_long in GNU's in-order mode, with the project's own wording.
#include "cli/CommandLine.h"

#include <getopt.h>

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// getopt_long reports a long option by its val; these are above every character.
constexpr int LONG_BASE = 256;

// How many arguments from argv[at] belong to another reader (the option and its value); 0
// when argv[at] is not such an option.
int PassedThrough(int argc, const char* const* argv, int at, std::span<const PassThroughOption> passThrough) {
  std::string_view arg(argv[at]);
  if (arg.size() < 2 || arg[0] != '-') return 0;
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  for (const PassThroughOption& other : passThrough) {
    if (arg == other.Name) return other.TakesValue && at + 1 < argc ? 2 : 1;
  }
  return 0;
}

// The option's name as written in a long option's argument ("--name" or "--name=value").
std::string_view WrittenName(const char* arg) {
  std::string_view name(arg + 2);
  return name.substr(0, name.find('='));
}

// The option of the table that getopt_long's code names; -1 when none does.
int IndexOf(std::span<const OptionRule> options, int code) {
  if (code >= LONG_BASE) return code - LONG_BASE;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i].Short != 0 && options[i].Short == code) return static_cast<int>(i);
  }
  return -1;
}

bool Refuse(CommandLine* line, std::string problem, std::string french) {
  line->Problem = std::move(problem);
  line->ProblemFrench = std::move(french);
  return false;
}

// A word of the command line quoted in the problem: 'x' in English, « x » in French.
bool RefuseUnknown(CommandLine* line, std::string_view arg) {
  return Refuse(line, "unknown option '" + std::string(arg) + "'", "option non reconnue « " + std::string(arg) + " »");
}

// An argument that is no option: kept in order, or refused where the program takes none.
bool TakeOperand(const CommandSyntax& syntax, const char* arg, CommandLine* line) {
  if (!syntax.TakesOperands) {
    return Refuse(line, "unexpected argument '" + std::string(arg) + "'", "argument inattendu « " + std::string(arg) + " »");
  }
  line->Operands.emplace_back(arg);
  return true;
}

}  // namespace

bool ReadCommandLine(int argc, const char* const* argv, const CommandSyntax& syntax, CommandLine* line) {
  if (argc < 1) return true;
  const std::span<const OptionRule> options = syntax.Options;
  // '-': operands are returned in place (code 1), so argv is never permuted; ':': a missing
  // value is told apart from an unknown option, and getopt prints nothing itself.
  std::string shorts = "-:";
  std::vector<option> longs;
  for (size_t i = 0; i < options.size(); ++i) {
    const bool takesValue = options[i].Takes.English != nullptr;
    if (options[i].Short != 0) {
      shorts += options[i].Short;
      if (takesValue) shorts += ':';
    }
    longs.push_back({options[i].Name, takesValue ? required_argument : no_argument, nullptr,
                     LONG_BASE + static_cast<int>(i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});
  // getopt_long takes argv as char* const*; it reads the strings and never writes them.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);

  // optind 0, not 1: GNU's getopt starts afresh, also after an earlier reading. It starts on
  // an empty command line, so that each argument, the first too, can be looked at below
  // before getopt reads it.
  optind = 0;
  opterr = 0;
  char* const empty[] = {args[0], nullptr};
  getopt_long(1, empty, shorts.c_str(), longs.data(), nullptr);
  for (;;) {
    // Between the letters of -abc this looks at -abc again, which passes nothing through.
    if (optind < argc) {
      const int skip = PassedThrough(argc, argv, optind, syntax.PassThrough);
      if (skip > 0) {
        optind += skip;
        continue;
      }
    }
    const int at = optind;  // the argument being read
    const bool isLong = at < argc && std::strncmp(argv[at], "--", 2) == 0;
    const int code = getopt_long(argc, args.data(), shorts.c_str(), longs.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      if (!TakeOperand(syntax, optarg, line)) return false;
      continue;
    }
    const int index = code == '?' ? -1 : IndexOf(options, code == ':' ? optopt : code);
    if (index < 0) return RefuseUnknown(line, argv[at]);
    const OptionRule& given = options[static_cast<size_t>(index)];
    // getopt_long takes "--rec" for "--record"; here a name is spelled whole, so that a new
    // option never changes what an old command line means.
    if (isLong && WrittenName(argv[at]) != given.Name) return RefuseUnknown(line, argv[at]);
    const bool takesValue = given.Takes.English != nullptr;
    if (takesValue && (code == ':' || optarg == nullptr || optarg[0] == '\0')) {
      const std::string written = isLong ? std::string("--") + given.Name : std::string("-") + given.Short;
      const char* french = given.Takes.French != nullptr ? given.Takes.French : given.Takes.English;
      return Refuse(line, written + " takes " + given.Takes.English, written + " attend " + french);
    }
    line->Options.push_back({given.Id, takesValue ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) {
    if (!TakeOperand(syntax, argv[i], line)) return false;
  }
  return true;
}

std::string CommandLineRefusal(std::string_view program, std::string_view problem, UiLanguage language) {
  std::string text(program);
  if (language == UiLanguage::French) {
    // French puts a space before the colon.
    text.append(" : ").append(problem).append("\nSaisissez « ").append(program).append(" --help » pour plus d'informations.\n");
  } else {
    text.append(": ").append(problem).append("\nTry '").append(program).append(" --help' for more information.\n");
  }
  return text;
}
