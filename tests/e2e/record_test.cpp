// hartctl record against hartsim on a pseudo-terminal: a run killed without warning leaves a file
// of whole records, and a second run continues it under the same header.
#include "child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines ended by CR LF; false when any line is not (the file ends in half a line).
bool CrLfLines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

int Columns(const std::string& line, char separator) {
  return 1 + static_cast<int>(std::count(line.begin(), line.end(), separator));
}

TEST(HartctlRecord, KilledRunLeavesWholeRecordsAndASecondRunAppendsWithoutASecondHeader) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("hartctl_record_" + std::to_string(::getpid()) + ".csv")).string();
  std::filesystem::remove(file);
  ChildProcess sim{{HARTSIM_PATH, "--pty", "--turnaround", "5"}};
  const std::string port = sim.ReadLine();
  ASSERT_FALSE(port.empty());
  {
    ChildProcess ctl{{HARTCTL_PATH, "record", port, "--address", "0", "--out", file, "--timeout", "300", "--gap", "100"}};
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(ctl.ReadLine(30000).empty()) << "record " << i;
    ctl.Kill();  // SIGKILL, in the middle of whatever it was doing
  }
  std::vector<std::string> lines;
  ASSERT_TRUE(CrLfLines(FileText(file), lines));
  ASSERT_GE(lines.size(), 5u);
  const std::string header = lines[0];
  EXPECT_EQ(header.rfind("Time stamp [", 0), 0u) << header;
  const char separator = header[header.find(']') + 1];
  const int columns = Columns(header, separator);
  EXPECT_EQ(columns, 3);  // time, PV, current (level and level percent are off at start, as in the window)
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(Columns(lines[i], separator), columns) << lines[i];
    EXPECT_EQ(lines[i].find("Time stamp"), std::string::npos);
  }
  const std::size_t firstRun = lines.size() - 1;

  ChildProcess again{
      {HARTCTL_PATH, "record", port, "--address", "0", "--out", file, "--count", "2", "--timeout", "300", "--gap", "100"}};
  const std::string out = again.ReadAll();
  EXPECT_EQ(again.Wait(), 0) << out;
  EXPECT_NE(out.find("2 records written to " + file), std::string::npos) << out;
  ASSERT_TRUE(CrLfLines(FileText(file), lines));
  EXPECT_EQ(lines.size(), 1 + firstRun + 2);
  EXPECT_EQ(lines[0], header);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("Time stamp"), std::string::npos);

  // A file whose columns differ (the HL600 adds its SV) is refused, and left as it was.
  const std::string before = FileText(file);
  ChildProcess other{
      {HARTCTL_PATH, "record", port, "--address", "3", "--out", file, "--count", "1", "--timeout", "300", "--gap", "100"}};
  other.ReadAll();
  EXPECT_EQ(other.Wait(), 1);
  EXPECT_EQ(FileText(file), before);
  std::filesystem::remove(file);
}

}  // namespace
