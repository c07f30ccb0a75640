#pragma once
// "Sound Velocity...": the speed of sound of common gases at 20 °C, in m/s or ft/s. The caller
// gets the chosen row's value in the unit shown, or -1 when the user cancelled.
#include <QDialog>

#include <functional>

class QCheckBox;
class QTableWidget;

struct TSoundVelocityGas {
  const char* Name;
  const char* Formula;
  double MetresPerSecond;
};

class TSoundVelocityForm : public QDialog {
  Q_OBJECT
public:
  static constexpr double kFeetPerMetre = 3.2808398950131233596;
  static const TSoundVelocityGas kGases[];
  static const int kGasCount;

  // `metric`: the dialog starts in m/s; `current`: the present value (in ft/s when not metric),
  // whose row is preselected (row 0 when no row has it).
  TSoundVelocityForm(bool metric, double current, QWidget* parent = nullptr);

  // Opens the dialog without waiting; `done` gets the chosen value, or -1 when cancelled.
  static TSoundVelocityForm* Ask(bool metric, double current, QWidget* parent, std::function<void(double)> done);

  bool Metric() const;
  void SetMetric(bool on);
  int SelectedRow() const;
  // The selected row's value in the unit shown.
  double SelectedValue() const;
  QTableWidget* Table() const { return FTable; }
  QCheckBox* MetricBox() const { return FMetric; }

private:
  void FillValues();
  QTableWidget* FTable;
  QCheckBox* FMetric;
};
