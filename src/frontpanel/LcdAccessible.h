// SPDX-License-Identifier: MIT
// The LCD and the LED as a screen reader sees them. The LCD is a read-only text whose
// content is what it shows, read back with the instrument's fonts (SpeakLcd), and whose
// name is the screen's title; the LED is named with its state. Changes are announced: a new
// screen at once, a changing number at most once a second and not while the user moves a
// slider. Nothing is read or announced while no assistive technology is listening.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>

#include "instrument/InstrumentState.h"
#include "lcd/LcdGeometry.h"

class TForm1;

class LcdSpeaker final : public QObject {
  Q_OBJECT

 public:
  // Reads the window's LCD; a child of its LCD image, which the accessible LCD finds.
  explicit LcdSpeaker(TForm1& window);

  // The screen's title and the text the LCD shows now.
  QString Title();
  QString Text();

  // The time a number change waits for after the last one announced, and after the user
  // last moved a slider.
  static constexpr int QUIET_MS = 1000;
  // Announcements made: changes of the name (the screen's title) and of the text.
  int NamesAnnounced() const { return namesAnnounced_; }
  int TextsAnnounced() const { return textsAnnounced_; }
  // Announces as though an assistive technology listened (tests: the offscreen platform
  // has no accessibility bridge).
  void SetListening(bool listening) { listening_ = listening; }

 private:
  void Read();
  void Shown(bool changed);
  void Announce();
  void AnnounceLater();
  bool UserMovingControl() const;

  TForm1& window_;
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame_{};
  int alarm_ = -1;
  bool read_ = false;
  QString title_;
  QString text_;
  // What was last announced.
  QString spokenTitle_;
  QString spokenText_;
  // The screen that was current when the previous frame was presented, so the screen that
  // drew this one (a key handled in a pass changes the screen after that pass has drawn).
  ScreenHandler currentAtLastPresent_ = nullptr;
  ScreenHandler announcedScreen_ = nullptr;
  bool announcedAny_ = false;
  QElapsedTimer sinceAnnounced_;
  QElapsedTimer sinceSliderMoved_;
  QTimer later_;
  int namesAnnounced_ = 0;
  int textsAnnounced_ = 0;
  bool listening_ = false;
};

// The LED's state as spoken: "red", "dark red", "off", or the colour's hex code.
QString LedStateText(uint32_t colour);

// Installs the accessible LCD and LED (once per process) and the window's speaker.
void MakeLcdAccessible(TForm1& window);
