// SPDX-License-Identifier: MIT
// Live G (--g-from udp:PORT): G values from datagrams, such as a flight simulator sends,
// fed into the sliders through the same change handling as a slider moved by hand.
//
// A datagram holds one value: a G in g ("1.25", as a g profile's rows; the sliders get
// Y 2048 and Z 2048 - 400 x g, clipped at the ends for G beyond -5.12 to +5.12 g), or
// "y,z" in counts (clipped to 0..4096). Spaces and a line end around it are allowed. Any
// other datagram is counted and ignored.
//
// At most one value is applied per pass: of the values that came since the last pass, the
// one farthest from the value applied last (the latest of equals), so a peak that lasted
// one datagram is still seen by the meter. When that was not the latest, the latest is
// applied in the next pass (unless newer values come). While the instrument is off there
// are no passes: each value is applied as it comes.
#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "scenario/Profile.h"

class QUdpSocket;
class TForm1;

// The choice of one value a pass (see above).
class PassChooser {
 public:
  explicit PassChooser(ProfileRow applied) : last_(applied) {}
  // A value came.
  void Add(const ProfileRow& row);
  // The value for this pass: false when none came since the last.
  bool Take(ProfileRow* row);

 private:
  bool pending_ = false;
  ProfileRow latest_{};
  ProfileRow farthest_{};
  ProfileRow last_;  // the value applied last
};

class LiveFeed final : public QObject {
 public:
  LiveFeed();
  ~LiveFeed() override;
  LiveFeed(const LiveFeed&) = delete;
  LiveFeed& operator=(const LiveFeed&) = delete;

  // Binds udp:PORT (on 127.0.0.1) or udp:ADDRESS:PORT. False, with the reason, when it cannot.
  bool Open(const std::string& from, std::string* error);
  void Attach(TForm1& form);
  void Close();

  // Reads one datagram's text; false when it is not a value.
  static bool ReadValue(const char* data, size_t size, ProfileRow* row, double* g, bool* inG);

  // Where it listens, as a user would name it (udp:127.0.0.1:5500).
  const QString& Where() const { return where_; }
  uint64_t Received() const { return received_; }
  uint64_t Ignored() const { return ignored_; }
  uint64_t Applied() const { return applied_; }

 private:
  void Read();
  void OnPump();
  void Apply(const ProfileRow& row);
  void ShowStatus();

  std::unique_ptr<QUdpSocket> socket_;
  QString where_;
  TForm1* form_ = nullptr;
  PassChooser chooser_{{2048, 2048}};
  uint64_t received_ = 0;
  uint64_t ignored_ = 0;
  uint64_t applied_ = 0;
  uint64_t receivedAtTick_ = 0;
  double perSecond_ = 0;
  QString lastText_;
  QTimer status_;
};
