/*
 * Adapts a log's line deque, held by reference, to a three-column table. The row count shown_
 * trails the deque and is brought level only through LineAdded and Cleared, which emit the
 * row-remove, row-insert or reset signals views need. data reads straight from the deque by row.
 * UpdateTimeForm compares the dates of the first and last line; when the time column's form flips,
 * it refreshes that column and emits TimeFormChanged.
 */
#include "app/log_table_model.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

// shown_ starts at the deque's size, so lines already logged show at once; the deque must outlive
// the model.
LogTableModel::LogTableModel(const std::deque<TLogLine>& lines, bool errorList, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines), errorList_(errorList), shown_(static_cast<int>(lines.size())) {
  showsDates_ = !lines_.empty() && lines_.front().Sysdate != lines_.back().Sysdate;
}

void LogTableModel::UpdateTimeForm() {
  const bool spans = !lines_.empty() && lines_.front().Sysdate != lines_.back().Sysdate;
  if (spans == showsDates_) return;
  showsDates_ = spans;
  // Only column 0 changes form, so only it is reported; with no rows nothing is reported, but
  // TimeFormChanged is still emitted.
  if (shown_ > 0) emit dataChanged(index(0, 0), index(shown_ - 1, 0), {Qt::DisplayRole, Qt::ToolTipRole});
  emit TimeFormChanged();
}

void LogTableModel::LineAdded(bool oldestRemoved) {
  // The drop is reported as row 0 before the insert, matching a deque that lost its front and then
  // grew at the back. Example: 100 rows, oldest dropped and one added: remove row 0 (99 rows),
  // then insert row 99 (100 rows).
  if (oldestRemoved && shown_ > 0) {
    beginRemoveRows({}, 0, 0);
    --shown_;
    endRemoveRows();
  }
  const int target = static_cast<int>(lines_.size());
  if (target > shown_) {
    beginInsertRows({}, shown_, target - 1);
    shown_ = target;
    endInsertRows();
  }
  UpdateTimeForm();
}

void LogTableModel::Cleared() {
  beginResetModel();
  shown_ = static_cast<int>(lines_.size());
  endResetModel();
  UpdateTimeForm();
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
  // A row past the deque's end yields an empty value instead of reading out of range.
  if (!index.isValid() || index.row() >= static_cast<int>(lines_.size())) return {};
  const TLogLine& line = lines_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (index.column() == 0)
        return QString::fromStdString(showsDates_ ? line.Sysdate + " " + line.Systime : line.Systime);
      if (index.column() == 1) return QString::fromStdString(line.ClassName);
      // CR LF pairs become one space, so a multi-line message stays on one row.
      return QString::fromStdString(line.Message).replace(QLatin1String("\r\n"), QLatin1String(" "));
    case Qt::BackgroundRole:
      switch (line.Class) {
        case LogClass_FERR:
        case LogClass_ERR:
          return QBrush(Qt::red);
        case LogClass_Retry:
        case LogClass_Failure:
          return QApplication::palette().button();
        case LogClass_Warning:
          return QBrush(Qt::yellow);
        default:
          return {};
      }
    case Qt::ForegroundRole:
      switch (line.Class) {
        case LogClass_STX:
        case LogClass_Retry:
          return QBrush(Qt::blue);
        case LogClass_ACK:
          return QBrush(QColor(0, 128, 0));
        case LogClass_Failure:
          return QBrush(QColor(128, 0, 0));
        case LogClass_FERR:
        case LogClass_ERR:
        case LogClass_Warning:
          return QBrush(Qt::black);
        default:
          return {};
      }
    default:
      return {};
  }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return tr("Systime");
    case 1:
      return errorList_ ? tr("Source") : tr("Class");
    default:
      // Every section from 2 on is the message column.
      return tr("Message");
  }
}
