// SPDX-License-Identifier: MIT
// The control socket (--listen): other programs drive the running window with the scenario
// language, one step a line, and get one answer line per step. The protocol is described in
// src/scenario/PROTOCOL.md.
//
// Every line from every client goes into one queue, in the order the lines arrive. A step
// is read by the scenario reader and played by the scenario player on the window's real
// controls, through the handlers a click runs: while the instrument runs, in its next pump;
// while it is off, at once. A step that lets passes go by (wait, play, keys) answers once
// they have gone by; the next step starts in the pump after.
#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class QLocalServer;
class QTcpServer;
class TForm1;

class ControlServer final : public QObject {
 public:
  // Limits that keep a misbehaving client from hurting the window.
  static constexpr int MAX_CLIENTS = 64;             // more connections get an error line and are closed
  static constexpr size_t MAX_LINE = 4096;           // a longer line is answered with an error and skipped
  static constexpr int64_t MAX_OUTGOING = 256 * 1024;  // answers not read beyond this drop the client
  static constexpr int MAX_QUEUED = 32;              // lines queued per client before reading pauses

  ControlServer();
  ~ControlServer() override;
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens on where: a Unix socket's path, or tcp:ADDRESS:PORT with a loopback address.
  // A stale socket file (nobody listening) is replaced; a live one is refused. False, with
  // the reason, when it cannot listen.
  bool Listen(const std::string& where, std::string* error);
  // Serves the window from now on.
  void Attach(TForm1& form);
  // Stops listening, drops every client and removes the socket file.
  void Close();

  // Where it listens, as a user would name it (the path, or tcp:127.0.0.1:5555).
  const QString& Where() const { return where_; }
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client;
  struct Queued {
    uint64_t ClientId;
    std::string Line;
    std::string Error;  // set when the line was rejected as it arrived (too long)
  };
  struct Step;

  void Accept(QIODevice* io);
  // Queues the client's complete lines; true when any was queued.
  bool ReadLines(Client& client);
  void Drop(uint64_t clientId);
  Client* Find(uint64_t clientId);
  void Answer(uint64_t clientId, const std::string& text);
  void ScheduleNext();
  void Next();
  // Reads and starts one queued line, or answers it at once.
  void Start(Queued queued);
  // The step is over: its answer goes out, and the next step is due.
  void Finished(Step& step, const std::string& text);
  void OnPump();
  void WatchOff();
  void RetireCurrent();
  void ShowStatus();

  std::unique_ptr<QLocalServer> local_;
  std::unique_ptr<QTcpServer> tcp_;
  QString where_;
  QString socketPath_;
  TForm1* form_ = nullptr;
  std::vector<std::unique_ptr<Client>> clients_;
  uint64_t nextClientId_ = 1;
  std::deque<Queued> queue_;
  std::unique_ptr<Step> current_;
  // Steps done while their play may still be on the stack; dropped once nothing runs them.
  std::vector<std::unique_ptr<Step>> retired_;
  int running_ = 0;  // plays and pump hooks on the stack
  bool nextPosted_ = false;
  QTimer watchOff_;
};
