// SPDX-License-Identifier: MIT
// The window as a scenario's host (see ScenarioHost): its real controls, worked through the
// handlers a click runs.
#pragma once
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "frontpanel/Pcmain.h"
#include "frontpanel/WindowLink.h"
#include "frontpanel/WindowView.h"
#include "screens/Keys.h"

// The window as the player's host: each step works the control a user would, through the
// same handler, so a session being recorded records the play's steps like clicks.
class WindowHost final : public WindowScenarioHost {
 public:
  // Panel.Pumps counts the passes from the host's start, or from pumpsBefore.
  explicit WindowHost(TForm1& form) : WindowHost(form, form.Pumps()) {}
  WindowHost(TForm1& form, uint64_t pumpsBefore)
      : form_(form), view_(form, pumpsBefore), presentsAtStart_(form.Presents()) {}
  ~WindowHost() override { Release(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void Cancel() override { cancelled_ = true; }
  void Release() override {
    if (hooked_) {
      form_.SetPumpHook(nullptr);
      form_.SetPresentHook(nullptr);
      hooked_ = false;
    }
  }

  void SetSliderY(int32_t position) override { form_.TrackBar1->setValue(std::clamp(position, 0, 4096)); }
  void SetSliderZ(int32_t position) override { form_.TrackBar2->setValue(std::clamp(position, 0, 4096)); }
  void PressPreset(int index) override {
    QPushButton* const presets[] = {form_.Button5, form_.Button6, form_.Button7, form_.Button8, form_.Button9};
    presets[index]->click();
  }
  void SetCalibrate(bool ticked) override { form_.SetTicked(form_.CheckBox2, ticked); }
  void SetKeyFast(bool ticked) override { form_.SetTicked(form_.CheckBox3, ticked); }
  void PressKey(uint8_t key) override {
    switch (key) {
      case KEY_F1: return form_.Image3Click();
      case KEY_SELECT: return form_.Image5Click();
      case KEY_F2: return form_.Image6Click();
      case KEY_CW: return form_.Button4Click();
      case KEY_CCW: return form_.Button3Click();
      default: break;
    }
  }
  void PressOn() override { form_.Button1Click(); }
  void PressOff() override { form_.Button2Click(); }
  void PressCalibrate1G() override { form_.Button10Click(); }
  void PressCalibrate0G() override { form_.Button11Click(); }
  const PanelView& View() const override { return view_; }
  void ShownFrame(uint8_t* frame) const override { form_.ShownFrame(frame); }
  uint64_t Presents() const override { return form_.Presents() - presentsAtStart_; }
  void OnEveryPump(std::function<void()> pumped) override {
    hooked_ = true;
    form_.SetPumpHook(std::move(pumped));
  }
  void OnEveryPresent(std::function<void(const uint8_t*)> presented) override {
    hooked_ = true;
    form_.SetPresentHook(std::move(presented));
  }
  // Steps played while off come a few per second, so the user sees each control move.
  void BetweenOffSteps() override {
    if (!form_.Pacing()) return;
    QEventLoop pause;
    QTimer::singleShot(120, &pause, &QEventLoop::quit);
    pause.exec();
  }
  bool Abandoned() const override { return cancelled_ || form_.Closing(); }

 private:
  TForm1& form_;
  WindowView view_;
  uint64_t presentsAtStart_;
  bool cancelled_ = false;
  bool hooked_ = false;
};

