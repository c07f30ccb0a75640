#pragma once
// The device list's table: a Qt model over the rows of a network's device list, row for row as
// the rows change. Column 0 carries the check box; the row state picks the colours; editable
// cells hand the entered text to the window, which checks it and writes it to the instrument.
#include <QAbstractTableModel>

#include <functional>

#include "shell/device_list_rows.h"

class DeviceTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit DeviceTableModel(TDeviceListRows& rows, QObject* parent = nullptr);
  ~DeviceTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : dlc_ColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Editing is allowed (not while polling or scanning).
  void SetEditingAllowed(bool on) { editingAllowed_ = on; }
  // Modem-error mode: every cell drawn grey.
  void SetGreyed(bool on);

  // The user checked or unchecked a row.
  std::function<void(int row, bool on)> OnCheckChanged;
  // The user finished editing a cell with a changed text.
  std::function<void(int row, TDeviceListColumn column, const QString& text)> OnEdited;

private:
  void RowChanged(int row);

  TDeviceListRows& rows_;
  int shown_ = 0;
  bool editingAllowed_ = true;
  bool greyed_ = false;
};
