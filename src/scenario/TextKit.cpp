// SPDX-License-Identifier: MIT
// Text helpers for the scenario and profile readers.
#include "scenario/TextKit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <istream>

// Each char goes to std::tolower as unsigned char, because a negative char value is outside what
// tolower accepts.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// This is a case-blind comparison done byte by byte. It gives the same answer as comparing
// Lower(a) with Lower(b), without building either string.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The stream is read in 4096-byte chunks. It stops as soon as more than limit bytes are held, so
// an endless stream costs at most limit plus one chunk.
bool ReadAtMost(std::istream& in, size_t limit, std::string* text) {
  text->clear();
  char chunk[4096];
  while (in) {
    in.read(chunk, sizeof chunk);
    text->append(chunk, static_cast<size_t>(in.gcount()));
    if (text->size() > limit) return false;
  }
  // Reaching the end of the stream sets eof and fail. Only bad counts as a failed read, and the
  // last partial chunk has already been appended through gcount.
  return !in.bad();
}

std::string Trim(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  size_t last = text.size();
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

std::string WithoutLastWords(std::string_view text, int count) {
  std::string rest = Trim(text);
  for (int i = 0; i < count; ++i) {
    // Only spaces and tabs split words here, unlike Words and Trim, which use isspace.
    const size_t space = rest.find_last_of(" \t");
    // With no separator left the rest becomes empty. For example, removing 3 words from "a b"
    // gives "".
    rest = space == std::string::npos ? std::string() : Trim(rest.substr(0, space));
  }
  return rest;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  // Any run of whitespace separates words, so empty or all-space text gives no words.
  while (true) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return words;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    words.emplace_back(text.substr(start, i - start));
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets text without a final newline keep its last line. Empty text yields one empty line,
  // which the pop below removes, leaving no lines.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // A "\r\n" ending loses its '\r' here, so both kinds of line end give the same line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  // A final newline does not start another line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool ParseInteger(const std::string& word, int64_t* value) {
  if (word.empty()) return false;
  const char* begin = word.c_str();
  char* end = nullptr;
  errno = 0;
  // "0x" alone is not taken as hexadecimal. Read as decimal, it stops at 'x' and fails the end
  // check.
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const long long parsed = std::strtoll(begin, &end, hex ? 16 : 10);
  // errno reports a value beyond long long. The end check refuses trailing characters, as in
  // "12ab".
  if (errno != 0 || end != begin + word.size()) return false;
  // strtoll skips leading whitespace and would accept " 5". A decimal word must therefore start
  // with a digit or a sign.
  if (!hex && !(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '+')) {
    return false;
  }
  *value = parsed;
  return true;
}

std::string JoinPath(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir.back() == '/' ? baseDir + path : baseDir + "/" + path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The trailing slash is kept: "a/b/flow.scn" gives "a/b/", and "/x" gives "/".
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// When there is no slash, npos + 1 wraps to 0, so the whole path is the name.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string StemOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  // A dot at position 0 is not an extension, so ".scn" stays ".scn".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

namespace {

// Levenshtein distance of two short names (at most 64 characters each), on the stack; any
// distance beyond limit is reported as limit + 1 as soon as it is certain.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
  // The row has 65 entries because b may have at most 64 characters. ClosestNames checks both
  // lengths before calling.
  size_t row[65];
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // A single row is reused; diagonal carries the previous row's value at j - 1.
    size_t diagonal = row[0];
    row[0] = i;
    size_t smallest = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const size_t replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min(replace, std::min(row[j], row[j - 1]) + 1);
      smallest = std::min(smallest, row[j]);
      diagonal = above;
    }
    // A row's minimum never falls in later rows. Once every entry exceeds limit, the final
    // distance must too.
    if (smallest > limit) return limit + 1;
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestNames(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string wanted = Lower(name);
  // Names far longer than any candidate are not typing slips, and not worth comparing.
  if (wanted.empty() || wanted.size() > 64) return {};
  // "slidr" (5 letters) allows 2 edits, and "snapshoot" (9 letters) allows 3.
  const size_t allowed = std::max<size_t>(2, wanted.size() / 3);
  std::vector<std::pair<size_t, std::string>> close;
  for (const std::string& candidate : candidates) {
    const std::string lower = Lower(candidate);
    if (lower.size() > 64) continue;
    size_t distance = allowed + 1;
    // "snap" matches "snapshot" at distance 1 whatever the length difference.
    if (wanted.size() >= 3 && lower.compare(0, wanted.size(), wanted) == 0) {
      distance = 1;  // the start of the name
    } else if ((lower.size() > wanted.size() ? lower.size() - wanted.size() : wanted.size() - lower.size()) <= allowed) {
      distance = EditDistance(wanted, lower, allowed);
    }
    if (distance <= allowed) close.emplace_back(distance, candidate);
  }
  std::stable_sort(close.begin(), close.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& entry : close) {
    // Only names tied with the best distance are given, at most three. stable_sort keeps candidate
    // order among ties.
    if (entry.first > close.front().first || names.size() == 3) break;
    names.push_back(entry.second);
  }
  return names;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  const std::vector<std::string> names = ClosestNames(name, candidates);
  if (names.empty()) return "";
  std::string text = "did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    // Two names read "A or B"; three read "A, B or C".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text + "?";
}
