#pragma once
// The basic view of the maker's programming windows: pages of plain controls that show selected
// parameters (or single digits of them) of the instrument's parameter list and store the user's
// changes back into it. What is shown where is the model's binding table (qor_basic_layout); this
// class fills the frames, stores edits digit by digit, propagates the units and applies what the
// software version and hardware code switch on or off.
#include "windows/qor_basic_layout.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <vector>

class QPushButton;
class QWidget;
class TParameterHolder;
class TQorFieldFrame;
class TLoggerFrame;
class THL600ApplicationFrame;

// What the view needs of the window that holds it.
class TQorBasicViewHost {
public:
  virtual ~TQorBasicViewHost() = default;
  // A new page of the window's basic view (the view lays its frame out inside it).
  virtual QWidget* AddBasicViewPage(const QString& caption, const QString& hint) = 0;
  virtual void SetBasicViewPageEnabled(QWidget* page, bool on) = 0;
  virtual void SetBasicViewPageVisible(QWidget* page, bool on) = 0;
};

class TQorBasicView : public QObject {
  Q_OBJECT
public:
  // Builds the model's pages through `host`; `parameters` is the instrument's parameter list.
  TQorBasicView(TQorModel model, bool customerEdition, TParameterHolder& parameters, TQorBasicViewHost& host,
                QObject* parent = nullptr);
  ~TQorBasicView() override;

  TQorModel Model() const { return FModel; }

  // Fills the fields bound to parameter `number` from the list, without raising edits.
  void ShowParameter(int number);
  void ShowAllParameters();

  // P97: K210 background-echo saving from 119 and echo-loss delay from 125; HL600 new-firmware
  // mode from 2 (pages, unit table, damping, P11/P24 in use, error-indication field).
  void SetSoftwareVersion(float p97);
  // P98: UP500/UE500 relay group (digit 2 is 1 or 3) and data logger (2 or 3).
  void SetHardwareCode(float p98);
  bool HL600NewFirmwareMode() const { return FHL600NewFirmware; }

  // Units chosen in the view; the window gives them to the linearisation table.
  QString TableInputUnit() const { return FEngineeringUnit; }
  QString TableOutputUnit() const { return FVolumeUnit; }
  QString OutputUnit() const { return FOutputUnit; }
  bool MetricSystem() const { return FMetric; }

  // The outputs frame's 4 mA / 20 mA values and the engineering-unit code (HL600 P10).
  double OutputValueFor4mA() const;
  double OutputValueFor20mA() const;
  int PressureUnitCode() const;

  // The control bound to a frame property ("OperatingMode_ItemIndex"), or none.
  QWidget* Field(const QString& property) const;
  // The frame that has `property`, or none.
  TQorFieldFrame* FrameOf(const QString& property) const;
  // The page (from the host) of a page kind, or none when the model has no such page.
  QWidget* Page(TQorPageId id) const;
  // K210 background echo image buttons and the UP500/UE500 sound velocity button.
  QPushButton* BackgroundSaveButton() const { return FBackgroundSave; }
  QPushButton* BackgroundClearButton() const { return FBackgroundClear; }
  QPushButton* SoundVelocityButton() const { return FSoundVelocity; }
  // Stores a sound velocity as the user's choice (the dialog's answer; -1 is ignored).
  void ApplySoundVelocity(double value);

signals:
  // The user changed a control and the parameter's value really changed in the list.
  void ParameterEdited(int number);
  void UnitsChanged();
  void BackgroundImageSaveRequested();
  void BackgroundImageClearRequested();

private:
  struct PageEntry {
    TQorPageId Id;
    QWidget* Page;
    TQorFieldFrame* Frame;
  };
  TQorFieldFrame* MakeFrame(const TQorPageDesc& desc, QWidget* page);
  void AddModelButtons();
  void StoreChanges(const QList<QPair<QString, double>>& changes);
  void UpdateUnits();
  void UpdateEchoUnits();
  void UpdateHL600Units();
  void ApplyK210Version();
  // Until the version is known the view shows the old firmware's pages and leaves the list alone.
  void ApplyHL600Version(int hundredths, bool setUsedParameters);
  void AskSoundVelocity();
  void SetUsed(int number, bool used);

  TQorModel FModel;
  bool FCustomerEdition;
  TParameterHolder& FParameters;
  TQorBasicViewHost& FHost;
  TQorUnitTable FUnitTable;
  std::vector<PageEntry> FPages;
  QMap<QString, TQorFieldFrame*> FFrameOf;
  THL600ApplicationFrame* FHL600Application = nullptr;
  TLoggerFrame* FLogger = nullptr;
  QPushButton* FBackgroundSave = nullptr;
  QPushButton* FBackgroundClear = nullptr;
  QPushButton* FSoundVelocity = nullptr;

  int FSoftwareVersion = 0;  // K210: whole number; HL600: hundredths
  bool FHL600NewFirmware = false;
  QString FEngineeringUnit, FVolumeUnit, FOutputUnit;
  bool FMetric = true;
};
