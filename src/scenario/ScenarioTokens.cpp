// SPDX-License-Identifier: MIT
// Splitting scenario lines into words.
#include "scenario/ScenarioTokens.h"

#include <cctype>

#include "scenario/TextKit.h"

std::string WithoutComment(const std::string& raw) {
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (quoted && raw[i] == '\\' && i + 1 < raw.size()) {
      ++i;
    } else if (raw[i] == '"') {
      quoted = !quoted;
    } else if (raw[i] == '#' && !quoted) {
      return raw.substr(0, i);
    }
  }
  return raw;
}

// A step's words where a text in double quotes (\" and \\ inside it) is one word; quoted
// tells which. False with a problem when a quote is not closed.
bool QuotedWords(const std::string& source, std::vector<std::string>* words, std::vector<bool>* quoted,
                 std::string* problem) {
  size_t i = 0;
  while (true) {
    while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
    if (i == source.size()) return true;
    if (source[i] == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) ++i;
        text += source[i];
      }
      if (i == source.size()) {
        *problem = "the text's closing quote is missing";
        return false;
      }
      ++i;
      words->push_back(text);
      quoted->push_back(true);
      continue;
    }
    const size_t start = i;
    while (i < source.size() && !std::isspace(static_cast<unsigned char>(source[i])) && source[i] != '"') ++i;
    words->push_back(source.substr(start, i - start));
    quoted->push_back(false);
  }
}

// "X,Y" or "X,Y,W,H": whole numbers separated by commas.
bool ParseNumbers(const std::string& word, size_t count, int64_t* numbers) {
  size_t start = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t comma = k + 1 < count ? word.find(',', start) : word.size();
    if (comma == std::string::npos) return false;
    if (!ParseInteger(word.substr(start, comma - start), &numbers[k])) return false;
    start = comma + 1;
  }
  return start == word.size() + 1;
}
