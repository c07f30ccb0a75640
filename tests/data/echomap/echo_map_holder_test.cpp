/*
 * Tests TEchoMapHolder through a Recorder that logs, in order, every event reaching a registered
 * TEchomapEventsLink. They cover how StoreDeviceRecord answers rebuild the table and raise, then
 * clear, the refresh flag. They also cover how the selected peak follows each item's IndexSPeak,
 * how parameter values are set by ID, and how update brackets hold back link notifications. The
 * last test covers item edits, unit-code mode, insertion and Assign.
 */
#include "data/echomap/echo_map_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Each callback appends one line to log, so a test compares the exact sequence of notifications.
// Every test declares the Recorder after its holder.
struct Recorder {
  TEchomapEventsLink link;
  Log log;

  explicit Recorder(TEchoMapHolder& holder) {
    link.OnChanged = [this](TEchoMapHolder*) { log.push_back("changed"); };
    link.OnItemChanged = [this](TEchoMapHolder*, int i, TEchoMapItem*) { log.push_back("item " + std::to_string(i)); };
    link.OnItemSelected = [this](TEchoMapHolder*, TEchoMapItem* item) {
      log.push_back("selected " + std::to_string(item->Index()));
    };
    link.OnParamInfoChanged = [this](TEchoMapHolder*, int n) { log.push_back("param " + std::to_string(n)); };
    link.OnSetRefreshFlag = [this](TEchoMapHolder*) { log.push_back("set refresh"); };
    link.OnClearRefreshFlag = [this](TEchoMapHolder*) { log.push_back("clear refresh"); };
    link.OnRefreshFlagChanged = [this](TEchoMapHolder*, bool on) { log.push_back(on ? "refresh on" : "refresh off"); };
    holder.RegisterLink(&link);
  }
  // Take returns what was logged so far and empties the log, so each step of a test is checked on
  // its own.
  Log Take() { return std::exchange(log, {}); }
};

// The instrument's answer for record r of a map of `count` records.
void Answer(TEchoMapHolder& map, int r, int count) {
  // Record r carries number 100+r, peak position 2, distance 0.5·r and amplitude -10-r. Record 12
  // therefore yields 112, 6.0 and -22.
  map.StoreDeviceRecord(r, count, "OK", 100 + r, 2, 45, "m", 0.5f * static_cast<float>(r), -10.0f - static_cast<float>(r));
}

}  // namespace

TEST(EchoMapHolder, ARecordSequenceRefillsTheMap) {
  TEchoMapHolder map;
  // Fifteen items with old values show that the first record cuts the table down and wipes the
  // items it keeps.
  for (int i = 0; i < 15; ++i) map.AddNewItem(-1, 1.0f + static_cast<float>(i), "m", 45, 20, "dB", 244, "old");
  Recorder r(map);

  // Record 0 is the header. It resizes the table to the reported 12, clears every item and raises
  // the refresh flag before the change event. Record r then fills item r-1.
  Answer(map, 0, 12);
  EXPECT_TRUE(map.RefreshFlag());
  ASSERT_EQ(12, map.GetTableSize());
  for (int i = 0; i < 12; ++i) {
    const TEchoMapItem* item = map.Items(i);
    EXPECT_FALSE(item->ValueValidOk()) << i;
    EXPECT_FLOAT_EQ(0, item->DistValue());
    EXPECT_EQ("dB", item->AmplUnitStr());
    EXPECT_EQ(244, item->AmplUnitCode());
    EXPECT_EQ(-1, item->IndexSPeak());
    EXPECT_EQ("", item->Status());
  }
  const Log header = r.Take();
  ASSERT_GE(header.size(), 2u);
  EXPECT_EQ("refresh on", header[0]);
  EXPECT_EQ("set refresh", header[1]);
  EXPECT_EQ("changed", header.back());  // the cut, as one change

  for (int rec = 1; rec <= 11; ++rec) Answer(map, rec, 12);
  EXPECT_TRUE(map.RefreshFlag());
  EXPECT_EQ(Log(11, "changed"), r.Take());  // one change per record
  Answer(map, 12, 12);
  // The record whose number equals the reported count ends the read: one change, then the flag
  // drops.
  EXPECT_FALSE(map.RefreshFlag());
  EXPECT_EQ((Log{"changed", "refresh off", "clear refresh"}), r.Take());

  const TEchoMapItem* last = map.Items(11);
  EXPECT_TRUE(last->ValueValidOk());
  EXPECT_EQ(112, last->NoIndex());
  EXPECT_FLOAT_EQ(6.0f, last->DistValue());
  EXPECT_FLOAT_EQ(-22.0f, last->AmplValue());
  EXPECT_EQ("m", map.DistUnitStr());
  EXPECT_EQ(45, map.DistUnitCode());
  // Every record reports peak position 2, so item 2 is the peak. Record 3 filled it, giving number
  // 103.
  EXPECT_EQ(map.Items(2), map.GetSelectedPeakItem());
  EXPECT_EQ(103, map.GetSelectedPeakNoIndex());
}

// A reported count of 0 makes the header also the end of the read, so the flag goes on and off
// again at once.
TEST(EchoMapHolder, AnEmptyMapEndsTheReadAtOnce) {
  TEchoMapHolder map;
  map.SetTableSize(4);
  Recorder r(map);
  Answer(map, 0, 0);
  EXPECT_TRUE(map.TableIsEmpty());
  EXPECT_FALSE(map.RefreshFlag());
  EXPECT_EQ("refresh off", r.log[r.log.size() - 2]);
  EXPECT_EQ("clear refresh", r.log.back());
  // Units of an empty map.
  EXPECT_EQ("", map.DistUnitStr());
  EXPECT_EQ(0, map.DistUnitCode());
  // An empty map has no distance text and distance code 0, yet still reports amplitude code 244.
  EXPECT_EQ(244, map.AmplUnitCode());

  // A map limited below the reported count still ends the read at the instrument's last record.
  map.SetTableMaxSize(2);
  // With room for only two items, the flag still stays up until record 3, the instrument's count,
  // arrives.
  Answer(map, 0, 3);
  Answer(map, 1, 3);
  Answer(map, 2, 3);
  EXPECT_TRUE(map.RefreshFlag());
  Answer(map, 3, 3);
  EXPECT_FALSE(map.RefreshFlag());

  map.SetRefreshFlag();  // a second set reports the set, not a change of the flag
  r.Take();
  map.SetRefreshFlag();
  EXPECT_EQ((Log{"set refresh"}), r.Take());
}

// AddNewItem's second argument, 2 for every item here, is the peak position. An item is the peak
// only when its own index equals it.
TEST(EchoMapHolder, OnlyTheItemAtTheReportedPositionIsThePeak) {
  TEchoMapHolder map;
  for (int i = 0; i < 5; ++i) map.AddNewItem(20 + i, 2, 1.0f + static_cast<float>(i), "m", 45, 30, "dB", 244, "");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i == 2, map.Items(i)->IsSelectedPeak()) << i;
  EXPECT_EQ(2, map.GetSelectedPeakIndex());
  EXPECT_EQ(22, map.GetSelectedPeakNoIndex());

  // Clearing the mark on item 2 leaves no peak at all. Setting it on item 4 rewrites that item's
  // IndexSPeak to 4.
  map.Items(2)->SetSelectedPeak(false);
  EXPECT_EQ(-1, map.GetSelectedPeakIndex());
  EXPECT_EQ(-1, map.GetSelectedPeakNoIndex());
  map.Items(4)->SetSelectedPeak(true);
  EXPECT_EQ(4, map.Items(4)->IndexSPeak());
  EXPECT_EQ(map.Items(4), map.GetSelectedPeakItem());

  // An item outside any holder, with IndexSPeak -1, is not a peak.
  TEchoMapItem detached;
  detached.SetIndexSPeak(-1);
  EXPECT_FALSE(detached.IsSelectedPeak());
}

// IDs 70, 71 and 72 hold integers truncated toward zero and clamped to the int range, and ID 4
// holds a double. An unknown ID, or a value that truncates to the current one, fires nothing, so
// four real changes give four events on each side.
TEST(EchoMapHolder, ParameterValuesByNumber) {
  TEchoMapHolder map;
  TEchoMapParametersInfos& infos = map.EchoMapParamInfos();
  Recorder r(map);
  Log own;
  map.OnParamInfoChanged = [&](TEchoMapHolder*, int n) { own.push_back(std::to_string(n)); };
  int infoChanges = 0;
  infos.OnChanged = [&](TEchoMapParametersInfos*) { ++infoChanges; };

  infos.SetValueByParamID(70, 3.7);
  EXPECT_EQ(3, infos.EchoNumber());
  infos.SetValueByParamID(12, 1.0);  // no such value
  infos.SetValueByParamID(70, 3.2);  // truncates to the same number: no change
  infos.SetValueByParamID(71, -2.9);
  EXPECT_EQ(-2, infos.MeasureWindowPlace());
  infos.SetValueByParamID(72, 1e300);  // held at the end of the range
  EXPECT_EQ(2147483647, infos.EchoSizeInWindow());
  infos.SetValueByParamID(4, 6.5);
  EXPECT_DOUBLE_EQ(6.5, infos.MaxDistance());
  EXPECT_EQ((Log{"param 70", "param 71", "param 72", "param 4"}), r.Take());
  EXPECT_EQ(4, infoChanges);

  // Renumbered: 75 now names the signal/noise value, which comes first in the order.
  infos.ParamID_SignalNosieRatio = 75;
  infos.SetValueByParamID(75, 12.5);
  EXPECT_DOUBLE_EQ(12.5, infos.SignalNosieRatio());
  EXPECT_DOUBLE_EQ(0, infos.BlockingValueP75());
  r.Take();
  own.clear();

  // Inside the map's bracket the links hear of it once at the end; the map's own event always.
  map.BeginUpdate();
  infos.BeginUpdate();
  infos.SetValueByParamID(5, 0.3);
  infos.SetAssigned4And20mAValueUnit(45, "m");
  infos.SetDistanceUnit(45, "m");
  infos.EndUpdate();
  map.EndUpdate();
  // Inside the bracket every change still reaches the map's own handler. The unit setters report
  // IDs 10, 11 and 4, and closing the bracket adds -1. The links receive only that closing -1.
  EXPECT_EQ((Log{"5", "10", "11", "4", "-1"}), own);
  EXPECT_EQ((Log{"param -1"}), r.Take());
  EXPECT_EQ(6, infoChanges);  // the infos' bracket: one more
}

// Inside an item's bracket, the holder's links hear each change at once. The item's own
// OnDataChanged waits for EndUpdate, which also sends one more item event.
TEST(EchoMapHolder, ItemChangesReachTheMapAlsoInsideTheItemBracket) {
  TEchoMapHolder map;
  map.SetUnitTextProvider([](uint8_t code) { return code == 49 ? std::string("mm") : std::string(); });
  TEchoMapItem* item = map.Add();
  Recorder r(map);
  std::vector<int> dataChanged;
  item->OnDataChanged = [&](TEchoMapItem*, int index) { dataChanged.push_back(index); };

  item->BeginUpdate();
  item->SetDistValue(1.25f);
  item->SetSelected(true);
  // SetSelected reports a selection and an item change.
  EXPECT_EQ((Log{"item 0", "selected 0", "item 0"}), r.Take());
  EXPECT_TRUE(dataChanged.empty());
  item->EndUpdate();
  EXPECT_EQ((Log{"item 0"}), r.Take());
  EXPECT_EQ((std::vector<int>{0}), dataChanged);
  EXPECT_TRUE(item->ValueValidOk());

  // ClearValues drops both the selection and the valid mark.
  item->ClearValues();
  EXPECT_FALSE(item->Selected());
  EXPECT_FALSE(item->ValueValidOk());

  map.SetAutoUnitDimByUnitCode(true);
  EXPECT_TRUE(map.UpdateItem(0, 7, 1, 480.0f, "x", 49, -3.0f, "dB", 244, "OK"));  // record number form
  EXPECT_EQ(7, item->NoIndex());
  EXPECT_EQ("mm", item->DistUnitStr());
  // Position 3 lies beyond the one-item table, so the update is refused.
  EXPECT_FALSE(map.UpdateItem(3, 1, 480.0f, 49, -3.0f, 244, "OK"));

  // Inserting at 0 moves the earlier item to position 1, where the copy later shows its number 7.
  EXPECT_TRUE(map.InsertNewItemIsSuccess(0, -1, 2.0f, std::string("m"), 1.0f, std::string("dB"), std::string("")));
  EXPECT_EQ(1, map.Items(0)->NoIndex());
  EXPECT_EQ("", map.Items(0)->DistUnitStr());  // unit-code mode: texts are not set directly

  TEchoMapHolder copy;
  copy.EchoMapParamInfos().SetValueByParamID(4, 1);
  map.EchoMapParamInfos().SetValueByParamID(4, 9);
  // Assign brings over the items, the parameter values and unit-code mode, replacing the copy's
  // MaxDistance of 1 with 9.
  copy.Assign(map);
  ASSERT_EQ(2, copy.GetTableSize());
  EXPECT_EQ(7, copy.Items(1)->NoIndex());
  EXPECT_DOUBLE_EQ(9, copy.EchoMapParamInfos().MaxDistance());
  EXPECT_TRUE(copy.AutoUnitDimByUnitCode());
}
