#pragma once
// The linearisation table: a multi-select list of the level-to-volume pairs of a TVMTHolder with
// the pair dialog, a popup menu, keyboard commands, file load and save and the table check. The
// variants add a button panel ("Get", "Send", "Del All", "Load", "Save") and the on/off switch
// "Linearization:". The frame only edits the table and saves or loads files; reading and writing
// the instrument is asked of the window through the signals.
#include <QWidget>

#include <memory>

#include "data/files/vmt_save_and_loader.h"
#include "data/vmt/vmt_holder.h"
#include "windows/vmt_table_check.h"

class QAction;
class QComboBox;
class QPushButton;
class QTableWidget;
class VMTEditDialog;

class VMTListFrame : public QWidget {
  Q_OBJECT
public:
  enum Variant { vmt_List, vmt_WithButtons, vmt_OnOff, vmt_OnOffWithButtons };
  enum Column { col_No, col_Source, col_SourceDim, col_Output, col_OutputDim, col_Status, col_Hidden, col_Count };

  explicit VMTListFrame(Variant variant = vmt_WithButtons, QWidget* parent = nullptr);
  ~VMTListFrame() override;

  // The table shown (not owned; none empties and disables the list).
  void SetVMTHolder(TVMTHolder* table);
  TVMTHolder* VMTHolder() const { return FVMTHolder; }
  // The identity handed to the file reader and writer (not owned).
  void SetDeviceInfo(TDeviceIdentData* info) { FDeviceInfo = info; }
  void SetDeleteAllEnabled(bool on);
  // The table usable (the on/off switch).
  void SetVMTEnabled(bool on);
  bool VMTEnabled() const { return FVMTEnabled; }
  // The on/off switch: 1 "Linearization on", 0 off (set by the program: no parameter change).
  void SetLinearizalasItemIndex(int index);
  int LinearizalasItemIndex() const;

  TVMTCheck Check() const { return CheckVMTTable(FVMTHolder); }
  // Selects row `itemIndex` (1-based) alone; ignored outside the rows or while hidden/disabled.
  void SelectVMTItem(int itemIndex);

  QTableWidget* List() const { return list_; }
  VMTEditDialog* PairDialog() const { return dialog_; }
  QPushButton* GetButton() const { return get_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* DelAllButton() const { return delAll_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* SaveButton() const { return save_; }
  QComboBox* SwitchBox() const { return switch_; }

  // The commands (popup entries, keys, buttons).
  void EditSelected();
  void AddNew();
  void InsertNew();
  void ClearSelected();
  void DeleteSelected();
  void ClearAll();
  void DeleteEmpty();
  void Renumber();
  void Get();
  void Send();
  void DeleteAll();
  void LoadFromFile(const QString& fileName = {});
  void SaveToFile(const QString& fileName = {});

signals:
  void VMTChanged();
  void GetRequested();
  void SendRequested();
  // The window may refuse (set `permitted` false).
  void DeleteAllRequested(bool& permitted);
  // The on/off switch changed by the user: parameter 47, digit 1, the entry index.
  void ParameterChange(int number, float value, int digit);
  void LinItemChange(int index);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Rebuild();
  void FillRow(int row);
  void UpdateCommands();
  bool FilledRowsExist() const;
  // Copies the list's selection into the pairs' selected flags; the selected rows, highest first.
  std::vector<int> SelectedRowsDescending();
  void OpenPairDialog(int row, bool add, int insertAt);
  void ShowMenu(const QPoint& at);
  void ApplySwitch(int index);
  void SaveNamed(const QString& name);

  Variant FVariant;
  TVMTHolder* FVMTHolder = nullptr;
  std::unique_ptr<TVMTHolderEventsLink> FLinkVMTHolder;
  TDeviceIdentData* FDeviceInfo = nullptr;
  TVMTSaveAndLoader FVMTSaveLoaders;
  bool FVMTEnabled = true;
  bool FDeleteGombEnabled = false;
  bool FGombokEnabled = false;
  QColor FEnabledColor, FDisabledColor;
  QTableWidget* list_ = nullptr;
  VMTEditDialog* dialog_ = nullptr;
  QComboBox* switch_ = nullptr;
  bool switching_ = false;
  QPushButton *get_ = nullptr, *send_ = nullptr, *delAll_ = nullptr, *load_ = nullptr, *save_ = nullptr;
};
