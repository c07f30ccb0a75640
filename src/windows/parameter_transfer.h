#pragma once
// Moves parameter values between a parameter list and one of the maker's instruments: reads the
// chosen parameters into the list, or writes the chosen values of the list, through the
// instrument's parameter batches. Every answer to a parameter read or write is copied into the
// list item of that number (value, unit, attribute, status). Without Qt.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "data/parameters/parameter_holder.h"
#include "windows/device_run.h"

class THART_QorGeneric;

// Copies the maker's answer to a parameter read or write (commands 131, 132) into the item of that
// number in `items`: value, unit, attribute and status when accepted, the error text when
// refused. The parameter number, or -1 for any other answer or a number the list lacks.
int TakeParameterAnswer(THART_Generic& device, bool accepted, TParameterItems& items);

// Parameter numbers as the user reads them, runs joined: "P10, P12, P50-P98".
std::string ParameterNumbersText(const std::set<int>& numbers);

// The parameters an instrument refused in one run. The network goes on past a refused item, so
// the run itself ends without error: whoever wrote must ask these.
class TParameterRefusals {
public:
  void Clear();
  // Notes the answer TakeParameterAnswer took for parameter `number` (an accepted repeat clears
  // its refusal).
  void Note(const THART_Generic& device, int number, bool accepted);
  int Count() const { return static_cast<int>(FRefused.size()); }
  // A refusal said the instrument is write protected (a wrong or missing password).
  bool WriteProtected() const { return FWriteProtected; }
  // Every refusal was the instrument being busy: nothing needs correcting.
  bool OnlyBusy() const { return !FRefused.empty() && FBusy.size() == FRefused.size(); }
  // What the user is told ("" when nothing was refused); `again` is what to do then ("download").
  std::string Message(const std::string& again) const;

private:
  std::set<int> FRefused;
  std::set<int> FBusy;  // of FRefused, those the instrument was too busy to take
  bool FWriteProtected = false;
};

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
  // Parameters the instrument refused in the last run.
  const TParameterRefusals& Refusals() const { return FRefusals; }

private:
  void TakeAnswer(THART_Generic& device, bool accepted);

  TParameterHolder& FTarget;
  TDeviceRun FRun;
  int FMarked = 0;
  TParameterRefusals FRefusals;
};
