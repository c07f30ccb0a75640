// hartctl params, table and echomap against hartsim on a pseudo-terminal: what is saved loads
// back, an edited file writes only what changed, and bad files are refused before anything is
// written.
#include "child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class HartctlFiles : public ::testing::Test {
protected:
  explicit HartctlFiles(std::vector<std::string> simOptions = {})
      : sim{[&] {
          std::vector<std::string> args{HARTSIM_PATH, "--pty", "--turnaround", "5"};
          args.insert(args.end(), simOptions.begin(), simOptions.end());
          return args;
        }()} {
    dir = std::filesystem::temp_directory_path() / ("hartctl_files_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    path = sim.ReadLine();
  }
  ~HartctlFiles() override { std::filesystem::remove_all(dir); }

  // Runs hartctl with the line's fast timing; standard error joins standard output.
  std::string Ctl(const std::string& args, int* status = nullptr) {
    ChildProcess ctl{{"/bin/sh", "-c",
                      Environment + " " + HARTCTL_PATH + " " + args + " --timeout 200 --gap 30 2>&1"}};
    const std::string out = ctl.ReadAll();
    const int code = ctl.Wait();
    if (status) *status = code;
    return out;
  }
  std::string Params(int address, const std::string& rest, int* status = nullptr) {
    return Ctl("params " + path + " --address " + std::to_string(address) + " " + rest, status);
  }
  std::string File(const std::string& name) { return (dir / name).string(); }
  std::string Text(const std::string& name) {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Replace(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = Text(name);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
    std::ofstream(File(name), std::ios::binary) << text;
  }

  // Runs hartctl under: by default without a password in its environment.
  std::string Environment = "env -u HARTCTL_PASSWORD";
  ChildProcess sim;
  std::string path;
  std::filesystem::path dir;
};

TEST_F(HartctlFiles, ListPrintsOneLinePerParameter) {
  int status = -1;
  const std::string out = Params(0, "--list", &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("P04 value=5.00 unit=m min=0.00 max=8.00 editable=yes name=\"Maximum measuring distance (H)\"\n"));
  EXPECT_THAT(out, HasSubstr("P20 value=2 unit= min=0 max=9 editable=yes name=\"Damping time\"\n"));
  EXPECT_EQ(59, std::count(out.begin(), out.end(), '\n')) << out;
}

TEST_F(HartctlFiles, AnEditedFileWritesOnlyWhatChanged) {
  int status = -1;
  EXPECT_EQ("saved=59 file=" + File("ue.csv") + "\n", Params(0, "--save " + File("ue.csv"), &status));
  ASSERT_EQ(0, status);
  EXPECT_EQ("written=0 refused=0\n", Params(0, "--load " + File("ue.csv"), &status));
  EXPECT_EQ(0, status);
  Replace("ue.csv", "P20,1,2\r\n", "P20,1,5\r\n");
  EXPECT_EQ("written=1 refused=0\n", Params(0, "--load " + File("ue.csv"), &status));
  EXPECT_EQ(0, status);
  EXPECT_THAT(Params(0, "--list"), HasSubstr("P20 value=5 unit="));
}

TEST_F(HartctlFiles, OwnAndTextFormsLoadBackUnchanged) {
  for (const char* name : {"hl.par", "hl.txt", "hl.xml"}) {
    int status = -1;
    EXPECT_EQ("saved=14 file=" + File(name) + "\n", Params(3, "--save " + File(name) + " --crc", &status)) << name;
    EXPECT_EQ("written=0 refused=0\n", Params(3, "--load " + File(name), &status)) << name;
    EXPECT_EQ(0, status) << name;
  }
  EXPECT_THAT(Text("hl.par"), Not(HasSubstr("<CRC_Checksum />")));
}

TEST_F(HartctlFiles, BadFilesAreRefusedAndNothingIsWritten) {
  ASSERT_THAT(Params(0, "--save " + File("ue.par") + " --crc"), HasSubstr("saved=59"));
  ASSERT_THAT(Params(0, "--save " + File("ue.csv")), HasSubstr("saved=59"));
  std::ofstream(File("notxml.par")) << "<Parameter_Settings_File><Header>";
  std::filesystem::copy_file(File("ue.par"), File("damaged.par"));
  Replace("damaged.par", "ID=\"20\" Type=\"1\" Value=\"2\"", "ID=\"20\" Type=\"1\" Value=\"3\"");
  std::filesystem::copy_file(File("ue.csv"), File("high.csv"));
  Replace("high.csv", "P20,1,2\r\n", "P20,1,15\r\n");
  struct Case {
    int address;
    std::string file;
    const char* says;
  };
  const Case cases[] = {
      {3, "ue.par", "is for instrument type 3"},
      {0, "missing.par", "does not exist"},
      {0, "notxml.par", "not well-formed XML"},
      {0, "damaged.par", "checksum"},
      {0, "high.csv", "P20: the file's value 15 is above its maximum"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = Params(c.address, "--load " + File(c.file), &status);
    EXPECT_EQ(1, status) << c.file << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << c.file;
    EXPECT_THAT(out, Not(HasSubstr("written="))) << c.file;
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
  }
  EXPECT_THAT(Params(0, "--list"), HasSubstr("P20 value=2 unit="));
}

// The instrument at address 0 is locked with the password 4711.
class HartctlLockedFiles : public HartctlFiles {
protected:
  HartctlLockedFiles() : HartctlFiles({"--password", "0:4711"}) {}
};

TEST_F(HartctlLockedFiles, APasswordComesFromAFileOrTheEnvironmentAndIsNeverShown) {
  ASSERT_THAT(Params(0, "--save " + File("ue.csv")), HasSubstr("saved=59"));
  std::ofstream(File("pin")) << "4711\n";
  std::ofstream(File("wrong-pin")) << "1234\n";
  struct Case {
    std::string environment, options, value;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"env -u HARTCTL_PASSWORD", "", "5", 1, "locked by a password: give it with --password-file"},
      {"env -u HARTCTL_PASSWORD", "--password-file " + File("missing-pin"), "5", 1, "cannot be read"},
      // The counts say what happened and the reason is the password, not a bare count.
      {"env -u HARTCTL_PASSWORD", "--password-file " + File("wrong-pin"), "5", 1,
       "written=0 refused=1\nhartctl: The instrument refused the password in " + File("wrong-pin")},
      {"env HARTCTL_PASSWORD=12x", "", "5", 1, "must be a number from 0 to 9999"},
      {"env -u HARTCTL_PASSWORD", "--password-file " + File("pin"), "5", 0, "written=1"},
      {"env HARTCTL_PASSWORD=4711", "", "7", 0, "written=1"},
  };
  std::string current = "2";
  for (const Case& c : cases) {
    Replace("ue.csv", "P20,1," + current + "\r\n", "P20,1," + c.value + "\r\n");
    current = c.value;
    Environment = c.environment;
    int status = -1;
    const std::string out = Params(0, "--load " + File("ue.csv") + " " + c.options, &status);
    EXPECT_EQ(c.status, status) << c.environment << " " << c.options << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << out;
    EXPECT_THAT(out, Not(HasSubstr("4711")));
    if (c.status == 0) {
      Environment = "env -u HARTCTL_PASSWORD";
      EXPECT_THAT(Params(0, "--list"), HasSubstr("P20 value=" + c.value + " unit="));
    }
  }
  // The instrument locks again once the writes are done.
  Environment = "env -u HARTCTL_PASSWORD";
  Replace("ue.csv", "P20,1,7\r\n", "P20,1,2\r\n");
  EXPECT_THAT(Params(0, "--load " + File("ue.csv")), HasSubstr("locked by a password"));
}

TEST_F(HartctlFiles, TableMovesBetweenInstrumentsAndEchoMapIsSaved) {
  int status = -1;
  const std::string table = "table " + path + " --address ";
  EXPECT_EQ("saved=4 file=" + File("t.csv") + "\n", Ctl(table + "0 --save " + File("t.csv"), &status));
  EXPECT_EQ("written=4 refused=0\n", Ctl(table + "1 --load " + File("t.csv"), &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ("saved=4 file=" + File("t1.csv") + "\n", Ctl(table + "1 --save " + File("t1.csv"), &status));
  EXPECT_EQ(Text("t.csv"), Text("t1.csv"));
  // The own form names its instrument: another type refuses it.
  ASSERT_THAT(Ctl(table + "0 --save " + File("t.lin")), HasSubstr("saved=4"));
  EXPECT_THAT(Ctl(table + "3 --load " + File("t.lin"), &status), HasSubstr("another kind of instrument"));
  EXPECT_EQ(1, status);

  const std::string out = Ctl("echomap " + path + " --address 0 --save " + File("e"), &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("file=" + File("e.map")));
  EXPECT_THAT(Text("e.map"), HasSubstr("<Echomap_Data>"));
  EXPECT_THAT(Ctl("echomap " + path + " --address 3 --save " + File("x.map"), &status),
              HasSubstr("does not deliver an echo map"));
  EXPECT_EQ(1, status);
}

}  // namespace
