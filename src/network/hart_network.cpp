// The network object: slots, system status, listeners, engine binding, the cancel watchdog and
// the result line logged after every answer.
#include "network/hart_network.h"

#include "core/format.h"
#include "devices/dev_registry.h"

// The three timers run on the same event loop. The auto-repeat and polling-limit timers get a
// fixed 1000 ms interval here, while the cancel watchdog's interval is set each time it starts,
// from FTimeOutTimer_TimeOutValue.
THARTNetwork::THARTNetwork(EventLoop& loop, int myNID)
    : FMyID(myNID),
      FSlotFactory(&THARTNetwork::DefaultSlotFactory),
      FTimeOutTimer_CancelTime(loop),
      FAutoRepeatTimer(loop),
      FPollingMaxTimeTimer(loop) {
  FTimeOutTimer_CancelTime.OnTimer = [this] { CancelWatchdogExpired(); };
  FAutoRepeatTimer.SetInterval(1000);
  FAutoRepeatTimer.OnTimer = [this] { AutoRepeatTick(); };
  FPollingMaxTimeTimer.SetInterval(1000);
  FPollingMaxTimeTimer.OnTimer = [this] { PollingMaxTimerTick(); };
}

THARTNetwork::~THARTNetwork() {
  // Timers are stopped and the engine's callbacks, which capture this, are cleared so that nothing
  // calls into the network while it is being destroyed; the polling list, run and detection probe
  // are released before the device slots.
  FTimeOutTimer_CancelTime.SetEnabled(false);
  FAutoRepeatTimer.SetEnabled(false);
  FPollingMaxTimeTimer.SetEnabled(false);
  if (FComEngine) {
    // Whatever is on the line belongs to nobody any more.
    if (FDetectInProgress || FMultiBatchInProgress || FOneDeviceCmdInProgress || FPollingInProgress ||
        FExitRemoteInFlight)
      FComEngine->LastFrameDiscard();
    FComEngine->OnReceived = nullptr;
    FComEngine->OnError = nullptr;
    FComEngine->OnErrorByDataSend = nullptr;
  }
  FPollingList.clear();
  FRun.reset();
  HART_DeviceForDetection.reset();
  FDevices.clear();
}

void THARTNetwork::SetComEngine(TComEngine* engine) {
  // The old engine's three callbacks and its port-lost connection are removed before switching, so
  // events from a previous engine never reach this network. A null engine leaves the network
  // unbound. Otherwise the runner binding is the default, and an engine-terminated error goes to
  // PortLost.
  if (FComEngine) {
    FComEngine->OnReceived = nullptr;
    FComEngine->OnError = nullptr;
    FComEngine->OnErrorByDataSend = nullptr;
  }
  FPortLostLink.Disconnect();
  FComEngine = engine;
  if (!FComEngine) return;
  BindEngine(eb_Runner);
  FPortLostLink = FComEngine->OnComEngineTerminatedError.Connect(
      [this](TComEngine*, const std::string&, int) { PortLost(); });
}

void THARTNetwork::PortLost() {
  // Nothing will answer any more: no exit from remote mode to wait for, no repetition to count down.
  FExitRemoteInFlight = false;
  FExitRemoteDevIndex = -1;
  FPendingStart.reset();
  // Auto-repeat is stopped here only when no single command is running; when one is, the port loss
  // goes through RunSendError below.
  if (FAutoRepeatTimerModeAktiv && !FOneDeviceCmdInProgress) StopAutoRepeat(false);
  // Only one activity is wound up, checked in the order detection, multi-batch, single command,
  // polling. Each gets the port-lost text through its own failure path.
  if (FDetectInProgress) {
    DetectAbort(kPortLostText);
  } else if (FMultiBatchInProgress) {
    MultiBatchFatal(std::string("Error: ") + kPortLostText, std::string("Error: ") + kPortLostText);
  } else if (FOneDeviceCmdInProgress) {
    RunSendError(kPortLostText);
  } else if (FPollingInProgress) {
    // The index is read before StopPolling, so FirePollingError names the device that was being
    // polled, whatever StopPolling does to FPollingDeviceIndex.
    const int dev = FPollingDeviceIndex;
    StopPolling(false, "the port " + (FComEngine ? FComEngine->Port() : std::string()) + " was lost.");
    FirePollingError(kPortLostText, dev);
  }
}

THART_Generic* THARTNetwork::GetDevice(int index) const {
  TDev_HartGeneric* slot = GetDevice_(index);
  return slot ? &slot->GetDeviceHARTEngine() : nullptr;
}

TDev_HartGeneric* THARTNetwork::GetDevice_(int index) const {
  // Any out-of-range index, negative included, yields null, and GetDevice passes that null on.
  if (index < 0 || index >= DeviceCount()) return nullptr;
  return FDevices[static_cast<std::size_t>(index)].get();
}

void THARTNetwork::Devices_FreeAll() {
  // The slots go first, then each running activity is ended. Any of these steps can run listeners
  // that destroy the network, so the LifeWatch is checked before every later step.
  FRun.reset();
  FPollingList.clear();
  FDevices.clear();
  // Whatever worked on the instruments ends now (a detection keeps its own probe).
  const LifeWatch alive = FLife.Watch();
  // A pending exit from remote mode has no device left to answer it, so its queued start is
  // dropped and the frame on the line is discarded.
  if (FExitRemoteInFlight) {
    FExitRemoteInFlight = false;
    FPendingStart.reset();
    DiscardTransaction();
  }
  if (alive && FPollingInProgress) StopPolling(true);
  if (alive && FMultiBatchInProgress) {
    DiscardTransaction();
    // DiscardTransaction can itself end the network, hence the second check before MultiBatchEnd
    // and EndRun.
    if (alive) MultiBatchEnd(true);
  }
  if (alive && FOneDeviceCmdInProgress) {
    DiscardTransaction();
    if (alive) EndRun(true);
  }
  if (alive && FAutoRepeatTimerModeAktiv) StopAutoRepeat(false);
}

std::unique_ptr<TDev_HartGeneric> THARTNetwork::DefaultSlotFactory(THARTNetwork& owner, const TDevice& ident,
                                                                   int devIndex, int nodeID) {
  return CreateNetworkDescriptor(ident.DevFactID, ident.DevTypeID, &owner, devIndex, nodeID);
}

std::unique_ptr<TDev_HartGeneric> THARTNetwork::AnyInstrumentSlotFactory(THARTNetwork& owner, const TDevice& ident,
                                                                         int devIndex, int nodeID) {
  // The generic HART descriptor is the fallback when the registry has none for the factory and
  // type IDs, so every identified instrument gets a slot.
  if (auto known = DefaultSlotFactory(owner, ident, devIndex, nodeID)) return known;
  return CreateDevDescriptor(ddc_HartGeneric, &owner, devIndex, nodeID);
}

bool THARTNetwork::IsAddressable(int index) const {
  const THART_Generic* device = GetDevice(index);
  if (!device) return false;
  // A device whose ID is 0 is addressable only while zero-ID mode is on for it: DevID 0 with the
  // mode off gives false, and DevID 5 gives true either way.
  return device->GetDeviceIDData().DevID != 0 || device->GetDevIDIsPossibleZeroModeOn();
}

void THARTNetwork::SetDeviceIDPossibleZeroModeEnabled(bool on) {
  // The flag is remembered in FDevIDPossibleZeroModeOn as well as pushed to every slot that exists
  // now.
  FDevIDPossibleZeroModeOn = on;
  for (int i = 0; i < DeviceCount(); ++i) GetDevice(i)->SetDevIDIsPossibleZeroModeOn(on);
}

void THARTNetwork::SetDevIDPossibleZeroModeATDevIndex(int devIndex, bool devid_possible_zero_en) {
  if (THART_Generic* device = GetDevice(devIndex)) device->SetDevIDIsPossibleZeroModeOn(devid_possible_zero_en);
}

bool THARTNetwork::GetDevIDPossibleZeroModeATDevIndex(int devIndex) const {
  const THART_Generic* device = GetDevice(devIndex);
  return device && device->GetDevIDIsPossibleZeroModeOn();
}

bool THARTNetwork::DevicePollingAddressIsUsed(std::uint8_t KeresendoSAddress, int AktAdr) const {
  // True when any slot other than AktAdr already has this short address; an AktAdr of -1 matches
  // no slot, so every slot is checked.
  for (int i = 0; i < DeviceCount(); ++i)
    if (i != AktAdr && GetDevice(i)->GetDeviceIDData().Saddress == KeresendoSAddress) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// System status and listeners

bool THARTNetwork::SetSystemStatus(TSystemStatus status) {
  FSystemStatus = status;
  // A listener that fails does not keep the others from hearing of the change.
  if (!RaiseLinks([&](THARTNetworkEventLinks& link) {
        try {
          if (link.OnSystemStatusChanged) link.OnSystemStatusChanged(*this, status);
        } catch (...) {
        }
      }))
    return false;
  const bool idle = status == sys_stat_IDLE;
  const LifeWatch alive = FLife.Watch();
  // ForEachWhile stops as soon as the lambda returns false, which happens once a device listener
  // has destroyed the network.
  FDevLinks.ForEachWhile([&](TDevNetworkEventLink& link) {
    try {
      if (link.OnSystemStatusChanged) link.OnSystemStatusChanged(idle);
    } catch (...) {
    }
    return static_cast<bool>(alive);
  });
  if (!alive) return false;
  return Raise(OnSystemStatusChanged, status);
}

void THARTNetwork::CancelInProgressProcess() {
  // Only one activity is cancelled, found in this order. A single command is cancelled according
  // to the run that FSystemStatus shows, with CancelSingleBatch for any other status. Auto-repeat
  // is stopped only when nothing else is running.
  if (FDetectInProgress)
    DetectCancel();
  else if (FMultiBatchInProgress)
    CancelMultiBatchProgress();
  else if (FPollingInProgress)
    DevicesPollingStop();
  else if (FOneDeviceCmdInProgress && FSystemStatus == sys_stat_GETParams)
    GetParamsCancel();
  else if (FOneDeviceCmdInProgress && FSystemStatus == sys_stat_SendParams)
    SendParamsCancel();
  else if (FOneDeviceCmdInProgress)
    CancelSingleBatch();
  else if (FAutoRepeatTimerModeAktiv)
    StopAutoTimerRepeatMode();
}

void THARTNetwork::TerminatedInProgressProcess() {
  // Unlike CancelInProgressProcess, only polling is affected here; every other activity is left
  // running.
  if (FPollingInProgress) StopPolling(true);
}

bool THARTNetwork::RunDeviceStatusBatch(int /*NodeID*/, int DevID) {
  // NodeID is ignored; DevID alone selects the device for the status batch.
  return StartSingleBatchCommandList(DevID, sys_stat_GetDevSTATUS);
}

// ---------------------------------------------------------------------------------------------
// Decisions

namespace {

bool IsCancelDecision(TDecisionKind kind) {
  // Cancel questions and retry questions are answered through separate calls (DecideCancel,
  // Decide), and this sorts a kind into one of the two.
  return kind == dk_RunCancel || kind == dk_DetectCancel || kind == dk_BatchCancel;
}

}  // namespace

// The question is raised through ask with the preset as the answer, then the activity continues
// through then. Inside ask a listener may answer (GiveDecision) or defer (DecideLater); a deferred
// question is parked in FPendingDecision and FPendingThen until a later Decide or DecideCancel.
// FAsking is stacked, so a question asked inside another restores the outer one.
void THARTNetwork::AskDecision(TDecisionKind kind, int preset, const std::function<void(int&)>& ask,
                               std::function<void(int)> then) {
  TAsking asking{kind, false, false, preset};
  TAsking* const outer = FAsking;
  FAsking = &asking;
  const LifeWatch alive = FLife.Watch();
  const std::uint64_t serial = FActivitySerial;
  int answer = preset;
  // ask may also change answer directly; that value is used unless GiveDecision recorded one.
  ask(answer);
  if (!alive) return;
  FAsking = outer;
  // ActivityEnded bumps FActivitySerial, so a changed serial means then must not run.
  if (FActivitySerial != serial) return;  // the activity ended inside the event
  if (asking.Answered) {
    answer = asking.Answer;
  } else if (asking.Later) {
    FPendingDecision = kind;
    FPendingThen = std::move(then);
    return;
  }
  then(answer);
}

bool THARTNetwork::DecideLater() {
  if (!FAsking) return false;
  FAsking->Later = true;
  return true;
}

// There are two cases. While the ask event runs, this only records the answer on the open TAsking,
// and AskDecision then calls then. Afterwards it runs the parked continuation itself. A call of
// the wrong kind (cancel versus retry) is refused with false and leaves the question open.
bool THARTNetwork::GiveDecision(bool cancelKind, int answer) {
  if (FAsking) {
    // Answered inside the event after all.
    if (IsCancelDecision(FAsking->Kind) != cancelKind) return false;
    FAsking->Answered = true;
    FAsking->Answer = answer;
    return true;
  }
  if (FPendingDecision == dk_None || IsCancelDecision(FPendingDecision) != cancelKind) return false;
  // The continuation is moved out and the pending state is cleared before it runs, so then may ask
  // a new question or end the activity without that state being wiped afterwards.
  const std::function<void(int)> then = std::move(FPendingThen);
  FPendingThen = nullptr;
  FPendingDecision = dk_None;
  then(answer);
  return true;
}

bool THARTNetwork::Decide(TRetryErrorMode answer) { return GiveDecision(false, answer); }

// A cancel answer is carried as 1 for allowed and 0 for refused.
bool THARTNetwork::DecideCancel(bool EnabledCancel) { return GiveDecision(true, EnabledCancel ? 1 : 0); }

void THARTNetwork::ActivityEnded() {
  // Bumping the serial makes any AskDecision still inside its event drop its continuation; a
  // parked continuation is discarded outright.
  ++FActivitySerial;
  FPendingDecision = dk_None;
  FPendingThen = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Engine

void THARTNetwork::BindEngine(TEngineBinding binding) {
  if (!FComEngine) return;
  // Each binding replaces all three engine callbacks at once, so engine events reach only one
  // activity's handlers at a time.
  switch (binding) {
    case eb_Runner:
      FComEngine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) { RunReceived(b, c); };
      FComEngine->OnError = [this](TComEngine*, const std::string& m) { RunError(m); };
      FComEngine->OnErrorByDataSend = [this](TComEngine*, const std::string& m) { RunSendError(m); };
      break;
    case eb_Detect:
      FComEngine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) { DetectReceived(b, c); };
      FComEngine->OnError = [this](TComEngine*, const std::string& m) { DetectError(m); };
      FComEngine->OnErrorByDataSend = [this](TComEngine*, const std::string& m) { DetectSendError(m); };
      break;
    case eb_MultiBatch:
      FComEngine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) {
        MultiBatchReceived(b, c);
      };
      FComEngine->OnError = [this](TComEngine*, const std::string& m) { MultiBatchError(m); };
      FComEngine->OnErrorByDataSend = [this](TComEngine*, const std::string& m) { MultiBatchSendError(m); };
      break;
    case eb_Polling:
      FComEngine->OnReceived = [this](TComEngine*, const std::uint8_t* b, std::uint16_t& c) { PollReceived(b, c); };
      FComEngine->OnError = [this](TComEngine*, const std::string& m) { PollError(m); };
      FComEngine->OnErrorByDataSend = [this](TComEngine*, const std::string& m) { PollSendError(m); };
      break;
  }
}

bool THARTNetwork::SendFrame(THART_Generic& device) {
  if (!FComEngine) return false;
  // The frame is held in a local vector for the send; a missing engine is reported as a failed
  // send.
  const std::vector<std::uint8_t> frame = device.GetOutgoingFrame();
  return FComEngine->Send(frame.data(), static_cast<int>(frame.size()), device.GetOutgoingSecretMask());
}

void THARTNetwork::DiscardTransaction() {
  if (FComEngine) FComEngine->LastFrameDiscard();
}

void THARTNetwork::Log(const std::string& kind, const std::string& text, LogClass_Type cls) {
  if (FComEngine && FComEngine->LogForm()) FComEngine->LogForm()->Add_Log(kind, text, cls);
}

bool THARTNetwork::IsRetryableFrameError(const THART_Generic& device, bool withComError) {
  const std::string text = device.GetLastFrameErrorStr();
  const THART_ResponsesCode_ErrorStatus& codes = device.GetHARTErrorStatus();
  // A frame is worth repeating on a CRC or length error, on a communication error code when
  // withComError is set, or when an intact answer carries response code 32. For example, "OK" with
  // ResponsesCMD 32 is retried, while "OK" with 0 is not.
  return text == "CRC" || text == "LENGTH" || (withComError && codes.Com_Error != 0) ||
         (text == "OK" && codes.ResponsesCMD == 32);
}

void THARTNetwork::LogProcessResult(THART_Generic& device, TComError result) {
  const TDevice id = device.GetDeviceIDData();
  const std::string frameText = device.GetLastFrameErrorStr();
  const std::string& codeText = device.GetHARTErrorStr();
  const THART_ResponsesCode_ErrorStatus& codes = device.GetHARTErrorStatus();
  const int cmd = device.GetCmdReceived();
  if (result == cerr_SLAVEERROR) {
    Log("FERR", Format("Processing ... Device: %0.2x.%0.2x.%0.6x, HART: %s, SLAVE ENGINE ERROR,  Device: %s -> Cmd: "
                       "%d; Response Err.Codes: %d, %d, %d",
                       {id.DevFactID, id.DevTypeID, id.DevID, frameText, codeText, cmd, codes.ResponsesCMD,
                        codes.Com_Error, codes.Status}));
  } else if (result != cerr_OK && frameText == "CRC") {
    Log("FERR", Format("Processing ... Device: %0.2x.%0.2x.%0.6x, HART: %s, Device: %s -> Cmd: ?? %d ??",
                       {id.DevFactID, id.DevTypeID, id.DevID, frameText, codeText, cmd}));
  } else if (result != cerr_OK) {
    // Response code 32 on an intact frame is logged at warning class; every other failure here
    // uses LogClass_AutoByClassName.
    const bool busy = frameText == "OK" && codes.ResponsesCMD == 32;
    Log("FERR",
        Format("Processing ... Device: %0.2x.%0.2x.%0.6x, HART: %s, Device: %s -> Cmd: %d; Response Err.Codes: %d, "
               "%d, %d",
               {id.DevFactID, id.DevTypeID, id.DevID, frameText, codeText, cmd, codes.ResponsesCMD, codes.Com_Error,
                codes.Status}),
        busy ? LogClass_Warning : LogClass_AutoByClassName);
  } else {
    Log("SYS",
        Format("Processing ... Device: %0.2x.%0.2x.%0.6x, HART: %s, Device: %s -> Cmd: %d",
               {id.DevFactID, id.DevTypeID, id.DevID, frameText, codeText, cmd}),
        device.GetLastFrameError() != hferr_NONE ? LogClass_Warning : LogClass_AutoByClassName);
  }
}

// ---------------------------------------------------------------------------------------------
// Cancel watchdog: a cancel request that is not honoured in time is forced.

void THARTNetwork::StartCancelWatchdog() {
  // A watchdog that is already running is not restarted, so repeated cancel requests keep the
  // first deadline.
  if (FTimeOutTimer_CancelTime.Enabled()) return;
  FTimeOutTimer_CancelTime.SetInterval(static_cast<int>(FTimeOutTimer_TimeOutValue));
  FTimeOutTimer_CancelTime.SetEnabled(true);
}

void THARTNetwork::CancelWatchdogExpired() {
  // The timer is disabled first so it fires only once per start. Auto-repeat idle mode is handled
  // first when no single command runs, and the frame on the line is discarded before a detection,
  // batch or single command is forced to end.
  FTimeOutTimer_CancelTime.SetEnabled(false);
  Log("SYS", "ERROR: HALT PROGRESS @ TIME OUT!");
  if (FSystemStatus == sys_stat_IDLE_BUT_AutoRepeatTimerActive && !FOneDeviceCmdInProgress) {
    StopAutoTimerRepeatMode();
  } else if (FDetectInProgress) {
    DiscardTransaction();
    DetectFinish(true);
  } else if (FMultiBatchInProgress) {
    DiscardTransaction();
    MultiBatchEnd(false);
  } else if (FPollingInProgress) {
    StopPolling(true);
  } else if (FOneDeviceCmdInProgress) {
    DiscardTransaction();
    EndRunCancelled();
  }
}
