// Command batches of the instrument object: the lists of requests that the network runs.
#include "hart/hart_generic.h"

// Appends in call order, and the network runs the list in that order. The index, control and
// separator callbacks default to empty functions, so a plain request needs only the query.
void THART_Generic::AddBatchItem(TQueryFnc query, TIndexFnc index, TControlAndAnswerFnc control,
                                 TControlAndAnswerFnc separator) {
  FBatchList.push_back({std::move(query), std::move(index), std::move(control), std::move(separator)});
}

// Replaces any existing list. Commands 13, 12 and 1 are queued for every instrument. The long-tag
// read (command 20) is queued only when the identity data reports HART revision 7 or higher. The
// revision is checked while the list is built, not when it runs, so it must already be in the
// identity data.
void THART_Generic::PrepareIdentBatch() {
  ClearBatchList();
  AddBatchItem([this] { return RdTagDescDate(); });
  AddBatchItem([this] { return RdMessage(); });
  AddBatchItem([this] { return RdPrimaryVariable(); });
  if (IsHART7Device()) AddBatchItem([this] { return ReadLongTag(); });
}

void THART_Generic::PrepareMeasBatch() {
  ClearBatchList();
  AddBatchItem([this] { return RdPrimaryVariable(); });
  AddBatchItem([this] { return RdCurrentPercentOfRange(); });
  AddBatchItem([this] { return RdCurrAndFourDVar(); });
}

// Adds nothing below HART 7. From HART 7 it queues command 48 with a byte count of 0, so that
// request carries no data bytes.
void THART_Generic::AddBatchTo_GetDeviceStatusBatch() {
  if (IsHART7Device()) AddBatchItem([this] { return RdAllAdditionalTransmitteStatus(); });
}

void THART_Generic::PrepareGetDeviceStatusBatch() {
  ClearBatchList();
  AddBatchTo_GetDeviceStatusBatch();
}

// Empty in the base class, so the base start-info batch is an empty list.
void THART_Generic::AddBatchTo_StartInfoBatch() {}

void THART_Generic::PrepareStartInfoBatch() {
  ClearBatchList();
  AddBatchTo_StartInfoBatch();
}

void THART_Generic::PrepareWrSAddressBatch() {
  ClearBatchList();
  AddBatchItem([this] { return WrPollAddr(); });
}

void THART_Generic::AddBatchTo_WrTagDescDateBatch() { AddBatchItem([this] { return WrTagDescDate(); }); }
void THART_Generic::AddBatchTo_RdTagDescDateBatch() { AddBatchItem([this] { return RdTagDescDate(); }); }
void THART_Generic::AddBatchTo_WrMessageBatch() { AddBatchItem([this] { return WrMessage(); }); }
void THART_Generic::AddBatchTo_WrFinnalAssNBatch() { AddBatchItem([this] { return WrFinallAssNum(); }); }
void THART_Generic::AddBatchTo_WrLongTagBatch() { AddBatchItem([this] { return WriteLongTag(); }); }

void THART_Generic::AddBatchTo_IfNeedWrLongTagBatch() {
  if (IsHART7Device()) AddBatchTo_WrLongTagBatch();
}

// Both arguments are ignored, and the base class only empties the list.
void THART_Generic::PrepareRecordingCMDBatch(int, int) { ClearBatchList(); }

void THART_Generic::PrepareSetHibaAram22mABatch() {
  ClearBatchList();
  AddBatchTo_SetHibaAram22mABatch();
}

// Empty in the base class, so PrepareSetHibaAram22mABatch leaves an empty list unless a descendant
// overrides this hook.
void THART_Generic::AddBatchTo_SetHibaAram22mABatch() {}
