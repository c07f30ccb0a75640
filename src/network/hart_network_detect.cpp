// Detection of the instruments on the line (command 0 to each polling address of a range) and
// the tag/message batch over all found instruments that follows it.
#include "core/format.h"
#include "network/hart_network.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Detection

void THARTNetwork::Detect(int aMaxAddress) {
  FSpecialDetectMetodOn = false;
  FSpecialDetectKezdoCim = 0;
  // The retry count given to the engine is the tries minus one, so the default of 2 tries gives 1
  // resend. The value is clamped to 0..9.
  FSpecialDetectMaxRetryNum = static_cast<std::uint8_t>(std::clamp(FDetectTries - 1, 0, 9));
  // A plain detection always starts at address 0 (see StartDetect). It ends at this address,
  // clipped to 0..63, so Detect(100) asks 0..63.
  FMaxDetectIndex = static_cast<std::uint8_t>(std::clamp(aMaxAddress, 0, kMaxPollingAddress));
  StartDetect();
}

void THARTNetwork::SpecialDetect(int MaxRetryNum, bool OnlyFirstDetectOn, int end_cim, int start_cim) {
  // Rejects a negative start, a reversed range or a start beyond 63 silently, with no event and no
  // status change.
  if (start_cim < 0 || end_cim < start_cim || start_cim > kMaxPollingAddress) return;
  // An end past the top address is clipped: start 5 and end 80 become 5..63.
  end_cim = std::min(end_cim, kMaxPollingAddress);
  FSpecialDetectMetodOn = true;
  FSpecialDetectKezdoCim = static_cast<std::uint8_t>(start_cim);
  FSpecialDetectVegCim = static_cast<std::uint8_t>(end_cim);
  FSpecialDetectMaxRetryNum = static_cast<std::uint8_t>(std::clamp(MaxRetryNum, 0, 9));
  // The end of the range is also the plain upper limit, so DetectStep's first test stops at it as
  // well.
  FMaxDetectIndex = static_cast<std::uint8_t>(end_cim);
  FSpecialDetectOnlyFirstDetectOn = OnlyFirstDetectOn;
  StartDetect();
}

void THARTNetwork::StartDetect() {
  // Detection rebuilds the instrument list: it waits for nothing but polling (stopped at once,
  // its windows are closing) and never runs over another activity.
  const TStep step(*this);
  // Polling is the only activity detection displaces; it is stopped with its transaction
  // discarded. A listener may destroy the network meanwhile, hence the check below.
  if (FPollingInProgress) StopPolling(true);
  if (!step.Alive()) return;
  if (!FComEngine || FDetectInProgress || FMultiBatchInProgress || FOneDeviceCmdInProgress || FPollingInProgress) {
    // Drops the special mode a refused SpecialDetect switched on, so it does not carry into a
    // later start.
    FSpecialDetectMetodOn = false;
    return;
  }
  // Ending the automatic repetition can raise events whose listeners may start an activity, so
  // ownership is checked again.
  StopAutoRepeat(false);
  if (!step.Alive() || AnyActivity()) return;
  // An exit from remote mode still on the line is abandoned, and so is the run waiting for it,
  // because the instrument list is about to be rebuilt.
  if (FExitRemoteInFlight) {
    FExitRemoteInFlight = false;
    FPendingStart.reset();
    DiscardTransaction();
    if (!step.Alive()) return;
  }
  FDetectStopRequest = false;
  FPollingList.clear();
  // Frees the instruments and ends whatever works on them. Listeners may react, so the line's
  // ownership is checked again before binding the engine.
  Devices_FreeAll();
  if (!step.Alive() || AnyActivity()) return;

  FComEngine->SetMaxRetryCount(FSpecialDetectMaxRetryNum);
  BindEngine(eb_Detect);

  // A fresh probe object asks every address. Found identities are copied out of it, so it can be
  // reused address after address.
  HART_DeviceForDetection = std::make_unique<THART_Generic>();
  detectindex = FSpecialDetectMetodOn ? FSpecialDetectKezdoCim : 0;
  // Set before any event, so listeners already see DetectingIsProgress() and AnyActivity() true.
  FDetectInProgress = true;
  // Taken after the flag is set: if a listener ends this detection (a cancel, the watchdog, a lost
  // port), the steps below see Ok() fail and stop.
  const TStep detecting(*this);
  if (!SetSystemStatus(sys_stat_DETECTING) || !detecting.Ok()) return;
  if (!Raise(OnDeviceSearchingStart, detectindex, FSpecialDetectMetodOn) || !detecting.Ok()) return;
  if (!DetectProgress(detectindex, f_searching) || !detecting.Ok()) return;
  SendDetectRequest();
}

void THARTNetwork::DetectCancel() {
  if (!FDetectInProgress) return;
  // Only a request: it is acted on when the current address's exchange ends (DetectNext). The
  // watchdog covers the case of no such end arriving.
  FDetectStopRequest = true;
  StartCancelWatchdog();
}

bool THARTNetwork::DetectProgress(int position, TFoundTypes state) {
  // Remembered even while a cancel is pending: a cancel the listener withdraws re-reports the
  // state of this address, not that of an earlier one.
  FDetectStateProgress = state;
  // While a cancel is pending, progress is only remembered, not reported. This counts as success
  // so callers go on.
  if (FDetectStopRequest) return true;
  // The total reported is always the top polling address, whatever range a special detection asks.
  return Raise(OnDeviceSearchingProgress, position, static_cast<int>(kMaxPollingAddress), state);
}

void THARTNetwork::SendDetectRequest() {
  THART_Generic& probe = *HART_DeviceForDetection;
  // Builds the command 0 request to the current polling address. The result of SendFrame is not
  // looked at here.
  probe.RdUniqueID(static_cast<std::uint8_t>(detectindex));
  SendFrame(probe);
}

void THARTNetwork::DetectReceived(const std::uint8_t* buffer, std::uint16_t count) {
  // Engine events that arrive after detection ended, or without a probe, are ignored.
  if (!FDetectInProgress || !HART_DeviceForDetection) return;
  const TStep step(*this);
  THART_Generic& probe = *HART_DeviceForDetection;  // lives as long as the detection
  const TComError result = probe.Process(buffer, count);
  LogProcessResult(probe, result);
  if (result == cerr_OK) {
    // A found, duplicate or unsupported identity all move on to the next address, once the report
    // left the detection running.
    if (DetectAddFound() && step.Ok()) DetectNext();
    return;
  }
  if (result == cerr_FRAMEERROR) {
    if (IsRetryableFrameError(probe, false))
      Log("FERR", "HART: " + probe.GetLastFrameErrorStr());
    else
      Log("FERR", "FRAMEERROR!");
    if (!DetectProgress(detectindex, f_notfound) || !step.Ok()) return;
    // Resends while the engine's resend count is at most the limit. The tag batch uses "<"
    // instead, so detection allows one more resend for the same setting.
    if (FComEngine->GetReSendLastFrameNum() <= FMaxReSendRetryNum) {
      FComEngine->ReSendLastFrame();
      return;
    }
    // After the resends, the frame error is reported as not ending the process (process_end
    // false), and detection goes on with the next address.
    if (Raise(OnErrorByDeviceDetect, DeviceCount(), std::string("Frame error"), false) && step.Ok()) DetectNext();
    return;
  }
  // The frame passed, but its data could not be taken: too short for command 0.
  const std::uint8_t* payload = nullptr;
  int dataBytes = 0;
  // Only the data byte count of the received frame is used, for the message below.
  probe.GetInboundFrame(payload, dataBytes);
  // A slave error is reported as a command 0 answer too short, with its byte count. Any other
  // result is reported as "Unknown error".
  const std::string error = result == cerr_SLAVEERROR
                                ? Format("The answer is too short for command 0 (%d data bytes)", {dataBytes})
                                : std::string("Unknown error");
  Log("ERR", "Error by device detect: " + error);
  if (!DetectProgress(detectindex, f_notfound) || !step.Ok()) return;
  if (Raise(OnErrorByDeviceDetect, DeviceCount(), error, false) && step.Ok()) DetectNext();
}

bool THARTNetwork::DetectAddFound() {
  THART_Generic& probe = *HART_DeviceForDetection;
  const TDevice ident = probe.GetDeviceIDData();
  // The text shows the factory and device type as two hex digits each and the device ID as six.
  const std::string idText = Format("%0.2x.%0.2x.%0.6x", {ident.DevFactID, ident.DevTypeID, ident.DevID});
  for (int i = 0; i < DeviceCount(); ++i) {
    // Duplicates are judged by DevID alone: a second instrument with the same DevID from another
    // maker is also treated as already listed.
    if (GetDevice(i)->GetDeviceIDData().DevID == ident.DevID) {
      Log("SYS", "Found device (" + idText + ")..., but this is already in the list!", LogClass_Warning);
      return DetectProgress(detectindex, f_found_but_not_supported);
    }
  }
  // The new slot's index is the count before the push_back, which is the position it takes in
  // FDevices.
  const int index = DeviceCount();
  // Without a slot factory no instrument is taken, and every identity is reported as not
  // supported.
  std::unique_ptr<TDev_HartGeneric> slot = FSlotFactory ? FSlotFactory(*this, ident, index, FMyID) : nullptr;
  if (!slot) {
    Log("SYS", "Found device (" + idText + ")..., but not supported!");
    return DetectProgress(detectindex, f_found_but_not_supported);
  }
  THART_Generic& device = slot->GetDeviceHARTEngine();
  device.SetDeviceIDData(ident);
  // The new descriptor's own engine takes the identity and unique ID data from the probe, which
  // goes on to the next address.
  device.CopyUniqueIDDataFromOther(&probe);
  device.SetIndex(index);
  device.SetDevIDIsPossibleZeroModeOn(FDevIDPossibleZeroModeOn);
  FDevices.push_back(std::move(slot));
  Log("SYS", "Found device (" + idText + ")...");
  return DetectProgress(detectindex, f_found);
}

void THARTNetwork::DetectError(const std::string& message) {
  if (!FDetectInProgress) return;
  // Only the engine's "No answer!" text is a normal miss. Here the error event comes before the
  // not-found progress, unlike the frame error path. Any other message ends detection.
  if (message == "No answer!") {
    const TStep step(*this);
    if (!Raise(OnErrorByDeviceDetect, DeviceCount(), std::string("No answer"), false) || !step.Ok()) return;
    if (DetectProgress(detectindex, f_notfound) && step.Ok()) DetectNext();
    return;
  }
  DetectAbort(message);
}

void THARTNetwork::DetectSendError(const std::string& message) {
  if (!FDetectInProgress) return;
  DetectAbort(message);
}

void THARTNetwork::DetectAbort(const std::string& message) {
  const TStep step(*this);
  // The error is raised with process_end true. If its listener ended the detection or destroyed
  // the network, no cleanup follows here.
  if (!Raise(OnErrorByDeviceDetect, DeviceCount(), message, true) || !step.Ok()) return;
  DetectCleanup();
  StopCancelWatchdog();
  // Abort raises no OnEndOfDetect. The status goes back to idle only if no listener started
  // another activity.
  if (!AnyActivity()) SetSystemStatus(sys_stat_IDLE);
}

void THARTNetwork::DetectNext() {
  if (!FDetectStopRequest) {
    DetectStep();
    return;
  }
  // The exchange has ended, so the watchdog is no longer needed while the decision is asked.
  StopCancelWatchdog();
  // Preset 1 means the cancel is allowed. The ask lambda runs inside AskDecision; the continuation
  // may run later, so it captures only this.
  AskDecision(
      dk_DetectCancel, 1,
      [&](int& answer) {
        bool enabledCancel = answer != 0;
        OnDetectCancelByUserEnabled(*this, DeviceCount(), enabledCancel);
        answer = enabledCancel ? 1 : 0;
      },
      [this](int answer) { DetectCancelDecided(answer != 0); });
}

void THARTNetwork::DetectCancelDecided(bool enabledCancel) {
  // A decision waited for may arrive after detection already ended another way.
  if (!FDetectInProgress) return;
  if (!enabledCancel) FDetectStopRequest = false;
  if (FDetectStopRequest) {
    DetectFinish(true);
    return;
  }
  const TStep step(*this);
  // Re-reports this address's state: found stays found, anything else (e.g. not supported) is
  // re-reported as not found. Then detection goes on.
  if (DetectProgress(detectindex, FDetectStateProgress == f_found ? f_found : f_notfound) && step.Ok()) DetectStep();
}

void THARTNetwork::DetectStep() {
  const bool found = DeviceCount() > 0;
  // Stops once anything is found while FOnlyFirstDetect is set, special or not, or at the last
  // address. With Detect(3), addresses 0, 1, 2 and 3 are asked.
  if ((FOnlyFirstDetect && found) || detectindex >= FMaxDetectIndex) {
    DetectFinish(false);
    return;
  }
  ++detectindex;
  if (FSpecialDetectMetodOn &&
      (detectindex > FSpecialDetectVegCim || (FSpecialDetectOnlyFirstDetectOn && found))) {
    DetectFinish(false);
    return;
  }
  SendDetectRequest();
}

void THARTNetwork::DetectCleanup() {
  // The probe is freed and the engine's events go back to the runner's handlers. The special
  // settings return to their defaults, and any decision waited for ends.
  HART_DeviceForDetection.reset();
  BindEngine(eb_Runner);
  FDetectInProgress = false;
  FDetectStopRequest = false;
  FSpecialDetectMetodOn = false;
  FSpecialDetectKezdoCim = 0;
  FSpecialDetectVegCim = kMaxPollingAddress;
  FSpecialDetectMaxRetryNum = 1;
  FSpecialDetectOnlyFirstDetectOn = false;
  ActivityEnded();
}

void THARTNetwork::DetectFinish(bool cancelled) {
  if (!FDetectInProgress) return;
  // Cleanup runs before the end event, so AnyActivity() is false and a listener can start the next
  // activity, such as the tag batch.
  DetectCleanup();
  StopCancelWatchdog();
  // The listener may start the next activity (the tag/message batch) from the end event.
  if (!Raise(cancelled ? OnDetectCancelByUser : OnEndOfDetect, DeviceCount())) return;
  if (!AnyActivity()) SetSystemStatus(sys_stat_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Tag, descriptor, date, message and primary variable of every addressable instrument

int THARTNetwork::GetNextMultiBatchDevIndex(int last_dev_index) const {
  // Starting from -1 gives the first addressable instrument. With instrument 1 not addressable, 0
  // gives 2. Returns -1 when none is left.
  for (int i = std::max(last_dev_index + 1, 0); i < DeviceCount(); ++i)
    if (IsAddressable(i)) return i;
  return -1;
}

void THARTNetwork::GetTagsMessage() {
  if (!FComEngine || AnyActivity()) return;
  const TStep step(*this);
  StopAutoRepeat(false);
  // With no instruments, nothing starts and no event is raised.
  if (!step.Alive() || AnyActivity() || DeviceCount() == 0) return;
  if (FExitRemoteInFlight) {
    FExitRemoteInFlight = false;
    FPendingStart.reset();
    DiscardTransaction();
    if (!step.Alive()) return;
  }
  // The batch runs with one engine retry, and reuses detectindex as its current instrument index.
  FComEngine->SetMaxRetryCount(1);
  BindEngine(eb_MultiBatch);
  FMultiBatchDevNum = 0;
  for (int i = 0; i < DeviceCount(); ++i) {
    if (!IsAddressable(i)) continue;
    // Only addressable instruments get the identification batch and are counted.
    GetDevice(i)->PrepareIdentBatch();
    ++FMultiBatchDevNum;
  }
  FMultiBatchCancelRequest = false;
  FMultiBatchSumIndex = 0;
  // With no addressable instrument, the batch ends at once with error. The flag is set only so
  // MultiBatchEnd passes its guard; no start event or status change comes first.
  if (FMultiBatchDevNum == 0) {
    FMultiBatchInProgress = true;
    MultiBatchEnd(true);
    return;
  }
  detectindex = GetNextMultiBatchDevIndex(-1);
  batchcmdindex = 0;
  FMultiBatchInProgress = true;
  const TStep batch(*this);
  if (!SetSystemStatus(sys_stat_GETDevINFO) || !batch.Ok()) return;
  // The total reported is twice the counted instruments.
  if (Raise(OnDevicesBatchCMDStart, detectindex, 2 * FMultiBatchDevNum) && batch.Ok()) MultiBatchSend();
}

void THARTNetwork::CancelMultiBatchProgress() {
  if (!FMultiBatchInProgress) return;
  FMultiBatchCancelRequest = true;
  StartCancelWatchdog();
}

void THARTNetwork::MultiBatchSend() {
  THART_Generic* device = GetDevice(detectindex);
  // Past the instrument's last item, or with no such instrument, the batch ends without error.
  if (!device || batchcmdindex >= device->GetBatchCount()) {
    MultiBatchEnd(false);
    return;
  }
  const TQueryFnc query = device->GetBatchList()[static_cast<std::size_t>(batchcmdindex)].QueryFnc;
  // The outgoing frame is cleared, then rebuilt by the item's query. The command is read before
  // the send, whose listeners may change the instrument.
  device->ClearOutgoingFrame();
  if (query) query();
  const int cmd = device->GetCmdTransmitted();
  const TStep step(*this);
  SendFrame(*device);
  if (!step.Ok()) return;
  // The query-state progress carries an empty status text.
  Raise(OnDevicesBatchCMDProgress, true, detectindex, 2 * FMultiBatchDevNum, batchcmdindex, FMultiBatchSumIndex, cmd,
        std::string());
}

void THARTNetwork::MultiBatchReceived(const std::uint8_t* buffer, std::uint16_t count) {
  if (!FMultiBatchInProgress) return;
  const int index = detectindex;
  THART_Generic* device = GetDevice(index);
  if (!device) {
    MultiBatchEnd(true);  // the instrument left the list under the batch
    return;
  }
  const TComError result = device->Process(buffer, count);
  LogProcessResult(*device, result);
  // The command and texts are taken before any event, because listeners may change the instrument.
  const int cmd = device->GetCmdReceived();
  const std::string statusText = device->GetHARTErrorStr();
  const std::string errorText =
      "Error!\r\nHART: " + device->GetLastFrameErrorStr() + "\r\n" + "Device : " + device->GetHARTErrorStr();
  const bool retryable = IsRetryableFrameError(*device, false);
  const TStep step(*this);
  if (result == cerr_OK) {
    if (!Raise(OnDeviceChanged, *device, FSystemStatus) || !step.Ok()) return;
  } else if (result == cerr_FRAMEERROR) {
    if (!Raise(OnDeviceFrameError, *device, FSystemStatus) || !step.Ok()) return;
    // A retryable frame error is resent below the limit, unless a cancel is pending. Past the
    // limit the batch ends fatally.
    if (retryable) {
      if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
        if (FMultiBatchCancelRequest)
          MultiBatchEndCancel();
        else
          FComEngine->ReSendLastFrame();
        return;
      }
      MultiBatchFatal(errorText, errorText);
      return;
    }
  }
  // Any other result, including a non-retryable frame error, counts as answered. A pending cancel
  // is asked only between items.
  if (FMultiBatchCancelRequest) {
    MultiBatchAskCancel(cmd, statusText);
    return;
  }
  MultiBatchNextStep(cmd, statusText);
}

void THARTNetwork::MultiBatchAskCancel(int sendedRecivedCmd, const std::string& statusText) {
  AskDecision(
      dk_BatchCancel, 1,
      [&](int& answer) {
        bool enabledCancel = answer != 0;
        OnDevicesBatchCMDCancel(*this, detectindex, 2 * FMultiBatchDevNum, batchcmdindex, enabledCancel);
        answer = enabledCancel ? 1 : 0;
      },
      [this, sendedRecivedCmd, statusText](int answer) {
        if (!FMultiBatchInProgress) return;
        if (answer == 0) FMultiBatchCancelRequest = false;
        if (FMultiBatchCancelRequest)
          MultiBatchEndCancel();
        else
          MultiBatchNextStep(sendedRecivedCmd, statusText);
      });
}

void THARTNetwork::MultiBatchNextStep(int sendedRecivedCmd, const std::string& statusText) {
  ++FMultiBatchSumIndex;
  const TStep step(*this);
  if (!Raise(OnDevicesBatchCMDProgress, false, detectindex, 2 * FMultiBatchDevNum, batchcmdindex, FMultiBatchSumIndex,
             sendedRecivedCmd, statusText) ||
      !step.Ok())
    return;
  THART_Generic* device = GetDevice(detectindex);
  // Goes to the next item of the same instrument, else to item 0 of the next addressable one.
  // Having no next one ends the batch without error.
  if (device && batchcmdindex + 1 < device->GetBatchCount()) {
    ++batchcmdindex;
  } else {
    detectindex = GetNextMultiBatchDevIndex(detectindex);
    batchcmdindex = 0;
    if (detectindex < 0) {
      MultiBatchEnd(false);
      return;
    }
  }
  MultiBatchSend();
}

void THARTNetwork::MultiBatchError(const std::string& message) {
  if (!FMultiBatchInProgress) return;
  if (message == "No answer!") {
    // A pending cancel takes effect on a missed answer, without asking.
    if (FMultiBatchCancelRequest) {
      MultiBatchEndCancel();
      return;
    }
    const std::string text = "Error: " + message + "\r\n" + Format("Device: %d", {detectindex});
    // With no listener to ask, a missed answer ends the batch with error. Otherwise the preset
    // answer is to retry.
    if (!OnDevicesBatchCMDError) {
      MultiBatchEnd(true);
      return;
    }
    const int index = detectindex;
    AskDecision(
        dk_BatchError, rt_errMode_Retry,
        [&](int& answer) { OnDevicesBatchCMDError(*this, text, index, answer); },
        [this, message](int answer) { MultiBatchErrorDecided(answer, message); });
    return;
  }
  MultiBatchFatal("Error: " + message, "Error: " + message);
}

void THARTNetwork::MultiBatchErrorDecided(int mode, const std::string& message) {
  if (!FMultiBatchInProgress) return;
  // Retry resends the same frame. Next skips the rest of this instrument's items. Any other answer
  // ends the batch with error.
  if (mode == rt_errMode_Retry) {
    Log("ERR", "Error: " + message + Format("(%d device), retry...", {detectindex}));
    FComEngine->ReSendLastFrame();
  } else if (mode == rt_errMode_Next) {
    Log("ERR", "Error: " + message + Format("(%d device), go to next...", {detectindex}));
    detectindex = GetNextMultiBatchDevIndex(detectindex);
    batchcmdindex = 0;
    if (detectindex < 0)
      MultiBatchEnd(false);
    else
      MultiBatchSend();
  } else {
    MultiBatchEnd(true);
  }
}

void THARTNetwork::MultiBatchSendError(const std::string& message) {
  if (!FMultiBatchInProgress) return;
  MultiBatchFatal("Fatal error! Error: " + message, "Fatal error! Error: " + message);
}

void THARTNetwork::MultiBatchFatal(const std::string& text, const std::string& logText) {
  Log("ERR", logText + Format("(%d device), process end!", {detectindex}));
  // Saved before the end resets detectindex to 0. The error event follows the end event, so its
  // listener finds the batch already over.
  const int device = detectindex;
  const TStep step(*this);
  MultiBatchEnd(true);
  if (!step.Alive()) return;
  int mode = rt_errMode_immediately_end_process;
  Raise(OnDevicesBatchCMDError, text, device, mode);
}

void THARTNetwork::MultiBatchCleanup() {
  // Every instrument's batch list is cleared, addressable or not.
  for (int i = 0; i < DeviceCount(); ++i) GetDevice(i)->ClearBatchList();
  BindEngine(eb_Runner);
  FMultiBatchInProgress = false;
  FMultiBatchCancelRequest = false;
  detectindex = 0;
  batchcmdindex = 0;
  ActivityEnded();
}

void THARTNetwork::MultiBatchEnd(bool withError) {
  if (!FMultiBatchInProgress) return;
  MultiBatchCleanup();
  StopCancelWatchdog();
  if (!Raise(OnDevicesBatchCMDEnd, withError)) return;
  if (!AnyActivity()) SetSystemStatus(sys_stat_IDLE);
}

void THARTNetwork::MultiBatchEndCancel() {
  if (!FMultiBatchInProgress) return;
  const int device = detectindex, item = batchcmdindex;
  MultiBatchCleanup();
  StopCancelWatchdog();
  // FMultiBatchDevNum survives the cleanup, so the reported total matches the one the batch
  // started with.
  if (!Raise(OnDevicesBatchCMDEndCancel, device, 2 * FMultiBatchDevNum, item)) return;
  if (!AnyActivity()) SetSystemStatus(sys_stat_IDLE);
}
