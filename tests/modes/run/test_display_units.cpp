// Every value a page shows beside a unit label is in the unit the label
// names: the readout's display and start point, the positioning page's
// measured and target displays and start point (linear and rotary), and the
// velocity display, over the mm, µm, inch and mils distance units, the
// three angle units and the velocity units. The label's unit is read from
// its text and the expected value follows from that unit's definition
// (1 in = 25.4 mm, 1 mil = 0.001 in, 1 asec = pi/648000 rad), not from the
// program's conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/settings.h"
#include "link/signal_thread.h"
#include "modes/run/positioning_page_fakes.h"
#include "modes/run/readout/readout_page.h"
#include "modes/shell/units_precision.h"
#include "readout_fakes.h"

namespace qmx::test {
namespace {

// One base unit (mm, arc second, mm/s) in each named unit.
const std::map<std::string, double> kPerBaseUnit = {
    {"mm", 1.0},
    {"\u00B5m", 1000.0},
    {"inch", 1.0 / 25.4},
    {"mils", 1000.0 / 25.4},
    {"asec", 1.0},
    {"\u03BCrad", 4.84813681109536},
    {"deg", 1.0 / 3600.0},
    {"mm/s", 1.0},
    {"mm/min", 60.0},
    {"m/s", 0.001},
    {"m/min", 0.06},
    {"in/s", 1.0 / 25.4},
    {"in/min", 60.0 / 25.4},
};

// The unit a label names: the text in its brackets, or the whole caption of
// a bare unit label.
std::string UnitOf(const std::string& label) {
    const size_t open = label.rfind('[');
    if (open == std::string::npos) return label;
    std::string unit = label.substr(open + 1, label.find(']', open) - open - 1);
    while (!unit.empty() && unit.front() == ' ') unit.erase(unit.begin());
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    return unit;
}

std::string Key(const char* key) { return key; }

struct TShown {
    std::string what;
    std::string label;
    double shown;  // the value beside the label
    double base;  // the value in the base unit
};

void ExpectInLabelUnit(const TShown& s) {
    SCOPED_TRACE(s.what + " beside \"" + s.label + "\"");
    const auto unit = kPerBaseUnit.find(UnitOf(s.label));
    ASSERT_NE(unit, kPerBaseUnit.end()) << "no unit in the label";
    EXPECT_NEAR(s.shown, s.base * unit->second, 1e-9 * std::max(1.0, std::fabs(s.shown)));
}

class PageValueLabels : public ::testing::Test {
protected:
    PageValueLabels()
        : clock(trace),
          head(trace),
          view(trace),
          readout({head, clock, modes, settings, [] {}, [] { return false; }, [] { return false; },
                   [](const std::string&) { return false; }},
                  view) {
        view.Page = &readout;
    }

    TTrace trace;
    TTraceClock clock;
    TRecordingHead head;
    TFakeReadoutView view;
    TModeGlobals modes;
    TSettingsValues settings;
    TReadoutPage readout;
};

// A length of 2.0566 mm measured against a target of 2 mm, a start point of
// 12.7 mm: in µm and mils earlier versions showed the target in mm or
// inches beside "[µm]" or "[mils]", and read the start point typed in µm or
// mils as millimetres or inches.
TEST_F(PageValueLabels, LinearPagesShowEveryValueInTheUnitOfItsLabel) {
    constexpr double reading = 2.0566, target = 2.0, startPoint = 12.7;
    for (int distanceUnit = 0; distanceUnit <= 3; ++distanceUnit) {
        SCOPED_TRACE("distance unit " + std::to_string(distanceUnit));
        TUnitsInputs in;
        in.MeasurementKind = 0;
        in.Units.DistanceUnit = distanceUnit;
        in.DistanceStartPoint = startPoint;
        const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, Key);
        ASSERT_TRUE(r.StartPoint && r.PositioningMeasuredLabel && r.PositioningTargetLabel);

        settings.Units = in.Units;
        settings.DistanceStartPoint = 0;
        readout.StartPointChange(r.StartPoint->Value);

        TPageReplay p(TReplayOptions{});
        std::vector<double> set;
        TPositioningPageContext c = p.Context();
        c.SetStartPoint = [&](double mm) { set.push_back(mm); };
        TPositioningPage page(c, p.view, p.sink);
        page.Live.Options.Units = in.Units;
        TSignalFrameView frame;
        frame.Page = pgPositioning;
        frame.HasReadout = true;
        frame.Kind = mkDistance;
        frame.Value = reading;
        page.FrameShown(frame);
        ASSERT_EQ(p.view.Measured.size(), 1u);
        page.StartPointChange(r.StartPoint->Value);
        ASSERT_EQ(set.size(), 1u);

        const TShown rows[] = {
            {"readout display", r.ReadoutUnit, ReadoutDisplayValue(mkDistance, reading, in.Units), reading},
            {"readout start point", r.ReadoutUnit, r.StartPoint->Value, startPoint},
            {"readout start point typed", r.ReadoutUnit, r.StartPoint->Value, settings.DistanceStartPoint},
            {"positioning measured display", *r.PositioningMeasuredLabel, p.view.Measured[0], reading},
            {"positioning target display", *r.PositioningTargetLabel, page.TargetDisplayValue(target), target},
            {"positioning start point typed", *r.PositioningMeasuredLabel, r.StartPoint->Value, set[0]},
        };
        for (const TShown& row : rows) ExpectInLabelUnit(row);
    }
}

// A rotary axis: 5400 arc seconds measured against a target of 3600.
TEST_F(PageValueLabels, RotaryPositioningShowsBothValuesInTheAngleUnitOfTheLabels) {
    for (int angleUnit = 0; angleUnit <= 2; ++angleUnit) {
        SCOPED_TRACE("angle unit " + std::to_string(angleUnit));
        TUnitSettings u;
        u.DistanceUnit = 3;  // the length unit plays no part
        u.AngleUnit = angleUnit;
        u.RotaryMode = true;
        const TPositioningLabels labels = RotaryPositioningLabels(angleUnit, Key);
        TPageReplay p(TReplayOptions{});
        p.page.Live.Options.Units = u;
        TSignalFrameView frame;
        frame.Page = pgPositioning;
        frame.HasReadout = true;
        frame.Kind = mkAngle;
        frame.Value = 5400;
        p.page.FrameShown(frame);
        ASSERT_EQ(p.view.Measured.size(), 1u);
        ExpectInLabelUnit({"measured display", labels.Measured, p.view.Measured[0], 5400});
        ExpectInLabelUnit({"target display", labels.Target, p.page.TargetDisplayValue(3600), 3600});
    }
}

TEST_F(PageValueLabels, VelocityDisplayInTheUnitOfItsLabel) {
    for (int velocityUnit = 0; velocityUnit <= 5; ++velocityUnit) {
        SCOPED_TRACE("velocity unit " + std::to_string(velocityUnit));
        TUnitsInputs in;
        in.MeasurementKind = 2;
        in.Units.VelocityUnit = velocityUnit;
        const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, Key);
        ASSERT_TRUE(r.VelocityUnitLabel);
        ExpectInLabelUnit(
            {"velocity display", *r.VelocityUnitLabel, ReadoutDisplayValue(mkVelocity, 12.5, in.Units), 12.5});
        ExpectInLabelUnit({"readout display", r.ReadoutUnit, ReadoutDisplayValue(mkVelocity, 12.5, in.Units), 12.5});
    }
}

}  // namespace
}  // namespace qmx::test
