/*
 * Probes one serial port for an LNK-330 modem, either by reading its status or by asking it to
 * find a Bluetooth module. A single temporary port and its command channel are made on first use
 * and reused afterwards. Run opens the port, starts the command and arms a threaded safety timer.
 * The probe ends either through the timer (TimedOut) or through the channel's event link reporting
 * idle with no command list left. Finish then posts one step that works out the outcome, closes or
 * drops the port and calls the caller's completion exactly once.
 */
#include "ports/port_list_modem_probe.h"

std::unique_ptr<TLNK330ComPort> MakePortListComPort(EventLoop& loop, SerialDeviceFactory factory) {
  auto port = std::make_unique<TLNK330ComPort>(loop, std::move(factory));
  TLNK330CommandChannel& channel = TLNK330CommandChannel::AttachTo(*port);
  // The port opens itself when a command is sent and closes after the send finishes, both over USB
  // and over Bluetooth.
  channel.SetCommandSendSettings(CmdSendSetBit(CmdSendSet_OpenPortAutoIfNotOpen) |
                                 CmdSendSetBit(CmdSendSet_ClosePortAutoAfterSendFinish) |
                                 CmdSendSetBit(CmdSendSet_BTClosePortAutoAfterSendFinish));
  port->OnException = [](const SerialError&) {};
  return port;
}

TPortListModemProbe::TPortListModemProbe(EventLoop& loop, SerialDeviceFactory factory)
    : FLoop(loop), FFactory(std::move(factory)), FSafetyTimer(loop) {
  FSafetyTimer.SetThreaded(true);
  FSafetyTimer.OnTimer = [this] {
    // The timer switches itself off first, so it fires only once for each probe.
    FSafetyTimer.SetEnabled(false);
    Finish(TOutcome::TimedOut);
  };
  FLink.OnCommandEngineStateChanged = [this](TCommandEngineState state) {
    // Idle outside a probe is ignored because FDone is empty. Positive here only means the command
    // ended; ChannelOutcome decides the real result.
    if (state == cmest_Idle && FDone && !FChannel->CommandListRunning()) Finish(TOutcome::Positive);
  };
}

TPortListModemProbe::~TPortListModemProbe() {
  // A pending finish step is cancelled so it cannot run on this destroyed object.
  if (FFinishStep) FLoop.StopTimer(FFinishStep);
  FSafetyTimer.SetEnabled(false);
  if (FChannel) FChannel->UnRegisterEventLink(&FLink);
}

void TPortListModemProbe::MakePort() {
  // Made once and reused, unless a timeout dropped it.
  if (FtempComportBTPairSearch) return;
  FtempComportBTPairSearch = MakePortListComPort(FLoop, FFactory);
  FChannel = static_cast<TLNK330CommandChannel*>(FtempComportBTPairSearch->CommandChannel());
  FChannel->RegisterEventLink(&FLink);
}

bool TPortListModemProbe::ProbeStatus(const std::string& port, int subType, Completion done) {
  return Run(TKind::Status, port, subType, [](TLNK330CommandChannel& c) { return c.SendReadStatusCmdToModem(); },
             kStatusProbeSeconds, std::move(done));
}

bool TPortListModemProbe::FindBluetoothModule(const std::string& usbPort, int subType, const std::string& btPort,
                                              Completion done) {
  return Run(TKind::Search, usbPort, subType,
             [btPort](TLNK330CommandChannel& c) { return c.SendFindBTModulCmdToModem(btPort); }, kPairSearchSeconds,
             std::move(done));
}

bool TPortListModemProbe::Run(TKind kind, const std::string& port, int subType,
                              const std::function<bool(TLNK330CommandChannel&)>& start, int seconds, Completion done) {
  if (Busy()) return false;
  MakePort();
  TLNK330ComPort& p = *FtempComportBTPairSearch;
  // Closed first so the new sub-type and name take effect on a fresh open.
  if (p.Connected()) p.Close();
  // The sub-type first: it decides whether the name belongs to the USB or the Bluetooth set.
  p.SetDevSubTypeID(subType);
  p.SetPort(port);
  FKind = kind;
  FDone = std::move(done);
  // A failed open or start still ends through Finish, so done is called later; Run returns false
  // only when busy.
  if (!p.Open() || !start(*FChannel)) {
    Finish(TOutcome::NotConnected);
    return true;
  }
  // Seconds become milliseconds, for example 30 gives 30000.
  FSafetyTimer.SetInterval(seconds * 1000);
  FSafetyTimer.SetEnabled(true);
  return true;
}

TPortListModemProbe::TOutcome TPortListModemProbe::ChannelOutcome() const {
  if (FKind == TKind::Search) return FChannel->ModeBTFindSuccessfull() ? TOutcome::Positive : TOutcome::Negative;
  // A status probe counts only when the send succeeded and the modem reported a Status word of 0.
  const bool answered = FChannel->LastCommandSendError() == csErr_NoErrorCmdSuccessfull &&
                        FChannel->ErrorAndStatus().Status == 0;
  return answered ? TOutcome::Positive : TOutcome::Negative;
}

void TPortListModemProbe::Finish(TOutcome outcome) {
  // Nothing runs when no probe is active or a step is already posted, so a timer and an idle event
  // arriving together still end the probe once.
  if (!FDone || FFinishStep) return;
  FSafetyTimer.SetEnabled(false);
  FFinishStep = FLoop.Post([this, outcome] {
    FFinishStep = 0;
    // Only Positive is checked against the channel; NotConnected and TimedOut pass through
    // unchanged.
    const TOutcome result = outcome == TOutcome::Positive ? ChannelOutcome() : outcome;
    if (result == TOutcome::TimedOut) {
      // The command never ended: the port and its channel are given up, and the next probe
      // makes them anew.
      FChannel->UnRegisterEventLink(&FLink);
      FChannel = nullptr;
      FtempComportBTPairSearch.reset();
    } else if (FtempComportBTPairSearch->Connected()) {
      FtempComportBTPairSearch->Close();
    }
    // FDone is emptied before the call, so a later Finish ignores this probe.
    Completion done = std::move(FDone);
    FDone = nullptr;
    done(result);
  });
}
