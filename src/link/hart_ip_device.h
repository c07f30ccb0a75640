#pragma once
// A HART-IP client behind the serial device seam, so a line can be a HART-IP connection with
// the engine and everything above it unchanged. Open starts a session as the primary master
// (UDP by default, TCP for "hart-ip+tcp://"); the device is Ready once the server has accepted
// it, and the port holds the engine's requests until then. Each written request frame goes out
// without its preambles as a token-passing PDU with the next sequence number; the answer to the
// request waiting comes back with the two preambles the frame analysis finds a frame by, as from
// a serial line. While the server is quiet a keep alive holds the session; Close ends it.
//
// Everything is non-blocking and runs on the event loop; a TCP connection that is still being
// made, or whose queue is full, is waited for with a writable watch. What the engine must hear:
// - an answer with another sequence number than the request waiting (a late answer to a request
//   the engine has repeated since) is dropped, with a log line (a SerialError of kind Other);
// - an error or NAK message for the request waiting is reported as a refusal
//   (link/request_refusal.h), which ends the engine's wait at once (it repeats, then "No answer!");
// - a session that does not start (no answer to the session initiate, a TCP connection never
//   accepted, an answer that is not a HART-IP message of this version), a session the server
//   refuses or closes, a server that refuses the first requests of a session and answers none, a
//   keep alive left unanswered, a TCP connection closed by the server or a socket failure end
//   the session and are reported once as a lost port ("ReadFile function failed", the reason in
//   the system message).
// No RTS, no character pacing; line settings do not apply and are taken as they are.
#include "core/event_loop.h"
#include "core/life_token.h"
#include "link/hart_ip_address.h"
#include "link/hart_ip_message.h"
#include "link/serial_device.h"
#include "link/socket_calls.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class THartIpDevice : public SerialDevice {
public:
  struct TTiming {
    // Asked of the server: it ends the session after this long without a message from us.
    std::uint32_t InactivityCloseMs = 30000;
    // A keep alive goes out after this long without a message from the server.
    int KeepAliveMs = 10000;
    // How long a session initiate or keep alive may wait for its answer.
    int ReplyTimeoutMs = 3000;
  };

  explicit THartIpDevice(EventLoop& loop);
  THartIpDevice(EventLoop& loop, const TTiming& timing, SocketCalls& calls = SocketCalls::System());
  ~THartIpDevice() override;
  THartIpDevice(const THartIpDevice&) = delete;
  THartIpDevice& operator=(const THartIpDevice&) = delete;

  bool Open(const std::string& name, std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool Configure(const SerialLineSettings&) override { return true; }
  int Write(const std::uint8_t* data, int count) override;
  int BytesWaiting() override { return static_cast<int>(rx_.size()); }
  int Read(std::uint8_t* buffer, int maxCount) override;
  void Purge(bool input, bool output) override;
  void SetDTR(bool on) override { dtr_ = on; }
  bool DTR() const override { return dtr_; }
  // The session is open: requests go out at once (a request written before waits for it).
  bool Ready() const override { return SessionUp(); }

  bool SessionUp() const { return state_ == TState::Up; }
  std::uint32_t InactivityCloseMs() const { return inactivityMs_; }
  // Answers dropped because their sequence number was not the one waited for.
  int DroppedAnswers() const { return dropped_; }

  // The preambles put in front of an answer (the frame analysis needs two).
  static constexpr int kAnswerPreambles = 2;
  // A server that refuses this many requests of a session before it has answered one serves
  // no instruments to this program: the session is given up.
  static constexpr int kRefusalsBeforeAnyAnswer = 2;

private:
  enum class TState { Closed, Initiating, Up, Lost };

  void Send(std::uint8_t id, std::vector<std::uint8_t> body, std::uint16_t& sequence);
  void Flush();
  // The TCP socket can take bytes again, or its connection was made or failed.
  void OnWritable();
  void SendPdu(const std::vector<std::uint8_t>& frame);
  void OnReadable();
  bool ReadDatagrams();
  bool ReadStream();
  // What a failed recv means: read again (interrupted), stop for now (nothing more waits), or
  // the line is lost (reported here).
  enum class TRecvFailure { Retry, NothingWaits, Lost };
  TRecvFailure RecvFailed(int error);
  void Handle(const HartIp::TMessage& message);
  void HandleInitiate(const HartIp::TMessage& message);
  void HandleKeepAlive(const HartIp::TMessage& message);
  void HandlePdu(const HartIp::TMessage& message);
  void Refused(const HartIp::TMessage& message);
  void Deliver(const std::vector<std::uint8_t>& frame);
  void KeepAliveTick();
  void ReplyTimedOut();
  void ArmReplyTimer();
  void StopTimers();
  // Reported from the event loop (never from inside Write or Read).
  void Report(TSerialErrorKind kind, const std::string& message, const std::string& detail, int code = 0);
  void Log(const std::string& text) { Report(TSerialErrorKind::Other, "HART-IP: " + text, ""); }
  void Lose(const std::string& reason, int code = 0);
  void CloseSocket();
  std::string Where() const { return HartIpPortName(address_); }

  EventLoop& loop_;
  TTiming timing_;
  SocketCalls& calls_;
  LifeToken life_;
  THartIpAddress address_;
  TState state_ = TState::Closed;
  int fd_ = -1;
  EventLoop::Handle watch_ = 0;
  EventLoop::Handle writeWatch_ = 0;  // while bytes wait for the TCP socket
  EventLoop::Handle keepAliveTimer_ = 0;
  EventLoop::Handle replyTimer_ = 0;
  std::uint16_t nextSequence_ = 0;
  std::uint16_t initiateSequence_ = 0;
  std::uint16_t keepAliveSequence_ = 0;
  bool keepAliveWaiting_ = false;
  std::uint16_t pduSequence_ = 0;
  bool pduWaiting_ = false;
  bool connected_ = false;   // the TCP connection is made (UDP: always)
  bool answered_ = false;    // a request of this session was answered
  int refusals_ = 0;         // requests refused before the first answer
  std::vector<std::uint8_t> held_;  // the request written before the session was up
  std::vector<std::uint8_t> out_;   // bytes the TCP socket has not taken yet
  HartIp::TStreamReader stream_;
  std::deque<std::uint8_t> rx_;
  std::int64_t lastHeardMs_ = 0;
  std::uint32_t inactivityMs_ = 0;
  int dropped_ = 0;
  unsigned generation_ = 0;  // bumped by Open and Close: reports of an earlier session are dropped
  std::string lostReason_;
  bool dtr_ = false;
};
