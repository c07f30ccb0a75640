#pragma once
// The settings every file kind shares (title, version, checksum, the form to write, the own
// form's extension) and what the last load found in a file's header.
#include "core/clock.h"

#include <functional>
#include <string>
#include <string_view>

// The form to write (stored by position: keep the order).
enum TDefaultSaveFajlTypes { dsft_AutoByExt, dsft_SysDefFile, dsft_XMLFile, dsft_CSVFile, dsft_TEXTFile };
// The form a save actually wrote, or a load read.
enum TSavedFajlTypes { sft_NotDefined, sft_SysDefFile, sft_XMLFile, sft_CSVFile, sft_TEXTFile };

// The program's own version as headers carry it (four decimal numbers).
inline constexpr const char* kProgramFileVersion = "1.0.0.0";
// The file-format version every header carries as "ModuleVersion".
inline constexpr const char* kFileModuleVersion = "2.0.0.0";

class TDeviceFajlSaveLoadSettings {
public:
  // `maxForm`: the last form the kind can write (dsft_TEXTFile for parameter sets).
  TDeviceFajlSaveLoadSettings(std::string title, std::string ownExtension, TDefaultSaveFajlTypes maxForm)
      : FTitle(std::move(title)), FSysDefFileExt(std::move(ownExtension)), FMaxForm(maxForm) {}
  virtual ~TDeviceFajlSaveLoadSettings() = default;

  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string_view title) { FTitle = title; }
  // The program's version while automatic, else the stored text.
  std::string VersionNumber() const { return FAutoVersionNum ? kProgramFileVersion : FVersionNum; }
  // Only while automatic is off.
  void SetVersionNumber(std::string_view text) {
    if (!FAutoVersionNum) FVersionNum = text;
  }
  bool VersionNumberAuto() const { return FAutoVersionNum; }
  void SetVersionNumberAuto(bool on) { FAutoVersionNum = on; }
  bool VersionNumberIncludeOn() const { return FIncludeVersionNumberOn; }
  void SetVersionNumberIncludeOn(bool on) { FIncludeVersionNumberOn = on; }
  bool CRCCheckSumOn() const { return FCRCCheckSumOn; }
  void SetCRCCheckSumOn(bool on) { FCRCCheckSumOn = on; }
  TDefaultSaveFajlTypes DefaultSaveFileType() const { return FDefaultSaveFileType; }
  // A form the kind cannot write is refused (false) and the old setting kept.
  bool SetDefaultSaveFileType(int form) {
    if (form < dsft_AutoByExt || form > FMaxForm) return false;
    FDefaultSaveFileType = static_cast<TDefaultSaveFajlTypes>(form);
    return true;
  }
  TSavedFajlTypes AktSaveFileType() const { return FAktSaveFileType; }
  void SetAktSaveFileType(TSavedFajlTypes form) { FAktSaveFileType = form; }
  const std::string& DefaultFileExt() const { return FSysDefFileExt; }
  void SetDefaultFileExt(std::string_view ext) { FSysDefFileExt = ext; }
  bool TextFormSupported() const { return FMaxForm >= dsft_TEXTFile; }

private:
  std::string FTitle;
  std::string FVersionNum;
  bool FAutoVersionNum = true;
  bool FIncludeVersionNumberOn = true;
  bool FCRCCheckSumOn = false;
  TDefaultSaveFajlTypes FDefaultSaveFileType = dsft_AutoByExt;
  TSavedFajlTypes FAktSaveFileType = sft_NotDefined;
  std::string FSysDefFileExt;
  TDefaultSaveFajlTypes FMaxForm;
};

// What the last load found in a header. Every setter that changes a value marks the record valid
// and signals the change.
class TLoadedFileInfo {
public:
  void InitValues() {
    FTitle.clear();
    FVersionNum.clear();
    FModuleVersionNum.clear();
    FCreateDateTime = TDateTimeParts{0, 0, 0};
    FValidOk = false;
  }
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string_view v) { Store(FTitle, std::string(v)); }
  const std::string& VersionNumber() const { return FVersionNum; }
  void SetVersionNumber(std::string_view v) { Store(FVersionNum, std::string(v)); }
  const std::string& ModuleVersionNumber() const { return FModuleVersionNum; }
  void SetModuleVersionNumber(std::string_view v) { Store(FModuleVersionNum, std::string(v)); }
  const TDateTimeParts& CreateDate() const { return FCreateDateTime; }
  void SetCreateDate(const TDateTimeParts& v) { Store(FCreateDateTime, v); }
  bool ValidOk() const { return FValidOk; }

  std::function<void(TLoadedFileInfo& sender)> OnChanged;

private:
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    FValidOk = true;
    if (OnChanged) OnChanged(*this);
  }

  std::string FTitle, FVersionNum, FModuleVersionNum;
  TDateTimeParts FCreateDateTime{0, 0, 0};
  bool FValidOk = false;
};
