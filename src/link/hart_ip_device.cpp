/*
 * Runs a HART-IP client session on one non-blocking socket driven by the event loop. Open connects
 * and sends a session initiate. Readable events go to ReadDatagrams or ReadStream, which decode
 * messages for Handle, and each handler there matches an answer to the sequence number stored when
 * its request was sent. Write sends a request frame as a PDU once the session is Up, or holds it
 * for HandleInitiate. Answers queue in rx_ for Read. Every failure goes through Lose, which
 * reports once through Report; Report posts to the loop and is dropped if the device died or
 * generation_ moved on.
 */
#include "link/hart_ip_device.h"

#include "core/format.h"
#include "link/request_refusal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace HartIp;

namespace {

// This caps the recv calls of one readable wake-up, so a busy socket cannot hold the loop.
constexpr int kMaxReadsPerWake = 32;  // the loop gets its turn between bursts
// This bounds the TCP bytes queued in out_. A Send that would pass it loses the session.
constexpr std::size_t kMaxUnsent = 8192;
// This is the floor of the keep alive timer interval, whatever short inactivity timer the server
// grants.
constexpr int kMinKeepAliveMs = 100;
constexpr std::uint8_t kPreamble = 0xFF;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// What a failed socket call means, for the reason a session ended.
std::string SocketErrorText(int error) {
  return error == ECONNREFUSED ? "nothing answers on that port (connection refused)" : std::strerror(error);
}

// How a refusal of a request reads: the kind of message and, where it says more than "no", its
// status.
std::string RefusalText(const TMessage& message) {
  if (message.Type == mtResponse)
    return message.Status == kStatusSuccess ? "a response without a HART frame"
                                            : "a response with status " + StatusText(message.Status);
  const std::string what = message.Type == mtError ? "an error message" : "a NAK";
  return message.Status == kStatusSuccess ? what : what + " with status " + StatusText(message.Status);
}

}  // namespace

// This uses the default timing and, through the default argument, the system socket calls.
THartIpDevice::THartIpDevice(EventLoop& loop) : THartIpDevice(loop, TTiming()) {}

THartIpDevice::THartIpDevice(EventLoop& loop, const TTiming& timing, SocketCalls& calls)
    : loop_(loop), timing_(timing), calls_(calls) {}

THartIpDevice::~THartIpDevice() {
  OnReceived = nullptr;
  OnError = nullptr;
  Close();
}

// Reopening closes the current session first, and that close bumps generation_, so the reports it
// has posted are dropped.
bool THartIpDevice::Open(const std::string& name, std::string& error) {
  if (fd_ >= 0) Close();
  THartIpAddress address;
  if (!ParseHartIpPortName(name, address, error)) return false;
  address_ = address;

  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address_.V6) {
    auto* sa = reinterpret_cast<sockaddr_in6*>(&storage);
    sa->sin6_family = AF_INET6;
    sa->sin6_port = htons(address_.Port);
    // The host already passed inet_pton in ParseHartIpPortName, so the result is not checked again
    // here.
    inet_pton(AF_INET6, address_.Host.c_str(), &sa->sin6_addr);
    length = sizeof *sa;
  } else {
    auto* sa = reinterpret_cast<sockaddr_in*>(&storage);
    sa->sin_family = AF_INET;
    sa->sin_port = htons(address_.Port);
    inet_pton(AF_INET, address_.Host.c_str(), &sa->sin_addr);
    length = sizeof *sa;
  }
  // With SOCK_NONBLOCK, a TCP connect returns EINPROGRESS instead of blocking. A connected UDP
  // socket only receives datagrams from this server.
  const int type = (address_.Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
  fd_ = socket(address_.V6 ? AF_INET6 : AF_INET, type, 0);
  if (fd_ < 0) {
    error = "Cannot make a network socket for " + Where() + ": " + std::strerror(errno) + ".";
    return false;
  }
  if (address_.Tcp) {
    const int on = 1;
    // This makes the small HART-IP messages go out at once instead of being collected by Nagle's
    // algorithm.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  const bool connectedAtOnce = connect(fd_, reinterpret_cast<sockaddr*>(&storage), length) == 0;
  // EINPROGRESS means the connection is still being made. Flush then waits with a writable watch,
  // and OnWritable reads the outcome from SO_ERROR.
  if (!connectedAtOnce && errno != EINPROGRESS) {
    error = "Cannot reach " + Where() + ": " + std::strerror(errno) + ". Check the address and the network.";
    CloseSocket();
    return false;
  }
  // A report that Lose posted before this Open, with no Close in between, belongs to the old
  // session and is dropped by this bump.
  ++generation_;
  watch_ = loop_.WatchReadable(fd_, [this] { OnReadable(); });
  state_ = TState::Initiating;
  // UDP counts as connected at once; TCP counts only when connect returned 0.
  connected_ = !address_.Tcp || connectedAtOnce;
  answered_ = false;
  refusals_ = 0;
  lastHeardMs_ = loop_.NowMs();
  inactivityMs_ = timing_.InactivityCloseMs;
  // Send may call Lose, which closes the socket; the fd_ check below detects that.
  Send(miSessionInitiate, SessionInitiateBody(timing_.InactivityCloseMs), initiateSequence_);
  if (fd_ < 0) {
    ++generation_;  // the report of the failure is this answer
    error = "Cannot start a HART-IP session with " + Where() + ": " + lostReason_;
    state_ = TState::Closed;
    return false;
  }
  // One timer covers both the TCP connect and the initiate answer. ReplyTimedOut tells the two
  // apart by connected_.
  ArmReplyTimer();
  return true;
}

void THartIpDevice::Close() {
  if (fd_ >= 0 && state_ == TState::Up) {
    // Best effort: a server that does not hear it ends the session at its inactivity timer.
    const std::vector<std::uint8_t> bytes = Encode({kVersion, mtRequest, miSessionClose, 0, nextSequence_++, {}});
    // The close goes out directly only when no earlier bytes wait, so it never cuts into a partly
    // sent message on a TCP stream. Its sequence number is never waited for.
    if (out_.empty()) (void)calls_.Send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  CloseSocket();
  // OnReady and the reports already posted for this session are dropped by this bump.
  ++generation_;
  state_ = TState::Closed;
  rx_.clear();
  held_.clear();
  pduWaiting_ = false;
  keepAliveWaiting_ = false;
}

// This leaves state_ alone; each caller sets it.
void THartIpDevice::CloseSocket() {
  StopTimers();
  for (EventLoop::Handle* watch : {&watch_, &writeWatch_}) {
    if (*watch) loop_.Unwatch(*watch);
    *watch = 0;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  // The partial TCP message is discarded, so the next connection starts reading at a message
  // boundary.
  stream_.Reset();
}

void THartIpDevice::StopTimers() {
  for (EventLoop::Handle* timer : {&keepAliveTimer_, &replyTimer_}) {
    if (*timer) loop_.StopTimer(*timer);
    *timer = 0;
  }
}

// This returns count, preambles included, when the frame is sent or held, and 0 when nothing goes
// out.
int THartIpDevice::Write(const std::uint8_t* data, int count) {
  if (fd_ < 0 || count <= 0) return 0;
  int start = 0;
  while (start < count && data[start] == kPreamble) ++start;
  if (start == count) {
    Log("a request of preambles only was not sent");
    return 0;
  }
  const std::size_t frameSize = static_cast<std::size_t>(count - start);
  if (frameSize + kHeaderSize > kMaxMessage) {
    Log(Format("a request frame of %d bytes is too long for a HART-IP message; it was not sent",
               {static_cast<int>(frameSize)}));
    return 0;
  }
  std::vector<std::uint8_t> frame(data + start, data + count);
  if (state_ == TState::Up)
    SendPdu(frame);
  else
    held_ = std::move(frame);  // goes out once the session is open
  return count;
}

int THartIpDevice::Read(std::uint8_t* buffer, int maxCount) {
  // A negative maxCount makes count negative. The loop then copies nothing and the return value is
  // 0.
  const int count = std::min<int>(maxCount, static_cast<int>(rx_.size()));
  for (int i = 0; i < count; ++i) {
    buffer[i] = rx_.front();
    rx_.pop_front();
  }
  return std::max(0, count);
}

void THartIpDevice::Purge(bool input, bool output) {
  if (input) rx_.clear();
  if (output) {
    // The request given up: its answer, should it still come, is a late one.
    held_.clear();
    // With no request waiting, HandlePdu drops its answer and counts it in DroppedAnswers.
    pduWaiting_ = false;
  }
}

void THartIpDevice::SendPdu(const std::vector<std::uint8_t>& frame) {
  pduWaiting_ = true;
  Send(miTokenPassingPdu, frame, pduSequence_);
}

void THartIpDevice::Send(std::uint8_t id, std::vector<std::uint8_t> body, std::uint16_t& sequence) {
  // The caller's sequence variable is set before the bytes go out, so a fast answer already finds
  // it. The counter wraps from 65535 to 0.
  sequence = nextSequence_++;
  const std::vector<std::uint8_t> bytes = Encode({kVersion, mtRequest, id, 0, sequence, std::move(body)});
  if (address_.Tcp) {
    // On TCP, every message goes through out_, and Flush sends as much as the socket takes.
    if (out_.size() + bytes.size() > kMaxUnsent) {
      Lose("the server takes no more bytes");
      return;
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    Flush();
    return;
  }
  if (calls_.Send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0) return;
  const int error = errno;
  // On UDP, a full queue loses this message but keeps the session. A lost initiate or keep alive
  // is then caught by the reply timer.
  if (WouldBlock(error) || error == ENOBUFS)
    Log("a " + IdName(id) + " message was not sent: the socket's queue is full");
  else
    Lose("cannot send: " + SocketErrorText(error), error);
}

void THartIpDevice::Flush() {
  if (writeWatch_) return;  // the socket has no room yet: the watch sends when it has
  while (!out_.empty()) {
    const ssize_t sent = calls_.Send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      // The socket took bytes, so the TCP connection is made.
      connected_ = true;
      out_.erase(out_.begin(), out_.begin() + sent);
      continue;
    }
    const int error = errno;
    if (sent < 0 && error == EINTR) continue;
    if (sent < 0 && (WouldBlock(error) || error == ENOTCONN)) {
      // Still connecting, or the socket's queue is full: the rest goes when it can take it.
      writeWatch_ = loop_.WatchWritable(fd_, [this] { OnWritable(); });
      return;
    }
    Lose((connected_ ? "cannot send: " : "cannot connect: ") + SocketErrorText(error), error);
    return;
  }
}

void THartIpDevice::OnWritable() {
  // The writable watch is used once: it is removed here, and Flush adds it again if the socket
  // still has no room.
  if (writeWatch_) loop_.Unwatch(writeWatch_);
  writeWatch_ = 0;
  if (fd_ < 0) return;
  if (!connected_) {
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the non-blocking connect: 0 when it was made, otherwise the
    // connect error, such as ECONNREFUSED.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
      Lose("cannot connect: " + SocketErrorText(error), error);
      return;
    }
    connected_ = true;
  }
  Flush();
}

void THartIpDevice::OnReadable() {
  // A readable event can still arrive after Lose has closed the socket.
  if (fd_ < 0) return;
  if (address_.Tcp)
    ReadStream();
  else
    ReadDatagrams();
}

THartIpDevice::TRecvFailure THartIpDevice::RecvFailed(int error) {
  if (WouldBlock(error)) return TRecvFailure::NothingWaits;
  if (error == EINTR) return TRecvFailure::Retry;
  Lose(SocketErrorText(error), error);
  return TRecvFailure::Lost;
}

bool THartIpDevice::ReadDatagrams() {
  // Handle can call OnReceived, whose owner may destroy the device. alive then turns false, and
  // the loop returns without touching members.
  const LifeWatch alive = life_.Watch();
  for (int i = 0; i < kMaxReadsPerWake; ++i) {
    std::uint8_t buffer[kMaxMessage + 1];
    // MSG_TRUNC: the datagram's real length, so a longer one is recognised and dropped whole.
    const ssize_t received = recv(fd_, buffer, sizeof buffer, MSG_TRUNC);
    if (received < 0) {
      const TRecvFailure failure = RecvFailed(errno);
      if (failure == TRecvFailure::Retry) continue;
      // The result is true when the socket is drained and false when the session was lost.
      return failure == TRecvFailure::NothingWaits;
    }
    TMessage message;
    std::string why;
    bool taken = false;
    if (static_cast<std::size_t>(received) > kMaxMessage)
      why = Format("%d bytes, longer than a message may be", {static_cast<int>(received)});
    else
      taken = ReadDatagram(buffer, static_cast<std::size_t>(received), message, why);
    if (!taken) {
      // While the session is Initiating, an unreadable datagram ends it. Once the session is Up,
      // such a datagram is only dropped.
      if (state_ == TState::Initiating) {
        // The server's first word is not HART-IP as this program speaks it: no session.
        Lose("the server's answer is not a HART-IP message (" + why + "); check that the port serves HART-IP version " +
             std::to_string(kVersion));
        return false;
      }
      Log("a datagram was dropped: " + why);
      continue;
    }
    Handle(message);
    // This stops when the device is gone or a handler has lost the session.
    if (!alive || fd_ < 0) return false;
  }
  return true;
}

bool THartIpDevice::ReadStream() {
  const LifeWatch alive = life_.Watch();
  for (int i = 0; i < kMaxReadsPerWake; ++i) {
    std::uint8_t buffer[1024];
    const ssize_t received = recv(fd_, buffer, sizeof buffer, 0);
    // A zero-byte recv on a stream is the server's orderly close.
    if (received == 0) {
      Lose("the server closed the connection");
      return false;
    }
    if (received < 0) {
      const TRecvFailure failure = RecvFailed(errno);
      if (failure == TRecvFailure::Retry) continue;
      return failure == TRecvFailure::NothingWaits;
    }
    std::vector<TMessage> messages;
    std::string why;
    // stream_ joins messages across recv calls. After bytes that are not a message, the stream
    // cannot be split again, so the session ends.
    if (!stream_.Take(buffer, static_cast<std::size_t>(received), messages, why)) {
      Lose("the server sent bytes that are not a HART-IP message (" + why + "); check that the port serves HART-IP version " +
           std::to_string(kVersion));
      return false;
    }
    for (const TMessage& message : messages) {
      Handle(message);
      if (!alive || fd_ < 0) return false;
    }
  }
  return true;
}

void THartIpDevice::Handle(const TMessage& message) {
  // Every message counts as heard, even one dropped below, and this delays the next keep alive.
  lastHeardMs_ = loop_.NowMs();
  switch (message.Type) {
    case mtRequest:
      // Of the server's requests, only a session close is acted on.
      if (message.Id == miSessionClose)
        Lose("the server closed the session");
      else
        Log("a " + IdName(message.Id) + " request of the server was dropped: a master does not serve requests");
      return;
    case mtPublish:
      Log("a publish message was dropped: this program subscribes to none");
      return;
    default: break;
  }
  switch (message.Id) {
    case miSessionInitiate: HandleInitiate(message); break;
    case miKeepAlive: HandleKeepAlive(message); break;
    case miTokenPassingPdu: HandlePdu(message); break;
    case miSessionClose: break;  // the answer to ours; the socket is closed by then anyway
    default: Log("a " + TypeName(message.Type) + " to " + IdName(message.Id) + " was dropped: no such request was sent");
  }
}

void THartIpDevice::HandleInitiate(const TMessage& message) {
  // Only the answer to this session's initiate is taken; duplicate and late answers are dropped.
  if (state_ != TState::Initiating || message.Sequence != initiateSequence_) {
    Log(Format("a session initiate answer with sequence number %d was dropped: none waits", {static_cast<int>(message.Sequence)}));
    return;
  }
  // A nearest-value status means the server changed the requested timer, and the session still
  // starts.
  if (message.Type != mtResponse || (message.Status != kStatusSuccess && message.Status != kStatusNearestValue)) {
    Lose("the server refused the session (" + TypeName(message.Type) + ", status " + StatusText(message.Status) +
         "); it may serve other masters already, or not speak this version");
    return;
  }
  if (replyTimer_) loop_.StopTimer(replyTimer_);
  replyTimer_ = 0;
  std::uint32_t granted = 0;
  // The granted timer replaces the requested one; a zero or unreadable body keeps the requested
  // one.
  if (ReadInactivityTimer(message.Body, granted) && granted > 0) inactivityMs_ = granted;
  state_ = TState::Up;
  // A keep alive well inside the server's inactivity timer, even when it chose a shorter one.
  const int interval = std::max<int>(
      kMinKeepAliveMs, std::min<std::int64_t>(timing_.KeepAliveMs, static_cast<std::int64_t>(inactivityMs_) / 3));
  // The timer repeats at this interval, and KeepAliveTick decides each time whether the server has
  // been quiet long enough.
  keepAliveTimer_ = loop_.StartTimer(interval, true, [this] { KeepAliveTick(); });
  if (!held_.empty()) {
    std::vector<std::uint8_t> frame;
    frame.swap(held_);
    SendPdu(frame);
  }
  // The port lets the engine's held request go: from the loop, as every notification.
  const LifeWatch alive = life_.Watch();
  const unsigned generation = generation_;
  // The generation check drops this notification if Close or Open runs before the loop gets to it.
  loop_.Post([this, alive, generation] {
    if (alive && generation == generation_ && state_ == TState::Up && OnReady) OnReady();
  });
}

void THartIpDevice::HandleKeepAlive(const TMessage& message) {
  if (!keepAliveWaiting_ || message.Sequence != keepAliveSequence_) {
    Log(Format("a keep alive answer with sequence number %d was dropped: none waits", {static_cast<int>(message.Sequence)}));
    return;
  }
  keepAliveWaiting_ = false;
  if (replyTimer_) loop_.StopTimer(replyTimer_);
  replyTimer_ = 0;
  if (message.Type != mtResponse || message.Status != kStatusSuccess)
    Lose("the server refused the keep alive (" + TypeName(message.Type) + ", status " + StatusText(message.Status) +
         "): the session is over");
}

void THartIpDevice::HandlePdu(const TMessage& message) {
  // The answer is counted in DroppedAnswers.
  if (!pduWaiting_ || message.Sequence != pduSequence_) {
    ++dropped_;
    Log(pduWaiting_ ? Format("an answer with sequence number %d was dropped: the request waiting has %d",
                             {static_cast<int>(message.Sequence), static_cast<int>(pduSequence_)})
                    : Format("an answer with sequence number %d was dropped: no request waits", {static_cast<int>(message.Sequence)}));
    return;
  }
  pduWaiting_ = false;
  // Only a successful response with a frame is an answer; an error, a NAK, a failing status or an
  // empty body is a refusal.
  if (message.Type == mtResponse && message.Status == kStatusSuccess && !message.Body.empty()) {
    answered_ = true;
    Deliver(message.Body);
    return;
  }
  Refused(message);
}

void THartIpDevice::Refused(const TMessage& message) {
  // With kRefusalsBeforeAnyAnswer at 2, the first refusal is reported and the second, with no
  // answer yet, loses the session. After one answer, refusals are only reported, and the
  // short-circuit stops refusals_ from counting.
  if (!answered_ && ++refusals_ >= kRefusalsBeforeAnyAnswer) {
    Lose(Format("the server refused the first %d requests of the session and answered none (the last with %s); it "
                "passes no requests to instruments for this program: check the server and its settings",
                {refusals_, RefusalText(message)}));
    return;
  }
  Report(TSerialErrorKind::Other, kRequestRefusedMessage,
         "HART-IP: the server answered the request with " + RefusalText(message));
}

void THartIpDevice::Deliver(const std::vector<std::uint8_t>& frame) {
  // The frame analysis finds a frame by its preambles, as on a serial line.
  rx_.insert(rx_.end(), kAnswerPreambles, kPreamble);
  rx_.insert(rx_.end(), frame.begin(), frame.end());
  // The handler gets the total number of bytes queued, not just the new ones.
  if (OnReceived) OnReceived(static_cast<int>(rx_.size()));
}

void THartIpDevice::KeepAliveTick() {
  // Only one keep alive waits at a time.
  if (state_ != TState::Up || keepAliveWaiting_) return;
  // If the last message came at 4000 and the tick fires at 10000 (KeepAliveMs 10000, inactivity
  // 30000), 6000 < 10000 skips this tick. The tick at 20000 then sends.
  if (loop_.NowMs() - lastHeardMs_ < std::min<std::int64_t>(timing_.KeepAliveMs, inactivityMs_ / 3)) return;
  keepAliveWaiting_ = true;
  Send(miKeepAlive, {}, keepAliveSequence_);
  // If Send lost the session, no timer is started.
  if (fd_ >= 0) ArmReplyTimer();
}

void THartIpDevice::ArmReplyTimer() {
  if (replyTimer_) loop_.StopTimer(replyTimer_);
  replyTimer_ = loop_.StartTimer(timing_.ReplyTimeoutMs, false, [this] {
    // The timer has fired once and is finished, so its handle is cleared before anything else
    // runs.
    replyTimer_ = 0;
    ReplyTimedOut();
  });
}

void THartIpDevice::ReplyTimedOut() {
  // When the session is Up and no keep alive waits, a firing timer does nothing.
  if (state_ == TState::Initiating && !connected_)
    Lose(Format("the server did not take the TCP connection within %d ms; it may be overloaded (its queue of "
                "connections is full) or something on the way drops the connection",
                {timing_.ReplyTimeoutMs}));
  else if (state_ == TState::Initiating)
    Lose(Format("no answer to the session initiate within %d ms; check the address, the port, the protocol "
                "(UDP or TCP) and that the device serves HART-IP",
                {timing_.ReplyTimeoutMs}));
  else if (keepAliveWaiting_)
    Lose(Format("no answer to the keep alive within %d ms: the session is lost", {timing_.ReplyTimeoutMs}));
}

void THartIpDevice::Report(TSerialErrorKind kind, const std::string& message, const std::string& detail, int code) {
  // The report is posted, never made from inside the current call, and it is dropped if the device
  // is gone or generation_ has changed.
  const LifeWatch alive = life_.Watch();
  const unsigned generation = generation_;
  SerialError error{kind, message, code, detail};
  loop_.Post([this, alive, generation, error] {
    if (alive && generation == generation_ && OnError) OnError(error);
  });
}

void THartIpDevice::Lose(const std::string& reason, int code) {
  // Only the first loss of a session is reported. Later failures stay silent until Open.
  if (state_ == TState::Lost) return;
  CloseSocket();
  state_ = TState::Lost;
  pduWaiting_ = false;
  keepAliveWaiting_ = false;
  held_.clear();
  lostReason_ = reason;
  // The fixed message is what the port treats as a lost port; the reason goes into the detail
  // text.
  Report(TSerialErrorKind::ReadFailed, "ReadFile function failed", "HART-IP " + Where() + ": " + reason, code);
}
