/*
 * Exercises the measured-value block and the additional status holders: how nested Begin/EndUpdate
 * brackets collapse changes into one notification, how values go to and come back from XML nodes,
 * how status bytes map to typed fields, and how an instrument swaps its status holder when the
 * reported HART revision changes. A Recorder collects notification names in arrival order, so each
 * test can compare the exact sequence. Xml renders a node on one line, so the expected text can be
 * searched as a plain substring.
 */
#include <sstream>
#include <stdexcept>

#include "instrument_fixture.h"

using namespace hart_test;

namespace {
// Records the notifications of a measured-value block or status holder in order.
struct Recorder {
  // Notification names in arrival order. Tests clear it between phases so each expectation covers
  // one phase.
  std::vector<std::string> events;
  // Each handler captures this, so the Recorder must outlive every block the returned link is
  // registered with.
  TMeasBlockEventsLink MeasLink(const std::string& who) {
    TMeasBlockEventsLink l;
    l.OnBeginUpdate = [this, who](THART_GenericMeasBlock&) { events.push_back(who + ":begin"); };
    l.OnEndUpdate = [this, who](THART_GenericMeasBlock&) { events.push_back(who + ":end"); };
    l.OnChanged = [this, who](THART_GenericMeasBlock&) { events.push_back(who + ":changed"); };
    return l;
  }
  // Same as MeasLink but without a prefix, since the status tests register only one link.
  TAdditionalTransStatusErrorEventLink StatusLink() {
    TAdditionalTransStatusErrorEventLink l;
    l.OnBeginUpdate = [this](TBaseStatusAndErrorHolder&) { events.push_back("begin"); };
    l.OnEndUpdate = [this](TBaseStatusAndErrorHolder&) { events.push_back("end"); };
    l.OnChanged = [this](TBaseStatusAndErrorHolder&) { events.push_back("changed"); };
    return l;
  }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

std::string Xml(const pugi::xml_node& node) {
  std::ostringstream out;
  // format_raw prints without indentation or newlines, so substrings such as "<PV .../>" match
  // exactly.
  node.print(out, "", pugi::format_raw);
  return out.str();
}
}  // namespace

TEST(MeasBlock, ChangesAreSignalledOncePerOutermostBracket) {
  THART_GenericMeasBlock block;
  Recorder r;
  TMeasBlockEventsLink a = r.MeasLink("a"), b = r.MeasLink("b");
  block.RegisterLink(&a);
  block.RegisterLink(&b);
  // Registering a link twice leaves one entry, because each change below reaches a and b once
  // each.
  block.RegisterLink(&a);  // ignored
  block.OnChanged = [&](THART_GenericMeasBlock&) { r.events.push_back("own:changed"); };

  block.SetPV(1.0f);
  // The same value again is no change: the expected list holds only the first SetPV's
  // notifications.
  block.SetPV(1.0f);
  // Registered links are called in registration order, and the block's own OnChanged comes last.
  EXPECT_EQ((std::vector<std::string>{"a:changed", "b:changed", "own:changed"}), r.events);

  r.events.clear();
  block.BeginUpdate();
  // Only the outermost BeginUpdate signals begin, which is why "a:begin" appears once.
  block.BeginUpdate();
  block.SetSV(1.0f);
  block.SetTV(2.0f);
  // The inner EndUpdate is silent. SetQV after it still falls inside the outer bracket, so no
  // changed is sent yet.
  block.EndUpdate();
  block.SetQV(3.0f);
  EXPECT_EQ((std::vector<std::string>{"a:begin", "b:begin"}), r.events);
  // The outermost EndUpdate sends end to each link, then one changed for all of SV, TV and QV.
  block.EndUpdate();
  // An EndUpdate without an open bracket must add no events.
  block.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ((std::vector<std::string>{"a:begin", "b:begin", "a:end", "b:end", "a:changed", "b:changed",
                                      "own:changed"}),
            r.events);

  // A bracket without a change: begin and end only.
  r.events.clear();
  block.BeginUpdate();
  // QV is already 3.0, so the bracket holds no real change: begin and end fire, changed does not.
  block.SetQV(3.0f);
  block.EndUpdate();
  EXPECT_EQ(0, r.Count("own:changed"));
  EXPECT_EQ(1, r.Count("a:end"));

  // A listener that unregisters itself while being called.
  r.events.clear();
  // Link a unregisters itself from inside its own handler. Both later changes must still reach b,
  // so removal during a call must not skip the next link.
  a.OnChanged = [&](THART_GenericMeasBlock& s) { s.UnRegisterLink(&a); };
  block.SetPV(5.0f);
  block.SetPV(6.0f);
  EXPECT_EQ(2, r.Count("b:changed"));
  // The locals a, b and r are destroyed before block, so b is removed while it still exists.
  block.UnRegisterLink(&b);
}

TEST(MeasBlock, XmlFormRoundTripsWithAttributesInOrder) {
  THART_GenericMeasBlock block;
  block.SetPV(1.5f);
  block.SetPVUnitANDUnitCode("m", 45);
  block.SetPVClass(65);
  block.SetSV(0.1f);
  block.SetSVUnitANDUnitCode("degC", 32);
  block.SetCurrent(12.25f);
  block.SetPercent(-3.0f);
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("MeasValues");
  ASSERT_TRUE(block.GetMeasValuesInXmlNode(node));
  const std::string xml = Xml(node);
  // Attributes are expected in this order. ClassCode appears only because SetPVClass was called.
  EXPECT_NE(std::string::npos, xml.find("<PV Value=\"1.5\" Unit=\"m\" UnitCode=\"45\" ClassCode=\"65\"/>"));
  // TV was never set, so it is written with value 0, an empty unit and code 0.
  EXPECT_NE(std::string::npos, xml.find("<TV Value=\"0\" Unit=\"\" UnitCode=\"0\"/>"));
  // Current and Percent carry fixed units and codes, although only their values were set.
  EXPECT_NE(std::string::npos, xml.find("<Current Value=\"12.25\" Unit=\"mA\" UnitCode=\"39\"/>"));
  EXPECT_NE(std::string::npos, xml.find("<Percent Value=\"-3\" Unit=\"%\" UnitCode=\"57\"/>"));
  // QV is written before Current.
  EXPECT_LT(xml.find("<QV"), xml.find("<Current"));
  // A null node is refused with false.
  EXPECT_FALSE(block.GetMeasValuesInXmlNode(pugi::xml_node()));

  THART_GenericMeasBlock loaded;
  Recorder r;
  TMeasBlockEventsLink l = r.MeasLink("l");
  loaded.RegisterLink(&l);
  // The whole load is one bracket: the listener sees begin, end and a single changed, not one per
  // value.
  ASSERT_TRUE(loaded.LoadMeasValuesFromXmlNode(node));
  EXPECT_TRUE(loaded.GetValidState());
  EXPECT_EQ(0.1f, loaded.GetSV());
  EXPECT_EQ("degC", loaded.GetSVUnit());
  EXPECT_EQ(65, loaded.GetPVClass());
  EXPECT_EQ(12.25f, loaded.GetCurrent());
  EXPECT_EQ(-3.0f, loaded.GetPercent());
  EXPECT_EQ((std::vector<std::string>{"l:begin", "l:end", "l:changed"}), r.events);
  loaded.UnRegisterLink(&l);
}

TEST(MeasBlock, LoadingStopsAtTheFirstMissingElement) {
  pugi::xml_document doc;
  // The document has PV, SV, QV and Current but no TV, so TV is the first missing element.
  ASSERT_TRUE(doc.load_string(
      "<M><PV Value=\"2\" Unit=\"m\" UnitCode=\"45\"/><SV Value=\"3\" Unit=\"m\" UnitCode=\"45\"/>"
      "<QV Value=\"9\" Unit=\"m\" UnitCode=\"45\"/><Current Value=\"9\" Unit=\"mA\" UnitCode=\"39\"/></M>"));
  THART_GenericMeasBlock block;
  block.SetTV(7.0f);
  block.SetQV(8.0f);
  block.SetCurrent(4.0f);
  block.SetValidState(true);
  // Loading fails, clears the valid state and closes its bracket. PV and SV, read before the gap,
  // keep the loaded values. TV, QV and Current keep their earlier values, even though QV and
  // Current are present in the XML.
  EXPECT_FALSE(block.LoadMeasValuesFromXmlNode(doc.child("M")));
  EXPECT_FALSE(block.GetValidState());
  EXPECT_FALSE(block.IsUpdatingProgress());
  EXPECT_EQ(2.0f, block.GetPV());
  EXPECT_EQ(3.0f, block.GetSV());
  EXPECT_EQ(7.0f, block.GetTV());
  EXPECT_EQ(8.0f, block.GetQV());
  EXPECT_EQ(4.0f, block.GetCurrent());

  // An unreadable value counts as missing.
  ASSERT_TRUE(doc.load_string("<M><PV Value=\"x\" Unit=\"m\" UnitCode=\"45\"/></M>"));
  // "x" cannot be read as a number, so PV counts as missing and keeps 2.
  EXPECT_FALSE(block.LoadMeasValuesFromXmlNode(doc.child("M")));
  EXPECT_EQ(2.0f, block.GetPV());
}

// ---------------------------------------------------------------------------------------------

TEST(StatusHolder, BytesCountsAndLayouts) {
  TAdditionalTransmitterStatusAndError h5;
  h5.BeginUpdate();
  // Each call writes byte i and raises the used count, so 14 bytes end up used. Bytes 8, 9 and 10
  // hold 1, 2 and 3; all others hold 0.
  for (int i = 0; i < 14; ++i) h5.SetValueAndIncUsedByteNum(i, static_cast<std::uint8_t>(i == 8 ? 1 : i == 9 ? 2 : i == 10 ? 3 : 0));
  h5.EndUpdate();
  // Bytes 8..10 are read low byte first: 1 + (2 << 8) + (3 << 16) = 0x030201.
  EXPECT_EQ(0x030201u, h5.GetAnalogOutputSaturated());
  // With 14 bytes used, the fixed-output field is reported as present.
  EXPECT_TRUE(h5.GetUseEnabledAnalogOutputFixed());
  // The value is stored low byte first in bytes 11..13: 0x0C goes to byte 11 and 0x0A to byte 13.
  h5.SetAnalogOutputFixed(0x0A0B0C);
  EXPECT_EQ(0x0C, h5.GetByte(11));
  EXPECT_EQ(0x0A, h5.GetByte(13));
  // Index 25 is outside the storage. The write is refused, reading it gives 0, and the used count
  // stays 14.
  EXPECT_FALSE(h5.SetValue(25, 1));
  EXPECT_EQ(0, h5.GetByte(25));
  EXPECT_FALSE(h5.SetValueAndIncUsedByteNum(25, 1));
  EXPECT_EQ(14, h5.GetUsedByteNum());

  TAdditionalDevStatusAndErrorHV7 h7;
  for (int i = 0; i < 14; ++i) h7.SetValue(i, static_cast<std::uint8_t>(0x10 + i));
  // Byte i holds 0x10 + i. Standardized statuses 0..3 sit at bytes 8, 9, 11 and 12, while channel
  // saturated and fixed sit at bytes 10 and 13.
  EXPECT_EQ(0x18, h7.GetStandardizedStatus0().Byte);
  EXPECT_EQ(0x19, h7.GetStandardizedStatus1().Byte);
  EXPECT_EQ(0x1B, h7.GetStandardizedStatus2().Byte);
  EXPECT_EQ(0x1C, h7.GetStandardizedStatus3().Byte);
  // Bits are indexed from the least significant bit: 0x1C is 00011100, so bit 2 is set and bit 0
  // is clear.
  EXPECT_TRUE(h7.GetStandardizedStatus3().Bits[2]);
  EXPECT_FALSE(h7.GetStandardizedStatus3().Bits[0]);
  EXPECT_EQ(0x1A, h7.GetAnalogChannelSaturated().Byte);
  EXPECT_EQ(0x1D, h7.GetAnalogChannelFixed().Byte);
  try {
    // Only standardized statuses 0..3 exist, so index 4 throws out_of_range with this exact
    // message.
    h7.GetStandardizedStatus(4);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("\"ByteIndex\" out of range!", e.what());
  }

  TAdditionalTransmitterStatusAndErrorHL600 hl;
  // Error codes combine bytes 2 and 3, high byte first: (0x12 << 8) | 0x34 = 0x1234.
  hl.SetValue(2, 0x12);
  hl.SetValue(3, 0x34);
  EXPECT_EQ(0x1234, hl.GetErrorCodes());

  TAdditionalTransmitterStatusAndError copy;
  // Assign carries over both the bytes and the used count.
  copy.Assign(h5);
  EXPECT_EQ(14, copy.GetUsedByteNum());
  EXPECT_EQ(0x030201u, copy.GetAnalogOutputSaturated());
}

TEST(StatusHolder, NotificationsOncePerBracketAndOnlyOnRealChanges) {
  TAdditionalTransmitterStatusAndError h;
  Recorder r;
  TAdditionalTransStatusErrorEventLink l = r.StatusLink();
  h.RegisterLink(&l);
  // Writing the value a byte already holds sends nothing.
  h.SetValue(3, 0);  // already 0
  EXPECT_TRUE(r.events.empty());
  h.SetValue(3, 7);
  EXPECT_EQ((std::vector<std::string>{"changed"}), r.events);
  r.events.clear();
  h.BeginUpdate();
  // InitValues, five byte writes and SetUsedOn inside one bracket produce a single begin, end and
  // changed.
  h.InitValues();
  for (int i = 0; i < 5; ++i) h.SetValueAndIncUsedByteNum(i, 1);
  h.SetUsedOn(true);
  h.EndUpdate();
  EXPECT_EQ((std::vector<std::string>{"begin", "end", "changed"}), r.events);
  h.UnRegisterLink(&l);
}

TEST(StatusHolder, XmlForm) {
  TAdditionalDevStatusAndErrorHV7 h;
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Status");
  // With no used bytes, nothing is written and false is returned.
  EXPECT_FALSE(h.GetAStatusAndErrorValuesInXmlNode(root));  // no byte present
  h.BeginUpdate();
  h.SetValueAndIncUsedByteNum(0, 0x01);
  h.SetValueAndIncUsedByteNum(1, 0xA0);
  h.EndUpdate();
  ASSERT_TRUE(h.GetAStatusAndErrorValuesInXmlNode(root));
  // Used bytes are written as uppercase hex pairs in one Values attribute of an Item child.
  EXPECT_EQ("<Status><Item Values=\"01A0\"/></Status>", Xml(root));

  TAdditionalDevStatusAndErrorHV7 loaded;
  // Loading accepts either a parent that holds an Item or the Item itself.
  ASSERT_TRUE(loaded.LoadAStatusAndErrorValuesFromXmlNode(root));  // finds the child
  EXPECT_TRUE(loaded.GetValidState());
  EXPECT_EQ(2, loaded.GetUsedByteNum());
  EXPECT_EQ(0xA0, loaded.GetByte(1));
  ASSERT_TRUE(loaded.LoadAStatusAndErrorValuesFromXmlNode(root.child("Item")));  // the item itself

  struct Case {
    const char* values;
    bool ok;
    int used;
  } cases[] = {{"0A1", false, 0}, {"0AZZ", false, 1}, {"", false, 0}, {"0a0B", true, 2}};
  for (const auto& c : cases) {
    pugi::xml_document d;
    d.append_child("Item").append_attribute("Values").set_value(c.values);
    EXPECT_EQ(c.ok, loaded.LoadAStatusAndErrorValuesFromXmlNode(d.child("Item"))) << c.values;
    EXPECT_EQ(c.used, loaded.GetUsedByteNum()) << c.values;
    EXPECT_EQ(c.ok, loaded.GetValidState()) << c.values;
    EXPECT_FALSE(loaded.IsUpdatingProgress());
  }
  // The last case left byte 1 at 0x0B.
  EXPECT_EQ(0x0B, loaded.GetByte(1));
  pugi::xml_document none;
  // A node that is neither an Item nor a parent of one is refused.
  EXPECT_FALSE(loaded.LoadAStatusAndErrorValuesFromXmlNode(none.append_child("Other")));
}

TEST_F(InstrumentTest, StatusHolderIsReplacedOnceWhenTheRevisionClassChanges) {
  TBaseStatusAndErrorHolder* holder = &dev.GetAdditionalTransmitterStatusAndError();
  // A fresh instrument starts with the revision 5 holder class.
  EXPECT_NE(nullptr, dynamic_cast<TAdditionalTransmitterStatusAndError*>(holder));
  holder->SetValue(0, 0x55);

  int replaced = 0, destroying = 0;
  TAdditionalTransStatusErrorEventLink link;
  // The old holder is still intact when OnBeforeDestroy runs. The listener unregisters itself
  // there, because the holder is about to be destroyed.
  link.OnBeforeDestroy = [&](TBaseStatusAndErrorHolder& h) {
    ++destroying;
    EXPECT_EQ(0x55, h.GetByte(0));  // still whole
    h.UnRegisterLink(&link);
  };
  holder->RegisterLink(&link);
  // The replacement callback gets the new holder, which the instrument already returns.
  dev.OnStatusHolderReplaced = [&](THART_Generic& d, TBaseStatusAndErrorHolder& h) {
    ++replaced;
    EXPECT_EQ(&d.GetAdditionalTransmitterStatusAndError(), &h);
  };

  // A HART 7 identity answer switches the class.
  ASSERT_TRUE(dev.RdUniqueID(0));
  // A revision 7 identity answer replaces the holder exactly once: one destroy notice and one
  // replacement.
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(Hart7Identity(0xE203, 151, 1)))));
  EXPECT_EQ(1, destroying);
  EXPECT_EQ(1, replaced);
  EXPECT_NE(nullptr, dynamic_cast<TAdditionalDevStatusAndErrorHV7*>(&dev.GetAdditionalTransmitterStatusAndError()));
  // Revision 7 again: kept.
  ASSERT_TRUE(dev.RdUniqueID(0));
  ASSERT_EQ(cerr_OK, dev.Process(ShortAnswer(0, 0, Data(Hart7Identity(0xE203, 151, 1)))));
  // Revision 7 again, through an answer and through a restored identity, keeps the current holder.
  dev.SetDeviceIDData(Identity(7));
  EXPECT_EQ(1, replaced);
  // Back to revision 5 through a restored identity.
  dev.SetDeviceIDData(Identity(5));
  // Restoring a revision 5 identity replaces the holder a second time.
  EXPECT_EQ(2, replaced);
  EXPECT_NE(nullptr, dynamic_cast<TAdditionalTransmitterStatusAndError*>(&dev.GetAdditionalTransmitterStatusAndError()));
}

TEST(StatusHolder, InstrumentGoingTellsTheListeners) {
  int destroying = 0;
  TAdditionalTransStatusErrorEventLink link;
  link.OnBeforeDestroy = [&](TBaseStatusAndErrorHolder&) { ++destroying; };
  {
    // Leaving this scope destroys the instrument, whose holder tells its listeners once before it
    // goes.
    THART_Generic dev;
    dev.GetAdditionalTransmitterStatusAndError().RegisterLink(&link);
  }
  EXPECT_EQ(1, destroying);
}
