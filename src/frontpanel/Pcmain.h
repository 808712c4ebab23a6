// SPDX-License-Identifier: MIT
// TForm1, the simulator window: the face picture with the LCD, the LED and the face keys
// laid over it, the two channel sliders with their presets, and the service controls.
// It is the instrument's Panel: the instrument reads the sliders and check boxes, ticks
// "Calibrate", writes the LCD image and the LED, and pumps the window's events through it.
// Its jobs (recording, playing, the control socket, the live G) reach it as a WindowLink.
#pragma once
#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "frontpanel/FramePacer.h"
#include "frontpanel/HeldKeys.h"
#include "frontpanel/WindowLink.h"
#include "instrument/Panel.h"

class ClickArea;
class LcdImage;
class LedShape;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QStatusBar;
class SessionRecorder;

class TForm1 final : public QWidget, public Panel, public WindowLink {
  // The window's words are translated in the context "TForm1" (QWidget's own tr would use
  // "QWidget").
  Q_DECLARE_TR_FUNCTIONS(TForm1)

 public:
  // Builds the window and attaches it as the instrument's panel. The instrument is off.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The controls, in creation order; each one's object name is its member name.
  QLabel* Image2;     // the face picture
  QLabel* Label13;    // Y slider position
  LedShape* Shape1;   // the LED
  ClickArea* Image3;  // F1 key
  ClickArea* Image5;  // knob
  ClickArea* Image6;  // F2 key
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;        // Z slider position
  QPushButton* Button1;  // ON
  QPushButton* Button2;  // OFF
  QSlider* TrackBar1;    // channel Y (a ChannelSlider)
  QStatusBar* StatusBar1;
  QFrame* Panel1;         // frames the LCD
  LcdImage* Image1;       // the LCD, inside Panel1
  QCheckBox* CheckBox2;   // "Calibrate"
  QCheckBox* CheckBox3;   // "KeyFast"
  QSlider* TrackBar2;     // channel Z (a ChannelSlider)
  QPushButton* Button3;   // anticlockwise
  QPushButton* Button4;   // clockwise
  QGroupBox* GroupBox1;   // orientation presets
  QPushButton* Button5;   // "1G"
  QPushButton* Button6;   // "0G"
  QPushButton* Button7;   // "Left"
  QPushButton* Button8;   // "Right"
  QPushButton* Button9;   // "Down"
  QPushButton* Button10;  // hidden "Calibrate 1G"
  QPushButton* Button11;  // hidden "Calibrate 0G"

  // Handlers. Apart from ON, each writes a field or two of the instrument state and returns.
  void Button1Click();  // ON: runs the instrument until OFF
  void Button2Click();  // OFF
  void Button3Click();  // knob anticlockwise
  void Button4Click();  // knob clockwise
  void Button5Click();  // orientation presets: Y slider first, then Z
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();  // 1 g capture
  void Button11Click();  // 0 g capture
  void TrackBar1Change();
  void TrackBar2Change();
  void Image3Click();
  void Image5Click();
  void Image6Click();
  void CheckBox2Click(bool ticked);  // "Calibrate" ticked or cleared by the user
  void CheckBox3Click(bool ticked);  // "KeyFast"

  // Panel.
  int32_t SliderPositionY() const override;
  int32_t SliderPositionZ() const override;
  bool CalibrateTicked() const override;
  bool KeyFastTicked() const override;
  void TickCalibrate() override;
  void SetLcdVisible(bool visible) override;
  uint32_t UnlitColour() const override;
  void PlotImagePixel(int x, int y, uint32_t colour) override;
  void PresentFrame(const uint8_t* frameBuffer) override;
  void SetLedColour(uint32_t colour) override;
  void PumpEvents() override;

  // Why the face picture could not be decoded (a plain face is shown); empty when it was.
  const QString& FaceError() const { return faceError_; }

  // Test-only switch: presenting waits for the screen's refresh unless pacing is off.
  void SetPacing(bool on) { pacing_ = on; }
  bool Pacing() const { return pacing_; }
  // Presents that waited for the screen's refresh.
  uint64_t PacedPresents() const { return pacedPresents_; }

  // The window is closing: the instrument has been told to stop, nothing more is
  // presented or paced, and ON no longer starts it.
  bool Closing() const override { return closing_; }
  // Power-ons running now (more than one when ON was pressed while on): the instrument's own
  // count, which the window does not keep a second copy of.
  int OnDepth() const override;
  uint64_t Presents() const override { return presents_; }
  uint64_t Pumps() const override { return pumps_; }
  // True while the window's events are handled inside a pump of the running instrument.
  bool InPump() const override { return inPump_; }

  // What the window does beyond the instrument: each job lives in a file of its own and
  // reaches the window as a WindowLink.
  // Every step done at the window is written to recorder (null: none).
  void SetRecorder(SessionRecorder* recorder) override { recorder_ = recorder; }
  SessionRecorder* Recorder() const override { return recorder_; }
  // The play's own ears (WindowHost): called in every pump after the window's events, before
  // the pump listeners, and with every presented frame.
  void SetPumpHook(std::function<void()> pumped) { pumpHook_ = std::move(pumped); }
  void SetPresentHook(std::function<void(const uint8_t*)> presented) { presentHook_ = std::move(presented); }
  int AddPumpListener(int order, std::function<void()> pumped) override;
  void RemovePumpListener(int listener) override;
  void OnClosing(std::function<void()> closing) override { closeHook_ = std::move(closing); }
  void SetRefreshWait(std::function<void(std::chrono::steady_clock::time_point)> wait) override {
    refreshWait_ = std::move(wait);
  }
  void OnFileDropped(std::function<void(const QString&)> dropped) override { dropped_ = std::move(dropped); }
  std::unique_ptr<WindowScenarioHost> MakeHost(PassesFrom from) override;
  // The frame the LCD shows now (912 bytes), read back from its picture; unlit where
  // nothing was presented.
  void ShownFrame(uint8_t* frame) const override;
  int32_t LabelValue(const QLabel* label) const;
  // The LCD's visibility as the instrument last set it.
  bool LcdShown() const { return lcdVisible_; }
  uint32_t LedColour() const override;
  QSlider* SliderY() const override { return TrackBar1; }
  QSlider* SliderZ() const override { return TrackBar2; }
  // A check box ticked or cleared as a user's click would.
  void SetTicked(QCheckBox* box, bool ticked);
  // The window as it starts: sliders in the middle, their numbers at 0, nothing ticked,
  // the LED red, the LCD blank, the whole instrument state zero. Only while off.
  void ResetToStart() override;
  // OFF, as a click on it.
  void SwitchOff() override { Button2Click(); }

  // Pause and step: paused, the run loop stops after the current pass with its frame shown
  // (the window stays usable); a step lets exactly one more pass run.
  void TogglePause();
  void StepOnePass();
  bool Paused() const { return paused_; }

  // The status bar: what the window does beyond the instrument, one part each.
  StatusPart AddStatusPart(int order) override;
  void SetStatus(StatusPart part, const QString& text) override;
  void DescribeStatus(const QString& description) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ApplyPreset(int index);
  void ShowSliderPosition(QLabel* label, int position);
  void BindKeys();
  void DescribeControls();
  bool PaceThisPresent() const;
  // An instrument key pressed at the window, recorded as the scenario step that presses it.
  void PressKey(uint8_t key, std::string_view step);
  void Note(std::string_view step);
  void WaitWhilePaused();
  void ShowStatus();
  void ShowToolTipClearOfControls(QWidget* control);

  // F1, F2, the knob's push and Pause from the keyboard: once per physical press.
  class FaceKeys final : public QObject {
   public:
    explicit FaceKeys(TForm1& form);
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    TForm1& form_;
    HeldKeys held_;
  };

  QString faceError_;
  FramePacer pacer_;
  bool pacing_ = true;
  bool closing_ = false;
  // The power-on on screen when OFF was last pressed: the ones outside it, which still owe
  // the rest of their splashes, run them unpaced.
  int depthAtOff_ = 0;
  // The LCD's visibility as the instrument last set it; it reaches the screen when events
  // are next handled, so a hide and show within one pass repaint nothing.
  bool lcdVisible_ = true;
  uint64_t presents_ = 0;
  uint64_t pacedPresents_ = 0;
  uint64_t pumps_ = 0;
  bool inPump_ = false;
  bool paused_ = false;
  bool stepping_ = false;
  bool applyingPreset_ = false;
  SessionRecorder* recorder_ = nullptr;
  std::function<void()> pumpHook_;
  std::function<void(const uint8_t*)> presentHook_;
  std::function<void()> closeHook_;
  std::function<void(const QString&)> dropped_;
  std::function<void(std::chrono::steady_clock::time_point)> refreshWait_;
  struct PumpListener {
    int Id;
    int Order;
    std::function<void()> Pumped;  // empty once removed
  };
  std::vector<PumpListener> listeners_;  // in the order they are called
  int nextListener_ = 1;
  int listenersRunning_ = 0;
  struct Part {
    int Order;
    QString Text;
  };
  std::vector<Part> status_;        // in the order they were added (StatusPart)
  std::vector<StatusPart> shownAs_;  // the parts in the order they are shown
  StatusPart pausedPart_ = 0;
};

// The one window of the simulator (null while there is none).
extern TForm1* Form1;
