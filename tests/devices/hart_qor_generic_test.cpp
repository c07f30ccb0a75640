/*
 * Drives THART_QorGeneric against a simulated instrument in QorBench, either by calling Process
 * with hand-built answers or by letting the bench run a whole prepared batch and inspecting the
 * commands it sent. The tests cover the bytes each request builder produces and which of them are
 * masked as secret, and builders that refuse. They check that short or mismatched answers store
 * nothing, and that parameters and process values are stored. Batches for parameters, the
 * linearisation table, the password, defaults and the sensor calibration table are run against the
 * simulation, and the command-name and measurement-block texts are checked.
 */
#include "devices/hart_qor_generic.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/secret_mask.h"
#include "hart_qor_test_fixture.h"

namespace {

// Encodes one float with PutF32, so expected request data uses the same byte order the device
// sends.
SimBytes FloatBytes(float v) {
  SimBytes b;
  PutF32(b, v);
  return b;
}

// Joins byte pieces in the given order.
SimBytes Cat(std::initializer_list<SimBytes> parts) {
  SimBytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class QorGenericTest : public ::testing::Test {
protected:
  // Attach connects dev to the simulated instrument. A device never attached refuses addressed
  // requests, as BuildersThatHaveNothingToSendRefuse shows.
  QorGenericTest() : bench(SimMakerModel::UE500) { bench.Attach(dev); }
  QorBench bench;
  THART_QorGeneric dev;
};

// ---- Requests ----

struct RequestCase {
  const char* name;
  std::function<bool(THART_QorGeneric&)> build;
  std::uint16_t command;
  SimBytes data;
  int secretBytes;  // the leading data bytes that are secret
};

TEST_F(QorGenericTest, RequestBytesAndSecretPasswords) {
  // Remote-mode requests carry the password as two decimal digits per byte (1234 becomes 0x12,
  // 0x34). The factory reset carries its own password as a 16-bit number instead: 0x04D2 is 1234.
  dev.SetPassword(1234);
  dev.SetNewPassword(5678);
  dev.SetParam(7, 1.5f);
  dev.GetVMTTable().AddNewItem(0.0f, 0.0f, "");
  dev.GetVMTTable().AddNewItem(2.0f, 10.0f, "");
  dev.GetVMTTable().AddNewItem(4.0f, 30.0f, "");
  dev.SetSensorCalibItem(1, 250.0f, 251.0f);
  // The parameter write sends 1.5f as 0x3FC00000. The closing item goes to index 4, one past the
  // three pairs. A learn write sets the top bit of the index: 9 | 0x80 is 0x89.
  const RequestCase cases[] = {
      {"enter remote", [](auto& d) { return d.EnterRemote(); }, 130, {0x12, 0x34, 0x01}, 2},
      {"exit remote", [](auto& d) { return d.ExitRemote(); }, 130, {0x12, 0x34, 0x00}, 2},
      {"cancel remote", [](auto& d) { return d.CancelRemote(); }, 130, {0x12, 0x34, 0x02}, 2},
      {"sensor calibration", [](auto& d) { return d.EnterSensCalMode(); }, 130, {0x12, 0x34, 170}, 2},
      {"factory reset", [](auto& d) { return d.FactoryReset(1234, 3); }, 191, {0x04, 0xD2, 0x03}, 2},
      {"new password", [](auto& d) { return d.WritePassword(); }, 139, {0x56, 0x78}, 2},
      {"read parameter", [](auto& d) { return d.RdParam(5); }, 131, {0x05}, 0},
      {"write parameter", [](auto& d) { return d.WrParam(7); }, 132, {0x07, 0x3F, 0xC0, 0x00, 0x00}, 0},
      {"table size", [](auto& d) { return d.RdVMTPair(0); }, 133, {0x00}, 0},
      {"write pair", [](auto& d) { return d.WrVMTPair(2); }, 134, Cat({{0x02}, FloatBytes(2.0f), FloatBytes(10.0f)}), 0},
      {"closing item", [](auto& d) { return d.WrVMTZeroItem(); }, 134, Cat({{0x04}, FloatBytes(0.0f), FloatBytes(0.0f)}), 0},
      {"load default", [](auto& d) { return d.LdDefault(1); }, 135, {0x01}, 0},
      {"learn sensor item", [](auto& d) { return d.WrSensCalTableItem(9, true); }, 151,
       Cat({{0x89}, FloatBytes(251.0f), FloatBytes(250.0f)}), 0},
      {"restore sensor table", [](auto& d) { return d.RestoreCalTableForBatch(); }, 152, {0xFF}, 0},
      {"first calibration", [](auto& d) { return d.ClearSensorInfo_FirstCalib(); }, 153, {0x01}, 0},
      {"fault current", [](auto& d) { return d.SetHibaAram22mA(); }, 132, {12, 0x40, 0x00, 0x00, 0x00}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.build(dev));
    const SentRequest r = QorBench::Parse(dev);
    EXPECT_EQ(r.Command, c.command);
    EXPECT_EQ(r.Data, c.data);
    // Data starts after the preambles, delimiter, 5 address bytes, command and byte count.
    const int dataStart = dev.GetPreamableCount() + 8;
    // The mask indexes bytes of the whole outgoing frame. Only the leading secretBytes data bytes
    // are secret: the two password bytes of commands 130, 139 and 191, and none of any other
    // request.
    const SecretMask& mask = dev.GetOutgoingSecretMask();
    for (int i = 0; i < static_cast<int>(c.data.size()); ++i)
      EXPECT_EQ(mask.IsSecret(dataStart + i), i < c.secretBytes) << "data byte " << i;
  }
  // The fault-current request writes parameter 12 with 2.0f and also stores that value locally.
  EXPECT_EQ(dev.GetParam(12).Value, 2.0f);
}

TEST_F(QorGenericTest, BuildersThatHaveNothingToSendRefuse) {
  // Builders return false and queue nothing for index 0 or an empty table, or for parameter 100.
  EXPECT_FALSE(dev.WrVMTPair(0));
  EXPECT_FALSE(dev.WrVMTPair(1));  // the table is empty
  EXPECT_FALSE(dev.WrParam(100));
  EXPECT_EQ(dev.GetOutgoingCount(), 0);
  for (int i = 0; i < 32; ++i) dev.GetVMTTable().AddNewItem(static_cast<float>(i), static_cast<float>(i), "");
  // Thirty-two pairs fill the table, so no closing item can follow.
  EXPECT_FALSE(dev.WrVMTZeroItem());

  // A device that was never attached has no address, so even a plain read is refused.
  THART_QorGeneric unaddressed;
  EXPECT_FALSE(unaddressed.EnterRemote());
  EXPECT_FALSE(unaddressed.RdDevVar_Vol());
  EXPECT_EQ(unaddressed.GetOutgoingCount(), 0);
}

// ---- Answers ----

struct ShortCase {
  std::uint8_t command;
  // minPayload is the shortest answer payload the command accepts.
  int minPayload;
  std::function<bool(THART_QorGeneric&)> build;
};

TEST_F(QorGenericTest, ShortAnswersAreRefusedAndStoreNothing) {
  dev.GetVMTTable().AddNewItem(1.0f, 1.0f, "");
  const ShortCase cases[] = {
      {128, 22, [](auto& d) { return d.RdDevVar_Vol(); }},
      {129, 23, [](auto& d) { return d.RdDevVar_Flow(); }},
      {130, 4, [](auto& d) { return d.EnterRemote(); }},
      {131, 11, [](auto& d) { return d.RdParam(3); }},
      {132, 11, [](auto& d) { return d.WrParam(3); }},
      {133, 16, [](auto& d) { return d.RdVMTPair(1); }},
      {134, 16, [](auto& d) { return d.WrVMTPair(1); }},
      {135, 4, [](auto& d) { return d.LdDefault(0); }},
      {139, 6, [](auto& d) { return d.WritePassword(); }},
      {150, 20, [](auto& d) { return d.RdSensCalTableItem(1); }},
      {151, 6, [](auto& d) { return d.WrSensCalTableItem(1, false); }},
      {152, 5, [](auto& d) { return d.DelSensCalTableItem(1); }},
      {153, 4, [](auto& d) { return d.ClearSensorInfo(0); }},
      {191, 5, [](auto& d) { return d.FactoryReset(0, 0); }},
  };
  // For each command, an answer one byte short is refused with cerr_UNKOWNCMD and leaves the error
  // words at zero. The full-length answer is accepted and stores the two words 0102h/0304h.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // The words 0102h/0304h, then bytes that would be read as index 3 and its data.
    SimBytes payload = Cat({ESBytes(0x0102, 0x0304), {3, 0, 0}});
    // Pads with zeros up to the accepted minimum length.
    payload.resize(static_cast<std::size_t>(c.minPayload), 0);
    // The answer to 139 starts with two bytes before the error words, so the words are moved after
    // them.
    if (c.command == 139) payload = Cat({{0, 0}, ESBytes(0x0102, 0x0304)});

    ASSERT_TRUE(c.build(dev));
    SimBytes cut(payload.begin(), payload.end() - 1);
    EXPECT_EQ(dev.Process(bench.Answer(c.command, cut)), cerr_UNKOWNCMD);
    EXPECT_EQ(dev.GetErrStat(), THART_ERRSTAT{});

    ASSERT_TRUE(c.build(dev));
    EXPECT_EQ(dev.Process(bench.Answer(c.command, payload)), cerr_OK);
    EXPECT_EQ(dev.GetErrStat(), (THART_ERRSTAT{0x0102, 0x0304}));
    // Init clears the device between cases, so it is attached again and the table refilled for the
    // pair write builder.
    dev.Init();
    bench.Attach(dev);
    dev.GetVMTTable().AddNewItem(1.0f, 1.0f, "");
  }
}

TEST_F(QorGenericTest, ParameterAnswerIsStoredOnlyUnderTheParameterAsked) {
  const SimBytes value = Cat({ESBytes(0, 0), {9, 0x21, 45}, FloatBytes(4.5f)});
  ASSERT_TRUE(dev.RdParam(5));
  // The instrument answers for P09 although P05 was asked for: refused, nothing stored.
  EXPECT_EQ(dev.Process(bench.Answer(131, value)), cerr_UNKOWNCMD);
  EXPECT_EQ(dev.GetParam(5).Value, 0.0f);
  EXPECT_EQ(dev.GetParam(9).Value, 0.0f);

  ASSERT_TRUE(dev.RdParam(9));
  EXPECT_EQ(dev.Process(bench.Answer(131, value)), cerr_OK);
  const THART_QorGenericParamItem p9 = dev.GetParam(9);
  EXPECT_EQ(p9.Value, 4.5f);
  EXPECT_EQ(p9.DimCode, 45);
  EXPECT_EQ(p9.Dim, "m");
  EXPECT_EQ(p9.Attrib, 0x21);
  // Status takes the HART error text as it stood when the answer was processed.
  EXPECT_EQ(p9.Status, dev.GetHARTErrorStr());

  // P105 exists on some instruments but not in the table: only the words are kept.
  ASSERT_TRUE(dev.RdParam(105));
  EXPECT_EQ(dev.Process(bench.Answer(131, Cat({ESBytes(7, 8), {105, 0, 45}, FloatBytes(1.0f)}))), cerr_OK);
  // The error words are stored even though no parameter entry exists to take the value.
  EXPECT_EQ(dev.GetErrStat(), (THART_ERRSTAT{7, 8}));
}

TEST_F(QorGenericTest, ProcessValuesFillTheBlock) {
  // ExtraStatus 0x0048 | 0x0001 is 0x0049, the 73 in the status text. With these bits set, the
  // device reports manual mode and a user password.
  bench.Sim->ErrorWord = 1;
  bench.Sim->ExtraStatus = 0x0048 | 0x0001;
  ASSERT_TRUE(dev.RdDevVar_Vol());
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  THART_QorGenericMeasBlock& block = dev.GetQorMeasBlock();
  EXPECT_TRUE(block.GetValidState());
  // The nonzero error word marks the block valid but the primary value invalid.
  EXPECT_FALSE(block.PVIsValid());
  EXPECT_TRUE(dev.DeviceIsManualMode());
  EXPECT_TRUE(dev.UserPSWIsPresent());
  EXPECT_EQ(block.GetPVUnit(), "m");
  EXPECT_GT(block.GetLEV(), 0.0f);
  EXPECT_EQ(block.GetSV(), block.GetLEV());
  EXPECT_EQ(block.GetSVUnit(), "m");
  EXPECT_EQ(block.GetSVUnitCode(), 45);
  EXPECT_GT(block.GetCurrent(), 3.9f);
  EXPECT_EQ(block.GetModeStateInStr(), "Level");
  EXPECT_EQ(block.GetShortModeStateInStr(), "Lev");
  EXPECT_EQ(block.GetStatusStateInStr(), "Error: 1, Status: 73");

  // With the error word cleared, the flow read makes the primary value valid again and fills the
  // totaliser in "cum".
  bench.Sim->ErrorWord = 0;
  ASSERT_TRUE(dev.RdDevVar_Flow());
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  EXPECT_TRUE(block.PVIsValid());
  EXPECT_EQ(block.GetTOTUnit(), "cum");
  EXPECT_FLOAT_EQ(block.GetTOT1(), bench.Sim->Tot1());
}

TEST(QorGenericEnterTest, EnterReportsWhetherTheInstrumentIsUnlocked) {
  // An instrument that reports the password bit only while it locks.
  QorBench bench(SimMakerModel::K210);
  THART_QorGeneric dev;
  bench.Attach(dev);
  std::vector<bool> reports;
  // The first enter, made without the password, is reported as false. The second, made with it, is
  // reported as true and leaves the device in remote mode.
  dev.OnEnterSuccess = [&](THART_QorGeneric&, bool ok) { reports.push_back(ok); };
  bench.Sim->Password = 4321;
  ASSERT_TRUE(dev.EnterRemote());
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  dev.SetPassword(4321);
  ASSERT_TRUE(dev.EnterRemote());
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  EXPECT_TRUE(dev.DeviceIsRemoteMode());
}

// ---- Batches against the simulated instrument ----

TEST_F(QorGenericTest, ParameterReadRunReadsExactlyTheSelectedParameters) {
  // Only the checked parameters are read, one command 131 each in ascending number. No 130 is
  // sent, because a read batch needs no remote mode.
  bench.Sim->Param(5)->Value = 0.25f;
  bench.Sim->Param(10)->Value = 3.5f;
  dev.SetParamChecked(5, true);
  dev.SetParamChecked(10, true);
  EXPECT_EQ(dev.GetParamCheckedNum(), 2);
  dev.PrepareParamReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  ASSERT_EQ(bench.Sent.size(), 2u);
  EXPECT_EQ(bench.Sent[0].Command, 131);
  EXPECT_EQ(bench.Sent[0].Data, SimBytes{5});
  EXPECT_EQ(bench.Sent[1].Data, SimBytes{10});
  EXPECT_EQ(dev.GetParam(5).Value, 0.25f);
  EXPECT_EQ(dev.GetParam(10).Value, 3.5f);
  EXPECT_EQ(dev.GetParam(5).Status, "OK!");
}

TEST_F(QorGenericTest, RunsWithNothingSelectedSendNothing) {
  // Each Prepare with nothing to do leaves an empty batch; running it still returns cerr_OK and
  // sends nothing.
  dev.PrepareParamReadBatch();
  EXPECT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_TRUE(bench.Sent.empty());
  dev.PrepareParamWriteBatch();
  EXPECT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_TRUE(bench.Sent.empty());
  dev.PrepareVMTWriteBatch();  // an empty table
  EXPECT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_TRUE(bench.Sent.empty());
}

TEST_F(QorGenericTest, LockedInstrumentRefusesAWriteUntilThePasswordIsGiven) {
  bench.Sim->Password = 1234;
  dev.SetParam(4, 3.0f);
  dev.SetParamChecked(4, true);
  dev.PrepareParamWriteBatch();
  // The enter does not unlock without the password, so the write is refused with a frame error and
  // the batch stops before any exit.
  EXPECT_EQ(bench.RunBatch(dev), cerr_FRAMEERROR);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 132}));
  EXPECT_EQ(dev.GetHARTErrorStr(), "INWRITE PROTECT!");
  EXPECT_NE(bench.Sim->Param(4)->Value, 3.0f);

  dev.SetPassword(1234);
  dev.PrepareParamWriteBatch();
  EXPECT_EQ(bench.RunBatch(dev), cerr_OK);
  // With the right password, the write succeeds and the closing 130 takes the instrument out of
  // remote mode.
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 132, 130}));
  EXPECT_EQ(bench.Sim->Param(4)->Value, 3.0f);
  EXPECT_EQ(dev.GetParam(4).Value, 3.0f);
  EXPECT_FALSE(bench.Sim->RemoteMode());
  EXPECT_EQ(dev.GetCommandNameStr(130), "Exit remote programming mode...");
}

TEST_F(QorGenericTest, LinearisationTableReadAndWrite) {
  // The read sends enter, one size read at index 0, one read per pair and exit: 1 + 1 + 3 + 1
  // commands.
  bench.Sim->LinTable = {{0, 0}, {1, 5}, {2, 12}};
  dev.PrepareVMTReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 133, 133, 133, 133, 130}));
  TVMTHolder& table = dev.GetVMTTable();
  ASSERT_EQ(table.GetTableSize(), 3);
  EXPECT_TRUE(table.Valid());
  EXPECT_EQ(table.Items(2)->InputValue(), 2.0f);
  EXPECT_EQ(table.Items(2)->OutputValue(), 12.0f);
  EXPECT_EQ(table.Items(2)->OutputDimStr(), "cum");

  // A shorter table written over a longer one ends with the closing item.
  bench.Sim->LinTable.assign(10, SimLinPair{7, 7});
  table.DelItem(2);
  table.AddNewItem(3.0f, 20.0f, "");
  table.AddNewItem(9.0f, 90.0f, "");
  // The table is now (0,0), (1,5), (3,20) and (9,90). With the last pair invalid, pairs 1 to 3 are
  // written, then the closing item at index 4, between enter and exit, making 6 sends.
  table.Items(3)->SetValueOkValid(false);  // an empty pair is dropped before writing
  dev.PrepareVMTWriteBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  ASSERT_EQ(bench.Sent.size(), 6u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(bench.Sent[static_cast<std::size_t>(i)].Data[0], i);
  EXPECT_EQ(bench.Sent[4].Data, Cat({{4}, FloatBytes(0.0f), FloatBytes(0.0f)}));
  // The instrument's table, 10 pairs before, ends at the three written.
  ASSERT_EQ(bench.Sim->LinTable.size(), 3u);
  EXPECT_EQ(bench.Sim->LinTable[2].Output, 20.0f);

  // A full table needs no closing item.
  table.DelAllItems();
  for (int i = 0; i < 32; ++i) table.AddNewItem(static_cast<float>(i), static_cast<float>(2 * i), "");
  dev.PrepareVMTWriteBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // Enter, 32 pair writes and exit make 34 sends, with the last pair at index 32.
  EXPECT_EQ(bench.Sent.size(), 34u);
  EXPECT_EQ(bench.Sent[32].Data[0], 32);
  EXPECT_EQ(bench.Sim->LinTable.size(), 32u);
}

TEST(QorGenericTableLimitTest, ALongerInstrumentTableIsReadUpToTheLimit) {
  // The generic maker object holds 32 pairs; this instrument holds 40.
  QorBench bench(SimMakerModel::K210);
  THART_QorGeneric dev;
  bench.Attach(dev);
  bench.Sim->LinTable.clear();
  for (int i = 0; i < 40; ++i) bench.Sim->LinTable.push_back({static_cast<float>(i), static_cast<float>(2 * i)});
  TVMTHolder& table = dev.GetVMTTable();
  // These stale pairs are replaced by the read, not appended to.
  for (int i = 0; i < 5; ++i) table.AddNewItem(100.0f, 100.0f, "");  // left from an earlier read

  dev.PrepareVMTReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Sent.size(), 1u + 1u + 32u + 1u);  // enter, size, 32 pairs, exit
  // The read stops at the 32-pair limit although the instrument reports 40.
  ASSERT_EQ(table.GetTableSize(), 32);
  EXPECT_EQ(table.Items(31)->InputValue(), 31.0f);
  EXPECT_EQ(table.Items(31)->OutputValue(), 62.0f);
}

TEST_F(QorGenericTest, PasswordChangeKeepsTheOldPasswordUnlessTheInstrumentAgrees) {
  dev.SetNewPassword(2468);
  dev.PreparePasswordWriteBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 139, 130}));
  // The new password becomes the current one only after the instrument accepts command 139.
  EXPECT_EQ(dev.GetPassword(), 2468);
  EXPECT_EQ(bench.Sim->Password, 2468);

  // An error word in the answer leaves the password as it was.
  dev.SetNewPassword(1111);
  ASSERT_TRUE(dev.WritePassword());
  // Error word 4 in the answer counts as a refusal, so the stored password stays 2468.
  EXPECT_EQ(dev.Process(bench.Answer(139, Cat({{0x11, 0x11}, ESBytes(4, 0)}))), cerr_OK);
  EXPECT_EQ(dev.GetPassword(), 2468);
}

TEST_F(QorGenericTest, LoadDefaultAndFactoryReset) {
  bench.Sim->Param(4)->Value = 1.0f;
  dev.PrepareLoadDefaultBatch(0);
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 135, 130}));
  EXPECT_EQ(bench.Sim->Param(4)->Value, bench.Sim->Param(4)->Default);

  // 255 is the state before any reset has succeeded, and a refused reset leaves it there.
  EXPECT_EQ(dev.GetFactoryResetState(), 255);
  bench.Sim->Password = 1234;
  ASSERT_TRUE(dev.FactoryReset(1111, 1));
  EXPECT_EQ(bench.Send(dev), cerr_FRAMEERROR);
  EXPECT_EQ(dev.GetFactoryResetState(), 255);
  ASSERT_TRUE(dev.FactoryReset(1234, 1));
  EXPECT_EQ(bench.Send(dev), cerr_OK);
  // A successful reset takes the instrument's level, and the simulation clears its password and
  // linearisation table.
  EXPECT_EQ(dev.GetFactoryResetState(), bench.Sim->FactoryResetLevel);
  EXPECT_EQ(bench.Sim->Password, 0);
  EXPECT_TRUE(bench.Sim->LinTable.empty());
}

// ---- Sensor calibration table ----

TEST_F(QorGenericTest, SensorTableReadStopsAtTheLastItem) {
  // The simulation holds 5 items, and reading stops at the last reported one: 5 reads with no
  // enter or exit.
  dev.PrepareCalTableReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Sent.size(), 5u);
  std::uint8_t total = 0;
  const THART_QorGenSENSItem item = dev.GetSensorCalibItem(4, total);
  EXPECT_EQ(total, 5);
  EXPECT_EQ(item.Index, 4);
  EXPECT_EQ(item.Output, 4000.0f);
  EXPECT_EQ(item.Dim, "mm");

  // An instrument reporting more items than the table holds is read up to the table's end.
  bench.Sim->SensorTable.resize(14);
  dev.PrepareCalTableReadBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // With 14 items reported, only 11 reads go out, because the device's table ends first.
  EXPECT_EQ(bench.Sent.size(), 11u);
}

TEST_F(QorGenericTest, SensorItemPositionsOutsideTheTableAreRefused) {
  // A read of an item beyond the table stores nothing.
  ASSERT_TRUE(dev.RdSensCalTableItem(12));
  const SimBytes read = Cat({ESBytes(0, 0), {14, 12, 49}, FloatBytes(1), FloatBytes(2), {32}, FloatBytes(3)});
  // The answer places item 12 of 14 outside the table, so it is refused and the stored total stays
  // 0.
  EXPECT_EQ(dev.Process(bench.Answer(150, read)), cerr_UNKOWNCMD);
  std::uint8_t total = 0;
  dev.GetSensorCalibItem(0, total);
  EXPECT_EQ(total, 0);

  // A write answer placing the item at position 20 is refused; the next read does not use it.
  ASSERT_TRUE(dev.WrSensCalTableItem(2, false));
  EXPECT_EQ(dev.Process(bench.Answer(151, Cat({ESBytes(0, 0), {21, 20}}))), cerr_UNKOWNCMD);
  // A write answer naming position 20 is refused and the last new index stays 0. An answer naming
  // 5 is accepted.
  EXPECT_EQ(dev.GetLastRDWRNewIndex(), 0);
  EXPECT_EQ(dev.GetSensorTable().Items[2].Index, 0);
  ASSERT_TRUE(dev.WrSensCalTableItem(2, false));
  EXPECT_EQ(dev.Process(bench.Answer(151, Cat({ESBytes(0, 0), {6, 5}}))), cerr_OK);
  EXPECT_EQ(dev.GetLastRDWRNewIndex(), 5);
}

TEST_F(QorGenericTest, OneItemCalibrationWriteAgainstTheInstrument) {
  dev.SetSensorCalibAutoExitOn(true);
  dev.SetSensorCalibItem(2, 2100.0f, 2105.0f);
  dev.PrepareCalTableOneItemWriteBatch(2, false, true);
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  // The batch enters calibration mode, writes the item, sends 153, reads the item back, exits,
  // then reads process values.
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 151, 153, 150, 130, 128}));
  EXPECT_EQ(bench.Sent[0].Data[2], 85);
  EXPECT_EQ(bench.Sim->SensorTable[2].Output, 2100.0f);
  EXPECT_EQ(dev.GetSensorTable().Items[2].UnCal, 2105.0f);
  EXPECT_FALSE(bench.Sim->CalibrationMode());

  // Already in calibration mode and without the automatic exit: only the delete goes out.
  dev.SetSensorCalibAutoExitOn(false);
  // Bit 13 of the extra status makes the device believe it is already in calibration mode, so the
  // delete batch skips the enter.
  bench.Sim->ExtraStatus = 1u << 13;
  ASSERT_TRUE(dev.RdDevVar_Vol());
  ASSERT_EQ(bench.Send(dev), cerr_OK);
  dev.PrepareCalTableOneItemDelBatch(1);
  EXPECT_EQ(bench.RunBatch(dev), cerr_FRAMEERROR);  // the instrument itself is not in calibration mode
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{152}));
}

TEST_F(QorGenericTest, SensorTableDeleteAndRestore) {
  // Without the automatic exit, the batch is enter and delete only, and the instrument stays in
  // calibration mode.
  dev.PrepareCalTableOneItemDelBatch(1);
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{130, 152}));
  EXPECT_EQ(dev.GetSensorTable().Total, 4);
  EXPECT_TRUE(bench.Sim->CalibrationMode());  // no automatic exit

  // Still in calibration mode: the restore goes out at once, and the automatic exit follows.
  dev.SetSensorCalibAutoExitOn(true);
  dev.PrepareCalTableRestoreBatch();
  ASSERT_EQ(bench.RunBatch(dev), cerr_OK);
  EXPECT_EQ(bench.Commands(), (std::vector<std::uint16_t>{152, 130}));
  // The restore is sent as index 255, and the automatic exit follows it.
  EXPECT_EQ(bench.Sent[0].Data, SimBytes{255});
  EXPECT_EQ(dev.GetSensorTable().Total, 5);
  EXPECT_FALSE(bench.Sim->RemoteMode());
}

// ---- Names ----

TEST_F(QorGenericTest, CommandNames) {
  // The 133 name depends on the last request. Index 0 is the size read, and other indexes show
  // "(size/index)" in two digits.
  dev.GetVMTTable().SetTableSize(5);
  ASSERT_TRUE(dev.RdVMTPair(0));
  EXPECT_EQ(dev.GetCommandNameStr(133), "Read single data pair from VM table, read table size...");
  ASSERT_TRUE(dev.RdVMTPair(3));
  EXPECT_EQ(dev.GetCommandNameStr(133), "Read single data pair from VM table (05/03)");
  ASSERT_TRUE(dev.WrVMTPair(5));
  EXPECT_EQ(dev.GetCommandNameStr(134), "Write single data pair to VM table (05/05)");
  // Setting the index alone changes the name: 6 lies past the 5-pair table, so it reads as the
  // closing item.
  dev.SetLastRDWRIndex(6);
  EXPECT_EQ(dev.GetCommandNameStr(134), "Write single data pair to VM table (Closing item)");
  ASSERT_TRUE(dev.RdParam(7));
  EXPECT_EQ(dev.GetCommandNameStr(131), "Read Parameter (P07)");
  EXPECT_EQ(dev.GetCommandNameStr(150), "Read Sensor Calibration Table (00/08)");

  // The 130 name follows the request that built it. Exit after a calibration enter names
  // calibration mode, cancel reads as a programming exit, and EnterExit gets the neutral text.
  const std::pair<std::function<bool(THART_QorGeneric&)>, const char*> modes[] = {
      {[](auto& d) { return d.EnterRemote(); }, "Enter remote programming mode..."},
      {[](auto& d) { return d.ExitRemote(); }, "Exit remote programming mode..."},
      {[](auto& d) { return d.EnterSensCalMode(); }, "Enter remote calibration mode..."},
      {[](auto& d) { return d.ExitRemote(); }, "Exit remote calibration mode..."},
      {[](auto& d) { return d.CancelRemote(); }, "Exit remote programming mode..."},
      {[](auto& d) { return d.EnterExit(0, 7); }, "Enter/Exit remote programming mode"},
  };
  for (const auto& [build, name] : modes) {
    ASSERT_TRUE(build(dev));
    EXPECT_EQ(dev.GetCommandNameStr(130), name);
  }
  EXPECT_EQ(dev.GetCommandNameStr(191), "Perform a Factory Reset");
  EXPECT_EQ(dev.GetCommandNameStr(1), "Read primary variable");
}

TEST(QorGenericMeasBlockTest, StatusAndRelayTexts) {
  THART_QorGenericMeasBlock block;
  int changes = 0;
  block.OnChanged = [&](THART_GenericMeasBlock&) { ++changes; };
  // OnChanged fires only when the words change, so the repeated SetES leaves the count at 1.
  block.SetES({0, 0x0086});
  EXPECT_EQ(changes, 1);
  block.SetES({0, 0x0086});
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(block.PVIsValid());
  EXPECT_TRUE(block.GetRelayState());
  EXPECT_EQ(block.GetRelayStateInStr(), "Relay energised");
  EXPECT_EQ(block.GetModeStateInStr(), "Mass");
  EXPECT_EQ(block.GetLEVPercentUnit(), "%");
  // The error word 0x8001 is 32769 in the text and makes the primary value invalid; with status 7,
  // no mode name is shown.
  block.SetES({0x8001, 0x0007});
  EXPECT_FALSE(block.PVIsValid());
  EXPECT_EQ(block.GetModeStateInStr(), "");
  EXPECT_EQ(block.GetRelayStateInStr(), "Relay de-energised");
  EXPECT_EQ(block.GetShortStatusStateInStr(), "Error: 32769, Status: 7");
}

}  // namespace
