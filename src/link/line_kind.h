#pragma once
// What a line is (a wired serial port, a USB serial adapter, the maker's modem over USB or over
// Bluetooth, a HART-IP connection over UDP or TCP, the simulated demo line) and the timing that
// fits it: the wait for the first answer byte, the gap that ends an answer that never completes
// (and the quiet time before a request after an exchange without its own answer), how much
// each repeat adds to both, and how often an address that does not answer is asked during a
// scan. The README's table gives the reason for every figure.
#include <cstdint>
#include <string>

enum TLineKind {
  lk_SerialPort,         // a built-in or plain serial port
  lk_UsbSerialAdapter,   // a USB serial adapter
  lk_ModemUsb,           // the maker's modem on its USB link
  lk_ModemBluetooth,     // a Bluetooth serial port (the maker's modem on its Bluetooth link)
  lk_HartIpUdp,
  lk_HartIpTcp,
  lk_DemoLine,
};
constexpr int kLineKindCount = lk_DemoLine + 1;

struct TLineTiming {
  std::int32_t FirstByteTimeout;  // ms
  std::int32_t GapTime;           // ms
  std::uint8_t ScanTries;         // tries at an address that does not answer
  std::int32_t RepeatWaitStepMs;  // added to the first-byte wait by every repeat
  std::int32_t RepeatGapStepMs;   // added to the gap by every repeat
};

const TLineTiming& LineKindDefaults(TLineKind kind);
// "wired serial port", "USB serial adapter", ...: for the dialog and the help texts.
const char* LineKindName(TLineKind kind);
// The kind a port name shows by itself: "demo", the HART-IP schemes, /dev/rfcomm* (Bluetooth),
// /dev/ttyUSB* and /dev/ttyACM* (USB); any other name is a wired serial port. Only the port
// list can tell the maker's USB modem from another USB adapter.
TLineKind LineKindOfPortName(const std::string& name);
