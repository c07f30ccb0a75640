#pragma once
// Runs the maker's instrument objects against a simulated instrument without the network: the
// object's request goes to a simulated line, the answer bytes come back to Process. Batches run
// the way a single-instrument run walks them.
#include <cstdint>
#include <memory>
#include <vector>

#include "hart/batch_run.h"
#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"
#include "sim/sim_line.h"
#include "sim/sim_maker_instrument.h"

struct SentRequest {
  std::uint16_t Command = 0;
  SimBytes Data;
};

class QorBench {
public:
  explicit QorBench(SimMakerModel model, std::uint32_t deviceId = 0x0A0B0C, bool customer = false) {
    SimIdentity id;
    id.ManufacturerID = customer ? kSimCustomerManufacturer : kSimMakerManufacturer;
    id.DeviceType = SimMakerDeviceType(model, customer);
    id.DeviceID = deviceId;
    Sim = &Line.Add(std::make_unique<SimMakerInstrument>(model, id));
  }

  // Gives the device the simulated instrument's identity, so its long frames reach it.
  void Attach(THART_Generic& device) const {
    TDevice d;
    d.Enabled = true;
    d.DevID = Sim->Identity().DeviceID;
    d.DevFactID = Sim->Identity().ManufacturerID;
    d.DevTypeID = Sim->Identity().DeviceType;
    d.DevHARTType = Sim->Identity().HartRevision;
    device.SetDeviceIDData(d);
  }

  // The request in the device's outgoing buffer, taken apart by hand.
  static SentRequest Parse(const THART_Generic& device) {
    const std::vector<std::uint8_t> f = device.GetOutgoingFrame();
    std::size_t i = 0;
    while (i < f.size() && f[i] == 0xFF) ++i;
    SentRequest r;
    if (i + 8 > f.size()) return r;
    r.Command = f[i + 6];
    const std::size_t count = f[i + 7];
    r.Data.assign(f.begin() + static_cast<std::ptrdiff_t>(i + 8),
                  f.begin() + static_cast<std::ptrdiff_t>(std::min(f.size(), i + 8 + count)));
    return r;
  }

  // Sends the device's request and returns the bytes the line answers with.
  SimBytes Exchange(const THART_Generic& device) {
    const std::vector<std::uint8_t> frame = device.GetOutgoingFrame();
    Sent.push_back(Parse(device));
    Now += 500;
    SimBytes bytes;
    for (const SimAnswer& a : Line.Receive(frame.data(), frame.size(), Now))
      bytes.insert(bytes.end(), a.Bytes.begin(), a.Bytes.end());
    return bytes;
  }

  TComError Send(THART_Generic& device) { return device.Process(Exchange(device)); }

  // Runs the device's batch; ends at the first answer that is not accepted.
  TComError RunBatch(THART_Generic& device) {
    Sent.clear();
    TBatchRun run(device);
    TBatchRunStep step = run.Start();
    LastRun = 0;
    while (step == brs_Send) {
      const TComError result = Send(device);
      ++LastRun;
      if (result != cerr_OK) return result;
      step = run.Next();
    }
    return step == brs_EndError ? cerr_FRAMEERROR : cerr_OK;
  }

  std::vector<std::uint16_t> Commands() const {
    std::vector<std::uint16_t> out;
    for (const auto& r : Sent) out.push_back(r.Command);
    return out;
  }

  // A long answer from the simulated instrument to `command` with response code 0.
  SimBytes Answer(std::uint8_t command, const SimBytes& payload) const {
    SimRequest request;
    request.Long = true;
    request.PrimaryMaster = true;
    request.CommandByte = command;
    request.Command = command;
    SimAnswerFrame frame;
    frame.Request = &request;
    frame.OwnAddress = Sim->UniqueAddress();
    frame.Payload = &payload;
    return BuildSlaveAnswer(frame);
  }

  SimLine Line;
  SimMakerInstrument* Sim = nullptr;
  std::int64_t Now = 0;
  std::vector<SentRequest> Sent;
  int LastRun = 0;
};

// The error and status words as an answer starts with them.
inline SimBytes ESBytes(std::uint16_t error, std::uint16_t status) {
  SimBytes b;
  PutU16(b, error);
  PutU16(b, status);
  return b;
}
