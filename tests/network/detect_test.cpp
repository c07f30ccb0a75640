// Detection on the simulated line: found, duplicate and unsupported instruments, damaged answers,
// address ranges, cancelling and a lost port; then the tag/message batch over the found ones.
#include "network_fixture.h"
#include "network/node_network_settings_holder.h"
#include "sim/demo_line.h"

#include <cmath>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Installs handlers on five of the network's events and keeps what each one reports, in order.
// Building it replaces any handler already set for those events. A test that sets its own handler
// afterwards, as the lost-port test does for progress, takes that event away from the recorder.
struct DetectRecorder {
  explicit DetectRecorder(THARTNetwork& net) {
    net.OnDeviceSearchingProgress = [this](THARTNetwork&, int pos, int all, TFoundTypes state) {
      progress.push_back({pos, state});
      // Every progress report must give 63 as the total, whatever end address the scan was started
      // with.
      EXPECT_EQ(63, all);
    };
    net.OnEndOfDetect = [this](THARTNetwork&, int count) { ends.push_back(count); };
    net.OnDetectCancelByUser = [this](THARTNetwork&, int count) { cancels.push_back(count); };
    net.OnErrorByDeviceDetect = [this](THARTNetwork&, int, const std::string& msg, bool end) {
      // The end flag is folded into the text as "|end", so one string check covers both the
      // message and whether the error ended the scan.
      errors.push_back(msg + (end ? "|end" : ""));
    };
    net.OnSystemStatusChanged = [this](THARTNetwork&, TSystemStatus s) { statuses.push_back(s); };
  }
  std::vector<std::pair<int, TFoundTypes>> progress;
  std::vector<int> ends, cancels;
  std::vector<std::string> errors;
  std::vector<TSystemStatus> statuses;
};

// On a paced wired line with its kind's timing, a silent address costs its tries and nothing
// else: each try is the request on the line plus the standard's RT1 (the first-byte timeout and
// the quiet gap after it); the number of tries is the network's setting.
TEST_F(NetworkOnSimLine, ASilentAddressCostsItsTriesAndNothingElse) {
  // With paced sending in the background, the loop's clock advances with the bytes on the wire, so
  // the elapsed time checked below is line time.
  wire->SetPacing(SimWire::TPacing::Paced);
  wire->SetSendInBackground(true);
  TNodeNetworkSettingsHolder settings;
  settings.SetSelectedComPort("/dev/ttyS0");
  // Applying a holder that has a serial port selected gives the engine that port kind's timing,
  // which the RT1 arithmetic below depends on.
  settings.ApplyToEngine(*engine);
  AddMaker(0, 0x0A1B01);
  // Each pass detects again on the same network, and the count stays 1, so a new detection does
  // not add to the old list. `before` marks where this pass's writes begin.
  for (int tries : {2, 1, 3}) {
    net->FDetectTries = tries;
    const std::size_t before = wire->Writes().size();
    const std::int64_t start = loop.NowMs();
    DetectUpTo(3);
    ASSERT_EQ(1, net->DeviceCount());
    std::vector<int> addresses = Command0Addresses();
    // The addresses asked in earlier passes are cut off by count, so only this pass is compared.
    addresses.erase(addresses.begin(), addresses.begin() + static_cast<std::ptrdiff_t>(before));
    std::vector<int> expected{0};
    // For tries = 2 this gives {0, 1, 1, 2, 2, 3, 3}: address 0 answers the first request, and
    // each silent address is asked `tries` times.
    for (int address = 1; address <= 3; ++address) expected.insert(expected.end(), tries, address);
    EXPECT_EQ(expected, addresses) << tries;
    // The found instrument's exchange ends at its answer's last byte; then three silent
    // addresses of `tries` tries, each the request (10 bytes) plus RT1, the last one without
    // the quiet gap (no request follows it).
    const std::int64_t foundEnd = wire->Writes()[before + 1].AtMs;
    // Each request is 10 bytes of 11 bits at 1200 baud, which is about 91.7 ms. Adding 303 ms of
    // RT1 gives about 394.7 ms per try.
    const double tryMs = 10 * 11 * 1000.0 / 1200.0 + 303;
    // For tries = 2 the expected time is 6 × 394.7 − 37, about 2331 ms, with a 6 ms tolerance. The
    // 37 ms taken off is the quiet gap that the last try lacks, and the tolerance grows with the
    // number of tries.
    EXPECT_NEAR(3 * tries * tryMs - 37, static_cast<double>(loop.NowMs() - foundEnd), 3.0 * tries) << tries;
    // The instrument at address 0 must be done well within one silent try's time.
    EXPECT_LT(foundEnd - start, 400);
  }
}

TEST_F(NetworkOnSimLine, DetectionAddsSupportedInstrumentsAndReportsDuplicatesAndOthers) {
  AddMaker(0, 0x0A1B01);
  AddOther(1, 0x26A107);                                           // another maker: found, not supported
  AddMaker(2, 0x0C0103, SimMakerModel::K210);
  AddMaker(3, 0x0A1B01);                                           // same device ID as address 0
  // This identity carries the customer manufacturer ID instead of the one AddMaker uses, so the
  // HL600 is found under another manufacturer and must still be added.
  line.Add(std::make_unique<SimMakerInstrument>(SimMakerModel::HL600, [] {
    SimIdentity id;
    id.ManufacturerID = kSimCustomerManufacturer;
    id.DeviceType = SimMakerDeviceType(SimMakerModel::HL600, true);
    id.DeviceID = 0x730106;
    id.PollingAddress = 4;
    return id;
  }()));
  DetectRecorder rec(*net);
  DetectUpTo(5);

  // Only addresses 0, 2 and 4 are added. The other maker at 1 and the duplicate ID at 3 are left
  // out.
  ASSERT_EQ(3, net->DeviceCount());
  EXPECT_EQ(0x0A1B01u, net->GetDevice(0)->GetDeviceIDData().DevID);
  EXPECT_EQ(0x0C0103u, net->GetDevice(1)->GetDeviceIDData().DevID);
  EXPECT_EQ(0x730106u, net->GetDevice(2)->GetDeviceIDData().DevID);
  // The index is the position in the list (2), not the polling address (4).
  EXPECT_EQ(2, net->GetDevice(2)->GetIndex());
  EXPECT_EQ(ddc_HartQorFerrikHL600, net->GetDevice_(2)->GetDescriptorClass());
  EXPECT_THAT(rec.ends, ElementsAre(3));
  EXPECT_THAT(rec.errors, ElementsAre("No answer"));  // address 5 is empty
  // Each answering address is asked once. Empty address 5 is asked twice, since the engine repeats
  // a request once.
  EXPECT_THAT(Command0Addresses(), ElementsAre(0, 1, 2, 3, 4, 5, 5));
  EXPECT_THAT(rec.statuses, ElementsAre(sys_stat_DETECTING, sys_stat_IDLE));
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  // The first report marks address 0 as being searched.
  EXPECT_EQ((std::pair<int, TFoundTypes>{0, f_searching}), rec.progress.front());
  EXPECT_THAT(rec.progress, ::testing::Contains(std::pair<int, TFoundTypes>{1, f_found_but_not_supported}));
  // A duplicate is reported with the same state as an unsupported instrument. The log line and its
  // warning class are what tell the two apart.
  EXPECT_THAT(rec.progress, ::testing::Contains(std::pair<int, TFoundTypes>{3, f_found_but_not_supported}));
  EXPECT_TRUE(LogHas("SYS", "Found device (97.03.0A1B01)..."));
  EXPECT_TRUE(LogHas("SYS", "Found device (26.06.26A107)..., but not supported!"));
  EXPECT_TRUE(LogHas("SYS", "Found device (97.03.0A1B01)..., but this is already in the list!"));
  const auto dup = std::find_if(log.Lines().begin(), log.Lines().end(),
                                [](const TLogLine& l) { return l.Message.find("already in the list") != std::string::npos; });
  EXPECT_EQ(LogClass_Warning, dup->Class);
  EXPECT_TRUE(LogHas("SYS", "Processing ... Device: 97.03.0A1B01, HART: OK, Device: OK! -> Cmd: 0"));
}

// The order is first, second, then the network's own handler. `first` is registered twice but
// heard once, `gone` hears nothing after unregistering, and the exception thrown by `first` stops
// neither the later link nor the own handler. The digits are the statuses as integers: 2 while
// detecting, 0 once idle.
TEST_F(NetworkOnSimLine, StatusChangesReachEveryLinkInOrderThenTheOwnEventEvenPastAFailingLink) {
  std::vector<std::string> heard;
  THARTNetworkEventLinks first, second, gone;
  first.OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus s) {
    heard.push_back("first" + std::to_string(s));
    throw std::runtime_error("listener failed");
  };
  second.OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus s) { heard.push_back("second" + std::to_string(s)); };
  gone.OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus) { heard.push_back("gone"); };
  net->RegisterLink(&first);
  net->RegisterLink(&second);
  net->RegisterLink(&first);  // once only
  net->RegisterLink(&gone);
  net->UnRegisterLink(&gone);
  net->OnSystemStatusChanged = [&](THARTNetwork&, TSystemStatus s) { heard.push_back("own" + std::to_string(s)); };
  // With an empty line this scans address 0 only, which is enough to cause the two status changes.
  DetectUpTo(0);
  EXPECT_THAT(heard, ElementsAre("first2", "second2", "own2", "first0", "second0", "own0"));
}

// The unsupported instrument at 0 does not stop the scan. The first added one, at 1, does, so
// address 2 is never asked even though the scan was started up to 63.
TEST_F(NetworkOnSimLine, OnlyFirstDetectStopsAtTheFirstAddedInstrumentNotAtADuplicate) {
  AddOther(0, 0x000001);  // not supported: does not count
  AddMaker(1, 0x0A1B01);
  AddMaker(2, 0x0A1B02);
  DetectRecorder rec(*net);
  net->FOnlyFirstDetect = true;
  net->Detect(63);
  ASSERT_TRUE(loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 100000));
  EXPECT_EQ(1, net->DeviceCount());
  EXPECT_THAT(Command0Addresses(), ElementsAre(0, 1));
  EXPECT_THAT(rec.ends, ElementsAre(1));
}

TEST_F(NetworkOnSimLine, SevenDamagedAnswersAtOneAddressGiveOneFrameErrorAndTheScanGoesOn) {
  SimMakerInstrument& bad = AddMaker(0, 0x0A1B01);
  bad.Faults.WrongCheckByte = true;
  AddMaker(1, 0x0A1B02);
  DetectRecorder rec(*net);
  DetectUpTo(1);
  // Every answer has a wrong check byte, so the engine sends 7 requests and logs 7 CRC errors. The
  // scan then reports a single frame error and moves on to address 1.
  EXPECT_EQ(7, bad.RequestCount());  // 1 + 6 re-sends
  EXPECT_THAT(rec.errors, ElementsAre("Frame error"));
  ASSERT_EQ(1, net->DeviceCount());
  EXPECT_EQ(0x0A1B02u, net->GetDevice(0)->GetDeviceIDData().DevID);
  EXPECT_EQ(7, LogCount("FERR", "HART: CRC"));
  EXPECT_TRUE(LogHas("RETRY", "Resend Last frame (Retry num: 6):"));
  EXPECT_FALSE(LogHas("RETRY", "Resend Last frame (Retry num: 7):"));
}

TEST_F(NetworkOnSimLine, DamagedAnswersThatHealWithinTheResendsFindTheInstrument) {
  SimMakerInstrument& bad = AddMaker(0, 0x0A1B01);
  bad.Faults.WrongCheckByte = true;
  // Only the first three answers are damaged. The fourth request gets a good answer, which is
  // within the six re-sends.
  bad.Faults.Answers = 3;
  DetectRecorder rec(*net);
  DetectUpTo(0);
  EXPECT_EQ(4, bad.RequestCount());
  EXPECT_TRUE(rec.errors.empty());
  EXPECT_EQ(1, net->DeviceCount());
}

struct RangeCase {
  int start, end;
  std::vector<int> scanned;  // addresses asked (each silent address twice: one engine repeat)
};

class SpecialDetectRange : public NetworkOnSimLine, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SpecialDetectRange, ScansOnlyTheValidPartOfTheRange) {
  const RangeCase& c = GetParam();
  DetectRecorder rec(*net);
  // SpecialDetect takes the end address before the start address.
  net->SpecialDetect(1, false, c.end, c.start);
  loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 1000000);
  EXPECT_EQ(c.scanned, Command0Addresses());
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  // When nothing is scanned, no end-of-detect event is raised at all.
  EXPECT_EQ(c.scanned.empty() ? 0u : 1u, rec.ends.size());
}

INSTANTIATE_TEST_SUITE_P(Limits, SpecialDetectRange,
                         ::testing::Values(RangeCase{10, 5, {}}, RangeCase{64, 70, {}},
                                           RangeCase{62, 70, {62, 62, 63, 63}}, RangeCase{7, 7, {7, 7}}));

TEST_F(NetworkOnSimLine, APlainDetectionNeverGoesPastAddress63) {
  AddMaker(63, 0x0A1B3F);
  DetectUpTo(200);
  EXPECT_EQ(1, net->DeviceCount());
  EXPECT_EQ(63, Command0Addresses().back());
  // That is 127 writes: addresses 0 to 62 are asked twice each, and address 63 is asked once.
  EXPECT_EQ(64u * 2 - 1, wire->Writes().size());  // 63 silent addresses twice, address 63 once
}

TEST_F(NetworkOnSimLine, ACancelIsHonouredAtTheNextAddressUnlessTheListenerWithdrawsIt) {
  // Both passes run on the same network. The address list checked at the end covers both passes.
  for (bool consent : {true, false}) {
    SCOPED_TRACE(consent);
    DetectRecorder rec(*net);
    // The listener decides the cancel. With true the scan stops at the next address; with false
    // the scan runs to its end as if no cancel had been requested.
    net->OnDetectCancelByUserEnabled = [&](THARTNetwork&, int, bool& enabled) { enabled = consent; };
    net->FOnlyFirstDetect = false;
    net->Detect(3);
    net->DetectCancel();
    loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 100000);
    if (consent) {
      EXPECT_THAT(rec.cancels, ElementsAre(0));
      EXPECT_TRUE(rec.ends.empty());
    } else {
      EXPECT_TRUE(rec.cancels.empty());
      EXPECT_THAT(rec.ends, ElementsAre(0));
    }
    EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  }
  // The first pass asks only address 0, twice, before the cancel takes hold. The second pass asks
  // 0 to 3, twice each.
  EXPECT_THAT(Command0Addresses(), ElementsAre(0, 0, 0, 0, 1, 1, 2, 2, 3, 3));
}

TEST_F(NetworkOnSimLine, AWithdrawnCancelReReportsWhatWasFoundAtTheAddressAskedMeanwhile) {
  AddMaker(1, 0x0A1B02);
  DetectRecorder rec(*net);
  net->OnDetectCancelByUserEnabled = [&](THARTNetwork&, int, bool& enabled) { enabled = false; };
  net->FOnlyFirstDetect = false;
  net->Detect(2);
  // Three writes means address 0 twice and address 1 once, so the cancel arrives while address 1's
  // answer is pending.
  ASSERT_TRUE(loop.RunUntil([&] { return Command0Addresses().size() == 3; }, 100000));  // address 1 asked
  net->DetectCancel();
  loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 100000);
  EXPECT_EQ(1, net->DeviceCount());
  EXPECT_THAT(rec.progress, ::testing::Contains(std::pair<int, TFoundTypes>{1, f_found}));
  // Once the cancel is withdrawn, the address asked meanwhile is reported as found, not as
  // missing.
  EXPECT_THAT(rec.progress, ::testing::Not(::testing::Contains(std::pair<int, TFoundTypes>{1, f_notfound})));
}

TEST_F(NetworkOnSimLine, TheCancelWatchdogEndsTheScanAndTheLateAnswerGoesNowhere) {
  SimMakerInstrument& slow = AddMaker(0, 0x0A1B01);
  // The answer is delayed beyond the 5000 ms advanced below, while the engine's own wait (8000 ms)
  // is longer still, so the cancel watchdog ends the scan first.
  slow.Faults.ExtraDelayMs = 5500;
  engine->SetWaitTimeout(8000);
  DetectRecorder rec(*net);
  net->Detect(3);
  net->DetectCancel();
  loop.Advance(5000);
  EXPECT_TRUE(LogHas("SYS", "ERROR: HALT PROGRESS @ TIME OUT!"));
  EXPECT_THAT(rec.cancels, ElementsAre(0));
  EXPECT_FALSE(net->DetectingIsProgress());
  EXPECT_EQ(cst_IDLE, engine->ComState());  // the transaction was given up
  // After a further 20 s the late answer has arrived. It must add no device, log no ACK line,
  // raise no error and trigger no second request.
  loop.Advance(20000);
  EXPECT_EQ(0, net->DeviceCount());
  EXPECT_EQ(0, ClassCount("ACK")) << "the late answer was taken as an answer";
  EXPECT_TRUE(rec.errors.empty());
  EXPECT_EQ(1u, wire->Writes().size());
  for (const TLogLine& l : log.Lines()) EXPECT_EQ(std::string::npos, l.Message.find("Processing")) << l.Message;
}

TEST_F(NetworkOnSimLine, ALostPortAbortsTheScan) {
  AddMaker(0, 0x0A1B01);
  DetectRecorder rec(*net);
  net->OnDeviceSearchingProgress = [&](THARTNetwork&, int, int, TFoundTypes state) {
    // Closing the port while address 0 is being reported found makes the request to address 1
    // fail.
    if (state == f_found) engine->Close();  // the port goes between two addresses
  };
  net->FOnlyFirstDetect = false;
  net->Detect(10);
  loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 100000);
  EXPECT_THAT(rec.errors, ElementsAre("No Port for send!|end"));
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  // The scan ends through the error with its end flag set, not through end-of-detect, and the
  // instrument already found stays in the list.
  EXPECT_TRUE(rec.ends.empty());
  EXPECT_EQ(1, net->DeviceCount());
  EXPECT_THAT(Command0Addresses(), ElementsAre(0));

  // A port that vanished before the scan: the first request cannot be sent.
  rec.errors.clear();
  engine->Open();
  wire->LosePort();
  loop.RunPending();
  net->Detect(10);
  // With the port lost before the scan starts, Detect fails at once: a single error, and the
  // network is left idle and not detecting.
  EXPECT_EQ(1u, rec.errors.size());
  EXPECT_FALSE(net->DetectingIsProgress());
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

// ---------------------------------------------------------------------------------------------
// Tag/message batch

TEST_F(NetworkOnSimLine, TagsAndMessagesOfAllInstrumentsAreRead) {
  AddMaker(0, 0x0A1B01).Config.Tag = "LT-101";
  SimMakerInstrument& second = AddMaker(1, 0x0A1B02);
  second.Config.Tag = "LT-102";
  second.Config.Message = "SILO 2";
  DetectUpTo(1);
  ASSERT_EQ(2, net->DeviceCount());
  std::vector<int> starts;
  std::vector<bool> ends;
  int answered = 0;
  net->OnDevicesBatchCMDStart = [&](THARTNetwork&, int dev, int n) { starts = {dev, n}; };
  // Only reports with `query` false are counted, as answers received.
  net->OnDevicesBatchCMDProgress = [&](THARTNetwork&, bool query, int, int, int, int, int, const std::string&) {
    answered += query ? 0 : 1;
  };
  net->OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool error) { ends.push_back(error); };
  // The usual road: the tag batch starts from the end of a detection.
  net->OnEndOfDetect = [&](THARTNetwork& n, int) { n.GetTagsMessage(); };
  // The batch chained from end-of-detect is already running when the scan's loop stops, hence the
  // device-info status.
  DetectUpTo(1);
  EXPECT_EQ(sys_stat_GETDevINFO, net->GetSystemStatus());
  loop.RunUntil([&] { return !net->MultiBatchIsProgress(); }, 100000);
  EXPECT_THAT(starts, ElementsAre(0, 4));
  EXPECT_THAT(ends, ElementsAre(false));
  // Two instruments answer three commands each.
  EXPECT_EQ(6, answered);  // tag/descriptor/date, message, PV of each
  EXPECT_EQ("LT-101", net->GetDevice(0)->GetTag());
  EXPECT_EQ("SILO 2", net->GetDevice(1)->GetMessage());
  // No batch commands remain queued on the device afterwards.
  EXPECT_EQ(0, net->GetDevice(0)->GetBatchCount());
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
}

TEST_F(NetworkOnSimLine, ASilentInstrumentInTheTagBatchIsRetriedOrSkippedAsTheListenerSays) {
  SimMakerInstrument& first = AddMaker(0, 0x0A1B01);
  AddMaker(1, 0x0A1B02).Config.Tag = "SECOND";
  DetectUpTo(1);
  // Silenced only after detection, so the failure shows in the tag batch.
  first.Faults.Silent = true;
  std::vector<std::string> errors;
  std::vector<int> decisions{rt_errMode_Retry, rt_errMode_Next};
  net->OnDevicesBatchCMDError = [&](THARTNetwork&, const std::string& msg, int, int& mode) {
    errors.push_back(msg);
    // The mode offered to the listener is Retry each time. The first reply retries device 0, and
    // the second skips to device 1.
    EXPECT_EQ(rt_errMode_Retry, mode);
    mode = decisions[errors.size() - 1];
  };
  bool endError = true;
  net->OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool error) { endError = error; };
  net->GetTagsMessage();
  loop.RunUntil([&] { return !net->MultiBatchIsProgress(); }, 100000);
  EXPECT_THAT(errors, ElementsAre("Error: No answer!\r\nDevice: 0", "Error: No answer!\r\nDevice: 0"));
  EXPECT_TRUE(LogHas("ERR", "Error: No answer!(0 device), retry..."));
  EXPECT_TRUE(LogHas("ERR", "Error: No answer!(0 device), go to next..."));
  EXPECT_EQ("SECOND", net->GetDevice(1)->GetTag());
  // A device skipped on the listener's word does not make the batch end in error.
  EXPECT_FALSE(endError);
}

TEST_F(NetworkOnSimLine, TheWatchdogEndsARunningTagBatchAsFinished) {
  SimMakerInstrument& slow = AddMaker(0, 0x0A1B01);
  DetectUpTo(0);
  // Slowed only after detection, so only the batch's first request is late.
  slow.Faults.ExtraDelayMs = 5500;
  engine->SetWaitTimeout(8000);
  std::vector<bool> ends;
  int cancelEnds = 0, singleEnds = 0, changed = 0;
  net->OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool error) { ends.push_back(error); };
  net->OnDevicesBatchCMDEndCancel = [&](THARTNetwork&, int, int, int) { ++cancelEnds; };
  net->OnOndeDeviceCMDEndCancel = [&](THARTNetwork&, int, int, int) { ++singleEnds; };
  net->OnDeviceChanged = [&](THARTNetwork&, THART_Generic&, TSystemStatus) { ++changed; };
  net->GetTagsMessage();
  net->CancelMultiBatchProgress();
  loop.Advance(5000);
  // The watchdog ends the batch as a normal finish: the end is reported once without error, and no
  // cancel event is raised.
  EXPECT_THAT(ends, ElementsAre(false));
  EXPECT_EQ(0, cancelEnds + singleEnds);
  EXPECT_FALSE(net->MultiBatchIsProgress());
  EXPECT_EQ(sys_stat_IDLE, net->GetSystemStatus());
  loop.Advance(20000);
  // After 20 s the late answer has arrived, yet no device change is reported.
  EXPECT_EQ(0, changed);  // the late answer reached nobody
}

}  // namespace

namespace {

TEST(NetworkOnDemoLine, FindsTheMakersInstrumentsOfBothRevisionsAndLeavesTheOtherMakerOut) {
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line = MakeDemoLine();
  auto wire = std::make_unique<SimWire>(loop, *line);
  wire->SetPacing(SimWire::TPacing::Paced);
  TComEngine engine(loop, std::move(wire));
  engine.SetPort("demo");
  engine.Open();
  THARTNetwork net(loop, 1);
  net.SetComEngine(&engine);
  net.FOnlyFirstDetect = false;
  // Indexed by polling address. Addresses never reported keep `f_searching`.
  std::vector<TFoundTypes> found(64, f_searching);
  net.OnDeviceSearchingProgress = [&](THARTNetwork&, int pos, int, TFoundTypes state) { found[pos] = state; };
  // Chaining the tag batch means the status reaches idle only after the tags are read, which is
  // why the loop below waits for idle rather than for the scan to end.
  net.OnEndOfDetect = [](THARTNetwork& n, int) { n.GetTagsMessage(); };
  net.Detect(15);
  ASSERT_TRUE(loop.RunUntil([&] { return net.GetSystemStatus() == sys_stat_IDLE; }, 1000000));
  // The scan covers addresses 0 to 15. Six instruments are added, and the other maker at address 7
  // is reported but not added.
  ASSERT_EQ(6, net.DeviceCount());
  EXPECT_EQ(f_found_but_not_supported, found[7]);
  std::vector<std::string> tags;
  for (int i = 0; i < net.DeviceCount(); ++i) tags.push_back(net.GetDevice(i)->GetTag());
  EXPECT_THAT(tags, ElementsAre("LT-101", "LT-102", "LT-201", "LS-301", "LT-401", "LS-402"));
  EXPECT_TRUE(net.GetDevice(1)->IsHART7Device());
}

}  // namespace
