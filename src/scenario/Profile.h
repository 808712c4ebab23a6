// SPDX-License-Identifier: MIT
// G profiles: recorded accelerometer input played into the two sliders, one row a pass.
// Rows are "y,z" in ADC counts (0 to 4096), after an optional header line "y,z"; a first
// line "g" instead makes one column of G in g (-5.12 to +5.12), turned into counts through
// the default calibration: Y 2048, Z 2048 - 400 x g rounded to the nearest count (halves
// away from zero g). A first line "t,g" makes two columns, a time in seconds (increasing
// from row to row) and a G in g, as a logger writes them: the samples are resampled to one
// row a pass at the pass rate (60 passes a second unless the step says otherwise), each
// pass taking the G linearly interpolated between the samples around its time. '#' starts
// a comment; blank lines are ignored.
//
// Numbers of g and seconds are decimal: an optional sign, digits, an optional point and
// fraction (".5" and "5." too), at most 64 characters, no exponent, no spaces inside.
// Counts are whole numbers. A value beyond the range rejects the profile, unless it is
// read with Clip: then it is clipped to the range and counted.
//
// The reader streams: it holds one line at a time (two samples of a timed profile), so a
// profile of any length is read in constant memory, once to check it with its scenario and
// again while it plays.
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

// The instrument's passes a second, which a timed profile is resampled to by default.
constexpr int PROFILE_PASS_RATE = 60;
constexpr int PROFILE_PASS_RATE_MAX = 1000;

struct ProfileOptions {
  bool Clip = false;                   // values beyond the range are clipped, not refused
  int PassRate = PROFILE_PASS_RATE;    // passes a second, for a timed profile
};

class ProfileReader {
 public:
  explicit ProfileReader(std::istream& in, ProfileOptions options = {}) : in_(in), options_(options) {}

  // The next row: true with the row, false at the end of the profile or at a malformed
  // line (then Failed() is true and Problem() and Line() tell what and where).
  bool Next(ProfileRow* row);

  // Goes over at most max rows without handing them out, as that many calls of Next would
  // (a timed profile's passes between two samples are counted, not interpolated one by one).
  // Returns the rows gone over.
  uint64_t Skip(uint64_t max);

  bool Failed() const { return !problem_.empty(); }
  const std::string& Problem() const { return problem_; }
  uint64_t Line() const { return line_; }    // 1-based number of the line last read
  uint64_t Rows() const { return rows_; }    // rows returned so far (passes, for a timed profile)
  uint64_t Samples() const { return samples_; }  // values read from the file so far
  uint64_t Clipped() const { return clipped_; }  // of them, clipped to the range (Clip)
  // The clipped value farthest beyond the range, as written, and its line.
  const std::string& WorstClipped() const { return worst_; }
  uint64_t WorstClippedLine() const { return worstLine_; }

 private:
  enum class Form { Unknown, Counts, G, TimedG };

  bool Fail(const std::string& problem);
  // The next line with content: false at the end or at a problem.
  bool NextContent(std::string* content);
  bool ReadRow(const std::string& content, ProfileRow* row);
  // A timed profile's next sample, from content when given, else from the next line.
  bool ReadSample(const std::string* content, double* t, double* g);
  bool NextTimed(ProfileRow* row, const std::string* first = nullptr);
  // A value beyond its range: clipped and counted under Clip, else the profile fails.
  bool OutOfRange(const std::string& text, double beyond, const std::string& problem);

  std::istream& in_;
  ProfileOptions options_;
  Form form_ = Form::Unknown;
  uint64_t line_ = 0;
  uint64_t rows_ = 0;
  uint64_t samples_ = 0;
  uint64_t clipped_ = 0;
  std::string worst_;
  double worstBeyond_ = 0;
  uint64_t worstLine_ = 0;
  std::string problem_;
  // A timed profile: the samples around the next pass's time.
  bool started_ = false;
  bool ended_ = false;
  double t0_ = 0, ta_ = 0, ga_ = 0, tb_ = 0, gb_ = 0;
};

// Reads a whole profile and checks every row, stopping at the first problem or after more
// than maxRows rows. Returns whether it is sound; rows counts its rows (passes).
bool CheckProfile(std::istream& in, uint64_t maxRows, uint64_t* rows, uint64_t* line, std::string* problem,
                  ProfileOptions options = {});
