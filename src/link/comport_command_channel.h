#pragma once
// The hook points of the modem command channel inside the port (TCustomComportLNK330). The
// channel is a second request/response path over the same port for the LNK-330 modem; while one
// of its commands is in progress it owns the received bytes and the port's failures, and while a
// command settings set is applied the user settings are not kept in step with the port.
// Without a channel the port behaves as a plain HART port.
#include "link/serial_device.h"

class TComportCommandChannel {
public:
  virtual ~TComportCommandChannel() = default;

  // A modem command is in progress: received bytes and failures belong to the channel.
  virtual bool CommandModeActive() const = 0;
  // One of the command settings sets is applied to the port in place of the user settings.
  virtual bool CommandSetApplied() const = 0;
  // The modem talks through its Bluetooth serial link: a new port name belongs to the
  // Bluetooth command set instead of the USB one.
  virtual bool BluetoothSerialCommMode() const { return false; }

  // Steps around opening and closing, in the order the port runs them.
  virtual void AfterOpenBeforeDTR() {}
  virtual void AfterOpen() {}
  virtual void BeforeClose() {}
  virtual void AfterClose() {}

  // Only called while CommandModeActive().
  virtual void Receive(int /*count*/) {}
  virtual void Exception(const SerialError& /*error*/) {}
  // A frame the channel wrote in the background has left (or failed; see SerialDevice).
  virtual void WriteDone(bool /*ok*/, int /*written*/) {}

  // The HART side finished its transaction: a modem command that waits for the line may start.
  virtual void HartLineFree() {}

  // The modem sub-type taken from the port list changed.
  virtual void DevSubTypeChanged(int /*subType*/) {}
};
