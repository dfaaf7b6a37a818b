// The dynamic measurement: high-rate samples stored in the first cycle of the
// current cycles (Dystans = the length increment of a sample in metres) and
// the data of the dynamic chart built from them (distance, velocity,
// acceleration, angle or Wollaston over time or sample number).
//
// The chart step only copies TDynamicChartData into the chart; the axis
// helpers that need the chart's own axes (number format of a range) run
// there, from the requests recorded here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/collections.h"
#include "evaluation/sample_scaling.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;
class IClock;

struct TDynamicPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TDynamicPoint&) const = default;
};

// What an axis is given after a redraw.
struct TDynamicAxisFormat {
    // true: increment and number format from the value range RangeFrom..RangeTo;
    // false: the fixed Increment (0 = automatic).
    bool FromRange = false;
    double RangeFrom = 0;
    double RangeTo = 0;
    double Increment = 0;
};

// Everything the dynamic chart shows after RedrawDynamicChart.
struct TDynamicChartData {
    std::string Title;
    std::string LeftAxisTitle;
    std::string BottomAxisTitle;
    bool UndoZoom = false;  // the chart's zoom is undone first
    // The blue value series; absent when there is no cycle.
    bool HasValueSeries = false;
    std::vector<TDynamicPoint> Values;
    // The grey zero line: two points at Y = 0 across the data when the values
    // cross zero, else empty (the series is there all the same).
    std::vector<TDynamicPoint> ZeroLine;
    double Minimum = kNoValue;
    double Maximum = -kNoValue;
    TDynamicAxisFormat BottomAxis;
    TDynamicAxisFormat LeftAxis;
    bool LeftAutoMinimum = false;  // only meaningful with data
    bool LeftAutoMaximum = false;
    int BarSkipMoves = 3;  // mouse moves the measuring bar skips
    uint64_t ElapsedMs = 0;  // appended to the page's timing memo
};

// Options of the dynamic page read by the chart.
struct TDynamicChartOptions {
    bool NumberedBySample = false;  // X axis by sample number, else time in s
    bool AxisAutoMinimum = false;  // the left axis ranges automatically
    bool AxisAutoMaximum = false;
};

// The distance of every stored sample as the distance chart draws it, by the
// context given (its quantity aside): in the context's distance unit, or
// kNoValue for a sample that never arrived.
std::vector<double> DynamicDistances(const TPunkt& points, const TSampleScalingContext& context);

class TDynamicMeasurement {
public:
    // cycles: the main window's current cycles; scaling: the page's sample
    // conversion (quantity, rate, head line, units, optics coefficients).
    TDynamicMeasurement(TCykl& cycles, TSampleScaling& scaling) : cycles_(cycles), scaling_(scaling) {}

    // Empties the cycles and adds one empty cycle.
    void ClearDynamicCycles();
    // Stores one sample of the running measurement; nothing for index < 0.
    // A head of the second line delivers every sample at the chosen rate: the
    // point at index gets the sample. Otherwise the decimation decides
    // whether (and where, by the raw index) the summed sample is stored. An
    // index that skips ahead (a hand-over the signal thread dropped) first
    // appends the skipped points marked as not measured (Dystans 1e12); the
    // redraw gives them no chart point and leaves the accumulation as it is.
    // EListError when there is no cycle.
    void StoreDynamicSample(int32_t index, double sample);
    // At least one cycle whose first point list holds a point.
    bool DynamicHasData() const;

    // Title: "InfoWykDynamic" - today's date.
    void SetDynamicChartTitles(TDynamicChartData& chart, const TLanguage& language, TDateTime today,
                               const TFormatSettings& fs = LocaleFormatSettings()) const;
    // Left axis title by the displayed quantity, bottom axis by the X mode.
    void SetDynamicAxisTitles(TDynamicChartData& chart, const TLanguage& language, bool numberedBySample) const;

    // Rebuilds the chart data from the stored samples, scaled by the
    // conversion's context as its source gives it now; every sample's
    // displayed value is also written to its Xa. The clock gives the date of
    // the title and the elapsed time.
    TDynamicChartData RedrawDynamicChart(bool keepZoom, const TDynamicChartOptions& options, const TLanguage& language,
                                         IClock& clock, const TFormatSettings& fs = LocaleFormatSettings());

private:
    TCykl& cycles_;
    TSampleScaling& scaling_;
};

}  // namespace qmx
