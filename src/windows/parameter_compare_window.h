#pragma once
// "Compare parameters": two parameter lists side by side (an instrument's and a file's, or two
// files'), every difference marked; the user takes single values across, from either side.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/parameters/parameter_holder.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class ParameterCompareWindow : public QWidget {
  Q_OBJECT
public:
  // The lists are not owned and must outlive the window.
  ParameterCompareWindow(TParameterHolder& left, const QString& leftTitle, TParameterHolder& right,
                         const QString& rightTitle, QWidget* parent = nullptr);

  // Keeps `holder` (one of the two lists) for as long as the window lives.
  void Keep(std::unique_ptr<TParameterHolder> holder) { kept_.push_back(std::move(holder)); }
  void Refresh();
  // Parameter numbers of the rows marked as different.
  QList<int> DifferingNumbers() const;
  // Takes the value of the selected row across (toRight: from the left list into the right one).
  void TakeSelected(bool toRight);
  void SelectNumber(int number);
  void SetOnlyDifferences(bool on);
  QTreeWidget* Table() const { return table_; }

signals:
  // A value was taken into `holder`.
  void ValueTaken(TParameterHolder* holder, int number);

private:
  std::vector<std::unique_ptr<TParameterHolder>> kept_;
  TParameterHolder& left_;
  TParameterHolder& right_;
  std::uint8_t level_;
  QTreeWidget* table_;
  QCheckBox* only_;
  QLabel* summary_;
  QPushButton *toRight_, *toLeft_;
};
