/*
 * Tests TVMTHolder, a table of input/output value pairs (TVMTItem), and the way it reports
 * changes. Covered are size limits, list operations, the notifications sent to registered
 * TVMTHolderEventsLink listeners and to the table's own handlers, and update brackets. Also
 * covered are pair time stamps, unit texts derived from unit codes, the monotonic table check,
 * pairs stored one at a time from a device, and Assign. Recorder turns each link callback into one
 * log line, so tests compare exact notification sequences. Tests that depend on time replace the
 * local clock through SetLocalClockForTesting and reset it at the end.
 */
#include "data/vmt/vmt_holder.h"
#include "list_row_mirror.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Unit-code provider for SetUnitTextProvider; any other code gives an empty text.
std::string UnitText(uint8_t code) {
  switch (code) {
    case 45: return "m";
    case 43: return "cum";
    case 41: return "liter";
    default: return "";
  }
}

// Writes every notification of a table as one short line, in the order they arrive.
struct Recorder {
  // The table keeps this link's address, and the lambdas capture this, so a Recorder must stay
  // where it was constructed.
  TVMTHolderEventsLink link;
  std::vector<std::string> log;

  explicit Recorder(TVMTHolder& holder) {
    link.OnChanged = [this](TVMTHolder*) { log.push_back("changed"); };
    link.OnItemChanged = [this](TVMTHolder*, int i, TVMTItem*) { log.push_back("item " + std::to_string(i)); };
    link.OnItemAdd = [this](TVMTHolder*, int i, TVMTItem*) { log.push_back("add " + std::to_string(i)); };
    link.OnItemInsert = [this](TVMTHolder*, int i, TVMTItem*) { log.push_back("insert " + std::to_string(i)); };
    link.OnItemDel = [this](TVMTHolder*, int i) { log.push_back("del " + std::to_string(i)); };
    link.OnBeginUpdate = [this](TVMTHolder*) { log.push_back("begin"); };
    link.OnEndUpdate = [this](TVMTHolder*) { log.push_back("end"); };
    // Logs the pair's position, not its number.
    link.OnItemSelected = [this](TVMTHolder*, TVMTItem* item) { log.push_back("selected " + std::to_string(item->Index())); };
    link.OnEnabledStateChanged = [this](TVMTHolder*) { log.push_back("enabled"); };
    holder.RegisterLink(&link);
  }
  // Returns the log collected so far and empties it, so each check sees only new notifications.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

void Fill(TVMTHolder& holder, std::initializer_list<std::pair<float, float>> pairs) {
  for (const auto& [in, out] : pairs) holder.AddNewItem(in, out, "");
}

}  // namespace

TEST(VMTHolder, SizeFollowsTheLimit) {
  // Limit 32 pairs, with "m" and "m3" as the table's input and output units.
  TVMTHolder table(32, "m", "m3");
  Recorder r(table);
  table.SetTableSize(40);  // above the limit: ignored
  EXPECT_TRUE(table.TableIsEmpty());
  // An ignored size sends no notification at all.
  EXPECT_TRUE(r.Take().empty());

  table.SetTableSize(5);
  ASSERT_EQ(5, table.GetTableSize());
  for (int i = 0; i < 5; ++i) {
    // Pair numbers start at 1, while positions start at 0.
    EXPECT_EQ(i + 1, table.Items(i)->NoIndex());
    // New pairs hold no data.
    EXPECT_FALSE(table.Items(i)->ValueOkValid());
  }
  // A resize sends one change inside its own update bracket.
  EXPECT_EQ((Log{"begin", "changed", "end"}), r.Take());
  // FoundItem searches by pair number, so number 3 is at position 2.
  EXPECT_EQ(table.Items(2), table.FoundItem(3));
  EXPECT_EQ(nullptr, table.FoundItem(9));
  EXPECT_EQ(nullptr, table.Items(5));
  EXPECT_EQ(nullptr, table.Items(-1));

  table.SetTableSize(-1);  // ignored
  table.SetTableSize(2);
  EXPECT_EQ(2, table.GetTableSize());
  table.SetTableMaxSize(1);  // a smaller limit cuts the table
  EXPECT_EQ(1, table.GetTableSize());
  EXPECT_TRUE(table.TableIsFull());
  EXPECT_EQ(nullptr, table.Add());
  EXPECT_FALSE(table.AddNewItemIsSuccess(1, 2, ""));
  EXPECT_EQ(nullptr, table.Insert(0));

  table.SetTableMaxSize(0);  // nothing may be added, nothing is cut
  EXPECT_EQ(1, table.GetTableSize());
  EXPECT_TRUE(table.TableIsFull());
  // Even an explicit size 0 leaves the single pair in place.
  table.SetTableSize(0);
  EXPECT_EQ(1, table.GetTableSize());

  // -1 removes the limit, so the table never reports full.
  table.SetTableMaxSize(-1);
  for (int i = 0; i < 100; ++i) ASSERT_NE(nullptr, table.Add());
  EXPECT_FALSE(table.TableIsFull());
}

TEST(VMTHolder, ListOperationsNotifyTheirListeners) {
  TVMTHolder table(-1, "m", "m3");
  Recorder r(table);
  int ownAdds = 0;
  // The table's own handler is called alongside the links.
  table.OnItemAdd = [&](TVMTHolder*, int, TVMTItem*) { ++ownAdds; };

  table.AddNewItem(1, 10, "ok");  // appended empty, then filled in one pair bracket
  EXPECT_EQ((Log{"add 0", "item 0"}), r.Take());
  EXPECT_EQ(1, ownAdds);
  table.Add();
  table.InsertNewItem(1, 5, 50, "");
  // An insert reports only "insert" and the value change, not "add".
  EXPECT_EQ((Log{"add 1", "insert 1", "item 1"}), r.Take());
  EXPECT_EQ(2, table.Items(1)->NoIndex());  // numbered by its position when inserted
  EXPECT_EQ(2, ownAdds);                    // the insert is no add

  // Asked to move 10 places, the pair stops at the last one.
  EXPECT_TRUE(table.MoveItemDown(table.Items(0), 10));  // stops at the last position
  EXPECT_FLOAT_EQ(1, table.GetLastItem()->InputValue());
  EXPECT_FALSE(table.MoveItemDown(table.GetLastItem(), 1));
  EXPECT_TRUE(table.MoveItemUp(1, 5));  // by number: pair 1 goes back to the top
  EXPECT_EQ(1, table.GetFirstItem()->NoIndex());
  // Each successful move sends one change; the refused move sends none.
  EXPECT_EQ((Log{"changed", "changed"}), r.Take());

  // Renumbers by position, so the last of three pairs gets 3.
  table.ReNumbering();
  EXPECT_EQ(3, table.GetLastItem()->NoIndex());
  r.Take();

  table.DelItem(7);  // outside: nothing
  // After the moves, the pair created by Add() holds no data and sits at position 2, so it is the
  // only one deleted.
  table.DelEmptyItems();
  EXPECT_EQ((Log{"del 2"}), r.Take());
  EXPECT_EQ(2, table.GetTableSize());

  table.BeginUpdate();
  table.AddNewItem(9, 90, "");
  table.Items(0)->SetStatus("x");
  table.Items(0)->SetSelected(true);  // selection still reaches the links
  table.BeginUpdate();
  table.DelItem(1);
  table.EndUpdate();
  // Inside the bracket only selection passes; the add, status change and delete are held back.
  EXPECT_EQ((Log{"begin", "selected 0"}), r.Take());
  table.EndUpdate();
  // The nested BeginUpdate gave no second "begin"; the outer EndUpdate sends one change for
  // everything collected.
  EXPECT_EQ((Log{"changed", "end"}), r.Take());

  table.BeginUpdate();  // a bracket without a change
  table.EndUpdate();
  table.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ((Log{"begin", "end"}), r.Take());

  table.SelectInvert();
  EXPECT_FALSE(table.Items(0)->Selected());
  EXPECT_TRUE(table.Items(1)->Selected());
  // SelectInvert brackets its own selection notifications.
  EXPECT_EQ((Log{"begin", "selected 0", "selected 1", "changed", "end"}), r.Take());
  table.DelAllSelectedItems();
  EXPECT_EQ((Log{"del 1"}), r.Take());

  table.SetEnabled(false);
  table.SetEnabled(false);
  // Repeating the same state sends nothing.
  EXPECT_EQ((Log{"enabled"}), r.Take());

  table.DelAllItems();
  // Deleting everything sends one bracketed change instead of one delete per pair.
  EXPECT_EQ((Log{"begin", "changed", "end"}), r.Take());

  table.UnRegisterLink(&r.link);
  table.Add();
  EXPECT_TRUE(r.Take().empty());
}

TEST(VMTHolder, ListenersMayLeaveWhileBeingCalled) {
  TVMTHolder table;
  Recorder first(table), second(table);
  table.RegisterLink(&first.link);  // already attached: no second call
  first.link.OnItemAdd = [&](TVMTHolder* h, int, TVMTItem*) {
    first.log.push_back("add");
    // Unregistering from inside its own callback must not disturb the call loop; the second
    // listener still receives both adds.
    h->UnRegisterLink(&first.link);
  };
  table.Add();
  table.Add();
  EXPECT_EQ((Log{"add"}), first.log);
  EXPECT_EQ((Log{"add 0", "add 1"}), second.log);
}

TEST(VMTHolder, PairNotificationsAndTimeStamps) {
  TDateTimeParts now{2026, 3, 1, 10, 0, 0, 0};
  SetLocalClockForTesting([&] { return now; });
  TVMTHolder table(-1, "m", "m3");
  TVMTItem* pair = table.Add();
  std::vector<TVMTItemChangedList> kinds;
  pair->OnChanged = [&](TVMTItem*, TVMTItemChangedList kind) { kinds.push_back(kind); };

  pair->SetInputValue(2.5f);
  EXPECT_TRUE(pair->ValueOkValid());  // a value makes the pair hold data
  // Moving the clock by five minutes separates the status stamp from the value stamp.
  now.Minute = 5;
  pair->SetStatus("done");
  pair->SetStatus("done");  // same value: nothing
  EXPECT_EQ((std::vector<TVMTItemChangedList>{vmcInputValue, vmcStatus}), kinds);
  EXPECT_EQ(5, pair->LastChangedTime().Minute);
  EXPECT_EQ(0, pair->LastValueChangedTime().Minute);  // a status is no value change
  EXPECT_EQ(5, table.LastChanged().Minute);
  // The table keeps its last change and its last value change apart, just as the pair does.
  EXPECT_EQ(0, table.LastValuesChanged().Minute);

  kinds.clear();
  pair->BeginUpdate();
  pair->BeginUpdate();
  pair->SetOutputValue(100);
  pair->SetOutputDimStr("l");
  pair->EndUpdate();
  EXPECT_TRUE(kinds.empty());
  pair->EndUpdate();
  // Only the outermost EndUpdate notifies, with vmcAll instead of the individual kinds.
  EXPECT_EQ((std::vector<TVMTItemChangedList>{vmcAll}), kinds);
  // While pairs exist, the table reports its unit text from them; the empty-table case is at the
  // end of UnitsOfTheTableAndOfItsPairs.
  EXPECT_EQ("l", table.OutputDimStr());

  kinds.clear();
  pair->ClearValues();
  // ClearValues notifies once with vmcAll and resets the data flag, unit text and values.
  EXPECT_EQ((std::vector<TVMTItemChangedList>{vmcAll}), kinds);
  EXPECT_FALSE(pair->ValueOkValid());
  EXPECT_EQ("", pair->InputDimStr());
  EXPECT_FLOAT_EQ(0, pair->OutputValue());

  // The display name uses the two-digit position; a pair with no table shows "xx" and index -1.
  EXPECT_EQ("VMT_Item_00", pair->DisplayName());
  TVMTItem detached;
  EXPECT_EQ("VMT_Item_xx", detached.DisplayName());
  EXPECT_EQ(-1, detached.Index());
  SetLocalClockForTesting({});
}

TEST(VMTHolder, UnitsOfTheTableAndOfItsPairs) {
  TVMTHolder table(32, "m", "m3");
  // The provider's texts are applied only in unit-code mode.
  table.SetUnitTextProvider(UnitText);
  table.AddNewItem(1, 10, "");  // a new pair takes the table's units
  EXPECT_EQ("m", table.Items(0)->InputDimStr());
  EXPECT_EQ("m3", table.Items(0)->OutputDimStr());

  // Also applies to the pair already present, which shows "cm" below, and to pairs added later.
  table.SetInputAndOutputDimUnit("cm", "l");
  table.AddNewItem(2, 20, "");
  EXPECT_EQ("cm", table.Items(1)->InputDimStr());
  EXPECT_EQ("l", table.OutputDimStr());

  TVMTItem* pair = table.Items(0);
  pair->SetInputDimUnit(45);  // plain mode: the code alone leaves the text
  EXPECT_EQ("cm", pair->InputDimStr());
  table.SetAutoUnitDimByUnitCode(true);  // entering the mode: the known code gives the text
  EXPECT_EQ("m", pair->InputDimStr());
  EXPECT_EQ("l", pair->OutputDimStr());  // code 0: text kept
  pair->SetInputDimStr("ft");            // ignored in unit-code mode
  EXPECT_EQ("m", pair->InputDimStr());
  pair->SetOutputDimCode(43);
  EXPECT_EQ("cum", pair->OutputDimStr());

  TVMTItem* added = table.Add();  // new pairs follow the table's mode
  EXPECT_TRUE(added->AutoUnitByUnitCodeOn());
  added->SetInputDimCode(45);
  EXPECT_EQ("m", added->InputDimStr());

  TVMTHolder empty(32, "m", "m3");
  EXPECT_EQ("m", empty.InputDimStr());  // the table's own units while it is empty
}

TEST(VMTHolder, TableCheck) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> pairs;
    bool ok;
    TTableCheckError error;
    int wrong;  // selected pair afterwards, -1 for none
    int sizeAfter;
  } cases[] = {
      {"increasing", {{0, 0}, {1, 10}, {2, 25}}, true, tce_NoError, -1, 3},
      {"input repeats", {{0, 0}, {2, 10}, {2, 20}}, false, tce_TableInputFieldsNotMonotonIncrescen, 2, 3},
      {"output flat", {{0, 0}, {1, 0}}, false, tce_TableOutputFieldsNotMonotonIncrescen, 1, 2},
      {"input falls", {{1, 1}, {3, 5}, {2, 9}, {4, 1}}, false, tce_TableInputFieldsNotMonotonIncrescen, 2, 4},
      {"no pair with both values", {{-1, 0}, {0, 1}}, false, tce_TableItemsIsAllZero, 0, 2},
      {"only empty pairs", {}, false, tce_TableIsEmpty, -1, 0},
      {"one pair, zero input", {{0, 5}}, false, tce_TableItemsIsAllZero, 0, 1},
      {"one pair", {{2, 5}}, false, tce_TableIsWrongErrorNotDefined, 0, 1},
  };
  for (const auto& c : cases) {
    TVMTHolder table;
    for (const auto& [in, out] : c.pairs) table.AddNewItem(in, out, "");
    // Two empty pairs are appended, and the last is selected, so a stale selection would show up
    // after the check.
    table.SetTableSize(table.GetTableSize() + 2);  // empty pairs are removed first
    table.Items(table.GetTableSize() - 1)->SetSelected(true);
    TTableCheckError error = tce_NoError;
    EXPECT_EQ(c.ok, table.TableCheckIsOk(error, true)) << c.name;
    EXPECT_EQ(c.error, error) << c.name;
    EXPECT_EQ(c.sizeAfter, table.GetTableSize()) << c.name;
    // Afterwards only the offending pair is selected, or none on success.
    for (int i = 0; i < table.GetTableSize(); ++i) EXPECT_EQ(i == c.wrong, table.Items(i)->Selected()) << c.name << i;
  }
}

TEST(VMTHolder, TableCheckOptionsAndOverride) {
  TVMTHolder table;
  Fill(table, {{0, 0}, {1, 10}});
  // Automatic removal is turned off only after the empty pair exists.
  table.Add();  // an empty pair, kept when automatic removal is off: its (0, 0) breaks the order
  table.SetAutoRemoveEmptyItemsBeforeCheck(false);
  TTableCheckError error = tce_NoError;
  // false: the offending pair is not selected.
  EXPECT_FALSE(table.TableCheckIsOk(error, false));
  EXPECT_EQ(tce_TableInputFieldsNotMonotonIncrescen, error);
  EXPECT_FALSE(table.Items(2)->Selected());  // no selection asked

  // The handler overrides the computed result, error and offending pair.
  table.OnTableCheckIsOk = [](TVMTHolder*, bool& result, TTableCheckError& e, TVMTItem*& wrong) {
    result = true;
    e = tce_NoError;
    wrong = nullptr;
  };
  EXPECT_TRUE(table.TableCheckIsOk(true));
}

TEST(VMTHolder, StoreDevicePairAndAssign) {
  TVMTHolder table(32, "m", "m3");
  EXPECT_FALSE(table.Valid());
  // Reported count 3, pair number 2 (position 1), then status, input unit text and code, input
  // value, output unit text and code, and output value; the table grows to the reported count.
  EXPECT_TRUE(table.StoreDevicePair(3, 2, "OK", "m", 45, 1.5f, "cum", 43, 120));
  // The table turns valid once a device pair is stored.
  EXPECT_TRUE(table.Valid());
  ASSERT_EQ(3, table.GetTableSize());
  const TVMTItem* pair = table.Items(1);
  EXPECT_TRUE(pair->ValueOkValid());
  EXPECT_FLOAT_EQ(1.5f, pair->InputValue());
  EXPECT_EQ(43, pair->OutputDimCode());
  EXPECT_EQ("OK", pair->Status());
  EXPECT_FALSE(table.Items(0)->ValueOkValid());
  // An instrument reporting more pairs than the table takes: the size stays, the pair is refused.
  EXPECT_FALSE(table.StoreDevicePair(40, 35, "OK", "m", 45, 1, "cum", 43, 1));
  EXPECT_EQ(3, table.GetTableSize());

  TVMTHolder copy;
  // Copies the limit, validity, values, numbers and stamps, and reparents the copied pairs to the
  // copy.
  copy.Assign(table);
  EXPECT_EQ(32, copy.TableMaxSize());
  EXPECT_TRUE(copy.Valid());
  ASSERT_EQ(3, copy.GetTableSize());
  EXPECT_FLOAT_EQ(120, copy.Items(1)->OutputValue());
  EXPECT_EQ(2, copy.Items(1)->NoIndex());
  EXPECT_EQ(table.Items(1)->LastChangedTime(), copy.Items(1)->LastChangedTime());
  EXPECT_EQ(copy.Items(1)->VMTHolder(), &copy);

  // Only pair 1 holds data, so it has the largest input.
  EXPECT_EQ(table.Items(1), table.GetItemWhereMaxInputValue());
  // An empty table gives nullptr.
  EXPECT_EQ(nullptr, TVMTHolder().GetItemWhereMaxOutputValue());
}

namespace {

TEST(VMTHolder, AViewFollowsEveryRowChangeEvenInsideABracket) {
  TVMTHolder table(-1, "m", "m3");
  // A row's identity is its pair's address, so the mirror notices moves and not just counts.
  const auto identity = [&](int row) { return std::to_string(reinterpret_cast<std::uintptr_t>(table.Items(row))); };
  // The view is fed by table.Rows, while ModelRows reads the table through the count and identity
  // callbacks.
  ListRowMirror view(table.Rows, [&] { return table.GetTableSize(); }, identity);
  Fill(table, {{1, 10}, {2, 20}, {3, 30}});
  table.InsertNewItem(1, 5, 50, "");
  table.MoveItemDown(table.Items(0), 10);
  table.MoveItemUp(table.GetLastItem(), 2);
  table.BeginUpdate();
  table.SetTableSize(6);
  table.DelItem(2);
  table.EndUpdate();
  table.Items(0)->SetSelected(true);
  table.Items(3)->SetSelected(true);
  table.DelAllSelectedItems();
  EXPECT_EQ(view.ModelRows(), view.Rows());
  // 3 filled + 1 inserted = 4, resized to 6, one deleted = 5, two selected deleted = 3.
  EXPECT_EQ(3, view.Count());
  table.DelAllItems();
  EXPECT_EQ(0, view.Count());
}

}  // namespace
