#pragma once
// A table model over the lines of a communication log (all lines, or only the error lines), row
// for row as the log changes: a new line is one inserted row, the oldest line dropped to make room
// is one removed row. Columns "Systime", "Class" (or "Source") and "Message"; colours by class.
// The time shows its date too while the lines held span more than one day.
#include <QAbstractTableModel>

#include <deque>

#include "link/log_model.h"

class LogTableModel : public QAbstractTableModel {
  Q_OBJECT
public:
  LogTableModel(const std::deque<TLogLine>& lines, bool errorList, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The log added a line (after dropping its oldest one, when `oldestRemoved`).
  void LineAdded(bool oldestRemoved);
  void Cleared();
  bool ShowsDates() const { return showsDates_; }

signals:
  // The time column began or stopped showing dates.
  void TimeFormChanged();

private:
  void UpdateTimeForm();

  const std::deque<TLogLine>& lines_;
  bool errorList_;
  int shown_ = 0;
  bool showsDates_ = false;
};
