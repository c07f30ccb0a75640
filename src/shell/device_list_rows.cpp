/*
 * Keeps the rows of a device list together with the rules that decide each row's state, cell text,
 * check box and whether an edit is accepted. Add and AddUnsupported append rows, and
 * RefreshFromDevice or DeviceChanged refresh them. Every change reports its row through
 * OnRowChanged, and Clear reports through OnReset. An address edit passes CheckAddress first, then
 * MarkAddressConflicts, which moves rows between the usable and conflict states through SetState.
 * SetState is where the conflict state is tied to the check box and the Status text.
 */
#include "shell/device_list_rows.h"

#include "core/format.h"
#include "devices/factory_name_and_id.h"
#include "hart/hart_encoding.h"
#include "hart/hart_generic.h"

#include <algorithm>
#include <cctype>

std::string DeviceListTimeStamp(const TDateTimeParts& t) {
  return Format("%0.4d-%0.2d-%0.2d, %0.2d:%0.2d.%0.2d", {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second});
}

void TDeviceListRows::Clear() {
  rows_.clear();
  if (OnReset) OnReset();
}

// A nonzero ID is always usable; only an ID of 0 depends on whether the instrument accepts it.
TDeviceRowState TDeviceListRows::StateFor(std::uint32_t devID, bool zeroIDAccepted) {
  if (devID != 0) return drs_Usable;
  return zeroIDAccepted ? drs_InvalidIDAccepted : drs_InvalidID;
}

int TDeviceListRows::Add(const THART_Generic& device, bool zeroIDAccepted) {
  TDeviceListRow row;
  row.Ident = device.GetDeviceIDData();
  // New rows start disabled and unchecked, and the Status cell gets the invalid-ID warning only
  // for ID 0.
  row.Ident.Enabled = false;
  row.Factory = GetFactoryNameByID(dnt_Labelled, row.Ident.DevFactID, row.Ident.DevTypeID);
  row.Tag = device.GetTag();
  row.Descriptor = device.GetDescriptor();
  row.Message = device.GetMessage();
  row.State = StateFor(row.Ident.DevID, zeroIDAccepted);
  if (row.Ident.DevID == 0) row.Status = kInvalidDeviceID;
  rows_.push_back(std::move(row));
  const int index = Count() - 1;
  Changed(index);
  return index;
}

int TDeviceListRows::AddUnsupported(const TDevice& ident) {
  TDeviceListRow row;
  row.Ident = ident;
  row.Ident.Enabled = false;
  row.Factory = GetFactoryNameByID(dnt_Labelled, ident.DevFactID, ident.DevTypeID);
  row.State = drs_Unsupported;
  row.Status = kNotSupported;
  rows_.push_back(std::move(row));
  const int index = Count() - 1;
  Changed(index);
  return index;
}

void TDeviceListRows::RefreshFromDevice(int index, const THART_Generic& device, bool zeroIDAccepted) {
  if (index < 0 || index >= Count()) return;
  TDeviceListRow& row = rows_[index];
  const TDevice ident = device.GetDeviceIDData();
  // Only the polling address and device ID are taken from the instrument; the factory and type
  // identifiers stay as they were added.
  row.Ident.Saddress = ident.Saddress;
  row.Ident.DevID = ident.DevID;
  // A conflict or deleted state survives the refresh; any other state is recomputed from the
  // current ID.
  if (row.State != drs_AddressConflict && row.State != drs_Deleted) row.State = StateFor(ident.DevID, zeroIDAccepted);
  row.Tag = device.GetTag();
  row.Descriptor = device.GetDescriptor();
  row.Message = device.GetMessage();
  row.Date = device.GetDate();
  row.HasDate = IsValidDate(row.Date.Year, row.Date.Month, row.Date.Day);
  row.TxCount = device.GetTxCount();
  row.RxCount = device.GetRxCount();
  row.Status = device.GetHARTErrorStr();
  row.TimeStamp = DeviceListTimeStamp(LocalNow());
  Changed(index);
}

void TDeviceListRows::DeviceChanged(int index, const THART_Generic& device, int command) {
  if (index < 0 || index >= Count()) return;
  TDeviceListRow& row = rows_[index];
  // Command 6 refreshes only the address, 12 and 17 only the message, and 13 and 18 the tag,
  // descriptor and date. Any other command updates only the counters, Status and time stamp below.
  switch (command) {
    case 6:
      row.Ident.Saddress = device.GetDeviceIDData().Saddress;
      break;
    case 12:
    case 17:
      row.Message = device.GetMessage();
      break;
    case 13:
    case 18:
      row.Tag = device.GetTag();
      row.Descriptor = device.GetDescriptor();
      row.Date = device.GetDate();
      row.HasDate = IsValidDate(row.Date.Year, row.Date.Month, row.Date.Day);
      break;
    default:
      break;
  }
  row.TxCount = device.GetTxCount();
  row.RxCount = device.GetRxCount();
  row.Status = device.GetHARTErrorStr();
  row.TimeStamp = DeviceListTimeStamp(LocalNow());
  Changed(index);
}

void TDeviceListRows::SetStatus(int index, const std::string& text) {
  // An unchanged text returns without notifying, so ClearStatuses reports only the rows whose
  // Status was not empty.
  if (index < 0 || index >= Count() || rows_[index].Status == text) return;
  rows_[index].Status = text;
  Changed(index);
}

void TDeviceListRows::SetValue(int index, const std::string& text) {
  if (index < 0 || index >= Count() || rows_[index].Value == text) return;
  rows_[index].Value = text;
  Changed(index);
}

void TDeviceListRows::SetCounters(int index, std::int64_t tx, std::int64_t rx) {
  if (index < 0 || index >= Count()) return;
  // Unlike SetStatus and SetValue, this always notifies, even when the counts are unchanged.
  rows_[index].TxCount = tx;
  rows_[index].RxCount = rx;
  Changed(index);
}

void TDeviceListRows::ClearStatuses() {
  for (int i = 0; i < Count(); ++i) SetStatus(i, "");
}

std::string TDeviceListRows::CellText(int index, TDeviceListColumn column) const {
  // at() throws std::out_of_range for an index outside the rows.
  const TDeviceListRow& row = rows_.at(index);
  switch (column) {
    case dlc_No:
      return std::to_string(index + 1);
    case dlc_Address:
      return std::to_string(row.Ident.Saddress);
    case dlc_Factory:
      return row.Factory;
    case dlc_DevTypeID:
      return Format("%0.2d", {row.Ident.DevTypeID});
    case dlc_DevID: {
      // The hex ID is lower-cased character by character, whatever case Format produces.
      std::string hex = Format("%0.6x", {row.Ident.DevID});
      for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return hex;
    }
    case dlc_Tag:
      return row.Tag;
    case dlc_Descriptor:
      return row.Descriptor;
    case dlc_Date:
      return row.HasDate ? Format("%0.4d-%0.2d-%0.2d", {row.Date.Year, row.Date.Month, row.Date.Day}) : "";
    case dlc_Message:
      return row.Message;
    case dlc_Status:
      // A row with an accepted ID of 0 shows its warning after any other status, so OK becomes OK
      // BUT WARNING: Invalid DeviceID!
      if (row.State == drs_InvalidIDAccepted && row.Status != kInvalidDeviceID)
        return row.Status + " BUT " + kInvalidDeviceID;
      return row.Status;
    case dlc_TimeStamp:
      return row.TimeStamp;
    case dlc_TxCount:
      return std::to_string(row.TxCount);
    case dlc_RxCount:
      return std::to_string(row.RxCount);
    case dlc_Value:
      return row.Value;
    default:
      return "";
  }
}

bool TDeviceListRows::SetChecked(int index, bool on) {
  if (index < 0 || index >= Count()) return false;
  TDeviceListRow& row = rows_[index];
  // A row that is not usable cannot be checked; a request to check it is treated as a request to
  // uncheck.
  if (on && !IsUsable(row.State)) on = false;
  if (row.Checked == on) return false;
  row.Checked = on;
  Changed(index);
  return true;
}

bool TDeviceListRows::AnyChecked() const {
  for (const TDeviceListRow& row : rows_)
    if (row.Checked) return true;
  return false;
}

bool TDeviceListRows::IsEditable(int index, TDeviceListColumn column) const {
  if (index < 0 || index >= Count()) return false;
  const TDeviceRowState state = rows_[index].State;
  // The address stays editable on conflict, deleted and accepted-ID rows; only ID-0 and
  // unsupported rows refuse it.
  if (column == dlc_Address) return state != drs_InvalidID && state != drs_Unsupported;
  if (column == dlc_Tag || column == dlc_Descriptor || column == dlc_Message) return IsUsable(state);
  return false;
}

TDeviceListRows::TEditCheck TDeviceListRows::CheckAddress(int index, const std::string& text, int maxAddress) const {
  TEditCheck check;
  // Allowing at most six digits keeps std::stoi within int range, and because a sign is not a
  // digit, the address is never negative; 070 gives 70.
  const bool digits = !text.empty() && text.size() <= 6 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  if (!digits) {
    check.Verdict = ev_Error;
    check.Message = "Error! The \"address\" Only can be numbers!";
    return check;
  }
  check.Address = std::stoi(text);
  if (check.Address > maxAddress) {
    check.Verdict = ev_Error;
    check.Message = Format("Error! The address used to be between 0 and %d!", {maxAddress});
    return check;
  }
  for (int i = 0; i < Count(); ++i) {
    const TDeviceRowState state = rows_[i].State;
    // Only rows in the usable or conflict state can collide, and the edited row never conflicts
    // with its own old address.
    if (i == index || state == drs_InvalidID || state == drs_InvalidIDAccepted || state == drs_Deleted ||
        state == drs_Unsupported)
      continue;
    // Only the first colliding row is reported; MarkAddressConflicts marks the others.
    if (rows_[i].Ident.Saddress == check.Address) {
      check.Verdict = ev_AddressConflict;
      check.ConflictRow = i;
      check.Message = Format(
          "Error! Address conflict! The specified address (%d) is already in use!\r\nTo keep this a new address or change?",
          {check.Address});
      return check;
    }
  }
  return check;
}

TDeviceListRows::TEditCheck TDeviceListRows::CheckText(TDeviceListColumn column, const std::string& text) {
  TEditCheck check;
  // Any column other than tag or descriptor is checked as a message. Length is tested before the
  // character set, so a nine-character tag reads Too long, max length is: 8.
  int limit = kMessageLength;
  const char* field = "Message";
  if (column == dlc_Tag) {
    limit = kTagLength;
    field = "Tag";
  } else if (column == dlc_Descriptor) {
    limit = kDescriptorLength;
    field = "Descriptor";
  }
  if (static_cast<int>(text.size()) > limit) {
    check.Verdict = ev_Error;
    check.Message = Format("Too long, max length is: %d", {limit});
  } else if (!IsPackedASCIIText(text)) {
    check.Verdict = ev_Error;
    check.Message = Format("Error! Incorrect syntax for %s fields!", {field});
  }
  return check;
}

void TDeviceListRows::SetState(int index, TDeviceRowState state) {
  TDeviceListRow& row = rows_[index];
  if (row.State == state) return;
  row.State = state;
  // Entering the conflict state unchecks the row and sets its Status; leaving it clears Status
  // only if it still holds the conflict text.
  if (state == drs_AddressConflict) {
    row.Checked = false;
    row.Status = kAddressConflict;
  } else if (row.Status == kAddressConflict) {
    row.Status.clear();
  }
  Changed(index);
}

void TDeviceListRows::MarkAddressConflicts(int edited, int conflictRow) {
  if (edited < 0 || edited >= Count()) return;
  auto frozen = [&](int i) { return rows_[i].State == drs_InvalidID || rows_[i].State == drs_Unsupported; };
  // Rows that count as collision partners: usable rows with a valid ID and rows already marked.
  auto partner = [&](int i) { return rows_[i].State == drs_Usable || rows_[i].State == drs_AddressConflict; };
  // Step one: unless the edited row is frozen, its state is rebuilt from its ID, an accepted ID 0
  // stays accepted, and its Status is cleared.
  if (!frozen(edited)) {
    SetState(edited, StateFor(rows_[edited].Ident.DevID, rows_[edited].State == drs_InvalidIDAccepted));
    SetStatus(edited, "");
  }
  const std::uint8_t address = rows_[edited].Ident.Saddress;
  // Step two marks the row the edit found. Step three marks every partner that shares the edited
  // row's address; the edited row itself is never marked here.
  if (conflictRow >= 0 && conflictRow < Count() && conflictRow != edited && !frozen(conflictRow))
    SetState(conflictRow, drs_AddressConflict);
  for (int i = 0; i < Count(); ++i)
    if (i != edited && partner(i) && rows_[i].Ident.Saddress == address) SetState(i, drs_AddressConflict);
  // Step four: any other usable row that shares an address with another usable row becomes a
  // conflict.
  for (int i = 0; i < Count(); ++i) {
    if (i == edited || rows_[i].State != drs_Usable) continue;
    for (int j = 0; j < Count(); ++j)
      if (j != i && rows_[j].State == drs_Usable && rows_[j].Ident.Saddress == rows_[i].Ident.Saddress) {
        SetState(i, drs_AddressConflict);
        break;
      }
  }
  // Step five releases each conflict row, except conflictRow, whose address no partner shares. For
  // example, with nonzero-ID rows at addresses 0, 1 and 1, editing the last one to 2 makes the
  // middle row usable again.
  for (int i = 0; i < Count(); ++i) {
    if (i == conflictRow || rows_[i].State != drs_AddressConflict) continue;
    bool collides = false;
    for (int j = 0; j < Count() && !collides; ++j)
      collides = j != i && partner(j) && rows_[j].Ident.Saddress == rows_[i].Ident.Saddress;
    if (!collides) SetState(i, drs_Usable);
  }
}
