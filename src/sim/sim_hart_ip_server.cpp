/*
 * Serves a SimLine to HART-IP clients over UDP and TCP bound to one loopback port. Each UDP source
 * address and each accepted connection becomes a TPeer in peers_. Callbacks capture the peer's id
 * and look it up again, since a peer can be dropped at any time. Serve handles sessions and
 * keep-alives itself and passes token-passing PDUs through the line in ServePdu; line answers go
 * back from timers kept in timers_. Close undoes Open and may run any number of times.
 */
#include "sim/sim_hart_ip_server.h"

#include "core/format.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace HartIp;

namespace {

constexpr int kMaxConnections = 8;
constexpr int kPreambles = 5;
// How many UDP ports a request for port 0 tries before giving up on finding one that is also free
// for TCP.
constexpr int kBindAttempts = 20;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

}  // namespace

SimHartIpServer::SimHartIpServer(EventLoop& loop, SimLine& line) : loop_(loop), line_(line) {}

SimHartIpServer::~SimHartIpServer() { Close(); }

bool SimHartIpServer::Open(int port, std::string& error) {
  Close();
  for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (udp_ < 0 || listener_ < 0) {
      error = std::string("cannot make a socket: ") + std::strerror(errno);
      Close();
      return false;
    }
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(port);
    if (bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      error = Format("cannot serve UDP port %d on the loopback: ", {port}) + std::strerror(errno);
      Close();
      return false;
    }
    socklen_t length = sizeof address;
    // Port 0 lets the system pick the UDP port; reading it back gives the port that TCP must bind
    // too.
    getsockname(udp_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0) break;
    const int failure = errno;
    Close();
    // Only port 0 retries, and only on EADDRINUSE; a fixed port already taken for TCP fails at
    // once.
    if (port != 0 || failure != EADDRINUSE) {
      error = Format("cannot serve TCP port %d on the loopback: ", {port}) + std::strerror(failure);
      return false;
    }
    // The free UDP port chosen is taken for TCP: another one.
  }
  // The Close in each failed attempt set udp_ to -1, so this catches the case where every attempt
  // was used up.
  if (udp_ < 0) {
    error = "cannot find a port free for both UDP and TCP on the loopback";
    return false;
  }
  udpWatch_ = loop_.WatchReadable(udp_, [this] { ReadDatagrams(); });
  listenWatch_ = loop_.WatchReadable(listener_, [this] { AcceptConnections(); });
  return true;
}

void SimHartIpServer::Close() {
  // Pending answers are stopped first, so none fires after its peer is gone.
  for (EventLoop::Handle timer : timers_) loop_.StopTimer(timer);
  timers_.clear();
  while (!peers_.empty()) DropPeer(peers_.begin()->first);
  for (EventLoop::Handle* watch : {&udpWatch_, &listenWatch_}) {
    if (*watch) loop_.Unwatch(*watch);
    *watch = 0;
  }
  // Reset to -1 so that a later Close, from Open or the destructor, closes nothing twice.
  for (int* fd : {&udp_, &listener_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void SimHartIpServer::AcceptConnections() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    int tcpPeers = 0;
    // UDP peers share the map, so only entries with Tcp set count against the limit.
    for (const auto& [id, peer] : peers_) tcpPeers += peer.Tcp;
    if (tcpPeers >= kMaxConnections) {
      Log("connection refused: too many");
      ::close(fd);
      continue;
    }
    const std::uint64_t id = nextPeer_++;
    TPeer& peer = peers_[id];
    peer.Tcp = true;
    peer.Fd = fd;
    peer.Watch = loop_.WatchReadable(fd, [this, id] { ReadConnection(id); });
    Log("connection accepted");
  }
}

void SimHartIpServer::DropPeer(std::uint64_t id) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  if (it->second.Watch) loop_.Unwatch(it->second.Watch);
  if (it->second.Fd >= 0) ::close(it->second.Fd);
  peers_.erase(it);
}

std::uint64_t SimHartIpServer::UdpPeer(const sockaddr_in& address) {
  // UDP clients are told apart by address and port. A new source gets a new id and keeps it until
  // a session close or Close.
  for (const auto& [id, peer] : peers_)
    if (!peer.Tcp && SameAddress(peer.Address, address)) return id;
  const std::uint64_t id = nextPeer_++;
  peers_[id].Address = address;
  return id;
}

void SimHartIpServer::ReadDatagrams() {
  for (;;) {
    std::uint8_t buffer[kMaxMessage + 1];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // With MSG_TRUNC, recvfrom returns the datagram's real length, so the spare byte of buffer and
    // the kMaxMessage check catch datagrams that are too long.
    const ssize_t received = recvfrom(udp_, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
    if (received < 0) return;
    TMessage request;
    std::string why;
    if (static_cast<std::size_t>(received) > kMaxMessage ||
        !ReadDatagram(buffer, static_cast<std::size_t>(received), request, why)) {
      Log("datagram dropped: " + why);
      continue;
    }
    Serve(UdpPeer(from), request);
  }
}

void SimHartIpServer::ReadConnection(std::uint64_t id) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  std::uint8_t buffer[1024];
  const ssize_t received = recv(it->second.Fd, buffer, sizeof buffer, 0);
  // A non-blocking read with nothing ready just waits for the next readiness. 0 bytes means the
  // client closed, and any other error drops the peer as well.
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (received <= 0) {
    Log("connection closed by the client");
    DropPeer(id);
    return;
  }
  std::vector<TMessage> requests;
  std::string why;
  // Reader keeps partial messages between reads and may yield several messages from one read; a
  // stream it cannot parse ends the connection.
  if (!it->second.Reader.Take(buffer, static_cast<std::size_t>(received), requests, why)) {
    Log("connection dropped: " + why);
    DropPeer(id);
    return;
  }
  for (const TMessage& request : requests) {
    // Serving may drop the peer, as on a failed send; the remaining requests are then discarded.
    if (!peers_.count(id)) return;
    Serve(id, request);
  }
}

void SimHartIpServer::Serve(std::uint64_t id, const TMessage& request) {
  if (Faults.Silent || request.Type != mtRequest) return;
  Log("RX " + TypeName(request.Type) + " " + IdName(request.Id) + Format(" #%d", {static_cast<int>(request.Sequence)}));
  TPeer& peer = peers_[id];
  switch (request.Id) {
    case miSessionInitiate:
      if (Faults.RefuseSessions) {
        Reply(id, request, mtResponse, Faults.RefuseSessions);
      } else if (request.Body.size() < kSessionInitiateBody) {
        Reply(id, request, mtResponse, 5);  // too few data bytes
      } else {
        peer.Session = true;
        ++sessionsOpened_;
        Reply(id, request, mtResponse, kStatusSuccess, request.Body);
      }
      return;
    case miSessionClose: {
      // Read before Reply, because a failed TCP send drops the peer and leaves peer dangling. Only
      // UDP peers are dropped on a session close.
      const bool tcp = peer.Tcp;
      peer.Session = false;
      ++sessionsClosed_;
      Reply(id, request, mtResponse, kStatusSuccess);
      if (!tcp) DropPeer(id);
      return;
    }
    case miKeepAlive:
      ++keepAlives_;
      Reply(id, request, peer.Session ? mtResponse : mtNak, kStatusSuccess);
      return;
    case miTokenPassingPdu:
      ServePdu(id, request);
      return;
    default:
      Reply(id, request, mtError, 2);  // not a message this server knows
  }
}

void SimHartIpServer::ServePdu(std::uint64_t id, const TMessage& request) {
  ++pduRequests_;
  TPeer& peer = peers_[id];
  if (!peer.Session) {
    Reply(id, request, mtNak, kStatusSuccess);
    return;
  }
  // One-shot. Over TCP it ends the connection without an answer; over UDP it ends the session and
  // sends the client a session close request instead of an answer.
  if (Faults.CloseOnNextRequest) {
    Faults.CloseOnNextRequest = false;
    if (peer.Tcp) {
      Log("connection ended by the server");
      DropPeer(id);
    } else {
      peer.Session = false;
      TMessage close;
      close.Type = mtRequest;
      close.Id = miSessionClose;
      SendBytes(id, Encode(close));
    }
    return;
  }
  // The close fault comes before error answers, which come before NAKs; each count falls by one
  // per PDU.
  if (Faults.ErrorAnswers > 0) {
    --Faults.ErrorAnswers;
    Reply(id, request, mtError, 32);  // busy
    return;
  }
  if (Faults.NakAnswers > 0) {
    --Faults.NakAnswers;
    Reply(id, request, mtNak, kStatusSuccess);
    return;
  }
  // On the line the frame goes with preambles; every PDU is a frame of its own.
  SimBytes frame(kPreambles, 0xFF);
  frame.insert(frame.end(), request.Body.begin(), request.Body.end());
  // Reset so that bytes left from an earlier incomplete frame cannot merge with this one.
  line_.ResetReceiver();
  // The line may give several answers or none; with none, the client gets nothing back.
  for (const SimAnswer& answer : line_.Receive(frame.data(), frame.size(), loop_.NowMs())) {
    std::vector<std::uint8_t> body(answer.Bytes.begin(), answer.Bytes.end());
    std::size_t preambles = 0;
    while (preambles < body.size() && body[preambles] == 0xFF) ++preambles;
    body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(preambles));
    if (body.empty()) continue;
    TMessage response = request;
    response.Type = mtResponse;
    response.Status = kStatusSuccess;
    response.Body = std::move(body);
    std::vector<std::uint8_t> bytes = Encode(response);
    if (Faults.HoldNextAnswer) {
      Faults.HoldNextAnswer = false;
      // The held answer waits in the peer and goes out just before that peer's next timed answer.
      peer.Held = std::move(bytes);
      continue;
    }
    // The handle is shared so the callback can erase its own handle from timers_ when it fires; it
    // is filled in once StartTimer returns.
    auto handle = std::make_shared<EventLoop::Handle>(0);
    *handle = loop_.StartTimer(answer.DelayMs, false, [this, handle, id, bytes = std::move(bytes)] {
      timers_.erase(*handle);
      const auto it = peers_.find(id);
      if (it == peers_.end()) return;
      if (!it->second.Held.empty()) {
        std::vector<std::uint8_t> late;
        late.swap(it->second.Held);
        SendBytes(id, late);
      }
      SendBytes(id, bytes);
    });
    timers_.insert(*handle);
  }
}

void SimHartIpServer::Reply(std::uint64_t id, const TMessage& request, std::uint8_t type, std::uint8_t status,
                            std::vector<std::uint8_t> body) {
  TMessage reply = request;
  reply.Type = type;
  reply.Status = status;
  reply.Body = std::move(body);
  SendBytes(id, Encode(reply));
}

void SimHartIpServer::SendBytes(std::uint64_t id, const std::vector<std::uint8_t>& bytes) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  const TPeer& peer = it->second;
  Log("TX " + HexDump(bytes.data(), bytes.size()));
  if (peer.Tcp) {
    // There is no buffering: a short or failed non-blocking write drops the connection instead of
    // waiting.
    if (send(peer.Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(bytes.size())) {
      Log("connection dropped: the client takes no more bytes");
      DropPeer(id);
    }
    return;
  }
  sendto(udp_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer.Address),
         sizeof peer.Address);
}

void SimHartIpServer::Log(const std::string& text) {
  if (OnLog) OnLog(text);
}
