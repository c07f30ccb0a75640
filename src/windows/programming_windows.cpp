/*
 * Registers the device-window factories that build each programming form, keyed by window class
 * name under dwk_Prog, each form wrapped in a TProgDevWindow.
 */
#include "windows/programming_windows.h"

#include "devices/dev_windows.h"
#include "windows/hart_generic_profile_prg_wform.h"
#include "windows/hart_qor_generic_prg_wform.h"
#include "windows/hart_qor_model_prg_wforms.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

void RegisterProg(const std::string& windowClass, std::function<THARTGenericPrgWForm*(TDev_HartGeneric&)> make) {
  // The factory ignores the window place and passes the device descriptor to `make`; the returned
  // form goes into a new TProgDevWindow.
  TDevWindowFactories::Register(dwk_Prog, windowClass, [make](TDev_HartGeneric& descriptor, const TDevWindowPlace&) {
    return std::make_unique<TProgDevWindow>(make(descriptor));
  });
}

}  // namespace

void RegisterProgrammingWindows() {
  RegisterProg("THARTGenericPrgWForm", [](TDev_HartGeneric& d) { return new THARTGenericPrgWForm(d); });
  RegisterProg("THARTQorGenericPrgWForm", [](TDev_HartGeneric& d) { return new THARTQorGenericPrgWForm(d); });
  // Each model and its customer edition.
  for (bool customer : {false, true}) {
    // Each pass registers the four model forms, once plainly and once with the edition suffix
    // before "PrgWForm". The lambdas copy `customer`, so each keeps its own flag: ten
    // registrations in all.
    const std::string edition = customer ? "Ferrik" : "";
    RegisterProg("THARTQorK210" + edition + "PrgWForm",
                 [customer](TDev_HartGeneric& d) { return new THARTQorK210PrgWForm(d, customer); });
    RegisterProg("THARTQorHL600" + edition + "PrgWForm",
                 [customer](TDev_HartGeneric& d) { return new THARTQorHL600PrgWForm(d, customer); });
    RegisterProg("THARTQorUP500" + edition + "PrgWForm",
                 [customer](TDev_HartGeneric& d) { return new THARTQorUP500PrgWForm(d, customer); });
    RegisterProg("THARTQorUE500" + edition + "PrgWForm",
                 [customer](TDev_HartGeneric& d) { return new THARTQorUE500PrgWForm(d, customer); });
  }
}
