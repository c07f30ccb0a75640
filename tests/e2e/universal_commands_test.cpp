// The program's universal commands against the simulated instruments: what the program writes
// the instrument keeps, and what the program reads matches the instrument's own state.
#include "hart/hart_generic.h"
#include "sim/sim_line.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class UniversalCommands : public ::testing::TestWithParam<int> {
protected:
  UniversalCommands() {
    SimIdentity id;
    id.HartRevision = static_cast<std::uint8_t>(GetParam());
    id.DeviceID = 0x00ABCD;
    id.PollingAddress = 3;
    sim = &line.Add(std::make_unique<SimInstrument>(id));
    sim->Process.Pv().Forced = 2.5;  // metres
    sim->Config.Tag = "LT-7";
    EXPECT_EQ(cerr_OK, Exchange([&] { return hart.RdUniqueID(3); }));
  }

  // Builds one request, lets the line answer it and hands the answer to the instrument object.
  TComError Exchange(const std::function<bool()>& build) {
    if (!build()) return cerr_FRAMEERROR;
    const auto frame = hart.GetOutgoingFrame();
    now += 1000;
    const auto answers = line.Receive(frame.data(), frame.size(), now);
    if (answers.size() != 1) return cerr_TIMEDOUT;
    const auto& bytes = answers[0].Bytes;
    return hart.Process(bytes.data(), static_cast<int>(bytes.size()));
  }

  SimLine line;
  SimInstrument* sim = nullptr;
  THART_Generic hart;
  std::int64_t now = 0;
};

TEST_P(UniversalCommands, IdentityFromCommandZero) {
  const TDeviceIdentData& id = hart.GetDeviceIdentData();
  EXPECT_EQ(GetParam(), id.GetDeviceHARTRev());
  EXPECT_EQ(0x00ABCDu, id.GetDevID());
  EXPECT_EQ(3, id.GetShortAddress());
  EXPECT_TRUE(hart.LongAddressIsUsable());
  EXPECT_EQ(sim->UniqueAddress()[2], hart.GetLaddress().LAddressBytes[2]);
}

TEST_P(UniversalCommands, TextsDateAndNumberAreWrittenAndReadBack) {
  hart.SetTag("FT-12");
  hart.SetDescriptor("OUTLET FLOW");
  hart.SetDate(TDateTimeParts{2026, 12, 14});
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.WrTagDescDate(); }));
  hart.SetMessage("CHECKED BY COMMISSIONING");
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.WrMessage(); }));
  hart.SetFinalAssNumber(0x123456);
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.WrFinallAssNum(); }));
  EXPECT_EQ("FT-12", sim->Config.Tag);
  EXPECT_EQ("CHECKED BY COMMISSIONING", sim->Config.Message);

  // Forget the values, then read them back from the instrument.
  hart.SetTag("");
  hart.SetDescriptor("");
  hart.SetMessage("");
  hart.SetFinalAssNumber(0);
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdTagDescDate(); }));
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdMessage(); }));
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdFinallAssNum(); }));
  EXPECT_EQ("FT-12", hart.GetTag());
  EXPECT_EQ("OUTLET FLOW", hart.GetDescriptor());
  EXPECT_EQ("CHECKED BY COMMISSIONING", hart.GetMessage());
  EXPECT_EQ(0x123456u, hart.GetFinalAssNumber());
  const TDateTimeParts date = hart.GetDate();
  EXPECT_EQ(2026, date.Year);
  EXPECT_EQ(12, date.Month);
  EXPECT_EQ(14, date.Day);
}

TEST_P(UniversalCommands, MeasuredValuesAndRangeMatchTheInstrument) {
  THART_RdWrPVRangeValue range;
  range.RangeUnitCode = 45;  // m
  range.Upper = 5.0f;
  range.Lower = 0.0f;
  hart.SetPVRangeValue(range);
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.WrPVRangeValue(); }));
  EXPECT_DOUBLE_EQ(5.0, sim->Process.Output.UpperRange);

  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdCurrAndFourDVar(); }));
  const THART_GenericMeasBlock& values = hart.GetMeasBlock();
  EXPECT_FLOAT_EQ(2.5f, values.GetPV());
  EXPECT_EQ("m", values.GetPVUnit());
  EXPECT_NEAR(12.0, values.GetCurrent(), 0.01);  // half of 0..5 m on 4..20 mA

  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdCurrentPercentOfRange(); }));
  EXPECT_NEAR(50.0, hart.GetMeasBlock().GetPercent(), 0.01);

  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.RdPVOutputInfo(); }));
  EXPECT_FLOAT_EQ(5.0f, hart.GetOutputInfo().UpperRangeValue);
}

TEST_P(UniversalCommands, LongTagOnlyOnHart7) {
  hart.GetDeviceIdentData().SetLongTag("Outlet flow, pump house 2");
  if (GetParam() < 7) {
    // The simulated HART 5 instrument does not know command 22.
    EXPECT_EQ(cerr_FRAMEERROR, Exchange([&] { return hart.WriteLongTag(); }));
    EXPECT_EQ("COMMAND NOT IMPLEMENTED!", hart.GetHARTErrorStr());
    return;
  }
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.WriteLongTag(); }));
  hart.GetDeviceIdentData().SetLongTag("");
  ASSERT_EQ(cerr_OK, Exchange([&] { return hart.ReadLongTag(); }));
  EXPECT_EQ("Outlet flow, pump house 2", hart.GetDeviceIdentData().GetLongTag());
}

INSTANTIATE_TEST_SUITE_P(Revisions, UniversalCommands, ::testing::Values(5, 7),
                         [](const auto& info) { return "Hart" + std::to_string(info.param); });

}  // namespace
