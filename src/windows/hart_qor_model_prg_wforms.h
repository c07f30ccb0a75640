#pragma once
// The programming windows of the maker's model families (K210, HL600, UP500, UE500) and of their
// customer editions. Each is the maker's window with the model's basic view: the frames and
// their bindings come from the model's tables (qor_basic_layout), so a window here holds only
// what is special to its model: the K210's background echo image, the UP500/UE500 totaliser,
// the HL600's firmware modes and its range check before "Send". The customer editions differ in
// their captions and unit texts only.
#include "windows/hart_qor_generic_prg_wform.h"
#include "windows/qor_basic_view.h"

#include <memory>

class EchoMapWindow;
class HL600AdditionalStatusPanel;

class THARTQorModelPrgWForm : public THARTQorGenericPrgWForm, private TQorBasicViewHost {
  Q_OBJECT
public:
  THARTQorModelPrgWForm(TDev_HartGeneric& descriptor, TQorModel model, bool customerEdition, QWidget* parent = nullptr);
  ~THARTQorModelPrgWForm() override;

  TQorModel Model() const { return FModel; }
  bool CustomerEdition() const { return FCustomerEdition; }
  TQorBasicView& BasicView() const { return *FView; }
  // The echo map page's window (none for the HL600).
  EchoMapWindow* EchoMap() const { return FEchoMap; }
  VMTListFrame* BasicTableFrame() const { return FBasicTable; }

protected:
  void ParameterDisplay(int number) override;
  void HardwareCodeChanged(float value) override;
  void RefreshBasicView() override;
  // The linearisation table's input and output units follow the view's.
  void ApplyTableUnits();
  QString ModelName() const override;
  void Detached() override;

private:
  // TQorBasicViewHost
  QWidget* AddBasicViewPage(const QString& caption, const QString& hint) override;
  void SetBasicViewPageEnabled(QWidget* page, bool on) override;
  void SetBasicViewPageVisible(QWidget* page, bool on) override;

  void AddTableToLinearisationPage();
  void FollowLinearisationSwitch();
  void AddEchoMapPage();

  TQorModel FModel;
  bool FCustomerEdition;
  std::unique_ptr<TQorBasicView> FView;
  VMTListFrame* FBasicTable = nullptr;
  EchoMapWindow* FEchoMap = nullptr;
};

class THARTQorK210PrgWForm : public THARTQorModelPrgWForm {
  Q_OBJECT
public:
  explicit THARTQorK210PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition = false, QWidget* parent = nullptr);

protected:
  // The software version as "0:1.25" (P97 = 125); the hardware version is not shown.
  QString VersionText(int number, float value) const override;
  void BatchEnded(bool withError, bool cancelled, TSystemStatus status) override;

private:
  void RunBackgroundImage(bool save);

  int FBackgroundRun = 0;  // 1 save, 2 clear: the run on the line
};

class THARTQorUx500PrgWForm : public THARTQorModelPrgWForm {
  Q_OBJECT
public:
  THARTQorUx500PrgWForm(TDev_HartGeneric& descriptor, TQorModel model, bool customerEdition, QWidget* parent = nullptr);
  QPushButton* ClearTot1Button() const { return FClearTot1; }
  void ClearTot1();

private:
  QPushButton* FClearTot1;
};

class THARTQorHL600PrgWForm : public THARTQorModelPrgWForm {
  Q_OBJECT
public:
  explicit THARTQorHL600PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition = false, QWidget* parent = nullptr);

protected:
  // The software version as "2.06" (a point always); no hardware version.
  QString VersionText(int number, float value) const override;
  bool CheckBeforeSend() override;
  void ParameterDisplay(int number) override;
  void Detached() override;

public:
  HL600AdditionalStatusPanel* AdditionalStatusPanel() const { return FStatusPanel; }

private:
  void ApplyFirmwareMode();

  HL600AdditionalStatusPanel* FStatusPanel = nullptr;
};

// The model windows by the names the instruments' descriptors give.
class THARTQorUP500PrgWForm : public THARTQorUx500PrgWForm {
  Q_OBJECT
public:
  explicit THARTQorUP500PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition = false)
      : THARTQorUx500PrgWForm(descriptor, TQorModel::UP500, customerEdition) {}
};
class THARTQorUE500PrgWForm : public THARTQorUx500PrgWForm {
  Q_OBJECT
public:
  explicit THARTQorUE500PrgWForm(TDev_HartGeneric& descriptor, bool customerEdition = false)
      : THARTQorUx500PrgWForm(descriptor, TQorModel::UE500, customerEdition) {}
};
