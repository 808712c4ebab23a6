// SPDX-License-Identifier: MIT
// GTrace: the G reading over passes with the excursions the instrument counted, and its
// picture as SVG. One piece of code for every panel: the web page draws its strip chart from
// it, the runner writes it for a scenario (--trace). The columns are allocated once; recording
// a pass never allocates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/InstrumentState.h"

// One column of the trace: one pass, or several neighbouring ones once a whole play has
// outgrown the columns.
struct GTraceColumn {
  uint64_t FirstPass = 0;
  uint64_t LastPass = 0;
  int32_t Low = 0;   // GNow's lowest and highest over its passes, tenths of g
  int32_t High = 0;
  int8_t LimitPos = 0;  // the cycle limits at its last pass, tenths of g
  int8_t LimitNeg = 0;
  uint32_t CountedPos = 0;  // excursions the instrument counted in its passes
  uint32_t CountedNeg = 0;
};

enum class GTraceSpan {
  Recent,  // the last Capacity() passes, one column each (a minute at the window's pace)
  Whole,   // every pass since Clear: neighbouring columns merge in pairs when all are used
};

class GTrace {
 public:
  // A minute of passes at the window's pace of 60 a second.
  static constexpr size_t MINUTE = 3600;

  explicit GTrace(GTraceSpan span = GTraceSpan::Recent, size_t columns = MINUTE);

  // Forgets every pass; the counters given are those excursions are counted from.
  void Clear(GTraceSpan span, uint32_t cyclesPos = 0, uint32_t cyclesNeg = 0);
  // The state after the pass numbered pass: its GNow, limits and the excursions counted
  // since the pass before (a reset of the counters counts none).
  void Record(uint64_t pass, const InstrumentState& state);

  GTraceSpan Span() const { return span_; }
  size_t Capacity() const { return columns_.size(); }
  size_t Size() const { return size_; }
  // Column i, oldest first.
  const GTraceColumn& At(size_t i) const { return columns_[(start_ + i) % columns_.size()]; }
  // Excursions marked in the columns kept.
  uint32_t CountedPos() const;
  uint32_t CountedNeg() const;
  // The temporary maximum and minimum at the last pass, tenths of g.
  int32_t TempMax() const { return tempMax_; }
  int32_t TempMin() const { return tempMin_; }

  // The trace as an SVG picture width x height pixels: the reading, the cycle limits, the
  // temporary maximum and minimum, and a mark at each counted excursion, in g.
  std::string Svg(int width, int height) const;

 private:
  void Merge();

  std::vector<GTraceColumn> columns_;
  GTraceSpan span_;
  size_t start_ = 0;
  size_t size_ = 0;
  uint64_t passesPerColumn_ = 1;
  uint32_t lastCyclesPos_ = 0;
  uint32_t lastCyclesNeg_ = 0;
  int32_t tempMax_ = 0;
  int32_t tempMin_ = 0;
};

// Tenths of g as the trace writes them: "+1.2 g", "-0.5 g", "0.0 g".
std::string TenthsOfG(int32_t tenths);
