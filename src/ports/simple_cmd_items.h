#pragma once
// A queued list of modem commands that the port's command channel runs one after another: query
// items send a command, control items decide where the run goes, end items close the run.
#include <cstdint>
#include <functional>
#include <vector>

enum TSimpleCmdItemType { SCmdIt_QueryFnc, SCmdIt_ControlFnc, SCmdIt_EndFnc };

using TQFunctionType = std::function<bool()>;
using TControlFunctionType = std::function<int()>;
using TEndFunctionType = std::function<int()>;

struct TSimpleCmdItem {
  TSimpleCmdItemType FItemType = SCmdIt_QueryFnc;
  std::uint16_t FCmdNum = 0;
  TQFunctionType FQueryFnc;
  TControlFunctionType FControlFnc;
  TEndFunctionType FEndFnc;
  int FQueryPValue = -1;
  int FErrorCode = -1;
  bool FExecuted = false;

  bool ExecuteQueryFnc() {
    FExecuted = true;
    return FQueryFnc ? FQueryFnc() : false;
  }
  int ExecuteControlFnc() {
    FExecuted = true;
    return FControlFnc ? FControlFnc() : -1000;
  }
  int ExecuteEndFnc() {
    FExecuted = true;
    return FEndFnc ? FEndFnc() : -2000;
  }
};

class TSimpleCmdItems {
public:
  void AddNewCmdItem(int aCmdNum, TQFunctionType aQueryFnc = nullptr, int aQueryPValue = -1);
  void AddNewControlItem(int aCmdNum, TControlFunctionType aControlFnc);
  void AddNewEndItem(int aCmdNum, TEndFunctionType aEndFnc, TControlFunctionType aControlFnc = nullptr,
                     TQFunctionType aQueryFnc = nullptr, int aQueryPValue = -1);
  // False for an empty list, else true when every query item ended with error code 0.
  bool IsAllItemExecuteSuccessed() const;

  int Count() const { return static_cast<int>(FItems.size()); }
  TSimpleCmdItem* Item(int index) { return index >= 0 && index < Count() ? &FItems[index] : nullptr; }
  TSimpleCmdItem* FirstItem() { return Item(0); }
  TSimpleCmdItem* LastItem() { return Item(Count() - 1); }
  void Clear() { FItems.clear(); }

private:
  std::vector<TSimpleCmdItem> FItems;
};
