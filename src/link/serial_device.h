#pragma once
// The seam between the serial port object and a real or simulated line. Implementations: the
// termios device (link/termios_serial_device.h) and the in-process wire to the simulator
// (sim/). Notifications arrive on the event-loop thread, never from inside Write.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class TSerialParity { None, Odd, Even, Mark, Space };

struct SerialLineSettings {
  int BaudRate = 1200;
  int DataBits = 8;
  TSerialParity Parity = TSerialParity::Odd;
  int StopBits = 1;
  bool operator==(const SerialLineSettings&) const = default;
};

// What went wrong on the device. The message keeps the serial library's wording
// ("ReadFile function failed", "WriteFile function failed", "PurgeComm function failed") for
// the failures that mean the device is gone, because the engine logs and recognises them.
enum class TSerialErrorKind { ReadFailed, WriteFailed, PurgeFailed, Other };

struct SerialError {
  TSerialErrorKind Kind = TSerialErrorKind::Other;
  std::string Message;        // the library's message
  int SystemCode = 0;         // errno (or 0)
  std::string SystemMessage;  // strerror text (or empty)
};

class SerialDevice {
public:
  virtual ~SerialDevice() = default;

  // Opens the named device; on failure returns false with a text for the user in `error`.
  virtual bool Open(const std::string& name, std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual bool Configure(const SerialLineSettings& settings) = 0;

  // Sends a frame: RTS is raised for it and dropped once its last byte has left the transmitter.
  // Returns the number of bytes taken (0 on failure, which is also reported via OnError). A
  // device that sends in the background is Sending() after Write and reports the end through
  // OnWriteDone; one that is not has sent the bytes when Write returns and reports nothing.
  virtual int Write(const std::uint8_t* data, int count) = 0;
  // A frame is still leaving; a further Write is refused until OnWriteDone.
  virtual bool Sending() const { return false; }
  // Bytes received and not read yet.
  virtual int BytesWaiting() = 0;
  // Reads at most `maxCount` bytes; returns how many were read.
  virtual int Read(std::uint8_t* buffer, int maxCount) = 0;
  virtual void Purge(bool input, bool output) = 0;
  virtual void SetDTR(bool on) = 0;
  virtual bool DTR() const = 0;
  // The open device takes requests. A network line opens before its session is up and is not
  // ready until then; it says so through OnReady. A serial line is ready once it is open.
  virtual bool Ready() const { return true; }

  // Bytes are waiting (argument: how many).
  std::function<void(int)> OnReceived;
  // A driver call failed; the device may be gone.
  std::function<void(const SerialError&)> OnError;
  // A background send ended: `ok` when the whole frame has left and RTS is down; otherwise it
  // failed after `written` bytes were taken (the failure also reported via OnError, after this).
  // A purge of the output queue or a close ends a send without it.
  std::function<void(bool ok, int written)> OnWriteDone;
  // The open device has become ready (see Ready).
  std::function<void()> OnReady;
};

// Makes the device for a port name (a tty path, or the simulator's demo line); null when there is
// none for that name.
using SerialDeviceFactory = std::function<std::unique_ptr<SerialDevice>(const std::string& portName)>;
