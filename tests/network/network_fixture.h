/*
 * Builds, for each test, one virtual event loop shared by a simulated line of instruments, a
 * SimWire that records every write, a TComEngine that owns that wire and a THARTNetwork driven
 * through the engine. Every measurement and trend window class is registered to yield a
 * FakeWindow, so the network can open windows with no user interface. Tests add instruments with
 * AddMaker or AddOther, run detection with DetectUpTo, then inspect the recorded frames and log
 * lines through the query helpers. The wire pointer is borrowed from the engine, which owns it, so
 * it is valid only while engine lives.
 */
#pragma once
// The network on a simulated line: instruments on a SimLine, the wire and the engine on virtual
// time, the communication log, and windows that only remember whether they are shown.
#include "core/virtual_event_loop.h"
#include "devices/dev_hart_generic.h"
#include "devices/dev_windows.h"
#include "link/com_engine.h"
#include "link/log_model.h"
#include "network/hart_network.h"
#include "sim/sim_line.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Keeps visibility in a plain flag and counts refreshes, so tests can check what the network asked
// of a window.
class FakeWindow : public TDevWindow {
public:
  void ShowWindow() override { visible = true; }
  void HideWindow() override { visible = false; }
  bool IsWindowVisible() const override { return visible; }
  void RefreshValues() override { ++refreshes; }
  bool visible = false;
  int refreshes = 0;
};

class NetworkOnSimLine : public ::testing::Test {
protected:
  NetworkOnSimLine() {
    // The raw wire pointer is taken before ownership moves into the engine, because after the move
    // the unique_ptr is empty.
    auto owned = std::make_unique<SimWire>(loop, line);
    wire = owned.get();
    engine = std::make_unique<TComEngine>(loop, std::move(owned));
    engine->SetLogForm(&log);
    engine->SetPort("sim");
    engine->Open();
    // The network is attached only after the engine has its log and port and is open.
    net = std::make_unique<THARTNetwork>(loop, 1);
    net->SetComEngine(engine.get());
    // Each listed class name is registered for both window kinds, so any class the network looks
    // up gets a FakeWindow; the factory ignores the device and place it is given.
    for (TDevWindowKind kind : {dwk_Meas, dwk_Trend})
      for (const char* cls : {"THARTGenericMeasWForm", "THARTQorGenericMeasWForm", "THARTQorUE500MeasWForm",
                              "THARTQorUP500MeasWForm", "THARTQorHL600MeasWForm", "THARTQorK210MeasWForm",
                              "THARTGenTrendWindow", "THARTQorGenTrendWindow", "THARTQorHL600TrendWindow",
                              "THARTQorK210TrendWindow"})
        TDevWindowFactories::Register(kind, cls, [](TDev_HartGeneric&, const TDevWindowPlace&) {
          return std::make_unique<FakeWindow>();
        });
  }
  ~NetworkOnSimLine() override {
    // The network goes first, while the window registrations it used still exist.
    net.reset();
    // The registry is reached through static calls, so without Clear each test's registrations
    // would remain for the next one.
    TDevWindowFactories::Clear();
  }

  // Uses the maker's manufacturer code and the model's device type, so detection sees a maker
  // instrument at this polling address; the returned reference lets the test set faults or
  // parameters later.
  SimMakerInstrument& AddMaker(std::uint8_t address, std::uint32_t deviceId,
                               SimMakerModel model = SimMakerModel::UE500) {
    SimIdentity id;
    id.ManufacturerID = kSimMakerManufacturer;
    id.DeviceType = SimMakerDeviceType(model);
    id.DeviceID = deviceId;
    id.PollingAddress = address;
    return line.Add(std::make_unique<SimMakerInstrument>(model, id));
  }
  // Like AddMaker but adds a plain SimInstrument, with manufacturer 38 and type 6 unless the
  // caller gives others.
  SimInstrument& AddOther(std::uint8_t address, std::uint32_t deviceId, std::uint16_t manufacturer = 38,
                          std::uint16_t type = 6) {
    SimIdentity id;
    id.ManufacturerID = manufacturer;
    id.DeviceType = type;
    id.DeviceID = deviceId;
    id.PollingAddress = address;
    return line.Add(std::make_unique<SimInstrument>(id));
  }

  // Plain detection of addresses 0..last, run to its end.
  void DetectUpTo(int last) {
    net->FOnlyFirstDetect = false;
    net->Detect(last);
    // Runs the loop until detection is no longer in progress; if the bound of 1000000 is reached
    // first, the ASSERT fails the test.
    ASSERT_TRUE(loop.RunUntil([&] { return !net->DetectingIsProgress(); }, 1000000));
  }

  // Polling address of each command-0 request written, in order.
  std::vector<int> Command0Addresses() const {
    std::vector<int> out;
    for (const SimWire::WriteRecord& w : wire->Writes()) {
      // Leading 0xFF bytes are skipped. Example: FF FF 02 83 00 … gives start at 02, an address of
      // 0x83 & 0x3F = 3 and a command of 0, so 3 is pushed.
      const auto start = std::find_if(w.Bytes.begin(), w.Bytes.end(), [](std::uint8_t b) { return b != 0xFF; });
      // The check start + 2 < end makes sure the bytes at offsets 1 and 2 exist before they are
      // read.
      if (start + 2 < w.Bytes.end() && *start == 0x02 && *(start + 2) == 0) out.push_back(*(start + 1) & 0x3F);
    }
    return out;
  }
  // Command number of each request written (short or long frame).
  std::vector<int> CommandsWritten() const {
    std::vector<int> out;
    for (const SimWire::WriteRecord& w : wire->Writes()) {
      const auto start = std::find_if(w.Bytes.begin(), w.Bytes.end(), [](std::uint8_t b) { return b != 0xFF; });
      if (start == w.Bytes.end()) continue;
      // When the first byte after the 0xFF run has bit 0x80 set, the command byte is read at
      // offset 6; otherwise it is read at offset 2.
      const std::ptrdiff_t at = (*start & 0x80) ? 6 : 2;
      // Frames too short to reach that offset are skipped and add nothing to the result.
      if (w.Bytes.end() - start > at) out.push_back(*(start + at));
    }
    return out;
  }
  int LogCount(const std::string& className, const std::string& text) const {
    int n = 0;
    // Counts only exact matches on both the class name and the whole message.
    for (const TLogLine& l : log.Lines()) n += l.ClassName == className && l.Message == text ? 1 : 0;
    return n;
  }
  bool LogHas(const std::string& className, const std::string& text) const { return LogCount(className, text) > 0; }
  int ClassCount(const std::string& className) const {
    int n = 0;
    for (const TLogLine& l : log.Lines()) n += l.ClassName == className ? 1 : 0;
    return n;
  }

  // The static_cast is sound only because every registered factory makes a FakeWindow; a device
  // with no measurement window gives nullptr.
  FakeWindow* MeasWindow(int index) { return static_cast<FakeWindow*>(net->GetDevice_(index)->GetMeasWindow()); }

  // Declaration order matters: loop and line are built before the constructor body passes them to
  // the wire, engine and network, and they are destroyed after engine and net.
  VirtualEventLoop loop;
  SimLine line;
  SimWire* wire = nullptr;
  TLogModel log{1};
  std::unique_ptr<TComEngine> engine;
  std::unique_ptr<THARTNetwork> net;
};
