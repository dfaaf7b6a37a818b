/*
 * Keeps raw samples of a running measurement in the first cycle and turns them into the values,
 * titles and axis requests of a chart. Samples go in one by one through StoreDynamicSample, which
 * needs the cycle that ClearDynamicCycles adds. A redraw walks that cycle from the first point to
 * the last through the shared scaling object, whose accumulation makes the order of samples
 * matter. The scaled values go both into the chart data and back into the stored points.
 */
#include "evaluation/dynamic_measurement.h"

#include "core/language.h"
#include "core/units.h"
#include "evaluation/sample_index_p.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

std::string Bracketed(std::string_view unit) { return " [" + std::string(unit) + "]"; }

// A unit number outside 0 to 3 gives an empty name, so the title then ends in empty brackets
// instead of the table being read out of bounds.
std::string_view LengthUnitName(int distanceUnit) {
    return distanceUnit >= 0 && distanceUnit <= 3 ? kUnitNames[static_cast<size_t>(distanceUnit)] : std::string_view();
}

// Calls shown(i, v) with each measured sample's displayed value, in order; a
// sample that never arrived gets unmeasured(i) and leaves the accumulation as
// it is. The first measured sample starts the accumulation.
template <class Shown, class Unmeasured>
void ForEachDisplayedSample(const TPunkt& points, TSampleScaling& scaling, Shown shown, Unmeasured unmeasured) {
    bool started = false;
    for (int i = 0; i < points.Count(); ++i) {
        const double s = points[i].Dystans;
        if (!SampleMeasured(s)) {
            unmeasured(i);
            continue;
        }
        // The scaling is told only whether a sample is the first measured one, not its real index.
        // If samples 0 and 1 never arrived, sample 2 is passed as 0 and starts the accumulation;
        // sample 3 is passed as 1 and continues it.
        const double v = scaling.DisplayedSample(started ? 1 : 0, s);
        started = true;
        shown(i, v);
    }
}

}  // namespace

// Works on a scaling object of its own, so the accumulation behind the chart is not disturbed.
// Only the quantity of the copied context is replaced.
std::vector<double> DynamicDistances(const TPunkt& points, const TSampleScalingContext& context) {
    TSampleScaling scaling;
    scaling.Context = context;
    scaling.Context.DynamicQuantity = dqDistance;
    // Prefilled with the no-value mark, which is why the callback for unmeasured samples can be
    // empty.
    std::vector<double> out(static_cast<size_t>(points.Count()), kNoValue);
    ForEachDisplayedSample(
        points, scaling, [&](int i, double v) { out[static_cast<size_t>(i)] = v; }, [](int) {});
    return out;
}

void TDynamicMeasurement::ClearDynamicCycles() {
    cycles_.Clear();
    // StoreDynamicSample indexes cycle 0 without checking, so an empty cycle must exist before the
    // first sample arrives.
    cycles_.Add();
}

void TDynamicMeasurement::StoreDynamicSample(int32_t index, double sample) {
    if (index < 0) return;
    TPunkt& points = cycles_[0].Punkt;
    int32_t stored = index;
    // With ZnrHead set, the decimation is not called at all and the sample keeps its raw index.
    // Otherwise a false result means the sample has only been added to the running sum and no
    // point is written yet.
    if (!scaling_.Context.ZnrHead && !scaling_.AccumulateSamples(sample, index, stored)) return;
    // With three points stored and a target index of 5, points 3 and 4 are appended as not
    // measured and point 5 receives the sample.
    PointAtSampleIndex(points, stored, TPunktItem{kNoValue, 0.0, 0.0}).Dystans = sample;
}

bool TDynamicMeasurement::DynamicHasData() const { return cycles_.Count() > 0 && cycles_[0].Punkt.Count() > 0; }

void TDynamicMeasurement::SetDynamicChartTitles(TDynamicChartData& chart, const TLanguage& language, TDateTime today,
                                                const TFormatSettings& fs) const {
    chart.Title = language.GetLanguageText("InfoWykDynamic") + " - " + DateToStr(today, fs);
}

void TDynamicMeasurement::SetDynamicAxisTitles(TDynamicChartData& chart, const TLanguage& language,
                                               bool numberedBySample) const {
    const TUnitSettings& units = scaling_.Context.Units;
    std::string& left = chart.LeftAxisTitle;
    std::string& bottom = chart.BottomAxisTitle;
    switch (scaling_.Context.DynamicQuantity) {
        case dqDistance:
            left = language.GetLanguageText("InfoDyst") + Bracketed(LengthUnitName(units.DistanceUnit));
            break;
        case dqVelocity: {
            const int v = units.VelocityUnit;
            left = language.GetLanguageText("InfoPred") +
                Bracketed(v >= 0 && v <= 5 ? kVelocityUnitNames[static_cast<size_t>(v)] : std::string_view());
            break;
        }
        case dqAcceleration: left = language.GetLanguageText("InfoPrzysp") + " [m/s^2]"; break;
        case dqAngle: {
            // Unit values other than 1 and 2 leave arc seconds.
            const int a = units.AngleUnit == 1 || units.AngleUnit == 2 ? units.AngleUnit : 0;
            left = language.GetLanguageText("InfoKat") + Bracketed(kAngleUnitNames[static_cast<size_t>(a)]);
            break;
        }
        case dqWollaston:
            // The Wollaston conversion always yields micrometres, whatever
            // length unit is chosen.
            left = language.GetLanguageText("InfoWoll") + Bracketed(kUnitNames[1]);
            break;
        default: left.clear(); break;
    }
    bottom = numberedBySample ? language.GetLanguageText("InfoNrPunkt") : language.GetLanguageText("InfoCzas") + " [s]";
}

TDynamicChartData TDynamicMeasurement::RedrawDynamicChart(bool keepZoom, const TDynamicChartOptions& options,
                                                          const TLanguage& language, IClock& clock,
                                                          const TFormatSettings& fs) {
    const uint64_t started = clock.TickCount();
    // Must come before the titles and the rate are read, since both are taken from the context
    // refreshed here.
    scaling_.Refresh();
    TDynamicChartData chart;
    chart.UndoZoom = !keepZoom;
    SetDynamicChartTitles(chart, language, clock.Now(), fs);
    SetDynamicAxisTitles(chart, language, options.NumberedBySample);

    const TSampleScalingContext& ctx = scaling_.Context;
    const double rate = ctx.DynamicSampleRate;
    auto xOf = [&](int i) {
        // Without a positive rate there is no time to divide by, so the sample number is used. At
        // a rate of 1000, sample 500 lies at 0.5 s.
        if (options.NumberedBySample || rate <= 0) return static_cast<double>(i);
        return i / rate;
    };

    if (cycles_.Count() > 0) {
        chart.HasValueSeries = true;
        TPunkt& points = cycles_[0].Punkt;
        chart.Values.reserve(static_cast<size_t>(points.Count()));
        ForEachDisplayedSample(
            points, scaling_,
            [&](int i, double v) {
                points[i].Xa = v;
                if (v < chart.Minimum) chart.Minimum = v;
                if (v > chart.Maximum) chart.Maximum = v;
                chart.Values.push_back({xOf(i), v});
            },
            [&](int i) { points[i].Xa = kNoValue; });
    }

    // Values from -0.5 to 2 get the line, values from 0 to 2 do not, as both comparisons are
    // strict.
    if (chart.Maximum > 0 && chart.Minimum < 0 && !chart.Values.empty())
        chart.ZeroLine = {{chart.Values.front().X, 0.0}, {chart.Values.back().X, 0.0}};

    bool anyPoints = false;
    // Points in any cycle count here, while the values come from the first cycle alone. Values can
    // therefore still be empty below, also when no stored sample was measured, and is checked
    // before its ends are read.
    for (const TCyklItem& c : cycles_) anyPoints = anyPoints || c.Punkt.Count() > 0;
    if (anyPoints) {
        chart.BottomAxis.FromRange = true;
        if (!options.NumberedBySample && !chart.Values.empty()) {
            chart.BottomAxis.RangeFrom = chart.Values.front().X;
            chart.BottomAxis.RangeTo = chart.Values.back().X;
        }
        chart.LeftAutoMinimum = options.AxisAutoMinimum;
        chart.LeftAutoMaximum = options.AxisAutoMaximum;
        chart.LeftAxis.Increment = 0;
    } else {
        // No data: the axes keep their fixed ranges.
        chart.BottomAxis.Increment = 1;
        chart.LeftAxis.Increment = 0;
    }
    chart.BarSkipMoves = 3;
    chart.ElapsedMs = clock.TickCount() - started;
    return chart;
}

}  // namespace qmx
