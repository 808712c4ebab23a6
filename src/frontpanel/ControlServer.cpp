// SPDX-License-Identifier: MIT
// The control socket: lines in, one scenario step each, answers out.
#include "frontpanel/ControlServer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSocketNotifier>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "frontpanel/Pcmain.h"
#include "frontpanel/SocketAddress.h"
#include "frontpanel/WindowHost.h"
#include "scenario/Scenario.h"
#include "scenario/StepKinds.h"
#include "scenario/TextKit.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// Steps that only look: answered at once for every client, between two passes.
bool OnlyReads(const Scenario& steps) {
  return std::all_of(steps.Steps.begin(), steps.Steps.end(),
                     [](const ScenarioStep& step) { return StepOnlyReads(step.Kind); });
}

// The real path of an existing file or folder; empty when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// True when the peer of a stream socket has closed it altogether, not just its sending side
// (a Unix socket tells the two apart; over TCP a close looks like a half-close until an
// answer is refused).
bool PeerGone(int fd) {
  pollfd watched{fd, POLLRDHUP, 0};
  return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR)) != 0;
}

bool Inside(const std::string& folder, const std::string& path) {
  if (path.empty()) return false;
  if (folder == "/") return path[0] == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

// Equal without telling where they differ by the time taken.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

// The folder for the TCP token: $XDG_RUNTIME_DIR/tq4sim (a folder for the user alone, gone
// at logout), else ~/.config/tq4sim; created for the user alone.
std::string TokenFolder(std::string* error) {
  std::string base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == ::geteuid()) {
    base = runtime;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      *error = "neither XDG_RUNTIME_DIR nor HOME names a folder for the TCP token";
      return {};
    }
    base = std::string(home) + "/.config";
    ::mkdir(base.c_str(), 0700);
  }
  const std::string folder = base + "/tq4sim";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create " + folder + ": " + std::strerror(errno);
    return {};
  }
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    *error = folder + " is not a folder of this user";
    return {};
  }
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    *error = "cannot make " + folder + " private: " + std::strerror(errno);
    return {};
  }
  return folder;
}

}  // namespace

// One line read from a client, waiting for its answer.
struct QueuedLine {
  std::string Text;
  std::string Error;  // set when the line was rejected as it arrived (too long, binary)
};

struct ControlServer::Client {
  uint64_t Id = 0;
  int Fd = -1;
  bool Authed = true;  // TCP clients authenticate first
  std::unique_ptr<QSocketNotifier> ReadNote;
  std::unique_ptr<QSocketNotifier> WriteNote;
  std::string In;          // bytes read, split into lines from InUsed on
  size_t InUsed = 0;
  std::string Partial;     // the line being read
  bool Skipping = false;   // the rest of an over-long line is being skipped
  std::deque<QueuedLine> Lines;
  std::string Out;         // answers not yet sent, from OutSent on
  size_t OutSent = 0;
  bool InputEnded = false;  // the client sent its end (closed or half-closed)
  bool Busy = false;        // its acting step is being played
  bool Closing = false;     // told why, closed once its answers are out
  bool Broken = false;      // the connection failed; dropped in the next pass
  Clock::time_point Accepted;
  Clock::time_point LastHeard;     // bytes read, or a line answered
  Clock::time_point LastProgress;  // answers sent, or answers became due

  size_t Pending() const { return Out.size() - OutSent; }
  bool Drained() const { return InUsed >= In.size(); }
  ~Client() {
    ReadNote.reset();
    WriteNote.reset();
    if (Fd >= 0) ::close(Fd);
  }
};

struct ControlServer::Step {
  uint64_t ClientId = 0;
  bool ReadOnly = false;
  Scenario Steps;
  std::unique_ptr<ControlHost> Host;
  PlayOptions Options;
  std::ostringstream Out;
  std::unique_ptr<ScenarioPlayback> Playback;
  bool Done = false;
  int Running = 0;  // plays and pump hooks of this step on the stack
};

ControlServer::ControlServer() {
  watchOff_.setInterval(50);
  connect(&watchOff_, &QTimer::timeout, this, &ControlServer::WatchOff);
  housekeeping_.setInterval(1000);
  connect(&housekeeping_, &QTimer::timeout, this, &ControlServer::Housekeeping);
  folder_ = RealPath(".");
}

ControlServer::~ControlServer() { Close(); }

bool ControlServer::SetFolder(const std::string& folder, std::string* error) {
  struct stat info {};
  const std::string real = RealPath(folder);
  if (real.empty() || ::stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = "--listen-folder " + folder + ": not a folder";
    return false;
  }
  folder_ = real;
  return true;
}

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
    const bool six = address.protocol() == QAbstractSocket::IPv6Protocol;
    sockaddr_storage storage;
    socklen_t length = ToSocketAddress(address, port, &storage);
    const int fd = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || ::listen(fd, 256) != 0) {
      *error = "--listen " + where + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    port = ntohs(six ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);

    // The token: 32 random bytes in hex, in a file for the user alone.
    const std::string folder = TokenFolder(error);
    unsigned char random[32];
    if (folder.empty() || ::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      if (!folder.empty()) *error = std::string("no random bytes for the TCP token: ") + std::strerror(errno);
      *error = "--listen " + where + ": " + *error;
      ::close(fd);
      return false;
    }
    token_.clear();
    for (unsigned char byte : random) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", byte);
      token_ += hex;
    }
    tokenPath_ = folder + "/token-" + std::to_string(port);
    ::unlink(tokenPath_.c_str());
    const int file = ::open(tokenPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string line = token_ + "\n";
    struct stat info {};
    if (file < 0 || ::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fstat(file, &info) != 0) {
      *error = "--listen " + where + ": cannot write the token file " + tokenPath_ + ": " + std::strerror(errno);
      if (file >= 0) ::close(file);
      ::close(fd);
      tokenPath_.clear();
      return false;
    }
    ::close(file);
    tokenDev_ = info.st_dev;
    tokenIno_ = info.st_ino;
    listenFd_ = fd;
    tcp_ = true;
    const QString shown = six ? QStringLiteral("[%1]").arg(address.toString()) : address.toString();
    where_ = QStringLiteral("tcp:%1:%2").arg(shown).arg(port);
  } else {
    if (where.empty()) {
      *error = "--listen takes a socket path or tcp:ADDRESS:PORT";
      return false;
    }
    const std::string path = QFileInfo(QString::fromStdString(where)).absoluteFilePath().toStdString();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
      *error = "--listen " + where + ": the socket's path is longer than " +
               std::to_string(sizeof address.sun_path - 1) + " bytes";
      return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // In a folder anybody may write to without the sticky bit, another user could rename the
    // socket away and put their own in its place.
    struct stat info {};
    const std::string parent = FolderOf(path);
    if (::stat(parent.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
      *error = "--listen " + where + ": the folder " + parent +
               " can be written by every user and has no sticky bit, so another user could replace the "
               "socket; choose a folder of your own (such as $XDG_RUNTIME_DIR)";
      return false;
    }
    if (::lstat(path.c_str(), &info) == 0) {
      if (!S_ISSOCK(info.st_mode)) {
        *error = "--listen " + where + ": the file exists and is not a socket; give another path";
        return false;
      }
      // A socket file: in use while someone accepts on it, stale when its program has ended.
      const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      *error = "--listen " + where + ": " + std::strerror(errno);
      return false;
    }
    // The socket file is created for the user alone.
    const mode_t before = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int why = errno;
    ::umask(before);
    if (bound != 0 || ::listen(fd, 256) != 0) {
      *error = "--listen " + where + ": " + std::strerror(bound != 0 ? why : errno);
      ::close(fd);
      return false;
    }
    ::chmod(path.c_str(), 0600);
    // Removed at exit only while it is still this file.
    if (::lstat(path.c_str(), &info) == 0) {
      socketDev_ = info.st_dev;
      socketIno_ = info.st_ino;
    }
    listenFd_ = fd;
    tcp_ = false;
    socketPath_ = path;
    where_ = QString::fromStdString(path);
  }
  acceptNote_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  connect(acceptNote_.get(), &QSocketNotifier::activated, this, [this] { AcceptAll(); });
  return true;
}

void ControlServer::Attach(TForm1& form) {
  form_ = &form;
  form.SetControlHook([this] { OnPump(); });
  housekeeping_.start();
  ShowStatus();
}

void ControlServer::Close() {
  watchOff_.stop();
  housekeeping_.stop();
  if (current_ != nullptr) {
    current_->Done = true;
    current_->Host->Cancel();
    retired_.push_back(std::move(current_));
  }
  SweepRetired();
  for (auto& client : clients_) {
    if (client->ReadNote) client->ReadNote->setEnabled(false);
    if (client->WriteNote) client->WriteNote->setEnabled(false);
    closed_.push_back(std::move(client));
  }
  clients_.clear();
  if (inNotifier_ == 0) closed_.clear();
  if (form_ != nullptr) {
    form_->SetControlHook(nullptr);
    form_->SetStatus(TForm1::StatusPart::Listening, QString());
    form_ = nullptr;
  }
  if (acceptNote_) acceptNote_->setEnabled(false);
  acceptNote_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  // Only the files this server made: another one put in their place is left alone.
  const auto removeOwn = [](std::string& path, dev_t dev, ino_t ino) {
    struct stat info {};
    if (!path.empty() && ::lstat(path.c_str(), &info) == 0 && info.st_dev == dev && info.st_ino == ino) {
      ::unlink(path.c_str());
    }
    path.clear();
  };
  removeOwn(socketPath_, socketDev_, socketIno_);
  removeOwn(tokenPath_, tokenDev_, tokenIno_);
}

void ControlServer::AcceptAll() {
  ++inNotifier_;
  while (listenFd_ >= 0) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    if (static_cast<int>(clients_.size()) >= MAX_CLIENTS) {
      // Full: clients that have gone but whose end has not been read yet make room first.
      std::vector<uint64_t> gone;
      for (const auto& client : clients_) {
        if (PeerGone(client->Fd)) gone.push_back(client->Id);
      }
      for (uint64_t id : gone) Drop(id);
    }
    if (form_ == nullptr || static_cast<int>(clients_.size()) >= MAX_CLIENTS) {
      const std::string refusal = form_ == nullptr ? "error: the window is not open\n"
                                                   : "error: too many clients (at most " +
                                                         std::to_string(MAX_CLIENTS) + " at once)\n";
      [[maybe_unused]] const ssize_t sent = ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->Id = nextClientId_++;
    client->Fd = fd;
    client->Authed = !tcp_;
    client->Accepted = client->LastHeard = client->LastProgress = Clock::now();
    const uint64_t id = client->Id;
    client->ReadNote = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    client->WriteNote = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    client->WriteNote->setEnabled(false);
    connect(client->ReadNote.get(), &QSocketNotifier::activated, this, [this, id] { OnReadable(id); });
    connect(client->WriteNote.get(), &QSocketNotifier::activated, this, [this, id] { OnWritable(id); });
    clients_.push_back(std::move(client));
    ShowStatus();
  }
  --inNotifier_;
}

ControlServer::Client* ControlServer::Find(uint64_t clientId) {
  for (auto& client : clients_) {
    if (client->Id == clientId) return client.get();
  }
  return nullptr;
}

void ControlServer::SplitLines(Client& client) {
  while (client.InUsed < client.In.size() && client.Lines.size() < MAX_QUEUED) {
    const char* start = client.In.data() + client.InUsed;
    const size_t left = client.In.size() - client.InUsed;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
    const size_t piece = newline != nullptr ? static_cast<size_t>(newline - start) : left;
    client.InUsed += piece + (newline != nullptr ? 1 : 0);
    if (client.Skipping) {
      if (newline != nullptr) client.Skipping = false;
      continue;
    }
    if (client.Partial.size() + piece > MAX_LINE) {
      // Answered in its turn; the rest of the line, up to its end, is skipped unread.
      client.Lines.push_back({"", "the line is longer than " + std::to_string(MAX_LINE) + " bytes"});
      client.Partial.clear();
      client.Skipping = newline == nullptr;
      continue;
    }
    client.Partial.append(start, piece);
    if (newline == nullptr) break;
    QueuedLine line{std::move(client.Partial), ""};
    client.Partial.clear();
    if (!line.Text.empty() && line.Text.back() == '\r') line.Text.pop_back();
    if (std::any_of(line.Text.begin(), line.Text.end(), IsControl)) {
      line.Error = "the line holds a control character or binary data; steps are lines of text";
      line.Text.clear();
    }
    client.Lines.push_back(std::move(line));
  }
  if (client.Drained()) {
    client.In.clear();
    client.InUsed = 0;
  }
}

bool ControlServer::ReadMore(Client& client) {
  char buffer[16 * 1024];
  bool read = false;
  // Only while it has room: a client that floods is held back by its own socket, and one
  // that does not read its answers is not read from either.
  while (!client.InputEnded && !client.Closing && !client.Broken && client.Drained() &&
         client.Lines.size() < MAX_QUEUED && client.Pending() < MAX_OUTGOING) {
    const ssize_t got = ::recv(client.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      client.In.assign(buffer, static_cast<size_t>(got));
      client.InUsed = 0;
      client.LastHeard = Clock::now();
      read = true;
      SplitLines(client);
    } else if (got == 0) {
      // Its end: every line sent is still answered. A last line without its line end counts.
      // A client gone altogether is dropped, with the step it waits for.
      client.InputEnded = true;
      if (PeerGone(client.Fd)) {
        client.Broken = true;
        break;
      }
      if (!client.Skipping && !client.Partial.empty()) {
        client.In = "\n";
        client.InUsed = 0;
        SplitLines(client);
      }
      read = true;
    } else {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.Broken = true;
      break;
    }
  }
  UpdateNotifiers(client);
  return read;
}

void ControlServer::UpdateNotifiers(Client& client) {
  if (client.Fd < 0) return;
  const bool wantsRead = !client.InputEnded && !client.Closing && !client.Broken && client.Drained() &&
                         client.Lines.size() < MAX_QUEUED && client.Pending() < MAX_OUTGOING;
  if (client.ReadNote && client.ReadNote->isEnabled() != wantsRead) client.ReadNote->setEnabled(wantsRead);
  const bool wantsWrite = !client.Broken && client.Pending() > 0;
  if (client.WriteNote && client.WriteNote->isEnabled() != wantsWrite) client.WriteNote->setEnabled(wantsWrite);
}

void ControlServer::OnReadable(uint64_t clientId) {
  ++inNotifier_;
  if (Client* client = Find(clientId); client != nullptr) {
    ReadMore(*client);
    // While the instrument runs, a step only starts listening to the pumps: started here, it
    // acts at the end of this very pump. While off it may run the instrument's loops (ON),
    // which start from a posted call.
    if (form_ != nullptr && form_->OnDepth() > 0) {
      Next();
    } else {
      ScheduleNext();
    }
  }
  --inNotifier_;
}

void ControlServer::OnWritable(uint64_t clientId) {
  ++inNotifier_;
  if (Client* client = Find(clientId); client != nullptr) {
    const bool wasFull = client->Pending() >= MAX_OUTGOING;
    Flush(*client);
    UpdateNotifiers(*client);
    // Room again: its lines go on, and a finished client closes once everything is out.
    if (client->Broken || (wasFull && client->Pending() < MAX_OUTGOING) || client->Pending() == 0) ScheduleNext();
  }
  --inNotifier_;
}

bool ControlServer::Flush(Client& client) {
  while (!client.Broken && client.Pending() > 0) {
    const ssize_t sent =
        ::send(client.Fd, client.Out.data() + client.OutSent, client.Pending(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      client.OutSent += static_cast<size_t>(sent);
      client.LastProgress = Clock::now();
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      break;
    } else {
      client.Broken = true;
    }
  }
  if (client.Pending() == 0) {
    client.Out.clear();
    client.OutSent = 0;
    // A burst of answers leaves no lasting buffer behind.
    if (client.Out.capacity() > 64 * 1024) client.Out.shrink_to_fit();
  } else if (client.OutSent >= 64 * 1024) {
    client.Out.erase(0, client.OutSent);
    client.OutSent = 0;
  }
  return !client.Broken;
}

void ControlServer::Answer(uint64_t clientId, const std::string& text) {
  Client* client = Find(clientId);
  if (client == nullptr || client->Broken) return;
  if (client->Pending() == 0) client->LastProgress = Clock::now();
  client->Out += text;
  client->LastHeard = Clock::now();
  // Out now rather than when the window's events are next handled: the answer leaves in the
  // pump that played the step.
  Flush(*client);
  UpdateNotifiers(*client);
}

void ControlServer::Drop(uint64_t clientId) {
  const auto found = std::find_if(clients_.begin(), clients_.end(),
                                  [clientId](const auto& client) { return client->Id == clientId; });
  if (found == clients_.end()) return;
  std::unique_ptr<Client> client = std::move(*found);
  clients_.erase(found);
  if (client->ReadNote) client->ReadNote->setEnabled(false);
  if (client->WriteNote) client->WriteNote->setEnabled(false);
  ::close(client->Fd);
  client->Fd = -1;
  // Its notifier may be the one whose signal is on the stack: freed once none is.
  closed_.push_back(std::move(client));
  if (inNotifier_ == 0) closed_.clear();
  // Its step in progress is abandoned; the next client's step goes on.
  if (current_ != nullptr && current_->ClientId == clientId && !current_->Done) {
    current_->Host->Cancel();
    current_->Done = true;
    ScheduleNext();
  }
  ShowStatus();
}

void ControlServer::Finish(Client& client) {
  if (client.Pending() > 0 || client.Busy) return;
  const uint64_t id = client.Id;
  ::shutdown(client.Fd, SHUT_WR);
  Drop(id);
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

void ControlServer::SweepRetired() {
  retired_.erase(std::remove_if(retired_.begin(), retired_.end(), [](const auto& step) { return step->Running == 0; }),
                 retired_.end());
}

void ControlServer::RetireCurrent() {
  if (current_ == nullptr) return;
  if (current_->Running == 0) {
    current_.reset();
  } else {
    retired_.push_back(std::move(current_));
  }
}

void ControlServer::Next() {
  if (form_ == nullptr) return;
  SweepRetired();
  if (inNotifier_ == 0) closed_.clear();
  // A few rounds a call, so a client pipelining a flood of lines that only read cannot hold
  // the window's events back; the rest follows in a posted call.
  bool served = true;
  for (int round = 0; served && form_ != nullptr; ++round) {
    if (round == 16) {
      ScheduleNext();
      break;
    }
    served = false;
    if (current_ != nullptr && current_->Done) RetireCurrent();
    // Every client in turn: its lines that only read are answered now; the first acting
    // step in the turn's order is played.
    std::vector<uint64_t> ids;
    ids.reserve(clients_.size());
    for (size_t i = 0; i < clients_.size(); ++i) ids.push_back(clients_[(turn_ + i) % clients_.size()]->Id);
    for (uint64_t id : ids) {
      Client* client = Find(id);
      if (client == nullptr || form_ == nullptr) continue;
      if (client->Broken) {
        Drop(id);
        continue;
      }
      if (ServeHead(*client, current_ == nullptr)) served = true;
      // Room for more of its lines: its socket is watched again.
      if (Client* still = Find(id); still != nullptr) UpdateNotifiers(*still);
    }
    // Clients whose lines are all answered after their end close once the answers are out.
    for (size_t i = 0; i < clients_.size();) {
      Client& client = *clients_[i];
      if (client.Broken) {
        Drop(client.Id);
        continue;
      }
      if ((client.InputEnded || client.Closing) && client.Lines.empty() && client.Drained() && !client.Busy &&
          client.Pending() == 0) {
        Finish(client);
        continue;
      }
      ++i;
    }
  }
}

bool ControlServer::ServeHead(Client& client, bool mayAct) {
  if (client.Busy || client.Closing || client.Broken || client.Pending() >= MAX_OUTGOING) return false;
  SplitLines(client);
  if (client.Lines.empty()) return false;
  const uint64_t id = client.Id;
  QueuedLine& head = client.Lines.front();
  const auto answer = [&](const std::string& text) {
    client.Lines.pop_front();
    Answer(id, text);
    return true;
  };
  if (!head.Error.empty()) return answer("error: " + head.Error + "\n");
  const std::string text = Trim(head.Text);
  const bool authLine = text.rfind("auth ", 0) == 0 || text == "auth";
  if (!client.Authed) {
    if (!authLine) {
      return answer("error: send 'auth TOKEN' first; the token is in " + tokenPath_ +
                    " (readable by the simulator's user only)\n");
    }
    if (!SameSecret(Trim(text.substr(4)), token_)) return answer("error: wrong token\n");
    client.Authed = true;
    return answer("ok\n");
  }
  if (authLine) return answer("ok\n");  // the Unix socket needs none; a second one changes nothing
  if (form_->Closing()) return answer("error: the window is closing\n");

  auto step = std::make_unique<Step>();
  step->ClientId = id;
  step->Steps.Name = STEP_NAME;
  step->Steps.LitBefore = form_->Presents() > 0;
  // Files are read only inside the folder, for the reader and for the play.
  auto refused = std::make_shared<std::string>();
  const std::string folder = folder_;
  step->Steps.Open = [folder, refused](const std::string& path) -> std::unique_ptr<std::istream> {
    // A file that does not exist is judged by its folder, so it is told missing, not outside.
    std::string real = RealPath(path);
    const bool exists = !real.empty();
    if (!exists) {
      const std::string parent = RealPath(FolderOf(path));
      if (!parent.empty()) real = (parent == "/" ? parent : parent + "/") + FileNameOf(path);
    }
    if (!Inside(folder, real)) {
      *refused = path;
      return nullptr;
    }
    return exists ? OpenScenarioFileFromDisk(real) : nullptr;
  };
  std::vector<ScenarioError> errors;
  if (!ParseScenario(head.Text, folder_, step->Steps, errors)) {
    if (!refused->empty()) {
      return answer("error: '" + *refused + "' is outside the folder the socket's steps may use (" + folder_ + ")\n");
    }
    return answer("error: " + (errors.empty() ? std::string("the step cannot be read") : errors.front().Message) +
                  "\n");
  }
  if (step->Steps.Steps.empty()) return answer("ok\n");  // a blank line or a comment
  for (const ScenarioStep& each : step->Steps.Steps) {
    if (each.Kind == StepKind::RecordStart || each.Kind == StepKind::RecordStop) {
      return answer("error: 'record' works in scenario files only (play one with 'tq4sim --play FILE.scn')\n");
    }
  }
  std::string why;
  if (!FilesAllowed(step->Steps, &why)) return answer("error: " + why + "\n");
  step->ReadOnly = OnlyReads(step->Steps);
  if (!step->ReadOnly && (!mayAct || current_ != nullptr)) return false;  // its turn comes

  client.Lines.pop_front();
  client.LastHeard = Clock::now();
  Step& raw = *step;
  step->Host = std::make_unique<ControlHost>(*form_);
  step->Options.OffAtEnd = false;
  step->Options.Finished = [this, &raw](const ScenarioOutcome& outcome) {
    if (raw.Done) return;
    std::string answerText;
    std::istringstream printed(raw.Out.str());
    for (std::string line; std::getline(printed, line);) answerText += WithoutName(line) + "\n";
    if (outcome.Status == ScenarioStatus::Passed) {
      answerText += "ok\n";
    } else {
      const std::string message = WithoutName(outcome.Message);
      answerText += (outcome.Status == ScenarioStatus::Failed ? "fail: " : "error: ") +
                    message.substr(0, message.find('\n')) + "\n";
    }
    FinishStep(raw, answerText);
  };
  step->Playback = std::make_unique<ScenarioPlayback>(step->Steps, *step->Host, step->Out, step->Options);

  if (raw.ReadOnly) {
    // Between two passes, at once: nothing of it waits for a pass.
    ++raw.Running;
    raw.Playback->Run();
    --raw.Running;
    return true;
  }
  client.Busy = true;
  // The next acting step goes to the clients after this one first.
  const auto at = std::find_if(clients_.begin(), clients_.end(), [id](const auto& each) { return each->Id == id; });
  turn_ = static_cast<size_t>(at - clients_.begin()) + 1;
  current_ = std::move(step);
  if (form_->OnDepth() > 0) {
    raw.Playback->RunInPumps();
    watchOff_.start();
  } else {
    ++raw.Running;
    raw.Playback->Run();
    --raw.Running;
  }
  return true;
}

bool ControlServer::FilesAllowed(const Scenario& steps, std::string* why) const {
  for (const ScenarioStep& step : steps.Steps) {
    if (step.Kind != StepKind::Snapshot || step.Path.empty()) continue;
    // Written: its folder lies inside, and the name is no link leading elsewhere.
    const std::string real = RealPath(FolderOf(step.Path));
    struct stat info {};
    const bool link = ::lstat(step.Path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (!Inside(folder_, real) || link) {
      *why = "'" + step.Path + "' is outside the folder the socket's steps may use (" + folder_ + ")";
      return false;
    }
  }
  return true;
}

void ControlServer::FinishStep(Step& step, const std::string& text) {
  if (step.Done) return;
  step.Done = true;
  Answer(step.ClientId, text);
  if (step.ReadOnly) return;
  if (Client* client = Find(step.ClientId); client != nullptr) client->Busy = false;
  ScheduleNext();
}

void ControlServer::OnPump() {
  if (current_ == nullptr || current_->Done || !current_->Host->Pump) return;
  Step& step = *current_;
  const std::function<void()> pump = step.Host->Pump;
  ++step.Running;
  pump();
  --step.Running;
  SweepRetired();
}

// A step waiting for passes when the instrument goes off would wait for ever: it ends with
// an error instead.
void ControlServer::WatchOff() {
  if (current_ == nullptr || current_->Done) {
    watchOff_.stop();
    return;
  }
  if (form_ == nullptr || form_->OnDepth() > 0 || current_->Running > 0) return;
  watchOff_.stop();
  current_->Host->Cancel();
  // OFF waits for the instrument to react; going off is that reaction.
  const bool off = current_->Steps.Steps.back().Kind == StepKind::ButtonOff;
  FinishStep(*current_, off ? "ok\n" : "error: the instrument was switched off before the step was over\n");
}

// Once a second: clients idle for too long are told and closed; one that reads none of its
// answers for that long is dropped; a TCP client has AUTH_SECONDS to authenticate.
void ControlServer::Housekeeping() {
  if (inNotifier_ == 0) closed_.clear();
  SweepRetired();
  const Clock::time_point now = Clock::now();
  const auto idle = std::chrono::seconds(idleSeconds_);
  bool changed = false;
  std::vector<uint64_t> stalled;
  for (auto& each : clients_) {
    Client& client = *each;
    if (client.Closing || client.Broken) continue;
    if (client.InputEnded && PeerGone(client.Fd)) {
      stalled.push_back(client.Id);
      continue;
    }
    if (client.Pending() > 0) {
      if (now - client.LastProgress > idle) stalled.push_back(client.Id);
      continue;
    }
    const bool waiting = client.Busy || !client.Lines.empty() || !client.Drained();
    std::string why;
    if (!client.Authed && now - client.Accepted > std::chrono::seconds(std::min(AUTH_SECONDS, idleSeconds_))) {
      why = "error: no 'auth TOKEN' in " + std::to_string(std::min(AUTH_SECONDS, idleSeconds_)) + " s; closing\n";
    } else if (!waiting && now - client.LastHeard > idle) {
      why = "error: idle for " + std::to_string(idleSeconds_) + " s; closing (tq4sim --listen-idle sets the time)\n";
    }
    if (why.empty()) continue;
    client.Lines.clear();
    Answer(client.Id, why);
    client.Closing = true;
    UpdateNotifiers(client);
    changed = true;
  }
  for (uint64_t id : stalled) Drop(id);
  if (changed || !stalled.empty()) ScheduleNext();
}

void ControlServer::ShowStatus() {
  if (form_ == nullptr) return;
  const int count = Clients();
  QString text = QStringLiteral("Listening on %1").arg(where_);
  if (!tokenPath_.empty()) text += QStringLiteral(" (token in %1)").arg(QString::fromStdString(tokenPath_));
  form_->SetStatus(TForm1::StatusPart::Listening,
                   text + QStringLiteral(": %1 client%2").arg(count).arg(count == 1 ? "" : "s"));
}
