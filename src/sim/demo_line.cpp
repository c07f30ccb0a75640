#include "sim/demo_line.h"

namespace {

struct DemoEntry {
  std::uint16_t Manufacturer;
  std::uint16_t DeviceType;
  std::uint8_t Revision;
  std::uint8_t Address;
  std::uint32_t DeviceID;
  const char* Tag;
  const char* Descriptor;
};

// The maker's models: UE500 = 3, UP500 = 4, K210 = 12, HL600 = 30 under manufacturer 151; the
// edition labelled for another company uses 113, 114, 112 and 115 (manufacturer 211 or 151).
constexpr DemoEntry kDemo[] = {
    {151, 3, 5, 0, 0x0A1B01, "LT-101", "BUFFER TANK 1"},
    {151, 4, 7, 1, 0x0A2C02, "LT-102", "SILO 2 LEVEL"},
    {151, 12, 7, 2, 0x0C0103, "LT-201", "REACTOR LEVEL"},
    {151, 30, 5, 3, 0x1E0104, "LS-301", "SUMP HIGH LEVEL"},
    {211, 113, 5, 4, 0x710105, "LT-401", "CLEAN WATER"},
    {151, 115, 7, 5, 0x730106, "LS-402", "OVERFLOW CHAMBER"},
    {38, 6, 5, 7, 0x26A107, "PT-501", "PUMP DISCHARGE"},
};

}  // namespace

std::unique_ptr<SimLine> MakeDemoLine() {
  auto line = std::make_unique<SimLine>();
  for (const DemoEntry& entry : kDemo) {
    SimIdentity id;
    id.ManufacturerID = entry.Manufacturer;
    id.DeviceType = entry.DeviceType;
    id.HartRevision = entry.Revision;
    id.PollingAddress = entry.Address;
    id.DeviceID = entry.DeviceID;
    id.DeviceRevision = entry.Revision == 7 ? 2 : 1;
    id.SoftwareRevision = 3;
    id.HardwareRevision = 2;
    auto instrument = std::make_unique<SimInstrument>(id);
    instrument->Config.Tag = entry.Tag;
    instrument->Config.Descriptor = entry.Descriptor;
    instrument->Config.LongTag = std::string(entry.Tag) + " " + entry.Descriptor;
    instrument->Config.Message = "DEMO LINE INSTRUMENT";
    instrument->Config.FinalAssemblyNumber = entry.DeviceID ^ 0x5A5A5A;
    instrument->Config.LoopCurrentMode = entry.Address == 0 ? 1 : 0;
    line->Add(std::move(instrument));
  }
  return line;
}
