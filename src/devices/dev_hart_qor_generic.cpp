#include "devices/dev_hart_qor_generic.h"

#include "devices/dev_instrument.h"

// The maker's protocol class replaces THART_Generic here.
std::unique_ptr<THART_Generic> TDev_HartQorGeneric::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }

std::unique_ptr<TDevWindow> TDev_HartQorGeneric::CreateStatusWindow() {
  return MakeWindow(dwk_Status, GetStatusWindowClass());
}

// Until the maker's protocol class is in place the instrument object keeps no maker status.
std::uint32_t TDev_HartQorGeneric::GetMakerStatus() { return 0; }

void TDev_HartQorGeneric::UpdateStatusWindowFields() {
  if (TDevWindow* window = GetStatusWindow()) window->ShowMakerStatus(GetMakerStatus());
}

void TDev_HartQorGeneric::UpdateDevMeasWinFields(std::uint16_t Cmdcode) {
  TDev_HartGeneric::UpdateDevMeasWinFields(Cmdcode);
  // Without the automatic option the generic refresh already ran for every command.
  if ((Cmdcode == 128 || Cmdcode == 129) && GetUpdateSettingOptions().Contains(uAutoUpdateMeasWinFields))
    if (TDevWindow* window = GetMeasWindow()) window->RefreshValues();
}
