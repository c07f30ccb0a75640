#pragma once
// The serial ports the system announces, read from udev: ttys with a real device behind them
// (USB, PCI, PNP, or a platform UART whose type is known; the serial-base devices of newer
// kernels are looked through, and a built-in UART of type 0 is not fitted) and the Bluetooth
// serial ports (/dev/rfcomm*). A monitor reports ports that come and go; its descriptor is
// watched on the event loop, so nothing waits for it.
#include "core/event_loop.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

enum class TSerialPortKind { Builtin, Usb, Bluetooth };

struct TSerialPortInfo {
  std::string DevNode;  // /dev/ttyUSB0
  TSerialPortKind Kind = TSerialPortKind::Builtin;
  // USB ports: the attributes of the USB device behind the port.
  std::uint16_t VID = 0, PID = 0, BcdDevice = 0;
  std::string Product, Serial;
  // Bluetooth ports: the address of the paired device ("AA:BB:CC:DD:EE:FF").
  std::string BluetoothAddress;
};

// The name BlueZ stored for the paired device `address` ("" when none): the "Name=" line of
// <storage>/<adapter>/<address>/info.
std::string BlueZPairedDeviceName(const std::string& address, const std::string& storage = "/var/lib/bluetooth");

// Every serial port udev lists now, in udev's order.
std::vector<TSerialPortInfo> EnumerateSerialPorts();

class TUdevPortMonitor {
public:
  explicit TUdevPortMonitor(EventLoop& loop);
  ~TUdevPortMonitor();
  TUdevPortMonitor(const TUdevPortMonitor&) = delete;
  TUdevPortMonitor& operator=(const TUdevPortMonitor&) = delete;

  // False when udev could not be reached (then nothing is reported).
  bool Active() const { return watch_ != 0; }

  // A port appeared / disappeared (its device node).
  std::function<void(const std::string&)> OnPortAdded;
  std::function<void(const std::string&)> OnPortRemoved;

private:
  void Readable();
  EventLoop& loop_;
  struct udev* udev_ = nullptr;
  struct udev_monitor* monitor_ = nullptr;
  EventLoop::Handle watch_ = 0;
};
