/*
 * The settings holders used by the port. Each setter stores a value only when it differs and then
 * calls Change, which fires OnChanged when FUpdate allows. BeginUpdate/EndUpdate brackets group
 * several setters. LoadFromComport copies port → holder. ApplyToComport copies holder → port
 * inside the port's own update bracket, and sets the port name only when auto-apply is on. The
 * command variant adds the UseUserComportSettings flag.
 */
#include "link/comport_settings.h"

#include "link/serial_port.h"

// OnChanged may be null; it is then skipped.
void TSLComportSettingsCustom::EndUpdate() {
  if (FUpdate.End() && OnChanged) OnChanged();
}

void TSLComportSettingsCustom::Change() {
  if (FUpdate.Changed() && OnChanged) OnChanged();
}

// Setting the same value again fires nothing.
void TSLComportSettingsCustom::SetBaudRate(TBaudRate value) {
  if (value == FBaudRate) return;
  FBaudRate = value;
  Change();
}

void TSLComportSettingsCustom::SetCustomBaudRate(int value) {
  if (value == FCustomBaudRate) return;
  FCustomBaudRate = value;
  Change();
}

void TSLComportSettingsCustom::SetParity(const TParity& value) {
  if (value == FParity) return;
  FParity = value;
  Change();
}

// Only the bit setting changes; the other parity fields are kept. The call goes through SetParity,
// so an unchanged result fires nothing.
void TSLComportSettingsCustom::SetParityBits(TParityBits bits) {
  TParity parity = FParity;
  parity.Bits = bits;
  SetParity(parity);
}

void TSLComportSettingsCustom::SetStopBits(TStopBits value) {
  if (value == FStopBits) return;
  FStopBits = value;
  Change();
}

void TSLComportSettingsCustom::SetDataBits(TDataBits value) {
  if (value == FDataBits) return;
  FDataBits = value;
  Change();
}

void TSLComportSettingsCustom::SetBufferSizeSettings(const TBufferSizeSettings& value) {
  if (value == FBufferSizeSettings) return;
  FBufferSizeSettings = value;
  Change();
}

void TSLComportSettingsCustom::SetFlowControlSettings(const TFlowControlSettings& value) {
  if (value == FFlowControlSettings) return;
  FFlowControlSettings = value;
  Change();
}

void TSLComportSettingsCustom::SetEvents(TComEvents value) {
  if (value == FEvents) return;
  FEvents = value;
  Change();
}

void TSLComportSettingsCustom::SetPort(const std::string& value) {
  if (value == FPort) return;
  FPort = value;
  Change();
}

void TSLComportSettingsCustom::SetPortAutoApplyOn(bool value) {
  if (value == FPortAutoApplyOn) return;
  FPortAutoApplyOn = value;
  Change();
}

// Self-assignment returns at once. All fields are copied inside one bracket, PortAutoApplyOn
// included.
void TSLComportSettingsCustom::Assign(const TSLComportSettingsCustom& source) {
  if (&source == this) return;
  BeginUpdate();
  SetBaudRate(source.FBaudRate);
  SetCustomBaudRate(source.FCustomBaudRate);
  SetParity(source.FParity);
  SetStopBits(source.FStopBits);
  SetDataBits(source.FDataBits);
  SetBufferSizeSettings(source.FBufferSizeSettings);
  SetFlowControlSettings(source.FFlowControlSettings);
  SetEvents(source.FEvents);
  SetPort(source.FPort);
  SetPortAutoApplyOn(source.FPortAutoApplyOn);
  EndUpdate();
}

// PortAutoApplyOn is not read from the port, so the holder keeps its own policy for the port name.
bool TSLComportSettingsCustom::LoadFromComport(TCustomSerialPort* port) {
  if (!port) return false;
  BeginUpdate();
  SetBaudRate(port->BaudRate());
  SetCustomBaudRate(port->CustomBaudRate());
  SetParity(port->Parity());
  SetStopBits(port->StopBits());
  SetDataBits(port->DataBits());
  SetBufferSizeSettings(port->BufferSize());
  SetFlowControlSettings(port->FlowControl());
  SetEvents(port->Events());
  SetPort(port->Port());
  EndUpdate();
  return true;
}

// With auto-apply off, the port keeps its current name and every other field is still applied.
bool TSLComportSettingsCustom::ApplyToComport(TCustomSerialPort* port) {
  if (!port) return false;
  port->BeginUpdate();
  port->SetBaudRate(FBaudRate);
  port->SetCustomBaudRate(FCustomBaudRate);
  port->SetParity(FParity);
  port->SetStopBits(FStopBits);
  port->SetDataBits(FDataBits);
  port->SetBufferSize(FBufferSizeSettings);
  port->SetFlowControl(FFlowControlSettings);
  port->SetEvents(FEvents);
  if (FPortAutoApplyOn) port->SetPort(FPort);
  port->EndUpdate();
  return true;
}

// The name is applied whatever PortAutoApplyOn says.
bool TSLComportSettingsCustom::ApplyPortNameToComport(TCustomSerialPort* port) {
  if (!port) return false;
  port->BeginUpdate();
  port->SetPort(FPort);
  port->EndUpdate();
  return true;
}

void TCommandEComportSettingsCustom::SetUseUserComportSettings(bool value) {
  if (value == FUseUserComportSettings) return;
  FUseUserComportSettings = value;
  Change();
}

// The outer bracket lets the base copy and the flag copy report together. The flag is copied only
// from another command set; from a plain holder it keeps its value.
void TCommandEComportSettingsCustom::Assign(const TSLComportSettingsCustom& source) {
  BeginUpdate();
  TSLComportSettingsCustom::Assign(source);
  if (auto* command = dynamic_cast<const TCommandEComportSettingsCustom*>(&source))
    SetUseUserComportSettings(command->UseUserComportSettings());
  EndUpdate();
}
