/*
 * Tests TLogModel, the per-node log. It keeps at most 1001 lines plus a list of error lines, takes
 * classes from class names and shows a node caption. It saves to a tab-separated text file with a
 * header, and can append each new line to such a file. The fixture fixes the local clock so every
 * stamp is known, and gives each test process its own scratch directory. Later tests send masked
 * frames through a TComEngine, mirror the row signals into views, and make the log file stop
 * growing.
 */
#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/virtual_event_loop.h"
#include "link/com_engine.h"
#include "link/fake_serial_device.h"
#include "link/log_model.h"

#include "list_row_mirror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

using ::testing::ElementsAre;

namespace {

// The success flag of ReadWholeFile is ignored; the checks compare the returned text itself.
std::string Read(const std::filesystem::path& path) {
  std::string text;
  ReadWholeFile(path.string(), text);
  return text;
}

class LogModelTest : public ::testing::Test {
protected:
  LogModelTest() {
    // Every line logged while this hook is set gets the same date and time, which the expected
    // strings below spell out.
    SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 14, 7, 5, 9, 0}; });
    // The process id in the name keeps test processes that run at once out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("link_log_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~LogModelTest() override {
    // The clock hook is cleared before the scratch directory is removed, so the fixed time does
    // not reach other tests.
    SetLocalClockForTesting(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  // Node 3 shows up in the caption as "[03]".
  TLogModel model{3};
};

TEST_F(LogModelTest, HoldsAtMost1001LinesAndStaysFullUntilCleared) {
  // Exactly 1001 lines fill the list without marking it full; only the next add drops the oldest
  // line.
  for (int i = 1; i <= 1001; ++i) model.Add_Log("SYS", std::to_string(i));
  EXPECT_FALSE(model.GetLogIsFull());
  bool removed = false;
  // Set after the fill, so it only sees the flag of the 1002nd add.
  model.OnLineAdded = [&](const TLogLine&, bool oldestRemoved) { removed = oldestRemoved; };
  model.Add_Log("SYS", "1002");
  EXPECT_TRUE(removed);
  EXPECT_TRUE(model.GetLogIsFull());
  ASSERT_EQ(1001u, model.Lines().size());
  EXPECT_EQ("2", model.Lines().front().Message);
  EXPECT_EQ("1002", model.Lines().back().Message);
  model.Add_Log("ERR", "x");
  EXPECT_TRUE(model.GetLogIsFull());

  model.Clear_Log();
  EXPECT_FALSE(model.GetLogIsFull());
  EXPECT_TRUE(model.Lines().empty());
  EXPECT_TRUE(model.ErrorLines().empty());
}

TEST_F(LogModelTest, ClassesComeFromTheNameAndDecideTheErrorList) {
  const struct {
    const char* name;
    LogClass_Type given;
    LogClass_Type stored;
    bool error;
  } cases[] = {
      {"WARNING", LogClass_AutoByClassName, LogClass_Warning, true},
      {"wArNiNg", LogClass_AutoByClassName, LogClass_Warning, true},
      {"SYS", LogClass_AutoByClassName, LogClass_None, false},
      {"ERR", LogClass_AutoByClassName, LogClass_ERR, true},
      {"ferr", LogClass_AutoByClassName, LogClass_FERR, true},
      {"STX", LogClass_AutoByClassName, LogClass_STX, false},
      {"ack", LogClass_AutoByClassName, LogClass_ACK, false},
      {"RETRY", LogClass_AutoByClassName, LogClass_Retry, false},
      {"Failure", LogClass_AutoByClassName, LogClass_Failure, false},
      {"SYS", LogClass_Warning, LogClass_Warning, true},  // a fixed class wins over the name
  };
  for (const auto& c : cases) {
    // Cleared for each case, so the single stored line and the error count belong to this case
    // alone.
    model.Clear_Log();
    model.Add_Log(c.name, "text", c.given);
    ASSERT_EQ(1u, model.Lines().size());
    // The class name is stored exactly as given, even with mixed case, while the class is matched
    // regardless of case.
    EXPECT_EQ((TLogLine{"2026-12-14", "07:05:09", c.name, "text", c.stored}), model.Lines()[0]) << c.name;
    EXPECT_EQ(c.error ? 1u : 0u, model.ErrorLines().size()) << c.name;
  }

  model.Clear_Log();
  // The error list follows the given class set: with only STX in it, an ERR line no longer enters
  // it.
  model.SetErrorInLogTypesList(LogClassBit(LogClass_STX));
  model.Add_Log("STX", "a");
  model.Add_Log("ERR", "b");
  ASSERT_EQ(1u, model.ErrorLines().size());
  EXPECT_EQ("a", model.ErrorLines()[0].Message);
}

TEST_F(LogModelTest, CaptionAndLinesKeptAcrossMidnight) {
  EXPECT_EQ(" - Node [03]", model.Caption());
  EXPECT_EQ("", TLogModel(-1).Caption());

  // No window needs to be open: every line is held, and a log crossing midnight says so.
  model.Add_Log("SYS", "evening");
  EXPECT_FALSE(model.SpansDays());
  // Moving the clock past midnight gives the lines two dates, which SpansDays reports.
  SetLocalClockForTesting([] { return TDateTimeParts{2026, 12, 15, 0, 0, 1, 0}; });
  model.Add_Log("SYS", "morning");
  ASSERT_EQ(2u, model.Lines().size());
  EXPECT_TRUE(model.SpansDays());
  EXPECT_EQ("2026-12-15 00:00:01\tSYS\tmorning", TLogModel::FormatLine(model.Lines()[1]));
}

TEST_F(LogModelTest, SavesTheHeaderAndEveryLine) {
  const auto file = dir / "log.txt";
  // With no lines the save fails and no file is created.
  EXPECT_FALSE(model.SaveComLogToFile(file.string()));  // nothing to save
  EXPECT_FALSE(std::filesystem::exists(file));
  model.Add_Log("SYS", "Port Closed.");
  model.Add_Log("ERR", "No answer!");
  ASSERT_TRUE(model.SaveComLogToFile(file.string()));
  EXPECT_EQ("System Time\tClass\tMessage\r\n2026-12-14 07:05:09\tSYS\tPort Closed.\r\n2026-12-14 07:05:09\tERR\tNo answer!\r\n", Read(file));
  // A successful save also records the file as the auto-append name.
  EXPECT_EQ(file.string(), model.AutoAppendFileName());
  EXPECT_FALSE(model.SaveComLogToFile((dir / "missing" / "log.txt").string()));
  // Any extension is replaced by .txt, and a name without one gets it.
  EXPECT_EQ("/tmp/a.txt", TLogModel::WithTxtExtension("/tmp/a.log"));
  EXPECT_EQ("/tmp/a.txt", TLogModel::WithTxtExtension("/tmp/a"));
}

TEST_F(LogModelTest, AutoAppendCreatesOrAppendsButRefusesAForeignFile) {
  model.Add_Log("SYS", "held");

  // A new file gets the header and the lines held now, then every new line.
  const auto fresh = dir / "fresh.txt";
  // false: an existing file is not overwritten.
  ASSERT_TRUE(model.StartAutoAppend(fresh.string(), false));
  model.Add_Log("STX", "new");
  EXPECT_EQ("System Time\tClass\tMessage\r\n2026-12-14 07:05:09\tSYS\theld\r\n2026-12-14 07:05:09\tSTX\tnew\r\n", Read(fresh));
  model.StopAutoAppend();
  model.Add_Log("SYS", "after stop");
  EXPECT_EQ(std::string::npos, Read(fresh).find("after stop"));

  // An existing log file is appended to; what it held stays.
  std::ofstream(dir / "old.txt", std::ios::binary) << "System Time\tClass\tMessage\r\n01:02:03\tSYS\told\r\n";
  ASSERT_TRUE(model.StartAutoAppend((dir / "old.txt").string(), false));
  model.Add_Log("ACK", "more");
  // Appending to an existing log writes only new lines: the "held" line present at the start is
  // not copied in, and the old header and content stay as they were.
  EXPECT_EQ("System Time\tClass\tMessage\r\n01:02:03\tSYS\told\r\n2026-12-14 07:05:09\tACK\tmore\r\n", Read(dir / "old.txt"));

  // A file without the header line is not ours: refused, left alone, the name forgotten.
  std::ofstream(dir / "notes.txt", std::ios::binary) << "shopping list\r\n";
  EXPECT_FALSE(model.StartAutoAppend((dir / "notes.txt").string(), false));
  EXPECT_FALSE(model.AutoAppendToFileModeOn());
  EXPECT_EQ("", model.AutoAppendFileName());
  // The refused file must also stay untouched when later lines are logged.
  model.Add_Log("ERR", "x");
  EXPECT_EQ("shopping list\r\n", Read(dir / "notes.txt"));

  // Overwriting replaces it.
  ASSERT_TRUE(model.StartAutoAppend((dir / "notes.txt").string(), true));
  EXPECT_TRUE(Read(dir / "notes.txt").starts_with("System Time\tClass\tMessage\r\n"));

  EXPECT_FALSE(model.StartAutoAppend((dir / "missing" / "x.txt").string(), false));
}

TEST_F(LogModelTest, TheEngineLogsIntoTheModelWithSecretsMasked) {
  VirtualEventLoop loop;
  auto owned = std::make_unique<FakeSerialDevice>();
  FakeSerialDevice* device = owned.get();
  // The engine owns the device; the raw pointer is kept only to look at what was written.
  TComEngine engine(loop, std::move(owned));
  engine.SetLogForm(&model);
  engine.Open();
  const auto file = dir / "engine.txt";
  ASSERT_TRUE(model.StartAutoAppend(file.string(), false));

  const std::vector<std::uint8_t> request{0x82, 0x80, 0x04, 0x12, 0x34, 0x56, 0x78, 0x99};
  SecretMask mask;
  // Bytes 3 to 6 are secret: 12 34 56 78 appear as "**" in the dump, while the last byte 99 does
  // not.
  mask.Mark(3, 4);
  ASSERT_TRUE(engine.Send(request.data(), static_cast<int>(request.size()), mask));
  loop.Advance(1500);  // timed out, and the line quiet for the gap: repeated
  EXPECT_EQ(request, device->writes.at(0));
  const TLogLine& last = model.Lines().back();
  EXPECT_EQ("RETRY", last.ClassName);
  EXPECT_EQ(LogClass_Retry, last.Class);
  EXPECT_EQ("OutFrame: 82 80 04 ** ** ** ** [99] ", last.Message);
  const std::string text = Read(file);
  // The file holds an STX line with the masked dump, and the clear secret bytes appear nowhere in
  // it.
  EXPECT_NE(std::string::npos, text.find("STX\tOutFrame: 82 80 04 ** ** ** ** [99] \r\n"));
  EXPECT_EQ(std::string::npos, text.find("12 34"));
}

}  // namespace

TEST_F(LogModelTest, LogWindowsFollowTheLinesRowByRow) {
  auto text = [](const TLogLine& l) { return l.ClassName + ":" + l.Message; };
  ListRowMirror lines(model.LineRows, [&] { return static_cast<int>(model.Lines().size()); },
                      [&](int row) { return text(model.Lines()[static_cast<std::size_t>(row)]); });
  ListRowMirror errors(model.ErrorLineRows, [&] { return static_cast<int>(model.ErrorLines().size()); },
                       [&](int row) { return text(model.ErrorLines()[static_cast<std::size_t>(row)]); });
  int added = 0, addedElsewhere = 0;
  model.OnLineAdded = [&](const TLogLine&, bool) { ++added; };
  // A connected handler and the assigned one both run, each once for every add.
  EventConnection second = model.OnLineAdded.Connect([&](const TLogLine&, bool) { ++addedElsewhere; });
  // Every third line is an ERR line, so the error list changes too; 1010 adds push the main list
  // past its cap of 1001.
  for (int i = 1; i <= 1010; ++i) model.Add_Log(i % 3 ? "SYS" : "ERR", std::to_string(i));
  EXPECT_EQ(lines.ModelRows(), lines.Rows());
  EXPECT_EQ(errors.ModelRows(), errors.Rows());
  EXPECT_EQ(1001, lines.Count());
  EXPECT_EQ(1010, added);
  EXPECT_EQ(1010, addedElsewhere);
  model.Clear_Log();
  EXPECT_EQ(0, lines.Count());
  // Clear_Log reaches the error view as a single reset.
  EXPECT_EQ(1, errors.resets);
}

TEST_F(LogModelTest, AFailingLogFileStopsAppendingAndSaysSoWithoutLosingALine) {
  const std::filesystem::path file = dir / "full.txt";
  ASSERT_TRUE(model.StartAutoAppend(file.string(), true));
  model.Add_Log("SYS", "written");
  std::vector<std::string> failures;
  model.OnAppendFailed = [&](const std::string& name, const std::string&) { failures.push_back(name); };
  // The file may not grow any more: every further write fails (EFBIG, as on a full disk).
  struct rlimit before {};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &before));
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = before;
  // The limit is the file's present size, so the next line cannot be added to it.
  limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file));
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
  model.Add_Log("SYS", "not written");
  model.Add_Log("SYS", "after");
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  // There is one failure report for two unwritten lines: appending stops at the first failure.
  EXPECT_THAT(failures, ElementsAre(file.string()));
  EXPECT_FALSE(model.AutoAppendToFileModeOn());
  ASSERT_GE(model.Lines().size(), 4u);
  // The line that could not be written is still held, followed directly by the ERR report and then
  // by the next line.
  EXPECT_EQ("not written", model.Lines()[model.Lines().size() - 3].Message);
  const TLogLine& report = model.Lines()[model.Lines().size() - 2];
  EXPECT_EQ("ERR", report.ClassName);
  EXPECT_EQ("Writing the log file " + file.string() +
                " failed (File too large). Appending to it has stopped; choose another file to go on.",
            report.Message);
  EXPECT_EQ("after", model.Lines().back().Message);
}
