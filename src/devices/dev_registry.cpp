/*
 * Maps a descriptor class to its name, picks the class for an instrument from its factory and
 * device-type codes, and builds the descriptor through TDev_HartGeneric::Create. The network and
 * file lookups differ. A network instrument with either factory code gets a labelled-edition
 * class. A file gets a plain model class, or the maker's generic one for an unknown type. Both
 * wrappers pass the chosen class to CreateDevDescriptor.
 */
#include "devices/dev_registry.h"

#include "devices/dev_hart_qor_models.h"
#include "devices/factory_name_and_id.h"

const char* DevDescriptorClassName(TDevDescriptorClass cls) {
  switch (cls) {
    case ddc_None: return "";
    case ddc_HartGeneric: return "TDev_HartGeneric";
    case ddc_HartQorGeneric: return "TDev_HartQorGeneric";
    case ddc_HartQorUE500: return "TDev_HartQorUE500";
    case ddc_HartQorUP500: return "TDev_HartQorUP500";
    case ddc_HartQorHL600: return "TDev_HartQorHL600";
    case ddc_HartQorK210: return "TDev_HartQorK210";
    case ddc_HartQorFerrikUE500: return "TDev_HartQorFerrikUE500";
    case ddc_HartQorFerrikUP500: return "TDev_HartQorFerrikUP500";
    case ddc_HartQorFerrikHL600: return "TDev_HartQorFerrikHL600";
    case ddc_HartQorFerrikK210: return "TDev_HartQorFerrikK210";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to the enum; it gets
  // the same empty name as ddc_None.
  return "";
}

TDevDescriptorClass SelectNetworkDescriptorClass(std::uint16_t factoryID, std::uint16_t typeID) {
  // Both accepted codes take the same switch below, so an instrument with the maker's code also
  // gets a labelled-edition descriptor; this function never returns a plain model class.
  if (factoryID != kMakerFactoryID && factoryID != kLabelledFactoryID) return ddc_None;
  switch (typeID) {
    // Each model answers to two type codes; for example, typeID 3 and typeID 113 both give the
    // same class. Any other type yields ddc_None.
    case 3:
    case 113:
      return ddc_HartQorFerrikUE500;
    case 4:
    case 114:
      return ddc_HartQorFerrikUP500;
    case 12:
    case 112:
      return ddc_HartQorFerrikK210;
    case 30:
    case 115:
      return ddc_HartQorFerrikHL600;
    default:
      return ddc_None;
  }
}

TDevDescriptorClass SelectFileDescriptorClass(std::uint16_t factoryID, std::uint16_t typeID) {
  if (factoryID != kMakerFactoryID) return ddc_None;
  switch (typeID) {
    case 3: return ddc_HartQorUE500;
    case 4: return ddc_HartQorUP500;
    case 12: return ddc_HartQorK210;
    case 30: return ddc_HartQorHL600;
    // Unlike the network lookup, an unknown type with the maker's code still opens, with the
    // generic maker descriptor; the labelled factory code is refused above.
    default: return ddc_HartQorGeneric;
  }
}

std::unique_ptr<TDev_HartGeneric> CreateDevDescriptor(TDevDescriptorClass cls, TDevOwnerNetwork* owner, int DevID,
                                                      int NodeID, std::string* error) {
  switch (cls) {
    // Returns none without writing `error`; only a Create whose parameter list failed to load sets
    // it.
    case ddc_None: return nullptr;
    case ddc_HartGeneric: return TDev_HartGeneric::Create<TDev_HartGeneric>(owner, DevID, NodeID, error);
    case ddc_HartQorGeneric: return TDev_HartGeneric::Create<TDev_HartQorGeneric>(owner, DevID, NodeID, error);
    case ddc_HartQorUE500: return TDev_HartGeneric::Create<TDev_HartQorUE500>(owner, DevID, NodeID, error);
    case ddc_HartQorUP500: return TDev_HartGeneric::Create<TDev_HartQorUP500>(owner, DevID, NodeID, error);
    case ddc_HartQorHL600: return TDev_HartGeneric::Create<TDev_HartQorHL600>(owner, DevID, NodeID, error);
    case ddc_HartQorK210: return TDev_HartGeneric::Create<TDev_HartQorK210>(owner, DevID, NodeID, error);
    case ddc_HartQorFerrikUE500: return TDev_HartGeneric::Create<TDev_HartQorFerrikUE500>(owner, DevID, NodeID, error);
    case ddc_HartQorFerrikUP500: return TDev_HartGeneric::Create<TDev_HartQorFerrikUP500>(owner, DevID, NodeID, error);
    case ddc_HartQorFerrikHL600: return TDev_HartGeneric::Create<TDev_HartQorFerrikHL600>(owner, DevID, NodeID, error);
    case ddc_HartQorFerrikK210: return TDev_HartGeneric::Create<TDev_HartQorFerrikK210>(owner, DevID, NodeID, error);
  }
  return nullptr;
}

std::unique_ptr<TDev_HartGeneric> CreateNetworkDescriptor(std::uint16_t factoryID, std::uint16_t typeID,
                                                          TDevOwnerNetwork* owner, int DevID, int NodeID,
                                                          std::string* error) {
  return CreateDevDescriptor(SelectNetworkDescriptorClass(factoryID, typeID), owner, DevID, NodeID, error);
}

std::unique_ptr<TDev_HartGeneric> CreateFileDescriptor(std::uint16_t factoryID, std::uint16_t typeID,
                                                       std::string* error) {
  // Built with no owner and with -1 for node and position, the form Create documents for an
  // instrument outside a network.
  return CreateDevDescriptor(SelectFileDescriptorClass(factoryID, typeID), nullptr, -1, -1, error);
}
