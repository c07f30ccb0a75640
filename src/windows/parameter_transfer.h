#pragma once
// Moves parameter values between a parameter list and one of the maker's instruments: reads the
// chosen parameters into the list, or writes the chosen values of the list, through the
// instrument's parameter batches. Every answer to a parameter read or write is copied into the
// list item of that number (value, unit, attribute, status). Without Qt.
#include <cstdint>
#include <memory>
#include <set>

#include "data/parameters/parameter_holder.h"
#include "windows/device_run.h"

class THART_QorGeneric;

// Copies the maker's answer to a parameter read or write (commands 131, 132) into the item of that
// number in `items`: value, unit, attribute and status when accepted, the error text when
// refused. The parameter number, or -1 for any other answer or a number the list lacks.
int TakeParameterAnswer(THART_Generic& device, bool accepted, TParameterItems& items);

class TParameterTransfer {
public:
  TParameterTransfer(THARTNetwork& network, int deviceIndex, TParameterHolder& target);

  TDeviceRun& Run() { return FRun; }
  // The maker's instrument object, or none (another maker's instrument has no parameter table).
  THART_QorGeneric* Instrument() const;

  // Reads every used item of the list (or only the checked ones). False when nothing to read or
  // the run did not start.
  bool StartRead(bool onlyChecked);
  // Marks for writing the checked items that may be written from a file at `userLevel`
  // (ParamRows::MayDownloadFromFile), unchecks the checked ones that may not, and writes the
  // marked ones. The number marked; 0 when nothing was marked or the run did not start.
  int StartWrite(std::uint8_t userLevel);
  // The items the last StartWrite marked.
  int Marked() const { return FMarked; }
  // Parameters the instrument refused in the last run (the network goes on past a refused item,
  // so the run itself ends without error), and whether a refusal said it is write protected.
  int Refused() const { return static_cast<int>(FRefused.size()); }
  bool RefusedWriteProtected() const { return FWriteProtected; }

private:
  void TakeAnswer(THART_Generic& device, bool accepted);

  void ClearRefusals();

  TParameterHolder& FTarget;
  TDeviceRun FRun;
  int FMarked = 0;
  std::set<int> FRefused;
  bool FWriteProtected = false;
};
