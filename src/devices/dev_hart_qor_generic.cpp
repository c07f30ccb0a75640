#include "devices/dev_hart_qor_generic.h"

#include "devices/dev_instrument.h"
#include "devices/hart_qor_generic.h"

std::unique_ptr<THART_Generic> TDev_HartQorGeneric::CreateHARTEngine() { return MakeDevInstrument<THART_QorGeneric>(); }

std::unique_ptr<TDevWindow> TDev_HartQorGeneric::CreateStatusWindow() {
  return MakeWindow(dwk_Status, GetStatusWindowClass());
}

// Until the maker's protocol class is in place the instrument object keeps no maker status.
// The maker's error word in the low half, the status word in the high half.
std::uint32_t TDev_HartQorGeneric::GetMakerStatus() {
  const auto* instrument = dynamic_cast<const THART_QorGeneric*>(&GetDeviceHARTEngine());
  if (!instrument) return 0;
  const THART_ERRSTAT& words = instrument->GetErrStat();
  return static_cast<std::uint32_t>(words.error) | static_cast<std::uint32_t>(words.status) << 16;
}

void TDev_HartQorGeneric::UpdateStatusWindowFields() {
  if (TDevWindow* window = GetStatusWindow()) window->ShowMakerStatus(GetMakerStatus());
}

void TDev_HartQorGeneric::UpdateDevMeasWinFields(std::uint16_t Cmdcode) {
  TDev_HartGeneric::UpdateDevMeasWinFields(Cmdcode);
  // Without the automatic option the generic refresh already ran for every command.
  if ((Cmdcode == 128 || Cmdcode == 129) && GetUpdateSettingOptions().Contains(uAutoUpdateMeasWinFields))
    if (TDevWindow* window = GetMeasWindow()) window->RefreshValues();
}
