// SPDX-License-Identifier: MIT
// The G trace: the columns it keeps over the last passes or a whole play, the excursions it
// marks (exactly those the instrument counted), its SVG read back, and the runner's --trace.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "scenario/GTrace.h"
#include "support/TempFolder.h"

namespace {

InstrumentState At(int32_t g, uint32_t cyclesPos = 0, uint32_t cyclesNeg = 0) {
  InstrumentState state{};
  state.GNow = g;
  state.CycleLimitPos = 50;
  state.CycleLimitNeg = -50;
  state.CyclesPos = cyclesPos;
  state.CyclesNeg = cyclesNeg;
  state.TempMax = std::max(g, 0);
  state.TempMin = std::min(g, 0);
  return state;
}

// The excursion marks of an SVG picture: (above, below), from its elements.
std::pair<int, int> Marks(const std::string& svg) {
  QXmlStreamReader xml(QString::fromStdString(svg));
  std::pair<int, int> marks{0, 0};
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString cls = xml.attributes().value("class").toString();
    if (cls == "excursion above") marks.first += xml.attributes().value("data-count").toInt();
    if (cls == "excursion below") marks.second += xml.attributes().value("data-count").toInt();
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return marks;
}

TEST(GTrace, RecentKeepsTheLastPassesAndWholeMergesColumnsKeepingEveryExcursion) {
  struct Case {
    GTraceSpan Span;
    size_t Passes;
    size_t Size;        // columns in use afterwards
    uint64_t First;     // the first pass kept
    uint32_t Above;     // excursions marked
  };
  // An excursion counted every tenth pass; the trace has 8 columns.
  const Case cases[] = {
      {GTraceSpan::Recent, 5, 5, 1, 0},
      {GTraceSpan::Recent, 40, 8, 33, 1},   // passes 33..40: the one at 40
      {GTraceSpan::Whole, 8, 8, 1, 0},
      {GTraceSpan::Whole, 40, 5, 1, 4},     // 8 passes a column: every excursion kept
  };
  for (const Case& c : cases) {
    GTrace trace(c.Span, 8);
    uint32_t counted = 0;
    for (uint64_t pass = 1; pass <= c.Passes; ++pass) {
      if (pass % 10 == 0) ++counted;
      trace.Record(pass, At(static_cast<int32_t>(pass % 10 == 0 ? 60 : pass % 7), counted));
    }
    SCOPED_TRACE(testing::Message() << "passes " << c.Passes);
    EXPECT_EQ(trace.Size(), c.Size);
    EXPECT_EQ(trace.At(0).FirstPass, c.First);
    EXPECT_EQ(trace.At(trace.Size() - 1).LastPass, c.Passes);
    EXPECT_EQ(trace.CountedPos(), c.Above);
    EXPECT_EQ(Marks(trace.Svg(600, 200)), std::make_pair(static_cast<int>(c.Above), 0));
    if (c.Span == GTraceSpan::Whole && c.Passes == 40) {
      EXPECT_EQ(trace.At(1).High, 60);  // passes 9..16 hold the excursion at 10
      EXPECT_EQ(trace.At(1).Low, 0);   // pass 14
    }
  }
}

TEST(GTrace, MarksOnlyWhatTheCountersCountedAndNotTheirReset) {
  GTrace trace(GTraceSpan::Recent, 100);
  trace.Clear(GTraceSpan::Recent, 5, 2);  // counted before the trace began: not marked
  trace.Record(1, At(0, 5, 2));
  trace.Record(2, At(60, 6, 2));   // above: counted
  trace.Record(3, At(60, 6, 2));   // still above: not again
  trace.Record(4, At(0, 0, 0));    // the counters reset: nothing counted
  trace.Record(5, At(-60, 0, 1));  // below: counted
  trace.Record(6, At(-60, 0, 3));  // two at once (the power-on's warm-up): both
  EXPECT_EQ(trace.CountedPos(), 1u);
  EXPECT_EQ(trace.CountedNeg(), 3u);
  const std::string svg = trace.Svg(800, 240);
  EXPECT_EQ(Marks(svg), std::make_pair(1, 3));
  for (const char* text : {"cycle limit +5.0 g", "cycle limit -5.0 g", "temp max 0.0 g", "temp min -6.0 g",
                           "data-counted-pos=\"1\"", "data-counted-neg=\"3\""}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(TenthsOfG(12), "+1.2 g");
  EXPECT_EQ(TenthsOfG(-5), "-0.5 g");
  EXPECT_EQ(TenthsOfG(0), "0.0 g");
}

// The picture's parts a page places and words itself: the frame, the marks, the grid's
// labels and the levels' labels with their values.
struct SvgParts {
  double top = 0, bottom = 0;
  std::vector<std::pair<double, double>> markSpans;  // each mark's highest and lowest y
  std::vector<double> gridLabels;                    // the y of each grid label
  std::vector<std::string> levels;                   // "limit-pos +5.0 g", ...
};

SvgParts PartsOf(const std::string& svg) {
  SvgParts parts;
  QXmlStreamReader xml(QString::fromStdString(svg));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    const QString cls = a.value("class").toString();
    if (xml.name() == QLatin1String("rect") && cls == "plot") {
      parts.top = a.value("y").toDouble();
      parts.bottom = parts.top + a.value("height").toDouble();
    } else if (cls.startsWith("excursion")) {
      double high = 1e9, low = -1e9;
      for (const QString& point : a.value("d").toString().split(QRegularExpression("[MLZ]"), Qt::SkipEmptyParts)) {
        const double y = point.section(',', 1, 1).toDouble();
        high = std::min(high, y);
        low = std::max(low, y);
      }
      parts.markSpans.emplace_back(high, low);
    } else if (xml.name() == QLatin1String("text") && cls.isEmpty()) {
      parts.gridLabels.push_back(a.value("y").toDouble());
    } else if (xml.name() == QLatin1String("text") && a.hasAttribute("data-level")) {
      parts.levels.push_back(a.value("data-level").toString().toStdString() + " " +
                             a.value("data-value").toString().toStdString());
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return parts;
}

TEST(GTrace, MarksStayInsideTheFrameAndGridLabelsALineApart) {
  // Pulls to the top of the range and a push to its bottom: the marks stand beyond the
  // reading, by the frame's edges.
  GTrace trace(GTraceSpan::Whole, 400);
  uint32_t pos = 0, neg = 0;
  for (uint64_t pass = 1; pass <= 300; ++pass) {
    const int32_t g = pass % 100 == 50 ? 51 : pass % 100 == 80 ? -51 : 0;
    if (g > 0) ++pos;
    if (g < 0) ++neg;
    trace.Record(pass, At(g, pos, neg));
  }
  for (const auto& [width, height] : {std::pair{1200, 360}, {360, 160}, {200, 100}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const SvgParts parts = PartsOf(trace.Svg(width, height));
    ASSERT_EQ(parts.markSpans.size(), 6u);
    for (const auto& [high, low] : parts.markSpans) {
      EXPECT_GE(high, parts.top);
      EXPECT_LE(low, parts.bottom);
    }
    for (size_t i = 1; i < parts.gridLabels.size(); ++i) {
      EXPECT_GE(std::abs(parts.gridLabels[i] - parts.gridLabels[i - 1]), 18.0);
    }
    EXPECT_EQ(parts.levels, (std::vector<std::string>{"limit-pos +5.0 g", "limit-neg -5.0 g", "temp-max 0.0 g",
                                                       "temp-min 0.0 g"}));
  }
}

TEST(GTrace, TheRunnerWritesTheTraceOfEachPlay) {
  TempFolder folder;
  // Three pulls above +5.0 g and one push below -5.0 g, each held for 30 passes.
  std::string scenario = "button on\nwait 90\n";
  for (int i = 0; i < 3; ++i) scenario += "slider z 0\nwait 30\nslider z 2048\nwait 30\n";
  scenario += "slider z 4096\nwait 30\nslider z 2048\nwait 30\nexpect CyclesPos 3\nexpect CyclesNeg 1\n";
  const std::string file = folder.Write("trace.scn", scenario);
  const std::string svgPath = folder.Path() + "/out/trace.svg";
  const ToolRun run = RunTool({"--no-pictures", "--trace", svgPath, file});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::ifstream in(svgPath);
  std::stringstream svg;
  svg << in.rdbuf();
  EXPECT_EQ(Marks(svg.str()), std::make_pair(3, 1));
  EXPECT_NE(svg.str().find("G over passes 1 to"), std::string::npos);
  // Several files: a folder, one picture each.
  const std::string second = folder.Write("second.scn", "button on\nwait 20\n");
  ASSERT_EQ(RunTool({"--no-pictures", "--trace", folder.Path() + "/traces/", file, second}).status, 0);
  EXPECT_TRUE(std::ifstream(folder.Path() + "/traces/trace.svg").good());
  EXPECT_TRUE(std::ifstream(folder.Path() + "/traces/second.svg").good());
}

}  // namespace
