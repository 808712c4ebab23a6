// SPDX-License-Identifier: MIT
// The page's panel: the controls' events, the LCD canvas, the LED and the paced event pump.
#include "web/WebPanel.h"

#include <emscripten.h>

#include <algorithm>

#include "instrument/Hardware.h"
#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "measurement/Calibration.h"
#include "scenario/StateFields.h"
#include "web/PageBridge.h"
#include "web/PageSpeech.h"

namespace {

// The panel's grey around the picture.
constexpr uint32_t GROUND = 0xC8C8C8;

// A 0xRRGGBB colour as the canvas keeps it in memory: R, G, B, A bytes.
constexpr uint32_t CanvasPixel(uint32_t colour) {
  return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

WebPanel::WebPanel() {
  image_.fill(CanvasPixel(GROUND));
  AttachPanel(this);
}

WebPanel::~WebPanel() {
  if (&AttachedPanel() == this) AttachPanel(nullptr);
}

void WebPanel::Handle(WebEvent event, int32_t value) {
  switch (event) {
    case WebEvent::Key:
      InjectKey(static_cast<uint8_t>(value));
      break;
    case WebEvent::On:
      // A user's power-on after a play: the trace goes back to the last minute.
      if (driver_ == Driver::User && trace_.Span() == GTraceSpan::Whole) {
        trace_.Clear(GTraceSpan::Recent, State.CyclesPos, State.CyclesNeg);
      }
      PowerOn();
      if (PowerOnNesting() == 0 && offHook_) offHook_();
      break;
    case WebEvent::Off:
      RequestPowerOff();
      depthAtOff_ = PowerOnNesting();
      break;
    case WebEvent::SliderY:
      SliderChanged(Axis::Y, value);
      break;
    case WebEvent::SliderZ:
      SliderChanged(Axis::Z, value);
      break;
    case WebEvent::Calibrate:
      calibrate_ = value != 0;
      break;
    case WebEvent::KeyFast:
      keyFast_ = value != 0;
      break;
    case WebEvent::Calibrate1G:
      CalibrateOneG();
      break;
    case WebEvent::Calibrate0G:
      CalibrateZeroG();
      break;
    case WebEvent::Pause:
      TogglePause();
      break;
    case WebEvent::StepPass:
      if (paused_) {
        stepping_ = true;
      } else {
        TogglePause();
      }
      break;
    case WebEvent::Stop:
      Stop();
      break;
    case WebEvent::Speed:
      speed_ = static_cast<PassSpeed>(std::clamp(value, 0, 2));
      break;
    case WebEvent::Run:
      if (PowerOnNesting() == 0) {
        Handle(WebEvent::On, 0);
      } else {
        TogglePause();
      }
      break;
    case WebEvent::Step:
    case WebEvent::Play:
      if (requests_) requests_(event, value);
      break;
    case WebEvent::None:
      break;
  }
}

// The page's slider has moved (its number is shown by the page): the window's TrackBar
// change handler.
void WebPanel::SliderChanged(Axis axis, int32_t position) {
  position = std::clamp(position, 0, 4096);
  if (axis == Axis::Y) {
    if (position == sliderY_) return;
    sliderY_ = labelY_ = State.AdcInputY = position;
  } else {
    if (position == sliderZ_) return;
    sliderZ_ = labelZ_ = State.AdcInputZ = position;
  }
}

void WebPanel::MoveSlider(Axis axis, int32_t position) {
  position = std::clamp(position, 0, 4096);
  if (position == (axis == Axis::Y ? sliderY_ : sliderZ_)) return;
  PageShowSlider(axis == Axis::Y ? 0 : 1, position);
  SliderChanged(axis, position);
}

void WebPanel::SetTicked(WebEvent box, bool ticked) {
  PageShowTicked(box == WebEvent::Calibrate ? 0 : 1, ticked ? 1 : 0);
  Handle(box, ticked ? 1 : 0);
}

// Stop: a play ends (it sees StopRequested at its next pump, or when its power-on returns),
// a pause is lifted and the instrument goes off, every nested power-on with it.
void WebPanel::Stop() {
  if (driver_ != Driver::User) stopRequested_ = true;
  if (paused_) TogglePause();
  if (PowerOnNesting() > 0) {
    RequestPowerOff();
    depthAtOff_ = PowerOnNesting();
  }
}

void WebPanel::ResetToStart() {
  sliderY_ = sliderZ_ = 2048;
  labelY_ = labelZ_ = 0;
  calibrate_ = keyFast_ = false;
  led_ = COLOUR_LED_RED;
  image_.fill(CanvasPixel(GROUND));
  showsFrame_ = painted_ = false;
  imageChanged_ = false;
  lcdVisible_ = lcdShownVisible_ = true;
  // The run bar starts again too: pass 0, running, not stopped.
  pumps_ = presents_ = 0;
  paused_ = stepping_ = false;
  stopRequested_ = false;
  shownScreen_ = nullptr;
  PageReset();
  PageSetPaused(0, 0);
  State = InstrumentState{};
  trace_.Clear(GTraceSpan::Whole);
}

void WebPanel::ShownFrame(uint8_t* frame) const {
  std::fill(frame, frame + FRAME_BUFFER_SIZE, uint8_t{0});
  if (!painted_) return;
  for (int y = 0; y < LCD_HEIGHT; ++y) {
    for (int x = 0; x < LCD_WIDTH; ++x) {
      if (image_[static_cast<size_t>(2 * y) * LCD_IMAGE_WIDTH + 2 * x] == CanvasPixel(COLOUR_LCD_LIT)) {
        FrameLightPixel(frame, x, y);
      }
    }
  }
}

void WebPanel::TickCalibrate() {
  calibrate_ = true;
  PageTickCalibrate();
}

uint32_t WebPanel::UnlitColour() const { return COLOUR_LCD_UNLIT; }

void WebPanel::PlotImagePixel(int x, int y, uint32_t colour) {
  if (x < 0 || x >= LCD_IMAGE_WIDTH || y < 0 || y >= LCD_IMAGE_HEIGHT) return;
  showsFrame_ = false;
  image_[static_cast<size_t>(y) * LCD_IMAGE_WIDTH + x] = CanvasPixel(colour);
  imageChanged_ = painted_ = true;
}

void WebPanel::PresentFrame(const uint8_t* frameBuffer) {
  ++presents_;
  if (presentHook_) presentHook_(frameBuffer);
  // An unchanged frame repaints nothing, so an unchanging display costs the page no drawing.
  if (showsFrame_ && std::equal(shownFrame_.begin(), shownFrame_.end(), frameBuffer)) return;
  std::copy(frameBuffer, frameBuffer + FRAME_BUFFER_SIZE, shownFrame_.begin());
  showsFrame_ = true;
  ExpandFrameToImage(frameBuffer, CanvasPixel(COLOUR_LCD_LIT), CanvasPixel(COLOUR_LCD_UNLIT), image_.data(),
                     LCD_IMAGE_WIDTH);
  imageChanged_ = painted_ = true;
}

void WebPanel::SetLedColour(uint32_t colour) {
  if (colour == led_) return;
  led_ = colour;
  PageSetLed(colour);
}

void WebPanel::ShowOnPage() {
  if (imageChanged_) {
    imageChanged_ = false;
    PageDrawLcd(image_.data());
  }
  if (lcdShownVisible_ != lcdVisible_) {
    lcdShownVisible_ = lcdVisible_;
    PageSetLcdVisible(lcdVisible_ ? 1 : 0);
  }
}

bool WebPanel::PaceThisPass() const {
  // After OFF the splash on the screen finishes at its pace; the rest of the splashes that
  // outer power-ons still owe go through at once.
  return State.PowerOffRequested == 0 || PowerOnNesting() >= depthAtOff_;
}

// Whether this pass yields to the browser: every pass at the window's pace, every fourth at
// four times it, and every 25 ms at the fastest (the page still paints and takes clicks).
bool WebPanel::YieldThisPass() {
  if (!PaceThisPass()) return false;
  switch (speed_) {
    case PassSpeed::RealTime:
      return true;
    case PassSpeed::Times4:
      return pumps_ % 4 == 0;
    case PassSpeed::Fastest:
      return emscripten_get_now() - lastYield_ >= 25.0;
  }
  return true;
}

void WebPanel::PumpEvents() {
  ++pumps_;
  trace_.Record(pumps_, State);
  PagePassed(pumps_);
  if (State.CurrentScreen != shownScreen_) {
    shownScreen_ = State.CurrentScreen;
    PageScreenChanged(NameOfScreen(shownScreen_));
  }
  ShowOnPage();
  TellPageSpeech(showsFrame_ && lcdVisible_ ? shownFrame_.data() : nullptr, led_);
  // The pass's yield to the browser: it paints, runs the controls' handlers (which only
  // queue events) and comes back at the next pass's time.
  if (YieldThisPass()) {
    PageWaitForRefresh();
    lastYield_ = emscripten_get_now();
  }
  HandleQueuedEvents();
  if (pumpHook_) {
    // The hook may replace itself (a play that ends); it runs from a copy.
    const std::function<void()> hook = pumpHook_;
    hook();
  }
  WaitWhilePaused();
  // Anything an event changed (a nested power-on's last frame) is shown before the pass goes on.
  ShowOnPage();
}

void WebPanel::HandleQueuedEvents() {
  int32_t kind = 0;
  int32_t value = 0;
  while (PageNextEvent(&kind, &value) != 0) {
    Handle(static_cast<WebEvent>(kind), value);
  }
}

void WebPanel::TogglePause() {
  paused_ = !paused_;
  stepping_ = false;
  PageSetPaused(paused_ ? 1 : 0, pumps_);
}

// Holds the run loop at the end of this pump while paused: the frame stays shown and the
// page's events are handled at each refresh, without a pass. OFF ends the wait, so the
// instrument goes off at once.
void WebPanel::WaitWhilePaused() {
  if (paused_) PageSetPaused(1, pumps_);
  // Steps typed into the hook go on through a pause: the script drives the passes.
  while (paused_ && State.PowerOffRequested == 0 && driver_ != Driver::Typed) {
    if (stepping_) {
      stepping_ = false;
      break;
    }
    ShowOnPage();
    PageWaitForRefresh();
    HandleQueuedEvents();
  }
}
