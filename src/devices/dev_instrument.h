#pragma once
// Instrument objects made by descriptors: any instrument class, with its device-variable slots
// kept in the registry's slot list (TDevSlotItemsHolder, with listeners) instead of the plain
// storage of the protocol layer.
#include <memory>
#include <utility>

#include "devices/dev_slot_items.h"
#include "hart/hart_generic.h"

template <class TInstrument>
class TDevInstrument final : public TInstrument {
public:
  using TInstrument::TInstrument;

protected:
  std::unique_ptr<TCustomDevSlotItemsHolder> AllocSlotItemsHolder() override {
    return std::make_unique<TDevSlotItemsHolder>();
  }
};

template <class TInstrument, class... Args>
std::unique_ptr<THART_Generic> MakeDevInstrument(Args&&... args) {
  return std::make_unique<TDevInstrument<TInstrument>>(std::forward<Args>(args)...);
}

// The slot list of an instrument object made by MakeDevInstrument; none for any other.
inline TDevSlotItemsHolder* DevSlotItemsOf(THART_Generic& instrument) {
  return dynamic_cast<TDevSlotItemsHolder*>(&instrument.GetSlotItemsHolder());
}
