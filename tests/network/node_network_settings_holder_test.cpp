/*
 * Tests TNodeNetworkSettingsHolder on its own. It covers the defaults and the highest scan address
 * derived from the settings, change notifications and how they nest inside BeginUpdate and
 * EndUpdate, copying with Assign, and writing to and reading from an IniFile, including values
 * outside their ranges. It also checks how cycle time, gap time and scan tries follow the line
 * kind until the user sets them. ApplyToEngine is checked against a TComEngine running over a
 * FakeSerialDevice, and EventCounts attaches to the holder's three callbacks so each test can
 * count them.
 */
#include "network/node_network_settings_holder.h"

#include "core/ini_file.h"
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "link/fake_serial_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The callbacks capture this, so an EventCounts must outlive every change made to the holder it
// watches.
struct EventCounts {
  int changed = 0, begin = 0, end = 0;
  void Watch(TNodeNetworkSettingsHolder& holder) {
    holder.OnChanged = [this](TNodeNetworkSettingsHolder*) { ++changed; };
    holder.OnBeginUpdate = [this](TNodeNetworkSettingsHolder*) { ++begin; };
    holder.OnEndUpdate = [this](TNodeNetworkSettingsHolder*) { ++end; };
  }
};

}  // namespace

TEST(NodeNetworkSettings, DefaultsAndScanRange) {
  TNodeNetworkSettingsHolder h;
  EXPECT_EQ("", h.SelectedComPort());
  EXPECT_EQ(lk_SerialPort, h.LineKind());  // a port without a name is taken as a wired one
  EXPECT_TRUE(h.TimesByLineKind());
  EXPECT_EQ(266, h.CycleTime());
  EXPECT_EQ(37, h.GapTime());
  EXPECT_EQ(2, h.ScanTries());
  EXPECT_EQ(15, h.SDEndAddress());
  EXPECT_EQ(1, h.MaxRetryCount());
  EXPECT_EQ(63, h.MaxPossibleSAddress());
  EXPECT_TRUE(h.AutoRefreshComportList());
  EXPECT_FALSE(h.ChangedSettings);

  // All rows run in turn on one holder, each overwriting the last. With full range off the result
  // is the end address, but never below 15 (3 gives 15, 40 gives 40). Full range alone gives 63,
  // and full range with special detection gives the end address itself (20).
  struct Case {
    bool special, full;
    uint8_t end, expected;
  } cases[] = {
      {false, false, 3, 15}, {false, false, 40, 40}, {false, true, 3, 63}, {true, true, 20, 20}, {true, false, 3, 15},
  };
  for (const auto& c : cases) {
    h.SetSpecialDetectOn(c.special);
    h.SetFullAddressRangeOn(c.full);
    h.SetSDEndAddress(c.end);
    // The streamed flags and end address name the failing row.
    EXPECT_EQ(c.expected, h.GetAktMaxSAddressBy()) << c.special << c.full << int(c.end);
  }
  // Afterwards the end address equals MaxPossibleSAddress, which is 63.
  h.SetEndAddressToMaxPossible();
  EXPECT_EQ(63, h.SDEndAddress());
}

TEST(NodeNetworkSettings, ChangesAreSignalledOncePerOutermostBracket) {
  TNodeNetworkSettingsHolder h;
  EventCounts n;
  n.Watch(h);

  // Setting the value already held raises no change.
  h.SetCycleTime(h.CycleTime());  // same value: nothing
  EXPECT_EQ(0, n.changed);
  h.SetCycleTime(900);
  EXPECT_EQ(1, n.changed);

  // With nested brackets only the outermost EndUpdate raises changed, once, and begin and end fire
  // once each. Returning to the start value inside the bracket still counts as a change.
  h.BeginUpdate();
  h.BeginUpdate();
  h.SetCycleTime(1000);
  h.SetCycleTime(900);  // back to where it was: the bracket still records a change
  h.EndUpdate();
  EXPECT_EQ(1, n.changed);
  h.EndUpdate();
  EXPECT_EQ(2, n.changed);
  EXPECT_EQ(1, n.begin);
  EXPECT_EQ(1, n.end);

  // An empty bracket raises begin and end (end goes from 1 to 2) but not changed; the extra
  // EndUpdate has no matching BeginUpdate and raises nothing.
  h.BeginUpdate();  // nothing changed: begin/end, no change
  h.EndUpdate();
  h.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(2, n.changed);
  EXPECT_EQ(2, n.end);
  EXPECT_FALSE(h.UpdateInProgress());
}

TEST(NodeNetworkSettings, AssignCopiesAllButChangedSettings) {
  TNodeNetworkSettingsHolder source, target;
  source.SetSelectedComPort("/dev/ttyUSB1");
  source.SetGapTime(500);
  source.SetSpecialDetectOn(true);
  source.SetSDStartAddress(4);
  source.SetShowOnlyQorCompatible(true);
  source.SetEndAnswerAtLastByte(false);
  // Set on the source to show that Assign leaves the target's flag false.
  source.ChangedSettings = true;
  EventCounts n;
  n.Watch(target);

  target.Assign(source);
  // Although Assign copies many fields, the target raises changed only once.
  EXPECT_EQ(1, n.changed);
  EXPECT_EQ("/dev/ttyUSB1", target.SelectedComPort());
  EXPECT_EQ(500, target.GapTime());
  EXPECT_TRUE(target.SpecialDetectOn());
  EXPECT_EQ(4, target.SDStartAddress());
  EXPECT_TRUE(target.ShowOnlyQorCompatible());
  EXPECT_FALSE(target.EndAnswerAtLastByte());
  EXPECT_FALSE(target.ChangedSettings);
}

TEST(NodeNetworkSettings, SettingsFileRoundTripKeepsTheKeyPairing) {
  TNodeNetworkSettingsHolder h;
  h.SetSelectedComPort("/dev/ttyS0");
  h.SetUserCycleTime(1200);  // first-byte timeout
  h.SetUserGapTime(400);     // gap time
  h.SetSpecialDetectOn(true);
  h.SetSDStartAddress(2);
  h.SetSDEndAddress(9);
  h.SetMaxRetryCount(3);
  h.SetOnlyFirstDetect(true);
  h.SetEndAnswerAtLastByte(false);
  h.ChangedSettings = true;

  IniFile ini;
  h.WriteToIni(ini);
  // Writing clears ChangedSettings.
  EXPECT_FALSE(h.ChangedSettings);
  // The expected text pins the key pairing: the user cycle time is stored under CycleTime and the
  // user gap time under TimeOutTime. TimesByLineKind is 0 because the user set both times, and
  // ScanTries is written with its default of 2 even though it was never set.
  EXPECT_EQ(
      "[DefaultNetworkSettings]\nCOM_port=/dev/ttyS0\nCycleTime=1200\nTimeOutTime=400\nSpecialDetectMode=1\n"
      "SearchStartAddress=2\nSearchEndAddress=9\nMaxRetryCount=3\nOnlyFirstDetectOn=1\nScanFullAddressRangeOn=0\n"
      "EndAnswerAtLastByte=0\nTimesByLineKind=0\nScanTries=2\n",
      ini.SaveToText());

  IniFile file;
  // Reloading from the saved text makes ReadFromIni see what a file read back from disk would
  // give.
  file.LoadFromText(ini.SaveToText());
  TNodeNetworkSettingsHolder back;
  EventCounts n;
  n.Watch(back);
  std::vector<std::string> notes;
  back.ReadFromIni(file, &notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(1, n.changed);  // read inside one bracket
  EXPECT_EQ("/dev/ttyS0", back.SelectedComPort());
  EXPECT_EQ(1200, back.CycleTime());
  EXPECT_EQ(400, back.GapTime());
  EXPECT_TRUE(back.SpecialDetectOn());
  EXPECT_EQ(2, back.SDStartAddress());
  EXPECT_EQ(9, back.SDEndAddress());
  EXPECT_EQ(3, back.MaxRetryCount());
  EXPECT_TRUE(back.OnlyFirstDetect());
  EXPECT_FALSE(back.FullAddressRangeOn());
  EXPECT_FALSE(back.EndAnswerAtLastByte());

  TNodeNetworkSettingsHolder defaults;  // a missing section gives the defaults
  defaults.SetUserGapTime(300);
  defaults.SetEndAnswerAtLastByte(false);
  // No notes vector is passed. The missing section undoes the earlier SetUserGapTime (the gap
  // returns to 37 and the times follow the kind again) and sets EndAnswerAtLastByte back to true.
  defaults.ReadFromIni(IniFile());
  EXPECT_EQ(37, defaults.GapTime());
  EXPECT_TRUE(defaults.TimesByLineKind());
  EXPECT_TRUE(defaults.EndAnswerAtLastByte());  // a file written before the key existed

  VirtualEventLoop loop;
  TComEngine engine(loop, std::make_unique<FakeSerialDevice>());
  // CycleTime is applied as the engine's WaitTimeout and GapTime as its GapTime.
  back.ApplyToEngine(engine);
  EXPECT_EQ(1200, engine.WaitTimeout());
  EXPECT_EQ(400, engine.GapTime());
  EXPECT_FALSE(engine.EndAnswerAtLastByte());
  defaults.ApplyToEngine(engine);
  EXPECT_TRUE(engine.EndAnswerAtLastByte());
}

TEST(NodeNetworkSettings, ValuesFromTheFileOutsideTheirRangesAreTheKindsDefaultsOrBroughtIntoRange) {
  struct Case {
    const char* lines;
    int32_t cycle, gap;
    uint8_t tries, start, end, retries;
    size_t notes;
  } cases[] = {
      // times and tries outside their ranges: the default of the line's kind (wired: 266/37/2)
      {"CycleTime=0\nTimeOutTime=0\n", 266, 0, 2, 0, 15, 1, 1},
      {"CycleTime=-5\nTimeOutTime=9000\n", 266, 37, 2, 0, 15, 1, 2},
      {"CycleTime=99999\nTimeOutTime=100\nScanTries=0\n", 266, 100, 2, 0, 15, 1, 2},
      {"CycleTime=fast\nScanTries=7\n", 266, 37, 2, 0, 15, 1, 2},  // unreadable: said too
      {"COM_port=hart-ip://127.0.0.1\nCycleTime=9\nTimeOutTime=5\n", 100, 5, 1, 0, 15, 1, 1},
      // addresses and repeats: brought into the dialog's ranges
      {"SearchEndAddress=200\n", 266, 37, 2, 0, 63, 1, 1},
      {"SearchStartAddress=70\nSearchEndAddress=80\n", 266, 37, 2, 63, 63, 1, 2},
      {"SearchStartAddress=20\nSearchEndAddress=10\n", 266, 37, 2, 20, 20, 1, 1},
      {"SearchStartAddress=-1\nMaxRetryCount=9\n", 266, 37, 2, 0, 15, 5, 2},
      {"MaxRetryCount=-2\n", 266, 37, 2, 0, 15, 1, 1},
  };
  for (const auto& c : cases) {
    IniFile ini;
    // The section name is written in lower case, and the rows still take effect, so the lookup
    // does not depend on case.
    ini.LoadFromText(std::string("[defaultnetworksettings]\n") + c.lines);
    TNodeNetworkSettingsHolder h;
    std::vector<std::string> notes;
    h.ReadFromIni(ini, &notes);
    EXPECT_EQ(c.cycle, h.CycleTime()) << c.lines;
    EXPECT_EQ(c.gap, h.GapTime()) << c.lines;
    EXPECT_EQ(c.tries, h.ScanTries()) << c.lines;
    EXPECT_EQ(c.start, h.SDStartAddress()) << c.lines;
    EXPECT_EQ(c.end, h.SDEndAddress()) << c.lines;
    EXPECT_EQ(c.retries, h.MaxRetryCount()) << c.lines;
    EXPECT_EQ(c.notes, notes.size()) << c.lines;
  }
  IniFile ini;
  // The exact note texts: the demo line's default cycle time is 150, and the accepted range given
  // is 20 to 5000.
  ini.LoadFromText("[DefaultNetworkSettings]\nCOM_port=demo\nCycleTime=9\nSearchEndAddress=200\n");
  TNodeNetworkSettingsHolder h;
  std::vector<std::string> notes;
  h.ReadFromIni(ini, &notes);
  EXPECT_THAT(notes, ::testing::ElementsAre(
                         "Settings file: CycleTime=9 is outside 20 to 5000; the default of this kind of line (demo line), 150, is used",
                         "Settings file: SearchEndAddress=200 is out of range, 63 is used"));
}

// The times and tries follow the line's kind until the user sets their own; the user's stay
// through a change of port and through the settings file, until the kind's defaults are restored.
TEST(NodeNetworkSettings, TimesFollowTheLineKindUntilTheUserSetsTheirOwn) {
  TNodeNetworkSettingsHolder h;
  const auto times = [&h] { return std::vector<int>{h.CycleTime(), h.GapTime(), h.ScanTries()}; };
  // This port name is taken as a USB serial adapter, whose times are 286/37/2.
  h.SetSelectedComPort("/dev/ttyUSB0");
  EXPECT_EQ(lk_UsbSerialAdapter, h.LineKind());
  EXPECT_EQ((std::vector<int>{286, 37, 2}), times());
  // Setting the kind explicitly overrides the one derived from the port, and the times move to
  // 386/100/2.
  h.SetLineKind(lk_ModemBluetooth);  // the port list knows better
  EXPECT_EQ((std::vector<int>{386, 100, 2}), times());
  // Changing the port derives the kind again, and while the times still follow the kind they
  // become 100/0/1.
  h.SetSelectedComPort("hart-ip+tcp://[fd00::5]");
  EXPECT_EQ((std::vector<int>{100, 0, 1}), times());

  // Setting only the gap makes all three values the user's: the cycle time and tries stay at 100
  // and 1, the values current when the gap was set.
  h.SetUserGapTime(90);
  EXPECT_FALSE(h.TimesByLineKind());
  h.SetSelectedComPort("demo");
  EXPECT_EQ(lk_DemoLine, h.LineKind());
  EXPECT_EQ((std::vector<int>{100, 90, 1}), times());  // the user's stay

  IniFile ini;
  h.WriteToIni(ini);
  TNodeNetworkSettingsHolder back;
  // The user's times survive a write and read, and then an Assign.
  back.ReadFromIni(ini);
  EXPECT_FALSE(back.TimesByLineKind());
  EXPECT_EQ(100, back.CycleTime());
  EXPECT_EQ(90, back.GapTime());
  TNodeNetworkSettingsHolder copy;
  copy.Assign(back);
  EXPECT_FALSE(copy.TimesByLineKind());
  EXPECT_EQ(90, copy.GapTime());

  h.RestoreLineKindDefaults();
  EXPECT_TRUE(h.TimesByLineKind());
  EXPECT_EQ((std::vector<int>{150, 37, 2}), times());
  h.WriteToIni(ini);
  // While TimesByLineKind is 1 in the file, a CycleTime found there is not read; the kind's 150 is
  // used instead.
  ini.WriteInteger(TNodeNetworkSettingsHolder::kSectionName, "CycleTime", 4000);  // ignored: they follow the kind
  back.ReadFromIni(ini);
  EXPECT_TRUE(back.TimesByLineKind());
  EXPECT_EQ(150, back.CycleTime());

  // A file written before times followed the kind keeps its times as the user's.
  IniFile old;
  // The file has no TimesByLineKind key. Its times are kept as the user's, and the missing
  // ScanTries gives 2.
  old.LoadFromText("[DefaultNetworkSettings]\nCOM_port=/dev/ttyS0\nCycleTime=800\nTimeOutTime=800\n");
  back.ReadFromIni(old);
  EXPECT_FALSE(back.TimesByLineKind());
  EXPECT_EQ((std::vector<int>{800, 800, 2}), (std::vector<int>{back.CycleTime(), back.GapTime(), back.ScanTries()}));

  // What a repeat adds comes from the kind.
  VirtualEventLoop loop;
  TComEngine engine(loop, std::make_unique<FakeSerialDevice>());
  // After RestoreLineKindDefaults, h is a demo line, and the repeat wait step is 0; a Bluetooth
  // modem gives steps of 100 and 50.
  h.ApplyToEngine(engine);
  EXPECT_EQ(0, engine.RepeatWaitStepMs());
  h.SetLineKind(lk_ModemBluetooth);
  h.ApplyToEngine(engine);
  EXPECT_EQ(100, engine.RepeatWaitStepMs());
  EXPECT_EQ(50, engine.RepeatGapStepMs());
}
