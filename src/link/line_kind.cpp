#include "link/line_kind.h"

#include "link/hart_ip_address.h"

namespace {

// At 1200 bit/s a character of 11 bits takes 9.17 ms. A slave must begin its answer within the
// slave time-out of 28 character times (257 ms); a primary master may send again 33 character
// times after its request (RT1, 303 ms). A try at an address that does not answer costs the
// first-byte timeout plus the gap (the quiet time the engine keeps before the next request), so
// on a wired line the two add up to RT1: the timeout is the slave time-out plus the one
// character in which the first byte arrives (266 ms), the gap the rest (37 ms, four character
// times, also the longest a UART holds received bytes back).
constexpr TLineTiming kTimings[kLineKindCount] = {
    // wired serial port: the standard's timing
    {266, 37, 2, 0, 0},
    // USB serial adapter: the adapter holds received bytes back for its latency timer (16 ms)
    // and a USB frame more, so the first byte may show 20 ms later; the gap stays above the
    // pause between the adapter's hand-overs
    {286, 37, 2, 0, 0},
    // the maker's modem on USB: the same chip and latency as a USB adapter
    {286, 37, 2, 0, 0},
    // Bluetooth: the radio link adds up to 60 ms each way and hands bytes over in packets, so
    // the gap allows 100 ms between them; a link that stalls gets longer waits per repeat
    {386, 100, 2, 100, 50},
    // HART-IP: the answer is one message, so there is no gap; a device answers from the network
    // in a few ms, so 100 ms is a generous round trip, and an address that does not answer is
    // asked once during a scan (the transport loses nothing on TCP, rarely anything on a LAN)
    {100, 0, 1, 0, 0},
    {100, 0, 1, 0, 0},
    // the demo line is paced like a wired line, but its instruments answer 20 ms after a request
    {150, 37, 2, 0, 0},
};

const char* const kNames[kLineKindCount] = {
    "wired serial port", "USB serial adapter", "maker's modem on USB", "Bluetooth serial port",
    "HART-IP over UDP",  "HART-IP over TCP",   "demo line",
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

const TLineTiming& LineKindDefaults(TLineKind kind) {
  const int index = kind >= 0 && kind < kLineKindCount ? kind : lk_SerialPort;
  return kTimings[index];
}

const char* LineKindName(TLineKind kind) { return kNames[kind >= 0 && kind < kLineKindCount ? kind : lk_SerialPort]; }

TLineKind LineKindOfPortName(const std::string& name) {
  if (name == "demo") return lk_DemoLine;
  if (IsHartIpPortName(name)) return StartsWith(name, "hart-ip+tcp:") ? lk_HartIpTcp : lk_HartIpUdp;
  if (StartsWith(name, "/dev/rfcomm")) return lk_ModemBluetooth;
  if (StartsWith(name, "/dev/ttyUSB") || StartsWith(name, "/dev/ttyACM")) return lk_UsbSerialAdapter;
  return lk_SerialPort;
}
