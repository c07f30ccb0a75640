#pragma once
// The rows of a network's device list, below the window that draws them: one row per instrument
// found, in the network's device order, with its identity, texts, counters, check box and row
// state. The rules that are not about drawing live here: which state a row gets, what its Status
// cell reads, which rows may be checked or edited, whether an edited value is acceptable, and the
// marking of polling-address conflicts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "hart/hart_types.h"

class THART_Generic;

enum TDeviceRowState : std::uint8_t {
  drs_Usable = 1,            // device ID not 0
  drs_InvalidID = 2,         // device ID 0, not accepted
  drs_InvalidIDAccepted = 3, // device ID 0, accepted (DEVID-zero mode)
  drs_AddressConflict = 4,   // another usable row has the same polling address
  drs_Deleted = 5,           // removed from the list
  drs_Unsupported = 6,       // answered the scan, but no descriptor knows it (listed after the others)
};

enum TDeviceListColumn : std::uint8_t {
  dlc_No,
  dlc_Address,
  dlc_Factory,
  dlc_DevTypeID,
  dlc_DevID,
  dlc_Tag,
  dlc_Descriptor,
  dlc_Date,
  dlc_Message,
  dlc_Status,
  dlc_TimeStamp,
  dlc_TxCount,
  dlc_RxCount,
  dlc_Value,  // primary variable with its unit, while polled
  dlc_ColumnCount,
};

struct TDeviceListRow {
  TDevice Ident;
  std::string Factory;
  std::string Tag, Descriptor, Message;
  TDateTimeParts Date;
  bool HasDate = false;
  std::string Status;
  std::string TimeStamp;  // "yyyy-mm-dd, hh:mm.ss"
  std::int64_t TxCount = 0, RxCount = 0;
  std::string Value;
  bool Checked = false;
  TDeviceRowState State = drs_Usable;
};

class TDeviceListRows {
public:
  static constexpr const char* kInvalidDeviceID = "WARNING: Invalid DeviceID!";
  static constexpr const char* kNotSupported = "Device found, not supported";
  static constexpr const char* kAddressConflict = "Error! \"Polling Address\" conflict!";
  static constexpr int kTagLength = 8, kDescriptorLength = 16, kMessageLength = 32;

  int Count() const { return static_cast<int>(rows_.size()); }
  const TDeviceListRow& Row(int index) const { return rows_.at(index); }
  void Clear();

  // Appends the row of a found instrument (unchecked); `zeroIDAccepted`: the instrument object
  // accepts device ID 0. Returns its index.
  int Add(const THART_Generic& device, bool zeroIDAccepted);
  // Appends the row of an instrument that answered the scan but is not supported; such rows
  // come after every row of the network's instruments, so row index = device index still holds.
  int AddUnsupported(const TDevice& ident);
  // Identity, texts, counters and status from the instrument, time stamp now.
  void RefreshFromDevice(int index, const THART_Generic& device, bool zeroIDAccepted);
  // After an answer to `command`: the cells it changed, then counters, Status, Time Stamp.
  void DeviceChanged(int index, const THART_Generic& device, int command);
  // The Status cell text; rows in state 3 carry the invalid-ID warning after it.
  void SetStatus(int index, const std::string& text);
  void SetValue(int index, const std::string& text);
  void SetCounters(int index, std::int64_t tx, std::int64_t rx);
  void ClearStatuses();

  std::string CellText(int index, TDeviceListColumn column) const;

  // Only rows in state 1 or 3 keep a check. Returns whether the check changed.
  bool SetChecked(int index, bool on);
  bool AnyChecked() const;
  static bool IsUsable(TDeviceRowState state) { return state == drs_Usable || state == drs_InvalidIDAccepted; }
  // The cell may be edited in place: the address on any row but state 2, tag, descriptor and
  // message on rows in state 1 or 3.
  bool IsEditable(int index, TDeviceListColumn column) const;

  // ---- checking an in-place edit ----
  enum TEditVerdict : std::uint8_t { ev_OK, ev_Error, ev_AddressConflict };
  struct TEditCheck {
    TEditVerdict Verdict = ev_OK;
    std::string Message;     // the error or the conflict question
    int Address = -1;        // the address entered
    int ConflictRow = -1;    // the usable row that already has it
  };
  TEditCheck CheckAddress(int index, const std::string& text, int maxAddress) const;
  // Tag, descriptor or message: within its length and in the packed-ASCII set.
  static TEditCheck CheckText(TDeviceListColumn column, const std::string& text);

  // Marks polling-address conflicts after the address of row `edited` changed (or a programming
  // window closed); `conflictRow` is the row the edit found in conflict (-1: none).
  void MarkAddressConflicts(int edited, int conflictRow);

  // A row changed (-1: all rows were replaced).
  std::function<void(int index)> OnRowChanged;
  std::function<void()> OnReset;

private:
  void Changed(int index) {
    if (OnRowChanged) OnRowChanged(index);
  }
  static TDeviceRowState StateFor(std::uint32_t devID, bool zeroIDAccepted);
  void SetState(int index, TDeviceRowState state);

  std::vector<TDeviceListRow> rows_;
};

// "yyyy-mm-dd, hh:mm.ss"
std::string DeviceListTimeStamp(const TDateTimeParts& t);
