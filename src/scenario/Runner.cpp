// SPDX-License-Identifier: MIT
// The command line of tq4-scenario: each file read, checked and played from a fresh
// instrument, a line per file, a closing count, and the reports and pictures asked for.
#include "scenario/Runner.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Language.h"
#include "scenario/GTrace.h"
#include "scenario/Pictures.h"
#include "scenario/Reports.h"
#include "scenario/RunnerHelp.h"
#include "scenario/Scenario.h"
#include "scenario/StateFields.h"
#include "scenario/TextKit.h"
#include "Version.h"

namespace {

// A problem of the command line in the user's language.
std::string Worded(UiLanguage language, std::string english, std::string french) {
  // Picks the French text only for a French user; every other language gets the English one.
  return language == UiLanguage::French ? std::move(french) : std::move(english);
}

struct Options {
  bool Check = false;
  bool NoPictures = false;
  bool StopAtFirst = false;
  bool Update = false;
  std::string List;
  std::string Record;
  std::string Artifacts;
  std::string JUnit;
  std::string Trace;
  std::string Scale;
  // ShardIndex stays 0 when --shard is absent, and FilesToPlay relies on that.
  int ShardIndex = 0;  // --shard I/N: I from 1 to N; 0 without --shard
  int ShardCount = 0;
  std::vector<std::string> Files;
};

enum OptionId {
  // These ids tie each OPTIONS entry to its case in ReadOptions.
  CHECK, NO_PICTURES, STOP_AT_FIRST, UPDATE, LIST, HELP, VERSION, RECORD, ARTIFACTS, JUNIT, TRACE, SCALE, SHARD
};

// The options, with what the value of each is.
constexpr OptionRule OPTIONS[] = {
    {"check", 0, {}, CHECK},
    {"no-pictures", 0, {}, NO_PICTURES},
    {"stop-at-first", 0, {}, STOP_AT_FIRST},
    {"update", 0, {}, UPDATE},
    {"list", 0, {"'fields' or 'screens'", "« fields » ou « screens »"}, LIST},
    {"help", 'h', {}, HELP},
    {"version", 0, {}, VERSION},
    {"record", 0, {"a path", "un chemin"}, RECORD},
    {"artifacts", 0, {"a path", "un chemin"}, ARTIFACTS},
    {"junit", 0, {"a path", "un chemin"}, JUNIT},
    {"trace", 0, {"a path", "un chemin"}, TRACE},
    {"scale", 0, {"a number", "un nombre"}, SCALE},
    {"shard", 0, {"a part as I/N", "une part sous la forme I/N"}, SHARD},
};

// "--shard I/N": the I-th of N parts, 1 <= I <= N.
bool ReadShard(const std::string& value, Options* options, UiLanguage language, std::string* problem) {
  // Capping the part count keeps both numbers within int for the casts below.
  constexpr int64_t MOST_PARTS = 1000000;
  const size_t slash = value.find('/');
  int64_t index = 0, count = 0;
  // A leading '+' on either number is refused even when it parses. If slash is the last character,
  // value[slash + 1] reads the string's terminating character, not beyond it.
  if (slash == std::string::npos || !ParseInteger(value.substr(0, slash), &index) ||
      !ParseInteger(value.substr(slash + 1), &count) || value[0] == '+' || value[slash + 1] == '+') {
    *problem = Worded(language,
                      "--shard takes a part as I/N, two whole numbers (1/2 is the first of two parts), not '" + value + "'",
                      "--shard attend une part sous la forme I/N, deux nombres entiers (1/2 est la première de deux "
                      "parts), pas « " + value + " »");
    return false;
  }
  const std::string most = std::to_string(MOST_PARTS);
  // The count is checked before the index, so the message for the index can give its range.
  if (count < 1 || count > MOST_PARTS) {
    *problem = Worded(language, "--shard " + value + ": the number of parts is from 1 to " + most,
                      "--shard " + value + " : le nombre de parts va de 1 à " + most);
    return false;
  }
  if (index < 1 || index > count) {
    const std::string parts = std::to_string(count);
    *problem = Worded(language, "--shard " + value + ": the parts of " + parts + " are numbered from 1 to " + parts,
                      "--shard " + value + " : les parts de " + parts + " sont numérotées de 1 à " + parts);
    return false;
  }
  options->ShardIndex = static_cast<int>(index);
  options->ShardCount = static_cast<int>(count);
  return true;
}

// The files this run plays: all of them, or with --shard the I-th part of the files sorted
// by their paths as given and dealt in turn (the first to part 1, the second to part 2, ...),
// so the parts differ by at most one file and do not depend on the order of the arguments.
std::vector<std::string> FilesToPlay(const Options& options) {
  // Without --shard every file is played in the order given, duplicates included.
  if (options.ShardCount == 0) return options.Files;
  std::vector<std::string> sorted = options.Files;
  // For example, files c, a, d, b with --shard 2/3 sort to a, b, c, d. Part 2 starts at index 1
  // and steps by 3, so it holds only b; part 1 holds a and d.
  std::stable_sort(sorted.begin(), sorted.end());
  std::vector<std::string> part;
  for (size_t i = static_cast<size_t>(options.ShardIndex - 1); i < sorted.size();
       i += static_cast<size_t>(options.ShardCount)) {
    part.push_back(sorted[i]);
  }
  return part;
}

// Reads the options; false (with a message) when they are not understood.
bool ReadOptions(int argc, const char* const* argv, Options* options, bool* help, bool* version,
                 UiLanguage language, std::string* problem) {
  // The picture scale is reset before parsing, so a --scale from an earlier run in the same
  // process does not carry over.
  SetPictureScale(PICTURE_SCALE);  // each run from the default, also several runs in one process
  CommandLine line;
  if (!ReadCommandLine(argc, argv, {.Options = OPTIONS}, &line)) {
    *problem = line.ProblemIn(language);
    return false;
  }
  options->Files = line.Operands;
  for (const GivenOption& given : line.Options) {
    switch (given.Id) {
      case CHECK: options->Check = true; break;
      case NO_PICTURES: options->NoPictures = true; break;
      case STOP_AT_FIRST: options->StopAtFirst = true; break;
      case UPDATE: options->Update = true; break;
      case LIST:
        // Any value other than the two names is refused here. RunScenarioTool then tells the two
        // apart by exact match.
        if (given.Value != "fields" && given.Value != "screens") {
          *problem = Worded(language, "--list takes 'fields' or 'screens'", "--list attend « fields » ou « screens »");
          return false;
        }
        options->List = given.Value;
        break;
      case HELP: *help = true; break;
      case VERSION: *version = true; break;
      case RECORD: options->Record = given.Value; break;
      case ARTIFACTS: options->Artifacts = given.Value; break;
      case JUNIT: options->JUnit = given.Value; break;
      case TRACE: options->Trace = given.Value; break;
      case SCALE: options->Scale = given.Value; break;
      case SHARD:
        if (!ReadShard(given.Value, options, language, problem)) return false;
        break;
    }
  }
  if (!options->Scale.empty()) {
    const std::string& scale = options->Scale;
    // Only a single character from '1' to the digit of PICTURE_SCALE_MAX is accepted, so "10", "0"
    // and "2x" are all refused.
    if (scale.size() != 1 || scale[0] < '1' || scale[0] > '0' + PICTURE_SCALE_MAX) {
      const std::string most = std::to_string(PICTURE_SCALE_MAX);
      *problem = Worded(language, "--scale takes a whole number from 1 to " + most + ", not '" + scale + "'",
                        "--scale attend un nombre entier de 1 à " + most + ", pas « " + scale + " »");
      return false;
    }
    SetPictureScale(scale[0] - '0');
  }
  // --help, --version and --list work without files; anything else needs at least one.
  if (options->Files.empty() && !*help && !*version && options->List.empty()) {
    *problem = Worded(language, "no scenario file given", "aucun fichier de scénario donné");
    return false;
  }
  return true;
}

bool IsFolderPath(const std::string& path) {
  std::error_code code;
  // A trailing slash counts as a folder even before the folder exists. The error_code form keeps
  // is_directory from throwing on a missing path. path.back() needs a non-empty path, which
  // PicturePathFor ensures.
  return path.back() == '/' || std::filesystem::is_directory(path, code);
}

// The GIF of each file's session: the path itself for one file, NAME.gif in the folder for
// several (or when the path is a folder).
std::string PicturePathFor(const Options& options, const std::string& path, const std::string& file,
                           const char* extension) {
  if (path.empty()) return "";
  // With a single file and a path that is not a folder, the path is used as given. Otherwise each
  // file's picture goes into the path, named from StemOf of the file plus the extension.
  if (options.Files.size() == 1 && !IsFolderPath(path)) return path;
  return JoinPath(path, StemOf(file) + extension);
}

std::string RecordPathFor(const Options& options, const std::string& file) {
  return PicturePathFor(options, options.Record, file, ".gif");
}

// Writes the play's G trace; false with a message when the file cannot be written.
bool WriteTrace(const std::string& path, const GTrace& trace, std::string* error) {
  // The parent folders are created first, so a fresh folder such as out/traces/ can be written to.
  if (!MakeParentFolders(path, error)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << trace.Svg(1200, 360);
  file.close();
  // The stream's state after close also catches a failed final flush.
  if (!file) *error = "cannot write '" + path + "'";
  return static_cast<bool>(file);
}

// Pictures named after their scenarios must not overwrite each other.
bool NamesAreDistinct(const Options& options, UiLanguage language, std::string* problem) {
  // The check is needed only when several files would each name a picture from StemOf. A single
  // file writes to the path itself.
  const bool named = options.Files.size() > 1 &&
                     (!options.Record.empty() || !options.Artifacts.empty() || !options.Trace.empty());
  if (!named) return true;
  std::map<std::string, std::string> seen;
  for (const std::string& file : options.Files) {
    // emplace fails for a stem that is already taken, and at then points to the first file that
    // took it.
    const auto [at, fresh] = seen.emplace(StemOf(file), file);
    if (!fresh) {
      *problem = Worded(language,
                        "'" + at->second + "' and '" + file + "' would write pictures of the same name '" + at->first + "'",
                        "« " + at->second + " » et « " + file + " » écriraient des images du même nom « " + at->first +
                            " »");
      return false;
    }
  }
  return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

FileResult RunFile(const Options& options, const std::string& path, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  FileResult result;
  result.Path = path;
  result.CheckedOnly = options.Check;
  Scenario scenario;
  // Missing frames are allowed only when --update may write them, and never under --check.
  scenario.FramesMayBeMissing = options.Update && !options.Check;
  std::vector<ScenarioError> errors;
  if (!LoadScenarioFile(path, scenario, errors)) {
    result.Verdict = FileVerdict::Rejected;
    for (const ScenarioError& error : errors) {
      if (error.Line > 0 && result.ProblemLine == 0) result.ProblemLine = error.Line;
    }
    std::ostringstream problems;
    ReportProblems(problems, path, errors);
    result.Message = problems.str();
    // This is printed here because ReportFile prints a rejected Message only when Line > 0, and
    // Line is still 0.
    err << result.Message;
    result.Seconds = SecondsSince(start);
    // ReportFile still writes the verdict line "rejected, nothing was played".
    ReportFile(out, err, result, "nothing was played");
    return result;
  }
  if (options.Check) {
    result.CheckedOnly = true;
    result.Seconds = SecondsSince(start);
    // A checked file gets "checked, N steps, sound".
    ReportFile(out, err, result, std::to_string(scenario.Steps.size()) + " steps, sound");
    return result;
  }

  PlayOptions play;
  play.WritePictures = !options.NoPictures;
  play.RecordPath = RecordPathFor(options, path);
  play.ArtifactsDir = options.Artifacts;
  play.ArtifactsStem = StemOf(path);
  play.StopAtFirst = options.StopAtFirst;
  play.Update = options.Update;
  const std::string tracePath = PicturePathFor(options, options.Trace, path, ".svg");
  GTrace trace(GTraceSpan::Whole, 2048);
  uint64_t passes = 0;
  // The callback captures trace and passes by reference; both outlive RunScenario. Passes are
  // numbered from 1.
  if (!tracePath.empty()) play.EveryPass = [&trace, &passes] { trace.Record(++passes, State); };
  ScenarioOutcome outcome = RunScenario(scenario, out, play);
  std::string traceError;
  // A trace that cannot be written turns only a passing play into an error. A failed or errored
  // play keeps its own outcome, and the trace problem is not reported.
  if (!tracePath.empty() && !WriteTrace(tracePath, trace, &traceError) && outcome.Status == ScenarioStatus::Passed) {
    outcome.Status = ScenarioStatus::Error;
    outcome.Message = path + ": " + traceError;
  }
  result.Seconds = SecondsSince(start);
  // Notes from the play go to err, each prefixed with the file's path.
  for (const std::string& note : outcome.Notes) err << path << ": note: " << note << "\n";
  const std::string detail = ApplyOutcome(outcome, &result);
  // A rejection with no step line would not be printed by ReportFile, so its message is printed
  // here.
  if (result.Verdict == FileVerdict::Rejected && result.Line == 0) err << result.Message << "\n";
  ReportFile(out, err, result, detail);
  return result;
}

}  // namespace

// Returns 0 when everything passed or was checked. It returns 1 when any expectation failed, and 2
// for a refused command line, a rejected file or a JUnit report that could not be written.
int RunScenarioTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options options;
  bool help = false;
  bool version = false;
  std::string problem;
  // Refusals and --help speak the user's language; everything else the runner writes is read
  // by scripts and CI as well, and stays as it is.
  const UiLanguage language = LanguageFromEnvironment();
  if (!ReadOptions(argc, argv, &options, &help, &version, language, &problem) ||
      !NamesAreDistinct(options, language, &problem)) {
    err << CommandLineRefusal("tq4-scenario", problem, language);
    return 2;
  }
  if (help) {
    out << RunnerHelp(language);
    return 0;
  }
  if (version) {
    out << "tq4-scenario " << TQ4_VERSION << "\n";
    return 0;
  }
  if (!options.List.empty()) {
    if (options.List == "fields") {
      for (int i = 0; i < STATE_FIELD_COUNT; ++i) out << STATE_FIELDS[i].Name << "\n";
    } else {
      for (int i = 0; i < SCREEN_NAME_COUNT; ++i) out << SCREEN_NAMES[i].Name << "\n";
      // "none" comes after the screen names, since the table does not include it.
      out << "none\n";
    }
    return 0;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<FileResult> results;
  const std::vector<std::string> files = FilesToPlay(options);
  const std::string part = options.ShardCount == 0 ? std::string()
                                                   : "part " + std::to_string(options.ShardIndex) + " of " +
                                                         std::to_string(options.ShardCount);
  // A part with no file (more parts than files) has nothing to play, and nothing failed.
  if (!part.empty() && files.empty()) {
    out << "tq4-scenario: " << part << " holds none of the " << options.Files.size()
        << (options.Files.size() == 1 ? " file given\n" : " files given\n");
  }
  for (const std::string& file : files) results.push_back(RunFile(options, file, out, err));
  // Under --check with nothing to play this gives "0 checked"; ClosingLine would say "0 passed, 0
  // failed".
  out << (results.empty() && options.Check ? "0 checked" : ClosingLine(results)) << "\n";

  int status = 0;
  for (const FileResult& result : results) {
    // A rejection sets 2 whatever comes after it. A failure sets 1 only while nothing worse has
    // been seen.
    if (result.Verdict == FileVerdict::Rejected) status = 2;
    if (result.Verdict == FileVerdict::Failed && status == 0) status = 1;
  }
  if (!options.JUnit.empty()) {
    std::string error;
    bool written = MakeParentFolders(options.JUnit, &error);
    if (written) {
      std::ofstream report(options.JUnit, std::ios::binary | std::ios::trunc);
      report << JUnitReport(results, SecondsSince(start), ReportTimestamp(), ReportHostname(),
                            part.empty() ? "tq4-scenario" : "tq4-scenario " + part);
      report.close();
      written = static_cast<bool>(report);
      if (!written) error = "cannot write '" + options.JUnit + "'";
    }
    if (!written) {
      err << "tq4-scenario: " << error << "\n";
      // A report that cannot be written returns 2, even when every file passed.
      return 2;
    }
  }
  return status;
}
