#pragma once
// SerialDevice on a Linux tty. Only a character device that is a tty is opened, close-on-exec and
// exclusively: the port's lock file and a lock on its descriptor (PortLock) keep every other
// process out, root included, and a port someone else holds is refused with its holder named;
// TIOCEXCL keeps programs that honour no lock from opening it meanwhile. The line runs in
// raw mode with the given rate, data bits, parity and stop bits and no flow control. DTR is
// driven explicitly. Pseudo-terminals are accepted: where they have no modem lines the ioctls'
// ENOTTY/EINVAL is ignored and the requested DTR level is only remembered.
//
// A write never holds the program: RTS is raised, the tty takes what it can, and the rest waits
// for the descriptor to become writable. Once every byte is taken, a timer at the frame's
// expected end (the bytes still queued x bits per character / rate) asks the driver whether the
// transmitter is empty (TIOCSERGETLSR), again every character time until it is; RTS then drops
// and OnWriteDone reports the frame sent. A driver that cannot tell gets its output queue
// (TIOCOUTQ) watched instead, with one character time for the shift register once the queue is
// empty and the whole frame's time has passed. A tty that takes no byte, or does not empty, for
// two seconds fails the write.
//
// Received bytes are moved from the tty into the device's own input queue (the size of a driver
// queue, 1024 bytes; bytes beyond it are lost as in a driver overrun and reported through
// OnError) as soon as the fd is readable, and OnReceived reports how many the queue holds.
// Bytes left unread therefore never keep the event loop busy. A hang-up or EIO/ENXIO/ENODEV is reported once through OnError as a
// lost port ("ReadFile function failed"); the device then closes itself.
#include "core/event_loop.h"
#include "link/port_lock.h"
#include "link/serial_device.h"
#include "link/tty_calls.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TermiosSerialDevice : public SerialDevice {
public:
  static constexpr int InputQueueSize = 1024;

  // `calls` (the driver's by default) must outlive the device; `lockDirectory` is where the
  // ports' lock files live.
  explicit TermiosSerialDevice(EventLoop& loop, TtyCalls& calls = TtyCalls::Driver(),
                               std::string lockDirectory = PortLock::SystemDirectory());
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
  bool Sending() const override { return sending_; }
  int BytesWaiting() override { return static_cast<int>(input_.size()); }
  int Read(std::uint8_t* buffer, int maxCount) override;
  void Purge(bool input, bool output) override;
  void SetDTR(bool on) override;
  bool DTR() const override { return dtr_; }

  // The fd, for tests that need to look at the line.
  int Fd() const { return fd_; }

private:
  void Readable();
  // Hands the driver what it takes of the frame; errno of a real failure, else 0.
  int WriteSome();
  void Writable();
  // Every byte is taken: the transmitter is asked at the frame's expected end.
  void AwaitTransmitterEmpty();
  void CheckTransmitterEmpty();
  void StartSendTimer(int ms, void (TermiosSerialDevice::*step)());
  void SendStalled();
  void SendFailed(int error);
  // RTS down, the watch and the timer of the send gone; OnWriteDone is the caller's.
  void EndSend();
  // Milliseconds the line needs for `bytes` characters at the configured rate and framing.
  int LineTimeMs(std::int64_t bytes) const;
  void PortLost(int error);
  // Sets or clears modem-line bits; false only on a real failure (not on a line a pty lacks).
  bool ModemLines(int bits, bool on);
  // Reports a failure from the event loop, never from inside the call that failed.
  void Report(TSerialErrorKind kind, const std::string& message, int error);

  EventLoop& loop_;
  TtyCalls& calls_;
  PortLock lock_;  // held from Open until Close or the port's loss
  int fd_ = -1;
  EventLoop::Handle watch_ = 0;
  SerialLineSettings line_;
  // The frame being sent: its bytes, how many the driver took, when it started, and the watch or
  // timer of its next step.
  bool sending_ = false;
  std::vector<std::uint8_t> frame_;
  std::size_t taken_ = 0;
  std::int64_t sendStartMs_ = 0;
  std::int64_t giveUpMs_ = 0;            // a send that has not ended by then failed
  std::int64_t queueEmptySinceMs_ = -1;  // when a driver without TIOCSERGETLSR had an empty queue
  EventLoop::Handle writableWatch_ = 0;
  EventLoop::Handle sendTimer_ = 0;
  bool dtr_ = false;
  std::deque<std::uint8_t> input_;
  // Guards posted reports against a device that is gone by the time they run.
  std::shared_ptr<TermiosSerialDevice*> self_;
};
