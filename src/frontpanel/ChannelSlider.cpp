// SPDX-License-Identifier: MIT
// The channel sliders' wheel.
#include "frontpanel/ChannelSlider.h"

#include <QWheelEvent>

ChannelSlider::ChannelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ChannelSlider::wheelEvent(QWheelEvent* event) {
  // As in Qt: the wheel turned away from the user, or a horizontal wheel to the left, raises
  // the value; "natural" scrolling is undone so the slider follows the hand.
  const QPoint angle = event->angleDelta();
  int travel = angle.y() != 0 ? angle.y() : angle.x();
  if (event->inverted()) {
    travel = -travel;
  }
  if (invertedControls()) {
    travel = -travel;
  }
  if (travel == 0) {
    event->ignore();
    return;
  }
  event->accept();
  const int notches = wheel_.Add(travel);
  for (int i = 0; i < notches; ++i) {
    triggerAction(SliderPageStepAdd);
  }
  for (int i = 0; i > notches; --i) {
    triggerAction(SliderPageStepSub);
  }
}
