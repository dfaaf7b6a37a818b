/*
 * Turns straightness readings into station points, takes a reference line out of measured lines,
 * and builds the data of the vertical, horizontal and 3D chart views. New readings go into
 * CurrentCycles, and AddStraightnessPointToChart draws them from there one at a time. The full
 * redraws and the visible-range lookup read StraightnessCycles instead, with StraightnessRawCycles
 * consulted for the order of measurement. Points keep their stored units throughout; conversion to
 * display units happens only while a view is filled or a visible range is compared. Xa is the
 * vertical deviation and Xr the horizontal one.
 */
#include "evaluation/straightness.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "core/deviation_table.h"
#include "core/language.h"
#include "core/main_state.h"
#include "evaluation/point_statistics.h"

namespace qmx {

namespace {

// A NaN compares false with everything, so it counts as having no position, just like kNoValue
// itself.
bool Positioned(double d) { return d < kNoValue; }

using K = TStraightnessAxisFormat::TKind;

// Looks at every cycle, not only the one being drawn. The redraws pick their axis style with it,
// so a cycle index out of range still gets range-based axes as long as another cycle holds points.
bool AnyPoints(const TCykl& cycles) {
    for (const TCyklItem& c : cycles)
        if (c.Punkt.Count() > 0) return true;
    return false;
}

}  // namespace

// Each cycle is sorted by itself and keeps its number of points. Both steps are stable, so points
// at equal positions stay in the order they had. Positions 30, kNoValue, 10, 20 become 10, 20, 30,
// kNoValue.
void SortCyclesByPosition(TCykl& cycles) {
    for (TCyklItem& cycle : cycles) {
        std::vector<TPunktItem> points(cycle.Punkt.begin(), cycle.Punkt.end());
        // Points without a position (1e12 or beyond, or not a number) keep
        // their order behind the others instead of being overwritten.
        auto tail = std::stable_partition(points.begin(), points.end(),
                                          [](const TPunktItem& p) { return Positioned(p.Dystans); });
        // Sorts only as far as tail: a NaN among the compared values would break the strict
        // ordering that std::stable_sort requires.
        std::stable_sort(points.begin(), tail,
                         [](const TPunktItem& a, const TPunktItem& b) { return a.Dystans < b.Dystans; });
        for (int j = 0; j < cycle.Punkt.Count(); ++j) cycle.Punkt[j] = points[static_cast<size_t>(j)];
    }
}

// Returns one entry of angles per cycle, in the order of source, and rebuilds target from nothing.
// Target must be a different object from source, because it is cleared before source is read. The
// two indexes matter for srEndPoints alone; the other references ignore them.
std::vector<TLineAngles> ApplyStraightnessReference(const TCykl& source, TCykl& target, uint8_t reference,
                                                    int firstIndex, int lastIndex) {
    std::vector<TLineAngles> angles;
    target.Clear();
    for (const TCyklItem& cycle : source) {
        TPunkt& out = target.Add().Punkt;
        switch (reference) {
            case srEndPoints:
                angles.push_back(RemoveEndPointLineInRange(cycle.Punkt, out, firstIndex, lastIndex));
                break;
            case srLeastSquares: angles.push_back(RemoveLeastSquaresLine(cycle.Punkt, out)); break;
            // Without a reference line the points are copied as they are. The default entry keeps
            // the angles aligned with the cycles, so that angles[i] still belongs to cycle i.
            default:
                out.Assign(cycle.Punkt);
                angles.push_back({});
                break;
        }
    }
    return angles;
}

int TStraightnessMeasurement::PositionUnit() const { return IndeksJednostki(units_, false); }
int TStraightnessMeasurement::DeviationUnit() const { return IndeksJednostki(units_, true); }
// The 2D charts and their table show stations in this unit, while the 3D chart uses PositionUnit.
// The two are obtained by different functions, so do not swap one for the other.
int TStraightnessMeasurement::StationUnit() const { return DeviationTablePositionUnit(units_); }
int TStraightnessMeasurement::ValueUnit(uint8_t method) const {
    // Under degrees the deviation unit is mdeg; a pitch/yaw line is headed
    // and listed in deg, so it is drawn in deg as well.
    return method == smPitchYaw ? PositionUnit() : DeviationUnit();
}

// Leaves one empty cycle in each list rather than none, so that cycle 0 can be indexed at once by
// StoreStraightnessReading. The views are not touched and keep what they show until they are
// redrawn.
void TStraightnessMeasurement::ClearStraightnessCycles() {
    for (TCykl* c : {&data_->CurrentCycles, &data_->StraightnessCycles, &data_->StraightnessRawCycles}) {
        c->Clear();
        c->Add();
    }
}

// Appends one point and then fills points[point], so the cycle must already exist and the stations
// must be stored in the order 0, 1, 2 without gaps or repeats. A lower index would overwrite an
// earlier station and leave the appended point unfilled. The two channels are read for sm3D only.
void TStraightnessMeasurement::StoreStraightnessReading(const TStraightnessOptions& options, int cycle, int point,
                                                        double reading, double channelX, double channelY) {
    TPunkt& points = data_->CurrentCycles[cycle].Punkt;
    points.Add();
    TPunktItem& p = points[point];
    const double base = options.BaseLength;
    switch (options.Method) {
        case smAngular:
            // Each station adds base * sin(reading) to the height of the one before. With a base
            // of 100 and readings of 0, 10 and 20 arc seconds, Xa becomes 0, about 0.00485 and
            // about 0.01454. A changed reading therefore shifts every later station too.
            p.Dystans = point * base;
            // The reading of station 0 is not used: the profile starts at 0.
            p.Xa = point <= 0 ? 0.0 : std::sin(ArcSecToRad(reading)) * base + points[point - 1].Xa;
            p.Xr = 0;
            break;
        case smWollaston:
            p.Dystans = point * base;
            // A reading of 5 is stored as 0.005.
            p.Xa = reading / 1000;  // micrometres
            p.Xr = 0;
            break;
        case sm3D:
            // Here the position is itself measured instead of following from point * base, so the
            // stations need not be evenly spaced or rising. Channel Y supplies the vertical
            // deviation and channel X the horizontal one.
            p.Dystans = reading;
            p.Xa = channelY;
            p.Xr = channelX;
            break;
        case smPitchYaw:
            p.Dystans = point * base;
            // The angle itself, at the first station too: the readout need
            // not be zeroed there, and the reference line takes out its zero.
            p.Xa = reading;
            p.Xr = 0;
            break;
        default: break;
    }
}

// Judges by the first cycle alone. The single empty cycle left by ClearStraightnessCycles counts
// as no data.
bool TStraightnessMeasurement::StraightnessHasData() const {
    return data_->CurrentCycles.Count() > 0 && data_->CurrentCycles[0].Punkt.Count() > 0;
}

std::string TStraightnessMeasurement::VerticalText(const TStraightnessOptions& options, double xa,
                                                   const TFormatSettings& fs) const {
    return FormatInUnit(units_, ValueUnit(options.Method), xa, fs);
}

// The point must have been stored before this call. The chart lines grow by one on each call,
// whereas the table row is addressed by the point's number, so calling twice for one point doubles
// it in the charts but not in the table.
void TStraightnessMeasurement::AddStraightnessPointToChart(int cycle, int point, const TStraightnessOptions& options,
                                                           const TFormatSettings& fs) {
    const TPunktItem& p = data_->CurrentCycles[cycle].Punkt[point];
    const double x = ToDisplayUnit(StationUnit(), p.Dystans);
    const double yv = ToDisplayUnit(ValueUnit(options.Method), p.Xa);
    const double yh = ToDisplayUnit(ValueUnit(options.Method), p.Xr);
    const double n = point + 1.0;
    View.Vertical.Line.push_back({options.VerticalByPointNumber ? n : x, yv});
    View.Horizontal.Line.push_back({options.HorizontalByPointNumber ? n : x, yh});
    // Row 0 is the heading, so point 3 goes into row 4 and the table needs 5 rows. Any rows beyond
    // that are dropped.
    View.Table.resize(static_cast<size_t>(point) + 2);
    View.Table.Set(static_cast<size_t>(point) + 1,
                   {IntToStr(point + 1), VerticalText(options, p.Xa, fs),
                    FormatInUnit(units_, ValueUnit(options.Method), p.Xr, fs)});
    StageDone();
}

// The vertical title names its axis only under sm3D. The point is zero-based and shown plus one;
// RedrawStraightnessCharts passes 0, so a redraw during a measurement shows point 1.
void TStraightnessMeasurement::SetStraightnessChartTitles(int point, const TStraightnessOptions& options,
                                                          const TLanguage& language, TDateTime today,
                                                          const TFormatSettings& fs) {
    const std::string title = language.GetLanguageText("InfoWykProst");
    std::vector<std::string>& v = View.Vertical.TitleLines;
    v.clear();
    if (options.Method == sm3D)
        v.push_back(title + " - " + language.GetLanguageText("InfoOsPion") + " - " + DateToStr(today, fs));
    else v.push_back(title + " - " + DateToStr(today, fs));
    if (options.MeasurementRunning) v.push_back(language.GetLanguageText("InfoPunkt") + " - " + IntToStr(point + 1));
    View.Horizontal.TitleLines = {title + " - " + language.GetLanguageText("InfoOsPoziom")};
    StageDone();
}

// The unit names come from the same ValueUnit and StationUnit that scale the drawn points. If the
// unit of one changes, the other must follow, or the axis would be labelled in a unit the line is
// not drawn in.
void TStraightnessMeasurement::SetStraightnessAxisTitles(const TStraightnessOptions& options,
                                                         const TLanguage& language) {
    const std::string left = language.GetLanguageText(options.Method == smPitchYaw ? "InfoPitch" : "InfoBlad") + " [ " +
        UnitNameAt(ValueUnit(options.Method)) + " ]";
    const std::string byPosition = language.GetLanguageText("InfoDyst") + " [ " + UnitNameAt(StationUnit()) + " ]";
    View.Vertical.LeftAxisTitle = left;
    View.Horizontal.LeftAxisTitle = left;
    View.Vertical.BottomAxisTitle =
        options.VerticalByPointNumber ? language.GetLanguageText("InfoNrPunkt") : byPosition;
    View.Horizontal.BottomAxisTitle =
        options.HorizontalByPointNumber ? language.GetLanguageText("InfoNrPunkt") : byPosition;
    StageDone();
}

// Rebuilds both 2D charts and the table from scratch. A cycle index out of range is not an error:
// heading, titles and axes are still set, and the lines stay empty. The reset comes first because
// the lines are only ever appended to afterwards.
void TStraightnessMeasurement::RedrawStraightnessCharts(int cycle, bool keepZoom, const TStraightnessOptions& options,
                                                        const TLanguage& language, TDateTime today,
                                                        const TFormatSettings& fs) {
    for (TStraightnessChartView* chart : {&View.Vertical, &View.Horizontal}) {
        chart->UndoZoom = !keepZoom;
        chart->Line.clear();
        chart->DrawZeroLine = false;
        chart->LeftRange = {};
    }
    const int posUnit = StationUnit();
    const int valueUnit = ValueUnit(options.Method);
    // The heading and one blank row, which is what remains when the cycle index is out of range.
    View.Table.assign(2, {});
    View.Table.Set(
        0,
        {options.DeviationGridMode == 0 ? language.GetLanguageText("InfoNr") : "D [" + UnitNameAt(posUnit) + "]",
         "Xv [" + UnitNameAt(valueUnit) + "]", "Xh [" + UnitNameAt(valueUnit) + "]"});
    StageDone();
    SetStraightnessChartTitles(0, options, language, today, fs);
    SetStraightnessAxisTitles(options, language);

    // The minimum starts high and the maximum low, so the first value sets both. A NaN never
    // replaces either, because std::min and std::max keep their first argument when the comparison
    // is false.
    double minV = kNoValue, minH = kNoValue;
    double maxV = -kNoValue, maxH = -kNoValue;
    if (cycle >= 0 && cycle < data_->StraightnessCycles.Count()) {
        const TPunkt& sorted = data_->StraightnessCycles[cycle].Punkt;
        const int n = sorted.Count();
        // The point-number view shows the line in the order of measurement
        // when that order is known for this line: a line read from a file,
        // or one that lost an end point since, has only its sorted points.
        const TCykl& raw = data_->StraightnessRawCycles;
        const bool measuredOrder =
            options.VerticalByPointNumber && cycle < raw.Count() && raw[cycle].Punkt.Count() == n;
        // The vertical option alone picks the order for both charts and the table, so the table
        // rows always match the vertical chart. Equal point counts are taken as the sign that the
        // raw cycle still describes this line.
        const TPunkt& source = measuredOrder ? raw[cycle].Punkt : sorted;
        View.Vertical.Line.reserve(static_cast<size_t>(n));
        View.Horizontal.Line.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const TPunktItem& p = source[i];
            const double x = ToDisplayUnit(posUnit, p.Dystans);
            const double yv = ToDisplayUnit(valueUnit, p.Xa);
            minV = std::min(minV, yv);
            maxV = std::max(maxV, yv);
            View.Vertical.Line.push_back({options.VerticalByPointNumber ? i + 1.0 : x, yv});
            const double yh = ToDisplayUnit(valueUnit, p.Xr);
            minH = std::min(minH, yh);
            maxH = std::max(maxH, yh);
            View.Horizontal.Line.push_back({options.HorizontalByPointNumber ? i + 1.0 : x, yh});
        }
        // The table's rows are formatted when shown, from a copy of the
        // points taken now: the run may change before the next redraw.
        auto points = std::make_shared<const std::vector<TPunktItem>>(source.begin(), source.end());
        // A local copy, so that the lambda below captures no pointer to this object. Everything it
        // uses is held by value or through the shared points, and a row can still be formatted
        // after the run or the unit settings have changed.
        const TUnitSettings units = units_;
        const int gridMode = options.DeviationGridMode;
        // Starts at row 1 to keep the heading. Inside the lambda i is the zero-based index of the
        // point, not the table row.
        View.Table.Cover(1, static_cast<size_t>(n),
                         [points, units, fs, posUnit, valueUnit, gridMode](size_t i) -> TTextRows::TRow {
                             const TPunktItem& p = (*points)[i];
                             std::string first;
                             switch (gridMode) {
                                 case 1: first = FloatToStr(WholeNumber(ToDisplayUnit(posUnit, p.Dystans)), fs); break;
                                 case 2: first = FormatInUnit(units, posUnit, p.Dystans, fs); break;
                                 default: first = IntToStr(static_cast<int>(i) + 1); break;
                             }
                             return {std::move(first), FormatInUnit(units, valueUnit, p.Xa, fs),
                                     FormatInUnit(units, valueUnit, p.Xr, fs)};
                         });
    }

    // When the zoom is kept, LeftRange stays in the state set by the reset above, and the new
    // extremes are not passed on.
    if (!keepZoom) {
        View.Vertical.LeftRange = {true, options.VerticalAuto.Minimum, options.VerticalAuto.Maximum, minV, maxV};
        View.Horizontal.LeftRange = {true, options.HorizontalAuto.Minimum, options.HorizontalAuto.Maximum, minH, maxH};
    }
    StageDone();
    View.Vertical.DrawZeroLine = true;
    View.Horizontal.DrawZeroLine = true;

    if (AnyPoints(data_->StraightnessCycles)) {
        View.Vertical.BottomAxis = options.VerticalByPointNumber ? TStraightnessAxisFormat{K::FromRange, 0, 0, 0}
                                                                 : TStraightnessAxisFormat{K::FromOwnRange, 0, 0, 0};
        View.Horizontal.BottomAxis = options.HorizontalByPointNumber
            ? TStraightnessAxisFormat{K::FromRange, 0, 0, 0}
            : TStraightnessAxisFormat{K::FromOwnRange, 0, 0, 0};
        View.Vertical.LeftAxis = {K::FromOwnRange, 0, 0, 0};
        View.Horizontal.LeftAxis = {K::FromOwnRange, 0, 0, 0};
    } else {
        // With no points in any cycle there is no range to derive a step from, so both axes get a
        // fixed increment of 1.
        for (TStraightnessChartView* chart : {&View.Vertical, &View.Horizontal}) {
            chart->BottomAxis = {K::Increment, 1, 0, 0};
            chart->LeftAxis = {K::Increment, 1, 0, 0};
        }
    }
    View.BarSkipMoves = 3;
    StageDone();
}

// Turns the visible part of each chart's bottom axis into first and last point indexes in the
// stored line. When the cycle does not exist it returns false and leaves range as it was. An empty
// line still returns true, so its indexes must not be used to access points.
bool TStraightnessMeasurement::GetStraightnessVerticalRange(int cycle, const TStraightnessOptions& options,
                                                            const TStraightnessVisibleRange& verticalAxis,
                                                            const TStraightnessVisibleRange& horizontalAxis,
                                                            TStraightnessRange& range) const {
    if (cycle < 0 || cycle >= data_->StraightnessCycles.Count()) return false;
    const TPunkt& line = data_->StraightnessCycles[cycle].Punkt;
    const int n = line.Count();
    const int posUnit = StationUnit();
    auto chartRange = [&](bool byPointNumber, const TStraightnessVisibleRange& axis, int& first, int& last) {
        if (byPointNumber) {
            // The axis shows point i as i + 1: the visible numbers become
            // 0-based indexes inside the line.
            auto toIndex = [n](double x) {
                const double r = WholeNumber(x) - 1;
                // Written as a negation so that a NaN also ends up at index 0.
                if (!(r > 0)) return 0;
                // The limit is applied while the value is still a double, since converting one
                // beyond the range of int is undefined. In a line of 5 points, axis value 3 gives
                // index 2, 9 gives 4 and 0 gives 0.
                return static_cast<int>(std::min(r, static_cast<double>(std::max(n - 1, 0))));
            };
            first = toIndex(axis.Minimum);
            last = toIndex(axis.Maximum);
            return;
        }
        // The search relies on rising positions, as SortCyclesByPosition leaves them, and takes
        // the last point at or before each limit. Points at 0, 10, 20, 30 and 40 with an axis from
        // 12 to 31 give first 1 and last 3, so the point just left of the visible part is
        // included. These starting values stand when no point lies at or before the limit.
        first = 0;
        last = n - 1;
        for (int i = 0; i < n; ++i) {
            const double x = ToDisplayUnit(posUnit, line[i].Dystans);
            if (x <= axis.Minimum) first = i;
            if (x <= axis.Maximum) last = i;
        }
    };
    chartRange(options.VerticalByPointNumber, verticalAxis, range.VerticalFirst, range.VerticalLast);
    chartRange(options.HorizontalByPointNumber, horizontalAxis, range.HorizontalFirst, range.HorizontalLast);
    return true;
}

// Uses PositionUnit and DeviationUnit whatever the method, as RedrawStraightness3DChart does when
// it scales the points.
void TStraightnessMeasurement::SetStraightness3DAxisTitles(const TLanguage& language) {
    const std::string error = language.GetLanguageText("InfoBlad");
    const std::string dev = UnitNameAt(DeviationUnit());
    View3D.LeftAxisTitle = error + " - " + language.GetLanguageText("InfoOsPion") + " [ " + dev + " ]";
    View3D.DepthAxisTitle = error + " - " + language.GetLanguageText("InfoOsPoziom") + " [ " + dev + " ]";
    View3D.BottomAxisTitle = language.GetLanguageText("InfoDyst") + " [ " + UnitNameAt(PositionUnit()) + " ]";
    StageDone();
}

// Draws the line, the chord between its first and last point, and the gaps between the two. All
// coordinates are hundredths of a display unit. If the cycle does not exist or is empty, only
// titles and axis styles are set, and the ranges keep their defaults.
void TStraightnessMeasurement::RedrawStraightness3DChart(int cycle, const TStraightnessOptions& options,
                                                         const TLanguage& language) {
    TStraightness3DView& v = View3D;
    v.Measured.clear();
    v.Chord.clear();
    v.Difference1.clear();
    v.Difference2.clear();
    // These flags only carry the visibility options. The chord and the differences are computed
    // either way, so a hidden one still holds the data of the current line.
    v.ChordActive = options.ReferenceVisible3D;
    v.DifferenceActive = options.DifferenceVisible3D;
    v.BottomRange = {};
    v.LeftRange = {};
    v.DepthRange = {};
    StageDone();
    SetStraightness3DAxisTitles(language);

    const int posUnit = PositionUnit();
    const int devUnit = DeviationUnit();
    auto pos = [posUnit](double x) { return ToDisplayUnit(posUnit, x); };
    auto dev = [devUnit](double x) { return ToDisplayUnit(devUnit, x); };
    // A value of 1.25 display units becomes 125. Points closer together than this resolution can
    // therefore fall on the same coordinate.
    auto R100 = [](double x) { return WholeNumber(100 * x); };

    double minV = kNoValue, minH = kNoValue;
    double maxV = -kNoValue, maxH = -kNoValue;
    bool haveLine = false;
    double x0 = 0, xn = 0;
    if (cycle >= 0 && cycle < data_->StraightnessCycles.Count()) {
        const TPunkt& line = data_->StraightnessCycles[cycle].Punkt;
        v.Measured.reserve(static_cast<size_t>(line.Count()));
        for (const TPunktItem& p : line) {
            v.Measured.push_back({R100(pos(p.Dystans)), R100(dev(p.Xa)), R100(dev(p.Xr))});
            minV = std::min(minV, dev(p.Xa));
            maxV = std::max(maxV, dev(p.Xa));
            minH = std::min(minH, dev(p.Xr));
            maxH = std::max(maxH, dev(p.Xr));
        }
        if (line.Count() > 0) {
            haveLine = true;
            // The chord joins the first and last stored points, so the line has to be in order of
            // position. Otherwise length would not span the line, and a negative one would leave
            // the chord out altogether.
            const TPunktItem& first = line[0];
            const TPunktItem& last = line[line.Count() - 1];
            x0 = first.Dystans;
            xn = last.Dystans;
            const double length = xn - x0;
            // A chord needs two distinct positions; without them the sampling
            // step is zero and there is nothing to compare the line with.
            if (length > 0 && std::isfinite(length)) {
                const double h = length / kChordSteps;
                v.Chord.reserve(kChordSteps + 1);
                v.Difference1.reserve(2 * (kChordSteps + 1));
                v.Difference2.reserve(2 * (kChordSteps + 1));
                // Each sample from its own index, the last one exactly at the
                // end: a fixed count however the step rounds.
                for (int k = 0; k <= kChordSteps; ++k) {
                    const double s = k == kChordSteps ? xn : x0 + k * h;
                    const double va = dev(InterpolateAtPosition(line, false, s).Value);
                    const double vr = dev(InterpolateAtPosition(line, true, s).Value);
                    // The chord's height at s, by linear proportion from the first point. With x0
                    // = 0, length = 100 and Xa rising from 0 to 0.02, the sample at s = 25 lies at
                    // 0.005.
                    const double la = dev(first.Xa + (s - x0) * (last.Xa - first.Xa) / length);
                    const double lr = dev(first.Xr + (s - x0) * (last.Xr - first.Xr) / length);
                    const double X = R100(pos(s));
                    const TStraightness3DPoint onLine{X, R100(va), R100(vr)};
                    const TStraightness3DPoint onChord{X, R100(la), R100(lr)};
                    v.Chord.push_back(onChord);
                    // Each sample adds a pair with the same X to both lists, hence room for two
                    // points per sample. Difference1 runs from line to chord and Difference2 from
                    // chord to line, so the order within a pair must be kept.
                    v.Difference1.push_back(onLine);
                    v.Difference1.push_back(onChord);
                    v.Difference2.push_back(onChord);
                    v.Difference2.push_back(onLine);
                }
            }
        }
    }

    // The ranges carry the same factor of 100 as the points, without which the axes would not fit
    // the drawn line, but they are not made whole numbers.
    if (haveLine)
        v.BottomRange = {true, options.Bottom3DAuto.Minimum, options.Bottom3DAuto.Maximum, 100 * pos(x0),
                         100 * pos(xn)};
    StageDone();
    // With nothing drawn, minV still holds its starting value. The test keeps those reversed
    // limits out of the range, and the depth axis is guarded in the same way.
    if (minV < kNoValue)
        v.LeftRange = {true, options.Left3DAuto.Minimum, options.Left3DAuto.Maximum, 100 * minV, 100 * maxV};
    StageDone();
    if (minH < kNoValue)
        v.DepthRange = {true, options.Depth3DAuto.Minimum, options.Depth3DAuto.Maximum, 100 * minH, 100 * maxH};
    StageDone();

    if (AnyPoints(data_->StraightnessCycles)) {
        v.BottomAxis = v.LeftAxis = v.DepthAxis = {K::FromOwnRange, 0, 0, 0};
    } else {
        v.BottomAxis = v.LeftAxis = v.DepthAxis = {K::Increment, 1, 0, 0};
    }
    v.BarSkipMoves = 3;
    StageDone();
}

}  // namespace qmx
