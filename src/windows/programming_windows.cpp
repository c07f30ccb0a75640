#include "windows/programming_windows.h"

#include "devices/dev_windows.h"
#include "windows/hart_generic_profile_prg_wform.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

void RegisterProg(const char* windowClass, std::function<THARTGenericPrgWForm*(TDev_HartGeneric&)> make) {
  TDevWindowFactories::Register(dwk_Prog, windowClass, [make](TDev_HartGeneric& descriptor, const TDevWindowPlace&) {
    return std::make_unique<TProgDevWindow>(make(descriptor));
  });
}

// The profile window standing in for a maker's window: the settings files are that window's work;
// its root shows the instrument's identity, as the maker's windows do.
THARTGenericPrgWForm* MakeStandIn(TDev_HartGeneric& descriptor) {
  auto* window = new THARTGenericProfilePrgWForm(descriptor);
  window->SetRootElemTabSheetOn(true);
  window->LoadButton()->hide();
  window->SaveButton()->hide();
  return window;
}

}  // namespace

void RegisterProgrammingWindows() {
  RegisterProg("THARTGenericPrgWForm", [](TDev_HartGeneric& d) { return new THARTGenericPrgWForm(d); });
  // Until the maker's own programming windows exist, their instruments get the profile window
  // with the universal HART pages; each of those windows replaces its line here.
  for (const char* windowClass :
       {"THARTQorGenericPrgWForm", "THARTQorUE500PrgWForm", "THARTQorUP500PrgWForm", "THARTQorHL600PrgWForm",
        "THARTQorK210PrgWForm", "THARTQorUE500FerrikPrgWForm", "THARTQorUP500FerrikPrgWForm",
        "THARTQorHL600FerrikPrgWForm", "THARTQorK210FerrikPrgWForm"})
    RegisterProg(windowClass, MakeStandIn);
}
