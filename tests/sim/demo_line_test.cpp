/*
 * Talks to the simulated demo line directly, with no engine or network. It decodes each command 0
 * answer and compares the identity fields across instruments. It also follows each instrument's
 * simulated process over three virtual hours, checking ranges, limits and movement.
 */
#include "sim/demo_line.h"
#include "sim_test_frames.h"

#include <gtest/gtest.h>

#include <set>

// Scans the demo line the way the program does (command 0 to polling addresses 0..15) and checks
// that it offers what a new user needs to try every kind of instrument.
TEST(DemoLine, OffersTheMakersModelsACustomerEditionAnotherMakerAndBothRevisions) {
  auto line = MakeDemoLine();
  std::set<std::uint16_t> makerTypes;
  std::set<std::uint32_t> deviceIds;
  std::set<int> revisions;
  bool customerEdition = false, otherMaker = false;
  int found = 0;
  for (std::uint8_t address = 0; address < 16; ++address) {
    const SimBytes request = ShortRequest(address, 0);
    // Receive takes the request bytes and a time in ms, and each address is asked one second
    // apart.
    const auto answers = line->Receive(request.data(), request.size(), address * 1000);
    if (answers.empty()) continue;
    ASSERT_EQ(1u, answers.size());
    const DecodedAnswer a = DecodeAnswer(answers[0].Bytes);
    ASSERT_TRUE(a.Valid) << "address " << int(address);
    ASSERT_GE(a.Payload.size(), 12u);
    ++found;
    // Payload byte 4 is the revision, and it decides where type and maker are read.
    const int revision = a.Payload[4];
    revisions.insert(revision);
    // From revision 7, type and maker take two bytes each, at offsets 1 and 17; earlier revisions
    // use single bytes at 2 and 1.
    const std::uint16_t type = revision >= 7 ? GetU16(&a.Payload[1]) : a.Payload[2];
    const std::uint16_t maker = revision >= 7 ? GetU16(&a.Payload[17]) : a.Payload[1];
    // The device ID is three bytes from offset 9; it must be non-zero and unused by any other
    // instrument.
    const std::uint32_t id = GetU24(&a.Payload[9]);
    EXPECT_NE(0u, id);
    EXPECT_TRUE(deviceIds.insert(id).second) << "device ID used twice";
    if (maker == 151 && (type == 3 || type == 4 || type == 12 || type == 30)) makerTypes.insert(type);
    if ((maker == 211 || maker == 151) && type >= 112 && type <= 115) customerEdition = true;
    if (maker != 151 && maker != 211) otherMaker = true;
    EXPECT_FALSE(line->ByPollingAddress(address)->Config.Tag.empty());
  }
  EXPECT_EQ(static_cast<int>(line->Instruments().size()), found);  // all at distinct addresses 0..15
  EXPECT_EQ((std::set<std::uint16_t>{3, 4, 12, 30}), makerTypes);
  EXPECT_TRUE(customerEdition);
  EXPECT_TRUE(otherMaker);
  EXPECT_EQ((std::set<int>{5, 7}), revisions);
}

// Process values are taken every 7 minutes and 13 ms over three hours, which gives 26 points per
// instrument.
TEST(DemoLine, MeasuredValuesStayInsideRangesAndLimitsOverHours) {
  auto line = MakeDemoLine();
  for (const auto& instrument : line->Instruments()) {
    const SimProcess& process = instrument->Process;
    std::set<double> levels;
    for (std::int64_t t = 0; t < 3 * 3600 * 1000; t += 7 * 60 * 1000 + 13) {
      SCOPED_TRACE(instrument->Config.Tag + " at " + std::to_string(t));
      const double percent = process.PercentOfRange(t);
      EXPECT_GT(percent, 5.0);
      EXPECT_LT(percent, 95.0);
      // Only the first DynamicCount assignments are checked against their limits.
      for (int i = 0; i < process.DynamicCount(); ++i) EXPECT_FALSE(process.OutOfLimits(process.Assignment[i], t));
      levels.insert(process.Value(process.Assignment[0], t));
    }
    // More than 20 distinct values out of 26 points show that the first variable really moves.
    EXPECT_GT(levels.size(), 20u) << instrument->Config.Tag << " does not move";
  }
}
