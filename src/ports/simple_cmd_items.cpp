/*
 * Builds the command list by appending items of the three kinds, each with its command number
 * narrowed to 16 bits, and judges a finished run by the error codes its query items were left
 * with.
 */
#include "ports/simple_cmd_items.h"

void TSimpleCmdItems::AddNewCmdItem(int aCmdNum, TQFunctionType aQueryFnc, int aQueryPValue) {
  TSimpleCmdItem item;
  item.FItemType = SCmdIt_QueryFnc;
  // The cast keeps only the low 16 bits: a command number of 65537 is stored as 1.
  item.FCmdNum = static_cast<std::uint16_t>(aCmdNum);
  item.FQueryFnc = std::move(aQueryFnc);
  item.FQueryPValue = aQueryPValue;
  FItems.push_back(std::move(item));
}

void TSimpleCmdItems::AddNewControlItem(int aCmdNum, TControlFunctionType aControlFnc) {
  TSimpleCmdItem item;
  item.FItemType = SCmdIt_ControlFnc;
  item.FCmdNum = static_cast<std::uint16_t>(aCmdNum);
  item.FControlFnc = std::move(aControlFnc);
  FItems.push_back(std::move(item));
}

void TSimpleCmdItems::AddNewEndItem(int aCmdNum, TEndFunctionType aEndFnc, TControlFunctionType aControlFnc,
                                    TQFunctionType aQueryFnc, int aQueryPValue) {
  TSimpleCmdItem item;
  item.FItemType = SCmdIt_EndFnc;
  item.FCmdNum = static_cast<std::uint16_t>(aCmdNum);
  item.FEndFnc = std::move(aEndFnc);
  item.FControlFnc = std::move(aControlFnc);
  item.FQueryFnc = std::move(aQueryFnc);
  item.FQueryPValue = aQueryPValue;
  FItems.push_back(std::move(item));
}

bool TSimpleCmdItems::IsAllItemExecuteSuccessed() const {
  // Control and end items are never looked at, so a list of only those passes, while a query item
  // still holding the default error code -1 fails the check.
  if (FItems.empty()) return false;
  for (const auto& item : FItems)
    if (item.FItemType == SCmdIt_QueryFnc && item.FErrorCode != 0) return false;
  return true;
}
