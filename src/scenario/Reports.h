// SPDX-License-Identifier: MIT
// What tq4-scenario reports: a line per file, the closing count, and a JUnit XML report
// for CI servers.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

enum class FileVerdict { Passed, Failed, Rejected };

// How one scenario file ended.
struct FileResult {
  std::string Path;
  FileVerdict Verdict = FileVerdict::Passed;
  bool CheckedOnly = false;  // --check: read and checked, not played ("checked", not "passed")
  double Seconds = 0;        // reading and playing it
  int Line = 0;              // the step that failed or could not be played; 0 for the whole file
  int ProblemLine = 0;       // a file rejected when read: the line of its first problem (0 for none)
  std::string Message;       // what failed, or every problem of a rejected file, one a line
  std::string Expected;      // a failed expectation's wanted and found values
  std::string Actual;
  std::vector<ScenarioFailure> Failures;  // every failed expectation (the first as above)
};

// Every problem of a rejected file with its line, on err.
void ReportProblems(std::ostream& err, const std::string& path, const std::vector<ScenarioError>& errors);
// Takes a play's outcome into result (verdict, line, message, values) and returns the detail
// for the file's line ("44 expectations held in 365 passes").
std::string ApplyOutcome(const ScenarioOutcome& outcome, FileResult* result);
// The file's line on out ("passed", "failed at line N", "rejected"), the details on err:
// every failure, or the problem that stopped the file (none when result.Message is empty:
// the caller printed them as they happened).
void ReportFile(std::ostream& out, std::ostream& err, const FileResult& result, const std::string& detail);
// "N passed, M failed", with ", K rejected" when any was; under --check "N checked, K
// rejected".
std::string ClosingLine(const std::vector<FileResult>& results);

// Text made safe for XML content and attribute values: markup characters escaped,
// characters XML cannot hold and bytes that are not UTF-8 replaced by U+FFFD.
std::string XmlEscape(const std::string& text);
// The JUnit XML report: a testsuites root holding one testsuite (with its timestamp and
// host), one testcase per file (its path as the name and file, the failing line, its
// time), one failure listing every failed expectation, an error for a rejected file, and
// the pictures of a failure as attachments in system-out ("[[ATTACHMENT|path]]").
// suite names the testsuite, so that the reports of the parts of one suite played apart
// (--shard) can be merged.
std::string JUnitReport(const std::vector<FileResult>& results, double seconds, const std::string& timestamp,
                        const std::string& hostname, const std::string& suite = "tq4-scenario");
// The ISO 8601 time (UTC) and the machine's name, for the report.
std::string ReportTimestamp();
std::string ReportHostname();
