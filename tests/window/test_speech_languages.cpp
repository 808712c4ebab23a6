// SPDX-License-Identifier: MIT
// The speech in the listener's language: the words around the LCD's own text in French or
// English whatever the instrument's LANG, the titles that take two rows said whole, and the
// window's speech following QLocale() (which the window sets from --lang or the desktop),
// its text marked with the language of each run of words.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLocale>
#include <QStatusBar>
#include <array>
#include <fstream>
#include <sstream>

#include "WindowFixture.h"
#include "frontpanel/LcdAccessible.h"
#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "lcdtext/FrameText.h"
#include "lcdtext/LcdAnnouncer.h"
#include "lcdtext/LcdSpeech.h"
#include "screens/Screens.h"

namespace {

using Frame = std::array<uint8_t, FRAME_BUFFER_SIZE>;
constexpr SpeechLanguage EN = SpeechLanguage::English, FR = SpeechLanguage::French;

Frame Golden(const std::string& name) {
  std::ifstream in(std::string(TQ4_GOLDEN_DIR) + "/" + name + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  Frame frame{};
  std::string error;
  EXPECT_TRUE(TextToFrame(text.str(), frame.data(), &error)) << name << ": " << error;
  return frame;
}

// What the announcer tells of a screen met afresh.
std::string NewScreenTold(const Frame& frame, SpeechLanguage language) {
  LcdAnnouncer announcer;
  LcdMoment moment;
  moment.Frame = frame.data();
  moment.KeyState = 1;
  moment.Language = language;
  return announcer.Next(moment);
}

TEST(SpeechTitles, TitlesOverSeveralRowsAreSaidWholeInBothLcdLanguages) {
  const struct {
    const char* golden;
    const char* title;
    const char* told;  // the screen met afresh, in English
  } cases[] = {
      {"code_enter_current_en", "ENTER CURRENT CODE", "ENTER CURRENT CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_new_en", "ENTER NEW CODE", "ENTER NEW CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_confirm_new_en", "CONFIRM NEW CODE", "CONFIRM NEW CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_reset_en", "ENTER RESET CODE", "ENTER RESET CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_current_fr", "ENTRER CODE ACTUEL", "ENTRER CODE ACTUEL, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_new_fr", "ENTRER NOUVEAU CODE", "ENTRER NOUVEAU CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_confirm_new_fr", "CONFIRMER NOUVEAU CODE", "CONFIRMER NOUVEAU CODE, 9 7 1 0, digit 3 of 4: 1"},
      {"code_enter_reset_fr", "ENTRER CODE RAZ", "ENTRER CODE RAZ, 9 7 1 0, digit 3 of 4: 1"},
      // The reset questions' three tall rows are one line, and the title is all of it.
      {"resettemp_en", "RESET TEMP MAX VALUES", "RESET TEMP MAX VALUES, RESET, selected"},
      {"resetcycles_fr", "RAZ COMPTEURS DE CYCLES", "RAZ COMPTEURS DE CYCLES, RAZ, selected"},
      // A title bar is one row, whatever follows it in tall rows.
      {"menu_en_display", "MAIN MENU", "MAIN MENU, DISPLAY SETUP"},
      {"code_incorrect_fr", "MESSAGE", "MESSAGE, CODE, INCORRECT"},
  };
  for (const auto& c : cases) {
    const Frame frame = Golden(c.golden);
    const LcdSpeech speech = SpeakLcd(frame.data());
    EXPECT_EQ(speech.Title, c.title) << c.golden;
    EXPECT_EQ(NewScreenTold(frame, EN), c.told) << c.golden;
    // The text keeps the LCD's rows: the title's rows are its first lines.
    std::string rows;
    for (size_t i = 0; i < speech.TitleLines; ++i) rows += (rows.empty() ? "" : " ") + speech.Lines[i];
    EXPECT_EQ(rows, c.title) << c.golden;
  }
  // Two screens whose first rows agree are told apart: the French current and reset codes
  // both open with ENTRER CODE.
  LcdAnnouncer announcer;
  LcdMoment moment;
  moment.Language = FR;
  const Frame current = Golden("code_enter_current_fr"), reset = Golden("code_enter_reset_fr");
  moment.Frame = current.data();
  moment.KeyState = 1;
  EXPECT_EQ(announcer.Next(moment), "ENTRER CODE ACTUEL, 9 7 1 0, chiffre 3 sur 4 : 1");
  moment.Frame = reset.data();
  moment.KeyState = 2;
  EXPECT_EQ(announcer.Next(moment), "ENTRER CODE RAZ, 9 7 1 0, chiffre 3 sur 4 : 1");
}

TEST(SpeechWords, TheSpeechsOwnWordsAreInTheListenersLanguageTheLcdsAsShown) {
  const struct {
    const char* golden;
    SpeechLanguage language;
    const char* title;
    const char* text;
  } cases[] = {
      // A French window on an English LCD, and an English window on a French one.
      {"dispsetup_lang_edit_en", FR, "DISP SETUP",
       "DISP SETUP\n*** DONE ***\nADJ CONTRAST\nBACKLIGHT: ON\nLANG: ENGLISH, en modification"},
      {"dispsetup_fr", EN, "CONFIG AFFICH", "CONFIG AFFICH\n*** FINI ***, selected\nREG CONTRAST\nLUMIERE: OUI\nLANG: FRANCAIS"},
      {"dispsetup_fr", FR, "CONFIG AFFICH",
       "CONFIG AFFICH\n*** FINI ***, sélectionné\nREG CONTRAST\nLUMIERE: OUI\nLANG: FRANCAIS"},
      {"code_confirm_new_fr", FR, "CONFIRMER NOUVEAU CODE", "CONFIRMER\nNOUVEAU CODE\n9 7 1 0, chiffre 3 sur 4 : 1"},
      {"contrast_fr", FR, "CONTRASTE", "CONTRASTE\nF1 F2 OU molette\nREGLAGE\nCONTRASTE"},
      {"maxvalues_en", FR, "MAX VALUES", "MAX VALUES\nMAX GF+: +7.2g\nMAX GF-: -3.5g\nRESET, sélectionné"},
      {"main_plus1_0", FR, "Affichage principal",
       "+1.0 g, échelle de la barre 6 g, crête +2.5 g, maximum temporaire +2.5 g, minimum temporaire -0.3 g, "
       "cycles 2 et 1"},
      {"main_minus1_5", FR, "Affichage principal",
       "-1.5 g, échelle de la barre 6 g, crête -2.5 g, maximum temporaire +0.8 g, minimum temporaire -2.5 g, "
       "cycles 3 et 7"},
      // The splash's names are no one's words.
      {"splash_final", FR, "KELVANE AERO", "KELVANE AERO\nTQ-4\n1.06\nkelvaneaero.co.uk"},
  };
  for (const auto& c : cases) {
    const Frame frame = Golden(c.golden);
    const LcdSpeech speech = SpeakLcd(frame.data(), c.language);
    EXPECT_EQ(speech.Title, c.title) << c.golden;
    EXPECT_EQ(LcdSpeechText(speech), c.text) << c.golden;
    // Each line opens with the LCD's own words; the rest are the speech's.
    ASSERT_EQ(speech.Own.size(), speech.Lines.size()) << c.golden;
  }
  const Frame blank{};
  EXPECT_EQ(SpeakLcd(blank.data(), FR).Title, "LCD vide");
  const LcdSpeech edited = SpeakLcd(Golden("dispsetup_lang_edit_en").data(), FR);
  EXPECT_EQ(edited.Lines.back().substr(0, edited.Own.back()), "LANG: ENGLISH");
  EXPECT_EQ(SpeakLcd(Golden("main_plus1_0").data(), FR).Own.front(), 0u);
  EXPECT_EQ(SpeakLcd(Golden("main_span12").data(), FR).Scale, 12);

  const struct {
    SpeechLanguage language;
    GAlarm alarm;
    uint32_t led;
    const char* alarmLine;
    const char* ledName;
  } names[] = {
      {EN, GAlarm::Waiting, COLOUR_LED_RED, "G alarm: the next key only acknowledges it", "red"},
      {FR, GAlarm::Waiting, COLOUR_LED_RED, "Alarme G : la prochaine touche ne fait que l'acquitter", "rouge"},
      {FR, GAlarm::Acknowledged, COLOUR_LED_DARK_RED, "Alarme G, acquittée", "rouge foncé"},
      {FR, GAlarm::None, 0x000000, "", "éteinte"},
      {FR, GAlarm::None, 0x123456, "", "#123456"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(std::string(GAlarmLine(n.alarm, n.language)), n.alarmLine);
    EXPECT_EQ(LedColourName(n.led, n.language), n.ledName);
  }
  EXPECT_EQ(SpeechLanguageOf("fr_FR.UTF-8"), FR);
  EXPECT_EQ(SpeechLanguageOf("fr-CA"), FR);
  EXPECT_EQ(SpeechLanguageOf("fr"), FR);
  EXPECT_EQ(SpeechLanguageOf("fry"), EN);
  EXPECT_EQ(SpeechLanguageOf("en_GB"), EN);
  EXPECT_EQ(SpeechLanguageOf(""), EN);
}

TEST(SpeechWords, TheAnnouncerTellsInTheListenersLanguage) {
  constexpr uint32_t RED = COLOUR_LED_RED, DARK = COLOUR_LED_DARK_RED;
  const struct {
    const char* golden;
    GAlarm alarm;
    uint32_t led;
    int64_t ms;
    uint64_t keys;
    SpeechLanguage language;
    const char* said;
  } steps[] = {
      {"main_0", GAlarm::None, RED, 0, 1, FR,
       "Affichage principal, +0.0 g, échelle de la barre 6 g, crête +0.0 g, maximum temporaire +0.0 g, "
       "minimum temporaire +0.0 g, cycles 0 et 0"},
      {"main_0", GAlarm::None, DARK, 100, 1, FR, "LED rouge foncé"},
      // Only the changed parts of the sentence, once a second has passed.
      {"main_minus1_5", GAlarm::None, DARK, 1400, 1, FR,
       "-1.5 g. crête -2.5 g. maximum temporaire +0.8 g. minimum temporaire -2.5 g. cycles 3 et 7"},
      {"main_minus1_5", GAlarm::Waiting, DARK, 1500, 1, FR, "Alarme G : la prochaine touche ne fait que l'acquitter"},
      {"main_minus1_5", GAlarm::Acknowledged, DARK, 1600, 2, FR, "Alarme G acquittée"},
      {"dispsetup_fr", GAlarm::None, DARK, 1700, 3, FR, "CONFIG AFFICH, *** FINI ***, sélectionné"},
      {"dispsetup_lang_edit_fr", GAlarm::None, DARK, 1800, 4, FR, "LANG: FRANCAIS, en modification"},
      // The English window on the French LCD.
      {"dispsetup_lang_edit_en", GAlarm::None, DARK, 1900, 5, EN, "DISP SETUP, LANG: ENGLISH, editing"},
      {"code_enter_new_fr", GAlarm::None, DARK, 2000, 6, FR, "ENTRER NOUVEAU CODE, 9 7 1 0, chiffre 3 sur 4 : 1"},
      {"code_confirm_new_fr", GAlarm::None, DARK, 2100, 7, EN, "CONFIRMER NOUVEAU CODE, 9 7 1 0, digit 3 of 4: 1"},
  };
  LcdAnnouncer announcer;
  for (const auto& step : steps) {
    const Frame frame = Golden(step.golden);
    LcdMoment moment;
    moment.Frame = frame.data();
    moment.Alarm = step.alarm;
    moment.Led = step.led;
    moment.NowMs = step.ms;
    moment.KeyState = step.keys;
    moment.Language = step.language;
    EXPECT_EQ(announcer.Next(moment), step.said) << step.golden << " at " << step.ms << " ms";
  }
}

class WindowSpeechLanguageTest : public WindowTest {
 protected:
  void TearDown() override {
    QLocale::setDefault(before_);
    State.Language = 0;
    WindowTest::TearDown();
  }
  const QLocale before_;
  QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
  // The text's runs of language, as (language, text) pairs, from the start.
  std::vector<std::pair<std::string, std::string>> Runs() {
    QAccessibleTextInterface* text = Of(form->Image1)->textInterface();
    std::vector<std::pair<std::string, std::string>> runs;
    int offset = 0;
    while (offset < text->characterCount()) {
      int start = -1, end = -1;
      const QString attributes = text->attributes(offset, &start, &end);
      EXPECT_EQ(start, offset);
      if (end <= offset) break;
      runs.emplace_back(attributes.toStdString(), text->text(start, end).toStdString());
      offset = end;
    }
    return runs;
  }
};

TEST_F(WindowSpeechLanguageTest, TheWindowSpeaksItsLanguageAndMarksEachRunOfWords) {
  form->SetPacing(false);
  LcdSpeaker* speaker = form->Image1->findChild<LcdSpeaker*>();
  ASSERT_NE(speaker, nullptr);
  speaker->SetListening(true);
  using RunList = std::vector<std::pair<std::string, std::string>>;

  // The English window on a French screen: the LCD's words French, "editing" English.
  State.Language = 1;
  State.CurrentScreen = ScreenDisplaySetup;
  form->PresentFrame(Golden("dispsetup_lang_edit_fr").data());
  EXPECT_EQ(speaker->Announced().back().toStdString(), "CONFIG AFFICH, LANG: FRANCAIS, editing");
  EXPECT_EQ(Runs(), (RunList{{"language:fr", "CONFIG AFFICH\n*** FINI ***\nREG CONTRAST\nLUMIERE: OUI\nLANG: FRANCAIS"},
                          {"language:en", ", editing"}}));

  // The French window (as --lang fr sets it): its words French, the LCD's as shown.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(WindowSpeechLanguage(), SpeechLanguage::French);
  State.Language = 0;
  form->PresentFrame(Golden("dispsetup_lang_edit_en").data());
  EXPECT_EQ(speaker->Announced().back().toStdString(), "DISP SETUP, LANG: ENGLISH, en modification");
  EXPECT_EQ(Runs(), (RunList{{"language:en", "DISP SETUP\n*** DONE ***\nADJ CONTRAST\nBACKLIGHT: ON\nLANG: ENGLISH"},
                          {"language:fr", ", en modification"}}));
  State.Language = 1;
  State.CurrentScreen = ScreenEnterNewCode;
  form->PresentFrame(Golden("code_enter_new_fr").data());
  EXPECT_EQ(speaker->Announced().back().toStdString(), "ENTRER NOUVEAU CODE, 9 7 1 0, chiffre 3 sur 4 : 1");
  EXPECT_EQ(Of(form->Image1)->text(QAccessible::Name).toStdString(), "ENTRER NOUVEAU CODE");
  EXPECT_EQ(Runs(), (RunList{{"language:fr", "ENTRER NOUVEAU\nCODE\n9 7 1 0, chiffre 3 sur 4 : 1"}}));

  // The main display's sentence is the window's words; the LED and the LCD are named in them.
  State.CurrentScreen = ScreenMain;
  form->PresentFrame(Golden("main_plus1_0").data());
  EXPECT_EQ(Of(form->Image1)->text(QAccessible::Name).toStdString(), "Affichage principal");
  EXPECT_EQ(Runs(), (RunList{{"language:fr",
                           "+1.0 g, échelle de la barre 6 g, crête +2.5 g, maximum temporaire +2.5 g, "
                           "minimum temporaire -0.3 g, cycles 2 et 1"}}));
  EXPECT_DOUBLE_EQ(Of(form->Image1)->valueInterface()->maximumValue().toDouble(), 6.0);
  EXPECT_DOUBLE_EQ(Of(form->Image1)->valueInterface()->currentValue().toDouble(), 1.0);
  form->SetLedColour(COLOUR_LED_DARK_RED);
  EXPECT_EQ(Of(form->Shape1)->text(QAccessible::Name).toStdString(), "LED rouge foncé");
  EXPECT_FALSE(Of(form->Image1)->text(QAccessible::Description).startsWith(QStringLiteral("The ")));
}

}  // namespace
