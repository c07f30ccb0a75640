#pragma once
// The line settings of a serial port as the port object keeps them: bit rate, parity, stop and
// data bits, driver queue sizes, flow control and the line events the port waits for. They are
// mapped onto the device's SerialLineSettings when applied to an open port.
#include "link/serial_device.h"

#include <cstdint>

enum TBaudRate {
  brCustom,
  br110,
  br300,
  br600,
  br1200,
  br2400,
  br4800,
  br9600,
  br14400,
  br19200,
  br38400,
  br56000,
  br57600,
  br115200,
  br128000,
  br256000
};

// Bits per second of a rate (0 for brCustom, whose rate is held separately).
int BaudRateValue(TBaudRate rate);

enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };

struct TParity {
  TParityBits Bits = prNone;
  bool Check = false;    // the driver checks parity
  bool Replace = false;  // bytes with a parity error are replaced
  std::uint8_t ReplaceChar = 0;
  bool operator==(const TParity&) const = default;
};

struct TBufferSizeSettings {
  int InputSize = 1024;
  int OutputSize = 1024;
  bool operator==(const TBufferSizeSettings&) const = default;
};

enum TDTRFlowControl { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

struct TFlowControlSettings {
  bool OutCTSFlow = false;
  bool OutDSRFlow = false;
  bool XonXoffIn = false;
  bool XonXoffOut = false;
  TDTRFlowControl DTRControl = dtrDisable;
  TRTSFlowControl RTSControl = rtsDisable;
  bool operator==(const TFlowControlSettings&) const = default;
};

// Line events as a set of bits.
enum TComEvent { evRxChar, evRxFlag, evTxEmpty, evCTS, evDSR, evRLSD, evBreak, evError, evRing };
using TComEvents = std::uint32_t;
constexpr TComEvents ComEventBit(TComEvent e) { return TComEvents(1) << e; }

// The device's view of the line settings. brCustom uses `customBaudRate`; one and a half stop
// bits are given to the device as two.
SerialLineSettings ToSerialLineSettings(TBaudRate rate, int customBaudRate, const TParity& parity,
                                        TStopBits stopBits, TDataBits dataBits);
