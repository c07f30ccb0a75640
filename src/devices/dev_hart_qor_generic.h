#pragma once
// Descriptor of the maker's instruments: its own instrument class, windows and parameter list,
// and a status window for every revision.
#include "devices/dev_hart_generic.h"

class TDev_HartQorGeneric : public TDev_HartGeneric {
public:
  using TDev_HartGeneric::TDev_HartGeneric;

  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorGeneric; }
  std::string GetClassName() const override { return "QorGeneric_Device"; }
  std::string GetParameterListResName() const override { return "DevQorGeneric_ParameterList"; }
  std::string GetProgWindowClass() const override { return "THARTQorGenericPrgWForm"; }
  std::string GetMeasWindowClass() const override { return "THARTQorGenericMeasWForm"; }
  std::string GetTrendWindowClass() const override { return "THARTQorGenTrendWindow"; }
  std::string GetStatusWindowClass() const override { return "TQorGenDeviceStatusANDErrorForm"; }
  bool IsDeviceHasStatusWindow() const override { return true; }

  // The maker's 32-bit status of the instrument, handed to an open status window.
  void UpdateStatusWindowFields() override;
  // As the generic one, plus a refresh after the maker's measured-value commands (128, 129).
  void UpdateDevMeasWinFields(std::uint16_t Cmdcode) override;
  // Reads the status of any revision.
  void RefreshDeviceStatus() override { StartDeviceStatusRead(); }

protected:
  std::unique_ptr<THART_Generic> CreateHARTEngine() override;
  std::unique_ptr<TDevWindow> CreateStatusWindow() override;
  // The maker's 32-bit status word of the instrument object.
  virtual std::uint32_t GetMakerStatus();
};
