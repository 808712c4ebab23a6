// SPDX-License-Identifier: MIT
// Finding texts on LCD frames with the instrument's fonts: every font plain and inverse,
// texts at the edges and clipped, two on a row, prefixes, the French screens, and listings
// of golden frames.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "instrument/InstrumentState.h"
#include "lcd/FrameBuffer.h"
#include "lcd/Text.h"
#include "lcdtext/FrameText.h"
#include "lcdtext/LcdTextFinder.h"

namespace {

using Frame = std::array<uint8_t, 912>;

// A frame drawn by the instrument's own renderers on a clear LCD.
Frame Drawn(const std::function<void()>& draw) {
  State = InstrumentState{};
  LcdClear();
  draw();
  Frame frame{};
  std::memcpy(frame.data(), State.FrameBuffer, frame.size());
  return frame;
}

Frame Golden(const std::string& name) {
  std::ifstream in(std::string(TQ4_GOLDEN_DIR) + "/" + name + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  Frame frame{};
  EXPECT_TRUE(TextToFrame(text.str(), frame.data(), nullptr)) << name;
  return frame;
}

LcdTextQuery Query(const std::string& text) {
  LcdTextQuery query;
  query.Text = text;
  return query;
}

std::vector<std::string> Listed(const Frame& frame) {
  std::vector<std::string> lines;
  for (const LcdTextPlace& place : ListLcdTexts(frame.data())) lines.push_back(DescribeLcdTextPlace(place));
  return lines;
}

TEST(TextFinder, FindsEveryFontPlainAndInverseWhereItWasDrawn) {
  const struct {
    const char* name;
    std::function<void()> draw;
    std::string text;
    LcdFont font;
    bool inverse;
    int x, y;
    std::string listed = "";  // how the listing reads it, when not as found
  } cases[] = {
      {"normal", [] { LcdText(10, 8, "MENU PRIN", 0, 0); }, "MENU PRIN", LcdFont::Normal, false, 10, 8},
      {"normal inverse", [] { LcdText(0, 16, "EXIT", 0, 1); }, "EXIT", LcdFont::Normal, true, 0, 16},
      {"tall", [] { LcdText(45, 18, "G-FORCE", 1, 0); }, "G-FORCE", LcdFont::Tall, false, 45, 18},
      {"tall inverse", [] { LcdText(58, 40, "1", 1, 1); }, "1", LcdFont::Tall, true, 58, 40},
      {"small", [] { LcdTextSmall(6, 56, "kelvaneaero.co.uk", 100); }, "kelvaneaero.co.uk", LcdFont::Small, false, 6,
       56},
      {"small inverse", [] { LcdTextSmall(20, 30, "CAL", 0); }, "CAL", LcdFont::Small, true, 20, 30},
      {"big", [] { LcdBigNumber(35, 17, "+1.0"); }, "+1.0", LcdFont::Big, false, 35, 17},
      {"big, sign and blank", [] { LcdBigNumber(0, 0, "- 9"); }, "- 9", LcdFont::Big, false, 0, 0},
      // At the edges: the first column, the last row, the right edge.
      {"left and top edge", [] { LcdText(0, 0, "AB", 0, 0); }, "AB", LcdFont::Normal, false, 0, 0},
      {"bottom right corner", [] { LcdText(98, 56, "OK", 0, 1); }, "OK", LcdFont::Normal, true, 98, 56},
      // At the edge with only the cells' blank margin beyond it: the last rows of a tall
      // text at y = 50, a small text's top row at y = 0. The "." might as well be a ","
      // whose tail is below the screen: the listing does not read it.
      {"clipped bottom", [] { LcdText(25, 50, "GF +1.0", 1, 0); }, "GF +1.0", LcdFont::Tall, false, 25, 50,
       "\"GF +1\" tall plain at 25,50  # then a clipped character"},
      {"clipped top", [] { LcdTextSmall(0, 0, "TQ-4", 100); }, "TQ-4", LcdFont::Small, false, 0, 0},
      // An inverse text whose last cell has only its lit blank column beyond the right edge,
      // as the code row of G-force setup ends: read whole, as the plain text would be.
      {"inverse, lit margin beyond the edge", [] { LcdText(83, 48, "CODE", 0, 1); }, "CODE", LcdFont::Normal, true,
       83, 48},
  };
  for (const auto& c : cases) {
    const Frame frame = Drawn(c.draw);
    const LcdTextSearch search = FindLcdText(frame.data(), Query(c.text));
    ASSERT_TRUE(search.Found) << c.name << ": closest " << DescribeLcdTextPlace(search.Place) << ", "
                              << search.Differing;
    EXPECT_EQ(search.Place.Font, c.font) << c.name;
    EXPECT_EQ(search.Place.Inverse, c.inverse) << c.name;
    EXPECT_EQ(search.Place.X, c.x) << c.name;
    EXPECT_EQ(search.Place.Y, c.y) << c.name;
    // Narrowed to exactly that place it holds too; the other inverse flag does not.
    LcdTextQuery exact = Query(c.text);
    exact.Fonts = LcdFontBit(c.font);
    exact.Inverse = c.inverse ? 1 : 0;
    exact.HasAt = true;
    exact.X = c.x;
    exact.Y = c.y;
    EXPECT_TRUE(FindLcdText(frame.data(), exact).Found) << c.name;
    if (c.font != LcdFont::Big) {
      exact.Inverse = c.inverse ? 0 : 1;
      EXPECT_FALSE(FindLcdText(frame.data(), exact).Found) << c.name;
    }
    // And the listing names it as the step would write it.
    const std::vector<std::string> listed = Listed(frame);
    const std::string wanted = c.listed.empty() ? DescribeLcdTextPlace(search.Place) : c.listed;
    EXPECT_NE(std::find(listed.begin(), listed.end(), wanted), listed.end()) << c.name << ": " << wanted;
  }
}

// A text with lit pixels beyond the screen's edge is not found: the part that shows is
// reported as clipped when more than half of the text shows, and the listing never reads a
// cut character as another one.
TEST(TextFinder, ReportsATextCutByTheEdgeAsClippedNeverAsFound) {
  const struct {
    const char* name;
    std::function<void()> draw;
    std::string text;
    int clipped;         // characters cut in the clipped match; 0: no clipped match either
    int x, y;            // where the clipped match lies
    std::vector<std::string> listed;
  } cases[] = {
      // A centred text starting at x = 253 loses three columns of its "C".
      {"left", [] { LcdText(253, 24, "CONFIG", 0, 0); }, "CONFIG", 1, -3, 24,
       {"\"ONFIG\" normal plain at 5,24  # after a clipped character"}},
      // "ON" at x = 100 loses the last two columns of its "N", one of them lit.
      {"right edge", [] { LcdText(100, 8, "ON", 0, 0); }, "ON", 1, 100, 8,
       {"\"O\" normal plain at 100,8  # then a clipped character"}},
      // The splash's title scrolling out at the right: the R shows three columns (which an
      // L would fit too).
      {"right", [] { LcdText(31, 5, "KELVANE AERO", 1, 0); }, "KELVANE AER", 1, 31, 5,
       {"\"KELVANE AE\" tall plain at 31,5  # then a clipped character"}},
      // A pass later its O has scrolled out wholly and the R shows two columns: still more
      // than half of the text shows, so it is clipped, not merely close.
      {"right, a character wholly beyond", [] { LcdText(32, 5, "KELVANE AERO", 1, 0); }, "KELVANE AERO", 2, 32, 5,
       {"\"KELVANE AE\" tall plain at 32,5  # then a clipped character"}},
      // The same at the left edge: the T's lit columns are all beyond it.
      {"left, T cut", [] { LcdText(250, 28, "TQ-4", 1, 0); }, "TQ-4", 1, -6, 28, {"\"Q-4\" tall plain at 2,28"}},
      {"left, T beyond", [] { LcdText(248, 28, "TQ-4", 1, 0); }, "TQ-4", 1, -8, 28, {"\"Q-4\" tall plain at 0,28"}},
      // An inverse text below the screen: only its cells' lit top row would show, on a lit
      // bottom row of the LCD. Nothing is drawn there that can be read.
      {"below", [] { for (uint8_t x = 0; x < 40; ++x) LcdSetPixel(x, 63, 1); }, "RESET", 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    const Frame frame = Drawn(c.draw);
    const LcdTextSearch search = FindLcdText(frame.data(), Query(c.text));
    EXPECT_FALSE(search.Found) << c.name << ": " << DescribeLcdTextPlace(search.Place);
    EXPECT_EQ(search.Clipped, c.clipped) << c.name << ": " << DescribeLcdTextPlace(search.Place);
    if (c.clipped > 0) {
      EXPECT_EQ(search.Place.X, c.x) << c.name;
      EXPECT_EQ(search.Place.Y, c.y) << c.name;
      EXPECT_GT(search.Differing, 0) << c.name;
    }
    EXPECT_EQ(Listed(frame), c.listed) << c.name;
  }
  // "expect no text" holds for the text below the screen, wherever it is asked for.
  LcdTextQuery below = Query("RESET");
  below.Fonts = LcdFontBit(LcdFont::Small);
  below.Inverse = 1;
  below.HasAt = true;
  below.X = -5;
  below.Y = 64;
  const Frame bottomRow = Drawn([] { for (uint8_t x = 0; x < 40; ++x) LcdSetPixel(x, 63, 1); });
  EXPECT_FALSE(FindLcdText(bottomRow.data(), below).Found);
}

TEST(TextFinder, FindsATextEverywhereInAnyFontAndStyle) {
  const Frame frame = Drawn([] {
    LcdText(88, 24, "ON", 0, 0);
    LcdText(10, 40, "ON", 1, 1);
    LcdTextSmall(0, 2, "ON", 100);
  });
  std::vector<std::string> places;
  for (const LcdTextPlace& place : FindLcdTextEverywhere(frame.data(), "ON", 5)) {
    places.push_back(DescribeLcdTextPlace(place));
  }
  EXPECT_EQ(places, (std::vector<std::string>{"\"ON\" small plain at 0,2", "\"ON\" normal plain at 88,24",
                                              "\"ON\" tall inverse at 10,40"}));
  EXPECT_EQ(FindLcdTextEverywhere(frame.data(), "ON", 1).size(), 1u);
  EXPECT_TRUE(FindLcdTextEverywhere(frame.data(), "OFF", 5).empty());
}

TEST(TextFinder, TellsPlainFromInverseAndPresentFromAbsent) {
  const Frame frame = Drawn([] {
    LcdText(0, 8, "MAX", 0, 0);
    LcdText(64, 8, "MIN", 0, 1);
  });
  LcdTextQuery plain = Query("MIN");
  plain.Inverse = 0;
  const LcdTextSearch wrongFlag = FindLcdText(frame.data(), plain);
  EXPECT_FALSE(wrongFlag.Found);
  EXPECT_GT(wrongFlag.Differing, 0);
  plain.Inverse = 1;
  EXPECT_TRUE(FindLcdText(frame.data(), plain).Found);

  const LcdTextSearch absent = FindLcdText(frame.data(), Query("MAIN"));
  EXPECT_FALSE(absent.Found);
  EXPECT_GT(absent.Differing, 0);

  // Two texts on one row stay two; neither runs into the other.
  EXPECT_EQ(Listed(frame), (std::vector<std::string>{"\"MAX\" normal plain at 0,8", "\"MIN\" normal inverse at 64,8"}));
  EXPECT_FALSE(FindLcdText(frame.data(), Query("MAX MIN")).Found);
}

TEST(TextFinder, APrefixIsFoundInALongerTextButNotTheReverse) {
  const Frame frame = Drawn([] { LcdText(0, 16, "CALIBRATE", 0, 1); });
  EXPECT_TRUE(FindLcdText(frame.data(), Query("CALIB")).Found);
  EXPECT_TRUE(FindLcdText(frame.data(), Query("BRATE")).Found);
  EXPECT_FALSE(FindLcdText(frame.data(), Query("CALIBRATE 1g")).Found);
  EXPECT_FALSE(FindLcdText(frame.data(), Query("RECALIBRATE")).Found);
}

TEST(TextFinder, ReadsTheFrenchScreensAsTheInstrumentDrawsThem) {
  const Frame setup = Golden("dispsetup_lang_edit_fr");
  EXPECT_EQ(Listed(setup), (std::vector<std::string>{
                               "\"CONFIG AFFICH\" normal plain at 5,0",
                               "\"*** FINI ***\" normal plain at 9,8",
                               "\"REG CONTRAST\" normal plain at 0,16",
                               "\"LUMIERE: OUI\" normal plain at 0,24",
                               "\"LANG:\" normal plain at 0,32",
                               "\"FRANCAIS\" normal inverse at 48,32",
                           }));
  LcdTextQuery lumiere = Query("LUMIERE: OUI");
  lumiere.HasRow = true;
  lumiere.Y = 24;
  EXPECT_TRUE(FindLcdText(setup.data(), lumiere).Found);
  // The fonts have no accents: a text written with them is refused, with what to write.
  EXPECT_EQ(CheckLcdTextQuery(Query("LUMI\xC3\x88RE")),
            "the instrument's fonts have no accented letters; its French texts are drawn without them: \"LUMIERE\"");
  EXPECT_NE(CheckLcdTextQuery(Query("FRAN\xC3\x87" "AIS")).find("without them: \"FRANCAIS\""), std::string::npos);

  // An English title looked for on the French menu: the closest place is the French title.
  const LcdTextSearch english = FindLcdText(Golden("menu_fr_gforce").data(), Query("MAIN MENU"));
  EXPECT_FALSE(english.Found);
  EXPECT_EQ(DescribeLcdTextPlace(english.Place), "\"MAIN MENU\" normal plain at 21,0");
  EXPECT_GT(english.Differing, 0);

  EXPECT_EQ(Listed(Golden("menu_fr_gforce")), (std::vector<std::string>{
                                                  "\"MENU PRIN\" normal plain at 21,0",
                                                  "\"CONFIG\" tall plain at 49,18",
                                                  "\"FORCE-G\" tall plain at 45,36",
                                              }));
}

TEST(TextFinder, ListsTheMainDisplayAndTheSplashWithoutTheFurniture) {
  // The scale's lines, the bar, the title lines and the scroll bar are no texts.
  EXPECT_EQ(Listed(Golden("main_plus1_0")), (std::vector<std::string>{
                                                "\"2\" normal plain at 36,0",
                                                "\"+2.5\" normal plain at 78,0",
                                                "\"+1.0\" big at 35,17",
                                                "\"1\" normal plain at 36,56",
                                                "\"-0.3\" normal plain at 78,56",
                                            }));
  EXPECT_EQ(Listed(Golden("splash_calibrate")), (std::vector<std::string>{
                                                    "\"KELVANE AERO\" tall plain at 10,5",
                                                    "\"TQ-4\" tall plain at 42,28",
                                                    "\"1.06\" small plain at 85,40",
                                                    "\"CALIBRATE\" small plain at 17,46",
                                                    "\"kelvaneaero.co.uk\" small plain at 6,56",
                                                }));
  EXPECT_EQ(Listed(Frame{}), std::vector<std::string>{});
}

TEST(TextFinder, RefusesTextsNoFontCanDraw) {
  const struct {
    LcdTextQuery query;
    const char* problem;
  } cases[] = {
      {Query(""), "the text is empty"},
      {Query(std::string(32, 'A')), "at most 31 characters"},
      {Query("TAB\there"), "no character 9"},
      {[] {
         LcdTextQuery q = Query("ABC");
         q.Fonts = LcdFontBit(LcdFont::Big);
         return q;
       }(),
       "only 0 to 9"},
      {[] {
         LcdTextQuery q = Query("12");
         q.Fonts = LcdFontBit(LcdFont::Big);
         q.Inverse = 1;
         return q;
       }(),
       "never inverse"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(CheckLcdTextQuery(c.query).find(c.problem), std::string::npos)
        << c.query.Text << ": " << CheckLcdTextQuery(c.query);
  }
  EXPECT_EQ(CheckLcdTextQuery(Query("USE { } OR ~")), "");
}

TEST(TextFinder, LeavesTheInstrumentsFrameAsItWas) {
  // The glyphs are drawn once into the instrument's own frame buffer, which is given back.
  State = InstrumentState{};
  LcdText(3, 3, "KEEP", 0, 0);
  State.PendingKey = 2;
  Frame before{};
  std::memcpy(before.data(), State.FrameBuffer, before.size());
  ListLcdTexts(before.data());
  EXPECT_EQ(std::memcmp(before.data(), State.FrameBuffer, before.size()), 0);
  EXPECT_EQ(State.PendingKey, 2);
}

TEST(TextFinder, DrawsTheExpectedTextForAFailurePicture) {
  Frame frame{};
  DrawLcdTextPlace(frame.data(), {"EXIT", LcdFont::Tall, true, 57, 18});
  const Frame drawn = Drawn([] { LcdText(57, 18, "EXIT", 1, 1); });
  EXPECT_EQ(frame, drawn);
}

}  // namespace
