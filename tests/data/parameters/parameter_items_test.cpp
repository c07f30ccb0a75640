/*
 * Tests TParameterItems, an ordered collection of TParameterItem that reports adds, inserts,
 * deletes and item changes to registered TParameterHolderEventLinks and to its own callbacks.
 * Items are looked up by parameter number, and bulk operations check, confirm, clear or roll back
 * many items at once, several of them skipping items not marked used. The Collection fixture
 * builds five items in four groups, one of them read-only and one unused, and the selection and
 * counting tests rely on that mix.
 */
#include "data/parameters/parameter_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A collection of four used items P01 (normal), P02 (information, read-only), P03 (calibration)
// and P05 (hidden), plus an unused P04 (normal).
struct Collection : ::testing::Test {
  TParameterItems items;
  void SetUp() override {
    Add(1, pt_Normal, false, true);
    Add(2, pt_Info, true, true);
    Add(3, pt_Calibrate, false, true);
    Add(4, pt_Normal, false, false);
    Add(5, pt_Hidden, false, true);
  }
  // Add leaves an item unused, so the used flag is set explicitly.
  void Add(int number, TParamItemBesorolasType group, bool readOnly, bool used) {
    TParameterItem& item = items.Add();
    item.SetParameterNumberID(number);
    item.SetParamGroup(group);
    item.SetReadOnlyParameter(readOnly);
    item.SetUsed(used);
  }
  // Returns the numbers of the items that are checked, in collection order.
  std::vector<int> CheckedNumbers() const {
    std::vector<int> out;
    for (int i = 0; i < items.Count(); ++i)
      if (items[i].Checked()) out.push_back(items[i].ParameterNumberID());
    return out;
  }
  // Returns the numbers of the items marked for download/upload, in collection order.
  std::vector<int> TransferNumbers() const {
    std::vector<int> out;
    for (int i = 0; i < items.Count(); ++i)
      if (items[i].CheckedForDownloadUpload()) out.push_back(items[i].ParameterNumberID());
    return out;
  }
};

}  // namespace

TEST(ParameterItems, AddInsertDeleteAndTheirNotifications) {
  TParameterItems items;
  std::vector<std::string> calls;
  TParameterHolderEventLinks link;
  link.OnAddItem = [&](TParameterItems&, int i, TParameterItem&) { calls.push_back("add " + std::to_string(i)); };
  link.OnInsertItem = [&](TParameterItems&, int i, TParameterItem&) { calls.push_back("insert " + std::to_string(i)); };
  link.OnDelItem = [&](TParameterItems&, int i) { calls.push_back("del " + std::to_string(i)); };
  link.OnChanged = [&](TParameterItems&) { calls.push_back("changed"); };
  link.OnItemChanged = [&](TParameterItems&, int i, TParameterItem&) { calls.push_back("item " + std::to_string(i)); };
  items.OnItemAdd = [&](TParameterItems&, int, TParameterItem&) { calls.push_back("own add"); };
  items.RegisterLink(&link);

  // Inside a collection update each add is still reported at once, first to the link and then to
  // OnItemAdd, and a single changed follows at EndUpdate.
  items.BeginUpdate();
  TParameterItem& first = items.Add();
  TParameterItem& used = items.AddUsed();
  items.EndUpdate();
  EXPECT_EQ((std::vector<std::string>{"add 0", "own add", "add 1", "own add", "changed"}), calls)
      << "adds are reported inside an update, item changes are not";
  EXPECT_FALSE(first.Used());
  EXPECT_TRUE(used.Used());
  // IndexID_SetByUser follows the order of creation: the second item added gets 1, and the
  // inserted third item gets 2 even though it lands at position 0.
  EXPECT_EQ(1, used.IndexID_SetByUser());

  calls.clear();
  // Insert is reported first as an add at index 2, the end, and then as an insert at 0. The item
  // that was at position 1 moves to position 2.
  TParameterItem& inserted = items.Insert(0);
  EXPECT_EQ((std::vector<std::string>{"add 2", "own add", "insert 0"}), calls);
  EXPECT_EQ(0, inserted.Index());
  EXPECT_EQ(2, inserted.IndexID_SetByUser());
  EXPECT_EQ(2, used.Index());

  calls.clear();
  // An item change reaches the collection link with the item's current position.
  used.SetName("Level");
  EXPECT_EQ((std::vector<std::string>{"item 2"}), calls);
  calls.clear();
  used.BeginUpdate();
  used.SetName("Distance");
  used.EndUpdate();
  EXPECT_EQ((std::vector<std::string>{"item 2"}), calls) << "an item bracket reports once, at its end";

  calls.clear();
  // Delete returns false for a position that does not exist, and it reports nothing in that case.
  EXPECT_TRUE(items.Delete(1));
  EXPECT_FALSE(items.Delete(7));
  EXPECT_EQ((std::vector<std::string>{"del 1"}), calls);
  EXPECT_EQ(2, items.Count());
  items.UnRegisterLink(&link);
  calls.clear();
  // After the link is unregistered, Clear reaches no listener.
  items.Clear();
  EXPECT_EQ((std::vector<std::string>{}), calls);
  EXPECT_EQ(0, items.Count());
}

TEST_F(Collection, LookUpsByNumber) {
  // A second P03 is appended at position 5, and lookup by number returns the first match, at
  // position 2.
  items.Add().SetParameterNumberID(3);  // a second P03: the first one wins
  EXPECT_EQ(2, items.GetItemIndexByPID(3));
  EXPECT_EQ(-1, items.GetItemIndexByPID(9));
  EXPECT_EQ(nullptr, items.GetItemByPID(-1));
  EXPECT_FALSE(items.GetItemIsExist(-1));

  // SetPValue returns the item's position, or -1 if no item has that number.
  EXPECT_EQ(0, items.SetPValue(1, 1234));
  EXPECT_EQ(-1, items.SetPValue(9, 1));
  float value = 0;
  EXPECT_TRUE(items.GetPValue(1, value));
  EXPECT_EQ(1234, value);
  // Code 11 writes 07 into the units and tens of 1234, giving 1207, and code 1100 then reads back
  // 12.
  EXPECT_TRUE(items.SetPValueATDigit(1, 11, 7));
  EXPECT_EQ(1207, items.GetPValueATDigitSingle(1));
  EXPECT_EQ(12, items.GetPValueATDigitInteger(1, 1100));
  int digits = 0;
  EXPECT_FALSE(items.GetPValueATDigit(9, 1, digits));
  EXPECT_EQ(-1, digits);
  // For a missing number the integer digit read gives -1, while the real read gives 0.
  EXPECT_EQ(-1, items.GetPValueATDigitInteger(9, 1));
  EXPECT_EQ(0, items.GetPValueATDigitSingle(9));
  EXPECT_EQ("1 207,000", items.GetPValueATString(1));
  EXPECT_EQ("", items.GetPValueATString(9));

  // SetPStatus returns the position of P02, which is 1.
  EXPECT_EQ(1, items.SetPStatus(2, "Err16"));
  EXPECT_EQ("Err16", items[1].Status());
  EXPECT_TRUE(items.SetPCheckedState(3, true));
  EXPECT_TRUE(items.GetPCheckedState(3));
  EXPECT_FALSE(items.SetPCheckedState(9, true));
  EXPECT_TRUE(items.SetPDwlUplCheckedState(5, true));
  EXPECT_TRUE(items.GetPDwlUplCheckedState(5));
  // Confirms P03 and clears its check in one step.
  EXPECT_TRUE(items.SetPChangedOKAndClearCheckedState(3));
  EXPECT_FALSE(items.GetPCheckedState(3));
  EXPECT_TRUE(items.SetPChangedOK(1));
  EXPECT_EQ(1207, items[0].LastValue());
}

TEST_F(Collection, CountsSkipUnusedItems) {
  TParameterItems empty;
  // An empty collection reports -1 for the checked, changed and transfer counts, but 0 for the
  // used and not-read-only counts.
  EXPECT_EQ(-1, empty.GetParamCheckedNum());
  EXPECT_EQ(-1, empty.GetParamChangedNum());
  EXPECT_EQ(-1, empty.GetDownloadUploadCheckedNum());
  EXPECT_EQ(0, empty.GetUsedParamNum());
  EXPECT_EQ(0, empty.GetNotReadOnlyItemNum());

  EXPECT_EQ(4, items.GetUsedParamNum());
  // Of the four used items only P02 is read-only, which leaves 3.
  EXPECT_EQ(3, items.GetNotReadOnlyItemNum());
  EXPECT_EQ(0, items.GetParamCheckedNum());
  for (int i = 0; i < items.Count(); ++i) {
    items[i].SetChecked(true);
    items[i].SetCheckedForDownloadUpload(true);
    items[i].SetValue(1);
  }
  // Every item is checked, marked and changed, yet the counts stay at 4 because P04 is unused.
  EXPECT_EQ(4, items.GetParamCheckedNum());
  EXPECT_EQ(4, items.GetParamChangedNum());
  EXPECT_EQ(4, items.GetDownloadUploadCheckedNum());
}

TEST_F(Collection, SelectionsByGroupAndAccess) {
  // Each selection first clears the previous one, so the checked set is exactly the new result.
  // P04 never appears because it is unused.
  items.CheckedAllByGroups(ParamGroupSet({pt_Normal, pt_Info}));
  EXPECT_EQ((std::vector<int>{1, 2}), CheckedNumbers());
  items.CheckedAllNotReadOnlyByGroups(ParamGroupSet({pt_Normal, pt_Info}));
  EXPECT_EQ((std::vector<int>{1}), CheckedNumbers());
  items.CheckedAllNOTReadOnly();
  EXPECT_EQ((std::vector<int>{1, 3, 5}), CheckedNumbers());
  items.CheckedAll();
  EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), CheckedNumbers()) << "the unused P04 stays out";
  items.UnCheckedAll();
  EXPECT_EQ((std::vector<int>{}), CheckedNumbers());

  int notified = 0;
  items.OnItemChanged = [&](TParameterItems&, int, TParameterItem&) { ++notified; };
  // The transfer marks follow the same rule, and the read-only P02 drops out in the next call.
  items.CheckAllDwlUplByGroups(ParamGroupSet({pt_Calibrate, pt_Hidden, pt_Info}));
  EXPECT_EQ((std::vector<int>{2, 3, 5}), TransferNumbers());
  items.CheckAllDwnlUplNotReadOnlyByGroups(ParamGroupSet({pt_Calibrate, pt_Hidden, pt_Info}));
  EXPECT_EQ((std::vector<int>{3, 5}), TransferNumbers());
  EXPECT_EQ(0, notified) << "transfer marks are set silently";
}

TEST_F(Collection, BulkConfirmationAndStatusClearing) {
  for (int i = 0; i < items.Count(); ++i) {
    items[i].SetValue(static_cast<float>(i + 10));
    items[i].SetChecked(true);
    items[i].SetStatus("Err");
    items[i].SetStatusIndex(4);
  }
  items[0].SetCheckedForDownloadUpload(true);
  // Only items with the transfer mark are confirmed and unchecked, so item 1 keeps both its check
  // and its change.
  items.AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked();
  EXPECT_FALSE(items[0].Checked());
  EXPECT_FALSE(items[0].ValueChanged());
  EXPECT_TRUE(items[1].Checked());
  EXPECT_TRUE(items[1].ValueChanged());

  items[2].SetChecked(false);
  // Status text and index are cleared only for items that are both checked and used.
  items.ClearAllStatusStrAndIndexWhenChecked();
  EXPECT_EQ("", items[1].Status());
  EXPECT_EQ(-1, items[1].StatusIndex());
  EXPECT_EQ("Err", items[2].Status()) << "not checked";
  EXPECT_EQ("Err", items[3].Status()) << "not used";
  // ClearAllStatusIndex ignores the check but still skips the unused P04.
  items.ClearAllStatusIndex();
  EXPECT_EQ(-1, items[2].StatusIndex());
  EXPECT_EQ(4, items[3].StatusIndex());

  // Item 0 returns to its confirmed 10, while item 1 was never confirmed and returns to 0.
  items.ResetValueToLastOkValue();
  EXPECT_EQ(10, items[0].Value());
  EXPECT_EQ(0, items[1].Value());
  items.ClearAll_DownloadUploadCheckedState();
  EXPECT_EQ(0, items.GetDownloadUploadCheckedNum());
}

TEST_F(Collection, AssignCopiesTheItems) {
  items[0].SetValue(42);
  items[0].SetName("Level");
  TParameterItems copy;
  copy.AddUsed();
  // Assign replaces the existing item rather than appending to it, and copies each item's name,
  // value and flags.
  copy.Assign(items);
  ASSERT_EQ(5, copy.Count());
  EXPECT_EQ("Level", copy[0].Name());
  EXPECT_EQ(42, copy[0].Value());
  EXPECT_TRUE(copy[1].ReadOnlyParameter());
  EXPECT_FALSE(copy[3].Used());
  // The copies are separate items: changing one leaves the source at 42.
  copy[0].SetValue(1);
  EXPECT_EQ(42, items[0].Value());
}

TEST(ParameterGroups, NamesAndSets) {
  const char* names[] = {"", "Normal", "Information", "Calibration", "Service", "Test", "Simulation",
                         "User_Calibration", "Hidden"};
  // Group values run from 0 to pt_Hidden, and names map both ways. Value 0 has the empty name.
  for (int g = 0; g <= pt_Hidden; ++g) {
    EXPECT_EQ(names[g], ParamGroupName(g));
    TParamItemBesorolasType back = pt_Hidden;
    EXPECT_TRUE(ParamGroupFromName(names[g], back));
    EXPECT_EQ(g, back);
  }
  TParamItemBesorolasType group = pt_Normal;
  EXPECT_FALSE(ParamGroupFromName("service", group)) << "names compare case-sensitively";
  // An unknown value has the empty name.
  EXPECT_EQ("", ParamGroupName(9));
  // A set has one bit per group value. Normal is 1 and Information is 2, so the set is 0x2 + 0x4 =
  // 0x0006.
  EXPECT_EQ(0x0006, ParamGroupSet({pt_Normal, pt_Info}));
}
