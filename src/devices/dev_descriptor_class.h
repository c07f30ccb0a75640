#pragma once
// The descriptor classes of the instrument families, as the selection rules name them.
#include <cstdint>

enum TDevDescriptorClass : std::uint8_t {
  ddc_None,  // not supported: no descriptor
  ddc_HartGeneric,
  ddc_HartQorGeneric,
  ddc_HartQorUE500,
  ddc_HartQorUP500,
  ddc_HartQorHL600,
  ddc_HartQorK210,
  ddc_HartQorFerrikUE500,
  ddc_HartQorFerrikUP500,
  ddc_HartQorFerrikHL600,
  ddc_HartQorFerrikK210,
};

// The class name as the program spells it ("TDev_HartQorFerrikK210"); empty for ddc_None.
const char* DevDescriptorClassName(TDevDescriptorClass cls);
