#include <functional>

#include "instrument_fixture.h"

using namespace hart_test;

namespace {
struct RequestCase {
  const char* name;
  std::function<bool(THART_Generic&)> build;
  int cmd;
  Bytes data;
};
}  // namespace

TEST_F(InstrumentTest, RequestBytesOfTheBuilders) {
  Use(5);
  dev.GetDeviceIdentData().SetTag("tt1");
  dev.GetDeviceIdentData().SetDescriptor("DESC");
  dev.GetDeviceIdentData().SetMessages("HELLO");
  dev.GetDeviceIdentData().SetDate({2024, 5, 17});
  dev.GetDeviceIdentData().SetFinalAssemblyNumber(0x010203);
  dev.GetDeviceIdentData().SetShortAddress(4);
  dev.GetDeviceIdentData().SetLongTag("Long");
  dev.SetDamping(2.5f);
  dev.SetPVRangeValue({45, 10.0f, 0.5f});
  dev.SetDynamicVarAssign(4, 1, -1, 3, 0);

  const RequestCase cases[] = {
      {"1", [](THART_Generic& d) { return d.RdPrimaryVariable(); }, 1, {}},
      {"2", [](THART_Generic& d) { return d.RdCurrentPercentOfRange(); }, 2, {}},
      {"3", [](THART_Generic& d) { return d.RdCurrAndFourDVar(); }, 3, {}},
      {"6", [](THART_Generic& d) { return d.WrPollAddr(); }, 6, {4}},
      {"7", [](THART_Generic& d) { return d.ReadLoopConfiguration(); }, 7, {}},
      {"8", [](THART_Generic& d) { return d.ReadDynamicVariableClassifications(); }, 8, {}},
      {"9", [](THART_Generic& d) { return d.ReadDeviceVariablesWithStatus({0, 1, 7}); }, 9, {0, 1, 7}},
      {"12", [](THART_Generic& d) { return d.RdMessage(); }, 12, {}},
      {"13", [](THART_Generic& d) { return d.RdTagDescDate(); }, 13, {}},
      {"14", [](THART_Generic& d) { return d.RdPVSensorInfo(); }, 14, {}},
      {"15", [](THART_Generic& d) { return d.RdPVOutputInfo(); }, 15, {}},
      {"16", [](THART_Generic& d) { return d.RdFinallAssNum(); }, 16, {}},
      {"17", [](THART_Generic& d) { return d.WrMessage(); }, 17, PackField("HELLO", 32)},
      {"18", [](THART_Generic& d) { return d.WrTagDescDate(); }, 18,
       Cat({PackField("TT1", 8), PackField("DESC", 16), {17, 5, 124}})},
      {"19", [](THART_Generic& d) { return d.WrFinallAssNum(); }, 19, {1, 2, 3}},
      {"20", [](THART_Generic& d) { return d.ReadLongTag(); }, 20, {}},
      {"22", [](THART_Generic& d) { return d.WriteLongTag(); }, 22, Cat({{'L', 'o', 'n', 'g'}, Bytes(28, 0)})},
      {"33", [](THART_Generic& d) { return d.RDTransVars({1, 2, 3, 4, 5}); }, 33, {1, 2, 3, 4}},
      {"34", [](THART_Generic& d) { return d.WrDampingvalue(); }, 34, F(2.5f)},
      {"35", [](THART_Generic& d) { return d.WrPVRangeValue(); }, 35, Cat({{45}, F(10.0f), F(0.5f)})},
      {"36", [](THART_Generic& d) { return d.SetupUpperRangeValue(); }, 36, {}},
      {"37", [](THART_Generic& d) { return d.SetupLowerRangeValue(); }, 37, {}},
      {"38 (HART 5: no counter)", [](THART_Generic& d) { return d.ResetConfigChangedFlag(0x1234); }, 38, {}},
      {"39", [](THART_Generic& d) { return d.EEPROM_Control(1); }, 39, {1}},
      {"40", [](THART_Generic& d) { return d.EnterExitFixCurrentMode(12.0f); }, 40, F(12.0f)},
      {"40 exit", [](THART_Generic& d) { return d.ExitFixCurrentMode(); }, 40, F(0.0f)},
      {"42", [](THART_Generic& d) { return d.PerformMasterReset(); }, 42, {}},
      {"43", [](THART_Generic& d) { return d.SetPrimaryVariableZero(); }, 43, {}},
      {"44", [](THART_Generic& d) { return d.WrPrimaryVariableUnits(45); }, 44, {45}},
      {"45", [](THART_Generic& d) { return d.TrimDACZero(4.0f); }, 45, F(4.0f)},
      {"46", [](THART_Generic& d) { return d.TrimDACGain(20.0f); }, 46, F(20.0f)},
      {"48", [](THART_Generic& d) { return d.RdAllAdditionalTransmitteStatus(); }, 48, {}},
      {"49", [](THART_Generic& d) { return d.WrPVSensorSerialNumber(0x0A0B0C); }, 49, {0x0A, 0x0B, 0x0C}},
      {"50", [](THART_Generic& d) { return d.RdDynamicVarAssign(); }, 50, {}},
      {"51", [](THART_Generic& d) { return d.WrDynamicVarAssign(); }, 51, {1, 0, 3}},
      {"53", [](THART_Generic& d) { return d.WrTransmitterVarUnits(2, 32); }, 53, {2, 32}},
      {"54", [](THART_Generic& d) { return d.RdTransmitterVarInfo(3); }, 54, {3}},
      {"59", [](THART_Generic& d) { return d.WrNumberOfResponsePreambles(7); }, 59, {7}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.build(dev)) << c.name;
    EXPECT_EQ(c.cmd, RequestCommand(dev)) << c.name;
    EXPECT_EQ(c.cmd, dev.GetCmdTransmitted()) << c.name;
    EXPECT_EQ(c.data, RequestData(dev)) << c.name;
    EXPECT_EQ(0x82, dev.GetOutgoingFrame()[5]) << c.name;  // long frame
  }
  EXPECT_EQ(2, dev.GetLastRDWRIndex());

  // Short frames: identity by tag and by long tag, to the identity's polling address.
  ASSERT_TRUE(dev.RdUniqueIDWithTAG("tt1"));
  EXPECT_EQ(11, RequestCommand(dev));
  EXPECT_EQ(PackField("TT1", 8), RequestData(dev));
  EXPECT_EQ(0x84, dev.GetOutgoingFrame()[6]);
  EXPECT_EQ(0u, dev.GetDevIDFromLongAddress());  // cleared first
  ASSERT_TRUE(dev.ReadUniqueIDWithLongTag("Long"));
  EXPECT_EQ(21, RequestCommand(dev));
  EXPECT_EQ(Cat({{'L', 'o', 'n', 'g'}, Bytes(28, 0)}), RequestData(dev));
}

TEST_F(InstrumentTest, Hart7RequestDifferences) {
  Use(7);
  dev.GetDeviceIdentData().SetShortAddress(40);
  dev.SetLoopCurrentMode(1);
  ASSERT_TRUE(dev.WrPollAddr());
  EXPECT_EQ((Bytes{40, 1}), RequestData(dev));
  ASSERT_TRUE(dev.ResetConfigChangedFlag(0x1234));
  EXPECT_EQ((Bytes{0x12, 0x34}), RequestData(dev));
  // Command 48 sends back the status bytes the holder has.
  dev.GetAdditionalTransmitterStatusAndError().SetValue(0, 0xAA);
  dev.GetAdditionalTransmitterStatusAndError().SetValue(1, 0xBB);
  ASSERT_TRUE(dev.ReadAdditionalTransmitteStatus(2));
  EXPECT_EQ((Bytes{0xAA, 0xBB}), RequestData(dev));
  ASSERT_TRUE(dev.ReadAdditionalTransmitteStatus(30));  // indices above 24 are not sent
  EXPECT_EQ(25u, RequestData(dev).size());
}

TEST_F(InstrumentTest, BuildersThatCannotBuildLeaveAnEmptyBuffer) {
  // No usable long address: every long-frame builder refuses.
  const std::function<bool(THART_Generic&)> longBuilders[] = {
      [](THART_Generic& d) { return d.RdPrimaryVariable(); },
      [](THART_Generic& d) { return d.WrPollAddr(); },
      [](THART_Generic& d) { return d.ReadDeviceVariablesWithStatus({1}); },
      [](THART_Generic& d) { return d.WrTagDescDate(); },
      [](THART_Generic& d) { return d.RDTransVars({1}); },
      [](THART_Generic& d) { return d.EnterExitFixCurrentMode(4.0f); },
      [](THART_Generic& d) { return d.RdAllAdditionalTransmitteStatus(); },
      [](THART_Generic& d) { return d.RdTransmitterVarInfo(0); },
      [](THART_Generic& d) { return d.WriteLongTag(); },
  };
  for (const auto& build : longBuilders) {
    ASSERT_TRUE(dev.RdUniqueID(1));  // something in the buffer before
    EXPECT_FALSE(build(dev));
    EXPECT_EQ(0, dev.GetOutgoingCount());
  }
  Use(5);
  dev.SetDynamicVarAssign(0, 1, 2, 3, 4);
  const std::function<bool(THART_Generic&)> refused[] = {
      [](THART_Generic& d) { return d.RdUniqueIDWithTAG(""); },
      [](THART_Generic& d) { return d.ReadUniqueIDWithLongTag(""); },
      [](THART_Generic& d) { return d.ReadDeviceVariablesWithStatus({}); },
      [](THART_Generic& d) { return d.ReadDeviceVariablesWithStatus(Bytes(9, 0)); },
      [](THART_Generic& d) { return d.RDTransVars({}); },
      [](THART_Generic& d) { return d.WrDynamicVarAssign(); },
  };
  for (const auto& build : refused) {
    ASSERT_TRUE(dev.RdPrimaryVariable());
    EXPECT_FALSE(build(dev));
    EXPECT_EQ(0, dev.GetOutgoingCount());
  }
  EXPECT_EQ(0x0A0B0Cu, dev.GetDevIDFromLongAddress());  // an empty tag does not clear the address
}

// ---------------------------------------------------------------------------------------------

TEST_F(InstrumentTest, MeasuredValues) {
  Use(5);
  int blockChanges = 0;
  TMeasBlockEventsLink link;
  link.OnChanged = [&](THART_GenericMeasBlock&) { ++blockChanges; };
  THART_GenericMeasBlock& block = dev.GetMeasBlock();
  block.RegisterLink(&link);

  ASSERT_TRUE(dev.RdPrimaryVariable());
  ASSERT_EQ(cerr_OK, Answer(Cat({{45}, F(1.25f)})));
  EXPECT_EQ(1.25f, block.GetPV());
  EXPECT_EQ("m", block.GetPVUnit());
  EXPECT_EQ(45, block.GetPVUnitCode());
  EXPECT_TRUE(block.GetValidState());
  EXPECT_EQ(1, blockChanges);

  ASSERT_TRUE(dev.RdCurrentPercentOfRange());
  ASSERT_EQ(cerr_OK, Answer(Cat({F(12.0f), F(50.0f)})));
  EXPECT_EQ(12.0f, block.GetCurrent());
  EXPECT_EQ(50.0f, block.GetPercent());

  // Command 3 with 14 payload bytes: current, PV and SV; TV and QV become 0 without units.
  block.SetTV(9.0f);
  block.SetQVUnitANDUnitCode("kg", 61);
  ASSERT_TRUE(dev.RdCurrAndFourDVar());
  ASSERT_EQ(cerr_OK, Answer(Cat({F(8.0f), {45}, F(2.0f), {32}, F(21.5f)})));
  EXPECT_EQ(8.0f, block.GetCurrent());
  EXPECT_EQ(2.0f, block.GetPV());
  EXPECT_EQ(21.5f, block.GetSV());
  EXPECT_EQ("degC", block.GetSVUnit());
  EXPECT_EQ(0.0f, block.GetTV());
  EXPECT_EQ("", block.GetTVUnit());
  EXPECT_EQ(0.0f, block.GetQV());
  EXPECT_EQ("", block.GetQVUnit());
  EXPECT_EQ(0, block.GetQVUnitCode());
  // All four variables, a NaN PV read as 0.
  ASSERT_TRUE(dev.RdCurrAndFourDVar());
  ASSERT_EQ(cerr_OK, Answer(Cat({F(8.0f), {45}, {0x7F, 0xA0, 0, 0}, {32}, F(1), {39}, F(2), {57}, F(3)})));
  EXPECT_EQ(0.0f, block.GetPV());
  EXPECT_EQ(3.0f, block.GetQV());
  EXPECT_EQ("%", block.GetQVUnit());

  ASSERT_TRUE(dev.ReadDynamicVariableClassifications());
  ASSERT_EQ(cerr_OK, Answer({64, 65, 66, 67}));
  EXPECT_EQ(66, block.GetTVClass());
  EXPECT_EQ(67, dev.GetDynamicVariableClassifications().QV_VarClass);
  block.UnRegisterLink(&link);
}

TEST_F(InstrumentTest, PollingAddressAndLoopCurrentMode) {
  Use(5);
  struct Case {
    std::int32_t rev;
    Bytes payload;
    TComError result;
    int address, loopMode;
  } cases[] = {
      {5, {0}, cerr_OK, 0, 1},
      {5, {3}, cerr_OK, 3, 0},
      {7, {3, 1}, cerr_OK, 3, 1},
      {7, {3}, cerr_SLAVEERROR, 0, 0},  // HART 7 answers carry the mode
  };
  for (const auto& c : cases) {
    Use(c.rev);
    dev.GetDeviceIdentData().SetShortAddress(0);
    dev.SetLoopCurrentMode(0);
    ASSERT_TRUE(dev.WrPollAddr());
    EXPECT_EQ(c.result, Answer(c.payload));
    EXPECT_EQ(c.address, dev.GetDeviceIdentData().GetShortAddress());
    EXPECT_EQ(c.loopMode, dev.GetLoopCurrentMode());
  }
  ASSERT_TRUE(dev.ReadLoopConfiguration());
  ASSERT_EQ(cerr_OK, Answer({7, 1}));
  EXPECT_EQ(7, dev.GetDeviceIdentData().GetShortAddress());
  EXPECT_EQ(1, dev.GetLoopCurrentMode());
}

TEST_F(InstrumentTest, DeviceVariablesWithStatus) {
  Use(7);
  auto slot = [](std::uint8_t code, std::uint8_t unit, float v, std::uint8_t status) {
    return Cat({{code, 0x40, unit}, F(v), {status}});
  };
  ASSERT_TRUE(dev.ReadDeviceVariablesWithStatus({0, 1}));
  // Count 2 needs 21 payload bytes: status, 2 slots of 8, time stamp.
  const Bytes payload = Cat({{0x10}, slot(0, 45, 1.5f, 0xC0), slot(1, 32, 20.0f, 0x00), {0, 0, 1, 0}});
  ASSERT_EQ(21u, payload.size());
  EXPECT_EQ(cerr_SLAVEERROR, Answer(Bytes(payload.begin(), payload.end() - 1)));
  ASSERT_EQ(cerr_OK, Answer(payload));
  auto& slots = dynamic_cast<TBasicDevSlotItemsHolder&>(dev.GetSlotItemsHolder());
  ASSERT_EQ(2, slots.GetItemsSize());
  EXPECT_EQ(0x10, slots.GetExtendedDeviceStatus());
  EXPECT_FALSE(slots.IsUpdatingProgress());
  EXPECT_TRUE(slots.Item(0).Enabled);
  EXPECT_EQ(1.5, slots.Item(0).DevVariableValue);
  EXPECT_EQ("m", slots.Item(0).DevUnitStr);
  EXPECT_EQ(0xC0, slots.Item(0).DevVariableStatus);
  EXPECT_EQ(0x40, slots.Item(1).DevVariableClass);
  EXPECT_EQ(256u, slots.Item(1).DevTimeStamp);
  EXPECT_EQ(256u, slots.Item(0).DevTimeStamp);
}

TEST_F(InstrumentTest, TransmitterVariablesFillOnlyRequestedAndPresentSlots) {
  Use(5);
  auto group = [](std::uint8_t code, float v) { return Cat({{code, 45}, F(v)}); };
  auto& slots = dynamic_cast<TBasicDevSlotItemsHolder&>(dev.GetSlotItemsHolder());
  // Two slots asked for, four groups answered: only two are filled.
  ASSERT_TRUE(dev.RDTransVars({1, 2}));
  ASSERT_EQ(cerr_OK, Answer(Cat({group(1, 1), group(2, 2), group(3, 3), group(4, 4)})));
  ASSERT_EQ(2, slots.GetItemsSize());
  EXPECT_EQ(2.0, slots.Item(1).DevVariableValue);
  // Four asked for, two answered: the others stay disabled.
  ASSERT_TRUE(dev.RDTransVars({1, 2, 3, 4}));
  ASSERT_EQ(cerr_OK, Answer(Cat({group(5, 5), group(6, 6)})));
  ASSERT_EQ(4, slots.GetItemsSize());
  EXPECT_TRUE(slots.Item(1).Enabled);
  EXPECT_EQ(6, slots.Item(1).DevVariableCode);
  EXPECT_EQ(0u, slots.Item(1).DevTimeStamp);
  EXPECT_FALSE(slots.Item(2).Enabled);
  EXPECT_FALSE(slots.Item(3).Enabled);
  EXPECT_EQ(cerr_SLAVEERROR, Answer(Bytes(5, 0)));
}

TEST_F(InstrumentTest, IdentityTextsAndNumbers) {
  Use(5);
  ASSERT_TRUE(dev.RdTagDescDate());
  ASSERT_EQ(cerr_OK, Answer(Cat({PackField("TANK1", 8), PackField("LEVEL SENSOR", 16), {29, 2, 124}})));
  EXPECT_EQ("TANK1", dev.GetTag());
  EXPECT_EQ("LEVEL SENSOR", dev.GetDescriptor());
  EXPECT_EQ((TDateTimeParts{2024, 2, 29}), dev.GetDate());
  // 31 February is not a date: 1 January 1900.
  ASSERT_TRUE(dev.RdTagDescDate());
  ASSERT_EQ(cerr_OK, Answer(Cat({PackField("TANK1", 8), PackField("", 16), {31, 2, 100}})));
  EXPECT_EQ((TDateTimeParts{1900, 1, 1}), dev.GetDate());

  ASSERT_TRUE(dev.RdMessage());
  ASSERT_EQ(cerr_OK, Answer(PackField("Hello world", 32)));
  EXPECT_EQ("HELLO WORLD", dev.GetMessage());
  ASSERT_TRUE(dev.RdFinallAssNum());
  ASSERT_EQ(cerr_OK, Answer({0x01, 0x02, 0x03}));
  EXPECT_EQ(0x010203u, dev.GetFinalAssNumber());
  ASSERT_TRUE(dev.ReadLongTag());
  ASSERT_EQ(cerr_OK, Answer(Cat({{'T', 0xE9}, Bytes(30, 0)})));
  EXPECT_EQ("T\xC3\xA9", dev.GetDeviceIdentData().GetLongTag());
}

TEST_F(InstrumentTest, SensorOutputAndTransmitterVariableInfo) {
  Use(5);
  ASSERT_TRUE(dev.RdPVSensorInfo());
  ASSERT_EQ(cerr_OK, Answer(Cat({{0, 1, 2, 45}, F(10), F(-1), F(0.5f)})));
  EXPECT_EQ(258u, dev.GetSensorInfo().SerNum);
  EXPECT_EQ("m", dev.GetSensorInfo().UnitLimitSpan);
  EXPECT_EQ(-1.0f, dev.GetSensorInfo().LowerSensorLimit);

  const Bytes output = Cat({{1, 0, 45}, F(20), F(4), F(1.5f), {1, 250}});
  for (std::int32_t rev : {5, 7}) {
    Use(rev);
    ASSERT_TRUE(dev.RdPVOutputInfo());
    ASSERT_EQ(cerr_OK, Answer(output));  // 17 bytes: no analog-channel flags
    EXPECT_EQ(0, dev.GetOutputInfo().PVAnalogChannelFlags);
    EXPECT_EQ(1.5f, dev.GetDamping());
    EXPECT_TRUE(dev.DeviceIsWriteProtected());
    EXPECT_EQ("m", dev.GetOutputInfo().PVrangeUnit);
    ASSERT_TRUE(dev.RdPVOutputInfo());
    ASSERT_EQ(cerr_OK, Answer(Cat({output, {0x03}})));
    EXPECT_EQ(rev >= 7 ? 3 : 0, dev.GetOutputInfo().PVAnalogChannelFlags);
  }

  const Bytes info = Cat({{2, 0, 0, 9, 45}, F(100), F(0), F(1), F(0.1f)});
  ASSERT_EQ(21u, info.size());
  struct Case {
    std::int32_t rev;
    Bytes tail;
    int cls, family;
    std::uint32_t period;
    int props;
  } cases[] = {
      {5, {69, 5, 0, 0, 1, 0, 0x80}, 0, 0, 0, 0},
      {7, {}, 0, 0, 0, 0},
      {7, {69, 5}, 69, 5, 0, 0},
      {7, {69, 5, 0, 0, 1, 0, 0x80}, 69, 5, 256, 0x80},
  };
  for (const auto& c : cases) {
    Use(c.rev);
    ASSERT_TRUE(dev.RdTransmitterVarInfo(2));
    ASSERT_EQ(cerr_OK, Answer(Cat({info, c.tail})));
    const auto r = dev.GetTransmitterVarInfo();
    EXPECT_EQ(9u, r.TransSerNum);
    EXPECT_EQ(0.1f, r.TransVarMinSpanVal);
    EXPECT_EQ(c.cls, r.DeviceVariableClassificationCode);
    EXPECT_EQ(c.family, r.DeviceVariableFamilyCode);
    EXPECT_EQ(c.period, r.DeviceVariableAcquisitionPeriod);
    EXPECT_EQ(c.props, r.DeviceVariableProperties);
  }
}

TEST_F(InstrumentTest, WrittenSettingsAreRefreshedFromTheAnswers) {
  Use(7);
  dev.SetDamping(1.0f);
  ASSERT_TRUE(dev.WrDampingvalue());
  ASSERT_EQ(cerr_OK, Answer(F(1.25f)));
  EXPECT_EQ(1.25f, dev.GetDamping());

  ASSERT_TRUE(dev.WrPVRangeValue());
  ASSERT_EQ(cerr_OK, Answer(Cat({{45}, F(5), F(1)})));
  EXPECT_EQ(5.0f, dev.GetPVRangeValue().Upper);

  ASSERT_TRUE(dev.ResetConfigChangedFlag(3));
  EXPECT_EQ(cerr_SLAVEERROR, Answer({}));
  ASSERT_EQ(cerr_OK, Answer({0x00, 0x04}));
  EXPECT_EQ(4, dev.GetDevConfigurationChangedCounter());

  // Fixed current: entering, answered with the value; leaving always reads 0.
  ASSERT_TRUE(dev.EnterExitFixCurrentMode(12.0f));
  ASSERT_EQ(cerr_OK, Answer(F(12.0f)));
  EXPECT_EQ(12.0f, dev.GetFixedCurrentValue());
  ASSERT_TRUE(dev.ExitFixCurrentMode());
  ASSERT_EQ(cerr_OK, Answer(F(12.0f)));  // even when the instrument echoes something else
  EXPECT_EQ(0.0f, dev.GetFixedCurrentValue());
  EXPECT_TRUE(dev.GetFixedCurrentModeOff());
}

TEST_F(InstrumentTest, DynamicVariableAssignment) {
  Use(5);
  THART_DynamicVariableAssigments a;
  dev.SetDynamicVarAssign(4, 1, -1, 3, 0);
  EXPECT_EQ(3, dev.GetDynamicVarAssign(a));
  EXPECT_EQ(0, a.SV_VarCode);
  EXPECT_EQ(3, a.TV_VarCode);
  dev.SetDynamicVarAssign(4, -1, 2, 3, 4);
  EXPECT_EQ(0, dev.GetDynamicVarAssign(a));
  dev.SetDynamicVarAssign(1, 5, 0, 0, 0);
  EXPECT_EQ(1, dev.GetDynamicVarAssign(a));
  ASSERT_TRUE(dev.WrDynamicVarAssign());
  EXPECT_EQ((Bytes{5}), RequestData(dev));

  ASSERT_TRUE(dev.RdDynamicVarAssign());
  ASSERT_EQ(cerr_OK, Answer({7, 8, 9}));
  EXPECT_EQ(3, dev.GetDynamicVarAssign(a));
  EXPECT_EQ(9, a.TV_VarCode);
  EXPECT_EQ(0, a.TH_VarCode);
  ASSERT_TRUE(dev.RdDynamicVarAssign());
  ASSERT_EQ(cerr_OK, Answer({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(4, dev.GetDynamicVarAssign(a));
}

TEST_F(InstrumentTest, AdditionalStatus) {
  Use(5);
  ASSERT_TRUE(dev.RdAllAdditionalTransmitteStatus());
  ASSERT_EQ(cerr_OK, Answer({1, 2, 3, 4, 5, 6}));
  TBaseStatusAndErrorHolder& h = dev.GetAdditionalTransmitterStatusAndError();
  EXPECT_EQ(6, h.GetUsedByteNum());
  EXPECT_TRUE(h.GetUsedOnEnabledValue(5));
  EXPECT_FALSE(h.GetUsedOnEnabledValue(6));
  EXPECT_TRUE(h.GetUsedOn());
  EXPECT_EQ(6, h.GetByte(5));
  // A shorter answer clears the bytes it does not carry.
  ASSERT_TRUE(dev.RdAllAdditionalTransmitteStatus());
  ASSERT_EQ(cerr_OK, Answer({9}));
  EXPECT_EQ(1, h.GetUsedByteNum());
  EXPECT_EQ(0, h.GetByte(5));
  // More than 25 bytes: the extra ones are refused.
  ASSERT_TRUE(dev.RdAllAdditionalTransmitteStatus());
  ASSERT_EQ(cerr_OK, Answer(Bytes(30, 7)));
  EXPECT_EQ(25, h.GetUsedByteNum());
}

// Every dispatched command, answered with the status bytes only or with a short payload, is
// refused (or accepted when it needs no payload) without reading past the answer or storing
// anything.
TEST_F(InstrumentTest, ShortAnswersAreRefusedByEveryHandler) {
  const struct {
    int cmd;
    int min5, min7;
  } commands[] = {{0, 12, 12},  {1, 5, 5},   {2, 8, 8},   {3, 9, 9},   {6, 1, 2},   {7, 2, 2},   {8, 4, 4},
                  {9, 5, 5},    {11, 12, 12}, {12, 24, 24}, {13, 21, 21}, {14, 16, 16}, {15, 17, 17}, {16, 3, 3},
                  {17, 24, 24}, {18, 21, 21}, {19, 3, 3},   {20, 32, 32}, {21, 12, 12}, {22, 32, 32}, {33, 6, 6},
                  {34, 4, 4},   {35, 9, 9},   {36, 0, 0},   {37, 0, 0},   {38, 0, 2},   {39, 1, 1},   {40, 4, 4},
                  {42, 0, 0},   {43, 0, 0},   {44, 1, 1},   {45, 4, 4},   {46, 4, 4},   {48, 0, 0},   {49, 3, 3},
                  {50, 1, 1},   {51, 1, 1},   {53, 2, 2},   {54, 21, 21}, {59, 1, 1}};
  for (std::int32_t rev : {5, 7}) {
    for (const auto& c : commands) {
      THART_Generic d;
      d.SetDeviceIDData(Identity(rev));
      int changes = 0;
      d.OnChange = [&](THART_Generic&, std::uint16_t) { ++changes; };
      const int min = rev >= 7 ? c.min7 : c.min5;
      for (int n = 0; n <= min; ++n) {
        d.BeginLongSlaveFrame(d.GetLaddress(), static_cast<std::uint16_t>(c.cmd));
        d.EndLongSlaveFrame();
        const TComError r =
            d.Process(LongAnswer(d.GetLaddress(), static_cast<std::uint8_t>(c.cmd), Data(Bytes(static_cast<std::size_t>(n), 0x5A))));
        EXPECT_EQ(n < min ? cerr_SLAVEERROR : cerr_OK, r) << "cmd " << c.cmd << " rev " << rev << " n " << n;
        EXPECT_EQ(n < min ? 0 : 1, changes) << "cmd " << c.cmd << " rev " << rev << " n " << n;
        if (n < min) {
          EXPECT_EQ(rev, d.GetDeviceIdentData().GetDeviceHARTRev()) << c.cmd;
        }
      }
    }
  }
  // A command without a handler.
  Use(5);
  dev.BeginLongSlaveFrame(dev.GetLaddress(), 10);
  dev.EndLongSlaveFrame();
  EXPECT_EQ(cerr_UNKOWNCMD, Answer({}));
}

TEST(CommandNames, TextsAsTheLogShowsThem) {
  THART_Generic dev;
  EXPECT_EQ("Read Uniqued ID", dev.GetCommandNameStr(0));
  EXPECT_EQ("", dev.GetCommandNameStr(2));
  EXPECT_EQ("", dev.GetCommandNameStr(3));
  EXPECT_EQ("", dev.GetCommandNameStr(10));
  EXPECT_EQ("Trim DAC span (mA)}", dev.GetCommandNameStr(46));
  EXPECT_EQ("Enter/Exit fixed current mode 0=exit fixed mode", dev.GetCommandNameStr(40));
  EXPECT_EQ("Write number of response preambles", dev.GetCommandNameStr(59));
  dev.RdUniqueID(0);
  EXPECT_EQ("Read Uniqued ID", dev.GetLastTransmittedCommandNameStr());
}
