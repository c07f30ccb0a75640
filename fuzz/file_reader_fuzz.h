#pragma once
// The file readers' fuzz targets: each feeds its bytes to one reader of one file form, with a
// target that has a real instrument's parameter list (or table limit) so matching and take-over
// run as well, and the checksum check on for every other input.
#include "data/files/parameter_save_and_loader.h"
#include "data/files/vmt_save_and_loader.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the bytes with `loader` (its target already set); true when the reader took the input as
// a valid file (its own checks passed).
template <class Loader>
bool FileAccepted(Loader& loader, const std::uint8_t* data, std::size_t size, TSavedFajlTypes form) {
  TDeviceIdentData device;
  device.SetTypeID(3);
  TMyLocalSettingsInfo settings(LSMode_Manual);
  loader.SetDeviceInfo(&device);
  loader.SetLocalSettings(&settings);
  loader.SaveAndLoadSettings().SetCRCCheckSumOn(size % 2 == 0);
  loader.LoadFromContent(std::string(reinterpret_cast<const char*>(data), size), form);
  return loader.LastErrorCodeATLoad() == FileResult::Ok;
}

inline bool ParameterFileAccepted(const std::uint8_t* data, std::size_t size, TSavedFajlTypes form) {
  static TParameterHolder list;
  if (list.Parameters().Count() == 0) list.LoadFromParameterList("DevQorUE500_ParameterList");
  TParameterHolder target;
  target.SetParameters(list.Parameters());
  TParameterSaveAndLoader loader;
  loader.SetSaveLoadParameterHolder(&target);
  return FileAccepted(loader, data, size, form);
}

inline bool TableFileAccepted(const std::uint8_t* data, std::size_t size, TSavedFajlTypes form) {
  TVMTHolder table(32, "m", "m3");
  TVMTSaveAndLoader loader;
  loader.SetSavingVMTHolder(&table);
  return FileAccepted(loader, data, size, form);
}
