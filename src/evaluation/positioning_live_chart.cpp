/*
 * Draws the three live charts and fills their deviation tables through a sink, reading the values
 * back from the run's current cycles and converting them to display units. A live reading must
 * therefore be stored in the run before AddPositioningPointToChart is called for it. That method
 * extends the picture by one direction of one point, while RedrawPositioningChart clears
 * everything and replays the stored cycles. Both split on the positioning method: 0 shows one
 * cycle's own deviations as lines, the others show running means over the cycles. The last row
 * count sent to the sink is kept in rows_, so a table grows only when a point needs a new row.
 */
#include "evaluation/positioning_live_chart.h"

#include <algorithm>
#include <cmath>

#include "core/main_state.h"
#include "evaluation/point_batch.h"
#include "evaluation/positioning_readings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

using K = TLiveSeriesKind;
constexpr int kMain = 0;
constexpr int kArcSeconds = 4;  // position unit index of arc seconds

// kNoValue marks a missing reading and lies above real deviations, so one comparison is enough.
// Storing a forward reading sets Xr to kNoValue, which keeps the point without a backward value
// until the return pass.
bool MeasuredPositioningLiveChart(double v) { return v < kNoValue; }

K LineOf(bool backward) { return backward ? K::BackwardLine : K::ForwardLine; }
K PointsOf(bool backward) { return backward ? K::BackwardPoints : K::ForwardPoints; }

double ValueOf(const TPunkt& list, int p, bool backward) {
    if (p < 0 || p >= list.Count()) return 0.0;
    return backward ? list[p].Xr : list[p].Xa;
}

}  // namespace

std::string LiveSeriesName(int chart, TLiveSeriesKind kind) {
    // Indexed by the numeric value of TLiveSeriesKind, so the order here must follow the enum.
    // Chart 2 with BackwardPoints gives "PozycjonowaniePomiaryDoTyluYLineSeries".
    static constexpr std::string_view kStems[kLiveSeriesKinds] = {"LiniaZera", "PomiarDoPrzodu", "PomiarDoTylu",
                                                                  "PomiaryDoPrzodu", "PomiaryDoTylu"};
    static constexpr std::string_view kAxis[kLiveCharts] = {"", "X", "Y"};
    std::string name = "Pozycjonowanie";
    name += kStems[static_cast<int>(kind)];
    name += kAxis[chart];
    name += "LineSeries";
    return name;
}

// ---- the live display ------------------------------------------------------------------

std::string TPositioningLiveChart::Text(std::string_view key) const {
    return Options.Text ? Options.Text(key) : std::string(key);
}
int TPositioningLiveChart::PositionUnit() const { return IndeksJednostki(Options.Units, false); }
int TPositioningLiveChart::DeviationUnit() const { return IndeksJednostki(Options.Units, true); }
double TPositioningLiveChart::Pos(double v) const { return ToDisplayUnit(PositionUnit(), v); }
double TPositioningLiveChart::Dev(double v) const { return ToDisplayUnit(DeviationUnit(), v); }
// Takes the deviation as stored, not one that has been through Dev: the unit index goes to
// FormatInUnit together with the raw value.
std::string TPositioningLiveChart::Txt(double v) const {
    return FormatInUnit(Options.Units, DeviationUnit(), v, Options.Format);
}
// Only writes the number, without any unit, so callers pass a value already converted with Pos.
std::string TPositioningLiveChart::General(double v) const { return FloatToStr(v, Options.Format); }
// Method 0 measures one cycle after another; the other methods interleave their cycles, so a point
// gains readings from several cycles during the run.
bool TPositioningLiveChart::Pilgrim() const { return state_.Modes.PositioningMethod != 0; }

// The tables share one row count. Show compares against rows_ instead of asking the sink, so row
// changes have to go through here to keep the two equal.
void TPositioningLiveChart::SetRows(int rows) {
    for (int t = 0; t < kLiveCharts; ++t) {
        rows_[t] = rows;
        sink_.SetRowCount(t, rows);
    }
}

// The cycle and point are zero-based and shown from one: cycle 0, point 4 reads "1" and "5" in the
// second line, which is added only while a run is going on.
void TPositioningLiveChart::SetPositioningChartTitles(int cycle, int point) {
    for (int c = 0; c < kLiveCharts; ++c) sink_.SetChartTitle(c, {});
    const std::string today = Options.Today ? Options.Today() : std::string();
    std::array<std::vector<std::string>, kLiveCharts> titles;
    titles[0].push_back(state_.Modes.RotaryRun ? Text("InfoWykPozAng") : Text("InfoWykPoz") + " - X - " + today);
    titles[1].push_back(Text("InfoWykPoz") + " - Y -" + today);
    titles[2].push_back(Text("InfoWykPoz") + " - Z -" + today);
    if (state_.Modes.Run.Running()) {
        const std::string second = Text("InfoCykl") + " - " + std::to_string(cycle + 1) + " / " + Text("InfoPunkt") +
            " - " + std::to_string(point + 1);
        for (auto& t : titles) t.push_back(second);
    }
    for (int c = 0; c < kLiveCharts; ++c) sink_.SetChartTitle(c, titles[c]);
    sink_.ShowProgress();
}

void TPositioningLiveChart::SetPositioningAxisTitles() {
    const std::string left = Text("InfoBlad") + " [ " + std::string(kUnitNames[DeviationUnit()]) + " ]";
    const std::string unit = " [ " + std::string(kUnitNames[PositionUnit()]) + " ]";
    std::string bottom;
    // Only the main chart can switch its X axis to point numbers; the side charts are plotted by
    // position in either case, so their bottom title keeps the distance unit.
    if (Options.PointNumberAxis) bottom = Text("InfoNrPunkt");
    else bottom = Text(state_.Modes.RotaryRun ? "InfoKat" : "InfoDyst") + unit;
    sink_.SetAxisTitles(kMain, left, bottom);
    for (int c = 1; c < kLiveCharts; ++c) sink_.SetAxisTitles(c, left, Text("InfoDyst") + unit);
    sink_.ShowProgress();
}

// Expects the target already in display units. For a rotary run in arc seconds the fraction is cut
// before formatting: 5430.7 becomes 5430, which is 1 degree and 30 minutes.
std::string TPositioningLiveChart::MainTargetCell(double shown, int point) const {
    if (!Options.ShowTargetColumn) return std::to_string(point + 1);
    if (state_.Modes.RotaryRun) {
        if (PositionUnit() == kArcSeconds) return FormatArcSecAsDegMin(static_cast<int>(std::trunc(shown)));
        return FloatToStrF(shown, TFloatFormat::ffFixed, 15, 3, Options.Format);
    }
    return General(shown);
}

// The caller must have checked c and p, since the cycle and point are read here without a test.
// The sideCycle choice matters only to the pilgrim branch; the one-way branch takes its side
// deviations from cycle c itself.
void TPositioningLiveChart::Show(int c, int p, bool backward, bool redraw, int sideCycle) {
    const TCyklItem& cycle = run_.CurrentCycles[c];
    const TCyklItem& sides = run_.CurrentCycles[sideCycle];
    const TPunktItem& m = cycle.Punkt[p];
    const int column = backward ? 2 : 1;
    const K line = LineOf(backward);
    const double yX = Dev(ValueOf(sides.Punkt_X, p, backward));
    const double yY = Dev(ValueOf(sides.Punkt_Y, p, backward));

    if (!Pilgrim()) {
        ShowLines(c, p, backward);
        const double x = Pos(m.Dystans);
        const bool rotary = state_.Modes.RotaryRun;
        // The forward pass comes first and creates the row with its target cell; the backward pass
        // only fills column 2 of that row.
        if (!backward) {
            // A redraw has set the rows for the whole cycle already.
            if (p + 2 > rows_[kMain]) SetRows(p + 2);
            std::string first;
            if (!redraw) first = MainTargetCell(x, p);
            else if (!Options.ShowTargetColumn) first = std::to_string(p + 1);
            else if (rotary && PositionUnit() == kArcSeconds)
                first = FormatArcSecAsDegMin(static_cast<int>(std::trunc(m.Dystans)));
            else first = FormatInUnit(Options.Units, PositionUnit(), m.Dystans, Options.Format);
            // Row 0 holds the headers, so point p is written to row p + 1 and needs p + 2 rows in
            // total.
            sink_.SetCell(kMain, 0, p + 1, first);
            const TPunkt* sideLists[] = {&cycle.Punkt_X, &cycle.Punkt_Y};
            for (int t = 1; t < kLiveCharts; ++t) {
                std::string side;
                if (!Options.ShowTargetColumn) side = std::to_string(p + 1);
                else if (!redraw) side = General(x);
                else {
                    const TPunkt& l = *sideLists[t - 1];
                    side =
                        FormatInUnit(Options.Units, PositionUnit(), p < l.Count() ? l[p].Dystans : 0.0, Options.Format);
                }
                sink_.SetCell(t, 0, p + 1, side);
            }
        }
        sink_.SetCell(kMain, column, p + 1, Txt(backward ? m.Xr : m.Xa));
        // A rotary run's live backward pass writes only the measured axis.
        if (!backward || redraw || !rotary) {
            sink_.SetCell(1, column, p + 1, Txt(ValueOf(cycle.Punkt_X, p, backward)));
            sink_.SetCell(2, column, p + 1, Txt(ValueOf(cycle.Punkt_Y, p, backward)));
        }
        return;
    }

    // Pilgrim step: the lines show the running mean over cycles 0..c.
    const TRunningMean mean = PositioningRunningMean(run_.CurrentCycles, c, p, backward);
    // The mean divides by c + 1 and counts a missing value as zero: deviations 2 and 4 in cycles 0
    // and 1 give 3, while 2 and a missing one give 1.
    const double x = Pos(mean.Dystans);
    const double X = Options.PointNumberAxis ? p + 1 : x;
    const double y = Dev(mean.Deviation);
    // The first cycle to reach point p adds it to the line, and later cycles move that same point
    // to the new mean. The main chart's count decides for all three charts, so their lines must be
    // extended together.
    if (sink_.SeriesCount(kMain, line) < p + 1) {
        sink_.AddXY(kMain, line, X, y);
        sink_.AddXY(1, line, x, yX);
        sink_.AddXY(2, line, x, yY);
    } else {
        sink_.SetXY(kMain, line, p, X, y);
        sink_.SetXY(1, line, p, x, yX);
        sink_.SetXY(2, line, p, x, yY);
    }
    // Method 3 goes back to the point before: the rows already shown stay.
    if (p + 2 > rows_[kMain]) SetRows(p + 2);
    const std::string first = Options.ShowTargetColumn ? General(x) : std::to_string(p + 1);
    // One position text serves all three tables, because the side axes are plotted at the main
    // axis's mean position.
    for (int t = 0; t < kLiveCharts; ++t) sink_.SetCell(t, 0, p + 1, first);
    sink_.SetCell(kMain, column, p + 1, Txt(mean.Deviation));
    // Side deviations are the single values of sideCycle, not means like the main table's cell
    // above.
    sink_.SetCell(1, column, p + 1, Txt(ValueOf(sides.Punkt_X, p, backward)));
    sink_.SetCell(2, column, p + 1, Txt(ValueOf(sides.Punkt_Y, p, backward)));
}

// Adds points without looking for existing ones, so a repeated call for the same point draws it
// twice unless the series were cleared in between.
void TPositioningLiveChart::ShowLines(int c, int p, bool backward) {
    const TCyklItem& cycle = run_.CurrentCycles[c];
    const TPunktItem& m = cycle.Punkt[p];
    const K line = LineOf(backward);
    const double x = Pos(m.Dystans);
    const double X = Options.PointNumberAxis ? p + 1 : x;
    sink_.AddXY(kMain, line, X, Dev(backward ? m.Xr : m.Xa));
    sink_.AddXY(1, line, x, Dev(ValueOf(cycle.Punkt_X, p, backward)));
    sink_.AddXY(2, line, x, Dev(ValueOf(cycle.Punkt_Y, p, backward)));
}

// Row p + 1 of a table: the target (or the point number) and the forward
// and backward deviations of point p, as the redraw's options and the run
// stand when the cell is shown; a point beyond the cycle's end has none.
IPositioningLiveSink::TCellSource TPositioningLiveChart::CycleCells(int table, int c) const {
    // The returned function may be called long after this method ends, so it owns a copy of the
    // options. The run is held by pointer instead and must outlive the function.
    TPositioningLiveOptions o = Options;
    // The cells need neither callback, and emptying them keeps the stored function from holding on
    // to whatever they captured.
    o.Text = nullptr;
    o.Today = nullptr;
    const bool rotary = state_.Modes.RotaryRun;
    const TPositioningRun* run = &run_;
    return [o = std::move(o), rotary, run, table, c](int column, int row, std::string& text) {
        // The bounds are tested on each call because cycles can be cleared and points deleted
        // while a sink still keeps this function.
        if (c < 0 || c >= run->CurrentCycles.Count()) return false;
        const TCyklItem& cycle = run->CurrentCycles[c];
        const int p = row - 1;
        if (p < 0 || p >= cycle.Punkt.Count()) return false;
        const TPunktItem& m = cycle.Punkt[p];
        // For the main table this reference also points to a side list, but the code below reads
        // it only when the table is not the main one.
        const TPunkt& side = table == 1 ? cycle.Punkt_X : cycle.Punkt_Y;
        const int positionUnit = IndeksJednostki(o.Units, false);
        if (column == 0) {
            if (!o.ShowTargetColumn) text = std::to_string(p + 1);
            else if (table != kMain) text = FormatInUnit(o.Units, positionUnit, p < side.Count() ? side[p].Dystans : 0.0, o.Format);
            else if (rotary && positionUnit == kArcSeconds) text = FormatArcSecAsDegMin(static_cast<int>(std::trunc(m.Dystans)));
            else text = FormatInUnit(o.Units, positionUnit, m.Dystans, o.Format);
            return true;
        }
        if (column != 1 && column != 2) return false;
        const bool backward = column == 2;
        // The main axis decides for all three tables: a point without a backward reading leaves
        // column 2 empty in the side tables too, rather than showing their stored default.
        if (backward && !MeasuredPositioningLiveChart(m.Xr)) return false;
        const double v = table == kMain ? (backward ? m.Xr : m.Xa) : ValueOf(side, p, backward);
        text = FormatInUnit(o.Units, IndeksJednostki(o.Units, true), v, o.Format);
        return true;
    };
}

// Indices outside the run are ignored. A pilgrim run gets the single reading as a point and the
// updated mean on the line; a one-way run gets only the line here, its separate points being drawn
// by a redraw.
void TPositioningLiveChart::AddPositioningPointToChart(int cycle, int point, bool backward) {
    if (cycle < 0 || cycle >= run_.CurrentCycles.Count()) return;
    const TCyklItem& c = run_.CurrentCycles[cycle];
    if (point < 0 || point >= c.Punkt.Count()) return;
    if (Pilgrim()) {
        // Each single reading as a point.
        const TPunktItem& m = c.Punkt[point];
        const double x = Pos(m.Dystans);
        const double X = Options.PointNumberAxis ? point + 1 : x;
        const K points = PointsOf(backward);
        sink_.AddXY(kMain, points, X, Dev(backward ? m.Xr : m.Xa));
        sink_.AddXY(1, points, x, Dev(ValueOf(c.Punkt_X, point, backward)));
        sink_.AddXY(2, points, x, Dev(ValueOf(c.Punkt_Y, point, backward)));
    }
    Show(cycle, point, backward, false, cycle);
    sink_.ShowProgress();
}

void TPositioningLiveChart::RedrawPositioningChart(bool automaticErrorAxis) {
    // Clearing must come first: ShowLines only adds, and Show takes a line that still has points
    // as one to overwrite.
    for (int c = 0; c < kLiveCharts; ++c)
        for (int k = 0; k < kLiveSeriesKinds; ++k) sink_.ClearSeries(c, static_cast<K>(k));
    for (int t = 0; t < kLiveCharts; ++t) sink_.ClearTable(t);

    const std::string posUnit(kUnitNames[PositionUnit()]);
    const std::string devUnit(kUnitNames[DeviationUnit()]);
    const std::string withUnit = Text("Ref") + " [" + posUnit + "]";
    std::string first = Text("InfoNr");
    if (Options.ShowTargetColumn) first = PositionUnit() == kArcSeconds ? Text("Ref") : withUnit;
    const std::string sideFirst = Options.ShowTargetColumn ? withUnit : Text("InfoNr");
    for (int t = 0; t < kLiveCharts; ++t) {
        sink_.SetCell(t, 0, 0, t == kMain ? first : sideFirst);
        sink_.SetCell(t, 1, 0, "Xa [" + devUnit + "]");
        sink_.SetCell(t, 2, 0, "Xr [" + devUnit + "]");
    }
    // The rows the redraw fills, set once: a grid grown a row at a time
    // would be laid out again for every point.
    const TCykl& cycles = run_.CurrentCycles;
    // An empty run gives -1 here, so no cycle matches as the last one and no computed rows are
    // handed over.
    const int last = cycles.Count() - 1;
    // The header and one empty row are the least shown. A longest cycle of 5 points gives 6 rows.
    int rows = 2;
    if (Pilgrim())
        for (const TCyklItem& c : cycles) rows = std::max(rows, c.Punkt.Count() + 1);
    else if (last >= 0)
        rows = std::max(rows, cycles[last].Punkt.Count() + 1);
    SetRows(rows);
    sink_.ShowProgress();
    SetPositioningChartTitles(0, 0);
    SetPositioningAxisTitles();

    // Every reading goes to its direction's point series, the last cycle's
    // (a pilgrim run's: each point's running mean) to the lines.
    std::array<int, 2> readings{}, linePoints{};
    // These counts follow the same conditions as the drawing loop below and have to change with
    // it. Three cycles of 5 points measured both ways give 15 per point series and 5 per line.
    for (int c = 0; c < cycles.Count(); ++c)
        for (const TPunktItem& m : cycles[c].Punkt) {
            const int ways = MeasuredPositioningLiveChart(m.Xr) ? 2 : 1;
            for (int way = 0; way < ways; ++way) {
                ++readings[way];
                if (c == last) ++linePoints[way];
            }
        }
    for (int c = 0; c < kLiveCharts; ++c)
        for (bool backward : {false, true}) {
            sink_.ExpectPoints(c, PointsOf(backward), readings[backward]);
            sink_.ExpectPoints(c, LineOf(backward), linePoints[backward]);
        }

    // Each series hears of its points once, not point by point.
    TPointBatch<IPositioningLiveSink> batch(sink_);
    // The limits start inverted so that the first deviation replaces both. Without points they
    // stay that way, which is why anyPoint is passed along with them.
    minY_ = kNoValue;
    maxY_ = -kNoValue;
    bool anyPoint = false;
    for (int c = 0; c < cycles.Count(); ++c) {
        const TCyklItem& cycle = cycles[c];
        for (int p = 0; p < cycle.Punkt.Count(); ++p) {
            anyPoint = true;
            const TPunktItem& m = cycle.Punkt[p];
            const double x = Pos(m.Dystans);
            const double X = Options.PointNumberAxis ? p + 1 : x;
            for (bool backward : {false, true}) {
                const double v = backward ? m.Xr : m.Xa;
                // Must come before the limits are updated, or the missing-value mark would stretch
                // the axis. Backward is the second and last direction, so leaving the loop skips
                // nothing else.
                if (backward && !MeasuredPositioningLiveChart(m.Xr)) break;
                const double y = Dev(v);
                // Only the measured axis enters the range, in display units, because the scaling
                // below applies to the main chart's left axis.
                minY_ = std::min(minY_, y);
                maxY_ = std::max(maxY_, y);
                const K points = PointsOf(backward);
                sink_.AddXY(kMain, points, X, y);
                sink_.AddXY(1, points, x, Dev(ValueOf(cycle.Punkt_X, p, backward)));
                sink_.AddXY(2, points, x, Dev(ValueOf(cycle.Punkt_Y, p, backward)));
                // A pilgrim run passes through Show for each cycle, so the line ends at the mean
                // over all of them. A one-way run draws its line from the last cycle alone.
                if (Pilgrim()) Show(c, p, backward, true, 0);
                else if (c == last) ShowLines(c, p, backward);
            }
        }
    }
    // Closed by hand, before the tables and axes are handled, so the sink can announce the added
    // points ahead of the scaling.
    batch.Close();
    // A one-way run's tables show its last cycle: their cells are made when
    // the grids show them, so a long run holds no text per row.
    if (!Pilgrim() && last >= 0)
        for (int t = 0; t < kLiveCharts; ++t) sink_.SetComputedRows(t, rows, CycleCells(t, last));

    // The automatic axis ignores the limits collected above; otherwise the two option flags tell
    // the sink which ends follow the data.
    if (automaticErrorAxis) {
        sink_.SetLeftAxisAutomatic();
    } else {
        sink_.ScaleMainAxes(Options.AutoMinimum, Options.AutoMaximum, minY_, maxY_, anyPoint, Options.PointNumberAxis);
    }
    sink_.SetBarSkipMoves(3);
    sink_.ShowProgress();
}

}  // namespace qmx
