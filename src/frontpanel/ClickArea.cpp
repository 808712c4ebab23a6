// SPDX-License-Identifier: MIT
// The transparent click areas.
#include "frontpanel/ClickArea.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "frontpanel/LcdAccessible.h"

namespace {

// A click area as accessibility sees it: a button whose press action clicks it.
class AccessibleClickArea final : public QAccessibleWidget {
 public:
  explicit AccessibleClickArea(ClickArea* area) : QAccessibleWidget(area, QAccessible::Button) {}

  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& actionName) override {
    if (actionName == pressAction()) {
      auto* area = static_cast<ClickArea*>(widget());
      // Asked for while the run loop waits between passes: pressed in the next pump.
      if (AnsweringAccessibilityBetweenPasses()) {
        QTimer::singleShot(0, area, [area] { area->Press(); });
      } else {
        area->Press();
      }
    } else {
      QAccessibleWidget::doAction(actionName);
    }
  }
};

QAccessibleInterface* AccessibleClickAreaFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("ClickArea") && object != nullptr && object->isWidgetType()) {
    return new AccessibleClickArea(static_cast<ClickArea*>(object));
  }
  return nullptr;
}

}  // namespace

ClickArea::ClickArea(QWidget* parent) : QWidget(parent) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(AccessibleClickAreaFactory);
    return true;
  }();
  (void)factoryInstalled;
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  // Tab only: a click does not take the focus, so the mouse works as it always has.
  setFocusPolicy(Qt::TabFocus);
}

void ClickArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
  }
  event->accept();
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts when the button is let go inside the area it was pressed in.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    pressed_ = false;
  }
  event->accept();
  if (click) {
    emit clicked();
  }
}

void ClickArea::wheelEvent(QWheelEvent* event) {
  // The turn follows the hand, whatever the desktop's "natural" scrolling.
  const int notches = wheel_.Turn(event, false, false);
  for (int i = 0; i < notches; ++i) {
    emit notched(false);
  }
  for (int i = 0; i > notches; --i) {
    emit notched(true);
  }
}

void ClickArea::keyPressEvent(QKeyEvent* event) {
  // Space presses the key once per physical press, as the instrument's own keys act, however
  // the desktop's repeat of a held Space arrives (see HeldKeys).
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    event->accept();
    if (space_.Press(Qt::Key_Space, event->timestamp(), event->isAutoRepeat())) emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ClickArea::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) space_.Release(Qt::Key_Space, event->timestamp(), event->isAutoRepeat());
  QWidget::keyReleaseEvent(event);
}

void ClickArea::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  focusMark_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
  update();
  QWidget::focusInEvent(event);
}

void ClickArea::focusOutEvent(QFocusEvent* event) {
  focusMark_ = false;
  // A Space held while the focus leaves is released elsewhere.
  space_.Clear();
  update();
  QWidget::focusOutEvent(event);
}

// Nothing but the focus ring: a yellow circle with a dark edge, seen on the light and the
// dark parts of the face.
void ClickArea::paintEvent(QPaintEvent*) {
  if (!focusMark_ || !hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF ring = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 5.0));
  painter.drawEllipse(ring);
  painter.setPen(QPen(QColor(0xFF, 0xD0, 0x00), 3.0));
  painter.drawEllipse(ring);
}
