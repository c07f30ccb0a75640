/*
 * Keeps a process-wide map from window kind and class to factory. Register adds, replaces or,
 * given an empty factory, erases an entry. Create calls the factory found with the descriptor and
 * place and returns null when none is registered.
 */
#include "devices/dev_windows.h"

#include <map>
#include <utility>

namespace {
using TKey = std::pair<TDevWindowKind, std::string>;
// A function-local static, so the map exists before the first registration, even one made during
// static initialisation.
std::map<TKey, TDevWindowFactories::TFactory>& Factories() {
  static std::map<TKey, TDevWindowFactories::TFactory> factories;
  return factories;
}
}  // namespace

void TDevWindowFactories::Register(TDevWindowKind kind, const std::string& windowClass, TFactory factory) {
  if (factory)
    Factories()[{kind, windowClass}] = std::move(factory);
  else
    Factories().erase({kind, windowClass});
}

bool TDevWindowFactories::IsRegistered(TDevWindowKind kind, const std::string& windowClass) {
  return Factories().count({kind, windowClass}) != 0;
}

void TDevWindowFactories::Clear() { Factories().clear(); }

std::unique_ptr<TDevWindow> TDevWindowFactories::Create(TDevWindowKind kind, const std::string& windowClass,
                                                        TDev_HartGeneric& descriptor, const TDevWindowPlace& place) {
  const auto it = Factories().find({kind, windowClass});
  if (it == Factories().end()) return nullptr;
  return it->second(descriptor, place);
}
