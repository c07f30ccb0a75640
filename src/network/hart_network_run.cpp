// Single-instrument command runs: the batch walk, re-sends of damaged frames, the decisions a
// window takes about errors, cancelling, the maker's rules (manual-mode lock, skipped parameters,
// leaving remote mode after an error) and the automatic repetition of a run.
#include "core/format.h"
#include "devices/hart_qor_generic.h"
#include "network/hart_network.h"

namespace {

constexpr int kEngineRepeatsForRuns = 3;
constexpr std::uint16_t kSpecialDeviceType = 236;
constexpr std::uint8_t kResponseBusy = 32;
constexpr std::uint16_t kMakerFactoryID = 151;

bool IsReadingStatus(TSystemStatus status) {
  switch (status) {
    case sys_stat_GETDevINFO:
    case sys_stat_GetDevSTATUS:
    case sys_stat_NetworkPolling:
    case sys_stat_GETParams:
    case sys_stat_GETVMT:
    case sys_stat_OneCMD:
    case sys_stat_ReadSettings:
    case sys_stat_ReadingDeviceData: return true;
    default: return false;
  }
}

bool IsParameterStatus(TSystemStatus status) { return status == sys_stat_GETParams || status == sys_stat_SendParams; }

// Runs in which a refused answer skips its item rather than asking the window.
bool SkipsRefusedItems(TSystemStatus status) {
  return IsParameterStatus(status) || status == sys_stat_SendSettings || status == sys_stat_ReadSettings;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Starting

bool THARTNetwork::StartSingleBatchCommandList(int index, TSystemStatus sys_status) {
  THART_Generic* device = GetDevice(index);
  if (!device || device->GetBatchCount() == 0) return false;
  // While the exit from remote mode is still on the line and no run owns it, the start is parked
  // in FPendingStart, and ExitRemoteDone replays it once that answer or error arrives. Only one
  // start is parked: a later one overwrites it. Returning true reports the start as accepted.
  if (FExitRemoteInFlight && !FOneDeviceCmdInProgress) {
    FPendingStart = TPendingStart{index, sys_status, false};
    return true;
  }
  // A run for the instrument of the automatic repetition keeps the batch it has just prepared.
  if (FAutoRepeatTimerModeAktiv) {
    const TStep step(*this);
    // Any other index clears the batch of the auto-repeat instrument. StopAutoRepeat raises
    // listeners, so the step is checked before going on.
    StopAutoRepeat(index == FAutoRepeatTimerDevIndex);
    if (!step.Alive()) return false;
  }
  return StartRun(index, sys_status);
}

bool THARTNetwork::StartRun(int index, TSystemStatus sys_status) {
  THART_Generic* device = GetDevice(index);
  // The batch must hold items and an engine must exist. A busy line (AnyActivity) refuses the
  // start, and nothing is changed.
  if (!FComEngine || !device || device->GetBatchCount() == 0) return false;
  if (AnyActivity()) return false;
  FLastCmdDeviceIndex = index;
  detectindex = 0;
  batchcmdindex = 0;
  // The walker is built over the instrument's batch, and Start reports the first step of the walk.
  FRun.emplace(*device);
  if (FRun->Start() == brs_End) {
    // A control item at the start stopped the run before anything was sent.
    device->ClearBatchList();
    FRun.reset();
    return false;
  }
  // Every run starts with the same engine repeat limit, whatever an earlier activity set.
  FComEngine->SetMaxRetryCount(kEngineRepeatsForRuns);
  // The engine is bound to the runner before any status change or listener call.
  BindEngine(eb_Runner);
  // Cancel and no-answer flags from an earlier run are cleared here, so a stale request cannot end
  // this one.
  FOneDeviceCmdInProgress = true;
  FOneDeviceCmdCancelRequest = false;
  FOneDivceCmdCancelProgress = false;
  FOneDeviceCmdCancelAsked = false;
  FSingleLastCMDNoAnswerError = false;
  FGetParamsCancel = FSendParamsCancel = false;
  // CurrentItem can be below zero, so it is clamped: -1 gives item 0.
  batchcmdindex = std::max(FRun->CurrentItem(), 0);
  FAktCmdBatchCommandNum = FRun->ItemCount();
  FAktCmdBatchIndexNum = batchcmdindex;
  if (IsParameterStatus(sys_status))
    if (auto* maker = dynamic_cast<THART_QorGeneric*>(device)) FAktCmdBatchCommandNum += maker->GetParamCheckedNum();
  const TStep step(*this);
  // True is returned even when a listener stops the work here, because the run is already set up
  // and owns the line.
  if (!SetSystemStatus(sys_status) || !step.Ok()) return true;
  if (!Raise(OnOneDeviceCMDStart, index, FAktCmdBatchCommandNum, sys_status) || !step.Ok()) return true;
  // Progress is reported only when RunSend says the network can still be used.
  if (RunSend(index)) RunProgressSent();
  return true;
}

void THARTNetwork::SendOneCmd(int index) {
  THART_Generic* device = GetDevice(index);
  // A single command is not sent while a detection, a multi-instrument batch or a polling holds
  // the line.
  if (!device || !FComEngine || FDetectInProgress || FMultiBatchInProgress || FPollingInProgress) return;
  if (FExitRemoteInFlight && !FOneDeviceCmdInProgress) {
    FPendingStart = TPendingStart{index, sys_stat_OneCMD, false};  // sent once the line is free
    return;
  }
  if (FAutoRepeatTimerModeAktiv) {
    const TStep step(*this);
    StopAutoRepeat(index == FAutoRepeatTimerDevIndex);
    // After the repetition stops, its listeners may have started another activity; only the run
    // already in progress may carry on.
    if (!step.Alive() || (AnyActivity() && !FOneDeviceCmdInProgress)) return;
    // The instrument is looked up again because listeners may have changed the list.
    device = GetDevice(index);
    if (!device) return;
  }
  if (!FOneDeviceCmdInProgress) FRun.emplace(*device);  // nothing to walk after the answer
  if (RunSend(index)) RunProgressSent();
}

bool THARTNetwork::RunSend(int index) {
  THART_Generic* device = GetDevice(index);
  if (!device) {
    if (FOneDeviceCmdInProgress) EndRun(true);  // its instrument is gone
    return false;
  }
  // During polling the instrument's transmit count grows with each request.
  if (FPollingInProgress) device->IncTxCount();
  FLastCmdDeviceIndex = index;
  const TStep step(*this);
  if (!FOneDeviceCmdInProgress && (FSystemStatus == sys_stat_IDLE || FSystemStatus == sys_stat_IDLE_BUT_AutoRepeatTimerActive)) {
    // A request sent on an idle line is a run of one command.
    FOneDeviceCmdInProgress = true;
    FOneDeviceCmdCancelRequest = false;
    FOneDivceCmdCancelProgress = false;
    FOneDeviceCmdCancelAsked = false;
    FSingleLastCMDNoAnswerError = false;
    BindEngine(eb_Runner);
    // The total is the instrument's batch count, and the progress index starts at 0.
    FAktCmdBatchCommandNum = device->GetBatchCount();
    FAktCmdBatchIndexNum = 0;
    if (!SetSystemStatus(sys_stat_OneCMD) || !step.Ok()) return false;
    if (!Raise(OnOneDeviceCMDStart, index, FAktCmdBatchCommandNum, FSystemStatus) || !step.Ok()) return false;
    device = GetDevice(index);  // looked up again: a listener may have changed the list
    if (!device) {
      EndRun(true);
      return false;
    }
  }
  const TDevice id = device->GetDeviceIDData();
  Log("STX", Format("Sending... Device: %0.2x.%0.2x.%0.6x - Cmd: %d ",
                    {id.DevFactID, id.DevTypeID, id.DevID, device->GetCmdTransmitted()}));
  SendFrame(*device);
  // Callers test this result so they do not touch a network that listeners ended or changed during
  // the send.
  return step.Ok();
}

void THARTNetwork::RunProgressSent() {
  if (!FOneDeviceCmdInProgress) return;
  const THART_Generic* device = GetDevice(FLastCmdDeviceIndex);
  // The first argument true marks a sent request, while RunNextStep raises the same event with
  // false for an answer.
  Raise(OnOneDeviceCMDProgress, true, std::string(), device ? static_cast<int>(device->GetCmdTransmitted()) : 0,
        static_cast<int>(FAktCmdBatchIndexNum), static_cast<int>(FAktCmdBatchCommandNum), FLastCmdDeviceIndex);
}

void THARTNetwork::CancelSingleBatch() {
  if (!FOneDeviceCmdInProgress) return;
  // Only a request is recorded. The run ends at the next answer (RunContinue) or at the next
  // silent re-send point in RunReceived or RunError.
  FOneDeviceCmdCancelRequest = true;
  StartCancelWatchdog();
}

void THARTNetwork::GetParamsCancel() {
  // The flag is set even when no run is in progress (CancelSingleBatch then does nothing), and
  // StartRun clears it.
  FGetParamsCancel = true;
  CancelSingleBatch();
}

void THARTNetwork::SendParamsCancel() {
  FSendParamsCancel = true;
  CancelSingleBatch();
}

// ---------------------------------------------------------------------------------------------
// Answers and errors

void THARTNetwork::RunReceived(const std::uint8_t* buffer, std::uint16_t count) {
  // No run state is checked here: while the exit is in flight, any answer belongs to it.
  if (FExitRemoteInFlight) {
    // The answer to the exit from remote mode: consumed here, nobody else waits for it.
    if (THART_Generic* device = GetDevice(FExitRemoteDevIndex)) {
      const TComError result = device->Process(buffer, count);
      LogProcessResult(*device, result);
    }
    // ExitRemoteDone also replays a start that was parked while the exit was on the line.
    ExitRemoteDone();
    return;
  }
  // An answer that arrives with no run in progress is dropped.
  if (!FOneDeviceCmdInProgress) return;
  THART_Generic* device = GetDevice(FLastCmdDeviceIndex);
  if (!device) {
    EndRun(true);  // its instrument is gone
    return;
  }
  // The request has been answered: a "No answer!" it met before no longer counts.
  FSingleLastCMDNoAnswerError = false;
  const TComError result = device->Process(buffer, count);
  LogProcessResult(*device, result);
  const THART_ResponsesCode_ErrorStatus codes = device->GetHARTErrorStatus();
  const std::uint16_t deviceType = device->GetDeviceIDData().DevTypeID;

  // The maker's instruments refuse remote work while their manual menu is open.
  auto* maker = dynamic_cast<THART_QorGeneric*>(device);
  // Every status except the device-status read ends the run when the maker's instrument reports
  // manual mode. The window is informed after the end.
  if (FSystemStatus != sys_stat_GetDevSTATUS && maker && maker->DeviceIsManualMode()) {
    RunEndRefused(kManualModeLockText, false);
    return;
  }
  // For this device type with this response code, the window is informed before the run ends.
  if (deviceType == kSpecialDeviceType && codes.ResponsesCMD == kResponseBusy) {
    RunEndRefused(kManualModeLockText, true);
    return;
  }

  // The text joins the frame error and the device error. It is captured by value because the
  // decision may be made later.
  const std::string errorText =
      "HART: " + device->GetLastFrameErrorStr() + "\r\n" + "Device : " + device->GetHARTErrorStr();

  // A damaged answer is re-sent silently only when the error is retryable, the status reads data,
  // and re-sends remain. With FMaxReSendRetryNum 3, counts 0 to 2 re-send, and count 3 falls
  // through. A pending cancel ends the run instead.
  if (result == cerr_FRAMEERROR && IsRetryableFrameError(*device, true) && IsReadingStatus(FSystemStatus) &&
      FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
    if (FOneDeviceCmdCancelRequest)
      EndRunCancelled();
    else
      RunReSend();
    return;
  }
  // A damaged answer whose re-sends are used up is refused like any other: the window decides.

  if (result == cerr_SLAVEERROR) {
    // The window is informed after the run ends with an error.
    RunEndRefused("HART ENGINE SLAVE ERROR!", false);
    return;
  }

  const int index = FLastCmdDeviceIndex;
  if (result != cerr_OK) {
    // Parameter and settings runs skip an item the instrument refuses and go on with the next.
    const bool maySkip = SkipsRefusedItems(FSystemStatus) && device->GetHARTErrorStr() != "INVALID SELECTION!" &&
                         deviceType != kSpecialDeviceType;
    // The window starts from rt_errMode_EndErrorQuery and may change it. RunRefusedDecided then
    // acts on the result.
    AskDecision(
        dk_RunAnswer, rt_errMode_EndErrorQuery, [&](int& answer) { AskRunAnswer(false, index, answer); },
        [this, errorText, maySkip](int answer) {
          RunRefusedDecided(static_cast<TRetryErrorMode>(answer), errorText, maySkip);
        });
    return;
  }
  // An accepted answer starts from rt_errMode_OK, so the run goes on unless the window chooses
  // otherwise.
  AskDecision(
      dk_RunAnswer, rt_errMode_OK, [&](int& answer) { AskRunAnswer(true, index, answer); },
      [this, errorText](int answer) { RunAcceptedDecided(static_cast<TRetryErrorMode>(answer), errorText); });
}

void THARTNetwork::AskRunAnswer(bool accepted, int index, int& answer) {
  const LifeWatch alive = FLife.Watch();
  TRetryErrorMode mode = static_cast<TRetryErrorMode>(answer);
  // An accepted answer asks one listener and a refused answer asks the other. The listener changes
  // the mode in place.
  auto& decision = accepted ? OnDeviceChangedPrgCalWF : OnDeviceErrorPrgCalWF;
  decision(*this, index, mode, FSystemStatus);
  // If the network did not survive the listener, nothing of it is touched and the answer keeps its
  // default.
  if (!alive) return;
  answer = mode;
  THART_Generic* device = GetDevice(index);  // looked up again: the listener may have changed the list
  if (!device) return;
  if (accepted)
    OnDeviceChanged(*this, *device, FSystemStatus);
  else
    OnDeviceFrameError(*this, *device, FSystemStatus);
}

void THARTNetwork::RunRefusedDecided(TRetryErrorMode mode, const std::string& errorText, bool maySkip) {
  if (!FOneDeviceCmdInProgress) return;
  // With maySkip, a query answer becomes rt_errMode_Next. For example, EndErrorQuery on a
  // parameter run leads to RunContinue, which skips the refused item.
  if (maySkip && (mode == rt_errMode_EndErrorQuery || mode == rt_errMode_RetryIfNotUptoLimitQwery))
    mode = rt_errMode_Next;
  switch (mode) {
    case rt_errMode_immediately_end_process:
    // Unlike an accepted answer, rt_errMode_EndError here ends the run without informing the
    // window.
    case rt_errMode_EndError: EndRun(true); break;
    case rt_errMode_Retry: RunReSend(); break;
    case rt_errMode_End: EndRun(false); break;
    case rt_errModeEndErrorAndShowErr:
      EndRun(true);
      RunInform(errorText);
      break;
    // The query goes to the error window, with rt_errMode_EndError as its default.
    case rt_errMode_EndErrorQuery: RunDecision(errorText, rt_errMode_EndError); break;
    case rt_errMode_RetryIfNotUptoLimitQwery:
      // The answer is re-sent while re-sends remain. Otherwise the error window decides, as with
      // EndErrorQuery.
      if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum)
        RunReSend();
      else
        RunDecision(errorText, rt_errMode_EndError);
      break;
    case rt_errMode_OK:
    case rt_errMode_Next: RunContinue(); break;
    case rt_errMode_RetryClearRetryNumber:
      // As in the window's decision: re-sent with a fresh count (nothing else would be sent).
      FComEngine->ClearReSendLastFrameNum();
      RunReSend();
      break;
  }
}

void THARTNetwork::RunAcceptedDecided(TRetryErrorMode mode, const std::string& errorText) {
  if (!FOneDeviceCmdInProgress) return;
  switch (mode) {
    case rt_errMode_immediately_end_process: EndRun(true); break;
    case rt_errMode_Retry: RunReSend(); break;
    case rt_errMode_End: EndRun(false); break;
    case rt_errMode_EndError:
    // Here EndError also informs the window with the error text.
    case rt_errModeEndErrorAndShowErr:
      EndRun(true);
      RunInform(errorText);
      break;
    default: RunContinue(); break;  // the answer stands: the run goes on
  }
}

void THARTNetwork::RunError(const std::string& message) {
  if (FExitRemoteInFlight) {
    ExitRemoteDone();
    return;
  }
  if (!FOneDeviceCmdInProgress) return;
  // The no-answer flag later keeps ExitRemoteNeeded from sending an exit to an instrument that
  // does not answer.
  if (message == "No answer!") {
    FSingleLastCMDNoAnswerError = true;
    // A timeout is re-sent while re-sends remain, unless a cancel is pending. Other messages, and
    // timeouts with no re-sends left, go to the error window.
    if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
      if (FOneDeviceCmdCancelRequest)
        EndRunCancelled();
      else
        RunReSend();
      return;
    }
  }
  RunDecision(message, rt_errMode_EndError);
}

void THARTNetwork::RunSendError(const std::string& message) {
  if (FExitRemoteInFlight) {
    ExitRemoteDone();
    return;
  }
  if (!FOneDeviceCmdInProgress) return;
  const TStep step(*this);
  // The run ends with an error only if informing the window left the network usable.
  if (RunInform(message) && step.Ok()) EndRun(true);
}

void THARTNetwork::RunEndRefused(const std::string& text, bool informFirst) {
  // The index is saved because a listener of the end may start another run, which sets
  // FLastCmdDeviceIndex.
  const int index = FLastCmdDeviceIndex;
  const TStep step(*this);
  // When informing first, a listener that stops the work also keeps the run from ending here.
  if (informFirst && (!RunInform(text) || !step.Ok())) return;
  EndRun(true);
  if (!step.Alive()) return;
  // A failed inform skips the frame-error notification.
  if (!informFirst && !RunInform(text, index)) return;
  // Looked up again: the listeners of the end may have changed the list.
  if (THART_Generic* device = GetDevice(index)) Raise(OnDeviceFrameError, *device, FSystemStatus);
}

void THARTNetwork::RunReSend() {
  if (FComEngine) FComEngine->ReSendLastFrame();
}

bool THARTNetwork::RunInform(const std::string& text, int index) {
  // The mode the listener sets is not read: informing never changes the course of the run. A
  // negative index means the current instrument.
  TRetryErrorMode mode = rt_errMode_immediately_end_process;
  return Raise(OnOneDeviceCMDError, text, mode, index < 0 ? FLastCmdDeviceIndex : index);
}

void THARTNetwork::RunDecision(const std::string& text, TRetryErrorMode mode) {
  // With no error listener there is no one to decide, so the run ends with an error at once.
  if (!OnOneDeviceCMDError) {
    EndRun(true);
    return;
  }
  const int index = FLastCmdDeviceIndex;
  AskDecision(
      dk_RunError, mode,
      [&](int& answer) {
        TRetryErrorMode decided = static_cast<TRetryErrorMode>(answer);
        OnOneDeviceCMDError(*this, text, decided, index);
        answer = decided;
      },
      [this](int answer) { RunErrorDecided(static_cast<TRetryErrorMode>(answer)); });
}

void THARTNetwork::RunErrorDecided(TRetryErrorMode answer) {
  if (!FOneDeviceCmdInProgress) return;
  // A lost port cannot be retried: every re-send would fail again at once.
  const bool canSend = FComEngine && FComEngine->Connected() && !FComEngine->TerminatedErrorOn();
  switch (answer) {
    case rt_errMode_Retry:
      if (canSend)
        RunReSend();
      else
        EndRun(true);
      break;
    case rt_errMode_RetryClearRetryNumber:
      if (canSend) {
        FComEngine->ClearReSendLastFrameNum();
        RunReSend();
      } else {
        EndRun(true);
      }
      break;
    case rt_errMode_Next: RunContinue(); break;
    default: EndRun(true); break;  // any other answer: nothing is on the line, the run ends
  }
}

void THARTNetwork::RunContinue() {
  // A cancel request is acted on only between steps, after an answer was handled, which is why the
  // watchdog stops here.
  if (FOneDeviceCmdCancelRequest) {
    StopCancelWatchdog();
    // The window is asked at most once per run, starting from 1 (cancel allowed). Later requests
    // end the run without asking.
    if (!FOneDeviceCmdCancelAsked) {
      FOneDeviceCmdCancelAsked = true;
      AskDecision(
          dk_RunCancel, 1,
          [&](int& answer) {
            bool enabledCancel = answer != 0;
            OnOneDeviceCMDCancel(*this, FLastCmdDeviceIndex, enabledCancel, FAktCmdBatchIndexNum,
                                 FAktCmdBatchCommandNum);
            answer = enabledCancel ? 1 : 0;
          },
          [this](int answer) { RunCancelDecided(answer != 0); });
      return;
    }
    // This is checked again because the request may still stand after the cancel decision returns.
    if (FOneDeviceCmdCancelRequest) {
      EndRunCancelled();
      return;
    }
  }
  RunNextStep();
}

void THARTNetwork::RunCancelDecided(bool enabledCancel) {
  if (!FOneDeviceCmdInProgress) return;
  // A refused cancel clears the request and the run goes on. FOneDeviceCmdCancelAsked stays set,
  // so a later CancelSingleBatch ends the run without asking again.
  if (!enabledCancel) FOneDeviceCmdCancelRequest = false;
  if (FOneDeviceCmdCancelRequest) {
    EndRunCancelled();
    return;
  }
  RunNextStep();
}

void THARTNetwork::RunNextStep() {
  THART_Generic* device = GetDevice(FLastCmdDeviceIndex);
  if (!device || !FRun) {
    EndRun(false);
    return;
  }
  const TStep step(*this);
  // The progress listener may end the run, so the walker is checked again afterwards.
  if (!Raise(OnOneDeviceCMDProgress, false, device->GetHARTErrorStr(), static_cast<int>(device->GetCmdReceived()),
             static_cast<int>(FAktCmdBatchIndexNum), static_cast<int>(FAktCmdBatchCommandNum), FLastCmdDeviceIndex) ||
      !step.Ok())
    return;
  if (!FRun) {
    EndRun(false);
    return;
  }
  const int before = FRun->CurrentItem();
  const TBatchRunStep next = FRun->Next();
  // The progress index moves even when the walk ends, so a finished run reports index equal to the
  // total.
  ++FAktCmdBatchIndexNum;
  if (next == brs_End) {
    EndRun(false);
    return;
  }
  // When Next stays on the same item and sends again, the total grows: 4 items with item 2
  // repeating once report 5. Parameter runs are left out because their totals are fixed by the
  // checked parameters.
  if (next == brs_Send && FRun->CurrentItem() == before && !IsParameterStatus(FSystemStatus))
    ++FAktCmdBatchCommandNum;  // a repeating item asks for one more request
  batchcmdindex = std::max(FRun->CurrentItem(), 0);
  // brs_EndError leaves an empty request: the engine refuses it and the run ends with that error.
  RunSend(FLastCmdDeviceIndex);
  RunProgressSent();
}

// ---------------------------------------------------------------------------------------------
// Ending

bool THARTNetwork::ExitRemoteNeeded(bool afterError) const {
  // The exit is sent only after an error, to the maker's instruments that are still in a remote
  // mode other than factory calibration and that answered the last request.
  if (!afterError) return false;
  // Nothing can be sent over a port that is gone.
  if (!FComEngine || !FComEngine->Connected() || FComEngine->TerminatedErrorOn()) return false;
  auto* maker = dynamic_cast<THART_QorGeneric*>(GetDevice(FLastCmdDeviceIndex));
  return maker && maker->GetDeviceIDData().DevFactID == kMakerFactoryID && maker->DeviceIsRemoteMode() &&
         maker->GetAktRemoteModeIndex() != THART_QorGeneric::kModeFactCal && !FSingleLastCMDNoAnswerError;
}

void THARTNetwork::SendExitRemote() {
  auto* maker = dynamic_cast<THART_QorGeneric*>(GetDevice(FLastCmdDeviceIndex));
  if (!maker || !FComEngine) return;
  // When CancelRemote reports false, no exit request is sent and nothing is flagged.
  if (!maker->CancelRemote()) return;
  // The flags are set before the frame goes out, so its answer or error reaches the exit branches
  // of RunReceived, RunError or RunSendError.
  FExitRemoteInFlight = true;
  FExitRemoteDevIndex = FLastCmdDeviceIndex;
  const TDevice id = maker->GetDeviceIDData();
  Log("STX", Format("Sending... Device: %0.2x.%0.2x.%0.6x - Cmd: %d ",
                    {id.DevFactID, id.DevTypeID, id.DevID, maker->GetCmdTransmitted()}));
  SendFrame(*maker);
}

void THARTNetwork::ExitRemoteDone() {
  FExitRemoteInFlight = false;
  FExitRemoteDevIndex = -1;
  // The single parked start, if any, is taken out before replaying it, so a start parked again
  // during the replay is not lost.
  if (!FPendingStart) return;
  const TPendingStart pending = *FPendingStart;
  FPendingStart.reset();
  if (pending.FromAutoRepeat) {
    // A parked repetition runs only while the mode is still on. A failed start stops the
    // repetition, and a started one reports state 4, as a direct start does.
    if (!FAutoRepeatTimerModeAktiv) return;
    const LifeWatch alive = FLife.Watch();
    const bool started = StartRun(pending.Index, pending.Status);
    if (!alive) return;
    if (!started)
      StopAutoRepeat(false);
    else if (FAutoRepeatTimerModeAktiv)
      ReportAutoRepeat(4);
  } else if (pending.Status == sys_stat_OneCMD) {
    SendOneCmd(pending.Index);
  } else {
    StartSingleBatchCommandList(pending.Index, pending.Status);
  }
}

void THARTNetwork::EndRun(bool withError) {
  if (!FOneDeviceCmdInProgress) return;
  THART_Generic* device = GetDevice(FLastCmdDeviceIndex);
  // While repetition is on, the batch is kept for the next run.
  if (device && !FAutoRepeatTimerModeAktiv) device->ClearBatchList();
  // This is worked out before the run flags are cleared, from the instrument and no-answer flag of
  // the run that is ending.
  const bool exitRemote = ExitRemoteNeeded(withError);
  FOneDeviceCmdInProgress = false;
  FOneDeviceCmdCancelRequest = false;
  FRun.reset();
  ActivityEnded();
  // Leaving remote mode is a transaction of its own, on the line before any listener can start
  // the next run; its answer is consumed by the runner.
  const LifeWatch alive = FLife.Watch();
  if (exitRemote) SendExitRemote();
  if (!alive) return;
  const TSystemStatus before = FSystemStatus;
  if (!Raise(OnOneDeviceCMDEnd, withError)) return;
  // The status returns to IDLE only if the end listener neither changed it nor started another
  // run.
  if (FSystemStatus == before && !FOneDeviceCmdInProgress && !SetSystemStatus(sys_stat_IDLE)) return;
  StopCancelWatchdog();
  if (!FAutoRepeatTimerModeAktiv) return;
  // An error stops the repetition. A clean end reloads the full period, reports state 2 and arms
  // the timer, unless a listener started something meanwhile.
  if (withError) {
    StopAutoRepeat(false);
  } else if (!FAutoRepeatTimer.Enabled() && FSystemStatus == sys_stat_IDLE) {
    FAktRepeatTimerTimeValue = FAutoRepeatTimerTimeValue;
    if (!ReportAutoRepeat(2) || !FAutoRepeatTimerModeAktiv || AnyActivity()) return;
    FAutoRepeatTimer.SetEnabled(true);
    SetSystemStatus(sys_stat_IDLE_BUT_AutoRepeatTimerActive);
  }
}

void THARTNetwork::EndRunCancelled() {
  if (!FOneDeviceCmdInProgress) return;
  // A cancelled run always clears the batch, even while repetition is on, and the repetition is
  // stopped at the end.
  if (THART_Generic* device = GetDevice(FLastCmdDeviceIndex)) device->ClearBatchList();
  const bool exitRemote = ExitRemoteNeeded(true);
  FOneDeviceCmdInProgress = false;
  FOneDeviceCmdCancelRequest = false;
  FOneDivceCmdCancelProgress = true;
  FRun.reset();
  ActivityEnded();
  const LifeWatch alive = FLife.Watch();
  if (exitRemote) SendExitRemote();
  if (!alive) return;
  const TSystemStatus before = FSystemStatus;
  if (!Raise(OnOndeDeviceCMDEndCancel, FLastCmdDeviceIndex, static_cast<int>(FAktCmdBatchIndexNum),
             static_cast<int>(FAktCmdBatchCommandNum)))
    return;
  if (FSystemStatus == before && !FOneDeviceCmdInProgress && !SetSystemStatus(sys_stat_IDLE)) return;
  StopCancelWatchdog();
  if (FAutoRepeatTimerModeAktiv) StopAutoRepeat(false);
}

// ---------------------------------------------------------------------------------------------
// Automatic repetition

void THARTNetwork::StartSingleBatchCommandListAutoTimerRepeatMode(int index, std::uint32_t AutoRepeatTimeInSec,
                                                                 TSystemStatus sys_status) {
  // A second start while the mode is on is ignored. The instrument, status and period of the first
  // start stay in effect.
  if (FAutoRepeatTimerModeAktiv) return;
  FAutoRepeatTimerModeAktiv = true;
  FAutoRepeatTimerTimeValue = AutoRepeatTimeInSec;
  FAktRepeatTimerTimeValue = AutoRepeatTimeInSec;
  FAutoRepeatTimerDevIndex = index;
  FAutoRepeatTimerDevSysStat = sys_status;
  if (!ReportAutoRepeat(1) || !FAutoRepeatTimerModeAktiv) return;
  // An IDLE status gives nothing to repeat, so the mode stops right after it was reported.
  if (sys_status == sys_stat_IDLE) {
    StopAutoRepeat(false);
    return;
  }
  if (FExitRemoteInFlight && !FOneDeviceCmdInProgress) {
    FPendingStart = TPendingStart{index, sys_status, true};
    return;
  }
  const LifeWatch alive = FLife.Watch();
  const bool started = StartRun(index, sys_status);
  if (!alive) return;
  if (!started) {
    StopAutoRepeat(false);
    return;
  }
  if (FAutoRepeatTimerModeAktiv) ReportAutoRepeat(4);
}

void THARTNetwork::StopAutoTimerRepeatMode() { StopAutoRepeat(false); }

void THARTNetwork::StopAutoRepeat(bool keepBatch) {
  // When neither the mode nor the timer is on, a second stop raises nothing.
  if (!FAutoRepeatTimerModeAktiv && !FAutoRepeatTimer.Enabled()) return;
  if (!keepBatch)
    if (THART_Generic* device = GetDevice(FAutoRepeatTimerDevIndex)) device->ClearBatchList();
  FAutoRepeatTimer.SetEnabled(false);
  FAutoRepeatTimerModeAktiv = false;
  FAktRepeatTimerTimeValue = 0;
  // A parked start of the repetition is dropped, while a parked manual start stays.
  if (FPendingStart && FPendingStart->FromAutoRepeat) FPendingStart.reset();
  if (FSystemStatus == sys_stat_IDLE_BUT_AutoRepeatTimerActive && !SetSystemStatus(sys_stat_IDLE)) return;
  ReportAutoRepeat(0);
}

void THARTNetwork::AutoRepeatTick() {
  if (!FAutoRepeatTimerModeAktiv) {
    FAutoRepeatTimer.SetEnabled(false);
    return;
  }
  // Each tick counts one down and reports state 3. With a period of 3, the third tick reaches 0
  // and the run starts. A period of 0 starts on the first tick.
  if (FAktRepeatTimerTimeValue > 0) {
    --FAktRepeatTimerTimeValue;
    if (!ReportAutoRepeat(3)) return;
    if (FAktRepeatTimerTimeValue > 0 || !FAutoRepeatTimerModeAktiv) return;
  }
  FAutoRepeatTimer.SetEnabled(false);
  if (!ReportAutoRepeat(4) || !FAutoRepeatTimerModeAktiv) return;
  // An exit from remote mode on the line parks this run, and ExitRemoteDone replays it.
  if (FExitRemoteInFlight) {
    FPendingStart = TPendingStart{FAutoRepeatTimerDevIndex, FAutoRepeatTimerDevSysStat, true};
    return;
  }
  const LifeWatch alive = FLife.Watch();
  const bool started = StartRun(FAutoRepeatTimerDevIndex, FAutoRepeatTimerDevSysStat);
  if (alive && !started) StopAutoRepeat(false);
}

bool THARTNetwork::ReportAutoRepeat(int state) {
  // The states raised here are 0 stopped, 1 mode on, 2 countdown armed, 3 tick, and 4 run
  // starting.
  FAutoRepeatTimerStateIndex = state;
  return Raise(OnRepeatTimerProgress, FAktRepeatTimerTimeValue, state);
}
