/*
 * Turns each finished polling turn into one trend sample and keeps the series units in step with
 * the data fields. The constructor registers one field per series. AddMeasuredSample stores the
 * model's values, then hands the block's units to SetSeriesUnit, which updates the field named by
 * the series title.
 */
#include "record/trend_sampler.h"

#include "hart/hart_generic_meas_block.h"

TTrendSampler::TTrendSampler(std::unique_ptr<TTrendModel> model, TTrendSamples& samples, TDataFieldsMapping& fields)
    : FModel(std::move(model)), FSamples(samples), FFields(fields), FUnits(FModel->Series().size()) {
  FSamples.SetSeriesCount(FModel->SeriesCount());
  for (const TTrendSeriesDef& series : FModel->Series()) {
    TMappingDataFieldsItem& item = FFields.AddItem();
    item.SetFieldName(series.Title);
    item.SetFieldValue(series.Title);
    item.SetFieldActive(series.Shown);
  }
  // Series 1 starts with the unit mA; with fewer than two series, SetSeriesUnit rejects it.
  SetSeriesUnit("mA", 1);
}

bool TTrendSampler::AddMeasuredSample(int pollingState, const THART_GenericMeasBlock& block) {
  if (pollingState != kTurnAllAnswered && pollingState != kTurnPartlyAnswered) return false;
  TDateTimeParts now = LocalNow();
  now.Millisecond = 0;
  FSamples.Add(CivilSeconds(now), FModel->ReadSample(block));
  UpdateSeriesUnits(block);
  return true;
}

bool TTrendSampler::UpdateSeriesUnits(const THART_GenericMeasBlock& block) {
  bool changed = false;
  for (const auto& [index, unit] : FModel->ReadUnits(block)) changed |= SetSeriesUnit(unit, index);
  return changed;
}

bool TTrendSampler::SetSeriesUnit(const std::string& unit, int index) {
  if (index < 0 || index >= FModel->SeriesCount() || unit.empty()) return false;
  std::string& current = FUnits[static_cast<std::size_t>(index)];
  if (current == unit) return false;
  current = unit;
  if (TMappingDataFieldsItem* item = FFields.GetItemByFieldName(FModel->Series()[static_cast<std::size_t>(index)].Title))
    item->SetFieldMUnit(unit);
  return true;
}
