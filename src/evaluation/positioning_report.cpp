/*
 * Turns a positioning run into the report's charts and tables, one of each for the main axis and
 * the two side axes. A rebuild starts in WykresRaportuPozycjonowania, which empties the view,
 * writes headings, computes the mean cycle and hands over to either the statistics view or the
 * single-cycle view. Both views push display-unit points through small helpers that share
 * per-rebuild state: the two cached unit indexes, the hidden-series flags, the backward switch and
 * the running Y span. That state has to be set before the first point, and the span is read only
 * after the last. In the cycle view the table cells are not written at all but computed on request
 * from the run as it then stands.
 */
#include "evaluation/positioning_report.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <utility>

#include "core/main_state.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/standards_evaluation.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

using KPositioningReport = TReportSeriesKind;

// Charts, tables and series flags share one index: 0 is the main axis, 1 shows the X side lists
// and 2 the Y side lists. The table headings letter them differently: index 1 carries "Ya"/"Yr"
// and index 2 "Za"/"Zr".
constexpr int kMainPositioningReport = 0;

// Name parts of each series: the part before the axis letter and the type suffix.
struct SeriesName {
    std::string_view Stem;
    std::string_view Type;
};
// Indexed by the numeric value of TReportSeriesKind, so the rows must stay in the order of that
// enumeration; a kind inserted there needs its row at the same place here.
constexpr SeriesName kSeriesNames[kReportSeriesKinds] = {
    {"LiniaZera", "LineSeries"},
    {"PomiarDoPrzodu", "LineSeries"},
    {"PomiarDoTylu", "LineSeries"},
    {"PomiaryDoPrzodu", "PointSeries"},
    {"PomiaryDoTylu", "PointSeries"},
    {"PomiarDoPrzodu", "ArrowSeries"},
    {"PomiarDoTylu", "ArrowSeries"},
    {"SredniaDoPrzodu", "LineSeries"},
    {"SredniaPlus3SigmaDoPrzodu", "LineSeries"},
    {"SredniaMinus3SigmaDoPrzodu", "LineSeries"},
    {"Srednia3SigmaDoPrzodu", "LineSeries"},
    {"SredniaDoTylu", "LineSeries"},
    {"SredniaPlus3SigmaDoTylu", "LineSeries"},
    {"SredniaMinus3SigmaDoTylu", "LineSeries"},
    {"Srednia3SigmaDoTylu", "LineSeries"},
    {"SredniaDwukierunkowa", "LineSeries"},
    {"SredniaPlus3SigmaDwukierunkowa", "LineSeries"},
    {"SredniaMinus3SigmaDwukierunkowa", "LineSeries"},
    {"Srednia3SigmaDwukierunkowa", "LineSeries"},
    {"SredniaVDI", "LineSeries"},
    {"SredniaPlusUVDI", "LineSeries"},
    {"SredniaMinusUVDI", "LineSeries"},
    {"SredniaPlusAVDI", "LineSeries"},
    {"SredniaMinusAVDI", "LineSeries"},
    {"SredniaUVDI", "LineSeries"},
    {"SredniaAVDI", "LineSeries"},
    {"LuzZwrotny", "LineSeries"},
};

constexpr KPositioningReport kReadings[] = {KPositioningReport::ReadingsForward, KPositioningReport::ReadingsBackward};

// kNoValue marks a missing reading, and any number below it counts as measured. A NaN fails the
// comparison and so counts as missing too.
bool MeasuredPositioningReport(double v) { return v < kNoValue; }

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

// Joins prefix, stem, axis letter and type. The stem "SredniaDoPrzodu" on chart 1 gives
// "PozycjonowanieRaportSredniaDoPrzoduXLineSeries"; chart 0 adds no letter. Neither argument is
// range-checked, so the chart must be below kReportCharts.
std::string ReportSeriesName(int chart, TReportSeriesKind kind) {
    static constexpr std::string_view kAxis[kReportCharts] = {"", "X", "Y"};
    const SeriesName& n = kSeriesNames[static_cast<int>(kind)];
    std::string name = "PozycjonowanieRaport";
    name += n.Stem;
    name += kAxis[chart];
    name += n.Type;
    return name;
}

// ---- the rebuild ------------------------------------------------------------------------

std::string TPositioningReport::Text(std::string_view key) const {
    // With no text callback set the key itself is shown, so headings are never left blank for want
    // of one.
    return Options.Text ? Options.Text(key) : std::string(key);
}

// The flag of IndeksJednostki picks between the two unit indexes of one setting: false for
// positions, true for deviations. The result also indexes kUnitNames.
int TPositioningReport::PositionUnit() const { return IndeksJednostki(Options.Units, false); }
int TPositioningReport::DeviationUnit() const { return IndeksJednostki(Options.Units, true); }
// Pos and Dev convert with the unit indexes cached at the start of a rebuild, so they hold only
// after those are set. Txt looks its unit up again on each call and hands over the unconverted
// value.
double TPositioningReport::Pos(double v) const { return ToDisplayUnit(posUnit_, v); }
double TPositioningReport::Dev(double v) const { return ToDisplayUnit(devUnit_, v); }
std::string TPositioningReport::Txt(double v) const {
    return FormatInUnit(Options.Units, DeviationUnit(), v, Options.Format);
}

// Grows the Y span of the main chart, in display units because callers pass values already
// converted by Dev. The rebuild resets both ends before either view runs.
void TPositioningReport::Widen(double y) {
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

// A hidden series gets no point but still widens the span. Switching a curve off therefore leaves
// the main axis range as it was, provided the curve's values were computed at all.
void TPositioningReport::AddMain(TReportSeriesKind kind, double x, double y) {
    if (!hidden_[kMainPositioningReport][static_cast<int>(kind)]) view_.AddXY(kMainPositioningReport, kind, x, y);
    Widen(y);
}

// Unlike AddMain this leaves the span alone: minY_ and maxY_ belong to the main chart, and
// side-axis values mixed in would distort its scale.
void TPositioningReport::AddLine(int chart, TReportSeriesKind kind, double x, double y) {
    if (!hidden_[chart][static_cast<int>(kind)]) view_.AddXY(chart, kind, x, y);
}

// View 1 gets the statistics title, any other view the cycle number counted from one, so cycle 0
// reads "- 1". The angular wording applies to the main chart alone, since side charts keep the
// linear title in a rotary run.
void TPositioningReport::SetPositioningReportChartTitles(int cycle, int view) {
    for (int c = 0; c < kReportCharts; ++c) {
        std::string title;
        if (view == 1) title = Text(c == kMainPositioningReport && state_.Modes.RotaryRun ? "InfoWykPozAng" : "InfoWykPoz");
        else title = Text("InfoNrCykl") + " - " + std::to_string(cycle + 1);
        view_.SetChartTitle(c, title);
    }
    view_.ShowProgress();
}

void TPositioningReport::SetPositioningReportAxisTitles() {
    const std::string left = Text("InfoBlad") + " [ " + std::string(kUnitNames[DeviationUnit()]) + " ]";
    const std::string unit = " [ " + std::string(kUnitNames[PositionUnit()]) + " ]";
    for (int c = 0; c < kReportCharts; ++c) {
        std::string bottom;
        // Point numbers carry no unit, so the unit suffix is added only to the distance or angle
        // title.
        if (Options.PointNumberAxis) bottom = Text("InfoNrPunkt");
        else bottom = Text(c == kMainPositioningReport && state_.Modes.RotaryRun ? "InfoKat" : "InfoDyst") + unit;
        view_.SetAxisTitles(c, left, bottom);
    }
    view_.ShowProgress();
}

void TPositioningReport::WriteHeaders() {
    const std::string posUnit(kUnitNames[PositionUnit()]);
    const std::string devUnit(kUnitNames[DeviationUnit()]);
    const std::string withUnit = Text("Ref") + " [" + posUnit + "]";
    std::string first;
    if (!Options.ShowTargetColumn) first = Text("InfoNr");
    else first = PositionUnit() == 4 ? Text("Ref") : withUnit;  // arc seconds: no unit
    // The side tables keep the unit in their heading even for unit 4, because SideCells prints
    // their targets as plain numbers and not as degrees and minutes.
    const std::string sideFirst = Options.ShowTargetColumn ? withUnit : Text("InfoNr");
    static constexpr const char* kLetters[kReportCharts][2] = {{"Xa", "Xr"}, {"Ya", "Yr"}, {"Za", "Zr"}};
    for (int t = 0; t < kReportCharts; ++t) {
        view_.SetCell(t, 0, 0, t == kMainPositioningReport ? first : sideFirst);
        view_.SetCell(t, 1, 0, std::string(kLetters[t][0]) + " [" + devUnit + "]");
        view_.SetCell(t, 2, 0, std::string(kLetters[t][1]) + " [" + devUnit + "]");
        // Row 0 is the heading; the second row keeps a body line in the table when no points
        // follow. Both views raise the count once they have rows.
        view_.SetRowCount(t, 2);
    }
}

std::string PositioningTargetCell(const TPositioningReportOptions& options, bool rotary, double dystans) {
    const int unit = IndeksJednostki(options.Units, false);
    const double x = ToDisplayUnit(unit, dystans);
    if (rotary) {
        if (unit == 4) return FormatArcSecAsDegMin(static_cast<int>(std::trunc(x)));
        return FloatToStrF(x, TFloatFormat::ffFixed, 15, 3, options.Format);
    }
    return FloatToStr(x, options.Format);
}

void TPositioningReport::WykresRaportuPozycjonowania(int cycle, int view) {
    TPositioningRun* data = &run_;
    // View 2 means redraw in the mode last chosen, so it must not overwrite the stored mode. From
    // here on the stored mode decides, not the argument.
    if (view != 2) State.ReportViewMode = static_cast<uint8_t>(view);
    // Only the statistics view sets these flags again, so the cycle view adds its points
    // unfiltered.
    hidden_ = {};
    // Cached before anything is drawn, because Pos and Dev read them for each point that follows.
    posUnit_ = PositionUnit();
    devUnit_ = DeviationUnit();

    for (int c = 0; c < kReportCharts; ++c)
        for (int k = 0; k < kReportSeriesKinds; ++k) {
            // Each series starts empty and inactive on each chart. The view chosen below switches
            // on just what it uses, so nothing of the other view stays visible.
            view_.ClearSeries(c, static_cast<KPositioningReport>(k));
            view_.SetSeriesActive(c, static_cast<KPositioningReport>(k), false);
        }
    for (int t = 0; t < kReportCharts; ++t) view_.ClearTable(t);
    // Opened before the first point is added and closed explicitly before the axes are scaled, not
    // at the end of the scope.
    TReportPointBatch batch(view_);
    WriteHeaders();
    view_.ShowProgress();
    // Takes the stored mode because the argument may be 2, which would give a redrawn statistics
    // view the title of a single cycle.
    SetPositioningReportChartTitles(cycle, State.ReportViewMode);
    SetPositioningReportAxisTitles();

    // The side lists carry the targets from here on.
    // A side list that already holds them stays as it is (and shared).
    for (TCyklItem& c : data->CurrentCycles) {
        // Targets are compared through const access, so only a target that differs reaches the
        // writing index on the side list. The loop ends with the shorter list: a side list of 3
        // points beside 5 main points receives 3 targets.
        const TPunkt& main = c.Punkt;
        for (TPunkt* side : {&c.Punkt_X, &c.Punkt_Y})
            for (int i = 0; i < main.Count() && i < side->Count(); ++i)
                if (!SameBits(std::as_const(*side)[i].Dystans, main[i].Dystans)) (*side)[i].Dystans = main[i].Dystans;
    }
    // Both views depend on the mean cycle: SideStraightness takes its lines out of the side means,
    // and the statistics view draws its curves around the main ones. It therefore comes before
    // either view and before the statistics.
    ComputeMeanCycle(data->CurrentCycles, *data);
    // The deviations only the statistics view shows (and judges); the cycle
    // view, the one a file opens on, leaves none behind.
    if (State.ReportViewMode == 1) ComputeCycleStatistics(*data);
    else
        for (TPunkt* s : {&data->SigmaPoints, &data->SigmaPointsX, &data->SigmaPointsY}) s->Clear();

    // Starts inverted so that the first value sets both ends. If no point comes the span stays
    // inverted, which is why anyPoint goes along to ScaleMainAxes.
    minY_ = kNoValue;
    maxY_ = -kNoValue;
    // A one-way copy's backward zeros are no measurement: no backward,
    // bidirectional, VDI or reversal curve is drawn of them.
    const bool forwardOnly = !Options.BackwardMeasured || data->BackwardNotMeasured ||
        (data->CurrentCycles.Count() > 0 && AnyPointInvalid(data->CurrentCycles[0].Punkt));
    // Stored before either view runs because RunsShown reads it. Only cycle 0 is tested for
    // invalid points above; a backward value missing in a later cycle does not make the run
    // forward-only, and the views skip it point by point.
    noBackward_ = forwardOnly;
    if (State.ReportViewMode == 1) StatisticsView(forwardOnly);
    else CycleView(cycle, forwardOnly);

    bool anyPoint = false;
    for (const TCyklItem& c : data->CurrentCycles) anyPoint = anyPoint || c.Punkt.Count() > 0;
    // The points must be handed over before scaling, which works on the finished main chart and
    // the span gathered while adding.
    batch.Close();
    view_.ScaleMainAxes(Options.AutoMinimum, Options.AutoMaximum, minY_, maxY_, anyPoint, Options.PointNumberAxis);
    view_.SetBarSkipMoves(3);
    view_.ShowProgress();
}

// Every reading of the run, reserved at once on the charts that show them.
void TPositioningReport::ExpectReadings(bool forwardOnly) {
    // Forward readings count one per point, backward ones only where measured: 3 cycles of 5
    // points with one missing Xr give 15 and 14. For the cycle view this is an upper limit on the
    // main chart, as the shown cycle's points go to the line series there.
    int forwardReadings = 0, backwardReadings = 0;
    for (const TCyklItem& c : run_.CurrentCycles) {
        forwardReadings += c.Punkt.Count();
        if (!forwardOnly)
            for (const TPunktItem& p : c.Punkt) backwardReadings += MeasuredPositioningReport(p.Xr) ? 1 : 0;
    }
    for (int c = 0; c < (state_.Modes.Positioning3D ? kReportCharts : 1); ++c) {
        view_.ExpectPoints(c, KPositioningReport::ReadingsForward, forwardReadings);
        view_.ExpectPoints(c, KPositioningReport::ReadingsBackward, backwardReadings);
    }
}

// Draws all cycles as single readings, then the mean curves with their bands from the mean and
// sigma lists, and last has the run judged by the chosen standard. It relies on
// ComputeCycleStatistics having filled the sigma lists; an index beyond either list draws no
// curve.
void TPositioningReport::StatisticsView(bool forwardOnly) {
    TPositioningRun& data = run_;
    const bool threeAxis = state_.Modes.Positioning3D;
    const auto& flags = state_.Fields.ReportSeries;

    for (int c = 0; c < kReportCharts; ++c) {
        view_.SetSeriesActive(c, KPositioningReport::ZeroLine, true);
        if (c != kMainPositioningReport) {
            view_.SetSeriesActive(c, KPositioningReport::MeasurementForward, true);
            view_.SetSeriesActive(c, KPositioningReport::MeasurementBackward, true);
        }
        const TReportSeriesSet& f = flags[c];
        // One operator flag switches a whole group, so a band's plus, minus and band series go on
        // and off together. The three band kinds, VdiU and VdiA follow their group here but
        // receive no points in this view.
        const std::pair<KPositioningReport, bool> shown[] = {
            {KPositioningReport::MeanForward, f.ForwardMean},
            {KPositioningReport::PlusForward, f.ForwardBand},
            {KPositioningReport::MinusForward, f.ForwardBand},
            {KPositioningReport::BandForward, f.ForwardBand},
            {KPositioningReport::MeanBackward, f.BackwardMean},
            {KPositioningReport::PlusBackward, f.BackwardBand},
            {KPositioningReport::MinusBackward, f.BackwardBand},
            {KPositioningReport::BandBackward, f.BackwardBand},
            {KPositioningReport::MeanBidirectional, f.BidirectionalMean},
            {KPositioningReport::PlusBidirectional, f.BidirectionalBand},
            {KPositioningReport::MinusBidirectional, f.BidirectionalBand},
            {KPositioningReport::BandBidirectional, f.BidirectionalBand},
            {KPositioningReport::VdiMean, f.VDI},
            {KPositioningReport::VdiPlusU, f.VDI},
            {KPositioningReport::VdiMinusU, f.VDI},
            {KPositioningReport::VdiPlusA, f.VDI},
            {KPositioningReport::VdiMinusA, f.VDI},
            {KPositioningReport::VdiU, f.VDI},
            {KPositioningReport::VdiA, f.VDI},
            {KPositioningReport::Reversal, f.Reversal},
        };
        for (auto [kind, chosen] : shown) {
            // Without backward values only the forward curves stay, in the
            // legend too.
            const bool forwardCurve =
                kind == KPositioningReport::MeanForward || kind == KPositioningReport::PlusForward || kind == KPositioningReport::MinusForward || kind == KPositioningReport::BandForward;
            // With BackwardMean chosen but forwardOnly set, this is false: the curve leaves the
            // legend and its flag in hidden_ blocks its points as well.
            const bool on = chosen && (forwardCurve || !forwardOnly);
            view_.SetSeriesActive(c, kind, on);
            // A one-axis run has no side axes to draw.
            hidden_[c][static_cast<int>(kind)] = !on || (c != kMainPositioningReport && !threeAxis);
        }
        view_.SetLegendVisible(c, true);
    }

    // Point numbers count from one on the axis; otherwise x is the target in the position unit.
    auto xOf = [&](int i, double dystans) {
        return Options.PointNumberAxis ? static_cast<double>(i + 1) : Pos(dystans);
    };

    // Single readings of every cycle; the side axes from their own reference lines.
    // The side readings of each cycle, needed for a three-axis run (or the memo).
    const bool sideReadings = threeAxis || Memo;
    TPunkt rx, ry;
    ExpectReadings(forwardOnly);
    for (const TCyklItem& c : data.CurrentCycles) {
        // With Memo set the reference line is taken out even for a one-axis run, since that
        // computation writes the log. The results are then not drawn, because drawing also asks
        // for threeAxis.
        if (sideReadings) {
            RemoveEndPointLineInRange(c.Punkt_X, rx, State.RefRangeXFirst, State.RefRangeXLast, Memo);
            RemoveEndPointLineInRange(c.Punkt_Y, ry, State.RefRangeYFirst, State.RefRangeYLast, Memo);
        }
        for (int i = 0; i < c.Punkt.Count(); ++i) {
            const TPunktItem& p = c.Punkt[i];
            const double x = xOf(i, p.Dystans);
            // A side list may be shorter than the main one; points beyond its end are drawn on the
            // main chart only.
            const bool side = threeAxis && i < rx.Count() && i < ry.Count();
            AddMain(KPositioningReport::ReadingsForward, x, Dev(p.Xa));
            if (side) {
                view_.AddXY(1, KPositioningReport::ReadingsForward, x, Dev(rx[i].Xa));
                view_.AddXY(2, KPositioningReport::ReadingsForward, x, Dev(ry[i].Xa));
            }
            // A backward value still missing here is not drawn.
            if (forwardOnly || !MeasuredPositioningReport(p.Xr)) continue;
            AddMain(KPositioningReport::ReadingsBackward, x, Dev(p.Xr));
            if (side) {
                view_.AddXY(1, KPositioningReport::ReadingsBackward, x, Dev(rx[i].Xr));
                view_.AddXY(2, KPositioningReport::ReadingsBackward, x, Dev(ry[i].Xr));
            }
        }
    }

    const TPunkt& m = data.MeanPoints;
    const TPunkt& s = data.SigmaPoints;
    const TPunkt& mx = data.MeanPointsX;
    const TPunkt& my = data.MeanPointsY;
    const TPunkt& sx = data.SigmaPointsX;
    const TPunkt& sy = data.SigmaPointsY;
    // Fills the straightness lists that the two references below read, so it must run before the
    // first sideAt call.
    SideStraightness();
    const TPunkt& RX = data.StraightnessXPoints;
    const TPunkt& RY = data.StraightnessYPoints;

    // Side-axis points exist where all side lists reach.
    auto sideAt = [&](int i) {
        // The curves index all six lists with the same i, so the shortest one ends them. With 10
        // means but 8 straightness points, indexes 8 and 9 are drawn on the main chart only.
        return i < RX.Count() && i < RY.Count() && i < sx.Count() && i < sy.Count() && i < mx.Count() && i < my.Count();
    };
    // R is the straightness the curves are centred on, M the side mean that gives the reversal,
    // and S the spread. The members are references, so the lists must not be replaced by others
    // while this is in use.
    struct SideAxis {
        int Chart;
        const TPunkt& R;
        const TPunkt& M;
        const TPunkt& S;
    };
    const SideAxis sides[] = {{1, RX, mx, sx}, {2, RY, my, sy}};

    // The shown lines hold one point per mean point: reserved at once.
    const std::pair<KPositioningReport, bool> lines[] = {
        {KPositioningReport::MeanForward, true},         {KPositioningReport::PlusForward, true},        {KPositioningReport::MinusForward, true},
        {KPositioningReport::MeanBackward, false},       {KPositioningReport::PlusBackward, false},      {KPositioningReport::MinusBackward, false},
        {KPositioningReport::MeanBidirectional, false},  {KPositioningReport::PlusBidirectional, false}, {KPositioningReport::MinusBidirectional, false},
        {KPositioningReport::VdiMean, false},            {KPositioningReport::VdiPlusU, false},          {KPositioningReport::VdiMinusU, false},
        {KPositioningReport::VdiPlusA, false},           {KPositioningReport::VdiMinusA, false},         {KPositioningReport::Reversal, false},
    };
    for (int c = 0; c < kReportCharts; ++c)
        for (auto [kind, forward] : lines)
            if (!hidden_[c][static_cast<int>(kind)] && (c == kMainPositioningReport || threeAxis) && (forward || !forwardOnly))
                view_.ExpectPoints(c, kind, std::min(m.Count(), s.Count()));
    for (int i = 0; i < m.Count() && i < s.Count(); ++i) {
        const double x = xOf(i, m[i].Dystans);
        AddMain(KPositioningReport::MeanForward, x, Dev(m[i].Xa));
        // The band is worked out in the base unit and converted once. A mean of 4 with a sigma of
        // 1 gives curves at 7 and 1.
        AddMain(KPositioningReport::PlusForward, x, Dev(m[i].Xa + 3 * s[i].Xa));
        AddMain(KPositioningReport::MinusForward, x, Dev(m[i].Xa - 3 * s[i].Xa));
        if (!sideAt(i)) continue;
        for (const SideAxis& a : sides) {
            // Side curves are centred on the straightness deviation, with the reference line
            // removed, and not on the raw side mean; only the width of the band comes from the
            // sigma list.
            AddLine(a.Chart, KPositioningReport::MeanForward, x, Dev(a.R[i].Xa));
            AddLine(a.Chart, KPositioningReport::PlusForward, x, Dev(a.R[i].Xa + 3 * a.S[i].Xa));
            AddLine(a.Chart, KPositioningReport::MinusForward, x, Dev(a.R[i].Xa - 3 * a.S[i].Xa));
            if (threeAxis) {
                // Row 0 holds the heading, so point i goes to row i + 1 and the table needs i + 2
                // rows: after the fifth point it has 6.
                view_.SetCell(a.Chart, 0, i + 1, std::to_string(i + 1));
                view_.SetCell(a.Chart, 1, i + 1, Txt(a.R[i].Xa));
                view_.SetRowCount(a.Chart, i + 2);
            }
        }
    }

    if (!forwardOnly) {
        for (int i = 0; i < m.Count() && i < s.Count(); ++i) {
            const double x = xOf(i, m[i].Dystans);
            const TPunktItem& mi = m[i];
            const TPunktItem& si = s[i];
            AddMain(KPositioningReport::MeanBackward, x, Dev(mi.Xr));
            AddMain(KPositioningReport::PlusBackward, x, Dev(mi.Xr + 3 * si.Xr));
            AddMain(KPositioningReport::MinusBackward, x, Dev(mi.Xr - 3 * si.Xr));
            const double b = (mi.Xa + mi.Xr) / 2;
            AddMain(KPositioningReport::MeanBidirectional, x, Dev(b));
            // In the sigma lists Dystans holds no target: it is the spread of both directions
            // together, used for the bidirectional band. Xa and Xr hold the one-way spreads.
            AddMain(KPositioningReport::PlusBidirectional, x, Dev(b + 3 * si.Dystans));
            AddMain(KPositioningReport::MinusBidirectional, x, Dev(b - 3 * si.Dystans));
            const double reversal = mi.Xa - mi.Xr;  // signed, as the VDI curves use it
            // Half of the reversal plus three times both sigmas. Means of 6 forward and 2 backward
            // with sigmas of 1 give b = 4, reversal = 4 and a = (4 + 6) / 2 = 5, so the U curves
            // lie at 8 and 0 and the A curves at 9 and -1. With a negative reversal the plus-U
            // curve runs below the minus-U curve.
            const double a = (reversal + 3 * (si.Xa + si.Xr)) / 2;
            AddMain(KPositioningReport::VdiMean, x, Dev(b));
            AddMain(KPositioningReport::VdiPlusU, x, Dev(b + reversal));
            AddMain(KPositioningReport::VdiMinusU, x, Dev(b - reversal));
            AddMain(KPositioningReport::VdiPlusA, x, Dev(b + a));
            AddMain(KPositioningReport::VdiMinusA, x, Dev(b - a));
            AddMain(KPositioningReport::Reversal, x, Dev(reversal));
            if (!sideAt(i)) continue;
            for (const SideAxis& ax : sides) {
                const TPunktItem& r = ax.R[i];
                const TPunktItem& sa = ax.S[i];
                const int c = ax.Chart;
                AddLine(c, KPositioningReport::MeanBackward, x, Dev(r.Xr));
                AddLine(c, KPositioningReport::PlusBackward, x, Dev(r.Xr + 3 * sa.Xr));
                AddLine(c, KPositioningReport::MinusBackward, x, Dev(r.Xr - 3 * sa.Xr));
                // The row already exists: the forward loop made it under the same sideAt condition
                // and filled its first two columns.
                if (threeAxis) view_.SetCell(c, 2, i + 1, Txt(r.Xr));
                const double sb = (r.Xa + r.Xr) / 2;
                AddLine(c, KPositioningReport::MeanBidirectional, x, Dev(sb));
                AddLine(c, KPositioningReport::PlusBidirectional, x, Dev(sb + 3 * sa.Dystans));
                AddLine(c, KPositioningReport::MinusBidirectional, x, Dev(sb - 3 * sa.Dystans));
                // U and A from the side means themselves; the curves around the straightness.
                const double sr = ax.M[i].Xa - ax.M[i].Xr;
                // The same formula as on the main axis. A side reversal of 2 with sigmas of 1
                // gives (2 + 6) / 2 = 4, so the A curves run 4 above and below the straightness
                // centre sb.
                const double sA = (sr + 3 * (sa.Xa + sa.Xr)) / 2;
                AddLine(c, KPositioningReport::VdiMean, x, Dev(sb));
                AddLine(c, KPositioningReport::VdiPlusU, x, Dev(sb + sr));
                AddLine(c, KPositioningReport::VdiMinusU, x, Dev(sb - sr));
                AddLine(c, KPositioningReport::VdiPlusA, x, Dev(sb + sA));
                AddLine(c, KPositioningReport::VdiMinusA, x, Dev(sb - sA));
                AddLine(c, KPositioningReport::Reversal, x, Dev(r.Xa - r.Xr));
            }
        }
    }

    if (threeAxis) view_.ShowSideAxisSpans();
    if (Evaluation.Environment) {
        // Judged after the mean, sigma and straightness lists are complete. A one-axis run is
        // judged on the main axis alone, and an axis without a results list is passed over.
        const int axes = threeAxis ? kReportCharts : 1;
        for (int a = 0; a < axes; ++a)
            if (IResultsList* list = Evaluation.Lists[a])
                OcenaWgNormy(*Evaluation.Environment, data, *list, Evaluation.StandardIndex[a], a);
    }
    // The reading points were added above whether shown or not; only their visibility is decided
    // here. They have widened the main axis span in either case.
    for (int c = 0; c < kReportCharts; ++c)
        for (KPositioningReport kind : kReadings) view_.SetSeriesActive(c, kind, Options.AllCycles && RunsShown(c, kind));
}

// Any kind that is not one of the two forward ones is treated as backward. Backward runs also need
// noBackward_ to be false, so the rebuild must have set it before this is asked.
bool TPositioningReport::RunsShown(int chart, TReportSeriesKind kind) const {
    const TReportSeriesSet& runs = state_.Fields.ReportSeries[static_cast<size_t>(chart)];
    const bool forward = kind == KPositioningReport::ReadingsForward || kind == KPositioningReport::MeasurementForward;
    return forward ? runs.RunsForward : runs.RunsBackward && !noBackward_;
}

// The shown cycle's rows of the main table, computed when asked for: the
// target (or the point number) and the forward and backward deviations. It
// reads the run as it stands, with the options of this rebuild; a point
// beyond the cycle's end has no cells.
IPositioningReportView::TCellSource TPositioningReport::CycleCells(int shown, bool forwardOnly) const {
    // The options are copied, so the cells keep the units and format of this rebuild even if the
    // settings change later. The text callback is dropped from the copy because no cell needs it.
    // The run is held by pointer and must outlive the returned source.
    TPositioningReportOptions options = Options;
    options.Text = nullptr;
    const bool rotary = state_.Modes.RotaryRun;
    const TPositioningRun* run = &run_;
    return [options = std::move(options), rotary, run, shown, forwardOnly](int column, int row, std::string& text) {
        // Checked on each request and not once at creation, since cycles or points may have been
        // removed from the run in between.
        if (shown < 0 || shown >= run->CurrentCycles.Count()) return false;
        const TPunkt& points = run->CurrentCycles[shown].Punkt;
        // Row 0 is the heading, so row 3 shows the point with index 2, numbered 3. A request for
        // row 0 gives -1 and is refused below.
        const int i = row - 1;
        if (i < 0 || i >= points.Count()) return false;
        const TPunktItem& p = points[i];
        const int deviationUnit = IndeksJednostki(options.Units, true);
        switch (column) {
            case 0:
                if (!options.ShowTargetColumn) text = std::to_string(i + 1);
                else text = PositioningTargetCell(options, rotary, p.Dystans);
                return true;
            case 1: text = FormatInUnit(options.Units, deviationUnit, p.Xa, options.Format); return true;
            case 2:
                // A backward value not measured reads "--", as in the table page.
                text = forwardOnly ? std::string(kNoValueText)
                                   : FormatMeasuredInUnit(options.Units, deviationUnit, p.Xr, options.Format);
                return true;
            default: return false;
        }
    };
}

// A side axis' rows of its table (0 "Y", 1 "Z"): the target of the mean
// cycle (or the point number) and the straightness deviations forward and
// backward, computed when asked for from the run as it stands.
IPositioningReportView::TCellSource TPositioningReport::SideCells(int axis, bool forwardOnly) const {
    // Captures by the same rule as CycleCells: options by copy, run by pointer. The mean and
    // straightness lists are looked up at each request, so a later recomputation shows without a
    // new source being set.
    TPositioningReportOptions options = Options;
    options.Text = nullptr;
    const TPositioningRun* run = &run_;
    return [options = std::move(options), run, axis, forwardOnly](int column, int row, std::string& text) {
        const TPunkt& m = run->MeanPoints;
        const TPunkt& R = axis == 0 ? run->StraightnessXPoints : run->StraightnessYPoints;
        const int i = row - 1;
        // A row needs both its mean point, which supplies the target, and its straightness point;
        // the shorter list ends the table.
        if (i < 0 || i >= m.Count() || i >= R.Count()) return false;
        const int deviationUnit = IndeksJednostki(options.Units, true);
        switch (column) {
            // The target is printed as a plain number in the position unit, for rotary runs too,
            // and matches the heading that keeps its unit.
            case 0:
                if (!options.ShowTargetColumn) text = std::to_string(i + 1);
                else text = FloatToStr(ToDisplayUnit(IndeksJednostki(options.Units, false), m[i].Dystans), options.Format);
                return true;
            case 1: text = FormatInUnit(options.Units, deviationUnit, R[i].Xa, options.Format); return true;
            case 2:
                text = forwardOnly ? std::string(kNoValueText)
                                   : FormatMeasuredInUnit(options.Units, deviationUnit, R[i].Xr, options.Format);
                return true;
            default: return false;
        }
    };
}

// Takes the line through the reference points out of the side means. Y is computed first so that X
// can take over its list. Sharing needs the same underlying mean list and equal ranges: with Y
// over 0 to 9, X over 0 to 9 shares, while X over 1 to 9 is computed on its own.
void TPositioningReport::SideStraightness() {
    TPositioningRun& data = run_;
    RemoveEndPointLineInRange(data.MeanPointsY, data.StraightnessYPoints, State.RefRangeYFirst, State.RefRangeYLast,
                              Memo);
    // The same mean list through the same points gives the same list: held
    // once. The memo logs every value, so it gets both.
    if (!Memo && data.MeanPointsX.SharesWith(data.MeanPointsY) && State.RefRangeXFirst == State.RefRangeYFirst &&
        State.RefRangeXLast == State.RefRangeYLast)
        data.StraightnessXPoints.Share(data.StraightnessYPoints);
    else
        RemoveEndPointLineInRange(data.MeanPointsX, data.StraightnessXPoints, State.RefRangeXFirst,
                                  State.RefRangeXLast, Memo);
}

// Draws the shown cycle as lines with travel arrows and the other cycles as loose readings. The
// side charts take the readings of every cycle as points and the mean straightness as lines. If
// the shown index is out of range, all cycles become loose readings, and the main table and the
// arrows are left out.
void TPositioningReport::CycleView(int shown, bool forwardOnly) {
    TPositioningRun& data = run_;
    const bool threeAxis = state_.Modes.Positioning3D;

    for (int c = 0; c < kReportCharts; ++c) {
        for (KPositioningReport kind : {KPositioningReport::ZeroLine, KPositioningReport::ArrowForward, KPositioningReport::ArrowBackward}) view_.SetSeriesActive(c, kind, true);
        // The measured runs while the operator shows them.
        for (KPositioningReport kind : {KPositioningReport::MeasurementForward, KPositioningReport::MeasurementBackward})
            view_.SetSeriesActive(c, kind, RunsShown(c, kind));
        // The other cycles' readings are added below in any case; this only decides whether they
        // are visible.
        for (KPositioningReport kind : kReadings) view_.SetSeriesActive(c, kind, Options.AllCycles && RunsShown(c, kind));
        view_.SetLegendVisible(c, false);
    }

    auto xOf = [&](int i, double dystans) {
        return Options.PointNumberAxis ? static_cast<double>(i + 1) : Pos(dystans);
    };

    // Room for the points to come: the shown cycle's lines, the other
    // cycles' readings and the side charts' readings and lines.
    {
        // For 3 cycles of 5 points with one of them shown, the main chart expects 5 line points
        // and 10 readings per direction, and each side chart 15 readings. With no valid shown
        // cycle inShown is 0 and all 15 count as readings.
        const bool shownExists = shown >= 0 && shown < data.CurrentCycles.Count();
        const int inShown = shownExists ? data.CurrentCycles[shown].Punkt.Count() : 0;
        int all = 0;
        for (const TCyklItem& c : data.CurrentCycles) all += c.Punkt.Count();
        const int directions = forwardOnly ? 1 : 2;
        for (int d = 0; d < directions; ++d) {
            view_.ExpectPoints(kMainPositioningReport, d == 0 ? KPositioningReport::MeasurementForward : KPositioningReport::MeasurementBackward, inShown);
            view_.ExpectPoints(kMainPositioningReport, d == 0 ? KPositioningReport::ReadingsForward : KPositioningReport::ReadingsBackward, all - inShown);
            for (int t = 1; t < kReportCharts && threeAxis; ++t) {
                view_.ExpectPoints(t, d == 0 ? KPositioningReport::ReadingsForward : KPositioningReport::ReadingsBackward, all);
                // The side lines follow the mean cycle; the first cycle's length serves as the
                // estimate of its size.
                view_.ExpectPoints(t, d == 0 ? KPositioningReport::MeasurementForward : KPositioningReport::MeasurementBackward,
                                   data.CurrentCycles.Count() > 0 ? data.CurrentCycles[0].Punkt.Count() : 0);
            }
        }
    }

    // Of the main lines of the shown cycle, as added, what the arrows take:
    // the first two points of the forward line, the last two of the
    // backward one, and how many points each has.
    struct TArrowEnds {
        // Last shifts along with each added point: after points 1 to 4, First holds 1 and 2 and
        // Last holds 3 and 4. With fewer than two points some entries are still zero, so the
        // arrows check the counts before using them.
        int Count = 0;
        std::pair<double, double> First[2], Last[2];
        void Add(double x, double y) {
            if (Count < 2) First[Count] = {x, y};
            Last[0] = Last[1];
            Last[1] = {x, y};
            ++Count;
        }
    } forwardLine, backwardLine;
    // The side readings of each cycle, needed for a three-axis run (or the memo).
    const bool sideReadings = threeAxis || Memo;
    TPunkt rx, ry;
    ExpectReadings(forwardOnly);
    for (int r = 0; r < data.CurrentCycles.Count(); ++r) {
        const TCyklItem& c = data.CurrentCycles[r];
        if (sideReadings) {
            RemoveEndPointLineInRange(c.Punkt_Y, ry, State.RefRangeYFirst, State.RefRangeYLast, Memo);
            RemoveEndPointLineInRange(c.Punkt_X, rx, State.RefRangeXFirst, State.RefRangeXLast, Memo);
        }
        for (int i = 0; i < c.Punkt.Count(); ++i) {
            const TPunktItem& p = c.Punkt[i];
            const double x = xOf(i, p.Dystans);
            const bool side = threeAxis && i < rx.Count() && i < ry.Count();
            for (bool backward : {false, true}) {
                // Leaves only the direction loop of this point; the following points are still
                // drawn. It also drops the side charts' backward reading for this point, which
                // depends on the main Xr being measured.
                if (backward && (forwardOnly || !MeasuredPositioningReport(p.Xr))) break;
                const double y = Dev(backward ? p.Xr : p.Xa);
                const KPositioningReport line = backward ? KPositioningReport::MeasurementBackward : KPositioningReport::MeasurementForward;
                const KPositioningReport points = backward ? KPositioningReport::ReadingsBackward : KPositioningReport::ReadingsForward;
                // Each main reading goes to just one series, so the shown cycle is not drawn
                // twice. The side charts treat it like any other cycle.
                if (r == shown) {
                    AddMain(line, x, y);
                    (backward ? backwardLine : forwardLine).Add(x, y);
                } else {
                    AddMain(points, x, y);
                }
                if (side) {
                    view_.AddXY(1, points, x, Dev(backward ? rx[i].Xr : rx[i].Xa));
                    view_.AddXY(2, points, x, Dev(backward ? ry[i].Xr : ry[i].Xa));
                }
            }
        }
    }

    // One row more than there are points, for the heading. An empty cycle keeps the heading and
    // the blank row set by WriteHeaders.
    if (shown >= 0 && shown < data.CurrentCycles.Count() && data.CurrentCycles[shown].Punkt.Count() > 0)
        view_.SetComputedRows(kMainPositioningReport, data.CurrentCycles[shown].Punkt.Count() + 1, CycleCells(shown, forwardOnly));

    if (shown >= 0 && shown < data.CurrentCycles.Count()) {
        const int n = data.CurrentCycles[shown].Punkt.Count();
        // Arrows are drawn only from three points on. With 5 points the forward arrow runs from
        // point 1 to 2 and the backward one from 5 to 4. The backward arrow also needs every Xr of
        // the cycle: with one missing, the last two points kept might not be the start of the
        // return travel.
        if (n > 2 && forwardLine.Count > 2) {
            view_.AddArrow(kMainPositioningReport, KPositioningReport::ArrowForward, forwardLine.First[0].first, forwardLine.First[0].second,
                           forwardLine.First[1].first, forwardLine.First[1].second);
            // The backward travel runs from the last point towards the first.
            if (!forwardOnly && backwardLine.Count == n)
                view_.AddArrow(kMainPositioningReport, KPositioningReport::ArrowBackward, backwardLine.Last[1].first, backwardLine.Last[1].second,
                               backwardLine.Last[0].first, backwardLine.Last[0].second);
        }
    }

    // Runs for a one-axis run too, because the side tables below get their rows from these lists
    // whether or not the side charts are drawn.
    SideStraightness();
    const TPunkt& m = data.MeanPoints;
    const TPunkt* sides[] = {&data.StraightnessXPoints, &data.StraightnessYPoints};
    // The side charts show only for a three-axis run: a one-axis run's
    // hidden side lines are not drawn up.
    for (int i = 0; i < m.Count() && threeAxis; ++i) {
        const double x = xOf(i, m[i].Dystans);
        for (int a = 0; a < 2; ++a) {
            const TPunkt& R = *sides[a];
            // Each side is checked on its own, so a short list on one axis does not cut the line
            // of the other.
            if (i >= R.Count()) continue;
            const int t = a + 1;
            view_.AddXY(t, KPositioningReport::MeasurementForward, x, Dev(R[i].Xa));
            if (!forwardOnly) view_.AddXY(t, KPositioningReport::MeasurementBackward, x, Dev(R[i].Xr));
        }
    }
    // The row count includes the heading: 10 means with 8 straightness points give 9 rows. With no
    // common point the table keeps what WriteHeaders left.
    for (int a = 0; a < 2; ++a)
        if (const int rows = std::min(m.Count(), sides[a]->Count()); rows > 0)
            view_.SetComputedRows(a + 1, rows + 1, SideCells(a, forwardOnly));
    if (threeAxis) view_.ShowSideAxisSpans();
}

}  // namespace qmx
