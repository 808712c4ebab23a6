// SPDX-License-Identifier: MIT
// The control socket's clients: accepted, read into queues of lines, answered, told and
// closed when idle, dropped when gone; and the status bar's count of them.
#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

#include "frontpanel/ControlServerParts.h"

using control::Clock;
using control::QueuedLine;

namespace {

// True for a byte that has no place in a line of text (the tab and UTF-8 bytes do).
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// True when the peer of a stream socket has closed it altogether, not just its sending side
// (a Unix socket tells the two apart; over TCP a close looks like a half-close until an
// answer is refused).
bool PeerGone(int fd) {
  pollfd watched{fd, POLLRDHUP, 0};
  return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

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
        client.In.assign(1, '\n');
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
  QString text = QCoreApplication::translate("ControlServer", "Listening on %1").arg(where_);
  if (!tokenPath_.empty()) {
    text += QCoreApplication::translate("ControlServer", " (token in %1)").arg(QString::fromStdString(tokenPath_));
  }
  // English says "1 client" and "0 clients"; the plural form of the other counts is the
  // catalogue's (French says "0 client").
  text += count == 1 ? QCoreApplication::translate("ControlServer", ": 1 client")
                     : QCoreApplication::translate("ControlServer", ": %n clients", nullptr, count);
  form_->SetStatus(statusPart_, text);
}
