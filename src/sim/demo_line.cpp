#include "sim/demo_line.h"

#include "sim/sim_maker_instrument.h"

namespace {

enum class Kind { Level, Pressure };

struct DemoEntry {
  std::uint16_t Manufacturer;
  std::uint16_t DeviceType;
  std::uint8_t Revision;
  std::uint8_t Address;
  std::uint32_t DeviceID;
  const char* Tag;
  const char* Descriptor;
  Kind What;
  double Height;  // level: tank height (m); pressure: upper range value (kPa)
  double Area;    // level: m2 of tank floor, for the volume
};

// The maker's models: UE500 = 3, UP500 = 4, K210 = 12, HL600 = 30 under manufacturer 151; the
// edition labelled for another company uses 113, 114, 112 and 115 (manufacturer 211 or 151).
constexpr DemoEntry kDemo[] = {
    {151, 3, 5, 0, 0x0A1B01, "LT-101", "BUFFER TANK 1", Kind::Level, 5.0, 3.2},
    {151, 4, 7, 1, 0x0A2C02, "LT-102", "SILO 2 LEVEL", Kind::Level, 12.0, 7.1},
    {151, 12, 7, 2, 0x0C0103, "LT-201", "REACTOR LEVEL", Kind::Level, 20.0, 12.6},
    {151, 30, 5, 3, 0x1E0104, "LS-301", "SUMP HIGH LEVEL", Kind::Level, 2.0, 1.5},
    {211, 113, 5, 4, 0x710105, "LT-401", "CLEAN WATER", Kind::Level, 8.0, 19.6},
    {151, 115, 7, 5, 0x730106, "LS-402", "OVERFLOW CHAMBER", Kind::Level, 3.0, 2.0},
    {38, 6, 5, 7, 0x26A107, "PT-501", "PUMP DISCHARGE", Kind::Pressure, 1000.0, 0.0},
};

// Level, volume, temperature and fill percentage of a tank of the given height.
void SetUpLevel(SimProcess& process, const DemoEntry& entry, int index) {
  SimDeviceVariable& level = process.Variables[0];
  level.Base = entry.Height * 0.55;
  level.Swing = entry.Height * 0.3;
  level.PeriodMs = (15 + 4 * index) * 60 * 1000.0;
  level.Phase = index * 0.9;
  level.Noise = entry.Height * 0.001;
  level.UpperLimit = entry.Height * 1.2;
  level.MinSpan = entry.Height * 0.02;
  SimDeviceVariable& volume = process.Variables[1];
  volume.Factor = entry.Area;
  volume.UpperLimit = entry.Height * 1.2 * entry.Area;
  process.Variables[2].Base = 15.0 + index;
  process.Variables[3].Factor = 100.0 / entry.Height;
  process.Output.UpperRange = entry.Height;
  process.Output.LowerRange = 0.0;
}

// The tank's linearisation table: level to volume, with a narrower bottom.
void SetUpTable(SimMakerInstrument& instrument, const DemoEntry& entry) {
  const float h = static_cast<float>(entry.Height), a = static_cast<float>(entry.Area);
  instrument.LinTable = {{0.0f, 0.0f}, {0.1f * h, 0.05f * h * a}, {0.5f * h, 0.45f * h * a}, {h, 0.95f * h * a}};
  // The maximum measuring distance of the echo-based models is the tank's height.
  if (SimMakerParam* p04 = instrument.HasEchoMap() ? instrument.Param(4) : nullptr) {
    const float height = static_cast<float>(SimFromBase(entry.Height, p04->UnitCode));
    if (!p04->MaxCheck || height <= p04->Max) p04->Value = height;
  }
}

// A pressure transmitter: pressure (kPa, shown in bar) and sensor temperature.
void SetUpPressure(SimProcess& process, const DemoEntry& entry) {
  SimDeviceVariable pressure;
  pressure.Code = 0;
  pressure.Classification = 65;
  pressure.UnitCode = kUnitBar;
  pressure.Base = entry.Height * 0.6;
  pressure.Swing = entry.Height * 0.08;
  pressure.PeriodMs = 3 * 60 * 1000.0;
  pressure.Noise = entry.Height * 0.004;
  pressure.UpperLimit = entry.Height * 1.6;
  pressure.LowerLimit = -100.0;
  pressure.MinSpan = 20.0;
  pressure.SensorSerial = entry.DeviceID;
  SimDeviceVariable temperature = process.Variables[2];
  temperature.Code = 1;
  temperature.Base = 24.0;
  process.Variables = {pressure, temperature};
  process.Assignment = {0, 1, 1, 1};
  process.Output.UpperRange = entry.Height;
  process.Output.LowerRange = 0.0;
}

}  // namespace

std::unique_ptr<SimLine> MakeDemoLine() {
  auto line = std::make_unique<SimLine>();
  int index = 0;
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
    // The maker's models (either edition) answer their device-specific commands as well.
    const bool maker = entry.Manufacturer == kSimMakerManufacturer || entry.Manufacturer == kSimCustomerManufacturer;
    std::unique_ptr<SimInstrument> instrument = maker ? MakeSimMakerInstrument(id) : std::make_unique<SimInstrument>(id);
    instrument->Config.Tag = entry.Tag;
    instrument->Config.Descriptor = entry.Descriptor;
    instrument->Config.LongTag = std::string(entry.Tag) + " " + entry.Descriptor;
    instrument->Config.Message = "DEMO LINE INSTRUMENT";
    instrument->Config.FinalAssemblyNumber = entry.DeviceID ^ 0x5A5A5A;
    instrument->Config.LoopCurrentMode = entry.Address == 0 ? 1 : 0;
    if (entry.What == Kind::Level) {
      SetUpLevel(instrument->Process, entry, index);
      if (auto* model = dynamic_cast<SimMakerInstrument*>(instrument.get())) SetUpTable(*model, entry);
    }
    else
      SetUpPressure(instrument->Process, entry);
    line->Add(std::move(instrument));
    ++index;
  }
  return line;
}
