/*
 * Builds a base trend model and three family models, and picks one by window class name. The base
 * constructor always adds PV as series 0 and Current as series 1. Each subclass constructor then
 * appends its extra axes and series, so family series start at index 2. ReadSample returns one
 * value per series in that same order, and ReadUnits addresses series by those indices. The
 * maker-specific values come through a dynamic_cast to THART_QorGenericMeasBlock, which yields
 * null for other blocks.
 */
#include "record/trend_model.h"

#include "core/format.h"
#include "devices/hart_qor_generic_meas_block.h"

namespace {

// The unit follows one blank even when it is empty.
std::string ValueAndUnit(float value, int decimals, const std::string& unit) {
  return FormatFixed(value, decimals) + " " + unit;
}

std::string CurrentText(const THART_GenericMeasBlock& block) { return Format("%f mA", {block.GetCurrent()}); }

// Null for any block that is not the maker's type, and every caller checks for that.
const THART_QorGenericMeasBlock* Maker(const THART_GenericMeasBlock& block) {
  return dynamic_cast<const THART_QorGenericMeasBlock*>(&block);
}

// A non-maker block never counts as valid.
bool PVValid(const THART_GenericMeasBlock& block) {
  const auto* maker = Maker(block);
  return maker && maker->PVIsValid();
}

// PV of the maker's windows: "Not valid" while the PV is not valid, else value, unit and the
// short mode text.
std::string MakerPVText(const THART_GenericMeasBlock& block) {
  if (!PVValid(block)) return "Not valid";
  std::string text = ValueAndUnit(block.GetPV(), 3, block.GetPVUnit());
  const std::string mode = block.GetShortModeStateInStr();
  // The mode text is added in parentheses only when the block gives one.
  if (!mode.empty()) text += " (" + mode + ")";
  return text;
}

// Any HART instrument: SV, TV and QV on axes of their own, hidden at start.
class TGenericTrendModel : public TTrendModel {
public:
  TGenericTrendModel() {
    // The fields are name, caption, right side, offset, colour, automatic, step, and minimum and
    // maximum. The two left axes are stacked at offsets -55 and -110, and QV sits on the right at
    // -50.
    AddAxis({"SV_Axis", "SV", false, -55, 0xFF0000, true, 0.001});
    AddAxis({"TV_Axis", "TV", false, -110, 0x800000, true, 0.001});
    AddAxis({"QV_Axis", "QV", true, -50, 0x000000, true, 0.001});
    // The third field indexes ExtraAxes, so SV, TV and QV land on the axes added just above. All
    // three start hidden.
    AddSeries({"Series_SV", "SV", 0, false, 0xFF0000});
    AddSeries({"Series_TV", "TV", 1, false, 0x800000});
    AddSeries({"Series_QV", "QV", 2, false, 0x000000});
  }
  std::string WindowClass() const override { return "THARTGenTrendWindow"; }
  std::vector<float> ReadSample(const THART_GenericMeasBlock& b) const override {
    // The order must match Series(): PV, Current, SV, TV, QV.
    return {b.GetPV(), b.GetCurrent(), b.GetSV(), b.GetTV(), b.GetQV()};
  }
  std::vector<std::pair<int, std::string>> ReadUnits(const THART_GenericMeasBlock& b) const override {
    // Index 1 (Current) is left out because its unit does not come from the instrument.
    return {{0, b.GetPVUnit()}, {2, b.GetSVUnit()}, {3, b.GetTVUnit()}, {4, b.GetQVUnit()}};
  }
  std::vector<TTrendValueText> LastValueTexts(const THART_GenericMeasBlock& b) const override {
    return {{"PV", ValueAndUnit(b.GetPV(), 3, b.GetPVUnit())},
            {"SV", ValueAndUnit(b.GetSV(), 3, b.GetSVUnit())},
            {"TV", ValueAndUnit(b.GetTV(), 3, b.GetTVUnit())},
            {"QV", ValueAndUnit(b.GetQV(), 3, b.GetQVUnit())},
            {"Current", CurrentText(b)}};
  }
};

// The maker's generic instruments: level and level percentage.
class TQorGenTrendModel : public TTrendModel {
public:
  TQorGenTrendModel() {
    AddAxis({"Level_Axis", "LEV", false, -55, 0xFF0000, true, 0.0001});
    // Not automatic, so this axis keeps a fixed 0 to 100 range with step 0.1.
    AddAxis({"LevelSz_Axis", "LEV%", false, -110, 0x800000, false, 0.1, 0, 100});
    AddSeries({"Series_Level", "LEV", 0, false, 0xFF0000});
    AddSeries({"Series_LevelSz", "LEV%", 1, false, 0x800000});
  }
  std::string WindowClass() const override { return "THARTQorGenTrendWindow"; }
  std::vector<float> ReadSample(const THART_GenericMeasBlock& b) const override {
    const auto* m = Maker(b);
    // A non-maker block gives 0 for both level values, which keeps the sample as long as
    // SeriesCount().
    return {b.GetPV(), b.GetCurrent(), m ? m->GetLEV() : 0.0f, m ? m->GetLEVPercent() : 0.0f};
  }
  std::vector<std::pair<int, std::string>> ReadUnits(const THART_GenericMeasBlock& b) const override {
    const auto* m = Maker(b);
    return {{0, b.GetPVUnit()}, {2, m ? m->GetLEVUnit() : ""}, {3, m ? m->GetLEVPercentUnit() : ""}};
  }
  std::vector<TTrendValueText> LastValueTexts(const THART_GenericMeasBlock& b) const override {
    const auto* m = Maker(b);
    const bool valid = PVValid(b);
    return {{"PV", MakerPVText(b)},
            {"Current", CurrentText(b)},
            {"LEV", valid && m ? ValueAndUnit(m->GetLEV(), 4, m->GetLEVUnit()) : "-"},
            {"LEV%", Format("%f%%", {m ? m->GetLEVPercent() : 0.0f})}};
  }
};

// The HL600: its SV (the temperature) shown at start.
class TQorHL600TrendModel : public TTrendModel {
public:
  TQorHL600TrendModel() {
    AddAxis({"SV_Axis", "SV", false, -55, 0xFF0000, true, 0.001});
    // Shown is true here, unlike the generic SV series.
    AddSeries({"Series_SV", "SV", 0, true, 0xFF0000});
  }
  std::string WindowClass() const override { return "THARTQorHL600TrendWindow"; }
  std::vector<float> ReadSample(const THART_GenericMeasBlock& b) const override {
    return {b.GetPV(), b.GetCurrent(), b.GetSV()};
  }
  std::vector<std::pair<int, std::string>> ReadUnits(const THART_GenericMeasBlock& b) const override {
    return {{0, b.GetPVUnit()}, {2, b.GetSVUnit()}};
  }
  std::vector<TTrendValueText> LastValueTexts(const THART_GenericMeasBlock& b) const override {
    return {{"PV", MakerPVText(b)},
            {"Current", CurrentText(b)},
            {"SV", PVValid(b) ? ValueAndUnit(b.GetSV(), 1, b.GetSVUnit()) : "-"}};
  }
};

// The K210: PV and current only.
class TQorK210TrendModel : public TTrendModel {
public:
  // No axes or series of its own: it uses the base PV and Current series, sample and units.
  std::string WindowClass() const override { return "THARTQorK210TrendWindow"; }
  std::vector<TTrendValueText> LastValueTexts(const THART_GenericMeasBlock& b) const override {
    return {{"PV", MakerPVText(b)}, {"Current", CurrentText(b)}};
  }
};

}  // namespace

TTrendModel::TTrendModel() {
  // The negative axis constants are kept apart from extra-axis indices 0 and up. Series 0 goes on
  // the left axis and series 1 on the right.
  AddSeries({"Series_PV", "PV", kTrendLeftAxis, true, 0x0000FF, "#.###"});
  AddSeries({"Series_Current", "Current", kTrendRightAxis, true, 0x008000, "#.##"});
}

std::vector<float> TTrendModel::ReadSample(const THART_GenericMeasBlock& block) const {
  return {block.GetPV(), block.GetCurrent()};
}

std::vector<std::pair<int, std::string>> TTrendModel::ReadUnits(const THART_GenericMeasBlock& block) const {
  return {{0, block.GetPVUnit()}};
}

std::vector<TTrendValueText> TTrendModel::LastValueTexts(const THART_GenericMeasBlock& block) const {
  return {{"PV", ValueAndUnit(block.GetPV(), 3, block.GetPVUnit())}, {"Current", CurrentText(block)}};
}

// Exact matches only. Any other name, including the generic class's own name, falls through to the
// generic model.
std::unique_ptr<TTrendModel> CreateTrendModel(const std::string& windowClass) {
  if (windowClass == "THARTQorGenTrendWindow") return std::make_unique<TQorGenTrendModel>();
  if (windowClass == "THARTQorHL600TrendWindow") return std::make_unique<TQorHL600TrendModel>();
  if (windowClass == "THARTQorK210TrendWindow") return std::make_unique<TQorK210TrendModel>();
  return std::make_unique<TGenericTrendModel>();
}

// Example: "Level [m]" with "mm" gives base "Level" and old "m", so the result is "Level [mm]".
// With unit "m" it returns "Level [m]" unchanged. "Level" with "m" gives "Level [m]".
std::string TitleWithUnit(const std::string& title, const std::string& unit) {
  const auto open = title.find('[');
  std::string base = title.substr(0, open);
  std::string old;
  if (open != std::string::npos) {
    // A blank is dropped only when a bracket follows it. A title without "[" keeps its trailing
    // blank before " [unit]".
    if (!base.empty() && base.back() == ' ') base.pop_back();
    const auto close = title.find(']', open);
    // Without a closing "]", the old unit is everything after the "[".
    old = title.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  if (unit.empty() || unit == old) return title;
  return base + " [" + unit + "]";
}
