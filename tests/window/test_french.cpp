// SPDX-License-Identifier: MIT
// The window in French: its captions, tooltips, accessible names and status texts come from
// the French catalogue, each caption fits the control it was laid out for in English, no
// English word is left but those that stay by design, and the English window is unchanged
// once the language is switched back.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "WindowFixture.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/WindowLanguage.h"
#include "frontpanel/WindowPlayer.h"

namespace {

// Every word a user meets on a control, keyed by the control's name and what the word is.
using Words = std::map<std::string, QString>;

QString CaptionOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  return {};
}

Words WordsOf(QWidget* window) {
  Words words;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (widget->objectName().isEmpty()) continue;  // Qt's own parts (the status bar's label)
    const std::string name = widget->objectName().toStdString();
    const auto add = [&](const char* what, const QString& text) {
      if (!text.isEmpty()) words[name + " " + what] = text;
    };
    add("caption", CaptionOf(widget));
    add("tooltip", widget->toolTip());
    add("accessible name", widget->accessibleName());
    add("accessible description", widget->accessibleDescription());
    add("window title", widget->isWindow() ? widget->windowTitle() : QString());
  }
  return words;
}

// The same words in both languages, by design: the product's name, what is printed on the
// instrument (ON, OFF, 1G, 0G: the presets' descriptions quote them), and the numbers.
const std::set<std::string> SAME_IN_BOTH = {
    "Form1 window title", "Button1 caption", "Button2 caption", "Button5 caption",
    "Button6 caption",    "Label13 caption", "Label3 caption",
};

class FrenchWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    locale_ = QLocale();
    SetWindowLanguage(UiLanguage::French);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    SetWindowLanguage(UiLanguage::English);
    QLocale::setDefault(locale_);
  }
  // The window made anew in English, as the tests after this one see it.
  void RemakeInEnglish() {
    form.reset();
    SetWindowLanguage(UiLanguage::English);
    WindowTest::SetUp();
  }
  QString Status() const { return form->StatusBar1->currentMessage(); }

 private:
  QLocale locale_;
};

TEST_F(FrenchWindowTest, CaptionsTooltipsAndAccessibleNamesAreFrench) {
  EXPECT_EQ(QLocale().language(), QLocale::French) << "what the screen reader reads the language from";
  EXPECT_EQ(WindowLanguage(), UiLanguage::French);
  const struct {
    QWidget* Control;
    const char* What;
    QString Text;
  } rows[] = {
      {form.get(), "window title", QStringLiteral("Corvane Meridel TQ-4")},
      {form->Label1, "caption", QStringLiteral("Accél. Y")},
      {form->Label2, "caption", QStringLiteral("Accél. Z")},
      {form->CheckBox2, "caption", QStringLiteral("Étalonnage")},
      {form->CheckBox3, "caption", QStringLiteral("Touche rapide")},
      {form->Button4, "caption", QStringLiteral("Horaire")},
      {form->Button3, "caption", QStringLiteral("Antihoraire")},
      {form->GroupBox1, "caption", QStringLiteral(" Orientation de l’appareil ")},
      {form->Button5, "caption", QStringLiteral("1G")},
      {form->Button7, "caption", QStringLiteral("Gauche")},
      {form->Button8, "caption", QStringLiteral("Droite")},
      {form->Button9, "caption", QStringLiteral("Bas")},
      {form->Button10, "caption", QStringLiteral("Étalonner 1G")},
      {form->Button11, "caption", QStringLiteral("Étalonner 0G")},
      {form->Button1, "caption", QStringLiteral("ON")},
      {form->Image3, "tooltip", QStringLiteral("Touche F1 (clavier\u00a0: F1)")},
      {form->Image5, "tooltip",
       QStringLiteral("Bouton rotatif\u00a0: un clic l’enfonce (clavier\u00a0: Entrée)\n"
                      "La molette le tourne, vers vous en sens horaire\n"
                      "(clavier\u00a0: Ctrl+Droite, Ctrl+Gauche)")},
      {form->Button4, "tooltip", QStringLiteral("Tourner le bouton rotatif en sens horaire (clavier\u00a0: Ctrl+Droite)")},
      {form->Image3, "accessible name", QStringLiteral("Touche F1")},
      {form->Image5, "accessible name", QStringLiteral("Bouton rotatif")},
      {form->Image6, "accessible name", QStringLiteral("Touche F2")},
      {form->TrackBar1, "accessible name", QStringLiteral("Accél. Y")},
      {form->StatusBar1, "accessible name", QStringLiteral("État")},
      {form->Image2, "accessible name", QStringLiteral("Face avant de l’instrument")},
      {form->Button2, "accessible description", QStringLiteral("Met l’instrument hors tension.")},
      {form->Button7, "accessible description",
       QStringLiteral("Orientation de l’appareil Gauche\u00a0: règle Accél. Y à 2030 et Accél. Z à 2090 points.")},
      {form->TrackBar2, "accessible description", QStringLiteral("2048 points (de 0 à 4096)")},
  };
  const Words words = WordsOf(form.get());
  for (const auto& row : rows) {
    const std::string key = row.Control->objectName().toStdString() + " " + row.What;
    const auto found = words.find(key);
    ASSERT_NE(found, words.end()) << key;
    EXPECT_EQ(found->second.toStdString(), row.Text.toStdString()) << key;
  }
  // What a screen reader gets: the slider's name and its value in words, as it moves.
  form->TrackBar1->setValue(2100);
  QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(form->TrackBar1);
  EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Accél. Y");
  EXPECT_EQ(slider->text(QAccessible::Description).toStdString(), "2100 points (de 0 à 4096)");
}

// The window's geometry is the same in both languages, and every caption, French or
// English, fits the control laid out for it in the window's font.
TEST_F(FrenchWindowTest, EveryCaptionFitsItsControlInBothLanguagesAndNothingMoves) {
  std::map<std::string, QRect> places[2];
  for (int language = 0; language < 2; ++language) {
    if (language == 1) RemakeInEnglish();
    SCOPED_TRACE(language == 0 ? "French" : "English");
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form.get());
    for (QWidget* widget : widgets) {
      if (widget->objectName().isEmpty()) continue;
      places[language][widget->objectName().toStdString()] = widget->geometry();
      const QString caption = CaptionOf(widget);
      if (caption.isEmpty() || widget == form->Image2) continue;
      const int wide = widget->fontMetrics().horizontalAdvance(caption);
      int room = widget->width();
      if (qobject_cast<QPushButton*>(widget) != nullptr) room -= 6;  // the button's frame, 3 pixels a side
      if (qobject_cast<QGroupBox*>(widget) != nullptr) room -= 16;   // the title's indent on both sides
      if (auto* box = qobject_cast<QCheckBox*>(widget)) room -= box->sizeHint().width() - wide;  // the tick box
      EXPECT_LE(wide, room) << widget->objectName().toStdString() << " '" << caption.toStdString() << "'";
    }
  }
  EXPECT_EQ(places[0], places[1]);
}

// Walked control by control, the French window shows no English word but those listed, and
// the English window made after it is the English one.
TEST_F(FrenchWindowTest, NoEnglishWordIsLeftButWhatStaysByDesign) {
  const Words french = WordsOf(form.get());
  RemakeInEnglish();
  const Words english = WordsOf(form.get());
  EXPECT_EQ(english.at("Label1 caption").toStdString(), "GForce Y");
  EXPECT_EQ(english.at("Button4 tooltip").toStdString(), "Turn the knob clockwise (keyboard: Ctrl+Right)");
  EXPECT_EQ(english.at("TrackBar1 accessible description").toStdString(), "2048 counts (0 to 4096)");
  std::ostringstream left;
  for (const auto& [key, text] : english) {
    const auto found = french.find(key);
    if (found == french.end()) {
      left << key << ": missing in French\n";
    } else if ((found->second == text) != (SAME_IN_BOTH.count(key) == 1)) {
      left << key << ": '" << found->second.toStdString() << "'\n";
    }
  }
  EXPECT_EQ(left.str(), "") << "words the same in both languages (or missing), not listed as such";
  EXPECT_EQ(french.size(), english.size());
}

TEST_F(FrenchWindowTest, TheStatusBarSpeaksFrench) {
  form->TogglePause();
  EXPECT_EQ(Status().toStdString(), "En pause (Pause reprend, F10 avance d’une passe)");
  form->TogglePause();
  EXPECT_EQ(Status().toStdString(), "");
  // A G profile dropped while the instrument is off.
  std::ostringstream out, err;
  {
    WindowPlayer player(*form, out, err);
    player.Dropped(QStringLiteral("/flights/loop.csv"));
    EXPECT_EQ(Status().toStdString(), "Un profil de G se joue dans l’instrument en marche\u00a0: appuyez sur ON, puis déposez-le");
  }
  // The clients of the control socket, and the live feed's counts, agree with their number.
  const struct {
    const char* Context;
    const char* Source;
    int Count;
    const char* French;
  } counted[] = {
      {"ControlServer", ": %n clients", 0, "\u00a0: 0 client"},
      {"ControlServer", ": %n clients", 2, "\u00a0: 2 clients"},
      {"LiveFeed", ", %n ignored", 1, ", 1 ignorée"},
      {"LiveFeed", ", %n ignored", 40, ", 40 ignorées"},
      {"LiveFeed", ", %n dropped by the system", 3, ", 3 perdues par le système"},
  };
  for (const auto& row : counted) {
    EXPECT_EQ(QCoreApplication::translate(row.Context, row.Source, nullptr, row.Count).toStdString(), row.French);
  }
  // The live feed's value in g, written the French way.
  EXPECT_EQ(QCoreApplication::translate("LiveFeed", "%1 g%2").arg(-2.5, 0, 'f', 2).arg(QString()).toStdString(),
            "-2,50 g");
}

// Back in English the same status texts read as they always have.
TEST_F(FrenchWindowTest, TheEnglishStatusBarIsUnchanged) {
  RemakeInEnglish();
  form->TogglePause();
  EXPECT_EQ(Status().toStdString(), "Paused (Pause resumes, F10 steps one pass)");
  form->TogglePause();
  EXPECT_EQ(QCoreApplication::translate("ControlServer", ": %n clients", nullptr, 0).toStdString(), ": 0 clients");
  EXPECT_EQ(QCoreApplication::translate("LiveFeed", ", %n ignored", nullptr, 1).toStdString(), ", 1 ignored");
  EXPECT_EQ(QCoreApplication::translate("LiveFeed", "%1 g%2").arg(-2.5, 0, 'f', 2).arg(QString()).toStdString(),
            "-2.50 g");
}

}  // namespace
