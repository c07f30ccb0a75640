#pragma once
// The measured-value windows: the live values of one polled instrument. TGenericMeasWForm keeps the
// window's identity, its flags and the refresh operations; TGenericMeasWFormGenGraphic lays out
// what every class shows (the "Measurements:" group with the polling LED, the "Device:"
// information box, the relay box); the classes in meas_wforms.h add their value fields.
//
// Every value is read from the instrument object of the descriptor that owns the window. The
// window listens to its network's polling progress for its LED.
#include <QWidget>

#include <string>

#include "core/event.h"
#include "devices/dev_windows.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class THART_Generic;
class THARTNetwork;

struct TMyDeviceConnectID {
  int MyNodeID = -1;
  int MyDevID = -1;
};

class TGenericMeasWForm : public QWidget {
  Q_OBJECT
public:
  // The window of `descriptor`'s instrument; `place` moves it (top, and left by Left from where it
  // would open). Call AfterCreate once the object is complete.
  TGenericMeasWForm(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);
  ~TGenericMeasWForm() override;

  // The steps that need the class's own operations: caption, boxes off, no error.
  void AfterCreate();

  virtual void DeviceInfoPanelRefresh(bool on) = 0;
  virtual void DeviceErrorStatPanelRefresh(bool on) = 0;
  virtual void DeviceStatusStatPanelRefresh(bool on) = 0;
  virtual void DeviceErrorModeRefresh(bool on) = 0;
  virtual void RefreshPollingState(int state) = 0;
  virtual void RefreshMeasWindowCaption() = 0;
  // New values of the instrument arrived.
  virtual void UpdateMeasValueInWindow() = 0;

  bool DeviceInfoBoxOn() const { return FDeviceInfoOn; }
  void SetDeviceInfoBoxOn(bool on);
  bool DeviceErrorBoxOn() const { return FDeviceErrOn; }
  void SetDeviceErrorBoxOn(bool on);
  bool DevieStatusBoxOn() const { return FDeviceStatusOn; }
  void SetDevieStatusBoxOn(bool on);
  bool DevieStatusANDErrorBoxOn() const { return FDeviceErrANDStatus; }
  void SetDevieStatusANDErrorBoxOn(bool on);
  bool DeviceErrorModeOn() const { return FDeviceErrorModeOn; }
  void SetDeviceErrorModeOn(bool on);
  const std::string& DeviceErrorMsg() const { return FDeviceErrorMsg; }
  void SetDeviceErrorMsg(const std::string& text);
  void SetDeviceErrorModeAndRefresh(bool on, const std::string& text);

  const TMyDeviceConnectID& MyConnectID() const { return FMyConnectID; }
  // Raised when the user closes the window with its frame button (the window is hidden then).
  std::function<void()> OnUserClose;

protected:
  THART_Generic& Device() const;
  TDev_HartGeneric& Descriptor() const { return FDescriptor; }
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

  TMyDeviceConnectID FMyConnectID;
  bool FDeviceInfoOn = false;
  bool FDeviceErrOn = false;
  bool FDeviceStatusOn = false;
  bool FDeviceErrANDStatus = false;
  bool FDeviceErrorModeOn = false;
  std::string FDeviceErrorMsg;

private:
  THARTNetwork* Network() const;

  TDev_HartGeneric& FDescriptor;
  TDevWindowPlace FPlace;
  EventConnection FPollingLink, FPollingEndLink;
};

class TGenericMeasWFormGenGraphic : public TGenericMeasWForm {
  Q_OBJECT
public:
  // LED colours of the polling states.
  static QColor PollingLedColor(int state);

  TGenericMeasWFormGenGraphic(TDev_HartGeneric& descriptor, const TDevWindowPlace& place);

  void DeviceInfoPanelRefresh(bool on) override;
  void DeviceErrorStatPanelRefresh(bool) override {}
  void DeviceStatusStatPanelRefresh(bool) override {}
  void DeviceErrorModeRefresh(bool on) override;
  void RefreshPollingState(int state) override;
  void RefreshMeasWindowCaption() override;
  // Sets "Last update:"; the classes add their fields.
  void UpdateMeasValueInWindow() override;

  // For tests and pictures: what the window shows.
  QString FieldText(const QString& caption) const;
  QColor PollingLed() const { return FLedColor; }
  QGroupBox* MeasurementsGroup() const { return FMeasGroup; }
  QGroupBox* InfoGroup() const { return FInfoGroup; }
  QGroupBox* RelayGroup() const { return FRelayGroup; }
  QCheckBox* InfoCheckBox() const { return FInfoCheck; }
  // Beside the LED in device-error mode: what went wrong with the last exchange.
  QLabel* ErrorLabel() const { return FErrorText; }

protected:
  // A value field with its caption, in the order of the calls (before the LED row).
  QLabel* AddValueField(const QString& caption);
  // A widget of the class's own as a row of the group.
  void AddValueRow(const QString& caption, QWidget* widget);
  // The relay box follows the instrument: shown when it has a relay, with its state text.
  void ShowRelay(bool present, const QString& stateText);

private:
  QLabel* AddInfoField(const QString& caption);

  QGroupBox* FMeasGroup;
  QFormLayout* FMeasForm;
  QLabel* FLed;
  QColor FLedColor;
  QLabel* FErrorText;
  QCheckBox* FInfoCheck;
  QGroupBox* FInfoGroup;
  QFormLayout* FInfoForm;
  QLabel *FInfoDevID, *FInfoFactID, *FInfoType, *FInfoTag, *FInfoDescriptor, *FInfoLastUpdate;
  QGroupBox* FRelayGroup;
  QLabel* FRelayText;
};
