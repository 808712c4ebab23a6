// SPDX-License-Identifier: MIT
// Recording the window as a scenario.
#include "frontpanel/WindowRecorder.h"

#include <QCoreApplication>
#include <array>
#include <ctime>
#include <memory>
#include <ostream>

#include "lcd/LcdGeometry.h"
#include "Version.h"

bool WindowRecorder::Open(const std::string& path, std::string* error) {
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // When gmtime_r fails, the time is left out of the first line rather than stopping the
  // recording.
  if (gmtime_r(&now, &utc) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  const std::string first = std::string("Recorded with tq4sim ") + TQ4_VERSION + " on " + when +
                            "; replay it headless with: tq4-scenario " + path;
  return session_.Open(path, first, error);
}

// Call after Open, since it shows session_.Path(); err is captured by reference for later
// failures, so it must outlive the session.
void WindowRecorder::Attach(WindowLink& form, std::ostream& err) {
  form_ = &form;
  status_ = form.AddStatusPart(STATUS_ORDER);
  form.SetRecorder(&session_);
  form.SetStatus(status_,
                 QCoreApplication::translate("WindowRecorder", "Recording to %1").arg(QString::fromStdString(session_.Path())));
  // The window's closing writes the final state before the instrument is told to stop.
  form.OnClosing([this] { Finish(); });
  session_.OnFailure([this, &err](const std::string& reason) {
    err << "tq4sim: the recording stopped: " << reason << "\n";
    err.flush();
    if (form_ != nullptr) {
      form_->SetStatus(status_,
                       QCoreApplication::translate("WindowRecorder", "RECORDING STOPPED: %1").arg(QString::fromStdString(reason)));
    }
  });
}

void WindowRecorder::Finish(bool quietly) {
  // Without Attach, or once the session is closed, nothing is written, so the closing and exit
  // paths can both call it.
  if (form_ == nullptr || !session_.IsOpen()) return;
  std::array<uint8_t, FRAME_BUFFER_SIZE> frame{};
  form_->ShownFrame(frame.data());
  // Panel.Pumps in the expectations counts from the window's opening.
  const std::unique_ptr<WindowScenarioHost> host = form_->MakeHost(WindowLink::PassesFrom::Opening);
  session_.Finish({form_->InPump(), form_->Pumps()}, host->View(), frame.data());
  if (quietly) return;
  // Steps done after this no longer reach the finished session.
  form_->SetRecorder(nullptr);
  // A failure stays shown until the window closes.
  if (!session_.Failed()) form_->SetStatus(status_, QString());
}
