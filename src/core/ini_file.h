#pragma once
// The program's settings file: an INI text of "[Section]" headers and "Key=Value" lines.
//  - Sections and keys keep the order in which they were read or first written.
//  - Section and key names are looked up without regard to (ASCII) case; the spelling first
//    seen is the one written back.
//  - Booleans are written as "1"/"0" and read as integers, non-zero meaning true.
//  - Reals are written with the decimal separator the caller passes and read with either
//    "," or ".", so a file keeps working when the user's number format changes.
//  - A value that cannot be read as the asked type gives the caller's default.
// Reading accepts LF or CR LF line ends, blanks around names and values, and comment lines
// starting with ";" or "#" (which are not kept). A key repeated inside a section keeps its
// last value. Saving is atomic: a failed save leaves the file as it was.
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
  IniFile() = default;
  explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

  // Replaces the content by the file's. A missing file gives an empty content and false (the
  // caller usually goes on with defaults); the error text tells why.
  bool Load(std::string* error = nullptr);
  // Writes the content to FileName atomically.
  bool Save(std::string* error = nullptr) const;

  void LoadFromText(std::string_view text);
  std::string SaveToText() const;

  void Clear() { sections_.clear(); }
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def = {}) const;
  long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  // Line breaks inside a value would break the file; they are written as blanks.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, long long value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value, char decimalSeparator = '.');

private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& SectionFor(std::string_view name);
  const std::string* FindValue(std::string_view section, std::string_view key) const;
  void Put(Section& section, std::string_view key, std::string value);

  std::string fileName_;
  std::vector<Section> sections_;
};
