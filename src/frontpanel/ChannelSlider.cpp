// SPDX-License-Identifier: MIT
// The channel sliders' wheel.
#include "frontpanel/ChannelSlider.h"

#include <QWheelEvent>

ChannelSlider::ChannelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ChannelSlider::wheelEvent(QWheelEvent* event) {
  // As in Qt: the wheel turned away from the user, or a horizontal wheel to the left, raises
  // the value.
  const int notches = wheel_.Turn(event, true, invertedControls());
  for (int i = 0; i < notches; ++i) {
    triggerAction(SliderPageStepAdd);
  }
  for (int i = 0; i > notches; --i) {
    triggerAction(SliderPageStepSub);
  }
}
