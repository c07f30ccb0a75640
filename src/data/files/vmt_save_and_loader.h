#pragma once
// Linearisation table files: the level/volume pairs of a table in its own XML form (with the
// instrument block), plain XML or CSV, and loads of those and of the older text form. A load reads
// into a temporary table with the live table's limit and units; the live table takes the pairs
// only when the file was read and its checks passed (or the owner accepted a failed count), so a
// failed load leaves the table that was there. Every field is read whole (two numbers a 32-bit
// real holds, a line that ends): the first that is not refuses the file, named with its line and
// text (LoadProblem).
#include "data/files/file_text_lines.h"
#include "data/files/save_and_loader.h"
#include "data/vmt/vmt_holder.h"

#include <string_view>
#include <vector>

// Which pairs a save writes (stored by position).
enum TSaved_VMT_ITEM_TYPE { svmt_All, svmt_Valid };

class TVMTSaveLoadSettingsClass : public TDeviceFajlSaveLoadSettings {
public:
  TVMTSaveLoadSettingsClass() : TDeviceFajlSaveLoadSettings("VMT (Linarisation table)", ".lin", dsft_CSVFile) {}
  TSaved_VMT_ITEM_TYPE SaveModeSettings() const { return FVMTSavedItemTypeSettings; }
  void SetSaveModeSettings(TSaved_VMT_ITEM_TYPE mode) { FVMTSavedItemTypeSettings = mode; }

private:
  TSaved_VMT_ITEM_TYPE FVMTSavedItemTypeSettings = svmt_Valid;
};

class TVMTSaveAndLoader : public TSaveAndLoader {
public:
  TVMTSaveAndLoader() : TSaveAndLoader(FVMTSaveLoadSettingsClass) {}

  TVMTSaveLoadSettingsClass& SaveAndLoadSettings() { return FVMTSaveLoadSettingsClass; }
  // The table saved from and loaded into (not owned).
  TVMTHolder* SavingVMTHolder() const { return FMentendoVMTHolder; }
  void SetSavingVMTHolder(TVMTHolder* holder) { FMentendoVMTHolder = holder; }

  // The pairs loaded into the table (0 on any error, and then the table is as it was).
  int LoadFromFile(const std::string& fileName) { return LoadFile(fileName); }
  // Names the loaded pair numbered `pairNumber` (its NoIndex after the load) as the load's
  // problem, with its line and text in the file: for a check of the loaded table that refuses it.
  void NoteLoadedPairProblem(int pairNumber, std::string reason);

protected:
  bool HasContainer() const override { return FMentendoVMTHolder != nullptr; }
  bool ContainerIsEmpty() const override { return !FMentendoVMTHolder || FMentendoVMTHolder->TableIsEmpty(); }
  int CountSelected() const override;
  int WriteForm(TSavedFajlTypes form, int selected, std::string& text) override;
  TSavedFajlTypes LoadFormByContent(std::string_view head) const override;
  TSavedFajlTypes LoadFormByExtension(const std::string& ext, std::string_view head) const override;
  int ReadForm(TSavedFajlTypes form, const std::string& content) override;

private:
  bool IsSelected(const TVMTItem& item) const;
  int ReadXml(const std::string& content, bool ownForm, TVMTHolder& temp);
  int ReadCsv(const std::string& content, TVMTHolder& temp);
  int ReadOlderText(const std::string& content, TVMTHolder& temp);
  int ReadXmlPairs(const std::string& content, const pugi::xml_node& data, TVMTHolder& temp, TCrcAccumulator& crc,
                   int& read);
  // Reads the pair lines of a line form (after its first line), split at `separator`.
  int ReadLinePairs(TFileLines& lines, char separator, bool zerosMarkEmpty, TVMTHolder& temp, int& read);
  // Appends a pair read from `line` (`text` the file's text of it); a pair the table has no
  // room for is counted as read but not loaded, and named.
  int AddPair(int line, std::string_view text, float input, float output, TVMTHolder& temp, int read);
  // The end of a line-form read: codes of the line forms, then the hand-over.
  int FinishLines(int read, TVMTHolder& temp);
  // Hands the temporary table over when `code` passes (or the owner accepts it).
  int HandOver(int appended, int code, TVMTHolder& temp);

  TVMTSaveLoadSettingsClass FVMTSaveLoadSettingsClass;
  TVMTHolder* FMentendoVMTHolder = nullptr;
  // Where each loaded pair came from (by its number less one): its line and text in the file.
  struct TPairSource {
    int Line = 0;
    std::string Text;
  };
  std::vector<TPairSource> FPairSources;
};
