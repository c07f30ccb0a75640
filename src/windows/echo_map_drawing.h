#pragma once
// What the echo map chart draws for an echo map: one bar per record with its label, where the
// bars start, the selected peak, the noise area, the distance axis' title, step and range, and
// the distance marks (maximum distance, dead zone, 4 mA and 20 mA). Without Qt.
#include <string>
#include <vector>

class TEchoMapHolder;

struct TEchoMapDrawing {
  struct Bar {
    double Distance = 0, Amplitude = 0;
    std::string Label;  // lines separated by "\n"
    bool SelectedPeak = false;
  };
  struct Mark {
    int Axis = 0;  // 0: distance marks, 1: current output marks
    double Position = 0;
    std::string Text;
  };
  std::vector<Bar> Bars;
  double BarBase = 0;  // where the bars start (below 0 for negative dB values)
  std::string DistanceTitle = "Distance [m]";
  double DistanceStep = 0.001;
  double DistanceMax = 1;  // the distance axis runs from 0 to this
  double AmplitudeMin = 0, AmplitudeMax = 0;
  bool Noise = false;
  double NoiseRight = 0, NoiseTop = 0;  // the noise area: from (0, 0) to (NoiseRight, NoiseTop)
  std::vector<Mark> Marks;
};

struct TEchoMapDrawOptions {
  bool OffsetingModeOn = true;  // negative amplitudes rise from below
  bool ShowNoise = true;
  bool AmplitudeAxisInverted = false;
};

// The bar label of a record: millimetres (unit 49) without decimals, other units with three.
std::string EchoBarLabel(double distance, int distanceUnitCode, const std::string& distanceUnit, double amplitude,
                         const std::string& amplitudeUnit);
// "Distance [m]" with `unit` in the brackets (a title without brackets gets them appended).
std::string DistanceTitleWithUnit(const std::string& title, const std::string& unit);

TEchoMapDrawing DrawEchoMap(const TEchoMapHolder& map, const TEchoMapDrawOptions& options);
