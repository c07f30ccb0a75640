#pragma once
// "Edit parameter value": edits one parameter item in place. The page follows the value type
// (real, whole number, text); "Ok" takes a value only when the item accepts it and marks the item
// as changed by the user; the popup resets the item to its default or its last confirmed value.
#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TParameterItem;

class EditParameterDialog : public QDialog {
  Q_OBJECT
public:
  explicit EditParameterDialog(TParameterItem& item, QWidget* parent = nullptr);

  QDoubleSpinBox* NumberField() const { return number_; }
  QLineEdit* TextField() const { return text_; }
  // "Ok": checks and assigns; stays open with a warning for a value the item refuses.
  void Confirm();
  // The popup entries.
  void ResetToDefault();
  void ResetToLastValue();

private:
  void LoadFromItem();

  TParameterItem& FParamItem;
  QLabel* caption_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QDoubleSpinBox* number_ = nullptr;
  QLineEdit* text_ = nullptr;
  QLabel* unit_ = nullptr;
};
