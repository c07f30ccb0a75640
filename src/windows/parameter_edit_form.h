#pragma once
// "Edit parameter value" of the programming windows' parameter table: one number, real or whole
// (whole numbers also in hexadecimal). "Ok" closes with OK when the entered value differs from
// the one given at opening, else with kNoChange; Escape and "Cancel" close with Cancel. The table
// decides whether the parameter takes the value.
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TParameterEditForm : public QDialog {
  Q_OBJECT
public:
  // The result of "Ok" with the value unchanged.
  static constexpr int kNoChange = 2;

  // `name` is the row caption ("P05 Name"), `unit` the unit text.
  TParameterEditForm(const QString& name, const QString& unit, float value, bool isInt, QWidget* parent = nullptr);

  float ParameterValue() const { return FParameterValue; }
  float ParameterOldValue() const { return FParameterOldValue; }
  bool ParamIsInt() const { return FParamIsInt; }

  QLabel* Caption() const { return caption_; }
  QDoubleSpinBox* RealField() const { return real_; }
  QSpinBox* IntField() const { return int_; }
  QCheckBox* HexBox() const { return hex_; }
  QPushButton* OkButton() const { return ok_; }

public slots:
  void accept() override;

private:
  float FParameterValue;
  float FParameterOldValue;
  bool FParamIsInt;
  QLabel* caption_;
  QDoubleSpinBox* real_;
  QSpinBox* int_;
  QCheckBox* hex_;
  QPushButton* ok_;
};
