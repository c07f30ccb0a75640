/*
 * Checks the maker's instrument classes in two ways. Without a line, it reads the identity,
 * model-specific measurement block, table size and status texts that each class fixes. Through
 * QorBench, each request goes to a simulated instrument and the answer bytes come back to Process.
 * Batch tests call a Prepare...Batch method, run it with RunBatch, and compare the sent command
 * numbers or data bytes with the sequence expected for that model. Hand-built answers from
 * bench.Answer probe length checks: an answer one byte short must be refused and leave the block
 * and the error/status pair unchanged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"
#include "devices/hart_qor_ux500.h"
#include "hart_qor_test_fixture.h"

namespace {

// ---- Model identity ----

TEST(QorModelsTest, ModelsFixTheirTypeClassAndBlock) {
  THART_QorUE500 ue;
  THART_QorUP500 up;
  THART_QorK210 k;
  THART_QorHL600 hl;
  // Each row holds the object seen through its common base, the device type ID it must report and
  // its class name. Factory ID 151 is expected for all four rows.
  const std::tuple<THART_QorGeneric*, int, const char*> cases[] = {
      {&ue, 3, "HART_QorUE500"}, {&up, 4, "HART_QorUP500"}, {&k, 12, "HART_QorK210"}, {&hl, 30, "HART_QorHL600"}};
  for (const auto& [dev, type, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dev->GetDeviceIdentData().GetTypeID(), type);
    EXPECT_EQ(dev->GetDeviceIdentData().GetFactoryID(), 151);
    EXPECT_EQ(dev->GetClassName(), name);
  }
  // GetMeasBlock returns a base reference, so the dynamic_cast is what shows that each model
  // installs its own block subclass.
  EXPECT_NE(dynamic_cast<THART_QorUE500MeasBlock*>(&ue.GetMeasBlock()), nullptr);
  EXPECT_NE(dynamic_cast<THART_QorUP500MeasBlock*>(&up.GetMeasBlock()), nullptr);
  EXPECT_TRUE(ue.GetQorMeasBlock().GetRelayPresent());
  EXPECT_FALSE(hl.GetQorMeasBlock().GetRelayPresent());
  // The table capacity depends on the model: 32 entries on UE500 against 99 on K210.
  EXPECT_EQ(ue.GetVMTTable().TableMaxSize(), 32);
  EXPECT_EQ(k.GetVMTTable().TableMaxSize(), 99);
  EXPECT_NE(dynamic_cast<TAdditionalTransmitterStatusAndErrorHL600*>(&hl.GetAdditionalTransmitterStatusAndError()), nullptr);
  // New identity data must not swap out the HL600-specific additional status object, so the cast
  // is checked both before and after SetDeviceIDData.
  hl.SetDeviceIDData({true, 0, 5, 151, 30, 7});
  EXPECT_NE(dynamic_cast<TAdditionalTransmitterStatusAndErrorHL600*>(&hl.GetAdditionalTransmitterStatusAndError()), nullptr);
}

// ---- Texts ----

struct TextCase {
  // error and status are the two 16-bit words written with SetES. shortText and longText are the
  // expected results of the short and long status-string getters.
  std::uint16_t error;
  std::uint16_t status;
  const char* shortText;
  const char* longText;
};

// Writes each error/status pair into the block and compares both string getters. SCOPED_TRACE tags
// a failure with the error word in hex, because most cases share a status of 0.
void ExpectTexts(THART_QorGenericMeasBlock& block, const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.error);
    block.SetES({c.error, c.status});
    EXPECT_EQ(block.GetShortStatusStateInStr(), c.shortText);
    EXPECT_EQ(block.GetStatusStateInStr(), c.longText);
  }
}

TEST(QorModelsTest, Ux500ErrorTexts) {
  // On these models the long text is the short text, then " -> ", then an explanation, or "Ok"
  // alone when the error word is 0. 0x0101 gets its own text rather than that of 0x0100, and
  // 0xC000 gives empty strings in both getters.
  const std::vector<TextCase> cases = {
      {0x0000, 0, "", "Ok"},
      {0x0101, 0, "No Echo (Err2)", "No Echo (Err2) -> Echo loss (No echo received (no reflection))"},
      {0x0100, 0, "Err7", "Err7 -> No signal received within the measuring range specified in P04 and P05"},
      {0x0C00, 0, "Sub0", "Sub0 -> Sub0"},
      {0x2000, 0, "Err19", "Err19 -> Range adjustment failure"},
      {0xC000, 0, "", ""},
  };
  THART_QorUE500MeasBlock ue;
  THART_QorUP500MeasBlock up;
  // Both blocks run the same table, so UE500 and UP500 must agree on every text.
  ExpectTexts(ue, cases);
  ExpectTexts(up, cases);
}

TEST(QorModelsTest, K210ErrorTexts) {
  THART_QorK210MeasBlock block;
  // Here the status word counts too: 0x1000 with no error turns "Ok" into "Ok-Hold". Error 0x0400
  // yields empty strings, while 0x0003 yields Err2.
  ExpectTexts(block, {
                         {0x0000, 0x0000, "", "Ok"},
                         {0x0000, 0x1000, "", "Ok-Hold"},
                         {0x0003, 0x1000, "Err2", "Err2 -> No Echo"},
                         {0x0400, 0, "", ""},
                         {0x0800, 0, "Temp. Error", "Temp. Error -> Temperature sensor error"},
                         {0x8000, 0, "Calibration error", "Calibration error -> Sensor calibration error"},
                     });
}

TEST(QorModelsTest, HL600TextsAndUnits) {
  THART_QorHL600MeasBlock block;
  // The short and long texts are the same string with no " -> " part. 0x000A and 0x3000 contain
  // the bits of 0x0008 and 0x2000 yet get other texts, so the lookup is not by a single bit.
  ExpectTexts(block, {
                         {0x0000, 0, "", "Ok"},
                         {0x000A, 0, "Memory Error", "Memory Error"},
                         {0x0008, 0, "Value out of range", "Value out of range"},
                         {0x1010, 0, "", ""},
                         {0x3000, 0, "Parameter Error", "Parameter Error"},
                         {0x2000, 0, "Current Test Error", "Current Test Error"},
                         {0x4000, 0, "Value Error", "Value Error"},
                         {0x8000, 0, "", ""},
                     });
  // For this block the status word picks the measuring mode: 0 to 2 name a quantity and 3 yields
  // an empty string. The short form of mode 0 is abbreviated.
  const std::pair<std::uint16_t, const char*> modes[] = {{0, "Pressure"}, {1, "Level"}, {2, "Temperature"}, {3, ""}};
  for (const auto& [mode, text] : modes) {
    block.SetES({0, mode});
    EXPECT_EQ(block.GetModeStateInStr(), text);
  }
  block.SetES({0, 0});
  EXPECT_EQ(block.GetShortModeStateInStr(), "Pres.");

  THART_QorHL600 hl;
  // GetDim, on the device object rather than the block, turns a unit code into its symbol.
  EXPECT_EQ(hl.GetDim(240), "cmH2O");
  EXPECT_EQ(hl.GetDim(241), "mH2O");
  EXPECT_EQ(hl.GetDim(45), "m");
  // The getter prefers the text for a known code, so after code 33 it gives degrees Fahrenheit
  // instead of the stored "x". For code 35 it falls back to that stored "x".
  block.SetTempSensorValueUnitStr("x");
  block.SetTempSensorValueUnitCode(33);
  EXPECT_EQ(block.GetTempSensorValueUnitStr(), "\u00B0F");
  block.SetTempSensorValueUnitCode(35);
  EXPECT_EQ(block.GetTempSensorValueUnitStr(), "x");
  // The temperature sensor value also serves as the block's SV, and its unit code is reported as
  // the SV unit code.
  block.SetTempSensorValue(21.5f);
  EXPECT_EQ(block.GetSV(), 21.5f);
  EXPECT_EQ(block.GetSVUnitCode(), 35);
}

// ---- Answers against the simulated instruments ----

// A request for a command the object has no handler for, answered with response code 0.
TComError UnknownCommand(QorBench& bench, THART_Generic& dev) {
  // The simulator answers command 160 with response code 0 and an all-zero error/status pair, so
  // only the object's handling of an unknown command decides the result.
  bench.Sim->SetCommand(160, [](const SimRequest&) { return SimReply{0, ESBytes(0, 0), false, {}}; });
  // When the object cannot frame the request, cerr_WRONGCMD is returned without sending anything.
  if (!dev.BeginLongSlaveFrame(dev.GetLaddress(), 160) || !dev.EndLongSlaveFrame()) return cerr_WRONGCMD;
  return bench.Send(dev);
}

TEST(QorModelsTest, UnknownCommandsByModel) {
  {
    QorBench bench(SimMakerModel::UE500);
    THART_QorUE500 dev;
    bench.Attach(dev);
    // The same reply is judged differently per model: UE500 reports an unknown command, while K210
    // and HL600 report a slave error.
    EXPECT_EQ(UnknownCommand(bench, dev), cerr_UNKOWNCMD);
  }
  {
    QorBench bench(SimMakerModel::K210);
    THART_QorK210 dev;
    bench.Attach(dev);
    EXPECT_EQ(UnknownCommand(bench, dev), cerr_SLAVEERROR);
  }
  {
    QorBench bench(SimMakerModel::HL600);
    THART_QorHL600 dev;
    bench.Attach(dev);
    EXPECT_EQ(UnknownCommand(bench, dev), cerr_SLAVEERROR);
  }
}

TEST(QorModelsTest, K210ExtendedValues) {
  QorBench bench(SimMakerModel::K210);
  THART_QorK210 dev;
  bench.Attach(dev);
  // The warning bits set in the simulator must reach the block unchanged through command 141.
  bench.Sim->WarningBits = 0x1234;
  dev.PrepareMeasBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // On this model the measuring batch consists of command 141 alone.
  EXPECT_EQ(bench.Commands(), std::vector<std::uint16_t>{141});
  THART_QorK210MeasBlock& block = dev.GetK210MeasBlock();
  EXPECT_TRUE(block.GetValidState());
  EXPECT_EQ(block.GetWarningBits(), 0x1234);
  EXPECT_GT(block.GetLEV(), 0.0f);
  EXPECT_EQ(block.GetLEVUnit(), "m");
  EXPECT_EQ(block.GetDISTUnit(), "m");
  // Level and distance are complementary in this answer: their sum is 5.0.
  EXPECT_FLOAT_EQ(block.GetLEV() + block.GetDIST(), 5.0f);
  EXPECT_EQ(block.GetSensorTempUnit(), "\u00B0C");
  EXPECT_GT(block.GetSensorTemp(), 10.0f);
  EXPECT_GT(block.GetCurrent(), 3.9f);
  EXPECT_EQ(dev.GetCommandNameStr(141), "Read Device variables (EXT)");

  // Byte 44 is read: an answer of 44 bytes is refused and changes nothing.
  ASSERT_TRUE(dev.RdDeviceVariablesExt_K210_CMD141());
  // Exchange sends the request and records it but does not call Process, which leaves the request
  // pending for the hand-made answers below.
  SimBytes cut = bench.Exchange(dev);
  const float level = block.GetLEV();
  SimBytes payload = ESBytes(0, 0);
  // ESBytes supplies the first 4 bytes, and padding with zeros to 44 leaves the payload one byte
  // short of what command 141 reads.
  payload.resize(44, 0);
  EXPECT_EQ(dev.Process(bench.Answer(141, payload)), cerr_SLAVEERROR);
  EXPECT_EQ(block.GetLEV(), level);
  // With 45 bytes the all-zero payload is accepted, and the level read from it is 0.
  payload.push_back(0);
  EXPECT_EQ(dev.Process(bench.Answer(141, payload)), cerr_OK);
  EXPECT_EQ(block.GetLEV(), 0.0f);

  // Commands 128 and 129 carry the sensor temperature on this model.
  ASSERT_TRUE(dev.RdDevVar_Vol());
  // Send processes the answer at once. On K210 the volume read fills the sensor temperature and
  // its percent of range.
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  EXPECT_GT(block.GetSensorTemp(), 10.0f);
  EXPECT_GT(block.GetSensorPercentRange(), 0.0f);
}

TEST(QorModelsTest, HL600ProcessValuesCarryTheTemperature) {
  QorBench bench(SimMakerModel::HL600);
  THART_QorHL600 dev;
  bench.Attach(dev);
  dev.PrepareMeasBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // The measuring batch is command 128 alone. Its answer fills the temperature, which the block
  // also reports as SV.
  EXPECT_EQ(bench.Commands(), std::vector<std::uint16_t>{128});
  THART_QorHL600MeasBlock& block = dev.GetHL600MeasBlock();
  EXPECT_GT(block.GetTempSensorValue(), 10.0f);
  EXPECT_EQ(block.GetSV(), block.GetTempSensorValue());
  EXPECT_EQ(block.GetTempSensorValueUnitStr(), "\u00B0C");
}

TEST(QorModelsTest, Ux500LockAndTotaliser) {
  // The customer edition changes the manufacturer ID and device type of the simulated identity.
  QorBench bench(SimMakerModel::UP500, 0x0A0B0C, true);  // the customer edition
  THART_QorUP500 dev;
  bench.Attach(dev);
  dev.PrepareMeasBatch();
  // Advancing the bench clock before the batch gives the simulated totaliser time to count, so
  // TOT1 ends above 10.
  bench.Now = 3600000;
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{128, 129}));
  EXPECT_GT(dev.GetQorMeasBlock().GetTOT1(), 10.0f);

  dev.PrepareTOT1ClearBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // Clearing TOT1 runs as a read with 130, a clear with 137, then 130 again. The simulator's
  // totaliser is near zero afterwards.
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 137, 130}));
  EXPECT_LT(bench.Sim->Tot1(), 0.01f);

  // A password alone does not lock; a reported user or factory lock with it does.
  const std::pair<std::uint16_t, bool> cases[] = {{0x0040, false}, {0x0140, true}, {0x0240, true}, {0x0100, false}};
  // Each case hand-builds a 22-byte answer to command 128 whose status word carries the lock bits.
  // 0x0040 alone or 0x0100 alone leaves the device unlocked, while 0x0040 together with 0x0100 or
  // 0x0200 locks it.
  for (const auto& [status, locked] : cases) {
    ASSERT_TRUE(dev.RdDevVar_Vol());
    ASSERT_EQ(dev.Process(bench.Answer(128, [&] {
      SimBytes p = ESBytes(0, status);
      p.resize(22, 0);
      return p;
    }())), cerr_OK);
    EXPECT_EQ(dev.DeviceIsLocked(), locked) << std::hex << status;
  }
}

// One refusal case. minPayload is the shortest answer the command accepts, refused is the code
// expected for one byte less, make builds a fresh device, and build puts the request for command
// into its outgoing buffer.
struct ModelShortCase {
  const char* name;
  std::uint8_t command;
  int minPayload;
  TComError refused;
  std::function<std::unique_ptr<THART_QorGeneric>()> make;
  std::function<bool(THART_QorGeneric&)> build;
};

TEST(QorModelsTest, ShortModelAnswersAreRefused) {
  auto ue = [] { return std::make_unique<THART_QorUE500>(); };
  auto k210 = [] { return std::make_unique<THART_QorK210>(); };
  auto hl = [] { return std::make_unique<THART_QorHL600>(); };
  // UE500 refuses short answers as an unknown command, while K210 and HL600 refuse them as a slave
  // error.
  const ModelShortCase cases[] = {
      {"UE500 136", 136, 16, cerr_UNKOWNCMD, ue, [](auto& d) { return static_cast<THART_QorUx500&>(d).RdEchoMapPair(1); }},
      {"UE500 137", 137, 4, cerr_UNKOWNCMD, ue, [](auto& d) { return static_cast<THART_QorUx500&>(d).ClearTOT1(); }},
      {"K210 136", 136, 16, cerr_SLAVEERROR, k210, [](auto& d) { return static_cast<THART_QorK210&>(d).RdEchoMapPair(1); }},
      {"K210 128", 128, 22, cerr_SLAVEERROR, k210, [](auto& d) { return d.RdDevVar_Vol(); }},
      {"K210 129", 129, 23, cerr_SLAVEERROR, k210, [](auto& d) { return d.RdDevVar_Flow(); }},
      {"HL600 128", 128, 22, cerr_SLAVEERROR, hl, [](auto& d) { return d.RdDevVar_Vol(); }},
      {"HL600 135", 135, 4, cerr_SLAVEERROR, hl, [](auto& d) { return d.LdDefault(0); }},
  };
  // One UE500 simulation serves all cases. Attach gives each fresh device the simulator's
  // identity, and Answer frames replies with the simulator's unique address, so the frames match
  // whatever the model.
  QorBench bench(SimMakerModel::UE500);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dev = c.make();
    bench.Attach(*dev);
    // Error 0x0001 and status 0x0010 fill the first 4 bytes, and the rest is padded with 1 up to
    // minPayload.
    SimBytes payload = ESBytes(0x0001, 0x0010);
    payload.resize(static_cast<std::size_t>(c.minPayload), 1);
    ASSERT_TRUE(c.build(*dev));
    // One byte short: the answer must be refused, GetErrStat must stay default, and the block must
    // not turn valid.
    EXPECT_EQ(dev->Process(bench.Answer(c.command, SimBytes(payload.begin(), payload.end() - 1))), c.refused);
    EXPECT_EQ(dev->GetErrStat(), THART_ERRSTAT{});
    EXPECT_FALSE(dev->GetMeasBlock().GetValidState());
    ASSERT_TRUE(c.build(*dev));
    // At full length the answer is accepted and its error and status words show up in GetErrStat.
    EXPECT_EQ(dev->Process(bench.Answer(c.command, payload)), cerr_OK);
    EXPECT_EQ(dev->GetErrStat(), (THART_ERRSTAT{0x0001, 0x0010}));
  }
}

// ---- Echo map ----

TEST(QorModelsTest, EchoMapReadFillsTheMapThenReadsItsParameters) {
  QorBench bench(SimMakerModel::UE500);
  THART_QorUE500 dev;
  bench.Attach(dev);
  // With five echoes the batch sends 136 for index 0, the header, and for 1 to 5. It then sends
  // command 131 for each parameter the map needs.
  bench.Sim->EchoCount = 5;
  bench.Sim->Param(4)->Value = 4.5f;
  bench.Sim->Param(72)->Value = 3.0f;
  dev.SetParamChecked(20, true);  // an earlier selection is replaced
  dev.PrepareEchomapReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);

  // The first data byte of each request is the echo index for 136 and the parameter number for
  // 131.
  std::vector<std::pair<std::uint16_t, int>> sent;
  for (const auto& r : bench.Sent) sent.push_back({r.Command, r.Data.at(0)});
  const std::vector<std::pair<std::uint16_t, int>> expected = {
      {136, 0}, {136, 1}, {136, 2}, {136, 3}, {136, 4}, {136, 5}, {131, 4}, {131, 5}, {131, 6}, {131, 10},
      {131, 11}, {131, 70}, {131, 71}, {131, 72}, {131, 73}, {131, 74}, {131, 75}};
  EXPECT_EQ(sent, expected);

  TEchoMapHolder& map = dev.GetEchoMapHolder();
  ASSERT_EQ(map.GetTableSize(), 5);
  EXPECT_FALSE(map.RefreshFlag());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(map.Items(i)->ValueValidOk());
    // Items are stored from index 0 but carry the echo numbers 1 to 5.
    EXPECT_EQ(map.Items(i)->NoIndex(), i + 1);
    EXPECT_EQ(map.Items(i)->DistUnitStr(), "m");
  }
  EXPECT_EQ(map.GetSelectedPeakIndex(), 2);
  // MaxDistance comes from parameter 4 (4.5) and EchoSizeInWindow from parameter 72 (3.0), both
  // set in the simulator above.
  EXPECT_EQ(map.EchoMapParamInfos().MaxDistance(), 4.5);
  EXPECT_EQ(map.EchoMapParamInfos().EchoSizeInWindow(), 3);
  EXPECT_EQ(map.EchoMapParamInfos().DistanceUnit(), "m");
  EXPECT_FALSE(dev.GetParam(20).Checked);
  EXPECT_EQ(dev.GetCommandNameStr(136), "Read single data pair from Echo map (05/255)");

  // The next read sees a map that moved.
  const float before = map.Items(0)->DistValue();
  // A second read on the same object must show the simulator's moved map rather than keep the
  // first values.
  dev.PrepareEchomapReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_NE(map.Items(0)->DistValue(), before);
}

TEST(QorModelsTest, EmptyEchoMapEndsAfterItsHeader) {
  QorBench bench(SimMakerModel::K210);
  THART_QorK210 dev;
  bench.Attach(dev);
  // With no echoes the header read is the only request. The refresh flag goes true then false, and
  // the three preset entries are dropped.
  bench.Sim->EchoCount = 0;
  std::vector<bool> flags;
  dev.GetEchoMapHolder().OnRefreshFlagChanged = [&](TEchoMapHolder*, bool flag) { flags.push_back(flag); };
  dev.GetEchoMapHolder().SetTableSize(3);
  dev.PrepareEchomapReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), std::vector<std::uint16_t>{136});
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  EXPECT_TRUE(dev.GetEchoMapHolder().TableIsEmpty());
}

TEST(QorModelsTest, K210EchoMapAlsoReadsTheThreshold) {
  QorBench bench(SimMakerModel::K210);
  THART_QorK210 dev;
  bench.Attach(dev);
  bench.Sim->EchoCount = 2;
  bench.Sim->Param(29)->Value = 7.0f;
  dev.PrepareEchomapReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // Three echo reads (the header and two echoes) plus twelve parameter reads, among them parameter
  // 29, whose value becomes the threshold.
  EXPECT_EQ(bench.Sent.size(), 3u + 12u);
  EXPECT_EQ(dev.GetEchoMapHolder().EchoMapParamInfos().TresholdValue(), 7.0);
}

// ---- K210 background image ----

TEST(QorModelsTest, BackgroundImageWaitsForTheInstrument) {
  QorBench bench(SimMakerModel::K210);
  THART_QorK210 dev;
  bench.Attach(dev);
  // The simulator reports the image only after three polls.
  bench.Sim->BkgImageDelayPolls = 3;
  dev.PrepareBkgImageSaveBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // The save batch sends 141, 130, a 132 write and 130, then polls with 141 until the image shows,
  // three times here.
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{141, 130, 132, 130, 141, 141, 141}));
  // The write carries parameter 49 with 1.0 as big-endian IEEE float bytes. The clear batch below
  // writes 2.0 instead.
  EXPECT_EQ(bench.Sent[2].Data, (SimBytes{49, 0x3F, 0x80, 0, 0}));
  EXPECT_TRUE(dev.IsBkgImagePresent());

  dev.PrepareBkgImageClearBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Sent[2].Data, (SimBytes{49, 0x40, 0, 0, 0}));
  EXPECT_FALSE(dev.IsBkgImagePresent());

  // An instrument that never reports the image: the waiting ends after 50 polls.
  bench.Sim->BkgImageDelayPolls = -1;
  dev.PrepareBkgImageSaveBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // Four setup requests plus 50 polls. The batch then ends without an error code, and no image is
  // reported.
  EXPECT_EQ(bench.Sent.size(), 4u + 50u);
  EXPECT_FALSE(dev.IsBkgImagePresent());
}

}  // namespace
