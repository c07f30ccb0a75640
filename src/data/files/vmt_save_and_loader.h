#pragma once
// Linearisation table files: the level/volume pairs of a table in its own XML form (with the
// instrument block), plain XML or CSV, and loads of those and of the older text form. A load reads
// into a temporary table with the live table's limit and units; the live table takes the pairs
// only when the file was read and its checks passed (or the owner accepted a failed count), so a
// failed load leaves the table that was there.
#include "data/files/save_and_loader.h"
#include "data/vmt/vmt_holder.h"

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
  // The end of a line-form read: codes of the line forms, then the hand-over.
  int FinishLines(int read, TVMTHolder& temp);
  // Hands the temporary table over when `code` passes (or the owner accepts it).
  int HandOver(int appended, int code, TVMTHolder& temp);

  TVMTSaveLoadSettingsClass FVMTSaveLoadSettingsClass;
  TVMTHolder* FMentendoVMTHolder = nullptr;
};
