#pragma once
// The programming window of the maker's instruments: the profile window with the numbered
// parameters (P00..P99) of the instrument's parameter list, its linearisation table, the device
// password, the maker's status text, restart and settings files. On opening it reads the
// instrument's status (and, in the model windows, every parameter in use). Edits of parameters
// and of the table are sent together with the universal fields by "Send", inside remote mode;
// every write asks the device password first when the instrument is locked.
//
// The model windows add their basic view (frames bound to parameters and digits of parameters)
// through the hooks below.
#include "windows/hart_generic_profile_prg_wform.h"

#include <functional>
#include <set>

#include "windows/parameter_transfer.h"

class QDateEdit;
class TParameters_Frame;
class QGroupBox;
class QLabel;
class QLineEdit;
class THART_QorGeneric;
class TParameterHolder;
class TParameterItems;
class VMTListFrame;

class THARTQorGenericPrgWForm : public THARTGenericProfilePrgWForm {
  Q_OBJECT
public:
  // What is read when the window opens.
  enum TAutoRead : unsigned { t_dwnl_status = 1, t_dwnl_pr_settings = 2, t_dwnl_exit_when_not_succesfull = 4 };
  static constexpr int kHwCodeParameter = 98, kSwVersionParameter = 97;

  explicit THARTQorGenericPrgWForm(TDev_HartGeneric& descriptor, QWidget* parent = nullptr);
  ~THARTQorGenericPrgWForm() override;

  void SetAutoDownloadDeviceSettingsATFormShow(unsigned set) { FAutoDownloadDeviceSettingsATFormShow = set; }
  unsigned AutoDownloadDeviceSettingsATFormShow() const { return FAutoDownloadDeviceSettingsATFormShow; }

  bool ParameterItemChanged() const { return FParameterItemChanged; }
  bool VMTItemSettingsChanged() const { return FVMT_ItemSettingsChanged; }
  bool LinearisationOn() const { return FVMT_LinearizalasOn; }
  bool HasChangesToSend() const override;
  // Parameters whose value in this window is not the instrument's: not read since the window
  // opened (a read cut short, a parameter the instrument would not give). Edited and loaded values
  // are the user's and leave the set.
  const std::set<int>& NotRead() const { return FNotRead; }

  // ---- refreshers ----
  void UpdateDeviceStatusPanelFromHART_ErrANDStat() override;
  void UpdateAddressingFields() override;
  void UpdateTagAndDateFields() override;
  void UpdateMessageFields() override;
  // Copies the instrument's value of parameter `index` into the list and the basic view.
  void UpdateParameterItem(int index);

  // The maker's status text (panel 2).
  QString MakerStatusText() const;
  // Stores `value` into digit `digit` of parameter `number` (as a frame's control does); when
  // the parameter really changed it is marked for writing and "Send" is enabled.
  void ParameterChange(int number, float value, int digit);

  // ---- buttons (also what tests press) ----
  void RefreshSettings() { DownloadDeviceSettings(); }
  void ChangePassword();
  void ClearPassword();
  void Restart();
  // The parameter page's buttons: read or write the checked rows, load the defaults.
  void GetParameters();
  void SendParameters();
  void LoadDefaults();
  void GetTable();
  void SendTable();

  // ---- what tests and the screenshots reach ----
  TParameters_Frame* ParameterFrame() const { return FParameters; }
  VMTListFrame* TableFrame() const { return FTable; }
  QPushButton* ChangePasswordButton() const { return FChangePassword; }
  QPushButton* ClearPasswordButton() const { return FClearPassword; }
  QPushButton* RestartButton() const { return FRestart; }
  struct TInfoBox {
    QLabel *Name, *Maker, *Picture;
    QLineEdit *Serial, *Date, *Software, *Hardware;
  };
  const TInfoBox& InfoBox() const { return FInfo; }
  // The basic view's copy of the identification fields.
  struct TMirror {
    QLineEdit *Address, *Tag, *Descriptor, *Message, *LongTag;
    QDateEdit* Date;
  };
  const TMirror& IdentificationCopy() const { return FMirror; }

protected:
  THART_QorGeneric& Maker();
  // The "Special" page, and a group of a model window added to it.
  QWidget* SpecialPage() const { return FSpecial; }
  void AddSpecialGroup(QWidget* group);
  TParameterHolder& Parameters();
  TParameterItems& Items();
  // Runs the instrument's prepared batch as `status`; says so when the network is busy.
  bool StartBatch(TSystemStatus status);
  // Runs `go` when the instrument is not locked, or after the device password was given;
  // `cancelled` when the user cancelled the password.
  void WithPassword(const std::function<void()>& go, const std::function<void()>& cancelled = {});
  // Marks every used parameter of the normal and information groups for transfer.
  void MarkReadableParameters();
  // Selects the parameters marked for transfer in the instrument's table (with their values, for a
  // write); the count selected.
  int SelectMarkedInInstrument(bool withValues);
  // No parameter stays marked, in the list or in the instrument's table.
  void ClearTransferMarks();

  // ---- hooks of the model windows ----
  // Parameter `number`'s value changed in the list (read, loaded or edited).
  virtual void ParameterDisplay(int number);
  // The hardware code (P98) is known or changed.
  virtual void HardwareCodeChanged(float /*value*/) {}
  // The basic view shows the list's values again.
  virtual void RefreshBasicView() {}
  // The version text shown for P97 and P98.
  virtual QString VersionText(int number, float value) const;
  // A text shown in the information box (descendants name the model and maker).
  virtual QString ModelName() const;
  virtual QString MakerName() const;

  // ---- overrides of the profile window ----
  void WindowShown() override;
  void Detached() override;
  void DeviceAnswer(THART_Generic& device, bool accepted) override;
  void BatchEnded(bool withError, bool cancelled, TSystemStatus status) override;
  void ExtendSendBatch(const std::function<void(bool go)>& done) override;
  void LoadSettingsFromFile() override;
  void SaveSettingsToFile() override;
  void DownloadDeviceSettings() override;
  void EnteringBasicMode() override;
  void SetLinearisationOn(bool on) { FVMT_LinearizalasOn = on; }
  // Parameter `number` was edited in a view: it is marked for writing and "Send" is enabled
  // (unless the opening read runs).
  void ParameterEditedInView(int number);
  // Marks the table as edited and enables "Send".
  void TableEdited();

private:
  // Listens to the instrument's parameter list and shows its table (again after a Detach).
  void AttachInstrument();
  void BuildInfoBox();
  void BuildParametersPage();
  void BuildTablePage();
  void BuildSpecialPage();
  void BuildIdentificationMirror();
  void UpdateInfoBox();
  // The table step of "Send", then `next` (or `done(false)`).
  void SendTableStep(const std::function<void()>& next, const std::function<void(bool)>& done);
  // Adds the write of every parameter marked for transfer (in the advanced view, of every row
  // checked in the table too) to the instrument's batch.
  void AddParameterWrites();
  // Reads the parameters marked for transfer.
  void ReadMarkedParameters();
  void WriteMarkedParameters();
  void SecurityLevelChanged(std::uint8_t level) override;
  void AcceptTransferred();
  void AcceptAll();
  void WritePassword();
  void PasswordRunEnded(bool withError, bool cancelled);
  void AfterParameterRead();
  // After a read that did not finish: the rows not read say so, and the user is told.
  void TellNotRead();
  // After a Send that did not finish: what was written, what stays marked for the next Send.
  // `answered`: the instrument answered at least once in that run.
  void TellSendCutShort(bool cancelled, bool answered);

  bool FParameterItemChanged = false;
  bool FVMT_ItemSettingsChanged = false;
  bool FVMT_LinearizalasOn = false;
  int FHwCodeParameterIDNum = kHwCodeParameter;
  unsigned FAutoDownloadDeviceSettingsATFormShow = t_dwnl_status;
  bool FFirstAutoRead = false;
  TParameterRefusals FRefusals;  // of the run on the line
  bool FPasswordRun = false;  // a password write is on the line
  bool FIgnoreEdits = false;  // the opening read runs: edits do not count
  std::set<int> FNotRead;
  std::set<int> FParamsWritten;  // confirmed by the instrument in the running Send
  bool FAnsweredInRun = false;

  TInfoBox FInfo{};
  TParameters_Frame* FParameters = nullptr;
  VMTListFrame* FTable = nullptr;
  QWidget* FSpecial = nullptr;
  QPushButton *FChangePassword = nullptr, *FClearPassword = nullptr, *FRestart = nullptr;
  TMirror FMirror{};
  std::unique_ptr<struct TParameterHolderEventLinks> FParamLinks;
};
