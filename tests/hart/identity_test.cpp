/*
 * Checks how an instrument fills its identity record and long address from HART 5 and HART 7
 * answers to the identity command, how identities are restored and copied, and when the long
 * address may be used. Also checks how the identity record batches change notifications, limits
 * the polling address by revision and completes names from IDs. TestLookup supplies a small name
 * registry. LookupInstalled makes it the default for one test's scope and clears it on exit, so
 * instruments created inside that scope resolve names.
 */
#include "hart/hart_generic.h"
#include "hart_frames.h"

#include <gtest/gtest.h>

using namespace hart_test;

namespace {
// Names as the instrument-type registry would give them.
TIdentNameLookup TestLookup() {
  // Manufacturer 151 has a name. Other manufacturers are named by their decimal ID unless the type
  // is 0. Only type 3 of manufacturer 151 has a type name.
  TIdentNameLookup l;
  l.FactoryName = [](std::uint16_t f, std::uint16_t t) -> std::string {
    if (f == 151) return "MARLAXO";
    // Manufacturer 200 with type 3 gives "200"; manufacturer 200 with type 0 gives "".
    return t != 0 ? std::to_string(f) : "";
  };
  l.TypeName = [](std::uint16_t f, std::uint16_t t) -> std::string {
    return f == 151 && t == 3 ? "UE500" : "";
  };
  // Reverse lookups return nullopt for unknown names, and the tests below show that the ID is then
  // left as it was.
  l.FactoryIDByName = [](const std::string& n, std::uint16_t) -> std::optional<std::uint16_t> {
    if (n == "MARLAXO") return 151;
    return std::nullopt;
  };
  l.TypeIDByName = [](const std::string& n, std::uint16_t) -> std::optional<std::uint16_t> {
    if (n == "UE500") return 3;
    return std::nullopt;
  };
  return l;
}

struct LookupInstalled {
  LookupInstalled() { SetDefaultIdentNameLookup(TestLookup()); }
  // Installing an empty lookup undoes the test registry, so later tests see no names.
  ~LookupInstalled() { SetDefaultIdentNameLookup({}); }
};
}  // namespace

TEST(IdentityCommand, Hart5AnswerFillsIdentityAndLongAddress) {
  LookupInstalled names;
  THART_Generic dev;
  int changes = 0;
  std::uint16_t changedCmd = 0xFFFF;
  dev.OnChange = [&](THART_Generic&, std::uint16_t cmd) {
    ++changes;
    changedCmd = cmd;
  };
  // Builds the identity request for polling address 3. Process then takes the matching short-frame
  // answer.
  ASSERT_TRUE(dev.RdUniqueID(3));
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(3, 0, Data(Hart5Identity(151, 3, 0x0A0B0C, 10)))));
  const TDeviceIdentData& id = dev.GetDeviceIdentData();
  EXPECT_EQ(5, id.GetDeviceHARTRev());
  EXPECT_EQ(151, id.GetFactoryID());
  EXPECT_EQ(3, id.GetTypeID());
  EXPECT_EQ("MARLAXO", id.GetFactoryName());
  EXPECT_EQ("UE500", id.GetTypeName());
  EXPECT_EQ(0x0A0B0Cu, id.GetDevID());
  EXPECT_EQ(3, id.GetShortAddress());
  EXPECT_EQ(0, id.GetPrivateLabelDistributorCode());
  // The HART 5 long address is manufacturer, type, then the device ID high byte first.
  EXPECT_EQ((std::array<std::uint8_t, 5>{151, 3, 0x0A, 0x0B, 0x0C}), dev.GetLaddress().LAddressBytes);
  EXPECT_EQ(0x0A0B0Cu, dev.GetDevIDFromLongAddress());
  // Byte 7 = 2Ah: hardware revision 5, physical signalling 2.
  EXPECT_EQ(5, dev.GetDevHWRevLevelOfElectronics());
  EXPECT_EQ(2, dev.GetDevPhysicalSignalingCode());
  EXPECT_EQ(1, dev.GetDevRevisionLevel());
  EXPECT_EQ(2, dev.GetDevSWRevisionLevel());
  EXPECT_EQ(0, dev.GetDevMaxVariablesNum());
  EXPECT_EQ(0, dev.GetDevConfigurationChangedCounter());
  // One OnChange call, naming command 0.
  EXPECT_EQ(1, changes);
  EXPECT_EQ(0, changedCmd);
  // The demand for 10 preambles is honoured from now on, although 5 are configured.
  EXPECT_EQ(10, dev.GetDevNeedMinPreamblesNum());
  // The long-address request is built with the 10 preambles the instrument asked for.
  ASSERT_TRUE(dev.ReadUniqueIDWithLongAddress());
  const Bytes f = dev.GetOutgoingFrame();
  EXPECT_EQ(Bytes(10, 0xFF), Bytes(f.begin(), f.begin() + 10));
  // 0x82 marks a long frame. The first address byte is 0x80 plus the manufacturer's low six bits:
  // 151 & 0x3F = 0x17, giving 0x97.
  EXPECT_EQ(0x82, f[10]);
  EXPECT_EQ(0x80 | (151 & 0x3F), f[11]);
}

TEST(IdentityCommand, Hart7AnswerTakesExpandedTypeAndManufacturerWord) {
  THART_Generic dev;
  ASSERT_TRUE(dev.RdUniqueID(0));
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(Hart7Identity(0xE271, 0x00D3, 0x00ABCD)))));
  const TDeviceIdentData& id = dev.GetDeviceIdentData();
  EXPECT_TRUE(dev.IsHART7Device());
  EXPECT_EQ(0xE271, id.GetTypeID());
  EXPECT_EQ(0x00D3, id.GetFactoryID());
  EXPECT_EQ(0x0026, id.GetPrivateLabelDistributorCode());
  EXPECT_EQ(63, id.GetMaxPossibleDevShortAddress());
  EXPECT_EQ(6, dev.GetDevMinPreamblesNumFromSlave());
  EXPECT_EQ(8, dev.GetDevMaxVariablesNum());
  EXPECT_EQ(0x0102, dev.GetDevConfigurationChangedCounter());
  EXPECT_EQ(0x40, dev.GetDevExtendedFieldDeviceStatus());
  EXPECT_EQ(1, dev.GetDevProfileCode());
  // The HART 7 long address starts with the expanded type word, followed by the device ID, with no
  // manufacturer byte.
  EXPECT_EQ((std::array<std::uint8_t, 5>{0xE2, 0x71, 0x00, 0xAB, 0xCD}), dev.GetLaddress().LAddressBytes);
}

TEST(IdentityCommand, Hart7InstrumentAboveAddress15IsFoundWithItsAddress) {
  THART_Generic detector;  // starts as HART 5: its record takes addresses 0..15 only
  ASSERT_TRUE(detector.RdUniqueID(40));
  ASSERT_EQ(cerr_OK, detector.Process(ShortAnswer(40, 0, Data(Hart7Identity(0xE271, 0x00D3, 0x00ABCD)))));
  // The address 40 is kept, so the answer's revision must take effect before the address is
  // limited.
  EXPECT_EQ(40, detector.GetDeviceIdentData().GetShortAddress());
  EXPECT_EQ(40, detector.GetDeviceIDData().Saddress);
}

TEST(IdentityCommand, Hart7AnswerWithoutTheOptionalFieldsReadsThemAsZero) {
  THART_Generic dev;
  Bytes payload = Hart7Identity(0xE271, 0x00D3, 0x00ABCD);
  // Fields past the cut read as zero. Minimum preambles need 13 bytes, the change counter 16 and
  // the manufacturer 19. Distributor code and profile stay 0 even at 20 bytes.
  for (std::size_t n : {12u, 15u, 18u, 20u}) {
    ASSERT_TRUE(dev.RdUniqueID(0));
    const Bytes cut(payload.begin(), payload.begin() + static_cast<long>(n));
    ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(cut)))) << n;
    EXPECT_EQ(0xE271, dev.GetDeviceIdentData().GetTypeID());
    EXPECT_EQ(n >= 19 ? 0xD3 : 0, dev.GetDeviceIdentData().GetFactoryID()) << n;
    EXPECT_EQ(0, dev.GetDeviceIdentData().GetPrivateLabelDistributorCode()) << n;
    EXPECT_EQ(0, dev.GetDevProfileCode()) << n;
    EXPECT_EQ(n >= 16 ? 0x0102 : 0, dev.GetDevConfigurationChangedCounter()) << n;
    EXPECT_EQ(n >= 13 ? 6 : 0, dev.GetDevMinPreamblesNumFromSlave()) << n;
  }
}

TEST(IdentityCommand, RestoreAndCopyIdentity) {
  THART_Generic dev;
  TDevice d;
  d.Enabled = true;
  d.Saddress = 4;
  d.DevID = 0x123456;
  d.DevFactID = 0x0197;  // below HART 7 only the low bytes reach the long address
  d.DevTypeID = 0x0103;
  d.DevHARTType = 6;
  dev.SetDeviceIDData(d);
  EXPECT_EQ(d, dev.GetDeviceIDData());
  // Revision 6 keeps only the low bytes: manufacturer 0x0197 gives 0x97 and type 0x0103 gives
  // 0x03.
  EXPECT_EQ((std::array<std::uint8_t, 5>{0x97, 0x03, 0x12, 0x34, 0x56}), dev.GetLaddress().LAddressBytes);
  d.DevHARTType = 7;
  d.DevTypeID = 0xE203;
  dev.SetDeviceIDData(d);
  // At revision 7 the full type word 0xE203 leads the address.
  EXPECT_EQ((std::array<std::uint8_t, 5>{0xE2, 0x03, 0x12, 0x34, 0x56}), dev.GetLaddress().LAddressBytes);

  THART_Generic found;
  ASSERT_TRUE(found.RdUniqueID(0));
  ASSERT_EQ(cerr_OK, found.Process(ShortAnswer(0, 0, Data(Hart7Identity(0xE271, 0x00D3, 0x00ABCD)))));
  THART_Generic copy;
  // A null source is refused.
  EXPECT_FALSE(copy.CopyUniqueIDDataFromOther(nullptr));
  ASSERT_TRUE(copy.CopyUniqueIDDataFromOther(&found));
  EXPECT_EQ(0xE271, copy.GetDeviceIdentData().GetTypeID());
  EXPECT_EQ(7, copy.GetDeviceIdentData().GetDeviceHARTRev());
  EXPECT_EQ(8, copy.GetDevMaxVariablesNum());
  EXPECT_EQ(0x0102, copy.GetDevConfigurationChangedCounter());
  // Derived values such as the preamble demand are copied along with the identity.
  EXPECT_EQ(found.GetDevNeedMinPreamblesNum(), copy.GetDevNeedMinPreamblesNum());
}

TEST(LongAddress, ZeroDeviceIDIsUsableOnlyInZeroMode) {
  THART_Generic dev;
  // A fresh instrument has device ID 0, so its long address is not usable.
  EXPECT_FALSE(dev.LongAddressIsUsable());
  ASSERT_TRUE(dev.RdUniqueID(0));
  EXPECT_FALSE(dev.ReadUniqueIDWithLongAddress());
  EXPECT_TRUE(dev.GetOutgoingFrame().empty());  // the previous request is not left behind
  // Zero mode accepts device ID 0 as a valid long address.
  dev.SetDevIDIsPossibleZeroModeOn(true);
  EXPECT_TRUE(dev.LongAddressIsUsable());
  EXPECT_TRUE(dev.ReadUniqueIDWithLongAddress());
}

TEST(LongAddress, InitClearsFrameStateAndIdentityTexts) {
  // A fixed clock makes the record's creation date predictable; it is reset at the end.
  SetLocalClockForTesting([] { return TDateTimeParts{2026, 3, 4, 5, 6, 7, 0}; });
  THART_Generic dev;
  EXPECT_EQ("HART_Generic", dev.GetClassName());
  EXPECT_EQ((TDateTimeParts{2026, 3, 4, 5, 6, 7, 0}), dev.GetDeviceIdentData().GetDate());
  EXPECT_FALSE(dev.GetDeviceIdentData().GetFactoryNameAutoComplementByFactoryID());
  dev.GetDeviceIdentData().SetTag("T1");
  dev.SetPreamableCount(9);
  dev.RdUniqueID(2);
  // Init clears the tag, returns the preamble count to 5 and empties the outgoing frame and short
  // address.
  dev.Init();
  EXPECT_EQ("", dev.GetDeviceIdentData().GetTag());
  EXPECT_EQ(5, dev.GetPreamableCount());
  EXPECT_EQ(0, dev.GetOutgoingCount());
  EXPECT_EQ(0, dev.GetDeviceIdentData().GetShortAddress());
  SetLocalClockForTesting({});
}

// ---------------------------------------------------------------------------------------------

TEST(IdentRecord, ChangesAreSignalledOncePerOutermostBracket) {
  TDeviceIdentData id;
  int changes = 0;
  id.OnChanged = [&](TDeviceIdentData&) { ++changes; };
  id.SetTag("A");
  // Setting an equal value sends no notification.
  id.SetTag("A");
  EXPECT_EQ(1, changes);
  id.BeginUpdate();
  id.BeginUpdate();
  id.SetTag("B");
  id.SetDescriptor("D");
  // The inner EndUpdate is silent; the outer one reports all three changes as one.
  id.EndUpdate();
  EXPECT_EQ(1, changes);
  id.SetMessages("M");
  id.EndUpdate();
  EXPECT_EQ(2, changes);
  id.BeginUpdate();
  // A bracket with no real change sends nothing.
  id.SetTag("B");  // no change
  id.EndUpdate();
  EXPECT_EQ(2, changes);
  EXPECT_TRUE(id.GetOkValid());
  // ClearInit clears the valid flag.
  id.ClearInit();
  EXPECT_FALSE(id.GetOkValid());
}

TEST(IdentRecord, RevisionLimitsThePollingAddress) {
  TDeviceIdentData id;
  id.SetDeviceHARTRev(7);
  id.SetShortAddress(20);
  EXPECT_EQ(20, id.GetShortAddress());
  // Dropping to revision 5 lowers the limit to 15, cuts the stored address 20 down to it, and
  // clamps later settings too: 40 becomes 15.
  id.SetDeviceHARTRev(5);
  EXPECT_EQ(15, id.GetMaxPossibleDevShortAddress());
  EXPECT_EQ(15, id.GetShortAddress());
  id.SetShortAddress(40);
  EXPECT_EQ(15, id.GetShortAddress());
}

TEST(IdentRecord, NameCompletion) {
  // The record's initial manufacturer 151 is named at once through the given lookup.
  TDeviceIdentData id(TestLookup());
  EXPECT_EQ("MARLAXO", id.GetFactoryName());  // initial manufacturer 151
  // Automatic names on: a manufacturer name is not accepted while the ID is set.
  id.SetFactoryName("Other");
  EXPECT_EQ("MARLAXO", id.GetFactoryName());
  id.SetTypeID(3);
  EXPECT_EQ("UE500", id.GetTypeName());
  // Manufacturer 200 is named "200" by the lookup, and the type name empties because 200 has no
  // type names.
  id.SetFactoryID(200);
  EXPECT_EQ("200", id.GetFactoryName());
  EXPECT_EQ("", id.GetTypeName());
  // Automatic names off: names are taken, and their IDs looked up when known.
  id.SetFactoryNameAutoComplementByFactoryID(false);
  id.SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
  // With automatic names off, names are accepted as given and their IDs looked up.
  id.SetFactoryName("MARLAXO");
  EXPECT_EQ(151, id.GetFactoryID());
  id.SetTypeName("UE500");
  EXPECT_EQ(3, id.GetTypeID());
  // An unknown name is kept, and the type ID stays 3.
  id.SetTypeName("Unknown");
  EXPECT_EQ("Unknown", id.GetTypeName());
  EXPECT_EQ(3, id.GetTypeID());
  // Switching automatic names on fills the name at once.
  id.SetDeviceTypeNameAutoComplementByDeviceTypeID(true);
  EXPECT_EQ("UE500", id.GetTypeName());
}

TEST(IdentRecord, SerialNumberFollowsTheDeviceID) {
  TDeviceIdentData id;
  // While the serial number follows the device ID, it is the ID written in decimal.
  id.SetDevID(4711);
  EXPECT_EQ("4711", id.GetSerialNumber());
  id.SetDevSerialNumberEQDevID(false);
  id.SetSerialNumber("SN-1");
  EXPECT_EQ("SN-1", id.GetSerialNumber());
  // Turning the link back on discards "SN-1" and shows the ID again.
  id.SetDevSerialNumberEQDevID(true);
  EXPECT_EQ("4711", id.GetSerialNumber());

  TDeviceIdentData other;
  other.SetFactoryNameAutoComplementByFactoryID(false);
  int changes = 0;
  other.OnChanged = [&](TDeviceIdentData&) { ++changes; };
  // The whole copy produces one notification. The manufacturer auto-name flag reads false
  // afterwards.
  other.Assign(id);
  EXPECT_EQ(1, changes);
  EXPECT_EQ(4711u, other.GetDevID());
  EXPECT_FALSE(other.GetFactoryNameAutoComplementByFactoryID());
}
