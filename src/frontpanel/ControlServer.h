// SPDX-License-Identifier: MIT
// The control socket (--listen): other programs drive the running window with the scenario
// language, one step a line, and get one answer per step. The protocol is described in
// src/scenario/PROTOCOL.md.
//
// Each client has its own queue of lines, answered in the order it sent them. Steps that
// only read (print, expect) are answered at once, between two passes, for every client,
// also while another client's step waits for passes and while the window is paused. Steps
// that act (sliders, keys, wait, play...) are played one at a time on the window's real
// controls, through the handlers a click runs, the clients taking turns: while the
// instrument runs, in its next pump; while it is off, at once. Such a step answers once its
// passes have gone by.
//
// Sockets are plain non-blocking descriptors watched by the window's event loop, so a
// client that half-closes (shutdown of its sending side, socat, nc -N) still gets every
// answer before the connection closes, and nothing of a client outlives it.
//
// Its code lies in three files: listening (ControlServerListening.cpp), the clients' input
// and output (ControlServerClients.cpp) and the queue of steps (ControlServerSteps.cpp).
#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;
class WindowLink;
struct Scenario;

class ControlServer final : public QObject {
 public:
  // Limits that keep a misbehaving client from hurting the window or the other clients.
  static constexpr int MAX_CLIENTS = 64;             // more connections get an error line and are closed
  static constexpr size_t MAX_LINE = 4096;           // a longer line is answered with an error and skipped
  static constexpr size_t MAX_OUTGOING = 256 * 1024;  // reading from a client pauses while this much waits unread
  static constexpr size_t MAX_QUEUED = 32;           // lines read ahead per client
  static constexpr int DEFAULT_IDLE_SECONDS = 300;   // --listen-idle
  static constexpr int AUTH_SECONDS = 30;            // a TCP client must have authenticated by then
  // Its part of the status bar comes after the window's pause; its steps act after the live
  // G has moved the sliders in a pass.
  static constexpr int STATUS_ORDER = 40;
  static constexpr int PUMP_ORDER = 20;

  ControlServer();
  ~ControlServer() override;
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // A client that sends nothing while nothing is due to it, or that reads none of its
  // answers, for this long is told and closed.
  void SetIdleSeconds(int seconds) { idleSeconds_ = seconds; }
  // The folder whose files steps may read and write (snapshot, expect lcd FILE, play FILE);
  // the current folder unless set. False, with the reason, when it is not a folder.
  bool SetFolder(const std::string& folder, std::string* error);

  // Listens on where: a Unix socket's path (alone or as unix:PATH), or tcp:ADDRESS:PORT with
  // a loopback address.
  // A stale socket file (nobody listening) is replaced; a live one is refused, and so is a
  // folder anybody may write to without the sticky bit. TCP writes a random token to a
  // file for the user alone (TokenPath); clients must send it first. False, with the
  // reason, when it cannot listen.
  bool Listen(const std::string& where, std::string* error);
  // Serves the window from now on.
  void Attach(WindowLink& form);
  // Stops listening, closes every client and removes the socket and token files (when they
  // are still the ones this server made).
  void Close();

  // Where it listens, as a user would name it (the path, or tcp:127.0.0.1:5555).
  const QString& Where() const { return where_; }
  // The TCP token's file; empty for a Unix socket.
  const std::string& TokenPath() const { return tokenPath_; }
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client;
  struct Step;

  // Listen's two kinds of socket, and the TCP token's file for port.
  bool ListenTcp(const std::string& where, std::string* error);
  bool ListenUnix(const std::string& where, std::string* error);
  bool WriteToken(uint16_t port, std::string* error);

  void AcceptAll();
  void OnReadable(uint64_t clientId);
  void OnWritable(uint64_t clientId);
  // Turns the client's read bytes into queued lines, up to MAX_QUEUED.
  void SplitLines(Client& client);
  // Reads from the client while it has room; false when it was dropped.
  bool ReadMore(Client& client);
  void Drop(uint64_t clientId);
  // Sends the rest of the answers and closes the connection (its lines are all answered).
  void Finish(Client& client);
  Client* Find(uint64_t clientId);
  void Answer(uint64_t clientId, const std::string& text);
  bool Flush(Client& client);
  void UpdateNotifiers(Client& client);
  void ScheduleNext();
  void Next();
  // Serves the head line of the client: true when it was answered or started.
  bool ServeHead(Client& client, bool mayAct);
  void FinishStep(Step& step, const std::string& text);
  void OnPump();
  void WatchOff();
  void Housekeeping();
  void RetireCurrent();
  void SweepRetired();
  void ShowStatus();
  // The step's files lie in the folder; otherwise the answer's reason.
  bool FilesAllowed(const Scenario& steps, std::string* why) const;

  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> acceptNote_;
  bool tcp_ = false;
  QString where_;
  std::string socketPath_;
  dev_t socketDev_ = 0;
  ino_t socketIno_ = 0;
  std::string token_;
  std::string tokenPath_;
  dev_t tokenDev_ = 0;
  ino_t tokenIno_ = 0;
  std::string folder_;  // resolved, without a trailing slash (except "/")
  int idleSeconds_ = DEFAULT_IDLE_SECONDS;
  WindowLink* form_ = nullptr;
  int statusPart_ = 0;
  int pumpListener_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;
  // Clients closed while a notifier of theirs may be on the stack; freed once none is.
  std::vector<std::unique_ptr<Client>> closed_;
  int inNotifier_ = 0;
  uint64_t nextClientId_ = 1;
  size_t turn_ = 0;  // the client whose acting step goes first in the next pass
  std::unique_ptr<Step> current_;
  // Steps over while their play may still be on the stack (a "button on" stays there for the
  // whole power-on); each is freed as soon as nothing runs it.
  std::vector<std::unique_ptr<Step>> retired_;
  bool nextPosted_ = false;
  QTimer watchOff_;
  QTimer housekeeping_;
};
