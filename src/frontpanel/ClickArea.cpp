// SPDX-License-Identifier: MIT
// The transparent click areas.
#include "frontpanel/ClickArea.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QWheelEvent>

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
      static_cast<ClickArea*>(widget())->Press();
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
  // Positive deltas mean the top of the wheel turned away from the user, unless the desktop
  // inverts them ("natural" scrolling); the turn follows the hand, not that setting.
  int travel = event->angleDelta().y();
  if (event->inverted()) {
    travel = -travel;
  }
  if (travel == 0) {
    event->ignore();
    return;
  }
  event->accept();
  const int notches = wheel_.Add(travel);
  for (int i = 0; i < notches; ++i) {
    emit notched(false);
  }
  for (int i = 0; i > notches; --i) {
    emit notched(true);
  }
}

void ClickArea::paintEvent(QPaintEvent*) {}
