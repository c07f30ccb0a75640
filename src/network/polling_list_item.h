#pragma once
// One instrument of the polling list: why it is polled, its error streak and the last answer
// state of each command of its measurement batch.
#include <cstdint>
#include <vector>

enum TPollingItemType : std::uint8_t {
  pit_No_Visual_Item,
  pit_MeasWinItem,
  pit_TrendWinItem,
  pit_MeasTrendWinItem,
};

enum TPollingCMDStates : std::uint8_t {
  pcmd_NotDef,
  pcmd_Qwery,
  pcmd_Answered,
  pcmd_NoAnswered,
  pcmd_AnsweredButError,
};

struct TPollingCMDItem {
  std::uint16_t FCMDIDNum = 0;
  TPollingCMDStates FCMDState = pcmd_NotDef;
};

class TPollingListItem {
public:
  TPollingListItem(TPollingItemType type, std::uint8_t devIndex) : fItemType(type), fDev_index(devIndex) {}

  TPollingItemType fItemType;
  std::uint8_t fDev_index;
  bool fItem_del = false;
  std::int32_t fErr_db = 0;
  bool fErr_ModOn = false;

  std::uint8_t GetCmdDbNum() const { return FCmdDbNum; }
  // A different number of commands clears the records.
  void SetCmdDbNum(std::uint8_t n) {
    if (n == FCmdDbNum) return;
    FCmdDbNum = n;
    FCmdList.clear();
  }
  // Records the state of a command; at most FCmdDbNum commands are kept.
  void SetCmdState(std::uint16_t cmd, TPollingCMDStates state) {
    for (TPollingCMDItem& item : FCmdList)
      if (item.FCMDIDNum == cmd) {
        item.FCMDState = state;
        return;
      }
    if (FCmdList.size() < FCmdDbNum) FCmdList.push_back({cmd, state});
  }
  const std::vector<TPollingCMDItem>& CmdList() const { return FCmdList; }
  bool AllAnswered() const {
    if (FCmdList.size() < FCmdDbNum) return false;
    for (const TPollingCMDItem& item : FCmdList)
      if (item.FCMDState != pcmd_Answered) return false;
    return true;
  }
  bool AnyAnswered() const {
    for (const TPollingCMDItem& item : FCmdList)
      if (item.FCMDState == pcmd_Answered) return true;
    return false;
  }

private:
  std::uint8_t FCmdDbNum = 0;
  std::vector<TPollingCMDItem> FCmdList;
};
