#pragma once
// What the polling benchmarks share: a measured-value window that is always shown (so the
// network polls its instrument), a simulated line of the maker's instruments with its engine and
// network, and the processor time of this process.
#include "core/event_loop.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "network/node_network_settings_holder.h"
#include "sim/sim_line.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"

#include <ctime>
#include <memory>

class ShownWindow : public TDevWindow {
public:
  bool IsWindowVisible() const override { return true; }
};

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One simulated line of `instruments` of the maker's level transmitters (polling addresses 0
// up, multidrop), paced like a real 1200 bit/s line, with its engine and network (node
// `lineIndex` + 1).
struct PolledLine {
  SimLine Sim;
  SimWire* Wire = nullptr;
  std::unique_ptr<TComEngine> Engine;
  std::unique_ptr<THARTNetwork> Net;
};

inline std::unique_ptr<PolledLine> MakePolledLine(EventLoop& loop, int lineIndex, int instruments,
                                                  const TNodeNetworkSettingsHolder& settings) {
  auto line = std::make_unique<PolledLine>();
  for (int a = 0; a < instruments; ++a) {
    SimIdentity id;
    id.ManufacturerID = kSimMakerManufacturer;
    id.DeviceType = SimMakerDeviceType(SimMakerModel::UE500);
    id.DeviceID = static_cast<std::uint32_t>(0x100000 + lineIndex * 0x100 + a);
    id.PollingAddress = static_cast<std::uint8_t>(a);
    line->Sim.Add(std::make_unique<SimMakerInstrument>(SimMakerModel::UE500, id));
  }
  auto wire = std::make_unique<SimWire>(loop, line->Sim);
  line->Wire = wire.get();
  line->Wire->SetPacing(SimWire::TPacing::Paced);
  line->Engine = std::make_unique<TComEngine>(loop, std::move(wire));
  line->Engine->SetPort("sim");
  settings.ApplyToEngine(*line->Engine);
  line->Engine->Open();
  line->Net = std::make_unique<THARTNetwork>(loop, lineIndex + 1);
  line->Net->SetComEngine(line->Engine.get());
  line->Net->FOnlyFirstDetect = false;
  return line;
}

// Every instrument the network found gets a measured-value window that is always shown.
inline void ShowEveryMeasWindow(THARTNetwork& net) {
  for (int d = 0; d < net.DeviceCount(); ++d) {
    TDevWindowFactories::Register(dwk_Meas, net.GetDevice_(d)->GetMeasWindowClass(),
                                  [](TDev_HartGeneric&, const TDevWindowPlace&) { return std::make_unique<ShownWindow>(); });
    net.ShowDeviceMeroAblak(d, {});
  }
}
