/*
 * Turns an echo map holder's records into a TEchoMapDrawing, the plain description the chart draws
 * from. DrawEchoMap walks the records once, building one labelled bar each while tracking the
 * lowest and highest amplitude and the farthest distance. From those it derives the bar base, the
 * amplitude and distance ranges, the optional noise area and, when there are records, four marks
 * from the map's parameter infos. EchoBarLabel and DistanceTitleWithUnit are the helpers it uses
 * for bar labels and the axis title.
 */
#include "windows/echo_map_drawing.h"

#include <algorithm>

#include "core/format.h"
#include "data/echomap/echo_map_holder.h"

namespace {
constexpr int kMillimetres = 49;
}

std::string EchoBarLabel(double distance, int distanceUnitCode, const std::string& distanceUnit, double amplitude,
                         const std::string& amplitudeUnit) {
  // Distance 1234 with unit code 49 prints as "1234", while 1.2345 in another unit prints as
  // "1.235"; the amplitude always gets one decimal.
  const char* pattern = distanceUnitCode == kMillimetres ? "%0.0f %s\n%0.1f %s" : "%0.3f %s\n%0.1f %s";
  return Format(pattern, {distance, distanceUnit, amplitude, amplitudeUnit});
}

std::string DistanceTitleWithUnit(const std::string& title, const std::string& unit) {
  // "Distance [m]" with unit "ft" keeps "Distance", drops the trailing space and gives "Distance
  // [ft]"; "Range" has no bracket and becomes "Range [ft]".
  const std::size_t bracket = title.find('[');
  std::string head = bracket == std::string::npos ? title : title.substr(0, bracket);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + " [" + unit + "]";
}

TEchoMapDrawing DrawEchoMap(const TEchoMapHolder& map, const TEchoMapDrawOptions& options) {
  TEchoMapDrawing drawing;
  const int count = map.GetTableSize();
  const TEchoMapParametersInfos& info = map.EchoMapParamInfos();
  double lowest = 0, highest = 0, farthest = 0;
  if (count > 0) {
    const TEchoMapItem& first = *map.Items(0);
    // The axis title and step come from the first record only, so every record is taken to share
    // its distance unit.
    drawing.DistanceTitle = DistanceTitleWithUnit(drawing.DistanceTitle, first.DistUnitStr());
    drawing.DistanceStep = first.DistUnitCode() == kMillimetres ? 1 : 0.001;
  }
  for (int i = 0; i < count; ++i) {
    const TEchoMapItem& record = *map.Items(i);
    TEchoMapDrawing::Bar bar;
    bar.Distance = record.DistValue();
    bar.Amplitude = record.AmplValue();
    bar.SelectedPeak = record.IsSelectedPeak();
    bar.Label = EchoBarLabel(bar.Distance, record.DistUnitCode(), record.DistUnitStr(), bar.Amplitude, record.AmplUnitStr());
    if (bar.SelectedPeak) bar.Label += "\nSelected peak";
    // The three trackers start at 0, so the ranges always include 0, and all-positive amplitudes
    // leave lowest at 0.
    lowest = std::min(lowest, bar.Amplitude);
    highest = std::max(highest, bar.Amplitude);
    farthest = std::max(farthest, bar.Distance);
    drawing.Bars.push_back(bar);
  }
  // With offseting mode on and a lowest amplitude of -40, BarBase becomes -42, or +42 when the
  // amplitude axis is inverted; without negative amplitudes it stays 0.
  if (options.OffsetingModeOn && lowest < 0) drawing.BarBase = (options.AmplitudeAxisInverted ? -1.05 : 1.05) * lowest;
  // A lone record gets a second point at distance 0, so the chart has a width.
  if (count == 1) {
    TEchoMapDrawing::Bar zero;
    // The added point sits at BarBase, where bars start, so it has no height of its own.
    zero.Amplitude = drawing.BarBase != 0 && options.OffsetingModeOn ? drawing.BarBase : 0;
    zero.Label = drawing.BarBase != 0 && options.OffsetingModeOn ? " " : "";
    drawing.Bars.push_back(zero);
  }
  // With lowest -40 and BarBase -42 the minimum is -42, which keeps the bar bases in range; an
  // inverted base of +42 leaves it at -40.
  drawing.AmplitudeMin = std::min(lowest, drawing.BarBase);
  drawing.AmplitudeMax = highest;
  const TEchoMapItem* peak = map.GetSelectedPeakItem();
  // The noise area needs a selected peak and a positive ratio; a peak at 60 with ratio 20 gives a
  // top of 40, reaching out to the maximum distance.
  if (options.ShowNoise && count > 0 && info.SignalNosieRatio() > 0 && peak) {
    drawing.Noise = true;
    drawing.NoiseRight = info.MaxDistance();
    drawing.NoiseTop = peak->AmplValue() - info.SignalNosieRatio();
  }
  // A farthest record at 3.5 gives an axis to 7; with no positive distance the axis runs to 1.
  drawing.DistanceMax = farthest > 0 ? 2 * farthest : 1;
  if (count > 0) {
    const std::string& unit = map.DistUnitStr();
    // Axis 0 marks are distances in the map's unit, while the axis 1 marks use the 4/20 mA
    // assignment unit.
    drawing.Marks.push_back({0, info.MaxDistance(),
                             Format("Max. Distance (P%0.2d=%0.3f%s)", {info.ParamID_MaxDistance, info.MaxDistance(), unit})});
    drawing.Marks.push_back(
        {0, info.BlockingValue1(),
         Format("Dead zone\n(Close-end blocking, Min. Distance, P%0.2d=%0.3f%s)",
                {info.ParamID_BlockingValue1, info.BlockingValue1(), unit})});
    const std::string& mA = info.Assigned4And20mAValueUnit();
    drawing.Marks.push_back({1, info.Assigned4mAValue(),
                             Format("Assignment of 4 mA (P%0.2d=%0.3f%s)", {info.ParamID_Assigned4mAValue, info.Assigned4mAValue(), mA})});
    drawing.Marks.push_back(
        {1, info.Assigned20mAValue(),
         Format("Assignment of 20 mA (P%0.2d=%0.3f%s)", {info.ParamID_Assigned20mAValue, info.Assigned20mAValue(), mA})});
  }
  return drawing;
}
