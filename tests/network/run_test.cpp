// Single-instrument command runs on the simulated line: the batch walk, re-sends and the window's
// decisions, the maker's rules, cancelling and the automatic repetition.
#include "devices/hart_qor_generic.h"
#include "network_fixture.h"

#include <gmock/gmock.h>

#include <optional>

using ::testing::ElementsAre;

namespace {

// SetUp detects a single maker at address 0 and keeps it both as THART_Generic and as
// THART_QorGeneric. It attaches the run callbacks and notes the write count, so detection traffic
// is left out of CommandsSinceStart.
class RunOnSimLine : public NetworkOnSimLine {
protected:
  void SetUp() override {
    sim = &AddMaker(0, 0x0A1B01);
    DetectUpTo(0);
    ASSERT_EQ(1, net->DeviceCount());
    dev = net->GetDevice(0);
    // The dynamic_cast fails the test unless detection chose the maker's class for this
    // instrument.
    maker = dynamic_cast<THART_QorGeneric*>(dev);
    ASSERT_NE(nullptr, maker);
    net->OnOneDeviceCMDStart = [this](THARTNetwork&, int, int expected, TSystemStatus) { starts.push_back(expected); };
    net->OnOneDeviceCMDEnd = [this](THARTNetwork& n, bool error) {
      ends.push_back(error);
      if (onEnd) onEnd(n);
    };
    net->OnOndeDeviceCMDEndCancel = [this](THARTNetwork&, int, int, int) { ++cancelEnds; };
    // mode is passed by reference. The handler replaces it with the next queued decision, unless
    // it is rt_errMode_immediately_end_process, which is left as it is; when no decisions are
    // queued, the network's proposal stands.
    net->OnOneDeviceCMDError = [this](THARTNetwork&, const std::string& text, TRetryErrorMode& mode, int) {
      errors.push_back(text);
      modes.push_back(mode);
      if (mode != rt_errMode_immediately_end_process && !decisions.empty()) {
        mode = decisions.front();
        decisions.erase(decisions.begin());
      }
    };
    net->OnOneDeviceCMDProgress = [this](THARTNetwork&, bool sent, const std::string&, int, int, int expected, int) {
      if (sent) ++sentReports;
      lastExpected = expected;
    };
    // Records the command each answer carries, in order: Cmd1 gives 1 and Cmd2 gives 2.
    net->OnDeviceChanged = [this](THARTNetwork&, THART_Generic& d, TSystemStatus) { answered.push_back(d.GetCmdReceived()); };
    writesBefore = wire->Writes().size();
  }

  void Batch(std::initializer_list<TQueryFnc> queries) {
    // Clears the batch first, so each call replaces the batch rather than adding to it.
    dev->ClearBatchList();
    for (const TQueryFnc& q : queries) dev->AddBatchItem(q);
  }
  bool RunToEnd(TSystemStatus status, std::int64_t limitMs = 200000) {
    // Returns false when the run is refused. Otherwise it waits until both the run and any exit
    // from remote mode that follows it have finished.
    if (!net->StartSingleBatchCommandList(0, status)) return false;
    return loop.RunUntil([&] { return !net->OneDeviceCmdInProgress() && !net->ExitRemoteInProgress(); }, limitMs);
  }
  std::vector<int> CommandsSinceStart() const {
    const std::vector<int> all = CommandsWritten();
    return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(writesBefore), all.end());
  }
  TQueryFnc Cmd1() { return [this] { return dev->RdPrimaryVariable(); }; }
  TQueryFnc Cmd2() { return [this] { return dev->RdCurrentPercentOfRange(); }; }

  SimMakerInstrument* sim = nullptr;
  THART_Generic* dev = nullptr;
  THART_QorGeneric* maker = nullptr;
  std::vector<int> starts;
  std::vector<bool> ends;
  int cancelEnds = 0;
  std::vector<std::string> errors;
  std::vector<TRetryErrorMode> modes;
  std::vector<TRetryErrorMode> decisions;
  std::vector<int> answered;
  int sentReports = 0;
  int lastExpected = -1;
  std::function<void(THARTNetwork&)> onEnd;
  std::size_t writesBefore = 0;
};

TEST_F(RunOnSimLine, ABatchRunsItemByItemAndEndsIdle) {
  std::vector<TSystemStatus> statuses;
  net->OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus s) { statuses.push_back(s); };
  Batch({Cmd1(), Cmd2()});
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_THAT(answered, ElementsAre(1, 2));
  // The start reports the number of items expected, which is 2 here.
  EXPECT_THAT(starts, ElementsAre(2));
  EXPECT_THAT(ends, ElementsAre(false));
  EXPECT_EQ(2, sentReports);
  EXPECT_THAT(statuses, ElementsAre(sys_stat_ReadSettings, sys_stat_IDLE));
  EXPECT_EQ(0, dev->GetBatchCount());
  EXPECT_TRUE(LogHas("STX", "Sending... Device: 97.03.0A1B01 - Cmd: 1 "));
}

TEST_F(RunOnSimLine, ARequestSentOnAnIdleLineIsARunOfOneCommand) {
  std::vector<TSystemStatus> statuses;
  net->OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus s) { statuses.push_back(s); };
  dev->ClearBatchList();
  // The request is prepared outside any batch and sent with SendOneCmd; its start reports 0 items
  // expected.
  ASSERT_TRUE(dev->RdCurrentPercentOfRange());
  net->SendOneCmd(0);
  EXPECT_TRUE(net->OneDeviceCmdInProgress());
  ASSERT_TRUE(loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 10000));
  EXPECT_THAT(answered, ElementsAre(2));
  EXPECT_THAT(starts, ElementsAre(0));
  EXPECT_THAT(ends, ElementsAre(false));
  EXPECT_THAT(statuses, ElementsAre(sys_stat_OneCMD, sys_stat_IDLE));
}

TEST_F(RunOnSimLine, ControlAndRepeatingItemsSteerTheWalk) {
  // A control item that stops at once: nothing starts, nothing ends.
  dev->ClearBatchList();
  // A control item that returns kBatchStop first makes the start fail, and nothing is written.
  dev->AddBatchItem({}, {}, [] { return kBatchStop; });
  dev->AddBatchItem(Cmd1());
  EXPECT_FALSE(net->StartSingleBatchCommandList(0, sys_stat_ReadSettings));
  loop.Advance(5000);
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(writesBefore, wire->Writes().size());

  // Skip the next item, then a repeating item whose iteration yields 3, 7, then done.
  std::vector<std::uint8_t> sequence{3, 7, kBatchIndexDone};
  dev->ClearBatchList();
  // The skip item passes over Cmd2. The repeating item then sends command 1 three times, as its
  // iterator yields 3, 7 and then done.
  dev->AddBatchItem({}, {}, [] { return kBatchSkipNext; });
  dev->AddBatchItem(Cmd2());
  dev->AddBatchItem(Cmd1(), [&] {
    const std::uint8_t next = sequence.front();
    sequence.erase(sequence.begin());
    return next;
  });
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_THAT(CommandsSinceStart(), ElementsAre(1, 1, 1));
  EXPECT_THAT(starts, ElementsAre(3));
  // The expected count ends at 5, which is 3 items plus the 2 extra indices the iterator yields.
  EXPECT_EQ(5, lastExpected);  // two more requests than items
  EXPECT_THAT(ends, ElementsAre(false));
}

TEST_F(RunOnSimLine, ASilentInstrumentGets24WritesBeforeTheWindowIsAsked) {
  sim->Faults.Silent = true;
  Batch({Cmd1()});
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_EQ(24u, wire->Writes().size() - writesBefore);  // (1 + 3 engine repeats) x (1 + 5 re-sends)
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  EXPECT_THAT(modes, ElementsAre(rt_errMode_EndError));
  EXPECT_THAT(ends, ElementsAre(true));
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

TEST_F(RunOnSimLine, AWindowThatAsksForARetryAfterNoAnswerGetsAnotherRound) {
  sim->Faults.Silent = true;
  sim->Faults.Answers = 24;  // silent for exactly the first round
  decisions = {rt_errMode_RetryClearRetryNumber};
  Batch({Cmd1()});
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_THAT(errors, ElementsAre("No answer!"));
  EXPECT_THAT(answered, ElementsAre(1));
  EXPECT_THAT(ends, ElementsAre(false));
}

TEST_F(RunOnSimLine, ALostPortEndsTheRunEvenWhenTheWindowKeepsAskingForRetries) {
  // The port closes at the first answer. The 100 queued Retry decisions do not keep the run alive:
  // one error is raised and the run ends.
  net->OnDeviceChanged = [this](THARTNetwork&, THART_Generic&, TSystemStatus) { engine->Close(); };
  decisions.assign(100, rt_errMode_Retry);
  Batch({Cmd1(), Cmd2()});
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_THAT(errors, ElementsAre("No Port for send!"));
  EXPECT_THAT(ends, ElementsAre(true));
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

TEST_F(RunOnSimLine, AnAnswerTooShortForItsCommandEndsTheRunAsASlaveError) {
  // Command 1 is answered with a single data byte, too short for that command.
  sim->SetCommand(1, [](const SimRequest&) { return SimReply{0, {0x20}, false, {}}; });
  int frameErrors = 0;
  net->OnDeviceFrameError = [&](THARTNetwork&, THART_Generic&, TSystemStatus) { ++frameErrors; };
  Batch({Cmd1(), Cmd2()});
  ASSERT_TRUE(RunToEnd(sys_stat_ReadSettings));
  EXPECT_THAT(errors, ElementsAre("HART ENGINE SLAVE ERROR!"));
  EXPECT_THAT(modes, ElementsAre(rt_errMode_immediately_end_process));
  EXPECT_THAT(ends, ElementsAre(true));
  EXPECT_EQ(1, frameErrors);
  EXPECT_THAT(CommandsSinceStart(), ElementsAre(1));
  // rfind with position 0 is a prefix test. The search runs from the end to find the last
  // "Processing" line, and the dereference assumes one exists.
  const TLogLine& line = *std::find_if(log.Lines().rbegin(), log.Lines().rend(),
                                       [](const TLogLine& l) { return l.Message.rfind("Processing", 0) == 0; });
  EXPECT_EQ("FERR", line.ClassName);
  EXPECT_EQ(0u, line.Message.find("Processing ... Device: 97.03.0A1B01, HART: OK, SLAVE ENGINE ERROR,  Device: OK! -> "
                                  "Cmd: 1; Response Err.Codes: 0, 0, "))
      << line.Message;
}

struct DamagedCase {
  TSystemStatus status;
  int requests;           // requests of the two-item batch that reached the instrument
  int windowQuestions;    // OnOneDeviceCMDError raised
};

class DamagedAnswerInRun : public RunOnSimLine, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedAnswerInRun, IsResentOnlyInReadingRunsAndSkippedInParameterRuns) {
  const DamagedCase& c = GetParam();
  int prgCalErrors = 0;
  // The network proposes rt_errMode_EndErrorQuery for the refused answer.
  net->OnDeviceErrorPrgCalWF = [&](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) {
    ++prgCalErrors;
    EXPECT_EQ(rt_errMode_EndErrorQuery, mode);
  };
  decisions = {rt_errMode_Next};
  sim->Faults.WrongCheckByte = true;
  // Only the first answer is damaged.
  sim->Faults.Answers = 1;
  const int before = sim->RequestCount();
  Batch({Cmd1(), Cmd2()});
  ASSERT_TRUE(RunToEnd(c.status));
  EXPECT_EQ(c.requests, sim->RequestCount() - before);
  EXPECT_EQ(c.windowQuestions, static_cast<int>(errors.size()));
  if (!errors.empty()) {
    EXPECT_EQ(0u, errors[0].find("HART: CRC\r\nDevice : "));
  }
  // Example rows: GETParams re-sends the damaged answer (3 requests, no questions, no refusal).
  // SendParams skips it (2 requests, 1 refusal). DevicePrograming asks the window once and gets
  // Next (2 requests, 1 refusal).
  EXPECT_EQ(c.requests == 3 ? 0 : 1, prgCalErrors);
  EXPECT_THAT(ends, ElementsAre(false));
}

INSTANTIATE_TEST_SUITE_P(ByStatus, DamagedAnswerInRun,
                         ::testing::Values(DamagedCase{sys_stat_GETParams, 3, 0}, DamagedCase{sys_stat_SendParams, 2, 0},
                                           DamagedCase{sys_stat_DevicePrograming, 2, 1}));

// Answers and decisions after which nothing would be on the line: the run must still end or go on.
struct NoStallCase {
  const char* name;
  TSystemStatus status;
  int damagedAnswers;                         // answers with a wrong check byte (-1: all)
  std::optional<TRetryErrorMode> onRefused;   // OnDeviceErrorPrgCalWF's answer
  std::optional<TRetryErrorMode> onAccepted;  // OnDeviceChangedPrgCalWF's answer
  std::optional<TRetryErrorMode> decision;    // OnOneDeviceCMDError's answer
  int requests;                               // requests of the two-item batch
  int windowQuestions;
  bool endError;
};

class RunNeverStalls : public RunOnSimLine, public ::testing::WithParamInterface<NoStallCase> {};

TEST_P(RunNeverStalls, AfterEveryAnswerSomethingHappens) {
  const NoStallCase& c = GetParam();
  if (c.onRefused)
    net->OnDeviceErrorPrgCalWF = [&](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) { mode = *c.onRefused; };
  if (c.onAccepted)
    net->OnDeviceChangedPrgCalWF = [&](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) { mode = *c.onAccepted; };
  if (c.decision) decisions = {*c.decision};
  // 0 turns the fault off, and -1 damages every answer.
  sim->Faults.WrongCheckByte = c.damagedAnswers != 0;
  sim->Faults.Answers = c.damagedAnswers;
  const int before = sim->RequestCount();
  Batch({Cmd1(), Cmd2()});
  ASSERT_TRUE(RunToEnd(c.status, 60000)) << "the run is still waiting";
  EXPECT_EQ(c.requests, sim->RequestCount() - before);
  EXPECT_EQ(c.windowQuestions, static_cast<int>(errors.size()));
  EXPECT_THAT(ends, ElementsAre(c.endError));
}

// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunNeverStalls,
    ::testing::Values(
        // A reading run whose re-sends are used up asks the window.
        NoStallCase{"ResendsUsedUp", sys_stat_GETVMT, -1, {}, {}, {}, 6, 1, true},
        // A refused answer the window wants re-sent with a fresh count is re-sent.
        NoStallCase{"RefusedClearRetry", sys_stat_DevicePrograming, 1, rt_errMode_RetryClearRetryNumber, {}, {}, 3, 0,
                    false},
        // An accepted answer with a query mode stands: the run goes on.
        NoStallCase{"AcceptedQueryMode", sys_stat_DevicePrograming, 0, {}, rt_errMode_RetryIfNotUptoLimitQwery, {}, 2,
                    0, false},
        // A decision that is neither retry, next nor end ends the run with error.
        NoStallCase{"DecisionOK", sys_stat_DevicePrograming, 1, {}, {}, rt_errMode_OK, 1, 1, true}),
    [](const ::testing::TestParamInfo<NoStallCase>& info) { return std::string(info.param.name); });

TEST_F(RunOnSimLine, AParameterWriteRunSkipsARefusedParameterAndGoesOn) {
  std::vector<int> numbers;
  // The first three writable parameters are picked in the order Params gives them, and the second
  // is then made read-only so the instrument refuses it.
  for (const auto& [number, p] : sim->Params())
    if (!p.ReadOnly && numbers.size() < 3) numbers.push_back(number);
  ASSERT_EQ(3u, numbers.size());
  sim->Param(numbers[1])->ReadOnly = true;
  for (int n : numbers) {
    maker->SetParam(n, sim->Param(n)->Value);
    maker->SetParamChecked(n, true);
  }
  maker->PrepareParamWriteBatch();
  ASSERT_TRUE(RunToEnd(sys_stat_SendParams));
  EXPECT_TRUE(errors.empty());
  EXPECT_THAT(ends, ElementsAre(false));
  // Command 130 is sent, then 132 for each checked parameter, the refused one included, then 130
  // again. The instrument ends outside remote mode.
  EXPECT_THAT(CommandsSinceStart(), ElementsAre(130, 132, 132, 132, 130));
  EXPECT_FALSE(sim->RemoteMode());
  EXPECT_EQ(static_cast<int>(dev->GetBatchCount()), 0);
}

TEST_F(RunOnSimLine, TheManualMenuLocksRemoteWorkButNotAStatusRead) {
  // With the manual menu on, a programming run ends at once with the lock text, while a status
  // read still succeeds.
  sim->ManualMenu = true;
  maker->ClearBatchList();
  maker->AddBatchItem([this] { return maker->RdDevVar_Vol(); });
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  EXPECT_THAT(ends, ElementsAre(true));
  EXPECT_THAT(errors, ElementsAre(THARTNetwork::kManualModeLockText));
  EXPECT_THAT(modes, ElementsAre(rt_errMode_immediately_end_process));

  errors.clear();
  ends.clear();
  maker->AddBatchItem([this] { return maker->RdDevVar_Vol(); });
  ASSERT_TRUE(RunToEnd(sys_stat_GetDevSTATUS));
  EXPECT_THAT(ends, ElementsAre(false));
  EXPECT_TRUE(errors.empty());
}

TEST_F(RunOnSimLine, AFailedRunInRemoteModeLeavesItBeforeTheNextRunStarts) {
  maker->ClearBatchList();
  maker->AddBatchItem([this] { return maker->EnterRemote(); });
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  ASSERT_TRUE(sim->RemoteMode());
  ASSERT_TRUE(maker->DeviceIsRemoteMode());

  // The next run fails (the window ends it on a refused answer) and its end listener starts
  // another run at once.
  net->OnDeviceErrorPrgCalWF = [](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) {
    mode = rt_errMode_EndError;
  };
  bool started = false;
  // onEnd clears itself, so it runs only once. At that moment the exit from remote mode is still
  // in progress, yet the new start is accepted.
  onEnd = [&](THARTNetwork& n) {
    onEnd = nullptr;
    EXPECT_TRUE(n.ExitRemoteInProgress());
    Batch({Cmd2()});
    started = n.StartSingleBatchCommandList(0, sys_stat_ReadSettings);
  };
  // The instrument answers busy once, and the window turns that refused answer into an end with
  // error.
  sim->Faults.Busy = true;
  sim->Faults.Answers = 1;
  answered.clear();
  writesBefore = wire->Writes().size();
  Batch({Cmd1()});
  ASSERT_TRUE(net->StartSingleBatchCommandList(0, sys_stat_DevicePrograming));
  ASSERT_TRUE(loop.RunUntil([&] { return ends.size() == 3 && !net->OneDeviceCmdInProgress(); }, 100000));
  EXPECT_TRUE(started);
  // Command 130 is written between the failed run and the next run's command 2.
  EXPECT_THAT(CommandsSinceStart(), ElementsAre(1, 130, 2));
  EXPECT_FALSE(sim->RemoteMode());
  // The first false comes from the EnterRemote run, because ends was not cleared.
  EXPECT_THAT(ends, ElementsAre(false, true, false));
  EXPECT_THAT(answered, ElementsAre(2));
  EXPECT_TRUE(errors.empty());
}

TEST_F(RunOnSimLine, NoExitFromRemoteModeWhenTheLastRequestWentUnanswered) {
  maker->ClearBatchList();
  maker->AddBatchItem([this] { return maker->EnterRemote(); });
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  sim->Faults.Silent = true;
  writesBefore = wire->Writes().size();
  Batch({Cmd1()});
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  EXPECT_THAT(ends, ElementsAre(false, true));
  const std::vector<int> cmds = CommandsSinceStart();
  // With no answer to the last request, the run ends with error and no 130 is sent.
  EXPECT_EQ(0, std::count(cmds.begin(), cmds.end(), 130));
}

TEST_F(RunOnSimLine, ARequestAnsweredAfterANoAnswerStillLeavesRemoteModeWhenTheRunFails) {
  maker->ClearBatchList();
  maker->AddBatchItem([this] { return maker->EnterRemote(); });
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  ASSERT_TRUE(sim->RemoteMode());
  sim->Faults.Silent = true;
  sim->Faults.Answers = 4;  // one "No answer!" (1 + 3 engine repeats), then the re-send is answered
  // The answer that comes after the missed one is accepted, but the window makes it end the run
  // with error.
  net->OnDeviceChangedPrgCalWF = [](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) {
    mode = rt_errMode_EndError;
  };
  writesBefore = wire->Writes().size();
  Batch({Cmd1()});
  ASSERT_TRUE(RunToEnd(sys_stat_DevicePrograming));
  EXPECT_THAT(ends, ElementsAre(false, true));
  const std::vector<int> cmds = CommandsSinceStart();
  // The exit from remote mode is sent exactly once, and the instrument leaves remote mode.
  EXPECT_EQ(1, std::count(cmds.begin(), cmds.end(), 130));
  EXPECT_FALSE(sim->RemoteMode());
}

TEST_F(RunOnSimLine, ACancelEndsTheRunAfterTheAnswerUnlessTheWindowWithdrawsIt) {
  for (bool consent : {true, false}) {
    SCOPED_TRACE(consent);
    ends.clear();
    cancelEnds = 0;
    // enabled decides the outcome: true ends the run after the answer in flight as a cancel, while
    // false lets the run finish normally.
    net->OnOneDeviceCMDCancel = [&](THARTNetwork&, int, bool& enabled, int, int) { enabled = consent; };
    Batch({Cmd1(), Cmd2()});
    ASSERT_TRUE(net->StartSingleBatchCommandList(0, sys_stat_ReadSettings));
    net->CancelSingleBatch();
    loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 100000);
    EXPECT_EQ(consent ? 1 : 0, cancelEnds);
    EXPECT_EQ(consent ? 0u : 1u, ends.size());
    EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  }
  // The cancelled pass answers only Cmd1, while the withdrawn pass answers both, giving 1, 1, 2.
  EXPECT_THAT(answered, ElementsAre(1, 1, 2));
}

TEST_F(RunOnSimLine, TheWatchdogCancelsAStuckRunAndItsLateAnswerIsIgnored) {
  // The 5500 delay, within an 8000 timeout, keeps the answer away for longer than the 5000
  // advanced below.
  sim->Faults.ExtraDelayMs = 5500;
  engine->SetWaitTimeout(8000);
  Batch({Cmd1()});
  ASSERT_TRUE(net->StartSingleBatchCommandList(0, sys_stat_ReadSettings));
  net->CancelSingleBatch();
  loop.Advance(5000);
  EXPECT_TRUE(LogHas("SYS", "ERROR: HALT PROGRESS @ TIME OUT!"));
  EXPECT_EQ(1, cancelEnds);
  EXPECT_FALSE(net->OneDeviceCmdInProgress());
  loop.Advance(30000);
  EXPECT_TRUE(answered.empty());
  EXPECT_TRUE(errors.empty());
  // The late answer is ignored, and only the single request was ever written.
  EXPECT_EQ(1u, wire->Writes().size() - writesBefore);
}

TEST_F(RunOnSimLine, AutomaticRepetitionRunsAgainAfterThePeriodAndKeepsItsBatch) {
  std::vector<int> states;
  net->OnRepeatTimerProgress = [&](THARTNetwork&, std::uint32_t, int state) { states.push_back(state); };
  Batch({Cmd1()});
  net->StartSingleBatchCommandListAutoTimerRepeatMode(0, 2, sys_stat_GetDevSTATUS);
  ASSERT_TRUE(loop.RunUntil([&] { return answered.size() == 2; }, 10000));
  EXPECT_THAT(states, ElementsAre(1, 4, 2, 3, 3, 4, 2));
  ASSERT_TRUE(loop.RunUntil([&] { return net->GetSystemStatus() == sys_stat_IDLE_BUT_AutoRepeatTimerActive; }, 10000));
  // Each repetition keeps its one-item batch.
  EXPECT_EQ(1, dev->GetBatchCount());

  // A window starts a run of its own for the same instrument: the repetition stops, the run
  // keeps the batch the window has just prepared.
  Batch({Cmd2()});
  EXPECT_TRUE(net->StartSingleBatchCommandList(0, sys_stat_ReadSettings));
  EXPECT_FALSE(net->AutoRepeatTimerIsProgress());
  // Starting the window's run stops the repetition, and its last state report is 0.
  EXPECT_EQ(0, states.back());
  ASSERT_TRUE(loop.RunUntil([&] { return !net->OneDeviceCmdInProgress(); }, 10000));
  EXPECT_THAT(answered, ElementsAre(1, 1, 2));
  loop.Advance(10000);
  // After 10000 more of virtual time there are still only three answers, so no repetition
  // restarted.
  EXPECT_EQ(3u, answered.size());
}

}  // namespace
