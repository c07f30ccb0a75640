#include "sim/line_ports.h"

#include "link/hart_ip_address.h"
#include "link/hart_ip_device.h"
#include "link/termios_serial_device.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"

LinePorts::LinePorts(EventLoop& loop) : loop_(loop) {}
LinePorts::~LinePorts() = default;

SerialDeviceFactory LinePorts::Factory() {
  return [this](const std::string& name) -> std::unique_ptr<SerialDevice> {
    if (name == DemoPortName) {
      if (!demoLine_) demoLine_ = MakeDemoLine();
      auto wire = std::make_unique<SimWire>(loop_, *demoLine_);
      // Like a real line: the request leaves at 1200 bit/s, and the answer's wait starts only
      // once its last byte is out.
      wire->SetPacing(SimWire::TPacing::Paced);
      wire->SetSendInBackground(true);
      return wire;
    }
    // "hart-ip://..." (UDP) and "hart-ip+tcp://..." (TCP) open a HART-IP connection.
    if (IsHartIpPortName(name)) return std::make_unique<THartIpDevice>(loop_);
    return std::make_unique<TermiosSerialDevice>(loop_);
  };
}
