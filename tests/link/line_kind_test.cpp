#include "link/line_kind.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LineKind, APortNameTellsTheKindAsFarAsItCan) {
  const struct {
    const char* name;
    TLineKind kind;
  } cases[] = {
      {"demo", lk_DemoLine},
      {"hart-ip://127.0.0.1:5094", lk_HartIpUdp},
      {"hart-ip+tcp://[fd00::5]", lk_HartIpTcp},
      {"hart-ip+tcp://no host", lk_HartIpTcp},
      {"/dev/rfcomm0", lk_ModemBluetooth},
      {"/dev/ttyUSB3", lk_UsbSerialAdapter},
      {"/dev/ttyACM0", lk_UsbSerialAdapter},
      {"/dev/ttyS0", lk_SerialPort},
      {"/dev/pts/7", lk_SerialPort},
      {"", lk_SerialPort},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind, LineKindOfPortName(c.name)) << c.name;
}

// On a wired line a try at a silent address (the first-byte wait and the quiet gap after it) is
// exactly the standard's RT1, and the wait covers the slave time-out plus the first character;
// a USB or radio link adds its latency, a network line has no character timing.
TEST(LineKind, DefaultsKeepTheStandardsTiming) {
  const double character = 11.0 * 1000.0 / 1200.0;
  const int rt1 = static_cast<int>(std::lround(33 * character));
  const TLineTiming& wired = LineKindDefaults(lk_SerialPort);
  EXPECT_EQ(rt1, wired.FirstByteTimeout + wired.GapTime);
  EXPECT_GE(wired.FirstByteTimeout, 29 * character);
  EXPECT_GT(wired.GapTime, character);
  EXPECT_EQ(2, wired.ScanTries);
  EXPECT_EQ(0, wired.RepeatWaitStepMs);
  for (TLineKind kind : {lk_UsbSerialAdapter, lk_ModemUsb, lk_ModemBluetooth})
    EXPECT_GT(LineKindDefaults(kind).FirstByteTimeout, LineKindDefaults(lk_SerialPort).FirstByteTimeout) << LineKindName(kind);
  for (TLineKind kind : {lk_HartIpUdp, lk_HartIpTcp}) {
    EXPECT_EQ(0, LineKindDefaults(kind).GapTime);
    EXPECT_LT(LineKindDefaults(kind).FirstByteTimeout, LineKindDefaults(lk_SerialPort).FirstByteTimeout);
  }
}
