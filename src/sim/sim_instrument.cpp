/*
 * Simulates one instrument on the line. The constructor builds a level transmitter's process model
 * and fills a command table keyed by command number. Answer is called for each request: it records
 * the time and the request for the handlers, runs the matching handler, frames the reply with
 * BuildSlaveAnswer and then applies the faults in force. DeviceStatus and AdditionalStatus derive
 * the status bytes from the process, the cold-start and configuration flags, and what was last
 * read. AfterAnswer and reply.After run only after the frame is built, so their effects show in
 * later answers.
 */
#include "sim/sim_instrument.h"

#include <algorithm>

namespace {
constexpr std::uint16_t kReadUniqueIdWithTag = 11;
constexpr std::uint16_t kReadUniqueIdWithLongTag = 21;
}  // namespace

SimInstrument::SimInstrument(const SimIdentity& identity) : identity_(identity) {
  // A level transmitter on a 5 m tank: level, the volume it holds, the temperature and the
  // fill in percent.
  SimDeviceVariable level;
  level.Code = 0;
  level.Classification = 69;
  level.UnitCode = kUnitMeter;
  level.Base = 2.5;
  level.Swing = 1.5;
  level.PeriodMs = 20 * 60 * 1000;
  level.Noise = 0.004;
  level.UpperLimit = 6.0;
  level.LowerLimit = 0.0;
  level.MinSpan = 0.1;
  level.SensorSerial = identity.DeviceID;
  SimDeviceVariable volume = level;
  volume.Code = 1;
  volume.Classification = 68;
  volume.UnitCode = kUnitCubicMeter;
  volume.Follows = 0;
  volume.Factor = 3.2;  // m3 per m of level
  volume.Noise = 0.0;
  volume.UpperLimit = 20.0;
  SimDeviceVariable temperature;
  temperature.Code = 2;
  temperature.Classification = 64;
  temperature.UnitCode = kUnitDegC;
  temperature.Base = 18.0;
  temperature.Swing = 2.0;
  temperature.PeriodMs = 45 * 60 * 1000;
  temperature.Noise = 0.05;
  temperature.UpperLimit = 85.0;
  temperature.LowerLimit = -40.0;
  temperature.MinSpan = 1.0;
  temperature.SensorSerial = identity.DeviceID;
  // Copies keep every field that is not set again, so fill keeps volume's Follows = 0 and scales
  // the level by 100/5: a level of 2.5 m reads 50 %.
  SimDeviceVariable fill = volume;
  fill.Code = 3;
  fill.Classification = 0;
  fill.UnitCode = kUnitPercent;
  fill.Factor = 100.0 / 5.0;
  fill.UpperLimit = 120.0;
  fill.MinSpan = 1.0;
  Process.Variables = {level, volume, temperature, fill};
  Process.Output.UpperRange = 5.0;
  Process.Output.LowerRange = 0.0;
  Process.Seed = identity.DeviceID;

  SetCommand(0, [this](const SimRequest&) { return IdentityReply(); });
  RegisterUniversalCommands();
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
  // The top two bits of byte 0 carry the master and burst flags, so they are cleared. For example,
  // HART 7 with device type 1234h and device ID 0A0B0Ch gives 12 34 0A 0B 0C.
  address[0] &= 0x3F;
  address[2] = static_cast<std::uint8_t>(identity_.DeviceID >> 16);
  address[3] = static_cast<std::uint8_t>(identity_.DeviceID >> 8);
  address[4] = static_cast<std::uint8_t>(identity_.DeviceID);
  return address;
}

bool SimInstrument::IsAddressed(const SimRequest& request) const {
  // With RequirePreambles set, a request sent with fewer preambles than the identity asks for is
  // ignored.
  if (RequirePreambles && request.Preambles < identity_.RequestPreambles) return false;
  if (!request.Long) return request.PollingAddress() == (identity_.PollingAddress & 0x3F);
  std::array<std::uint8_t, 5> address = request.Address;
  address[0] &= 0x3F;
  if (address == UniqueAddress()) return true;
  // An all-zero address matches only commands 11 and 21, and only while they are registered.
  const bool broadcast = std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
  return broadcast && (request.Command == kReadUniqueIdWithTag || request.Command == kReadUniqueIdWithLongTag) &&
         HasCommand(request.Command);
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
  SimFaults faults = Faults;
  // AfterAnswers first lets that many answers go clean. Faults clear when Answers reaches 0, but
  // this answer still uses its copy, so Answers = 2 affects exactly two answers; -1 never counts
  // down. An answer withheld by Silent counts too.
  if (Faults.AfterAnswers > 0) {
    --Faults.AfterAnswers;
    faults = SimFaults{};
  } else if (Faults.Answers > 0 && --Faults.Answers == 0) {
    Faults = SimFaults{};
  }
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
  // A reply with NoAnswer still runs its After step but skips AfterAnswer, so a cold start stays
  // flagged.
  if (reply.NoAnswer) {
    if (reply.After) reply.After();
    return std::nullopt;
  }

  SimAnswerFrame frame;
  frame.Request = &request;
  // A short answer carries the polling address in byte 0; BuildSlaveAnswer keeps only its low six
  // bits.
  frame.OwnAddress = request.Long ? UniqueAddress() : std::array<std::uint8_t, 5>{identity_.PollingAddress};
  frame.Burst = BurstMode;
  frame.ResponseCode = reply.ResponseCode;
  // The status is taken before AfterAnswer, so the cold-start bit shows in one answer and is
  // cleared after it.
  frame.DeviceStatus = DeviceStatus();
  frame.Payload = &reply.Payload;
  frame.Preambles = identity_.ResponsePreambles;
  SimAnswer answer;
  answer.Bytes = BuildSlaveAnswer(frame);
  AfterAnswer(request, reply);
  if (reply.After) reply.After();

  {
    // The address ends before the command, which comes before the byte count; a changed byte
    // takes the check byte along, so the frame stays sound.
    const std::size_t delimiter = frame.Preambles;
    // Bit 7 of the delimiter marks a long frame. For example, with 5 preambles and a long frame:
    // delimiter at 5, last address byte at 10, command at 11, byte count at 12.
    const std::size_t command = delimiter + (answer.Bytes[delimiter] & 0x80 ? 5 : 1) + 1;
    auto change = [&answer](std::size_t at, int by) {
      const std::uint8_t changed = static_cast<std::uint8_t>(answer.Bytes[at] + by);
      // Changing 80h to 81h, for example, also flips bit 0 of the check byte.
      answer.Bytes.back() ^= static_cast<std::uint8_t>(answer.Bytes[at] ^ changed);
      answer.Bytes[at] = changed;
    };
    if (faults.AddressOffset != 0) change(command - 1, faults.AddressOffset);
    if (faults.CommandOffset != 0) change(command, faults.CommandOffset);
    if (faults.ByteCountExtra != 0) change(command + 1, faults.ByteCountExtra);
  }
  // Applied after the offsets, so this check byte stays wrong.
  if (faults.WrongCheckByte) answer.Bytes.back() ^= 0x5A;
  // The index counts the preambles but not NoiseBefore, which is added afterwards.
  if (faults.DropByteAt >= 0 && faults.DropByteAt < static_cast<int>(answer.Bytes.size()))
    answer.Bytes.erase(answer.Bytes.begin() + faults.DropByteAt);
  answer.Bytes.insert(answer.Bytes.begin(), faults.NoiseBefore.begin(), faults.NoiseBefore.end());
  answer.Bytes.insert(answer.Bytes.end(), faults.TrailingBytes.begin(), faults.TrailingBytes.end());
  // A negative ExtraDelayMs can shorten the turnaround, but not below 0.
  answer.DelayMs = std::max(0, TurnaroundMs + faults.ExtraDelayMs);
  answer.ChunkSize = faults.ChunkSize;
  answer.ChunkPauseMs = faults.ChunkPauseMs;
  return answer;
}

std::uint8_t SimInstrument::DeviceStatus() const {
  std::uint8_t status = ExtraDeviceStatus;
  if (coldStart_) status |= kFdsColdStart;
  if (configChanged_) status |= kFdsConfigChanged;
  bool saturated = false;
  LoopCurrent(&saturated);
  if (saturated) status |= kFdsCurrentSaturated;
  if (Process.Output.FixedCurrent || IsMultidrop()) status |= kFdsCurrentFixed;
  // The PV is Assignment[0]; any other dynamic variable out of limits sets the non-PV bit.
  if (Process.OutOfLimits(Process.Assignment[0], nowMs_)) status |= kFdsPvOutOfLimits;
  for (int i = 1; i < Process.DynamicCount(); ++i)
    if (Process.OutOfLimits(Process.Assignment[i], nowMs_)) status |= kFdsNonPvOutOfLimits;
  SimBytes now = AdditionalStatus();
  // seen is padded with zeros or cut to the current length, so bytes missing from lastReadStatus_
  // count as 0.
  SimBytes seen = lastReadStatus_;
  seen.resize(now.size(), 0);
  if (now != seen) status |= kFdsMoreStatus;
  return status;
}

double SimInstrument::LoopCurrent(bool* saturated) const {
  return Process.LoopCurrent(nowMs_, IsMultidrop(), saturated);
}

SimBytes SimInstrument::AdditionalStatus() const {
  // Bytes 0-5 device-specific; then, before HART 7, two operating-mode bytes and three bytes
  // each of saturated and fixed analog outputs; from HART 7 on, extended device status,
  // operating mode, standardized status 0 and 1, analog channel saturated, standardized status
  // 2 and 3, analog channel fixed.
  SimBytes bytes(DeviceSpecificStatus.begin(), DeviceSpecificStatus.end());
  bool saturated = false;
  LoopCurrent(&saturated);
  // Bit 0 of the fixed byte is set in fixed-current or multidrop mode; saturation goes into bit 0
  // of its own byte.
  const std::uint8_t fixed = (Process.Output.FixedCurrent || IsMultidrop()) ? 0x01 : 0x00;
  if (IsHart7()) {
    bytes.insert(bytes.end(), {ExtendedStatus, OperatingMode, 0, 0, static_cast<std::uint8_t>(saturated ? 1 : 0),
                               0, 0, fixed});
  } else {
    bytes.insert(bytes.end(), {OperatingMode, 0, static_cast<std::uint8_t>(saturated ? 1 : 0), 0, 0, fixed, 0, 0});
  }
  return bytes;
}

void SimInstrument::MasterReset() {
  coldStart_ = true;
  Process.Output.FixedCurrent.reset();
}

void SimInstrument::MarkConfigurationChanged() {
  configChanged_ = true;
  // The counter is reported in the HART 7 identity reply.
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
  // The hardware revision goes in the top five bits and the physical signaling in the low three:
  // revision 3 with signaling 0 gives 18h.
  PutU8(p, (id.HardwareRevision & 0x1F) << 3 | (id.PhysicalSignaling & 0x07));
  PutU8(p, id.Flags);
  // Before HART 7 the payload ends here at 12 bytes; HART 7 adds 10 more, for 22.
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
