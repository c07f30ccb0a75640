// Batches of the maker's instrument object: the request lists the programming, measured-value
// and table windows run (see batch_list_item.h for the control codes).
#include "devices/hart_qor_generic.h"

#include <algorithm>

namespace {
// A batch step that has nothing to send this time moves on without a request.
bool Skip(THART_Generic& device) {
  // Emptying the outgoing frame is what leaves this step with nothing to send. The true result
  // stands in for what a request method would return.
  device.ClearOutgoingFrame();
  return true;
}
}  // namespace

void THART_QorGeneric::PrepareMeasBatch() {
  // The list is cleared first, so these five reads replace whatever batch was built before, and
  // they run in the order added.
  ClearBatchList();
  AddBatchItem([this] { return RdPrimaryVariable(); });
  AddBatchItem([this] { return RdCurrentPercentOfRange(); });
  AddBatchItem([this] { return RdCurrAndFourDVar(); });
  AddBatchItem([this] { return RdDevVar_Vol(); });
  AddBatchItem([this] { return RdDevVar_Flow(); });
}

// Appends one volume read without clearing the list. Callers add it to a batch they are building,
// as PrepareCalTableOneItemWriteBatch does as its last step.
void THART_QorGeneric::AddBatchTo_GetDeviceStatusBatch() { AddBatchItem([this] { return RdDevVar_Vol(); }); }

void THART_QorGeneric::AddBatchTo_SetHibaAram22mABatch() {
  // Each write batch in this file puts its writing items between EnterRemote and ExitRemote.
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return SetHibaAram22mA(); });
  AddBatchItem([this] { return ExitRemote(); });
}

void THART_QorGeneric::PrepareLoadDefaultBatch(std::uint8_t mode) {
  ClearBatchList();
  // The items capture only this, not mode, so the mode is kept in FLDefault for
  // LoadDefaultForBatch to read when its turn comes.
  FLDefault = mode;
  FLastRDWRIndex = 0;
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return LoadDefaultForBatch(); });
  AddBatchItem([this] { return ExitRemote(); });
}

std::uint8_t THART_QorGeneric::NextParamIndexForBatch() {
  // Steps from the current index to the next checked parameter and keeps it in FLastRDWRIndex. The
  // repeated read or write item works on the index stored there.
  FLastRDWRIndex = GetNextCheckedParam(FLastRDWRIndex);
  return FLastRDWRIndex;
}

void THART_QorGeneric::PrepareParamReadBatch() {
  ClearBatchList();
  AddBatchTo_ParamsRDBatch();
}

void THART_QorGeneric::AddBatchTo_ParamsRDBatch() {
  // This control-only item runs first and takes the first checked parameter. With none checked it
  // returns kBatchSkipNext rather than kBatchGoOn, so the read item is not started on kNoIndex.
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = GetFirstCheckedParam();
    return FLastRDWRIndex == kNoIndex ? kBatchSkipNext : kBatchGoOn;
  });
  AddBatchItem([this] { return RdParamForBatch(); }, [this] { return NextParamIndexForBatch(); });
}

void THART_QorGeneric::PrepareParamWriteBatch() {
  ClearBatchList();
  AddBatchTo_ParamsWRBatch();
}

void THART_QorGeneric::AddBatchTo_ParamsWRBatch() {
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = GetFirstCheckedParam();
    // With no checked parameter the write batch returns kBatchStop rather than skipping. Remote
    // mode is then not entered for a batch that has nothing to write.
    return FLastRDWRIndex == kNoIndex ? kBatchStop : kBatchGoOn;
  });
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return WrParamForBatch(); }, [this] { return NextParamIndexForBatch(); });
  AddBatchItem([this] { return ExitRemote(); });
}

std::uint8_t THART_QorGeneric::NextVMTIndexForReadBatch() {
  // The index grows while it is below the table size, so it ends at the size itself. With size 3:
  // 0→1, 1→2, 2→3, 3→kNoIndex. A read batch starting at 0 therefore covers indices 0..3.
  FLastRDWRIndex = FLastRDWRIndex < FVMTTable->GetTableSize() ? static_cast<std::uint8_t>(FLastRDWRIndex + 1) : kNoIndex;
  return FLastRDWRIndex;
}

// Writing steps the same way; the write batch starts at 1 (see AddBatchTo_VMTWRBatch), so it
// covers 1..size.
std::uint8_t THART_QorGeneric::NextVMTIndexForWriteBatch() { return NextVMTIndexForReadBatch(); }

void THART_QorGeneric::PrepareVMTReadBatch() {
  ClearBatchList();
  // Here the index is reset while the batch is built. The AddBatchTo_ variants reset it in a
  // control item instead, because their items run after earlier items that share FLastRDWRIndex.
  FLastRDWRIndex = 0;
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return RdVMTForBatch(); }, [this] { return NextVMTIndexForReadBatch(); });
  AddBatchItem([this] { return ExitRemote(); });
}

void THART_QorGeneric::AddBatchTo_VMTRDBatch() {
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = 0;
    return kBatchGoOn;
  });
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return RdVMTForBatch(); }, [this] { return NextVMTIndexForReadBatch(); });
  AddBatchItem([this] { return ExitRemote(); });
}

void THART_QorGeneric::PrepareVMTWriteBatch() {
  ClearBatchList();
  AddBatchTo_VMTWRBatch();
}

void THART_QorGeneric::AddBatchTo_VMTWRBatch() {
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = 1;
    // Empty items are dropped before the size is used, so the write loop and the emptiness check
    // see only real items. An empty table stops the batch before remote mode.
    FVMTTable->DelEmptyItems();
    return FVMTTable->TableIsEmpty() ? kBatchStop : kBatchGoOn;
  });
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return WrVMTForBatch(); }, [this] { return NextVMTIndexForWriteBatch(); });
  // The closing item marks the end of a table shorter than the instrument's limit.
  AddBatchItem([this] { return FVMTTable->TableIsFull() ? Skip(*this) : WrVMTZeroItem(); });
  AddBatchItem([this] { return ExitRemote(); });
}

void THART_QorGeneric::PreparePasswordWriteBatch() {
  ClearBatchList();
  FLastRDWRIndex = 0;
  AddBatchItem([this] { return EnterRemote(); });
  AddBatchItem([this] { return WritePassword(); });
  AddBatchItem([this] { return ExitRemote(); });
}

// These append single items without clearing the list, so they extend a batch under construction.
// 129 ends remote mode through CancelRemote instead of ExitRemote.
void THART_QorGeneric::AddBatchTo_EnterFactCalMode() { AddBatchItem([this] { return EnterFactCalMode(); }); }
void THART_QorGeneric::AddBatchTo_EnterSensCalMode() { AddBatchItem([this] { return EnterSensCalMode(); }); }
void THART_QorGeneric::AddBatchTo_ExitRemoteMode() { AddBatchItem([this] { return ExitRemote(); }); }
void THART_QorGeneric::AddBatchTo_ExitRemoteModeWithCancel() { AddBatchItem([this] { return CancelRemote(); }); }

// Sensor table reads stop at the last item the instrument reports, and never go beyond the
// items this object can hold.
std::uint8_t THART_QorGeneric::NextCalTableItemIndexForReadBatch() {
  // int arithmetic lets last become -1 when Total is 0, and the first call then gives kNoIndex.
  // With Total 5 and a larger kItemCount, last is 4: indices run 0..4, five reads.
  const int last = std::min<int>(FSensorTable.Total, TQOR_SENSOR_Block::kItemCount) - 1;
  FLastRDWRIndex = FLastRDWRIndex < last ? static_cast<std::uint8_t>(FLastRDWRIndex + 1) : kNoIndex;
  return FLastRDWRIndex;
}

// Only the first eight items can be written.
std::uint8_t THART_QorGeneric::NextCalTableItemIndexForWriteBatch() {
  // With Total 12, last is min(12,8)-1 = 7, so items 0..7 are written. With Total 3, items 0..2
  // are written.
  const int last = std::min<int>(FSensorTable.Total, 8) - 1;
  FLastRDWRIndex = FLastRDWRIndex < last ? static_cast<std::uint8_t>(FLastRDWRIndex + 1) : kNoIndex;
  return FLastRDWRIndex;
}

void THART_QorGeneric::PrepareCalTableReadBatch() {
  ClearBatchList();
  FLastRDWRIndex = 0;
  AddBatchItem([this] { return RDCalTableItemForBatch(); }, [this] { return NextCalTableItemIndexForReadBatch(); });
}

void THART_QorGeneric::AddBatchTo_CalTableReadBatch() {
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = 0;
    return kBatchGoOn;
  });
  AddBatchItem([this] { return RDCalTableItemForBatch(); }, [this] { return NextCalTableItemIndexForReadBatch(); });
}

void THART_QorGeneric::AddEnterFactCalUnlessCalMode() {
  // DeviceIsCalMode is asked when the item runs, not when the batch is built, so a batch prepared
  // earlier still sees the current mode.
  AddBatchItem([this] { return DeviceIsCalMode() ? Skip(*this) : EnterFactCalMode(); });
}

void THART_QorGeneric::AddExitRemoteWhenAutoExit() {
  // FSensorCalibAutoExitOn is also read at run time. When it is off, the instrument is left in the
  // mode entered before.
  AddBatchItem([this] { return FSensorCalibAutoExitOn ? ExitRemote() : Skip(*this); });
}

void THART_QorGeneric::PrepareCalTableWriteBatch() {
  ClearBatchList();
  FLastRDWRIndex = 0;
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return WRCalTableItemForBatch(); }, [this] { return NextCalTableItemIndexForWriteBatch(); });
  AddExitRemoteWhenAutoExit();
}

void THART_QorGeneric::AddBatchTo_CalTableWriteBatch() {
  AddBatchItem({}, {}, [this]() -> std::uint8_t {
    FLastRDWRIndex = 0;
    return kBatchGoOn;
  });
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return WRCalTableItemForBatch(); }, [this] { return NextCalTableItemIndexForWriteBatch(); });
  AddExitRemoteWhenAutoExit();
}

void THART_QorGeneric::PrepareCalTableOneItemWriteBatch(std::uint8_t index, bool learn, bool firstCalibration) {
  ClearBatchList();
  // The item methods take no index argument and work on FLastRDWRIndex, so the chosen index is
  // stored before the batch runs.
  FLastRDWRIndex = index;
  AddEnterFactCalUnlessCalMode();
  if (learn)
    AddBatchItem([this] { return WRCalTableItemForBathcLearn(); });
  else
    AddBatchItem([this] { return WRCalTableItemForBatch(); });
  // The sensor-info clear comes after the item write and before the read-back, so the read-back
  // sees the state after both.
  if (firstCalibration) AddBatchItem([this] { return ClearSensorInfo_FirstCalib(); });
  AddBatchItem([this] { return RDCalTableItemForBatchNewIndex(); });
  AddExitRemoteWhenAutoExit();
  // The status read is added after the conditional exit. It runs last whichever mode the
  // instrument is left in.
  AddBatchTo_GetDeviceStatusBatch();
}

void THART_QorGeneric::PrepareCalTableOneItemDelBatch(std::uint8_t index) {
  ClearBatchList();
  FLastRDWRIndex = index;
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return DelCalTableItemForBatch(); });
  AddExitRemoteWhenAutoExit();
}

void THART_QorGeneric::PrepareCalTableRestoreBatch() {
  ClearBatchList();
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return RestoreCalTableForBatch(); });
  AddExitRemoteWhenAutoExit();
}

void THART_QorGeneric::PrepareClearSensorInfoClearOnlyBatch() {
  ClearBatchList();
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return ClearSensorInfo_ClearOnly(); });
  AddExitRemoteWhenAutoExit();
}

void THART_QorGeneric::PrepareClearSensorInfoFirstCalibBatch() {
  ClearBatchList();
  AddEnterFactCalUnlessCalMode();
  AddBatchItem([this] { return ClearSensorInfo_FirstCalib(); });
  AddExitRemoteWhenAutoExit();
}
