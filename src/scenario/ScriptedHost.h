// SPDX-License-Identifier: MIT
// The headless scripted panel as a scenario's host, unpaced: the runner's, and the Python
// module's. Each control is worked on the panel as a user's click would work the window's.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "instrument/Panel.h"
#include "instrument/Presets.h"
#include "lcd/FrameBuffer.h"
#include "scenario/ScenarioHost.h"
#include "scripted/ScriptedPanel.h"

class ScriptedHost : public ScenarioHost {
 public:
  // A long run keeps no history; the panel's own pump limit backs up the player's.
  explicit ScriptedHost(uint64_t pumpLimit = UINT64_MAX) {
    panel_.RecordFrames(false);
    panel_.RecordHistory(false);
    panel_.SetPumpLimit(pumpLimit);
  }
  void SetSliderY(int32_t position) override { panel_.SetSliderY(position); }
  void SetSliderZ(int32_t position) override { panel_.SetSliderZ(position); }
  void PressPreset(int index) override {
    panel_.SetSliderY(ORIENTATION_PRESETS[index].SliderY);
    panel_.SetSliderZ(ORIENTATION_PRESETS[index].SliderZ);
  }
  void SetCalibrate(bool ticked) override { panel_.SetCalibrate(ticked); }
  void SetKeyFast(bool ticked) override { panel_.SetKeyFast(ticked); }
  void PressKey(uint8_t key) override { panel_.PressKey(key); }
  void PressOn() override { panel_.PressOn(); }
  void PressOff() override { panel_.PressOff(); }
  void PressCalibrate1G() override { panel_.PressCalibrate1G(); }
  void PressCalibrate0G() override { panel_.PressCalibrate0G(); }
  const PanelView& View() const override { return panel_; }
  // What the window's LCD image shows, read back from its 2 x 2 blocks; never painted reads
  // as unlit.
  void ShownFrame(uint8_t* frame) const override {
    std::memset(frame, 0, FRAME_BUFFER_SIZE);
    for (int y = 0; y < LCD_HEIGHT; ++y) {
      for (int x = 0; x < LCD_WIDTH; ++x) {
        if (panel_.ImagePixel(2 * x, 2 * y) == COLOUR_LCD_LIT) FrameLightPixel(frame, x, y);
      }
    }
  }
  uint64_t Presents() const override { return panel_.Presents(); }
  void OnEveryPump(std::function<void()> pumped) override {
    panel_.EveryPump([pumped = std::move(pumped)](ScriptedPanel&) { pumped(); });
  }
  void OnEveryPresent(std::function<void(const uint8_t*)> presented) override {
    panel_.EveryPresent(std::move(presented));
  }

 protected:
  ScriptedPanel& Panel() { return panel_; }

 private:
  ScriptedPanel panel_;
};
