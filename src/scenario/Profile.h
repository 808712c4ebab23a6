// SPDX-License-Identifier: MIT
// G profiles: recorded accelerometer input played into the two sliders, one row a pass.
// Rows are "y,z" in ADC counts (0 to 4096), after an optional header line "y,z"; a first
// line "g" instead makes one column of G in g (-5.12 to +5.12), turned into counts through
// the default calibration: Y 2048, Z 2048 - 400 x g rounded to the nearest count (halves
// away from zero g). '#' starts a comment; blank lines are ignored.
//
// The reader streams: it holds one line at a time, so a profile of any length is read in
// constant memory, once to check it with its scenario and again while it plays.
#pragma once
#include <cstdint>
#include <istream>
#include <string>

struct ProfileRow {
  int32_t Y;
  int32_t Z;
};

// A G in g as the sliders' counts, through the default calibration as a g profile's rows
// are: Y 2048, Z 2048 - 400 x g rounded. G beyond -5.12 to +5.12 g is clipped to that range,
// so the Z slider stops at its end as a dragged slider would.
ProfileRow CountsForG(double g);

// The longest line a profile may have, its end included.
constexpr size_t PROFILE_MAX_LINE = 256;

class ProfileReader {
 public:
  explicit ProfileReader(std::istream& in) : in_(in) {}

  // The next row: true with the row, false at the end of the profile or at a malformed
  // line (then Failed() is true and Problem() and Line() tell what and where).
  bool Next(ProfileRow* row);

  bool Failed() const { return !problem_.empty(); }
  const std::string& Problem() const { return problem_; }
  uint64_t Line() const { return line_; }    // 1-based number of the line last read
  uint64_t Rows() const { return rows_; }    // rows returned so far

 private:
  enum class Form { Unknown, Counts, G };

  bool Fail(const std::string& problem);
  bool ReadRow(const std::string& content, ProfileRow* row);

  std::istream& in_;
  Form form_ = Form::Unknown;
  uint64_t line_ = 0;
  uint64_t rows_ = 0;
  std::string problem_;
};

// Reads a whole profile and checks every row, stopping at the first problem or after more
// than maxRows rows. Returns whether it is sound; rows counts its rows.
bool CheckProfile(std::istream& in, uint64_t maxRows, uint64_t* rows, uint64_t* line, std::string* problem);
