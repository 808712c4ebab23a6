// SPDX-License-Identifier: MIT
// The simulator window: its controls, their handlers, and the Panel the instrument uses.
#include "frontpanel/Pcmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWindow>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QToolTip>
#include <QAccessible>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <thread>

#include "frontpanel/ChannelSlider.h"
#include "frontpanel/ClickArea.h"
#include "frontpanel/DesktopColours.h"
#include "frontpanel/FacePicture.h"
#include "frontpanel/LcdImage.h"
#include "frontpanel/LedShape.h"
#include "frontpanel/StatusLine.h"
#include "frontpanel/WindowAccessible.h"
#include "frontpanel/WindowHost.h"
#include "instrument/Hardware.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/LcdGeometry.h"
#include "measurement/Calibration.h"
#include "scenario/SessionRecorder.h"
#include "scenario/StepKinds.h"
#include "screens/Keys.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int CLIENT_WIDTH = 621;
constexpr int CLIENT_HEIGHT = 404;
constexpr int SLIDER_MAX = 4096;
constexpr int SLIDER_START = 2048;
constexpr int NUMBER_LABEL_HEIGHT = 13;
// Arrows move a slider by one count; Page Up, Page Down and a wheel notch by 40 counts,
// 0.1 g at the default calibration (400 counts a g).
constexpr int SLIDER_PAGE = 40;

// Where the face keys' and the turn buttons' tooltips show: the empty corner below the
// presets, clear of every control, so a tooltip never lies over a button a user may click
// next (a click on a tooltip is lost to it).
const QPoint TOOLTIP_SPOT(330, 280);

// Button5 to Button9 are the orientation presets, in the order of their table.
static_assert(ORIENTATION_PRESET_COUNT == 5, "one button per orientation preset");

// "MS Sans Serif" at 11 pixels where the desktop has it; otherwise the closest sans-serif
// that is installed, narrowed to 95 %: Liberation Sans (Arial's metrics) then runs as wide
// as MS Sans Serif, so every caption fits the control laid out for it ("GForce Y" in 45
// pixels, a "0" 6 pixels wide).
QFont WindowFont() {
  static const char* const FAMILIES[] = {
      "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
      "Arial",         "Nimbus Sans",          "DejaVu Sans"};
  QFont font;
  bool original = false;
  // Families offered by more than one foundry are listed as "Name [foundry]".
  QStringList installed;
  for (const QString& listed : QFontDatabase::families()) {
    installed << listed.section(QStringLiteral(" ["), 0, 0);
  }
  for (const char* family : FAMILIES) {
    if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
      font = QFont(QString::fromLatin1(family));
      original = family == FAMILIES[0];
      break;
    }
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  if (!original) {
    font.setStretch(95);
  }
  return font;
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                  int height) {
  auto* label = Place(new QLabel(text, parent), name, left, top, width, height);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                        int width, int height) {
  auto* button = Place(new QPushButton(caption, parent), name, left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

ChannelSlider* MakeSlider(QWidget* parent, const char* name, int left, int top) {
  auto* slider = Place(new ChannelSlider(parent), name, left, top, 161, 45);
  slider->setRange(0, SLIDER_MAX);
  slider->setValue(SLIDER_START);
  slider->setSingleStep(1);
  slider->setPageStep(SLIDER_PAGE);
  slider->setTickPosition(QSlider::NoTicks);
  return slider;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  return Place(new QCheckBox(caption, parent), name, left, top, 97, 17);
}

// The presets' captions for the catalogue, the presets' own in their order: "1G" and "0G"
// are printed on the instrument and stay in every language; the orientations are words.
constexpr const char* PRESET_CAPTIONS[] = {
    QT_TRANSLATE_NOOP("TForm1", "1G"),   QT_TRANSLATE_NOOP("TForm1", "0G"),
    QT_TRANSLATE_NOOP("TForm1", "Left"), QT_TRANSLATE_NOOP("TForm1", "Right"),
    QT_TRANSLATE_NOOP("TForm1", "Down"),
};
constexpr bool PresetCaptionsAreThePresets() {
  for (int i = 0; i < ORIENTATION_PRESET_COUNT; ++i) {
    if (std::string_view(PRESET_CAPTIONS[i]) != ORIENTATION_PRESETS[i].Caption) return false;
  }
  return static_cast<int>(std::size(PRESET_CAPTIONS)) == ORIENTATION_PRESET_COUNT;
}
static_assert(PresetCaptionsAreThePresets(), "one caption per preset, the preset's own");

QString PresetCaption(int index) { return TForm1::tr(PRESET_CAPTIONS[index]); }

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  pausedPart_ = AddStatusPart(PAUSED_ORDER);
  setObjectName(QStringLiteral("Form1"));
  // The product's name, the same in every language.
  setWindowTitle(QStringLiteral("Corvane Meridel TQ-4"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
  setFont(WindowFont());
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, ButtonFaceColour(windowPalette));
  setPalette(windowPalette);
  setAutoFillBackground(true);

  FacePicture face = LoadFacePicture();
  faceError_ = face.Error;
  Image2 = Place(new QLabel(this), "Image2", 0, 0, FACE_PICTURE_SIZE, FACE_PICTURE_SIZE);
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image2->setPixmap(QPixmap::fromImage(face.Image));

  Label13 = MakeLabel(this, "Label13", QStringLiteral("0"), 408, 16, 6, NUMBER_LABEL_HEIGHT);
  Shape1 = Place(new LedShape(this, QColor::fromRgb(COLOUR_LED_RED)), "Shape1", 142, 16, 28, 27);
  Image3 = Place(new ClickArea(this), "Image3", 65, 234, 49, 49);
  Image5 = Place(new ClickArea(this), "Image5", 132, 246, 49, 49);
  Image6 = Place(new ClickArea(this), "Image6", 196, 234, 49, 49);
  Label1 = MakeLabel(this, "Label1", tr("GForce Y"), 344, 16, 45, 13);
  Label2 = MakeLabel(this, "Label2", tr("GForce Z"), 344, 48, 45, 13);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("0"), 408, 48, 6, NUMBER_LABEL_HEIGHT);
  Button1 = MakeButton(this, "Button1", QStringLiteral("ON"), 24, 328, 129, 49);
  Button2 = MakeButton(this, "Button2", QStringLiteral("OFF"), 176, 328, 137, 49);
  TrackBar1 = MakeSlider(this, "TrackBar1", 448, 8);
  StatusBar1 = Place(new StatusLine(this), "StatusBar1", 0, 385, CLIENT_WIDTH, 19);
  StatusBar1->setSizeGripEnabled(false);

  Panel1 = Place(new QFrame(this), "Panel1", 39, 92, 231, 135);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  QPalette panelPalette = Panel1->palette();
  const QColor panelColour = ScrollBarColour(panelPalette);
  panelPalette.setColor(QPalette::Window, panelColour);
  Panel1->setPalette(panelPalette);
  Panel1->setAutoFillBackground(true);
  Image1 = Place(new LcdImage(Panel1, panelColour, COLOUR_LCD_UNLIT), "Image1", 1, 1,
                 LCD_IMAGE_WIDTH, LCD_IMAGE_HEIGHT);

  CheckBox2 = MakeCheckBox(this, "CheckBox2", tr("Calibrate"), 360, 88);
  CheckBox3 = MakeCheckBox(this, "CheckBox3", tr("KeyFast"), 472, 88);
  TrackBar2 = MakeSlider(this, "TrackBar2", 447, 40);
  Button3 = MakeButton(this, "Button3", tr("AntiClockwise"), 236, 285, 75, 25);
  Button4 = MakeButton(this, "Button4", tr("Clockwise"), 1, 285, 65, 25);
  GroupBox1 = Place(new QGroupBox(tr(" Unit Orientation "), this), "GroupBox1", 384,
                    120, 185, 153);
  Button5 = MakeButton(GroupBox1, "Button5", PresetCaption(0), 14, 24, 75, 25);
  Button6 = MakeButton(GroupBox1, "Button6", PresetCaption(1), 102, 24, 75, 25);
  Button7 = MakeButton(GroupBox1, "Button7", PresetCaption(2), 14, 72, 75, 25);
  Button8 = MakeButton(GroupBox1, "Button8", PresetCaption(3), 102, 72, 75, 25);
  Button9 = MakeButton(GroupBox1, "Button9", PresetCaption(4), 54, 112, 75, 25);
  Button10 = MakeButton(this, "Button10", tr("Calibrate 1G"), 392, 304, 75, 25);
  Button11 = MakeButton(this, "Button11", tr("Calibrate 0G"), 488, 304, 75, 25);
  Button10->hide();
  Button11->hide();

  // Keyboard order: the face keys left to right, the turn buttons below them, ON and OFF,
  // the two sliders, the presets, the check boxes. The panel, the group box, the status bar
  // and the hidden buttons take no focus.
  QWidget* const tabOrder[] = {Image3,  Image5,  Image6,  Button4, Button3,   Button1,  Button2,   TrackBar1,
                               TrackBar2, Button5, Button6, Button7, Button8, Button9, CheckBox2, CheckBox3};
  for (size_t i = 1; i < std::size(tabOrder); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
  connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
  connect(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
  connect(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
  // valueChanged fires only when the position really changes, by the user or from code.
  connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
  connect(TrackBar2, &QSlider::valueChanged, this, &TForm1::TrackBar2Change);
  connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);
  connect(CheckBox3, &QCheckBox::clicked, this, &TForm1::CheckBox3Click);
  connect(Image3, &ClickArea::clicked, this, &TForm1::Image3Click);
  connect(Image5, &ClickArea::clicked, this, &TForm1::Image5Click);
  connect(Image6, &ClickArea::clicked, this, &TForm1::Image6Click);
  // The wheel over the knob turns it: towards the user clockwise, one key a notch.
  connect(Image5, &ClickArea::notched, this,
          [this](bool towardsUser) { towardsUser ? Button4Click() : Button3Click(); });
  BindKeys();
  DescribeControls();
  MakeWindowAccessible(*this);
  // A scenario or a G profile dropped on the window plays in it.
  setAcceptDrops(true);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Form1 = this;
  AttachPanel(this);
}

TForm1::~TForm1() {
  if (&AttachedPanel() == this) {
    AttachPanel(nullptr);
  }
  if (Form1 == this) {
    Form1 = nullptr;
  }
}

// The instrument's keys on the keyboard, anywhere in the window whatever has the focus.
// None of these is a key that a control here uses (sliders take the plain arrows, Page Up
// and Down, Home and End; buttons and check boxes take Space; Tab moves the focus; the
// buttons are not default buttons, so Return is free). A face key acts once per press, as
// the instrument's own keys do, whatever the desktop's repeat setting: a held F1 must not
// open a reset screen and then perform the reset. The knob's turns repeat, as turning a
// knob on and on does. Pause (or Ctrl+Space) and F10 stop and step the run loop.
void TForm1::BindKeys() {
  struct Binding {
    QKeySequence Keys;
    void (TForm1::*Handler)();
    bool Repeats;
  };
  // F1, F2, Return, keypad Enter and Pause act once per physical press (see FaceKeys); the
  // knob's turns and F10's step repeat, and Ctrl+Space stays a plain shortcut.
  const Binding bindings[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Right), &TForm1::Button4Click, true},
      {QKeySequence(Qt::CTRL | Qt::Key_Left), &TForm1::Button3Click, true},
      {QKeySequence(Qt::CTRL | Qt::Key_Space), &TForm1::TogglePause, false},
      {QKeySequence(Qt::Key_F10), &TForm1::StepOnePass, true},
  };
  for (const Binding& binding : bindings) {
    auto* shortcut = new QShortcut(binding.Keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(binding.Repeats);
    connect(shortcut, &QShortcut::activated, this, binding.Handler);
  }
  QCoreApplication::instance()->installEventFilter(new FaceKeys(*this));
}

// The keys that act once per physical press, seen where the window receives them, before
// any control: each press and release goes to a HeldKeys, and only a fresh press of a key
// without modifiers (the keypad's own aside) acts. The window losing the keyboard counts
// every key as released, since the release then goes to another window.
TForm1::FaceKeys::FaceKeys(TForm1& form) : QObject(&form), form_(form) {}

bool TForm1::FaceKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowDeactivate && watched == &form_) {
    held_.Clear();
    return false;
  }
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || watched == nullptr ||
      watched != static_cast<QObject*>(form_.windowHandle())) {
    return false;
  }
  static const struct {
    Qt::Key Key;
    void (TForm1::*Handler)();
  } KEYS[] = {{Qt::Key_F1, &TForm1::Image3Click},
              {Qt::Key_F2, &TForm1::Image6Click},
              {Qt::Key_Return, &TForm1::Image5Click},
              {Qt::Key_Enter, &TForm1::Image5Click},
              {Qt::Key_Pause, &TForm1::TogglePause}};
  const auto* key = static_cast<const QKeyEvent*>(event);
  for (const auto& each : KEYS) {
    if (key->key() != each.Key) continue;
    const uint64_t when = key->timestamp();
    if (type == QEvent::KeyRelease) {
      held_.Release(each.Key, when, key->isAutoRepeat());
      return true;
    }
    const bool fresh = held_.Press(each.Key, when, key->isAutoRepeat());
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (fresh) (form_.*each.Handler)();
    return true;
  }
  return false;
}

// Tooltips naming each key control and its keyboard key; accessible names and descriptions
// for the face's click areas, which have no caption of their own.
void TForm1::DescribeControls() {
  struct Description {
    QWidget* Control;
    const char* Name;
    const char* ToolTip;
    const char* Detail;
  };
  const Description descriptions[] = {
      {Image3, QT_TR_NOOP("F1 key"), QT_TR_NOOP("F1 key (keyboard: F1)"),
       QT_TR_NOOP("Presses the instrument's F1 key. Keyboard: F1.")},
      {Image5, QT_TR_NOOP("Knob"),
       QT_TR_NOOP("Knob: click to push (keyboard: Return)\n"
                  "Wheel to turn, towards you clockwise\n"
                  "(keyboard: Ctrl+Right, Ctrl+Left)"),
       QT_TR_NOOP("Pushes the instrument's knob; the mouse wheel turns it, towards you clockwise. "
                  "Keyboard: Return or Enter pushes, Ctrl+Right turns clockwise, Ctrl+Left anticlockwise.")},
      {Image6, QT_TR_NOOP("F2 key"), QT_TR_NOOP("F2 key (keyboard: F2)"),
       QT_TR_NOOP("Presses the instrument's F2 key. Keyboard: F2.")},
      {Button4, nullptr, QT_TR_NOOP("Turn the knob clockwise (keyboard: Ctrl+Right)"), nullptr},
      {Button3, nullptr, QT_TR_NOOP("Turn the knob anticlockwise (keyboard: Ctrl+Left)"), nullptr},
  };
  for (const Description& description : descriptions) {
    description.Control->setToolTip(tr(description.ToolTip));
    description.Control->installEventFilter(this);
    if (description.Name != nullptr) {
      description.Control->setAccessibleName(tr(description.Name));
      description.Control->setAccessibleDescription(tr(description.Detail));
    }
  }
}

// --- handlers ---

void TForm1::Button1Click() {
  // Once the window is closing an ON still queued must not start the instrument again:
  // it would clear the OFF request and run on with no window.
  if (closing_) {
    return;
  }
  const uint64_t before = pumps_;
  if (recorder_ != nullptr) recorder_->PowerOn({inPump_, pumps_});
  PowerOn();
  // At the deepest nesting ON only restarts the innermost splash, from the end of this pump:
  // the clicks after it are still handled in this pump.
  if (recorder_ != nullptr && inPump_ && pumps_ == before) recorder_->PowerOnRestarted(pumps_);
}

void TForm1::Button2Click() {
  if (recorder_ != nullptr) recorder_->PowerOff({inPump_, pumps_}, State.PowerOffRequested != 0);
  RequestPowerOff();
  depthAtOff_ = PowerOnNesting();
}
void TForm1::Button3Click() { PressKey(KEY_CCW, StepText(StepKind::Key, KEY_CCW)); }
void TForm1::Button4Click() { PressKey(KEY_CW, StepText(StepKind::Key, KEY_CW)); }
void TForm1::Button5Click() { ApplyPreset(0); }
void TForm1::Button6Click() { ApplyPreset(1); }
void TForm1::Button7Click() { ApplyPreset(2); }
void TForm1::Button8Click() { ApplyPreset(3); }
void TForm1::Button9Click() { ApplyPreset(4); }
void TForm1::Button10Click() {
  Note(StepText(StepKind::Calibrate1G));
  CalibrateOneG();
}
void TForm1::Button11Click() {
  Note(StepText(StepKind::Calibrate0G));
  CalibrateZeroG();
}

void TForm1::TrackBar1Change() {
  State.AdcInputY = TrackBar1->value();
  ShowSliderPosition(Label13, TrackBar1->value());
  if (recorder_ != nullptr && !applyingPreset_) recorder_->Slider('y', TrackBar1->value());
}

void TForm1::TrackBar2Change() {
  State.AdcInputZ = TrackBar2->value();
  ShowSliderPosition(Label3, TrackBar2->value());
  if (recorder_ != nullptr && !applyingPreset_) recorder_->Slider('z', TrackBar2->value());
}

void TForm1::Image3Click() { PressKey(KEY_F1, StepText(StepKind::Key, KEY_F1)); }
void TForm1::Image5Click() { PressKey(KEY_SELECT, StepText(StepKind::Key, KEY_SELECT)); }
void TForm1::Image6Click() { PressKey(KEY_F2, StepText(StepKind::Key, KEY_F2)); }

void TForm1::CheckBox2Click(bool ticked) { Note(StepText(StepKind::TickCalibrate, ticked)); }
void TForm1::CheckBox3Click(bool ticked) { Note(StepText(StepKind::TickKeyFast, ticked)); }

void TForm1::SetTicked(QCheckBox* box, bool ticked) {
  box->setChecked(ticked);
  // A user's click: the recording sees it as one.
  box == CheckBox2 ? CheckBox2Click(ticked) : CheckBox3Click(ticked);
}

void TForm1::PressKey(uint8_t key, std::string_view step) {
  Note(step);
  InjectKey(key);
}

void TForm1::Note(std::string_view step) {
  if (recorder_ != nullptr) recorder_->Step(step, {inPump_, pumps_});
}

void TForm1::ApplyPreset(int index) {
  Note(StepText(StepKind::Preset, index));
  // setValue changes nothing, and signals nothing, when the slider stands there already.
  applyingPreset_ = true;
  TrackBar1->setValue(ORIENTATION_PRESETS[index].SliderY);
  TrackBar2->setValue(ORIENTATION_PRESETS[index].SliderZ);
  applyingPreset_ = false;
  if (recorder_ != nullptr) recorder_->SlidersAre(TrackBar1->value(), TrackBar2->value());
}

void TForm1::ShowSliderPosition(QLabel* label, int position) {
  // The number labels are as wide as their text.
  const QString text = QString::number(position);
  label->setText(text);
  label->resize(std::max(1, label->fontMetrics().horizontalAdvance(text)), NUMBER_LABEL_HEIGHT);
}

// --- Panel ---

int32_t TForm1::SliderPositionY() const { return TrackBar1->value(); }
int32_t TForm1::SliderPositionZ() const { return TrackBar2->value(); }
bool TForm1::CalibrateTicked() const { return CheckBox2->isChecked(); }
bool TForm1::KeyFastTicked() const { return CheckBox3->isChecked(); }
void TForm1::TickCalibrate() { CheckBox2->setChecked(true); }

void TForm1::SetLcdVisible(bool visible) {
  // The run loop hides the image before it draws and shows it again before events are
  // handled, so the hidden state must never reach the screen; applied only when events are
  // next handled, a hide and show within one pass change and repaint nothing.
  lcdVisible_ = visible;
}

uint32_t TForm1::UnlitColour() const { return Image1->Surface().Unlit(); }

void TForm1::PlotImagePixel(int x, int y, uint32_t colour) {
  if (closing_) {
    return;
  }
  Image1->PlotPixel(x, y, colour);
}

void TForm1::PresentFrame(const uint8_t* frameBuffer) {
  if (closing_) {
    return;
  }
  ++presents_;
  Image1->ShowFrame(frameBuffer);
  if (presentHook_) presentHook_(frameBuffer);
  if (PaceThisPresent()) {
    ++pacedPresents_;
    const QScreen* shownOn = screen();
    const FramePacer::Clock::duration period = FramePacer::PeriodForRate(shownOn != nullptr ? shownOn->refreshRate() : 0.0);
    const FramePacer::Clock::time_point deadline = pacer_.NextDeadline(FramePacer::Clock::now(), period);
    if (refreshWait_) {
      refreshWait_(deadline);
    } else {
      std::this_thread::sleep_until(deadline);
    }
  }
}

bool TForm1::PaceThisPresent() const {
  if (!pacing_) {
    return false;
  }
  // After OFF the splash on the screen finishes at its pace; the rest of the splashes that
  // outer power-ons still owe go through at once, so the window is off within moments
  // however many ONs were nested.
  return State.PowerOffRequested == 0 || PowerOnNesting() >= depthAtOff_;
}

int TForm1::OnDepth() const { return PowerOnNesting(); }

void TForm1::SetLedColour(uint32_t colour) { Shape1->SetFill(QColor::fromRgb(colour)); }

void TForm1::PumpEvents() {
  ++pumps_;
  if (Image1->isHidden() == lcdVisible_) {
    Image1->setVisible(lcdVisible_);
  }
  // A power-on nested by a click in this pump pumps too; this pump goes on after it.
  const bool outer = inPump_;
  inPump_ = true;
  QCoreApplication::processEvents();
  if (pumpHook_) {
    // The hook may replace itself (a play that ends); it runs from a copy.
    const std::function<void()> hook = pumpHook_;
    hook();
  }
  // Each from a copy too; one removed meanwhile is skipped, and taken out once none runs.
  ++listenersRunning_;
  for (size_t i = 0; i < listeners_.size(); ++i) {
    if (!listeners_[i].Pumped) continue;
    const std::function<void()> pumped = listeners_[i].Pumped;
    pumped();
  }
  if (--listenersRunning_ == 0) {
    std::erase_if(listeners_, [](const PumpListener& each) { return !each.Pumped; });
  }
  WaitWhilePaused();
  if (recorder_ != nullptr) recorder_->PumpEnded(pumps_);
  inPump_ = outer;
}

void TForm1::TogglePause() {
  paused_ = !paused_;
  stepping_ = false;
  SetStatus(pausedPart_, paused_ ? tr("Paused (Pause resumes, F10 steps one pass)") : QString());
}

void TForm1::StepOnePass() {
  if (!paused_) {
    TogglePause();
    return;
  }
  stepping_ = true;
}

// Holds the run loop at the end of this pump while paused: the pass's frame stays shown
// and the window's events are handled as they come, without a pass. OFF and closing end
// the wait, so the instrument goes off and the window closes at once.
void TForm1::WaitWhilePaused() {
  bool shown = false;
  while (paused_ && !closing_ && State.PowerOffRequested == 0) {
    if (stepping_) {
      stepping_ = false;
      break;
    }
    if (!shown) {
      SetStatus(pausedPart_, tr("Paused at pass %1 (Pause resumes, F10 steps one pass)").arg(pumps_));
      shown = true;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int TForm1::AddPumpListener(int order, std::function<void()> pumped) {
  const auto after = std::find_if(listeners_.begin(), listeners_.end(),
                                  [order](const PumpListener& each) { return each.Order > order; });
  listeners_.insert(after, {nextListener_, order, std::move(pumped)});
  return nextListener_++;
}

void TForm1::RemovePumpListener(int listener) {
  for (PumpListener& each : listeners_) {
    if (each.Id == listener) each.Pumped = nullptr;
  }
  if (listenersRunning_ == 0) {
    std::erase_if(listeners_, [](const PumpListener& each) { return !each.Pumped; });
  }
}

WindowLink::StatusPart TForm1::AddStatusPart(int order) {
  const auto part = static_cast<StatusPart>(status_.size());
  status_.push_back({order, QString()});
  const auto after = std::find_if(shownAs_.begin(), shownAs_.end(),
                                  [this, order](StatusPart each) { return status_[static_cast<size_t>(each)].Order > order; });
  shownAs_.insert(after, part);
  return part;
}

void TForm1::SetStatus(StatusPart part, const QString& text) {
  QString& held = status_[static_cast<size_t>(part)].Text;
  if (held == text) return;
  held = text;
  ShowStatus();
}

void TForm1::DescribeStatus(const QString& description) {
  StatusBar1->setAccessibleDescription(description);
  QAccessibleEvent told(StatusBar1, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&told);
}

void TForm1::ShowStatus() {
  QStringList parts;
  for (const StatusPart part : shownAs_) {
    const QString& text = status_[static_cast<size_t>(part)].Text;
    if (!text.isEmpty()) parts << text;
  }
  if (parts.isEmpty()) {
    StatusBar1->clearMessage();
  } else {
    StatusBar1->showMessage(parts.join(StatusLine::SEPARATOR));
  }
}

void TForm1::ShownFrame(uint8_t* frame) const {
  std::fill(frame, frame + FRAME_BUFFER_SIZE, uint8_t{0});
  if (!Image1->Painted()) return;
  const QImage& image = Image1->Image();
  for (int y = 0; y < LCD_HEIGHT; ++y) {
    for (int x = 0; x < LCD_WIDTH; ++x) {
      if ((image.pixel(2 * x, 2 * y) & 0xFFFFFFu) == COLOUR_LCD_LIT) FrameLightPixel(frame, x, y);
    }
  }
}

int32_t TForm1::LabelValue(const QLabel* label) const { return label->text().toInt(); }

uint32_t TForm1::LedColour() const { return Shape1->Fill().rgb() & 0xFFFFFFu; }

void TForm1::ResetToStart() {
  applyingPreset_ = true;
  TrackBar1->setValue(SLIDER_START);
  TrackBar2->setValue(SLIDER_START);
  applyingPreset_ = false;
  CheckBox2->setChecked(false);
  CheckBox3->setChecked(false);
  for (QLabel* label : {Label13, Label3}) {
    label->setText(QStringLiteral("0"));
    label->resize(6, NUMBER_LABEL_HEIGHT);
  }
  Shape1->SetFill(QColor::fromRgb(COLOUR_LED_RED));
  Image1->Reset();
  lcdVisible_ = true;
  Image1->setVisible(true);
  State = InstrumentState{};
}

std::unique_ptr<WindowScenarioHost> TForm1::MakeHost(PassesFrom from) {
  return from == PassesFrom::Now ? std::make_unique<WindowHost>(*this) : std::make_unique<WindowHost>(*this, 0);
}

namespace {

// The first local file among the dropped URLs; empty when there is none.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (dropped_ && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Whoever listens for dropped files is told of one.
void TForm1::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty() || closing_ || !dropped_) return;
  event->acceptProposedAction();
  // The listener may replace itself; it runs from a copy.
  const std::function<void(const QString&)> dropped = dropped_;
  dropped(file);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    ShowToolTipClearOfControls(static_cast<QWidget*>(watched));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::ShowToolTipClearOfControls(QWidget* control) {
  const QPoint spot = mapToGlobal(TOOLTIP_SPOT);
  QToolTip::showText(spot, control->toolTip(), control, control->rect());
  // Qt places a tooltip off the point it is given; put it exactly on the spot.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowType() == Qt::ToolTip && top->isVisible()) top->move(spot);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (closeHook_) closeHook_();
  // Every run loop ends at its next loop test; whatever is left of a splash runs through
  // unpaced and unseen, so closing is quick at any moment.
  closing_ = true;
  pacing_ = false;
  RequestPowerOff();
  event->accept();
}
