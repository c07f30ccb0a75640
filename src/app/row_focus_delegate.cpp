/*
 * Paints each cell normally with the focus state cleared. Then, in cells of the current row while
 * the view has focus, it draws that cell's share of the frame: top and bottom edges in every cell,
 * the left edge only in the first visual column, the right edge only in the last.
 */
#include "app/row_focus_delegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QPen>
#include <QTableView>

RowFocusDelegate::RowFocusDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

void RowFocusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem plain(option);
  plain.state &= ~QStyle::State_HasFocus;
  QStyledItemDelegate::paint(painter, plain, index);
  const QModelIndex current = view_->currentIndex();
  if (!view_->hasFocus() || !current.isValid() || current.row() != index.row()) return;
  // Two pixels in the text colour: visible on the selection colour and on any cell background.
  painter->save();
  painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::WindowText), 2));
  const QRect r = option.rect.adjusted(1, 1, -1, -1);
  painter->drawLine(r.topLeft(), r.topRight());
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  const QHeaderView* header = view_->horizontalHeader();
  // The visual index is used, so the frame's ends follow columns the user has moved.
  const int visual = header->visualIndex(index.column());
  if (visual == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
  if (visual == header->count() - 1) painter->drawLine(r.topRight(), r.bottomRight());
  painter->restore();
}
