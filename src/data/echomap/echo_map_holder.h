#pragma once
// The echo map of one instrument: the echoes it currently sees (distance, amplitude) and which
// one it took as the level echo, with the instrument parameters the map is drawn with. The
// instrument object fills it record by record, the echo map frame and window show it, the echo
// map file saves it. Built like the linearisation table; the map keeps no units of its own.
#include "data/echomap/echo_map_item.h"
#include "data/echomap/echo_map_parameters_infos.h"
#include "data/vmt/item_table_holder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

struct TEchomapEventsLink : TItemTableEventsLink<TEchoMapHolder, TEchoMapItem> {
  // A parameter value changed (its number; -1 when several changed inside a bracket).
  std::function<void(TEchoMapHolder* sender, int paramNumber)> OnParamInfoChanged;
  std::function<void(TEchoMapHolder* sender)> OnSetRefreshFlag;
  std::function<void(TEchoMapHolder* sender)> OnClearRefreshFlag;
  std::function<void(TEchoMapHolder* sender, bool flag)> OnRefreshFlagChanged;
};

class TEchoMapHolder : public TItemTableHolder<TEchoMapHolder, TEchoMapItem, TEchomapEventsLink> {
public:
  TEchoMapHolder() : FEchoMapParametersInfos(this) {}

  TEchoMapParametersInfos& EchoMapParamInfos() { return FEchoMapParametersInfos; }
  const TEchoMapParametersInfos& EchoMapParamInfos() const { return FEchoMapParametersInfos; }

  // Units of the map: those of the first echo (empty, 0, and "dB"… 244 for the amplitude
  // code of an empty map).
  std::string DistUnitStr() const { return FItems.empty() ? std::string() : FItems.front()->DistUnitStr(); }
  uint8_t DistUnitCode() const { return FItems.empty() ? 0 : FItems.front()->DistUnitCode(); }
  std::string AmplUnitStr() const { return FItems.empty() ? std::string() : FItems.front()->AmplUnitStr(); }
  uint8_t AmplUnitCode() const {
    return FItems.empty() ? TEchoMapItem::kDefaultAmplUnitCode : FItems.front()->AmplUnitCode();
  }

  // --- filled echoes, marked valid; null (or false) when the map is full or the index is outside ---
  TEchoMapItem* AddNewItem(int indexSPeak, float dist, uint8_t distCode, float ampl, uint8_t amplCode,
                           const std::string& status);
  TEchoMapItem* AddNewItem(int indexSPeak, float dist, const std::string& distUnit, float ampl,
                           const std::string& amplUnit, const std::string& status);
  TEchoMapItem* AddNewItem(int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode, float ampl,
                           const std::string& amplUnit, uint8_t amplCode, const std::string& status);
  TEchoMapItem* AddNewItem(int noIndex, int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode,
                           float ampl, const std::string& amplUnit, uint8_t amplCode, const std::string& status);
  template <class... Args>
  bool AddNewItemIsSuccess(Args&&... args) {
    return AddNewItem(std::forward<Args>(args)...) != nullptr;
  }

  TEchoMapItem* InsertNewItem(int index, int indexSPeak, float dist, uint8_t distCode, float ampl, uint8_t amplCode,
                              const std::string& status);
  TEchoMapItem* InsertNewItem(int index, int indexSPeak, float dist, const std::string& distUnit, float ampl,
                              const std::string& amplUnit, const std::string& status);
  TEchoMapItem* InsertNewItem(int index, int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode,
                              float ampl, const std::string& amplUnit, uint8_t amplCode, const std::string& status);
  TEchoMapItem* InsertNewItem(int index, int noIndex, int indexSPeak, float dist, const std::string& distUnit,
                              uint8_t distCode, float ampl, const std::string& amplUnit, uint8_t amplCode,
                              const std::string& status);
  template <class... Args>
  bool InsertNewItemIsSuccess(Args&&... args) {
    return InsertNewItem(std::forward<Args>(args)...) != nullptr;
  }

  bool UpdateItem(int index, int indexSPeak, float dist, uint8_t distCode, float ampl, uint8_t amplCode,
                  const std::string& status);
  bool UpdateItem(int index, int indexSPeak, float dist, const std::string& distUnit, float ampl,
                  const std::string& amplUnit, const std::string& status);
  bool UpdateItem(int index, int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode, float ampl,
                  const std::string& amplUnit, uint8_t amplCode, const std::string& status);
  bool UpdateItem(int index, int noIndex, int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode,
                  float ampl, const std::string& amplUnit, uint8_t amplCode, const std::string& status);

  // The level echo: the first item that is the selected peak; its position; its record number.
  TEchoMapItem* GetSelectedPeakItem() const;
  int GetSelectedPeakIndex() const;
  int GetSelectedPeakNoIndex() const;

  // A map read from the instrument is running.
  bool RefreshFlag() const { return FRefreshFlag; }
  void SetRefreshFlag();
  void ClearRefreshFlag();

  // Copies limit, echoes, time stamp, valid flag, unit mode and the parameter values.
  void Assign(const TEchoMapHolder& source);

  // One answer of the instrument to an echo map read of record `record` (0 = the header, which
  // starts a new read). The map takes the reported record count; records 1… fill the item at
  // record − 1. The refresh flag is set by the header and cleared by the last record.
  void StoreDeviceRecord(int record, int recordCount, const std::string& status, int noIndex, int indexSPeak,
                         uint8_t distCode, const std::string& distUnit, float dist, float ampl);

  std::function<void(TEchoMapHolder* sender, int paramNumber)> OnParamInfoChanged;
  std::function<void(TEchoMapHolder* sender)> OnSetRefreshFlag;
  std::function<void(TEchoMapHolder* sender)> OnClearRefreshFlag;
  std::function<void(TEchoMapHolder* sender, bool flag)> OnRefreshFlagChanged;

private:
  friend class TEchoMapItem;
  friend class TEchoMapParametersInfos;

  struct Fill {
    std::optional<int> noIndex;
    int indexSPeak;
    float dist;
    std::optional<std::string> distUnit;
    std::optional<uint8_t> distCode;
    float ampl;
    std::optional<std::string> amplUnit;
    std::optional<uint8_t> amplCode;
    const std::string& status;
  };
  static void FillItem(TEchoMapItem* item, const Fill& fill);
  TEchoMapItem* AddFilled(const Fill& fill);
  TEchoMapItem* InsertFilled(int index, const Fill& fill);
  bool UpdateFilled(int index, const Fill& fill);

  void ItemChanged(TEchoMapItem* item, bool selectionChange);
  void ParamInfoChanged(int number);
  void BeginUpdateExtra() override { FEchoMapParametersInfoChanged = false; }
  void EndUpdateExtra() override;

  TEchoMapParametersInfos FEchoMapParametersInfos;
  bool FEchoMapParametersInfoChanged = false;
  bool FRefreshFlag = false;
};
