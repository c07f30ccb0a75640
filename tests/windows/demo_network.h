#pragma once
// The demo line on virtual time, scanned once: what the instrument window tests open their
// windows on. The window factories are registered; the descriptors open windows as the device
// list does.
#include "core/virtual_event_loop.h"
#include "devices/dev_hart_generic.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "network/hart_network.h"
#include "sim/demo_line.h"
#include "sim/sim_wire.h"
#include "windows/device_windows.h"
#include "windows/hart_generic_prg_wform.h"
#include "window_test_support.h"

#include <functional>
#include <memory>
#include <string>

struct DemoNetwork {
  VirtualEventLoop loop;
  std::unique_ptr<SimLine> line = MakeDemoLine();
  std::unique_ptr<TComEngine> engine;
  std::unique_ptr<THARTNetwork> net;
  SimWire* wire = nullptr;  // the engine's, to lose the line under it
  // Runs on the new network before it scans (a test's own slot factory, say).
  std::function<void(THARTNetwork&)> BeforeScan;

  // Scans the demo line (every address up to `lastAddress`); false when the scan did not end.
  bool Scan(int lastAddress = 15) {
    auto simWire = std::make_unique<SimWire>(loop, *line);
    wire = simWire.get();
    engine = std::make_unique<TComEngine>(loop, std::move(simWire));
    engine->SetPort("demo");
    engine->Open();
    net = std::make_unique<THARTNetwork>(loop, 1);
    net->SetComEngine(engine.get());
    RegisterDeviceWindows();
    if (BeforeScan) BeforeScan(*net);
    net->FOnlyFirstDetect = false;
    net->Detect(lastAddress);
    return loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 600000);
  }
  ~DemoNetwork() {
    net.reset();  // frees the windows before the factories go
    TDevWindowFactories::Clear();
  }

  // The index of the first instrument whose descriptor names `windowClass` for `kind`; -1: none.
  int Find(TDevWindowKind kind, const std::string& windowClass) const {
    for (int i = 0; i < net->DeviceCount(); ++i) {
      TDev_HartGeneric* slot = net->GetDevice_(i);
      if (slot && ClassOf(*slot, kind) == windowClass) return i;
    }
    return -1;
  }
  static std::string ClassOf(TDev_HartGeneric& slot, TDevWindowKind kind) {
    switch (kind) {
      case dwk_Prog: return slot.GetProgWindowClass();
      case dwk_Meas: return slot.GetMeasWindowClass();
      case dwk_Trend: return slot.GetTrendWindowClass();
      case dwk_UserCal: return slot.GetUserCalWindowClass();
      case dwk_Status: return slot.GetStatusWindowClass();
      default: return {};
    }
  }

  // A descriptor for every instrument that answers, as the desktop program has it: the registry's,
  // else the universal one.
  static void SupportEveryInstrument(THARTNetwork& net) { net.SetSlotFactory(&THARTNetwork::AnyInstrumentSlotFactory); }

  // The descriptor of the instrument at polling `address`; none when it was not found.
  TDev_HartGeneric* SlotAt(int address) const {
    for (int i = 0; i < net->DeviceCount(); ++i)
      if (net->GetDevice(i)->GetDeviceIdentData().GetShortAddress() == address) return net->GetDevice_(i);
    return nullptr;
  }
  // Opens the programming window of the instrument at `address` as the device list does and
  // waits for the reading it starts; none when it did not open.
  THARTGenericPrgWForm* OpenProgWindow(int address, ScriptedPrompts& prompts) {
    TDev_HartGeneric* slot = SlotAt(address);
    if (!slot) return nullptr;
    slot->ShowDevProgWin();
    THARTGenericPrgWForm* window = ProgWindowOf(slot->GetProgWindow());
    return window && ProgWindowIdle(window, prompts) ? window : nullptr;
  }
  // Waits until the scripted answers were taken and the window's command run has ended (or the
  // window closed).
  bool ProgWindowIdle(THARTGenericPrgWForm* window, ScriptedPrompts& prompts) {
    return Drive([&] { return prompts.Answers.empty(); }) &&
           Drive([&] { return net->IsSystemIdle() && (window->Closed() || !window->AblakTiltva()); });
  }

  // Lets Qt run and virtual time pass until `done` or `limitMs` of virtual time.
  bool Drive(const std::function<bool()>& done, int limitMs = 60000) { return ::Drive(loop, done, limitMs); }
};
