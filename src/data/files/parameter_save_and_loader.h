#pragma once
// Parameter settings files: the values of a chosen set of an instrument's parameters in four forms
// (own XML form with the instrument block, plain XML, CSV, a line-oriented text form). A load
// never writes into the target list directly: the file is read into a temporary list, each
// loaded parameter is matched against the target's definition (does it exist, is it writable,
// does the value fit its type and limits), and only the accepted values are taken over and
// marked for writing to the instrument.
//
// A file loads whole or not at all: every field is read completely and checked against the form
// (a number where the file's type says so, a whole number for an integer, a line that ends, no
// parameter twice), and the first field that fails refuses the file with its line and its text
// (LoadProblem). Values that the target's limits refuse are named the same way; the take-over
// takes every checked value or, when one of them does not fit, none.
#include "data/files/file_text_lines.h"
#include "data/files/save_and_loader.h"
#include "data/parameters/parameter_holder.h"

#include <unordered_map>
#include <vector>

// Which used items a save writes (stored by position: keep the order).
enum TParamSLSSet {
  SL_All_param,
  SL_All_NotReadOnly_param,
  SL_Checked_param,
  SL_Changed_param,
  SL_DownloadUploadSelected_param,
  SL_SortedParamByGroupType_param
};

// Extra attributes of the XML items (bits of TFieldTypes).
enum TFieldType { ftParameterNames, ftParameterDescriptor, ftParameterUnit, ftParameterUnitCode };
using TFieldTypes = std::uint8_t;
constexpr TFieldTypes FieldBit(TFieldType f) { return static_cast<TFieldTypes>(1u << f); }

// Matching status of a loaded item, kept in its StatusIndex (stored by position).
enum TParamStatusIndexek {
  pstOk,
  pstNotFound,
  pstTooLow,
  pstTooHigh,
  pstValueError,
  pstTypeNotMatch,
  pstClassNotMatch,
  pstReadOnly,
  pstValidated,
  pstSavedOk
};

// The owner's answer when matching found problems.
enum TApplyParameters { mApplyParameter, mCancelParameter, mEmptyParameter };

class TParamSaveLoadSettingsClass : public TDeviceFajlSaveLoadSettings {
public:
  TParamSaveLoadSettingsClass() : TDeviceFajlSaveLoadSettings("ZELVO - parameter list", ".par", dsft_TEXTFile) {}

  TParamSLSSet SavedModeSettings() const { return FSavedLoadSelect; }
  void SetSavedModeSettings(TParamSLSSet mode) { FSavedLoadSelect = mode; }
  TParamGroupSet SortedParamByGroupSettings() const { return FSavedParamSortedGrouptSettings; }
  void SetSortedParamByGroupSettings(TParamGroupSet groups) { FSavedParamSortedGrouptSettings = groups; }
  TFieldTypes SaveExtraFields() const { return FAddExtraFields; }
  void SetSaveExtraFields(TFieldTypes fields) { FAddExtraFields = fields; }

private:
  TParamSLSSet FSavedLoadSelect = SL_Checked_param;
  TParamGroupSet FSavedParamSortedGrouptSettings = ParamGroupSet({pt_Normal});
  TFieldTypes FAddExtraFields = 0;
};

class TParameterSaveAndLoader : public TSaveAndLoader {
public:
  using TMatchingCountEvent = std::function<void(TParameterSaveAndLoader& sender, int count)>;
  using TMatchingProgressEvent = std::function<void(TParameterSaveAndLoader& sender, int total, int position)>;
  using TMatchingEndEvent = std::function<void(TParameterSaveAndLoader& sender, bool result)>;
  using TCustomMatchingEvent =
      std::function<void(TParameterSaveAndLoader& sender, TParameterHolder& target, bool& result, TParameterHolder& loaded)>;

  TParameterSaveAndLoader();

  TParamSaveLoadSettingsClass& SaveAndLoadSettings() { return FParamSaveLoadSettingsClass; }
  // The list saved from and loaded into (not owned).
  TParameterHolder* SaveLoadParameterHolder() const { return FMentendoParametersHolder; }
  void SetSaveLoadParameterHolder(TParameterHolder* holder) { FMentendoParametersHolder = holder; }
  // The list a file is read into (owned unless one is assigned).
  TParameterHolder& TemporaryParameterHolder() { return FTempAssigned ? *FTempAssigned : FTempParameterHolder; }
  void SetTemporaryParameterHolder(TParameterHolder* holder);
  bool ReportOnParameterMatching() const { return FReportParameterMatching; }
  void SetReportOnParameterMatching(bool on) { FReportParameterMatching = on; }

  // The items taken over into the target list (0 on any error; LastErrorCodeATLoad says which).
  int LoadFromFile(const std::string& fileName) { return LoadFile(fileName); }
  // The check before taking over, the take-over, then the temporary list is emptied; a failed
  // check sets ApplyCheckFailed and takes nothing over.
  int ApplyParameter();
  // Empties the temporary list; the load error becomes 0.
  void EmptyParameter();

  // Whether a save writes `item` (used, picked by the selection setting, and no secret).
  bool IsSelectedForSave(const TParameterItem& item) const;
  // An item that holds a secret (its name says it is a password): never written to a file.
  static bool IsSecretParameter(const TParameterItem& item);

  TMatchingCountEvent OnStartCheckParametersMatching;
  TMatchingProgressEvent OnProgressParametersMatching;
  TMatchingEndEvent OnEndCheckParametersMatching;
  // Per matched item: the handler may replace the status; pstOk or pstValidated accepts the item.
  std::function<void(TParameterSaveAndLoader& sender, TParameterItem& loaded, int& status, TParameterItem* target)>
      OnParameterMatchingCheck;
  std::function<void(TParameterSaveAndLoader& sender, TParameterHolder& target, TApplyParameters& answer,
                     TParameterHolder& loaded)>
      OnParameterMatchingError;
  TCustomMatchingEvent OnCustomParameterMatchingAfterLoad;
  TCustomMatchingEvent OnCustomParameterMatchingBeforeApply;
  TMatchingCountEvent OnStartParamCheckingATApply;
  TMatchingProgressEvent OnProgressParamCheckingATApply;
  TMatchingEndEvent OnEndParamCheckingATApply;

protected:
  bool HasContainer() const override { return FMentendoParametersHolder != nullptr; }
  bool ContainerIsEmpty() const override;
  int CountSelected() const override;
  int WriteForm(TSavedFajlTypes form, int selected, std::string& text) override;
  TSavedFajlTypes LoadFormByContent(std::string_view head) const override;
  int ReadForm(TSavedFajlTypes form, const std::string& content) override;

private:
  int WriteXml(bool ownForm, int selected, std::string& text);
  int WriteCsv(std::string& text);
  int WriteText(int selected, std::string& text);
  int ReadXml(const std::string& content, bool ownForm);
  int ReadCsv(const std::string& content);
  int ReadText(const std::string& content);
  int ReadCsvItems(TFileLines& lines, char list);
  // The item lines: the last of the six `head` lines, then the rest.
  int ReadTextItems(const std::vector<std::string_view>& head, TFileLines& rest);
  int ReadXmlItems(const std::string& content, const pugi::xml_node& data, TCrcAccumulator& crc, int& read);
  // Adds a loaded item to the temporary list from the file's text of its value, converted for
  // `type`; 0, or BadLine when the value is not one of `type` or the number was given before
  // (`numberText` is the file's text of the number).
  int AddLoaded(int line, std::string_view numberText, int number, TParamValueType type, std::string_view valueText,
                TParamItemBesorolasType group = pt_NotDefined, std::uint8_t level = 0);
  // Matching and take-over after a successful read; `code` is the read's own check result.
  int MatchAndTakeOver(int code);
  bool Matching();
  bool CheckBeforeApply();
  // Takes over every checked loaded item, or none when a value does not fit its target (then
  // FTakeOverRefused is set and the items are marked).
  int TakeOver();
  void ClearTemporary();
  // The target item of a parameter number (a look-up built once per matching or take-over).
  TParameterItem* TargetOf(int number);
  void IndexTargets();
  // Records why `loaded` (at `index` of the temporary list) with `status` was refused.
  void NoteRefusal(int index, const TParameterItem& loaded, int status, const TParameterItem* target);

  TParamSaveLoadSettingsClass FParamSaveLoadSettingsClass;
  TParameterHolder* FMentendoParametersHolder = nullptr;
  TParameterHolder FTempParameterHolder;
  TParameterHolder* FTempAssigned = nullptr;
  bool FReportParameterMatching = true;
  // Where each loaded item came from (by its index in the temporary list): its line and the
  // file's text of its value.
  struct TItemSource {
    int Line = 0;
    std::string Text;
  };
  std::vector<TItemSource> FSources;
  std::unordered_map<int, int> FFirstLineOfNumber;  // while reading: the line each number was given on
  std::unordered_map<int, TParameterItem*> FTargets;
  bool FTakeOverRefused = false;
};

// The real a file's reader rebuilds for an item (what the checksum covers): the value of real
// items, the whole number of integer items, the packed text of 4-character items, 0 for free text.
float ParamFileChecksumValue(const TParameterItem& item);
