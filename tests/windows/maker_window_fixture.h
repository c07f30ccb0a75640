#pragma once
// What the tests of the maker's programming windows share: the demo line scanned up to address
// 5, scripted prompts, and the instruments, their simulators and parameter lists by polling
// address.
#include "demo_network.h"

#include "data/parameters/parameter_holder.h"
#include "sim/sim_maker_instrument.h"

#include <memory>

struct MakerWindowFixture {
  std::unique_ptr<DemoNetwork> demo;
  std::unique_ptr<ScriptedPrompts> prompts;

  bool Start() {
    prompts = std::make_unique<ScriptedPrompts>();
    demo = std::make_unique<DemoNetwork>();
    return demo->Scan(5);
  }
  void Stop() {
    demo.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the freed windows
    prompts.reset();
  }

  TDev_HartGeneric* Slot(int address) { return demo->SlotAt(address); }
  SimMakerInstrument& Sim(int address) { return static_cast<SimMakerInstrument&>(*demo->line->ByPollingAddress(address)); }
  TParameterItems& Items(int address) { return Slot(address)->GetDeviceParametersData().Parameters(); }
  // The programming window of the instrument at `address` as a `Window`, after its opening read.
  template <class Window>
  Window* OpenAs(int address) {
    return dynamic_cast<Window*>(demo->OpenProgWindow(address, *prompts));
  }
  bool Idle(THARTGenericPrgWForm* window) { return demo->ProgWindowIdle(window, *prompts); }
};
