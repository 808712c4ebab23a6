// SPDX-License-Identifier: MIT
// The accessible LCD and LED, and the announcements of what the LCD shows.
#include "frontpanel/LcdAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSlider>
#include <algorithm>

#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "frontpanel/Pcmain.h"
#include "instrument/Panel.h"
#include "scripted/LcdSpeech.h"

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The LCD: a read-only, multi-line text that takes no focus.
class AccessibleLcd final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  AccessibleLcd(LcdImage* image, LcdSpeaker* speaker)
      : QAccessibleWidget(image, QAccessible::EditableText), speaker_(speaker) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.focusable = false;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return speaker_->Title();
      case QAccessible::Value:
        return speaker_->Text();
      case QAccessible::Description:
        return QStringLiteral("The instrument's LCD: what it shows, one line per row of text");
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  // QAccessibleTextInterface: the whole text, no caret, no selection.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString all = speaker_->Text();
    const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    const int end = endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(speaker_->Text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
  }

 private:
  LcdSpeaker* speaker_;
};

// The LED: a label named with its state.
class AccessibleLed final : public QAccessibleWidget {
 public:
  explicit AccessibleLed(LedShape* led) : QAccessibleWidget(led, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    const QString shown = LedStateText(static_cast<LedShape*>(widget())->Fill().rgb() & 0xFFFFFFu);
    switch (kind) {
      case QAccessible::Name:
        return QStringLiteral("LED ") + shown;
      case QAccessible::Value:
        return shown;
      case QAccessible::Description:
        return QStringLiteral("The instrument's LED: red as the window starts, dark red once the instrument has run");
      default:
        return QAccessibleWidget::text(kind);
    }
  }
};

QAccessibleInterface* LcdAndLedFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (auto* image = dynamic_cast<LcdImage*>(object)) {
    auto* speaker = image->findChild<LcdSpeaker*>(QString(), Qt::FindDirectChildrenOnly);
    if (speaker != nullptr) return new AccessibleLcd(image, speaker);
  } else if (auto* led = dynamic_cast<LedShape*>(object)) {
    return new AccessibleLed(led);
  }
  return nullptr;
}

}  // namespace

QString LedStateText(uint32_t colour) {
  switch (colour & 0xFFFFFFu) {
    case COLOUR_LED_RED:
      return QStringLiteral("red");
    case COLOUR_LED_DARK_RED:
      return QStringLiteral("dark red");
    case 0x000000u:
      return QStringLiteral("off");
    default:
      return QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
  }
}

LcdSpeaker::LcdSpeaker(TForm1& window) : QObject(window.Image1), window_(window) {
  sinceAnnounced_.start();
  sinceSliderMoved_.start();
  later_.setSingleShot(true);
  connect(&later_, &QTimer::timeout, this, &LcdSpeaker::AnnounceLater);
  for (QSlider* slider : {window.TrackBar1, window.TrackBar2}) {
    connect(slider, &QSlider::valueChanged, this, [this] { sinceSliderMoved_.restart(); });
  }
  window.Image1->SetShownHook([this](bool changed) { Shown(changed); });
}

// Reads the frame the LCD shows (and whether the main display's alarm is waiting for its
// key); the texts are listed again only when that changed.
void LcdSpeaker::Read() {
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame{};
  window_.ShownFrame(frame.data());
  const int alarm = window_.OnDepth() == 0 || State.AlarmActive == 0 ? 0 : State.AlarmAcknowledged == 0 ? 1 : 2;
  if (read_ && frame == frame_ && alarm == alarm_) return;
  read_ = true;
  frame_ = frame;
  alarm_ = alarm;
  LcdSpeech speech = SpeakLcd(frame.data());
  if (speech.MainDisplay && alarm != 0) {
    speech.Lines.push_back(alarm == 1 ? "G alarm: the next key only acknowledges it" : "G alarm, acknowledged");
  }
  title_ = FromUtf8(speech.Title);
  text_ = FromUtf8(LcdSpeechText(speech));
}

QString LcdSpeaker::Title() {
  Read();
  return title_;
}

QString LcdSpeaker::Text() {
  Read();
  return text_;
}

void LcdSpeaker::Shown(bool changed) {
  if (!listening_ && !QAccessible::isActive()) return;
  if (!announcedAny_) {
    // The first frame told: by the screen current now, as far as can be known.
    announcedAny_ = true;
    announcedScreen_ = currentAtLastPresent_ = State.CurrentScreen;
    Announce();
    return;
  }
  const ScreenHandler drewThis = currentAtLastPresent_;
  currentAtLastPresent_ = State.CurrentScreen;
  if (!changed) return;
  if (drewThis != announcedScreen_) {
    // A new screen: told at once.
    announcedScreen_ = drewThis;
    Announce();
    return;
  }
  if (!later_.isActive()) {
    later_.start(std::max<int>(0, QUIET_MS - static_cast<int>(sinceAnnounced_.elapsed())));
  }
}

void LcdSpeaker::AnnounceLater() {
  if (UserMovingControl()) {
    // Numbers only, while the user moves a slider: told once the hand has rested, and
    // nothing read till then.
    later_.start(std::max<int>(1, QUIET_MS - static_cast<int>(sinceSliderMoved_.elapsed())));
    return;
  }
  Announce();
}

bool LcdSpeaker::UserMovingControl() const {
  return window_.TrackBar1->isSliderDown() || window_.TrackBar2->isSliderDown() ||
         sinceSliderMoved_.elapsed() < QUIET_MS;
}

void LcdSpeaker::Announce() {
  later_.stop();
  const QString title = Title();
  const QString text = Text();
  const bool newTitle = title != spokenTitle_;
  if (!newTitle && text == spokenText_) return;
  if (newTitle) {
    QAccessibleEvent named(window_.Image1, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    ++namesAnnounced_;
  }
  if (text != spokenText_) {
    QAccessibleTextUpdateEvent updated(window_.Image1, 0, spokenText_, text);
    QAccessible::updateAccessibility(&updated);
    ++textsAnnounced_;
  }
  spokenTitle_ = title;
  spokenText_ = text;
  sinceAnnounced_.restart();
}

void MakeLcdAccessible(TForm1& window) {
  static const bool installed = [] {
    QAccessible::installFactory(LcdAndLedFactory);
    return true;
  }();
  (void)installed;
  new LcdSpeaker(window);
}
