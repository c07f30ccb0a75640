/*
 * Each port name maps to an End that holds a SimWire to a modem in front of the shared demo line.
 * Make gives out a WireEnd device for a name. Opening a WireEnd makes it the End's current device,
 * and the wire's received and error callbacks reach only that device. A Bluetooth port refuses to
 * open while the modem's module is off or the modem is switched off. LinkBluetooth lets the modem
 * push its greeting into that port's wire.
 */
#include "sim/sim_modem_ports.h"

#include "sim/demo_line.h"

namespace {

class WireEnd;

}  // namespace

// The wire behind one port name and the device that opened it last.
class SimModemPorts::End {
public:
  End(EventLoop& loop, SimLine& line) : wire(loop, line) {}
  SimWire wire;
  // This is the device that opened most recently; it is null when none has opened or that device
  // was destroyed.
  SerialDevice* current = nullptr;
  const SimModem* bluetoothOf = nullptr;  // set for a Bluetooth link
};

namespace {

// The computer's end of a simulated wire.
class WireEnd : public SerialDevice {
public:
  explicit WireEnd(SimModemPorts::End& end) : end_(end) {}
  // Clearing current keeps wire callbacks from reaching a destroyed device.
  ~WireEnd() override {
    if (end_.current == this) end_.current = nullptr;
  }
  bool Open(const std::string& name, std::string& error) override {
    if (end_.bluetoothOf && !(end_.bluetoothOf->BluetoothOn && !end_.bluetoothOf->SwitchedOff)) {
      error = "Host is down";
      return false;
    }
    // current is set before the wire opens, so an older device stops hearing the wire from this
    // point on.
    end_.current = this;
    return end_.wire.Open(name, error);
  }
  void Close() override {
    // A close from a device that has been superseded leaves the wire open for the newer one.
    if (end_.current == this) end_.wire.Close();
  }
  bool IsOpen() const override { return end_.current == this && end_.wire.IsOpen(); }
  // These calls reach the wire whether or not this device is current.
  bool Configure(const SerialLineSettings& s) override { return end_.wire.Configure(s); }
  int Write(const std::uint8_t* data, int count) override { return end_.wire.Write(data, count); }
  int BytesWaiting() override { return end_.wire.BytesWaiting(); }
  int Read(std::uint8_t* buffer, int maxCount) override { return end_.wire.Read(buffer, maxCount); }
  void Purge(bool input, bool output) override { end_.wire.Purge(input, output); }
  void SetDTR(bool on) override { end_.wire.SetDTR(on); }
  bool DTR() const override { return end_.wire.DTR(); }

private:
  SimModemPorts::End& end_;
};

}  // namespace

SimModemPorts::SimModemPorts(EventLoop& loop) : loop_(loop), line_(MakeDemoLine()) {}

SimModemPorts::~SimModemPorts() = default;

void SimModemPorts::Add(const std::string& port, SimModem& modem) {
  auto end = std::make_unique<End>(loop_, *line_);
  End& e = *end;
  e.wire.SetModem(&modem);
  // The callbacks hold the End by reference; adding the same port name again replaces and destroys
  // the old End.
  e.wire.OnReceived = [&e](int n) {
    if (e.current && e.current->OnReceived) e.current->OnReceived(n);
  };
  e.wire.OnError = [&e](const SerialError& error) {
    if (e.current && e.current->OnError) e.current->OnError(error);
  };
  ends_[port] = std::move(end);
}

void SimModemPorts::AddBluetooth(const std::string& port, SimModem& modem) {
  Add(port, modem);
  ends_.at(port)->bluetoothOf = &modem;
  LinkBluetooth(modem, port);
}

void SimModemPorts::LinkBluetooth(SimModem& modem, const std::string& port) {
  modem.BluetoothLinkOut = [this, port](const SimBytes& bytes, int delayMs) {
    End& e = *ends_.at(port);
    // The modem answers "NO" when nobody has the port open.
    if (!e.current || !e.wire.IsOpen()) return false;
    e.wire.Inject(bytes, delayMs);
    return true;
  };
}

void SimModemPorts::Noise(const std::string& port) {
  End& e = *ends_.at(port);
  // A single 0x55 byte is injected, and only while a device has the port open.
  if (e.current && e.wire.IsOpen()) e.wire.Inject({0x55});
}

std::unique_ptr<SerialDevice> SimModemPorts::Make(const std::string& port) {
  auto it = ends_.find(port);
  // Unknown names give null.
  if (it == ends_.end()) return nullptr;
  return std::make_unique<WireEnd>(*it->second);
}

SimWire* SimModemPorts::Wire(const std::string& port) {
  auto it = ends_.find(port);
  return it == ends_.end() ? nullptr : &it->second->wire;
}
