// SPDX-License-Identifier: MIT
// Live G from datagrams.
#include "frontpanel/LiveFeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QSlider>
#include <QSocketNotifier>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "frontpanel/SocketAddress.h"

namespace {

constexpr size_t MAX_DATAGRAM = 64;
constexpr auto STALE_AFTER = std::chrono::seconds(1);

std::string Trimmed(const char* data, size_t size) {
  size_t start = 0;
  while (start < size && std::isspace(static_cast<unsigned char>(data[start]))) ++start;
  while (size > start && std::isspace(static_cast<unsigned char>(data[size - 1]))) --size;
  return std::string(data + start, size - start);
}

int64_t Distance(const ProfileRow& a, const ProfileRow& b) {
  return std::abs(static_cast<int64_t>(a.Y) - b.Y) + std::abs(static_cast<int64_t>(a.Z) - b.Z);
}

}  // namespace

void PassChooser::Add(const ProfileRow& row) {
  if (!pending_ || Distance(row, last_) >= Distance(farthest_, last_)) farthest_ = row;
  latest_ = row;
  pending_ = true;
}

bool PassChooser::Take(ProfileRow* row) {
  if (!pending_) return false;
  *row = farthest_;
  last_ = farthest_;
  // The latest, when it was not the one taken, is the next pass's value.
  pending_ = farthest_.Y != latest_.Y || farthest_.Z != latest_.Z;
  farthest_ = latest_;
  return true;
}

LiveFeed::LiveFeed() {
  // Four ticks a second: the rate once a second, staleness within a quarter second.
  status_.setInterval(250);
  connect(&status_, &QTimer::timeout, this, [this] {
    CheckStale();
    if (++ticks_ % 4 != 0) return;
    perSecond_ = static_cast<double>(received_ - receivedAtTick_);
    receivedAtTick_ = received_;
    ShowStatus();
  });
}

LiveFeed::~LiveFeed() { Close(); }

bool LiveFeed::ReadValue(const char* data, size_t size, ProfileRow* row, double* g, bool* inG) {
  if (size > MAX_DATAGRAM) return false;
  const std::string text = Trimmed(data, size);
  // One value: no line of its own inside, no comment, nothing the profile reader would skip.
  if (text.empty() || text.find_first_of(std::string("#\n\r\0", 4)) != std::string::npos) return false;
  *inG = text.find(',') == std::string::npos;
  // Read as the one row of a profile, so the feed and the profiles take the same numbers; a
  // live stream stops the slider at its end where a profile without 'clip' refuses the row.
  std::istringstream in((*inG ? "g\n" : "y,z\n") + text + "\n");
  ProfileOptions options;
  options.Clip = true;
  ProfileReader reader(in, options);
  if (!reader.Next(row)) return false;
  if (*inG) {
    *g = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(*g)) return false;
  }
  return true;
}

bool LiveFeed::Open(const std::string& from, std::string* error) {
  const std::string usage = "--g-from " + from + ": give udp:PORT or udp:ADDRESS:PORT, such as udp:5500";
  if (from.rfind("udp:", 0) != 0) {
    *error = usage;
    return false;
  }
  const std::string rest = from.substr(4);
  const size_t colon = rest.rfind(':');
  const std::string portText = colon == std::string::npos ? rest : rest.substr(colon + 1);
  std::string host = colon == std::string::npos ? "127.0.0.1" : rest.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (portText.empty() || portText.size() > 5 ||
      !std::all_of(portText.begin(), portText.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
      std::stoi(portText) > 65535) {
    *error = usage;
    return false;
  }
  QHostAddress address;
  if (host == "localhost") {
    address = QHostAddress(QHostAddress::LocalHost);
  } else if (!address.setAddress(QString::fromStdString(host))) {
    *error = "--g-from " + from + ": '" + host + "' is not an IP address";
    return false;
  }
  const uint16_t port = static_cast<uint16_t>(std::stoi(portText));
  const bool six = address.protocol() == QAbstractSocket::IPv6Protocol;
  sockaddr_storage storage;
  socklen_t length = ToSocketAddress(address, port, &storage);
  fd_ = ::socket(six ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
    *error = "--g-from " + from + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  // The system counts the datagrams it drops for a full queue, where it can tell.
  const int on = 1;
  if (::setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0) dropped_ = 0;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length);
  const uint16_t bound = ntohs(six ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  const QString shown = six ? QStringLiteral("[%1]").arg(address.toString()) : address.toString();
  where_ = QStringLiteral("udp:%1:%2").arg(shown).arg(bound);
  if (!address.isLoopback()) {
    std::fprintf(stderr,
                 "tq4sim: warning: --g-from %s listens beyond this computer: any host that reaches the port "
                 "moves the sliders (udp:PORT listens on 127.0.0.1 only)\n",
                 where_.toLocal8Bit().constData());
  }
  return true;
}

void LiveFeed::Attach(WindowLink& form) {
  form_ = &form;
  statusPart_ = form.AddStatusPart(STATUS_ORDER);
  chooser_ = PassChooser({form.SliderY()->value(), form.SliderZ()->value()});
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &LiveFeed::Read);
  pumpListener_ = form.AddPumpListener(PUMP_ORDER, [this] { OnPump(); });
  status_.start();
  ShowStatus();
}

void LiveFeed::Close() {
  status_.stop();
  if (form_ != nullptr) {
    form_->RemovePumpListener(pumpListener_);
    form_->SetStatus(statusPart_, QString());
    form_ = nullptr;
  }
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ProfileRow LiveFeed::Smoothed(const ProfileRow& row) {
  if (smoothing_ <= 1) return row;
  if (recent_.size() < static_cast<size_t>(smoothing_)) {
    recent_.push_back(row);
  } else {
    recent_[recentNext_] = row;
    recentNext_ = (recentNext_ + 1) % recent_.size();
  }
  int64_t y = 0;
  int64_t z = 0;
  for (const ProfileRow& each : recent_) {
    y += each.Y;
    z += each.Z;
  }
  const auto mean = [this](int64_t sum) {
    return static_cast<int32_t>(std::lround(static_cast<double>(sum) / static_cast<double>(recent_.size())));
  };
  return {mean(y), mean(z)};
}

void LiveFeed::Read() {
  char data[MAX_DATAGRAM + 1];
  char control[CMSG_SPACE(sizeof(uint32_t))];
  while (fd_ >= 0) {
    iovec piece{data, sizeof data};
    msghdr message{};
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // A datagram larger than the buffer is cut, and then too long to be a value.
    const ssize_t size = ::recvmsg(fd_, &message, MSG_DONTWAIT);
    if (size < 0) break;
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part)) {
      if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SO_RXQ_OVFL) {
        uint32_t total = 0;
        std::memcpy(&total, CMSG_DATA(part), sizeof total);
        dropped_ = total;
      }
    }
    ProfileRow row{};
    double g = 0;
    bool inG = false;
    if (!ReadValue(data, static_cast<size_t>(size), &row, &g, &inG)) {
      ++ignored_;
      continue;
    }
    ++received_;
    lastValue_ = std::chrono::steady_clock::now();
    hasLast_ = true;
    lastInG_ = inG;
    lastG_ = g;
    lastRow_ = row;
    if (stale_) CheckStale();
    if (form_ == nullptr) continue;
    chooser_.Add(Smoothed(row));
    // No passes while off: each value at once, as a slider moved by hand.
    if (form_->OnDepth() == 0 && chooser_.Take(&row)) Apply(row);
  }
}

void LiveFeed::OnPump() {
  ProfileRow row{};
  if (chooser_.Take(&row)) Apply(row);
}

void LiveFeed::Apply(const ProfileRow& row) {
  ++applied_;
  // setValue emits the change as a drag does, and the window's change handling runs.
  form_->SliderY()->setValue(row.Y);
  form_->SliderZ()->setValue(row.Z);
}

// A feed silent for a second is stale; told once when it goes stale and once when values
// come again, on the status bar and, as its description, to a screen reader.
void LiveFeed::CheckStale() {
  if (received_ == 0) return;
  const bool stale = std::chrono::steady_clock::now() - lastValue_ >= STALE_AFTER;
  if (stale == stale_) return;
  stale_ = stale;
  if (stale_) {
    const auto silent = std::chrono::steady_clock::now() - lastValue_;
    lastValueClock_ = QDateTime::currentDateTime()
                          .addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(silent).count())
                          .toString(QStringLiteral("HH:mm:ss"));
  }
  ShowStatus();
  if (form_ == nullptr) return;
  form_->DescribeStatus(
      stale_ ? QCoreApplication::translate("LiveFeed", "Live G stale: no value since %1; the sliders hold the last value, %2")
                   .arg(lastValueClock_, LastText())
             : QCoreApplication::translate("LiveFeed", "Live G values are coming again"));
}

QString LiveFeed::LastText() const {
  if (!hasLast_) return {};
  // The translation may format the value in its locale's way (%L1).
  return lastInG_ ? QCoreApplication::translate("LiveFeed", "%1 g%2")
                        .arg(lastG_, 0, 'f', 2)
                        .arg(std::fabs(lastG_) > 5.12 ? QCoreApplication::translate("LiveFeed", " (clipped)") : QString())
                  : QCoreApplication::translate("LiveFeed", "%1,%2 counts").arg(lastRow_.Y).arg(lastRow_.Z);
}

namespace {

// Counts in the status text go to the catalogue as %n, so that a translation agrees with
// them. %n takes an int: a larger count (never seen in practice) is given as the largest
// int, which takes the plural form, and written whole afterwards.
int AsN(uint64_t count) { return static_cast<int>(std::min<uint64_t>(count, std::numeric_limits<int>::max())); }

QString Whole(QString text, uint64_t count) {
  if (count > static_cast<uint64_t>(AsN(count))) text.replace(QString::number(AsN(count)), QString::number(count));
  return text;
}

}  // namespace

void LiveFeed::ShowStatus() {
  if (form_ == nullptr) return;
  QString text;
  if (stale_) {
    text = QCoreApplication::translate("LiveFeed", "Live G stale since %1 (%2): last %3")
               .arg(lastValueClock_, where_, LastText());
  } else {
    text = QCoreApplication::translate("LiveFeed", "Live G from %1: %2 values/s").arg(where_).arg(perSecond_, 0, 'f', 0);
    if (hasLast_) text += QCoreApplication::translate("LiveFeed", ", last %1").arg(LastText());
  }
  text += Whole(QCoreApplication::translate("LiveFeed", ", %n ignored", nullptr, AsN(ignored_)), ignored_);
  if (dropped_ > 0) {
    const auto dropped = static_cast<uint64_t>(dropped_);
    text += Whole(QCoreApplication::translate("LiveFeed", ", %n dropped by the system", nullptr, AsN(dropped)), dropped);
  }
  form_->SetStatus(statusPart_, text);
}
