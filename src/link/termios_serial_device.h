#pragma once
// SerialDevice on a Linux tty. Only a character device that is a tty is opened, close-on-exec and
// exclusively (TIOCEXCL: no second program can open it meanwhile); the line runs in
// raw mode with the given rate, data bits, parity and stop bits and no flow control. RTS is
// raised around each write and dropped once tcdrain says the bytes are out; DTR is driven
// explicitly. Pseudo-terminals are accepted: where they have no modem lines the ioctls' ENOTTY/
// EINVAL is ignored and the requested DTR level is only remembered.
//
// Received bytes are moved from the tty into the device's own input queue (the size of a driver
// queue, 1024 bytes; bytes beyond it are lost as in a driver overrun and reported through
// OnError) as soon as the fd is readable, and OnReceived reports how many the queue holds.
// Bytes left unread therefore never keep the event loop busy. A hang-up or EIO/ENXIO/ENODEV is reported once through OnError as a
// lost port ("ReadFile function failed"); the device then closes itself.
#include "core/event_loop.h"
#include "link/serial_device.h"

#include <deque>
#include <memory>

class TermiosSerialDevice : public SerialDevice {
public:
  static constexpr int InputQueueSize = 1024;

  explicit TermiosSerialDevice(EventLoop& loop);
  ~TermiosSerialDevice() override;

  // A factory for ports whose names are tty paths.
  static SerialDeviceFactory Factory(EventLoop& loop) {
    return [&loop](const std::string&) { return std::make_unique<TermiosSerialDevice>(loop); };
  }

  bool Open(const std::string& name, std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool Configure(const SerialLineSettings& settings) override;
  int Write(const std::uint8_t* data, int count) override;
  int BytesWaiting() override { return static_cast<int>(input_.size()); }
  int Read(std::uint8_t* buffer, int maxCount) override;
  void Purge(bool input, bool output) override;
  void SetDTR(bool on) override;
  bool DTR() const override { return dtr_; }

  // The fd, for tests that need to look at the line.
  int Fd() const { return fd_; }

private:
  void Readable();
  void PortLost(int error);
  // Sets or clears modem-line bits; false only on a real failure (not on a line a pty lacks).
  bool ModemLines(int bits, bool on);
  // Reports a failure from the event loop, never from inside the call that failed.
  void Report(TSerialErrorKind kind, const std::string& message, int error);

  EventLoop& loop_;
  int fd_ = -1;
  EventLoop::Handle watch_ = 0;
  bool dtr_ = false;
  std::deque<std::uint8_t> input_;
  // Guards posted reports against a device that is gone by the time they run.
  std::shared_ptr<TermiosSerialDevice*> self_;
};
