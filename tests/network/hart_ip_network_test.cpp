// The network over HART-IP: the client device against the simulator's HART-IP server on real
// loopback sockets (UDP and TCP), detection and polling end to end, and what a server may do to
// a session: refuse it, answer with error and NAK messages, answer late, go quiet, close it; and
// small hostile servers whose sessions never start.
// The loop runs until a condition holds, with a bound; nothing sleeps.
#include "core/poll_event_loop.h"
#include "devices/dev_hart_generic.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "link/hart_ip_device.h"
#include "link/log_model.h"
#include "network/hart_network.h"
#include "sim/sim_hart_ip_server.h"
#include "sim/sim_maker_instrument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

class NoWindow : public TDevWindow {
public:
  void ShowWindow() override { visible = true; }
  void HideWindow() override { visible = false; }
  bool IsWindowVisible() const override { return visible; }
  void RefreshValues() override {}
  bool visible = false;
};

// Runs the loop until `done` holds or `boundMs` have passed; true when it holds.
bool RunUntil(PollEventLoop& loop, const std::function<bool()>& done, int boundMs) {
  if (done()) return true;
  const EventLoop::Handle check = loop.StartTimer(1, true, [&] {
    if (done()) loop.Quit(0);
  });
  loop.RunFor(boundMs);
  loop.StopTimer(check);
  return done();
}

std::vector<std::uint8_t> Command0(int address) {
  std::vector<std::uint8_t> frame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, static_cast<std::uint8_t>(0x80 | address), 0x00, 0x00};
  std::uint8_t check = 0;
  for (std::size_t i = 5; i < frame.size(); ++i) check ^= frame[i];
  frame.push_back(check);
  return frame;
}

class HartIpNetwork : public ::testing::TestWithParam<bool> {
protected:
  HartIpNetwork() {
    for (std::uint8_t address : {0, 1}) {
      SimIdentity id;
      id.ManufacturerID = kSimMakerManufacturer;
      id.DeviceType = SimMakerDeviceType(SimMakerModel::UE500);
      id.DeviceID = 0x0A1B01 + address;
      id.PollingAddress = address;
      line.Add(std::make_unique<SimMakerInstrument>(SimMakerModel::UE500, id)).TurnaroundMs = 2;
    }
    std::string error;
    EXPECT_TRUE(server.Open(0, error)) << error;
    THartIpDevice::TTiming timing;
    timing.KeepAliveMs = 150;
    timing.ReplyTimeoutMs = 300;
    engine = std::make_unique<TComEngine>(loop, [this, timing](const std::string&) {
      auto owned = std::make_unique<THartIpDevice>(loop, timing);
      device = owned.get();
      return owned;
    });
    engine->SetLogForm(&log);
    engine->SetEndAnswerAtLastByte(true);
    engine->SetWaitTimeout(400);
    engine->SetGapTime(100);
    engine->SetPort(std::string(GetParam() ? "hart-ip+tcp" : "hart-ip") + "://127.0.0.1:" +
                    std::to_string(server.Port()));
    lostLink = engine->OnComEngineTerminatedError.Connect([this](TComEngine*, const std::string&, int) { ++lost; });
    engine->Open();
    net = std::make_unique<THARTNetwork>(loop, 1);
    net->SetComEngine(engine.get());
    for (const char* cls : {"THARTQorUE500MeasWForm", "THARTQorGenericMeasWForm", "THARTGenericMeasWForm"})
      TDevWindowFactories::Register(dwk_Meas, cls,
                                    [](TDev_HartGeneric&, const TDevWindowPlace&) { return std::make_unique<NoWindow>(); });
  }
  ~HartIpNetwork() override {
    net.reset();
    engine.reset();
    TDevWindowFactories::Clear();
  }

  void Detect() {
    net->FOnlyFirstDetect = false;
    net->Detect(1);
    ASSERT_TRUE(RunUntil(loop, [&] { return !net->DetectingIsProgress(); }, 10000));
    ASSERT_EQ(2, net->DeviceCount());
  }
  bool LogContains(const std::string& text) const {
    for (const TLogLine& l : log.Lines())
      if (l.Message.find(text) != std::string::npos) return true;
    return false;
  }
  // Sends command 0 to `address` through the engine alone; answers and errors are collected.
  void SendCommand0(int address) {
    net->SetComEngine(nullptr);
    engine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) { answers.emplace_back(b, b + c); };
    engine->OnError = [this](TComEngine*, const std::string& m) { errors.push_back(m); };
    const std::vector<std::uint8_t> frame = Command0(address);
    ASSERT_TRUE(engine->Send(frame.data(), static_cast<int>(frame.size())));
  }

  PollEventLoop loop;
  SimLine line;
  SimHartIpServer server{loop, line};
  TLogModel log{1};
  THartIpDevice* device = nullptr;
  std::unique_ptr<TComEngine> engine;
  std::unique_ptr<THARTNetwork> net;
  int lost = 0;
  EventConnection lostLink;
  std::vector<std::vector<std::uint8_t>> answers;
  std::vector<std::string> errors;
};

TEST_P(HartIpNetwork, DetectsPollsKeepsTheSessionAliveAndClosesIt) {
  Detect();
  EXPECT_EQ(1, server.SessionsOpened());
  net->ShowDeviceMeroAblak(1, {});
  int turns = 0;
  net->OnPollingDeviceProgress = [&](THARTNetwork&, int dev, int, int state) {
    turns += dev == 1 && state == kPollStateTurnAllOk;
  };
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(RunUntil(loop, [&] { return turns >= 3; }, 10000));
  net->DevicesPollingStop();
  ASSERT_TRUE(RunUntil(loop, [&] { return !net->PollingStateIsProgress(); }, 5000));
  // Idle: the keep alive holds the session.
  const int before = server.KeepAlives();
  ASSERT_TRUE(RunUntil(loop, [&] { return server.KeepAlives() >= before + 2; }, 5000));
  EXPECT_EQ(0, lost);
  EXPECT_FALSE(LogContains("ComportError")) << "unexpected HART-IP trouble";
  EXPECT_EQ(1, server.SessionsOpened());
  // The answers reached the frame analysis as from a serial line: with preambles.
  EXPECT_TRUE(LogContains("ff ff 86")) << "answers are logged with the preambles the analysis needs";

  engine->Close();
  ASSERT_TRUE(RunUntil(loop, [&] { return server.SessionsClosed() == 1 || server.Connections() == 0; }, 3000));
  EXPECT_EQ(0, lost);
}

TEST_P(HartIpNetwork, ErrorAndNakMessagesEndTheWaitAtOnceAndTheRequestIsRepeated) {
  ASSERT_TRUE(RunUntil(loop, [&] { return device && device->SessionUp(); }, 3000));
  // A session whose server has answered: later refusals are refusals of single requests.
  SendCommand0(0);
  ASSERT_TRUE(RunUntil(loop, [&] { return !answers.empty() || !errors.empty(); }, 3000));
  ASSERT_EQ(1u, answers.size());
  answers.clear();
  engine->SetWaitTimeout(5000);  // only a refusal can end the wait within the bound below
  server.Faults.ErrorAnswers = 1;
  server.Faults.NakAnswers = 1;
  SendCommand0(0);
  ASSERT_TRUE(RunUntil(loop, [&] { return !answers.empty() || !errors.empty(); }, 3000));
  EXPECT_EQ(1u, answers.size());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(LogContains("ComportError: Request refused (HART-IP: the server answered the request with an error message with status 32)"));
  // A NAK's status 0 says nothing: it is not named as a success.
  EXPECT_TRUE(LogContains("ComportError: Request refused (HART-IP: the server answered the request with a NAK)"));
  EXPECT_FALSE(LogContains("(success)"));
  EXPECT_EQ(2, engine->GetReSendLastFrameNum() + engine->RetryCount());

  // Refused every time: the engine's own error once the repeats are used up.
  answers.clear();
  server.Faults.NakAnswers = 100;
  SendCommand0(0);
  ASSERT_TRUE(RunUntil(loop, [&] { return !answers.empty() || !errors.empty(); }, 4000));
  EXPECT_THAT(errors, ::testing::ElementsAre("No answer!"));
  EXPECT_EQ(0, lost);
}

TEST_P(HartIpNetwork, ALateAnswerWithAnOldSequenceNumberIsDroppedWithALogLine) {
  ASSERT_TRUE(RunUntil(loop, [&] { return device && device->SessionUp(); }, 3000));
  engine->SetWaitTimeout(150);
  server.Faults.HoldNextAnswer = true;  // the first answer comes only with the repeat's answer
  SendCommand0(1);
  ASSERT_TRUE(RunUntil(loop, [&] { return !answers.empty() || !errors.empty(); }, 3000));
  // The log line comes from the loop, after the answer that was dropped.
  ASSERT_TRUE(RunUntil(loop, [&] { return LogContains("was dropped: the request waiting has"); }, 1000));
  EXPECT_EQ(1, device->DroppedAnswers());
  EXPECT_EQ(1u, answers.size());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(1, engine->RetryCount());
  EXPECT_EQ(2, server.PduRequests());
}

struct SessionEnd {
  const char* name;
  std::function<void(SimHartIpServer&)> fault;
  const char* reason;  // in the log's ComEngineError line
  bool needsTraffic;   // the fault shows on the next request
};

TEST_P(HartIpNetwork, ASessionThatEndsIsReportedLikeALostPortAndEndsTheActivity) {
  const SessionEnd cases[] = {
      {"quiet server", [](SimHartIpServer& s) { s.Faults.Silent = true; }, "no answer to the keep alive", false},
      {"server ends the connection", [](SimHartIpServer& s) { s.Faults.CloseOnNextRequest = true; },
       GetParam() ? "the server closed the connection" : "the server closed the session", true},
  };
  for (const SessionEnd& c : cases) {
    SCOPED_TRACE(c.name);
    lost = 0;
    engine->Close();
    engine->Open();
    Detect();
    c.fault(server);
    std::string endText;
    net->OnErrorByDeviceDetect = [&](THARTNetwork&, int, const std::string& text, bool) { endText = text; };
    if (c.needsTraffic) {
      net->FOnlyFirstDetect = false;
      net->Detect(1);
    }
    ASSERT_TRUE(RunUntil(loop, [&] { return lost > 0; }, 5000));
    ASSERT_TRUE(RunUntil(loop, [&] { return !net->DetectingIsProgress(); }, 5000));
    EXPECT_EQ(1, lost);
    EXPECT_TRUE(LogContains(c.reason));
    if (c.needsTraffic) {
      EXPECT_EQ(THARTNetwork::kPortLostText, endText);
    }
    EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
    server.Faults = {};
  }
  // A refused session is a lost port at once, with the server's reason.
  lost = 0;
  server.Faults.RefuseSessions = 15;
  engine->Close();
  engine->Open();
  ASSERT_TRUE(RunUntil(loop, [&] { return lost > 0; }, 3000));
  EXPECT_TRUE(LogContains("the server refused the session (response, status 15 (all sessions in use))"));
}

INSTANTIATE_TEST_SUITE_P(Transport, HartIpNetwork, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Udp"; });

// A hostile HART-IP server on 127.0.0.1, over UDP or TCP: `answer` gives the bytes sent back for
// each request it can read (none: silence). A TCP connection is accepted and kept, never served
// otherwise. It lives as long as the test's loop and stops with it.
class HostileServer {
public:
  using TAnswer = std::function<std::vector<std::uint8_t>(const HartIp::TMessage& request)>;

  HostileServer(PollEventLoop& loop, bool tcp, TAnswer answer) : loop_(loop), tcp_(tcp), answer_(std::move(answer)) {
    fd_ = socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (tcp && listen(fd_, 4) != 0) || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    watches_.push_back(loop_.WatchReadable(fd_, [this] { tcp_ ? Accept() : ReadDatagrams(); }));
  }
  ~HostileServer() {
    for (EventLoop::Handle watch : watches_) loop_.Unwatch(watch);
    for (auto& [fd, reader] : connections_) close(fd);
    if (fd_ >= 0) close(fd_);
  }
  std::string Name() const { return std::string(tcp_ ? "hart-ip+tcp" : "hart-ip") + "://127.0.0.1:" + std::to_string(port_); }
  // Token-passing requests received.
  int Pdus() const { return pdus_; }

  // The answer a server of this program's version gives to `request`.
  static std::vector<std::uint8_t> Reply(const HartIp::TMessage& request, std::uint8_t type, std::uint8_t status,
                                         std::vector<std::uint8_t> body = {}) {
    return HartIp::Encode({HartIp::kVersion, type, request.Id, status, request.Sequence, std::move(body)});
  }

private:
  std::vector<std::uint8_t> Answer(const HartIp::TMessage& request) {
    pdus_ += request.Id == HartIp::miTokenPassingPdu;
    return answer_(request);
  }
  void ReadDatagrams() {
    std::uint8_t buffer[600];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    for (ssize_t n; (n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0;) {
      HartIp::TMessage request;
      std::string why;
      if (!HartIp::ReadDatagram(buffer, static_cast<std::size_t>(n), request, why)) continue;
      const std::vector<std::uint8_t> bytes = Answer(request);
      if (!bytes.empty()) sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }
  void Accept() {
    for (int fd; (fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
      connections_[fd];
      watches_.push_back(loop_.WatchReadable(fd, [this, fd] { ReadConnection(fd); }));
    }
  }
  void ReadConnection(int fd) {
    std::uint8_t buffer[600];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      std::vector<HartIp::TMessage> requests;
      std::string why;
      connections_[fd].Take(buffer, static_cast<std::size_t>(n), requests, why);
      for (const HartIp::TMessage& request : requests) {
        const std::vector<std::uint8_t> bytes = Answer(request);
        if (!bytes.empty()) (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
  }

  PollEventLoop& loop_;
  bool tcp_;
  TAnswer answer_;
  int fd_ = -1;
  int port_ = 0;
  std::vector<EventLoop::Handle> watches_;
  std::map<int, HartIp::TStreamReader> connections_;
  int pdus_ = 0;
};

struct HostileCase {
  const char* name;
  bool tcp;
  HostileServer::TAnswer answer;
  const char* reason;  // what the lost port names
  int pdus;            // token-passing requests the server gets (none: the session never started)
};

// A server that answers the session initiate as it should, then every request with `refusal`.
HostileServer::TAnswer RefusesEveryRequest(std::uint8_t type, std::uint8_t status) {
  return [type, status](const HartIp::TMessage& request) {
    if (request.Id == HartIp::miSessionInitiate)
      return HostileServer::Reply(request, HartIp::mtResponse, HartIp::kStatusSuccess, HartIp::SessionInitiateBody(30000));
    return HostileServer::Reply(request, type, status);
  };
}

// A session that never starts, or that the server refuses request by request, ends the run as a
// lost line with the reason named once; no request is sent (or logged as sent) before the
// session is up.
TEST(HartIpHostileServer, ASessionThatNeverStartsOrIsRefusedEndsTheRunAsALostLine) {
  const auto silent = [](const HartIp::TMessage&) { return std::vector<std::uint8_t>{}; };
  const auto initiateAnswer = [](std::vector<std::uint8_t> bytes) {
    return [bytes](const HartIp::TMessage&) { return bytes; };
  };
  std::vector<std::uint8_t> version2 = HartIp::Encode({2, HartIp::mtResponse, HartIp::miSessionInitiate, 0, 0, HartIp::SessionInitiateBody(30000)});
  const HostileCase cases[] = {
      {"silent UDP server", false, silent, "no answer to the session initiate within 300 ms", 0},
      {"TCP server that accepts and never answers", true, silent, "no answer to the session initiate within 300 ms", 0},
      {"garbage", false, initiateAnswer({'H', 'E', 'L', 'L', 'O', '\r', '\n'}), "version 72 is not supported (only 1)", 0},
      {"garbage over TCP", true, initiateAnswer({'H', 'E', 'L', 'L', 'O', '\r', '\n'}), "version 72 is not supported (only 1)", 0},
      {"wrong version", false, initiateAnswer(version2), "version 2 is not supported (only 1)", 0},
      {"absurd byte count", false, initiateAnswer({1, 1, 0, 0, 0, 0, 0xFF, 0xFF}), "byte count 65535 out of range", 0},
      {"byte count inside the header", true, initiateAnswer({1, 1, 0, 0, 0, 0, 0, 3}), "byte count 3 out of range", 0},
      {"empty bodies", false, RefusesEveryRequest(HartIp::mtResponse, HartIp::kStatusSuccess),
       "refused the first 2 requests of the session and answered none (the last with a response without a HART frame)", 2},
      {"error status", true, RefusesEveryRequest(HartIp::mtResponse, 32),
       "refused the first 2 requests of the session and answered none (the last with a response with status 32)", 2},
      {"NAK with status 0", false, RefusesEveryRequest(HartIp::mtNak, HartIp::kStatusSuccess),
       "refused the first 2 requests of the session and answered none (the last with a NAK)", 2},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    PollEventLoop loop;
    HostileServer server(loop, c.tcp, c.answer);
    THartIpDevice::TTiming timing;
    timing.ReplyTimeoutMs = 300;
    TComEngine engine(loop, [&](const std::string&) { return std::make_unique<THartIpDevice>(loop, timing); });
    TLogModel log{1};
    engine.SetLogForm(&log);
    engine.SetWaitTimeout(400);
    engine.SetGapTime(100);
    engine.SetPort(server.Name());
    int lost = 0;
    const EventConnection lostLink = engine.OnComEngineTerminatedError.Connect([&](TComEngine*, const std::string&, int) { ++lost; });
    engine.Open();
    ASSERT_TRUE(engine.Connected());
    THARTNetwork net(loop, 1);
    net.SetComEngine(&engine);
    std::vector<std::string> endTexts;
    net.OnErrorByDeviceDetect = [&](THARTNetwork&, int, const std::string& text, bool end) {
      if (end) endTexts.push_back(text);
    };
    net.FOnlyFirstDetect = false;
    net.Detect(0);
    ASSERT_TRUE(RunUntil(loop, [&] { return !net.DetectingIsProgress(); }, 3000));

    EXPECT_EQ(1, lost);
    EXPECT_THAT(endTexts, ::testing::ElementsAre(THARTNetwork::kPortLostText));
    int named = 0, sent = 0;
    for (const TLogLine& l : log.Lines()) {
      named += l.Message.find(c.reason) != std::string::npos;
      sent += l.Message.rfind("OutFrame:", 0) == 0;
      EXPECT_EQ(std::string::npos, l.Message.find("(success)")) << l.Message;
    }
    EXPECT_EQ(1, named) << "the reason is named once";
    EXPECT_EQ(c.pdus, server.Pdus());
    EXPECT_EQ(c.pdus, sent) << "a request is logged as sent only once the session is up";
    net.SetComEngine(nullptr);
  }
}

}  // namespace
