// SPDX-License-Identifier: MIT
// Live G from datagrams.
#include "frontpanel/LiveFeed.h"

#include <QHostAddress>
#include <QSlider>
#include <QUdpSocket>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "frontpanel/Pcmain.h"

namespace {

constexpr size_t MAX_DATAGRAM = 64;

std::string Trimmed(const char* data, size_t size) {
  size_t start = 0;
  while (start < size && std::isspace(static_cast<unsigned char>(data[start]))) ++start;
  while (size > start && std::isspace(static_cast<unsigned char>(data[size - 1]))) --size;
  return std::string(data + start, size - start);
}

// A decimal number, all of text: optional sign, digits, optional fraction, optional exponent.
bool ReadNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return false;
    }
  }
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value);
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
  status_.setInterval(1000);
  connect(&status_, &QTimer::timeout, this, [this] {
    perSecond_ = static_cast<double>(received_ - receivedAtTick_);
    receivedAtTick_ = received_;
    ShowStatus();
  });
}

LiveFeed::~LiveFeed() { Close(); }

bool LiveFeed::ReadValue(const char* data, size_t size, ProfileRow* row, double* g, bool* inG) {
  if (size > MAX_DATAGRAM) return false;
  const std::string text = Trimmed(data, size);
  const size_t comma = text.find(',');
  if (comma == std::string::npos) {
    if (!ReadNumber(text, g)) return false;
    *inG = true;
    *row = CountsForG(*g);
    return true;
  }
  double counts[2] = {0, 0};
  if (!ReadNumber(Trimmed(text.data(), comma), &counts[0]) ||
      !ReadNumber(Trimmed(text.data() + comma + 1, text.size() - comma - 1), &counts[1])) {
    return false;
  }
  *inG = false;
  row->Y = static_cast<int32_t>(std::lround(std::clamp(counts[0], 0.0, 4096.0)));
  row->Z = static_cast<int32_t>(std::lround(std::clamp(counts[1], 0.0, 4096.0)));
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
  socket_ = std::make_unique<QUdpSocket>();
  if (!socket_->bind(address, static_cast<quint16>(std::stoi(portText)))) {
    *error = "--g-from " + from + ": " + socket_->errorString().toStdString();
    socket_.reset();
    return false;
  }
  const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol
                            ? QStringLiteral("[%1]").arg(address.toString())
                            : address.toString();
  where_ = QStringLiteral("udp:%1:%2").arg(shown).arg(socket_->localPort());
  return true;
}

void LiveFeed::Attach(TForm1& form) {
  form_ = &form;
  chooser_ = PassChooser({form.TrackBar1->value(), form.TrackBar2->value()});
  connect(socket_.get(), &QUdpSocket::readyRead, this, &LiveFeed::Read);
  form.SetFeedHook([this] { OnPump(); });
  status_.start();
  ShowStatus();
}

void LiveFeed::Close() {
  status_.stop();
  if (form_ != nullptr) {
    form_->SetFeedHook(nullptr);
    form_->SetStatus(TForm1::StatusPart::LiveG, QString());
    form_ = nullptr;
  }
  socket_.reset();
}

void LiveFeed::Read() {
  char data[MAX_DATAGRAM + 1];
  while (socket_ != nullptr && socket_->hasPendingDatagrams()) {
    // A datagram larger than the buffer is cut, and then too long to be a value.
    const qint64 size = socket_->readDatagram(data, sizeof data);
    if (size < 0) break;
    ProfileRow row{};
    double g = 0;
    bool inG = false;
    if (!ReadValue(data, static_cast<size_t>(size), &row, &g, &inG)) {
      ++ignored_;
      continue;
    }
    ++received_;
    lastText_ = inG ? QStringLiteral("%1 g%2").arg(g, 0, 'f', 2).arg(std::fabs(g) > 5.12 ? " (clipped)" : "")
                    : QStringLiteral("%1,%2 counts").arg(row.Y).arg(row.Z);
    if (form_ == nullptr) continue;
    chooser_.Add(row);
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
  form_->TrackBar1->setValue(row.Y);
  form_->TrackBar2->setValue(row.Z);
}

void LiveFeed::ShowStatus() {
  if (form_ == nullptr) return;
  QString text = QStringLiteral("Live G from %1: %2 values/s").arg(where_).arg(perSecond_, 0, 'f', 0);
  if (!lastText_.isEmpty()) text += QStringLiteral(", last %1").arg(lastText_);
  text += QStringLiteral(", %1 ignored").arg(ignored_);
  form_->SetStatus(TForm1::StatusPart::LiveG, text);
}
