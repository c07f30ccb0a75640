/*
 * Declares the pair dialog; InputField and OutputField hand out the two spin boxes, which the
 * dialog keeps as its Qt children.
 */
#pragma once
// "Edit VMT values pair": one level-to-volume pair of a linearisation table.
#include <QDialog>

class QDoubleSpinBox;
class QLabel;

class VMTEditDialog : public QDialog {
  Q_OBJECT
public:
  explicit VMTEditDialog(QWidget* parent = nullptr);

  void SetPair(const QString& name, double input, const QString& inputUnit, double output, const QString& outputUnit);
  double Input() const;
  double Output() const;
  QDoubleSpinBox* InputField() const { return input_; }
  QDoubleSpinBox* OutputField() const { return output_; }

private:
  QLabel* name_;
  QDoubleSpinBox* input_;
  QDoubleSpinBox* output_;
  QLabel* inputUnit_;
  QLabel* outputUnit_;
};
