/*
 * Turns value ranges into axis ends, label steps and number masks, and draws the zero line. Masks
 * and steps come from AxisFormatForRange by way of ApplyFormatOfRange; requested ends go through
 * SetAxisRangeWithMargin. A format taken from the axis' own range reads the ends in force at that
 * moment, so ranges have to be set before formats. Nothing is kept between calls: the state lives
 * in the axes and the series passed in.
 */
#include "modes/pages/common/chart_step.h"

#include <cmath>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"

namespace qmx {

namespace {

constexpr double kNoData = 1e12;

void ApplyFormatOfRange(TChartAxis& axis, double a, double b) {
    std::string mask;
    double increment = 1;
    AxisFormatForRange(mask, increment, a, b);
    axis.SetIncrement(increment);
    axis.SetAxisValuesFormat(mask);
}

}  // namespace

void AxisFormatForRange(std::string& mask, double& increment, double a, double b) {
    mask = "#####";
    increment = 1.0;
    const double span = std::fabs(a - b);
    const double s = span / 100;
    // A NaN would keep the loop below from ever ending, and an infinite span would give an
    // infinite increment.
    if (!std::isfinite(s)) {
        mask = "0";
        return;
    }
    // Equal ends, or a span so small that the division underflows: no power of ten is below 0, so
    // the loop could not end.
    if (s == 0) return;
    // Every finite s > 0 is passed by the time 10^-k underflows to 0.
    int k = 1;
    while (!(std::pow(10.0, -k) < s)) ++k;
    // For 0..5 the hundredth is 0.05: 0.1 is not below it, 0.01 is, so k is 2, the mask
    // "#####0.##" and the increment 0.5.
    mask = "#####0." + std::string(k, '#');
    increment = span / 10;
}

void SetAxisRangeWithMargin(TChartAxis& axis, bool setMinimum, bool setMaximum, double minimum, double maximum) {
    if (minimum >= kNoData || maximum <= -kNoData) return;
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
    // Values 0 and 10 give 0.5, so the ends become -0.5 and 10.5; equal values give no margin at
    // all.
    const double e = std::fabs(maximum - minimum) * 0.05;
    if (setMaximum) {
        const double top = maximum + e;
        // Moves the minimum even when setMinimum is false: with a fixed minimum of 20 and a top of
        // 10.5 it drops to 9.5.
        if (axis.GetMinimum() >= top) axis.SetMinimum(top - 1);
        axis.SetMaximum(top);
    }
    if (setMinimum) {
        const double bottom = minimum - e;
        // With both flags and the values 5 and 5, the maximum just set to 5 moves on to 6 and the
        // axis ends at 5..6. RangeAroundFlatCurve beforehand gives 4..6, hence 3.9..6.1.
        if (!(axis.GetMaximum() > bottom)) axis.SetMaximum(bottom + 1);
        axis.SetMinimum(bottom);
    }
}

std::pair<double, double> RangeAroundFlatCurve(double minimum, double maximum) {
    // Values of 1e12 and beyond stay untouched: one unit less would bring 1e12 under the limit by
    // which SetAxisRangeWithMargin recognises missing data.
    if (minimum == maximum && std::isfinite(minimum) && std::fabs(minimum) < kNoData) return {minimum - 1, maximum + 1};
    return {minimum, maximum};
}

double AxisShownMinimum(const TChartAxis& axis) {
    // An axis without a panel has no series to ask, so its stored end counts even when it is
    // automatic.
    if ((axis.GetAutomatic() || axis.GetAutomaticMinimum()) && axis.Panel())
        return axis.Panel()->SeriesExtremeForAxis(axis, false);
    return axis.GetMinimum();
}

double AxisShownMaximum(const TChartAxis& axis) {
    if ((axis.GetAutomatic() || axis.GetAutomaticMaximum()) && axis.Panel())
        return axis.Panel()->SeriesExtremeForAxis(axis, true);
    return axis.GetMaximum();
}

void DrawZeroLine(TCustomAxisPanel& chart, TChartSeries& line, const std::function<void()>& processMessages) {
    const TChartAxis& left = chart.LeftAxis();
    // Both tests are strict: a range of 0..10 only touches zero and gets no line.
    if (AxisShownMaximum(left) > 0 && AxisShownMinimum(left) < 0) {
        const TChartAxis& bottom = chart.BottomAxis();
        // Both ends read before the first point can move an automatic axis.
        const double from = AxisShownMinimum(bottom), to = AxisShownMaximum(bottom);
        line.AddPointXY(from, 0);
        line.AddPointXY(to, 0);
    }
    if (processMessages) processMessages();
}

void ApplyAxisFormat(TChartAxis& axis, const TAxisFormatRequest& request) {
    using K = TAxisFormatRequest::TKind;
    switch (request.Kind) {
        case K::Unchanged: break;
        case K::Increment: axis.SetIncrement(request.Increment); break;
        case K::FromRange: ApplyFormatOfRange(axis, request.A, request.B); break;
        case K::FromOwnRange: ApplyFormatOfRange(axis, AxisShownMinimum(axis), AxisShownMaximum(axis)); break;
    }
}

void ApplyAxisRange(TChartAxis& axis, const TAxisRangeRequest& request) {
    if (!request.Apply) return;
    // Comes before the test for missing data, so a request without data still ends automatic
    // ranging while setting neither end.
    axis.SetAutomatic(false);
    SetAxisRangeWithMargin(axis, request.SetMinimum, request.SetMaximum, request.Minimum, request.Maximum);
}

void ApplyAxisFormat(TChartAxis& axis, const TDynamicAxisFormat& request) {
    if (request.FromRange) ApplyFormatOfRange(axis, request.RangeFrom, request.RangeTo);
    else axis.SetIncrement(request.Increment);
}

void ScaleMainAxes(TCustomAxisPanel& chart, TChartSeries& zeroLine, bool autoMin, bool autoMax, double minY,
                   double maxY, bool anyPoint, bool pointNumberAxis, const std::function<void()>& processMessages) {
    TChartAxis& left = chart.LeftAxis();
    TChartAxis& bottom = chart.BottomAxis();
    left.SetAutomatic(false);
    SetAxisRangeWithMargin(left, autoMin, autoMax, minY, maxY);
    if (processMessages) processMessages();
    // Needs the left range set above, since the shown ends decide whether there is a line.
    DrawZeroLine(chart, zeroLine, processMessages);
    if (anyPoint) {
        // The empty range gives "#####" and a step of 1, so point numbers are labelled as whole
        // numbers.
        if (pointNumberAxis) ApplyFormatOfRange(bottom, 0, 0);
        else ApplyFormatOfRange(bottom, AxisShownMinimum(bottom), AxisShownMaximum(bottom));
        ApplyFormatOfRange(left, AxisShownMinimum(left), AxisShownMaximum(left));
    } else {
        bottom.SetIncrement(1);
        left.SetIncrement(1);
    }
}

}  // namespace qmx
