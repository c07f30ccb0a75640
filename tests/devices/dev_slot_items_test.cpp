/*
 * Checks the slot list and its holder through a Recorder that logs each listener callback as a
 * short label, so every test compares the exact order of notices a change produces. The tests
 * cover resizing, item and list brackets, per-kind time stamps, copying a holder with its status,
 * the notice sent before destruction, and the instrument object filling the list from commands 9
 * and 33. The last test has a row mirror follow inserts and removals through the list's Rows
 * signal.
 */
#include "devices/dev_slot_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/dev_instrument.h"
#include "hart/instrument_fixture.h"
#include "list_row_mirror.h"

namespace {

using hart_test::Bytes;
using hart_test::Cat;
using hart_test::F;

// Records what a listener hears, in order.
struct Recorder {
  // Labels arrive in call order. Item callbacks append the item index, so "add1" means the item at
  // index 1 was added.
  std::vector<std::string> calls;
  // The lambdas capture this, so a copied or moved Recorder would still write into the original's
  // calls.
  TDevSlotItemsEventLinks link;
  Recorder() {
    link.OnBeginUpdate = [this](TDevSlotItems&) { calls.push_back("begin"); };
    link.OnEndUpdate = [this](TDevSlotItems&) { calls.push_back("end"); };
    link.OnChanged = [this](TDevSlotItems&) { calls.push_back("changed"); };
    link.OnItemAdded = [this](TDevSlotItems&, int i, TDevSlotItem&) { calls.push_back("add" + std::to_string(i)); };
    link.OnItemRemoved = [this](TDevSlotItems&, int i, TDevSlotItem&) { calls.push_back("del" + std::to_string(i)); };
    // The enabled-changed callback is logged as "valid", so the expected sequences read as
    // validity changes.
    link.OnEnabledChanged = [this](TDevSlotItems&, int i, TDevSlotItem&) { calls.push_back("valid" + std::to_string(i)); };
    link.OnItemValueChanged = [this](TDevSlotItems&, int i, TDevSlotItem&) { calls.push_back("value" + std::to_string(i)); };
  }
  // Take hands back the log and leaves it empty, so each check sees only the calls made since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// Growing from 0 to 2 reports the additions in ascending index order inside one begin/end bracket,
// then a single "changed". Repeating the same size reports nothing.
TEST(DevSlotItems, ResizingIsOneBracketAndSignalsOnlyARealChange) {
  Recorder r;  // outlives the list it listens to
  TDevSlotItems items;
  items.RegisterLink(&r.link);
  items.SetItemsSize(2);
  EXPECT_EQ((Calls{"begin", "add0", "add1", "end", "changed"}), r.Take());
  items.SetItemsSize(2);
  EXPECT_EQ(Calls{}, r.Take());
  // A negative size behaves like zero: both items go, the highest index first.
  items.SetItemsSize(-3);
  EXPECT_EQ(0, items.Count());
  EXPECT_EQ((Calls{"begin", "del1", "del0", "end", "changed"}), r.Take());
  // On an empty list both ends are null and deleting index 0 reports failure rather than touching
  // anything.
  EXPECT_EQ(nullptr, items.FirstItem());
  EXPECT_EQ(nullptr, items.LastItem());
  EXPECT_FALSE(items.Delete(0));
}

TEST(DevSlotItems, ItemChangesAreReportedOnceAtTheOutermostBracketByKind) {
  Recorder r;
  TDevSlotItems items;
  // The list is sized before the link is registered, so its two additions are not recorded.
  items.SetItemsSize(2);
  items.RegisterLink(&r.link);
  // The reference is to index 1 and stays usable because nothing below resizes the list.
  TDevSlotItem& item = *items.LastItem();

  item.SetVariableValue(0);  // the same value: nothing
  EXPECT_EQ(Calls{}, r.Take());

  // Inside an item bracket all reports wait for EndUpdate. Validity is then reported before value
  // even though the value was set first, and the status change brings no event of its own.
  item.BeginUpdate();
  item.SetVariableValue(1.5);
  item.SetVariableStatus(0xC0);
  item.SetEnabled(true);
  EXPECT_EQ(Calls{}, r.Take());
  item.EndUpdate();
  EXPECT_EQ((Calls{"valid1", "value1", "changed"}), r.Take());

  // A time stamp alone is neither a value nor a validity change, so only the bare "changed" is
  // heard.
  item.SetLastUpdateTime({2024, 5, 6, 7, 8, 9, 0});  // neither value nor validity
  EXPECT_EQ(Calls{"changed"}, r.Take());

  // Inside a list bracket, item reports come at once but the list change only at its end.
  items.BeginUpdate();
  item.SetEnabled(false);
  items.FirstItem()->SetVariableCode(4);
  items.EndUpdate();
  // Each item's kind report goes out at once inside the list bracket; the list's own "changed"
  // comes once, after "end".
  EXPECT_EQ((Calls{"begin", "valid1", "value0", "end", "changed"}), r.Take());

  items.UnRegisterLink(&r.link);
  // Once the link is unregistered, a real change reaches no listener.
  item.SetVariableCode(9);
  EXPECT_EQ(Calls{}, r.Take());
}

TEST(DevSlotItems, ChangesAreTimeStampedByKind) {
  // The clock hook returns now by reference, so assigning now.Minute moves the clock seen by later
  // changes.
  TDateTimeParts now{2025, 1, 2, 3, 4, 5, 0};
  SetLocalClockForTesting([&] { return now; });
  TDevSlotItems items;
  TDevSlotItem& item = items.Add();
  item.SetEnabled(true);
  now.Minute = 10;
  item.SetVariableValue(3);
  // Validity keeps the minute 4 stamp from SetEnabled, while the value and the overall change time
  // take minute 10.
  EXPECT_EQ(4, item.GetLastValidityChangeTime().Minute);
  EXPECT_EQ(10, item.GetLastValueChangeTime().Minute);
  EXPECT_EQ(10, item.GetLastChangeTime().Minute);
  // An empty function replaces the hook before now goes out of scope, because the installed lambda
  // refers to it.
  SetLocalClockForTesting({});
}

TEST(DevSlotItems, HolderAssignCopiesStatusAndItemsAndListenersHearTheStatus) {
  Recorder r;
  TDevSlotItemsHolder source, copy;
  source.SetItemsSize(3);
  TDevSlotValues v;
  v.DevVariableCode = 7;
  v.DevUnitStr = "m";
  v.DevVariableValue = 2.5;
  source.FillSlot(1, v);
  // Index 5 is past the three slots, so this fill changes nothing.
  source.FillSlot(5, v);  // outside the list: ignored
  source.SetExtendedDeviceStatus(0x20);

  copy.RegisterLink(&r.link);
  copy.Assign(source);
  EXPECT_EQ(3, copy.GetItemsSize());
  EXPECT_EQ(0x20, copy.GetExtendedDeviceStatus());
  // FillSlot also marks the slot enabled, so the copy's values equal v with Enabled set.
  TDevSlotValues expected = v;
  expected.Enabled = true;
  EXPECT_EQ(expected, copy.Items().Items(1)->GetValues());
  // Slot 0 was never filled in the source, so it stays disabled in the copy.
  EXPECT_FALSE(copy.Items().Items(0)->GetEnabled());
  // One bracket, one change.
  const Calls calls = r.Take();
  EXPECT_EQ("begin", calls.front());
  // Only the ends of the sequence are checked; the item reports between begin and end are left
  // open.
  EXPECT_EQ((Calls{"end", "changed"}), Calls(calls.end() - 2, calls.end()));

  // The same status again is silent, while a different one is a bare "changed" with no bracket.
  copy.SetExtendedDeviceStatus(0x20);
  EXPECT_EQ(Calls{}, r.Take());
  copy.SetExtendedDeviceStatus(0);
  EXPECT_EQ(Calls{"changed"}, r.Take());
}

TEST(DevSlotItems, ListenersHearTheListGoing) {
  int heard = 0;
  TDevSlotItemsEventLinks link;
  // The handler reads Count while the list still holds its items, so heard is 2, not 0.
  link.OnBeforeDestroy = [&](TDevSlotItems& list) { heard = list.Count(); };
  {
    TDevSlotItems items;
    items.SetItemsSize(2);
    items.RegisterLink(&link);
  }
  EXPECT_EQ(2, heard);
}

// The instrument object of a descriptor writes commands 9 and 33 into this list.
class DevInstrumentSlots : public ::testing::Test {
protected:
  void SetUp() override { dev->SetDeviceIDData(hart_test::Identity(7)); }
  // Wraps a payload as a long-frame answer to the instrument's address that repeats the last
  // transmitted command, so Process takes it as the reply to the pending request.
  TComError Answer(const Bytes& payload) {
    return dev->Process(hart_test::LongAnswer(dev->GetLaddress(), static_cast<std::uint8_t>(dev->GetCmdTransmitted()),
                                              hart_test::Data(payload)));
  }
  Recorder r;
  std::unique_ptr<THART_Generic> dev = MakeDevInstrument<THART_Generic>();
};

TEST_F(DevInstrumentSlots, CommandNineAndThirtyThreeFillTheList) {
  TDevSlotItemsHolder* slots = DevSlotItemsOf(*dev);
  ASSERT_NE(nullptr, slots);
  slots->RegisterLink(&r.link);

  // Builds one command 9 slot: variable code, a fixed byte, unit code, the float value and the
  // status byte.
  auto slot = [](std::uint8_t code, std::uint8_t unit, float v, std::uint8_t status) {
    return Cat({{code, 0x40, unit}, F(v), {status}});
  };
  ASSERT_TRUE(dev->ReadDeviceVariablesWithStatus({0, 1}));
  // A leading status byte, two slots, then four bytes read as the time stamp: 0,0,1,0 is
  // 0x00000100, the 256 checked below.
  ASSERT_EQ(cerr_OK, Answer(Cat({{0x10}, slot(0, 45, 1.5f, 0xC0), slot(1, 32, 20.0f, 0), {0, 0, 1, 0}})));
  ASSERT_EQ(2, slots->GetItemsSize());
  EXPECT_EQ(0x10, slots->GetExtendedDeviceStatus());
  const TDevSlotItem& first = *slots->Items().FirstItem();
  EXPECT_TRUE(first.GetEnabled());
  EXPECT_EQ(1.5, first.GetVariableValue());
  // Unit code 45 is shown as "m".
  EXPECT_EQ("m", first.GetVariableUnitStr());
  EXPECT_EQ(256u, slots->Items().LastItem()->GetTimeStamp());
  // The whole answer is one change of the list.
  EXPECT_EQ(1, std::count(r.calls.begin(), r.calls.end(), "changed"));
  EXPECT_EQ("changed", r.calls.back());
  r.Take();

  // Command 33 with three asked and one answered: the list shrinks, two slots become invalid.
  ASSERT_TRUE(dev->RDTransVars({1, 2, 3}));
  ASSERT_EQ(cerr_OK, Answer(Cat({{5, 45}, F(4.0f)})));
  ASSERT_EQ(3, slots->GetItemsSize());
  EXPECT_TRUE(slots->Items().Items(0)->GetEnabled());
  EXPECT_EQ(5, slots->Items().Items(0)->GetVariableCode());
  EXPECT_FALSE(slots->Items().Items(1)->GetEnabled());
  EXPECT_FALSE(slots->Items().Items(2)->GetEnabled());
  EXPECT_EQ(1, std::count(r.calls.begin(), r.calls.end(), "changed"));
}

}  // namespace

namespace {

// Turns an item's address into a string, so the mirror can tell rows apart by the object each one
// shows.
std::string Identity(const void* item) { return std::to_string(reinterpret_cast<std::uintptr_t>(item)); }

TEST(DevSlotItems, AViewFollowsInsertionsAndRemovalsRowByRow) {
  TDevSlotItems items;
  // The mirror applies the insert and remove notices of items.Rows to its own rows. The two
  // callbacks let it read the model's count and the key of each row for comparison.
  ListRowMirror view(items.Rows, [&] { return items.Count(); }, [&](int row) { return Identity(items.Items(row)); });
  items.SetItemsSize(3);
  items.Insert(1);
  items.Insert(99);  // clamped to the end
  items.Delete(2);
  items.SetItemsSize(1);
  items.Add();
  // Trace: 3 items, insert gives 4, insert at 99 gives 5, delete gives 4, resize gives 1, add
  // gives 2, so the mirror must end with the model's 2 rows in model order.
  EXPECT_EQ(view.ModelRows(), view.Rows());
  EXPECT_EQ(2, view.Count());
}

}  // namespace
