// Cyclic polling of the instruments whose measured-value or trend windows are open: each polled
// instrument's measurement batch in turn, errors counted per instrument and reported when they
// persist, pause and resume, and the system max timer that caps one start.
#include "core/format.h"
#include "network/hart_network.h"

// Formats a count of seconds as hours, minutes within the hour and seconds within the minute. For
// example, 3725 gives 3725 / 3600 = 1 hour, 3725 / 60 % 60 = 2 minutes and 3725 % 60 = 5 seconds.
std::string THARTNetwork::RemainingTimeText(std::uint32_t seconds) {
  return Format("%d:%0.2d:%0.2d", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

// ---------------------------------------------------------------------------------------------
// Windows and the polling list

bool THARTNetwork::DeviceHasMeasWindow(int index) const {
  // Only a measured-value window that exists and is visible counts. An index with no slot gives
  // false.
  const TDev_HartGeneric* slot = GetDevice_(index);
  return slot && slot->GetMeasWindow() && slot->GetMeasWindow()->IsWindowVisible();
}

bool THARTNetwork::DeviceHasVisibleTrendWindow(int index) const {
  const TDev_HartGeneric* slot = GetDevice_(index);
  return slot && slot->GetTrendWindow() && slot->GetTrendWindow()->IsWindowVisible();
}

// Counts the instruments with a visible measured-value window. The start and stop checks compare
// this count with zero.
int THARTNetwork::MeasWindowNumbers() const {
  int n = 0;
  for (int i = 0; i < DeviceCount(); ++i) n += DeviceHasMeasWindow(i) ? 1 : 0;
  return n;
}

// Counts trend windows that exist, whether shown or hidden. VisibleTrendWindowNumbers counts only
// the shown ones.
int THARTNetwork::TrendWindowNumbers() const {
  int n = 0;
  for (int i = 0; i < DeviceCount(); ++i) n += GetDevice_(i)->GetTrendWindow() ? 1 : 0;
  return n;
}

int THARTNetwork::VisibleTrendWindowNumbers() const {
  int n = 0;
  for (int i = 0; i < DeviceCount(); ++i) n += DeviceHasVisibleTrendWindow(i) ? 1 : 0;
  return n;
}

// The window is opened only when none is visible. Adding the reason twice does nothing, because
// PollingListAddReason returns once the entry already carries that type.
void THARTNetwork::ShowDeviceMeroAblak(int index, const TDevWindowPlace& myRect) {
  TDev_HartGeneric* slot = GetDevice_(index);
  if (!slot) return;
  if (!DeviceHasMeasWindow(index)) slot->ShowDevMeasWin(myRect);
  PollingListAddReason(index, pit_MeasWinItem);
}

void THARTNetwork::HideDeviceMeroAblak(int dev_index) {
  if (!GetDevice_(dev_index)) return;
  // alive is tested after each call that may reach a listener. Once it is false, no member is
  // touched again.
  const LifeWatch alive = FLife.Watch();
  PollingListRemoveReason(dev_index, pit_MeasWinItem);
  if (!alive) return;
  // Looked up again after every call that may reach a listener.
  if (TDev_HartGeneric* slot = GetDevice_(dev_index)) slot->CloseDevMeasWin();
  // Polling stops only when no measured-value window and no visible trend window remain anywhere.
  // The transaction on the line is discarded.
  if (alive && FPollingInProgress && MeasWindowNumbers() == 0 && VisibleTrendWindowNumbers() == 0) StopPolling(true);
}

void THARTNetwork::HideAllDeviceMeroAblak() {
  const LifeWatch alive = FLife.Watch();
  // Polling stops before the windows close. StopPolling empties the polling list, so the loop does
  // not need to remove any reasons.
  if (FPollingInProgress) StopPolling(true);
  for (int i = 0; alive && i < DeviceCount(); ++i) GetDevice_(i)->CloseDevMeasWin();
}

void THARTNetwork::CloseAllDeviceTrendAblak() {
  const LifeWatch alive = FLife.Watch();
  // The pause is only a request. DevicesPollingResume withdraws it at the end if it has not taken
  // effect by then. If polling stopped meanwhile, the resume does nothing.
  DevicesPollingPause();
  for (int i = 0; alive && i < DeviceCount(); ++i) {
    if (!GetDevice_(i)->GetTrendWindow()) continue;
    // The reason goes before the window closes, so the window's hide or close handler
    // (TrendWindowGone) finds nothing left to remove.
    PollingListRemoveReason(i, pit_TrendWinItem);
    if (!alive) return;
    if (TDev_HartGeneric* slot = GetDevice_(i)) slot->CloseDevTrendWin(true);
  }
  if (alive) DevicesPollingResume();
}

void THARTNetwork::ShowDeviceTrendAblak(int index) {
  TDev_HartGeneric* slot = GetDevice_(index);
  if (!slot) return;
  if (!slot->GetTrendWindow()) {
    // The handlers are installed only when the instrument has no trend window yet. The sender's
    // device ID is used as the network index.
    slot->OnTrendWinShow = [this](TDev_HartGeneric& sender, int, int) {
      PollingListAddReason(sender.GetMyDevID(), pit_TrendWinItem);
    };
    slot->OnTrendWinHide = [this](TDev_HartGeneric& sender, int, int) { TrendWindowGone(sender.GetMyDevID()); };
    // Closing shares the hide handler, so both paths end in TrendWindowGone.
    slot->OnTrendWinClose = slot->OnTrendWinHide;
  }
  slot->ShowDevTrendWin();
}

void THARTNetwork::CloseDeviceTrendAblak(int index, bool freeIt) {
  const LifeWatch alive = FLife.Watch();
  // Returns when there is no slot or no trend window, so a repeated call does nothing.
  if (!GetDevice_(index) || !GetDevice_(index)->GetTrendWindow()) return;
  TrendWindowGone(index);
  if (!alive) return;
  if (TDev_HartGeneric* slot = GetDevice_(index)) slot->CloseDevTrendWin(freeIt);
}

// Removes the trend reason. Polling stops only if no measured-value window is visible and no other
// instrument's trend window is visible.
void THARTNetwork::TrendWindowGone(int index) {
  const LifeWatch alive = FLife.Watch();
  PollingListRemoveReason(index, pit_TrendWinItem);
  if (!alive || !FPollingInProgress || MeasWindowNumbers() > 0) return;
  // The window that goes may still count as shown while its notification runs.
  for (int i = 0; i < DeviceCount(); ++i)
    if (i != index && DeviceHasVisibleTrendWindow(i)) return;
  StopPolling(true);
}

// Linear search that returns the first entry for the device, or -1. PollingListAddReason looks an
// entry up before it appends one, so the list keeps at most one entry per device.
int THARTNetwork::FindPollEntry(int devIndex) const {
  for (std::size_t i = 0; i < FPollingList.size(); ++i)
    if (FPollingList[i].fDev_index == devIndex) return static_cast<int>(i);
  return -1;
}

// Only measured-value and trend reasons are accepted, and only for an existing device. An entry
// holding one reason that gets the other becomes pit_MeasTrendWinItem. An entry with
// pit_No_Visual_Item takes the added type.
void THARTNetwork::PollingListAddReason(int devIndex, TPollingItemType type) {
  THART_Generic* device = GetDevice(devIndex);
  if (!device || (type != pit_MeasWinItem && type != pit_TrendWinItem)) return;
  const int pos = FindPollEntry(devIndex);
  if (pos >= 0) {
    TPollingListItem& entry = FPollingList[static_cast<std::size_t>(pos)];
    if (entry.fItem_del) {
      // Its last reason went while polling: the new window is now its only reason.
      entry.fItem_del = false;
      entry.fItemType = type;
      return;
    }
    if (entry.fItemType == type || entry.fItemType == pit_MeasTrendWinItem) return;
    entry.fItemType = entry.fItemType == pit_No_Visual_Item ? type : pit_MeasTrendWinItem;
    return;
  }
  // New entries go at the end, so the current round reaches them after the entries already listed.
  FPollingList.emplace_back(type, static_cast<std::uint8_t>(devIndex));
  // Outside polling the instrument's batch list may belong to a run (or to its automatic
  // repetition): the measurement batch is prepared when polling starts.
  if (!FPollingInProgress) return;
  // While polling, the batch is prepared at once so the entry knows its command count before its
  // first turn.
  device->PrepareMeasBatch();
  FPollingList.back().SetCmdDbNum(static_cast<std::uint8_t>(device->GetBatchCount()));
}

// Outside polling, an entry is erased or narrowed at once. While polling, erasing it would shift
// the position FLastPollingIndex refers to, so the entry is only flagged. NextLivePollEntry erases
// it later.
void THARTNetwork::PollingListRemoveReason(int devIndex, TPollingItemType type) {
  const int pos = FindPollEntry(devIndex);
  if (pos < 0) return;
  TPollingListItem& entry = FPollingList[static_cast<std::size_t>(pos)];
  // A combined entry that loses one reason keeps this one. For example, removing pit_MeasWinItem
  // from pit_MeasTrendWinItem leaves pit_TrendWinItem.
  const TPollingItemType other = type == pit_MeasWinItem ? pit_TrendWinItem : pit_MeasWinItem;
  bool noLiveEntry = false;
  if (!FPollingInProgress) {
    if (entry.fItemType == type)
      FPollingList.erase(FPollingList.begin() + pos);
    else if (entry.fItemType == pit_MeasTrendWinItem)
      entry.fItemType = other;
  } else if (entry.fItemType == pit_MeasTrendWinItem) {
    entry.fItemType = other;
  } else if (entry.fItemType == type || entry.fItemType == pit_No_Visual_Item) {
    // An entry keeps its place for any reason other than the one removed: closing a measured-value
    // window must not end the polling an open trend window of the instrument relies on.
    entry.fItem_del = true;
    // Only the entry being polled needs the position moved. Any other flagged entry is skipped by
    // NextLivePollEntry.
    if (pos == FLastPollingIndex) {
      // The instrument being polled goes: polling moves on at once; the answer still on its way
      // is dropped when it comes.
      FPollingPositionMoved = true;
      FPollingCmdIndex = 0;
      if (NextLivePollEntry())
        FPollingDeviceIndex = FPollingList[static_cast<std::size_t>(FLastPollingIndex)].fDev_index;
      else
        noLiveEntry = true;
    }
  }
  // Polling ends if a cancel is pending, if no live entry is left, or if no measured-value or
  // trend window exists at all. Hidden trend windows still count here.
  if (FPollingInProgress &&
      (FPollingCancelRequest || noLiveEntry || (MeasWindowNumbers() == 0 && TrendWindowNumbers() == 0)))
    StopPolling(true);
}

// An entry is live when its position is in range and it is not flagged for removal.
bool THARTNetwork::EntryIsLive(int pos) const {
  return pos >= 0 && pos < static_cast<int>(FPollingList.size()) && !FPollingList[static_cast<std::size_t>(pos)].fItem_del;
}

// Picks the next live entry after the current one, purges flagged entries, then finds the chosen
// entry again by device, because erasing shifts positions. Example: [A flagged, B, C] with p = 0
// finds B at 1. A is erased, so B moves to 0 and FLastPollingIndex becomes 0.
bool THARTNetwork::NextLivePollEntry() {
  const int n = static_cast<int>(FPollingList.size());
  if (n == 0) return false;
  // p is clamped, so a position left past the end by earlier erasures still starts the search.
  const int p = std::min(std::max(FLastPollingIndex, 0), n - 1);
  // Search after p, wrapping round; p itself comes last, so a single instrument keeps its turn.
  int found = -1;
  for (int step = 1; step <= n; ++step) {
    const int candidate = (p + step) % n;
    if (EntryIsLive(candidate)) {
      found = candidate;
      break;
    }
  }
  const int foundDev = found >= 0 ? FPollingList[static_cast<std::size_t>(found)].fDev_index : -1;
  for (std::size_t i = 0; i < FPollingList.size();) {
    TPollingListItem& entry = FPollingList[i];
    if (!entry.fItem_del) {
      ++i;
    } else if (entry.fItemType == pit_MeasTrendWinItem) {
      entry.fItem_del = false;
      ++i;
    } else {
      // The batch list of an erased entry's device is cleared along with the entry.
      if (THART_Generic* device = GetDevice(entry.fDev_index)) device->ClearBatchList();
      FPollingList.erase(FPollingList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (found < 0) return false;
  FLastPollingIndex = FindPollEntry(foundDev);
  return FLastPollingIndex >= 0;
}

// Returns null when the position is out of range, for example after the list was emptied.
TPollingListItem* THARTNetwork::CurrentPollEntry() {
  if (FLastPollingIndex < 0 || FLastPollingIndex >= static_cast<int>(FPollingList.size())) return nullptr;
  return &FPollingList[static_cast<std::size_t>(FLastPollingIndex)];
}

// ---------------------------------------------------------------------------------------------
// Start and stop

bool THARTNetwork::DevicesPollingOn_ATMeasWindowMode() {
  // Once the max timer has elapsed, or when the timer mode is off, no start is allowed.
  if (!FPollingGlobalMaxTimerModeEnabled || FPollingGlobalMaxTimerMarLejartEgyszer) {
    Log("SYS", "The Polling Max Timer has expired! Query the device can not be started again...");
    return false;
  }
  const LifeWatch alive = FLife.Watch();
  StopAutoRepeat(false);
  if (!alive || DeviceCount() == 0 || !FComEngine) return false;
  // A second start while polling is reported as success. Any other activity on the network blocks
  // the start.
  if (FPollingInProgress) return true;
  if (AnyActivity()) return false;
  FPollingCancelRequest = false;
  FPollingPauseRequest = false;
  FPollingIsPaused = false;
  FPollingPositionMoved = false;
  FPaused_DevIndex = FPaused_PollingIndex = FPaused_PollingCmdIndex = -1;
  // The count includes hidden trend windows, but the list below is built from visible windows
  // only. The empty check that follows catches the difference.
  if (MeasWindowNumbers() == 0 && TrendWindowNumbers() == 0) return false;

  FPollingList.clear();
  // FPollingInProgress is still false here, so PollingListAddReason prepares no batches. An
  // instrument with both windows ends up in one combined entry.
  for (int i = 0; i < DeviceCount(); ++i) {
    if (DeviceHasMeasWindow(i)) PollingListAddReason(i, pit_MeasWinItem);
    if (DeviceHasVisibleTrendWindow(i)) PollingListAddReason(i, pit_TrendWinItem);
  }
  if (FPollingList.empty()) return false;
  // Each entry's batch is prepared and its command count stored before the first request is sent.
  for (TPollingListItem& entry : FPollingList) {
    THART_Generic* device = GetDevice(entry.fDev_index);
    device->PrepareMeasBatch();
    entry.SetCmdDbNum(static_cast<std::uint8_t>(device->GetBatchCount()));
  }

  // The state first: polling owns the line before any listener hears of it.
  const bool exitRemoteOnLine = FExitRemoteInFlight;
  FExitRemoteInFlight = false;
  FPendingStart.reset();
  // While polling, the engine retries up to the error threshold. StopPolling sets the retry count
  // back to 1.
  FComEngine->SetMaxRetryCount(FPollingErrorDevThreshold);
  BindEngine(eb_Polling);
  // The engine's state changes map to progress states while polling; other listeners of the
  // engine keep theirs.
  FPollingStateLink = FComEngine->OnComStateChanged.Connect([this](TComEngine*, TComState state) {
    if (!FPollingInProgress) return;
    if (state == cst_WAIT)
      PollProgress(FPollingDeviceIndex, FPollingCmdIndex, kPollStateWaiting);
    else if (state == cst_RX)
      PollProgress(FPollingDeviceIndex, FPollingCmdIndex, kPollStateReceiving);
    else if (state == cst_TIMEDOUT)
      PollProgress(FPollingDeviceIndex, FPollingCmdIndex, kPollStateNoAnswer);
  });
  // Polling starts at the first entry's item 0.
  FLastPollingIndex = 0;
  FPollingCmdIndex = 0;
  FPollingDeviceIndex = FPollingList[0].fDev_index;
  FPollingInProgress = true;
  // The remaining time is reset only when the timer is not already running. StartPollingMaxTimer
  // applies the same guard.
  if (!FPollingMaxTimeTimer.Enabled())
    FAktPollingGlobalMaxTimerValue = FPollingGlobalMaxTimerValue == 0 ? kDefaultPollingMaxTime : FPollingGlobalMaxTimerValue;
  Log("SYS", "Start polling... (Max timer is active! Remaining time: " +
                 RemainingTimeText(FAktPollingGlobalMaxTimerValue) + ")");

  // Each notification is followed by step.Ok(). On failure the result is whether the network still
  // exists and is polling. The same expression is returned on success.
  const TStep step(*this);
  if (exitRemoteOnLine) {
    DiscardTransaction();
    if (!step.Ok()) return step.Alive() && FPollingInProgress;
  }
  if (!FirePollingStart(static_cast<int>(FPollingList.size())) || !step.Ok()) return step.Alive() && FPollingInProgress;
  if (!SetSystemStatus(sys_stat_NetworkPolling) || !step.Ok()) return step.Alive() && FPollingInProgress;
  if (!PollProgress(FPollingDeviceIndex, 0, kPollStateWaiting) || !step.Ok())
    return step.Alive() && FPollingInProgress;
  if (!StartPollingMaxTimer() || !step.Ok()) return step.Alive() && FPollingInProgress;
  PollSendItem();
  return step.Alive() && FPollingInProgress;
}

void THARTNetwork::DevicesPollingStop() {
  // Disabling the timer is reported as elapsed progress even when polling is not running.
  if (FPollingMaxTimeTimer.Enabled()) {
    FPollingMaxTimeTimer.SetEnabled(false);
    if (!FireMaxTimerProgress(FAktPollingGlobalMaxTimerValue, true)) return;
  }
  if (!FPollingInProgress) return;
  if (FPollingIsPaused) {
    StopPolling(false);  // nothing on the line: no next step would honour the request
    return;
  }
  // The request is honoured at the next step: PollNextStep, PollEndTurn, PollError or
  // PollingListRemoveReason stops polling.
  FPollingCancelRequest = true;
}

// why, when not empty, names the reason in the log. An empty why with a remaining time of zero is
// logged as the system max timer ending polling.
void THARTNetwork::StopPolling(bool discard, const std::string& why) {
  if (!FPollingInProgress) return;
  // The state first, the notifications after it: a listener may act on any of them.
  const int dev = FPollingDeviceIndex, cmd = FPollingCmdIndex;
  const bool timerRan = FPollingMaxTimeTimer.Enabled();
  FPollingMaxTimeTimer.SetEnabled(false);
  // The list is moved out first, so listeners see an empty list, while the former entries can
  // still be reported idle below.
  const std::vector<TPollingListItem> entries = std::move(FPollingList);
  FPollingList.clear();
  for (const TPollingListItem& entry : entries)
    if (THART_Generic* device = GetDevice(entry.fDev_index)) device->ClearBatchList();
  FPollingStateLink.Disconnect();
  if (FComEngine) {
    BindEngine(eb_Runner);
    FComEngine->SetMaxRetryCount(1);
  }
  FPollingInProgress = false;
  FPollingIsPaused = false;
  FPollingCancelRequest = false;
  FPollingPauseRequest = false;
  FPollingPositionMoved = false;
  // Every polling flag and position is reset before the first notification, so a listener can
  // start polling again.
  ActivityEnded();
  FLastPollingIndex = 0;
  FPollingDeviceIndex = 0;
  FPollingCmdIndex = 0;
  if (!why.empty())
    Log("SYS", "End polling: " + why);
  else if (FAktPollingGlobalMaxTimerValue == 0)
    Log("SYS", "End polling by MaxTime timer. (by System max. timer)");
  else
    Log("SYS", "End polling by User.");
  StopCancelWatchdog();

  const LifeWatch alive = FLife.Watch();
  if (discard) DiscardTransaction();
  // Notification order: the current item goes idle, then the timer end if the timer ran, then each
  // former entry idle with item -1, then the end event. The status returns to idle only if nothing
  // else has started and the status still shows polling or paused.
  if (!alive || !PollProgress(dev, cmd, kPollStateIdle)) return;
  if (timerRan && !FireMaxTimerProgress(FAktPollingGlobalMaxTimerValue, true)) return;
  for (const TPollingListItem& entry : entries)
    if (!PollProgress(entry.fDev_index, -1, kPollStateIdle)) return;
  if (!FirePollingEnd()) return;
  if (!AnyActivity() && (FSystemStatus == sys_stat_NetworkPolling || FSystemStatus == sys_stat_NetworkPollingIsPaused))
    SetSystemStatus(sys_stat_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Transactions

void THARTNetwork::PollSendItem() {
  // An item index past the batch end, or a missing device, ends the turn instead of sending.
  THART_Generic* device = GetDevice(FPollingDeviceIndex);
  if (!device || FPollingCmdIndex >= device->GetBatchCount()) {
    PollEndTurn();
    return;
  }
  // The query function fills the device's outgoing frame, which was cleared just before.
  const TQueryFnc query = device->GetBatchList()[static_cast<std::size_t>(FPollingCmdIndex)].QueryFnc;
  device->ClearOutgoingFrame();
  if (query) query();
  device->IncTxCount();
  FLastCmdDeviceIndex = FPollingDeviceIndex;
  const TDevice id = device->GetDeviceIDData();
  Log("STX", Format("Sending... Device: %0.2x.%0.2x.%0.6x - Cmd: %d ",
                    {id.DevFactID, id.DevTypeID, id.DevID, device->GetCmdTransmitted()}));
  // Recorded before the send: its listeners may answer, fail or move on before it returns.
  if (TPollingListItem* entry = CurrentPollEntry()) entry->SetCmdState(device->GetCmdTransmitted(), pcmd_Qwery);
  SendFrame(*device);
}

// Stores the state, then notifies the link records and then the network's own event. Returns false
// when a listener ended the network.
bool THARTNetwork::PollProgress(int devIndex, int cmdIndex, int state) {
  FLastPollingState = state;
  if (!RaiseLinks([&](THARTNetworkEventLinks& link) {
        if (link.OnPollingProgress) link.OnPollingProgress(*this, devIndex, cmdIndex, state);
      }))
    return false;
  return Raise(OnPollingDeviceProgress, devIndex, cmdIndex, state);
}

void THARTNetwork::PollReceived(const std::uint8_t* buffer, std::uint16_t count) {
  if (!FPollingInProgress) return;
  // Answers that arrive after the polled instrument left the list are not processed.
  if (FPollingPositionMoved) {
    // The answer of an instrument that left the list while it was asked: dropped; the next step
    // starts the new current instrument at item 0.
    PollNextStep();
    return;
  }
  const int dev = FPollingDeviceIndex;
  const int cmdIndex = FPollingCmdIndex;
  THART_Generic* device = GetDevice(dev);
  TPollingListItem* entry = CurrentPollEntry();
  // A missing device or entry leaves nothing to poll, so polling stops.
  if (!device || !entry) {
    StopPolling(false);  // nothing left to poll
    return;
  }
  device->IncRxCount();
  const TComError result = device->Process(buffer, count);
  LogProcessResult(*device, result);
  const std::string hartError = device->GetHARTErrorStr();
  const TStep step(*this);
  if (result == cerr_OK) {
    // Each good answer takes one from the error count. When the count reaches zero while error
    // mode is on, the instrument is reported as recovered, once.
    if (entry->fErr_db > 0) --entry->fErr_db;
    const bool recovered = entry->fErr_db == 0 && entry->fErr_ModOn;
    if (recovered) entry->fErr_ModOn = false;
    entry->SetCmdState(device->GetCmdReceived(), pcmd_Answered);
    if (recovered && (!FirePollingNoMoreError(dev) || !step.Ok())) return;
    if (!PollProgress(dev, cmdIndex, kPollStateAnswered) || !step.Ok()) return;
    // Looked up again after every call that may reach a listener.
    if (TDev_HartGeneric* slot = GetDevice_(dev); slot && slot->GetMeasWindow()) {
      slot->GetMeasWindow()->RefreshValues();
      if (!step.Ok()) return;
    }
    if (TDev_HartGeneric* slot = GetDevice_(dev)) slot->UpdateDevMeasWinErrorMode(hartError);
    // The device is fetched again, since the window refresh may have reached listeners.
    if (THART_Generic* changed = GetDevice(dev); changed && (!Raise(OnDeviceChanged, *changed, FSystemStatus) || !step.Ok()))
      return;
    PollNextStep();
    return;
  }
  entry->SetCmdState(device->GetCmdTransmitted(), pcmd_AnsweredButError);
  const std::string frameText = device->GetLastFrameErrorStr();
  const std::string text = "Error: \r\nHART: " + hartError + "\r\n" + " " + frameText;
  if (!PollProgress(dev, cmdIndex, kPollStateRefused) || !step.Ok()) return;
  if (TDev_HartGeneric* slot = GetDevice_(dev)) slot->UpdateDevMeasWinErrorMode(hartError);
  if (THART_Generic* refused = GetDevice(dev); refused && (!Raise(OnDeviceFrameError, *refused, FSystemStatus) || !step.Ok()))
    return;
  // The entry is found again by device, because listeners may have changed the list.
  const int pos = FindPollEntry(dev);
  // Only CRC and length frame errors go through the error count. Slave errors are not reported as
  // polling errors. All other errors are reported at once.
  if (pos >= 0 && result == cerr_FRAMEERROR && (frameText == "CRC" || frameText == "LENGTH")) {
    if (!PollCountError(FPollingList[static_cast<std::size_t>(pos)], text) || !step.Ok()) return;
  } else if (result != cerr_SLAVEERROR) {
    if (!FirePollingError(text, dev) || !step.Ok()) return;
  }
  PollNextStep();
}

bool THARTNetwork::PollCountError(TPollingListItem& entry, const std::string& text) {
  // With threshold 3, the count goes 0→1→2→3→4 silently; at the fifth error, 4 <= 3 fails and the
  // error is reported. A threshold of 0 reports every error at once.
  if (FPollingErrorNumThreshold != 0 && entry.fErr_db <= FPollingErrorNumThreshold) {
    ++entry.fErr_db;
    entry.fErr_ModOn = true;
    return true;
  }
  return FirePollingError(text, entry.fDev_index);
}

void THARTNetwork::PollError(const std::string& message) {
  // Handles an engine failure or a missing answer for the request in flight.
  if (!FPollingInProgress) return;
  if (FPollingPositionMoved) {
    PollNextStep();
    return;
  }
  const int dev = FPollingDeviceIndex, cmdIndex = FPollingCmdIndex;
  TPollingListItem* entry = CurrentPollEntry();
  THART_Generic* device = GetDevice(dev);
  if (entry && device) entry->SetCmdState(device->GetCmdTransmitted(), pcmd_NoAnswered);
  const TStep step(*this);
  // A missing answer skips the rest of this instrument's turn. Other engine errors move on to the
  // next item.
  const bool noAnswer = message == "No answer!";
  if (!PollProgress(dev, cmdIndex, noAnswer ? kPollStateNoAnswer : kPollStateEngineError) || !step.Ok()) return;
  if (!noAnswer && message == "No Port for send!") {
    // Without a port every further request fails at once: polling ends here.
    StopPolling(false);
    if (step.Alive()) FirePollingError(message, dev);
    return;
  }
  if (TDev_HartGeneric* slot = GetDevice_(dev)) slot->UpdateDevMeasWinErrorMode(message);
  if (!Raise(OnPollingDeviceUnanswered, message, dev) || !step.Ok()) return;
  const int pos = FindPollEntry(dev);
  if (pos >= 0 && (!PollCountError(FPollingList[static_cast<std::size_t>(pos)], message) || !step.Ok())) return;
  if (FPollingCancelRequest)
    StopPolling(false);
  else if (noAnswer && !FPollingPositionMoved)
    PollEndTurn();  // the rest of its turn is skipped
  else
    PollNextStep();
}

// A send failure ends polling first, then reports the error for the instrument that was being
// polled.
void THARTNetwork::PollSendError(const std::string& message) {
  if (!FPollingInProgress) return;
  const int dev = FPollingDeviceIndex, cmd = FPollingCmdIndex;
  const LifeWatch alive = FLife.Watch();
  StopPolling(false);
  if (alive && PollProgress(dev, cmd, kPollStateEngineError)) FirePollingError(message, dev);
}

// Checks are made in this order: cancel, then pause, then a moved position, then the next item of
// the current batch.
void THARTNetwork::PollNextStep() {
  if (FPollingCancelRequest) {
    StopPolling(false);
    return;
  }
  if (FPollingPauseRequest) {
    PollPause();
    return;
  }
  if (FPollingPositionMoved) {
    // The entry being polled left the list: its successor starts at item 0.
    FPollingPositionMoved = false;
    PollSendItem();
    return;
  }
  THART_Generic* device = GetDevice(FPollingDeviceIndex);
  ++FPollingCmdIndex;
  if (!device || FPollingCmdIndex >= device->GetBatchCount()) {
    PollEndTurn();
    return;
  }
  PollSendItem();
}

// Summarises the turn: if every item was answered it reports all OK. If only some were, the
// measurement block is marked invalid and a partial turn is reported. If none were, nothing is
// reported.
void THARTNetwork::PollEndTurn() {
  FPollingCmdIndex = 0;
  const int previous = FPollingDeviceIndex;
  const TStep step(*this);
  if (TPollingListItem* entry = CurrentPollEntry(); entry && !entry->CmdList().empty()) {
    if (entry->AllAnswered()) {
      if (!PollProgress(previous, FPollingCmdIndex, kPollStateTurnAllOk) || !step.Ok()) return;
    } else if (entry->AnyAnswered()) {
      if (THART_Generic* device = GetDevice(previous)) device->GetMeasBlock().SetValidState(false);
      if (!PollProgress(previous, FPollingCmdIndex, kPollStateTurnPartial) || !step.Ok()) return;
    }
  }
  if (FPollingCancelRequest) {
    // Asked to stop at the end of this turn (a listener counting turns): no request of the next.
    StopPolling(false);
    return;
  }
  if (FPollingPositionMoved) {
    // A listener took the instrument off the list: polling has already moved to its successor.
    FPollingPositionMoved = false;
  } else if (!NextLivePollEntry()) {
    StopPolling(false);
    return;
  }
  FPollingCmdIndex = 0;
  FPollingDeviceIndex = FPollingList[static_cast<std::size_t>(FLastPollingIndex)].fDev_index;
  THART_Generic* device = GetDevice(FPollingDeviceIndex);
  // An instrument with an empty batch ends polling rather than being skipped.
  if (!device || device->GetBatchCount() == 0) {
    StopPolling(false);
    return;
  }
  // The previous instrument goes idle only when the turn passes to another one. A single
  // instrument keeps its turn without that report.
  if (previous != FPollingDeviceIndex && (!PollProgress(previous, 0, kPollStateIdle) || !step.Ok())) return;
  if (FPollingPositionMoved) {
    PollNextStep();
    return;
  }
  PollSendItem();
}

// ---------------------------------------------------------------------------------------------
// Pause and resume

void THARTNetwork::DevicesPollingPause() {
  // Only sets a request. PollPause acts on it at the next step.
  if (!FPollingInProgress || FPollingIsPaused) return;
  FPollingPauseRequest = true;
}

void THARTNetwork::PollPause() {
  FPollingPauseRequest = false;
  const int dev = FPollingDeviceIndex, cmd = FPollingCmdIndex;
  FPaused_DevIndex = FPollingDeviceIndex;
  FPaused_PollingIndex = FLastPollingIndex;
  // The pause happens after the current item's answer, so the resume starts with the following
  // item. Paused after item 2, the resume sends item 3.
  FPaused_PollingCmdIndex = FPollingCmdIndex + 1;  // the request the resume sends
  FPollingIsPaused = true;
  const TStep step(*this);
  if (!PollProgress(dev, cmd, kPollStatePaused) || !step.Ok()) return;
  if (!SetSystemStatus(sys_stat_NetworkPollingIsPaused) || !step.Ok()) return;
  Raise(OnPollingPaused, static_cast<int>(FPaused_DevIndex), static_cast<int>(FPaused_PollingCmdIndex));
}

// Resumes at the saved position, or restarts at item 0 of the current instrument when the saved
// entry is gone.
void THARTNetwork::DevicesPollingResume() {
  if (!FPollingInProgress) return;
  if (!FPollingIsPaused) {
    // The pause has not taken effect yet: withdrawing it is all there is to do.
    FPollingPauseRequest = false;
    return;
  }
  // The saved position, unless its instrument left the list meanwhile.
  const int pos = FindPollEntry(FPaused_DevIndex);
  if (EntryIsLive(pos) && !FPollingPositionMoved) {
    FLastPollingIndex = pos;
    FPollingDeviceIndex = FPaused_DevIndex;
    FPollingCmdIndex = FPaused_PollingCmdIndex;
  } else {
    FPollingCmdIndex = 0;
  }
  FPollingPositionMoved = false;
  FPollingIsPaused = false;
  FPaused_DevIndex = FPaused_PollingIndex = FPaused_PollingCmdIndex = -1;
  const TStep step(*this);
  if (!SetSystemStatus(sys_stat_NetworkPolling) || !step.Ok()) return;
  // A listener may pause again while the resume is being reported. In that case nothing is sent.
  if (!Raise(OnPollingResumed, FPollingDeviceIndex, FPollingCmdIndex) || !step.Ok() || FPollingIsPaused) return;
  THART_Generic* device = GetDevice(FPollingDeviceIndex);
  // A saved item past the batch end finishes the turn here and moves to the next live entry.
  if (!device || FPollingCmdIndex >= device->GetBatchCount()) {
    if (!PollProgress(FPollingDeviceIndex, FPollingCmdIndex, kPollStateIdle) || !step.Ok() || FPollingIsPaused) return;
    FPollingCmdIndex = 0;
    if (FPollingPositionMoved) {
      FPollingPositionMoved = false;
    } else if (!NextLivePollEntry()) {
      StopPolling(false);
      return;
    }
    FPollingDeviceIndex = FPollingList[static_cast<std::size_t>(FLastPollingIndex)].fDev_index;
  }
  PollSendItem();
}

// ---------------------------------------------------------------------------------------------
// System max timer

bool THARTNetwork::StartPollingMaxTimer() {
  // A running timer keeps its remaining time, so restarts within one run do not extend it.
  if (FPollingMaxTimeTimer.Enabled()) return true;
  FAktPollingGlobalMaxTimerValue = FPollingGlobalMaxTimerValue == 0 ? kDefaultPollingMaxTime : FPollingGlobalMaxTimerValue;
  FPollingMaxTimeTimer.SetEnabled(true);
  return FireMaxTimerProgress(FAktPollingGlobalMaxTimerValue, false);
}

// Each tick takes one from the remaining count and reports it. When the count reaches zero, the
// expiry is handled in the same tick. Example: at 2, one tick reports 1; the next reports 0 and
// ends polling.
void THARTNetwork::PollingMaxTimerTick() {
  // With the timer mode off, a tick cancels polling. A paused run is stopped directly, since no
  // step would honour the request.
  if (!FPollingGlobalMaxTimerModeEnabled) {
    Log("SYS", "Polling Abort Event by Timer (Error: Unexpected Exception). Polling stop in progress...");
    FPollingMaxTimeTimer.SetEnabled(false);
    FPollingCancelRequest = true;
    if (FPollingIsPaused) StopPolling(false);
    return;
  }
  if (FAktPollingGlobalMaxTimerValue > 0) {
    --FAktPollingGlobalMaxTimerValue;
    if (!FireMaxTimerProgress(FAktPollingGlobalMaxTimerValue, false)) return;
    // Returns if time is left or a listener disabled the timer during the report.
    if (FAktPollingGlobalMaxTimerValue > 0 || !FPollingMaxTimeTimer.Enabled()) return;
  }
  FPollingMaxTimeTimer.SetEnabled(false);
  Log("SYS", "Polling Max Timer is elapsed (System max. timer). Polling stop in progress...");
  // This flag makes DevicesPollingOn_ATMeasWindowMode refuse any further start.
  FPollingGlobalMaxTimerMarLejartEgyszer = true;
  FPollingCancelRequest = FPollingInProgress;
  if (!FireMaxTimerProgress(0, true)) return;
  // A paused run has no next step to honour the cancel, so it is stopped here.
  if (FPollingInProgress && FPollingIsPaused) StopPolling(false);
}

// ---------------------------------------------------------------------------------------------
// Listener fan-out: the records first, then the network's own event; false when a listener
// destroyed the network.

bool THARTNetwork::FirePollingStart(int count) {
  // Each fan-out stops at the first listener that ends the network. The network's own event is
  // raised only when every link record ran.
  return RaiseLinks([&](THARTNetworkEventLinks& link) {
           if (link.OnPollingStart) link.OnPollingStart(*this, count);
         }) &&
         Raise(OnPollingDevicesStart, count);
}

bool THARTNetwork::FirePollingEnd() {
  return RaiseLinks([&](THARTNetworkEventLinks& link) {
           if (link.OnPollingEnd) link.OnPollingEnd(*this);
         }) &&
         Raise(OnPollingDeviceEnd);
}

bool THARTNetwork::FirePollingError(const std::string& text, int dev) {
  return RaiseLinks([&](THARTNetworkEventLinks& link) {
           if (link.OnPollingError) link.OnPollingError(*this, text, dev);
         }) &&
         Raise(OnPollingDeviceError, text, dev);
}

bool THARTNetwork::FirePollingNoMoreError(int dev) {
  return RaiseLinks([&](THARTNetworkEventLinks& link) {
           if (link.OnNoMorePollingError) link.OnNoMorePollingError(*this, dev);
         }) &&
         Raise(OnPollingDeviceNoMoreError, dev);
}

// left is the remaining count. elapsed marks the timer's end, whether it expired, was stopped or
// ended with polling.
bool THARTNetwork::FireMaxTimerProgress(std::uint32_t left, bool elapsed) {
  return RaiseLinks([&](THARTNetworkEventLinks& link) {
           if (link.OnPollingMaxTimerProgress) link.OnPollingMaxTimerProgress(*this, left, elapsed);
         }) &&
         Raise(OnPollingGlobalMaxTimerProgress, left, elapsed);
}
