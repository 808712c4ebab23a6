// SPDX-License-Identifier: MIT
// Live G (--g-from udp:PORT): G values from datagrams, such as a flight simulator sends,
// fed into the sliders through the same change handling as a slider moved by hand.
//
// A datagram holds one value, written as a row of a G profile is (the profile reader reads
// it): a G in g ("1.25": a sign, digits, a fraction; the sliders get Y 2048 and
// Z 2048 - 400 x g), or "y,z" in whole counts. Where a profile refuses a value beyond its
// range, the feed clips it (G beyond -5.12 to +5.12 g, counts beyond 0..4096), so the
// slider stops at its end as a dragged one does. Spaces and a line end around it are
// allowed. Any other datagram is counted and ignored.
//
// With smoothing (--g-smooth N) each value is the mean of the last N values received.
//
// A feed that has sent nothing for a second is stale: the status bar says since when, and
// a screen reader is told once.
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
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontpanel/WindowLink.h"
#include "scenario/Profile.h"

class QSocketNotifier;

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

  static constexpr int MAX_SMOOTHING = 600;
  // Its part of the status bar, the last; its value goes into the sliders after the play's
  // own step and before the control socket's.
  static constexpr int STATUS_ORDER = 50;
  static constexpr int PUMP_ORDER = 10;

  // Binds udp:PORT (on 127.0.0.1) or udp:ADDRESS:PORT. False, with the reason, when it
  // cannot. An address other than a loopback one is warned about on standard error.
  bool Open(const std::string& from, std::string* error);
  // Each value applied is the mean of the last count values (1: none); 1 to MAX_SMOOTHING.
  void SetSmoothing(int count) { smoothing_ = count; }
  void Attach(WindowLink& form);
  void Close();

  // Reads one datagram's text; false when it is not a value.
  static bool ReadValue(const char* data, size_t size, ProfileRow* row, double* g, bool* inG);

  // Where it listens, as a user would name it (udp:127.0.0.1:5500).
  const QString& Where() const { return where_; }
  uint64_t Received() const { return received_; }
  uint64_t Ignored() const { return ignored_; }
  uint64_t Applied() const { return applied_; }
  // Datagrams the system dropped before they were read (its queue was full), where it
  // tells; -1 where it does not.
  int64_t Dropped() const { return dropped_; }
  bool Stale() const { return stale_; }

 private:
  void Read();
  void OnPump();
  void Apply(const ProfileRow& row);
  void ShowStatus();
  void CheckStale();
  ProfileRow Smoothed(const ProfileRow& row);
  // The last value as the status bar shows it; empty before any.
  QString LastText() const;

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  QString where_;
  WindowLink* form_ = nullptr;
  WindowLink::StatusPart statusPart_ = 0;
  int pumpListener_ = 0;
  PassChooser chooser_{{2048, 2048}};
  uint64_t received_ = 0;
  uint64_t ignored_ = 0;
  uint64_t applied_ = 0;
  uint64_t receivedAtTick_ = 0;
  uint64_t ticks_ = 0;
  double perSecond_ = 0;
  int64_t dropped_ = -1;
  // The last value as it came, worded only when the status bar is refreshed.
  bool hasLast_ = false;
  bool lastInG_ = false;
  double lastG_ = 0;
  ProfileRow lastRow_{};
  QTimer status_;
  // Staleness: when the last value came (steady clock and wall clock for the status bar).
  std::chrono::steady_clock::time_point lastValue_;
  QString lastValueClock_;
  bool stale_ = false;
  int smoothing_ = 1;
  std::vector<ProfileRow> recent_;  // the last values, for smoothing
  size_t recentNext_ = 0;
};
