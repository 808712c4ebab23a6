// SPDX-License-Identifier: MIT
// The JavaScript side of PageBridge.h: each call reaches the page's object Module.page.
#include "web/PageBridge.h"

#include <emscripten.h>

#include <cstdlib>

#include "instrument/Panel.h"
#include "lcd/LcdGeometry.h"

// clang-format off
EM_JS(void, PageDrawLcdJs, (const uint32_t* rgba, int bytes), {
  Module.page.drawLcd(HEAPU8.subarray(rgba, rgba + bytes));
});
// `visible !== 0` turns the C int into a JavaScript boolean.
EM_JS(void, PageSetLcdVisibleJs, (int visible), { Module.page.setLcdVisible(visible !== 0); });
// `>>> 0` reads the i32 as unsigned, so a colour with the top bit set arrives as a positive
// number.
EM_JS(void, PageSetLedJs, (uint32_t colour), { Module.page.setLed(colour >>> 0); });
EM_JS(void, PageTickCalibrateJs, (void), { Module.page.tickCalibrate(); });
EM_JS(void, PageShowSliderJs, (int axis, int32_t position), { Module.page.showSlider(axis, position); });
EM_JS(void, PageShowTickedJs, (int box, int ticked), { Module.page.showTicked(box, ticked !== 0); });
// The pass count crosses as a double because a JavaScript number holds integers exactly only up to
// 2^53.
EM_JS(void, PageSetPausedJs, (int paused, double pass), { Module.page.setPaused(paused !== 0, pass); });
EM_JS(void, PageResetJs, (void), { Module.page.reset(); });
// Bytes handed over with their length: a Uint8Array copied into memory the caller frees.
EM_JS(char*, PageRequestTextJs, (int32_t id, int name, int32_t* length), {
  const bytes = Module.page.request(id, name !== 0);
  const copy = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, copy);
  HEAP32[length >> 2] = bytes.length;
  return copy;
});
// The page's boolean comes back as 1 or 0.
EM_JS(int, PageRequestWantsRecordingJs, (int32_t id), { return Module.page.wantsRecording(id) ? 1 : 0; });
// Text handed to the page with its length: a NUL in a message (quoting a line) is kept.
EM_JS(void, PageAnswerJs, (int32_t id, int status, const char* text, int length), {
  Module.page.answer(id, status, new TextDecoder().decode(HEAPU8.subarray(text, text + length)));
});
// TextDecoder decodes UTF-8. The explicit length keeps NULs that UTF8ToString would stop at.
EM_JS(void, PageMessageJs, (const char* text, int length), {
  Module.page.message(new TextDecoder().decode(HEAPU8.subarray(text, text + length)));
});
// The wasm side waits here until the page's promise resolves. Null gives a null pointer and leaves
// length untouched. The +1 byte means an empty file still gets a non-null block, since malloc(0)
// may return null.
EM_ASYNC_JS(char*, PageReadFileJs, (const char* path, int32_t* length), {
  const bytes = await Module.page.readFile(UTF8ToString(path));
  if (bytes === null) return 0;
  const copy = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, copy);
  HEAP32[length >> 2] = bytes.length;
  return copy;
});
EM_JS(void, PagePassedJs, (double pass), { Module.page.passed(pass); });
EM_JS(void, PageScreenChangedJs, (const char* name), { Module.page.screenChanged(UTF8ToString(name)); });
// slice copies the frame out of the heap, so the page's PNG has its own bytes. The subarray views
// elsewhere are read by the page during the call.
EM_JS(void, PageSavePngJs, (const char* path, const uint8_t* frame, int bytes), {
  Module.page.savePng(UTF8ToString(path), HEAPU8.slice(frame, frame + bytes));
});
// The page's recording number, which GifRecorder carries in its pointer field.
EM_JS(int32_t, PageRecordingOpenJs, (const char* path), { return Module.page.recordingOpen(UTF8ToString(path)); });
EM_JS(void, PageRecordingAddJs, (int32_t recording, const uint8_t* frame, int bytes), {
  Module.page.recordingAdd(recording, HEAPU8.subarray(frame, frame + bytes));
});
EM_JS(int32_t, PageRecordingCloseJs, (int32_t recording), { return Module.page.recordingClose(recording); });
// UTF8ToString stops at the first NUL, so, unlike answers and messages, saved text ends there.
EM_JS(void, PageSaveTextJs, (const char* name, const char* mime, const char* text), {
  Module.page.saveText(UTF8ToString(name), UTF8ToString(mime), UTF8ToString(text));
});
EM_ASYNC_JS(void, PageWaitForRefreshJs, (void), { await Module.page.nextRefresh(); });
// `HEAP32[p >> 2]` indexes 32-bit words by byte address divided by four; the int32_t pointers are
// 4-aligned.
EM_JS(int, PageNextEventJs, (int32_t* kind, int32_t* value), {
  const event = Module.page.nextEvent();
  if (!event) return 0;
  HEAP32[kind >> 2] = event.kind;
  HEAP32[value >> 2] = event.value;
  return 1;
});
// clang-format on

void PageDrawLcd(const uint32_t* rgba) {
  // Four bytes per RGBA pixel give the byte count of the whole image.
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

// Bytes the page's JavaScript handed over in memory it allocated.
std::string TakeBytes(char* copy, int32_t length) {
  // The explicit length keeps embedded NULs. std::free pairs with the _malloc made in JavaScript.
  std::string text(copy, static_cast<size_t>(length));
  std::free(copy);
  return text;
}

std::string RequestBytes(int32_t id, int name) {
  int32_t length = 0;
  char* copy = PageRequestTextJs(id, name, &length);
  return TakeBytes(copy, length);
}

}  // namespace

// The flag selects what the page returns: 0 the request's bytes, 1 its name.
std::string PageRequestText(int32_t id) { return RequestBytes(id, 0); }
std::string PageRequestName(int32_t id) { return RequestBytes(id, 1); }
void PageAnswer(int32_t id, int status, const std::string& text) {
  PageAnswerJs(id, status, text.data(), static_cast<int>(text.size()));
}
void PageMessage(const std::string& text) { PageMessageJs(text.data(), static_cast<int>(text.size())); }

bool PageReadFile(const std::string& path, std::string* text) {
  int32_t length = 0;
  char* copy = PageReadFileJs(path.c_str(), &length);
  // Null only when the page had no file; an empty file comes back as an empty string and true.
  if (copy == nullptr) return false;
  *text = TakeBytes(copy, length);
  return true;
}

int PageRequestWantsRecording(int32_t id) { return PageRequestWantsRecordingJs(id); }
void PagePassed(uint64_t pass) { PagePassedJs(static_cast<double>(pass)); }
void PageScreenChanged(const char* name) { PageScreenChangedJs(name); }
void PageSavePng(const std::string& path, const uint8_t* frame) {
  // The packed frame of FRAME_BUFFER_SIZE bytes is sent, not the expanded canvas image.
  PageSavePngJs(path.c_str(), frame, FRAME_BUFFER_SIZE);
}
int32_t PageRecordingOpen(const std::string& path) { return PageRecordingOpenJs(path.c_str()); }
void PageRecordingAdd(int32_t recording, const uint8_t* frame) {
  PageRecordingAddJs(recording, frame, FRAME_BUFFER_SIZE);
}
int32_t PageRecordingClose(int32_t recording) { return PageRecordingCloseJs(recording); }
void PageSaveText(const std::string& name, const std::string& mime, const std::string& text) {
  // c_str() hands over a NUL-terminated copy, so the page receives the text only up to its first
  // NUL.
  PageSaveTextJs(name.c_str(), mime.c_str(), text.c_str());
}
