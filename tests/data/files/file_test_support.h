#pragma once
// Shared pieces of the file tests: a scratch folder per test, whole-file reads, and local
// settings fixed to one convention.
#include "core/atomic_file.h"
#include "data/files/local_settings_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchFolder {
public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("hart_files_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

inline std::string FileText(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

inline void WriteText(const std::string& path, const std::string& text) { WriteFileAtomically(path, text); }

// Manual settings: decimal comma with ";" lists, or decimal point with "," lists.
inline TMyLocalSettingsInfo FixedSettings(char decimal) {
  TMyLocalSettingsInfo s(LSMode_Manual);
  s.SetDecimalSeparator(decimal);
  s.SetListItemSeparator(decimal == ',' ? ';' : ',');
  s.SetDateFormat(decimal == ',' ? "yyyy.mm.dd" : "mm/dd/yyyy");
  s.SetDateSeparator(decimal == ',' ? '.' : '/');
  s.SetTimeFormat(decimal == ',' ? "h:mm:ss" : "hh:mm:ss AMPM");
  return s;
}
