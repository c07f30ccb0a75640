/*
 * Gives each model descriptor its own instrument object, made through MakeDevInstrument so its
 * device-variable slots live in the registry's slot list; the labelled-edition descriptors inherit
 * these.
 */
#include "devices/dev_hart_qor_models.h"

#include "devices/dev_instrument.h"
#include "devices/hart_qor_hl600.h"
#include "devices/hart_qor_k210.h"
#include "devices/hart_qor_ux500.h"

std::unique_ptr<THART_Generic> TDev_HartQorUE500::CreateHARTEngine() { return MakeDevInstrument<THART_QorUE500>(); }
std::unique_ptr<THART_Generic> TDev_HartQorUP500::CreateHARTEngine() { return MakeDevInstrument<THART_QorUP500>(); }
std::unique_ptr<THART_Generic> TDev_HartQorHL600::CreateHARTEngine() { return MakeDevInstrument<THART_QorHL600>(); }
std::unique_ptr<THART_Generic> TDev_HartQorK210::CreateHARTEngine() { return MakeDevInstrument<THART_QorK210>(); }
