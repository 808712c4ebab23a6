// The calls from the instrument's side of the page into its JavaScript (page.js), which
// owns the canvas, the controls and the queue of their events.
#pragma once
#include <cstdint>

// Copies the LCD image (RGBA, LCD_IMAGE_WIDTH x LCD_IMAGE_HEIGHT) to the canvas.
void PageDrawLcd(const uint32_t* rgba);
void PageSetLcdVisible(int visible);
void PageSetLed(uint32_t colour);  // 0xRRGGBB
void PageTickCalibrate();
// Yields to the browser until the display's next refresh.
void PageWaitForRefresh();
// Takes the oldest queued control event: 1 with its kind and value, 0 when none is queued.
int PageNextEvent(int32_t* kind, int32_t* value);
