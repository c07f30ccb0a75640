#pragma once
// Line settings holders: a set of line settings that can be loaded from a port and applied to
// it in one step. The port keeps one for the user's (HART) line and two for the modem command
// interface. Setters store only a changed value; inside a BeginUpdate/EndUpdate bracket the
// change is signalled once, when the outermost bracket closes.
#include "core/update_counter.h"
#include "link/serial_port_settings.h"

#include <functional>
#include <string>

class TCustomSerialPort;

class TSLComportSettingsCustom {
public:
  explicit TSLComportSettingsCustom(TCustomSerialPort* port = nullptr) : FComPort(port) {}
  virtual ~TSLComportSettingsCustom() = default;
  TSLComportSettingsCustom(const TSLComportSettingsCustom&) = delete;
  TSLComportSettingsCustom& operator=(const TSLComportSettingsCustom&) = delete;

  TCustomSerialPort* ComPort() const { return FComPort; }
  void SetComPort(TCustomSerialPort* port) { FComPort = port; }

  void BeginUpdate() { FUpdate.Begin(); }
  void EndUpdate();
  bool IsUpdating() const { return FUpdate.IsUpdating(); }

  TBaudRate BaudRate() const { return FBaudRate; }
  void SetBaudRate(TBaudRate value);
  int CustomBaudRate() const { return FCustomBaudRate; }
  void SetCustomBaudRate(int value);
  const TParity& Parity() const { return FParity; }
  void SetParity(const TParity& value);
  void SetParityBits(TParityBits bits);
  TStopBits StopBits() const { return FStopBits; }
  void SetStopBits(TStopBits value);
  TDataBits DataBits() const { return FDataBits; }
  void SetDataBits(TDataBits value);
  const TBufferSizeSettings& BufferSizeSettings() const { return FBufferSizeSettings; }
  void SetBufferSizeSettings(const TBufferSizeSettings& value);
  const TFlowControlSettings& FlowControlSettings() const { return FFlowControlSettings; }
  void SetFlowControlSettings(const TFlowControlSettings& value);
  TComEvents Events() const { return FEvents; }
  void SetEvents(TComEvents value);
  const std::string& Port() const { return FPort; }
  void SetPort(const std::string& value);
  bool PortAutoApplyOn() const { return FPortAutoApplyOn; }
  void SetPortAutoApplyOn(bool value);

  // Copies every setting (not the port reference or the handler) from `source`, in one bracket.
  virtual void Assign(const TSLComportSettingsCustom& source);

  // Copies the settings of `port` (or of the holder's own port); false without a port.
  bool LoadFromComport(TCustomSerialPort* port);
  bool LoadFromComport() { return LoadFromComport(FComPort); }
  // Sets every setting on `port` inside the port's update bracket, and the port name when
  // PortAutoApplyOn; false without a port.
  bool ApplyToComport(TCustomSerialPort* port);
  bool ApplyToComport() { return ApplyToComport(FComPort); }
  bool ApplyPortNameToComport(TCustomSerialPort* port);
  bool ApplyPortNameToComport() { return ApplyPortNameToComport(FComPort); }

  std::function<void()> OnChanged;

protected:
  void Change();

private:
  TCustomSerialPort* FComPort;
  UpdateCounter FUpdate;
  TBaudRate FBaudRate = br9600;
  int FCustomBaudRate = 9600;
  TParity FParity;
  TStopBits FStopBits = sbOneStopBit;
  TDataBits FDataBits = dbEight;
  TBufferSizeSettings FBufferSizeSettings;
  TFlowControlSettings FFlowControlSettings;
  TComEvents FEvents = ComEventBit(evRxChar);
  std::string FPort;
  bool FPortAutoApplyOn = true;
};

// The user's (HART) line settings.
class TSLComportSettings : public TSLComportSettingsCustom {
public:
  using TSLComportSettingsCustom::TSLComportSettingsCustom;
};

// A settings set of the modem command interface; it may defer to the user settings instead.
class TCommandEComportSettingsCustom : public TSLComportSettingsCustom {
public:
  using TSLComportSettingsCustom::TSLComportSettingsCustom;
  bool UseUserComportSettings() const { return FUseUserComportSettings; }
  void SetUseUserComportSettings(bool value);
  void Assign(const TSLComportSettingsCustom& source) override;

private:
  bool FUseUserComportSettings = false;
};

class TCommandEComportSettings : public TCommandEComportSettingsCustom {
public:
  using TCommandEComportSettingsCustom::TCommandEComportSettingsCustom;
};
