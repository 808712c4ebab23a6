// SPDX-License-Identifier: MIT
// The accessible LCD and LED, the announcements of what they show, and the answering of
// queries between passes.
#include "frontpanel/LcdAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QSlider>
#include <QStatusBar>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "frontpanel/WindowLanguage.h"
#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Word(SpeechWord word) { return QString::fromUtf8(SpeechText(word, WindowSpeechLanguage())); }

// Where the LCD's pixels are in the image: each at twice its size.
constexpr int LCD_SCALE = 2;

// The LCD: a read-only, multi-line text that takes no focus; on the main display its value
// is the reading in g, between the bar's scale below and above zero.
class AccessibleLcd final : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleValueInterface {
 public:
  AccessibleLcd(LcdImage* image, LcdSpeaker* speaker)
      : QAccessibleWidget(image, QAccessible::EditableText), speaker_(speaker) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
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
        return Word(WORD_LCD_DESCRIPTION);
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
  // A line is its row's words without the newline after it: Qt's range extents take in the
  // character at the range's end too, which for a line with its newline is the next row's
  // first, so each line would reach into the row below and a review of the window (Orca's
  // flat review clusters by rows) would no longer meet the LCD's rows as rows. The newline
  // belongs to the line before it.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    }
    const QString all = speaker_->Text();
    const int at = std::clamp(offset, 0, static_cast<int>(all.size()));
    // An offset on a newline is the end of the line before it.
    const int start = at == 0 ? 0 : static_cast<int>(all.lastIndexOf(QLatin1Char('\n'), at - 1) + 1);
    const qsizetype after = all.indexOf(QLatin1Char('\n'), start);
    const int end = after < 0 ? static_cast<int>(all.size()) : static_cast<int>(after);
    *startOffset = start;
    *endOffset = end;
    return all.mid(start, end - start);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    int start = 0, end = 0;
    textAtOffset(offset, boundary, &start, &end);
    if (start == 0) {
      *startOffset = *endOffset = 0;
      return {};
    }
    return textAtOffset(start - 1, boundary, startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    int start = 0, end = 0;
    textAtOffset(offset, boundary, &start, &end);
    if (end >= characterCount()) {
      *startOffset = *endOffset = characterCount();
      return {};
    }
    return textAtOffset(end + 1, boundary, startOffset, endOffset);
  }
  // A character's place: its line's box on the LCD shared out evenly among the line's
  // characters (a line's words are what the LCD draws there, or say what it draws), in
  // screen coordinates.
  QRect characterRect(int offset) const override {
    int line = 0, column = 0, length = 0;
    if (!Locate(offset, &line, &column, &length)) return {};
    const LcdSpeechBox& box = speaker_->Speech().Boxes[static_cast<size_t>(line)];
    const int count = std::max(1, length);
    const int left = box.X + box.Width * column / count;
    const int right = std::max(left + 1, box.X + box.Width * (column + 1) / count);
    const QRect onImage(left * LCD_SCALE, box.Y * LCD_SCALE, (right - left) * LCD_SCALE, std::max(1, box.Height) * LCD_SCALE);
    return QRect(widget()->mapToGlobal(onImage.topLeft()), onImage.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const int count = characterCount();
    for (int offset = 0; offset < count; ++offset) {
      if (characterRect(offset).contains(point)) return offset;
    }
    return -1;
  }
  void scrollToSubstring(int, int) override {}
  // The language of the words: the run of the LCD's own words or of the speech's around them.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    const LcdLanguageRun run = speaker_->LanguageAt(offset);
    *startOffset = run.Start;
    *endOffset = run.End;
    return run.Language.isEmpty() ? QString() : QStringLiteral("language:") + run.Language;
  }

  // QAccessibleValueInterface: the main display's reading; nothing elsewhere.
  QVariant currentValue() const override {
    const LcdSpeech& speech = speaker_->Speech();
    if (!speech.MainDisplay || speech.Lines.empty()) return {};
    return std::strtod(speech.Lines.front().c_str(), nullptr);
  }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return Scale(); }
  QVariant minimumValue() const override { return -Scale(); }
  QVariant minimumStepSize() const override { return 0.1; }

 private:
  double Scale() const {
    const LcdSpeech& speech = speaker_->Speech();
    return speech.MainDisplay ? speech.Scale : 0.0;
  }

  // The line of a character, its column and the line's length.
  bool Locate(int offset, int* line, int* column, int* length) const {
    const LcdSpeech& speech = speaker_->Speech();
    int start = 0;
    for (size_t i = 0; i < speech.Lines.size() && i < speech.Boxes.size(); ++i) {
      const int size = static_cast<int>(FromUtf8(speech.Lines[i]).size());
      if (offset >= start && offset <= start + size) {  // the newline after a line is its end
        *line = static_cast<int>(i);
        *column = std::min(offset - start, std::max(0, size - 1));
        *length = size;
        return true;
      }
      start += size + 1;
    }
    return false;
  }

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
        return Word(WORD_LED) + shown;
      case QAccessible::Value:
        return shown;
      case QAccessible::Description:
        return Word(WORD_LED_DESCRIPTION);
      default:
        return QAccessibleWidget::text(kind);
    }
  }
};

// The notification, a child of the status bar: named with what is told. Orca speaks a
// notification that appears, and says no "notification" before it under a status bar.
class AccessibleAnnouncement final : public QAccessibleObject {
 public:
  explicit AccessibleAnnouncement(LcdAnnouncement* announcement) : QAccessibleObject(announcement) {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? static_cast<LcdAnnouncement*>(object())->Said() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
  QRect rect() const override {
    const QAccessibleInterface* bar = parent();
    return bar != nullptr ? bar->rect() : QRect();
  }
  QWindow* window() const override {
    const QAccessibleInterface* bar = parent();
    return bar != nullptr ? bar->window() : nullptr;
  }
};

QAccessibleInterface* LcdAndLedFactory(const QString&, QObject* object) {
  if (object == nullptr) return nullptr;
  if (auto* announcement = dynamic_cast<LcdAnnouncement*>(object)) return new AccessibleAnnouncement(announcement);
  if (!object->isWidgetType()) return nullptr;
  if (auto* image = dynamic_cast<LcdImage*>(object)) {
    auto* speaker = image->findChild<LcdSpeaker*>(QString(), Qt::FindDirectChildrenOnly);
    if (speaker != nullptr) return new AccessibleLcd(image, speaker);
  } else if (auto* led = dynamic_cast<LedShape*>(object)) {
    return new AccessibleLed(led);
  }
  return nullptr;
}

// The accessibility bridge's receiver of queries: they reach the window's thread as posted
// calls to it, spotted once as they pass.
QPointer<QObject> bridgeReceiver;
bool answeringBetweenPasses = false;
// Queries delivered so far: a screen reader asks in bursts (a focus change brings some two
// hundred questions), each sent when the last is answered.
uint64_t queriesDelivered = 0;

class BridgeSpotter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MetaCall || watched == nullptr) return false;
    if (bridgeReceiver.isNull() && qstrcmp(watched->metaObject()->className(), "AtSpiAdaptor") == 0) {
      bridgeReceiver = watched;
    }
    if (watched == bridgeReceiver.data()) ++queriesDelivered;
    return false;
  }
};

}  // namespace

void LcdAnnouncement::Tell(const QString& words) {
  said_ = words;
  QAccessibleEvent named(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

SpeechLanguage WindowSpeechLanguage() {
  return WindowLanguage() == UiLanguage::French ? SpeechLanguage::French : SpeechLanguage::English;
}

QString LedStateText(uint32_t colour) { return FromUtf8(LedColourName(colour, WindowSpeechLanguage())); }

LcdSpeaker::LcdSpeaker(WindowLink& window, LcdImage* lcd, QStatusBar* bar)
    : QObject(lcd), window_(window), lcd_(lcd), announcement_(new LcdAnnouncement(bar)) {
  clock_.start();
  sinceSliderMoved_.start();
  for (QSlider* slider : {window.SliderY(), window.SliderZ()}) {
    connect(slider, &QSlider::valueChanged, this, [this] { sinceSliderMoved_.restart(); });
  }
  QAccessible::installActivationObserver(this);
  FollowFrames(QAccessible::isActive());
}

LcdSpeaker::~LcdSpeaker() { QAccessible::removeActivationObserver(this); }

void LcdSpeaker::SetListening(bool listening) {
  listening_ = listening;
  FollowFrames(QAccessible::isActive());
}

void LcdSpeaker::accessibilityActiveChanged(bool active) { FollowFrames(active); }

void LcdSpeaker::FollowFrames(bool active) {
  lcd_->SetShownHook(listening_ || active ? std::function<void(bool)>([this](bool) { Shown(); }) : nullptr);
}

// The main display's alarm, while the instrument is on.
GAlarm LcdSpeaker::Alarm() const {
  if (window_.OnDepth() == 0 || State.AlarmActive == 0) return GAlarm::None;
  return State.AlarmAcknowledged == 0 ? GAlarm::Waiting : GAlarm::Acknowledged;
}

const LcdSpeech& LcdSpeaker::Speech() {
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame{};
  ReadFrame(frame.data());
  return announcer_.See(frame.data(), Alarm(), WindowSpeechLanguage());
}

// The frame the LCD shows: the one presented, or read back from the picture.
void LcdSpeaker::ReadFrame(uint8_t* frame) const {
  if (const uint8_t* shown = lcd_->FrameShown()) {
    std::copy(shown, shown + FRAME_BUFFER_SIZE, frame);
  } else {
    window_.ShownFrame(frame);
  }
}

QString LcdSpeaker::Title() { return FromUtf8(Speech().Title); }

QString LcdSpeaker::Text() { return FromUtf8(LcdSpeechText(Speech())); }

LcdLanguageRun LcdSpeaker::LanguageAt(int offset) {
  const LcdSpeech& speech = Speech();
  // The splash's names are in neither language.
  const QString lcd = speech.Splash ? QString() : QString::fromLatin1(SpeechLanguageCode(LcdWordsLanguage(State.Language)));
  const QString words = speech.Splash ? QString() : QString::fromLatin1(SpeechLanguageCode(speech.Language));
  // Runs in the text's offsets (UTF-16): each line's own words, then the speech's words with
  // the newline after them; neighbouring runs of one language are one.
  std::vector<LcdLanguageRun> runs;
  const auto add = [&runs](int from, int to, const QString& language) {
    if (from >= to) return;
    if (!runs.empty() && runs.back().End == from && runs.back().Language == language) {
      runs.back().End = to;
    } else {
      runs.push_back({from, to, language});
    }
  };
  int start = 0;
  for (size_t i = 0; i < speech.Lines.size(); ++i) {
    const std::string& line = speech.Lines[i];
    const size_t ownBytes = std::min(i < speech.Own.size() ? speech.Own[i] : line.size(), line.size());
    const int own = static_cast<int>(FromUtf8(line.substr(0, ownBytes)).size());
    const int size = static_cast<int>(FromUtf8(line).size());
    // The newline goes with the line's last words.
    const int end = start + size + (i + 1 < speech.Lines.size() ? 1 : 0);
    if (own == size) {
      add(start, end, lcd);
    } else {
      add(start, start + own, lcd);
      add(start + own, end, words);
    }
    start = end;
  }
  for (const LcdLanguageRun& run : runs) {
    if (offset >= run.Start && offset < run.End) return run;
  }
  // Beyond the text: an empty run where it ends.
  const int at = std::clamp(offset, 0, start);
  return {at, at, {}};
}

// Each frame presented: what changed is told (LcdAnnouncer decides what and when).
void LcdSpeaker::Shown() {
  if (!listening_ && !QAccessible::isActive()) return;
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame{};
  ReadFrame(frame.data());
  LcdMoment moment;
  moment.Frame = frame.data();
  moment.Alarm = Alarm();
  moment.Led = window_.LedColour();
  moment.NowMs = clock_.elapsed();
  moment.HandOnSlider = UserMovingControl();
  moment.KeyState = KeyStateSignature(State);
  moment.Language = WindowSpeechLanguage();
  const std::string said = announcer_.Next(moment);
  if (said.empty()) return;
  const QString words = FromUtf8(said);
  announcement_->Tell(words);
  announced_ << words;
  if (announced_.size() > 64) announced_.removeFirst();
}

bool LcdSpeaker::UserMovingControl() const {
  return window_.SliderY()->isSliderDown() || window_.SliderZ()->isSliderDown() ||
         sinceSliderMoved_.elapsed() < QUIET_MS;
}

void MakeLcdAccessible(WindowLink& window, LcdImage* lcd, QStatusBar* bar) {
  static const bool installed = [] {
    QAccessible::installFactory(LcdAndLedFactory);
    QCoreApplication::instance()->installEventFilter(new BridgeSpotter(QCoreApplication::instance()));
    return true;
  }();
  (void)installed;
  new LcdSpeaker(window, lcd, bar);
  // The LCD's frame is named in the window's language, with the words the LCD says.
  if (QWidget* panel = lcd->parentWidget()) panel->setAccessibleName(Word(WORD_LCD_PANEL));
  window.SetRefreshWait(AnswerAccessibilityUntil);
}

void AnswerAccessibilityUntil(std::chrono::steady_clock::time_point deadline) {
  QObject* receiver = bridgeReceiver.data();
  if (receiver == nullptr || !QAccessible::isActive() || answeringBetweenPasses) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  // Each query as it comes, until the deadline: within a millisecond, and within a tenth of
  // one while a burst of queries goes on (the next comes as soon as the last is answered).
  constexpr std::chrono::microseconds POLL{1000}, POLL_IN_BURST{100}, BURST_QUIET{20000};
  static std::chrono::steady_clock::time_point lastQuery{};
  while (true) {
    const uint64_t before = queriesDelivered;
    answeringBetweenPasses = true;
    QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    answeringBetweenPasses = false;
    const auto now = std::chrono::steady_clock::now();
    if (queriesDelivered != before) lastQuery = now;
    if (now >= deadline || bridgeReceiver.isNull()) break;
    const auto poll = now - lastQuery < BURST_QUIET ? POLL_IN_BURST : POLL;
    std::this_thread::sleep_until(std::min(deadline, now + poll));
  }
  if (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

bool AnsweringAccessibilityBetweenPasses() { return answeringBetweenPasses; }
