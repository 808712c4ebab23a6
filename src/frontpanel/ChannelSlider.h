// SPDX-License-Identifier: MIT
// TrackBar1 and TrackBar2, the channel sliders: a QSlider whose every wheel notch moves it by
// one page, whatever the desktop's lines-per-notch setting (Qt's own wheel handling moves a
// slider by that many single steps, at most a page).
#pragma once
#include <QSlider>

#include "frontpanel/WheelNotches.h"

class ChannelSlider final : public QSlider {
 public:
  explicit ChannelSlider(QWidget* parent);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  WheelNotches wheel_;  // positive towards larger values
};
