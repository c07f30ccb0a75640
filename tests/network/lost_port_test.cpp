// The port goes away while an answer is awaited: whatever runs ends with its end event and the
// error the user should see, and the network is idle afterwards.
#include "network_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The name also selects the expected event sequence in the test, so it must match one of the names
// compared there.
struct LostPortCase {
  const char* name;
  // Starts the activity on a network that has found its instrument.
  std::function<void(THARTNetwork&)> start;
};

class LostPortWhileWaiting : public NetworkOnSimLine, public ::testing::WithParamInterface<LostPortCase> {
protected:
  void SetUp() override {
    sim = &AddMaker(0, 0x0A1B01);
    DetectUpTo(0);
    ASSERT_EQ(1, net->DeviceCount());
    // Each listener records its event as a string. "|end" marks a detection error that ends the
    // detection, and "|info" marks a mode of immediately_end_process.
    net->OnErrorByDeviceDetect = [this](THARTNetwork&, int, const std::string& text, bool end) {
      events.push_back("detect error:" + text + (end ? "|end" : ""));
    };
    net->OnEndOfDetect = [this](THARTNetwork&, int) { events.push_back("detect end"); };
    net->OnDevicesBatchCMDError = [this](THARTNetwork&, const std::string& text, int, int& mode) {
      events.push_back("batch error:" + text + (mode == rt_errMode_immediately_end_process ? "|info" : ""));
    };
    net->OnDevicesBatchCMDEnd = [this](THARTNetwork&, bool error) { events.push_back(error ? "batch end|error" : "batch end"); };
    net->OnOneDeviceCMDError = [this](THARTNetwork&, const std::string& text, TRetryErrorMode& mode, int) {
      events.push_back("run error:" + text + (mode == rt_errMode_immediately_end_process ? "|info" : ""));
    };
    net->OnOneDeviceCMDEnd = [this](THARTNetwork&, bool error) { events.push_back(error ? "run end|error" : "run end"); };
    net->OnPollingDeviceError = [this](THARTNetwork&, const std::string& text, int dev) {
      events.push_back("polling error:" + text + "@" + std::to_string(dev));
    };
    net->OnPollingDeviceEnd = [this](THARTNetwork&) { events.push_back("polling end"); };
    // The 400 ms delay is longer than the 200 ms the test waits before losing the port, so the
    // engine is still waiting then.
    sim->Faults.ExtraDelayMs = 400;  // the answer is still awaited when the port goes
  }
  bool Idle() const {
    return !net->DetectingIsProgress() && !net->MultiBatchIsProgress() && !net->OneDeviceCmdInProgress() &&
           !net->PollingStateIsProgress() && net->GetSystemStatus() == sys_stat_IDLE;
  }

  SimMakerInstrument* sim = nullptr;
  std::vector<std::string> events;
};

TEST_P(LostPortWhileWaiting, EndsTheActivityWithItsEndEventAndTheUsersError) {
  GetParam().start(*net);
  loop.Advance(200);
  // This guarantees that the port is lost during the wait and not before or after it.
  ASSERT_EQ(cst_WAIT, engine->ComState());
  wire->LosePort();
  loop.Advance(30000);
  EXPECT_TRUE(Idle()) << "status " << static_cast<int>(net->GetSystemStatus());
  const std::string text = THARTNetwork::kPortLostText;
  const std::string name = GetParam().name;
  // The order differs per activity. A batch ends before its error is shown, a run shows its error
  // before it ends, and polling ends before it reports the error against instrument 0.
  if (name == "detection")
    EXPECT_THAT(events, ElementsAre("detect error:" + text + "|end"));
  else if (name == "tag batch")
    EXPECT_THAT(events, ElementsAre("batch end|error", "batch error:Error: " + text + "|info"));
  else if (name == "run")
    EXPECT_THAT(events, ElementsAre("run error:" + text + "|info", "run end|error"));
  else {
    EXPECT_THAT(events, ElementsAre("polling end", "polling error:" + text + "@0"));
    // The log line must name the lost port as the cause of the end, not the user.
    EXPECT_TRUE(LogHas("SYS", "End polling: the port sim was lost."));  // not "by User"
  }

  // Once the port is back the line works again.
  events.clear();
  // The engine must be opened again after the port returns. A new detection then has to end
  // normally and find the one instrument again.
  wire->RestorePort();
  engine->Open();
  net->Detect(0);
  loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 30000);
  EXPECT_THAT(events, ElementsAre("detect end"));
  EXPECT_EQ(1, net->DeviceCount());
}

INSTANTIATE_TEST_SUITE_P(
    EveryActivity, LostPortWhileWaiting,
    ::testing::Values(LostPortCase{"detection", [](THARTNetwork& n) { n.Detect(3); }},
                      LostPortCase{"tag batch", [](THARTNetwork& n) { n.GetTagsMessage(); }},
                      LostPortCase{"run",
                                   [](THARTNetwork& n) {
                                     // Not checked for null, because SetUp asserted that one
                                     // instrument is listed.
                                     THART_Generic* dev = n.GetDevice(0);
                                     dev->ClearBatchList();
                                     dev->AddBatchItem([dev] { return dev->RdPrimaryVariable(); });
                                     n.StartSingleBatchCommandList(0, sys_stat_ReadSettings);
                                   }},
                      LostPortCase{"polling",
                                   [](THARTNetwork& n) {
                                     n.ShowDeviceMeroAblak(0, {});
                                     n.DevicesPollingOn_ATMeasWindowMode();
                                   }}),
    [](const ::testing::TestParamInfo<LostPortCase>& info) {
      std::string name = info.param.name;
      // Spaces are removed for the test name; for example, "tag batch" becomes "tagbatch".
      std::erase(name, ' ');
      return name;
    });

}  // namespace
