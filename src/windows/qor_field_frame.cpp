/*
 * Builds a form of controls from field descriptions and stands between them and the caller:
 * ShowValue and SetQuietly write values in while raising nothing, and each control's change signal
 * goes through UserChanged, whose default wraps the pair for Report to emit as FieldsChanged.
 * Ungrouped fields share one form layout created on first need, each group name gets its own group
 * box, and the extra area for derived widgets sits below them all. FFilling counts nested quiet
 * writes so that change handlers can ignore changes the code made itself.
 */
#include "windows/qor_field_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Limit of real fields in both directions.
constexpr double kFieldLimit = 1e9;

// The display part of a "Name=code" item; an item without '=' is shown whole. Splitting at the
// last '=' lets a name itself contain '='.
QString ItemName(const QString& item) {
  const int eq = item.lastIndexOf('=');
  return eq < 0 ? item : item.left(eq);
}
// The number after the last '=', or -1 when there is no '='. toInt gives 0 for text that is not a
// number, so "Tank=x" yields 0.
int ItemCode(const QString& item) {
  const int eq = item.lastIndexOf('=');
  return eq < 0 ? -1 : item.mid(eq + 1).toInt();
}
}  // namespace

TQorFieldFrame::TQorFieldFrame(const QString& frameClass, const std::vector<TQorFieldDesc>& fields, QWidget* parent)
    : QWidget(parent), FFrameClass(frameClass) {
  setObjectName(frameClass);
  auto* outer = new QVBoxLayout(this);
  QFormLayout* plain = nullptr;
  QMap<QString, QFormLayout*> groupForms;
  // Rows are added in the order of `fields`. FOrder keeps that order because FFields, being a map,
  // is sorted by property name.
  for (const TQorFieldDesc& desc : fields) {
    QFormLayout* form = nullptr;
    if (desc.Group.isEmpty()) {
      if (!plain) {
        plain = new QFormLayout;
        outer->addLayout(plain);
      }
      form = plain;
    } else if (groupForms.contains(desc.Group)) {
      form = groupForms[desc.Group];
    } else {
      auto* box = new QGroupBox(desc.Group, this);
      form = new QFormLayout(box);
      outer->addWidget(box);
      FGroups[desc.Group] = box;
      groupForms[desc.Group] = form;
    }
    Entry entry;
    entry.Desc = desc;
    entry.Control = MakeControl(desc);
    // The control's object name is its property, so it can be found by name.
    entry.Control->setObjectName(desc.Property);
    entry.Label = new QLabel(desc.Caption, this);
    // The control and its unit label share one cell widget; SetFieldVisible hides that cell
    // through the control's parent.
    auto* cell = new QWidget(this);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(entry.Control, 1);
    if (desc.Unit != TQorUnitRole::None) {
      // Only Fixed units get text here; labels of the other roles stay empty until SetUnitText
      // fills them.
      entry.UnitLabel = new QLabel(desc.Unit == TQorUnitRole::Fixed ? desc.FixedUnit : QString(), cell);
      entry.UnitLabel->setMinimumWidth(60);
      row->addWidget(entry.UnitLabel);
    }
    form->addRow(entry.Label, cell);
    // A repeated property replaces the earlier map entry, while the earlier row stays in the form
    // and the name appears twice in FOrder.
    FFields.insert(desc.Property, entry);
    FOrder << desc.Property;
  }
  FExtra = new QVBoxLayout;
  outer->addLayout(FExtra);
  outer->addStretch(1);
}

QWidget* TQorFieldFrame::MakeControl(const TQorFieldDesc& desc) {
  const QString property = desc.Property;
  switch (desc.Kind) {
    case TQorFieldKind::Choice:
    case TQorFieldKind::CodedChoice: {
      auto* box = new QComboBox(this);
      for (const QString& item : desc.Items) box->addItem(ItemName(item));
      // Starts with no selection, so Value reports -1 until an item is chosen or shown.
      box->setCurrentIndex(-1);
      connect(box, &QComboBox::currentIndexChanged, this, [this, property](int) {
        // The value is read back rather than taken from the index, so a CodedChoice reports its
        // code and not its position.
        if (!Filling()) UserChanged(property, Value(property));
      });
      return box;
    }
    case TQorFieldKind::Real: {
      auto* spin = new QDoubleSpinBox(this);
      spin->setRange(-kFieldLimit, kFieldLimit);
      spin->setDecimals(desc.Decimals);
      // Without keyboard tracking the spin box reports only when editing finishes or a step is
      // taken, not on each keystroke.
      spin->setKeyboardTracking(false);
      connect(spin, &QDoubleSpinBox::valueChanged, this, [this, property](double v) {
        if (!Filling()) UserChanged(property, v);
      });
      return spin;
    }
    case TQorFieldKind::Integer: {
      auto* spin = new QSpinBox(this);
      spin->setRange(-1000000000, 1000000000);
      spin->setKeyboardTracking(false);
      connect(spin, &QSpinBox::valueChanged, this, [this, property](int v) {
        if (!Filling()) UserChanged(property, v);
      });
      return spin;
    }
    // Check leaves the switch and gets the check box built below.
    case TQorFieldKind::Check:
      break;
  }
  auto* check = new QCheckBox(this);
  connect(check, &QCheckBox::toggled, this, [this, property](bool on) {
    if (!Filling()) UserChanged(property, on ? 1 : 0);
  });
  return check;
}

QWidget* TQorFieldFrame::Field(const QString& property) const {
  auto it = FFields.find(property);
  return it == FFields.end() ? nullptr : it->Control;
}

// Index of the first item whose code matches; -1 when none does, which clears the selection.
int TQorFieldFrame::CodeIndex(const QStringList& items, int code) {
  for (int i = 0; i < items.size(); ++i)
    if (ItemCode(items[i]) == code) return i;
  return -1;
}

void TQorFieldFrame::SetQuietly(const QString& property, double value) {
  auto it = FFields.find(property);
  if (it == FFields.end()) return;
  // The blocker silences this control's signals, and the counter also makes Filling true for any
  // handler reached during the write.
  ++FFilling;
  const QSignalBlocker block(it->Control);
  switch (it->Desc.Kind) {
    case TQorFieldKind::Choice: {
      auto* box = static_cast<QComboBox*>(it->Control);
      const int index = static_cast<int>(value);
      // An out-of-range index, such as 5 for a three-item list, clears the selection instead of
      // keeping the old one.
      box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
      break;
    }
    case TQorFieldKind::CodedChoice:
      static_cast<QComboBox*>(it->Control)->setCurrentIndex(CodeIndex(it->Desc.Items, static_cast<int>(value)));
      break;
    case TQorFieldKind::Real:
      static_cast<QDoubleSpinBox*>(it->Control)->setValue(value);
      break;
    case TQorFieldKind::Integer:
      // Truncates toward zero: 2.9 shows as 2 and -2.9 as -2.
      static_cast<QSpinBox*>(it->Control)->setValue(static_cast<int>(std::trunc(value)));
      break;
    case TQorFieldKind::Check:
      static_cast<QCheckBox*>(it->Control)->setChecked(value != 0);
      break;
  }
  --FFilling;
}

void TQorFieldFrame::ShowValue(const QString& property, double value) { SetQuietly(property, value); }

double TQorFieldFrame::Value(const QString& property) const {
  auto it = FFields.find(property);
  // An unknown property reads as -1, the same as a choice without selection.
  if (it == FFields.end()) return -1;
  switch (it->Desc.Kind) {
    case TQorFieldKind::Choice:
      return static_cast<QComboBox*>(it->Control)->currentIndex();
    case TQorFieldKind::CodedChoice: {
      const int index = static_cast<QComboBox*>(it->Control)->currentIndex();
      return index < 0 ? -1 : ItemCode(it->Desc.Items[index]);
    }
    case TQorFieldKind::Real:
      return static_cast<QDoubleSpinBox*>(it->Control)->value();
    case TQorFieldKind::Integer:
      return static_cast<QSpinBox*>(it->Control)->value();
    case TQorFieldKind::Check:
      return static_cast<QCheckBox*>(it->Control)->isChecked() ? 1 : 0;
  }
  return -1;
}

QString TQorFieldFrame::ItemText(const QString& property) const {
  auto it = FFields.find(property);
  if (it == FFields.end()) return {};
  auto* box = qobject_cast<QComboBox*>(it->Control);
  return box ? box->currentText() : QString();
}

void TQorFieldFrame::SetItems(const QString& property, const QStringList& items) {
  auto it = FFields.find(property);
  if (it == FFields.end()) return;
  auto* box = qobject_cast<QComboBox*>(it->Control);
  if (!box) return;
  // The selection is kept by position, not by text: index 2 stays 2 when the new list has at least
  // three items and is cleared otherwise, and -1 stays -1.
  const int index = box->currentIndex();
  // The description takes the new items so that later code lookups and Value use the new list.
  it->Desc.Items = items;
  ++FFilling;
  {
    const QSignalBlocker block(box);
    box->clear();
    for (const QString& item : items) box->addItem(ItemName(item));
    box->setCurrentIndex(index < box->count() ? index : -1);
  }
  --FFilling;
}

void TQorFieldFrame::SetUnitText(TQorUnitRole role, const QString& text) {
  // Every field with this role is updated, not just the first.
  for (Entry& entry : FFields)
    if (entry.Desc.Unit == role && entry.UnitLabel) entry.UnitLabel->setText(text);
}

QString TQorFieldFrame::UnitText(const QString& property) const {
  auto it = FFields.find(property);
  return it == FFields.end() || !it->UnitLabel ? QString() : it->UnitLabel->text();
}

void TQorFieldFrame::SetFieldUnit(const QString& property, const QString& text) {
  auto it = FFields.find(property);
  if (it != FFields.end() && it->UnitLabel) it->UnitLabel->setText(text);
}

void TQorFieldFrame::SetFieldEnabled(const QString& property, bool on) {
  auto it = FFields.find(property);
  if (it == FFields.end()) return;
  it->Control->setEnabled(on);
  it->Label->setEnabled(on);
}

void TQorFieldFrame::SetFieldVisible(const QString& property, bool on) {
  auto it = FFields.find(property);
  if (it == FFields.end()) return;
  // Hides the whole cell, so the unit label goes with the control.
  it->Control->parentWidget()->setVisible(on);
  it->Label->setVisible(on);
}

void TQorFieldFrame::SetGroupVisible(const QString& group, bool on) {
  if (QGroupBox* box = FGroups.value(group)) box->setVisible(on);
}

bool TQorFieldFrame::GroupVisible(const QString& group) const {
  QGroupBox* box = FGroups.value(group);
  // isHidden rather than isVisible, so a box counts as shown even while the frame itself is
  // hidden.
  return box && !box->isHidden();
}

QPushButton* TQorFieldFrame::AddButton(const QString& objectName, const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(objectName);
  FExtra->addWidget(button);
  return button;
}

void TQorFieldFrame::UserChanged(const QString& property, double value) { Report({{property, value}}); }

void TQorFieldFrame::Report(const TQorFieldChanges& changes) {
  // An empty change list emits nothing.
  if (!changes.isEmpty()) emit FieldsChanged(changes);
}
