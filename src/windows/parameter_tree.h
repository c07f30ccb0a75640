#pragma once
// The table both parameter tables draw into: one row per parameter (found by its number), the
// read-only and change marks each row carries, the caption rows of the groups (in display order,
// removed when their last row goes), a double click or Enter without modifiers as "edit the
// selected row", and the popup entries both tables offer.
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "windows/parameter_rows.h"

class QAction;

class ParameterTree : public QTreeWidget {
public:
  ParameterTree(const QStringList& headers, const QList<int>& widths, QWidget* parent);

  // Double click on a parameter row, or Enter without modifier keys.
  std::function<void()> OnEdit;
  // The check of a parameter row changed (by the user or the program).
  std::function<void(QTreeWidgetItem* row)> OnCheckToggled;

  // The parameter number of a row (-1 for a group row or none).
  static int NumberOf(const QTreeWidgetItem* row);
  // The read-only mark ("RDO" or "") and the change mark ("*" or "") of a row.
  static QString ReadOnlyMarkOf(const QTreeWidgetItem* row);
  static QString ChangeMarkOf(const QTreeWidgetItem* row);
  static void SetReadOnlyMark(QTreeWidgetItem* row, const QString& mark);
  static void SetChangeMark(QTreeWidgetItem* row, bool changed);
  // The state image of a status image index (ParamRows::StateImage).
  static QIcon StateIcon(int index);

  // Parameter rows, in display order.
  std::vector<QTreeWidgetItem*> Rows() const;
  int RowCount() const;
  QTreeWidgetItem* RowOf(int number) const;
  // A new checkable row of parameter `number`, under the caption row of `group` when `grouped`
  // and the group is one of ParamRows::Group, else at the top level.
  QTreeWidgetItem* NewRow(int number, int group, bool grouped);
  // Deletes a row, and its group's caption row when it was the last one.
  void RemoveRow(QTreeWidgetItem* row);
  // Deletes every row.
  void ClearRows();
  void SetAllChecked(bool checked);
  void InvertChecks();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QTreeWidgetItem* GroupRow(int group);

  QTreeWidgetItem* groups_[ParamRows::grp_Count] = {};
};

// The popup entries of the parameter tables, created for `owner` (the owner connects them);
// "Group view On" is checkable and on.
struct ParameterTableActions {
  explicit ParameterTableActions(QWidget* owner);
  // The menu in its order, with its separators, at `globalAt`.
  void Popup(QWidget* owner, const QPoint& globalAt) const;

  QAction *SelectAll, *DeselectAll, *SelectInvert, *OnlyParams, *OnlyInfo, *Edit, *SetDefault, *SetLast, *GroupView;
};
