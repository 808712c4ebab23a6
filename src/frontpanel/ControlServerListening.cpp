// SPDX-License-Identifier: MIT
// The control socket's listening: where it listens (a Unix socket, or a loopback TCP port
// with its token file), a stale socket file replaced, and the server's start and end.
#include <QFileInfo>
#include <QHostAddress>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "frontpanel/ControlServerParts.h"
#include "frontpanel/SocketAddress.h"
#include "scenario/TextKit.h"

using control::RealPath;

namespace {

// Accepts one to five ASCII digits only, so std::stoi sees neither a sign nor an overflow. For
// example, "65536" passes the digit test and is then refused by the range check, while "0" gives
// port 0.
bool ParsePort(const std::string& text, uint16_t* port) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), digit)) return false;
  const int value = std::stoi(text);
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

// The loopback address and port of where (tcp:ADDRESS:PORT); false, with the reason, for
// any other address: the control socket drives the window, so it is never opened to the
// network.
bool LoopbackAddress(const std::string& where, QHostAddress* address, uint16_t* port, std::string* error) {
  // Skips the "tcp:" that Listen matched. rfind takes the last colon, so an IPv6 host keeps its
  // own colons: "tcp:[::1]:5555" gives host "[::1]", stripped to "::1", and port 5555.
  const std::string rest = where.substr(4);
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos || !ParsePort(rest.substr(colon + 1), port)) {
    *error = "--listen " + where + ": give tcp:ADDRESS:PORT, such as tcp:127.0.0.1:5555";
    return false;
  }
  std::string host = rest.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // "localhost" is the only name taken; it becomes the IPv4 loopback. Any other host name fails
  // setAddress, because nothing is looked up.
  if (host == "localhost") {
    *address = QHostAddress(QHostAddress::LocalHost);
  } else if (!address->setAddress(QString::fromStdString(host))) {
    *error = "--listen " + where + ": '" + host + "' is not an IP address";
    return false;
  }
  if (!address->isLoopback()) {
    *error = "--listen " + where + ": only a loopback address (127.0.0.1, ::1) is allowed; the control "
             "socket drives the window, so it is never opened to the network";
    return false;
  }
  return true;
}

// The folder for the TCP token: $XDG_RUNTIME_DIR/tq4sim (a folder for the user alone, gone
// at logout), else ~/.config/tq4sim; created for the user alone.
std::string TokenFolder(std::string* error) {
  // XDG_RUNTIME_DIR is used only when it is absolute, is a directory and is owned by the effective
  // user. Otherwise the folder goes under HOME.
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
  // EEXIST is accepted so an existing folder is reused. The lstat then refuses a symlink or a
  // folder of another user, and any group or other bits are cleared.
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

// In a folder anybody may write to without the sticky bit, another user could rename the
// socket away and put their own in its place.
bool SafeSocketFolder(const std::string& where, const std::string& path, std::string* error) {
  // When the parent folder cannot be stat'ed, this check passes, and bind later reports the real
  // error.
  struct stat info {};
  const std::string parent = FolderOf(path);
  if (::stat(parent.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
    *error = "--listen " + where + ": the folder " + parent +
             " can be written by every user and has no sticky bit, so another user could replace the "
             "socket; choose a folder of your own (such as $XDG_RUNTIME_DIR)";
    return false;
  }
  return true;
}

// A file already at the socket's path: a socket file is in use while someone accepts on it,
// and stale (removed here) when its program has ended; anything else is refused.
bool RemoveStaleSocket(const std::string& where, const std::string& path, const sockaddr_un& address,
                       std::string* error) {
  // With nothing at the path, there is nothing to remove.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return true;
  if (!S_ISSOCK(info.st_mode)) {
    *error = "--listen " + where + ": the file exists and is not a socket; give another path";
    return false;
  }
  // A probe connect tells live from stale. Success means a listener exists. ECONNREFUSED means the
  // file has no listener and may be unlinked. Any other errno, including a failed socket(),
  // refuses.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int connected =
      probe < 0 ? -1 : ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // errno is saved before close can overwrite it.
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
  return true;
}

}  // namespace

// The timers are only configured here, not started. WatchOff polls every 50 ms and Housekeeping
// runs every second. The steps' folder defaults to the resolved working directory.
ControlServer::ControlServer() {
  watchOff_.setInterval(50);
  connect(&watchOff_, &QTimer::timeout, this, &ControlServer::WatchOff);
  housekeeping_.setInterval(1000);
  connect(&housekeeping_, &QTimer::timeout, this, &ControlServer::Housekeeping);
  folder_ = RealPath(".");
}

ControlServer::~ControlServer() { Close(); }

// The folder is stored resolved, so the prefix tests in Inside compare real paths. On failure,
// folder_ keeps its old value.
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

// The notifier is created only after ListenTcp or ListenUnix has set listenFd_. Each readable
// event on the listening socket runs AcceptAll.
bool ControlServer::Listen(const std::string& where, std::string* error) {
  // "unix:PATH" names the socket's path as plainly as PATH alone does.
  const bool unixPrefix = where.rfind("unix:", 0) == 0;
  const bool listening = where.rfind("tcp:", 0) == 0 ? ListenTcp(where, error)
                                                     : ListenUnix(unixPrefix ? where.substr(5) : where, error);
  if (!listening) return false;
  acceptNote_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  connect(acceptNote_.get(), &QSocketNotifier::activated, this, [this] { AcceptAll(); });
  return true;
}

// SO_REUSEADDR lets a restarted server bind the port again while old connections linger.
bool ControlServer::ListenTcp(const std::string& where, std::string* error) {
  QHostAddress address;
  uint16_t port = 0;
  if (!LoopbackAddress(where, &address, &port, error)) return false;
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
  // The token is written before listenFd_ is set. On failure the socket is closed and the server
  // stays not listening.
  if (!WriteToken(port, error)) {
    *error = "--listen " + where + ": " + *error;
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  tcp_ = true;
  // IPv6 is shown bracketed, e.g. "tcp:[::1]:5555", which is the same form LoopbackAddress parses.
  const QString shown = six ? QStringLiteral("[%1]").arg(address.toString()) : address.toString();
  where_ = QStringLiteral("tcp:%1:%2").arg(shown).arg(port);
  return true;
}

// The token: 32 random bytes in hex, in a file for the user alone.
bool ControlServer::WriteToken(uint16_t port, std::string* error) {
  // When the folder is empty, TokenFolder has already set the error, so it is left as is. A short
  // getrandom read also counts as failure.
  const std::string folder = TokenFolder(error);
  unsigned char random[32];
  if (folder.empty() || ::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    if (!folder.empty()) *error = std::string("no random bytes for the TCP token: ") + std::strerror(errno);
    return false;
  }
  token_.clear();
  // Each byte becomes two lowercase hex digits, e.g. 0x0a gives "0a", so the token is 64
  // characters.
  for (unsigned char byte : random) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    token_ += hex;
  }
  // There is one file per port, e.g. "token-5555". A leftover is unlinked first so O_EXCL can
  // create it anew. O_NOFOLLOW refuses a symlink in the file's own place.
  tokenPath_ = folder + "/token-" + std::to_string(port);
  ::unlink(tokenPath_.c_str());
  const int file = ::open(tokenPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string line = token_ + "\n";
  struct stat info {};
  if (file < 0 || ::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      ::fstat(file, &info) != 0) {
    *error = "cannot write the token file " + tokenPath_ + ": " + std::strerror(errno);
    if (file >= 0) ::close(file);
    tokenPath_.clear();
    return false;
  }
  ::close(file);
  // Device and inode are remembered so that Close removes only this very file.
  tokenDev_ = info.st_dev;
  tokenIno_ = info.st_ino;
  return true;
}

bool ControlServer::ListenUnix(const std::string& where, std::string* error) {
  if (where.empty()) {
    *error = "--listen takes a socket path or tcp:ADDRESS:PORT";
    return false;
  }
  // The path is made absolute, so where_ and the removal in Close name the same file even if the
  // working directory changes later.
  const std::string path = QFileInfo(QString::fromStdString(where)).absoluteFilePath().toStdString();
  sockaddr_un address{};
  // sun_path must also hold the terminating NUL, hence the limit of one byte less than its size.
  if (path.size() >= sizeof address.sun_path) {
    *error = "--listen " + where + ": the socket's path is longer than " +
             std::to_string(sizeof address.sun_path - 1) + " bytes";
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // The stale file must be gone before bind, which otherwise fails on an existing path.
  if (!SafeSocketFolder(where, path, error) || !RemoveStaleSocket(where, path, address, error)) return false;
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
  struct stat info {};
  // If this lstat fails, the dev/ino stay unrecorded, and Close will then not match them.
  if (::lstat(path.c_str(), &info) == 0) {
    socketDev_ = info.st_dev;
    socketIno_ = info.st_ino;
  }
  listenFd_ = fd;
  tcp_ = false;
  socketPath_ = path;
  where_ = QString::fromStdString(path);
  return true;
}

// The pump listener drives OnPump on each window pass. The housekeeping timer starts only once
// there is a window to serve.
void ControlServer::Attach(WindowLink& form) {
  form_ = &form;
  statusPart_ = form.AddStatusPart(STATUS_ORDER);
  pumpListener_ = form.AddPumpListener(PUMP_ORDER, [this] { OnPump(); });
  housekeeping_.start();
  ShowStatus();
}

// The timers stop first so that no callback runs during teardown.
void ControlServer::Close() {
  watchOff_.stop();
  housekeeping_.stop();
  // The current step is cancelled and moved to retired_ rather than destroyed, because its play
  // may still be on the stack (Running > 0). SweepRetired frees only those with Running at zero.
  if (current_ != nullptr) {
    current_->Done = true;
    current_->Host->Cancel();
    retired_.push_back(std::move(current_));
  }
  SweepRetired();
  // Clients are parked in closed_ with their notifiers disabled. They are destroyed here only when
  // no notifier callback is running (inNotifier_ is 0); otherwise a later Next clears closed_.
  // Destroying a Client closes its fd.
  for (auto& client : clients_) {
    if (client->ReadNote) client->ReadNote->setEnabled(false);
    if (client->WriteNote) client->WriteNote->setEnabled(false);
    closed_.push_back(std::move(client));
  }
  clients_.clear();
  if (inNotifier_ == 0) closed_.clear();
  // With form_ cleared, ScheduleNext and Next do nothing afterwards, so a second Close, as from
  // the destructor, finds nothing left to undo.
  if (form_ != nullptr) {
    form_->RemovePumpListener(pumpListener_);
    form_->SetStatus(statusPart_, QString());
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
