// SPDX-License-Identifier: MIT
// Small text helpers shared by the readers of scenarios and profiles: words, trimming,
// case-blind comparison, whole-number parsing and paths beside a scenario file.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

std::string Lower(std::string_view text);
bool SameWord(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);
// The text without its last count words, trimmed: WithoutLastWords("expect GNow 5 within 9", 2)
// is "expect GNow 5".
std::string WithoutLastWords(std::string_view text, int count);
std::vector<std::string> Words(std::string_view text);
// The lines of a text without their ends ("\n" or "\r\n"); a final newline starts no line.
std::vector<std::string> SplitLines(std::string_view text);

// A whole-word integer: decimal with an optional sign, or hexadecimal after 0x.
bool ParseInteger(const std::string& word, int64_t* value);

// Reads the whole stream into text unless it holds more than limit bytes or cannot be read.
bool ReadAtMost(std::istream& in, size_t limit, std::string* text);

// path as seen from baseDir: absolute paths and an empty baseDir leave it alone.
std::string JoinPath(const std::string& baseDir, const std::string& path);
// The folder of a file's path with its final '/', or "." when it has none.
std::string FolderOf(const std::string& path);
// A file's name without its folder: "a/b/flow.scn" gives "flow.scn".
std::string FileNameOf(const std::string& path);
// A file's name without its folder and its last extension: "a/b/flow.scn" gives "flow".
std::string StemOf(const std::string& path);

// The candidates closest to a mistyped name, regardless of case (edit distance, or the name
// as the start of a candidate), best first; empty when none is close.
std::vector<std::string> ClosestNames(std::string_view name, const std::vector<std::string>& candidates);
// "did you mean A?" or "did you mean A or B?"; empty when nothing is close.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);
