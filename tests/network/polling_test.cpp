// Cyclic polling on the simulated line: the cycle over the instruments with open windows, error
// counting and recovery, pause and resume, windows closing while polling, a lost port and the
// system max timer.
#include "network_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Detect adds makers at addresses 0 to n-1 and detects them, and only then attaches the polling
// callbacks. As a result, the traffic from detection never appears in progress, errors, noMore or
// changedDevs.
class PollingOnSimLine : public NetworkOnSimLine {
protected:
  void Detect(int instruments) {
    // Device ids follow the address: address 2 gets 0x0A1B03.
    for (int i = 0; i < instruments; ++i) sims.push_back(&AddMaker(static_cast<std::uint8_t>(i), 0x0A1B01 + i));
    DetectUpTo(instruments - 1);
    ASSERT_EQ(instruments, net->DeviceCount());
    // Each progress entry is stored as {device, command, state}.
    net->OnPollingDeviceProgress = [this](THARTNetwork&, int dev, int cmd, int state) {
      progress.push_back({dev, cmd, state});
    };
    net->OnPollingDeviceError = [this](THARTNetwork&, const std::string& text, int dev) {
      errors.push_back(text + "@" + std::to_string(dev));
    };
    net->OnPollingDeviceNoMoreError = [this](THARTNetwork&, int dev) { noMore.push_back(dev); };
    net->OnPollingDeviceEnd = [this](THARTNetwork&) { ++polEnds; };
    net->OnDeviceChanged = [this](THARTNetwork&, THART_Generic& d, TSystemStatus) { changedDevs.push_back(d.GetIndex()); };
  }
  // Counts entries for one device in one state, whatever the command.
  int Count(int dev, int state) const {
    return static_cast<int>(std::count_if(progress.begin(), progress.end(), [&](const std::array<int, 3>& p) {
      return p[0] == dev && p[2] == state;
    }));
  }

  std::vector<SimMakerInstrument*> sims;
  std::vector<std::array<int, 3>> progress;
  std::vector<std::string> errors;
  std::vector<int> noMore;
  std::vector<int> changedDevs;
  int polEnds = 0;
};

TEST_F(PollingOnSimLine, PollsTheInstrumentsWithOpenWindowsInTurn) {
  Detect(3);
  // Only instruments 0 and 2 get a measurement window, so the polling list holds two entries and
  // instrument 1 is skipped.
  net->ShowDeviceMeroAblak(0, {});
  net->ShowDeviceMeroAblak(2, {});
  std::vector<std::uint32_t> timerLeft;
  net->OnPollingGlobalMaxTimerProgress = [&](THARTNetwork&, std::uint32_t left, bool) { timerLeft.push_back(left); };
  // Writes made before this point, detection included, are left out of the slice checked below.
  const std::size_t before = wire->Writes().size();
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // 3:00:00 is 10800 seconds, the first value the timer reports.
  EXPECT_TRUE(LogHas("SYS", "Start polling... (Max timer is active! Remaining time: 3:00:00)"));
  EXPECT_EQ(sys_stat_NetworkPolling, net->GetSystemStatus());
  ASSERT_EQ(2u, net->PollingList().size());
  EXPECT_EQ(2, net->PollingList()[1].GetCmdDbNum());
  // Turns go 0, then 2, so when instrument 2 has finished two turns, instrument 0 has finished two
  // as well.
  ASSERT_TRUE(loop.RunUntil([&] { return Count(2, kPollStateTurnAllOk) == 2; }, 60000));
  const std::vector<int> all = CommandsWritten();
  // The level transmitter's measurement batch: commands 128 and 129, instrument 0, then 2.
  EXPECT_THAT(std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(before), all.begin() + before + 4),
              ElementsAre(128, 129, 128, 129));
  EXPECT_EQ(2, Count(0, kPollStateTurnAllOk));
  // One is subtracted for the command 0 sent during detection, which leaves no polling request for
  // instrument 1.
  EXPECT_EQ(0, sims[1]->RequestCount() - 1);  // only its command 0
  // After two turns of the two-command batch, the window has been refreshed four times.
  EXPECT_EQ(2 * 2, MeasWindow(0)->refreshes);
  EXPECT_EQ(timerLeft.front(), 10800u);
  EXPECT_LT(timerLeft.back(), 10800u);

  net->DevicesPollingStop();
  // The stop takes effect after the answer in flight, so the end is awaited on the loop.
  ASSERT_TRUE(loop.RunUntil([&] { return polEnds == 1; }, 10000));
  EXPECT_TRUE(LogHas("SYS", "End polling by User."));
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  using Progress = std::array<int, 3>;
  // Each polled instrument gets a final progress report with command -1 and state 0, in list
  // order.
  const std::vector<Progress> last(progress.end() - 2, progress.end());
  EXPECT_THAT(last, ElementsAre(Progress{0, -1, 0}, Progress{2, -1, 0}));
  EXPECT_EQ(0, net->GetDevice(0)->GetBatchCount());
  EXPECT_TRUE(net->PollingList().empty());
}

TEST_F(PollingOnSimLine, ASingleInstrumentIsPolledTurnAfterTurn) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // With a single instrument the cycle keeps starting new turns; it does not end after one.
  EXPECT_TRUE(loop.RunUntil([&] { return Count(0, kPollStateTurnAllOk) == 3; }, 60000));
  EXPECT_TRUE(net->PollingStateIsProgress());
  EXPECT_EQ(0, polEnds);
}

// A listener that counts turns stops polling at the end of the last one: K turns send the
// requests of K turns, none of a further one whose answer would be left on the line.
TEST_F(PollingOnSimLine, AStopAskedAtTheEndOfATurnSendsNoRequestOfTheNext) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  int turns = 0;
  std::size_t writesAtStop = 0;
  net->OnPollingDeviceProgress = [&](THARTNetwork& sender, int, int, int state) {
    // turns is incremented only for TurnAllOk reports, because of the short circuit. The first
    // turn makes it 1 and returns; the second makes it 2, records the write count and asks for the
    // stop.
    if (state != kPollStateTurnAllOk || ++turns < 2) return;
    writesAtStop = wire->Writes().size();
    sender.DevicesPollingStop();
  };
  const std::size_t writesBefore = wire->Writes().size();
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(loop.RunUntil([&] { return !net->PollingStateIsProgress(); }, 60000));
  // An extra 5000 of virtual time shows that nothing more is written after the stop.
  loop.Advance(5000);
  EXPECT_EQ(2, turns);
  EXPECT_EQ(writesAtStop, wire->Writes().size());
  EXPECT_GT(writesAtStop, writesBefore);
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

TEST_F(PollingOnSimLine, MissedAnswersAreReportedFromTheFifthAndClearedByAnswers) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  sims[0]->Faults.Silent = true;
  sims[0]->Faults.Answers = 2 * 6;  // six missed turns (each request written twice)
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // Every missed turn is told at once (what the windows show follows it); the errors reported
  // before each: none until the fifth.
  std::vector<std::size_t> reportedBefore;
  // The handler is connected before the loop runs, so it sees every missed turn.
  EventConnection unanswered = net->OnPollingDeviceUnanswered.Connect([&](THARTNetwork&, const std::string& text, int dev) {
    EXPECT_EQ("No answer!@0", text + "@" + std::to_string(dev));
    reportedBefore.push_back(errors.size());
  });
  ASSERT_TRUE(loop.RunUntil([&] { return !noMore.empty(); }, 120000));
  // errors.size() at each unanswered report: 0 for turns one to five, so the first error follows
  // the fifth report, and the sixth turn adds the second error.
  EXPECT_THAT(reportedBefore, ElementsAre(0, 0, 0, 0, 0, 1));
  EXPECT_THAT(errors, ElementsAre("No answer!@0", "No answer!@0"));
  // The device is reported free of errors once answers resume.
  EXPECT_THAT(noMore, ElementsAre(0));
  // Each missed turn is one request (written twice); the fourth answer after them clears it, and
  // the next request is on its way. Besides: command 0 of the detection.
  EXPECT_EQ(1 + 6 * 2 + 4 + 1, sims[0]->RequestCount());
}

TEST_F(PollingOnSimLine, DamagedAnswersCountLikeMissedOnes) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  // With a threshold of 0, each of the two damaged answers is reported at once.
  net->FPollingErrorNumThreshold = 0;  // report every one
  sims[0]->Faults.WrongCheckByte = true;
  sims[0]->Faults.Answers = 2;
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(loop.RunUntil([&] { return Count(0, kPollStateTurnAllOk) == 1; }, 60000));
  ASSERT_EQ(2u, errors.size());
  // The first 15 characters of the error text are fixed, and the check-byte failure appears as "
  // CRC" before the device index.
  EXPECT_EQ("Error: \r\nHART: ", errors[0].substr(0, 15));
  EXPECT_NE(std::string::npos, errors[0].find(" CRC@0"));
  // Each damaged answer also shows up as a refused state in the progress reports.
  EXPECT_EQ(2, Count(0, kPollStateRefused));
}

TEST_F(PollingOnSimLine, PauseHoldsTheLineAndResumeGoesOnWithTheNextRequest) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  std::vector<std::array<int, 2>> paused, resumed;
  net->OnPollingPaused = [&](THARTNetwork&, int d, int c) { paused.push_back({d, c}); };
  net->OnPollingResumed = [&](THARTNetwork&, int d, int c) { resumed.push_back({d, c}); };
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // The pause is asked for while the first request is in flight; the pause callback then reports
  // device 0 at position 1.
  net->DevicesPollingPause();
  ASSERT_TRUE(loop.RunUntil([&] { return net->PollingStateIsPaused(); }, 10000));
  using Position = std::array<int, 2>;
  EXPECT_THAT(paused, ElementsAre(Position{0, 1}));
  EXPECT_EQ(sys_stat_NetworkPollingIsPaused, net->GetSystemStatus());
  const std::size_t writes = wire->Writes().size();
  // While paused, nothing is written for 10000 of virtual time.
  loop.Advance(10000);
  EXPECT_EQ(writes, wire->Writes().size());

  net->DevicesPollingResume();
  EXPECT_THAT(resumed, ElementsAre(Position{0, 1}));
  EXPECT_EQ(sys_stat_NetworkPolling, net->GetSystemStatus());
  // Resume writes the next request at once, before the loop runs again, and it continues at the
  // same position with command 129.
  ASSERT_EQ(writes + 1, wire->Writes().size());
  EXPECT_EQ(129, CommandsWritten().back());
  EXPECT_TRUE(loop.RunUntil([&] { return Count(0, kPollStateTurnAllOk) == 2; }, 60000));
}

TEST_F(PollingOnSimLine, AStopWhilePausedEndsPollingAtOnce) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  net->DevicesPollingPause();
  ASSERT_TRUE(loop.RunUntil([&] { return net->PollingStateIsPaused(); }, 10000));
  net->DevicesPollingStop();  // no request is on the line to honour it later
  EXPECT_FALSE(net->PollingStateIsProgress());
  EXPECT_EQ(1, polEnds);
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  EXPECT_TRUE(LogHas("SYS", "End polling by User."));
}

TEST_F(PollingOnSimLine, AResumeBeforeThePauseTookEffectOnlyWithdrawsIt) {
  Detect(2);
  net->ShowDeviceMeroAblak(0, {});
  net->GetDevice_(1)->ShowDevTrendWin();
  int paused = 0;
  net->OnPollingPaused = [&](THARTNetwork&, int, int) { ++paused; };
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_EQ(2u, net->PollingList().size());
  // The pause is withdrawn before it takes effect, so no pause is ever reported; instrument 1 only
  // had a trend window, so it leaves the list.
  net->CloseAllDeviceTrendAblak();  // pause, close the trend windows, resume: all within one step
  EXPECT_EQ(nullptr, net->GetDevice_(1)->GetTrendWindow());
  const int before = sims[0]->RequestCount();
  loop.Advance(20000);
  EXPECT_EQ(0, paused);
  EXPECT_FALSE(net->PollingStateIsPaused());
  // Polling carries on over instrument 0 alone, with more than five further requests in 20000.
  EXPECT_GT(sims[0]->RequestCount(), before + 5);
  EXPECT_EQ(1u, net->PollingList().size());
}

TEST_F(PollingOnSimLine, ClosingThePolledInstrumentsWindowMovesOnAtOnceAndTheLastOneStops) {
  Detect(2);
  net->ShowDeviceMeroAblak(0, {});
  net->ShowDeviceMeroAblak(1, {});
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // RunPending runs only the tasks already queued, which is enough for the first polling request
  // to be written.
  loop.RunPending();
  ASSERT_EQ(2, sims[0]->RequestCount());  // command 0, then the first polling request in flight
  const std::size_t writes = wire->Writes().size();
  // Instrument 0's window is hidden while its request is on the line: the next request goes to
  // instrument 1 without waiting, and the late answer is never delivered to instrument 0.
  net->HideDeviceMeroAblak(0);
  EXPECT_FALSE(MeasWindow(0)->visible);
  ASSERT_TRUE(loop.RunUntil([&] { return wire->Writes().size() > writes; }, 10000));
  // One is subtracted for detection, leaving exactly one polling request for instrument 1.
  EXPECT_EQ(1, sims[1]->RequestCount() - 1);
  EXPECT_EQ(128, CommandsWritten().back());  // item 0 of the next instrument
  ASSERT_TRUE(loop.RunUntil([&] { return Count(1, kPollStateTurnAllOk) == 1; }, 60000));
  EXPECT_EQ(2, sims[0]->RequestCount());
  EXPECT_EQ(0, std::count(changedDevs.begin(), changedDevs.end(), 0)) << "the late answer reached its instrument";
  EXPECT_EQ(1u, net->PollingList().size());

  net->HideDeviceMeroAblak(1);
  // Hiding the last window ends polling within the call, and the engine is left idle.
  EXPECT_FALSE(net->PollingStateIsProgress());
  EXPECT_EQ(1, polEnds);
  EXPECT_EQ(cst_IDLE, engine->ComState());
  const int answers = static_cast<int>(changedDevs.size());
  // No further answers reach any instrument afterwards.
  loop.Advance(20000);
  EXPECT_EQ(answers, static_cast<int>(changedDevs.size()));
}

TEST_F(PollingOnSimLine, MeasuredValueAndTrendReasonsMerge) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  // A measurement reason and a trend reason on one instrument share one entry of type
  // pit_MeasTrendWinItem. Removing either leaves the other, and removing the last reason removes
  // the entry.
  net->PollingListAddReason(0, pit_TrendWinItem);
  ASSERT_EQ(1u, net->PollingList().size());
  EXPECT_EQ(pit_MeasTrendWinItem, net->PollingList()[0].fItemType);
  net->PollingListRemoveReason(0, pit_MeasWinItem);
  EXPECT_EQ(pit_TrendWinItem, net->PollingList()[0].fItemType);
  net->PollingListAddReason(0, pit_MeasWinItem);
  net->PollingListRemoveReason(0, pit_TrendWinItem);
  EXPECT_EQ(pit_MeasWinItem, net->PollingList()[0].fItemType);
  net->PollingListRemoveReason(0, pit_MeasWinItem);
  EXPECT_TRUE(net->PollingList().empty());
}

TEST_F(PollingOnSimLine, WhilePollingAnInstrumentWithATrendWindowKeepsItsPlaceWhenTheMeasuredValueReasonGoes) {
  Detect(2);
  net->ShowDeviceMeroAblak(0, {});
  net->GetDevice_(1)->ShowDevTrendWin();
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_EQ(2u, net->PollingList().size());
  net->HideDeviceMeroAblak(1);  // it has no measured-value window: nothing to take away
  EXPECT_TRUE(net->PollingStateIsProgress());
  const int before = sims[1]->RequestCount();
  ASSERT_TRUE(loop.RunUntil([&] { return Count(0, kPollStateTurnAllOk) == 2; }, 60000));
  EXPECT_EQ(2u, net->PollingList().size());
  EXPECT_GT(sims[1]->RequestCount(), before);
}

TEST_F(PollingOnSimLine, AWindowOpenedForAnInstrumentLeavingTheListIsItsOnlyReason) {
  Detect(2);
  net->ShowDeviceMeroAblak(0, {});
  net->ShowDeviceMeroAblak(1, {});
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // The entry stays in the list, and its deletion mark is cleared once the trend reason is added.
  net->PollingListRemoveReason(1, pit_MeasWinItem);  // marked: instrument 0 is being polled
  net->PollingListAddReason(1, pit_TrendWinItem);
  ASSERT_EQ(2u, net->PollingList().size());
  EXPECT_EQ(pit_TrendWinItem, net->PollingList()[1].fItemType);
  EXPECT_FALSE(net->PollingList()[1].fItem_del);
}

TEST_F(PollingOnSimLine, ATrendWindowIsPolledWhileShownAndPollingStopsWhenTheLastOneGoes) {
  Detect(2);
  net->ShowDeviceTrendAblak(0);
  net->ShowDeviceTrendAblak(1);
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_EQ(2u, net->PollingList().size());
  // Hidden: the window stays, its instrument is no longer polled, the other one is.
  net->CloseDeviceTrendAblak(0, false);
  ASSERT_TRUE(net->GetDevice_(0)->GetTrendWindow());
  EXPECT_TRUE(net->PollingStateIsProgress());
  const int before = sims[0]->RequestCount();
  const int turns = Count(1, kPollStateTurnAllOk);
  ASSERT_TRUE(loop.RunUntil([&] { return Count(1, kPollStateTurnAllOk) == turns + 3; }, 60000));
  EXPECT_LE(sims[0]->RequestCount(), before + 1);  // at most the request on the line
  // Shown again, it is polled again.
  net->ShowDeviceTrendAblak(0);
  const int again = Count(0, kPollStateTurnAllOk);
  ASSERT_TRUE(loop.RunUntil([&] { return Count(0, kPollStateTurnAllOk) == again + 1; }, 60000));
  // Freed, then the user closes the last one (the descriptor hides it): polling stops.
  net->CloseDeviceTrendAblak(0, true);
  EXPECT_FALSE(net->GetDevice_(0)->GetTrendWindow());
  EXPECT_TRUE(net->PollingStateIsProgress());
  // A close from the window itself ends polling and leaves the window hidden.
  net->GetDevice_(1)->GetTrendWindow()->OnClosed();
  ASSERT_TRUE(loop.RunUntil([&] { return polEnds == 1; }, 10000));
  EXPECT_FALSE(net->GetDevice_(1)->GetTrendWindow()->IsWindowVisible());
}

TEST_F(PollingOnSimLine, APortThatIsGoneStopsPolling) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  bool closed = false;
  net->OnDeviceChanged = [&](THARTNetwork&, THART_Generic&, TSystemStatus) {
    // The port is closed at the first answer, so the next send fails with "No Port for send!" and
    // polling ends.
    if (!closed) engine->Close();  // the port goes away between two requests
    closed = true;
  };
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  ASSERT_TRUE(loop.RunUntil([&] { return polEnds == 1; }, 10000));
  EXPECT_THAT(errors, ElementsAre("No Port for send!@0"));
  EXPECT_FALSE(net->PollingStateIsProgress());
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

TEST_F(PollingOnSimLine, TheSystemMaxTimerEndsPollingAfter10800SecondsForGood) {
  Detect(1);
  net->ShowDeviceMeroAblak(0, {});
  engine->SetGapTime(2000);  // fewer transactions over the three hours
  std::vector<std::pair<std::uint32_t, bool>> timer;
  net->OnPollingGlobalMaxTimerProgress = [&](THARTNetwork&, std::uint32_t left, bool elapsed) {
    // Only the last seconds and the elapsed report are recorded, to keep the list short.
    if (left < 3 || elapsed) timer.push_back({left, elapsed});
  };
  ASSERT_TRUE(net->DevicesPollingOn_ATMeasWindowMode());
  // After 10799 seconds polling is still running; the next second makes the timer elapse.
  loop.Advance(10799 * 1000);
  EXPECT_TRUE(net->PollingStateIsProgress());
  EXPECT_TRUE(net->PollingSystemMaxTimerActive());
  loop.Advance(1000);
  EXPECT_TRUE(LogHas("SYS", "Polling Max Timer is elapsed (System max. timer). Polling stop in progress..."));
  EXPECT_TRUE(net->PollingGlobalMaxTimerExpiredOnce());
  ASSERT_TRUE(loop.RunUntil([&] { return polEnds == 1; }, 10000));
  EXPECT_TRUE(LogHas("SYS", "End polling by MaxTime timer. (by System max. timer)"));
  using Tick = std::pair<std::uint32_t, bool>;
  // The timer counts down 2, 1 and 0, then reports 0 again with the elapsed flag set.
  EXPECT_THAT(timer, ElementsAre(Tick{2, false}, Tick{1, false}, Tick{0, false}, Tick{0, true}));

  // Once the timer has expired, polling cannot be started again.
  EXPECT_FALSE(net->DevicesPollingOn_ATMeasWindowMode());
  EXPECT_TRUE(LogHas("SYS", "The Polling Max Timer has expired! Query the device can not be started again..."));
}

}  // namespace
