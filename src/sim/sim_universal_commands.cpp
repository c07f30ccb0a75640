// The universal and common-practice commands every simulated instrument answers from its own
// state. Writes change that state, so a master reads back what it wrote.
#include "sim/sim_instrument.h"

#include "core/clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char keeps characters above 127 valid for toupper.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A packed text as the instrument keeps it: upper case, without trailing spaces.
std::string Unpacked(const SimBytes& data, std::size_t offset, std::size_t count) {
  return TrimRight(GetPacked(data.data() + offset, count), ' ');
}

// The reply carries the success code and the payload, with no action to run after it.
SimReply Ok(SimBytes payload) { return SimReply{kRcSuccess, std::move(payload), false, {}}; }

SimBytes LongTagBytes(const std::string& tag) {
  SimBytes bytes(tag.begin(), tag.end());
  // Short tags are padded with zero bytes, and longer ones are cut at 32; for example "T1" becomes
  // 'T', '1' and 30 zeros.
  bytes.resize(32, 0);
  return bytes;
}

}  // namespace

SimReply SimInstrument::Write(SimReply reply) {
  // Only a success or a set-to-nearest warning counts as a configuration change; error replies
  // pass through unchanged.
  if (reply.ResponseCode == kRcSuccess || reply.ResponseCode == kRcWarnSetToNearest) MarkConfigurationChanged();
  return reply;
}

void SimInstrument::RegisterUniversalCommands() {
  using R = const SimRequest&;
  auto unitOf = [this](int code) -> std::uint8_t {
    const SimDeviceVariable* v = Process.Variable(code);
    // A missing variable reports unit code 250.
    return v ? v->UnitCode : 250;
  };
  // Values are taken in the variable's own unit at the present time and narrowed to float.
  auto valueOf = [this](int code) { return static_cast<float>(Process.Value(code, NowMs())); };
  // Range values are kept in the PV's base unit and reported in the PV's unit.
  auto rangeIn = [this](double base) { return static_cast<float>(SimFromBase(base, Process.Pv().UnitCode)); };

  // --- identity ---
  SetCommand(11, [this](R r) {
    // The six packed bytes hold eight characters, compared with the first eight characters of the
    // tag in upper case; a master asking for another tag gets no answer at all.
    if (r.Data.size() < 6 || Unpacked(r.Data, 0, 6) != TrimRight(Upper(Config.Tag.substr(0, 8)), ' '))
      return SimReply::Silence();
    return IdentityReply();
  });
  SetCommand(21, [this](R r) {
    // Trailing NULs are trimmed and the tag must match exactly, including case.
    if (r.Data.size() < 32 || TrimRight(std::string(r.Data.begin(), r.Data.begin() + 32), '\0') != Config.LongTag)
      return SimReply::Silence();
    return IdentityReply();
  });

  // --- measured values ---
  SetCommand(1, [=, this](R) {
    SimBytes p;
    PutU8(p, unitOf(Process.Assignment[0]));
    PutF32(p, valueOf(Process.Assignment[0]));
    return Ok(p);
  });
  SetCommand(2, [=, this](R) {
    SimBytes p;
    PutF32(p, static_cast<float>(LoopCurrent()));
    PutF32(p, static_cast<float>(Process.PercentOfRange(NowMs())));
    return Ok(p);
  });
  SetCommand(3, [=, this](R) {
    SimBytes p;
    PutF32(p, static_cast<float>(LoopCurrent()));
    // The payload grows by five bytes for each dynamic variable; for example two variables give 4
    // + 10 = 14 bytes.
    for (int i = 0; i < Process.DynamicCount(); ++i) {
      PutU8(p, unitOf(Process.Assignment[i]));
      PutF32(p, valueOf(Process.Assignment[i]));
    }
    return Ok(p);
  });
  SetCommand(8, [this](R) {
    SimBytes p;
    for (int i = 0; i < 4; ++i) {
      // Four bytes are always sent; slots beyond the dynamic count, or with no variable behind
      // them, read 0.
      const SimDeviceVariable* v = i < Process.DynamicCount() ? Process.Variable(Process.Assignment[i]) : nullptr;
      PutU8(p, v ? v->Classification : 0);
    }
    return Ok(p);
  });
  SetCommand(9, [=, this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    // At most eight slots are answered; any further request bytes are ignored.
    const std::size_t count = std::min<std::size_t>(r.Data.size(), 8);
    SimBytes p;
    PutU8(p, ExtendedStatus);
    for (std::size_t i = 0; i < count; ++i) {
      const int slot = r.Data[i];
      int code = slot;
      // Slots 246..249 stand for the variables mapped to PV, SV, TV and QV.
      if (slot >= 246 && slot <= 249) code = Process.Assignment[slot - 246];
      PutU8(p, slot);
      if (slot == 244 || slot == 245) {  // percent of range, loop current
        PutU8(p, 0);
        PutU8(p, slot == 244 ? kUnitPercent : kUnitMa);
        PutF32(p, static_cast<float>(slot == 244 ? Process.PercentOfRange(NowMs()) : LoopCurrent()));
        PutU8(p, 0xC0);
        continue;
      }
      const SimDeviceVariable* v = Process.Variable(code);
      // A single unknown variable fails the whole request.
      if (!v) return SimReply::Error(kRcInvalidSelection);
      PutU8(p, v->Classification);
      PutU8(p, v->UnitCode);
      PutF32(p, valueOf(code));
      const double base = Process.BaseValue(code, NowMs());
      // Bit 0x20 marks a value above the upper sensor limit and 0x10 one below the lower limit,
      // both in the base unit.
      PutU8(p, 0xC0 | (base > v->UpperLimit ? 0x20 : 0) | (base < v->LowerLimit ? 0x10 : 0));
    }
    // This is the time of day in 1/32 ms; for example 1000 ms into the day gives 32000, and the
    // largest value still fits in 32 bits.
    PutU32(p, static_cast<std::uint32_t>((NowMs() % 86400000) * 32));
    return Ok(p);
  });
  SetCommand(33, [=, this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    SimBytes p;
    // Up to four variables are read, and each must exist.
    for (std::size_t i = 0; i < std::min<std::size_t>(r.Data.size(), 4); ++i) {
      if (!Process.Variable(r.Data[i])) return SimReply::Error(kRcInvalidSelection);
      PutU8(p, r.Data[i]);
      PutU8(p, unitOf(r.Data[i]));
      PutF32(p, valueOf(r.Data[i]));
    }
    return Ok(p);
  });
  SetCommand(48, [this](R r) {
    const SimBytes status = AdditionalStatus();
    SimReply reply = SimReply{kRcSuccess, status, false, {}};
    // A HART 7 master may send the status it expects; a difference is reported as a warning.
    const std::size_t compared = IsHart7() ? std::min(r.Data.size(), status.size()) : 0;
    if (compared > 0 && !std::equal(r.Data.begin(), r.Data.begin() + static_cast<std::ptrdiff_t>(compared), status.begin()))
      reply.ResponseCode = kRcStatusMismatch;
    // The status is remembered even when the reply reports a mismatch.
    lastReadStatus_ = status;
    return reply;
  });

  // --- texts, date, numbers ---
  SetCommand(12, [this](R) {
    SimBytes p;
    PutPacked(p, Config.Message, 32);
    return Ok(p);
  });
  auto tagDescDate = [this] {
    SimBytes p;
    PutPacked(p, Config.Tag, 8);
    PutPacked(p, Config.Descriptor, 16);
    PutU8(p, Config.Day);
    PutU8(p, Config.Month);
    // Config.Year counts from 1900, as command 18 checks it.
    PutU8(p, Config.Year);
    return p;
  };
  SetCommand(13, [=](R) { return Ok(tagDescDate()); });
  SetCommand(16, [this](R) {
    SimBytes p;
    PutU24(p, Config.FinalAssemblyNumber);
    return Ok(p);
  });
  SetCommand(17, [this](R r) {
    if (r.Data.size() < 24) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    Config.Message = Unpacked(r.Data, 0, 24);
    // The reply echoes the request bytes, not the trimmed text that was stored.
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 24), false, {}});
  });
  SetCommand(18, [=, this](R r) {
    if (r.Data.size() < 21) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // The date is checked before anything changes, so a bad date leaves tag, descriptor and date
    // as they were; the bytes are day, month and year at 18, 19 and 20.
    if (!IsValidDate(1900 + r.Data[20], r.Data[19], r.Data[18])) return SimReply::Error(kRcInvalidDate);
    // Six and twelve packed bytes hold the eight-character tag and the sixteen-character
    // descriptor.
    Config.Tag = Unpacked(r.Data, 0, 6);
    Config.Descriptor = Unpacked(r.Data, 6, 12);
    Config.Day = r.Data[18];
    Config.Month = r.Data[19];
    Config.Year = r.Data[20];
    return Write(Ok(tagDescDate()));
  });
  SetCommand(19, [this](R r) {
    if (r.Data.size() < 3) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    Config.FinalAssemblyNumber = GetU24(r.Data.data());
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 3), false, {}});
  });
  SetCommand(20, [this](R) { return SimReply{kRcSuccess, LongTagBytes(Config.LongTag), false, {}}; });
  SetCommand(22, [this](R r) {
    if (r.Data.size() < 32) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // Trailing NULs are trimmed on storing, and the reply pads them back to 32 bytes.
    Config.LongTag = TrimRight(std::string(r.Data.begin(), r.Data.begin() + 32), '\0');
    return Write(SimReply{kRcSuccess, LongTagBytes(Config.LongTag), false, {}});
  });
  SetCommand(38, [this](R r) {
    SimBytes p;
    if (IsHart7()) {
      if (r.Data.size() < 2) return SimReply::Error(kRcTooFewData);
      // In HART 7 the master must send the current change counter; older revisions clear the flag
      // without any check and answer an empty payload.
      if (GetU16(r.Data.data()) != configChangeCounter_) return SimReply::Error(kRcCounterMismatch);
      PutU16(p, configChangeCounter_);
    }
    configChanged_ = false;
    return Ok(p);
  });

  // --- polling address, loop current, preambles ---
  SetCommand(6, [this](R r) {
    // HART 7 needs an address and a mode byte; older revisions need only the address.
    if (r.Data.size() < (IsHart7() ? 2u : 1u)) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    const std::uint8_t address = r.Data[0];
    if (address > (IsHart7() ? 63 : 15)) return SimReply::Error(kRcInvalidSelection);
    // Before HART 7 the mode follows from the address: 1 for address 0 and 0 otherwise.
    std::uint8_t mode = address == 0 ? 1 : 0;
    if (IsHart7()) {
      if (r.Data[1] > 1) return SimReply::Error(kRcInvalidSelection);
      mode = r.Data[1];
    }
    SimReply reply = Write(Ok(IsHart7() ? SimBytes{address, mode} : SimBytes{address}));
    // The answer still carries the old address; the new one counts from the next request.
    reply.After = [this, address, mode] {
      Identity().PollingAddress = address;
      Config.LoopCurrentMode = mode;
    };
    return reply;
  });
  SetCommand(7, [this](R) { return Ok(SimBytes{Identity().PollingAddress, Config.LoopCurrentMode}); });
  SetCommand(59, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    const std::uint8_t count = r.Data[0];
    // Counts from 5 to 20 are accepted, and the new count applies only after the reply.
    if (count < 5) return SimReply::Error(kRcTooSmall);
    if (count > 20) return SimReply::Error(kRcTooLarge);
    SimReply reply = Write(Ok(SimBytes{count}));
    reply.After = [this, count] { Identity().ResponsePreambles = count; };
    return reply;
  });

  // --- sensor, output, ranges, damping, units ---
  SetCommand(14, [=, this](R) {
    const SimDeviceVariable& pv = Process.Pv();
    SimBytes p;
    PutU24(p, pv.SensorSerial);
    PutU8(p, pv.UnitCode);
    PutF32(p, static_cast<float>(SimFromBase(pv.UpperLimit, pv.UnitCode)));
    PutF32(p, static_cast<float>(SimFromBase(pv.LowerLimit, pv.UnitCode)));
    // Subtracting the converted zero keeps a unit offset out of the span; for example a span of
    // 0.1 degC reads 32.18 − 32 = 0.18 degF.
    PutF32(p, static_cast<float>(SimFromBase(pv.MinSpan, pv.UnitCode) - SimFromBase(0.0, pv.UnitCode)));
    return Ok(p);
  });
  SetCommand(15, [=, this](R) {
    const SimOutput& out = Process.Output;
    SimBytes p;
    PutU8(p, out.AlarmSelect);
    PutU8(p, out.TransferFunction);
    PutU8(p, Process.Pv().UnitCode);
    PutF32(p, rangeIn(out.UpperRange));
    PutF32(p, rangeIn(out.LowerRange));
    PutF32(p, Process.Pv().Damping);
    PutU8(p, out.WriteProtect);
    // A non-zero private label is sent in place of the manufacturer ID.
    PutU8(p, Identity().PrivateLabel != 0 ? Identity().PrivateLabel : Identity().ManufacturerID);
    if (IsHart7()) PutU8(p, out.AnalogChannelFlags);
    return Ok(p);
  });
  SetCommand(34, [this](R r) {
    if (r.Data.size() < 4) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    const float damping = GetF32(r.Data.data());
    // NaN and negative values count as too small.
    if (std::isnan(damping) || damping < 0.0f) return SimReply::Error(kRcTooSmall);
    if (damping > 60.0f) return SimReply::Error(kRcTooLarge);
    Process.Pv().Damping = damping;
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 4), false, {}});
  });
  // Checks new range values (base unit) against the PV's sensor limits and minimum span.
  auto checkRange = [this](double upper, double lower, std::uint8_t upperTooHigh, std::uint8_t lowerTooLow) -> std::uint8_t {
    // The checks run in this order: NaN, upper limit, lower limit, span. A zero result means
    // success, which the callers rely on in their if statements. The span check uses the absolute
    // difference, so an inverted range can pass.
    const SimDeviceVariable& pv = Process.Pv();
    if (std::isnan(upper) || std::isnan(lower)) return kRcInvalidSelection;
    if (upper > pv.UpperLimit) return upperTooHigh;
    if (lower < pv.LowerLimit) return lowerTooLow;
    if (std::fabs(upper - lower) < pv.MinSpan) return kRcSpanTooSmall;
    return kRcSuccess;
  };
  SetCommand(35, [=, this](R r) {
    if (r.Data.size() < 9) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    const std::uint8_t unit = r.Data[0];
    // The unit must be a known unit of the PV's family.
    if (SimUnitFamily(unit) == TSimUnitFamily::None || SimUnitFamily(unit) != SimUnitFamily(Process.Pv().UnitCode))
      return SimReply::Error(kRcInvalidSelection);
    // For example an upper value of 1 in bar is stored as 100 kPa.
    const double upper = SimToBase(GetF32(&r.Data[1]), unit);
    const double lower = SimToBase(GetF32(&r.Data[5]), unit);
    if (const std::uint8_t rc = checkRange(upper, lower, kRcUpperTooHigh, kRcLowerTooLow)) return SimReply::Error(rc);
    Process.Output.UpperRange = upper;
    Process.Output.LowerRange = lower;
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 9), false, {}});
  });
  SetCommand(36, [=, this](R) {
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // The present PV value becomes the upper range; the lower range is kept.
    const double upper = Process.BaseValue(Process.Assignment[0], NowMs());
    if (const std::uint8_t rc = checkRange(upper, Process.Output.LowerRange, kRcProcessTooHigh, kRcProcessTooLow))
      return SimReply::Error(rc);
    Process.Output.UpperRange = upper;
    return Write(Ok({}));
  });
  SetCommand(37, [=, this](R) {
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // The lower range value moves to the applied process; the span stays.
    const double lower = Process.BaseValue(Process.Assignment[0], NowMs());
    // For example a range of 0..10 with the process at 2 gives 2..12, which fails with a span
    // error when the sensor's upper limit is 10.
    const double upper = lower + (Process.Output.UpperRange - Process.Output.LowerRange);
    if (lower > Process.Pv().UpperLimit) return SimReply::Error(kRcProcessTooHigh);
    if (lower < Process.Pv().LowerLimit) return SimReply::Error(kRcProcessTooLow);
    if (upper > Process.Pv().UpperLimit) return SimReply::Error(kRcSpanTooSmall);
    Process.Output.LowerRange = lower;
    Process.Output.UpperRange = upper;
    return Write(Ok({}));
  });
  SetCommand(43, [this](R) {
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    SimDeviceVariable& pv = Process.Pv();
    // BaseValue already includes the old offset, so the new offset is minus the raw value; for
    // example raw 0.3 with offset 0.1 gives −0.3, and the PV then reads 0 apart from noise in
    // later time steps.
    pv.ZeroOffset -= Process.BaseValue(pv.Code, NowMs());
    return Write(Ok({}));
  });
  SetCommand(44, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    const std::uint8_t unit = r.Data[0];
    if (SimUnitFamily(unit) == TSimUnitFamily::None || SimUnitFamily(unit) != SimUnitFamily(Process.Pv().UnitCode))
      return SimReply::Error(kRcInvalidSelection);
    // Only the unit code changes, because ranges and limits are kept in the base unit and are
    // simply reported in the new unit.
    Process.Pv().UnitCode = unit;
    return Write(Ok(SimBytes{unit}));
  });
  SetCommand(53, [this](R r) {
    if (r.Data.size() < 2) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    SimDeviceVariable* v = Process.Variable(r.Data[0]);
    if (!v) return SimReply::Error(kRcInvalidVariable);
    // The new unit must belong to the variable's present family.
    if (SimUnitFamily(r.Data[1]) == TSimUnitFamily::None || SimUnitFamily(r.Data[1]) != SimUnitFamily(v->UnitCode))
      return SimReply::Error(kRcInvalidUnits);
    v->UnitCode = r.Data[1];
    return Write(Ok(SimBytes{r.Data[0], r.Data[1]}));
  });
  SetCommand(49, [this](R r) {
    if (r.Data.size() < 3) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // Only the PV's sensor serial is written.
    Process.Pv().SensorSerial = GetU24(r.Data.data());
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 3), false, {}});
  });
  SetCommand(54, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    const SimDeviceVariable* v = Process.Variable(r.Data[0]);
    if (!v) return SimReply::Error(kRcInvalidSelection);
    SimBytes p;
    PutU8(p, v->Code);
    PutU24(p, v->SensorSerial);
    PutU8(p, v->UnitCode);
    PutF32(p, static_cast<float>(SimFromBase(v->UpperLimit, v->UnitCode)));
    PutF32(p, static_cast<float>(SimFromBase(v->LowerLimit, v->UnitCode)));
    PutF32(p, v->Damping);
    PutF32(p, static_cast<float>(SimFromBase(v->MinSpan, v->UnitCode) - SimFromBase(0.0, v->UnitCode)));
    if (IsHart7()) {
      // HART 7 adds classification, family, acquisition period and properties.
      PutU8(p, v->Classification);
      PutU8(p, v->Family);
      PutU32(p, v->AcquisitionPeriod);
      PutU8(p, v->Properties);
    }
    return Ok(p);
  });

  // --- dynamic variable assignment ---
  SetCommand(50, [this](R) {
    return Ok(SimBytes(Process.Assignment.begin(), Process.Assignment.begin() + Process.DynamicCount()));
  });
  SetCommand(51, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // Only as many codes as there are dynamic variables are used, and a shorter request changes
    // only the leading slots; every code is checked before any is copied.
    const std::size_t count = std::min<std::size_t>(r.Data.size(), static_cast<std::size_t>(Process.DynamicCount()));
    for (std::size_t i = 0; i < count; ++i)
      if (!Process.Variable(r.Data[i])) return SimReply::Error(kRcInvalidSelection);
    std::copy_n(r.Data.begin(), count, Process.Assignment.begin());
    return Write(Ok(SimBytes(Process.Assignment.begin(), Process.Assignment.begin() + Process.DynamicCount())));
  });

  // --- analog output ---
  SetCommand(40, [this](R r) {
    if (r.Data.size() < 4) return SimReply::Error(kRcTooFewData);
    if (IsMultidrop()) return SimReply::Error(kRcInMultidrop);
    const float current = GetF32(r.Data.data());
    if (std::isnan(current)) return SimReply::Error(kRcInvalidSelection);
    // Zero leaves fixed-current mode; values from 3.6 to 23 mA are accepted.
    if (current == 0.0f) {
      Process.Output.FixedCurrent.reset();
    } else {
      if (current < 3.6f) return SimReply::Error(kRcTooSmall);
      if (current > 23.0f) return SimReply::Error(kRcTooLarge);
      Process.Output.FixedCurrent = current;
    }
    SimBytes p;
    // The reply shows the fixed current now in force, or 0 when there is none.
    PutF32(p, Process.Output.FixedCurrent.value_or(0.0f));
    return Ok(p);
  });
  auto trim = [this](R r, float SimOutput::*field) {
    if (r.Data.size() < 4) return SimReply::Error(kRcTooFewData);
    if (WriteProtected()) return SimReply::Error(kRcWriteProtected);
    // A trim needs fixed-current mode, and the measured value must lie within 1 mA of the fixed
    // current.
    if (!Process.Output.FixedCurrent) return SimReply::Error(kRcWrongCurrentMode);
    const float measured = GetF32(r.Data.data());
    if (std::isnan(measured) || std::fabs(measured - *Process.Output.FixedCurrent) > 1.0f)
      return SimReply::Error(kRcInvalidSelection);
    // For example a fixed current of 4.0 mA measured as 4.05 stores a trim of about 0.05.
    Process.Output.*field = measured - *Process.Output.FixedCurrent;
    return Write(SimReply{kRcSuccess, SimBytes(r.Data.begin(), r.Data.begin() + 4), false, {}});
  };
  SetCommand(45, [=](R r) { return trim(r, &SimOutput::DacZeroTrim); });
  SetCommand(46, [=](R r) { return trim(r, &SimOutput::DacGainTrim); });

  // --- device control ---
  SetCommand(39, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    // The selection byte is echoed back; no other state changes.
    if (r.Data[0] > 1) return SimReply::Error(kRcInvalidSelection);  // 0 burn, 1 restore
    return Ok(SimBytes{r.Data[0]});
  });
  SetCommand(42, [this](R) {
    SimReply reply = Ok({});
    // The reset runs after the reply, so the reply reflects the state before the reset.
    reply.After = [this] { MasterReset(); };
    return reply;
  });

  // Commands that came with HART 6 and 7.
  if (!IsHart7())
    for (std::uint16_t command : {9, 20, 21, 22}) RemoveCommand(command);
}
