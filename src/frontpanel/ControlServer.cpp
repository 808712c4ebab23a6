// SPDX-License-Identifier: MIT
// The control socket: lines in, one scenario step each, answers out.
#include "frontpanel/ControlServer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "frontpanel/Pcmain.h"
#include "frontpanel/WindowHost.h"
#include "scenario/Scenario.h"

namespace {

// The window as the host of one step from the socket: the window's controls, with the
// player's pump ear on the window's control hook (so a play in the window goes on beside
// it) and no pause between steps while off.
class ControlHost final : public WindowHost {
 public:
  // Panel.Pumps counts the window's passes since it opened, so a client can time steps.
  explicit ControlHost(TForm1& form) : WindowHost(form, 0) {}
  void OnEveryPump(std::function<void()> pumped) override { Pump = std::move(pumped); }
  // Only recordings ("record" steps, which the socket refuses) watch the frames.
  void OnEveryPresent(std::function<void(const uint8_t*)>) override {}
  void BetweenOffSteps() override {}

  std::function<void()> Pump;
};

// Every step of a line is read under this name; its answers drop the "step:1: " in front.
const std::string STEP_NAME = "step";

std::string WithoutName(const std::string& text) {
  const std::string lined = STEP_NAME + ":1: ";
  if (text.compare(0, lined.size(), lined) == 0) return text.substr(lined.size());
  const std::string named = STEP_NAME + ": ";
  if (text.compare(0, named.size(), named) == 0) return text.substr(named.size());
  return text;
}

// True for a byte that has no place in a line of text (the tab and UTF-8 bytes do).
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

bool ParsePort(const std::string& text, uint16_t* port) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), digit)) return false;
  const int value = std::stoi(text);
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

struct ControlServer::Client {
  uint64_t Id = 0;
  QIODevice* Io = nullptr;
  std::string Partial;     // the line being read
  bool Skipping = false;   // the rest of an over-long line is being skipped
  int Queued = 0;          // lines in the queue, not yet answered
};

struct ControlServer::Step {
  uint64_t ClientId = 0;
  Scenario Steps;
  std::unique_ptr<ControlHost> Host;
  PlayOptions Options;
  std::ostringstream Out;
  std::unique_ptr<ScenarioPlayback> Playback;
  bool Done = false;
};

ControlServer::ControlServer() {
  watchOff_.setInterval(50);
  connect(&watchOff_, &QTimer::timeout, this, &ControlServer::WatchOff);
}

ControlServer::~ControlServer() { Close(); }

bool ControlServer::Listen(const std::string& where, std::string* error) {
  if (where.rfind("tcp:", 0) == 0) {
    const std::string rest = where.substr(4);
    const size_t colon = rest.rfind(':');
    uint16_t port = 0;
    if (colon == std::string::npos || !ParsePort(rest.substr(colon + 1), &port)) {
      *error = "--listen " + where + ": give tcp:ADDRESS:PORT, such as tcp:127.0.0.1:5555";
      return false;
    }
    std::string host = rest.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    QHostAddress address;
    if (host == "localhost") {
      address = QHostAddress(QHostAddress::LocalHost);
    } else if (!address.setAddress(QString::fromStdString(host))) {
      *error = "--listen " + where + ": '" + host + "' is not an IP address";
      return false;
    }
    if (!address.isLoopback()) {
      *error = "--listen " + where + ": only a loopback address (127.0.0.1, ::1) is allowed; the control "
               "socket drives the window, so it is never opened to the network";
      return false;
    }
    tcp_ = std::make_unique<QTcpServer>();
    tcp_->setMaxPendingConnections(MAX_CLIENTS);
    if (!tcp_->listen(address, port)) {
      *error = "--listen " + where + ": " + tcp_->errorString().toStdString();
      tcp_.reset();
      return false;
    }
    const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(address.toString())
                              : address.toString();
    where_ = QStringLiteral("tcp:%1:%2").arg(shown).arg(tcp_->serverPort());
    connect(tcp_.get(), &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = tcp_->nextPendingConnection()) Accept(socket);
    });
    return true;
  }

  if (where.empty()) {
    *error = "--listen takes a socket path or tcp:ADDRESS:PORT";
    return false;
  }
  const std::string path = QFileInfo(QString::fromStdString(where)).absoluteFilePath().toStdString();
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    *error = "--listen " + where + ": the socket's path is longer than " + std::to_string(sizeof address.sun_path - 1) +
             " bytes";
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      *error = "--listen " + where + ": the file exists and is not a socket; give another path";
      return false;
    }
    // A socket file: in use while someone accepts on it, stale when its program has ended.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int connected =
        probe < 0 ? -1 : ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int why = errno;
    if (probe >= 0) ::close(probe);
    if (connected == 0) {
      *error = "--listen " + where + ": another program is listening on this socket (a simulator still running?)";
      return false;
    }
    if (why != ECONNREFUSED) {
      *error = "--listen " + where + ": the socket cannot be checked: " + std::strerror(why);
      return false;
    }
    if (::unlink(path.c_str()) != 0) {
      *error = "--listen " + where + ": the stale socket cannot be removed: " + std::strerror(errno);
      return false;
    }
  }
  local_ = std::make_unique<QLocalServer>();
  local_->setMaxPendingConnections(MAX_CLIENTS);
  local_->setListenBacklogSize(256);
  // The socket file is created for the user alone.
  const mode_t before = ::umask(0177);
  const bool listening = local_->listen(QString::fromStdString(path));
  ::umask(before);
  if (!listening) {
    *error = "--listen " + where + ": " + local_->errorString().toStdString();
    local_.reset();
    return false;
  }
  ::chmod(path.c_str(), 0600);
  socketPath_ = QString::fromStdString(path);
  where_ = socketPath_;
  connect(local_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = local_->nextPendingConnection()) Accept(socket);
  });
  return true;
}

void ControlServer::Attach(TForm1& form) {
  form_ = &form;
  form.SetControlHook([this] { OnPump(); });
  ShowStatus();
}

void ControlServer::Close() {
  queue_.clear();
  watchOff_.stop();
  if (current_ != nullptr) retired_.push_back(std::move(current_));
  if (running_ == 0) retired_.clear();
  for (auto& client : clients_) {
    client->Io->disconnect(this);
    client->Io->close();
    client->Io->deleteLater();
  }
  clients_.clear();
  if (form_ != nullptr) {
    form_->SetControlHook(nullptr);
    form_->SetStatus(TForm1::StatusPart::Listening, QString());
    form_ = nullptr;
  }
  if (local_ != nullptr) {
    local_->close();
    local_.reset();
    // Qt removes the file it listened on; a file left behind would look like a live socket.
    if (!socketPath_.isEmpty()) ::unlink(socketPath_.toLocal8Bit().constData());
    socketPath_.clear();
  }
  tcp_.reset();
}

void ControlServer::Accept(QIODevice* io) {
  if (form_ == nullptr || static_cast<int>(clients_.size()) >= MAX_CLIENTS) {
    io->write(form_ == nullptr ? QByteArray("error: the window is not open\n")
                               : "error: too many clients (at most " + QByteArray::number(MAX_CLIENTS) + " at once)\n");
    if (auto* local = qobject_cast<QLocalSocket*>(io)) {
      connect(local, &QLocalSocket::disconnected, local, &QObject::deleteLater);
      local->disconnectFromServer();
    } else if (auto* tcp = qobject_cast<QAbstractSocket*>(io)) {
      connect(tcp, &QAbstractSocket::disconnected, tcp, &QObject::deleteLater);
      tcp->disconnectFromHost();
    }
    return;
  }
  auto client = std::make_unique<Client>();
  client->Id = nextClientId_++;
  client->Io = io;
  const uint64_t id = client->Id;
  // Qt reads no more than this ahead of the lines taken: a client that floods is held back
  // by its own socket, not by the window's memory.
  if (auto* local = qobject_cast<QLocalSocket*>(io)) {
    local->setReadBufferSize(16 * 1024);
    connect(local, &QLocalSocket::disconnected, this, [this, id] { Drop(id); }, Qt::QueuedConnection);
  } else if (auto* tcp = qobject_cast<QAbstractSocket*>(io)) {
    tcp->setReadBufferSize(16 * 1024);
    connect(tcp, &QAbstractSocket::disconnected, this, [this, id] { Drop(id); }, Qt::QueuedConnection);
  }
  connect(io, &QIODevice::readyRead, this, [this, id] {
    Client* found = Find(id);
    if (found == nullptr || !ReadLines(*found)) return;
    // While the instrument runs, a step only starts listening to the pumps: started here, it
    // acts at the end of this very pump. While off it may run the instrument's loops (ON),
    // which start from a posted call.
    if (form_ != nullptr && form_->OnDepth() > 0) {
      Next();
    } else {
      ScheduleNext();
    }
  });
  clients_.push_back(std::move(client));
  ShowStatus();
  if (io->bytesAvailable() > 0 && ReadLines(*clients_.back())) ScheduleNext();
}

ControlServer::Client* ControlServer::Find(uint64_t clientId) {
  for (auto& client : clients_) {
    if (client->Id == clientId) return client.get();
  }
  return nullptr;
}

bool ControlServer::ReadLines(Client& client) {
  bool queued = false;
  char piece[MAX_LINE + 2];
  while (client.Queued < MAX_QUEUED && client.Io->bytesAvailable() > 0) {
    const qint64 got = client.Io->readLine(piece, sizeof piece);
    if (got <= 0) break;
    const bool ended = piece[got - 1] == '\n';
    if (client.Skipping) {
      if (ended) client.Skipping = false;
      continue;
    }
    client.Partial.append(piece, static_cast<size_t>(got) - (ended ? 1 : 0));
    if (client.Partial.size() > MAX_LINE) {
      // Answered in its turn; the rest of the line, up to its end, is skipped unread.
      queue_.push_back({client.Id, "", "the line is longer than " + std::to_string(MAX_LINE) + " bytes"});
      ++client.Queued;
      queued = true;
      client.Partial.clear();
      client.Skipping = !ended;
      continue;
    }
    if (!ended) continue;
    std::string line = std::move(client.Partial);
    client.Partial.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Queued entry{client.Id, std::move(line), ""};
    if (std::any_of(entry.Line.begin(), entry.Line.end(), IsControl)) {
      entry.Error = "the line holds a control character or binary data; steps are lines of text";
      entry.Line.clear();
    }
    queue_.push_back(std::move(entry));
    ++client.Queued;
    queued = true;
  }
  return queued;
}

void ControlServer::Drop(uint64_t clientId) {
  const auto found = std::find_if(clients_.begin(), clients_.end(),
                                  [clientId](const auto& client) { return client->Id == clientId; });
  if (found == clients_.end()) return;
  QIODevice* io = (*found)->Io;
  clients_.erase(found);
  io->disconnect(this);
  if (auto* local = qobject_cast<QLocalSocket*>(io)) {
    local->abort();
  } else if (auto* tcp = qobject_cast<QAbstractSocket*>(io)) {
    tcp->abort();
  }
  io->deleteLater();
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [clientId](const Queued& queued) { return queued.ClientId == clientId; }),
               queue_.end());
  // Its step in progress ends in the next pump, unanswered.
  if (current_ != nullptr && current_->ClientId == clientId && !current_->Done) current_->Host->Cancel();
  ShowStatus();
}

void ControlServer::Answer(uint64_t clientId, const std::string& text) {
  Client* client = Find(clientId);
  if (client == nullptr) return;
  --client->Queued;
  // A client that does not read its answers is dropped before they pile up.
  if (client->Io->bytesToWrite() + static_cast<int64_t>(text.size()) > MAX_OUTGOING) {
    Drop(clientId);
    return;
  }
  client->Io->write(text.data(), static_cast<qint64>(text.size()));
  // Out now rather than when the window's events are next handled: the answer leaves in the
  // pump that played the step.
  if (auto* local = qobject_cast<QLocalSocket*>(client->Io)) {
    local->flush();
  } else if (auto* tcp = qobject_cast<QAbstractSocket*>(client->Io)) {
    tcp->flush();
  }
  if (client->Io->bytesAvailable() > 0 && ReadLines(*client)) ScheduleNext();
}

void ControlServer::ScheduleNext() {
  if (nextPosted_ || form_ == nullptr) return;
  nextPosted_ = true;
  // Steps that run the instrument's loops (ON while off) start from a posted call, as the
  // window's own play does, never from inside a socket's or a timer's signal.
  QMetaObject::invokeMethod(
      this,
      [this] {
        nextPosted_ = false;
        Next();
      },
      Qt::QueuedConnection);
}

void ControlServer::RetireCurrent() {
  if (current_ == nullptr) return;
  retired_.push_back(std::move(current_));
  if (running_ == 0) retired_.clear();
}

void ControlServer::Next() {
  while (form_ != nullptr) {
    if (current_ != nullptr && !current_->Done) return;
    RetireCurrent();
    if (queue_.empty()) return;
    Queued queued = std::move(queue_.front());
    queue_.pop_front();
    Start(std::move(queued));
  }
}

void ControlServer::Start(Queued queued) {
  const uint64_t id = queued.ClientId;
  if (Find(id) == nullptr) return;
  if (!queued.Error.empty()) {
    Answer(id, "error: " + queued.Error + "\n");
    return;
  }
  if (form_->Closing()) {
    Answer(id, "error: the window is closing\n");
    return;
  }
  auto step = std::make_unique<Step>();
  step->ClientId = id;
  step->Steps.Name = STEP_NAME;
  step->Steps.LitBefore = form_->Presents() > 0;
  std::vector<ScenarioError> errors;
  if (!ParseScenario(queued.Line, QDir::currentPath().toStdString(), step->Steps, errors)) {
    Answer(id, "error: " + (errors.empty() ? std::string("the step cannot be read") : errors.front().Message) + "\n");
    return;
  }
  if (step->Steps.Steps.empty()) {
    Answer(id, "ok\n");  // a blank line or a comment
    return;
  }
  for (const ScenarioStep& each : step->Steps.Steps) {
    if (each.Kind == StepKind::RecordStart || each.Kind == StepKind::RecordStop) {
      Answer(id, "error: 'record' works in scenario files only (play one with 'tq4sim --play FILE.scn')\n");
      return;
    }
  }
  Step& raw = *step;
  step->Host = std::make_unique<ControlHost>(*form_);
  step->Options.OffAtEnd = false;
  step->Options.Finished = [this, &raw](const ScenarioOutcome& outcome) {
    if (raw.Done) return;
    std::string text;
    std::istringstream printed(raw.Out.str());
    for (std::string line; std::getline(printed, line);) text += WithoutName(line) + "\n";
    if (outcome.Status == ScenarioStatus::Passed) {
      text += "ok\n";
    } else {
      const std::string message = WithoutName(outcome.Message);
      text += (outcome.Status == ScenarioStatus::Failed ? "fail: " : "error: ") + message.substr(0, message.find('\n')) + "\n";
    }
    Finished(raw, text);
  };
  step->Playback = std::make_unique<ScenarioPlayback>(step->Steps, *step->Host, step->Out, step->Options);
  current_ = std::move(step);
  if (form_->OnDepth() > 0) {
    raw.Playback->RunInPumps();
    watchOff_.start();
  } else {
    ++running_;
    raw.Playback->Run();
    --running_;
  }
}

void ControlServer::Finished(Step& step, const std::string& text) {
  step.Done = true;
  Answer(step.ClientId, text);
  ScheduleNext();
}

void ControlServer::OnPump() {
  if (current_ == nullptr || current_->Done || !current_->Host->Pump) return;
  const std::function<void()> pump = current_->Host->Pump;
  ++running_;
  pump();
  --running_;
  if (running_ == 0 && !retired_.empty()) retired_.clear();
}

// A step waiting for passes when the instrument goes off would wait for ever: it ends with
// an error instead.
void ControlServer::WatchOff() {
  if (current_ == nullptr || current_->Done) {
    watchOff_.stop();
    return;
  }
  if (form_ == nullptr || form_->OnDepth() > 0 || running_ > 0) return;
  watchOff_.stop();
  current_->Host->Cancel();
  // OFF waits for the instrument to react; going off is that reaction.
  const bool off = current_->Steps.Steps.back().Kind == StepKind::ButtonOff;
  Finished(*current_, off ? "ok\n" : "error: the instrument was switched off before the step was over\n");
}

void ControlServer::ShowStatus() {
  if (form_ == nullptr) return;
  const int count = Clients();
  form_->SetStatus(TForm1::StatusPart::Listening,
                   QStringLiteral("Listening on %1: %2 client%3").arg(where_).arg(count).arg(count == 1 ? "" : "s"));
}
