#pragma once
// The maker's status window: the 16-bit status word and the 16-bit error word that every answer
// of the maker's instruments carries, each bit a line of its section, set bits highlighted in
// the bit's colour. One class per model: they change only the bit texts and colours.
#include <QColor>

#include <array>

#include "windows/gen_device_status_and_error_form.h"

class QListWidget;

// Texts and highlight colours of the 16 bits of a word (an invalid colour: not highlighted).
struct TQorStatusBit {
  const char* Text;
  QColor Color;
};
using TQorStatusBits = std::array<TQorStatusBit, 16>;

class TQorGenDeviceStatusANDErrorForm : public TGenDeviceStatusANDErrorForm {
  Q_OBJECT
public:
  TQorGenDeviceStatusANDErrorForm(TDev_HartGeneric* descriptor, int aNodeID, int aDeviceID);

  // The error word in the low half, the status word in the high half; shown when it changed.
  std::uint32_t DeviceErrorAndStatus() const { return (std::uint32_t(FDeviceStatusAndErrors.status) << 16) | FDeviceStatusAndErrors.error; }
  void SetDeviceErrorAndStatus(std::uint32_t value);

  void SetStatusFieldsCollapsedState(bool collapsed);
  void ExpandStatusFields() { SetStatusFieldsCollapsedState(false); }
  void CollapseStatusFields() { SetStatusFieldsCollapsedState(true); }
  void SetErrorFieldsCollapsedState(bool collapsed);
  void ExpandErrorFields() { SetErrorFieldsCollapsedState(false); }
  void CollapseErrorFields() { SetErrorFieldsCollapsedState(true); }

  TRollOutPanel* StatusRollOut() const { return FStatusPanel; }
  TRollOutPanel* ErrorRollOut() const { return FErrorPanel; }
  QListWidget* StatusList() const { return FStatusList; }
  QListWidget* ErrorList() const { return FErrorList; }
  // Times the values were drawn (a repeated value draws nothing).
  int ShowCount() const { return FShowCount; }

protected:
  // The model's texts and colours.
  virtual const TQorStatusBits& StatusBits() const;
  virtual const TQorStatusBits& ErrorBits() const;
  void InitStateColors() override;
  virtual void DoShowErrorAndStatus(std::uint32_t value);

  std::array<QColor, 16> FDeviceStatusArrayColor;
  std::array<QColor, 16> FDeviceErrorArrayColor;

private:
  struct TWords {
    std::uint16_t error = 0;
    std::uint16_t status = 0;
  };
  void ShowWord(QListWidget* list, const std::array<QColor, 16>& colors, std::uint16_t word);
  static void Summarise(TRollOutPanel* panel, QListWidget* list, const QColor& active);

  TWords FDeviceStatusAndErrors;
  TRollOutPanel* FStatusPanel;
  TRollOutPanel* FErrorPanel;
  QListWidget* FStatusList;
  QListWidget* FErrorList;
  int FShowCount = 0;
};

class TQorUE500DeviceStatusANDErrorForm : public TQorGenDeviceStatusANDErrorForm {
  Q_OBJECT
public:
  using TQorGenDeviceStatusANDErrorForm::TQorGenDeviceStatusANDErrorForm;

protected:
  const TQorStatusBits& StatusBits() const override;
  const TQorStatusBits& ErrorBits() const override;
};

// The UP500 reports its words as the UE500 does.
class TQorUP500DeviceStatusANDErrorForm : public TQorUE500DeviceStatusANDErrorForm {
  Q_OBJECT
public:
  using TQorUE500DeviceStatusANDErrorForm::TQorUE500DeviceStatusANDErrorForm;
};

class TQorHL600DeviceStatusANDErrorForm : public TQorGenDeviceStatusANDErrorForm {
  Q_OBJECT
public:
  using TQorGenDeviceStatusANDErrorForm::TQorGenDeviceStatusANDErrorForm;

protected:
  const TQorStatusBits& StatusBits() const override;
  const TQorStatusBits& ErrorBits() const override;
};

class TQorK210DeviceStatusANDErrorForm : public TQorGenDeviceStatusANDErrorForm {
  Q_OBJECT
public:
  using TQorGenDeviceStatusANDErrorForm::TQorGenDeviceStatusANDErrorForm;

protected:
  const TQorStatusBits& StatusBits() const override;
  const TQorStatusBits& ErrorBits() const override;
};
