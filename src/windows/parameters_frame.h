#pragma once
// The parameter table page of the maker's programming windows. It shows the items of the
// window's parameter list with their values, units and the state of their last transfer, lets
// the user edit values (each edit is raised with the number and the new value) and hands "Get",
// "Send" and "Load default" to the window after marking what they concern. It saves the checked
// rows to a parameter file and loads a file into the list.
//
// Unlike the editor's table, checking a row does not check its item (unchecking does), a new
// list starts with every row unchecked and without states, and the window writes the answers of
// the instrument into the rows (UpdateParameterItem, UpdateParameterItemATError).
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "data/files/parameter_save_and_loader.h"
#include "data/parameters/parameter_holder.h"

class ParameterTree;
struct ParameterTableActions;
class QAction;
class QPushButton;
class QTreeWidgetItem;
class TDeviceIdentData;
class TParameterEditForm;
struct THART_QorGenericParamItem;

class TParameters_Frame : public QWidget {
  Q_OBJECT
public:
  enum Column { col_Number, col_Value, col_Dim, col_Status, col_Count };

  explicit TParameters_Frame(QWidget* parent = nullptr);
  ~TParameters_Frame() override;

  // The list shown (not owned): a new list starts unchecked and without states.
  void SetParameterHolder(TParameterHolder* holder);
  TParameterHolder* ParameterHolder() const { return FParameterHolder; }
  // The identity written into saved files and checked against loaded ones (not owned).
  void SetDeviceInfo(TDeviceIdentData* identity) { FDeviceInfo = identity; }
  // A new level rebuilds the rows, keeping checks, states and change marks.
  void SetUserSecurityLevel(std::uint8_t level);
  std::uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
  void SetGroupOnParameters(bool on);
  // Off makes "Load default" unusable at once.
  void SetDefaultButtonEnabled(bool on);

  // The instrument's answer for parameter `index`: value, status, unit and attribute into the item
  // and its row.
  void UpdateParameterItem(int index, const THART_QorGenericParamItem& entry);
  // A transfer error of parameter `index`, shown as its status.
  void UpdateParameterItemATError(int index, const QString& error);
  // Every shown row from its item: value (marked "*" when changed), unit, check; no status.
  void RefreshAllParameterItemFromParametersHolder();
  // Rebuilds the rows keeping checks, states and change marks.
  void UpdateAllParameterItemFromParametersHolderAtUsedState();
  TParameterItem* GetParameterItemATPIndexNum(int number) const;
  // Checked rows.
  int GetParamCheckedNum() const;

  // The buttons, as the user presses them.
  void ParametersGetButtonClick();
  void ParametersSendButtonClick();
  void ParametersDefaultButtonClick();
  // Asks for a file name (and about overwriting); `answer` gets it, empty when cancelled.
  void ShowSaveDialogAndGetSaveFileName(std::function<void(const QString& name)> answer);
  // "Save": asks for a name, then saves the checked rows.
  void SaveButtonClick();
  // Saves the items marked for transfer to `fileName`; false when nothing was written.
  bool SaveParamToFileExecute(const QString& fileName);
  // The parameters whose values are not the instrument's (the window keeps the set; none: all are).
  void SetNotRead(const std::set<int>* numbers) { FNotRead = numbers; }
  // Saves the items marked for transfer to `fileName`, then `after`. When some of them were not
  // read the user is asked first: save only those read (the file then holds just them), or nothing.
  void SaveMarkedToFile(const QString& fileName, const std::function<void()>& after = {});
  // "Load": asks for a name (none given), loads the file into the list and refreshes the rows.
  // True when items were taken over at once; a file of another instrument type is asked about
  // first and loaded after the answer.
  bool LoadParamFromFileExecute(const QString& fileName = {});

  // Rows and the value dialog, as the user works them.
  ParameterTree* Tree() const { return tree_; }
  QTreeWidgetItem* RowOf(int number) const;
  static QString StatusOf(const QTreeWidgetItem* row);
  static QString ValueOf(const QTreeWidgetItem* row);
  void SetRowChecked(int number, bool checked);
  void SelectRow(int number);
  void EditSelected();
  // The open value dialog (none when closed).
  TParameterEditForm* ValueDialog() const { return dialog_; }
  void ResetSelected(bool toDefault);
  void OnlySelectGroup(int group);
  QPushButton* GetButton() const { return get_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* DefaultButton() const { return default_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* SaveButton() const { return save_; }

signals:
  // "Get": the checked rows' items are marked for transfer.
  void GetParametersGomb();
  // "Send": the checked, editable rows' items are marked for transfer.
  void SendParametersGomb();
  void DefaultParametersGomb();
  // The value dialog changed parameter `number` to `value`.
  void ParametersChange(int number, float value);
  // A file was loaded into the list (the number of items taken over).
  void ParametersLoaded(int taken);

private:
  void Rebuild(bool keepStates);
  void AddRow(TParameterItem& item, bool keepStates);
  void ItemChanged(TParameterItem& item);
  void SetValueCell(QTreeWidgetItem* row, const TParameterItem& item);
  void Style(QTreeWidgetItem* row);
  void RowCheckToggled(QTreeWidgetItem* row);
  void UpdateButtons();
  void ShowMenu(const QPoint& at);
  TParameterItem* ItemOf(const QTreeWidgetItem* row) const;
  // Clears the status of the checked rows and every transfer mark.
  void ClearMarksForTransfer();
  void RunLoad(const QString& fileName, bool acceptOtherType);

  TParameterHolder* FParameterHolder = nullptr;
  TDeviceIdentData* FDeviceInfo = nullptr;
  const std::set<int>* FNotRead = nullptr;
  std::unique_ptr<TParameterHolderEventLinks> FLink;
  std::uint8_t FUserSecurityLevel;
  bool FGroupViewOn = true;
  bool FDefaultGombEnabled = true;
  bool updating_ = false;
  TParameterSaveAndLoader FParameterSaveAndLoader;
  ParameterTree* tree_;
  TParameterEditForm* dialog_ = nullptr;
  QPushButton *get_, *send_, *default_, *load_, *save_;
  std::unique_ptr<ParameterTableActions> actions_;
};
