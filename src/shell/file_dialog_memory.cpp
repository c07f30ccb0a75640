/*
 * Keeps, per kind of file, the folder last used, and builds default file names from a tag and a
 * date. The kind is lower-cased on every lookup and store, so "PAR" and "par" share one entry.
 * Read replaces the whole map from one ini section. Remember changes one entry and calls OnChange
 * only when the folder really differs, so a caller can plan a save from it. Write erases the
 * section first, so kinds no longer in the map leave the file.
 */
#include "shell/file_dialog_memory.h"

#include <cctype>
#include <cstdio>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "/data/a.par" gives "/data", and "/a.par" gives "/". "a.par" has no slash and gives "", so
// Remember ignores it.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void TLastFolders::Read(const IniFile& ini) {
  folders_.clear();
  for (const std::string& key : ini.Keys(kSection)) {
    const std::string folder = ini.ReadString(kSection, key);
    // Only absolute paths are kept. An empty or relative value is skipped. Keys that differ only
    // in case collapse into one entry, and the later one wins.
    if (!folder.empty() && folder.front() == '/') folders_[Lower(key)] = folder;
  }
}

void TLastFolders::Write(IniFile& ini) const {
  ini.EraseSection(kSection);
  for (const auto& [kind, folder] : folders_) ini.WriteString(kSection, kind, folder);
}

std::string TLastFolders::Folder(const std::string& kind) const {
  const auto it = folders_.find(Lower(kind));
  return it == folders_.end() ? std::string() : it->second;
}

void TLastFolders::Remember(const std::string& kind, const std::string& filePath) {
  const std::string folder = FolderOf(filePath);
  if (kind.empty() || folder.empty()) return;
  // For a new kind, operator[] creates an empty entry, so any non-empty folder counts as news
  // below.
  std::string& known = folders_[Lower(kind)];
  if (known == folder) return;
  known = folder;
  if (OnChange) OnChange();
}

std::string FileKindOfFilter(const std::string& filter) {
  const auto star = filter.find("*.");
  if (star == std::string::npos) return {};
  std::size_t end = star + 2;
  while (end < filter.size() && (std::isalnum(static_cast<unsigned char>(filter[end])) || filter[end] == '_')) ++end;
  return Lower(filter.substr(star + 2, end - star - 2));
}

std::string TagDateFileName(const std::string& tag, const TDateTimeParts& date, const std::string& ext) {
  std::size_t begin = 0, end = tag.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(tag[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(tag[end - 1]))) --end;
  std::string name = tag.substr(begin, end - begin);
  // The tag is already trimmed here, so " LT/101 " has become "LT/101" and is now "LT_101".
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
        static_cast<unsigned char>(c) < 0x20)
      c = '_';
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return (name.empty() ? std::string() : name + "_") + day + ext;
}
