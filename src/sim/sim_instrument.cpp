#include "sim/sim_instrument.h"

#include <algorithm>

namespace {
constexpr std::uint16_t kReadUniqueIdWithTag = 11;
constexpr std::uint16_t kReadUniqueIdWithLongTag = 21;
}  // namespace

SimInstrument::SimInstrument(const SimIdentity& identity) : identity_(identity) {
  SetCommand(0, [this](const SimRequest&) { return IdentityReply(); });
}

std::array<std::uint8_t, 5> SimInstrument::UniqueAddress() const {
  std::array<std::uint8_t, 5> address{};
  if (IsHart7()) {
    address[0] = static_cast<std::uint8_t>(identity_.DeviceType >> 8);
    address[1] = static_cast<std::uint8_t>(identity_.DeviceType);
  } else {
    address[0] = static_cast<std::uint8_t>(identity_.ManufacturerID);
    address[1] = static_cast<std::uint8_t>(identity_.DeviceType);
  }
  address[0] &= 0x3F;
  address[2] = static_cast<std::uint8_t>(identity_.DeviceID >> 16);
  address[3] = static_cast<std::uint8_t>(identity_.DeviceID >> 8);
  address[4] = static_cast<std::uint8_t>(identity_.DeviceID);
  return address;
}

bool SimInstrument::IsAddressed(const SimRequest& request) const {
  if (!request.Long) return request.PollingAddress() == (identity_.PollingAddress & 0x3F);
  std::array<std::uint8_t, 5> address = request.Address;
  address[0] &= 0x3F;
  if (address == UniqueAddress()) return true;
  const bool broadcast = std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
  return broadcast && (request.Command == kReadUniqueIdWithTag || request.Command == kReadUniqueIdWithLongTag);
}

void SimInstrument::SetCommand(std::uint16_t command, CommandHandler handler) {
  commands_[command] = std::move(handler);
}

void SimInstrument::RemoveCommand(std::uint16_t command) { commands_.erase(command); }

std::optional<SimAnswer> SimInstrument::Answer(const SimRequest& request, std::int64_t nowMs) {
  nowMs_ = nowMs;
  ++requestCount_;
  lastRequest_ = request;

  // The faults in force for this answer; a limited run of faulty answers counts down.
  const SimFaults faults = Faults;
  if (Faults.Answers > 0 && --Faults.Answers == 0) Faults = SimFaults{};
  if (faults.Silent) return std::nullopt;

  SimReply reply;
  if (faults.Busy) {
    reply = SimReply::Error(kRcBusy);
  } else if (auto it = commands_.find(request.Command); it != commands_.end()) {
    CommandHandler handler = it->second;  // a handler may change the table
    reply = handler(request);
  } else {
    reply = SimReply::Error(kRcNotImplemented);
  }
  if (reply.NoAnswer) return std::nullopt;

  SimAnswerFrame frame;
  frame.Request = &request;
  frame.OwnAddress = request.Long ? UniqueAddress() : std::array<std::uint8_t, 5>{identity_.PollingAddress};
  frame.Burst = BurstMode;
  frame.ResponseCode = reply.ResponseCode;
  frame.DeviceStatus = DeviceStatus();
  frame.Payload = &reply.Payload;
  frame.Preambles = identity_.ResponsePreambles;
  SimAnswer answer;
  answer.Bytes = BuildSlaveAnswer(frame);
  AfterAnswer(request, reply);

  if (faults.WrongCheckByte) answer.Bytes.back() ^= 0x5A;
  if (faults.DropByteAt >= 0 && faults.DropByteAt < static_cast<int>(answer.Bytes.size()))
    answer.Bytes.erase(answer.Bytes.begin() + faults.DropByteAt);
  answer.Bytes.insert(answer.Bytes.begin(), faults.NoiseBefore.begin(), faults.NoiseBefore.end());
  answer.Bytes.insert(answer.Bytes.end(), faults.TrailingBytes.begin(), faults.TrailingBytes.end());
  answer.DelayMs = std::max(0, TurnaroundMs + faults.ExtraDelayMs);
  answer.ChunkSize = faults.ChunkSize;
  answer.ChunkPauseMs = faults.ChunkPauseMs;
  return answer;
}

std::uint8_t SimInstrument::DeviceStatus() const {
  return static_cast<std::uint8_t>(ExtraDeviceStatus | (coldStart_ ? kFdsColdStart : 0) |
                                   (configChanged_ ? kFdsConfigChanged : 0));
}

void SimInstrument::MarkConfigurationChanged() {
  configChanged_ = true;
  ++configChangeCounter_;
}

void SimInstrument::AfterAnswer(const SimRequest&, const SimReply&) { coldStart_ = false; }

SimReply SimInstrument::IdentityReply() const {
  const SimIdentity& id = identity_;
  SimReply reply;
  SimBytes& p = reply.Payload;
  PutU8(p, 254);
  if (IsHart7()) {
    PutU16(p, id.DeviceType);
  } else {
    PutU8(p, id.ManufacturerID);
    PutU8(p, id.DeviceType);
  }
  PutU8(p, id.RequestPreambles);
  PutU8(p, id.HartRevision);
  PutU8(p, id.DeviceRevision);
  PutU8(p, id.SoftwareRevision);
  PutU8(p, (id.HardwareRevision & 0x1F) << 3 | (id.PhysicalSignaling & 0x07));
  PutU8(p, id.Flags);
  PutU24(p, id.DeviceID);
  if (IsHart7()) {
    PutU8(p, id.ResponsePreambles);
    PutU8(p, id.MaxDeviceVariables);
    PutU16(p, ConfigChangeCounter());
    PutU8(p, ExtendedStatus);
    PutU16(p, id.ManufacturerID);
    PutU16(p, id.PrivateLabel != 0 ? id.PrivateLabel : id.ManufacturerID);
    PutU8(p, id.ProfileCode);
  }
  return reply;
}
