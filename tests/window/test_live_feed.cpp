// SPDX-License-Identifier: MIT
// Live G: reading a datagram's value, and the one value a pass that reaches the sliders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QPushButton>
#include <QTest>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "WindowFixture.h"
#include "frontpanel/ControlServer.h"
#include "frontpanel/LiveFeed.h"

namespace {

struct DatagramCase {
  std::string Text;
  bool Readable;
  int32_t Y;
  int32_t Z;
};

// The numbers are a profile row's: g as a plain decimal (no exponent), counts whole; values
// beyond the range, which a profile refuses, stop the slider at its end.
TEST(LiveFeed, ReadsOneValueADatagramAsAProfileRowAndClipsAtTheSliderEnds) {
  const DatagramCase cases[] = {
      {"1", true, 2048, 1648},          {"1.000\n", true, 2048, 1648},   {" -2.5 \r\n", true, 2048, 3048},
      {"0.00125", true, 2048, 2047},    {"-0.00125", true, 2048, 2049},  {"5.12", true, 2048, 0},
      {"+.5", true, 2048, 1848},        {"7.5", true, 2048, 0},          {"-99", true, 2048, 4096},
      {"100,4000", true, 100, 4000},    {"-5, 5000", true, 0, 4096},     {"0 , 4096", true, 0, 4096},
      {"-1e3", false, 0, 0},            {"2048.4,1648.6", false, 0, 0},  {"1e2,5", false, 0, 0},
      {"", false, 0, 0},                {"g", false, 0, 0},              {"1.0,", false, 0, 0},
      {"1,2,3", false, 0, 0},           {"nan", false, 0, 0},            {"inf", false, 0, 0},
      {"1e999", false, 0, 0},           {"0x10", false, 0, 0},           {"1 2", false, 0, 0},
      {"1\n2", false, 0, 0},            {"1 # note", false, 0, 0},       {".", false, 0, 0},
      {std::string("1\0", 2), false, 0, 0},  {std::string(65, '1'), false, 0, 0},
  };
  for (const DatagramCase& c : cases) {
    ProfileRow row{};
    double g = 0;
    bool inG = false;
    const bool readable = LiveFeed::ReadValue(c.Text.data(), c.Text.size(), &row, &g, &inG);
    EXPECT_EQ(readable, c.Readable) << "'" << c.Text << "'";
    if (readable && c.Readable) {
      EXPECT_EQ(row.Y, c.Y) << "'" << c.Text << "'";
      EXPECT_EQ(row.Z, c.Z) << "'" << c.Text << "'";
    }
  }
}

// Values arriving within one pass: at most one is applied each pass; a one-datagram peak is
// applied for its pass and the latest value follows in the next.
TEST(LiveFeed, ChoosesOneValueAPassAndKeepsAPeak) {
  const auto z = [](int32_t counts) { return ProfileRow{2048, counts}; };
  struct Pass {
    std::vector<int32_t> Arrived;  // Z counts that came during the pass
    std::vector<int32_t> Applied;  // what the pass applies (empty: nothing)
  };
  const Pass passes[] = {
      {{}, {}},                        // nothing came: the sliders stay
      {{1648}, {1648}},                // one value: applied
      {{1600, 1500, 1400}, {1400}},    // the latest is also the farthest
      {{0, 1390}, {0}},                // a peak of one datagram is seen...
      {{}, {1390}},                    // ...and the latest follows in the next pass
      {{4096, 1000, 1390}, {4096}},    // the farthest from the value applied last, not the latest
      {{1200}, {1200}},                // a newer value replaces the one left over
      {{1200, 1200}, {1200}},
      {{}, {}},
  };
  PassChooser chooser(z(2048));
  int number = 0;
  for (const Pass& pass : passes) {
    ++number;
    for (int32_t counts : pass.Arrived) chooser.Add(z(counts));
    ProfileRow row{};
    const bool taken = chooser.Take(&row);
    ASSERT_EQ(taken, !pass.Applied.empty()) << "pass " << number;
    if (taken) {
      EXPECT_EQ(row.Z, pass.Applied[0]) << "pass " << number;
    }
  }
}

using SocketStatus = WindowTest;

// The status bar tells where the socket listens and how many clients it has, and the live
// feed's state: values, the last one, the datagrams ignored. While off, a value moves the
// sliders at once, as a hand would.
TEST_F(SocketStatus, ShowsTheSocketAndTheLiveFeed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("status.sock")).toStdString();
  ControlServer server;
  LiveFeed feed;
  std::string error;
  ASSERT_TRUE(server.Listen(path, &error)) << error;
  ASSERT_TRUE(feed.Open("udp:127.0.0.1:0", &error)) << error;
  server.Attach(*form);
  feed.Attach(*form);
  const QString status = form->StatusBar1->currentMessage();
  EXPECT_TRUE(status.contains(QStringLiteral("Listening on %1: 0 clients").arg(QString::fromStdString(path))))
      << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("Live G from udp:127.0.0.1:"))) << status.toStdString();

  QUdpSocket sender;
  const quint16 port = static_cast<quint16>(feed.Where().section(':', -1).toUInt());
  sender.writeDatagram(QByteArray("not a value"), QHostAddress::LocalHost, port);
  sender.writeDatagram(QByteArray("2.5\n"), QHostAddress::LocalHost, port);
  QElapsedTimer clock;
  clock.start();
  while (feed.Received() + feed.Ignored() < 2 && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(feed.Ignored(), 1u);
  EXPECT_EQ(feed.Received(), 1u);
  EXPECT_EQ(form->TrackBar2->value(), 1048);  // 2048 - 400 x 2.5
  EXPECT_EQ(form->LabelValue(form->Label3), 1048);
  while (!form->StatusBar1->currentMessage().contains(QStringLiteral("last 2.50 g, 1 ignored")) &&
         clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_TRUE(form->StatusBar1->currentMessage().contains(QStringLiteral("last 2.50 g, 1 ignored")))
      << form->StatusBar1->currentMessage().toStdString();
  feed.Close();
  server.Close();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
  EXPECT_TRUE(form->StatusBar1->currentMessage().isEmpty()) << form->StatusBar1->currentMessage().toStdString();
}

// A feed silent for a second is stale: the status bar says since when and no longer shows a
// rate, the status bar's description tells a screen reader once; a new value makes it live.
// With smoothing, the sliders get the mean of the last values.
TEST_F(SocketStatus, TellsAStaleFeedAndSmooths) {
  LiveFeed feed;
  std::string error;
  ASSERT_TRUE(feed.Open("udp:127.0.0.1:0", &error)) << error;
  feed.SetSmoothing(4);
  feed.Attach(*form);
  QUdpSocket sender;
  const quint16 port = static_cast<quint16>(feed.Where().section(':', -1).toUInt());
  const auto send = [&](const char* value, uint64_t received) {
    sender.writeDatagram(QByteArray(value), QHostAddress::LocalHost, port);
    QElapsedTimer clock;
    clock.start();
    while (feed.Received() < received && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(feed.Received(), received) << value;
  };
  send("1", 1);
  send("1", 2);
  send("1", 3);
  EXPECT_EQ(form->TrackBar2->value(), 1648);
  send("-3", 4);
  EXPECT_EQ(form->TrackBar2->value(), 2048);  // (3 x 1648 + 3248) / 4
  EXPECT_FALSE(feed.Stale());

  QElapsedTimer clock;
  clock.start();
  while (!feed.Stale() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const QString status = form->StatusBar1->currentMessage();
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_TRUE(status.contains(QStringLiteral("Live G stale since ")) && status.contains(QStringLiteral("last -3.00 g")) &&
              !status.contains(QStringLiteral("values/s")))
      << status.toStdString();
  EXPECT_TRUE(form->StatusBar1->accessibleDescription().startsWith(QStringLiteral("Live G stale: no value since ")))
      << form->StatusBar1->accessibleDescription().toStdString();
  send("0", 5);
  EXPECT_FALSE(feed.Stale());
  EXPECT_TRUE(form->StatusBar1->currentMessage().contains(QStringLiteral("Live G from ")))
      << form->StatusBar1->currentMessage().toStdString();
  feed.Close();
}

// Datagrams that come faster than the window reads them and overflow the socket's queue are
// counted from the system's drop counter and shown on the status bar.
TEST_F(SocketStatus, CountsTheDatagramsTheSystemDropped) {
  LiveFeed feed;
  std::string error;
  ASSERT_TRUE(feed.Open("udp:127.0.0.1:0", &error)) << error;
  if (feed.Dropped() < 0) GTEST_SKIP() << "this system does not report dropped datagrams (SO_RXQ_OVFL)";
  feed.Attach(*form);
  QUdpSocket sender;
  const quint16 port = static_cast<quint16>(feed.Where().section(':', -1).toUInt());
  // Nothing is read while they are sent: the queue overflows.
  constexpr uint64_t SENT = 20000;
  for (uint64_t i = 0; i < SENT; ++i) sender.writeDatagram(QByteArray("1.5"), QHostAddress::LocalHost, port);
  // The queued ones are read...
  QElapsedTimer clock;
  clock.start();
  uint64_t seen = 0;
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < 300 && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (feed.Received() != seen) {
      seen = feed.Received();
      quiet.restart();
    }
  }
  // ...and the system tells the count with the next datagram queued after the drops.
  sender.writeDatagram(QByteArray("1.5"), QHostAddress::LocalHost, port);
  clock.restart();
  while (feed.Received() == seen && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_GT(feed.Dropped(), 0);
  EXPECT_EQ(feed.Received() + static_cast<uint64_t>(feed.Dropped()), SENT + 1);
  while (!form->StatusBar1->currentMessage().contains(QStringLiteral("dropped by the system")) && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_TRUE(form->StatusBar1->currentMessage().contains(
      QStringLiteral("%1 dropped by the system").arg(feed.Dropped())))
      << form->StatusBar1->currentMessage().toStdString();
  feed.Close();
}

// While the window is paused, a client's print is answered at once; its wait waits for the
// passes, which come once the window resumes.
TEST_F(SocketStatus, AnswersPrintsWhilePaused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("paused.sock")).toStdString();
  ControlServer server;
  std::string error;
  ASSERT_TRUE(server.Listen(path, &error)) << error;
  server.Attach(*form);
  ShowWindow();
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(client, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const auto readAll = [client] {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
  };
  std::string whilePaused;
  std::string afterwards;
  uint64_t pausedPumps[2] = {0, 0};
  script.Then([&] { return form->Pumps() >= RunPass(5); }, [&] {
    form->TogglePause();
    const std::string steps = "print screen\nwait 1\nprint Panel.Pumps\n";
    ASSERT_EQ(::send(client, steps.data(), steps.size(), MSG_NOSIGNAL), static_cast<ssize_t>(steps.size()));
    QTimer::singleShot(500, form.get(), [&] {
      whilePaused = readAll();
      pausedPumps[0] = form->Pumps();
      form->TogglePause();
      QTimer::singleShot(500, form.get(), [&] {
        afterwards = readAll();
        form->close();
      });
    });
    pausedPumps[1] = form->Pumps();
  });
  script.Start();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ::close(client);
  EXPECT_EQ(pausedPumps[0], pausedPumps[1]) << "no pass ran while paused";
  EXPECT_TRUE(whilePaused.starts_with("CurrentScreen ") && whilePaused.ends_with("\nok\n") &&
              std::count(whilePaused.begin(), whilePaused.end(), '\n') == 2)
      << whilePaused;
  EXPECT_TRUE(afterwards.starts_with("ok\nPanel.Pumps ") && afterwards.ends_with("\nok\n")) << afterwards;
  server.Close();
}

}  // namespace
