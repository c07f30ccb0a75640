#pragma once
// Which serial device a port name opens, for the tools and the desktop program: "demo" is the
// simulated demo line (paced like a real 1200 bit/s line), anything else a tty path.
#include "core/event_loop.h"
#include "link/serial_device.h"
#include "sim/sim_line.h"

#include <memory>
#include <string>

class LinePorts {
public:
  static constexpr const char* DemoPortName = "demo";

  explicit LinePorts(EventLoop& loop);
  ~LinePorts();
  SerialDeviceFactory Factory();
  // The demo line, once a port opened it (a test makes its instruments misbehave through it).
  SimLine* DemoLine() const { return demoLine_.get(); }

private:
  EventLoop& loop_;
  std::unique_ptr<SimLine> demoLine_;
};
