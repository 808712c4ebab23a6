// SPDX-License-Identifier: MIT
// The JavaScript side of PageBridge.h: each call reaches the page's object Module.page.
#include "web/PageBridge.h"

#include <emscripten.h>

#include <cstdlib>

#include "instrument/Panel.h"

// clang-format off
EM_JS(void, PageDrawLcdJs, (const uint32_t* rgba, int bytes), {
  Module.page.drawLcd(HEAPU8.subarray(rgba, rgba + bytes));
});
EM_JS(void, PageSetLcdVisibleJs, (int visible), { Module.page.setLcdVisible(visible !== 0); });
EM_JS(void, PageSetLedJs, (uint32_t colour), { Module.page.setLed(colour >>> 0); });
EM_JS(void, PageTickCalibrateJs, (void), { Module.page.tickCalibrate(); });
EM_JS(void, PageShowSliderJs, (int axis, int32_t position), { Module.page.showSlider(axis, position); });
EM_JS(void, PageShowTickedJs, (int box, int ticked), { Module.page.showTicked(box, ticked !== 0); });
EM_JS(void, PageSetPausedJs, (int paused, double pass), { Module.page.setPaused(paused !== 0, pass); });
EM_JS(void, PageResetJs, (void), { Module.page.reset(); });
EM_JS(char*, PageRequestTextJs, (int32_t id, int name), {
  const text = Module.page.request(id, name !== 0);
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
EM_JS(void, PageAnswerJs, (int32_t id, int status, const char* text), {
  Module.page.answer(id, status, UTF8ToString(text));
});
EM_JS(void, PageMessageJs, (const char* text), { Module.page.message(UTF8ToString(text)); });
EM_ASYNC_JS(char*, PageReadFileJs, (const char* path), {
  const text = await Module.page.readFile(UTF8ToString(path));
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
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

void PageShowSlider(int axis, int32_t position) { PageShowSliderJs(axis, position); }
void PageShowTicked(int box, int ticked) { PageShowTickedJs(box, ticked); }
void PageReset() { PageResetJs(); }
void PageSetPaused(int paused, uint64_t pass) { PageSetPausedJs(paused, static_cast<double>(pass)); }

namespace {

// A string the page's JavaScript handed over in memory it allocated.
std::string TakeString(char* copy) {
  std::string text(copy);
  std::free(copy);
  return text;
}

}  // namespace

std::string PageRequestText(int32_t id) { return TakeString(PageRequestTextJs(id, 0)); }
std::string PageRequestName(int32_t id) { return TakeString(PageRequestTextJs(id, 1)); }
void PageAnswer(int32_t id, int status, const std::string& text) { PageAnswerJs(id, status, text.c_str()); }
void PageMessage(const std::string& text) { PageMessageJs(text.c_str()); }

bool PageReadFile(const std::string& path, std::string* text) {
  char* copy = PageReadFileJs(path.c_str());
  if (copy == nullptr) return false;
  *text = TakeString(copy);
  return true;
}
