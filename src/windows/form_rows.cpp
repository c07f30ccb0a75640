/*
 * Builds the pieces of the programming pages' forms: widths measured from the font, read-only and
 * length-limited line edits, buttons that never become the default, and TRows, which fills a grid
 * with fixed column roles. AlignLabelColumns only widens labels already placed in column 0, so it
 * has effect once a page's groups are filled.
 */
#include "windows/form_rows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace FormRows {

int FieldWidth(const QWidget* field, int chars) {
  // Three quarters of the width of a run of wide "M" characters, plus 16 pixels: with a 10 px "M",
  // 16 characters give 10*16*3/4+16 = 136 px.
  return field->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('M'))) * 3 / 4 + 16;
}

QLineEdit* ReadOnlyField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setFixedWidth(FieldWidth(field, 16));
  field->setReadOnly(true);
  field->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = field->palette();
  // The base takes the window colour, so the read-only field looks different from an editable one.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  field->setPalette(palette);
  return field;
}

QLineEdit* TextField(QWidget* parent, int maxLength, int shownChars) {
  auto* field = new QLineEdit(parent);
  field->setMaxLength(maxLength);
  // Without shownChars, the width follows maxLength but is never less than 12 characters.
  field->setFixedWidth(FieldWidth(field, shownChars > 0 ? shownChars : std::max(maxLength, 12)));
  return field;
}

QPushButton* Button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  return button;
}

void AlignLabelColumns(QWidget* page) {
  std::vector<QLabel*> labels;
  for (QGridLayout* grid : page->findChildren<QGridLayout*>())
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
      grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
      // Only single-column labels in column 0 count, so notes added by AddNote, which span the
      // whole row, keep their own width.
      if (auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget()); label && column == 0 && columnSpan == 1)
        labels.push_back(label);
    }
  int width = 0;
  for (QLabel* label : labels) width = std::max(width, label->sizeHint().width());
  for (QLabel* label : labels) label->setMinimumWidth(width);
}

}  // namespace FormRows

// Column 0 holds the label, 1 the field and 2 the unit; buttons start at column kButtons, and
// column kButtons+3 stretches to take the spare width.
TRows::TRows(QGroupBox* group) : FGroup(group), FGrid(new QGridLayout(group)) { FGrid->setColumnStretch(kButtons + 3, 1); }

void TRows::Add(const QString& label, QWidget* field, const QString& unit, std::initializer_list<QPushButton*> buttons) {
  auto* text = new QLabel(label, FGroup);
  text->setBuddy(field);
  FGrid->addWidget(text, FRow, 0);
  FGrid->addWidget(field, FRow, 1);
  if (!unit.isEmpty()) FGrid->addWidget(new QLabel(unit, FGroup), FRow, 2);
  int column = kButtons;
  for (QPushButton* b : buttons) FGrid->addWidget(b, FRow, column++);
  ++FRow;
}

// Goes into the row added last, so it must follow an Add call.
void TRows::AddUnitLabel(QLabel* unit) { FGrid->addWidget(unit, FRow - 1, 2); }
void TRows::AddNote(QLabel* note) { FGrid->addWidget(note, FRow++, 0, 1, kButtons + 4); }
