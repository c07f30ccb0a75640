#pragma once
// Draws a frame around the current row of a row-selecting table while the table has the keyboard
// focus, so that a user working with the keys sees where Enter and the menu key act. The style's
// own focus mark (one cell, or none at all) is left out.
#include <QStyledItemDelegate>

class QTableView;

class RowFocusDelegate : public QStyledItemDelegate {
public:
  explicit RowFocusDelegate(QTableView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  QTableView* view_;
};
