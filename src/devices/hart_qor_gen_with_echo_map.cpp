/*
 * Adds maker command 136 to the generic protocol object; it reads one record of the instrument's
 * echo map. It also adds a batch that reads the whole map and then a fixed set of parameters.
 * RdEchoMapPair sends the request and remembers the record index in FLastRDWRIndex. The registered
 * handler decodes the answer into the echo map holder under that index. The batch steps share
 * FLastRDWRIndex as their cursor, first over records, then over parameter indices.
 */
#include "devices/hart_qor_gen_with_echo_map.h"

#include "core/format.h"

namespace {
constexpr std::uint16_t kCmdRdEchoMap = 136;
}

THART_QorGenWithEchoMap::THART_QorGenWithEchoMap() : FEchoMapHolder(std::make_unique<TEchoMapHolder>()) {
  // Answers to 136 go to Process_RDECHOMAP; the holder it writes to already exists because the
  // initialiser creates it first.
  SetMakerCommandHandler(kCmdRdEchoMap, [this] { return Process_RDECHOMAP(); });
}

THART_QorGenWithEchoMap::~THART_QorGenWithEchoMap() = default;

void THART_QorGenWithEchoMap::Init() {
  THART_QorGeneric::Init();
  // After the base reset the stored map records are dropped.
  if (FEchoMapHolder) FEchoMapHolder->DelAllItems();
}

bool THART_QorGenWithEchoMap::RdEchoMapPair(std::uint8_t record) {
  if (!StartLongRequest(kCmdRdEchoMap)) return false;
  // Kept because the decoder files the answer under FLastRDWRIndex rather than under an index read
  // from the answer.
  FLastRDWRIndex = record;
  Put8bit(record);
  return EndLongSlaveFrame();
}

bool THART_QorGenWithEchoMap::Process_RDECHOMAP() {
  // At least 16 payload bytes are needed: single bytes at 4 to 7 and two floats at 8 and 12 (12 to
  // 15).
  if (PayloadCount() < 16) return false;
  FErrStat = ReadES();
  // Byte 7 is the distance unit code, stored both as the code and as its GetDim text.
  const std::uint8_t distCode = PayloadByte(7);
  FEchoMapHolder->StoreDeviceRecord(FLastRDWRIndex, PayloadByte(4), FHARTErrorStr, PayloadByte(5), PayloadByte(6),
                                    distCode, GetDim(distCode), PayloadFloat(8), PayloadFloat(12));
  DoChange(kCmdRdEchoMap);
  return true;
}

void THART_QorGenWithEchoMap::SelectEchoMapParameters() {
  for (int p : {4, 5, 6, 10, 11, 70, 71, 72, 73, 74, 75}) SetParamChecked(p, true);
}

void THART_QorGenWithEchoMap::StoreEchoMapParameters() {
  TEchoMapParametersInfos& infos = FEchoMapHolder->EchoMapParamInfos();
  // One bracket covers all the values and both units.
  infos.BeginUpdate();
  // Each parameter checked in the table is copied under its index as the parameter ID; the units
  // come from entries 4 and 10.
  for (int i = 0; i < kParamCount; ++i)
    if (FParamTable[static_cast<std::size_t>(i)].Checked) infos.SetValueByParamID(i, FParamTable[static_cast<std::size_t>(i)].Value);
  infos.SetDistanceUnit(FParamTable[4].DimCode, FParamTable[4].Dim);
  infos.SetAssigned4And20mAValueUnit(FParamTable[10].DimCode, FParamTable[10].Dim);
  infos.EndUpdate();
}

void THART_QorGenWithEchoMap::PrepareEchomapReadBatch() {
  ClearBatchList();
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = 0;
    return kBatchGoOn;
  });
  AddBatchItem(
      [this] {
        // kNoIndex ends the record loop; this step then sends nothing, clears the outgoing frame
        // and still reports success.
        if (FLastRDWRIndex != kNoIndex) return RdEchoMapPair(FLastRDWRIndex);
        ClearOutgoingFrame();
        return true;
      },
      [this] {
        // The record cursor advances while below the table size: with a size of 3, records 0, 1, 2
        // and 3 are requested before kNoIndex.
        FLastRDWRIndex = FLastRDWRIndex < FEchoMapHolder->GetTableSize() ? static_cast<std::uint8_t>(FLastRDWRIndex + 1)
                                                                        : kNoIndex;
        return FLastRDWRIndex;
      });
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    ClearParamTableChecked();
    // An empty map checks no parameters, and the batch stops when GetFirstCheckedParam finds none.
    if (!FEchoMapHolder->TableIsEmpty()) SelectEchoMapParameters();
    FLastRDWRIndex = GetFirstCheckedParam();
    return FLastRDWRIndex == kNoIndex ? kBatchStop : kBatchGoOn;
  });
  // Reads each checked parameter in turn; NextParamIndexForBatch moves the shared cursor.
  AddBatchItem([this] { return RdParamForBatch(); }, [this] { return NextParamIndexForBatch(); });
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    // Values go into the holder only after every parameter read has finished.
    StoreEchoMapParameters();
    return kBatchGoOn;
  });
}

std::string THART_QorGenWithEchoMap::GetCommandNameStr(std::uint16_t cmd) const {
  if (cmd == kCmdRdEchoMap)
    return Format("Read single data pair from Echo map (%0.2d/%0.2d)", {FEchoMapHolder->GetTableSize(), FLastRDWRIndex});
  return THART_QorGeneric::GetCommandNameStr(cmd);
}
