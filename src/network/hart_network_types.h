#pragma once
// Types of the network object shared with its listeners: the activity that owns the line, the
// detection progress, the decisions a window returns for an error, and the listener record.
#include <cstdint>
#include <functional>
#include <string>

class THARTNetwork;

// The activity that owns the line (stored by position).
enum TSystemStatus : std::uint8_t {
  sys_stat_IDLE,
  sys_stat_IDLE_BUT_AutoRepeatTimerActive,
  sys_stat_DETECTING,
  sys_stat_GETDevINFO,
  sys_stat_GetDevSTATUS,
  sys_stat_BatchReading,
  sys_stat_NetworkPolling,
  sys_stat_NetworkPollingIsPaused,
  sys_stat_DevicePrograming,
  sys_stat_DeviceCalibrating,
  sys_stat_GETParams,
  sys_stat_SendParams,
  sys_stat_GETVMT,
  sys_stat_SendVMT,
  sys_stat_OneCMD,
  sys_stat_SendSettings,
  sys_stat_ReadSettings,
  sys_stat_ReadCalData,
  sys_stat_SendCalData,
  sys_stat_ReadingDeviceData,
  sys_stat_EnterAnyRemoteMode,
  sys_stat_ExitAnyRemoteMode,
  sys_stat_RecordingNormalMode,
  sys_stat_RecordingSilentMode,
};

// Progress of a detection at one address.
enum TFoundTypes : std::uint8_t {
  f_searching,
  f_found,
  f_notfound,
  f_notfound_searching_next,
  f_found_searching_next,
  f_found_but_not_supported,
};

// What a window decides about an answer or an error of a command run.
enum TRetryErrorMode : std::uint8_t {
  rt_errMode_OK,
  rt_errMode_immediately_end_process,
  rt_errMode_Retry,
  rt_errMode_Next,
  rt_errMode_End,
  rt_errMode_EndError,
  rt_errModeEndErrorAndShowErr,
  rt_errMode_EndErrorQuery,
  rt_errMode_RetryIfNotUptoLimitQwery,
  rt_errMode_RetryClearRetryNumber,
};

// The decision the network waits for (see THARTNetwork::DecideLater).
enum TDecisionKind : std::uint8_t {
  dk_None,
  dk_RunAnswer,     // OnDeviceChangedPrgCalWF / OnDeviceErrorPrgCalWF: what to do with an answer
  dk_RunError,      // OnOneDeviceCMDError: retry, next or end
  dk_RunCancel,     // OnOneDeviceCMDCancel: may the run be cancelled
  dk_DetectCancel,  // OnDetectCancelByUserEnabled: may the detection be cancelled
  dk_BatchError,    // OnDevicesBatchCMDError: retry, next or end
  dk_BatchCancel,   // OnDevicesBatchCMDCancel: may the batch be cancelled
};

// Polling progress states reported per instrument.
enum : int {
  kPollStateIdle = 0,          // not polled now
  kPollStateWaiting = 1,       // request written, waiting for the answer
  kPollStateReceiving = 2,     // answer bytes arriving
  kPollStateAnswered = 3,      // answer accepted
  kPollStateNoAnswer = 5,      // engine timed out / no answer after the repeats
  kPollStateRefused = 6,       // answer refused
  kPollStatePaused = 7,        // polling paused
  kPollStateEngineError = 8,   // another engine error, or a send error
  kPollStateTurnAllOk = 12,    // end of the turn: every command answered
  kPollStateTurnPartial = 13,  // end of the turn: only some commands answered
};

// Listener record of a network. Each notification goes to every registered record in
// registration order, then to the network's own event of the same kind.
struct THARTNetworkEventLinks {
  std::function<void(THARTNetwork& Sender, TSystemStatus SystemStatus)> OnSystemStatusChanged;
  std::function<void(THARTNetwork& Sender, int StartPollingDeviceNum)> OnPollingStart;
  std::function<void(THARTNetwork& Sender)> OnPollingEnd;
  std::function<void(THARTNetwork& Sender, int Progress_DevIndex, int Progress_DevCmdIndex, int PrState)>
      OnPollingProgress;
  std::function<void(THARTNetwork& Sender, const std::string& ErrorMsg, int dev_id)> OnPollingError;
  std::function<void(THARTNetwork& Sender, int dev_id)> OnNoMorePollingError;
  std::function<void(THARTNetwork& Sender, std::uint32_t RemainingTimerValueInSec, bool Elapsed)>
      OnPollingMaxTimerProgress;
};
