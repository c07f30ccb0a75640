/*
 * Builds the maker's simulated instruments on top of SimInstrument. The constructor loads the
 * model's parameter list into params_ and sets up the factory sensor table and a linearisation
 * table. It then registers the commands all four models share, followed by those only some models
 * answer. Every maker answer starts with the error and status words from ES, and every write first
 * passes WriteRefusal. Measured values come from the inherited Process at NowMs, and the totals
 * grow with the line clock. On the K210, writing parameter 49 schedules a background-image change
 * that later command 141 polls apply.
 */
#include "sim/sim_maker_instrument.h"

#include "data/parameters/parameter_holder.h"
#include "data/parameters/parameter_list_resources.h"
#include "hart/hart_encoding.h"

#include <algorithm>
#include <cmath>

namespace {

struct ModelInfo {
  SimMakerModel Model;
  std::uint16_t Type;
  std::uint16_t CustomerType;
  std::string_view ParameterList;
};

// Each row ties a model to its own device type, the customer edition's type and its embedded
// parameter list. InfoOf, SimMakerDeviceType and SimMakerModelOfType all read from this table.
constexpr ModelInfo kModels[] = {
    {SimMakerModel::UE500, 3, 113, kUE500ParameterListResName},
    {SimMakerModel::UP500, 4, 114, kUP500ParameterListResName},
    {SimMakerModel::K210, 12, 112, kK210ParameterListResName},
    {SimMakerModel::HL600, 30, 115, kHL600ParameterListResName},
};

// A model missing from the table falls back to the first row, so callers always get an entry.
const ModelInfo& InfoOf(SimMakerModel model) {
  for (const ModelInfo& info : kModels)
    if (info.Model == model) return info;
  return kModels[0];
}

// Status bits.
constexpr std::uint16_t kStManual = 1u << 3, kStRemote = 1u << 4, kStPassword = 1u << 6, kStRelay = 1u << 7,
                        kStUserLock = 1u << 8, kStCalMode = 1u << 13, kStBkgImage = 1u << 15;

// The moving total: a steady 12.6 m3/h through the instrument.
constexpr double kFlowPerMs = 12.6 / 3600000.0;

// A repeatable number in 0..1 from two integers.
double Hash01(std::uint32_t a, std::uint32_t b) {
  // Multiplies and xor-shifts the two inputs so that close seeds spread apart. The same pair
  // always gives the same value, which keeps the echoes of one read repeatable.
  std::uint32_t x = a * 2654435761u ^ (b + 0x9E3779B9u) * 40503u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  // Only the low 16 bits are kept, so the result runs from 0 to 1 inclusive in steps of 1/65535.
  return (x & 0xFFFFu) / 65535.0;
}

}  // namespace

// For example, K210 gives 112 for the customer edition and 12 otherwise.
std::uint16_t SimMakerDeviceType(SimMakerModel model, bool customerEdition) {
  const ModelInfo& info = InfoOf(model);
  return customerEdition ? info.CustomerType : info.Type;
}

// Either edition's type matches, so 12 and 112 both give K210. When nothing matches, `model` is
// left untouched.
bool SimMakerModelOfType(std::uint16_t deviceType, SimMakerModel& model) {
  for (const ModelInfo& info : kModels) {
    if (info.Type == deviceType || info.CustomerType == deviceType) {
      model = info.Model;
      return true;
    }
  }
  return false;
}

// Only the device type decides, and the manufacturer ID in `identity` is not looked at. Any
// identity with type 3 becomes a UE500.
std::unique_ptr<SimInstrument> MakeSimMakerInstrument(const SimIdentity& identity) {
  SimMakerModel model;
  if (SimMakerModelOfType(identity.DeviceType, model)) return std::make_unique<SimMakerInstrument>(model, identity);
  return std::make_unique<SimInstrument>(identity);
}

SimMakerInstrument::SimMakerInstrument(SimMakerModel model, const SimIdentity& identity)
    : SimInstrument(identity), model_(model) {
  LoadParameterList();
  // A factory-calibrated sensor: five points.
  for (std::uint8_t i = 0; i < 5; ++i)
    factorySensorTable_.push_back({i, kUnitMm, 1000.0f * i + 3.0f, 1000.0f * i, kUnitDegC, 20.0f});
  // The five factory points have raw readings 3, 1003, ..., 4003 mm, mapped to 0, 1000, ..., 4000,
  // each at 20 °C. The kept copy lets command 152 with 255 and command 191 restore the table
  // later.
  SensorTable = factorySensorTable_;
  // Four pairs from metres to cubic metres, each output 3.2 times its input.
  LinTable = {{0.0f, 0.0f}, {1.0f, 3.2f}, {2.0f, 6.4f}, {5.0f, 16.0f}};
  RegisterMakerCommands();
  RegisterModelCommands();
}

void SimMakerInstrument::LoadParameterList() {
  TParameterHolder holder;
  holder.LoadFromParameterList(InfoOf(model_).ParameterList);
  const TParameterItems& items = holder.Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    // Only used items whose number fits in one byte are kept, because commands 131 and 132 carry
    // the number in a single byte.
    if (!item.Used() || item.ParameterNumberID() < 0 || item.ParameterNumberID() > 255) continue;
    SimMakerParam p;
    p.Value = item.Value();
    p.Default = item.DefaultValue();
    p.Min = item.MinValue();
    p.Max = item.MaxValue();
    p.MinCheck = item.MinValueCheck();
    p.MaxCheck = item.MaxValueCheck();
    p.ReadOnly = item.ReadOnlyParameter();
    p.UnitCode = item.ValueUnitDimCode();
    // A later item with the same number replaces an earlier one. Attrib is not loaded and stays 0.
    params_[item.ParameterNumberID()] = p;
  }
}

// Returns null for a number the list did not load; command 132 answers that case with invalid
// selection.
SimMakerParam* SimMakerInstrument::Param(int number) {
  const auto it = params_.find(number);
  return it == params_.end() ? nullptr : &it->second;
}

// Only parameter values are reset here; the tables, the password and the modes stay as they are.
void SimMakerInstrument::LoadDefaults() {
  for (auto& [number, p] : params_) p.Value = p.Default;
}

std::uint16_t SimMakerInstrument::StatusWord() const {
  // Starts from the bits a test forces through ExtraStatus, then adds the bits the instrument's
  // state produces.
  std::uint16_t status = ExtraStatus;
  if (ManualMenu) status |= kStManual;
  if (remote_) status |= kStRemote;
  if (calibration_) status |= kStCalMode;
  // On the UE500 and UP500 the password bit only says that a password exists, and the user-lock
  // bit says whether it still locks. The other models set the password bit only while the
  // instrument is locked.
  if (model_ == SimMakerModel::UE500 || model_ == SimMakerModel::UP500) {
    // These report the password itself and, separately, whether it still locks them.
    if (Password != 0) status |= kStPassword;
    if (Locked()) status |= kStUserLock;
    // For example, with an upper range of 10 the relay bit is set once the level passes 8.
    if (Level() > 0.8f * static_cast<float>(Process.Output.UpperRange)) status |= kStRelay;
  } else if (Locked()) {
    status |= kStPassword;
  }
  if (bkgImage_) status |= kStBkgImage;
  return status;
}

SimBytes SimMakerInstrument::ES() const {
  SimBytes es;
  PutU16(es, ErrorWord);
  PutU16(es, StatusWord());
  return es;
}

SimReply SimMakerInstrument::WithES(const SimBytes& rest) const {
  SimReply reply;
  reply.Payload = ES();
  reply.Payload.insert(reply.Payload.end(), rest.begin(), rest.end());
  return reply;
}

// The lock is checked first, so a locked instrument outside remote mode answers 7, not 16.
// Commands 151 to 153 pass true to also require calibration mode.
std::optional<SimReply> SimMakerInstrument::WriteRefusal(bool calibrationNeeded) const {
  if (Locked()) return SimReply::Error(kRcWriteProtected);
  if (!remote_ || (calibrationNeeded && !calibration_)) return SimReply::Error(kRcAccessRestricted);
  return std::nullopt;
}

float SimMakerInstrument::Level() const { return static_cast<float>(Process.Value(0, NowMs())); }
// Volume and temperature read 0 when the process has no such variable. Level, by contrast, needs
// variable 0 to exist.
float SimMakerInstrument::Volume() const {
  return Process.Variable(1) ? static_cast<float>(Process.Value(1, NowMs())) : 0.0f;
}
float SimMakerInstrument::Temperature() const {
  return Process.Variable(2) ? static_cast<float>(Process.Value(2, NowMs())) : 0.0f;
}
// Totals rise by 12.6 per hour on the line clock, so 3600000 ms gives 12.6 minus the offset.
// Command 137 moves tot1Offset_ to restart the first total.
float SimMakerInstrument::Tot1() const { return static_cast<float>(NowMs() * kFlowPerMs - tot1Offset_); }
float SimMakerInstrument::Tot2() const { return static_cast<float>(NowMs() * kFlowPerMs - tot2Offset_); }

// After the words come the parameter number, the attribute, the unit code and the value as a
// float.
SimReply SimMakerInstrument::ParamAnswer(int number) const {
  const auto it = params_.find(number);
  if (it == params_.end()) return SimReply::Error(kRcInvalidSelection);
  SimBytes rest;
  PutU8(rest, static_cast<unsigned>(number));
  PutU8(rest, it->second.Attrib);
  PutU8(rest, it->second.UnitCode);
  PutF32(rest, it->second.Value);
  return WithES(rest);
}

// Index 0, or an index past the end of the table, answers a zero pair. The header still carries
// the table size and the index that was asked for.
SimReply SimMakerInstrument::LinAnswer(int index) const {
  SimBytes rest;
  PutU8(rest, static_cast<unsigned>(LinTable.size()));
  PutU8(rest, static_cast<unsigned>(index));
  const SimLinPair pair = index >= 1 && index <= static_cast<int>(LinTable.size())
                              ? LinTable[static_cast<std::size_t>(index - 1)]
                              : SimLinPair{};
  PutU8(rest, LinInputUnit);
  PutF32(rest, pair.Input);
  PutU8(rest, LinOutputUnit);
  PutF32(rest, pair.Output);
  return WithES(rest);
}

// Echo k of read n: spread over the measuring range, the level echo the strongest, and every
// distance and amplitude moving a little from one read to the next.
SimBytes SimMakerInstrument::EchoRecord(int record) const {
  // The seed moves on with each record-0 read. All records of one read therefore agree with each
  // other, while the next read shifts the distances and amplitudes.
  const std::uint32_t seed = Identity().DeviceID * 31u + static_cast<std::uint32_t>(echoReads_);
  // Echoes lie within the maximum measuring distance (P04), in its unit.
  const auto p04 = params_.find(4);
  // P04 is used only when it exists, is positive and is a length. Otherwise the output's upper
  // range in metres is used.
  const bool fromP04 = p04 != params_.end() && p04->second.Value > 0 && SimUnitFamily(p04->second.UnitCode) == TSimUnitFamily::Length;
  const float range = fromP04 ? p04->second.Value : static_cast<float>(Process.Output.UpperRange);
  const std::uint8_t unit = fromP04 ? p04->second.UnitCode : static_cast<std::uint8_t>(kUnitMeter);
  // With the default six echoes, the level echo is k = 3, which is record 4.
  const int levelEcho = EchoCount / 2;
  auto amplitude = [&](int k) {
    // The level echo sits at 60 and the others between 15 and 40. Each then gets up to 3 more,
    // which changes from read to read.
    const double base = k == levelEcho ? 60.0 : 15.0 + 25.0 * Hash01(seed, static_cast<std::uint32_t>(k));
    return static_cast<float>(base + 3.0 * Hash01(seed + 7u, static_cast<std::uint32_t>(k)));
  };
  // Records are 1-based and k is 0-based. Each echo sits in the middle of its slice of the range,
  // shifted by up to 2.5% of the range either way. For example, a range of 12 with six echoes puts
  // k = 0 at 1 ± 0.3.
  const int k = record - 1;
  const float distance = range * (static_cast<float>(k) + 0.5f) / static_cast<float>(EchoCount) +
                         0.05f * range * static_cast<float>(Hash01(seed + 3u, static_cast<std::uint32_t>(k)) - 0.5);
  SimBytes rest;
  PutU8(rest, static_cast<unsigned>(EchoCount));
  PutU8(rest, static_cast<unsigned>(record));
  PutU8(rest, static_cast<unsigned>(levelEcho));
  PutU8(rest, unit);
  PutF32(rest, distance);
  PutF32(rest, amplitude(k));
  return rest;
}

void SimMakerInstrument::RegisterMakerCommands() {
  using R = const SimRequest&;
  auto pvUnit = [this] { return Process.Pv().UnitCode; };
  // The PV is whichever process variable Assignment[0] points at, so it can differ from the level.
  auto pv = [this] { return static_cast<float>(Process.Value(Process.Assignment[0], NowMs())); };
  auto levelUnit = [this] { return Process.Variable(0)->UnitCode; };
  auto current = [this] { return static_cast<float>(LoopCurrent()); };
  auto tempUnit = [this] { return Process.Variable(2) ? Process.Variable(2)->UnitCode : static_cast<std::uint8_t>(kUnitDegC); };

  SetCommand(128, [=, this](R) {
    SimBytes rest;
    PutU8(rest, pvUnit());
    PutF32(rest, pv());
    // The HL600 and K210 send the temperature as the second value; the UE500 and UP500 send the
    // level.
    if (model_ == SimMakerModel::HL600 || model_ == SimMakerModel::K210) {
      PutU8(rest, tempUnit());
      PutF32(rest, Temperature());
    } else {
      PutU8(rest, levelUnit());
      PutF32(rest, Level());
    }
    PutF32(rest, static_cast<float>(Process.PercentOfRange(NowMs())));
    PutF32(rest, current());
    return WithES(rest);
  });
  SetCommand(129, [=, this](R) {
    SimBytes rest;
    PutU8(rest, pvUnit());
    PutF32(rest, pv());
    // In command 129 only the K210 swaps the level for the temperature.
    if (model_ == SimMakerModel::K210) {
      PutU8(rest, tempUnit());
      PutF32(rest, Temperature());
    } else {
      PutU8(rest, levelUnit());
      PutF32(rest, Level());
    }
    PutU8(rest, kUnitCubicMeter);
    PutF32(rest, Tot1());
    PutF32(rest, Tot2());
    return WithES(rest);
  });
  // Bytes 0..1 carry a BCD password and byte 2 the mode. A password of 0, or a matching one,
  // unlocks the instrument before the mode is looked at.
  SetCommand(130, [this](R r) {
    if (r.Data.size() < 3) return SimReply::Error(kRcTooFewData);
    const int given = FromBCD16(GetU16(r.Data.data()));
    const std::uint8_t mode = r.Data[2];
    if (Password == 0 || given == Password) unlocked_ = true;
    // Mode 1 enters remote mode without calibration, and modes 85 and 170 enter it with
    // calibration. Modes 0 and 2 leave remote mode and lock again, so the password must be given
    // anew.
    switch (mode) {
      case 1:
      case 85:
      case 170:
        // The local menu keeps the instrument out of remote mode.
        if (!ManualMenu) {
          remote_ = true;
          calibration_ = mode != 1;
        }
        break;
      case 0:
      case 2:
        remote_ = calibration_ = false;
        unlocked_ = false;
        break;
      default: return SimReply::Error(kRcInvalidSelection);
    }
    return WithES();
  });
  SetCommand(131, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    return ParamAnswer(r.Data[0]);
  });
  SetCommand(132, [this](R r) {
    // Byte 0 is the parameter number and bytes 1..4 the float value. A limit applies only where
    // the list enables its check, and the answer reads the parameter back as stored.
    if (r.Data.size() < 5) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal()) return *refused;
    SimMakerParam* p = Param(r.Data[0]);
    if (!p) return SimReply::Error(kRcInvalidSelection);
    if (p->ReadOnly) return SimReply::Error(kRcAccessRestricted);
    const float value = GetF32(r.Data.data() + 1);
    if (p->MaxCheck && value > p->Max) return SimReply::Error(kRcTooLarge);
    if (p->MinCheck && value < p->Min) return SimReply::Error(kRcTooSmall);
    p->Value = value;
    // On the K210, parameter 49 also drives the background image: 1 sets it and 2 clears it, after
    // BkgImageDelayPolls polls of command 141.
    if (model_ == SimMakerModel::K210 && r.Data[0] == 49) AfterBkgImageCommand(value);
    MarkConfigurationChanged();
    return ParamAnswer(r.Data[0]);
  });
  SetCommand(133, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    // Index 0 passes and answers a zero pair; only indexes past the table size are refused.
    if (r.Data[0] > LinTable.size()) return SimReply::Error(kRcInvalidSelection);
    return LinAnswer(r.Data[0]);
  });
  SetCommand(134, [this](R r) {
    if (r.Data.size() < 9) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal()) return *refused;
    const int index = r.Data[0];
    const SimLinPair pair{GetF32(r.Data.data() + 1), GetF32(r.Data.data() + 5)};
    const int size = static_cast<int>(LinTable.size());
    // Indexes run from 1 to one past the end, and never past LinMaxSize. For example, with four
    // pairs index 5 appends and index 6 is refused.
    if (index < 1 || index > LinMaxSize() || index > size + 1) return SimReply::Error(kRcInvalidSelection);
    // An all-zero pair at index 3 cuts a four-pair table down to two pairs. At index 1 the same
    // pair is stored like any other.
    if (pair.Input == 0.0f && pair.Output == 0.0f && index > 1) {
      // The closing item: the table ends before it.
      LinTable.resize(static_cast<std::size_t>(index - 1));
    } else if (index == size + 1) {
      LinTable.push_back(pair);
    } else {
      LinTable[static_cast<std::size_t>(index - 1)] = pair;
    }
    MarkConfigurationChanged();
    return LinAnswer(index);
  });
  SetCommand(135, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal()) return *refused;
    LoadDefaults();
    MarkConfigurationChanged();
    return WithES();
  });
  SetCommand(139, [this](R r) {
    if (r.Data.size() < 2) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal()) return *refused;
    // The new password arrives as BCD, and a negative result from FromBCD16 is refused.
    const int value = FromBCD16(GetU16(r.Data.data()));
    if (value < 0) return SimReply::Error(kRcInvalidSelection);
    Password = static_cast<std::uint16_t>(value);
    SimReply reply;
    // The two password bytes as sent come before the error and status words, unlike in the other
    // maker answers.
    reply.Payload = {r.Data[0], r.Data[1]};
    const SimBytes es = ES();
    reply.Payload.insert(reply.Payload.end(), es.begin(), es.end());
    return reply;
  });
  SetCommand(150, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    // The index is 0-based into the working table. The answer repeats the table size and the
    // item's own Index.
    if (r.Data[0] >= SensorTable.size()) return SimReply::Error(kRcInvalidSelection);
    const SimSensorItem& item = SensorTable[r.Data[0]];
    SimBytes rest;
    PutU8(rest, static_cast<unsigned>(SensorTable.size()));
    PutU8(rest, item.Index);
    PutU8(rest, item.UnitCode);
    PutF32(rest, item.UnCal);
    PutF32(rest, item.Output);
    PutU8(rest, item.ExtraUnitCode);
    PutF32(rest, item.Extra);
    return WithES(rest);
  });
  SetCommand(151, [this](R r) {
    if (r.Data.size() < 9) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal(true)) return *refused;
    // Bit 7 of byte 0 asks to learn, and bits 0..6 give the position. A position equal to the
    // table size appends a new item, so 0x85 on a five-item table learns a new sixth item.
    const int position = r.Data[0] & 0x7F;
    const bool learn = (r.Data[0] & 0x80) != 0;
    if (position > static_cast<int>(SensorTable.size()) || position >= 255) return SimReply::Error(kRcInvalidSelection);
    if (position == static_cast<int>(SensorTable.size()))
      SensorTable.push_back({static_cast<std::uint8_t>(position), kUnitMm, 0, 0, kUnitDegC, 20.0f});
    SimSensorItem& item = SensorTable[static_cast<std::size_t>(position)];
    // Learning takes the sensor's present raw reading instead of the one sent.
    item.UnCal = learn ? Level() * 1000.0f : GetF32(r.Data.data() + 1);
    item.Output = GetF32(r.Data.data() + 5);
    SimBytes rest;
    PutU8(rest, static_cast<unsigned>(SensorTable.size()));
    PutU8(rest, item.Index);
    return WithES(rest);
  });
  SetCommand(152, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal(true)) return *refused;
    // 255 restores the factory table. Any other index removes that item and renumbers the rest, so
    // each Index stays equal to its position.
    if (r.Data[0] == 255) {
      SensorTable = factorySensorTable_;
    } else {
      if (r.Data[0] >= SensorTable.size()) return SimReply::Error(kRcInvalidSelection);
      SensorTable.erase(SensorTable.begin() + r.Data[0]);
      for (std::size_t i = 0; i < SensorTable.size(); ++i) SensorTable[i].Index = static_cast<std::uint8_t>(i);
    }
    SimBytes rest;
    PutU8(rest, static_cast<unsigned>(SensorTable.size()));
    return WithES(rest);
  });
  SetCommand(153, [this](R r) {
    if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
    if (auto refused = WriteRefusal(true)) return *refused;
    // Only selections 0 and 1 are accepted, and neither changes the instrument's state.
    if (r.Data[0] > 1) return SimReply::Error(kRcInvalidSelection);
    return WithES();
  });
  SetCommand(191, [this](R r) {
    if (r.Data.size() < 3) return SimReply::Error(kRcTooFewData);
    // Factory reset needs a set password in bytes 0..1. It then clears the linearisation table,
    // restores the factory sensor table, drops the password, leaves remote mode and answers with
    // FactoryResetLevel.
    if (Password != 0 && GetU16(r.Data.data()) != Password) return SimReply::Error(kRcWriteProtected);
    LoadDefaults();
    LinTable.clear();
    SensorTable = factorySensorTable_;
    Password = 0;
    unlocked_ = false;
    remote_ = calibration_ = false;
    MarkConfigurationChanged();
    SimBytes rest;
    PutU8(rest, FactoryResetLevel);
    return WithES(rest);
  });
}

// These are registered after the shared maker commands, so a model-specific handler replaces a
// shared one with the same number.
void SimMakerInstrument::RegisterModelCommands() {
  using R = const SimRequest&;
  if (HasEchoMap()) {
    SetCommand(136, [this](R r) {
      if (r.Data.empty()) return SimReply::Error(kRcTooFewData);
      const int record = r.Data[0];
      // Record 0 starts a new read: it moves the seed on and answers the echo count padded with
      // zeros to 12 bytes.
      if (record == 0) {
        ++echoReads_;
        SimBytes rest;
        PutU8(rest, static_cast<unsigned>(EchoCount));
        rest.resize(12, 0);
        return WithES(rest);
      }
      // Records run from 1 to EchoCount. Reading records again without a new record 0 gives the
      // same values.
      if (record > EchoCount) return SimReply::Error(kRcInvalidSelection);
      return WithES(EchoRecord(record));
    });
  }
  if (model_ == SimMakerModel::UE500 || model_ == SimMakerModel::UP500) {
    SetCommand(137, [this](R) {
      if (auto refused = WriteRefusal()) return *refused;
      // Storing the present total as the offset restarts Tot1 from zero.
      tot1Offset_ = NowMs() * kFlowPerMs;
      return WithES();
    });
  }
  if (model_ == SimMakerModel::K210) {
    SetCommand(141, [this](R) {
      // Each poll counts a pending image change down by one. At zero the target applies and the
      // counter goes to -1, so later polls leave the image alone. With the default of 2, the
      // second poll after the write applies the change.
      if (bkgPending_ > 0 && --bkgPending_ == 0) {
        bkgImage_ = bkgTarget_;
        bkgPending_ = -1;
      }
      const float level = Level();
      const float range = static_cast<float>(Process.Output.UpperRange);
      SimBytes rest;
      PutU16(rest, WarningBits);
      PutU8(rest, Process.Pv().UnitCode);
      PutF32(rest, static_cast<float>(Process.Value(Process.Assignment[0], NowMs())));
      PutU8(rest, Process.Variable(0)->UnitCode);
      PutF32(rest, level);
      PutU8(rest, Process.Variable(0)->UnitCode);
      PutF32(rest, level);
      // After the level twice comes the distance left to the upper range; for example, a range of
      // 10 and a level of 3 give 7.
      PutF32(rest, range - level);
      PutU8(rest, kUnitCubicMeter);
      PutF32(rest, Tot1());
      PutF32(rest, Tot2());
      PutU8(rest, kUnitDegC);
      PutF32(rest, Temperature());
      PutF32(rest, static_cast<float>(LoopCurrent()));
      PutU8(rest, 0);
      PutU8(rest, 0);
      return WithES(rest);
    });
  }
}

void SimMakerInstrument::AfterBkgImageCommand(float value) {
  // Values other than 1 and 2 are ignored. With a delay of 0 the image changes at once, and the
  // counter of 0 is left alone by command 141. With a delay of -1 the image never changes.
  if (value != 1.0f && value != 2.0f) return;
  bkgTarget_ = value == 1.0f;
  bkgPending_ = BkgImageDelayPolls < 0 ? -1 : BkgImageDelayPolls;
  if (BkgImageDelayPolls == 0) bkgImage_ = bkgTarget_;
}
