// SPDX-License-Identifier: MIT
// ScenarioHost: the panel a scenario is played on, seen from the player. The runner's host is
// the headless scripted panel, driven unpaced; the window's host works its real controls at
// the window's pace. The player, and with it every timing rule, is the same for both.
#pragma once
#include <cstdint>
#include <functional>

#include "lcd/LcdGeometry.h"
#include "scripted/PanelView.h"

class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;

  // The window's controls, worked as a user works them.
  virtual void SetSliderY(int32_t position) = 0;  // clamped to 0..4096; a change runs the change handling
  virtual void SetSliderZ(int32_t position) = 0;
  virtual void PressPreset(int index) = 0;        // an orientation preset button: Y, then Z
  virtual void SetCalibrate(bool ticked) = 0;
  virtual void SetKeyFast(bool ticked) = 0;
  virtual void PressKey(uint8_t key) = 0;         // the face keys, the knob and its turns
  virtual void PressOn() = 0;                     // returns when the power-on has ended
  virtual void PressOff() = 0;
  virtual void PressCalibrate1G() = 0;
  virtual void PressCalibrate0G() = 0;

  // What the window shows.
  virtual const PanelView& View() const = 0;
  // The frame the LCD shows now (912 bytes, the instrument's layout); unlit where nothing
  // was ever painted.
  virtual void ShownFrame(uint8_t* frame) const = 0;
  virtual uint64_t Presents() const = 0;

  // The player's two ears: pumped runs in every event pump, after the pass has presented
  // its frame; presented sees every frame as it is presented.
  virtual void OnEveryPump(std::function<void()> pumped) = 0;
  virtual void OnEveryPresent(std::function<void(const uint8_t* frame)> presented) = 0;

  // Between two steps played while the instrument is off: a paced host lets the user see
  // the controls move; the headless one goes straight on.
  virtual void BetweenOffSteps() {}
  // True once the play should end without another step (the window is closing).
  virtual bool Abandoned() const { return false; }
};
