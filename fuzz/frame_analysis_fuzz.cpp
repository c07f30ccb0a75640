// Answers of any shape, to any command the program sends: the first two bytes choose the
// command and the instrument's HART revision, the rest is the answer.
#include "hart/hart_generic.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  THART_Generic instrument;
  TDevice device{};
  device.Enabled = true;
  device.Saddress = 0;
  device.DevID = 0x123456;
  device.DevFactID = 151;
  device.DevTypeID = 3;
  device.DevHARTType = (data[1] & 1) ? 7 : 5;
  instrument.SetDeviceIDData(device);
  if (data[1] & 2) {
    instrument.BeginLongSlaveFrame(instrument.GetLaddress(), data[0]);
    instrument.EndLongSlaveFrame();
  } else {
    instrument.BeginShortSlaveFrame(0, data[0]);
    instrument.EndShortSlaveFrame();
  }
  instrument.Process(data + 2, static_cast<int>(size - 2));
  return 0;
}
