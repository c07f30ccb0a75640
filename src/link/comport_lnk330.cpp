/*
 * Implements the hooks of the HART/modem port. At construction the port's current settings are
 * copied into the user holder, and the two command sets are filled: 38400 baud with no parity, and
 * 1200 baud with odd parity. Changes to the user holder go to the port through
 * ApplyUserComPortSettings, and changes made on the port come back through DoLineSettingsApplied
 * and DoBufferSizesApplied. FUserComPortSettingsChanging stops each direction from setting off the
 * other. While the channel reports command mode, received bytes, failures and write ends go to the
 * channel instead of the base port.
 */
#include "link/comport_lnk330.h"

namespace {

// No CTS/DSR/XON-XOFF flow; DTR driven by the program; RTS keyed by the driver while sending.
TFlowControlSettings CommandFlowControl() {
  TFlowControlSettings flow;
  flow.DTRControl = dtrDisable;
  flow.RTSControl = rtsToggle;
  return flow;
}

// The setters run inside one update bracket, so the set is reported as one change instead of one
// per field.
void SetCommandSet(TCommandEComportSettings& set, TBaudRate rate, TParityBits parity) {
  set.BeginUpdate();
  set.SetBaudRate(rate);
  set.SetDataBits(dbEight);
  set.SetParityBits(parity);
  set.SetStopBits(sbOneStopBit);
  set.SetEvents(ComEventBit(evRxChar));
  set.SetFlowControlSettings(CommandFlowControl());
  set.EndUpdate();
}

}  // namespace

TCustomComportLNK330::TCustomComportLNK330(EventLoop& loop, std::unique_ptr<SerialDevice> device)
    : TCustomSerialPort(loop, std::move(device)),
      FUserComPortSettings(this),
      FCommandEngineComPortSettings(this),
      FCommandEngineBTComPortSettings(this) {
  Construct();
}

TCustomComportLNK330::TCustomComportLNK330(EventLoop& loop, SerialDeviceFactory factory)
    : TCustomSerialPort(loop, std::move(factory)),
      FUserComPortSettings(this),
      FCommandEngineComPortSettings(this),
      FCommandEngineBTComPortSettings(this) {
  Construct();
}

// The holder is loaded before OnChanged is wired, so this first copy from the port is not applied
// straight back to it.
void TCustomComportLNK330::Construct() {
  FUserComPortSettings.LoadFromComport(this);
  FUserComPortSettings.OnChanged = [this] { UserSettingsChanged(); };
  SetCommandSet(FCommandEngineComPortSettings, br38400, prNone);
  SetCommandSet(FCommandEngineBTComPortSettings, br1200, prOdd);
}

// The callbacks are cleared before the channel is released, so the owner's handlers are not
// reached during the rest of destruction.
TCustomComportLNK330::~TCustomComportLNK330() {
  FUserComPortSettings.OnChanged = nullptr;
  OnLogMsgEvent = nullptr;
  OnModemLineReleased = nullptr;
  // The channel may still refer to the port: let it go first.
  FCommandChannel.reset();
}

// This is false while a synchronisation is already under way, which stops the loop port → holder →
// port. It is also false while the port carries a command set or a command runs, because the
// port's values are then not the user's.
bool TCustomComportLNK330::MaySynchronise() const {
  if (FUserComPortSettingsChanging) return false;
  return !(FCommandChannel && (FCommandChannel->CommandModeActive() || FCommandChannel->CommandSetApplied()));
}

void TCustomComportLNK330::UserSettingsChanged() {
  if (!MaySynchronise()) return;
  ApplyUserComPortSettings();
}

// The flag is raised before auto-apply is switched off, because SetPortAutoApplyOn fires
// OnChanged. UserSettingsChanged then finds MaySynchronise false and does not apply half-way. The
// saved flag is restored afterwards, so nested calls keep the outer state.
void TCustomComportLNK330::ApplyUserComPortSettings(bool withPortName) {
  const bool wasChanging = FUserComPortSettingsChanging;
  const bool autoApply = FUserComPortSettings.PortAutoApplyOn();
  FUserComPortSettingsChanging = true;
  if (!withPortName) FUserComPortSettings.SetPortAutoApplyOn(false);
  FUserComPortSettings.ApplyToComport(this);
  if (!withPortName) FUserComPortSettings.SetPortAutoApplyOn(autoApply);
  FUserComPortSettingsChanging = wasChanging;
}

// Outside command use, the name is recorded in the user holder (unless the call comes from
// applying that holder) and in the command set of the current link, Bluetooth or USB. The port
// itself always takes the name.
void TCustomComportLNK330::SetPort(const std::string& name) {
  if (!(FCommandChannel && (FCommandChannel->CommandModeActive() || FCommandChannel->CommandSetApplied()))) {
    if (!FUserComPortSettingsChanging) FUserComPortSettings.SetPort(name);
    if (FCommandChannel && FCommandChannel->BluetoothSerialCommMode())
      FCommandEngineBTComPortSettings.SetPort(name);
    else
      FCommandEngineComPortSettings.SetPort(name);
  }
  TCustomSerialPort::SetPort(name);
}

void TCustomComportLNK330::SetDevSubTypeID(int value) {
  FDevSubTypeID = value;
  if (FCommandChannel) FCommandChannel->DevSubTypeChanged(value);
}

// Every call with `busy` false tells the channel, even when the line was already free.
void TCustomComportLNK330::SetHartLineBusy(bool busy) {
  FHartLineBusy = busy;
  if (!busy && FCommandChannel) FCommandChannel->HartLineFree();
}

// The channel gets a step before DTR is driven low (unless disabled) and one after it. The base
// class's open handling runs last.
void TCustomComportLNK330::DoAfterOpen() {
  if (FCommandChannel) FCommandChannel->AfterOpenBeforeDTR();
  if (!FDTRChangeDisabled) SetDTR(false);
  if (FCommandChannel) FCommandChannel->AfterOpen();
  TCustomSerialPort::DoAfterOpen();
}

void TCustomComportLNK330::DoBeforeClose() {
  if (FCommandChannel) FCommandChannel->BeforeClose();
  TCustomSerialPort::DoBeforeClose();
}

void TCustomComportLNK330::DoAfterClose() {
  if (FCommandChannel) FCommandChannel->AfterClose();
  TCustomSerialPort::DoAfterClose();
}

// This routing decision is repeated for failures and background write ends below.
void TCustomComportLNK330::DoRxChar(int count) {
  if (ChannelActive())
    FCommandChannel->Receive(count);
  else
    TCustomSerialPort::DoRxChar(count);
}

void TCustomComportLNK330::DoException(const SerialError& error) {
  if (ChannelActive())
    FCommandChannel->Exception(error);
  else
    TCustomSerialPort::DoException(error);
}

void TCustomComportLNK330::DoWriteDone(bool ok, int written) {
  if (ChannelActive())
    FCommandChannel->WriteDone(ok, written);
  else
    TCustomSerialPort::DoWriteDone(ok, written);
}

void TCustomComportLNK330::DoDeviceReady() {
  // A request held while the device started goes out now (after a modem command, should one run).
  if (!ChannelActive()) ModemLineReleased();
}

// The flag is raised while the port's values are reloaded, so the holder's OnChanged returns early
// instead of applying them back to the port.
void TCustomComportLNK330::DoLineSettingsApplied() {
  if (!MaySynchronise()) return;
  FUserComPortSettingsChanging = true;
  FUserComPortSettings.LoadFromComport(this);
  FUserComPortSettingsChanging = false;
}

void TCustomComportLNK330::DoBufferSizesApplied() {
  if (!MaySynchronise()) return;
  FUserComPortSettingsChanging = true;
  FUserComPortSettings.SetBufferSizeSettings(BufferSize());
  FUserComPortSettingsChanging = false;
}
