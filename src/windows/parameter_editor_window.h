#pragma once
// "Device parameter Editor": opens a parameter settings file in any of its forms into a temporary
// list, shows how each loaded parameter matched the target instrument's definition, lets the user
// correct the selection and take it over ("Apply"), saves the checked parameters to a file and
// writes them to a connected instrument ("Download"). The quick operations serve the device list
// and the programming windows: SaveToFile writes an instrument's settings at once, LoadFromFile
// loads, matches and downloads, showing the window only when the user has something to decide.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "data/files/parameter_save_and_loader.h"
#include "hart/device_ident_data.h"
#include "windows/parameter_compare_window.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class THARTNetwork;
class TParameterTransfer;
class ParameterListFrame;

class ParameterEditorWindow : public QWidget {
  Q_OBJECT
public:
  // Attached to instrument `deviceIndex` of `network` (none: offline, no download).
  ParameterEditorWindow(THARTNetwork* network, int deviceIndex, QWidget* parent = nullptr);
  ~ParameterEditorWindow() override;

  // Loads `fileName` (empty: asks for one).
  void LoadFile(const QString& fileName = {});
  void Apply();
  // Saves the checked items of the shown list (empty name: asks for one).
  void SaveFile(const QString& fileName = {});
  // Asks, then writes the checked items of the target to the instrument.
  void Download();
  // Sets the shown list beside a parameter file (empty name: asks for one) in the compare view.
  void CompareWithFile(const QString& fileName = {});

  // Quick save of the target's visible settings to `fileName` (overwriting); the items written.
  int SaveToFile(const QString& fileName);
  // Quick load (and, with `download`, the write that follows). `done` gets true once the values
  // were taken over (and written without error, with `download`); the window shows itself only
  // when the matching found problems.
  void LoadFromFile(bool download, const QString& fileName, std::function<void(bool ok)> done);

  void SetUserSecurityLevel(std::uint8_t level);
  // Whether this window answers the run's error questions (off when another window of the
  // network answers them).
  void SetAnswersRunErrors(bool on) { answersErrors_ = on; }

  TParameterHolder& Target() { return *FParameterHolder; }
  TParameterHolder& Loaded() { return FParameterSaveAndLoader.TemporaryParameterHolder(); }
  ParameterListFrame* Frame() const { return FParameterList_Frm; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* DownloadButton() const { return download_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* CompareButton() const { return compare_; }
  // The compare view last opened (none when closed).
  ParameterCompareWindow* CompareView() const { return compareView_; }
  QLabel* LoadedTypeLabel() const { return loadedType_; }
  // The last load was matched and taken over.
  bool LoadedOk() const { return FNewParamHolderLoadedOk; }
  bool Downloading() const;

signals:
  // A download ended (true: without error).
  void DownloadEnded(bool ok);

protected:
  // The loaded file's identity is known (the viewer picks its instrument type here).
  virtual void LoadedIdentity(const TDeviceIdentData& loaded);
  // Attaches the target list and identity (none: the window's own).
  void AttachTarget(TParameterHolder* holder, TDeviceIdentData* identity);
  virtual void ShowTargetType();
  void ShowList(TParameterHolder& holder);
  void SetLoadedTypeText(const QString& text, bool known);
  void closeEvent(QCloseEvent* event) override;

  QComboBox* typeBox_ = nullptr;
  QLabel* loadedType_ = nullptr;

private:
  void RunLoad(const QString& fileName, bool acceptOtherType);
  void MatchingEnded(bool ok);
  void UpdateButtons();
  // Asks the password of a locked instrument, then writes.
  void StartDownload();
  void WriteChecked();
  void DownloadFinished(bool withError);
  void SetPanel(int panel, const QString& text);
  bool LoadedTypeMatchesTarget() const;

  THARTNetwork* FNetwork;
  int FDeviceIndex;
  std::unique_ptr<TParameterHolder> FOwnHolder = std::make_unique<TParameterHolder>();
  TDeviceIdentData FOwnIdentity;
  TParameterHolder* FParameterHolder = nullptr;
  TDeviceIdentData* FDeviceInfo = nullptr;
  QString loadedName_;  // the file last loaded
  TParameterSaveAndLoader FParameterSaveAndLoader;
  std::unique_ptr<TParameterTransfer> transfer_;
  ParameterListFrame* FParameterList_Frm = nullptr;
  TParameterHolder* shown_ = nullptr;
  bool FQuickMode = false;
  bool FAnyError = false;
  bool FNewParamHolderLoadedOk = false;
  bool FDownloadModeEnabled = true;
  bool FOtherTypeLoaded = false;
  bool answersErrors_ = true;
  std::uint8_t FUserSecurityLevel;
  std::function<void(bool)> quickDone_;
  bool quickDownload_ = false;
  QPushButton *apply_, *load_, *save_, *download_, *compare_;
  QStatusBar* status_ = nullptr;
  QPointer<ParameterCompareWindow> compareView_;
  QLabel* panels_[4] = {};
  QProgressBar* progress_ = nullptr;
};

class TDev_HartGeneric;

// "Device parameter Editor and Viewer": the editor without a network. The instrument type of each
// loaded file picks the parameter list it is matched against (a descriptor of that type, kept
// while files of the same type follow).
//
// The device-type box offers the automatic choice and every type of the maker; with
// UserSelectDeviceTypeEnabled the user may pick one ("Apply"), and files are then matched against
// that type's list instead of their own.
class ParameterEditorViewer : public ParameterEditorWindow {
  Q_OBJECT
public:
  explicit ParameterEditorViewer(QWidget* parent = nullptr);
  ~ParameterEditorViewer() override;
  const TDev_HartGeneric* Descriptor() const { return FMyAktDevice.get(); }

  // Lets the user choose the type; switching it off goes back to the automatic choice.
  void SetUserSelectDeviceTypeEnabled(bool on);
  bool UserSelectDeviceTypeEnabled() const { return FUserSelectDeviceTypeEnabled; }
  bool AutomaticChoice() const { return FAutomatikusKeszulekValasztas; }
  QComboBox* TypeBox() const { return typeBox_; }
  QPushButton* TypeApplyButton() const { return typeApply_; }
  // "Apply" of the type box: the chosen type's list becomes the target (the automatic entry
  // releases it).
  void ApplyDeviceType();

protected:
  void LoadedIdentity(const TDeviceIdentData& loaded) override;
  // The automatic entry while the choice is automatic, else the entry of the target's type.
  void ShowTargetType() override;

private:
  // Frees the type's descriptor; the window's own empty list becomes the target.
  void ReleaseDescriptor();
  void AttachDescriptor(std::unique_ptr<TDev_HartGeneric> descriptor);

  std::unique_ptr<TDev_HartGeneric> FMyAktDevice;
  bool FAutomatikusKeszulekValasztas = true;
  bool FUserSelectDeviceTypeEnabled = false;
  QPushButton* typeApply_ = nullptr;
};
