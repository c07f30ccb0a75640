#pragma once
// The maker's LNK-330 HART modem, simulated in front of a line. On its command interface (the
// port at 38400 bit/s) it answers the binary configuration commands and the Bluetooth
// module's "AT+" text commands; on the HART interface (1200 bit/s) it takes "AT+" text
// commands (its Bluetooth link) and, while in HART mode, passes every other byte to the line.
// It keeps its configuration, PIN and Bluetooth name, and can stay silent or answer damaged or
// cut-off frames.
#include "link/serial_device.h"
#include "sim/sim_answer.h"
#include "sim/sim_line.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SimModem {
public:
  explicit SimModem(SimLine& line) : line_(line) {}

  enum class TFault { None, Silent, WrongCheckByte, Short };

  // Bytes written by the program at `nowMs` with the port at `settings`; returns the answers.
  std::vector<SimAnswer> Receive(const std::uint8_t* data, std::size_t count, std::int64_t nowMs,
                                 const SerialLineSettings& settings);

  // --- state, for tests and hartsim ---
  int FirmwareMajor = 1;
  int FirmwareMinor = 4;
  bool HartMode = true;          // else service-interface mode
  int ServiceBaudIndex = 0;      // 0…5
  bool BluetoothOn = true;
  bool HasBluetoothModule = true;
  bool RSOn = false;
  bool LoopPowerOn = true;       // loop power and RS
  bool BluetoothLink = false;    // the serial link is switched to Bluetooth
  bool SwitchedOff = false;
  std::string BluetoothName;     // the additional name behind "LNK330-BT"
  std::string Pin = "1234";
  TFault Fault = TFault::None;
  int TurnaroundMs = 5;
  // Every complete command taken, as the modem saw it (binary byte or "AT+" text).
  std::vector<std::string> Commands;
  // The computer's connection to the modem's Bluetooth module (its Bluetooth serial port is
  // open): takes the bytes the module sends, `delayMs` from now; false when there is none.
  std::function<bool(const SimBytes&, int delayMs)> BluetoothLinkOut;

  // The configuration byte of the modem's binary answers.
  std::uint8_t ConfigByte() const;

  static constexpr int kCommandBaud = 38400;

private:
  bool TakeBinary(std::vector<SimAnswer>& out);
  bool TakeText(std::vector<SimAnswer>& out, bool wholeChunk);
  void Binary(std::vector<SimAnswer>& out, std::uint8_t data, bool versionAnswer, std::uint8_t error = 0);
  void Text(std::vector<SimAnswer>& out, const std::string& text, int delayMs = 0);
  void Apply(std::uint8_t configByte);

  SimLine& line_;
  std::vector<std::uint8_t> pending_;
  std::uint8_t lastCommand_ = 0;
};
