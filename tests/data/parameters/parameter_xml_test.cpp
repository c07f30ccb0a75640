/*
 * Tests how parameter items are read from and written to XML attributes, and the TParameterHolder
 * stream, file and values-only forms built on them. FillSample builds four items (a real, an
 * integer, a four-character text and an unused hidden free text) that most tests save, reload and
 * compare. Reals are written with a chosen decimal separator and read with either one. Reading an
 * element whose number already exists re-initialises that item. A values-only load changes nothing
 * unless every value is taken. The stream test fixes the creation stamp through
 * SetLocalClockForTesting and resets the clock with nullptr afterwards.
 */
#include "data/parameters/param_number_format.h"
#include "data/parameters/parameter_holder.h"
#include "data/parameters/parameter_item_xml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// Attribute names in document order, so a test can check the order in which the writer emits them.
std::vector<std::string> AttributeNames(const pugi::xml_node& node) {
  std::vector<std::string> names;
  for (const pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
  return names;
}

// Reads `xml` (one or more "Item" elements inside a "Parameters_Data" root) into `items`.
int ReadItems(TParameterItems& items, const char* xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml));
  // Counts the elements that ReadParameterItemXml accepts; this can exceed the item count, since a
  // repeated ID overwrites instead of adding (ReadingRules reads 5 elements into 4 items).
  int read = 0;
  // children() yields every child element, including non-Item ones; ReadParameterItemXml decides
  // which to accept.
  for (const pugi::xml_node element : document.child("Parameters_Data").children())
    if (ReadParameterItemXml(items, element)) ++read;
  return read;
}

// Appends, in this order: [0] real P8 with both limits checked, [1] integer P0 in the calibrate
// group, [2] four-character text P96 in the info group, and [3] free text P110, hidden and unused.
void FillSample(TParameterItems& items) {
  TParameterItem& real = items.AddUsed();
  real.SetParameterNumberID(8);
  real.SetName("Fix current output");
  // The ampersand, quotes and angle brackets make the round trip check XML escaping.
  real.SetDescription("Current & \"test\" <value>");
  real.SetMinValue(3.8f);
  real.SetMaxValue(22);
  real.SetMinValueCheck(true);
  real.SetMaxValueCheck(true);
  real.SetDefaultValue(4);
  // 12.5 lies inside the checked limits 3.8..22, so the value is kept.
  real.SetValue(12.5f);
  real.SetValueDecimalNum(1);
  real.SetValueUnitDim("mA");
  real.SetValueUnitDimCode(39);
  real.SetSecurityLevel(127);
  real.SetLastChangedExcludedOn(true);

  TParameterItem& whole = items.AddUsed();
  whole.SetParameterNumberID(0);
  whole.SetValueType(t_pvalue_integer);
  // Set after the integer type; the round trip below shows that this segmented type is not
  // restored on reading.
  whole.SetDigitSegmentedType(pdst_digit4);
  whole.SetParamGroup(pt_Calibrate);
  whole.SetValue(1110);
  whole.SetValueUnitDimVisible(false);

  TParameterItem& text4 = items.AddUsed();
  text4.SetParameterNumberID(96);
  text4.SetValueType(t_pvalue_string4);
  text4.SetValueInStr("V1.2");
  text4.SetParamGroup(pt_Info);
  text4.SetSecurityLevel(143);

  TParameterItem& text = items.AddUsed();
  text.SetParameterNumberID(110);
  text.SetValueType(t_pvalue_string);
  // The limit of 16 leaves room for the 10-character value set below.
  text.SetValueInStrMaxLength(16);
  text.SetDefaultValueInStr("none");
  text.SetValueInStr("North tank");
  text.SetParamGroup(pt_Hidden);
  // Cleared last, so the round trip must carry Used="false" as well.
  text.SetUsed(false);
}

}  // namespace

TEST(ParameterItemXml, RealsAreWrittenInTheGivenFormAndReadWithEitherSeparator) {
  // 3.8f widens to a double before formatting, so 14 decimals show its exact binary value; only
  // the separator differs between the two calls.
  EXPECT_EQ("3,79999995231628", ParamRealXmlText(3.8f, ','));
  EXPECT_EQ("3.79999995231628", ParamRealXmlText(3.8f, '.'));
  TParameterItems items;
  // Item 1 mixes separators across its attributes to show that each text is parsed on its own.
  ReadItems(items, R"(<Parameters_Data>
    <Item ID="1" MinValue="3,79999995231628" MinValueCheck="true" MaxValue="22.5" MaxValueCheck="true" Value="4,25"/>
    <Item ID="2" MinValue="1.234,5" MaxValue="1 000" Value="x"/>
  </Parameters_Data>)");
  EXPECT_EQ(3.8f, items[0].MinValue());
  EXPECT_EQ(22.5f, items[0].MaxValue());
  EXPECT_EQ(4.25f, items[0].Value());
  // "1.234,5" with both separators, "1 000" with a space, and "x" are all rejected, leaving the
  // fields at 0.
  EXPECT_EQ(0, items[1].MinValue()) << "texts that are not reals are ignored";
  EXPECT_EQ(0, items[1].MaxValue());
}

TEST(ParameterItemXml, FullFormKeepsItsAttributeOrderAndRoundTrips) {
  TParameterItems items;
  FillSample(items);
  pugi::xml_document document;
  pugi::xml_node data = document.append_child("Parameters_Data");
  for (int i = 0; i < items.Count(); ++i) WriteParameterItemXml(items[i], data.append_child("Item"), ',');

  const pugi::xml_node real = data.first_child();
  // The order written for a real item with every optional field set; free-text items also carry
  // MaxStrLength, checked below.
  EXPECT_EQ((std::vector<std::string>{"ID", "Used", "Name", "Description", "DigitSegmentedType", "Group", "Type",
                                      "DefaultValue", "MaxValue", "MaxValueCheck", "MinValue", "MinValueCheck",
                                      "Value", "Decimal", "Unit", "UnitCode", "UnitVisible", "SLCode",
                                      "ExceptTimeStampON"}),
            AttributeNames(real));
  EXPECT_STREQ("3,79999995231628", real.attribute("MinValue").value());
  EXPECT_STREQ("12,5", real.attribute("Value").value());
  const pugi::xml_node whole = real.next_sibling();
  EXPECT_STREQ("1110", whole.attribute("Value").value());
  // Unit is written even when empty.
  EXPECT_STREQ("", whole.attribute("Unit").value());
  const pugi::xml_node text = data.last_child();
  EXPECT_STREQ("16", text.attribute("MaxStrLength").value());
  EXPECT_STREQ("none", text.attribute("DefaultValue").value());

  // Saving to text and parsing again makes the round trip pass through real escaping and number
  // formatting.
  std::ostringstream saved;
  document.save(saved);
  TParameterItems back;
  pugi::xml_document reread;
  ASSERT_TRUE(reread.load_string(saved.str().c_str()));
  for (const pugi::xml_node element : reread.child("Parameters_Data").children()) ReadParameterItemXml(back, element);
  ASSERT_EQ(4, back.Count());
  for (int i = 0; i < 4; ++i) {
    const TParameterItem& a = items[i];
    const TParameterItem& b = back[i];
    SCOPED_TRACE(a.NumStr());
    EXPECT_EQ(a.ParameterNumberID(), b.ParameterNumberID());
    EXPECT_EQ(a.Used(), b.Used());
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Description(), b.Description());
    EXPECT_EQ(a.ParamGroup(), b.ParamGroup());
    EXPECT_EQ(a.ValueType(), b.ValueType());
    EXPECT_EQ(a.DefaultValue(), b.DefaultValue());
    EXPECT_EQ(a.DefaultValueInStr(), b.DefaultValueInStr());
    EXPECT_EQ(a.MaxValue(), b.MaxValue());
    EXPECT_EQ(a.MinValue(), b.MinValue());
    EXPECT_EQ(a.MaxValueCheck(), b.MaxValueCheck());
    EXPECT_EQ(a.MinValueCheck(), b.MinValueCheck());
    EXPECT_EQ(a.ValueInStr(), b.ValueInStr());
    EXPECT_EQ(a.ValueInStrMaxLength(), b.ValueInStrMaxLength());
    EXPECT_EQ(a.ValueDecimalNum(), b.ValueDecimalNum());
    EXPECT_EQ(a.ValueUnitDim(), b.ValueUnitDim());
    EXPECT_EQ(a.ValueUnitDimCode(), b.ValueUnitDimCode());
    EXPECT_EQ(a.ValueUnitDimVisible(), b.ValueUnitDimVisible());
    EXPECT_EQ(a.SecurityLevel(), b.SecurityLevel());
    EXPECT_EQ(a.LastChangedExcludedOn(), b.LastChangedExcludedOn());
    EXPECT_FALSE(b.ValueChanged()) << "a loaded value is the confirmed one";
    // Reading sets the confirmed last value to the loaded one.
    EXPECT_EQ(b.Value(), b.LastValue());
  }
  EXPECT_EQ(12.5f, back[0].Value());
  EXPECT_EQ(1110, back[1].Value());
  EXPECT_EQ(pdst_single_not_segmented, back[1].DigitSegmentedType())
      << "the digit type is read before the value type, while the item is still a real";
}

TEST(ParameterItemXml, ReadingRules) {
  TParameterItems items;
  const int read = ReadItems(items, R"(<Parameters_Data>
    <Item ID="4" Name="first" Group="Service" Value="9"/>
    <Item ID="5" Group="Information" Value="1"/>
    <Item ID="6" Group="Unknown" MaxValue="10" MaxValueCheck="TRUE" Value="11" SLCode="300" Decimal="x"/>
    <Item ID="x7" Name="skipped"/>
    <Other ID="8"/>
    <Item Name="no number"/>
    <Item ID="4" Name="second" MinValue="2.5" ExceptTimeStampON="maybe"/>
  </Parameters_Data>)");
  // Seven elements, five read: the ID "x7" and the Other element are refused, while the item
  // without an ID is read with number -1.
  EXPECT_EQ(5, read);
  // Four items, because the second ID="4" overwrote the first instead of adding.
  ASSERT_EQ(4, items.Count());
  const TParameterItem& p4 = *items.GetItemByPID(4);
  EXPECT_EQ("second", p4.Name()) << "the same number re-initialises and overwrites";
  // The group and value are back at their initial state, since the second P4 element
  // re-initialised the item and gives neither.
  EXPECT_EQ(pt_NotDefined, p4.ParamGroup());
  EXPECT_EQ(0, p4.Value());
  EXPECT_EQ(2.5f, p4.MinValue());
  EXPECT_FALSE(p4.Used()) << "an item without \"Used\" is not used";
  // "maybe" is not a boolean, so the flag stays false.
  EXPECT_FALSE(p4.LastChangedExcludedOn());

  const TParameterItem& p5 = *items.GetItemByPID(5);
  EXPECT_EQ(pt_Info, p5.ParamGroup());
  EXPECT_TRUE(p5.ReadOnlyParameter()) << "information without a level is read-only";

  const TParameterItem& p6 = *items.GetItemByPID(6);
  // An unknown group name gives pt_NotDefined.
  EXPECT_EQ(pt_NotDefined, p6.ParamGroup());
  // The check flag was written "TRUE" in upper case and still took effect, since the value 11
  // above MaxValue 10 was refused.
  EXPECT_EQ(0, p6.Value()) << "a value above the limit read before it is refused";
  // SLCode 300 is not taken, so the level stays 0.
  EXPECT_EQ(0, p6.SecurityLevel());
  // Decimal "x" is not a number, so the initial 3 decimals stay.
  EXPECT_EQ(3, p6.ValueDecimalNum());
  // The unnumbered item is fourth, since the repeated P4 did not add an item.
  EXPECT_EQ(-1, items[3].ParameterNumberID());
  EXPECT_EQ("no number", items[3].Name());

  TParameterItems one;
  // Group also accepts a number: 4 gives pt_Service.
  ReadItems(one, R"(<Parameters_Data><Item ID="1" Group="4" Used="true"/></Parameters_Data>)");
  EXPECT_EQ(pt_Service, one[0].ParamGroup());
  EXPECT_TRUE(one[0].Used());
}

TEST(ParameterHolder, StreamFormRoundTrip) {
  // A fixed clock makes the creation stamp in the output predictable.
  SetLocalClockForTesting([] { return TDateTimeParts{2024, 3, 7, 9, 5, 2}; });
  TParameterHolder holder;
  std::ostringstream empty;
  // An empty holder writes nothing and returns 0.
  EXPECT_EQ(0, holder.SaveToStream(empty));
  EXPECT_TRUE(empty.str().empty());

  FillSample(holder.Parameters());
  std::ostringstream out;
  EXPECT_EQ(4, holder.SaveToStream(out));
  // Reset right after saving so that later tests use the real clock.
  SetLocalClockForTesting(nullptr);
  const std::string text = out.str();
  EXPECT_NE(std::string::npos, text.find(R"(<?xml version="1.0" encoding="utf-8"?>)"));
  // The date is zero-padded with dots; the hour has no leading zero, while minutes and seconds do.
  EXPECT_NE(std::string::npos, text.find(R"(<Creation Date="2024.03.07" Time="9:05:02" />)"));
  EXPECT_NE(std::string::npos, text.find("<Record_Number>4</Record_Number>"));
  EXPECT_NE(std::string::npos, text.find("\n  <Version>2.0.0.0</Version>"));

  TParameterHolder back;
  // A preexisting P50 shows that a successful load replaces the list instead of merging into it.
  back.Parameters().AddUsed().SetParameterNumberID(50);
  std::istringstream in(text);
  EXPECT_EQ(4, back.LoadFromStream(in));
  ASSERT_EQ(4, back.Parameters().Count()) << "the old items are replaced";
  EXPECT_EQ("V1.2", back.Parameters().GetPValueATString(96));
  EXPECT_EQ("North tank", back.Parameters().GetPValueATString(110));

  // Malformed XML and a wrong root element both return 0 and leave the four loaded items in place.
  for (const char* bad : {"<not xml", "<Other><Parameters_Data><Item ID=\"1\"/></Parameters_Data></Other>"}) {
    EXPECT_EQ(0, back.LoadFromText(bad)) << bad;
    EXPECT_EQ(4, back.Parameters().Count()) << "a failed load leaves the list as it was";
  }
}

TEST(ParameterHolder, FileSaveRespectsOverwrite) {
  // The process id keeps parallel runs from sharing the file.
  const std::string path = ::testing::TempDir() + "params_" + std::to_string(::getpid()) + ".xml";
  std::filesystem::remove(path);
  TParameterHolder holder;
  FillSample(holder.Parameters());
  // Loading a missing file returns 0.
  EXPECT_EQ(0, TParameterHolder().LoadFromFile(path));
  EXPECT_EQ(4, holder.SaveToFile(path, false));
  holder.Parameters().Delete(0);
  // Without overwrite the existing file stays and 0 is returned; the load below still finds the
  // four items saved first.
  EXPECT_EQ(0, holder.SaveToFile(path, false));
  TParameterHolder back;
  EXPECT_EQ(4, back.LoadFromFile(path));
  // With overwrite the file is replaced and the return is the new count, 3.
  EXPECT_EQ(3, holder.SaveToFile(path, true));
  EXPECT_EQ(3, back.LoadFromFile(path));
  std::filesystem::remove(path);
}

TEST(ParameterHolder, ValuesOnlyNodeFollowsVisibilityAndGroups) {
  TParameterHolder holder;
  FillSample(holder.Parameters());
  holder.Parameters()[3].SetUsed(true);  // hidden group: never listed
  // Raising P0 above OrdinaryUser keeps it out of the values listed for that level.
  holder.Parameters()[1].SetSecurityLevel(ParamSecurity::Service);
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("Values");
  EXPECT_TRUE(holder.GetParameterValuesInXmlNode(node, ParamSecurity::OrdinaryUser));
  // Only P8 and P96 remain: P110 is hidden and P0 needs a higher level.
  EXPECT_EQ(2, node.attribute("Record_Number").as_int());
  EXPECT_STREQ("8", node.first_child().attribute("ID").value());
  EXPECT_STREQ("V1.2", node.last_child().attribute("Value").value());
  // Values-only entries carry just ID, Type and Value.
  EXPECT_EQ((std::vector<std::string>{"ID", "Type", "Value"}), AttributeNames(node.first_child()));
}

TEST(ParameterHolder, ValuesOnlyLoadIsAllOrNothing) {
  TParameterHolder holder;
  FillSample(holder.Parameters());
  holder.Parameters()[3].SetUsed(true);
  pugi::xml_document document;
  // The Type codes match the FillSample items: 0 for the real P8, 3 for the free text P110 and 1
  // for the integer P0.
  document.load_string(R"(<Values Record_Number="3">
      <Item ID="8" Type="0" Value="7,25"/>
      <Item ID="110" Type="3" Value="South"/>
      <Item ID="0" Type="1" Value="100"/>
    </Values>)");
  // false: numbers that are not in the list are not created.
  EXPECT_TRUE(holder.LoadParameterValuesFromXmlNode(document.first_child(), false));
  TParameterItems& items = holder.Parameters();
  EXPECT_EQ(7.25f, items[0].Value());
  EXPECT_EQ(100, items[1].Value());
  EXPECT_EQ("South", items[3].ValueInStr());
  EXPECT_EQ(0, items.GetParamChangedNum()) << "taken values are confirmed";

  struct Case {
    const char* name;
    const char* xml;
  };
  // Failures: Record_Number 3 with only two entries, "ten" for an integer, and no Record_Number at
  // all.
  const Case failures[] = {
      {"count differs", R"(<Values Record_Number="3"><Item ID="8" Type="0" Value="9"/>
                             <Item ID="110" Type="1" Value="5"/></Values>)"},
      {"bad value", R"(<Values Record_Number="2"><Item ID="8" Type="0" Value="9"/>
                         <Item ID="0" Type="1" Value="ten"/></Values>)"},
      {"missing count", R"(<Values><Item ID="8" Type="0" Value="9"/></Values>)"},
  };
  for (const Case& c : failures) {
    pugi::xml_document bad;
    bad.load_string(c.xml);
    EXPECT_FALSE(holder.LoadParameterValuesFromXmlNode(bad.first_child(), false)) << c.name;
    EXPECT_EQ(7.25f, items[0].Value()) << c.name;
    EXPECT_EQ(100, items[1].Value()) << c.name;
    // The count-differs case gives P110 Type 1; after the rollback the type is still a free text.
    EXPECT_EQ(t_pvalue_string, items[3].ValueType()) << c.name;
    EXPECT_EQ("South", items[3].ValueInStr()) << c.name << ": a free text rolls back as well";
  }

  pugi::xml_document create;
  create.load_string(R"(<Values Record_Number="1"><Item ID="42" Type="0" Value="1.5"/></Values>)");
  // P42 is unknown, so it is refused without the create flag and added with it.
  EXPECT_FALSE(holder.LoadParameterValuesFromXmlNode(create.first_child(), false));
  EXPECT_TRUE(holder.LoadParameterValuesFromXmlNode(create.first_child(), true));
  EXPECT_EQ(1.5f, items.GetPValueATDigitSingle(42));
}

TEST(ParameterItems, ValueExchangeTextMarksTheTakenItems) {
  TParameterHolder source;
  FillSample(source.Parameters());
  std::string text;
  // An empty tag name writes nothing and returns 0.
  EXPECT_EQ(0, source.Parameters().SaveParametersToXML_STR(text, ""));
  EXPECT_EQ(2, source.Parameters().SaveParametersToXML_STR(text, "Values")) << "used, writable items only";
  // Record_Number counts all four items, although only two are written.
  EXPECT_NE(std::string::npos, text.find("<Record_Number>4</Record_Number>"));

  TParameterHolder target;
  FillSample(target.Parameters());
  // Changing the target values first shows that the load overwrites them.
  target.Parameters()[0].SetValue(5);
  target.Parameters()[1].SetValue(1);
  // A tag name not present in the text takes nothing.
  EXPECT_EQ(0, target.Parameters().LoadParametersFromXML_STR(text, "Other"));
  EXPECT_EQ(2, target.Parameters().LoadParametersFromXML_STR(text, "Values"));
  EXPECT_EQ(12.5f, target.Parameters()[0].Value());
  EXPECT_EQ(1110, target.Parameters()[1].Value());
  // The two taken items are marked for the download/upload check.
  EXPECT_EQ(2, target.Parameters().GetDownloadUploadCheckedNum());

  TParameterItems readOnly;
  readOnly.AddUsed().SetReadOnlyParameter(true);
  // With no writable item, nothing is written and the text is cleared.
  EXPECT_EQ(0, readOnly.SaveParametersToXML_STR(text, "Values"));
  EXPECT_TRUE(text.empty());
}
