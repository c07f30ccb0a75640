/*
 * A top-level window showing CompareParameters' rows for two holders in a four-column tree, with
 * buttons to copy a differing value from one side to the other. Each row keeps its parameter
 * number and differs flag as item data on column 0, which the selection handler, the filter and
 * TakeSelected read back. Refresh rebuilds every row from the holders and reselects the previous
 * number. After a successful take, ValueTaken names the changed holder. The window deletes itself
 * on close and keeps references to both holders, so they must outlive it.
 */
#include "windows/parameter_compare_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "windows/parameter_compare.h"
#include "windows/parameter_rows.h"

namespace {
// Both roles are stored on column 0 of each row.
constexpr int kNumberRole = Qt::UserRole + 1;
constexpr int kDiffersRole = Qt::UserRole + 2;
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ParameterCompareWindow::ParameterCompareWindow(TParameterHolder& left, const QString& leftTitle, TParameterHolder& right,
                                               const QString& rightTitle, QWidget* parent)
    : QWidget(parent, Qt::Window), left_(left), right_(right), level_(ParamRows::kDefaultUserLevel) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Compare parameters"));
  table_ = new QTreeWidget(this);
  table_->setColumnCount(4);
  table_->setHeaderLabels({tr("P.No."), leftTitle, rightTitle, tr("Units")});
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setAlternatingRowColors(true);
  table_->setColumnWidth(0, 280);
  table_->setColumnWidth(1, 140);
  table_->setColumnWidth(2, 140);
  only_ = new QCheckBox(tr("Only the differences"), this);
  summary_ = new QLabel(this);
  toRight_ = new QPushButton(tr("Take across →"), this);
  toRight_->setToolTip(tr("Take the selected value from the left into the right list"));
  toLeft_ = new QPushButton(tr("← Take across"), this);
  toLeft_->setToolTip(tr("Take the selected value from the right into the left list"));
  connect(only_, &QCheckBox::toggled, this, &ParameterCompareWindow::SetOnlyDifferences);
  connect(toRight_, &QPushButton::clicked, this, [this] { TakeSelected(true); });
  connect(toLeft_, &QPushButton::clicked, this, [this] { TakeSelected(false); });
  // The take buttons are enabled only on a differing row; equal or one-sided rows cannot be taken
  // across.
  connect(table_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
    const bool differs = row && row->data(0, kDiffersRole).toBool();
    toRight_->setEnabled(differs);
    toLeft_->setEnabled(differs);
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(only_);
  buttons->addWidget(summary_, 1);
  buttons->addWidget(toLeft_);
  buttons->addWidget(toRight_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  resize(760, 560);
  Refresh();
}

void ParameterCompareWindow::Refresh() {
  // The current row's number is read before the clear, or -1 when no row is current.
  const int current = table_->currentItem() ? table_->currentItem()->data(0, kNumberRole).toInt() : -1;
  table_->clear();
  int differing = 0;
  for (const TParamComparison& row : CompareParameters(left_, right_, level_)) {
    auto* item = new QTreeWidgetItem(table_);
    item->setText(0, Q(row.Caption));
    // The side that lacks the parameter reads "(missing)".
    item->setText(1, row.OnlyRight ? tr("(missing)") : Q(row.Left));
    item->setText(2, row.OnlyLeft ? tr("(missing)") : Q(row.Right));
    item->setText(3, Q(row.Unit));
    item->setData(0, kNumberRole, row.Number);
    item->setData(0, kDiffersRole, row.Differs);
    if (row.Differs) {
      ++differing;
      QFont bold = table_->font();
      bold.setBold(true);
      for (int c = 0; c < 4; ++c) {
        item->setFont(c, bold);
        item->setBackground(c, QColor(255, 236, 200));
      }
      item->setForeground(1, QColor(170, 30, 20));
      item->setForeground(2, QColor(170, 30, 20));
    }
    // One-sided rows are greyed out; they never also get the differing style, because Differs
    // needs both sides.
    if (row.OnlyLeft || row.OnlyRight)
      for (int c = 0; c < 4; ++c) item->setForeground(c, QColor(140, 140, 140));
    // The "only differences" filter is applied again to the rebuilt rows.
    item->setHidden(only_->isChecked() && !row.Differs);
  }
  summary_->setText(differing == 0 ? tr("The two lists hold the same values.")
                                   : tr("%n parameter(s) differ.", nullptr, differing));
  // If the remembered number is no longer listed, or was -1, no row becomes current.
  SelectNumber(current);
  // With no current row, the comma expression disables both buttons.
  if (!table_->currentItem()) toRight_->setEnabled(false), toLeft_->setEnabled(false);
}

QList<int> ParameterCompareWindow::DifferingNumbers() const {
  QList<int> numbers;
  for (int i = 0; i < table_->topLevelItemCount(); ++i)
    if (table_->topLevelItem(i)->data(0, kDiffersRole).toBool()) numbers << table_->topLevelItem(i)->data(0, kNumberRole).toInt();
  return numbers;
}

void ParameterCompareWindow::SelectNumber(int number) {
  for (int i = 0; i < table_->topLevelItemCount(); ++i)
    if (table_->topLevelItem(i)->data(0, kNumberRole).toInt() == number) table_->setCurrentItem(table_->topLevelItem(i));
}

void ParameterCompareWindow::SetOnlyDifferences(bool on) {
  // When the box does not match, setting it emits toggled, which calls this again with a matching
  // value to do the hiding.
  if (only_->isChecked() != on) return only_->setChecked(on);
  for (int i = 0; i < table_->topLevelItemCount(); ++i)
    table_->topLevelItem(i)->setHidden(on && !table_->topLevelItem(i)->data(0, kDiffersRole).toBool());
}

void ParameterCompareWindow::TakeSelected(bool toRight) {
  QTreeWidgetItem* row = table_->currentItem();
  if (!row || !row->data(0, kDiffersRole).toBool()) return;
  const int number = row->data(0, kNumberRole).toInt();
  TParameterHolder& target = toRight ? right_ : left_;
  // ValueTaken is emitted only when the copy succeeds; Refresh recomputes the rows either way.
  if (TakeParameterValue(toRight ? left_ : right_, target, number)) emit ValueTaken(&target, number);
  Refresh();
}
