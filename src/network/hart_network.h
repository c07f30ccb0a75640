#pragma once
// One HART line: the instruments found on it and every activity that runs on it through the
// line's one transaction engine — detection, the tag/message batch over all instruments,
// single-instrument command runs (with automatic repetition) and cyclic polling. One activity
// owns the line at a time (the system status says which); the engine's receive, error and
// send-error events are bound to the handlers of that activity, and every handler ignores
// engine events that arrive while its activity is not running.
//
// The class is split over files by concern: hart_network.cpp (slots, status, listeners, the
// cancel watchdog, log lines), hart_network_detect.cpp (detection and the tag/message batch),
// hart_network_run.cpp (command runs and automatic repetition), hart_network_polling.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_links.h"
#include "core/life_token.h"
#include "core/event_loop.h"
#include "core/my_timer.h"
#include "devices/dev_hart_generic.h"
#include "devices/dev_owner_network.h"
#include "hart/batch_run.h"
#include "hart/hart_generic.h"
#include "link/com_engine.h"
#include "link/log_class.h"
#include "network/hart_network_types.h"
#include "network/polling_list_item.h"

class THARTNetwork : public TDevOwnerNetwork {
public:
  // Makes the descriptor for a found identity; none when the instrument is not supported.
  using TSlotFactory = std::function<std::unique_ptr<TDev_HartGeneric>(THARTNetwork& owner, const TDevice& ident,
                                                                       int devIndex, int nodeID)>;

  static constexpr int kMaxPollingAddress = 63;
  static constexpr int kDefaultPollingMaxTime = 10800;

  THARTNetwork(EventLoop& loop, int myNID);
  ~THARTNetwork() override;
  THARTNetwork(const THARTNetwork&) = delete;
  THARTNetwork& operator=(const THARTNetwork&) = delete;

  // ---- line, slots ----
  TComEngine* ComEngine() const { return FComEngine; }
  void SetComEngine(TComEngine* engine);
  int MyID() const { return FMyID; }
  int DeviceCount() const { return static_cast<int>(FDevices.size()); }
  THART_Generic* GetDevice(int index) const;
  TDev_HartGeneric* GetDevice_(int index) const;
  // Frees every instrument; whatever works on them (polling, the tag batch, a run) ends first.
  void Devices_FreeAll();
  // The descriptor maker used by detection (the registry's selection by default).
  void SetSlotFactory(TSlotFactory factory) { FSlotFactory = std::move(factory); }
  static std::unique_ptr<TDev_HartGeneric> DefaultSlotFactory(THARTNetwork& owner, const TDevice& ident, int devIndex,
                                                              int nodeID);
  // The registry's selection, and the universal descriptor for any other instrument that answered
  // command 0: identification, range, damping, units, loop test and trims work with every maker.
  static std::unique_ptr<TDev_HartGeneric> AnyInstrumentSlotFactory(THARTNetwork& owner, const TDevice& ident,
                                                                    int devIndex, int nodeID);

  // ---- system status ----
  TSystemStatus GetSystemStatus() const { return FSystemStatus; }
  void RegisterLink(THARTNetworkEventLinks* link) { FEventLinks.Add(link); }
  void UnRegisterLink(THARTNetworkEventLinks* link) { FEventLinks.Remove(link); }
  // Cancels whatever runs, by its kind.
  void CancelInProgressProcess();
  // Polling only: stops it at once.
  void TerminatedInProgressProcess();
  bool DevicePollingAddressIsUsed(std::uint8_t KeresendoSAddress, int AktAdr) const;

  // ---- decisions ----
  // The events that ask for a decision pass it by reference (a retry/cancel mode, or a bool for
  // the may-I questions). A listener that answers at once sets it inside the event. A listener
  // that needs the user first (a dialog) calls DecideLater() inside the event instead: the network
  // then waits with the line idle (DecisionPending() says for which event) and goes on when
  // Decide / DecideCancel brings the answer. Both return false when no such decision is awaited.
  // A wait ends without an answer when its activity ends (a cancel, the watchdog, a lost port).
  bool DecideLater();
  bool Decide(TRetryErrorMode answer);
  bool DecideCancel(bool EnabledCancel);
  TDecisionKind DecisionPending() const { return FPendingDecision; }

  // ---- detection ----
  void Detect(int aMaxAddress);
  void SpecialDetect(int MaxRetryNum, bool OnlyFirstDetectOn, int end_cim, int start_cim);
  void DetectCancel();
  bool DetectingIsProgress() const { return FDetectInProgress; }
  // The polling address detection is asking (or asked last).
  int DetectingAddress() const { return detectindex; }
  // The instrument object that detection is asking right now; its identity is that of the
  // instrument just reported to OnDeviceSearchingProgress (found, not supported or duplicate).
  const THART_Generic* DetectionProbe() const { return HART_DeviceForDetection.get(); }
  bool DeviceIDPossibleZeroModeEnabled() const { return FDevIDPossibleZeroModeOn; }
  void SetDeviceIDPossibleZeroModeEnabled(bool on);
  void SetDevIDPossibleZeroModeATDevIndex(int devIndex, bool devid_possible_zero_en);
  bool GetDevIDPossibleZeroModeATDevIndex(int devIndex) const;
  bool FOnlyFirstDetect = true;
  // Tries at an address that does not answer in a plain detection (a network setting, by the
  // line's kind); a special detection brings its own.
  int FDetectTries = 2;
  std::int32_t FMaxReSendRetryNum = 5;
  std::uint32_t FTimeOutTimer_TimeOutValue = 5000;

  // ---- tag/message batch over all instruments ----
  void GetTagsMessage();
  void CancelMultiBatchProgress();
  int GetNextMultiBatchDevIndex(int last_dev_index) const;
  bool MultiBatchIsProgress() const { return FMultiBatchInProgress; }

  // ---- single-instrument command runs ----
  // Runs the batch list of instrument `index` with the status the window chose. False when the
  // run did not start (no such instrument, empty list, a control item stopped it, or another
  // activity owns the line). A start that arrives while the exit from remote mode of the last run
  // is still on the line waits for its answer and reports true.
  bool StartSingleBatchCommandList(int index, TSystemStatus sys_status);
  // Sends the request the window has just built in instrument `index`.
  void SendOneCmd(int index);
  void StartSingleBatchCommandListAutoTimerRepeatMode(int index, std::uint32_t AutoRepeatTimeInSec,
                                                      TSystemStatus sys_status);
  void StopAutoTimerRepeatMode();
  bool AutoRepeatTimerIsProgress() const { return FAutoRepeatTimerModeAktiv; }
  void CancelSingleBatch();
  // Cancel of a parameter read / write run: the flag stays set for the batches that look at it
  // until the next run starts, and the run itself is cancelled like any other.
  void GetParamsCancel();
  void SendParamsCancel();
  bool GetParamsCancelRequested() const { return FGetParamsCancel; }
  bool SendParamsCancelRequested() const { return FSendParamsCancel; }
  bool OneDeviceCmdInProgress() const { return FOneDeviceCmdInProgress; }
  bool ExitRemoteInProgress() const { return FExitRemoteInFlight; }

  // ---- cyclic polling ----
  bool DevicesPollingOn_ATMeasWindowMode();
  void DevicesPollingStop();
  // Pause and resume (used while all trend windows are closed).
  void DevicesPollingPause();
  void DevicesPollingResume();
  bool PollingStateIsProgress() const { return FPollingInProgress; }
  bool PollingStateIsPaused() const { return FPollingIsPaused; }
  int PollingProgressState() const { return FPollingInProgress ? FLastPollingState : -1; }
  bool PollingSystemMaxTimerActive() const { return FPollingMaxTimeTimer.Enabled(); }
  int MeasWindowNumbers() const;
  int TrendWindowNumbers() const;
  int VisibleTrendWindowNumbers() const;
  void ShowDeviceMeroAblak(int index, const TDevWindowPlace& myRect);
  void HideDeviceMeroAblak(int dev_index);
  void HideAllDeviceMeroAblak();
  void CloseAllDeviceTrendAblak();
  // Shows the instrument's trend window; the first time, the descriptor's trend notifications are
  // bound to the polling list (shown: the instrument is polled for it; hidden or closed: no
  // longer, and polling stops when no window is left to poll for), then the window is made.
  void ShowDeviceTrendAblak(int index);
  // Takes the trend reason away and hides the trend window, or frees it.
  void CloseDeviceTrendAblak(int index, bool freeIt);
  // Polling reasons of the windows (measured-value and trend windows).
  void PollingListAddReason(int devIndex, TPollingItemType type);
  void PollingListRemoveReason(int devIndex, TPollingItemType type);
  const std::vector<TPollingListItem>& PollingList() const { return FPollingList; }
  std::int32_t FPollingErrorNumThreshold = 3;
  std::int32_t FPollingErrorDevThreshold = 1;
  bool FPollingGlobalMaxTimerModeEnabled = true;
  std::uint32_t FPollingGlobalMaxTimerValue = kDefaultPollingMaxTime;
  std::uint32_t AktPollingGlobalMaxTimerValue() const { return FAktPollingGlobalMaxTimerValue; }
  // A max timer's time left as the network writes it ("%d:%0.2d:%0.2d": hours, minutes, seconds).
  static std::string RemainingTimeText(std::uint32_t seconds);
  bool PollingGlobalMaxTimerExpiredOnce() const { return FPollingGlobalMaxTimerMarLejartEgyszer; }

  // ---- TDevOwnerNetwork ----
  bool IsSystemIdle() const override { return FSystemStatus == sys_stat_IDLE; }
  void RegisterDevLink(TDevNetworkEventLink* link) override { FDevLinks.Add(link); }
  void UnRegisterDevLink(TDevNetworkEventLink* link) override { FDevLinks.Remove(link); }
  bool RunDeviceStatusBatch(int NodeID, int DevID) override;

  // ---- events: detection ----
  Event<void(THARTNetwork& Sender, int position, bool SpecialDetectModeOn)> OnDeviceSearchingStart;
  Event<void(THARTNetwork& Sender, int position, int all_number, TFoundTypes FoundedDevice)>
      OnDeviceSearchingProgress;
  Event<void(THARTNetwork& Sender, int count, bool& EnabledCancel)> OnDetectCancelByUserEnabled;
  Event<void(THARTNetwork& Sender, int Count)> OnEndOfDetect;
  Event<void(THARTNetwork& Sender, int count)> OnDetectCancelByUser;
  Event<void(THARTNetwork& Sender, int Count, const std::string& ErrorMsg, bool process_end)>
      OnErrorByDeviceDetect;
  Event<void(THARTNetwork& Sender, TSystemStatus SystemStatus)> OnSystemStatusChanged;

  // ---- events: tag/message batch ----
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, int dev_batch_count_num)> OnDevicesBatchCMDStart;
  Event<void(THARTNetwork& Sender, bool MULTI_CMD_QUERY_STATE_OR_ANSWER_STATE, int Dev_index_send_cmd,
                     int dev_batch_count_num, int akt_bacth_index, int aktindexsumnum, int SendedRecivedCMD,
                     const std::string& AktMultiCMD_StatusStr)>
      OnDevicesBatchCMDProgress;
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, int dev_batch_count_num, int akt_bacth_index,
                     bool& EnabledCancel)>
      OnDevicesBatchCMDCancel;
  Event<void(THARTNetwork& Sender, bool ProgressEnd_EndError)> OnDevicesBatchCMDEnd;
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, int dev_batch_count_num, int akt_bacth_index)>
      OnDevicesBatchCMDEndCancel;
  Event<void(THARTNetwork& Sender, const std::string& ErrorMsg, int ErrorDevIndex, int& RetryReSendMode)>
      OnDevicesBatchCMDError;
  Event<void(THARTNetwork& Sender, THART_Generic& Device, TSystemStatus SystemState)> OnDeviceChanged;
  Event<void(THARTNetwork& Sender, THART_Generic& Device, TSystemStatus SystemState)> OnDeviceFrameError;

  // ---- events: command runs ----
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, int dev_batch_count_num, TSystemStatus SystemStatus)>
      OnOneDeviceCMDStart;
  Event<void(THARTNetwork& Sender, bool Simple_CMD_QUERY_STATE_OR_ANSWER_STATE,
                     const std::string& AktSimpleCMD_StatusStr, int SendedRecivedCMD, int akt_bacth_index,
                     int dev_batch_count_num, int Dev_index_send_cmd)>
      OnOneDeviceCMDProgress;
  Event<void(THARTNetwork& Sender, int ChangedDeviceIndex, TRetryErrorMode& RetryReSendMode,
                     TSystemStatus SystemState)>
      OnDeviceChangedPrgCalWF;
  Event<void(THARTNetwork& Sender, int ChangedDeviceIndex, TRetryErrorMode& RetryReSendMode,
                     TSystemStatus SystemState)>
      OnDeviceErrorPrgCalWF;
  Event<void(THARTNetwork& Sender, const std::string& ErrorMsg, TRetryErrorMode& RetryReSendMode,
                     int ErrorDevIndex)>
      OnOneDeviceCMDError;
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, bool& EnabledCancel, int akt_bacth_index,
                     int dev_batch_count_num)>
      OnOneDeviceCMDCancel;
  Event<void(THARTNetwork& Sender, bool ProgressEnd_EndError)> OnOneDeviceCMDEnd;
  Event<void(THARTNetwork& Sender, int Dev_index_send_cmd, int akt_bacth_index, int dev_batch_count_num)>
      OnOndeDeviceCMDEndCancel;
  Event<void(THARTNetwork& Sender, std::uint32_t RemainingTimer, int TimerStateIndex)> OnRepeatTimerProgress;

  // ---- events: polling ----
  Event<void(THARTNetwork& Sender, int StartPollingDeviceNum)> OnPollingDevicesStart;
  Event<void(THARTNetwork& Sender, int Progress_DevIndex, int Progress_DevCmdIndex, int PrState)>
      OnPollingDeviceProgress;
  Event<void(THARTNetwork& Sender, const std::string& ErrorMsg, int dev_id)> OnPollingDeviceError;
  Event<void(THARTNetwork& Sender, int dev_id)> OnPollingDeviceNoMoreError;
  // Every exchange of a polled instrument that ended without its answer (no answer after the
  // repeats, or another engine error), counted or reported: what the user is shown follows each
  // one, while OnPollingDeviceError reports only the errors that persist.
  Event<void(THARTNetwork& Sender, const std::string& ErrorMsg, int dev_id)> OnPollingDeviceUnanswered;
  Event<void(THARTNetwork& Sender)> OnPollingDeviceEnd;
  Event<void(THARTNetwork& Sender, std::uint32_t RemainingTimerValueInSec, bool Elapsed)>
      OnPollingGlobalMaxTimerProgress;
  Event<void(THARTNetwork& Sender, int DevIndex, int DevCmdIndex)> OnPollingPaused;
  Event<void(THARTNetwork& Sender, int DevIndex, int DevCmdIndex)> OnPollingResumed;

  // The error an activity ends with when the port goes away under it.
  static constexpr const char* kPortLostText =
      "The communication port disappeared or no longer exists!\r\nCheck the Modem and / or the communication port!";
  // Texts of the log lines and messages that windows compare.
  static constexpr const char* kManualModeLockText =
      "Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!";

private:
  enum TEngineBinding { eb_Runner, eb_Detect, eb_MultiBatch, eb_Polling };

  // ---- decisions (hart_network.cpp) ----
  // Raises a decision event through `ask` (which hands the preset answer on by reference) and
  // goes on with `then` with the answer: at once, or when a listener that called DecideLater
  // gives it. Nothing goes on when the activity ended or the network was destroyed meanwhile.
  void AskDecision(TDecisionKind kind, int preset, const std::function<void(int& answer)>& ask,
                   std::function<void(int answer)> then);
  bool GiveDecision(bool cancelKind, int answer);
  // Every activity's end: a decision it waited for is no longer awaited.
  void ActivityEnded();

  // ---- common (hart_network.cpp) ----
  // What a step checks after every outgoing call (an event, a send): the network still exists
  // and the activity that made the call has not ended meanwhile.
  class TStep {
  public:
    explicit TStep(const THARTNetwork& net) : alive_(net.FLife.Watch()), serial_(net.FActivitySerial), net_(net) {}
    bool Alive() const { return static_cast<bool>(alive_); }
    bool Ok() const { return alive_ && net_.FActivitySerial == serial_; }

  private:
    LifeWatch alive_;
    std::uint64_t serial_;
    const THARTNetwork& net_;
  };
  // Raises a network event; false when a listener destroyed the network meanwhile.
  template <class Ev, class... A>
  bool Raise(Ev& event, A&&... args) {
    const LifeWatch alive = FLife.Watch();
    event(*this, std::forward<A>(args)...);
    return static_cast<bool>(alive);
  }
  // Calls every listener record; false when one of them destroyed the network.
  template <class F>
  bool RaiseLinks(F&& call) {
    const LifeWatch alive = FLife.Watch();
    FEventLinks.ForEachWhile([&](THARTNetworkEventLinks& link) {
      call(link);
      return static_cast<bool>(alive);
    });
    return static_cast<bool>(alive);
  }
  // False when a listener destroyed the network.
  bool SetSystemStatus(TSystemStatus status);
  void BindEngine(TEngineBinding binding);
  void Log(const std::string& kind, const std::string& text, LogClass_Type cls = LogClass_AutoByClassName);
  // The result line written after every Process.
  void LogProcessResult(THART_Generic& device, TComError result);
  // Hands the instrument's finished request to the engine; false when it was not written.
  bool SendFrame(THART_Generic& device);
  void DiscardTransaction();
  // The engine lost its port: whatever runs ends with its end event and kPortLostText.
  void PortLost();
  void StartCancelWatchdog();
  void StopCancelWatchdog() { FTimeOutTimer_CancelTime.SetEnabled(false); }
  void CancelWatchdogExpired();
  static bool IsRetryableFrameError(const THART_Generic& device, bool withComError);
  bool IsAddressable(int index) const;
  // Some activity owns the line (a listener may start the next one from an end event).
  bool AnyActivity() const {
    return FDetectInProgress || FMultiBatchInProgress || FOneDeviceCmdInProgress || FPollingInProgress;
  }

  // ---- detection (hart_network_detect.cpp) ----
  void StartDetect();
  // False when a listener destroyed the network.
  bool DetectProgress(int position, TFoundTypes state);
  void SendDetectRequest();
  void DetectReceived(const std::uint8_t* buffer, std::uint16_t count);
  void DetectError(const std::string& message);
  void DetectSendError(const std::string& message);
  // False when a listener destroyed the network.
  bool DetectAddFound();
  void DetectNext();
  void DetectCancelDecided(bool enabledCancel);
  void DetectStep();
  void DetectAbort(const std::string& message);
  void DetectFinish(bool cancelled);
  void DetectCleanup();

  void MultiBatchSend();
  void MultiBatchReceived(const std::uint8_t* buffer, std::uint16_t count);
  void MultiBatchError(const std::string& message);
  void MultiBatchSendError(const std::string& message);
  void MultiBatchNextStep(int sendedRecivedCmd, const std::string& statusText);
  void MultiBatchAskCancel(int sendedRecivedCmd, const std::string& statusText);
  void MultiBatchErrorDecided(int mode, const std::string& message);
  void MultiBatchFatal(const std::string& text, const std::string& logText);
  void MultiBatchEnd(bool withError);
  void MultiBatchEndCancel();
  void MultiBatchCleanup();

  // ---- command runs (hart_network_run.cpp) ----
  bool StartRun(int index, TSystemStatus sys_status);
  // Sends the request built in instrument `index`; false when the run cannot go on (it ended,
  // or a listener destroyed the network).
  bool RunSend(int index);
  void RunProgressSent();
  void RunReceived(const std::uint8_t* buffer, std::uint16_t count);
  void RunError(const std::string& message);
  void RunSendError(const std::string& message);
  void RunReSend();
  void RunContinue();
  void RunNextStep();
  void RunDecision(const std::string& text, TRetryErrorMode mode);
  void RunErrorDecided(TRetryErrorMode answer);
  void RunRefusedDecided(TRetryErrorMode mode, const std::string& errorText, bool maySkip);
  void RunAcceptedDecided(TRetryErrorMode mode, const std::string& errorText);
  // Raises OnDeviceChangedPrgCalWF or OnDeviceErrorPrgCalWF, then OnDeviceChanged or
  // OnDeviceFrameError, as one decision.
  void AskRunAnswer(bool accepted, int index, int& answer);
  void RunCancelDecided(bool enabledCancel);
  // An information-only OnOneDeviceCMDError; false when a listener destroyed the network.
  bool RunInform(const std::string& text, int index = -1);
  // Ends the run with error after an answer it cannot use: the information (before or after the
  // end) and OnDeviceFrameError.
  void RunEndRefused(const std::string& text, bool informFirst);
  void EndRun(bool withError);
  void EndRunCancelled();
  bool ExitRemoteNeeded(bool afterError) const;
  void SendExitRemote();
  void ExitRemoteDone();
  void StopAutoRepeat(bool keepBatchOf);
  void AutoRepeatTick();
  // False when a listener destroyed the network.
  bool ReportAutoRepeat(int state);

  // ---- polling (hart_network_polling.cpp) ----
  // Progress of an instrument to the records and the own event; false when a listener destroyed
  // the network (so are the other polling notifications below).
  bool PollProgress(int devIndex, int cmdIndex, int state);
  TPollingListItem* CurrentPollEntry();
  int FindPollEntry(int devIndex) const;
  bool EntryIsLive(int pos) const;
  // Moves FLastPollingIndex to the next live entry after it (the current one counts last);
  // deletes entries marked for removal. False when none is left.
  bool NextLivePollEntry();
  void PollSendItem();
  void PollReceived(const std::uint8_t* buffer, std::uint16_t count);
  void PollError(const std::string& message);
  void PollSendError(const std::string& message);
  bool PollCountError(TPollingListItem& entry, const std::string& text);
  void PollNextStep();
  void PollEndTurn();
  void PollPause();
  // `why` goes to the log ("" when the user or the timer ended it).
  void StopPolling(bool discard, const std::string& why = {});
  bool StartPollingMaxTimer();
  void PollingMaxTimerTick();
  bool DeviceHasMeasWindow(int index) const;
  bool DeviceHasVisibleTrendWindow(int index) const;
  void TrendWindowGone(int index);
  bool FirePollingStart(int count);
  bool FirePollingEnd();
  bool FirePollingError(const std::string& text, int dev);
  bool FirePollingNoMoreError(int dev);
  bool FireMaxTimerProgress(std::uint32_t left, bool elapsed);

  LifeToken FLife;
  TComEngine* FComEngine = nullptr;
  // decisions
  struct TAsking {
    TDecisionKind Kind;
    bool Later;
    bool Answered;
    int Answer;
  };
  TAsking* FAsking = nullptr;  // the decision event being raised now
  TDecisionKind FPendingDecision = dk_None;
  std::function<void(int)> FPendingThen;
  std::uint64_t FActivitySerial = 0;  // counts ended activities
  std::vector<std::unique_ptr<TDev_HartGeneric>> FDevices;
  std::int32_t FMyID;
  TSlotFactory FSlotFactory;
  EventLinkList<THARTNetworkEventLinks> FEventLinks;
  EventLinkList<TDevNetworkEventLink> FDevLinks;
  TSystemStatus FSystemStatus = sys_stat_IDLE;
  TMyTimer FTimeOutTimer_CancelTime;

  // detection
  std::unique_ptr<THART_Generic> HART_DeviceForDetection;
  bool FDevIDPossibleZeroModeOn = false;
  bool FSpecialDetectMetodOn = false;
  std::uint8_t FSpecialDetectKezdoCim = 0;
  std::uint8_t FSpecialDetectVegCim = kMaxPollingAddress;
  std::uint8_t FSpecialDetectMaxRetryNum = 1;
  bool FSpecialDetectOnlyFirstDetectOn = false;
  std::uint8_t FMaxDetectIndex = kMaxPollingAddress;
  int detectindex = 0;
  TFoundTypes FDetectStateProgress = f_searching;
  bool FDetectStopRequest = false;
  bool FDetectInProgress = false;

  // tag/message batch
  bool FMultiBatchInProgress = false;
  bool FMultiBatchCancelRequest = false;
  int FMultiBatchDevNum = 0;
  int FMultiBatchSumIndex = 0;

  // command runs
  int FLastCmdDeviceIndex = 0;
  int batchcmdindex = 0;
  std::int32_t FAktCmdBatchCommandNum = 0;
  std::int32_t FAktCmdBatchIndexNum = 0;
  bool FOneDeviceCmdInProgress = false;
  bool FOneDeviceCmdCancelRequest = false;
  bool FOneDivceCmdCancelProgress = false;
  bool FOneDeviceCmdCancelAsked = false;
  bool FSingleLastCMDNoAnswerError = false;
  bool FGetParamsCancel = false;
  bool FSendParamsCancel = false;
  std::optional<TBatchRun> FRun;
  // The exit from remote mode after a failed run: its own transaction, whose answer the runner
  // consumes; a run asked for meanwhile starts once it is done.
  bool FExitRemoteInFlight = false;
  int FExitRemoteDevIndex = -1;
  struct TPendingStart {
    int Index;
    TSystemStatus Status;
    bool FromAutoRepeat;
  };
  std::optional<TPendingStart> FPendingStart;
  TMyTimer FAutoRepeatTimer;
  bool FAutoRepeatTimerModeAktiv = false;
  std::int32_t FAutoRepeatTimerStateIndex = 0;
  std::uint32_t FAutoRepeatTimerTimeValue = 10;
  std::uint32_t FAktRepeatTimerTimeValue = 0;
  int FAutoRepeatTimerDevIndex = 0;
  TSystemStatus FAutoRepeatTimerDevSysStat = sys_stat_IDLE;

  // polling
  std::vector<TPollingListItem> FPollingList;
  bool FPollingInProgress = false;
  bool FPollingIsPaused = false;
  bool FPollingCancelRequest = false;
  bool FPollingPauseRequest = false;
  // The entry being polled was removed while its request was on the line: its answer is dropped
  // and the next request goes to item 0 of the new current entry.
  bool FPollingPositionMoved = false;
  std::int32_t FLastPollingIndex = 0;
  int FPollingDeviceIndex = 0;
  int FPollingCmdIndex = 0;
  std::int32_t FPaused_DevIndex = -1;
  std::int32_t FPaused_PollingIndex = -1;
  std::int32_t FPaused_PollingCmdIndex = -1;
  std::uint32_t FAktPollingGlobalMaxTimerValue = 0;
  bool FPollingGlobalMaxTimerMarLejartEgyszer = false;
  TMyTimer FPollingMaxTimeTimer;
  std::int32_t FLastPollingState = 0;
  EventConnection FPollingStateLink;  // the engine's state changes, while polling
  EventConnection FPortLostLink;      // the engine's terminal error
};
