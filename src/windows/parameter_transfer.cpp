/*
 * Runs parameter reads and writes on one network instrument through a TDeviceRun and keeps the
 * TParameterHolder list in step with the answers. StartRead or StartWrite marks list items and the
 * matching slots of the instrument's parameter table, prepares a batch and starts the run. Each
 * answer then reaches TakeAnswer, which copies it into the list item through TakeParameterAnswer
 * and records any refusal in TParameterRefusals. Refusals are cleared at every successful start
 * check, so they describe the latest run. No start is made while a run is still going.
 */
#include "windows/parameter_transfer.h"

#include "core/format.h"

#include "data/files/parameter_save_and_loader.h"
#include "devices/hart_qor_generic.h"
#include "windows/parameter_rows.h"

namespace {
constexpr std::uint16_t kCmdReadParam = 131, kCmdWriteParam = 132;
constexpr std::uint8_t kResponseBusy = 32;  // the instrument could not take the request now
}

// Walks the sorted set once, extending a run while the next number is exactly one more than the
// last. A run of two is written as two separate entries and only a longer run as a range: {3, 4}
// gives two entries joined by ", ", while {50, 51, 52} gives "P50-P52". An empty set gives "".
std::string ParameterNumbersText(const std::set<int>& numbers) {
  std::string text;
  for (auto it = numbers.begin(); it != numbers.end();) {
    const int first = *it;
    int last = first;
    while (++it != numbers.end() && *it == last + 1) last = *it;
    if (!text.empty()) text += ", ";
    text += Format("P%0.2d", {first});
    if (last > first) text += Format(last == first + 1 ? ", P%0.2d" : "-P%0.2d", {last});
  }
  return text;
}

TParameterTransfer::TParameterTransfer(THARTNetwork& network, int deviceIndex, TParameterHolder& target)
    : FTarget(target), FRun(network, deviceIndex) {
  // Every answer the run delivers is routed to TakeAnswer.
  FRun.OnAnswer = [this](THART_Generic& device, bool accepted) { TakeAnswer(device, accepted); };
}

// dynamic_cast yields null both when the run has no device and when the device is of another type.
THART_QorGeneric* TParameterTransfer::Instrument() const { return dynamic_cast<THART_QorGeneric*>(FRun.Device()); }

bool TParameterTransfer::StartRead(bool onlyChecked) {
  THART_QorGeneric* maker = Instrument();
  if (!maker || FRun.Running()) return false;
  // Cleared before marking, so Count and Message speak only of this read.
  FRefusals.Clear();
  TParameterItems& items = FTarget.Parameters();
  maker->ClearParamTableChecked();
  int marked = 0;
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    // The download/upload flag is cleared on every item, including the ones skipped below, so only
    // the items of this read stay marked.
    item.SetCheckedForDownloadUpload(false);
    if (!item.Used() || (onlyChecked && !item.Checked())) continue;
    // Numbers outside the instrument's table (0 to kParamCount - 1) are skipped rather than
    // marked.
    if (item.ParameterNumberID() < 0 || item.ParameterNumberID() >= THART_QorGeneric::kParamCount) continue;
    item.SetCheckedForDownloadUpload(true);
    maker->SetParamChecked(item.ParameterNumberID(), true);
    ++marked;
  }
  // With nothing marked, no batch is prepared and no run started.
  if (marked == 0) return false;
  maker->PrepareParamReadBatch();
  return FRun.Start(sys_stat_GETParams);
}

int TParameterTransfer::StartWrite(std::uint8_t userLevel) {
  // Reset first so Marked() reports 0 after every early return.
  FMarked = 0;
  THART_QorGeneric* maker = Instrument();
  if (!maker || FRun.Running()) return 0;
  FRefusals.Clear();
  TParameterItems& items = FTarget.Parameters();
  items.ClearAll_DownloadUploadCheckedState();
  maker->ClearParamTableChecked();
  items.ClearAllStatusStrWhenChecked();
  for (int i = 0; i < items.Count(); ++i) {
    TParameterItem& item = items[i];
    if (!item.Used() || !item.Checked()) continue;
    const int number = item.ParameterNumberID();
    // A checked item that may not be written from a file at this level, or whose number lies
    // outside the table, loses its check, so the list no longer shows it as chosen.
    if (!ParamRows::MayDownloadFromFile(item, userLevel) || number < 0 || number >= THART_QorGeneric::kParamCount) {
      item.SetChecked(false);
      continue;
    }
    item.SetCheckedForDownloadUpload(true);
    // The list's value goes into the instrument's table slot before the slot is marked, so the
    // batch sends that value.
    maker->SetParam(number, item.Value());
    maker->SetParamChecked(number, true);
    ++FMarked;
  }
  if (FMarked == 0) return 0;
  maker->PrepareParamWriteBatch();
  // A run that fails to start leaves Marked() at 0, the same as an empty write.
  if (!FRun.Start(sys_stat_SendParams)) FMarked = 0;
  return FMarked;
}

void TParameterTransfer::TakeAnswer(THART_Generic& device, bool accepted) {
  const int number = TakeParameterAnswer(device, accepted, FTarget.Parameters());
  // Answers of other commands, and numbers the list lacks (-1), are not counted as refusals.
  if (number >= 0) FRefusals.Note(device, number, accepted);
}

void TParameterRefusals::Clear() {
  FRefused.clear();
  FBusy.clear();
  FWriteProtected = false;
}

void TParameterRefusals::Note(const THART_Generic& device, int number, bool accepted) {
  // The busy mark is dropped first, so a repeat answer replaces whatever an earlier answer said
  // about the same number.
  FBusy.erase(number);
  if (accepted) {
    FRefused.erase(number);  // taken at a repeat
    return;
  }
  FRefused.insert(number);
  // A busy refusal stays in FRefused as well; OnlyBusy compares the two set sizes.
  if (device.GetResponseCodes().ResponsesCMD == kResponseBusy) FBusy.insert(number);
  // The write-protect flag is sticky: any refusal with this text sets it, and only Clear resets
  // it.
  if (device.GetHARTErrorStr() == "INWRITE PROTECT!") FWriteProtected = true;
}

std::string TParameterRefusals::Message(const std::string& again) const {
  if (FRefused.empty()) return "";
  // Write protection outranks the other texts, since a wrong password explains every refusal.
  if (FWriteProtected)
    return "The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!";
  // Example: refusals {10, 11, 12}, all busy, give "did not take 3 of the parameters (P10-P12)"
  // followed by `again`.
  if (OnlyBusy())
    return Format("The device was busy and did not take %d of the parameters (%s)!\r\nNothing needs correcting: %s "
                  "again.",
                  {Count(), ParameterNumbersText(FRefused), again});
  return Format("The device refused %d of the parameters!\r\nTheir status in the table tells why; correct them and %s "
                "again.",
                {Count(), again});
}

int TakeParameterAnswer(THART_Generic& device, bool accepted, TParameterItems& items) {
  auto* maker = dynamic_cast<THART_QorGeneric*>(&device);
  const std::uint16_t command = device.GetCmdReceived();
  if (!maker || (command != kCmdReadParam && command != kCmdWriteParam)) return -1;
  const int number = device.GetLastRDWRIndex();
  TParameterItem* item = items.GetItemByPID(number);
  if (!item) return -1;
  // On a refusal the status takes the instrument's HART error text when the frame itself arrived
  // well, otherwise the frame error; when both report OK the status is left as it was. The number
  // is still returned so the caller can count the refusal.
  if (!accepted) {
    if (device.GetHARTErrorStr() != "OK!" && device.GetLastFrameErrorStr() == "OK")
      items.SetPStatus(number, device.GetHARTErrorStr());
    else if (device.GetLastFrameErrorStr() != "OK")
      items.SetPStatus(number, "HART: " + device.GetLastFrameErrorStr() + " error");
    return number;
  }
  // The accepted value is read back from the instrument's table entry; the value is stored first,
  // and the remaining fields are set inside one update so listeners are told once, at EndUpdate.
  const THART_QorGenericParamItem entry = maker->GetParam(number);
  items.SetPValue(number, entry.Value);
  item->BeginUpdate();
  item->SetStatus(entry.Status);
  item->SetValueUnitDim(entry.Dim);
  item->SetValueUnitDimCode(entry.DimCode);
  item->SetAttrib(entry.Attrib);
  item->SetStatusIndex(pstSavedOk);
  item->ValueChangeOK();
  item->EndUpdate();
  return number;
}
