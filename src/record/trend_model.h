#pragma once
// What a trend shows for one instrument family: its series (PV, loop current and the family's
// own), the extra vertical axes they use, how a sample and the series' units are read from the
// instrument's measured-value block, and the texts of the latest values. The four families are
// named after the trend window classes that the descriptors ask for.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class THART_GenericMeasBlock;

// Colours are Windows colour values ($00BBGGRR).
struct TTrendAxisDef {
  std::string Name;
  std::string Caption;
  bool RightSide = false;
  int Offset = 0;  // pixels from the chart area
  std::uint32_t Colour = 0;
  bool Automatic = true;
  double Step = 0.001;
  double Minimum = 0, Maximum = 0;  // when not automatic
};

enum : int { kTrendLeftAxis = -1, kTrendRightAxis = -2 };

struct TTrendSeriesDef {
  std::string Name;
  std::string Title;
  int Axis = kTrendLeftAxis;  // an extra axis' index, or the left or right axis
  bool Shown = true;
  std::uint32_t Colour = 0;
  std::string ValueFormat = "#.###";
};

struct TTrendValueText {
  std::string Label;
  std::string Text;
};

class TTrendModel {
public:
  virtual ~TTrendModel() = default;

  virtual std::string WindowClass() const = 0;
  const std::vector<TTrendAxisDef>& ExtraAxes() const { return FAxes; }
  const std::vector<TTrendSeriesDef>& Series() const { return FSeries; }
  int SeriesCount() const { return static_cast<int>(FSeries.size()); }

  // One value per series, as the block holds them (also when it is marked not valid).
  virtual std::vector<float> ReadSample(const THART_GenericMeasBlock& block) const;
  // (series index, unit) for every series whose unit comes from the instrument.
  virtual std::vector<std::pair<int, std::string>> ReadUnits(const THART_GenericMeasBlock& block) const;
  // The "Last Measured Values" texts, PV first.
  virtual std::vector<TTrendValueText> LastValueTexts(const THART_GenericMeasBlock& block) const;

protected:
  TTrendModel();
  void AddAxis(TTrendAxisDef axis) { FAxes.push_back(std::move(axis)); }
  void AddSeries(TTrendSeriesDef series) { FSeries.push_back(std::move(series)); }

private:
  std::vector<TTrendAxisDef> FAxes;
  std::vector<TTrendSeriesDef> FSeries;
};

// The model of a trend window class; the generic one for a class it does not know.
std::unique_ptr<TTrendModel> CreateTrendModel(const std::string& windowClass);

// An axis title with its unit: the title before the first "[" (one trailing blank dropped),
// then " [unit]". Unchanged when the unit is empty or the same as the one in the title.
std::string TitleWithUnit(const std::string& title, const std::string& unit);
