/*
 * Keeps a port's line settings and hands them to a SerialDevice, whose notifications come back
 * through BindDevice into the Do* hooks and on to the public events. With a factory, each Open
 * makes a fresh device for the current name and rebinds it, then applies the line settings, the
 * buffer-size hook and DTR in that order before OnAfterOpen. Setters store the value; inside
 * BeginUpdate/EndUpdate they only mark it pending, and the outermost EndUpdate applies it once if
 * the port is connected. Reads, writes and line calls do nothing, or return 0, while not
 * connected.
 */
#include "link/serial_port.h"

#include <algorithm>
#include <string>

TCustomSerialPort::TCustomSerialPort(EventLoop& loop, std::unique_ptr<SerialDevice> device)
    : loop_(loop), device_(std::move(device)) {
  // The device's callbacks capture this, which is why the destructor and Open clear them before
  // the device can outlive its binding.
  BindDevice();
}

TCustomSerialPort::TCustomSerialPort(EventLoop& loop, SerialDeviceFactory factory)
    : loop_(loop), factory_(std::move(factory)) {}

TCustomSerialPort::~TCustomSerialPort() {
  // Closing from the destructor notifies nobody: the owner may be half gone already.
  OnBeforeOpen = nullptr;
  OnAfterOpen = nullptr;
  OnBeforeClose = nullptr;
  OnAfterClose = nullptr;
  OnRxChar = nullptr;
  OnException = nullptr;
  OnWriteDone = nullptr;
  // The device's callbacks are cleared before its Close, so nothing the close triggers can call
  // back into a port being destroyed.
  if (device_) {
    device_->OnReceived = nullptr;
    device_->OnError = nullptr;
    device_->OnWriteDone = nullptr;
    device_->OnReady = nullptr;
    if (device_->IsOpen()) device_->Close();
  }
}

void TCustomSerialPort::BindDevice() {
  if (!device_) return;
  device_->OnReceived = [this](int count) { DoRxChar(count); };
  device_->OnError = [this](const SerialError& error) { DoException(error); };
  device_->OnWriteDone = [this](bool ok, int written) { DoWriteDone(ok, written); };
  device_->OnReady = [this] { DoDeviceReady(); };
}

// Every setter returns early on an equal value, so setting the current value never reconfigures
// the device.
void TCustomSerialPort::SetBaudRate(TBaudRate value) {
  if (value == FBaudRate) return;
  FBaudRate = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetCustomBaudRate(int value) {
  if (value == FCustomBaudRate) return;
  FCustomBaudRate = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetParity(const TParity& value) {
  if (value == FParity) return;
  FParity = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetStopBits(TStopBits value) {
  if (value == FStopBits) return;
  FStopBits = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetDataBits(TDataBits value) {
  if (value == FDataBits) return;
  FDataBits = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetBufferSize(const TBufferSizeSettings& value) {
  if (value == FBufferSize) return;
  FBufferSize = value;
  BufferSizeChanged();
}

// Flow control and events are not part of SerialLineSettings, so changing them calls Configure
// again with the same line values; DTR follows FlowControl only at the next Open.
void TCustomSerialPort::SetFlowControl(const TFlowControlSettings& value) {
  if (value == FFlowControl) return;
  FFlowControl = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetEvents(TComEvents value) {
  if (value == FEvents) return;
  FEvents = value;
  LineSettingChanged();
}

void TCustomSerialPort::SetPort(const std::string& name) { FPort = name; }

void TCustomSerialPort::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored. With two BeginUpdate calls and one
  // change, the first EndUpdate brings the count to 1 and returns; the second brings it to 0 and
  // applies once.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FLineSettingsPending) {
    FLineSettingsPending = false;
    // A change made while closed is simply dropped from pending, since Open applies the current
    // values anyway.
    if (Connected()) ApplyLineSettings();
  }
  if (FBufferSizePending) {
    FBufferSizePending = false;
    if (Connected()) DoBufferSizesApplied();
  }
}

void TCustomSerialPort::LineSettingChanged() {
  if (IsUpdating())
    FLineSettingsPending = true;
  else if (Connected())
    ApplyLineSettings();
}

void TCustomSerialPort::BufferSizeChanged() {
  if (IsUpdating())
    FBufferSizePending = true;
  else if (Connected())
    DoBufferSizesApplied();
}

bool TCustomSerialPort::ApplyLineSettings() {
  const SerialLineSettings line = ToSerialLineSettings(FBaudRate, FCustomBaudRate, FParity, FStopBits, FDataBits);
  if (!device_->Configure(line)) {
    // Reported through DoException even during Open, so OnException fires before Open's own
    // failure text is set.
    DoException(SerialError{TSerialErrorKind::Other, "SetCommState function failed", 0, ""});
    return false;
  }
  DoLineSettingsApplied();
  return true;
}

bool TCustomSerialPort::Open() {
  // An open port returns at once, without OnBeforeOpen.
  if (Connected()) return true;
  FLastOpenError.clear();
  DoBeforeOpen();
  if (factory_) {
    // The old device is released by the assignment below; its callbacks are cleared first so its
    // teardown cannot reach this port.
    if (device_) {
      device_->OnReceived = nullptr;
      device_->OnError = nullptr;
      device_->OnWriteDone = nullptr;
      device_->OnReady = nullptr;
    }
    device_ = factory_(FPort);
    BindDevice();
  }
  // A factory that knows no device for FPort returns null.
  if (!device_) {
    FLastOpenError = "No such port: " + FPort;
    return false;
  }
  if (!device_->Open(FPort, FLastOpenError)) {
    // The device may fail without a text; this keeps LastOpenError non-empty on every failed Open.
    if (FLastOpenError.empty()) FLastOpenError = "Cannot open " + FPort;
    return false;
  }
  if (!ApplyLineSettings()) {
    // A port whose line settings did not take would talk at the wrong rate or parity: it is
    // not open.
    device_->Close();
    FLastOpenError = "The line settings of " + FPort + " could not be applied (" +
                     std::to_string(ToSerialLineSettings(FBaudRate, FCustomBaudRate, FParity, FStopBits, FDataBits).BaudRate) +
                     " bit/s). Check that the port supports them.";
    return false;
  }
  DoBufferSizesApplied();
  // Only dtrEnable raises DTR; dtrDisable and dtrHandshake leave it low.
  device_->SetDTR(FFlowControl.DTRControl == dtrEnable);
  DoAfterOpen();
  return true;
}

void TCustomSerialPort::Close() {
  // Closing a closed port runs no hooks.
  if (!Connected()) return;
  DoBeforeClose();
  // The modem sees the program go: DTR low before the port closes (the device drops RTS).
  if (device_->DTR()) device_->SetDTR(false);
  device_->Close();
  DoAfterClose();
}

bool TCustomSerialPort::Connected() const { return device_ && device_->IsOpen(); }

int TCustomSerialPort::Read(std::uint8_t* buffer, int count) {
  if (!Connected() || !buffer || count <= 0) return 0;
  const int read = device_->Read(buffer, count);
  // Clamped so a device that returns a negative count or more than asked never reaches the caller
  // as such.
  return std::clamp(read, 0, count);
}

int TCustomSerialPort::Write(const std::uint8_t* buffer, int count) {
  if (!Connected() || !buffer || count <= 0) return 0;
  return std::max(0, device_->Write(buffer, count));
}

bool TCustomSerialPort::Sending() const { return Connected() && device_->Sending(); }

int TCustomSerialPort::BytesWaiting() { return Connected() ? device_->BytesWaiting() : 0; }

void TCustomSerialPort::ClearBuffer(bool input, bool output) {
  if (Connected()) device_->Purge(input, output);
}

void TCustomSerialPort::SetDTR(bool on) {
  if (Connected()) device_->SetDTR(on);
}

bool TCustomSerialPort::DTR() const { return Connected() && device_->DTR(); }

bool TCustomSerialPort::DeviceStarting() const { return Connected() && !device_->Ready(); }

// Each default hook forwards only when its event is bound; a descendant that overrides one decides
// whether the event fires at all.
void TCustomSerialPort::DoBeforeOpen() {
  if (OnBeforeOpen) OnBeforeOpen();
}
void TCustomSerialPort::DoAfterOpen() {
  if (OnAfterOpen) OnAfterOpen();
}
void TCustomSerialPort::DoBeforeClose() {
  if (OnBeforeClose) OnBeforeClose();
}
void TCustomSerialPort::DoAfterClose() {
  if (OnAfterClose) OnAfterClose();
}
void TCustomSerialPort::DoRxChar(int count) {
  if (OnRxChar) OnRxChar(count);
}
void TCustomSerialPort::DoException(const SerialError& error) {
  if (OnException) OnException(error);
}
void TCustomSerialPort::DoWriteDone(bool ok, int written) {
  if (OnWriteDone) OnWriteDone(ok, written);
}
