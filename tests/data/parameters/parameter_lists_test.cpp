/*
 * Checks the parameter lists built in as named resources. Each list must load into a
 * TParameterHolder with the expected item counts, carry the expected XML header, and hold rows
 * whose defaults pass their own limits. Further tests pin single rows and the parameter numbers
 * each device list must provide as used items. They also check name lookup that ignores case, the
 * per-parameter text key format, and TranslateParameterTexts, which replaces only the texts its
 * callback supplies. Each test builds its own holders, so the tests share no state.
 */
#include "data/parameters/parameter_holder.h"
#include "data/parameters/parameter_list_resources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>

namespace {

// Expected figures for one resource. items is the return of LoadFromParameterList, used is the
// count of used items, recordNumber is the header's Record_Number, and typeId and typeName are the
// TypeInfo attributes. The row {.., 45, 38, 49, 12, ..} shows that the header count (49) need not
// equal the loaded count (45), and that not every loaded item is used (38).
struct ListCase {
  std::string_view name;
  int items, used, recordNumber, typeId;
  const char* typeName;
};

// The generic row has type 0 and an empty type name; type 0 is what the loop below uses to skip
// the name, description and group checks.
const ListCase kLists[] = {
    {kGenericParameterListResName, 100, 100, 100, 0, ""},
    {kUE500ParameterListResName, 59, 59, 59, 3, "UE500"},
    {kUP500ParameterListResName, 61, 61, 61, 4, "UP500"},
    {kK210ParameterListResName, 45, 38, 49, 12, "K210"},
    {kHL600ParameterListResName, 15, 14, 15, 30, "HL600"},
};

// Looks an item up by parameter number rather than by position and throws instead of returning
// null, so a missing row fails the test with its number in the message.
const TParameterItem& Item(const TParameterHolder& holder, int number) {
  const TParameterItem* item = holder.Parameters().GetItemByPID(number);
  if (!item) throw std::runtime_error("no P" + std::to_string(number));
  return *item;
}

}  // namespace

TEST(ParameterLists, EachListLoadsWithItsCountsAndAdmitsItsDefaults) {
  for (const ListCase& list : kLists) {
    SCOPED_TRACE(std::string(list.name));
    TParameterHolder holder;
    // ASSERT returns from the whole test, so a list that fails to load hides the lists after it in
    // kLists.
    ASSERT_EQ(list.items, holder.LoadFromParameterList(list.name));
    const TParameterItems& items = holder.Parameters();
    EXPECT_EQ(list.used, items.GetUsedParamNum());

    std::string_view data;
    // The raw resource is parsed again with pugixml to read header fields that the holder itself
    // does not expose.
    ASSERT_TRUE(FindParameterListResource(list.name, data));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(data.data(), data.size()));
    const pugi::xml_node root = document.child(kParameterHolderRootName);
    EXPECT_STREQ("2.0.0.0", root.child_value("Version"));
    EXPECT_STREQ("2013.01.10", root.child("Creation").attribute("Date").value());
    EXPECT_STREQ("13:00:00", root.child("Creation").attribute("Time").value());
    EXPECT_EQ(list.recordNumber, root.child("Record_Number").text().as_int());
    EXPECT_EQ(151, root.child("DeviceDatas").child("FactoryInfo").attribute("FactoryID").as_int());
    EXPECT_STREQ("MARLAXO", root.child("DeviceDatas").child("FactoryInfo").attribute("FactoryName").value());
    EXPECT_EQ(list.typeId, root.child("DeviceDatas").child("TypeInfo").attribute("TypeID").as_int());
    EXPECT_STREQ(list.typeName, root.child("DeviceDatas").child("TypeInfo").attribute("TypeName").value());

    // Starting at -1 lets parameter number 0 pass the first ascending check.
    int previous = -1;
    for (int i = 0; i < items.Count(); ++i) {
      const TParameterItem& item = items[i];
      SCOPED_TRACE(item.NumStr());
      EXPECT_GT(item.ParameterNumberID(), previous) << "numbers ascend without repeats";
      previous = item.ParameterNumberID();
      // The default must lie inside the item's own limits; the next check then confirms that
      // loading kept the listed value instead of refusing it.
      EXPECT_TRUE(item.ThisValueIsPossibleAssignIn(item.DefaultValue()));
      EXPECT_EQ(item.DefaultValue(), item.Value()) << "the listed value passed the limits";
      EXPECT_FALSE(item.ValueChanged());
      // Rows of the generic list are unnamed (see the next test), so only typed device lists must
      // name, describe and group every row.
      if (list.typeId != 0) {
        EXPECT_FALSE(item.Name().empty());
        EXPECT_FALSE(item.Description().empty());
        EXPECT_NE(pt_NotDefined, item.ParamGroup());
      }
    }
  }
}

TEST(ParameterLists, GenericListGroupsAndLevels) {
  TParameterHolder holder;
  holder.LoadFromParameterList(kGenericParameterListResName);
  // Counts items per (group, security level) pair; the expected map shows exactly three
  // combinations, 67 + 23 + 10 = 100, which is every generic item.
  std::map<std::pair<int, int>, int> byGroupAndLevel;
  for (int i = 0; i < holder.Parameters().Count(); ++i) {
    const TParameterItem& item = holder.Parameters()[i];
    ++byGroupAndLevel[{item.ParamGroup(), item.SecurityLevel()}];
    // Number equals position, so the generic list covers 0..99 without gaps.
    EXPECT_EQ(i, item.ParameterNumberID());
    EXPECT_EQ("", item.Name());
    EXPECT_EQ(t_pvalue_single, item.ValueType());
    EXPECT_EQ(3, item.ValueDecimalNum());
  }
  EXPECT_EQ((std::map<std::pair<int, int>, int>{{{pt_Normal, 0}, 67}, {{pt_Info, 143}, 23}, {{pt_Calibrate, 79}, 10}}),
            byGroupAndLevel);
  EXPECT_EQ(pt_Info, Item(holder, 97).ParamGroup());
  EXPECT_EQ(pt_Calibrate, Item(holder, 55).ParamGroup());
  EXPECT_TRUE(Item(holder, 70).ReadOnlyParameter());
}

TEST(ParameterLists, TellingRows) {
  TParameterHolder k210;
  k210.LoadFromParameterList(kK210ParameterListResName);
  const TParameterItem& p00 = Item(k210, 0);
  EXPECT_EQ("Engineering system, dimensions", p00.Name());
  EXPECT_EQ(t_pvalue_integer, p00.ValueType());
  EXPECT_EQ(0, p00.MinValue());
  EXPECT_EQ(1110, p00.MaxValue());
  EXPECT_FALSE(p00.ValueUnitDimVisible());
  const TParameterItem& p04 = Item(k210, 4);
  EXPECT_EQ("Max. measuring distance", p04.Name());
  EXPECT_EQ(18000, p04.DefaultValue());
  EXPECT_EQ(23000, p04.MaxValue());
  EXPECT_EQ("mm", p04.ValueUnitDim());
  const TParameterItem& p08 = Item(k210, 8);
  EXPECT_EQ("Fix current output", p08.Name());
  // The comparison is exact, so the listed text must parse to the same float as the literal 3.8f.
  EXPECT_EQ(3.8f, p08.MinValue()) << "written with a decimal comma, read all the same";
  EXPECT_TRUE(p08.MinValueCheck());
  EXPECT_EQ(22, p08.MaxValue());
  EXPECT_EQ(1, p08.ValueDecimalNum());
  EXPECT_EQ("mA", p08.ValueUnitDim());
  const TParameterItem& p99 = Item(k210, 99);
  EXPECT_EQ("Security password", p99.Name());
  EXPECT_EQ(pt_Info, p99.ParamGroup());
  EXPECT_EQ(204, p99.SecurityLevel());
  EXPECT_EQ(9999, p99.MaxValue());
  EXPECT_EQ(t_pvalue_integer, p99.ValueType());

  TParameterHolder up500;
  up500.LoadFromParameterList(kUP500ParameterListResName);
  const TParameterItem& p01 = Item(up500, 1);
  EXPECT_EQ("Measurement Value", p01.Name());
  EXPECT_EQ(t_pvalue_integer, p01.ValueType());
  EXPECT_EQ(10, p01.DefaultValue());
  EXPECT_TRUE(p01.MinValueCheck());
  EXPECT_EQ(10, p01.MinValue());

  TParameterHolder hl600;
  hl600.LoadFromParameterList(kHL600ParameterListResName);
  // In this list P2 and P3 share the hidden group, level 8 and unit code 8 with its text.
  for (int number : {2, 3}) {
    const TParameterItem& hidden = Item(hl600, number);
    EXPECT_EQ(pt_Hidden, hidden.ParamGroup());
    EXPECT_EQ(8, hidden.SecurityLevel());
    EXPECT_EQ("mBar", hidden.ValueUnitDim());
    EXPECT_EQ(8, hidden.ValueUnitDimCode());
  }
  // P97 is present and P98 is not, so the existence check is by number and not by count.
  EXPECT_TRUE(hl600.Parameters().GetItemIsExist(97));
  EXPECT_FALSE(hl600.Parameters().GetItemIsExist(98));
}

TEST(ParameterLists, ParametersTheModelsAndWindowsWorkOnExist) {
  // Per list, the parameter numbers that must exist and be marked used.
  const std::pair<std::string_view, std::vector<int>> needs[] = {
      {kUE500ParameterListResName, {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 20, 29, 31, 34, 40, 47, 70, 71, 72, 73, 74, 75, 98}},
      {kUP500ParameterListResName, {0, 1, 2, 4, 5, 6, 8, 10, 11, 12, 13, 20, 29, 31, 34, 40, 47, 70, 71, 72, 73, 74, 75, 98}},
      {kK210ParameterListResName, {0, 1, 2, 4, 5, 6, 8, 10, 11, 12, 20, 29, 35, 37, 40, 47, 49, 70, 71, 72, 73, 74, 75, 97, 98}},
      {kHL600ParameterListResName, {0, 1, 2, 3, 10, 11, 12, 20, 21, 22, 23, 97}},
  };
  for (const auto& [name, numbers] : needs) {
    TParameterHolder holder;
    holder.LoadFromParameterList(name);
    for (int number : numbers) {
      const TParameterItem* item = holder.Parameters().GetItemByPID(number);
      // The null test comes first so that a missing number fails the expectation instead of
      // dereferencing null.
      EXPECT_TRUE(item && item->Used()) << name << " P" << number;
    }
  }
}

TEST(ParameterLists, LookUpByNameIgnoresCase) {
  std::string_view data;
  // The name is given in a case different from the resource constant and is still found.
  EXPECT_TRUE(FindParameterListResource("DEVQORK210_PARAMETERLIST", data));
  EXPECT_FALSE(data.empty());
  EXPECT_FALSE(FindParameterListResource("DevQorXX_ParameterList", data));
  TParameterHolder holder;
  // An unknown list name makes LoadFromParameterList return -1, not 0.
  EXPECT_EQ(-1, holder.LoadFromParameterList("DevQorXX_ParameterList"));
  // Keys are "<list name>.P<number>_<field>" with the number padded to two digits: 4 gives "P04",
  // while 100 prints in full as "P100".
  EXPECT_EQ("DevQorK210_ParameterList.P04_Name", ParameterTextKey(kK210ParameterListResName, 4, "Name"));
  EXPECT_EQ("DevQorUE500_ParameterList.P100_Description",
            ParameterTextKey(kUE500ParameterListResName, 100, "Description"));
}

TEST(ParameterLists, TranslationReplacesOnlyTranslatedTexts) {
  TParameterHolder holder;
  holder.LoadFromParameterList(kHL600ParameterListResName);
  // An extra item with no number set; no key can match it, and it must stay untouched.
  holder.Parameters().AddUsed().SetName("no number");
  const std::map<std::string, std::string> texts = {{"DevQorHL600_ParameterList.P04_Name", "Messmodus"},
                                                    {"DevQorHL600_ParameterList.P97_Description", "Firmware"},
                                                    {"DevQorHL600_ParameterList.Pxx_Name", "never"}};
  int changes = 0;
  // Counts OnItemChanged calls to check that translation notifies through the item list.
  holder.Parameters().OnItemChanged = [&](TParameterItems&, int, TParameterItem&) { ++changes; };
  const int changed = TranslateParameterTexts(holder.Parameters(), kHL600ParameterListResName,
                                              [&](const std::string& key, std::string& text) {
                                                const auto found = texts.find(key);
                                                if (found == texts.end()) return false;
                                                text = found->second;
                                                return true;
                                              });
  // Two supplied keys match, for P4 and P97, in two different items, so two items change.
  EXPECT_EQ(2, changed);
  EXPECT_EQ(2, changes) << "one notification per changed item";
  EXPECT_EQ("Messmodus", Item(holder, 4).Name());
  // P97 keeps its original name because the callback returns false for its name key; only its
  // description key was supplied.
  EXPECT_EQ("Software version", Item(holder, 97).Name());
  EXPECT_EQ("Firmware", Item(holder, 97).Description());
  // P5 has no entry at all, so both of its texts stay as listed.
  EXPECT_EQ("Density of the medium", Item(holder, 5).Name());
}
