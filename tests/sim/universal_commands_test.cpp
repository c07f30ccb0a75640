/*
 * Checks how SimInstrument answers HART commands, feeding requests straight into SimLine::Receive
 * with the fixture's own time value and no wire or event loop. Ask addresses an instrument by its
 * unique address in a long frame, and Read additionally expects response code 0, so a test gets a
 * command's payload in one call. The tests cover writes that read back and bump the configuration
 * change counter, and refusals with their response codes. They also cover measured values and
 * ranges, polling address and loop current mode, fixed current, device variables, additional
 * status, finding by tag and response preambles.
 */
#include "sim/sim_line.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Encodes one float the way the instrument answers, so payloads can be compared byte for byte.
SimBytes F32(float v) {
  SimBytes b;
  PutF32(b, v);
  return b;
}

// Joins byte strings in order; tests build expected payloads field by field with it.
SimBytes Cat(std::initializer_list<SimBytes> parts) {
  SimBytes out;
  for (const SimBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// chars is a character count handed to PutPacked, not a byte count.
SimBytes Packed(const std::string& text, std::size_t chars) {
  SimBytes b;
  PutPacked(b, text, chars);
  return b;
}

// One HART 5 instrument (polling address 1) and one HART 7 instrument (polling address 2) on a
// line; requests go to their unique addresses. The PV (level, metres, range 0..5 m, sensor
// limits 0..6 m) is held at 2.5 m unless a test says otherwise.
struct Commands : ::testing::Test {
  SimLine line;
  SimInstrument* h5 = nullptr;
  SimInstrument* h7 = nullptr;
  // Time handed to the line with each request; command 9 returns it as its time stamp, so 1000 ms
  // comes back as 32000 in the HART unit of 1/32 ms.
  std::int64_t now = 0;

  Commands() {
    SimIdentity id;
    id.DeviceID = 0x000101;
    id.PollingAddress = 1;
    h5 = &line.Add(std::make_unique<SimInstrument>(id));
    id.HartRevision = 7;
    id.DeviceID = 0x000202;
    id.PollingAddress = 2;
    h7 = &line.Add(std::make_unique<SimInstrument>(id));
    // Forcing the PV keeps every derived value fixed: 2.5 m in the 0..5 m range is 50 % and 12 mA.
    for (SimInstrument* s : {h5, h7}) s->Process.Pv().Forced = 2.5;
  }
  DecodedAnswer Send(const SimBytes& request) {
    const auto answers = line.Receive(request.data(), request.size(), now);
    // No answer, or more than one, yields an empty DecodedAnswer, which the tests read as no
    // answer.
    return answers.size() == 1 ? DecodeAnswer(answers[0].Bytes) : DecodedAnswer{};
  }
  DecodedAnswer Ask(SimInstrument* s, std::uint16_t command, const SimBytes& data = {}) {
    return Send(LongRequest(s->UniqueAddress(), command, data));
  }
  // Records a failure if the command is refused, but still returns the payload so the test can go
  // on.
  SimBytes Read(SimInstrument* s, std::uint16_t command, const SimBytes& data = {}) {
    const DecodedAnswer a = Ask(s, command, data);
    EXPECT_TRUE(a.Valid) << "command " << command;
    EXPECT_EQ(0, a.ResponseCode) << "command " << command;
    return a.Payload;
  }
};

}  // namespace

TEST_F(Commands, WrittenTextsDatesAndNumbersReadBack) {
  // Pairs a write command with the read that returns the same field: 17 with 12, 18 with 13, 19
  // with 16 and 22 with 20.
  struct Case {
    std::uint16_t write;
    SimBytes data;
    std::uint16_t read;
    SimBytes expected;
  } cases[] = {
      {17, Packed("Tank farm north", 32), 12, Packed("TANK FARM NORTH", 32)},
      {18, Cat({Packed("lt-9", 8), Packed("Day tank", 16), {29, 2, 124}}), 13,
       Cat({Packed("LT-9", 8), Packed("DAY TANK", 16), {29, 2, 124}})},
      {19, {0x12, 0x34, 0x56}, 16, {0x12, 0x34, 0x56}},
      {22, Cat({SimBytes{'T', 'a', 'n', 'k', ' ', 0xE9}, SimBytes(26, 0)}), 20,
       Cat({SimBytes{'T', 'a', 'n', 'k', ' ', 0xE9}, SimBytes(26, 0)})},
  };
  // Each write echoes the stored value and the matching read returns the same. The change counter
  // rises by exactly one, and command 0 then shows the configuration changed flag. Packed text
  // comes back in upper case, so 'lt-9' becomes 'LT-9', while the long tag keeps the 0xE9 byte
  // unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    const std::uint16_t before = h7->ConfigChangeCounter();
    const DecodedAnswer w = Ask(h7, c.write, c.data);
    EXPECT_EQ(0, w.ResponseCode);
    EXPECT_EQ(c.expected, w.Payload);
    EXPECT_EQ(c.expected, Read(h7, c.read));
    EXPECT_EQ(before + 1, h7->ConfigChangeCounter());
    EXPECT_TRUE(Ask(h7, 0).DeviceStatus & kFdsConfigChanged);
  }
  EXPECT_EQ("TANK FARM NORTH", h7->Config.Message);
  EXPECT_EQ("LT-9", h7->Config.Tag);
  EXPECT_EQ(0x123456u, h7->Config.FinalAssemblyNumber);
  EXPECT_EQ("Tank \xE9", h7->Config.LongTag);
}

// Each instrument gets one write, so each counter is 1. HART 7 resets the flag only when the
// request carries that counter: 0x0007 is refused with kRcCounterMismatch and the flag stays,
// while 0x0001 succeeds and is echoed. HART 5 takes command 38 without data and answers an empty
// payload.
TEST_F(Commands, ResettingTheConfigurationChangedFlagNeedsTheCounterOnHart7) {
  Ask(h5, 19, {0, 0, 1});
  Ask(h7, 19, {0, 0, 1});
  EXPECT_EQ(kRcCounterMismatch, Ask(h7, 38, {0x00, 0x07}).ResponseCode);
  EXPECT_TRUE(h7->ConfigChanged());
  EXPECT_EQ((SimBytes{0x00, 0x01}), Read(h7, 38, {0x00, 0x01}));
  EXPECT_FALSE(Ask(h7, 0).DeviceStatus & kFdsConfigChanged);
  EXPECT_TRUE(Read(h5, 38).empty());
  EXPECT_FALSE(h5->ConfigChanged());
}

TEST_F(Commands, BadRequestsGetTheResponseCodeOfARealInstrumentAndChangeNothing) {
  // With write protection off on h5, the writes fail on their data and not on protection.
  h5->Process.Output.WriteProtect = 0;
  struct Case {
    const char* what;
    bool hart7;
    std::uint16_t command;
    SimBytes data;
    std::uint8_t code;
  } cases[] = {
      {"message short", false, 17, SimBytes(23, 0), kRcTooFewData},
      {"tag, descriptor, date short", false, 18, SimBytes(20, 0), kRcTooFewData},
      {"invalid date", false, 18, Cat({SimBytes(18, 0), {31, 2, 100}}), kRcInvalidDate},
      {"final assembly short", false, 19, {1, 2}, kRcTooFewData},
      {"long tag short", true, 22, SimBytes(31, 'x'), kRcTooFewData},
      {"polling address HART 7 needs the mode", true, 6, {3}, kRcTooFewData},
      {"polling address 16 on HART 5", false, 6, {16}, kRcInvalidSelection},
      {"damping short", false, 34, {0, 0, 0}, kRcTooFewData},
      {"negative damping", false, 34, F32(-1.0f), kRcTooSmall},
      {"range short", false, 35, SimBytes(8, 0), kRcTooFewData},
      {"range in a pressure unit", false, 35, Cat({{kUnitBar}, F32(4), F32(0)}), kRcInvalidSelection},
      {"upper range above the sensor", false, 35, Cat({{kUnitMeter}, F32(7), F32(0)}), kRcUpperTooHigh},
      {"lower range below the sensor", false, 35, Cat({{kUnitMeter}, F32(4), F32(-1)}), kRcLowerTooLow},
      {"span too small", false, 35, Cat({{kUnitMeter}, F32(2.05f), F32(2)}), kRcSpanTooSmall},
      {"PV units of another family", false, 44, {kUnitDegC}, kRcInvalidSelection},
      {"variable units short", false, 53, {0}, kRcTooFewData},
      {"units of an unknown variable", false, 53, {9, kUnitMeter}, kRcInvalidVariable},
      {"units wrong for the variable", false, 53, {2, kUnitMeter}, kRcInvalidUnits},
      {"variable info of an unknown variable", false, 54, {9}, kRcInvalidSelection},
      {"transmitter variables without codes", false, 33, {}, kRcTooFewData},
      {"variables with status without codes", true, 9, {}, kRcTooFewData},
      {"assignment of an unknown variable", false, 51, {0, 7}, kRcInvalidSelection},
      {"fixed current short", false, 40, {0, 0}, kRcTooFewData},
      {"fixed current too high", false, 40, F32(25.0f), kRcTooLarge},
      {"trim zero outside fixed mode", false, 45, F32(4.0f), kRcWrongCurrentMode},
      {"response preambles 3", false, 59, {3}, kRcTooSmall},
      {"response preambles 21", false, 59, {21}, kRcTooLarge},
      {"EEPROM control code 2", false, 39, {2}, kRcInvalidSelection},
      {"long tag on HART 5", false, 20, {}, kRcNotImplemented},
      {"variables with status on HART 5", false, 9, {0}, kRcNotImplemented},
      {"unknown command", false, 47, {}, kRcNotImplemented},
  };
  // Each refusal must still be a valid answer with the expected code and an empty payload, and
  // must leave the change counter as it was. Examples: a span of 2.05 - 2 = 0.05 m is too small,
  // an upper range of 7 m passes the 6 m sensor limit, and 25 mA is more than fixed current
  // accepts.
  for (const Case& c : cases) {
    SimInstrument* s = c.hart7 ? h7 : h5;
    const std::uint16_t counter = s->ConfigChangeCounter();
    const DecodedAnswer a = Ask(s, c.command, c.data);
    EXPECT_TRUE(a.Valid) << c.what;
    EXPECT_EQ(c.code, a.ResponseCode) << c.what;
    EXPECT_TRUE(a.Payload.empty()) << c.what;
    EXPECT_EQ(counter, s->ConfigChangeCounter()) << c.what;
  }
  // These are the values that the refused writes of commands 6, 35 and 44 would have changed.
  EXPECT_EQ(1, h5->Identity().PollingAddress);
  EXPECT_EQ(5.0, h5->Process.Output.UpperRange);
  EXPECT_EQ(kUnitMeter, h5->Process.Pv().UnitCode);
}

TEST_F(Commands, AWriteProtectedInstrumentRefusesWritesAndStillAnswersReads) {
  h5->Process.Output.WriteProtect = 1;
  // The 32 zero bytes are enough data for every listed write, so each refusal comes from write
  // protection and not from length.
  for (std::uint16_t command : {6, 17, 18, 19, 34, 35, 36, 37, 43, 44, 49, 51, 53, 59})
    EXPECT_EQ(kRcWriteProtected, Ask(h5, command, SimBytes(32, 0)).ResponseCode) << command;
  EXPECT_EQ(1, Read(h5, 15)[15]);  // the write-protect code
  // No refused write touched the counter.
  EXPECT_EQ(0, h5->ConfigChangeCounter());
}

TEST_F(Commands, MeasuredValuesAgreeAcrossCommandsAndFollowTheRange) {
  const SimBytes pv = Read(h7, 1);
  EXPECT_EQ(Cat({{kUnitMeter}, F32(2.5f)}), pv);
  EXPECT_EQ(Cat({F32(12.0f), F32(50.0f)}), Read(h7, 2));  // half of 0..5 m
  const SimBytes all = Read(h7, 3);
  // 4 bytes of loop current, then four groups of unit and value of 5 bytes each: 4 + 4 * 5 = 24.
  ASSERT_EQ(24u, all.size());
  EXPECT_EQ(F32(12.0f), SimBytes(all.begin(), all.begin() + 4));
  EXPECT_EQ(pv, SimBytes(all.begin() + 4, all.begin() + 9));
  EXPECT_EQ(Cat({{kUnitCubicMeter}, F32(8.0f)}), SimBytes(all.begin() + 9, all.begin() + 14));  // 3.2 m3/m
  // Command 33 answers, for each requested code in request order, the code, the unit and the
  // value.
  EXPECT_EQ(Cat({{0, kUnitMeter}, F32(2.5f), {1, kUnitCubicMeter}, F32(8.0f)}), Read(h7, 33, {0, 1}));

  // Command 9 with two slots: extended status, 8 bytes per slot, time stamp.
  now = 1000;
  const SimBytes slots = Read(h7, 9, {246, 245});
  // One status byte, two slots of 8 bytes and a 4-byte time stamp: 1 + 2 * 8 + 4 = 21.
  ASSERT_EQ(21u, slots.size());
  EXPECT_EQ(Cat({{246, 69, kUnitMeter}, F32(2.5f), {0xC0}}), SimBytes(slots.begin() + 1, slots.begin() + 9));
  EXPECT_EQ(Cat({{245, 0, kUnitMa}, F32(12.0f), {0xC0}}), SimBytes(slots.begin() + 9, slots.begin() + 17));
  EXPECT_EQ(32000u, GetU32(&slots[17]));

  // Beyond the range the current saturates; beyond the sensor the PV is out of limits.
  h7->Process.Pv().Forced = 5.8;
  const DecodedAnswer high = Ask(h7, 2);
  // 5.8 m lies above the 5 m upper range but below the 6 m sensor limit, so only the saturation
  // bit is set, with the current held at 20.5 mA.
  EXPECT_EQ(F32(20.5f), SimBytes(high.Payload.begin(), high.Payload.begin() + 4));
  EXPECT_EQ(kFdsCurrentSaturated, high.DeviceStatus & (kFdsCurrentSaturated | kFdsPvOutOfLimits));
  h7->Process.Pv().Forced = 6.5;
  // 6.5 m passes the 6 m sensor limit.
  EXPECT_TRUE(Ask(h7, 1).DeviceStatus & kFdsPvOutOfLimits);
}

TEST_F(Commands, MeasuredValuesMoveOverTimeTheSameWayOnEveryRun) {
  SimLine other;
  SimIdentity id;
  id.DeviceID = 0x000101;
  other.Add(std::make_unique<SimInstrument>(id));
  h5->Process.Pv().Forced.reset();
  // The twin is built from the same identity on a line of its own; both must give the same value
  // at every minute for 20 minutes, within 2.5 ± 1.52 m.
  SimInstrument& twin = *other.Instruments()[0];
  std::set<float> seen;
  for (std::int64_t t = 0; t < 20 * 60 * 1000; t += 60 * 1000) {
    const double value = h5->Process.Value(0, t);
    EXPECT_EQ(value, twin.Process.Value(0, t));
    EXPECT_NEAR(2.5, value, 1.52);
    seen.insert(static_cast<float>(value));
  }
  // More than 15 distinct values out of 20 samples, so the level really moves.
  EXPECT_GT(seen.size(), 15u);
  // From one second to the next the level moves only a little.
  EXPECT_NEAR(h5->Process.Value(0, 300000), h5->Process.Value(0, 301000), 0.02);
}

TEST_F(Commands, RangesDampingAndUnitsReadBackInThePvUnit) {
  // Command 35 takes unit, upper value and lower value, here 400 cm and 50 cm, and echoes them in
  // the unit sent.
  EXPECT_EQ(Cat({{kUnitCm}, F32(400), F32(50)}), Read(h5, 35, Cat({{kUnitCm}, F32(400), F32(50)})));
  const SimBytes ranged = Read(h5, 15);
  EXPECT_EQ(Cat({F32(4.0f), F32(0.5f)}), SimBytes(ranged.begin() + 3, ranged.begin() + 11));  // in metres
  const SimBytes current = Read(h5, 2);
  // 2.5 m in the new 0.5..4 m range lies 2 m into a 3.5 m span: 4 + 16 * 2 / 3.5 mA and 2 / 3.5 of
  // 100 %.
  EXPECT_NEAR(4.0 + 16.0 * 2.0 / 3.5, GetF32(&current[0]), 1e-5);
  EXPECT_NEAR(2.0 / 3.5 * 100.0, GetF32(&current[4]), 1e-4);
  EXPECT_EQ(F32(2.5f), Read(h5, 34, F32(2.5f)));
  EXPECT_EQ(SimBytes{kUnitMm}, Read(h5, 44, {kUnitMm}));
  const SimBytes output = Read(h5, 15);
  ASSERT_EQ(17u, output.size());  // HART 5: no analog channel flags
  // Once command 44 has switched the PV to mm, command 15 gives the range as 4000 and 500, with
  // damping 2.5.
  EXPECT_EQ(Cat({{0, 0, kUnitMm}, F32(4000), F32(500), F32(2.5f), {0, 151}}), output);
  EXPECT_EQ(Cat({{kUnitMm}, F32(2500)}), Read(h5, 1));
  EXPECT_EQ(18u, Read(h7, 15).size());
  const SimBytes sensor = Read(h5, 14);
  // Sensor limits and minimum span follow the PV unit as well: 6000, 0 and 100 mm.
  EXPECT_EQ(Cat({{0x00, 0x01, 0x01, kUnitMm}, F32(6000), F32(0), F32(100)}), sensor);

  // Setting the range from the applied process: 36 moves the upper value, 37 the lower value
  // with the span kept.
  h5->Process.Pv().Forced = 4.5;
  // Command 36 sets the upper range to the applied 4.5 m.
  Read(h5, 36);
  EXPECT_NEAR(4.5, h5->Process.Output.UpperRange, 1e-9);
  h5->Process.Pv().Forced = 1.0;
  // Command 37 moves the lower value to 1.0 m and keeps the 4.0 m span of 0.5..4.5, so the upper
  // value becomes 5.0 m.
  Read(h5, 37);
  EXPECT_NEAR(1.0, h5->Process.Output.LowerRange, 1e-9);
  EXPECT_NEAR(5.0, h5->Process.Output.UpperRange, 1e-9);
  // With the 4.0 m span kept, a lower value of 3.0 m would put the upper value at 7.0 m.
  h5->Process.Pv().Forced = 3.0;
  EXPECT_EQ(kRcSpanTooSmall, Ask(h5, 37).ResponseCode);  // the upper value would pass 6 m
  // Zero trim: the PV reads 0 afterwards.
  Read(h5, 43);
  EXPECT_EQ(Cat({{kUnitMm}, F32(0)}), Read(h5, 1));
}

TEST_F(Commands, PollingAddressAndLoopCurrentMode) {
  // HART 5: the answer still comes from the old address; address 3 switches the loop current off.
  const DecodedAnswer a = Send(ShortRequest(1, 6, {3}));
  ASSERT_TRUE(a.Valid);
  EXPECT_EQ(0x81, a.Address[0]);
  EXPECT_EQ(SimBytes{3}, a.Payload);
  // Short frames to address 1 no longer reach the instrument.
  EXPECT_FALSE(Send(ShortRequest(1, 0)).Valid);
  // Command 7 at the new address reports address 3 and loop current mode 0.
  EXPECT_EQ((SimBytes{3, 0}), Send(ShortRequest(3, 7)).Payload);
  const SimBytes multidrop = Read(h5, 2);
  // With the loop current off, command 2 reports 4 mA, the fixed-current bit is set and command 40
  // is refused as multidrop.
  EXPECT_EQ(F32(4.0f), SimBytes(multidrop.begin(), multidrop.begin() + 4));
  EXPECT_TRUE(Ask(h5, 0).DeviceStatus & kFdsCurrentFixed);
  EXPECT_EQ(kRcInMultidrop, Ask(h5, 40, F32(8.0f)).ResponseCode);
  Send(ShortRequest(3, 6, {0}));
  // Back at address 0, the mode returns to 1.
  EXPECT_EQ((SimBytes{0, 1}), Read(h5, 7));

  // HART 7 takes the mode from the request.
  EXPECT_EQ((SimBytes{9, 1}), Read(h7, 6, {9, 1}));
  EXPECT_EQ((SimBytes{9, 1}), Send(ShortRequest(9, 7)).Payload);
}

TEST_F(Commands, FixedCurrentModeAndDacTrim) {
  // Command 40 with 8 mA enters fixed mode and echoes the value.
  EXPECT_EQ(F32(8.0f), Read(h7, 40, F32(8.0f)));
  const DecodedAnswer fixed = Ask(h7, 2);
  EXPECT_EQ(F32(8.0f), SimBytes(fixed.Payload.begin(), fixed.Payload.begin() + 4));
  EXPECT_TRUE(fixed.DeviceStatus & kFdsCurrentFixed);
  // Trimming with a measured 8.1 mA against the fixed 8.0 mA stores a DAC zero trim of 0.1.
  EXPECT_EQ(F32(8.1f), Read(h7, 45, F32(8.1f)));
  EXPECT_NEAR(0.1f, h7->Process.Output.DacZeroTrim, 1e-5);
  // 0 mA leaves fixed mode, and the current goes back to the 12 mA of the PV.
  EXPECT_EQ(F32(0.0f), Read(h7, 40, F32(0.0f)));
  const DecodedAnswer free = Ask(h7, 2);
  EXPECT_EQ(F32(12.0f), SimBytes(free.Payload.begin(), free.Payload.begin() + 4));
  EXPECT_FALSE(free.DeviceStatus & kFdsCurrentFixed);

  // A master reset ends the fixed mode and reports a cold start.
  Read(h7, 40, F32(20.0f));
  Read(h7, 42);
  EXPECT_FALSE(h7->Process.Output.FixedCurrent);
  EXPECT_TRUE(Ask(h7, 0).DeviceStatus & kFdsColdStart);
}

TEST_F(Commands, DeviceVariablesAssignmentsAndTheirInformation) {
  // Command 50 starts with device variables 0 to 3 as PV to QV. Command 51 with {2, 0} swaps the
  // first two, so command 1 then reports variable 2 in degC and command 8 shows the
  // classifications swapped likewise.
  EXPECT_EQ((SimBytes{0, 1, 2, 3}), Read(h5, 50));
  EXPECT_EQ((SimBytes{69, 68, 64, 0}), Read(h5, 8));
  EXPECT_EQ((SimBytes{2, 0, 2, 3}), Read(h5, 51, {2, 0}));
  EXPECT_EQ(Cat({{kUnitDegC}, F32(static_cast<float>(h5->Process.Value(2, 0)))}), Read(h5, 1));
  EXPECT_EQ((SimBytes{64, 69, 64, 0}), Read(h5, 8));
  // Command 53 sets variable 2 to degF; command 54 then gives its limits and its minimum span
  // converted to that unit.
  EXPECT_EQ((SimBytes{2, kUnitDegF}), Read(h5, 53, {2, kUnitDegF}));
  const SimBytes info5 = Read(h5, 54, {2});
  ASSERT_EQ(21u, info5.size());
  EXPECT_EQ((SimBytes{2, 0x00, 0x01, 0x01, kUnitDegF}), SimBytes(info5.begin(), info5.begin() + 5));
  EXPECT_NEAR(185.0f, GetF32(&info5[5]), 1e-3);   // 85 degC
  EXPECT_NEAR(-40.0f, GetF32(&info5[9]), 1e-3);   // -40 degC
  EXPECT_NEAR(1.8f, GetF32(&info5[17]), 1e-5);    // a span of 1 K
  const SimBytes info7 = Read(h7, 54, {0});
  // HART 7 command 54 answers 7 bytes more than HART 5: 28 against 21.
  ASSERT_EQ(28u, info7.size());
  EXPECT_EQ((SimBytes{69, 250, 0x00, 0x00, 0x7D, 0x00, 0x00}), SimBytes(info7.begin() + 21, info7.end()));
}

TEST_F(Commands, AdditionalStatusAndTheMoreStatusBit) {
  // Setting a device-specific status byte raises More Status until command 48 has read it.
  h5->DeviceSpecificStatus[0] = 0x04;
  EXPECT_TRUE(Ask(h5, 0).DeviceStatus & kFdsMoreStatus);
  const SimBytes status = Read(h5, 48);
  ASSERT_EQ(14u, status.size());
  EXPECT_EQ(0x04, status[0]);
  EXPECT_FALSE(Ask(h5, 0).DeviceStatus & kFdsMoreStatus);  // read, nothing new

  Read(h7, 40, F32(6.0f));
  SimBytes expected(14, 0);
  expected[13] = 0x01;  // analog channel fixed
  const DecodedAnswer a = Ask(h7, 48);
  EXPECT_EQ(expected, a.Payload);
  // A request whose data equals the current status succeeds; different data gets kRcStatusMismatch
  // together with the real status.
  EXPECT_EQ(kRcSuccess, Ask(h7, 48, expected).ResponseCode);
  const DecodedAnswer mismatch = Ask(h7, 48, SimBytes(14, 0));
  EXPECT_EQ(kRcStatusMismatch, mismatch.ResponseCode);
  EXPECT_EQ(expected, mismatch.Payload);
}

TEST_F(Commands, FindsAnInstrumentByTagOrLongTag) {
  h5->Config.Tag = "FT-7";
  h7->Config.Tag = "LT-8";
  h7->Config.LongTag = "Level tank 8";
  // Broadcast long address: only the instrument whose tag matches answers.
  const std::array<std::uint8_t, 5> broadcast{};
  // Lower-case 'ft-7' still finds FT-7; bytes 9 to 11 of the answer carry h5's device ID.
  const DecodedAnswer byTag = Send(LongRequest(broadcast, 11, Packed("ft-7", 8)));
  ASSERT_TRUE(byTag.Valid);
  EXPECT_EQ(0x000101u, GetU24(&byTag.Payload[9]));
  EXPECT_FALSE(Send(LongRequest(broadcast, 11, Packed("FT-8", 8))).Valid);
  EXPECT_FALSE(Send(ShortRequest(2, 11, Packed("FT-7", 8))).Valid);  // addressed to the other one

  // Command 21 compares the full 32-byte long tag, zero-padded, and case matters: a lower-case 'l'
  // finds nothing.
  SimBytes longTag(32, 0);
  std::copy_n("Level tank 8", 12, longTag.begin());
  const DecodedAnswer byLongTag = Send(LongRequest(broadcast, 21, longTag));
  ASSERT_TRUE(byLongTag.Valid);
  EXPECT_EQ(22u, byLongTag.Payload.size());
  longTag[0] = 'l';
  EXPECT_FALSE(Send(LongRequest(broadcast, 21, longTag)).Valid);
}

TEST_F(Commands, ResponsePreamblesChangeFromTheNextAnswer) {
  // The answer to command 59 still has 5 preambles; the new count of 12 applies from the next
  // answer.
  EXPECT_EQ(5, Send(LongRequest(h5->UniqueAddress(), 59, {12})).Preambles);
  EXPECT_EQ(12, Ask(h5, 0).Preambles);
  // Command 39 with code 1 is accepted and echoed.
  EXPECT_EQ((SimBytes{1}), Read(h5, 39, {1}));
}
