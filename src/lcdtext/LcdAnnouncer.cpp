// SPDX-License-Identifier: MIT
// What is announced as the LCD changes: the speech of each frame weighed against what was
// said before and when.
#include "lcdtext/LcdAnnouncer.h"

#include <algorithm>

#include "instrument/InstrumentState.h"

namespace {

// The parts of a line said apart: the main display's sentence by its commas.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(", ", start);
    parts.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  return parts;
}

// What a changed line says: a code's edited digit alone, otherwise the line.
std::string Told(const std::string& line, SpeechLanguage language) {
  const size_t digit = line.find(SpeechText(WORD_DIGIT_PART, language));
  if (digit != std::string::npos) return line.substr(digit + 2);
  return line;
}

// True when the two texts differ only in numbers (digits, signs, points).
bool OnlyNumbersDiffer(const std::string& a, const std::string& b) {
  const auto words = [](const std::string& text) {
    std::string kept;
    for (const char c : text) {
      if ((c < '0' || c > '9') && c != '+' && c != '-' && c != '.') kept += c;
    }
    return kept;
  };
  return words(a) == words(b);
}

void Add(std::string& said, const std::string& part) {
  if (part.empty()) return;
  if (!said.empty()) said += ". ";
  said += part;
}

}  // namespace

const LcdSpeech& LcdAnnouncer::See(const uint8_t* frame, GAlarm alarm, SpeechLanguage language) {
  if (seen_ && alarm == alarm_ && language == language_ && std::equal(frame_.begin(), frame_.end(), frame)) {
    return speech_;
  }
  seen_ = true;
  std::copy(frame, frame + FRAME_BUFFER_SIZE, frame_.begin());
  alarm_ = alarm;
  language_ = language;
  speech_ = SpeakLcd(frame, language);
  if (speech_.MainDisplay && alarm != GAlarm::None) {
    speech_.Lines.emplace_back(GAlarmLine(alarm, language));
    speech_.Boxes.push_back(speech_.Boxes.front());
    speech_.Own.push_back(0);
  }
  return speech_;
}

uint64_t KeyStateSignature(const InstrumentState& state) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const auto mix = [&hash](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  mix(&state.CurrentScreen, sizeof state.CurrentScreen);
  mix(&state.ReturnScreen, sizeof state.ReturnScreen);
  mix(&state.Cursor, sizeof state.Cursor);
  mix(&state.EditMode, sizeof state.EditMode);
  mix(state.CodeDigits, sizeof state.CodeDigits);
  mix(&state.PendingCode, sizeof state.PendingCode);
  mix(&state.Contrast, sizeof state.Contrast);
  mix(&state.BacklightOn, sizeof state.BacklightOn);
  mix(&state.GfSpan, sizeof state.GfSpan);
  mix(&state.CycleLimitPos, sizeof state.CycleLimitPos);
  mix(&state.CycleLimitNeg, sizeof state.CycleLimitNeg);
  mix(&state.ResetCode, sizeof state.ResetCode);
  mix(&state.Language, sizeof state.Language);
  mix(&state.CalibrateMode, sizeof state.CalibrateMode);
  mix(&state.AlarmActive, sizeof state.AlarmActive);
  mix(&state.AlarmAcknowledged, sizeof state.AlarmAcknowledged);
  return hash;
}

std::string LcdAnnouncer::Next(const LcdMoment& moment) {
  // A frame is read when it may say something: after keys, when the alarm changed, or once
  // changed numbers may be said again.
  constexpr int FRAMES_READ_AFTER_KEYS = 3;
  if (moment.KeyState != keyState_) {
    keyState_ = moment.KeyState;
    framesSinceKeys_ = 0;
  }
  const bool quietOver = !moment.HandOnSlider && moment.NowMs - lookedAtMs_ >= QUIET_MS;
  const bool look = !spoken_ || framesSinceKeys_ < FRAMES_READ_AFTER_KEYS || moment.Alarm != alarm_ || quietOver;
  if (framesSinceKeys_ < FRAMES_READ_AFTER_KEYS) ++framesSinceKeys_;
  std::string said;
  if (look) {
    said = Look(moment);
    lookedAtMs_ = moment.NowMs;
  }
  if (moment.Alarm != spokenAlarm_) {
    if (moment.Alarm == GAlarm::Waiting) Add(said, GAlarmLine(GAlarm::Waiting, moment.Language));
    if (moment.Alarm == GAlarm::Acknowledged) Add(said, SpeechText(WORD_ALARM_ACKNOWLEDGED, moment.Language));
    spokenAlarm_ = moment.Alarm;
  }
  if (ledSeen_ && moment.Led != led_) {
    Add(said, SpeechText(WORD_LED, moment.Language) + LedColourName(moment.Led, moment.Language));
  }
  ledSeen_ = true;
  led_ = moment.Led;
  return said;
}

std::string LcdAnnouncer::Look(const LcdMoment& moment) {
  const LcdSpeech& speech = See(moment.Frame, moment.Alarm, moment.Language);
  const SpeechLanguage language = speech.Language;
  const auto isHighlighted = [language](const std::string& line) { return LineHasHighlight(line, language); };
  std::vector<std::string> lines = speech.Lines;
  if (speech.MainDisplay && moment.Alarm != GAlarm::None) lines.pop_back();
  std::string said;

  if (!spoken_ || speech.Title != spokenTitle_) {
    // A new screen: its title and its highlighted entry, or all it says.
    if (speech.MainDisplay || speech.Splash) {
      std::string all;
      for (const std::string& line : lines) all += (all.empty() ? "" : " ") + line;
      Add(said, speech.MainDisplay ? speech.Title + ", " + all : all);
    } else {
      // The title (which may take several lines), then the highlighted line or all others.
      std::string told = speech.Title;
      size_t titleLines = std::min(speech.TitleLines, lines.size());
      if (titleLines == 1 && lines.front() != speech.Title) titleLines = 0;  // a marked first row is said
      const auto body = lines.begin() + static_cast<std::ptrdiff_t>(titleLines);
      const auto selected = std::find_if(body, lines.end(), isHighlighted);
      for (auto line = body; line != lines.end(); ++line) {
        if (selected == lines.end() || line == selected) told += ", " + *line;
      }
      Add(said, told);
    }
    spoken_ = true;
    spokenTitle_ = speech.Title;
    spokenLines_ = lines;
    spokenAtMs_ = moment.NowMs;
  } else if (lines != spokenLines_) {
    // The same screen: only what changed. Lines whose highlight moved or whose edited value
    // changed, and changed words, at once; changed numbers alone at most once every
    // QUIET_MS, and not while a hand is on a slider.
    std::vector<std::string> changed, highlighted;
    bool wordsChanged = lines.size() != spokenLines_.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i < spokenLines_.size() && lines[i] == spokenLines_[i]) continue;
      changed.push_back(lines[i]);
      if (LineHasHighlight(lines[i], language)) highlighted.push_back(lines[i]);
      if (i >= spokenLines_.size() || !OnlyNumbersDiffer(lines[i], spokenLines_[i])) wordsChanged = true;
    }
    const bool atOnce = wordsChanged || !highlighted.empty();
    const bool quiet = !moment.HandOnSlider && moment.NowMs - spokenAtMs_ >= QUIET_MS;
    if (atOnce || quiet) {
      if (!highlighted.empty()) {
        for (const std::string& line : highlighted) Add(said, Told(line, language));
      } else if (speech.MainDisplay && lines.size() == 1 && spokenLines_.size() == 1) {
        // The sentence's changed parts only.
        const std::vector<std::string> now = Parts(lines[0]), before = Parts(spokenLines_[0]);
        for (size_t i = 0; i < now.size(); ++i) {
          if (i >= before.size() || now[i] != before[i]) Add(said, now[i]);
        }
      } else {
        for (const std::string& line : changed) Add(said, line);
      }
      spokenLines_ = lines;
      spokenAtMs_ = moment.NowMs;
    }
  }
  return said;
}
