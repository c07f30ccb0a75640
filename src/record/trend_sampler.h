#pragma once
// Takes one sample of an instrument at the end of each of its polling turns: the values of the
// trend model's series from the measured-value block, time-stamped with the local time in whole
// seconds. It registers one data field per series (name and column title = series title, active
// = shown at start) and keeps the fields' units in step with the instrument.
#include <memory>
#include <string>
#include <vector>

#include "record/data_fields_mapping.h"
#include "record/trend_model.h"
#include "record/trend_samples.h"

class THART_GenericMeasBlock;

class TTrendSampler {
public:
  // Polling progress states that end an instrument's turn.
  static constexpr int kTurnAllAnswered = 12;
  static constexpr int kTurnPartlyAnswered = 13;

  TTrendSampler(std::unique_ptr<TTrendModel> model, TTrendSamples& samples, TDataFieldsMapping& fields);

  const TTrendModel& Model() const { return *FModel; }

  // Takes a sample when `pollingState` ends the instrument's turn; false otherwise.
  bool AddMeasuredSample(int pollingState, const THART_GenericMeasBlock& block);
  // The units of the block become the series' units and the data fields' units; true when one
  // changed.
  bool UpdateSeriesUnits(const THART_GenericMeasBlock& block);
  // A series' unit: the data field whose name is the series title gets it.
  bool SetSeriesUnit(const std::string& unit, int index);
  const std::string& SeriesUnit(int index) const { return FUnits[static_cast<std::size_t>(index)]; }

private:
  std::unique_ptr<TTrendModel> FModel;
  TTrendSamples& FSamples;
  TDataFieldsMapping& FFields;
  std::vector<std::string> FUnits;
};
