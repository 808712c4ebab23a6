// SPDX-License-Identifier: MIT
// The scripted panel: plays timed actions from its event pump and records what it is shown.
#include "scripted/ScriptedPanel.h"

#include <algorithm>

#include "instrument/Hardware.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "measurement/Calibration.h"

// The image starts with every pixel UNPAINTED, so a read before any present or plot shows that
// colour. Attaching here is what routes the instrument's panel calls to this object.
ScriptedPanel::ScriptedPanel() : image_(LCD_IMAGE_WIDTH * LCD_IMAGE_HEIGHT, UNPAINTED) {
  AttachPanel(this);
}

ScriptedPanel::~ScriptedPanel() {
  // Detaches only while it is still the attached panel, so a panel attached after it stays
  // attached.
  if (&AttachedPanel() == this) {
    AttachPanel(nullptr);
  }
}

// The multimap keeps actions with the same pump in the order they were scheduled, so two At(5, …)
// calls run first to last in pump 5.
void ScriptedPanel::At(uint64_t pump, Action action) { actions_.emplace(pump, std::move(action)); }

void ScriptedPanel::KeyAt(uint64_t pump, uint8_t key) {
  At(pump, [key](ScriptedPanel& panel) { panel.PressKey(key); });
}

void ScriptedPanel::OffAt(uint64_t pump) {
  At(pump, [](ScriptedPanel& panel) { panel.PressOff(); });
}

void ScriptedPanel::EveryPump(Action action) { everyPump_.push_back(std::move(action)); }

void ScriptedPanel::SetPumpLimit(uint64_t pump) { pumpLimit_ = pump; }

void ScriptedPanel::EveryPresent(std::function<void(const uint8_t*)> presented) {
  everyPresent_.push_back(std::move(presented));
}

void ScriptedPanel::RecordFrames(bool on) { recordFrames_ = on; }

void ScriptedPanel::RecordHistory(bool on) { recordHistory_ = on; }

void ScriptedPanel::SetSliderY(int32_t position) {
  // Clamped to 0..4096, e.g. 5000 becomes 4096 and -3 becomes 0. The label and State.AdcInputY
  // follow the slider only on a change.
  position = std::clamp(position, 0, 4096);
  if (position != sliderY_) {
    sliderY_ = position;
    State.AdcInputY = position;
    labelY_ = position;
  }
}

void ScriptedPanel::SetSliderZ(int32_t position) {
  position = std::clamp(position, 0, 4096);
  if (position != sliderZ_) {
    sliderZ_ = position;
    State.AdcInputZ = position;
    labelZ_ = position;
  }
}

void ScriptedPanel::SetCalibrate(bool ticked) { calibrate_ = ticked; }

void ScriptedPanel::SetKeyFast(bool ticked) { keyFast_ = ticked; }

void ScriptedPanel::PressKey(uint8_t key) { InjectKey(key); }

void ScriptedPanel::PressOn() { PowerOn(); }

void ScriptedPanel::PressOff() { RequestPowerOff(); }

void ScriptedPanel::PressCalibrate1G() { CalibrateOneG(); }

void ScriptedPanel::PressCalibrate0G() { CalibrateZeroG(); }

void ScriptedPanel::SetLcdVisible(bool visible) {
  if (visible != lcdVisible_) {
    lcdVisible_ = visible;
    // Only changes are kept, so setting the same visibility twice adds at most one entry.
    if (recordHistory_) visibilityChanges_.push_back(visible);
  }
}

void ScriptedPanel::ExpandPresented() const {
  // The image is expanded at most once per presented frame; later reads reuse image_ until the
  // next present.
  if (!presentPending_) return;
  presentPending_ = false;
  ExpandFrameToImage(presented_.data(), COLOUR_LCD_LIT, UNLIT, image_.data(), LCD_IMAGE_WIDTH);
}

void ScriptedPanel::PlotImagePixel(int x, int y, uint32_t colour) {
  // The pending frame is expanded first, so it cannot overwrite this pixel on a later read. Pixels
  // outside the image are dropped.
  ExpandPresented();
  if (x >= 0 && x < LCD_IMAGE_WIDTH && y >= 0 && y < LCD_IMAGE_HEIGHT) {
    image_[y * LCD_IMAGE_WIDTH + x] = colour;
  }
}

void ScriptedPanel::PresentFrame(const uint8_t* frameBuffer) {
  ++presents_;
  // The last frame is kept in presented_ even when frames are not recorded, because the lazy
  // expansion needs it.
  std::copy(frameBuffer, frameBuffer + FRAME_BUFFER_SIZE, presented_.begin());
  presentPending_ = true;
  if (recordFrames_) {
    Frame frame;
    std::copy(frameBuffer, frameBuffer + FRAME_BUFFER_SIZE, frame.begin());
    frames_.push_back(frame);
  }
  // Callbacks get the caller's buffer, not the copy.
  for (const auto& presented : everyPresent_) presented(frameBuffer);
}

void ScriptedPanel::SetLedColour(uint32_t colour) {
  // led_ is updated even with history off; only a colour that differs from the current one is
  // appended.
  if (colour != led_ && recordHistory_) {
    ledColours_.push_back(colour);
  }
  led_ = colour;
}

void ScriptedPanel::PumpEvents() {
  // The count rises before the actions run, so CurrentPump() inside an action returns this pump's
  // number, starting at 1.
  const uint64_t pump = ++pumps_;
  // Take this pump's actions out first: an action may schedule more or nest a power-on,
  // which pumps again.
  std::vector<Action> due;
  for (auto it = actions_.lower_bound(pump); it != actions_.end() && it->first == pump;) {
    due.push_back(std::move(it->second));
    // erase returns the next element, so the loop goes on over the remaining actions for this
    // pump.
    it = actions_.erase(it);
  }
  for (Action& action : due) {
    action(*this);
  }
  // An index, not a range for: an action that calls EveryPump grows the vector, which would
  // invalidate a range loop's iterators. The size is reread each time, so the new action runs in
  // this same pump.
  for (size_t i = 0; i < everyPump_.size(); ++i) {
    everyPump_[i](*this);
  }
  if (pump >= pumpLimit_) {
    RequestPowerOff();
  }
}
