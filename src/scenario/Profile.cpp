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

// The counts range is 0 to COUNTS_MAX. With the calibration below, 400 x 5.12 = 2048, so -5.12 g
// gives Z 4096 and +5.12 g gives Z 0: the G range and the counts range cover each other exactly.
constexpr int32_t COUNTS_MAX = 4096;
constexpr double G_LIMIT = 5.12;
constexpr int32_t Z_AT_ZERO_G = 2048;
constexpr double COUNTS_PER_G = 400.0;
constexpr double PROFILE_TIME_MAX = 1e7;

// Empty text is false, so ParseDecimal has to allow an empty whole part or fraction on its own.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Splits at every comma and trims each piece: "1,,2" gives three columns, the middle one empty,
// and a line without a comma gives one. At the last piece comma is npos, so substr takes the rest
// of the line.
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

// Drops all whitespace and lowers the case, so a header written " T , G " is still recognised as
// "t,g".
std::string NoSpaces(const std::string& text) {
  std::string squeezed;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) squeezed += c;
  }
  return Lower(squeezed);
}

// A decimal number: optional sign, digits, optional point and fraction; no exponent, no
// spaces, at most 64 characters.
bool ParseDecimal(const std::string& text, double* value) {
  const size_t sign = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  const size_t point = text.find('.');
  const std::string_view whole =
      std::string_view(text).substr(sign, point == std::string::npos ? std::string::npos : point - sign);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
  // Both parts may be empty one at a time (".5", "5.") but not together, so "+" and "." alone are
  // refused. A second point lands in the fraction and fails its digit check.
  const bool wellFormed = (AllDigits(whole) || whole.empty()) && (AllDigits(fraction) || fraction.empty()) &&
                          !(whole.empty() && fraction.empty()) && text.size() <= 64;
  if (!wellFormed) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(*value);
}

}  // namespace

// Example: g = 1.0 gives Z = 2048 - 400 = 1648, and g = -5.12 gives 4096. NaN reads as 0 g, so it
// gives Y 2048, Z 2048.
ProfileRow CountsForG(double g) {
  if (std::isnan(g)) g = 0.0;
  g = std::clamp(g, -G_LIMIT, G_LIMIT);
  ProfileRow row{Z_AT_ZERO_G, Z_AT_ZERO_G - static_cast<int32_t>(std::lround(COUNTS_PER_G * g))};
  row.Z = std::clamp(row.Z, 0, COUNTS_MAX);
  return row;
}

// A stored problem makes Failed() true, and Next then returns false on every later call.
bool ProfileReader::Fail(const std::string& problem) {
  problem_ = problem;
  return false;
}

// Without Clip this fails, with a hint added to the message. Under Clip the first clipped value is
// always kept as the worst, and a later one replaces it only if it lies strictly farther beyond
// the range.
bool ProfileReader::OutOfRange(const std::string& text, double beyond, const std::string& problem) {
  if (!options_.Clip) return Fail(problem + "; 'play FILE clip' clips such values");
  ++clipped_;
  if (clipped_ == 1 || beyond > worstBeyond_) {
    worst_ = text;
    worstBeyond_ = beyond;
    worstLine_ = line_;
  }
  return true;
}

bool ProfileReader::NextContent(std::string* out) {
  // Room for the longest line, the '\r' of a line ending in "\r\n", and the NUL.
  char buffer[PROFILE_MAX_LINE + 1];
  while (true) {
    // The buffer holds PROFILE_MAX_LINE characters plus the NUL. A longer line sets failbit
    // without eofbit, which is reported as too long.
    in_.getline(buffer, sizeof buffer);
    const std::streamsize length = in_.gcount();
    if (in_.bad()) {
      ++line_;
      return Fail("the profile could not be read");
    }
    const auto tooLong = [this] {
      return Fail("the line is longer than " + std::to_string(PROFILE_MAX_LINE - 1) + " characters");
    };
    if (in_.fail()) {
      if (in_.eof()) return false;  // the end: nothing was read
      ++line_;
      return tooLong();
    }
    ++line_;
    // gcount counts the newline that getline took out; a last line without one does not have it.
    std::string content(buffer, static_cast<size_t>(length) - (in_.eof() ? 0 : 1));
    // The extra room holds only the '\r' of a line ending in "\r\n".
    if (content.size() >= PROFILE_MAX_LINE && content.back() != '\r') return tooLong();
    if (content.find('\0') != std::string::npos) return Fail("the line holds a NUL character");
    // A spreadsheet's export may open with a UTF-8 byte order mark.
    if (line_ == 1 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    // A '#' ends the content wherever it stands on the line.
    const size_t hash = content.find('#');
    if (hash != std::string::npos) content.resize(hash);
    content = Trim(content);
    if (content.empty()) {
      if (in_.eof()) return false;
      continue;
    }
    // Only the first line with content can be a header. Any other first line makes the profile a
    // counts profile, and that line is handed out as its first row. A "g" line later on is then
    // refused as a malformed row.
    if (form_ == Form::Unknown) {
      const std::string header = NoSpaces(content);
      if (header == "y,z" || header == "g" || header == "t,g") {
        form_ = header == "g" ? Form::G : header == "t,g" ? Form::TimedG : Form::Counts;
        if (in_.eof()) return false;
        continue;
      }
      form_ = Form::Counts;
    }
    *out = std::move(content);
    return true;
  }
}

bool ProfileReader::Next(ProfileRow* row) {
  if (Failed()) return false;
  // Before the first content line is read the form is still Unknown. Once NextContent has found a
  // "t,g" header, the content it returned is the first sample, and it is passed on to NextTimed.
  if (form_ == Form::TimedG) return NextTimed(row);
  std::string content;
  if (!NextContent(&content)) return false;
  if (form_ == Form::TimedG) return NextTimed(row, &content);
  if (!ReadRow(content, row)) return false;
  ++rows_;
  return true;
}

bool ProfileReader::ReadRow(const std::string& content, ProfileRow* row) {
  const std::vector<std::string> columns = Columns(content);
  if (form_ == Form::G) {
    if (columns.size() != 1) {
      return Fail("a row of a g profile has one column, this one " + std::to_string(columns.size()));
    }
    double g = 0;
    if (!ParseDecimal(columns[0], &g)) return Fail("'" + columns[0] + "' is not a number of g");
    ++samples_;
    // Under Clip, CountsForG clamps the value, so only the count and the worst value are recorded
    // here.
    if (!(std::fabs(g) <= G_LIMIT) &&
        !OutOfRange(columns[0], std::fabs(g) - G_LIMIT, "G " + columns[0] + " is out of range (-5.12 to +5.12 g)")) {
      return false;
    }
    *row = CountsForG(g);
    return true;
  }
  if (columns.size() != 2) {
    return Fail("a row of a y,z profile has two columns, this one " + std::to_string(columns.size()));
  }
  ++samples_;
  int32_t values[2] = {0, 0};
  bool clipped = false;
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
    // "-0" is not negative and reads as 0. A '-' before a number too large to convert counts as
    // negative.
    const bool negative = sign && text[0] == '-' && (value != 0 || code != std::errc());
    if (code != std::errc() || value > COUNTS_MAX || negative) {
      // An overflow is given 1e18 so that it ranks as the worst clipped value.
      const double beyond = code != std::errc() ? 1e18 : negative ? static_cast<double>(value)
                                                                  : static_cast<double>(value - COUNTS_MAX);
      // One clipped row counts once, however many of its values were clipped.
      if (!options_.Clip) return OutOfRange(text, beyond, std::string(axis) + " " + text + " is out of range (0 to 4096 counts)");
      // Only the row's first clipped value goes to OutOfRange, so clipped_ counts rows. The worst
      // value is chosen among those first values.
      if (!clipped) OutOfRange(text, beyond, "");
      clipped = true;
      // Under Clip, a negative value becomes 0, and a value too large or beyond 4096 becomes 4096.
      value = negative ? 0 : COUNTS_MAX;
    }
    values[i] = static_cast<int32_t>(value);
  }
  row->Y = values[0];
  row->Z = values[1];
  return true;
}

bool ProfileReader::ReadSample(const std::string* given, double* t, double* g) {
  std::string content;
  if (given != nullptr) {
    content = *given;
  } else if (!NextContent(&content)) {
    return false;
  }
  const std::vector<std::string> columns = Columns(content);
  if (columns.size() != 2) {
    return Fail("a row of a t,g profile has two columns (seconds, g), this one " + std::to_string(columns.size()));
  }
  if (!ParseDecimal(columns[0], t)) return Fail("'" + columns[0] + "' is not a time in seconds");
  // Far from zero, a pass's sixtieth of a second would be lost in the time's precision.
  if (std::fabs(*t) > PROFILE_TIME_MAX) return Fail("the time " + columns[0] + " s is beyond 10000000 s");
  if (!ParseDecimal(columns[1], g)) return Fail("'" + columns[1] + "' is not a number of g");
  ++samples_;
  // Only G is checked against the range; the time is refused only beyond PROFILE_TIME_MAX.
  if (!(std::fabs(*g) <= G_LIMIT)) {
    if (!OutOfRange(columns[1], std::fabs(*g) - G_LIMIT, "G " + columns[1] + " is out of range (-5.12 to +5.12 g)")) {
      return false;
    }
    *g = std::clamp(*g, -G_LIMIT, G_LIMIT);
  }
  return true;
}

// One row a pass: pass k (from 0) lies at t0 + k / rate, and takes the G interpolated
// between the last sample at or before it and the first after it. The passes end at the
// last sample's time.
bool ProfileReader::NextTimed(ProfileRow* row, const std::string* first) {
  // Once the samples have run out, ended_ stops any further reading.
  if (ended_ || Failed()) return false;
  if (!started_) {
    if (!ReadSample(first, &tb_, &gb_)) return false;
    started_ = true;
    // ta_ equals tb_ here, so pass 0 at t0 takes the first sample's G as it stands.
    t0_ = ta_ = tb_;
    ga_ = gb_;
  }
  const double rate = std::clamp(options_.PassRate, 1, PROFILE_PASS_RATE_MAX);
  // Example: at rate 60 with 90 rows already handed out, t = t0 + 1.5 s.
  const double t = t0_ + static_cast<double>(rows_) / rate;
  while (tb_ < t) {
    ta_ = tb_;
    ga_ = gb_;
    // A pass later than the last sample is never produced. A profile of a single sample therefore
    // gives exactly one row.
    if (!ReadSample(nullptr, &tb_, &gb_)) {
      ended_ = true;
      return false;
    }
    // Equal times are refused too. That keeps the division below away from zero.
    if (!(tb_ > ta_)) return Fail("the times of a t,g profile must increase from row to row");
  }
  // Example: ta 0 s with 1 g, tb 1 s with 3 g, and t 0.25 s give 1.5 g.
  const double g = tb_ > ta_ ? ga_ + (gb_ - ga_) * (t - ta_) / (tb_ - ta_) : gb_;
  *row = CountsForG(g);
  ++rows_;
  return true;
}

uint64_t ProfileReader::Skip(uint64_t max) {
  ProfileRow row{};
  uint64_t skipped = 0;
  while (skipped < max) {
    if (form_ == Form::TimedG && started_ && !ended_ && !Failed()) {
      // The passes before the last one at or before the later sample's time are counted;
      // that last one is read as Next reads it, with the same arithmetic.
      const double rate = std::clamp(options_.PassRate, 1, PROFILE_PASS_RATE_MAX);
      // Example: t0 0, tb 2 s, rate 60 and rows_ 0 give an estimate of 120 passes skipped. Next
      // then reads pass 120 at exactly 2.0 s.
      const double estimate = std::floor((tb_ - t0_) * rate);
      // One row less than what remains, so that the Next call below makes up the count to max.
      const double room = static_cast<double>(rows_ + (max - skipped) - 1);
      uint64_t last = rows_;
      if (estimate > static_cast<double>(rows_)) last = static_cast<uint64_t>(std::min(estimate, room));
      while (last > rows_ && t0_ + static_cast<double>(last) / rate > tb_) --last;
      skipped += last - rows_;
      rows_ = last;
    }
    if (!Next(&row)) break;
    ++skipped;
  }
  return skipped;
}

bool CheckProfile(std::istream& in, uint64_t maxRows, uint64_t* rows, uint64_t* line, std::string* problem,
                  ProfileOptions options) {
  ProfileReader reader(in, options);
  // Reading maxRows + 1 rows is enough to tell whether the limit is exceeded, without going
  // through the rest of a long profile.
  reader.Skip(maxRows + 1);
  // Too many rows is reported ahead of any problem the reader met.
  if (reader.Rows() > maxRows) {
    *rows = reader.Rows();
    *line = reader.Line();
    *problem = "the profile has more than " + std::to_string(maxRows) + " rows";
    return false;
  }
  *rows = reader.Rows();
  *line = reader.Line();
  if (reader.Failed()) {
    *problem = reader.Problem();
    return false;
  }
  // A profile holding only a header, comments or blank lines fails here.
  if (reader.Rows() == 0) {
    *problem = "the profile has no rows";
    return false;
  }
  return true;
}
