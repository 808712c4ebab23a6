// SPDX-License-Identifier: MIT
// The page's speech, through Module.speech (speech.js).
#include "web/PageSpeech.h"

#include <emscripten.h>

#include <array>
#include <climits>
#include <string>

#include "instrument/InstrumentState.h"
#include "instrument/PowerOn.h"
#include "lcdtext/LcdAnnouncer.h"
#include "measurement/Measure.h"

// clang-format off
EM_JS(int, PageSpeechReadyJs, (void), { return Module.speech ? 1 : 0; });
EM_JS(int, PageHandOnSliderJs, (int quietMs), { return Module.speech.handOnSlider(quietMs) ? 1 : 0; });
EM_JS(int, PageFrenchJs, (void), { return Module.speech.language() === 'fr' ? 1 : 0; });
EM_JS(void, PageSayJs, (const char* words, const char* language), {
  Module.speech.say(UTF8ToString(words), UTF8ToString(language));
});
EM_JS(void, PageLabelLcdJs, (const char* text), { Module.speech.labelLcd(UTF8ToString(text)); });
// clang-format on

void TellPageSpeech(const uint8_t* frame, uint32_t led) {
  static LcdAnnouncer announcer;
  static std::string labelled;
  static const std::array<uint8_t, FRAME_BUFFER_SIZE> blank{};
  if (!PageSpeechReadyJs()) return;
  LcdMoment moment;
  moment.Frame = frame != nullptr ? frame : blank.data();
  moment.Alarm = PowerOnNesting() == 0 || State.AlarmActive == 0 ? GAlarm::None
                 : State.AlarmAcknowledged == 0                  ? GAlarm::Waiting
                                                                 : GAlarm::Acknowledged;
  moment.Led = led;
  moment.NowMs = static_cast<int64_t>(emscripten_get_now());
  moment.HandOnSlider = PageHandOnSliderJs(LcdAnnouncer::QUIET_MS) != 0;
  moment.KeyState = KeyStateSignature(State);
  // The speech's own words in the page's language; the LCD's words as the LCD shows them.
  moment.Language = PageFrenchJs() != 0 ? SpeechLanguage::French : SpeechLanguage::English;
  const std::string said = announcer.Next(moment);
  const LcdSpeech& speech = announcer.Speech();
  if (!said.empty()) PageSayJs(said.c_str(), SpeechLanguageCode(moment.Language));
  // The canvas's label: the screen as last read, its title first (once, however many rows
  // it takes).
  std::string label = SpeechText(WORD_LCD_LABEL, moment.Language) + speech.Title;
  for (size_t i = 0; i < speech.Lines.size(); ++i) {
    if (i < speech.TitleLines && (speech.TitleLines > 1 || speech.Lines[i] == speech.Title)) continue;
    label += ". " + speech.Lines[i];
  }
  if (label != labelled) {
    labelled = label;
    PageLabelLcdJs(label.c_str());
  }
}

// A slider's position on its own axis in hundredths of g, at the calibration the instrument
// holds (axis 0 Y, 1 Z): the page says it beside the counts. INT32_MIN before a calibration
// has been loaded (no span).
extern "C" EMSCRIPTEN_KEEPALIVE int32_t tq4_axis_g(int32_t axis, int32_t counts) {
  const int32_t zero = axis == 0 ? State.ZeroY : State.ZeroZ;
  const int32_t span = axis == 0 ? State.SpanY : State.SpanZ;
  if (span == 0) return INT32_MIN;
  return static_cast<int32_t>(GComponent(counts, zero, span));
}
