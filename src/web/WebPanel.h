// SPDX-License-Identifier: MIT
// WebPanel: the instrument's Panel in a web page. The page's controls queue their events in
// JavaScript; the panel's event pump yields to the browser once per pass (paced to the
// display's refresh), then handles what was queued, as the window's handlers would.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "instrument/Panel.h"
#include "scenario/GTrace.h"
#include "lcd/LcdGeometry.h"

// What a page event asks for: the window's handlers, one kind each.
enum class WebEvent : int32_t {
  None = 0,
  Key = 1,          // value: the key code
  On = 2,           // ON: runs the instrument until OFF (nested when it runs already)
  Off = 3,          // OFF
  SliderY = 4,      // value: the slider's new position
  SliderZ = 5,
  Calibrate = 6,    // value: ticked
  KeyFast = 7,      // value: ticked
  Calibrate1G = 8,  // the window's hidden capture buttons
  Calibrate0G = 9,
  Step = 10,        // steps typed into the page's hook (value: the request's number)
  Play = 11,        // a scenario file to play (value: the request's number)
  Pause = 12,       // pause or resume the run loop (Pause, Ctrl+Space)
  StepPass = 13,    // paused: let one more pass run; running: pause (F10)
  Stop = 14,        // ends the play (reported as stopped) and switches the instrument off
  Speed = 15,       // value: a PassSpeed
  Run = 16,         // running: pause; paused: resume; off: ON
};

// How fast the passes go: the window's pace (a pass a refresh at 60 a second), four times
// that, or as fast as the page can while it still paints and answers (yielding every 25 ms).
enum class PassSpeed : int32_t { RealTime = 0, Times4 = 1, Fastest = 2 };

// Who drives the instrument now: the user, a scenario file playing, or steps typed into the hook.
enum class Driver { User, File, Typed };

enum class Axis { Y, Z };

class WebPanel final : public Panel {
 public:
  // The LCD image as the page's canvas takes it: RGBA bytes, LCD_IMAGE_WIDTH x LCD_IMAGE_HEIGHT.
  using Image = std::array<uint32_t, LCD_IMAGE_WIDTH * LCD_IMAGE_HEIGHT>;

  // Attaches itself as the instrument's panel.
  WebPanel();
  ~WebPanel() override;
  WebPanel(const WebPanel&) = delete;
  WebPanel& operator=(const WebPanel&) = delete;

  // Handles one page event, as the window's handler of that control does.
  void Handle(WebEvent event, int32_t value);

  // The controls worked from code (a scenario), shown on the page as if a user had moved them.
  // A slider's change handling runs only when its position changes.
  void MoveSlider(Axis axis, int32_t position);
  void SetTicked(WebEvent box, bool ticked);  // WebEvent::Calibrate or WebEvent::KeyFast
  // The page as it starts: sliders in the middle with their numbers at 0, nothing ticked,
  // the LED red, the LCD blank, the whole instrument state zero. Only while off.
  void ResetToStart();

  // What the page shows.
  int32_t LabelY() const { return labelY_; }
  int32_t LabelZ() const { return labelZ_; }
  bool LcdShownVisible() const { return lcdShownVisible_; }
  uint32_t Led() const { return led_; }
  // The frame the LCD shows now, read back from its picture; unlit where nothing was presented.
  void ShownFrame(uint8_t* frame) const;

  // Called in every pump after the page's events, and with every presented frame.
  void SetPumpHook(std::function<void()> pumped) { pumpHook_ = std::move(pumped); }
  void SetPresentHook(std::function<void(const uint8_t*)> presented) { presentHook_ = std::move(presented); }
  // Handles the requests of the page's hook and scenario player (set by the scenario side).
  void SetRequestHandler(std::function<void(WebEvent, int32_t)> handler) { requests_ = std::move(handler); }
  // Called when the last power-on has returned: the instrument is off.
  void SetOffHook(std::function<void()> off) { offHook_ = std::move(off); }

  uint64_t Pumps() const { return pumps_; }
  uint64_t Presents() const { return presents_; }
  bool Paused() const { return paused_; }
  // Stop was pressed since the play began (the play ends as stopped).
  bool StopRequested() const { return stopRequested_; }
  void ClearStop() { stopRequested_ = false; }
  // Who drives the run: steps typed into the hook run through a pause, pass by pass.
  void SetDriver(Driver driver) { driver_ = driver; }
  Driver CurrentDriver() const { return driver_; }
  // The reading over the passes: the last minute, or the whole of a play.
  GTrace& Trace() { return trace_; }

  // Panel.
  int32_t SliderPositionY() const override { return sliderY_; }
  int32_t SliderPositionZ() const override { return sliderZ_; }
  bool CalibrateTicked() const override { return calibrate_; }
  bool KeyFastTicked() const override { return keyFast_; }
  void TickCalibrate() override;
  void SetLcdVisible(bool visible) override { lcdVisible_ = visible; }
  uint32_t UnlitColour() const override;
  void PlotImagePixel(int x, int y, uint32_t colour) override;
  void PresentFrame(const uint8_t* frameBuffer) override;
  void SetLedColour(uint32_t colour) override;
  void PumpEvents() override;

 private:
  bool PaceThisPass() const;
  void ShowOnPage();
  void HandleQueuedEvents();
  void WaitWhilePaused();
  void TogglePause();
  void SliderChanged(Axis axis, int32_t position);
  bool YieldThisPass();
  void Stop();

  int32_t sliderY_ = 2048;
  int32_t sliderZ_ = 2048;
  int32_t labelY_ = 0;  // the numbers beside the sliders: 0 until a slider first moves
  int32_t labelZ_ = 0;
  bool calibrate_ = false;
  bool keyFast_ = false;
  // Paused, the run loop stops at the end of a pump with its frame shown; the page's events
  // are handled as they come. A step lets exactly one more pass run.
  bool paused_ = false;
  bool stepping_ = false;
  // The power-on on screen when OFF was last pressed: the splashes that outer power-ons still
  // owe go through at once, as in the window.
  int depthAtOff_ = 0;
  // The LCD's visibility as the instrument set it and as the page shows it: applied when
  // events are handled, so a hide and show within one pass change nothing on the page.
  bool lcdVisible_ = true;
  bool lcdShownVisible_ = true;
  uint32_t led_ = COLOUR_LED_RED;
  // The frame the image shows, to skip presenting an unchanged one.
  std::array<uint8_t, FRAME_BUFFER_SIZE> shownFrame_{};
  bool showsFrame_ = false;
  bool painted_ = false;
  bool imageChanged_ = false;
  Image image_{};
  uint64_t pumps_ = 0;
  uint64_t presents_ = 0;
  PassSpeed speed_ = PassSpeed::RealTime;
  double lastYield_ = 0;  // milliseconds, when the run loop last yielded to the browser
  bool stopRequested_ = false;
  Driver driver_ = Driver::User;
  ScreenHandler shownScreen_ = nullptr;  // the screen the page was last told of
  GTrace trace_;
  std::function<void()> pumpHook_;
  std::function<void(const uint8_t*)> presentHook_;
  std::function<void(WebEvent, int32_t)> requests_;
  std::function<void()> offHook_;
};
