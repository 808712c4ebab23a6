// SPDX-License-Identifier: MIT
// Per-file lines, the closing line and the JUnit report of tq4-scenario.
#include "scenario/Reports.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is not one.
size_t Utf8Sequence(const std::string& text, size_t i, uint32_t* codePoint) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  uint32_t point = 0;
  if (lead < 0x80) return *codePoint = lead, 1;
  if ((lead & 0xE0) == 0xC0) length = 2, point = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) length = 3, point = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) length = 4, point = lead & 0x07;
  else return 0;
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
  static const uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < SMALLEST[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  *codePoint = point;
  return length;
}

}  // namespace

void ReportProblems(std::ostream& err, const std::string& path, const std::vector<ScenarioError>& errors) {
  for (const ScenarioError& error : errors) {
    err << path << ":" << (error.Line > 0 ? std::to_string(error.Line) + ":" : "") << " " << error.Message << "\n";
  }
}

std::string ApplyOutcome(const ScenarioOutcome& outcome, FileResult* result) {
  result->Line = outcome.Line;
  result->Message = outcome.Message;
  result->Expected = outcome.Expected;
  result->Actual = outcome.Actual;
  switch (outcome.Status) {
    case ScenarioStatus::Passed:
      result->Verdict = FileVerdict::Passed;
      return std::to_string(outcome.Expectations) + " expectations held in " + std::to_string(outcome.Pumps) +
             " passes";
    case ScenarioStatus::Failed:
      result->Verdict = FileVerdict::Failed;
      return "after " + std::to_string(outcome.Expectations) + " expectations held";
    case ScenarioStatus::Error:
      result->Verdict = FileVerdict::Rejected;
      return "could not be played as written";
  }
  return "";
}

void ReportFile(std::ostream& out, std::ostream& err, const FileResult& result, const std::string& detail) {
  if (result.Verdict != FileVerdict::Passed && !result.Message.empty() && result.Line > 0) {
    out.flush();
    err << result.Message << "\n";
  }
  switch (result.Verdict) {
    case FileVerdict::Passed:
      out << result.Path << ": passed" << (detail.empty() ? "" : ", " + detail) << "\n";
      break;
    case FileVerdict::Failed:
      out << result.Path << ": failed at line " << result.Line << (detail.empty() ? "" : ", " + detail) << "\n";
      break;
    case FileVerdict::Rejected:
      out << result.Path << ": rejected" << (result.Line > 0 ? " at line " + std::to_string(result.Line) : "")
          << (detail.empty() ? "" : ", " + detail) << "\n";
      break;
  }
}

std::string ClosingLine(const std::vector<FileResult>& results) {
  int passed = 0, failed = 0, rejected = 0;
  for (const FileResult& result : results) {
    if (result.Verdict == FileVerdict::Passed) ++passed;
    if (result.Verdict == FileVerdict::Failed) ++failed;
    if (result.Verdict == FileVerdict::Rejected) ++rejected;
  }
  std::string line = std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
  if (rejected > 0) line += ", " + std::to_string(rejected) + " rejected";
  return line;
}

std::string XmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t point = 0;
    const size_t length = Utf8Sequence(text, i, &point);
    const bool allowed = length > 0 && (point >= 0x20 || point == '\t' || point == '\n' || point == '\r') &&
                         point != 0xFFFE && point != 0xFFFF;
    if (!allowed) {
      escaped += "\xEF\xBF\xBD";  // U+FFFD
      i += length > 0 ? length : 1;
      continue;
    }
    switch (point) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      case '\n': escaped += '\n'; break;
      case '\r': escaped += "&#13;"; break;
      case '\t': escaped += "&#9;"; break;
      default: escaped.append(text, i, length);
    }
    i += length;
  }
  return escaped;
}

std::string JUnitReport(const std::vector<FileResult>& results, double seconds) {
  int failures = 0, errors = 0;
  for (const FileResult& result : results) {
    failures += result.Verdict == FileVerdict::Failed;
    errors += result.Verdict == FileVerdict::Rejected;
  }
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuite name=\"tq4-scenario\" tests=\"" << results.size() << "\" failures=\"" << failures
      << "\" errors=\"" << errors << "\" skipped=\"0\" time=\"" << Seconds(seconds) << "\">\n";
  for (const FileResult& result : results) {
    const std::string name = XmlEscape(result.Path);
    xml << "  <testcase classname=\"tq4-scenario\" name=\"" << name << "\" file=\"" << name << "\" time=\""
        << Seconds(result.Seconds) << "\"";
    if (result.Verdict == FileVerdict::Passed) {
      xml << "/>\n";
      continue;
    }
    const bool failed = result.Verdict == FileVerdict::Failed;
    const char* element = failed ? "failure" : "error";
    std::string body = result.Message;
    if (failed) body += "\nexpected:\n" + result.Expected + "\nactual:\n" + result.Actual;
    xml << ">\n    <" << element << " type=\"" << (failed ? "expectation" : "rejected") << "\" message=\""
        << XmlEscape(FirstLine(result.Message)) << "\">" << XmlEscape(body) << "</" << element
        << ">\n  </testcase>\n";
  }
  xml << "</testsuite>\n";
  return xml.str();
}
