// SPDX-License-Identifier: MIT
// What a scenario can read of the window's side, whichever panel shows it: the headless
// scripted panel or the real window.
#pragma once
#include <cstdint>

class PanelView {
 public:
  virtual ~PanelView() = default;
  virtual int32_t SliderY() const = 0;
  virtual int32_t SliderZ() const = 0;
  virtual int32_t LabelY() const = 0;    // the number shown beside each slider
  virtual int32_t LabelZ() const = 0;
  virtual bool Calibrate() const = 0;
  virtual bool KeyFast() const = 0;
  virtual bool LcdVisible() const = 0;
  virtual uint32_t Led() const = 0;      // 0xRRGGBB
  virtual uint64_t Pumps() const = 0;    // event pumps since the panel (or the play) began
};
