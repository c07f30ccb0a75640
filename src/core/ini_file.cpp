/*
 * Holds the settings as an ordered list of sections, each an ordered list of key/value entries,
 * and converts them to and from text. Load reads the file into LoadFromText, and Save writes
 * SaveToText's output atomically. Lookups go through FindSection and FindValue, which compare
 * names with SameName. Writes go through SectionFor and Put, which reuse a matching section or
 * entry before appending one, so two names differing only in ASCII case are never both stored.
 */
#include "core/ini_file.h"

#include "core/atomic_file.h"
#include "core/format.h"
#include "core/number_text.h"

#include <algorithm>

namespace {

// Only A to Z are folded; any other byte, such as one of a UTF-8 letter, must match exactly, so
// "Ä" and "ä" are different names.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// CR counts as a blank so CR LF files read like LF files; LF is not listed because lines are
// already split at it.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Each CR or LF becomes one blank, so "a\r\nb" is stored as "a  b" and the entry stays on one line
// of the saved text.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

}  // namespace

// The content is cleared before reading, so a failed read leaves it empty rather than holding what
// was there before.
bool IniFile::Load(std::string* error) {
  sections_.clear();
  std::string text;
  if (!ReadWholeFile(fileName_, text, error)) return false;
  LoadFromText(text);
  return true;
}

bool IniFile::Save(std::string* error) const { return WriteFileAtomically(fileName_, SaveToText(), error); }

void IniFile::LoadFromText(std::string_view text) {
  sections_.clear();
  // Without this, the mark would stick to the first line and a header there would not start with
  // '['.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte-order mark
  Section* current = nullptr;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Text after the first ']' is ignored and the name is trimmed, so "[ Main ] x" opens section
      // "Main".
      const auto close = line.find(']');
      // Keys under a broken header belong to no section rather than to the one before it.
      current = close == std::string_view::npos ? nullptr : &SectionFor(Trim(line.substr(1, close - 1)));
      continue;
    }
    const auto eq = line.find('=');
    // Lines before any valid header and lines without '=' are skipped; only the first '=' splits,
    // so "Url=a=b" gives value "a=b".
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // Put overwrites a repeated key, which keeps its last value but its first position and
    // spelling.
    Put(*current, key, std::string(Trim(line.substr(eq + 1))));
  }
}

// Sections are separated by one empty line, and an empty section still writes its header, so it
// survives a save and reload.
std::string IniFile::SaveToText() const {
  std::string text;
  for (const Section& section : sections_) {
    if (!text.empty()) text += '\n';
    text += '[' + section.name + "]\n";
    for (const Entry& entry : section.entries) text += entry.key + '=' + entry.value + '\n';
  }
  return text;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& section : sections_)
    if (SameName(section.name, name)) return &section;
  return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

IniFile::Section& IniFile::SectionFor(std::string_view name) {
  if (Section* found = FindSection(name)) return *found;
  sections_.push_back(Section{std::string(name), {}});
  return sections_.back();
}

const std::string* IniFile::FindValue(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  for (const Entry& entry : found->entries)
    if (SameName(entry.key, key)) return &entry.value;
  return nullptr;
}

void IniFile::Put(Section& section, std::string_view key, std::string value) {
  for (Entry& entry : section.entries)
    if (SameName(entry.key, key)) {
      entry.value = std::move(value);
      return;
    }
  section.entries.push_back(Entry{std::string(key), std::move(value)});
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindValue(section, key) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  return keys;
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* found = FindSection(section))
    std::erase_if(found->entries, [&](const Entry& e) { return SameName(e.key, key); });
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const std::string* value = FindValue(section, key);
  return value ? *value : std::string(def);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key, long long def) const {
  const std::string* text = FindValue(section, key);
  long long value = 0;
  // Hex such as "$1F" is accepted; text TryStrToInt refuses, such as "12abc" or an empty value,
  // gives def.
  return text && TryStrToInt(*text, value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const std::string* text = FindValue(section, key);
  long long value = 0;
  // Any readable non-zero integer is true, so "2" and "-1" read as true, while "true" is no
  // integer and gives def.
  return text && TryStrToInt(*text, value) ? value != 0 : def;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const std::string* text = FindValue(section, key);
  double value = 0;
  // "1,5" and "1.5" both read as 1.5.
  return text && TryStrToReal(*text, value) ? value : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Put(SectionFor(section), key, OneLine(value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value, char decimalSeparator) {
  // With separator ',' the value 0.5 is written "0,5", which ReadFloat still reads back.
  WriteString(section, key, FloatToStr(value, decimalSeparator));
}
