// SPDX-License-Identifier: MIT
// Reading G profiles line by line.
#include "scenario/Profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scenario/TextKit.h"

namespace {

constexpr int32_t COUNTS_MAX = 4096;
constexpr double G_LIMIT = 5.12;
constexpr int32_t Z_AT_ZERO_G = 2048;
constexpr double COUNTS_PER_G = 400.0;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> Columns(const std::string& content) {
  std::vector<std::string> columns;
  size_t start = 0;
  while (true) {
    const size_t comma = content.find(',', start);
    columns.push_back(Trim(std::string_view(content).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

std::string NoSpaces(const std::string& text) {
  std::string squeezed;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) squeezed += c;
  }
  return Lower(squeezed);
}

}  // namespace

ProfileRow CountsForG(double g) {
  if (std::isnan(g)) g = 0.0;
  g = std::clamp(g, -G_LIMIT, G_LIMIT);
  ProfileRow row{Z_AT_ZERO_G, Z_AT_ZERO_G - static_cast<int32_t>(std::lround(COUNTS_PER_G * g))};
  row.Z = std::clamp(row.Z, 0, COUNTS_MAX);
  return row;
}

bool ProfileReader::Fail(const std::string& problem) {
  problem_ = problem;
  return false;
}

bool ProfileReader::Next(ProfileRow* row) {
  if (Failed()) return false;
  char buffer[PROFILE_MAX_LINE];
  while (true) {
    in_.getline(buffer, sizeof buffer);
    const std::streamsize length = in_.gcount();
    if (in_.bad()) {
      ++line_;
      return Fail("the profile could not be read");
    }
    if (in_.fail()) {
      if (in_.eof()) return false;  // the end: nothing was read
      ++line_;
      return Fail("the line is longer than " + std::to_string(PROFILE_MAX_LINE - 1) + " characters");
    }
    ++line_;
    // gcount counts the newline that getline took out; a last line without one does not have it.
    std::string content(buffer, static_cast<size_t>(length) - (in_.eof() ? 0 : 1));
    if (content.find('\0') != std::string::npos) return Fail("the line holds a NUL character");
    // A spreadsheet's export may open with a UTF-8 byte order mark.
    if (line_ == 1 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    const size_t hash = content.find('#');
    if (hash != std::string::npos) content.resize(hash);
    content = Trim(content);
    if (content.empty()) {
      if (in_.eof()) return false;
      continue;
    }
    if (form_ == Form::Unknown) {
      const std::string header = NoSpaces(content);
      if (header == "y,z" || header == "g") {
        form_ = header == "g" ? Form::G : Form::Counts;
        if (in_.eof()) return false;
        continue;
      }
      form_ = Form::Counts;
    }
    if (!ReadRow(content, row)) return false;
    ++rows_;
    return true;
  }
}

bool ProfileReader::ReadRow(const std::string& content, ProfileRow* row) {
  const std::vector<std::string> columns = Columns(content);
  if (form_ == Form::G) {
    if (columns.size() != 1) {
      return Fail("a row of a g profile has one column, this one " + std::to_string(columns.size()));
    }
    // A decimal number: optional sign, digits, optional fraction; no exponent, no spaces.
    const std::string& text = columns[0];
    const size_t sign = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const size_t point = text.find('.');
    const std::string_view whole = std::string_view(text).substr(sign, point == std::string::npos ? std::string::npos : point - sign);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    const bool wellFormed = (AllDigits(whole) || whole.empty()) && (AllDigits(fraction) || fraction.empty()) &&
                            !(whole.empty() && fraction.empty()) && text.size() <= 64;
    if (!wellFormed) return Fail("'" + text + "' is not a number of g");
    const double g = std::strtod(text.c_str(), nullptr);
    if (!(std::fabs(g) <= G_LIMIT)) return Fail("G " + text + " is out of range (-5.12 to +5.12 g)");
    *row = CountsForG(g);
    return true;
  }
  if (columns.size() != 2) {
    return Fail("a row of a y,z profile has two columns, this one " + std::to_string(columns.size()));
  }
  int32_t values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::string& text = columns[i];
    const char* axis = i == 0 ? "Y" : "Z";
    const size_t sign = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (!AllDigits(std::string_view(text).substr(sign))) {
      return Fail(std::string(axis) + " '" + text + "' is not a whole number of counts");
    }
    int64_t value = 0;
    const auto [end, code] = std::from_chars(text.data() + sign, text.data() + text.size(), value);
    (void)end;
    if (code != std::errc() || value > COUNTS_MAX || (sign && text[0] == '-' && value != 0)) {
      return Fail(std::string(axis) + " " + text + " is out of range (0 to 4096 counts)");
    }
    values[i] = static_cast<int32_t>(value);
  }
  row->Y = values[0];
  row->Z = values[1];
  return true;
}

bool CheckProfile(std::istream& in, uint64_t maxRows, uint64_t* rows, uint64_t* line, std::string* problem) {
  ProfileReader reader(in);
  ProfileRow row{};
  while (reader.Next(&row)) {
    if (reader.Rows() > maxRows) {
      *rows = reader.Rows();
      *line = reader.Line();
      *problem = "the profile has more than " + std::to_string(maxRows) + " rows";
      return false;
    }
  }
  *rows = reader.Rows();
  *line = reader.Line();
  if (reader.Failed()) {
    *problem = reader.Problem();
    return false;
  }
  if (reader.Rows() == 0) {
    *problem = "the profile has no rows";
    return false;
  }
  return true;
}
