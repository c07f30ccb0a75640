#include "link/com_engine.h"

#include "core/format.h"
#include "link/answer_frame_end.h"
#include "link/request_refusal.h"
#include "link/serial_port_settings.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsPortLostMessage(const std::string& message) {
  return message == "PurgeComm function failed" || message == "WriteFile function failed" ||
         message == "ReadFile function failed";
}

// The log's line for a lost port: which port, what failed, and the system's own words.
std::string PortLossText(const std::string& port, const SerialError& error) {
  const std::string what = error.Message == "ReadFile function failed"    ? "reading failed"
                           : error.Message == "WriteFile function failed" ? "writing failed"
                           : error.Message == "PurgeComm function failed" ? "emptying its buffers failed"
                                                                          : error.Message;
  std::string text = "ComEngineError: the port " + port + " was lost (" + what + ")";
  if (!error.SystemMessage.empty()) text += ": " + error.SystemMessage;
  if (error.SystemCode != 0) text += Format(" (errno %d)", {error.SystemCode});
  return text;
}

}  // namespace

const char* const kLineNotQuietMessage = "The line does not go quiet (noise, another master, or a wrong bit rate?)";
const char* const kLineLostMessage =
    "The line is lost: its port was closed or disappeared!\r\nCheck the modem and its cable, then press \"Connect\" in "
    "the device list (or choose the port again in Node Settings).";

std::string ComStateText(TComState state) {
  switch (state) {
    case cst_IDLE: return "IDLE";
    case cst_TX: return "TX";
    case cst_WAIT: return "WAIT";
    case cst_RX: return "RX";
    case cst_READY: return "READY";
    case cst_TIMEDOUT: return "TIMEDOUT";
    case cst_FAILED: return "FAILED";
  }
  return "";
}

TComEngine::TComEngine(EventLoop& loop, std::unique_ptr<SerialDevice> device)
    : FLoop(loop),
      FComPort(std::make_unique<TLNK330ComPort>(loop, std::move(device))),
      FTimer(loop),
      FShadowTime(loop),
      FQuietTimer(loop) {
  Create();
}

TComEngine::TComEngine(EventLoop& loop, SerialDeviceFactory factory)
    : FLoop(loop),
      FComPort(std::make_unique<TLNK330ComPort>(loop, std::move(factory))),
      FTimer(loop),
      FShadowTime(loop),
      FQuietTimer(loop) {
  Create();
}

void TComEngine::Create() {
  FTimer.OnTimer = [this] { AnswerTimerExpired(); };
  FComPort->OnModemLineReleased = [this] { SendHeldFrame(); };
  FShadowTime.OnTimer = [this] { ShadowTimerExpired(); };
  FQuietTimer.OnTimer = [this] { QuietTimerExpired(); };
  Init();

  // The HART line: 1200 bit/s, 8 data bits, odd parity, 1 stop bit; DTR driven by the program and
  // RTS keyed by the driver while it transmits (that keys the half-duplex modem). One bracket,
  // so the settings reach the port in one step.
  TSLComportSettings& user = FComPort->UserComPortSettings();
  user.BeginUpdate();
  user.SetBaudRate(br1200);
  user.SetDataBits(dbEight);
  user.SetStopBits(sbOneStopBit);
  user.SetParityBits(prOdd);
  user.SetEvents(ComEventBit(evRxChar) | ComEventBit(evTxEmpty));
  TFlowControlSettings flow;
  flow.OutCTSFlow = false;
  flow.OutDSRFlow = false;
  flow.XonXoffIn = false;
  flow.XonXoffOut = false;
  flow.DTRControl = dtrDisable;
  flow.RTSControl = rtsToggle;
  user.SetFlowControlSettings(flow);
  user.EndUpdate();

  FComPort->OnRxChar = [this](int count) { PortRxChar(count); };
  FComPort->OnBeforeOpen = [this] { PortBeforeOpen(); };
  FComPort->OnAfterOpen = [this] { PortAfterOpen(); };
  FComPort->OnBeforeClose = [this] { PortBeforeClose(); };
  FComPort->OnAfterClose = [this] { PortAfterClose(); };
  FComPort->OnException = [this](const SerialError& error) { PortException(error); };
  FComPort->OnWriteDone = [this](bool ok, int written) { PortWriteDone(ok, written); };
  if (FComPort->DTRChangeDisabled()) FComPort->SetDTR(false);
  // Hook point: once the modem command channel exists, it sends configuration changes to the
  // modem immediately on this port.
}

TComEngine::~TComEngine() {
  OnError = nullptr;
  FTimer.OnTimer = nullptr;
  FTimer.SetEnabled(false);
  FShadowTime.SetEnabled(false);
  FQuietTimer.SetEnabled(false);
  // Unbind before closing: the log and the listeners may be gone already.
  FComPort->OnRxChar = nullptr;
  FComPort->OnModemLineReleased = nullptr;
  FComPort->OnBeforeOpen = nullptr;
  FComPort->OnAfterOpen = nullptr;
  FComPort->OnBeforeClose = nullptr;
  FComPort->OnAfterClose = nullptr;
  FComPort->OnException = nullptr;
  FComPort->OnWriteDone = nullptr;
  FComPort->Close();
}

void TComEngine::Init() {
  FTimer.SetEnabled(false);
  FShadowTime.SetEnabled(false);
  FQuietTimer.SetEnabled(false);
  FAwaitingQuiet = false;
  FQuietRequired = false;
  FDroppedBytes = 0;
  OnError = nullptr;
  FInTransaction = false;
  FMaxRetryCount = 5;
  FRetryCount = 0;
  FGapTime = 500;
  FWaitTimeout = 1000;
  FRepeatWaitStepMs = 100;
  FRepeatGapStepMs = 50;
  FComState = cst_IDLE;
  std::memset(FRxBuffer, 0, sizeof FRxBuffer);
  std::memset(FTxbuffer, 0, sizeof FTxbuffer);
  std::memset(FShadow_buffer, 0, sizeof FShadow_buffer);
  FRxCount = FTxCount = FShadowCount = 0;
  FTxMask.Clear();
}

void TComEngine::SetMaxRetryCount(int value) {
  if (value < 0 || value >= 10) return;
  FMaxRetryCount = static_cast<std::uint8_t>(value);
}

void TComEngine::SetDTRChangeDisabled(bool value) { FComPort->SetDTRChangeDisabled(value); }

bool TComEngine::SetComState(TComState state) {
  FComState = state;
  // A timed-out request is repeated at once, so the line stays the transaction's until it ends.
  FComPort->SetHartLineBusy(state == cst_TX || state == cst_WAIT || state == cst_RX || state == cst_TIMEDOUT);
  const LifeWatch alive = FLife.Watch();
  const std::uint64_t transaction = FTransactionSerial;
  OnComStateChanged(this, state);
  if (!alive) return false;
  OnStateChanged(this, ::ComStateText(state));
  return alive && transaction == FTransactionSerial;
}

void TComEngine::NewTransaction() {
  ++FTransactionSerial;
  FQuietTimer.SetEnabled(false);
  FAwaitingQuiet = false;
}

void TComEngine::Log(const std::string& kind, const std::string& text) {
  if (FLogForm) FLogForm->Add_Log(kind, text, LogClass_AutoByClassName);
}

void TComEngine::ErrorByDataSend(const std::string& message) {
  if (OnErrorByDataSend) OnErrorByDataSend(this, message);
}

void TComEngine::NoPortForSend() {
  FInTransaction = false;
  if (!SetComState(cst_FAILED)) return;
  Log("ERR", "No Port for send!");
  if (!SetComState(cst_IDLE)) return;
  if (OnError) OnError(this, "No Port for send!");
}

void TComEngine::Refuse(const std::string& logText, const std::string& message) {
  if (!SetComState(cst_FAILED)) return;
  Log("ERR", logText);
  if (!SetComState(cst_IDLE)) return;
  ErrorByDataSend(message);
}

void TComEngine::Open() {
  NewTransaction();
  FTerminatedErrorOn = false;
  FHeldForModemCommand = false;  // a request held for the old port is not the new one's
  StopAnswerTimer();
  FQuietRequired = false;
  FDroppedBytes = 0;
  FRetryCount = 0;
  FInTransaction = false;
  FRxCount = 0;
  FTxCount = 0;
  FTxMask.Clear();
  const LifeWatch alive = FLife.Watch();
  SetComState(cst_IDLE);
  if (!alive) return;
  if (!Connected()) {
    OnStartConnecting(this);
    if (!alive) return;
    FComPort->Open();
    if (!alive) return;
    OnConnectingEnd(this, Connected());
    if (!alive) return;
  }
  if (!Connected()) {
    const std::string text = "Failed to open comport! (" + Port() + ")";
    Log("ERR", text);
    if (!FComPort->LastOpenError().empty()) Log("ERR", FComPort->LastOpenError());
    if (OnMessage) OnMessage(this, text);
  }
}

void TComEngine::Close() {
  FHeldForModemCommand = false;
  NewTransaction();
  StopAnswerTimer();
  CancelShadow();
  FInTransaction = false;
  const LifeWatch alive = FLife.Watch();
  SetComState(cst_IDLE);
  if (!alive || !Connected()) return;
  FComPort->ClearBuffer(true, true);
  FComPort->Close();
  if (!alive) return;
  OnDisconnected(this);
}

bool TComEngine::Send(const std::uint8_t* buffer, int count, const SecretMask& mask) {
  // A request that waits for a quiet line has not been written: a new one takes its place.
  const bool sending = FComState == cst_TX && !FAwaitingQuiet;
  if (count <= 0 || !buffer || sending || FTerminatedErrorOn) {
    if (sending) {
      Log("ERR", "Error: TX state active!");
      ErrorByDataSend("Error: TX state active!");
    } else if (FTerminatedErrorOn) {
      Refuse("Error: the port was lost; nothing is sent until it is opened again.", kLineLostMessage);
    } else {
      Refuse("Error: The buffer Count=0! ", "0 bytes send is impossible!");
    }
    return false;
  }
  if (count > BufferSize) {
    // The request buffer holds 1024 bytes; a longer frame is refused rather than cut short.
    Refuse(Format("Error: The buffer Count=%d is too large! ", {count}), "Frame too long to send!");
    return false;
  }

  FReSendLastFrameNum = 0;
  std::memcpy(FTxbuffer, buffer, static_cast<size_t>(count));
  FTxCount = static_cast<std::uint16_t>(count);
  FTxMask = mask;
  if (FComPort->CommandModeActive()) {
    // A modem command holds the line: the request goes out when the command is done.
    FHeldForModemCommand = true;
    return true;
  }
  return TransmitStoredFrame();
}

bool TComEngine::TransmitStoredFrame() {
  if (!BeginTransaction()) return false;
  return WriteWhenQuiet("STX", "Error: 0 byte send (@send)!");
}

bool TComEngine::BeginTransaction() {
  NewTransaction();
  StopAnswerTimer();
  ClearRxBuffer();
  if (!Connected()) {
    CancelShadow();
    NoPortForSend();
    return false;
  }
  FNoiseFailure = false;
  FRetryCount = 0;
  FInTransaction = true;
  return SetComState(cst_TX);
}

void TComEngine::LogStoredFrame(const std::string& kind) {
  Log(kind, FLogForm ? FLogForm->TXDumpLog(FTxbuffer, FTxCount, FTxMask) : std::string());
}

bool TComEngine::WriteStoredFrame(const char* zeroByteMessage) {
  const int written = FComPort->Write(FTxbuffer, FTxCount);
  if (written <= 0) {
    SendFailed(0, zeroByteMessage);
    return false;
  }
  if (FComPort->Sending()) {
    // The frame leaves in the background; the transaction stays in TX until it has left.
    FSendingTransaction = FTransactionSerial;
    FSendFailureMessage = zeroByteMessage;
    return true;
  }
  return FrameSent(written);
}

void TComEngine::SendFailed(int written, const std::string& message) {
  Log("ERR", "Failed to send bytes of data! Send byte: " + Format("%d/%d", {written, static_cast<int>(FTxCount)}));
  if (SetComState(cst_FAILED)) ErrorByDataSend(message);
}

bool TComEngine::FrameSent(int written) {
  if (written != FTxCount)
    Log("WARNING", "The number of bytes be sent does not match the number of bytes sent! " +
                       Format("(%d/%d)", {written, static_cast<int>(FTxCount)}));
  return EnterWaiting();
}

void TComEngine::PortWriteDone(bool ok, int written) {
  // Only the send of the transaction that still runs counts; a discarded, closed or lost one
  // has moved on.
  if (FSendingTransaction == 0 || FSendingTransaction != FTransactionSerial || FComState != cst_TX) return;
  FSendingTransaction = 0;
  if (!ok) {
    SendFailed(written, FSendFailureMessage);
    return;
  }
  if (!FrameSent(written)) return;
  // Bytes that came while the frame was leaving were announced in TX, where they wait; they
  // are the start of the answer now.
  if (const int waiting = FComPort->BytesWaiting(); waiting > 0) PortRxChar(waiting);
}

bool TComEngine::EnterWaiting() {
  StopAnswerTimer();
  FWaitStartMs = FLoop.NowMs();
  if (!SetComState(cst_WAIT)) return false;
  if (FTerminatedErrorOn) {
    SetComState(cst_FAILED);
    return false;
  }
  ArmAnswerTimer();
  return true;
}

bool TComEngine::ReSendLastFrame() {
  if ((FComState == cst_TX && !FAwaitingQuiet) || FTerminatedErrorOn) {
    if (SetComState(cst_FAILED)) ErrorByDataSend("Error: TX state active!");
    return false;
  }
  if (FComPort->CommandModeActive()) {
    FHeldForModemCommand = true;
    return true;
  }
  if (!BeginTransaction()) return false;
  ++FReSendLastFrameNum;
  Log("RETRY", Format("Resend Last frame (Retry num: %d):", {FReSendLastFrameNum}));
  return WriteWhenQuiet("STX", "Error: 0 byte send (@send)!");
}

bool TComEngine::WriteWhenQuiet(const char* kind, const char* zeroByteMessage) {
  DropLateBytes();
  const std::int64_t now = FLoop.NowMs();
  if (FQuietRequired && now - FQuietSinceMs < FGapTime) {
    FAwaitingQuiet = true;
    FQuietKind = kind;
    FQuietZeroByteMessage = zeroByteMessage;
    FQuietWaitStartMs = now;
    FQuietTimer.SetEnabled(false);
    FQuietTimer.SetInterval(static_cast<int>(std::max<std::int64_t>(1, FQuietSinceMs + FGapTime - now)));
    FQuietTimer.SetEnabled(true);
    return true;
  }
  return SendStoredFrame(kind, zeroByteMessage);
}

bool TComEngine::SendStoredFrame(const char* kind, const char* zeroByteMessage) {
  FAwaitingQuiet = false;
  FQuietRequired = false;
  ReportDroppedBytes();
  LogStoredFrame(kind);
  return WriteStoredFrame(zeroByteMessage);
}

void TComEngine::DropLateBytes() {
  FShadowTime.SetEnabled(false);
  FDroppedBytes += FShadowCount;
  FShadowCount = 0;
  if (!Connected()) return;
  int fromPort = 0;
  std::uint8_t bytes[BufferSize];
  for (int waiting = FComPort->BytesWaiting(); waiting > 0; waiting = FComPort->BytesWaiting()) {
    const int read = FComPort->Read(bytes, std::min(waiting, BufferSize));
    if (read <= 0) break;
    fromPort += read;
  }
  if (fromPort == 0) return;
  FDroppedBytes += fromPort;
  FQuietRequired = true;
  FQuietSinceMs = FLoop.NowMs();
}

void TComEngine::ReportDroppedBytes() {
  if (FDroppedBytes == 0) return;
  Log("WARNING", Format("Dropped %d bytes of a late answer.", {FDroppedBytes}));
  FDroppedBytes = 0;
}

void TComEngine::QuietTimerExpired() {
  FQuietTimer.SetEnabled(false);
  if (!FAwaitingQuiet) return;
  DropLateBytes();
  const std::int64_t now = FLoop.NowMs();
  if (now - FQuietSinceMs >= FGapTime) {
    SendStoredFrame(FQuietKind, FQuietZeroByteMessage);
    return;
  }
  const std::int64_t cap = FQuietWaitStartMs + LongestFrameMs() + FGapTime;
  if (now >= cap) {
    // Bytes kept coming for longer than the longest frame: this try is lost to the noise.
    FAwaitingQuiet = false;
    FNoiseFailure = true;
    ReportDroppedBytes();
    Log("FERR", Format("The line did not go quiet for %d ms before the request.", {FGapTime}));
    if (SetComState(cst_TIMEDOUT)) RepeatStep();
    return;
  }
  FQuietTimer.SetInterval(static_cast<int>(std::max<std::int64_t>(1, std::min(FQuietSinceMs + FGapTime, cap) - now)));
  FQuietTimer.SetEnabled(true);
}

int TComEngine::LongestFrameMs() const {
  const int baud = BaudRateValue(FComPort->BaudRate());
  return kLongestHartAnswer * 11 * 1000 / (baud > 0 ? baud : 1200);
}

bool TComEngine::AnswerTooLong() const {
  return FRxCount > kLongestHartAnswer || FLoop.NowMs() - FRxStartMs > LongestFrameMs() + FGapTime;
}

void TComEngine::ExchangeFailed(bool noise, std::int64_t quietSinceMs) {
  StopAnswerTimer();
  ClearRxBuffer();
  DropLateBytes();
  FQuietRequired = true;
  FQuietSinceMs = std::max(FQuietSinceMs, quietSinceMs);
  FNoiseFailure = FNoiseFailure || noise;
  if (SetComState(cst_TIMEDOUT)) RepeatStep();
}

bool TComEngine::AnswerIsOwn(int length) {
  std::string why;
  if (AnswerBelongsToRequest(FTxbuffer, FTxCount, FRxBuffer, length, why)) return true;
  Log("FERR", "Dropped an answer that belongs to another request (" + why + "): " +
                  (FLogForm ? FLogForm->RXDumpLog(FRxBuffer, FRxCount, FTxMask) : std::string()));
  ExchangeFailed(false, FLastRxMs);
  return false;
}

void TComEngine::SendHeldFrame() {
  if (!FHeldForModemCommand) return;
  FHeldForModemCommand = false;
  TransmitStoredFrame();
}

void TComEngine::LastFrameDiscard() {
  FHeldForModemCommand = false;
  if (FInTransaction) {
    // Its answer may still come: the next request waits for a quiet line.
    FQuietRequired = true;
    FQuietSinceMs = FLoop.NowMs();
  }
  NewTransaction();
  StopAnswerTimer();
  FInTransaction = false;
  const LifeWatch alive = FLife.Watch();
  SetComState(cst_IDLE);
  if (alive && Connected()) FComPort->ClearBuffer(true, true);
}

void TComEngine::ArmAnswerTimer() {
  EndShadow();
  int interval = 0;
  if (FComState == cst_WAIT)
    interval = FirstByteWaitMs();
  else if (FComState == cst_RX)
    interval = FGapTime + FRetryCount * FRepeatGapStepMs;
  else {
    if (OnBeep) OnBeep();
    return;
  }
  FTimer.SetEnabled(false);
  FTimer.SetInterval(std::max(1, interval));  // a zero interval would never end the wait
  FTimer.SetEnabled(true);
}

void TComEngine::CancelShadow() {
  FShadowTime.SetEnabled(false);
  FShadowCount = 0;
}

void TComEngine::EndShadow() {
  FShadowTime.SetEnabled(false);
  ReportShadow();
}

void TComEngine::ReportShadow() {
  if (FShadowCount == 0) return;
  Log("WARNING", "Undefined Receive activity! Received " +
                     (FLogForm ? FLogForm->RXDumpLog(FShadow_buffer, FShadowCount) : std::string()));
  FShadowCount = 0;
}

void TComEngine::PortRxChar(int count) {
  if (count <= 0) return;
  if (FAwaitingQuiet) {
    DropLateBytes();  // a late answer or noise: the request waits until the line is quiet
    return;
  }
  if (FComState != cst_RX) StopAnswerTimer();
  if (FComState == cst_WAIT) {
    if (!SetComState(cst_RX)) return;  // a listener gave the transaction up or started another
    FRxStartMs = FLoop.NowMs();
    ArmAnswerTimer();
  }
  if (FComState == cst_RX) {
    // Read no more than the buffer holds, whatever the notification claims.
    FRxCount = static_cast<std::uint16_t>(FRxCount + FComPort->Read(FRxBuffer + FRxCount, std::min(count, BufferSize - FRxCount)));
    FLastRxMs = FLoop.NowMs();
    if (AnswerTooLong()) {
      // Noise, a burst or a wrong bit rate: no HART answer is this long. The try has failed,
      // and the next one waits until the line is quiet.
      Log("FERR", Format("The answer grew longer than any HART frame (%d bytes in %d ms): dropped.",
                         {FRxCount + FComPort->BytesWaiting(), static_cast<int>(FLoop.NowMs() - FRxStartMs)}));
      ExchangeFailed(true, FLoop.NowMs());
      return;
    }
    ArmAnswerTimer();
    if (FEndAnswerAtLastByte) {
      // The answer says its own length: with its check byte in, it ends now. An answer that
      // never completes (a lost byte, a damaged byte count or check byte) ends at the gap.
      if (const int length = CompleteAnswerLength(FRxBuffer, FRxCount)) {
        StopAnswerTimer();
        if (AnswerIsOwn(length)) DeliverAnswer(length);
      }
    }
  } else if (FComState == cst_IDLE) {
    std::uint8_t bytes[BufferSize];
    bool dropRest = false;  // after an overflow the rest of this notification is dropped
    for (int left = count; left > 0;) {
      const int read = FComPort->Read(bytes, std::min<int>(left, BufferSize));
      if (read <= 0) break;
      if (!dropRest) dropRest = !KeepUnsolicited(bytes, read);
      left -= read;
    }
  }
  // In any other state the bytes stay in the driver queue.
}

bool TComEngine::KeepUnsolicited(const std::uint8_t* bytes, int count) {
  FQuietRequired = true;
  FQuietSinceMs = FLoop.NowMs();
  const int take = std::min(count, BufferSize - FShadowCount);
  std::memcpy(FShadow_buffer + FShadowCount, bytes, static_cast<size_t>(take));
  FShadowCount = static_cast<std::uint16_t>(FShadowCount + take);
  if (take < count) {
    // More than the buffer holds: report what it holds at once and drop the rest.
    FShadowTime.SetEnabled(false);
    ReportShadow();
    return false;
  }
  if (!FShadowTime.Enabled()) {
    FShadowTime.SetInterval(std::max(1, FGapTime));
    FShadowTime.SetEnabled(true);
  }
  return true;
}

void TComEngine::DeliverAnswer(int length) {
  const int after = FRxCount - length;
  FRxCount = static_cast<std::uint16_t>(length);
  if (!SetComState(cst_READY)) return;
  Log("ACK", FLogForm ? FLogForm->RXDumpLog(FRxBuffer, FRxCount, FTxMask) : std::string());
  FInTransaction = false;
  if (!SetComState(cst_IDLE)) return;
  // Bytes that came after the answer's check byte arrived on a line that is idle again.
  if (after > 0) KeepUnsolicited(FRxBuffer + length, after);
  std::uint16_t count = FRxCount;
  if (OnReceived) OnReceived(this, FRxBuffer, count);
}

void TComEngine::AnswerTimerExpired() {
  StopAnswerTimer();
  switch (FComState) {
    case cst_RX: {
      const int length = CompleteAnswerLength(FRxBuffer, FRxCount);
      if (length == 0 && DropNoiseBeforeAnswer()) break;
      if (length == 0 || AnswerIsOwn(length)) DeliverAnswer(FRxCount);
      break;
    }
    case cst_WAIT:
      ExchangeFailed(false, FLoop.NowMs());
      break;
    default:
      SetComState(cst_IDLE);
      break;
  }
}

bool TComEngine::DropNoiseBeforeAnswer() {
  const std::int64_t left = FWaitStartMs + FirstByteWaitMs() - FLoop.NowMs();
  if (!FEndAnswerAtLastByte || left <= 0 || MayHoldAnswerStart(FRxBuffer, FRxCount)) return false;
  Log("WARNING", Format("Dropped %d bytes of noise before the answer.", {static_cast<int>(FRxCount)}));
  ClearRxBuffer();
  if (!SetComState(cst_WAIT)) return true;
  EndShadow();
  FTimer.SetEnabled(false);
  FTimer.SetInterval(static_cast<int>(left));
  FTimer.SetEnabled(true);
  return true;
}

void TComEngine::RepeatStep() {
  if (FComState != cst_TIMEDOUT || FTerminatedErrorOn) return;
  CancelShadow();
  StopAnswerTimer();
  if (FRetryCount < FMaxRetryCount) {
    ++FRetryCount;
    FInTransaction = true;
    ClearRxBuffer();
    if (!SetComState(cst_TX)) return;
    if (!Connected()) {
      NoPortForSend();
      return;
    }
    WriteWhenQuiet("RETRY", "Error: 0 byte send (@resend)!");
    return;
  }
  FInTransaction = false;
  const char* message = FNoiseFailure ? kLineNotQuietMessage : "No answer!";
  if (!SetComState(cst_FAILED)) return;
  Log("FERR", message);
  if (!SetComState(cst_IDLE)) return;
  if (OnError) OnError(this, message);
}

void TComEngine::ShadowTimerExpired() {
  FShadowTime.SetEnabled(false);
  if (FComState == cst_IDLE)
    ReportShadow();
  else
    FShadowCount = 0;
}

void TComEngine::PortException(const SerialError& error) {
  if (!IsPortLostMessage(error.Message)) {
    // Not the end of the port, but not to be passed over either (line settings refused, bytes
    // lost to a full input queue).
    Log("ERR", "ComportError: " + error.Message +
                   (error.SystemMessage.empty() ? std::string() : " (" + error.SystemMessage + ")"));
    if (error.Message == kRequestRefusedMessage && FComState == cst_WAIT) {
      // No answer will come (a network line's error or NAK message): the wait ends now, and the
      // request is repeated as one left unanswered.
      StopAnswerTimer();
      if (SetComState(cst_TIMEDOUT)) RepeatStep();
    }
    return;
  }
  NewTransaction();
  CancelShadow();
  StopAnswerTimer();
  FInTransaction = false;
  // The flag is set even when nobody listens, so a lost port refuses further sends.
  const bool first = !FTerminatedErrorOn;
  FTerminatedErrorOn = true;
  if (first) FPortLossReason = error.SystemMessage;
  const LifeWatch alive = FLife.Watch();
  SetComState(cst_FAILED);
  if (!alive) return;
  Log("ERR", PortLossText(Port(), error));
  if (first) OnComEngineTerminatedError(this, "A kommunikációs port megszünt!", -1);
}

void TComEngine::PortBeforeOpen() {
  const std::string text = "Start opening port: " + Port();
  Log("SYS", text);
  if (OnMessage) OnMessage(this, text);
}

void TComEngine::PortAfterOpen() {
  FComPort->SetDTR(!FComPort->DTRChangeDisabled());
  Log("SYS", Port() + " Opened successfuly.");
  if (OnMessage) OnMessage(this, Port() + " Opened.");
}

void TComEngine::PortBeforeClose() { FComPort->ClearBuffer(true, true); }

void TComEngine::PortAfterClose() {
  Log("SYS", "Port Closed.");
  if (OnMessage) OnMessage(this, Port() + " Port Closed.");
}
