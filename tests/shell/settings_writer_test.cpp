// The settings file written soon after a change (on virtual time): a change reaches the disk
// within a second, changes in a row share one write, and at most one write a second is made;
// and what the file dialogs remember (the folder of each kind of file, the default name).
#include "core/virtual_event_loop.h"
#include "shell/file_dialog_memory.h"
#include "shell/settings_writer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SettingsWriter, AChangeIsWrittenWithinASecondAndAtMostOnceASecond) {
  VirtualEventLoop loop;
  std::vector<std::int64_t> writes;
  TSettingsWriter writer(loop, [&] {
    writes.push_back(loop.NowMs());
    return true;
  });
  loop.Advance(5000);
  EXPECT_TRUE(writes.empty());  // nothing changed, nothing written

  writer.Changed();
  loop.Advance(999);
  EXPECT_TRUE(writes.empty());
  loop.Advance(1);
  EXPECT_EQ(writes, (std::vector<std::int64_t>{6000}));

  // A window dragged for three seconds: a change every 10 ms.
  writes.clear();
  for (int t = 0; t < 3000; t += 10) {
    writer.Changed();
    loop.Advance(10);
  }
  loop.Advance(2000);
  ASSERT_EQ(writes.size(), 3u);
  for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_GE(writes[i] - writes[i - 1], 1000);
  EXPECT_LE(writes.back(), 6000 + 3000 + 1000);  // the last change is on the disk a second later
  EXPECT_FALSE(writer.Pending());

  // Written at once at the end; the pending write is done by it.
  writer.Changed();
  EXPECT_TRUE(writer.Pending());
  EXPECT_TRUE(writer.WriteNow());
  EXPECT_FALSE(writer.Pending());
  const std::size_t count = writes.size();
  loop.Advance(3000);
  EXPECT_EQ(writes.size(), count);
}

TEST(SettingsWriter, AFailedWriteIsCountedAndTheNextChangeTriesAgain) {
  VirtualEventLoop loop;
  bool ok = false;
  int tries = 0;
  TSettingsWriter writer(loop, [&] {
    ++tries;
    return ok;
  });
  writer.Changed();
  loop.Advance(1000);
  EXPECT_EQ(writer.Failures(), 1);
  ok = true;
  writer.Changed();
  loop.Advance(1000);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(writer.Failures(), 1);
}

TEST(LastFolders, EachKindKeepsItsFolderInTheSettingsFile) {
  TLastFolders folders;
  int changes = 0;
  folders.OnChange = [&] { ++changes; };
  EXPECT_EQ(folders.Folder("par"), "");
  folders.Remember("par", "/home/ann/plant/LT-101_2026-12-14.par");
  folders.Remember("PAR", "/home/ann/plant/LT-102_2026-12-14.par");  // same folder: no news
  folders.Remember("csv", "/mnt/stick/trend.csv");
  folders.Remember("txt", "relative.txt");  // no folder to keep
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(folders.Folder("Par"), "/home/ann/plant");

  IniFile ini;
  ini.WriteString(TLastFolders::kSection, "old", "not/absolute");
  folders.Write(ini);
  TLastFolders back;
  back.Read(ini);
  EXPECT_EQ(back.Folder("par"), "/home/ann/plant");
  EXPECT_EQ(back.Folder("csv"), "/mnt/stick");
  EXPECT_EQ(back.Folder("old"), "");
}

TEST(LastFolders, TheKindOfAFilterAndTheDefaultName) {
  EXPECT_EQ(FileKindOfFilter("Parameters list file (*.par);;*.csv file (*.csv)"), "par");
  EXPECT_EQ(FileKindOfFilter("CSV file (*.CSV)"), "csv");
  EXPECT_EQ(FileKindOfFilter("All files (*)"), "");
  const TDateTimeParts day{2026, 12, 14, 9, 5, 0, 0};
  EXPECT_EQ(TagDateFileName("LT-101", day, ".par"), "LT-101_2026-12-14.par");
  EXPECT_EQ(TagDateFileName("  A/B:C ", day, ".csv"), "A_B_C_2026-12-14.csv");
  EXPECT_EQ(TagDateFileName("", day, ".txt"), "2026-12-14.txt");
}
