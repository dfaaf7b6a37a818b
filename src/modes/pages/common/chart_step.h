// The pages' chart step: what the evaluation asks of the chart axes, carried
// out on real axes: the number format and step for a value range, a range
// widened by a margin, the zero line, the evaluation's format and range
// requests, and the scaling of the positioning report's main chart. A page
// copies the evaluation's view into its chart and then calls these, so the
// chart engine itself never reads the evaluation. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "evaluation/chart_requests.h"
#include "evaluation/dynamic_measurement.h"

namespace qmx {

class TChartAxis;
class TChartSeries;
class TCustomAxisPanel;

// Number format and label step of an axis showing a..b: "#####" and 1 for an
// empty range, else "#####0." with k '#' where k is the smallest k >= 1 with
// 10^-k below |a - b| / 100, and a tenth of the range. Values that are not
// finite give "0" and 1.
void AxisFormatForRange(std::string& mask, double& increment, double a, double b);

// Sets the chosen ends of the axis to minimum..maximum widened by 5 % of the
// span; the other end moves first where needed, so the axis never holds a
// minimum above its maximum. Nothing when there are no data (minimum at or
// above 1e12, maximum at or below -1e12) or a bound is not finite.
void SetAxisRangeWithMargin(TChartAxis& axis, bool setMinimum, bool setMaximum, double minimum, double maximum);
// The values' range a sampled page's vertical axis is set to: a flat curve
// (a head standing still) gets one unit either side, so it runs through the
// middle of the chart instead of along its bottom edge, where the axis hides
// it; anything else as it is.
std::pair<double, double> RangeAroundFlatCurve(double minimum, double maximum);

// The range the axis shows: an automatic end the series' extreme (what the
// next paint takes), a fixed end its Minimum or Maximum.
double AxisShownMinimum(const TChartAxis& axis);
double AxisShownMaximum(const TChartAxis& axis);

// When the left axis' range holds zero inside it, adds (bottom minimum, 0) and
// (bottom maximum, 0) to the line series; then processMessages (when given).
void DrawZeroLine(TCustomAxisPanel& chart, TChartSeries& line, const std::function<void()>& processMessages = {});

// ---- the evaluation's requests ----
// Unchanged: nothing; Increment: the increment alone; FromRange and
// FromOwnRange: increment and number format of A..B or of the axis' shown range.
void ApplyAxisFormat(TChartAxis& axis, const TAxisFormatRequest& request);
// With Apply the axis stops ranging automatically and the flagged ends take
// Minimum..Maximum with the margin.
void ApplyAxisRange(TChartAxis& axis, const TAxisRangeRequest& request);
// FromRange: increment and format of RangeFrom..RangeTo; else the fixed
// Increment (0: automatic steps).
void ApplyAxisFormat(TChartAxis& axis, const TDynamicAxisFormat& request);

// ---- 3D charts ----
// A 3D view's axes copied onto its chart: the bottom, left and depth axes'
// titles, then their range and format requests (the view's fields
// {Bottom,Left,Depth}AxisTitle, {Bottom,Left,Depth}Range, {Bottom,Left,Depth}Axis).
template <class Chart, class View>
void Copy3DAxisTitles(Chart& chart, const View& v) {
    chart.BottomAxis().Title().SetCaption(v.BottomAxisTitle);
    chart.LeftAxis().Title().SetCaption(v.LeftAxisTitle);
    chart.DepthAxis().Title().SetCaption(v.DepthAxisTitle);
}
template <class Chart, class View>
void Apply3DAxisRequests(Chart& chart, const View& v) {
    ApplyAxisRange(chart.BottomAxis(), v.BottomRange);
    ApplyAxisRange(chart.LeftAxis(), v.LeftRange);
    ApplyAxisRange(chart.DepthAxis(), v.DepthRange);
    ApplyAxisFormat(chart.BottomAxis(), v.BottomAxis);
    ApplyAxisFormat(chart.LeftAxis(), v.LeftAxis);
    ApplyAxisFormat(chart.DepthAxis(), v.DepthAxis);
}
// The series holds the points (X, Y, Z) and nothing else.
template <class Series, class Points>
void Fill3DPoints(Series& series, const Points& points) {
    series.ClearPoints();
    for (const auto& p : points) series.AddPointXYZ(p.X, p.Y, p.Z);
}

// The positioning report's main chart after a rebuild: the left axis stops
// ranging automatically and its flagged ends take minY..maxY with the margin;
// processMessages; the zero line; with any point, bottom format and step of
// 0..0 (point-number axis) or of its shown range, left of its range; without
// points both increments 1. The arguments are those of
// IPositioningReportView::ScaleMainAxes.
void ScaleMainAxes(TCustomAxisPanel& chart, TChartSeries& zeroLine, bool autoMin, bool autoMax, double minY,
                   double maxY, bool anyPoint, bool pointNumberAxis, const std::function<void()>& processMessages = {});

}  // namespace qmx
