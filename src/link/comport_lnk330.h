#pragma once
// The serial port of a HART line and of the maker's modems. On top of TCustomSerialPort it keeps
// the user (HART) line settings in a holder that stays in step with the port, owns the two
// command settings sets of the modem command interface, applies the DTR policy after opening,
// and routes received bytes, the ends of background writes and port failures either to its
// owner (the transaction engine) or, while a modem command runs, to the modem command channel.
#include "link/comport_command_channel.h"
#include "link/comport_settings.h"
#include "link/serial_port.h"

#include <functional>
#include <memory>
#include <string>

class TCustomComportLNK330 : public TCustomSerialPort {
public:
  TCustomComportLNK330(EventLoop& loop, std::unique_ptr<SerialDevice> device);
  TCustomComportLNK330(EventLoop& loop, SerialDeviceFactory factory);
  ~TCustomComportLNK330() override;

  // The user (HART) line settings; a change is applied to the port at once unless a modem
  // command runs or a command settings set is applied.
  TSLComportSettings& UserComPortSettings() { return FUserComPortSettings; }
  void SetUserComPortSettings(const TSLComportSettingsCustom& settings) { FUserComPortSettings.Assign(settings); }
  TCommandEComportSettings& CommandEngineComPortSettings() { return FCommandEngineComPortSettings; }
  TCommandEComportSettings& CommandEngineBTComPortSettings() { return FCommandEngineBTComPortSettings; }

  // Applies the user settings to the port (the modem command channel calls it when it gives
  // the port back); the port name only when `withPortName`.
  void ApplyUserComPortSettings(bool withPortName = true);

  void SetPort(const std::string& name) override;

  bool DTRChangeDisabled() const { return FDTRChangeDisabled; }
  void SetDTRChangeDisabled(bool value) { FDTRChangeDisabled = value; }

  const std::string& DevSerialNumber() const { return FDevSerialNumber; }
  void SetDevSerialNumber(const std::string& value) { FDevSerialNumber = value; }
  const std::string& DevDescription() const { return FDevDescription; }
  void SetDevDescription(const std::string& value) { FDevDescription = value; }
  int DevSubTypeID() const { return FDevSubTypeID; }
  void SetDevSubTypeID(int value);

  // The modem command channel (none by default).
  void SetCommandChannel(std::unique_ptr<TComportCommandChannel> channel) { FCommandChannel = std::move(channel); }
  TComportCommandChannel* CommandChannel() const { return FCommandChannel.get(); }
  // The transaction engine holds its next request while this is true: a modem command runs, or
  // the device does not take requests yet (a network session that is starting, so no request
  // is sent, or logged as sent, into a session that may never come up).
  bool CommandModeActive() const { return ChannelActive() || DeviceStarting(); }

  // Sharing the line between HART transactions and modem commands: the transaction engine says
  // when a transaction holds the line, and holds its next request while a modem command runs;
  // the channel calls ModemLineReleased when it gives the line back, and so does the port when
  // its device becomes ready.
  void SetHartLineBusy(bool busy);
  bool HartLineBusy() const { return FHartLineBusy; }
  void ModemLineReleased() {
    if (OnModemLineReleased) OnModemLineReleased();
  }
  std::function<void()> OnModemLineReleased;

  // The port's own log lines (kind, text, log class).
  std::function<void(const std::string&, const std::string&, int)> OnLogMsgEvent;

protected:
  void DoAfterOpen() override;
  void DoBeforeClose() override;
  void DoAfterClose() override;
  void DoRxChar(int count) override;
  void DoException(const SerialError& error) override;
  void DoWriteDone(bool ok, int written) override;
  void DoDeviceReady() override;
  void DoLineSettingsApplied() override;
  void DoBufferSizesApplied() override;

private:
  void Construct();
  // A modem command is in progress: received bytes, failures and write ends are the channel's.
  bool ChannelActive() const { return FCommandChannel && FCommandChannel->CommandModeActive(); }
  // User settings and port may be synchronised now.
  bool MaySynchronise() const;
  void UserSettingsChanged();

  TSLComportSettings FUserComPortSettings;
  bool FUserComPortSettingsChanging = false;
  std::string FDevSerialNumber;
  std::string FDevDescription;
  int FDevSubTypeID = 0;
  bool FDTRChangeDisabled = false;
  bool FHartLineBusy = false;
  TCommandEComportSettings FCommandEngineComPortSettings;
  TCommandEComportSettings FCommandEngineBTComPortSettings;
  std::unique_ptr<TComportCommandChannel> FCommandChannel;
};

class TLNK330ComPort : public TCustomComportLNK330 {
public:
  using TCustomComportLNK330::TCustomComportLNK330;
};
