#pragma once
// The measured-value window classes the descriptors name: the generic HART window, the maker's
// general window (level, level bar with its range marks, totalisers, status, mode, relay), the
// Ux500 family's, the HL600's and the K210's.
#include "windows/generic_meas_wform.h"

class QProgressBar;
class THART_GenericMeasBlock;
class THART_QorGenericMeasBlock;

class THARTGenericMeasWForm : public TGenericMeasWFormGenGraphic {
  Q_OBJECT
public:
  THARTGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);
  void UpdateMeasValueInWindow() override;

private:
  QLabel *FPV, *FCurrent, *FSV, *FTV, *FQV;
};

// What the maker's classes share: the primary value, the loop current and, at the end, the
// status, the measurement mode and the relay box.
class THARTQorMeasWFormBase : public TGenericMeasWFormGenGraphic {
  Q_OBJECT
public:
  THARTQorMeasWFormBase(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);
  void UpdateMeasValueInWindow() override;
  // In device-error mode "Status:" says what went wrong (the instrument's own status is that of
  // its last answer) instead of the text beside the LED.
  void DeviceErrorModeRefresh(bool on) override;

protected:
  // Adds "Status:" and "Measurement mode:" (after the class's own fields).
  void AddStatusFields();
  const THART_QorGenericMeasBlock& QorBlock() const;
  // The class's own fields.
  virtual void UpdateOwnFields(const THART_QorGenericMeasBlock&) {}

private:
  void RefreshStatusField();

  QLabel *FPV, *FCurrent;
  QLabel *FStatus = nullptr, *FMode = nullptr;
  QString FInstrumentStatus;  // the status text of the last answer
};

class THARTQorGenericMeasWForm : public THARTQorMeasWFormBase {
  Q_OBJECT
public:
  THARTQorGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);

  bool OverRangeLit() const { return FOverLit; }
  bool UnderRangeLit() const { return FUnderLit; }
  QProgressBar* LevelBar() const { return FLevelBar; }

protected:
  void UpdateOwnFields(const THART_QorGenericMeasBlock& block) override;
  // "TOT1: %0.3f, TOT2: %0.3f %s"; the Ux500 family writes a semicolon.
  virtual const char* TotalisersFormat() const { return "TOT1: %0.3f, TOT2: %0.3f %s"; }

private:
  QLabel *FLevel, *FTotalisers, *FOver, *FUnder;
  QProgressBar* FLevelBar;
  bool FOverLit = false, FUnderLit = false;
};

class THARTQorUx500MeasWForm : public THARTQorGenericMeasWForm {
  Q_OBJECT
public:
  using THARTQorGenericMeasWForm::THARTQorGenericMeasWForm;

protected:
  const char* TotalisersFormat() const override { return "TOT1: %0.3f; TOT2: %0.3f %s"; }
};

class THARTQorUE500MeasWForm : public THARTQorUx500MeasWForm {
  Q_OBJECT
public:
  using THARTQorUx500MeasWForm::THARTQorUx500MeasWForm;
};

class THARTQorUP500MeasWForm : public THARTQorUx500MeasWForm {
  Q_OBJECT
public:
  using THARTQorUx500MeasWForm::THARTQorUx500MeasWForm;
};

// HL600 ("Secondary value:") and K210 ("Temperature:"): the sensor temperature "%0.1f %s".
class THARTQorHL600MeasWForm : public THARTQorMeasWFormBase {
  Q_OBJECT
public:
  THARTQorHL600MeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);

protected:
  void UpdateOwnFields(const THART_QorGenericMeasBlock& block) override;

private:
  QLabel* FTemperature;
};

class THARTQorK210MeasWForm : public THARTQorMeasWFormBase {
  Q_OBJECT
public:
  THARTQorK210MeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);

protected:
  void UpdateOwnFields(const THART_QorGenericMeasBlock& block) override;

private:
  QLabel* FTemperature;
};

// Registers the measured-value window classes with the descriptors' window factories.
void RegisterMeasWindows();
// The window behind a descriptor's measured-value window handle (none for another kind).
TGenericMeasWFormGenGraphic* MeasWindowOf(TDevWindow* window);
