#pragma once
// A serial port with its line settings on top of a SerialDevice: open/close by name, line
// settings applied to the open device (in one step inside an update bracket), DTR, frame
// writes that may end in the background, bounded read, purge, and notifications for received bytes, driver failures and the
// moments around opening and closing. Descendants hook into those moments through the virtual
// Do* methods; the public std::function events are what the owner binds.
#include "core/event_loop.h"
#include "link/serial_device.h"
#include "link/serial_port_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCustomSerialPort {
public:
  // The port works on `device` (it may be null when a factory is given later).
  TCustomSerialPort(EventLoop& loop, std::unique_ptr<SerialDevice> device);
  // The port makes its device with `factory` each time it opens.
  TCustomSerialPort(EventLoop& loop, SerialDeviceFactory factory);
  virtual ~TCustomSerialPort();
  TCustomSerialPort(const TCustomSerialPort&) = delete;
  TCustomSerialPort& operator=(const TCustomSerialPort&) = delete;

  EventLoop& Loop() const { return loop_; }
  // What makes the port's device (empty when the port was given one device).
  const SerialDeviceFactory& DeviceFactory() const { return factory_; }

  // Line settings. Changing one on an open port applies it at once, or at the outermost
  // EndUpdate inside a bracket.
  TBaudRate BaudRate() const { return FBaudRate; }
  void SetBaudRate(TBaudRate value);
  int CustomBaudRate() const { return FCustomBaudRate; }
  void SetCustomBaudRate(int value);
  const TParity& Parity() const { return FParity; }
  void SetParity(const TParity& value);
  TStopBits StopBits() const { return FStopBits; }
  void SetStopBits(TStopBits value);
  TDataBits DataBits() const { return FDataBits; }
  void SetDataBits(TDataBits value);
  const TBufferSizeSettings& BufferSize() const { return FBufferSize; }
  void SetBufferSize(const TBufferSizeSettings& value);
  const TFlowControlSettings& FlowControl() const { return FFlowControl; }
  void SetFlowControl(const TFlowControlSettings& value);
  TComEvents Events() const { return FEvents; }
  void SetEvents(TComEvents value);
  const std::string& Port() const { return FPort; }
  // The new name is used the next time the port opens.
  virtual void SetPort(const std::string& name);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

  // Opens the port (nothing happens when it is open). False when the device could not be
  // opened or refused the line settings; LastOpenError then says why.
  bool Open();
  void Close();
  bool Connected() const;
  const std::string& LastOpenError() const { return FLastOpenError; }
  // The device the port works on now (null while closed with a factory).
  SerialDevice* Device() const { return device_.get(); }

  // Reads at most `count` bytes (never more than were received); returns how many.
  int Read(std::uint8_t* buffer, int count);
  // Sends a frame; returns the number of bytes taken (0 when closed or failed). When the device
  // sends in the background, Sending() is true afterwards and DoWriteDone/OnWriteDone report
  // the end; otherwise the frame is out when Write returns.
  int Write(const std::uint8_t* buffer, int count);
  bool Sending() const;
  int BytesWaiting();
  void ClearBuffer(bool input, bool output);
  void SetDTR(bool on);
  bool DTR() const;
  // The port is open but its device does not take requests yet (a network session that is
  // starting); DoDeviceReady runs once it does.
  bool DeviceStarting() const;

  // Bytes are waiting (argument: how many).
  std::function<void(int)> OnRxChar;
  std::function<void()> OnBeforeOpen;
  std::function<void()> OnAfterOpen;
  std::function<void()> OnBeforeClose;
  std::function<void()> OnAfterClose;
  // A driver call failed.
  std::function<void(const SerialError&)> OnException;
  // A background send ended: the whole frame left (`ok`), or the send failed after `written`
  // bytes were taken (the failure follows through OnException).
  std::function<void(bool ok, int written)> OnWriteDone;

protected:
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoRxChar(int count);
  virtual void DoException(const SerialError& error);
  virtual void DoWriteDone(bool ok, int written);
  virtual void DoDeviceReady() {}
  // The line settings (or the queue sizes) have just been applied to the open device.
  virtual void DoLineSettingsApplied() {}
  virtual void DoBufferSizesApplied() {}

private:
  void LineSettingChanged();
  void BufferSizeChanged();
  // False (after reporting it through DoException) when the device refused them.
  bool ApplyLineSettings();
  void BindDevice();

  EventLoop& loop_;
  std::unique_ptr<SerialDevice> device_;
  SerialDeviceFactory factory_;

  TBaudRate FBaudRate = br9600;
  int FCustomBaudRate = 9600;
  TParity FParity;
  TStopBits FStopBits = sbOneStopBit;
  TDataBits FDataBits = dbEight;
  TBufferSizeSettings FBufferSize;
  TFlowControlSettings FFlowControl;
  TComEvents FEvents = ComEventBit(evRxChar);
  std::string FPort;
  int FUpdateCount = 0;
  bool FLineSettingsPending = false;
  bool FBufferSizePending = false;
  std::string FLastOpenError;
};
