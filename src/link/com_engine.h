#pragma once
// One request/response exchange at a time on one serial line: the engine writes a request frame,
// and once it has left the line (the write may end in the background) waits for the first answer
// byte (WaitTimeout + repeats x 100 ms), collects the answer until
// the line is quiet (GapTime + repeats x 50 ms) and hands the bytes to its owner (what each
// repeat adds is settable: a wired line waits the same time on every try). It repeats the
// request when no answer comes, reports bytes that arrive on an idle line, logs every step, and
// turns the loss of the port into one terminal error. Of HART framing it knows where an answer
// ends (its byte count), used when the answer is to end at its last byte, and whether a complete
// answer belongs to the request (its address and command): one that does not is a failed exchange.
//
// An answer can come late. After an exchange that ended without an answer of its own (a time-out,
// an answer to another request, an answer longer than any frame) the next request, repeat or new,
// waits until the line has been quiet for the gap time; bytes that arrive meanwhile, or on an idle
// line, are dropped before it is written and logged once. A line that never goes quiet within
// the time of the longest frame fails the try; when the repeats are used up the owner hears
// kLineNotQuietMessage instead of "No answer!". With answers ended at their last byte, bytes
// that fell quiet for the gap without two preambles among them (the stray tail of the last
// answer, noise) are dropped and the wait for the answer goes on for what is left of it.
#include "core/event.h"
#include "core/event_loop.h"
#include "core/life_token.h"
#include "core/my_timer.h"
#include "core/secret_mask.h"
#include "link/comport_lnk330.h"
#include "link/log_sink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum TComState { cst_IDLE, cst_TX, cst_WAIT, cst_RX, cst_READY, cst_TIMEDOUT, cst_FAILED };

std::string ComStateText(TComState state);

// The owner's error when the repeats ended because the line never fell quiet or carried only
// answers longer than any HART frame.
extern const char* const kLineNotQuietMessage;
// The owner's error for a request after the port was lost: nothing is sent until it is opened again.
extern const char* const kLineLostMessage;

class TComEngine {
public:
  static constexpr int BufferSize = 1024;

  // The engine owns its port, which works on `device` or makes one per open with `factory`.
  TComEngine(EventLoop& loop, std::unique_ptr<SerialDevice> device);
  TComEngine(EventLoop& loop, SerialDeviceFactory factory);
  ~TComEngine();
  TComEngine(const TComEngine&) = delete;
  TComEngine& operator=(const TComEngine&) = delete;

  void Init();
  void Open();
  void Close();
  // Starts a transaction with the request frame; true when it was written. Bytes marked in
  // `mask` are shown masked in every dump of this frame and of its repeats.
  bool Send(const std::uint8_t* buffer, int count, const SecretMask& mask = SecretMask());
  // Writes the stored request again as a new transaction without using up repeats.
  bool ReSendLastFrame();
  int GetReSendLastFrameNum() const { return FReSendLastFrameNum; }
  void ClearReSendLastFrameNum() { FReSendLastFrameNum = 0; }
  // Abandons the transaction.
  void LastFrameDiscard();
  void GetInboundFrame(const std::uint8_t*& buffer, std::uint16_t& count) const {
    buffer = FRxBuffer;
    count = FRxCount;
  }

  bool Connected() const { return FComPort->Connected(); }
  const std::string& Port() const { return FComPort->Port(); }
  void SetPort(const std::string& name) { FComPort->SetPort(name); }
  TBaudRate BaudRate() const { return FComPort->BaudRate(); }
  void SetBaudRate(TBaudRate value) { FComPort->SetBaudRate(value); }
  TDataBits DataBits() const { return FComPort->DataBits(); }
  void SetDataBits(TDataBits value) { FComPort->SetDataBits(value); }
  TStopBits StopBits() const { return FComPort->StopBits(); }
  void SetStopBits(TStopBits value) { FComPort->SetStopBits(value); }
  const TParity& Parity() const { return FComPort->Parity(); }
  void SetParity(const TParity& value) { FComPort->SetParity(value); }
  int GapTime() const { return FGapTime; }
  void SetGapTime(int ms) { FGapTime = ms; }
  // On: an answer ends as soon as its bytes form one complete frame with a right check byte,
  // instead of when the line has been quiet for the gap time (which still ends an answer that
  // never completes). Off by default.
  bool EndAnswerAtLastByte() const { return FEndAnswerAtLastByte; }
  void SetEndAnswerAtLastByte(bool on) { FEndAnswerAtLastByte = on; }
  int WaitTimeout() const { return FWaitTimeout; }
  void SetWaitTimeout(int ms) { FWaitTimeout = ms; }
  // What every repeat adds to the first-byte wait and to the gap (100 and 50 ms by default).
  int RepeatWaitStepMs() const { return FRepeatWaitStepMs; }
  int RepeatGapStepMs() const { return FRepeatGapStepMs; }
  void SetRepeatSteps(int waitStepMs, int gapStepMs) {
    FRepeatWaitStepMs = waitStepMs < 0 ? 0 : waitStepMs;
    FRepeatGapStepMs = gapStepMs < 0 ? 0 : gapStepMs;
  }
  int MaxRetryCount() const { return FMaxRetryCount; }
  // Values of 10 and above are ignored.
  void SetMaxRetryCount(int value);
  int RetryCount() const { return FRetryCount; }
  TComState ComState() const { return FComState; }
  std::string ComStateText() const { return ::ComStateText(FComState); }
  bool InTransaction() const { return FInTransaction; }
  bool TerminatedErrorOn() const { return FTerminatedErrorOn; }
  // The system's words for the last loss of the port ("" when it gave none).
  const std::string& PortLossReason() const { return FPortLossReason; }
  TLogSink* LogForm() const { return FLogForm; }
  void SetLogForm(TLogSink* log) { FLogForm = log; }
  bool DTRChangeDisabled() const { return FComPort->DTRChangeDisabled(); }
  void SetDTRChangeDisabled(bool value);
  TLNK330ComPort& ComPort() { return *FComPort; }

  // The three transaction results belong to the one activity that owns the line (the network
  // binds them per activity); the events after them may have any number of listeners (Connect).
  // An answer is complete: the receive buffer and the number of bytes collected.
  std::function<void(TComEngine* sender, const std::uint8_t* buffer, std::uint16_t& count)> OnReceived;
  // "No answer!" after the last repeat, or "No Port for send!".
  std::function<void(TComEngine* sender, const std::string& message)> OnError;
  // A send was refused or wrote nothing.
  std::function<void(TComEngine* sender, const std::string& message)> OnErrorByDataSend;
  // The port opened, closed or failed to open.
  Event<void(TComEngine* sender, const std::string& message)> OnMessage;
  Event<void(TComEngine* sender, const std::string& stateText)> OnStateChanged;
  Event<void(TComEngine* sender, TComState state)> OnComStateChanged;
  // The port disappeared (fired once, ErrorCode -1).
  Event<void(TComEngine* sender, const std::string& error, int errorCode)> OnComEngineTerminatedError;
  Event<void(TComEngine* sender)> OnStartConnecting;
  Event<void(TComEngine* sender, bool connectedSuccesfull)> OnConnectingEnd;
  Event<void(TComEngine* sender)> OnDisconnected;

  // The system beep of a timer armed in a state that has no interval; silent by default.
  std::function<void()> OnBeep;

private:
  void Create();
  // Sets the state and tells the listeners; false when a listener destroyed the engine, or gave
  // up the transaction or started another one meanwhile: the caller's step is then over.
  bool SetComState(TComState state);
  // Every start, discard or loss of a transaction makes the steps of the one before stale.
  void NewTransaction();
  // A refused send: FAILED, the log line, IDLE, then OnErrorByDataSend.
  void Refuse(const std::string& logText, const std::string& message);
  void Log(const std::string& kind, const std::string& text);
  void ErrorByDataSend(const std::string& message);
  void NoPortForSend();
  // The start every transaction shares: idle bytes and the timer dropped, the receive buffer
  // emptied, state TX; false (after "No Port for send!") without a port.
  bool BeginTransaction();
  // A log line of `kind` with the (masked) dump of the stored request.
  void LogStoredFrame(const std::string& kind);
  // Writes the stored request and, once it has left, waits for the answer; false (after
  // reporting) when nothing was written or the waiting did not start. A frame that leaves in
  // the background ends in PortWriteDone.
  bool WriteStoredFrame(const char* zeroByteMessage);
  // The request has left the line (`written` of its bytes): the answer's wait starts.
  bool FrameSent(int written);
  // The "Failed to send" log line, FAILED and OnErrorByDataSend with `message`.
  void SendFailed(int written, const std::string& message);
  void PortWriteDone(bool ok, int written);
  // False when the waiting did not start (the port is gone, or a listener took over).
  bool EnterWaiting();
  // A new transaction for the stored request: begun, logged, written, waiting for the answer.
  bool TransmitStoredFrame();
  void ArmAnswerTimer();
  void StopAnswerTimer() { FTimer.SetEnabled(false); }
  void CancelShadow();
  void EndShadow();
  void ReportShadow();
  void ClearRxBuffer() { FRxCount = 0; }
  // Bytes no transaction waits for: kept and reported after the gap time, unless a send comes
  // first. False when they overflowed the buffer (reported at once; the rest was dropped).
  bool KeepUnsolicited(const std::uint8_t* bytes, int count);
  // The answer is complete with its first `length` bytes: delivered to the owner; any bytes
  // collected after them count as unsolicited.
  void DeliverAnswer(int length);
  void RepeatStep();
  // Writes the request that waited for a modem command to finish.
  void SendHeldFrame();

  // The request is written once the line has been quiet long enough (at once when nothing asks
  // for quiet); `kind` is the log class of its dump. False when the write failed.
  bool WriteWhenQuiet(const char* kind, const char* zeroByteMessage);
  // Logs the dump under `kind` and writes the stored request.
  bool SendStoredFrame(const char* kind, const char* zeroByteMessage);
  // Reads and drops whatever the port holds and whatever the idle line brought (counted for the
  // one log line before the next request); the line is quiet only from now.
  void DropLateBytes();
  void ReportDroppedBytes();
  // Ends the exchange without an answer of its own: the next write waits until the line has been
  // quiet for the gap since `quietSinceMs` (or a later byte), and the request is repeated (or the
  // owner told) as after a time-out.
  void ExchangeFailed(bool noise, std::int64_t quietSinceMs);
  // The answer collected so far is longer (in bytes or time) than any HART frame.
  bool AnswerTooLong() const;
  // Whether the complete answer of `length` bytes answers the stored request; one that does not
  // is logged and ends the exchange as failed.
  bool AnswerIsOwn(int length);
  int LongestFrameMs() const;
  void QuietTimerExpired();
  // The first-byte wait of this try (repeats included) and what is left of it now.
  int FirstByteWaitMs() const { return FWaitTimeout + FRetryCount * FRepeatWaitStepMs; }
  // Bytes that cannot begin an answer ended at the gap: dropped, and the wait goes on when
  // time is left of it; false when it is not (the bytes are the answer then).
  bool DropNoiseBeforeAnswer();

  void PortRxChar(int count);
  void AnswerTimerExpired();
  void ShadowTimerExpired();
  void PortException(const SerialError& error);
  void PortBeforeOpen();
  void PortAfterOpen();
  void PortBeforeClose();
  void PortAfterClose();

  EventLoop& FLoop;
  LifeToken FLife;
  std::uint64_t FTransactionSerial = 0;
  // The transaction whose request is leaving in the background (0: none), and the message for
  // the owner should that send fail.
  std::uint64_t FSendingTransaction = 0;
  std::string FSendFailureMessage;
  std::unique_ptr<TLNK330ComPort> FComPort;
  bool FTerminatedErrorOn = false;
  std::string FPortLossReason;
  TMyTimer FTimer;
  TComState FComState = cst_IDLE;
  std::uint8_t FRxBuffer[BufferSize] = {};
  std::uint8_t FTxbuffer[BufferSize] = {};
  std::uint16_t FRxCount = 0;
  std::uint16_t FTxCount = 0;
  SecretMask FTxMask;
  TMyTimer FShadowTime;
  // Waiting for a quiet line before the stored request is written.
  TMyTimer FQuietTimer;
  bool FAwaitingQuiet = false;
  const char* FQuietKind = "STX";
  const char* FQuietZeroByteMessage = "";
  bool FQuietRequired = false;          // the last exchange ended without its own answer
  std::int64_t FQuietSinceMs = 0;       // the line's last stray byte or the failed exchange's end
  std::int64_t FQuietWaitStartMs = 0;
  bool FNoiseFailure = false;           // a try of this transaction failed on a line never quiet
  int FDroppedBytes = 0;                // dropped since the last request was written
  std::int64_t FWaitStartMs = 0;        // the request left: the wait for its answer began
  std::int64_t FRxStartMs = 0;          // the first byte of the answer being collected
  std::int64_t FLastRxMs = 0;           // its last byte
  std::uint8_t FShadow_buffer[BufferSize] = {};
  std::uint16_t FShadowCount = 0;
  bool FInTransaction = false;
  bool FHeldForModemCommand = false;
  std::uint8_t FRetryCount = 0;
  std::uint8_t FMaxRetryCount = 5;
  int FGapTime = 500;
  int FWaitTimeout = 1000;
  int FRepeatWaitStepMs = 100;
  int FRepeatGapStepMs = 50;
  bool FEndAnswerAtLastByte = false;
  TLogSink* FLogForm = nullptr;
  int FReSendLastFrameNum = 0;
};
