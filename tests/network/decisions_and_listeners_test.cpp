// Windows watching one network side by side, and decisions a window gives after the event that
// asked for them (a dialog), with the line idle meanwhile.
#include "network_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

TEST_F(NetworkOnSimLine, SeveralWindowsWatchTheSameNetworkAndEngine) {
  AddMaker(0, 0x0A1B01);
  std::vector<std::string> calls;
  // The expected order below shows that connected listeners run before the network's own handler;
  // n is the number of devices found, here 1.
  net->OnEndOfDetect = [&](THARTNetwork&, int n) { calls.push_back("own" + std::to_string(n)); };
  EventConnections window1;
  window1 += net->OnEndOfDetect.Connect([&](THARTNetwork&, int n) { calls.push_back("w1:" + std::to_string(n)); });
  {
    // The connection lasts until the end of the braces, and then the listener is disconnected.
    EventConnection window2 = net->OnEndOfDetect.Connect([&](THARTNetwork&, int) { calls.push_back("w2"); });
    DetectUpTo(0);
  }
  DetectUpTo(0);  // the second window has gone: it hears nothing more
  EXPECT_THAT(calls, ElementsAre("w1:1", "w2", "own1", "w1:1", "own1"));

  // Polling maps the engine's state changes to progress without taking them from anybody else.
  std::vector<TComState> ownStates, windowStates;
  // The engine's own handler and a connected listener both record every state change.
  engine->OnComStateChanged = [&](TComEngine*, TComState s) { ownStates.push_back(s); };
  EventConnection statusWindow =
      engine->OnComStateChanged.Connect([&](TComEngine*, TComState s) { windowStates.push_back(s); });
  std::vector<int> progress;
  net->OnPollingDeviceProgress = [&](THARTNetwork&, int, int, int state) { progress.push_back(state); };
  // Showing the window for device 0 turns polling on, as the next assertion checks.
  net->ShowDeviceMeroAblak(0, {});
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  loop.Advance(3000);
  EXPECT_THAT(progress, ::testing::Contains(kPollStateReceiving));
  const auto waits = [](const std::vector<TComState>& states) { return std::count(states.begin(), states.end(), cst_WAIT); };
  // Several waits reached the own handler during polling, and the listener saw just as many.
  EXPECT_GT(waits(ownStates), 1) << "polling took the engine's own state handler away";
  EXPECT_EQ(waits(ownStates), waits(windowStates));
  net->HideDeviceMeroAblak(0);
  loop.Advance(3000);
  ASSERT_FALSE(net->PollingStateIsProgress());
  const auto seen = ownStates.size();
  // A bare one-byte send must still drive state changes into the own handler once polling has
  // ended.
  engine->Send(reinterpret_cast<const std::uint8_t*>("\xFF"), 1);
  EXPECT_GT(ownStates.size(), seen) << "the own handler was not given back after polling";
  EXPECT_EQ(ownStates, windowStates);
}

// One simulated instrument at address 0, already detected; each test counts normal run ends, with
// their error flag, and cancelled ends.
class DecisionOnSimLine : public NetworkOnSimLine {
protected:
  void SetUp() override {
    sim = &AddMaker(0, 0x0A1B01);
    DetectUpTo(0);
    ASSERT_EQ(1, net->DeviceCount());
    net->OnOneDeviceCMDEnd = [this](THARTNetwork&, bool error) { ends.push_back(error); };
    net->OnOndeDeviceCMDEndCancel = [this](THARTNetwork&, int, int, int) { ++cancelEnds; };
  }
  // Two reads are queued as one batch and started as a single command list for device 0.
  void ReadPrimaryVariable() {
    THART_Generic* dev = net->GetDevice(0);
    dev->ClearBatchList();
    dev->AddBatchItem([dev] { return dev->RdPrimaryVariable(); });
    dev->AddBatchItem([dev] { return dev->RdCurrentPercentOfRange(); });
    ASSERT_TRUE(net->StartSingleBatchCommandList(0, sys_stat_ReadSettings));
  }
  // Runs until the network waits for `kind`; then time passes and nothing may go on the line.
  void ExpectWaitingWithTheLineIdle(TDecisionKind kind) {
    // The writes are counted once the decision is awaited; a minute of virtual time then passes
    // with the engine idle and not one more write on the line.
    ASSERT_TRUE(loop.RunUntil([&] { return net->DecisionPending() == kind; }, 200000));
    const std::size_t writes = wire->Writes().size();
    EXPECT_EQ(cst_IDLE, engine->ComState());
    loop.Advance(60000);
    EXPECT_EQ(writes, wire->Writes().size());
    EXPECT_EQ(kind, net->DecisionPending());
  }

  SimMakerInstrument* sim = nullptr;
  std::vector<bool> ends;
  int cancelEnds = 0;
};

TEST_F(DecisionOnSimLine, ARetryDecisionGivenAfterTheEventGoesOnFromWhereTheRunStood) {
  sim->Faults.Silent = true;
  sim->Faults.Answers = 24;  // silent for the first round only
  int asked = 0;
  // The handler only checks what it is told and defers the answer; DecideLater succeeds inside the
  // event.
  net->OnOneDeviceCMDError = [&](THARTNetwork& n, const std::string& text, TRetryErrorMode& mode, int) {
    EXPECT_EQ("No answer!", text);
    EXPECT_EQ(rt_errMode_EndError, mode);
    ++asked;
    EXPECT_TRUE(n.DecideLater());
  };
  ReadPrimaryVariable();
  ExpectWaitingWithTheLineIdle(dk_RunError);
  EXPECT_TRUE(net->OneDeviceCmdInProgress());
  EXPECT_FALSE(net->DecideCancel(true)) << "a may-I answer is no retry decision";
  // The retry answer is taken and clears the pending decision; the run then goes on and ends
  // without error, having asked just once.
  EXPECT_TRUE(net->Decide(rt_errMode_RetryClearRetryNumber));
  EXPECT_EQ(dk_None, net->DecisionPending());
  ASSERT_TRUE(loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 200000));
  EXPECT_EQ(1, asked);
  EXPECT_THAT(ends, ElementsAre(false));
  EXPECT_FALSE(net->Decide(rt_errMode_Retry)) << "nothing is awaited any more";
}

TEST_F(DecisionOnSimLine, AnAnswerGivenInsideTheEventAfterAllCountsAtOnce) {
  sim->Faults.Silent = true;
  sim->Faults.Answers = 24;
  net->OnOneDeviceCMDError = [&](THARTNetwork& n, const std::string&, TRetryErrorMode&, int) {
    n.DecideLater();
    // An answer given in the same event, right after deferring it, counts at once, so no decision
    // is left waiting.
    n.Decide(rt_errMode_RetryClearRetryNumber);
  };
  ReadPrimaryVariable();
  ASSERT_TRUE(loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 400000));
  EXPECT_THAT(ends, ElementsAre(false));
}

TEST_F(DecisionOnSimLine, AMayICancelAnsweredLaterWithdrawsOrConfirmsTheCancel) {
  for (bool consent : {false, true}) {
    SCOPED_TRACE(consent);
    ends.clear();
    cancelEnds = 0;
    // The cancel arrives already enabled, and the answer is deferred.
    net->OnOneDeviceCMDCancel = [&](THARTNetwork& n, int, bool& enabled, int, int) {
      EXPECT_TRUE(enabled);
      n.DecideLater();
    };
    ReadPrimaryVariable();
    // Cancelling while the batch runs raises the may-I-cancel event.
    net->CancelSingleBatch();
    ExpectWaitingWithTheLineIdle(dk_RunCancel);  // and the watchdog does not fire meanwhile
    // A retry answer does not fit a cancel question and is refused.
    EXPECT_FALSE(net->Decide(rt_errMode_Retry));
    EXPECT_TRUE(net->DecideCancel(consent));
    ASSERT_TRUE(loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 200000));
    // Consent ends the run as cancelled; a refusal withdraws the cancel, and the run ends
    // normally.
    EXPECT_EQ(consent ? 1 : 0, cancelEnds);
    EXPECT_EQ(consent ? 0u : 1u, ends.size());
  }
}

TEST_F(DecisionOnSimLine, ARunWaitingForADecisionStillEndsWhenCancelledMeanwhile) {
  sim->Faults.Silent = true;
  net->OnOneDeviceCMDError = [&](THARTNetwork& n, const std::string&, TRetryErrorMode&, int) { n.DecideLater(); };
  ReadPrimaryVariable();
  ASSERT_TRUE(loop.RunUntil([&] { return net->DecisionPending() == dk_RunError; }, 200000));
  // A cancel that comes while the retry decision is pending must still end the run, with the
  // watchdog given five seconds.
  net->CancelInProgressProcess();
  loop.Advance(5000);  // the watchdog
  EXPECT_FALSE(net->OneDeviceCmdInProgress());
  EXPECT_EQ(1, cancelEnds);
  EXPECT_EQ(dk_None, net->DecisionPending());
  const std::size_t writes = wire->Writes().size();
  // After that, a late answer is refused, and ten more seconds pass with nothing written.
  EXPECT_FALSE(net->Decide(rt_errMode_Retry)) << "the answer of a run that ended must not reach the next";
  loop.Advance(10000);
  EXPECT_EQ(writes, wire->Writes().size());
}

TEST_F(NetworkOnSimLine, DetectionAndTheTagBatchWaitForTheirDecisionsToo) {
  SimMakerInstrument& first = AddMaker(0, 0x0A1B01);
  SimMakerInstrument& second = AddMaker(1, 0x0A1B02);
  second.Config.Tag = "SECOND";
  // Detection's cancel question is deferred as well.
  net->OnDetectCancelByUserEnabled = [&](THARTNetwork& n, int, bool&) { n.DecideLater(); };
  std::vector<int> ends;
  net->OnEndOfDetect = [&](THARTNetwork&, int count) { ends.push_back(count); };
  // The scan goes on past the first instrument found, so the second one is reached too.
  net->FOnlyFirstDetect = false;
  net->Detect(3);
  net->DetectCancel();
  ASSERT_TRUE(loop.RunUntil([&] { return net->DecisionPending() == dk_DetectCancel; }, 100000));
  const std::size_t writes = wire->Writes().size();
  loop.Advance(60000);
  EXPECT_EQ(writes, wire->Writes().size());
  EXPECT_TRUE(net->DetectingIsProgress());
  // Refusing the cancel lets the scan finish, and it finds both instruments.
  EXPECT_TRUE(net->DecideCancel(false));  // the scan goes on to its end
  ASSERT_TRUE(loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 100000));
  EXPECT_THAT(ends, ElementsAre(2));

  // The first instrument falls silent, so the tag batch reports an error for it.
  first.Faults.Silent = true;
  net->OnDevicesBatchCMDError = [&](THARTNetwork& n, const std::string&, int, int&) { n.DecideLater(); };
  bool endError = true;
  net->OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool error) { endError = error; };
  net->GetTagsMessage();
  ASSERT_TRUE(loop.RunUntil([&] { return net->DecisionPending() == dk_BatchError; }, 100000));
  // Moving on to the next device lets the batch end without error, with the second instrument's
  // tag read.
  EXPECT_TRUE(net->Decide(rt_errMode_Next));
  ASSERT_TRUE(loop.RunUntil([&] { return !net->MultiBatchIsProgress(); }, 100000));
  EXPECT_FALSE(endError);
  EXPECT_EQ("SECOND", net->GetDevice(1)->GetTag());
}

}  // namespace
