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

// Each test starts its own hartsim on a pseudo-terminal and takes the first line hartsim prints as
// the port path. A per-test directory under the temporary directory holds the files and is removed
// when the test ends.
class HartctlFiles : public ::testing::Test {
protected:
  // simOptions are appended to hartsim's arguments, which is how a derived fixture starts a locked
  // instrument.
  explicit HartctlFiles(std::vector<std::string> simOptions = {})
      : sim{[&] {
          std::vector<std::string> args{HARTSIM_PATH, "--pty", "--turnaround", "5"};
          args.insert(args.end(), simOptions.begin(), simOptions.end());
          return args;
        }()} {
    // The process ID and the test name keep parallel runs and separate tests out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() / ("hartctl_files_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // ReadLine waits at most 10 seconds and gives an empty path on time-out or EOF.
    path = sim.ReadLine();
  }
  ~HartctlFiles() override { std::filesystem::remove_all(dir); }

  // Runs hartctl with the line's fast timing; standard error joins standard output.
  std::string Ctl(const std::string& args, int* status = nullptr) {
    // Runs through /bin/sh so that Environment can unset or set HARTCTL_PASSWORD. --timeout and
    // --gap shorten the line timing, and 2>&1 puts error lines in the same output the tests count.
    ChildProcess ctl{{"/bin/sh", "-c",
                      Environment + " " + HARTCTL_PATH + " " + args + " --timeout 200 --gap 30 2>&1"}};
    const std::string out = ctl.ReadAll();
    // ReadAll drains the pipe until EOF before Wait, so a child blocked on a full pipe cannot hang
    // the test.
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
  // Only the first occurrence is replaced. When the text is absent, ASSERT records a fatal failure
  // and returns before the file is rewritten.
  void Replace(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = Text(name);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
    // The file is written in binary so the CRLF line ends stay as they are.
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
  // The instrument at address 0 has 59 parameters, one output line each.
  const std::string out = Params(0, "--list", &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("P04 value=5.00 unit=m min=0.00 max=8.00 editable=yes name=\"Maximum measuring distance (H)\"\n"));
  EXPECT_THAT(out, HasSubstr("P20 value=2 unit= min=0 max=9 editable=yes name=\"Damping time\"\n"));
  EXPECT_EQ(59, std::count(out.begin(), out.end(), '\n')) << out;
}

TEST_F(HartctlFiles, AnEditedFileWritesOnlyWhatChanged) {
  int status = -1;
  // Save, then load the unchanged file: nothing is written. After P20 is changed from 2 to 5 in
  // the CSV (columns: ID, type, value), only that one parameter is written.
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
  // Address 3 holds 14 parameters. The extension picks the file form, and each form saved with
  // --crc loads back with nothing written.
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
  // Only the start of an XML document, so the parser fails on it.
  std::ofstream(File("notxml.par")) << "<Parameter_Settings_File><Header>";
  std::filesystem::copy_file(File("ue.par"), File("damaged.par"));
  // P20's value changes in the checksummed file but the checksum does not, so loading must detect
  // the mismatch.
  Replace("damaged.par", "ID=\"20\" Type=\"1\" Value=\"2\"", "ID=\"20\" Type=\"1\" Value=\"3\"");
  // A copy of ue.csv with P20's line (line 16) or its end changed.
  const auto edited = [&](const std::string& name, const std::string& line) {
    std::filesystem::copy_file(File("ue.csv"), File(name));
    Replace(name, "P20,1,2\r\n", line);
  };
  // P20 takes whole numbers from 0 to 9 with type 1. Each file below breaks one of those rules,
  // repeats the row, or puts a formula in the value.
  edited("high.csv", "P20,1,15\r\n");
  edited("fraction.csv", "P20,1,3.7\r\n");
  edited("real-fraction.csv", "P20,0,3.7\r\n");
  edited("type.csv", "P20,7,2\r\n");
  edited("empty.csv", "P20,1,\r\n");
  edited("twice.csv", "P20,1,5\r\nP20,1,2\r\n");
  edited("formula.csv", "P20,1,=1+4\r\n");
  std::filesystem::copy_file(File("ue.csv"), File("cut.csv"));
  // Dropping the last 3 bytes removes the final CRLF and one character before it.
  std::filesystem::resize_file(File("cut.csv"), std::filesystem::file_size(File("cut.csv")) - 3);
  std::ofstream(File("huge.csv")) << "Parameter Identification Number,Parameter Type,Parameter Value\r\n";
  // The file is extended past the 10 MB limit: 11 × 1024 × 1024 = 11534336 bytes.
  std::filesystem::resize_file(File("huge.csv"), 11 * 1024 * 1024);
  struct Case {
    int address;
    std::string file;
    std::string says;
  };
  const Case cases[] = {
      {3, "ue.par", "is for instrument type 3"},
      {0, "missing.par", "does not exist"},
      {0, "notxml.par", "not well-formed XML"},
      {0, "damaged.par", "checksum"},
      {0, "high.csv", "high.csv line 16: '15' is above the maximum 9 of P20."},
      {0, "fraction.csv", "fraction.csv line 16: '3.7' is not a whole number."},
      {0, "real-fraction.csv", "real-fraction.csv line 16: '3.7' is not a whole number, and P20 takes whole numbers."},
      {0, "type.csv", "type.csv line 16: '7' is not a parameter type"},
      {0, "empty.csv", "empty.csv line 16: 'P20' has no value."},
      {0, "twice.csv", "twice.csv line 17: 'P20' is given a second time (first on line 16)."},
      {0, "formula.csv", "formula.csv line 16: '=1+4' is not a number."},
      {0, "cut.csv", "ends without a line end: the file was cut off"},
      {0, "huge.csv", "the file is 11 MB (11534336 bytes), larger than the 10 MB a file to load may be"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = Params(c.address, "--load " + File(c.file), &status);
    // Every bad file must end with status 1 and exactly one output line, and with no written=
    // count, so the file is refused before anything is sent.
    EXPECT_EQ(1, status) << c.file << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << c.file;
    EXPECT_THAT(out, Not(HasSubstr("written="))) << c.file;
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
  }
  // P20 still holds its original 2 after all the refused loads.
  EXPECT_THAT(Params(0, "--list"), HasSubstr("P20 value=2 unit="));
  // A file's own faults are found before the line is opened: no port is needed to find them.
  int status = -1;
  const std::string out = Ctl("params /dev/no-such-port --address 0 --load " + File("formula.csv"), &status);
  EXPECT_EQ(1, status);
  EXPECT_THAT(out, HasSubstr("formula.csv line 16: '=1+4' is not a number."));
  // The message never mentions the port, so the file was checked without opening the line.
  EXPECT_THAT(out, Not(HasSubstr("port")));
}

// The instrument at address 0 is locked with the password 4711.
class HartctlLockedFiles : public HartctlFiles {
protected:
  // The lock option reaches hartsim through the base fixture's simOptions.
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
  // current tracks P20's value in the file, so each case replaces the value the previous case
  // left.
  std::string current = "2";
  for (const Case& c : cases) {
    Replace("ue.csv", "P20,1," + current + "\r\n", "P20,1," + c.value + "\r\n");
    current = c.value;
    Environment = c.environment;
    int status = -1;
    const std::string out = Params(0, "--load " + File("ue.csv") + " " + c.options, &status);
    EXPECT_EQ(c.status, status) << c.environment << " " << c.options << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << out;
    // No output may show the password, whether it came from a file or from the environment.
    EXPECT_THAT(out, Not(HasSubstr("4711")));
    // After a successful write, a list run without any password confirms that the new value
    // reached the instrument.
    if (c.status == 0) {
      Environment = "env -u HARTCTL_PASSWORD";
      EXPECT_THAT(Params(0, "--list"), HasSubstr("P20 value=" + c.value + " unit="));
    }
  }
  // The instrument locks again once the writes are done.
  Environment = "env -u HARTCTL_PASSWORD";
  // Setting the file back to 2 differs from the instrument's 7, so the load needs a write and runs
  // into the lock again.
  Replace("ue.csv", "P20,1,7\r\n", "P20,1,2\r\n");
  EXPECT_THAT(Params(0, "--load " + File("ue.csv")), HasSubstr("locked by a password"));
}

TEST_F(HartctlFiles, ABadTableFileIsRefusedWithItsLineAndTheTableIsKept) {
  const std::string table = "table " + path + " --address ";
  // Address 1's table is saved first so it can be compared after the refused loads.
  ASSERT_THAT(Ctl(table + "1 --save " + File("before.csv")), HasSubstr("saved=4"));
  ASSERT_THAT(Ctl(table + "0 --save " + File("t.csv")), HasSubstr("saved=4"));
  const std::string good = Text("t.csv");
  // Each bad file is address 0's good table with one edit.
  const auto edited = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::ofstream(File(name), std::ios::binary) << good;
    Replace(name, from, to);
  };
  edited("letter.csv", "2.50;7.20", "2.5O;7.20");
  edited("formula.csv", "0.50;0.80", "=0.5;+0.8");
  edited("one-field.csv", "2.50;7.20", "@2.5");
  // The explicit length of 9 keeps the NUL byte inside the string. The expected message shows it
  // escaped as \x00.
  edited("nul.csv", "2.50;7.20", std::string("2.5\0;7.20", 9));
  // 0.40 is not above the level of the pair before it, so the levels stop rising.
  edited("falling.csv", "2.50;7.20", "0.40;7.20");
  // Dropping the CRLF after the last pair makes the file end without a line end.
  edited("cut.csv", "15.20\r\n", "15.2");
  struct Case {
    std::string file, says;
  };
  const Case cases[] = {
      {"letter.csv", "letter.csv line 4: '2.5O' is not a number."},
      {"formula.csv", "formula.csv line 3: '=0.5' is not a number."},
      {"one-field.csv", "one-field.csv line 4: '@2.5' is not two numbers separated by \";\"."},
      {"nul.csv", "nul.csv line 4: '2.5\\x00' is not a number."},
      {"falling.csv", "falling.csv line 4: '0.40;7.20' has a level that does not rise above the pair before it."},
      {"cut.csv", "cut.csv line 5: '5.00;15.2' ends without a line end"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string out = Ctl(table + "1 --load " + File(c.file), &status);
    EXPECT_EQ(1, status) << c.file << ": " << out;
    EXPECT_THAT(out, HasSubstr(c.says)) << c.file;
    EXPECT_THAT(out, Not(HasSubstr("written="))) << c.file;
    // Each refusal is a single line with status 1 and no written= count.
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
  }
  ASSERT_THAT(Ctl(table + "1 --save " + File("after.csv")), HasSubstr("saved=4"));
  // Identical saves before and after show that no refused file changed the table.
  EXPECT_EQ(Text("before.csv"), Text("after.csv"));
}

TEST_F(HartctlFiles, TableMovesBetweenInstrumentsAndEchoMapIsSaved) {
  int status = -1;
  const std::string table = "table " + path + " --address ";
  EXPECT_EQ("saved=4 file=" + File("t.csv") + "\n", Ctl(table + "0 --save " + File("t.csv"), &status));
  // Address 0's table loads into address 1 with all 4 pairs written, and saving it back gives the
  // same bytes.
  EXPECT_EQ("written=4 refused=0\n", Ctl(table + "1 --load " + File("t.csv"), &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ("saved=4 file=" + File("t1.csv") + "\n", Ctl(table + "1 --save " + File("t1.csv"), &status));
  EXPECT_EQ(Text("t.csv"), Text("t1.csv"));
  // The own form names its instrument: another type refuses it.
  ASSERT_THAT(Ctl(table + "0 --save " + File("t.lin")), HasSubstr("saved=4"));
  // The .lin form records its instrument type, so the instrument at address 3 refuses it.
  EXPECT_THAT(Ctl(table + "3 --load " + File("t.lin"), &status), HasSubstr("another kind of instrument"));
  EXPECT_EQ(1, status);

  // Given a name without an extension, echomap saves to e.map.
  const std::string out = Ctl("echomap " + path + " --address 0 --save " + File("e"), &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_THAT(out, HasSubstr("file=" + File("e.map")));
  EXPECT_THAT(Text("e.map"), HasSubstr("<Echomap_Data>"));
  // The instrument at address 3 has no echo map, and the command ends with status 1.
  EXPECT_THAT(Ctl("echomap " + path + " --address 3 --save " + File("x.map"), &status),
              HasSubstr("does not deliver an echo map"));
  EXPECT_EQ(1, status);
}

}  // namespace
