// SPDX-License-Identifier: MIT
// The LCD and the LED as a screen reader sees them, and what it is told as they change.
// The LCD is a read-only text whose content is what it shows, read back with the
// instrument's fonts (SpeakLcd): its name is the screen's title, each character has the
// place on the screen where its line is drawn (so a review of the window reads the
// lines), the LCD's own words carry the LCD's language ("fr" on the French screens) and
// the words around them the window's, and the main display's reading is also its value.
// The LED is named with its state.
//
// The words the speech adds (SpeechWords.h) are in the window's language: QLocale(), which
// the window sets from --lang or the desktop.
//
// What changes is told through a notification under the status bar, whose appearance
// Orca speaks wherever the focus is (a text's own changes it speaks only for the focused
// object, and the LCD takes no focus). LcdAnnouncer decides the words, as in the web page.
// Nothing is read or announced while no assistive technology is listening.
//
// Queries are answered while the run loop waits for the next refresh, not once per pass:
// AnswerAccessibilityUntil replaces the wait's sleep while a screen reader listens.
#pragma once
#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

#include "frontpanel/WindowLink.h"
#include "lcdtext/LcdAnnouncer.h"

class LcdImage;
class QStatusBar;

// The window's language, as the speech's own words take it: French when QLocale() is.
SpeechLanguage WindowSpeechLanguage();

// A run of the LCD's text in one language: offsets [Start, End), "fr", "en", or empty.
struct LcdLanguageRun {
  int Start = 0;
  int End = 0;
  QString Language;
};

// The notification that carries what is told: its name is the last announcement.
class LcdAnnouncement final : public QObject {
  Q_OBJECT

 public:
  explicit LcdAnnouncement(QObject* parent) : QObject(parent) {}
  QString Said() const { return said_; }
  // Names it with the words and shows it again, which the screen reader speaks.
  void Tell(const QString& words);

 private:
  QString said_;
};

class LcdSpeaker final : public QObject, public QAccessible::ActivationObserver {
  Q_OBJECT

 public:
  // Reads the window's LCD; a child of its LCD image, which the accessible LCD finds. What
  // changes is told under the status bar.
  LcdSpeaker(WindowLink& window, LcdImage* lcd, QStatusBar* bar);
  ~LcdSpeaker() override;
  LcdSpeaker(const LcdSpeaker&) = delete;
  LcdSpeaker& operator=(const LcdSpeaker&) = delete;

  // The speech of what the LCD shows now (its title, its lines and where they are drawn).
  const LcdSpeech& Speech();
  QString Title();
  QString Text();
  // The run of one language the text's offset lies in: the LCD's own words in the LCD's
  // language, the speech's words around them in the window's; the splash's names in none.
  LcdLanguageRun LanguageAt(int offset);

  static constexpr int QUIET_MS = LcdAnnouncer::QUIET_MS;
  // What was announced, oldest first (the last 64).
  const QStringList& Announced() const { return announced_; }
  // Announces as though an assistive technology listened (tests: the offscreen platform
  // has no accessibility bridge).
  void SetListening(bool listening);

  // An assistive technology started or stopped listening.
  void accessibilityActiveChanged(bool active) override;

 private:
  // Frames are looked at only while someone listens: otherwise the LCD tells nobody.
  void FollowFrames(bool active);
  GAlarm Alarm() const;
  void ReadFrame(uint8_t* frame) const;
  void Shown();
  bool UserMovingControl() const;

  WindowLink& window_;
  LcdImage* lcd_;
  LcdAnnouncer announcer_;
  LcdAnnouncement* announcement_;
  QElapsedTimer clock_;
  QElapsedTimer sinceSliderMoved_;
  QStringList announced_;
  bool listening_ = false;
};

// The LED's state as spoken: "red", "dark red", "off", or the colour's hex code.
QString LedStateText(uint32_t colour);

// Installs the accessible LCD and LED (once per process) and the window's speaker, and has
// the window answer queries while it waits for the next refresh.
void MakeLcdAccessible(WindowLink& window, LcdImage* lcd, QStatusBar* bar);

// Waits until the deadline (the window's refresh wait). While a screen reader listens, its
// queries (which only read) are answered meanwhile; otherwise it sleeps, as the pacing
// always has.
void AnswerAccessibilityUntil(std::chrono::steady_clock::time_point deadline);
// True while queries are answered in that wait: an action asked for then (pressing a key,
// moving a slider) is put off to the next pump, where the window's input is handled, so it
// lands in the same pass as it would have before.
bool AnsweringAccessibilityBetweenPasses();
