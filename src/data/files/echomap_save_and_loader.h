#pragma once
// Echo map files, written for documentation and later analysis: the echoes of a map in its own
// XML form (with the instrument block), plain XML or CSV. There is no reader.
#include "data/echomap/echo_map_holder.h"
#include "data/files/save_and_loader.h"

// Which echoes a save writes (stored by position).
enum TSaved_EchoMap_ITEM_TYPE { sEchoMap_All, sEchoMap_Valid };

class TEchoMapSaveSettingsClass : public TDeviceFajlSaveLoadSettings {
public:
  TEchoMapSaveSettingsClass() : TDeviceFajlSaveLoadSettings("ZELVO - Echo map", ".map", dsft_CSVFile) {}
  TSaved_EchoMap_ITEM_TYPE SaveModeSettings() const { return FSaveItemTypeSettings; }
  void SetSaveModeSettings(TSaved_EchoMap_ITEM_TYPE mode) { FSaveItemTypeSettings = mode; }

private:
  TSaved_EchoMap_ITEM_TYPE FSaveItemTypeSettings = sEchoMap_Valid;
};

class TEchomapSaveAndLoader : public TSaveAndLoader {
public:
  TEchomapSaveAndLoader() : TSaveAndLoader(FEchomapSaveLoadSettingsClass) {}

  TEchoMapSaveSettingsClass& SaveAndLoadSettings() { return FEchomapSaveLoadSettingsClass; }
  // The map to save (not owned).
  TEchoMapHolder* SavingEchomapHolder() const { return FMentendoEchomapDataHolder; }
  void SetSavingEchomapHolder(TEchoMapHolder* holder) { FMentendoEchomapDataHolder = holder; }

protected:
  bool HasContainer() const override { return FMentendoEchomapDataHolder != nullptr; }
  bool ContainerIsEmpty() const override {
    return !FMentendoEchomapDataHolder || FMentendoEchomapDataHolder->TableIsEmpty();
  }
  int CountSelected() const override;
  int WriteForm(TSavedFajlTypes form, int selected, std::string& text) override;
  TSavedFajlTypes LoadFormByContent(std::string_view) const override { return sft_NotDefined; }
  int ReadForm(TSavedFajlTypes, const std::string&) override { return LoadFailed(FileResult::UnknownKind); }

private:
  bool IsSelected(const TEchoMapItem& item) const;

  TEchoMapSaveSettingsClass FEchomapSaveLoadSettingsClass;
  TEchoMapHolder* FMentendoEchomapDataHolder = nullptr;
};
