// Listeners that act inside a network event as windows do: close the measured-value windows, stop
// polling, start a detection or a run, remove the instruments, or destroy the network with its
// engine. Each case runs one tour of every activity (detection with a cancel, the tag batch with
// a silent instrument, runs with refusals, errors and a cancel, the automatic repetition, polling
// with missed and damaged answers, a pause and a lost port) and acts once, the first time the
// event of the case is raised. Whatever it does, the network finishes its own step without
// touching what was freed (the sanitizer build watches) and nothing is left waiting.
#include "network_fixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>

namespace {

enum class Action { CloseWindows, StopPolling, Cancel, StartDetection, StartRun, RemoveInstruments, DestroyNetwork };

const char* ActionName(Action a) {
  switch (a) {
    case Action::CloseWindows: return "CloseWindows";
    case Action::StopPolling: return "StopPolling";
    case Action::Cancel: return "Cancel";
    case Action::StartDetection: return "StartDetection";
    case Action::StartRun: return "StartRun";
    case Action::RemoveInstruments: return "RemoveInstruments";
    case Action::DestroyNetwork: return "DestroyNetwork";
  }
  return "";
}

// Every event a window can listen to.
const char* const kEvents[] = {
    "OnDeviceSearchingStart", "OnDeviceSearchingProgress", "OnDetectCancelByUserEnabled", "OnEndOfDetect",
    "OnDetectCancelByUser", "OnErrorByDeviceDetect", "OnSystemStatusChanged", "OnDevicesBatchCMDStart",
    "OnDevicesBatchCMDProgress", "OnDevicesBatchCMDCancel", "OnDevicesBatchCMDEnd", "OnDevicesBatchCMDEndCancel",
    "OnDevicesBatchCMDError", "OnDeviceChanged", "OnDeviceFrameError", "OnOneDeviceCMDStart",
    "OnOneDeviceCMDProgress", "OnDeviceChangedPrgCalWF", "OnDeviceErrorPrgCalWF", "OnOneDeviceCMDError",
    "OnOneDeviceCMDCancel", "OnOneDeviceCMDEnd", "OnOndeDeviceCMDEndCancel", "OnRepeatTimerProgress",
    "OnPollingDevicesStart", "OnPollingDeviceProgress", "OnPollingDeviceError", "OnPollingDeviceNoMoreError",
    "OnPollingDeviceUnanswered", "OnPollingDeviceEnd", "OnPollingGlobalMaxTimerProgress", "OnPollingPaused", "OnPollingResumed",
    "link.OnSystemStatusChanged", "link.OnPollingProgress", "link.OnPollingError", "link.OnNoMorePollingError",
    "link.OnPollingMaxTimerProgress", "link.OnPollingStart", "link.OnPollingEnd", "window.RefreshValues",
    "engine.OnComStateChanged", "engine.OnComEngineTerminatedError",
};

// A measured-value window that tells the test when polling refreshes it.
class HookedWindow : public FakeWindow {
public:
  // The hook is held by reference, so windows created before refreshHook is assigned still call
  // its current value. After TearDown clears it, a window that refreshes finds it empty and calls
  // nothing.
  explicit HookedWindow(std::function<void()>& hook) : hook_(hook) {}
  // Refreshes as the base window does, then reports "window.RefreshValues" to the fixture through
  // the shared hook.
  void RefreshValues() override {
    FakeWindow::RefreshValues();
    if (hook_) hook_();
  }

private:
  std::function<void()>& hook_;
};

class HostileListener : public NetworkOnSimLine,
                        public ::testing::WithParamInterface<std::tuple<const char*, Action>> {
protected:
  void SetUp() override {
    // Each of the two window kinds gets, for each of the two class names, a factory that returns a
    // HookedWindow, so any measured-value or trend window the network opens reports its refreshes.
    for (TDevWindowKind kind : {dwk_Meas, dwk_Trend})
      for (const char* cls : {"THARTQorUE500MeasWForm", "THARTQorGenTrendWindow"})
        TDevWindowFactories::Register(kind, cls, [this](TDev_HartGeneric&, const TDevWindowPlace&) {
          return std::make_unique<HookedWindow>(refreshHook);
        });
    // Assigned before any window exists; each window reads this member through its reference on
    // every refresh.
    refreshHook = [this] { Fired("window.RefreshValues"); };
    // first and second are kept so the tour can set faults on each maker instrument between steps.
    first = &AddMaker(0, 0x0A1B01);
    second = &AddMaker(1, 0x0A1B02);
    AddOther(2, 0x0C0001);
    HookEverything();
    AnswerDecisions();
  }
  void TearDown() override {
    refreshHook = nullptr;
    // The link is unregistered only while the network still exists; a DestroyNetwork case has
    // already reset it.
    if (net) net->UnRegisterLink(&link);
  }

  template <class Ev>
  void Hook(Ev& event, const char* name) {
    // Each connection is collected in hooks so DestroyNetwork can drop them all before the network
    // and engine are freed; the handler ignores the event's arguments and only records its name.
    hooks += event.Connect([this, name](auto&&...) { Fired(name); });
  }
  void HookEverything() {
    Hook(net->OnDeviceSearchingStart, "OnDeviceSearchingStart");
    Hook(net->OnDeviceSearchingProgress, "OnDeviceSearchingProgress");
    Hook(net->OnDetectCancelByUserEnabled, "OnDetectCancelByUserEnabled");
    Hook(net->OnEndOfDetect, "OnEndOfDetect");
    Hook(net->OnDetectCancelByUser, "OnDetectCancelByUser");
    Hook(net->OnErrorByDeviceDetect, "OnErrorByDeviceDetect");
    Hook(net->OnSystemStatusChanged, "OnSystemStatusChanged");
    Hook(net->OnDevicesBatchCMDStart, "OnDevicesBatchCMDStart");
    Hook(net->OnDevicesBatchCMDProgress, "OnDevicesBatchCMDProgress");
    Hook(net->OnDevicesBatchCMDCancel, "OnDevicesBatchCMDCancel");
    Hook(net->OnDevicesBatchCMDEnd, "OnDevicesBatchCMDEnd");
    Hook(net->OnDevicesBatchCMDEndCancel, "OnDevicesBatchCMDEndCancel");
    Hook(net->OnDevicesBatchCMDError, "OnDevicesBatchCMDError");
    Hook(net->OnDeviceChanged, "OnDeviceChanged");
    Hook(net->OnDeviceFrameError, "OnDeviceFrameError");
    Hook(net->OnOneDeviceCMDStart, "OnOneDeviceCMDStart");
    Hook(net->OnOneDeviceCMDProgress, "OnOneDeviceCMDProgress");
    Hook(net->OnDeviceChangedPrgCalWF, "OnDeviceChangedPrgCalWF");
    Hook(net->OnDeviceErrorPrgCalWF, "OnDeviceErrorPrgCalWF");
    Hook(net->OnOneDeviceCMDError, "OnOneDeviceCMDError");
    Hook(net->OnOneDeviceCMDCancel, "OnOneDeviceCMDCancel");
    Hook(net->OnOneDeviceCMDEnd, "OnOneDeviceCMDEnd");
    Hook(net->OnOndeDeviceCMDEndCancel, "OnOndeDeviceCMDEndCancel");
    Hook(net->OnRepeatTimerProgress, "OnRepeatTimerProgress");
    Hook(net->OnPollingDevicesStart, "OnPollingDevicesStart");
    Hook(net->OnPollingDeviceProgress, "OnPollingDeviceProgress");
    Hook(net->OnPollingDeviceError, "OnPollingDeviceError");
    Hook(net->OnPollingDeviceNoMoreError, "OnPollingDeviceNoMoreError");
    Hook(net->OnPollingDeviceUnanswered, "OnPollingDeviceUnanswered");
    Hook(net->OnPollingDeviceEnd, "OnPollingDeviceEnd");
    Hook(net->OnPollingGlobalMaxTimerProgress, "OnPollingGlobalMaxTimerProgress");
    Hook(net->OnPollingPaused, "OnPollingPaused");
    Hook(net->OnPollingResumed, "OnPollingResumed");
    Hook(engine->OnComStateChanged, "engine.OnComStateChanged");
    Hook(engine->OnComEngineTerminatedError, "engine.OnComEngineTerminatedError");
    // The link handlers are plain assignments, not connections in hooks, so they stay set until
    // the link is unregistered.
    link.OnSystemStatusChanged = [this](auto&&...) { Fired("link.OnSystemStatusChanged"); };
    link.OnPollingProgress = [this](auto&&...) { Fired("link.OnPollingProgress"); };
    link.OnPollingError = [this](auto&&...) { Fired("link.OnPollingError"); };
    link.OnNoMorePollingError = [this](auto&&...) { Fired("link.OnNoMorePollingError"); };
    link.OnPollingMaxTimerProgress = [this](auto&&...) { Fired("link.OnPollingMaxTimerProgress"); };
    link.OnPollingStart = [this](auto&&...) { Fired("link.OnPollingStart"); };
    link.OnPollingEnd = [this](auto&&...) { Fired("link.OnPollingEnd"); };
    // Registered only after every handler is set, so no link event is raised before its handler
    // exists.
    net->RegisterLink(&link);
  }
  // The windows' own answers: go on, retry once, then skip.
  void AnswerDecisions() {
    // Cancelling a detection is always allowed.
    net->OnDetectCancelByUserEnabled = [](THARTNetwork&, int, bool& enabled) { enabled = true; };
    net->OnDevicesBatchCMDError = [this](THARTNetwork&, const std::string&, int, int& mode) {
      // A mode of immediately_end_process is left as it is. Because of the post-increment, only
      // the first batch error of the whole tour answers Retry; every later one answers Next.
      if (mode != rt_errMode_immediately_end_process) mode = batchRetries++ == 0 ? rt_errMode_Retry : rt_errMode_Next;
    };
    net->OnOneDeviceCMDError = [this](THARTNetwork&, const std::string&, TRetryErrorMode& mode, int) {
      // Same rule for single runs, with its own counter: the first run error retries, and every
      // later one skips.
      if (mode != rt_errMode_immediately_end_process) mode = runRetries++ == 0 ? rt_errMode_Retry : rt_errMode_Next;
    };
    net->OnDeviceErrorPrgCalWF = [](THARTNetwork&, int, TRetryErrorMode& mode, TSystemStatus) {
      // Every programming or calibration error is answered the same way, whatever mode arrived.
      mode = rt_errMode_RetryIfNotUptoLimitQwery;
    };
  }

  void Fired(const std::string& name) {
    // Every raise is counted, including those raised while the action itself runs.
    ++fired[name];
    // The action runs only once: on the first raise of the case's event. For example, with the
    // parameter ("OnPollingPaused", Cancel), the first pause cancels, and later pauses are only
    // counted.
    if (acted || name != std::get<0>(GetParam())) return;
    acted = true;
    Act(std::get<1>(GetParam()));
  }
  void Act(Action action) {
    switch (action) {
      case Action::CloseWindows:
        for (int i = 0; net && i < net->DeviceCount(); ++i) net->HideDeviceMeroAblak(i);
        break;
      case Action::StopPolling:
        net->TerminatedInProgressProcess();
        if (net) net->DevicesPollingStop();
        break;
      case Action::Cancel: net->CancelInProgressProcess(); break;
      // A new detection is started from inside the event, possibly while another activity is still
      // running.
      case Action::StartDetection: net->Detect(3); break;
      case Action::StartRun:
        // When no instrument is listed at index 0 (none found, or all removed), nothing is
        // started.
        if (THART_Generic* dev = net->GetDevice(0)) {
          dev->ClearBatchList();
          dev->AddBatchItem([dev] { return dev->RdPrimaryVariable(); });
          net->StartSingleBatchCommandList(0, sys_stat_ReadSettings);
        }
        break;
      case Action::RemoveInstruments: net->Devices_FreeAll(); break;
      case Action::DestroyNetwork:
        // The device list window goes with its network, engine and log.
        hooks.DisconnectAll();
        net.reset();
        engine.reset();
        // Cleared together with the engine, so the lost-port step of the tour skips it.
        wire = nullptr;
        break;
    }
  }

  // Idle only when none of the five activities (detection, batch, single run, polling, leaving
  // remote) is in progress.
  bool Idle() const {
    return !net->DetectingIsProgress() && !net->MultiBatchIsProgress() && !net->OneDeviceCmdInProgress() &&
           !net->PollingStateIsProgress() && !net->ExitRemoteInProgress();
  }
  // Runs until the network is idle (or gone), at most `limitMs` of virtual time.
  void Settle(std::int64_t limitMs = 300000) {
    // Stops as soon as the network is gone, so Idle never dereferences a null network. The default
    // allows 300000 ms, that is five minutes of virtual time.
    loop.RunUntil([&] { return !net || Idle(); }, limitMs);
  }
  void Run(const std::function<void()>& step) {
    // Each step is skipped once an action has destroyed the network.
    if (!net) return;
    step();
    Settle();
  }
  void PrepareRun(std::initializer_list<int> commands) {
    // Command 1 reads the primary variable, and any other number reads the current in percent of
    // range. For example, {1, 2} queues those two reads.
    THART_Generic* dev = net->GetDevice(0);
    if (!dev) return;
    dev->ClearBatchList();
    for (int cmd : commands)
      dev->AddBatchItem([dev, cmd] { return cmd == 1 ? dev->RdPrimaryVariable() : dev->RdCurrentPercentOfRange(); });
  }

  // Every step checks net again, because any event raised inside a step may be the case's event
  // and destroy the network.
  void Tour() {
    // Detection with a cancel, then in full: a damaged answer, an unsupported instrument, silence.
    Run([&] {
      net->FOnlyFirstDetect = false;
      net->Detect(1);
      // The cancel comes in the same call as the start, before any virtual time passes.
      if (net) net->DetectCancel();
    });
    // The second instrument sends its next two answers with a damaged check byte.
    second->Faults.WrongCheckByte = true;
    second->Faults.Answers = 2;
    Run([&] { net->Detect(3); });
    // The tag batch: a silent instrument (retried, then skipped), then a cancelled one.
    first->Faults.Silent = true;
    first->Faults.Answers = 4;
    Run([&] { net->GetTagsMessage(); });
    Run([&] {
      net->GetTagsMessage();
      // The batch is cancelled in the same call that started it.
      if (net) net->CancelMultiBatchProgress();
    });
    // Runs: refused answers, silence, a cancel; then the automatic repetition.
    first->Faults.WrongCheckByte = true;
    first->Faults.Answers = 1;
    Run([&] {
      PrepareRun({1, 2});
      net->StartSingleBatchCommandList(0, sys_stat_SendSettings);
    });
    first->Faults.Silent = true;
    first->Faults.Answers = 30;
    Run([&] {
      PrepareRun({1, 2});
      net->StartSingleBatchCommandList(0, sys_stat_ReadSettings);
    });
    Run([&] {
      PrepareRun({1, 2});
      net->StartSingleBatchCommandList(0, sys_stat_ReadSettings);
      if (net) net->CancelSingleBatch();
    });
    if (net) {
      PrepareRun({1});
      net->StartSingleBatchCommandListAutoTimerRepeatMode(0, 2, sys_stat_ReadSettings);
      // Eight seconds of virtual time let the repetition fire several times before it is stopped.
      loop.Advance(8000);
      if (net) net->StopAutoTimerRepeatMode();
      Settle();
    }
    // Polling: missed answers past the threshold and back, damaged ones, a pause, then the end.
    if (net) {
      second->Faults.Silent = true;
      second->Faults.Answers = 6;
      // Polling needs open measured-value windows, so one is shown per instrument.
      for (int i = 0; net && i < net->DeviceCount(); ++i) net->ShowDeviceMeroAblak(i, {});
      if (net) net->DevicesPollingOn_ATMeasWindowMode();
      // Waits until the second instrument has used up its six silent answers and the network
      // reports Idle, for at most 60 s. The extra 20 s then let polling run on with clean answers.
      loop.RunUntil([&] { return !net || (second->Faults.Answers == 0 && Idle()); }, 60000);
      loop.Advance(20000);
    }
    if (net) {
      first->Faults.WrongCheckByte = true;
      first->Faults.Answers = 6;
      loop.Advance(20000);
    }
    if (net) {
      // Paused for three seconds and resumed, with three more seconds of polling afterwards.
      net->DevicesPollingPause();
      loop.Advance(3000);
      if (net) net->DevicesPollingResume();
      loop.Advance(3000);
    }
    if (net) {
      net->DevicesPollingStop();
      Settle();
    }
    // A lost port while polling.
    if (net) {
      for (int i = 0; net && i < net->DeviceCount(); ++i) net->ShowDeviceMeroAblak(i, {});
      if (net) net->DevicesPollingOn_ATMeasWindowMode();
      loop.Advance(1500);
      // wire is null after a DestroyNetwork case.
      if (wire) wire->LosePort();
      Settle(60000);
    }
  }

  SimMakerInstrument* first = nullptr;
  SimMakerInstrument* second = nullptr;
  std::function<void()> refreshHook;
  THARTNetworkEventLinks link;
  EventConnections hooks;
  std::map<std::string, int> fired;
  // Set on the first raise of the case's event; the test expects it to be true.
  bool acted = false;
  // These counters let only the first error of each kind retry.
  int batchRetries = 0;
  int runRetries = 0;
};

TEST_P(HostileListener, TheNetworkFinishesItsStepAndNothingIsLeftWaiting) {
  Tour();
  // A case whose event never fired would pass without acting, so it fails here instead.
  EXPECT_TRUE(acted) << std::get<0>(GetParam()) << " was never raised: the case tests nothing";
  // A destroyed network leaves nothing to check beyond the absence of faults during teardown.
  if (!net) return;
  net->CancelInProgressProcess();
  if (net) net->DevicesPollingStop();
  // A fixed minute of virtual time, rather than Settle, lets anything still scheduled run out
  // before the checks.
  loop.Advance(60000);
  if (!net) return;
  EXPECT_TRUE(Idle()) << "status " << static_cast<int>(net->GetSystemStatus());
  // No decision may remain waiting for a window's answer.
  EXPECT_EQ(dk_None, net->DecisionPending());
}

// Every one of the 43 events is combined with each of the seven actions, giving 301 cases.
INSTANTIATE_TEST_SUITE_P(
    EveryEventEveryAction, HostileListener,
    ::testing::Combine(::testing::ValuesIn(kEvents),
                       ::testing::Values(Action::CloseWindows, Action::StopPolling, Action::Cancel,
                                         Action::StartDetection, Action::StartRun, Action::RemoveInstruments,
                                         Action::DestroyNetwork)),
    [](const ::testing::TestParamInfo<HostileListener::ParamType>& info) {
      std::string name = std::get<0>(info.param);
      // Test names may not contain dots. For example, "link.OnPollingEnd" with StopPolling becomes
      // "linkOnPollingEnd_StopPolling".
      std::erase(name, '.');
      return name + "_" + ActionName(std::get<1>(info.param));
    });

}  // namespace
