// SPDX-License-Identifier: MIT
// Window test support.
#include "WindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "frontpanel/DesktopColours.h"
#include "frontpanel/LcdAccessible.h"
#include "instrument/InstrumentState.h"
#include "instrument/Panel.h"
#include "lcd/LcdGeometry.h"
#include "support/CountingHooks.h"

WindowScript::WindowScript() {
  // A zero-interval timer fires once each time the event loop has no other events waiting, which
  // gives the script one tick per turn of the loop.
  ticker_.setInterval(0);
  QObject::connect(&ticker_, &QTimer::timeout, [this] { Tick(); });
}

void WindowScript::Then(Condition when, Action action) {
  steps_.push_back({std::move(when), std::move(action)});
}

void WindowScript::Every(Action check) { every_.push_back(std::move(check)); }

void WindowScript::Start() { ticker_.start(); }

void WindowScript::Tick() {
  for (const Action& check : every_) {
    check();
  }
  // Only the next step's condition is tested: later steps wait their turn even when theirs already
  // hold, and at most one step starts per tick.
  if (next_ < steps_.size() && steps_[next_].When()) {
    // next_ advances before the action runs, and the action runs from its own zero-delay timer. An
    // action that runs a nested loop, such as a power-on, therefore keeps Tick firing inside it
    // without starting the same step again.
    Action action = steps_[next_].Do;
    ++next_;
    QTimer::singleShot(0, &ticker_, action);
  }
}

void WindowTest::SetUp() {
  State = InstrumentState{};
  ResetHookCounters();
  // Closing the form then ends exec(), which is how RunEventLoop returns.
  qApp->setQuitOnLastWindowClosed(true);
  form = std::make_unique<TForm1>();
  // As the simulator makes it: with the LCD's speaker.
  MakeLcdAccessible(*form, form->Image1, form->StatusBar1);
  form->SetPacing(false);
}

void WindowTest::TearDown() {
  // The form goes first, then counters and observer are cleared, so the next test starts from zero
  // whatever the destruction calls.
  form.reset();
  ResetHookCounters();
  qApp->setQuitOnLastWindowClosed(true);
}

void WindowTest::ShowWindow() {
  form->show();
  // On failure the ASSERT returns only from ShowWindow; the calling test goes on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

int WindowTest::RunEventLoop(int timeoutMs) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Closing the last window makes exec() return, so a stuck test ends with a failure instead of
  // hanging.
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    ADD_FAILURE() << "the window was still open after the time allowed";
    form->close();
  });
  watchdog.start(timeoutMs);
  return qApp->exec();
}

void WindowTest::PowerOnUntil(uint64_t offAt) {
  // The OFF step is queued after any steps the test added before, so it runs only once those have
  // run.
  script.Then([this, offAt] { return form->Pumps() >= offAt; },
              [this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
  // The ticker must already run when ON is clicked, since the script's steps play inside the
  // power-on that the click starts.
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
}

void WindowTest::ClickAt(QPoint clientPoint) {
  QTest::mouseClick(form->windowHandle(), Qt::LeftButton, Qt::NoModifier, clientPoint);
}

void WindowTest::WheelAt(QPoint clientPoint, QPoint angleDelta, bool inverted) {
  const QPointF global = form->mapToGlobal(QPointF(clientPoint));
  // The pixel delta is left empty, so only angleDelta describes the turn.
  QWheelEvent wheel(QPointF(clientPoint), global, QPoint(), angleDelta, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, inverted);
  // The window hands it to the control under the pointer, as it does a real wheel.
  QCoreApplication::sendEvent(form->windowHandle(), &wheel);
}

QImage ExpectedLcdImage(const uint8_t* frameBuffer, QRgb unlit, QRgb ground) {
  QImage image(LCD_IMAGE_WIDTH, LCD_IMAGE_HEIGHT, QImage::Format_RGB32);
  image.fill(ground);
  for (int iy = 0; iy < 2 * LCD_HEIGHT; ++iy) {
    for (int ix = 0; ix < 2 * LCD_WIDTH; ++ix) {
      const int x = ix / 2;
      const int y = iy / 2;
      // The buffer holds pages of eight rows per byte, bit y%8 of byte (y/8)*LCD_WIDTH+x. LCD
      // pixel (3,10), for example, reads bit 2 of byte LCD_WIDTH+3 and fills image pixels 6–7 by
      // 20–21.
      const bool lit = (frameBuffer[(y / 8) * LCD_WIDTH + x] >> (y % 8)) & 1;
      image.setPixel(ix, iy, lit ? qRgb(0, 0, 0) : unlit);
    }
  }
  return image;
}
