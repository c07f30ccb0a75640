// The network over HART-IP: the client device against the simulator's HART-IP server on real
// loopback sockets (UDP and TCP), detection and polling end to end, and what a server may do to
// a session: refuse it, answer with error and NAK messages, answer late, go quiet, close it.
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

#include <functional>
#include <memory>
#include <string>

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
  engine->SetWaitTimeout(5000);  // only a refusal can end the wait within the bound below
  server.Faults.ErrorAnswers = 1;
  server.Faults.NakAnswers = 1;
  SendCommand0(0);
  ASSERT_TRUE(RunUntil(loop, [&] { return !answers.empty() || !errors.empty(); }, 3000));
  EXPECT_EQ(1u, answers.size());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(LogContains("ComportError: Request refused (HART-IP: the server answered the request with an error message, status 32)"));
  EXPECT_TRUE(LogContains("ComportError: Request refused (HART-IP: the server answered the request with a NAK, status 0 (success))"));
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

}  // namespace
