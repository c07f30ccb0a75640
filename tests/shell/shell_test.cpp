// The smaller pieces below the windows: scan progress map, node numbers, program settings, the
// remembered HART-IP lines.
#include "shell/hart_ip_lines.h"
#include "shell/network_node_ids.h"
#include "shell/program_settings.h"
#include "shell/scan_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes a fresh, empty folder under the system temp directory. The process ID keeps parallel runs
// apart, and remove_all first clears what an earlier run left.
fs::path TempFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Environment lookup over a fixed map; the lambda shares ownership of the map, so the returned
// c_str pointers stay valid while the lookup is kept. An unknown name gives nullptr.
EnvLookup Env(const std::map<std::string, std::string>& values) {
  auto copy = std::make_shared<std::map<std::string, std::string>>(values);
  return [copy](const char* name) -> const char* {
    const auto it = copy->find(name);
    return it == copy->end() ? nullptr : it->second.c_str();
  };
}

// Init(5) makes six cells, addresses 0 to 5.
TEST(ScanProgress, TheMapShowsWhatEachAddressAnswered) {
  TScanProgress scan;
  scan.Init(5);
  scan.Progress(0, f_searching);
  EXPECT_EQ("Detecting...  Short address: 0", scan.Label());
  scan.Progress(0, f_found);
  scan.Progress(1, f_notfound);
  scan.Progress(2, f_found_but_not_supported);
  scan.Progress(3, f_found_searching_next);
  EXPECT_EQ("Detecting...  Short address: 3, found, go to next", scan.Label());
  EXPECT_EQ(3, scan.Position());
  // Found addresses, including found-and-go-on, show two digits; not found and unsupported show
  // xx; untouched cells show __.
  EXPECT_EQ("00 xx xx 03 __ __ ", scan.MapText());
  scan.Progress(70, f_found);  // outside the map: only the label moves
  EXPECT_EQ("Detecting...  Short address: 70, Device found", scan.Label());
  EXPECT_EQ(6u, scan.Cells().size());
}

// Numbers go upwards and start again at 0 only once every network is removed; at most 10 exist at
// once.
TEST(NetworkNodeIDs, NumbersAreNotReusedUntilTheLastNetworkIsGone) {
  TNetworkNodeIDs ids;
  EXPECT_EQ(0, ids.Add());
  EXPECT_EQ(1, ids.Add());
  EXPECT_EQ(2, ids.Add());
  ids.Remove();
  ids.Remove();
  // One network is still there, so 1 and 2 are not reused and the next number is 3.
  EXPECT_EQ(3, ids.Add());
  ids.Remove();
  ids.Remove();
  // Count reached zero, so numbering restarts at 0.
  EXPECT_EQ(0, ids.Add());
  for (int i = 1; i < 10; ++i) EXPECT_EQ(i, ids.Add());
  EXPECT_FALSE(ids.CanAdd());
  // At the limit, Add returns -1 and the count stays at 10.
  EXPECT_EQ(-1, ids.Add());
  EXPECT_EQ(10, ids.Count());
}

// Settings live in a fixed subfolder and file name under XDG_CONFIG_HOME, which points into a temp
// folder here.
TEST(ProgramSettings, TheFileLivesInTheConfigurationFolderAndKeepsItsKeys) {
  const fs::path home = TempFolder("hartdesk-settings");
  TProgramSettings settings(Env({{"XDG_CONFIG_HOME", (home / "cfg").string()}}));
  ASSERT_TRUE(settings.Writable()) << settings.WriteProblem();
  EXPECT_EQ((home / "cfg/hartdesk/hartdesk.ini").string(), settings.FileName());
  settings.Load();
  // No file: the defaults, with the system log shown only on "LOG_FORM_ON".
  TMainFormSettings main = settings.ReadMainForm(false);
  EXPECT_FALSE(main.MainLogVisible);
  // The argument is the LOG_FORM_ON switch; it shows the log only when the file has no value.
  EXPECT_TRUE(settings.ReadMainForm(true).MainLogVisible);
  EXPECT_TRUE(main.ProjectFormVisible);
  EXPECT_EQ(3, main.NodeLogDefaultDocked);
  EXPECT_TRUE(main.OnlyBeStartOnce);

  main.NodeLogVisible = true;
  main.ProjectFormVisible = false;
  settings.WriteMainForm(main, "1.0.0.0");
  TOneDockedSettingsPersistent floating;
  floating.FDockedStateIndex = 0;
  floating.FWidth = 300;
  floating.FHeight = 200;
  floating.FFloatLeft = 40;
  floating.FFloatTop = 50;
  // A floating panel (state index 0) saves its size and its floating position.
  SaveDockedSettings(settings.Ini(), "ProjectForm", floating);
  ASSERT_TRUE(settings.Save());

  // A second object with the same environment reads back what Save wrote.
  TProgramSettings again(Env({{"XDG_CONFIG_HOME", (home / "cfg").string()}}));
  again.Load();
  again.Ini().WriteBool("MainForm", "Main_Log_Visible", false);  // the file's 0 beats LOG_FORM_ON
  EXPECT_FALSE(again.ReadMainForm(true).MainLogVisible);
  EXPECT_TRUE(again.ReadMainForm(false).NodeLogVisible);
  EXPECT_FALSE(again.ReadMainForm(false).ProjectFormVisible);
  TOneDockedSettingsPersistent read;
  ASSERT_TRUE(LoadDockedSettings(again.Ini(), "ProjectForm", read));
  EXPECT_EQ(0, read.FDockedStateIndex);
  EXPECT_EQ(300, read.FWidth);
  EXPECT_EQ(50, read.FFloatTop);
  EXPECT_EQ(40, read.FFloatLeft);
  // There is no MainLogForm section, so Load returns false.
  EXPECT_FALSE(LoadDockedSettings(again.Ini(), "MainLogForm", read));
  // Docked again: the floating place is not kept.
  read.FDockedStateIndex = 2;
  SaveDockedSettings(again.Ini(), "ProjectForm", read);
  EXPECT_FALSE(again.Ini().ValueExists("ProjectForm", "Float_Top"));
  // "Auto_Hide" makes the panel visible whatever was configured.
  again.Ini().WriteBool("ProjectForm", "Auto_Hide", true);
  TOneDockedSettingsPersistent hidden;
  hidden.FVisible = false;
  LoadDockedSettings(again.Ini(), "ProjectForm", hidden);
  EXPECT_TRUE(hidden.FVisible);
  fs::remove_all(home);
}

// Skipped for root, which ignores mode 0500. A folder that can be read but not written makes the
// settings unwritable, and Save fills in the error string.
TEST(ProgramSettings, AFolderThatCannotBeWrittenIsReportedAndNothingElseIsUsed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const fs::path home = TempFolder("hartdesk-readonly");
  fs::create_directories(home / "cfg/hartdesk");
  ::chmod((home / "cfg/hartdesk").c_str(), 0500);
  TProgramSettings settings(Env({{"XDG_CONFIG_HOME", (home / "cfg").string()}}));
  EXPECT_FALSE(settings.Writable());
  EXPECT_NE(std::string::npos, settings.WriteProblem().find("cannot be written"));
  std::string error;
  EXPECT_FALSE(settings.Save(&error));
  EXPECT_FALSE(error.empty());
  ::chmod((home / "cfg/hartdesk").c_str(), 0700);
  // Write permission is restored before removal so that remove_all can empty the folder.
  fs::remove_all(home);
}

// A plain file at the configuration path, or an empty environment, both leave the settings
// unwritable.
TEST(ProgramSettings, AFileWhereTheFolderShouldBeIsReported) {
  const fs::path home = TempFolder("hartdesk-blocked");
  std::ofstream(home / "cfg") << "not a folder";
  TProgramSettings settings(Env({{"XDG_CONFIG_HOME", (home / "cfg").string()}}));
  EXPECT_FALSE(settings.Writable());
  EXPECT_FALSE(settings.WriteProblem().empty());
  TProgramSettings none(Env({}));
  EXPECT_FALSE(none.Writable());
  fs::remove_all(home);
}

}  // namespace

TEST(HartIpLines, UsableLinesAreKeptOnceMostRecentFirstAndSurviveTheFile) {
  THartIpLines lines;
  EXPECT_TRUE(lines.Remember("hart-ip://127.0.0.1"));
  EXPECT_TRUE(lines.Remember("hart-ip+tcp://localhost:6000"));
  EXPECT_TRUE(lines.Remember("hart-ip://127.0.0.1:5094"));  // the first one again, in another spelling
  EXPECT_FALSE(lines.Remember("hart-ip://plc.example"));    // names are never looked up
  EXPECT_FALSE(lines.Remember("/dev/ttyUSB0"));
  EXPECT_FALSE(lines.Remember("demo"));
  EXPECT_EQ(lines.Names(), (std::vector<std::string>{"hart-ip://127.0.0.1:5094", "hart-ip+tcp://127.0.0.1:6000"}));

  // Ten more lines overflow the list: the newest stays first and the oldest drop off, so the last
  // one kept is 10.0.0.3.
  for (int i = 1; i <= 10; ++i) lines.Remember("hart-ip://10.0.0." + std::to_string(i));
  ASSERT_EQ(lines.Names().size(), THartIpLines::kMaxLines);
  EXPECT_EQ(lines.Names().front(), "hart-ip://10.0.0.10:5094");
  EXPECT_EQ(lines.Names().back(), "hart-ip://10.0.0.3:5094");

  IniFile ini("unused.ini");
  ini.WriteString(THartIpLines::kSection, "Line9", "hart-ip://10.9.9.9");  // beyond the kept ones: gone
  // Write removes keys beyond the lines it keeps.
  lines.Write(ini);
  EXPECT_FALSE(ini.ValueExists(THartIpLines::kSection, "Line9"));
  ini.WriteString(THartIpLines::kSection, "Line2", "hart-ip://no such host");  // edited by hand
  ini.WriteString(THartIpLines::kSection, "Line3", "hart-ip://10.0.0.10");     // a repeat
  THartIpLines read;
  read.Read(ini);
  EXPECT_EQ(read.Names().size(), THartIpLines::kMaxLines - 2);
  EXPECT_EQ(read.Names().front(), "hart-ip://10.0.0.10:5094");
  EXPECT_EQ(read.Names()[1], "hart-ip://10.0.0.7:5094");
}
