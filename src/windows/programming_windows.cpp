#include "windows/programming_windows.h"

#include "devices/dev_windows.h"
#include "windows/hart_generic_profile_prg_wform.h"
#include "windows/hart_qor_generic_prg_wform.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

void RegisterProg(const char* windowClass, std::function<THARTGenericPrgWForm*(TDev_HartGeneric&)> make) {
  TDevWindowFactories::Register(dwk_Prog, windowClass, [make](TDev_HartGeneric& descriptor, const TDevWindowPlace&) {
    return std::make_unique<TProgDevWindow>(make(descriptor));
  });
}

// The maker's window standing in for a model's own: it reads the status and every parameter on
// opening, as the model windows do.
THARTGenericPrgWForm* MakeStandIn(TDev_HartGeneric& descriptor) {
  auto* window = new THARTQorGenericPrgWForm(descriptor);
  window->SetAutoDownloadDeviceSettingsATFormShow(THARTQorGenericPrgWForm::t_dwnl_status |
                                                  THARTQorGenericPrgWForm::t_dwnl_pr_settings);
  return window;
}

}  // namespace

void RegisterProgrammingWindows() {
  RegisterProg("THARTGenericPrgWForm", [](TDev_HartGeneric& d) { return new THARTGenericPrgWForm(d); });
  // Until a model's own programming window exists, its instruments get the maker's window.
  RegisterProg("THARTQorGenericPrgWForm", [](TDev_HartGeneric& d) { return new THARTQorGenericPrgWForm(d); });
  for (const char* windowClass :
       {"THARTQorUE500PrgWForm", "THARTQorUP500PrgWForm", "THARTQorHL600PrgWForm",
        "THARTQorK210PrgWForm", "THARTQorUE500FerrikPrgWForm", "THARTQorUP500FerrikPrgWForm",
        "THARTQorHL600FerrikPrgWForm", "THARTQorK210FerrikPrgWForm"})
    RegisterProg(windowClass, MakeStandIn);
}
