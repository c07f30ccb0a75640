#pragma once
// What the file dialogs remember: for each kind of file (its extension: "par", "csv", "txt" …)
// the folder last used, kept in the settings file (section "LastFolders"), so a dialog opens
// where the user was the last time; and the default name a dialog proposes for an instrument's
// file: its tag and the date ("LT-101_2026-12-14.par").
#include <functional>
#include <map>
#include <string>

#include "core/clock.h"
#include "core/ini_file.h"

class TLastFolders {
public:
  static constexpr const char* kSection = "LastFolders";

  void Read(const IniFile& ini);
  void Write(IniFile& ini) const;

  // The folder last used for `kind`; empty when none is known.
  std::string Folder(const std::string& kind) const;
  // Remembers the folder of `filePath` for `kind`; OnChange when that is news.
  void Remember(const std::string& kind, const std::string& filePath);

  std::function<void()> OnChange;

private:
  std::map<std::string, std::string> folders_;  // by kind in lower case
};

// The kind of file a dialog filter is about: the extension of its first pattern ("Parameters
// list file (*.par);;…" → "par"); empty when it names none ("*", "*.*").
std::string FileKindOfFilter(const std::string& filter);

// "<tag>_<yyyy-mm-dd><ext>": the tag without blanks at its ends and with the characters a file
// name cannot hold replaced by "_"; without a tag, the date alone.
std::string TagDateFileName(const std::string& tag, const TDateTimeParts& date, const std::string& ext);
