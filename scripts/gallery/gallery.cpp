// SPDX-License-Identifier: MIT
// tq4gallery: renders the pictures of docs/images from the real code: the simulator window
// with the instrument running, and every screen of the instrument, in English and French,
// drawn by the screens themselves and shown four times their size; and the window and the
// main display with numbered labels, for the user's guide.
// Usage: tq4gallery <folder>   (run on Qt's offscreen platform)
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/DesktopColours.h"
#include "frontpanel/Pcmain.h"
#include "frontpanel/WindowLanguage.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "instrument/Presets.h"
#include "lcd/FrameBuffer.h"
#include "lcd/LcdGeometry.h"
#include "measurement/Calibration.h"
#include "measurement/Measure.h"
#include "screens/Keys.h"
#include "screens/Screens.h"

namespace {

constexpr int SCALE = 4;
constexpr int MARGIN = 8;

// The instrument as after a power-on with the inputs given and some history behind it.
void Instrument(int32_t y, int32_t z) {
  State = InstrumentState{};
  LoadSettingsDefaults();
  LoadCalibrationDefaults();
  State.KeyStep = 1;
  State.AdcInputY = y;
  State.AdcInputZ = z;
  State.CyclesPos = 3;
  State.CyclesNeg = 1;
  State.TempMax = 25;
  State.TempMin = -12;
  State.MaxPos = 42;
  State.MaxNeg = -35;
  for (int i = 0; i < WARM_UP_PASSES; ++i) MeasureG();
  State.ReturnScreen = ScreenMain;
}

void On(ScreenHandler screen, uint8_t cursor, uint8_t editMode = 0) {
  State.CurrentScreen = screen;
  State.Cursor = cursor;
  State.EditMode = editMode;
}

void Digits(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  State.CodeDigits[0] = a;
  State.CodeDigits[1] = b;
  State.CodeDigits[2] = c;
  State.CodeDigits[3] = d;
}

struct Picture {
  const char* name;               // docs/images/screen-<name>-<en|fr>.png
  std::function<void()> arrange;  // the state to draw; nullptr screen means the splash
  bool worded = true;             // false: the same in both languages, screen-<name>.png
};

// Every screen, in the state a user meets it in.
const Picture PICTURES[] = {
    {"splash", [] { Instrument(2048, 2048); State.CurrentScreen = nullptr; }, false},
    {"splash-calibrate",
     [] {
       Instrument(2048, 2048);
       State.CalibrateMode = 1;
       State.CurrentScreen = nullptr;
     },
     false},
    {"main", [] { Instrument(2048, 1648); On(ScreenMain, 0); }, false},
    {"main-negative",
     [] {
       Instrument(2048, 2648);
       State.TempMin = -21;
       On(ScreenMain, 0);
     },
     false},
    {"menu-exit", [] { Instrument(2048, 2048); On(ScreenMainMenu, 0); }},
    {"menu-display", [] { Instrument(2048, 2048); On(ScreenMainMenu, 1); }},
    {"menu-gforce", [] { Instrument(2048, 2048); On(ScreenMainMenu, 2); }},
    {"menu-adc",
     [] {
       Instrument(2048, 2048);
       State.CalibrateMode = 1;
       On(ScreenMainMenu, 3);
     }},
    {"menu-calibrate",
     [] {
       Instrument(2048, 2048);
       State.CalibrateMode = 1;
       On(ScreenMainMenu, 4);
     }},
    {"display-setup", [] { Instrument(2048, 2048); On(ScreenDisplaySetup, 1); }},
    {"display-setup-backlight", [] { Instrument(2048, 2048); On(ScreenDisplaySetup, 2, 1); }},
    {"contrast", [] { Instrument(2048, 2048); On(ScreenContrast, 0); }},
    {"gforce-setup", [] { Instrument(2048, 2048); On(ScreenGForceSetup, 2, 1); }},
    {"gforce-setup-code-row", [] { Instrument(2048, 2048); On(ScreenGForceSetup, 5); }},
    {"enter-current-code",
     [] {
       Instrument(2048, 2048);
       On(ScreenEnterCurrentCode, 2);
       Digits(9, 7, 0, 0);
     }},
    {"enter-new-code",
     [] {
       Instrument(2048, 2048);
       On(ScreenEnterNewCode, 0);
       Digits(0, 0, 0, 0);
     }},
    {"confirm-new-code",
     [] {
       Instrument(2048, 2048);
       On(ScreenConfirmNewCode, 3);
       Digits(1, 2, 3, 4);
     }},
    {"enter-reset-code",
     [] {
       Instrument(2048, 2048);
       On(ScreenEnterResetCode, 1);
       Digits(1, 2, 0, 0);
     }},
    {"code-incorrect",
     [] {
       Instrument(2048, 2048);
       On(ScreenCodeIncorrect, 5);
       State.ReturnScreen = ScreenGForceSetup;
     }},
    {"code-changed",
     [] {
       Instrument(2048, 2048);
       On(ScreenCodeChanged, 5);
       State.ReturnScreen = ScreenGForceSetup;
     }},
    {"max-values", [] { Instrument(2048, 2048); On(ScreenMaxValues, 0); }},
    {"reset-temp-max", [] { Instrument(2048, 2048); On(ScreenResetTempMax, 0); }},
    {"reset-cycles", [] { Instrument(2048, 2048); On(ScreenResetCycles, 0); }},
    {"done", [] { Instrument(2048, 2048); On(ScreenDone, 0); }},
    {"calibrate",
     [] {
       Instrument(2029, 2012);
       State.CalibrateMode = 1;
       On(ScreenCalibrate, 1);
     }},
    {"z-axis-cal",
     [] {
       Instrument(2048, 1648);
       On(ScreenZAxisCal, 4);
       State.ReturnScreen = ScreenGForceSetup;
     }},
    {"adc-values",
     [] {
       Instrument(ORIENTATION_PRESETS[0].SliderY, ORIENTATION_PRESETS[0].SliderZ);
       State.CalibrateMode = 1;
       On(ScreenAdcValues, 0);
     }},
};

// One pass as the run loop makes it, or the whole splash.
void Draw() {
  if (State.CurrentScreen == nullptr) {
    int8_t maker = 114;
    int8_t model = -20;
    for (int pass = 0; pass < SPLASH_PASSES; ++pass) SplashPass(maker, model);
    return;
  }
  MeasureG();
  LcdClear();
  const ScreenHandler drawn = State.CurrentScreen;
  drawn();
  if (State.CurrentScreen != drawn) std::fprintf(stderr, "tq4gallery: a screen moved on without a key\n");
}

// The frame buffer at SCALE times its size, with a margin of unlit glass around it.
QImage LcdPicture() {
  const QRgb unlit = 0xFF000000u | COLOUR_LCD_UNLIT;
  QImage image(LCD_WIDTH * SCALE + 2 * MARGIN, LCD_HEIGHT * SCALE + 2 * MARGIN, QImage::Format_RGB32);
  image.fill(unlit);
  for (int y = 0; y < LCD_HEIGHT * SCALE; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y + MARGIN)) + MARGIN;
    for (int x = 0; x < LCD_WIDTH * SCALE; ++x) {
      if (LcdGetPixel(static_cast<uint8_t>(x / SCALE), static_cast<uint8_t>(y / SCALE))) row[x] = qRgb(0, 0, 0);
    }
  }
  return image;
}

bool Save(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "tq4gallery: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

bool SaveScreens(const QString& folder) {
  bool saved = true;
  for (const Picture& picture : PICTURES) {
    for (uint8_t language = 0; language <= (picture.worded ? 1 : 0); ++language) {
      picture.arrange();
      State.Language = language;
      State.PendingKey = KEY_NONE;
      Draw();
      const QString suffix = picture.worded ? (language ? "-fr" : "-en") : "";
      const QString path = QStringLiteral("%1/screen-%2%3.png").arg(folder, picture.name, suffix);
      saved = Save(LcdPicture(), path) && saved;
    }
  }
  return saved;
}

// The window itself in a language: ON pressed, +1.0 g on the Z slider, a picture taken while
// it runs.
bool SaveWindow(const QString& path, UiLanguage language) {
  SetWindowLanguage(language);
  State = InstrumentState{};
  TForm1 form;
  form.SetPacing(false);
  form.show();
  form.TrackBar2->setValue(1648);

  bool saved = false;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    // Some passes into the run loop, so that the average has settled.
    if (form.Pumps() >= static_cast<uint64_t>(SPLASH_PASSES) + 20) {
      ticker.stop();
      saved = Save(form.grab().toImage(), path);
      form.Button2Click();
    }
  });
  QTimer::singleShot(0, &form, [&] {
    ticker.start();
    form.Button1Click();
    QApplication::quit();
  });
  QApplication::exec();
  SetWindowLanguage(UiLanguage::English);
  return saved;
}

// A numbered label: a line from the badge to the thing it names, then the badge, a white
// number on a dark red disc.
struct Label {
  int number;
  QPoint badge;   // the badge's centre on the canvas
  QPoint target;  // what it names, on the canvas
};

QImage Labelled(const QImage& picture, QPoint at, QSize canvasSize, const std::vector<Label>& labels) {
  QImage canvas(canvasSize, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawImage(at, picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink(160, 0, 0);
  for (const Label& label : labels) {
    painter.setPen(QPen(ink, 2));
    painter.drawLine(label.badge, label.target);
    painter.setBrush(ink);
    painter.drawEllipse(label.target, 3, 3);
  }
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  for (const Label& label : labels) {
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(ink);
    painter.drawEllipse(label.badge, 11, 11);
    painter.setPen(Qt::white);
    painter.drawText(QRect(label.badge - QPoint(11, 11), QSize(22, 22)), Qt::AlignCenter, QString::number(label.number));
  }
  return canvas;
}

// The main display as the guide explains it: +1.0 g now, +2.5 g and -1.2 g since the last
// reset of the temporary values, three positive and one negative cycle.
bool SaveLabelledMain(const QString& folder) {
  Instrument(2048, 1648);
  On(ScreenMain, 0);
  State.PendingKey = KEY_NONE;
  Draw();
  const QImage lcd = LcdPicture();  // SCALE times, with the margin
  const QPoint at(70, 46);
  const auto lcdPoint = [&](int x, int y) { return at + QPoint(MARGIN + x * SCALE + SCALE / 2, MARGIN + y * SCALE + SCALE / 2); };
  const int right = at.x() + lcd.width() + 34, left = at.x() - 34;
  const std::vector<Label> labels = {
      {1, QPoint(right, at.y() + 130), lcdPoint(104, 30)},                   // the current G
      {2, QPoint(left, at.y() + 236), lcdPoint(11, 58)},                     // the bar
      {3, QPoint(left, at.y() + 160), lcdPoint(0, 37)},                      // the peak marker
      {4, QPoint(left, at.y() + 84), lcdPoint(25, 21)},                      // the scale
      {5, QPoint(right, at.y() + 22), lcdPoint(109, 3)},                     // temporary maximum
      {6, QPoint(right, at.y() + 250), lcdPoint(109, 60)},                   // temporary minimum
      {7, QPoint(lcdPoint(40, 0).x(), at.y() - 26), lcdPoint(40, 3)},        // positive cycles
      {8, QPoint(lcdPoint(40, 0).x(), at.y() + lcd.height() + 26), lcdPoint(40, 60)},  // negative cycles
  };
  const QSize size(at.x() * 2 + lcd.width(), at.y() * 2 + lcd.height());
  return Save(Labelled(lcd, at, size, labels), folder + "/main-labelled.png");
}

// The window with its controls numbered, as the guide's first section lists them.
bool SaveLabelledWindow(const QString& folder) {
  const QImage window(folder + "/window.png");
  if (window.isNull()) {
    std::fprintf(stderr, "tq4gallery: cannot read %s/window.png\n", qPrintable(folder));
    return false;
  }
  const QPoint at(40, 40);
  const auto w = [&](int x, int y) { return at + QPoint(x, y); };
  const std::vector<Label> labels = {
      {1, w(156, -22), w(156, 29)},   // the LED
      {2, w(-22, 150), w(48, 150)},   // the LCD
      {3, w(-22, 250), w(80, 258)},   // F1
      {4, w(164, 316), w(156, 284)},  // the knob
      {5, w(336, 250), w(230, 258)},  // F2
      {6, w(-22, 297), w(6, 297)},    // Clockwise
      {6, w(336, 297), w(300, 297)},  // AntiClockwise
      {7, w(-22, 352), w(26, 352)},   // ON
      {8, w(336, 352), w(311, 352)},  // OFF
      {9, w(645, 26), w(608, 30)},    // the Y slider, its caption and number
      {10, w(645, 62), w(608, 62)},   // the Z slider
      {11, w(334, 96), w(362, 96)},   // Calibrate
      {12, w(556, 96), w(540, 96)},   // KeyFast
      {13, w(645, 200), w(568, 200)}, // the orientation buttons
  };
  const QSize size(at.x() + window.width() + 44, at.y() + window.height() + 10);
  return Save(Labelled(window, at, size, labels), folder + "/window-labelled.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tq4gallery <folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool screens = SaveScreens(folder);
  const bool window =
      SaveWindow(folder + "/window.png", UiLanguage::English) && SaveWindow(folder + "/window-fr.png", UiLanguage::French);
  const bool labelled = SaveLabelledMain(folder) && SaveLabelledWindow(folder);
  return screens && window && labelled ? 0 : 1;
}
