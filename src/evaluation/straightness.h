// The straightness run: each accepted reading becomes a point of the line
// being measured (a cycle of the current cycles) by the optics in use, the
// finished line is ordered by position, the reference line is removed, and the
// deviations are prepared for the vertical and horizontal charts, the
// three-column deviation table and the 3D chart with its chord and difference
// bars.
//
// Xa is the vertical and Xr the horizontal deviation everywhere; Dystans is
// the position along the line. Values are held in millimetres (arc seconds for
// the pitch/yaw angles) and converted only for what is shown.
//
// TStraightnessView and TStraightness3DView are what the charts and the table
// show; the chart step copies them. What depends on a chart's own axes (number
// format of an axis' current range, the 5 % margin, the zero line across the
// left axis) is recorded as a request and carried out there; the visible range
// of a bottom axis comes in as a parameter.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/units.h"
#include "evaluation/chart_requests.h"
#include "evaluation/text_rows.h"
#include "evaluation/point_statistics.h"
#include "evaluation/straightness_run.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;

enum TStraightnessMethod : uint8_t {
    smAngular = 0,
    smWollaston = 1,
    sm3D = 2,
    smPitchYaw = 3,
};

enum TStraightnessReference : uint8_t {
    srEndPoints = 0,
    srLeastSquares = 1,
    srNone = 2,
};

struct TStraightnessPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TStraightnessPoint&) const = default;
};

// One point of a 3D series: position, vertical and horizontal deviation, each
// the display value times 100 rounded to a whole number.
struct TStraightness3DPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TStraightness3DPoint&) const = default;
};

using TStraightnessAxisFormat = TAxisFormatRequest;

using TStraightnessAxisRange = TAxisRangeRequest;

// The automatic choices of one axis (the axis-scaling dialog edits them).
struct TAxisAuto {
    bool Minimum = true;
    bool Maximum = true;
};

struct TStraightnessChartView {
    std::vector<std::string> TitleLines;
    std::string LeftAxisTitle;
    std::string BottomAxisTitle;
    std::vector<TStraightnessPoint> Line;
    bool UndoZoom = false;
    bool DrawZeroLine = false;  // the zero line across the left axis' range
    TStraightnessAxisRange LeftRange;
    TStraightnessAxisFormat BottomAxis;
    TStraightnessAxisFormat LeftAxis;
};

struct TStraightnessView {
    TStraightnessChartView Vertical;
    TStraightnessChartView Horizontal;
    // Row 0 is the header; row i + 1 holds point i.
    TTextRows Table;
    int BarSkipMoves = 0;
};

struct TStraightness3DView {
    std::string BottomAxisTitle;
    std::string LeftAxisTitle;
    std::string DepthAxisTitle;
    std::vector<TStraightness3DPoint> Measured;
    std::vector<TStraightness3DPoint> Chord;
    std::vector<TStraightness3DPoint> Difference1;
    std::vector<TStraightness3DPoint> Difference2;
    bool ChordActive = true;
    bool DifferenceActive = true;
    TStraightnessAxisRange BottomRange;
    TStraightnessAxisRange LeftRange;
    TStraightnessAxisRange DepthRange;
    TStraightnessAxisFormat BottomAxis;
    TStraightnessAxisFormat LeftAxis;
    TStraightnessAxisFormat DepthAxis;
    int BarSkipMoves = 0;
};

struct TStraightnessOptions {
    uint8_t Method = smAngular;  // StraightnessMethod
    double BaseLength = 0;  // mm, of the angular optics
    bool MeasurementRunning = false;
    bool VerticalByPointNumber = false;  // X of the vertical chart: point number, else position
    bool HorizontalByPointNumber = false;
    int DeviationGridMode = 0;  // first table column: 0 number, 1 whole position, 2 position
    TAxisAuto VerticalAuto;  // error axis of the vertical chart
    TAxisAuto HorizontalAuto;  // error axis of the horizontal chart
    TAxisAuto Bottom3DAuto, Left3DAuto, Depth3DAuto;
    bool ReferenceVisible3D = true;  // chord series of the 3D chart
    bool DifferenceVisible3D = true;  // both difference series
};

// The visible part of a chart's bottom axis (in the shown unit, or point
// numbers in point-number mode).
struct TStraightnessVisibleRange {
    double Minimum = 0;
    double Maximum = 0;
};

struct TStraightnessRange {
    int VerticalFirst = 0;
    int VerticalLast = 0;
    int HorizontalFirst = 0;
    int HorizontalLast = 0;
};

// Orders the points of every cycle's Punkt by ascending Dystans; equal
// positions keep their order, points at or beyond 1e12 stay behind.
void SortCyclesByPosition(TCykl& cycles);

// Removes the reference line from every cycle of source into target (only
// Punkt is used): end points through the points firstIndex and lastIndex (a
// negative lastIndex is the last point), least squares, or none (a copy).
// Returns the slope angles (arc seconds) of the removed line of each cycle.
std::vector<TLineAngles> ApplyStraightnessReference(const TCykl& source, TCykl& target, uint8_t reference,
                                                    int firstIndex, int lastIndex);

class TStraightnessMeasurement {
public:
    // data: the run measured and shown. units: the unit choices in force
    // (with the straightness page and method as mode context). stageDone
    // runs after each stage of a redraw (may be empty): the page keeps its
    // window responsive there.
    TStraightnessMeasurement(TStraightnessRun& data, const TUnitSettings& units, std::function<void()> stageDone = {})
        : data_(&data), units_(units), stageDone_(std::move(stageDone)) {}

    // The run stored into and shown: the page's own, or in line mode the
    // flatness run whose lines it measures.
    void UseRun(TStraightnessRun& run) { data_ = &run; }
    TStraightnessRun& Run() const { return *data_; }

    TStraightnessView View;
    TStraightness3DView View3D;

    void ClearStraightnessCycles();
    // Appends a point to the cycle's Punkt and fills it by the method; point
    // is the index of the new point (stations are numbered in order).
    // EListError when the cycle does not exist.
    void StoreStraightnessReading(const TStraightnessOptions& options, int cycle, int point, double reading,
                                  double channelX, double channelY);
    bool StraightnessHasData() const;

    void AddStraightnessPointToChart(int cycle, int point, const TStraightnessOptions& options,
                                     const TFormatSettings& fs = LocaleFormatSettings());
    void SetStraightnessChartTitles(int point, const TStraightnessOptions& options, const TLanguage& language,
                                    TDateTime today, const TFormatSettings& fs = LocaleFormatSettings());
    void SetStraightnessAxisTitles(const TStraightnessOptions& options, const TLanguage& language);
    // Rebuilds both charts and the table from the referenced lines. With the
    // vertical chart by point number the line is taken in the order of
    // measurement (StraightnessRawCycles) when that list holds the line with
    // as many points, else as sorted.
    void RedrawStraightnessCharts(int cycle, bool keepZoom, const TStraightnessOptions& options,
                                  const TLanguage& language, TDateTime today,
                                  const TFormatSettings& fs = LocaleFormatSettings());
    // The 0-based point ranges the two charts show, from their visible bottom
    // axes. False (range untouched) when the cycle does not exist.
    bool GetStraightnessVerticalRange(int cycle, const TStraightnessOptions& options,
                                      const TStraightnessVisibleRange& verticalAxis,
                                      const TStraightnessVisibleRange& horizontalAxis, TStraightnessRange& range) const;

    void SetStraightness3DAxisTitles(const TLanguage& language);
    // With fewer than two distinct positions the line has no chord: only the
    // measured points are drawn.
    void RedrawStraightness3DChart(int cycle, const TStraightnessOptions& options, const TLanguage& language);

    // Samples of the chord and difference series: the step is a hundredth of
    // the line's length.
    static constexpr int kChordSteps = 100;

private:
    int PositionUnit() const;
    int DeviationUnit() const;
    // Where a station lies along the line: a length, in the pitch/yaw method
    // too (its values are angles).
    int StationUnit() const;
    // The unit a line's values are drawn and listed in: pitch/yaw in the
    // angle unit itself (asec, µrad or deg, as its axis and table name it),
    // the other methods in the deviation unit.
    int ValueUnit(uint8_t method) const;
    std::string VerticalText(const TStraightnessOptions& options, double xa, const TFormatSettings& fs) const;
    void AddPointRow(int i, const TPunktItem& p, const TStraightnessOptions& options, const TFormatSettings& fs);
    void StageDone() const {
        if (stageDone_) stageDone_();
    }

    TStraightnessRun* data_;
    const TUnitSettings& units_;
    std::function<void()> stageDone_;
};

}  // namespace qmx
