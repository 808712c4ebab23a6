// SPDX-License-Identifier: MIT
// The status bar never cuts what matters: with recording, listening and a live feed at once
// the parts shorten where little is lost (a long path in its middle, then the words at the
// start of the longest part), and the numbers stay seen: the TCP port, the feed's rate, last
// value and ignored count, the file's name. The whole message stays the bar's and its tooltip.
#include <QFontMetrics>
#include <QStatusBar>
#include <cctype>
#include <string>

#include "WindowFixture.h"
#include "frontpanel/ControlServer.h"
#include "frontpanel/LiveFeed.h"
#include "frontpanel/StatusLine.h"
#include "frontpanel/WindowRecorder.h"

namespace {

struct StatusCase {
  const char* Name;
  const char* Recording;
  const char* Listening;
  const char* LiveG;
  const char* MustShow[5];  // texts that must stay seen
};

const StatusCase CASES[] = {
    {"short: shown whole", "Recording to s.scn", nullptr, nullptr, {"Recording to s.scn"}},
    {"a long path, a TCP port and a live feed",
     "Recording to /home/tester/flight-tests/2026-12-13/aerobatic-sequence-with-negative-pulls/session-0001.scn",
     "Listening on tcp:127.0.0.1:46213: 1 client",
     "Live G from udp:127.0.0.1:46000: 60 values/s, last +1.02 g, 3 ignored",
     {"46213: 1 client", "60 values/s, last +1.02 g, 3 ignored", "0001.scn", "Recording to /"}},
    {"a long socket path and a long recording path",
     "Recording to /var/tmp/a/very/long/folder/name/that/goes/on/and/on/recording.scn",
     "Listening on /run/user/1000/tq4/control-socket-of-the-test-bench: 2 clients",
     "Live G from udp:192.168.100.200:46000: 120 values/s, last -4.96 g, 12345 ignored",
     {"2 clients", "120 values/s, last -4.96 g, 12345 ignored", "recording.scn"}},
    {"no path at all",
     "Paused at pass 123456 (Pause resumes, F10 steps one pass)",
     "Listening on tcp:127.0.0.1:40001: 64 clients",
     "Live G from udp:127.0.0.1:40002: 1000 values/s, last -5.12 g, 999999 ignored",
     {"40001: 64 clients", "999999 ignored", "123456"}},
};

class StatusLineTest : public WindowTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLineTest, FitsItsLineAndKeepsTheNumbers) {
  const StatusCase& c = GetParam();
  ShowWindow();
  auto* bar = static_cast<StatusLine*>(form->StatusBar1);
  // Taken in the opposite order to the bar's, as the jobs would if started so: each part
  // still shows at its own place.
  const TForm1::StatusPart liveG = form->AddStatusPart(LiveFeed::STATUS_ORDER);
  const TForm1::StatusPart listening = form->AddStatusPart(ControlServer::STATUS_ORDER);
  const TForm1::StatusPart recording = form->AddStatusPart(WindowRecorder::STATUS_ORDER);
  if (c.LiveG != nullptr) form->SetStatus(liveG, QString::fromLatin1(c.LiveG));
  if (c.Listening != nullptr) form->SetStatus(listening, QString::fromLatin1(c.Listening));
  form->SetStatus(recording, QString::fromLatin1(c.Recording));
  const QString whole = bar->currentMessage();
  const QString shown = bar->Shown();
  SCOPED_TRACE(shown.toStdString());
  EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->width() - 12);
  for (const char* must : c.MustShow) {
    if (must == nullptr) continue;
    EXPECT_TRUE(shown.contains(QString::fromLatin1(must))) << must << " in: " << shown.toStdString();
  }
  EXPECT_TRUE(whole.startsWith(QString::fromLatin1(c.Recording)));
  if (c.LiveG != nullptr) {
    EXPECT_TRUE(whole.endsWith(QString::fromLatin1(c.LiveG))) << whole.toStdString();
  }
  EXPECT_EQ(bar->toolTip(), shown == whole ? QString() : whole);
  bar->grab();  // paints without fault
}

std::string CaseName(const ::testing::TestParamInfo<StatusCase>& row) {
  std::string name;
  for (const char* p = row.param.Name; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(WithEveryPart, StatusLineTest, ::testing::ValuesIn(CASES), CaseName);

}  // namespace
