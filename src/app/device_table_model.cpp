/*
 * Presents the device list rows as a Qt table model. The rows' callbacks report a changed row or a
 * reset: a row past the shown count becomes an insertion, any other row a dataChanged over all its
 * columns. Check and edit input is not written to the rows; it is passed on through OnCheckChanged
 * and OnEdited. Greyed mode overrides the colours and disables every cell.
 */
#include "app/device_table_model.h"

#include <QBrush>
#include <QDate>
#include <QLocale>

DeviceTableModel::DeviceTableModel(TDeviceListRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), shown_(rows.Count()) {
  rows_.OnRowChanged = [this](int row) { RowChanged(row); };
  rows_.OnReset = [this] {
    beginResetModel();
    shown_ = rows_.Count();
    endResetModel();
  };
}

// The callbacks capture this, so they are cleared before the model goes away.
DeviceTableModel::~DeviceTableModel() {
  rows_.OnRowChanged = nullptr;
  rows_.OnReset = nullptr;
}

void DeviceTableModel::RowChanged(int row) {
  // A change at or past shown_ means rows were appended; every row from shown_ to the last is
  // inserted at once, so shown_ 3 with Count 5 inserts rows 3 and 4.
  if (row >= shown_) {
    beginInsertRows({}, shown_, rows_.Count() - 1);
    shown_ = rows_.Count();
    endInsertRows();
    return;
  }
  emit dataChanged(index(row, 0), index(row, dlc_ColumnCount - 1));
}

void DeviceTableModel::SetGreyed(bool on) {
  if (greyed_ == on) return;
  greyed_ = on;
  if (shown_ > 0) emit dataChanged(index(0, 0), index(shown_ - 1, dlc_ColumnCount - 1));
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
  // The row is checked against rows_.Count() rather than shown_, so an index past the current rows
  // yields no data.
  if (!index.isValid() || index.row() >= rows_.Count()) return {};
  const int row = index.row();
  const auto column = static_cast<TDeviceListColumn>(index.column());
  const TDeviceListRow& r = rows_.Row(row);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (column == dlc_Date && r.HasDate)
        return QLocale().toString(QDate(r.Date.Year, r.Date.Month, r.Date.Day), QLocale::ShortFormat);
      return QString::fromStdString(rows_.CellText(row, column));
    case Qt::CheckStateRole:
      if (column == dlc_No) return r.Checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      if (column == dlc_Address || column == dlc_TxCount || column == dlc_RxCount || column == dlc_DevTypeID)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::BackgroundRole:
      // Greyed mode takes precedence over every row state.
      if (greyed_) return QBrush(QColor(160, 160, 164));
      switch (r.State) {
        case drs_InvalidID:
        case drs_InvalidIDAccepted:
          return QBrush(column == dlc_DevID || column == dlc_Status ? QColor(Qt::red) : QColor(192, 192, 192));
        case drs_AddressConflict:
          return QBrush(Qt::yellow);
        case drs_Deleted:
        case drs_Unsupported:
          return QBrush(QColor(192, 192, 192));
        default:
          return {};
      }
    case Qt::ForegroundRole:
      if (greyed_ || r.State != drs_Usable) return QBrush(Qt::black);
      return {};
    default:
      return {};
  }
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case dlc_No: return tr("No.");
    case dlc_Address: return tr("Address");
    case dlc_Factory: return tr("Factory");
    case dlc_DevTypeID: return tr("Device type ID");
    case dlc_DevID: return tr("Device ID");
    case dlc_Tag: return tr("Tag");
    case dlc_Descriptor: return tr("Descriptor");
    case dlc_Date: return tr("Date");
    case dlc_Message: return tr("Message");
    case dlc_Status: return tr("Status");
    case dlc_TimeStamp: return tr("Time Stamp");
    case dlc_TxCount: return tr("TX count");
    case dlc_RxCount: return tr("RX count");
    case dlc_Value: return tr("Value");
    default: return {};
  }
}

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Greyed cells get no flags at all, not even enabled, discarding the set built just above.
  if (greyed_) return Qt::NoItemFlags;
  const auto column = static_cast<TDeviceListColumn>(index.column());
  if (column == dlc_No && TDeviceListRows::IsUsable(rows_.Row(index.row()).State)) f |= Qt::ItemIsUserCheckable;
  if (editingAllowed_ && rows_.IsEditable(index.row(), column)) f |= Qt::ItemIsEditable;
  return f;
}

bool DeviceTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rows_.Count()) return false;
  const auto column = static_cast<TDeviceListColumn>(index.column());
  if (role == Qt::CheckStateRole && column == dlc_No) {
    // The check state is not stored here; the box shows the new state only after the rows report
    // the row as changed.
    const bool on = value.toInt() == Qt::Checked;
    if (OnCheckChanged) OnCheckChanged(index.row(), on);
    return true;
  }
  if (role == Qt::EditRole) {
    const QString text = value.toString();
    if (text == QString::fromStdString(rows_.CellText(index.row(), column))) return false;  // unchanged: abandoned
    // The text is only handed on; data() reads the cell back from the rows, so the new value shows
    // once the rows change.
    if (OnEdited) OnEdited(index.row(), column, text);
    return true;
  }
  return false;
}
