#pragma once
// The parameter table: a checkable, grouped list of the items of one parameter list, with state
// images, change marks, read-only marks and the value dialog. It follows its list through the
// list's event links; the owner reacts to checks and edits through the signals and supplies what
// "Save to file..." and "Load from file..." do.
#include <QWidget>

#include <cstdint>
#include <memory>

#include "data/parameters/parameter_holder.h"

class ParameterTree;
struct ParameterTableActions;
class QAction;
class QDialog;
class QTreeWidget;
class QTreeWidgetItem;

class ParameterListFrame : public QWidget {
  Q_OBJECT
public:
  // Columns of the table.
  enum Column { col_Number, col_Value, col_Units, col_Status, col_Count };

  explicit ParameterListFrame(QWidget* parent = nullptr);
  ~ParameterListFrame() override;

  // The list shown (not owned; none empties the table).
  void SetParameterHolder(TParameterHolder* holder);
  TParameterHolder* ParameterHolder() const { return FParameterHolder; }
  void SetUserSecurityLevel(std::uint8_t level);
  std::uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
  void SetGroupViewMode(bool on);
  bool GroupViewMode() const { return FGroupViewModeOn; }
  void SetShowStatesImages(bool on);
  void SetEditableParameters(bool on);
  void SetFocusParameterListView();

  // Rows shown (0 without a list), and the row of parameter `number` (none when not shown).
  int RowCount() const;
  QTreeWidgetItem* RowOf(int number) const;
  // The parameter number of a row (-1 for a group row).
  static int NumberOf(const QTreeWidgetItem* row);
  // The read-only and change marks of a row ("RDO"/"", "*"/"").
  static QString ReadOnlyMarkOf(const QTreeWidgetItem* row);
  static QString ChangeMarkOf(const QTreeWidgetItem* row);
  QTreeWidget* Tree() const;

  // The user checks a row (an attempt on a row that may not be checked is undone).
  void SetRowChecked(int number, bool checked);
  // Makes the row of `number` the current one.
  void SelectRow(int number);
  // Edits the selected row: the value dialog, or the refusal message.
  void EditSelected();
  // The open value dialog (none when closed).
  QDialog* ValueDialog() const { return dialog_; }

  QAction* SaveToFileAction() const { return saveAction_; }
  QAction* LoadFromFileAction() const { return loadAction_; }

  void SelectAll();
  void DeselectAll();
  void SelectInvert();
  void OnlySelectGroup(int group);

signals:
  // A check changed (by the user or the program).
  void CheckedChanged();
  // The value dialog changed an item.
  void ItemEdited(int number);

private:
  void Rebuild();
  void Resynchronise();
  void ItemChanged(TParameterItem& item);
  void AddRow(TParameterItem& item);
  void FillRow(QTreeWidgetItem* row, TParameterItem& item);
  void UpdateActions();
  // The item of the selected row when it may be edited, else none (after telling the user why).
  TParameterItem* EditableSelected();
  void ResetSelected(bool toDefault);
  void ShowMenu(const QPoint& at);
  void RowCheckToggled(QTreeWidgetItem* row);
  TParameterItem* ItemOf(const QTreeWidgetItem* row) const;

  TParameterHolder* FParameterHolder = nullptr;
  std::unique_ptr<TParameterHolderEventLinks> FParamHolderEventsLink;
  bool FEditableParameters = true;
  bool FGroupViewModeOn = true;
  std::uint8_t FUserSecurityLevel;
  bool FVisibleStatesImages = true;
  bool updating_ = false;
  ParameterTree* tree_ = nullptr;
  QDialog* dialog_ = nullptr;
  std::unique_ptr<ParameterTableActions> actions_;
  QAction *saveAction_, *loadAction_;
};
