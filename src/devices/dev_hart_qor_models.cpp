#include "devices/dev_hart_qor_models.h"

#include "devices/dev_instrument.h"

// Each model's protocol class replaces THART_Generic in its line.
std::unique_ptr<THART_Generic> TDev_HartQorUE500::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }
std::unique_ptr<THART_Generic> TDev_HartQorUP500::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }
std::unique_ptr<THART_Generic> TDev_HartQorHL600::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }
std::unique_ptr<THART_Generic> TDev_HartQorK210::CreateHARTEngine() { return MakeDevInstrument<THART_Generic>(); }
