// SPDX-License-Identifier: MIT
// Per-file lines, the closing line and the JUnit report of tq4-scenario.
#include "scenario/Reports.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <ostream>
#include <sstream>

namespace {

// Formats with three decimals for the JUnit time attributes; for example, 1.23456 becomes "1.235"
// and 0 becomes "0.000".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// If there is no newline, find gives npos and substr keeps the whole text, so a one-line message
// comes back unchanged and an empty one stays empty.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The length of the UTF-8 sequence at text[i] and its code point; 0 when it is not one.
size_t Utf8Sequence(const std::string& text, size_t i, uint32_t* codePoint) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  uint32_t point = 0;
  // An ASCII byte is its own code point and needs no continuation bytes.
  if (lead < 0x80) return *codePoint = lead, 1;
  // The lead byte sets the length: 110xxxxx means two bytes, 1110xxxx three and 11110xxx four. A
  // stray continuation byte (10xxxxxx) or a byte from 0xF8 up falls through to 0.
  if ((lead & 0xE0) == 0xC0) length = 2, point = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) length = 3, point = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) length = 4, point = lead & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is refused before any byte past the end is read.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    // Each following byte must be 10xxxxxx. Otherwise the whole sequence is refused, and the
    // caller moves on by one byte only.
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For C3 A9, point starts at 0x03 and becomes (0x03 <<
    // 6) | 0x29 = 0xE9.
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
  static const uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  // SMALLEST is indexed by length. C0 80 decodes to 0, which is below SMALLEST[2] = 0x80, so that
  // overlong form is refused.
  if (point < SMALLEST[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  *codePoint = point;
  return length;
}

// "108", or inside a repeat "108 (iteration 3 of 5)".
std::string FailedAt(const ScenarioFailure& failure) {
  // Outside a repeat, Iteration is empty and only the line number is written.
  return std::to_string(failure.Line) + (failure.Iteration.empty() ? "" : " (" + failure.Iteration + ")");
}

}  // namespace

void ReportProblems(std::ostream& err, const std::string& path, const std::vector<ScenarioError>& errors) {
  for (const ScenarioError& error : errors) {
    err << path << ":" << (error.Line > 0 ? std::to_string(error.Line) + ":" : "") << " " << error.Message << "\n";
  }
}

// Copies the outcome's place and values into result first, so ReportFile and JUnitReport see them
// whatever the status is. The returned text is only the detail that follows the file's verdict.
std::string ApplyOutcome(const ScenarioOutcome& outcome, FileResult* result) {
  result->Line = outcome.Line;
  result->Message = outcome.Message;
  result->Expected = outcome.Expected;
  result->Actual = outcome.Actual;
  result->Failures = outcome.Failures;
  // Expectations are counted each time they run; when repeats ran some more than once, the
  // count says so, and a passing file gives its lines too.
  bool repeated = outcome.Expectations != outcome.ExpectationLines;
  // A failure inside an iteration also marks the run as repeated, even when the two counts happen
  // to match.
  for (const ScenarioFailure& failure : outcome.Failures) repeated = repeated || !failure.Iteration.empty();
  const std::string counted = repeated ? " (repeated ones counted each time)" : "";
  switch (outcome.Status) {
    case ScenarioStatus::Passed:
      result->Verdict = FileVerdict::Passed;
      // Unequal counts mean repeats ran some lines more than once. For example, 50 expectations
      // from 44 lines over 365 passes reads "50 expectations held (44 lines, repeated ones counted
      // each time) in 365 passes".
      if (outcome.Expectations != outcome.ExpectationLines) {
        return std::to_string(outcome.Expectations) + " expectations held (" +
               std::to_string(outcome.ExpectationLines) + " lines, repeated ones counted each time) in " +
               std::to_string(outcome.Pumps) + " passes";
      }
      return std::to_string(outcome.Expectations) + " expectations held in " + std::to_string(outcome.Pumps) +
             " passes";
    case ScenarioStatus::Failed:
      result->Verdict = FileVerdict::Failed;
      // One failure reads as it always has; several say how many failed and held in all.
      if (outcome.Failures.size() > 1) {
        return std::to_string(outcome.Failures.size()) + " expectations failed, " +
               std::to_string(outcome.Expectations) + " held" + counted;
      }
      // A single failure tells how many held before it. If the status is Failed but no failure was
      // recorded, the total count is used instead.
      return "after " +
             std::to_string(outcome.Failures.empty() ? outcome.Expectations : outcome.Failures[0].HeldBefore) +
             " expectations held" + counted;
    case ScenarioStatus::Error:
      // A scenario that errored while playing is reported like a file rejected when read.
      result->Verdict = FileVerdict::Rejected;
      return "could not be played as written";
  }
  // Reached only when Status holds a value outside the three listed.
  return "";
}

void ReportFile(std::ostream& out, std::ostream& err, const FileResult& result, const std::string& detail) {
  // Every failed expectation, unless the caller has printed them as they happened (and left
  // no message, as the window does).
  if (!result.Failures.empty() && !result.Message.empty()) {
    // Flushing out before writing to err keeps the two streams in order when both go to one
    // terminal.
    out.flush();
    for (const ScenarioFailure& failure : result.Failures) {
      err << failure.Message << "\n";
      // Under a failed text check, the texts the LCD shows.
      std::istringstream listing(failure.Listing);
      // The LCD listing is indented by two spaces, one screen line per output line.
      for (std::string line; std::getline(listing, line);) err << "  " << line << "\n";
    }
  }
  // A file that failed some expectations and was then stopped needs both its failures and the
  // message for the stop.
  const bool stoppedAfterFailures = result.Verdict == FileVerdict::Rejected && !result.Failures.empty();
  if (result.Verdict != FileVerdict::Passed && !result.Message.empty() && result.Line > 0 &&
      (result.Failures.empty() || stoppedAfterFailures)) {
    out.flush();
    err << result.Message << "\n";
  }
  switch (result.Verdict) {
    case FileVerdict::Passed:
      out << result.Path << (result.CheckedOnly ? ": checked" : ": passed") << (detail.empty() ? "" : ", " + detail)
          << "\n";
      break;
    case FileVerdict::Failed:
      if (result.Failures.size() > 1) {
        out << result.Path << ": failed at lines ";
        for (size_t i = 0; i < result.Failures.size(); ++i) out << (i ? ", " : "") << FailedAt(result.Failures[i]);
        out << (detail.empty() ? "" : ": " + detail) << "\n";
      } else {
        // With no recorded failure, the result's own Line is used.
        out << result.Path << ": failed at line "
            << (result.Failures.empty() ? std::to_string(result.Line) : FailedAt(result.Failures[0]))
            << (detail.empty() ? "" : ", " + detail) << "\n";
      }
      break;
    case FileVerdict::Rejected:
      // " at line N" is added only for a step. A file rejected when read shows no line here.
      out << result.Path << ": rejected" << (result.Line > 0 ? " at line " + std::to_string(result.Line) : "")
          << (detail.empty() ? "" : ", " + detail) << "\n";
      break;
  }
}

std::string ClosingLine(const std::vector<FileResult>& results) {
  int passed = 0, failed = 0, rejected = 0, checked = 0;
  bool checking = false;
  for (const FileResult& result : results) {
    checking = checking || result.CheckedOnly;
    // A passing file counts as checked under --check and as passed otherwise. Failed and rejected
    // files are counted the same way in both modes.
    if (result.Verdict == FileVerdict::Passed) ++(result.CheckedOnly ? checked : passed);
    if (result.Verdict == FileVerdict::Failed) ++failed;
    if (result.Verdict == FileVerdict::Rejected) ++rejected;
  }
  // Files only read and checked (nothing played) are counted as such.
  if (checking && passed == 0 && failed == 0) {
    return std::to_string(checked) + " checked" + (rejected > 0 ? ", " + std::to_string(rejected) + " rejected" : "");
  }
  // For example, "2 passed, 1 failed, 1 rejected"; the rejected part is left out when it would be
  // zero.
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
    // Allowed means valid UTF-8, no control character below 0x20 except tab, newline and carriage
    // return, and neither U+FFFE nor U+FFFF, since XML 1.0 cannot hold these.
    const bool allowed = length > 0 && (point >= 0x20 || point == '\t' || point == '\n' || point == '\r') &&
                         point != 0xFFFE && point != 0xFFFF;
    if (!allowed) {
      escaped += "\xEF\xBF\xBD";  // U+FFFD
      // A broken byte is skipped on its own, so each stray byte gets its own U+FFFD. A well-formed
      // but forbidden character is replaced once for its whole sequence.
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
      // Carriage return and tab are written as character references so that attribute-value
      // normalisation does not turn them into spaces. Newline stays literal, which keeps the
      // failure bodies readable.
      case '\r': escaped += "&#13;"; break;
      case '\t': escaped += "&#9;"; break;
      // Anything else is copied as its original bytes, so valid multibyte text passes through
      // unchanged.
      default: escaped.append(text, i, length);
    }
    i += length;
  }
  return escaped;
}

std::string ReportTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r is the reentrant POSIX form. The result has no zone suffix even though it is UTC.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return text;
}

std::string ReportHostname() {
  char name[256] = {};
  // One byte is held back so the buffer stays terminated even if a long name is cut short. A
  // failed call or an empty name falls back to "localhost".
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

std::string JUnitReport(const std::vector<FileResult>& results, double seconds, const std::string& timestamp,
                        const std::string& hostname, const std::string& suite) {
  int failures = 0, errors = 0;
  for (const FileResult& result : results) {
    // Each comparison adds 1 when true and 0 otherwise.
    failures += result.Verdict == FileVerdict::Failed;
    errors += result.Verdict == FileVerdict::Rejected;
  }
  std::ostringstream counts;
  // counts stops inside the errors value. Each use below closes that quote before the next
  // attribute.
  counts << "tests=\"" << results.size() << "\" failures=\"" << failures << "\" errors=\"" << errors;
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"tq4-scenario\" " << counts.str() << "\" time=\"" << Seconds(seconds) << "\">\n"
      << "<testsuite name=\"" << XmlEscape(suite) << "\" " << counts.str() << "\" skipped=\"0\" time=\""
      << Seconds(seconds)
      << "\" timestamp=\"" << XmlEscape(timestamp) << "\" hostname=\"" << XmlEscape(hostname) << "\">\n";
  for (const FileResult& result : results) {
    // The escaped path serves as both the name and the file attribute.
    const std::string name = XmlEscape(result.Path);
    xml << "  <testcase classname=\"tq4-scenario\" name=\"" << name << "\" file=\"" << name << "\"";
    // This uses the step's line, or else the first problem's line for a file rejected when read.
    const int line = result.Line > 0 ? result.Line : result.ProblemLine;
    if (result.Verdict != FileVerdict::Passed && line > 0) xml << " line=\"" << line << "\"";
    xml << " time=\"" << Seconds(result.Seconds) << "\"";
    // A passing file becomes a self-closing testcase with no line.
    if (result.Verdict == FileVerdict::Passed) {
      xml << "/>\n";
      continue;
    }
    xml << ">\n";
    // Every failed expectation in one failure element, each with its expected and actual value.
    if (!result.Failures.empty()) {
      std::string message = FirstLine(result.Failures[0].Message);
      if (result.Failures.size() > 1) {
        message += " (and " + std::to_string(result.Failures.size() - 1) + " more, at line";
        message += result.Failures.size() > 2 ? "s " : " ";
        for (size_t i = 1; i < result.Failures.size(); ++i) {
          message += (i > 1 ? ", " : "") + FailedAt(result.Failures[i]);
        }
        message += ")";
      }
      std::string body;
      for (const ScenarioFailure& failure : result.Failures) {
        if (!body.empty()) body += "\n\n";
        // Each failure's message, expected value and actual value form a block. Blocks are
        // separated by a blank line.
        body += failure.Message + "\nexpected:\n" + failure.Expected + "\nactual:\n" + failure.Actual;
      }
      xml << "    <failure type=\"expectation\" message=\"" << XmlEscape(message) << "\">" << XmlEscape(body)
          << "</failure>\n";
    }
    // A file stopped after some failures carries both the failure element and this error element.
    if (result.Verdict == FileVerdict::Rejected) {
      xml << "    <error type=\"rejected\" message=\"" << XmlEscape(FirstLine(result.Message)) << "\">"
          << XmlEscape(result.Message) << "</error>\n";
    }
    // The pictures of the failures, as CI servers attach them.
    std::string attachments;
    for (const ScenarioFailure& failure : result.Failures) {
      // One attachment line per picture, across all failures, in the order the failures were
      // recorded.
      for (const std::string& picture : failure.Pictures) attachments += "[[ATTACHMENT|" + picture + "]]\n";
    }
    if (!attachments.empty()) xml << "    <system-out>" << XmlEscape(attachments) << "</system-out>\n";
    xml << "  </testcase>\n";
  }
  xml << "</testsuite>\n</testsuites>\n";
  return xml.str();
}
