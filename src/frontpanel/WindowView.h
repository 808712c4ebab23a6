// SPDX-License-Identifier: MIT
// The window's side as a scenario reads it (Panel.SliderY, Panel.Led, ...), for the player
// and for the final expectations of a recorded session. Passes count from a given pump.
#pragma once
#include <QCheckBox>
#include <QSlider>

#include "frontpanel/Pcmain.h"
#include "scripted/PanelView.h"

class WindowView final : public PanelView {
 public:
  WindowView(const TForm1& form, uint64_t pumpsBefore) : form_(form), pumpsBefore_(pumpsBefore) {}

  int32_t SliderY() const override { return form_.TrackBar1->value(); }
  int32_t SliderZ() const override { return form_.TrackBar2->value(); }
  int32_t LabelY() const override { return form_.LabelValue(form_.Label13); }
  int32_t LabelZ() const override { return form_.LabelValue(form_.Label3); }
  bool Calibrate() const override { return form_.CheckBox2->isChecked(); }
  bool KeyFast() const override { return form_.CheckBox3->isChecked(); }
  bool LcdVisible() const override { return form_.LcdShown(); }
  uint32_t Led() const override { return form_.LedColour(); }
  uint64_t Pumps() const override { return form_.Pumps() - pumpsBefore_; }

 private:
  const TForm1& form_;
  uint64_t pumpsBefore_;
};
