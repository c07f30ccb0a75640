/*
 * Tests the maker-specific instrument: how models map to device types in the maker and customer
 * editions, the parameter list, password and remote-mode gating, status words, linearisation and
 * sensor calibration tables, the echo map and the demo line. MakerSim calls
 * SimMakerInstrument::Answer directly with long-frame primary-master requests, bypassing the line,
 * and decodes the bytes that come back. Payloads are read with a 16-bit error word at bytes 0 and
 * 1 and a status word at bytes 2 and 3, ahead of the command's own data. Writes are accepted only
 * after command 130 has entered remote mode.
 */
#include "sim/sim_maker_instrument.h"
#include "sim/demo_line.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

namespace {

// Device ID 123456h is fixed; only the manufacturer and the edition's device type vary.
SimIdentity IdentityOf(SimMakerModel model, bool customer = false) {
  SimIdentity id;
  id.ManufacturerID = customer ? kSimCustomerManufacturer : kSimMakerManufacturer;
  id.DeviceType = SimMakerDeviceType(model, customer);
  id.DeviceID = 0x123456;
  return id;
}

// Encodes a float with PutF32 so that requests can carry parameter and table values.
SimBytes F(float v) {
  SimBytes b;
  PutF32(b, v);
  return b;
}

SimBytes Cat(SimBytes a, const SimBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A maker's instrument asked with long frames by a primary master.
class MakerSim {
public:
  explicit MakerSim(SimMakerModel model, bool customer = false) : sim(model, IdentityOf(model, customer)) {}

  // Each call advances now by 1000 before answering. A missing answer yields a default
  // DecodedAnswer with Valid false.
  DecodedAnswer Ask(std::uint8_t command, const SimBytes& data = {}) {
    SimRequest r;
    r.Long = true;
    r.Address = sim.UniqueAddress();
    r.PrimaryMaster = true;
    r.CommandByte = command;
    r.Command = command;
    r.Data = data;
    now += 1000;
    const auto answer = sim.Answer(r, now);
    return answer ? DecodeAnswer(answer->Bytes) : DecodedAnswer{};
  }
  // Command 130 data is the password's two BCD bytes, high byte first, then the mode byte. In
  // these tests mode 1 enters remote mode and mode 0 leaves it.
  DecodedAnswer Remote(std::uint16_t bcdPassword, std::uint8_t mode) {
    return Ask(130, {static_cast<std::uint8_t>(bcdPassword >> 8), static_cast<std::uint8_t>(bcdPassword), mode});
  }
  // Command 132 data is the parameter number followed by the four bytes of the float value.
  DecodedAnswer WriteParam(std::uint8_t number, float value) { return Ask(132, Cat({number}, F(value))); }

  SimMakerInstrument sim;
  std::int64_t now = 0;
};

// A result of FFFFh means the payload is too short to hold both leading words.
std::uint16_t StatusOf(const DecodedAnswer& a) { return a.Payload.size() >= 4 ? GetU16(&a.Payload[2]) : 0xFFFF; }

TEST(SimMakerInstrument, ModelsUnderBothEditions) {
  // Each entry gives a model, its device type under the maker's manufacturer ID, and its device
  // type under the customer's.
  const std::tuple<SimMakerModel, int, int> models[] = {{SimMakerModel::UE500, 3, 113},
                                                       {SimMakerModel::UP500, 4, 114},
                                                       {SimMakerModel::K210, 12, 112},
                                                       {SimMakerModel::HL600, 30, 115}};
  for (const auto& [model, type, customerType] : models) {
    EXPECT_EQ(SimMakerDeviceType(model), type);
    EXPECT_EQ(SimMakerDeviceType(model, true), customerType);
    for (bool customer : {false, true}) {
      auto made = MakeSimMakerInstrument(IdentityOf(model, customer));
      auto* maker = dynamic_cast<SimMakerInstrument*>(made.get());
      ASSERT_NE(maker, nullptr);
      EXPECT_EQ(maker->Model(), model);
    }
  }
  SimIdentity other;
  other.ManufacturerID = 38;
  other.DeviceType = 6;
  // An identity from another manufacturer must not produce a maker instrument.
  EXPECT_EQ(dynamic_cast<SimMakerInstrument*>(MakeSimMakerInstrument(other).get()), nullptr);
}

TEST(SimMakerInstrument, ParametersFollowTheEmbeddedList) {
  MakerSim ue(SimMakerModel::UE500);
  // P04: 5 m, limits 0..8.
  DecodedAnswer a = ue.Ask(131, {4});
  ASSERT_TRUE(a.Valid);
  ASSERT_EQ(a.ResponseCode, 0);
  // The read answer has the two words at bytes 0 to 3, the parameter number at byte 4, the unit at
  // byte 6 and the float value at bytes 7 to 10, 11 bytes in all.
  ASSERT_EQ(a.Payload.size(), 11u);
  EXPECT_EQ(a.Payload[4], 4);
  EXPECT_EQ(a.Payload[6], kUnitMeter);
  EXPECT_EQ(GetF32(&a.Payload[7]), 5.0f);
  EXPECT_EQ(ue.Ask(131, {7}).ResponseCode, kRcInvalidSelection);  // not on this model

  EXPECT_EQ(ue.WriteParam(4, 6.0f).ResponseCode, kRcAccessRestricted);  // outside remote mode
  ue.Remote(0, 1);
  // Once in remote mode, values are checked against the limits 0 to 8: 8.5 is too large and -1 is
  // too small.
  EXPECT_EQ(ue.WriteParam(4, 8.5f).ResponseCode, kRcTooLarge);
  EXPECT_EQ(ue.WriteParam(4, -1.0f).ResponseCode, kRcTooSmall);
  a = ue.WriteParam(4, 6.0f);
  EXPECT_EQ(a.ResponseCode, 0);
  // A successful write answers with the stored value, laid out the same way as a read.
  EXPECT_EQ(GetF32(&a.Payload[7]), 6.0f);
  EXPECT_EQ(ue.sim.Param(4)->Value, 6.0f);
  EXPECT_TRUE(ue.sim.ConfigChanged());

  // Read-only information parameters are not written.
  MakerSim k(SimMakerModel::K210);
  ASSERT_NE(k.sim.Param(99), nullptr);
  EXPECT_TRUE(k.sim.Param(99)->ReadOnly);
  k.Remote(0, 1);
  // Read-only parameters are refused with kRcAccessRestricted even in remote mode.
  EXPECT_EQ(k.WriteParam(99, 1.0f).ResponseCode, kRcAccessRestricted);
  EXPECT_EQ(k.sim.Param(4)->Value, 18000.0f);

  // Load defaults restores the list's values.
  EXPECT_EQ(ue.Ask(135, {0}).ResponseCode, 0);
  EXPECT_EQ(ue.sim.Param(4)->Value, 5.0f);
}

TEST(SimMakerInstrument, PasswordLocksWritesUntilGiven) {
  MakerSim ue(SimMakerModel::UE500);
  // The stored password 1234 is compared with the BCD digits sent with command 130, so 1234h
  // unlocks and 0000h does not.
  ue.sim.Password = 1234;
  DecodedAnswer a = ue.Remote(0x0000, 1);
  EXPECT_EQ(StatusOf(a), 0x0040 | 0x0100 | 0x0010);  // password, user lock, remote
  EXPECT_EQ(ue.WriteParam(4, 6.0f).ResponseCode, kRcWriteProtected);
  // Command 134 table writes are blocked by the same lock.
  EXPECT_EQ(ue.Ask(134, Cat(Cat({1}, F(0)), F(0))).ResponseCode, kRcWriteProtected);
  a = ue.Remote(0x1234, 1);
  EXPECT_EQ(StatusOf(a), 0x0040 | 0x0010);
  EXPECT_EQ(ue.WriteParam(4, 6.0f).ResponseCode, 0);
  // Leaving remote mode locks again.
  ue.Remote(0x1234, 0);
  ue.Remote(0x0000, 1);
  EXPECT_EQ(ue.WriteParam(4, 7.0f).ResponseCode, kRcWriteProtected);

  // Models without a separate lock bit show the password bit only while locked.
  MakerSim k(SimMakerModel::K210);
  k.sim.Password = 42;
  // Mask 0140h covers the password and user-lock bits. K210 shows only 0040h while locked, and
  // neither bit once 42 is given as 0042h.
  EXPECT_EQ(StatusOf(k.Remote(0x0000, 1)) & 0x0140, 0x0040);
  EXPECT_EQ(StatusOf(k.Remote(0x0042, 1)) & 0x0140, 0);

  // A new password, given as BCD, answers two leading bytes before the words.
  a = k.Ask(139, {0x56, 0x78});
  ASSERT_EQ(a.ResponseCode, 0);
  // BCD 56h 78h becomes 5678, and the answer carries the two words plus two bytes, six in all.
  EXPECT_EQ(a.Payload.size(), 6u);
  EXPECT_EQ(k.sim.Password, 5678);
  // Factory reset takes the password as a plain number.
  EXPECT_EQ(k.Ask(191, {0x12, 0x34, 1}).ResponseCode, kRcWriteProtected);
  a = k.Ask(191, {0x16, 0x2E, 1});
  ASSERT_EQ(a.ResponseCode, 0);
  // Payload byte 4 reports FactoryResetLevel, and the reset sets the password back to 0.
  EXPECT_EQ(a.Payload.at(4), k.sim.FactoryResetLevel);
  EXPECT_EQ(k.sim.Password, 0);
}

TEST(SimMakerInstrument, ManualMenuKeepsRemoteModeOut) {
  MakerSim hl(SimMakerModel::HL600);
  hl.sim.ManualMenu = true;
  const DecodedAnswer a = hl.Remote(0, 1);
  // Mask 0018h shows 0008h set by ManualMenu while the remote bit 0010h stays clear, so writes are
  // still refused.
  EXPECT_EQ(StatusOf(a) & 0x0018, 0x0008);
  EXPECT_FALSE(hl.sim.RemoteMode());
  EXPECT_EQ(hl.WriteParam(4, 1.0f).ResponseCode, kRcAccessRestricted);
}

TEST(SimMakerInstrument, ErrorAndStatusWordsLeadEveryAnswer) {
  MakerSim up(SimMakerModel::UP500);
  up.sim.ErrorWord = 0x0101;
  up.sim.ExtraStatus = 0x0003;
  // ErrorWord appears as payload bytes 0 and 1, and ExtraStatus shows in the low three status
  // bits.
  const DecodedAnswer a = up.Ask(128);
  ASSERT_EQ(a.Payload.size(), 22u);
  EXPECT_EQ(GetU16(&a.Payload[0]), 0x0101);
  EXPECT_EQ(StatusOf(a) & 0x0007, 3);
  // UP500 answers command 128 with 22 bytes and command 129 with 23. Command 141 exists on K210
  // (45 bytes) but not on UP500.
  EXPECT_EQ(up.Ask(129).Payload.size(), 23u);
  EXPECT_EQ(up.Ask(141).ResponseCode, kRcNotImplemented);

  MakerSim k(SimMakerModel::K210);
  EXPECT_EQ(k.Ask(141).Payload.size(), 45u);
}

TEST(SimMakerInstrument, LinearisationTable) {
  MakerSim ue(SimMakerModel::UE500);
  // Holds three input/output pairs. Command 133 with index 0 reports the count at payload byte 4,
  // and indexes 1 to 3 select the pairs.
  ue.sim.LinTable = {{0, 0}, {1, 2}, {2, 5}};
  DecodedAnswer a = ue.Ask(133, {0});
  EXPECT_EQ(a.Payload.at(4), 3);
  // Index 2 is the second pair {1, 2}, with its input at payload bytes 7 to 10 and its output at
  // bytes 12 to 15.
  a = ue.Ask(133, {2});
  ASSERT_EQ(a.Payload.size(), 16u);
  EXPECT_EQ(GetF32(&a.Payload[7]), 1.0f);
  EXPECT_EQ(GetF32(&a.Payload[12]), 2.0f);
  EXPECT_EQ(ue.Ask(133, {4}).ResponseCode, kRcInvalidSelection);

  ue.Remote(0, 1);
  auto pair = [](std::uint8_t i, float in, float out) { return Cat(Cat({i}, F(in)), F(out)); };
  // Index 4 on a three-pair table appends a pair. Index 6 would leave index 5 empty, so it is
  // refused.
  EXPECT_EQ(ue.Ask(134, pair(4, 3, 9)).ResponseCode, 0);  // appended
  EXPECT_EQ(ue.Ask(134, pair(6, 4, 9)).ResponseCode, kRcInvalidSelection);  // no gaps
  // Rewriting index 2 replaces LinTable[1], and the answer reports the new count of 4.
  EXPECT_EQ(ue.Ask(134, pair(2, 1.5f, 3)).Payload.at(4), 4);
  EXPECT_EQ(ue.sim.LinTable[1].Input, 1.5f);
  // A closing item ends the table before it.
  EXPECT_EQ(ue.Ask(134, pair(3, 0, 0)).Payload.at(4), 2);
  ASSERT_EQ(ue.sim.LinTable.size(), 2u);

  // At 32 pairs UE500 refuses index 33 while K210 accepts it, so the table limit depends on the
  // model.
  ue.sim.LinTable.assign(32, SimLinPair{1, 1});
  EXPECT_EQ(ue.Ask(134, pair(33, 9, 9)).ResponseCode, kRcInvalidSelection);
  MakerSim k(SimMakerModel::K210);
  k.Remote(0, 1);
  k.sim.LinTable.assign(32, SimLinPair{1, 1});
  EXPECT_EQ(k.Ask(134, pair(33, 9, 9)).ResponseCode, 0);
}

TEST(SimMakerInstrument, EchoMapChangesFromReadToRead) {
  MakerSim ue(SimMakerModel::UE500);
  ue.sim.EchoCount = 4;
  // Reads the header (selector 0, count at byte 4) and then records 1 to 4. Each record is 16
  // bytes and repeats its number at byte 5.
  auto readMap = [&] {
    std::vector<SimBytes> records;
    const DecodedAnswer header = ue.Ask(136, {0});
    EXPECT_EQ(header.Payload.size(), 16u);
    EXPECT_EQ(header.Payload.at(4), 4);
    for (std::uint8_t r = 1; r <= 4; ++r) {
      const DecodedAnswer a = ue.Ask(136, {r});
      EXPECT_EQ(a.Payload.size(), 16u);
      EXPECT_EQ(a.Payload.at(5), r);
      records.push_back(a.Payload);
    }
    return records;
  };
  const auto first = readMap();
  const auto second = readMap();
  EXPECT_NE(first, second);
  // Two passes give different records, and EchoMapReads is 2 after ten requests, so the individual
  // records are not counted.
  EXPECT_EQ(ue.sim.EchoMapReads(), 2);
  // The selected echo is the strongest.
  const int peak = first[0].at(6);
  for (int k = 0; k < 4; ++k) EXPECT_LE(GetF32(&first[static_cast<std::size_t>(k)][12]), GetF32(&first[static_cast<std::size_t>(peak)][12]));
  EXPECT_EQ(ue.Ask(136, {5}).ResponseCode, kRcInvalidSelection);

  // Echoes lie within the maximum measuring distance, in its unit.
  MakerSim k(SimMakerModel::K210);
  k.Ask(136, {0});
  for (std::uint8_t r = 1; r <= 6; ++r) {
    const DecodedAnswer a = k.Ask(136, {r});
    EXPECT_EQ(a.Payload.at(7), kUnitMm);
    EXPECT_GT(GetF32(&a.Payload[8]), 0.0f);
    EXPECT_LT(GetF32(&a.Payload[8]), 18000.0f);
  }

  MakerSim hl(SimMakerModel::HL600);
  // HL600 has no echo map, so command 136 is not implemented there.
  EXPECT_EQ(hl.Ask(136, {0}).ResponseCode, kRcNotImplemented);
}

TEST(SimMakerInstrument, SensorCalibrationTableNeedsCalibrationMode) {
  MakerSim k(SimMakerModel::K210);
  // For command 150 with index 1, payload byte 4 is the count 5 and byte 5 echoes the index.
  const DecodedAnswer a = k.Ask(150, {1});
  ASSERT_EQ(a.Payload.size(), 20u);
  EXPECT_EQ(a.Payload[4], 5);
  EXPECT_EQ(a.Payload[5], 1);
  const SimBytes write = Cat(Cat({5}, F(5003)), F(5000));
  k.Remote(0, 1);
  // Plain remote mode 1 refuses command 151. Mode 85 accepts it and sets status bit 2000h.
  EXPECT_EQ(k.Ask(151, write).ResponseCode, kRcAccessRestricted);
  k.Remote(0, 85);
  EXPECT_EQ(StatusOf(k.Ask(151, write)) & 0x2000, 0x2000);
  // After writing index 5, the table holds six entries.
  EXPECT_EQ(k.sim.SensorTable.size(), 6u);
  // Command 152 reports the count 5 for selector 0 and for selector 255 alike.
  EXPECT_EQ(k.Ask(152, {0}).Payload.at(4), 5);
  EXPECT_EQ(k.Ask(152, {255}).Payload.at(4), 5);
  EXPECT_EQ(k.sim.SensorTable[1].Output, 1000.0f);
}

TEST(SimMakerInstrument, DemoLineUsesTheMakersModels) {
  auto line = MakeDemoLine();
  int makers = 0;
  for (const auto& instrument : line->Instruments()) {
    const auto* maker = dynamic_cast<const SimMakerInstrument*>(instrument.get());
    const std::uint16_t manufacturer = instrument->Identity().ManufacturerID;
    // On the demo line, exactly the instruments with manufacturer 151 or 211 are maker
    // instruments. The tag names any instrument that breaks this.
    EXPECT_EQ(maker != nullptr, manufacturer == 151 || manufacturer == 211) << instrument->Config.Tag;
    if (maker) {
      ++makers;
      EXPECT_GE(maker->LinTable.size(), 2u);
    }
  }
  // Six maker instruments are expected, each with at least two linearisation pairs.
  EXPECT_EQ(makers, 6);
}

}  // namespace
