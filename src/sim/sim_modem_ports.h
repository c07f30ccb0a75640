#pragma once
// Port names that lead to simulated LNK-330 modems, for tests and pictures: a USB port name leads
// to a modem's command interface, a Bluetooth port name to its Bluetooth module. Every open makes
// a new device on the wire behind the name, and only the latest opener hears it (as with a
// second open of a tty). A Bluetooth port connects only while the modem's module is on, and the
// module's greetings reach the computer only while that port is open.
#include "core/event_loop.h"
#include "link/serial_device.h"
#include "sim/sim_line.h"
#include "sim/sim_modem.h"
#include "sim/sim_wire.h"

#include <map>
#include <memory>
#include <string>

class SimModemPorts {
public:
  // The modems sit in front of a demo line of their own.
  explicit SimModemPorts(EventLoop& loop);
  ~SimModemPorts();
  SimModemPorts(const SimModemPorts&) = delete;
  SimModemPorts& operator=(const SimModemPorts&) = delete;

  // `port` leads to `modem`'s command interface (a USB port).
  void Add(const std::string& port, SimModem& modem);
  // `port` is `modem`'s Bluetooth link: it opens only while the module is on, and the module's
  // greetings arrive on it while it is open.
  void AddBluetooth(const std::string& port, SimModem& modem);
  // `modem`'s module greets through `port` (already added) while it is open.
  void LinkBluetooth(SimModem& modem, const std::string& port);
  // A byte nobody asked for on `port` (while it is open).
  void Noise(const std::string& port);

  std::unique_ptr<SerialDevice> Make(const std::string& port);
  SerialDeviceFactory Factory() {
    return [this](const std::string& port) { return Make(port); };
  }
  SimLine& Line() { return *line_; }
  // The wire behind `port` (null when unknown).
  SimWire* Wire(const std::string& port);

  class End;

private:
  EventLoop& loop_;
  std::unique_ptr<SimLine> line_;
  std::map<std::string, std::unique_ptr<End>> ends_;
};
