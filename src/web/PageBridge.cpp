// The JavaScript side of PageBridge.h: each call reaches the page's object Module.page.
#include "web/PageBridge.h"

#include <emscripten.h>

#include "instrument/Panel.h"

// clang-format off
EM_JS(void, PageDrawLcdJs, (const uint32_t* rgba, int bytes), {
  Module.page.drawLcd(HEAPU8.subarray(rgba, rgba + bytes));
});
EM_JS(void, PageSetLcdVisibleJs, (int visible), { Module.page.setLcdVisible(visible !== 0); });
EM_JS(void, PageSetLedJs, (uint32_t colour), { Module.page.setLed(colour >>> 0); });
EM_JS(void, PageTickCalibrateJs, (void), { Module.page.tickCalibrate(); });
EM_ASYNC_JS(void, PageWaitForRefreshJs, (void), { await Module.page.nextRefresh(); });
EM_JS(int, PageNextEventJs, (int32_t* kind, int32_t* value), {
  const event = Module.page.nextEvent();
  if (!event) return 0;
  HEAP32[kind >> 2] = event.kind;
  HEAP32[value >> 2] = event.value;
  return 1;
});
// clang-format on

void PageDrawLcd(const uint32_t* rgba) {
  PageDrawLcdJs(rgba, static_cast<int>(LCD_IMAGE_WIDTH * LCD_IMAGE_HEIGHT * sizeof(uint32_t)));
}
void PageSetLcdVisible(int visible) { PageSetLcdVisibleJs(visible); }
void PageSetLed(uint32_t colour) { PageSetLedJs(colour); }
void PageTickCalibrate() { PageTickCalibrateJs(); }
void PageWaitForRefresh() { PageWaitForRefreshJs(); }
int PageNextEvent(int32_t* kind, int32_t* value) { return PageNextEventJs(kind, value); }
