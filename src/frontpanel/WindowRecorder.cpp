// SPDX-License-Identifier: MIT
// Recording the window as a scenario.
#include "frontpanel/WindowRecorder.h"

#include <array>
#include <ctime>

#include "frontpanel/Pcmain.h"
#include "frontpanel/WindowView.h"
#include "lcd/LcdGeometry.h"
#include "Version.h"

bool WindowRecorder::Open(const std::string& path, std::string* error) {
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  const std::string first = std::string("Recorded with tq4sim ") + TQ4_VERSION + " on " + when +
                            "; replay it headless with: tq4-scenario " + path;
  return session_.Open(path, first, error);
}

void WindowRecorder::Attach(TForm1& form) {
  form_ = &form;
  form.SetRecorder(&session_);
  form.SetStatus(TForm1::StatusPart::Recording,
                 QStringLiteral("Recording to %1").arg(QString::fromStdString(session_.Path())));
  form.SetCloseHook([this] { Finish(); });
}

void WindowRecorder::Finish() {
  if (form_ == nullptr || !session_.IsOpen()) return;
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame{};
  form_->ShownFrame(frame.data());
  session_.Finish({form_->InPump(), form_->Pumps()}, WindowView(*form_, 0), frame.data());
  form_->SetRecorder(nullptr);
  form_->SetStatus(TForm1::StatusPart::Recording, QString());
}
