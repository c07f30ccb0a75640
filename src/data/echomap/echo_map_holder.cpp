/*
 * Fills, reads and signals an echo map. Every Add/Insert/UpdateNewItem overload builds a Fill in
 * which an empty optional means "keep the item's value", and each passes it through a single
 * FillItem bracket, so an echo changes at most once per call. StoreDeviceRecord takes the
 * instrument's answers in record order. Record 0 sets the refresh flag, clears the values and
 * sizes the table, and the last record clears the flag. Item changes arrive through ItemChanged.
 * Parameter changes arrive through ParamInfoChanged, which links hear late when a holder bracket
 * is open, while the holder's own handler hears them at once.
 */
#include "data/echomap/echo_map_holder.h"

// The code is set before the text. When the item's auto unit is on, the code then rewrites the
// text and the given text is ignored. Setting a value also marks the echo valid.
void TEchoMapHolder::FillItem(TEchoMapItem* item, const Fill& fill) {
  item->BeginUpdate();
  if (fill.noIndex) item->SetNoIndex(*fill.noIndex);
  item->SetIndexSPeak(fill.indexSPeak);
  item->SetDistValue(fill.dist);
  if (fill.distCode) item->SetDistUnitCode(*fill.distCode);
  if (fill.distUnit) item->SetDistUnitStr(*fill.distUnit);
  item->SetAmplValue(fill.ampl);
  if (fill.amplCode) item->SetAmplUnitCode(*fill.amplCode);
  if (fill.amplUnit) item->SetAmplUnitStr(*fill.amplUnit);
  item->SetStatus(fill.status);
  item->SetValueValidOk(true);
  item->EndUpdate();
}

// Returns null, and fills nothing, when the base Add yields no item.
TEchoMapItem* TEchoMapHolder::AddFilled(const Fill& fill) {
  TEchoMapItem* item = Add();
  if (item) FillItem(item, fill);
  return item;
}

TEchoMapItem* TEchoMapHolder::InsertFilled(int index, const Fill& fill) {
  TEchoMapItem* item = Insert(index);
  if (item) FillItem(item, fill);
  return item;
}

// Returns false when `index` names no item; nothing changes then.
bool TEchoMapHolder::UpdateFilled(int index, const Fill& fill) {
  TEchoMapItem* item = Items(index);
  if (item) FillItem(item, fill);
  return item != nullptr;
}

TEchoMapItem* TEchoMapHolder::AddNewItem(int indexSPeak, float dist, uint8_t distCode, float ampl, uint8_t amplCode,
                                         const std::string& status) {
  // The braces leave noIndex and both unit strings empty, so the item keeps its record number and
  // its texts (or lets the codes rewrite them when auto unit is on).
  return AddFilled({{}, indexSPeak, dist, {}, distCode, ampl, {}, amplCode, status});
}
TEchoMapItem* TEchoMapHolder::AddNewItem(int indexSPeak, float dist, const std::string& distUnit, float ampl,
                                         const std::string& amplUnit, const std::string& status) {
  // Only texts are given, so the unit codes stay as they are.
  return AddFilled({{}, indexSPeak, dist, distUnit, {}, ampl, amplUnit, {}, status});
}
TEchoMapItem* TEchoMapHolder::AddNewItem(int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode,
                                         float ampl, const std::string& amplUnit, uint8_t amplCode,
                                         const std::string& status) {
  return AddFilled({{}, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}
TEchoMapItem* TEchoMapHolder::AddNewItem(int noIndex, int indexSPeak, float dist, const std::string& distUnit,
                                         uint8_t distCode, float ampl, const std::string& amplUnit, uint8_t amplCode,
                                         const std::string& status) {
  // The only Add overload that also sets the record number.
  return AddFilled({noIndex, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}

TEchoMapItem* TEchoMapHolder::InsertNewItem(int index, int indexSPeak, float dist, uint8_t distCode, float ampl,
                                            uint8_t amplCode, const std::string& status) {
  return InsertFilled(index, {{}, indexSPeak, dist, {}, distCode, ampl, {}, amplCode, status});
}
TEchoMapItem* TEchoMapHolder::InsertNewItem(int index, int indexSPeak, float dist, const std::string& distUnit,
                                            float ampl, const std::string& amplUnit, const std::string& status) {
  return InsertFilled(index, {{}, indexSPeak, dist, distUnit, {}, ampl, amplUnit, {}, status});
}
TEchoMapItem* TEchoMapHolder::InsertNewItem(int index, int indexSPeak, float dist, const std::string& distUnit,
                                            uint8_t distCode, float ampl, const std::string& amplUnit,
                                            uint8_t amplCode, const std::string& status) {
  return InsertFilled(index, {{}, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}
TEchoMapItem* TEchoMapHolder::InsertNewItem(int index, int noIndex, int indexSPeak, float dist,
                                            const std::string& distUnit, uint8_t distCode, float ampl,
                                            const std::string& amplUnit, uint8_t amplCode, const std::string& status) {
  // `index` is the list position, while `noIndex` is the record number stored in the echo.
  return InsertFilled(index, {noIndex, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}

bool TEchoMapHolder::UpdateItem(int index, int indexSPeak, float dist, uint8_t distCode, float ampl, uint8_t amplCode,
                                const std::string& status) {
  return UpdateFilled(index, {{}, indexSPeak, dist, {}, distCode, ampl, {}, amplCode, status});
}
bool TEchoMapHolder::UpdateItem(int index, int indexSPeak, float dist, const std::string& distUnit, float ampl,
                                const std::string& amplUnit, const std::string& status) {
  return UpdateFilled(index, {{}, indexSPeak, dist, distUnit, {}, ampl, amplUnit, {}, status});
}
bool TEchoMapHolder::UpdateItem(int index, int indexSPeak, float dist, const std::string& distUnit, uint8_t distCode,
                                float ampl, const std::string& amplUnit, uint8_t amplCode, const std::string& status) {
  return UpdateFilled(index, {{}, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}
bool TEchoMapHolder::UpdateItem(int index, int noIndex, int indexSPeak, float dist, const std::string& distUnit,
                                uint8_t distCode, float ampl, const std::string& amplUnit, uint8_t amplCode,
                                const std::string& status) {
  return UpdateFilled(index, {noIndex, indexSPeak, dist, distUnit, distCode, ampl, amplUnit, amplCode, status});
}

// Returns the first item, in list order, whose reported peak position equals its own position. Any
// later match is ignored.
TEchoMapItem* TEchoMapHolder::GetSelectedPeakItem() const {
  for (const auto& item : FItems)
    if (item->IsSelectedPeak()) return item.get();
  return nullptr;
}

int TEchoMapHolder::GetSelectedPeakIndex() const {
  const TEchoMapItem* item = GetSelectedPeakItem();
  // Returns -1 when no echo is the level echo.
  return item ? IndexOf(item) : -1;
}

int TEchoMapHolder::GetSelectedPeakNoIndex() const {
  const TEchoMapItem* item = GetSelectedPeakItem();
  return item ? item->NoIndex() : -1;
}

// OnRefreshFlagChanged fires only on a real false→true transition. OnSetRefreshFlag fires on every
// call, even when the flag was already set. Links hear each notice before the holder's own
// handler.
void TEchoMapHolder::SetRefreshFlag() {
  if (!FRefreshFlag) {
    FRefreshFlag = true;
    FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnRefreshFlagChanged) l.OnRefreshFlagChanged(this, true); });
    if (OnRefreshFlagChanged) OnRefreshFlagChanged(this, true);
  }
  FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnSetRefreshFlag) l.OnSetRefreshFlag(this); });
  if (OnSetRefreshFlag) OnSetRefreshFlag(this);
}

// Mirror of SetRefreshFlag. The transition notice carries false, and OnClearRefreshFlag fires on
// every call.
void TEchoMapHolder::ClearRefreshFlag() {
  if (FRefreshFlag) {
    FRefreshFlag = false;
    FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnRefreshFlagChanged) l.OnRefreshFlagChanged(this, false); });
    if (OnRefreshFlagChanged) OnRefreshFlagChanged(this, false);
  }
  FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnClearRefreshFlag) l.OnClearRefreshFlag(this); });
  if (OnClearRefreshFlag) OnClearRefreshFlag(this);
}

// The bracket gathers the copies into one change notice. The parameter Assign reports -1 inside
// it, so links hear parameters only through EndUpdateExtra.
void TEchoMapHolder::Assign(const TEchoMapHolder& source) {
  if (&source == this) return;
  BeginUpdate();
  AssignTable(source);
  FEchoMapParametersInfos.Assign(source.FEchoMapParametersInfos);
  FChangedTimeStamp = source.FChangedTimeStamp;
  FValid = source.FValid;
  EndUpdate();
}

// Worked trace with recordCount 3: record 0 sets the flag, clears the values and sizes the table
// to 3. Records 1, 2 and 3 then fill items 0, 1 and 2, and record 3 ≥ 3 clears the flag. With
// recordCount 0, the header both sets and clears the flag in the same call.
void TEchoMapHolder::StoreDeviceRecord(int record, int recordCount, const std::string& status, int noIndex,
                                       int indexSPeak, uint8_t distCode, const std::string& distUnit, float dist,
                                       float ampl) {
  if (record == 0) {
    SetRefreshFlag();
    ClearAllItemsValue();
  }
  BeginUpdate();
  // Each answer repeats the size, so a record arriving without its header still finds a table of
  // the reported size.
  SetTableSize(recordCount);
  if (recordCount != 0 && record > 0) {
    // A record with no item, such as one beyond a size the table kept smaller, is skipped.
    if (TEchoMapItem* item = Items(record - 1)) {
      item->BeginUpdate();
      item->SetStatus(status);
      item->SetNoIndex(noIndex);
      item->SetIndexSPeak(indexSPeak);
      item->SetDistUnitCode(distCode);
      item->SetDistUnitStr(distUnit);
      item->SetDistValue(dist);
      // The instrument reports no amplitude unit, so every filled echo gets the default code and
      // text.
      item->SetAmplUnitCode(TEchoMapItem::kDefaultAmplUnitCode);
      item->SetAmplUnitStr(TEchoMapItem::kDefaultAmplUnit);
      item->SetAmplValue(ampl);
      item->SetValueValidOk(true);
      item->EndUpdate();
    }
  }
  EndUpdate();
  // The instrument's last record ends the read (also for a map whose limit kept it smaller).
  if (record >= recordCount) ClearRefreshFlag();
}

// Called for every item change, even inside the item's own bracket. The map's time stamp follows
// the echo that changed last, and the selection notice goes out before the change notice.
void TEchoMapHolder::ItemChanged(TEchoMapItem* item, bool selectionChange) {
  FChangedTimeStamp = item->LastChangedTime();
  if (selectionChange) RaiseItemSelected(item);
  RaiseItemChanged(item);
}

// Inside a holder bracket only the flag is kept for the links. The holder's own handler is called
// with the number either way.
void TEchoMapHolder::ParamInfoChanged(int number) {
  FEchoMapParametersInfoChanged = true;
  if (!UpdateInProgress())
    FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnParamInfoChanged) l.OnParamInfoChanged(this, number); });
  if (OnParamInfoChanged) OnParamInfoChanged(this, number);
}

// Sends the change held by the flag as a single -1 notice. BeginUpdateExtra resets the flag when a
// bracket opens.
void TEchoMapHolder::EndUpdateExtra() {
  if (!FEchoMapParametersInfoChanged) return;
  FEchoMapParametersInfoChanged = false;
  FEventLinks.ForEach([&](TEchomapEventsLink& l) { if (l.OnParamInfoChanged) l.OnParamInfoChanged(this, -1); });
  if (OnParamInfoChanged) OnParamInfoChanged(this, -1);
}
