// Modem answers of any shape to any modem command: the first byte chooses the command (low five
// bits, an index into kCommands) and the link (bit 7: Bluetooth), the rest is the answer.
#include "ports/lnk330_command_engine.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

const int kCommands[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 255, 9, 10, 11, 111, 12, 112, 101, 102, 105, 205, 106, 206, 108};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TLNK330CommandEngine engine;
  if (data[0] & 0x80) engine.SetCommunicationModeState(lnkCommMode_BTSerialPort);
  const int command = kCommands[(data[0] & 0x1F) % std::size(kCommands)];
  if (command == 255) {
    engine.SendCompleteConfigSettings();
  } else if (command == 111) {
    // The second answer of "find the Bluetooth module" follows its first "OK".
    const std::uint8_t ok[] = {'O', 'K'};
    if (engine.SendCmd(11, 0)) engine.ExecuteProcessRecivedData(ok, 2);
  } else {
    engine.SendCmd(command, 1);
  }
  engine.ExecuteProcessRecivedData(data + 1, static_cast<int>(size - 1));
  return 0;
}
