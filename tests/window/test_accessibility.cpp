// SPDX-License-Identifier: MIT
// What a screen reader is told: the LCD's text and title read back from golden frames (the
// reading order, the inverse texts, the main display's sentence), the announcements as
// frames come, and the window's accessible tree, keyboard order and face keys, on the
// offscreen platform. The same seen through AT-SPI: accessibility_atspi.py.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <array>
#include <fstream>
#include <sstream>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/LcdAccessible.h"
#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "instrument/PowerOn.h"
#include "lcd/FrameBuffer.h"
#include "lcd/LcdGeometry.h"
#include "lcd/Text.h"
#include "lcdtext/FrameText.h"
#include "lcdtext/LcdAnnouncer.h"
#include "lcdtext/LcdSpeech.h"
#include "lcdtext/LcdTextFinder.h"
#include "screens/Screens.h"

namespace {

using Frame = std::array<uint8_t, FRAME_BUFFER_SIZE>;

Frame Golden(const std::string& name) {
  std::ifstream in(std::string(TQ4_GOLDEN_DIR) + "/" + name + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  Frame frame{};
  std::string error;
  EXPECT_TRUE(TextToFrame(text.str(), frame.data(), &error)) << name << ": " << error;
  return frame;
}

TEST(LcdSpeech, ReadsEveryKindOfScreenInReadingOrder) {
  const struct {
    const char* golden;
    const char* title;
    const char* text;
  } cases[] = {
      // Two tall rows of a menu item are one line; the title is the first row.
      {"menu_en_display", "MAIN MENU", "MAIN MENU\nDISPLAY SETUP"},
      {"menu_fr_gforce", "MENU PRIN", "MENU PRIN\nCONFIG FORCE-G"},
      // The highlighted row, and a highlighted value after its label on the same row.
      // A highlight is said after its row, with a clear end: a whole row "selected", a value
      // after its label "editing".
      {"dispsetup_en", "DISP SETUP", "DISP SETUP\n*** DONE ***, selected\nADJ CONTRAST\nBACKLIGHT: ON\nLANG: ENGLISH"},
      {"dispsetup_lang_edit_fr", "CONFIG AFFICH",
       "CONFIG AFFICH\n*** FINI ***\nREG CONTRAST\nLUMIERE: OUI\nLANG: FRANCAIS, editing"},
      {"gforce_span_edit_en", "GFORCE SETUP",
       "GFORCE SETUP\n*** DONE ***\nGF SPAN: 6g, editing\nCYCLE +:+5.0g\nCYCLE -:-5.0g\nZ-AXIS CAL\nMAX GF RST CODE"},
      // A row of three highlighted words is one highlight.
      {"gforce_code_row_en", "GFORCE SETUP",
       "GFORCE SETUP\n*** DONE ***\nGF SPAN: 6g\nCYCLE +:+5.0g\nCYCLE -:-5.0g\nZ-AXIS CAL\nMAX GF RST CODE, selected"},
      // The code lock: the digits left to right, the one being set named.
      // The code lock's question stands in two rows: both are the title.
      {"code_enter_new_en", "ENTER NEW CODE", "ENTER NEW\nCODE\n9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_current_fr", "ENTRER CODE ACTUEL", "ENTRER CODE\nACTUEL\n9 7 1 0, digit 3 of 4: 1"},
      // The font's key symbols are said as the keys.
      {"contrast_en", "CONTRAST", "CONTRAST\nUSE F1 F2 OR knob\nTO ADJUST THE\nCONTRAST"},
      {"maxvalues_en", "MAX VALUES", "MAX VALUES\nMAX GF+: +7.2g\nMAX GF-: -3.5g\nRESET, selected"},
  };
  for (const auto& c : cases) {
    const Frame frame = Golden(c.golden);
    const LcdSpeech speech = SpeakLcd(frame.data());
    EXPECT_FALSE(speech.MainDisplay) << c.golden;
    EXPECT_EQ(speech.Title, c.title) << c.golden;
    EXPECT_EQ(LcdSpeechText(speech), c.text) << c.golden;
    // Every line has its place on the LCD, top to bottom.
    ASSERT_EQ(speech.Boxes.size(), speech.Lines.size()) << c.golden;
    for (size_t i = 0; i < speech.Boxes.size(); ++i) {
      const LcdSpeechBox& box = speech.Boxes[i];
      EXPECT_TRUE(box.Width > 0 && box.Height > 0 && box.X + box.Width <= LCD_WIDTH && box.Y + box.Height <= LCD_HEIGHT)
          << c.golden << " line " << i;
      if (i > 0) {
        EXPECT_GT(box.Y, speech.Boxes[i - 1].Y) << c.golden << " line " << i;
      }
    }
  }
  const Frame blank{};
  EXPECT_EQ(SpeakLcd(blank.data()).Title, "LCD blank");
  EXPECT_EQ(LcdSpeechText(SpeakLcd(blank.data())), "");
}

TEST(LcdSpeech, SaysTheMainDisplaysReadingFromWhatItDraws) {
  const struct {
    const char* golden;
    const char* said;
  } cases[] = {
      {"main_0", "+0.0 g, bar scale 6 g, peak +0.0 g, temporary maximum +0.0 g, temporary minimum +0.0 g, cycles 0 and 0"},
      {"main_plus1_0",
       "+1.0 g, bar scale 6 g, peak +2.5 g, temporary maximum +2.5 g, temporary minimum -0.3 g, cycles 2 and 1"},
      // Negative G: the peak marker stands at the temporary minimum.
      {"main_minus1_5",
       "-1.5 g, bar scale 6 g, peak -2.5 g, temporary maximum +0.8 g, temporary minimum -2.5 g, cycles 3 and 7"},
      // Ten g and more: whole g, the read-out further right.
      {"main_plus10",
       "+10 g, bar scale 6 g, peak +10.4 g, temporary maximum +10.4 g, temporary minimum -1.2 g, cycles 12 and 0"},
      {"main_minus12_3",
       "-12 g, bar scale 6 g, peak -12.3 g, temporary maximum +3.1 g, temporary minimum -12.3 g, cycles 42 and 17"},
      // Twelve ticks whose last falls on the bottom row.
      {"main_span12",
       "+3.0 g, bar scale 12 g, peak +7.2 g, temporary maximum +7.2 g, temporary minimum -0.5 g, cycles 5 and 9"},
  };
  for (const auto& c : cases) {
    const Frame frame = Golden(c.golden);
    const LcdSpeech speech = SpeakLcd(frame.data());
    EXPECT_TRUE(speech.MainDisplay) << c.golden;
    EXPECT_EQ(speech.Title, "Main display") << c.golden;
    EXPECT_EQ(LcdSpeechText(speech), c.said) << c.golden;
  }
  // No scale where the scale line is not whole.
  EXPECT_EQ(MainDisplayScale(Golden("menu_en_display").data()), 0);
}

class AccessibleWindowTest : public WindowTest {
 protected:
  QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
  QString Name(QObject* object) { return Of(object)->text(QAccessible::Name); }
  QString LcdText() {
    QAccessibleTextInterface* text = Of(form->Image1)->textInterface();
    return text == nullptr ? QStringLiteral("(no text interface)") : text->text(0, text->characterCount());
  }
};

TEST_F(AccessibleWindowTest, TheTreeNamesEveryControlAndLeavesOutTheHiddenButtons) {
  QAccessibleInterface* window = Of(form.get());
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Corvane Meridel TQ-4"));
  std::vector<QObject*> children;
  for (int i = 0; i < window->childCount(); ++i) {
    children.push_back(window->child(i)->object());
    EXPECT_EQ(window->indexOfChild(window->child(i)), i);
  }
  for (QPushButton* hidden : {form->Button10, form->Button11}) {
    EXPECT_EQ(std::count(children.begin(), children.end(), hidden), 0) << hidden->text().toStdString();
    EXPECT_EQ(hidden->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(std::count(children.begin(), children.end(), form->Button1), 1);

  const struct {
    QObject* Control;
    QAccessible::Role Role;
    const char* Name;
  } named[] = {
      {form->TrackBar1, QAccessible::Slider, "GForce Y"}, {form->TrackBar2, QAccessible::Slider, "GForce Z"},
      {form->Shape1, QAccessible::StaticText, "LED red"}, {form->Image1, QAccessible::EditableText, "LCD blank"},
      {form->Image3, QAccessible::Button, "F1 key"},      {form->Button1, QAccessible::Button, "ON"},
  };
  for (const auto& row : named) {
    EXPECT_EQ(Of(row.Control)->role(), row.Role) << row.Name;
    EXPECT_EQ(Name(row.Control).toStdString(), row.Name);
  }
  // Each slider is labelled by its label and tells its value in counts.
  const auto labels = Of(form->TrackBar1)->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->object(), form->Label1);
  form->TrackBar1->setValue(2100);
  EXPECT_EQ(Of(form->TrackBar1)->text(QAccessible::Description), QStringLiteral("2100 counts (0 to 4096)"));
  for (QPushButton* described : {form->Button1, form->Button2, form->Button5, form->Button9}) {
    EXPECT_FALSE(Of(described)->text(QAccessible::Description).isEmpty()) << described->text().toStdString();
  }
  EXPECT_TRUE(Of(form->Image1)->state().readOnly);
  EXPECT_FALSE(Of(form->Image1)->state().focusable);

  // The LED's name follows its colour.
  const struct {
    uint32_t Colour;
    const char* Name;
  } leds[] = {{COLOUR_LED_DARK_RED, "LED dark red"}, {0x000000, "LED off"}, {COLOUR_LED_RED, "LED red"}};
  for (const auto& led : leds) {
    form->SetLedColour(led.Colour);
    EXPECT_EQ(Name(form->Shape1).toStdString(), led.Name);
  }
}

TEST_F(AccessibleWindowTest, TheFaceKeysTakeTheFocusFromTheKeyboardOnlyAndSpacePressesThem) {
  // The order itself: LayoutTest.TabWalksTheControlsInTheirKeyboardOrder.
  ShowWindow();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), form->Button1) << "the window opens with ON focused";
  form->Image6->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->Image6, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->Button4) << "from F2 to the turn button below it";

  // A click on a face key does not take the focus, and draws no mark.
  const QImage before = form->Image5->grab().toImage();
  QTest::mouseClick(form->Image5, Qt::LeftButton);
  EXPECT_FALSE(form->Image5->hasFocus());
  EXPECT_EQ(form->Image5->grab().toImage(), before);
  // Reached by the keyboard it is marked, and Space presses it once.
  form->activateWindow();
  form->Image5->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(form->Image5->hasFocus());
  EXPECT_NE(form->Image5->grab().toImage(), before);
  QSignalSpy pressed(form->Image5, &ClickArea::clicked);
  QTest::keyClick(form->Image5, Qt::Key_Space);
  QTest::keyEvent(QTest::Press, form->Image5, Qt::Key_Space, Qt::NoModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
  QApplication::sendEvent(form->Image5, &repeat);
  EXPECT_EQ(pressed.count(), 2);
  form->Image6->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(form->Image5->grab().toImage(), before);
}

TEST(LcdSpeech, TheSplashIsSaidAsItsFinishedNamesHoweverFarItHasSlid) {
  // The name half slid in from the left, the model half dropped in from the top.
  LcdClear();
  LcdTextConst(static_cast<uint8_t>(-40), 5, "KELVANE AERO", 1, 0);
  LcdTextCenteredConst(static_cast<uint8_t>(-6), 28, "TQ-4", 1, 0);
  LcdTextSmallCenteredConst(57, 56, MAKER_WEB_ADDRESS, 100);
  LcdTextSmallConst(85, 40, FIRMWARE_VERSION, 100);
  const LcdSpeech speech = SpeakLcd(State.FrameBuffer);
  EXPECT_TRUE(speech.Splash);
  EXPECT_EQ(speech.Title, "KELVANE AERO");
  EXPECT_EQ(LcdSpeechText(speech), "KELVANE AERO\nTQ-4\n1.06\nkelvaneaero.co.uk");
  EXPECT_EQ(LcdSpeechText(SpeakLcd(Golden("splash_calibrate").data())),
            "KELVANE AERO\nTQ-4\n1.06\nCALIBRATE\nkelvaneaero.co.uk");
  EXPECT_EQ(LcdSpeechText(SpeakLcd(Golden("splash_final").data())), "KELVANE AERO\nTQ-4\n1.06\nkelvaneaero.co.uk");
  // Told at a glance from the maker's address where the splash draws it: no listing of the
  // sliding texts (which would take some hundred times longer).
  LcdTextQuery address;
  address.Text = MAKER_WEB_ADDRESS;
  address.Fonts = LcdFontBit(LcdFont::Small);
  address.HasAt = true;
  address.X = 6;
  address.Y = 56;
  EXPECT_TRUE(FindLcdText(State.FrameBuffer, address).Found);
  EXPECT_TRUE(FindLcdText(Golden("splash_final").data(), address).Found);
}

TEST(LcdAnnouncer, TellsANewScreenOnceThenOnlyWhatChangedAndNumbersAtMostOnceASecond) {
  constexpr uint32_t RED = COLOUR_LED_RED, DARK = COLOUR_LED_DARK_RED;
  const struct {
    const char* golden;
    GAlarm alarm;
    uint32_t led;
    int64_t ms;
    bool hand;
    uint64_t keys;  // the key state: changed by a key
    const char* said;
  } steps[] = {
      // A new screen: all of the main display's sentence.
      {"main_0", GAlarm::None, RED, 0, false, 1,
       "Main display, +0.0 g, bar scale 6 g, peak +0.0 g, temporary maximum +0.0 g, temporary minimum +0.0 g, "
       "cycles 0 and 0"},
      {"main_0", GAlarm::None, DARK, 100, false, 1, "LED dark red"},
      // Numbers alone: not within a second of the last look (the frames just after a key are
      // looked at); then only the parts that changed.
      {"main_plus1_0", GAlarm::None, DARK, 400, false, 1, ""},
      {"main_minus1_5", GAlarm::None, DARK, 1000, false, 1, ""},
      {"main_minus1_5", GAlarm::None, DARK, 1400, false, 1,
       "-1.5 g. peak -2.5 g. temporary maximum +0.8 g. temporary minimum -2.5 g. cycles 3 and 7"},
      // Not while a hand is on a slider; once it rests.
      {"main_plus10", GAlarm::None, DARK, 2500, true, 1, ""},
      {"main_plus10", GAlarm::None, DARK, 2900, true, 1, ""},
      {"main_plus10", GAlarm::None, DARK, 3000, false, 1,
       "+10 g. peak +10.4 g. temporary maximum +10.4 g. temporary minimum -1.2 g. cycles 12 and 0"},
      // The alarm at once, as it starts and when acknowledged.
      {"main_plus10", GAlarm::Waiting, DARK, 3100, false, 1, "G alarm: the next key only acknowledges it"},
      {"main_plus10", GAlarm::Acknowledged, DARK, 3200, false, 2, "G alarm acknowledged"},
      // A key: a new screen at once with its title, a menu's item, a highlighted entry.
      {"menu_en_display", GAlarm::None, DARK, 3300, false, 3, "MAIN MENU, DISPLAY SETUP"},
      {"menu_en_gforce", GAlarm::None, DARK, 3400, false, 4, "G-FORCE SETUP"},
      {"dispsetup_en", GAlarm::None, DARK, 3500, false, 5, "DISP SETUP, *** DONE ***, selected"},
      {"dispsetup_lang_edit_en", GAlarm::None, DARK, 3600, false, 6, "LANG: ENGLISH, editing"},
      {"dispsetup_lang_edit_en", GAlarm::None, DARK, 3700, false, 6, ""},
      {"dispsetup_lang_edit_fr", GAlarm::None, DARK, 3800, false, 7, "CONFIG AFFICH, LANG: FRANCAIS, editing"},
      // The code lock: the screen with its digit, then the edited digit alone.
      {"code_enter_current_en", GAlarm::None, DARK, 3900, false, 8, "ENTER CURRENT CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_new_en", GAlarm::None, DARK, 4000, false, 9, "ENTER NEW CODE, 9 7 1 0, digit 3 of 4: 1"},
  };
  LcdAnnouncer announcer;
  for (const auto& step : steps) {
    const Frame frame = Golden(step.golden);
    LcdMoment moment;
    moment.Frame = frame.data();
    moment.Alarm = step.alarm;
    moment.Led = step.led;
    moment.NowMs = step.ms;
    moment.HandOnSlider = step.hand;
    moment.KeyState = step.keys;
    EXPECT_EQ(announcer.Next(moment), step.said) << step.golden << " at " << step.ms << " ms";
  }
}

TEST_F(AccessibleWindowTest, WhatChangesIsToldThroughANotificationUnderTheStatusBar) {
  form->SetPacing(false);
  LcdSpeaker* speaker = form->Image1->findChild<LcdSpeaker*>();
  ASSERT_NE(speaker, nullptr);
  speaker->SetListening(true);

  State.CurrentScreen = ScreenMain;
  form->PresentFrame(Golden("main_plus1_0").data());
  ASSERT_FALSE(speaker->Announced().isEmpty());
  EXPECT_TRUE(speaker->Announced().back().startsWith(QStringLiteral("Main display, +1.0 g, bar scale 6 g")))
      << speaker->Announced().back().toStdString();
  LcdAnnouncement* announcement = form->StatusBar1->findChild<LcdAnnouncement*>();
  ASSERT_NE(announcement, nullptr);
  QAccessibleInterface* told = Of(announcement);
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->role(), QAccessible::Notification);
  EXPECT_EQ(told->text(QAccessible::Name), speaker->Announced().back());
  EXPECT_EQ(told->parent()->object(), static_cast<QObject*>(form->StatusBar1));
  EXPECT_FALSE(told->state().invisible);

  // The main display's reading is the LCD's value, within the bar's scale.
  QAccessibleValueInterface* value = Of(form->Image1)->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 6.0);

  // A French screen: its words marked French; each character placed on its line.
  State.Language = 1;
  State.CurrentScreen = ScreenMainMenu;
  form->PresentFrame(Golden("menu_fr_gforce").data());
  EXPECT_EQ(speaker->Announced().back(), QStringLiteral("MENU PRIN, CONFIG FORCE-G"));
  QAccessibleTextInterface* text = Of(form->Image1)->textInterface();
  ASSERT_NE(text, nullptr);
  int start = -1, end = -1;
  EXPECT_EQ(text->attributes(0, &start, &end), QStringLiteral("language:fr"));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, text->characterCount());
  const QRect title = text->characterRect(0), item = text->characterRect(static_cast<int>(qstrlen("MENU PRIN\n")));
  const QRect lcd(form->Image1->mapToGlobal(QPoint(0, 0)), form->Image1->size());
  EXPECT_TRUE(lcd.contains(title) && lcd.contains(item)) << "title and item inside the LCD";
  EXPECT_LT(title.bottom(), item.top()) << "the item's line below the title's";
  EXPECT_EQ(text->offsetAtPoint(item.center()), static_cast<int>(qstrlen("MENU PRIN\n")));
  State.Language = 0;
}

TEST_F(AccessibleWindowTest, EachLineOfTheLcdLiesInItsOwnRowAsAReviewOfTheWindowFindsIt) {
  // A screen reader's review walks the text line by line and asks each line's extents; Qt
  // answers with the characters of the range and the one at its end, so a line that held
  // its newline reached into the next row.
  form->SetPacing(false);
  LcdSpeaker* speaker = form->Image1->findChild<LcdSpeaker*>();
  ASSERT_NE(speaker, nullptr);
  speaker->SetListening(true);
  const struct {
    const char* golden;
    std::vector<std::string> lines;
  } cases[] = {
      {"dispsetup_en", {"DISP SETUP", "*** DONE ***, selected", "ADJ CONTRAST", "BACKLIGHT: ON", "LANG: ENGLISH"}},
      {"code_enter_new_fr", {"ENTRER NOUVEAU", "CODE", "9 7 1 0, digit 3 of 4: 1"}},
      {"main_plus1_0", {"+1.0 g, bar scale 6 g, peak +2.5 g, temporary maximum +2.5 g, temporary minimum -0.3 g, cycles 2 and 1"}},
  };
  for (const auto& c : cases) {
    form->PresentFrame(Golden(c.golden).data());
    QAccessibleTextInterface* text = Of(form->Image1)->textInterface();
    ASSERT_NE(text, nullptr);
    std::vector<std::string> lines;
    QRect above;
    int offset = 0;
    while (offset < text->characterCount()) {
      int start = -1, end = -1;
      const QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
      if (lines.empty() || line.toStdString() != lines.back()) lines.push_back(line.toStdString());
      QRect extents = text->characterRect(start);
      for (int i = start + 1; i <= end; ++i) extents |= text->characterRect(i);
      EXPECT_EQ(extents.height(), text->characterRect(start).height()) << c.golden << ": " << line.toStdString();
      if (!above.isNull() && start >= offset) {
        EXPECT_GE(extents.top(), above.bottom()) << c.golden << ": " << line.toStdString();
      }
      above = extents;
      offset = std::max(end, offset + 1);
    }
    EXPECT_EQ(lines, c.lines) << c.golden;
    // Before and after: the neighbouring lines.
    int start = -1, end = -1;
    if (c.lines.size() > 1) {
      EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end).toStdString(), c.lines[1]);
      EXPECT_EQ(text->textBeforeOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end).toStdString(),
                c.lines[c.lines.size() - 2]);
    }
    EXPECT_EQ(text->textBeforeOffset(0, QAccessible::LineBoundary, &start, &end), QString());
  }
}

TEST_F(AccessibleWindowTest, TheMainDisplaysAlarmIsPartOfTheText) {
  // Read inside a pass of the running instrument, the alarm set as the pass's measuring
  // would set it: told while it waits for its key, and once acknowledged.
  QString quiet, waiting, acknowledged;
  script.Then([&] { return form->Pumps() >= RunPass(3); },
              [&] {
                quiet = LcdText();
                State.AlarmActive = 1;
                State.AlarmAcknowledged = 0;
                waiting = LcdText();
                State.AlarmAcknowledged = 1;
                acknowledged = LcdText();
              });
  PowerOnUntil(RunPass(4));
  EXPECT_TRUE(quiet.contains(QStringLiteral(" g, bar scale 6 g, peak "))) << quiet.toStdString();
  EXPECT_FALSE(quiet.contains(QStringLiteral("alarm")));
  EXPECT_EQ(waiting, quiet + QStringLiteral("\nG alarm: the next key only acknowledges it"));
  EXPECT_EQ(acknowledged, quiet + QStringLiteral("\nG alarm, acknowledged"));
}

}  // namespace
