/*
 * Maps the port's enumerated settings onto the device's numeric SerialLineSettings.
 */
#include "link/serial_port_settings.h"

#include <iterator>

int BaudRateValue(TBaudRate rate) {
  // Indexed by TBaudRate, so the order must match the enum; brCustom at index 0 gives 0, as does
  // any value outside the table.
  static constexpr int values[] = {0,     110,   300,   600,   1200,   2400,   4800,   9600,
                                   14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
  const int index = static_cast<int>(rate);
  return (index >= 0 && index < static_cast<int>(std::size(values))) ? values[index] : 0;
}

SerialLineSettings ToSerialLineSettings(TBaudRate rate, int customBaudRate, const TParity& parity,
                                        TStopBits stopBits, TDataBits dataBits) {
  SerialLineSettings s;
  s.BaudRate = rate == brCustom ? customBaudRate : BaudRateValue(rate);
  // dbFive is 0, so dbEight gives 5 + 3 = 8 bits.
  s.DataBits = 5 + static_cast<int>(dataBits);
  switch (parity.Bits) {
    case prNone: s.Parity = TSerialParity::None; break;
    case prOdd: s.Parity = TSerialParity::Odd; break;
    case prEven: s.Parity = TSerialParity::Even; break;
    case prMark: s.Parity = TSerialParity::Mark; break;
    case prSpace: s.Parity = TSerialParity::Space; break;
  }
  // Both sbOne5StopBits and sbTwoStopBits become 2.
  s.StopBits = stopBits == sbOneStopBit ? 1 : 2;
  return s;
}
