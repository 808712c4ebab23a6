// SPDX-License-Identifier: MIT
// The calls from the instrument's side of the page into its JavaScript (the object `page` of
// page/bridge.js), which reaches the canvas, the controls and the queue of their events.
#pragma once
#include <cstdint>
#include <string>

// Copies the LCD image (RGBA, LCD_IMAGE_WIDTH x LCD_IMAGE_HEIGHT) to the canvas.
void PageDrawLcd(const uint32_t* rgba);
void PageSetLcdVisible(int visible);
void PageSetLed(uint32_t colour);  // 0xRRGGBB
void PageTickCalibrate();
// A slider (0 Y, 1 Z) or check box (0 "Calibrate", 1 "KeyFast") set from code.
void PageShowSlider(int axis, int32_t position);
void PageShowTicked(int box, int ticked);
// Paused or running; paused at the end of pass pass (the status bar says so).
void PageSetPaused(int paused, uint64_t pass);
// The page's controls and LCD as they start.
void PageReset();
// Yields to the browser until the display's next refresh.
void PageWaitForRefresh();
// Takes the oldest queued control event: 1 with its kind and value, 0 when none is queued.
int PageNextEvent(int32_t* kind, int32_t* value);

// The bytes of request id (a scenario or the steps typed into the hook) as they came, every
// one of them (a NUL too), and its name.
std::string PageRequestText(int32_t id);
std::string PageRequestName(int32_t id);
// Whether the play of request id records its whole session as a GIF (the page's choice).
int PageRequestWantsRecording(int32_t id);
// The answer to request id: 0 passed, 1 failed, 2 rejected, 3 stopped; what to show.
void PageAnswer(int32_t id, int status, const std::string& text);
// A line for the page's messages while a scenario plays.
void PageMessage(const std::string& text);
// A file that a scenario names (a frame picture, a profile), fetched beside the scenario or
// taken from the files the user chose, byte for byte; false when there is none.
bool PageReadFile(const std::string& path, std::string* text);
// The pass numbered pass has run (the page's pass counter, its 'pass' listeners).
void PagePassed(uint64_t pass);
// The instrument's current screen has changed to the one of that name.
void PageScreenChanged(const char* name);
// A file written for the user to save: a snapshot (the frame as a PNG) made by the page.
void PageSavePng(const std::string& path, const uint8_t* frame);
// A GIF recording of presented frames, kept by the page until closed: it then offers the file.
int32_t PageRecordingOpen(const std::string& path);
void PageRecordingAdd(int32_t recording, const uint8_t* frame);
// Returns how many frames it held (0: no file is offered).
int32_t PageRecordingClose(int32_t recording);
// A text file for the user to save (the JUnit report of a play).
void PageSaveText(const std::string& name, const std::string& mime, const std::string& text);
