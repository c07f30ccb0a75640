/*
 * Gives each record test its own scratch folder under the system temp directory, with fixed date,
 * time and separator formats and the fields PV [m] and Current [mA]. The sample store and the
 * recorder are bound to those settings. Free disk space comes from freeBytes through a test hook,
 * and the recorder's messages and log lines are collected. Helpers build the exact lines the
 * recorder should write, so tests compare whole file text.
 */
#pragma once
// A trend's archive without a window: settings with fixed formats, two or more data fields, a
// sample store and the recorder, writing into a scratch folder; messages are collected.
#include "core/atomic_file.h"
#include "record/disk_free_space.h"
#include "record/trend_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class RecordTest : public ::testing::Test {
protected:
  RecordTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder name joins suite, test and process id, so concurrent test processes never share a
    // folder; leftovers from an earlier run are removed first.
    folder = std::filesystem::temp_directory_path() /
             ("hart_record_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
              std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TCSV_FileSettings& csv = settings.CSV_FileSettings();
    csv.SetDateFormat("yyyy.mm.dd");
    csv.SetTimeFormat("hh:mm:ss");
    csv.SetDecimalSeparator(',');
    csv.SetListItemSeparator(';');
    AddField("PV", "m", true);
    AddField("Current", "mA", true);
    SetDiskFreeBytesForTesting([this](const std::string&) { return freeBytes; });
    recorder.OnMessage = [this](TRecorderMsgType type, const std::string& text) { messages.push_back({type, text}); };
    recorder.OnLog = [this](const std::string& text) { logs.push_back(text); };
    UsePath("trend.csv");
  }
  ~RecordTest() override {
    // Both hooks are cleared so they do not reach later tests.
    SetDiskFreeBytesForTesting({});
    SetRecordFileCallsForTesting({});
    std::filesystem::remove_all(folder);
  }

  void AddField(const std::string& title, const std::string& unit, bool active) {
    TMappingDataFieldsItem& item = settings.DataFieldsMap().AddItem();
    item.SetFieldName(title);
    item.SetFieldValue(title);
    item.SetFieldMUnit(unit);
    item.SetFieldActive(active);
    // The sample store gets one series per field, so adding a field keeps the two in step.
    samples.SetSeriesCount(settings.DataFieldsMap().GetCount());
  }
  void UsePath(const std::string& name) {
    path = (folder / name).string();
    settings.CSV_FileSettings().SetFilePath(path);
    // The recorder takes the new path only after ArchivePathChanged.
    recorder.ArchivePathChanged();
  }
  // Sample n: 2026.12.14 10:00:00 + n × secondsPerSample, PV = n + 0.5, current = 4 + n / 10.
  void AddSample() {
    const int n = samples.Count();
    const std::int64_t start = CivilSeconds(TDateTimeParts{2026, 12, 14, 10, 0, 0, 0});
    samples.Add(start + std::int64_t(n) * secondsPerSample, {static_cast<float>(n) + 0.5f, 4.0f + static_cast<float>(n) / 10.0f});
  }
  // The record line of sample n as written.
  static std::string Record(int n) {
    char line[80];
    // Example: sample 12 gives "2026.12.14 10:00:12;12,500;5,200\r\n", and a current with no
    // tenths is written ",000". Minutes come from n / 60, so the lines hold for n below 3600.
    std::snprintf(line, sizeof line, "2026.12.14 10:%02d:%02d;%d,500;%s\r\n", n / 60, n % 60, n,
                  n % 10 == 0 ? (std::to_string(4 + n / 10) + ",000").c_str()
                              : (std::to_string(4 + n / 10) + "," + std::to_string(n % 10) + "00").c_str());
    return line;
  }
  static std::string Records(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += Record(n);
    return text;
  }
  std::string Text() const {
    std::string text;
    ReadWholeFile(path, text);
    return text;
  }
  void Write(const std::string& text) const { WriteFileAtomically(path, text); }
  // One sample taken and handed to the recorder, as after a polling turn.
  void Turn() {
    AddSample();
    recorder.SampleAdded();
  }

  static constexpr const char* kHeader = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";

  std::filesystem::path folder;
  std::string path;
  // One GiB free by default; tests lower it to provoke warnings and stops.
  std::int64_t freeBytes = 1 << 30;
  int secondsPerSample = 1;  // the polling pace
  TArchiveSettings settings;
  TTrendSamples samples;
  TTrendRecorder recorder{settings, samples};
  std::vector<std::pair<TRecorderMsgType, std::string>> messages;
  std::vector<std::string> logs;
};
