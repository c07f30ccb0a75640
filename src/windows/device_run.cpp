/*
 * Starts one batch run of one instrument on the network and relays the network's run events to the
 * handler fields while the run is on. Start connects the listeners before asking the network, and
 * Stop or Ended disconnects them again. FRunning and FRepeating describe the run those listeners
 * belong to.
 */
#include "windows/device_run.h"

bool TDeviceRun::Start(TSystemStatus status, unsigned repeatSeconds) {
  // A second start while running, or an index with no device, is refused without touching the
  // network.
  if (FRunning || !Device()) return false;
  // Listeners go on before the start call, so any event the network raises during that call
  // already reaches the handlers.
  Connect();
  FRunning = true;
  FRepeating = repeatSeconds > 0;
  if (FRepeating) {
    FNetwork.StartSingleBatchCommandListAutoTimerRepeatMode(FIndex, repeatSeconds, status);
    // The repeat start returns nothing, so success is read from the network: a running repeat
    // timer, or the line already in the asked status, counts as started.
    if (!FNetwork.AutoRepeatTimerIsProgress() && FNetwork.GetSystemStatus() != status) {
      Stop();
      return false;
    }
    return true;
  }
  if (!FNetwork.StartSingleBatchCommandList(FIndex, status)) {
    Stop();
    return false;
  }
  return true;
}

void TDeviceRun::Cancel() {
  if (!FRunning) return;
  if (FRepeating) FNetwork.StopAutoTimerRepeatMode();
  FNetwork.CancelSingleBatch();
}

void TDeviceRun::Stop() {
  if (FRepeating && FNetwork.AutoRepeatTimerIsProgress()) FNetwork.StopAutoTimerRepeatMode();
  // This reads FRepeating before it is cleared below, so the order of these lines matters; a
  // single run is not cancelled here.
  if (FRunning && FRepeating && FNetwork.GetSystemStatus() != sys_stat_IDLE) FNetwork.CancelSingleBatch();
  FConnections.DisconnectAll();
  FRunning = false;
  FRepeating = false;
}

void TDeviceRun::Connect() {
  FConnections.DisconnectAll();
  FConnections += FNetwork.OnDeviceChangedPrgCalWF.Connect([this](THARTNetwork& net, int index, TRetryErrorMode&, TSystemStatus) {
    // Events for other device indexes on the shared network are ignored.
    if (index != FIndex || !OnAnswer) return;
    if (THART_Generic* device = net.GetDevice(index)) OnAnswer(*device, true);
  });
  FConnections += FNetwork.OnDeviceErrorPrgCalWF.Connect([this](THARTNetwork& net, int index, TRetryErrorMode&, TSystemStatus) {
    if (index != FIndex || !OnAnswer) return;
    if (THART_Generic* device = net.GetDevice(index)) OnAnswer(*device, false);
  });
  FConnections += FNetwork.OnOneDeviceCMDProgress.Connect(
      [this](THARTNetwork& net, bool answer, const std::string&, int command, int step, int total, int index) {
        if (index != FIndex || !answer || !OnProgress) return;
        const THART_Generic* device = net.GetDevice(index);
        // Reported as step + 1, so a network step of 0 with a total of 5 shows as 1 of 5.
        OnProgress(step + 1, total, device ? device->GetCommandNameStr(static_cast<std::uint16_t>(command)) : "");
      });
  FConnections += FNetwork.OnOneDeviceCMDError.Connect(
      [this](THARTNetwork&, const std::string& message, TRetryErrorMode& mode, int index) {
        if (index == FIndex && OnError) OnError(message, mode);
      });
  // End events carry no index, so any run end on the network reaches Ended, which ignores it
  // unless this run is on.
  FConnections += FNetwork.OnOneDeviceCMDEnd.Connect([this](THARTNetwork&, bool withError) { Ended(withError); });
  FConnections += FNetwork.OnOndeDeviceCMDEndCancel.Connect([this](THARTNetwork&, int, int, int) { Ended(true); });
}

void TDeviceRun::Ended(bool withError) {
  if (!FRunning) return;
  // While the repeat timer still runs, the listeners stay for the next pass and only OnEnd fires.
  if (!FRepeating || !FNetwork.AutoRepeatTimerIsProgress()) {
    FConnections.DisconnectAll();
    FRunning = false;
    FRepeating = false;
  }
  if (OnEnd) OnEnd(withError);  // last: the handler may free this object
}
