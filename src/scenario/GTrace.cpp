// SPDX-License-Identifier: MIT
// The G trace's columns and its SVG picture.
#include "scenario/GTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// g++ 12 at -O3 reports a string literal added to a temporary std::string as an overlapping
// copy (GCC bug 105329, a false positive); the picture is built from such sums.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

GTrace::GTrace(GTraceSpan span, size_t columns) : columns_(std::max<size_t>(columns, 2)), span_(span) {}

void GTrace::Clear(GTraceSpan span, uint32_t cyclesPos, uint32_t cyclesNeg) {
  span_ = span;
  start_ = size_ = 0;
  passesPerColumn_ = 1;
  lastCyclesPos_ = cyclesPos;
  lastCyclesNeg_ = cyclesNeg;
  tempMax_ = tempMin_ = 0;
}

void GTrace::Record(uint64_t pass, const InstrumentState& state) {
  // The counters only grow while the instrument counts; a reset starts them again from 0.
  const uint32_t pos = state.CyclesPos >= lastCyclesPos_ ? state.CyclesPos - lastCyclesPos_ : 0;
  const uint32_t neg = state.CyclesNeg >= lastCyclesNeg_ ? state.CyclesNeg - lastCyclesNeg_ : 0;
  lastCyclesPos_ = state.CyclesPos;
  lastCyclesNeg_ = state.CyclesNeg;
  tempMax_ = state.TempMax;
  tempMin_ = state.TempMin;

  if (size_ > 0) {
    GTraceColumn& last = columns_[(start_ + size_ - 1) % columns_.size()];
    if (pass > last.FirstPass && pass - last.FirstPass < passesPerColumn_) {
      last.LastPass = pass;
      last.Low = std::min(last.Low, state.GNow);
      last.High = std::max(last.High, state.GNow);
      last.LimitPos = state.CycleLimitPos;
      last.LimitNeg = state.CycleLimitNeg;
      last.CountedPos += pos;
      last.CountedNeg += neg;
      return;
    }
  }
  if (size_ == columns_.size()) {
    if (span_ == GTraceSpan::Whole) {
      Merge();
    } else {
      start_ = (start_ + 1) % columns_.size();
      --size_;
    }
  }
  GTraceColumn& column = columns_[(start_ + size_) % columns_.size()];
  column = GTraceColumn{pass, pass, state.GNow, state.GNow, state.CycleLimitPos, state.CycleLimitNeg, pos, neg};
  ++size_;
}

// Halves the columns in use: each pair becomes one, so a whole play keeps fitting.
void GTrace::Merge() {
  const size_t count = size_;
  std::vector<GTraceColumn>& c = columns_;
  for (size_t i = 0; i < count / 2; ++i) {
    const GTraceColumn a = At(2 * i);
    const GTraceColumn b = At(2 * i + 1);
    c[i] = GTraceColumn{a.FirstPass,
                        b.LastPass,
                        std::min(a.Low, b.Low),
                        std::max(a.High, b.High),
                        b.LimitPos,
                        b.LimitNeg,
                        a.CountedPos + b.CountedPos,
                        a.CountedNeg + b.CountedNeg};
  }
  size_t kept = count / 2;
  if (count % 2 == 1) c[kept++] = At(count - 1);
  start_ = 0;
  size_ = kept;
  passesPerColumn_ *= 2;
}

uint32_t GTrace::CountedPos() const {
  uint32_t total = 0;
  for (size_t i = 0; i < size_; ++i) total += At(i).CountedPos;
  return total;
}

uint32_t GTrace::CountedNeg() const {
  uint32_t total = 0;
  for (size_t i = 0; i < size_; ++i) total += At(i).CountedNeg;
  return total;
}

std::string TenthsOfG(int32_t tenths) {
  const int64_t value = tenths;
  const int64_t magnitude = std::llabs(value);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%lld g", value > 0 ? "+" : value < 0 ? "-" : "",
                static_cast<long long>(magnitude / 10), static_cast<long long>(magnitude % 10));
  return text;
}

namespace {

// Coordinates with one decimal, enough for a screen and short to write.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string GTrace::Svg(int width, int height) const {
  width = std::clamp(width, 120, 8000);
  height = std::clamp(height, 80, 4000);
  const double left = 58;
  const double right = width - 8.0;
  const double top = 22;
  const double bottom = height - 20.0;

  // The range shown: the reading, the limits and the temporary extremes, with room around.
  int32_t lo = tempMin_;
  int32_t hi = tempMax_;
  int8_t limitPos = 50;
  int8_t limitNeg = -50;
  if (size_ > 0) {
    limitPos = At(size_ - 1).LimitPos;
    limitNeg = At(size_ - 1).LimitNeg;
  }
  for (size_t i = 0; i < size_; ++i) {
    lo = std::min({lo, At(i).Low, static_cast<int32_t>(At(i).LimitNeg)});
    hi = std::max({hi, At(i).High, static_cast<int32_t>(At(i).LimitPos)});
  }
  lo = std::min<int32_t>(lo, limitNeg) - 5;
  hi = std::max<int32_t>(hi, limitPos) + 5;
  // A mark stands up to 12 pixels beyond the reading: the reading keeps that far inside the
  // frame, so that no mark reaches into the title's row or the passes' row.
  const double inset = 13;
  const auto y = [&](int32_t tenths) {
    return bottom - inset - (tenths - lo) * (bottom - top - 2 * inset) / double(hi - lo);
  };
  // Recent: the newest pass at the right edge, a column a pass; Whole: the play across.
  const size_t slots = span_ == GTraceSpan::Recent ? columns_.size() : std::max<size_t>(size_, 1);
  const size_t offset = span_ == GTraceSpan::Recent ? columns_.size() - size_ : 0;
  const auto x = [&](size_t i) { return left + (offset + i + 0.5) * (right - left) / double(slots); };

  std::string svg;
  svg.reserve(8192 + size_ * 24);
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" font-family=\"sans-serif\" font-size=\"12\" data-counted-pos=\"" + std::to_string(CountedPos()) +
         "\" data-counted-neg=\"" + std::to_string(CountedNeg()) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // A narrow picture (a phone) gets the short title.
  const bool narrow = width < 560;
  std::string title = narrow ? "passes " : "G over passes ";
  // Each text says what it is and its values (classes and data-), so that a page can word it
  // in its own language and place it.
  std::string titleData = narrow ? " data-narrow=\"1\"" : "";
  if (size_ == 0) {
    title = "G: no pass yet";
  } else {
    title += std::to_string(At(0).FirstPass) + " to " + std::to_string(At(size_ - 1).LastPass);
    titleData += " data-first=\"" + std::to_string(At(0).FirstPass) + "\" data-last=\"" +
                 std::to_string(At(size_ - 1).LastPass) + "\"";
  }
  title += (narrow ? "; counted " : "; excursions counted: ") + std::to_string(CountedPos()) + " above, " +
           std::to_string(CountedNeg()) + " below";
  svg += "<text class=\"title\"" + titleData + " x=\"" + Num(left) + "\" y=\"15\" fill=\"#000\">" + Escaped(title) +
         "</text>\n";

  // Grid lines at round values of g, a handful over the range, their labels at least a line
  // of text apart.
  const double perTenth = (bottom - top - 2 * inset) / double(hi - lo);
  int32_t step = 5;
  for (int32_t candidate : {5, 10, 20, 50, 100, 200, 500, 1000}) {
    step = candidate;
    if ((hi - lo) / candidate <= 6 && candidate * perTenth >= 18) break;
  }
  for (int32_t v = (lo / step) * step; v <= hi; v += step) {
    if (v < lo) continue;
    svg += "<line x1=\"" + Num(left) + "\" x2=\"" + Num(right) + "\" y1=\"" + Num(y(v)) + "\" y2=\"" + Num(y(v)) +
           "\" stroke=\"" + (v == 0 ? "#888888" : "#e0e0e0") + "\"/>";
    svg += "<text x=\"" + Num(left - 4) + "\" y=\"" + Num(y(v) + 4) + "\" text-anchor=\"end\" fill=\"#333\">" +
           TenthsOfG(v) + "</text>\n";
  }

  // The cycle limits (red, dashed) and the temporary maximum and minimum (blue, dotted).
  // Limits are labelled at the right, the temporary extremes at the left; the lower of each
  // pair under its line, so that equal values keep both labels readable.
  const auto level = [&](int32_t v, const char* colour, const char* dash, const char* cls, const char* which,
                         const std::string& label, bool under) {
    const bool atRight = std::string(cls) == "limit";
    svg += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(left) + "\" x2=\"" + Num(right) + "\" y1=\"" +
           Num(y(v)) + "\" y2=\"" + Num(y(v)) + "\" stroke=\"" + colour + "\" stroke-dasharray=\"" + dash + "\"/>";
    svg += "<text class=\"" + std::string(cls) + "-label\" data-level=\"" + which + "\" data-value=\"" + TenthsOfG(v) +
           "\" data-y=\"" + Num(y(v)) + "\" x=\"" + Num(atRight ? right - 2 : left + 4) + "\" y=\"" +
           Num(under ? y(v) + 13 : y(v) - 3) + "\" text-anchor=\"" + (atRight ? "end" : "start") + "\" fill=\"" + colour +
           "\">" + Escaped(label) + "</text>\n";
  };
  level(limitPos, "#c00000", "6 3", "limit", "limit-pos", "cycle limit " + TenthsOfG(limitPos), false);
  level(limitNeg, "#c00000", "6 3", "limit", "limit-neg", "cycle limit " + TenthsOfG(limitNeg), false);
  if (size_ > 0) {
    level(tempMax_, "#0050c0", "2 3", "temp", "temp-max", "temp max " + TenthsOfG(tempMax_), false);
    level(tempMin_, "#0050c0", "2 3", "temp", "temp-min", "temp min " + TenthsOfG(tempMin_), true);
  }

  // The reading: each column from its highest to its lowest, joined in pass order.
  if (size_ > 0) {
    svg += "<path class=\"reading\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" d=\"";
    for (size_t i = 0; i < size_; ++i) {
      const GTraceColumn& c = At(i);
      svg += (i == 0 ? "M" : "L") + Num(x(i)) + "," + Num(y(c.High));
      if (c.Low != c.High) svg += "L" + Num(x(i)) + "," + Num(y(c.Low));
    }
    svg += "\"/>\n";
  }
  // A mark at each column where the instrument counted an excursion.
  for (size_t i = 0; i < size_; ++i) {
    const GTraceColumn& c = At(i);
    if (c.CountedPos > 0) {
      const double cy = y(c.High) - 6;
      svg += "<path class=\"excursion above\" data-count=\"" + std::to_string(c.CountedPos) + "\" data-pass=\"" +
             std::to_string(c.FirstPass) + "\" data-limit=\"" + TenthsOfG(c.LimitPos) + "\" d=\"M" +
             Num(x(i) - 5) + "," + Num(cy - 6) + "L" + Num(x(i) + 5) + "," + Num(cy - 6) + "L" + Num(x(i)) + "," +
             Num(cy) + "Z\" fill=\"#c00000\"><title>excursion above " + TenthsOfG(c.LimitPos) + " counted at pass " +
             std::to_string(c.FirstPass) + "</title></path>\n";
    }
    if (c.CountedNeg > 0) {
      const double cy = y(c.Low) + 6;
      svg += "<path class=\"excursion below\" data-count=\"" + std::to_string(c.CountedNeg) + "\" data-pass=\"" +
             std::to_string(c.FirstPass) + "\" data-limit=\"" + TenthsOfG(c.LimitNeg) + "\" d=\"M" +
             Num(x(i) - 5) + "," + Num(cy + 6) + "L" + Num(x(i) + 5) + "," + Num(cy + 6) + "L" + Num(x(i)) + "," +
             Num(cy) + "Z\" fill=\"#c00000\"><title>excursion below " + TenthsOfG(c.LimitNeg) + " counted at pass " +
             std::to_string(c.FirstPass) + "</title></path>\n";
    }
  }
  // The passes at either end (the first only where it leaves room for the last).
  if (size_ > 0) {
    if (x(0) < right - 160) {
      svg += "<text class=\"pass-label\" data-pass=\"" + std::to_string(At(0).FirstPass) + "\" x=\"" + Num(x(0)) +
             "\" y=\"" + Num(height - 5.0) + "\" fill=\"#333\">pass " + std::to_string(At(0).FirstPass) + "</text>";
    }
    svg += "<text class=\"pass-label\" data-pass=\"" + std::to_string(At(size_ - 1).LastPass) + "\" x=\"" + Num(right) +
           "\" y=\"" + Num(height - 5.0) + "\" text-anchor=\"end\" fill=\"#333\">pass " +
           std::to_string(At(size_ - 1).LastPass) + "</text>\n";
  }
  svg += "<rect class=\"plot\" x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(right - left) + "\" height=\"" +
         Num(bottom - top) + "\" fill=\"none\" stroke=\"#888888\"/>\n</svg>\n";
  return svg;
}
