#pragma once
// The form layout shared by the programming windows' pages: fields sized by characters, plain
// buttons, and groups of rows (label, field, unit, buttons) whose labels line up across a page.
#include <QString>

#include <initializer_list>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace FormRows {

// Width for `chars` characters of text.
int FieldWidth(const QWidget* field, int chars);
QLineEdit* ReadOnlyField(QWidget* parent);
QLineEdit* TextField(QWidget* parent, int maxLength, int shownChars = 0);
QPushButton* Button(const QString& text, QWidget* parent);
// The labels of a page's groups share one width, so their fields line up.
void AlignLabelColumns(QWidget* page);

}  // namespace FormRows

// A group's rows: label, field, unit and buttons in columns, the rest of the width empty.
class TRows {
public:
  explicit TRows(QGroupBox* group);
  // A row; `unit` may be empty; the buttons follow the field.
  void Add(const QString& label, QWidget* field, const QString& unit = {},
           std::initializer_list<QPushButton*> buttons = {});
  void AddUnitLabel(QLabel* unit);
  void AddNote(QLabel* note);

private:
  static constexpr int kButtons = 3;
  QGroupBox* FGroup;
  QGridLayout* FGrid;
  int FRow = 0;
};
