#include "core/atomic_file.h"
#include "core/config_path.h"
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the build tree's temporary area, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ini_test_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

std::string Contents(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(IniFile, KeepsOrderAndLooksUpWithoutCase) {
  IniFile ini;
  ini.LoadFromText(
      "\xEF\xBB\xBF; comment\r\n"
      "[MainForm]\r\n"
      "Zeta = 1\r\n"
      "alpha=two words \r\n"
      "\r\n"
      "[DefaultNetworkSettings]\n"
      "COM_port=/dev/ttyUSB0\n"
      "no equals sign\n"
      "[Unclosed\n"
      "lost=1\n"
      "[mainform]\n"
      "Middle=3\n"
      "zeta=4\n");
  EXPECT_EQ((std::vector<std::string>{"MainForm", "DefaultNetworkSettings"}), ini.Sections());
  EXPECT_EQ((std::vector<std::string>{"Zeta", "alpha", "Middle"}), ini.Keys("MAINFORM"));
  EXPECT_EQ("4", ini.ReadString("mainForm", "ZETA"));  // a repeated key keeps its last value
  EXPECT_EQ("two words", ini.ReadString("MainForm", "Alpha"));
  EXPECT_EQ("/dev/ttyUSB0", ini.ReadString("defaultnetworksettings", "com_PORT"));
  EXPECT_FALSE(ini.ValueExists("DefaultNetworkSettings", "lost"));

  ini.WriteString("MAINFORM", "New", "x");
  ini.WriteString("Other", "K", "line1\nline2");
  EXPECT_EQ(
      "[MainForm]\nZeta=4\nalpha=two words\nMiddle=3\nNew=x\n\n"
      "[DefaultNetworkSettings]\nCOM_port=/dev/ttyUSB0\n\n"
      "[Other]\nK=line1 line2\n",
      ini.SaveToText());

  IniFile again;
  again.LoadFromText(ini.SaveToText());
  EXPECT_EQ(ini.SaveToText(), again.SaveToText());
}

TEST(IniFile, TypedValuesAndDefaults) {
  IniFile ini;
  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  ini.WriteInteger("S", "Colour", -16777201);
  ini.WriteFloat("S", "Comma", 12.5, ',');
  ini.WriteFloat("S", "Dot", 0.001);
  ini.LoadFromText(ini.SaveToText() + "Seven=7\nWord=yes\n");

  EXPECT_EQ("1", ini.ReadString("S", "On"));
  EXPECT_EQ("0", ini.ReadString("S", "Off"));
  EXPECT_EQ("12,5", ini.ReadString("S", "Comma"));
  EXPECT_TRUE(ini.ReadBool("S", "On", false));
  EXPECT_FALSE(ini.ReadBool("S", "Off", true));
  EXPECT_TRUE(ini.ReadBool("S", "Seven", false));  // read as an integer: non-zero is true
  EXPECT_TRUE(ini.ReadBool("S", "Word", true));    // unreadable: the default
  EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
  EXPECT_EQ(-16777201, ini.ReadInteger("S", "Colour", 0));
  EXPECT_EQ(5, ini.ReadInteger("S", "Word", 5));
  EXPECT_DOUBLE_EQ(12.5, ini.ReadFloat("S", "Comma", 0));
  EXPECT_DOUBLE_EQ(0.001, ini.ReadFloat("S", "Dot", 0));
  EXPECT_DOUBLE_EQ(-1, ini.ReadFloat("S", "Word", -1));

  ini.DeleteKey("s", "WORD");
  EXPECT_FALSE(ini.ValueExists("S", "Word"));
  ini.EraseSection("s");
  EXPECT_FALSE(ini.SectionExists("S"));
}

TEST(IniFile, SaveAndLoadThroughAFile) {
  TempFolder folder;
  IniFile ini(folder.File("settings.ini"));
  std::string error;
  EXPECT_FALSE(ini.Load(&error));  // missing file: empty content, reason given
  EXPECT_NE(std::string::npos, error.find("settings.ini"));

  ini.WriteString("A", "B", "C");
  ASSERT_TRUE(ini.Save(&error)) << error;
  IniFile back(folder.File("settings.ini"));
  ASSERT_TRUE(back.Load());
  EXPECT_EQ("C", back.ReadString("a", "b"));
  EXPECT_EQ(1u, EntriesIn(folder.Path()));  // no temporary file left behind
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions) {
  TempFolder folder;
  const std::string path = folder.File("data.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ::chmod(path.c_str(), 0600);
  ASSERT_TRUE(WriteFileAtomically(path, "new content"));
  EXPECT_EQ("new content", Contents(path));
  struct stat info {};
  ::stat(path.c_str(), &info);
  EXPECT_EQ(0600u, info.st_mode & 0777);
  EXPECT_EQ(1u, EntriesIn(folder.Path()));

  // Through a symbolic link: the link stays, the file it names gets the content.
  const std::string link = folder.File("link.txt");
  fs::create_symlink(path, link);
  ASSERT_TRUE(WriteFileAtomically(link, "via link"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ("via link", Contents(path));
}

TEST(AtomicFile, LongNamesAndLinksToFilesNotYetThere) {
  TempFolder folder;
  // A name as long as most file systems take (255 bytes) saves; the temporary file beside it
  // must not need more room than the name itself.
  for (const size_t length : {size_t(250), size_t(255)}) {
    const std::string path = folder.File(std::string(length - 4, 'n') + ".ini");
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(path, "long", &error)) << length << ": " << error;
    EXPECT_EQ("long", Contents(path));
    fs::remove(path);
  }
  EXPECT_EQ(0u, EntriesIn(folder.Path()));

  // Links whose target does not exist yet: the target is made, the link stays a link.
  fs::create_directory(folder.File("data"));
  struct Case {
    std::string Link, Target, Written;  // Target as stored in the link; Written: the file that gets the content
  } cases[] = {
      {"absolute.ini", folder.File("data/absolute-target.ini"), folder.File("data/absolute-target.ini")},
      {"relative.ini", "data/relative-target.ini", folder.File("data/relative-target.ini")},
      {"data/up.ini", "../up-target.ini", folder.File("up-target.ini")},
      {"chain.ini", "relative.ini", folder.File("data/relative-target.ini")},
  };
  for (const Case& c : cases) {
    const std::string link = folder.File(c.Link);
    fs::create_symlink(c.Target, link);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(link, "via " + c.Link, &error)) << c.Link << ": " << error;
    EXPECT_TRUE(fs::is_symlink(link)) << c.Link;
    EXPECT_EQ("via " + c.Link, Contents(c.Written)) << c.Link;
  }

  // Links that go round in a circle are refused and name the link.
  fs::create_symlink("loop-b.ini", folder.File("loop-a.ini"));
  fs::create_symlink("loop-a.ini", folder.File("loop-b.ini"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(folder.File("loop-a.ini"), "x", &error));
  EXPECT_NE(std::string::npos, error.find("loop-a.ini")) << error;
  EXPECT_TRUE(fs::is_symlink(folder.File("loop-a.ini")));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile) {
  TempFolder folder;
  std::string error;

  // Into a folder that does not exist.
  EXPECT_FALSE(WriteFileAtomically(folder.File("missing/data.txt"), "x", &error));
  EXPECT_NE(std::string::npos, error.find("missing")) << error;

  // Over a file that is really a folder: the rename fails, the folder stays, nothing is left.
  fs::create_directory(folder.File("taken"));
  fs::create_directory(folder.File("taken/inner"));
  error.clear();
  EXPECT_FALSE(WriteFileAtomically(folder.File("taken"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(folder.File("taken")));
  EXPECT_EQ(1u, EntriesIn(folder.Path()));

  // Into a read-only folder (not meaningful for a user who may write anywhere).
  const std::string path = folder.File("data.txt");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ::chmod(folder.Path().c_str(), 0500);
  if (::geteuid() != 0) {
    IniFile ini(path);
    ini.WriteString("A", "B", "C");
    error.clear();
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_NE(std::string::npos, error.find("temporary")) << error;
    EXPECT_EQ("old", Contents(path));
  }
  ::chmod(folder.Path().c_str(), 0700);
  EXPECT_EQ(2u, EntriesIn(folder.Path()));
}

TEST(AtomicFile, AWriteCutShortLeavesTheOldFile) {
  TempFolder folder;
  const std::string path = folder.File("settings.ini");
  ASSERT_TRUE(WriteFileAtomically(path, "[A]\nB=old\n"));

  // A file-size limit makes the write of the temporary file fail half-way (as a full disk would).
  rlimit saved {};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  IniFile ini(path);
  ini.WriteString("A", "B", std::string(200, 'x'));
  std::string error;
  const bool savedOk = ini.Save(&error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(savedOk);
  EXPECT_NE(std::string::npos, error.find("Unable to write")) << error;
  EXPECT_EQ("[A]\nB=old\n", Contents(path));
  EXPECT_EQ(1u, EntriesIn(folder.Path()));
}

TEST(ConfigPath, FollowsXdgThenHome) {
  std::map<std::string, std::string> env;
  const EnvLookup lookup = [&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  env["HOME"] = "/home/ann";
  EXPECT_EQ("/home/ann/.config/hartcommission/settings.ini",
            SettingsFilePath("hartcommission", "settings.ini", lookup));
  env["XDG_CONFIG_HOME"] = "relative/path";  // not absolute: ignored
  EXPECT_EQ("/home/ann/.config", UserConfigFolder(lookup));
  env["XDG_CONFIG_HOME"] = "/cfg/";
  EXPECT_EQ("/cfg/app/s.ini", SettingsFilePath("app", "s.ini", lookup));
  env.clear();
  EXPECT_EQ("", SettingsFilePath("app", "s.ini", lookup));
}

TEST(ConfigPath, MakeFoldersCreatesTheChain) {
  TempFolder folder;
  const std::string deep = folder.File("a/b/c");
  std::string error;
  ASSERT_TRUE(MakeFolders(deep, &error)) << error;
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(MakeFolders(deep));  // already there
  ASSERT_TRUE(WriteFileAtomically(folder.File("file"), "x"));
  EXPECT_FALSE(MakeFolders(folder.File("file/sub"), &error));
}
