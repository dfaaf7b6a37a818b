/*
 * Drives the measuring of a flatness map, or of the angle between two lines, by moving state
 * between the view, the shared mode globals and the run's lines. Starting a run, reading a file,
 * choosing a line and changing an axis choice all lead to ShowFlatnessPage, which refreshes the
 * deviations and then draws either the map or the two axis charts with their angle.
 * FlatnessPageMode picks that branch, so it has to be set before the page is shown. The optics in
 * force sit in StraightnessMethod, and the grid counts of a held run in runLines_, apart from the
 * settings.
 */
#include "modes/run/flatness/flatness_page.h"

#include <algorithm>

#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "evaluation/chart_requests.h"
#include "evaluation/point_statistics.h"
#include "modes/run/common/page_family.h"

namespace qmx {

namespace {

// These values are what StraightnessMethod holds and what a file's recorded method is compared
// with. The page's own method list counts differently: its item 0 is Wollaston and item 1 is 3D.
constexpr uint8_t kAngular = 0;
constexpr uint8_t kWollaston = 1;
constexpr uint8_t k3D = 2;

// Sixteen lines in each collection the straightness page measures into.
void PadLinesFlatnessPage(TStraightnessRun& lines) {
    for (TCykl* c : {&lines.CurrentCycles, &lines.StraightnessCycles, &lines.StraightnessRawCycles})
        while (c->Count() < kFlatnessLineCount) c->Add();
}

}  // namespace

// Index is the line's place in the run's collections, while Row and Column only place the button.
// The method and both counts matter for page mode 0 alone.
std::vector<TFlatnessSelector> FlatnessSelectors(uint8_t pageMode, uint8_t method, int horizontal, int vertical,
                                                 const std::string& axisText) {
    std::vector<TFlatnessSelector> s;
    if (pageMode == 0 && method == fmGrid) {
        // A negative count gives no selectors, and at most 8 + 8 = 16 lines come out, which is as
        // many as the collections are padded to.
        const int h = std::clamp(horizontal, 0, 8);
        const int v = std::clamp(vertical, 0, 8);
        for (int i = 0; i < h; ++i) s.push_back({i, axisText + " H&" + std::to_string(i + 1), i, 0});
        // Vertical lines follow the horizontal ones in the collections, but their captions and
        // rows start again: with h = 3 the first vertical line has index 3, caption number 1, row
        // 0 and column 1.
        for (int j = 0; j < v; ++j) s.push_back({h + j, axisText + " V&" + std::to_string(j + 1), j, 1});
        return s;
    }
    // Parallelism and squareness measure two lines, the envelope eight.
    const int count = pageMode == 1 || pageMode == 2 ? 2 : 8;
    // Rows fill from left to right: index 5 lands in row 2, column 1. With two lines both stand in
    // row 0, side by side.
    for (int i = 0; i < count; ++i) s.push_back({i, axisText + " &" + std::to_string(i + 1), i / 2, i % 2});
    return s;
}

TAxisChartData BuildAxisChart(const TPunkt& deviations, bool vertical, const TUnitSettings& units,
                              const std::function<std::string(std::string_view)>& text) {
    // The same two unit indices serve the titles and the conversion of the points, so the numbers
    // on an axis agree with the unit named beside it. An empty line still gives both titles, with
    // no points.
    const int position = IndeksJednostki(units, false);
    const int deviation = IndeksJednostki(units, true);
    TAxisChartData d;
    d.LeftTitle = text("InfoBlad") + " [ " + UnitNameAt(deviation) + " ]";
    d.BottomTitle = text("InfoDyst") + " [ " + UnitNameAt(position) + " ]";
    d.Points.reserve(static_cast<size_t>(deviations.Count()));
    for (const TPunktItem& p : deviations)
        d.Points.push_back({ToDisplayUnit(position, p.Dystans), ToDisplayUnit(deviation, vertical ? p.Xa : p.Xr)});
    return d;
}

// Each call applies the distance from the previous point, so Press must set the starting point
// first. Screen y grows downwards, hence y_ - y: dragging up raises elevation and zoom. At zoom
// 140 a drag up by 20 stops at 150; as the stored point moves on regardless, a drag back down by 5
// gives 145 at once.
bool TMapDrag::Move(TMapDragButton button, int x, int y, int chartWidth, int chartHeight, TMapView3D& view) {
    switch (button) {
        case TMapDragButton::Left:
            view.Rotation = std::clamp(view.Rotation + (x - x_), 270.0, 360.0);
            view.Elevation = std::clamp(view.Elevation + (y_ - y), 270.0, 360.0);
            break;
        case TMapDragButton::Right: view.Zoom = std::clamp(view.Zoom + (y_ - y), 50.0, 150.0); break;
        case TMapDragButton::Middle: {
            const double w = 3.0 * chartWidth, h = 3.0 * chartHeight;
            view.HorizOffset = std::clamp(view.HorizOffset + (x - x_), -w, w);
            view.VertOffset = std::clamp(view.VertOffset + (y - y_), -h, h);
            break;
        }
        // Leaves before the stored point is updated, so moves without a button shift neither the
        // view nor the reference point.
        case TMapDragButton::None: return false;
    }
    x_ = x;
    y_ = y;
    return true;
}

// ---- the page -------------------------------------------------------------------------------

TFlatnessPage::TFlatnessPage(TFlatnessPageContext context, IFlatnessPageView& view)
    : ctx_(std::move(context)), view_(view), map_(ctx_.Run, ctx_.Units, ctx_.ProcessMessages) {}

// Mode 3, which MenuClick sets on leaving, counts as not two-line, so code reached in that state
// takes the same branches as for the map.
bool TFlatnessPage::TwoLines() const { return ctx_.Modes.FlatnessPageMode == 1 || ctx_.Modes.FlatnessPageMode == 2; }

// The held counts win only while there is data. A run begun with 4 and 3 lines keeps them when the
// settings change to 5 and 5, but an empty one follows the settings at once. Without a GridLines
// callback 3 and 3 apply. The method is read from the modes each time and is not held.
TFlatnessLayout TFlatnessPage::Layout() const {
    const std::array<int, 2> lines = runLines_ && map_.FlatnessHasData() ? *runLines_
        : ctx_.GridLines                                                 ? ctx_.GridLines()
                                                                         : std::array<int, 2>{3, 3};
    return {ctx_.Modes.FlatnessMethod, lines[0], lines[1]};
}

TFlatnessOptions TFlatnessPage::MapOptions() const {
    const TFlatnessLayout l = Layout();
    TFlatnessOptions o;
    o.Method = static_cast<uint8_t>(l.Method);
    o.HorizontalLines = l.HorizontalLines;
    o.VerticalLines = l.VerticalLines;
    if (ctx_.AxisAuto) o.AxisAuto = ctx_.AxisAuto();
    return o;
}

std::string TFlatnessPage::CaptionKey() const {
    switch (ctx_.Modes.FlatnessPageMode) {
        case 1: return "CapRownolegl";
        case 2: return "CapProstopadl";
        default: return "CapMapPlas";
    }
}

void TFlatnessPage::StartNew() {
    // A new run takes the line counts in force.
    runLines_.reset();
    // The old lines are still present here, so without the reset above Layout would return the
    // previous run's counts instead of the settings'.
    const TFlatnessLayout inForce = Layout();
    runLines_ = std::array<int, 2>{inForce.HorizontalLines, inForce.VerticalLines};
    map_.ClearStraightnessCycle(-1);
    // Clear drops the raw lines themselves, so the padding has to follow to make their indices
    // usable again.
    ctx_.Run.Lines.StraightnessRawCycles.Clear();
    PadLinesFlatnessPage(ctx_.Run.Lines);
    ctx_.Modes.Run.Set(false);
    ctx_.Fields.CurrentCycleIndex = 0;
    view_.ForgetFileName();
    ShowFlatnessPage(true);
}

// The modes are set before StartNew because that call already shows the page from them. StartNew
// clears the held lines without a save question, so a caller that may need to keep them has to ask
// first.
void TFlatnessPage::MenuMapaPlaskosciClick() {
    ctx_.Fields.FlatnessLineMode = true;
    ctx_.Modes.StraightnessMethod = 0;
    ctx_.Modes.MeasurementKind.Set(3);
    view_.SetMethodItems({view_.Text("InfoKatowa")}, 0);
    view_.SetEnabled(TFlatnessControl::MethodList, false);
    ctx_.Modes.MethodChoiceFixed = true;
    ctx_.Modes.FlatnessPageMode = 0;
    StartNew();
}

void TFlatnessPage::RownolegloscClick() { ParallelOrSquare(1); }
void TFlatnessPage::ProstopadloscClick() { ParallelOrSquare(2); }

void TFlatnessPage::ParallelOrSquare(uint8_t pageMode) {
    ctx_.Fields.FlatnessLineMode = true;
    ctx_.Modes.FlatnessPageMode = pageMode;
    view_.SetEnabled(TFlatnessControl::MethodList, true);
    int item = 0;
    // Wollaston is kept when it is in force; any other method, such as the angular one left by a
    // map, becomes 3D, since the two-line list offers only these two.
    if (ctx_.Modes.StraightnessMethod != kWollaston) {
        ctx_.Modes.MeasurementKind.Set(0);
        ctx_.Modes.StraightnessMethod = k3D;
        item = 1;
    }
    view_.SetMethodItems({view_.Text("InfoWoll"), view_.Text("Info3D")}, item);
    ctx_.Modes.MethodChoiceFixed = true;
    // Has to come before StartNew, which computes the angle from the axis choices read back from
    // the view.
    AxisChoiceRule();
    StartNew();
}

void TFlatnessPage::AxisChoiceRule() {
    // Wollaston optics measure the vertical component only.
    const bool wollaston = ctx_.Modes.StraightnessMethod == kWollaston;
    // Going back to 3D only enables the choices again; the vertical setting forced here stays
    // until the operator changes it.
    if (wollaston) {
        view_.SetAxisVertical(0, true);
        view_.SetAxisVertical(1, true);
    }
    view_.SetEnabled(TFlatnessControl::AxisChoice1, !wollaston);
    view_.SetEnabled(TFlatnessControl::AxisChoice2, !wollaston);
}

bool TFlatnessPage::MethodChange(int index) {
    // An index outside the list, such as -1 for no selection, changes nothing.
    if (index != 0 && index != 1) return false;
    // Another method clears every line: unsaved ones are asked for first,
    // and Cancel keeps them with the list on the method in force.
    if (TwoLines() && !QuerySaveFlatness()) {
        view_.SetMethodItems({}, ctx_.Modes.StraightnessMethod == kWollaston ? 0 : 1);
        return false;
    }
    if (index == 1) {
        ctx_.Modes.StraightnessMethod = k3D;
        ctx_.Modes.MeasurementKind.Set(0);
    } else {
        ctx_.Modes.StraightnessMethod = kWollaston;
        ctx_.Modes.MeasurementKind.Set(4);
    }
    AxisChoiceRule();
    // ParallelOrSquare reads back the method just set and starts an empty run under it. Outside
    // the two-line modes the lines are left alone.
    if (TwoLines()) ParallelOrSquare(ctx_.Modes.FlatnessPageMode);
    return true;
}

// With rebuild false the laid-out selectors are kept, which suits a mere change of line; a change
// of mode, method or counts needs true.
void TFlatnessPage::ShowFlatnessPage(bool rebuild) {
    using C = TFlatnessControl;
    TModeGlobals& m = ctx_.Modes;
    int& current = ctx_.Fields.CurrentCycleIndex;
    view_.ShowPage();
    view_.SetCaption(CaptionKey());
    // Preview and print are offered only when no measurement is running and there is something to
    // report.
    const bool reports = !m.Run.Running() && map_.FlatnessHasData();
    view_.SetEnabled(C::Preview, reports);
    view_.SetEnabled(C::Print, reports);
    if (ctx_.DeviceStateZero) ctx_.DeviceStateZero();
    if (rebuild) {
        const TFlatnessLayout l = Layout();
        selectors_ = FlatnessSelectors(m.FlatnessPageMode, m.FlatnessMethod, l.HorizontalLines, l.VerticalLines,
                                       view_.Text("InfoOs"));
        if (current < 0 || current >= static_cast<int>(selectors_.size())) current = 0;
        view_.LayOutSelectors(selectors_, current);
    }
    view_.ProcessMessages();
    view_.ApplyUnitsAndPrecision();

    TStraightnessRun& lines = ctx_.Run.Lines;
    PadLinesFlatnessPage(lines);
    // Pairs the lines by index, which the padding above makes possible. It must precede
    // ComputeAngle, which passes StraightnessCycles on and charts them.
    for (int i = 0; i < lines.CurrentCycles.Count(); ++i)
        RemoveEndPointLine(lines.CurrentCycles[i].Punkt, lines.StraightnessCycles[i].Punkt);
    if (m.FlatnessPageMode == 0) RedrawMap();
    view_.SetElevationText(map_.FlatnessValueText(ctx_.Language));

    const bool two = TwoLines();
    view_.SetVisible(C::MapChart, !two);
    view_.SetVisible(C::ElevationLabel, !two);
    for (C c : {C::AxisChoice1, C::AxisChoice2, C::AxisChart1, C::AxisChart2, C::AngleLabel}) view_.SetVisible(c, two);
    if (two) ComputeAngle();

    const TFlatnessLayout l = Layout();
    view_.DrawLineLayout(m.FlatnessPageMode, static_cast<uint8_t>(l.Method), l.HorizontalLines, l.VerticalLines,
                         current);
    view_.UpdateMenusAndStatus();
}

void TFlatnessPage::RedrawMap() {
    map_.RedrawFlatnessMap(ctx_.Fields.CurrentCycleIndex, MapOptions(), ctx_.Language);
    view_.MapDrawn(map_.View);
}

void TFlatnessPage::ComputeAngle() {
    TStraightnessRun& lines = ctx_.Run.Lines;
    PadLinesFlatnessPage(lines);
    TAxesAngleOptions o;
    o.Squareness = ctx_.Modes.FlatnessPageMode == 2;
    o.StandardError = ctx_.AngleStandardError ? ctx_.AngleStandardError() : 0;
    o.Vertical1 = view_.AxisVertical(0);
    o.Vertical2 = view_.AxisVertical(1);
    angle_ = ComputeAxesAngle(lines.CurrentCycles[0].Punkt, lines.CurrentCycles[1].Punkt,
                              lines.StraightnessCycles[0].Punkt, lines.StraightnessCycles[1].Punkt, o);
    auto text = [this](std::string_view key) { return view_.Text(key); };
    view_.AxisChartsDrawn(BuildAxisChart(lines.StraightnessCycles[0].Punkt, o.Vertical1, ctx_.Units, text),
                          BuildAxisChart(lines.StraightnessCycles[1].Punkt, o.Vertical2, ctx_.Units, text));
    view_.SetSlopeTexts(SlopeLabelText(angle_.HasSlope1, angle_.Slope1, ctx_.Language),
                        SlopeLabelText(angle_.HasSlope2, angle_.Slope2, ctx_.Language));
    view_.SetAngleText(AxesAngleText(angle_));
}

// ShowFlatnessPage processes window messages midway, so the selectors are disabled to keep a
// second click from starting another redraw inside this one.
void TFlatnessPage::SelectorClick(int index) {
    view_.EnableSelectors(false);
    ctx_.Fields.CurrentCycleIndex = index;
    ShowFlatnessPage(false);
    view_.EnableSelectors(true);
}

void TFlatnessPage::PictureClick(int nearestLine) {
    const bool shown = std::any_of(selectors_.begin(), selectors_.end(),
                                   [nearestLine](const TFlatnessSelector& s) { return s.Index == nearestLine; });
    SelectorClick(shown ? nearestLine : ctx_.Fields.CurrentCycleIndex);
}

void TFlatnessPage::AxisChoiceClick() { ShowFlatnessPage(true); }

void TFlatnessPage::MeasureClick() {
    // The straightness list: 0 angular, 1 Wollaston, 2 3D.
    const int item = TwoLines() ? (ctx_.Modes.StraightnessMethod == kWollaston ? 1 : 2) : 0;
    // The chosen index must exist in the collections before the straightness page measures into
    // them.
    PadLinesFlatnessPage(ctx_.Run.Lines);
    view_.MeasureLine(item, CycleHasPoints(ctx_.Run.Lines.CurrentCycles, ctx_.Fields.CurrentCycleIndex));
}

void TFlatnessPage::MenuClick() {
    // The save question comes only after leaving is confirmed. A refusal of either returns before
    // any mode is changed, so the page goes on as it was.
    if (!view_.ConfirmLeaveMeasurement() || !QuerySaveFlatness()) return;
    view_.EnableStraightnessMethods();
    ctx_.Modes.MethodChoiceFixed = false;
    ctx_.Modes.FlatnessPageMode = 3;
    view_.ShowMainMenu();
}

bool TFlatnessPage::QuerySaveFlatness() {
    return QuerySaveRun(map_.FlatnessHasData(), ctx_.Run.Saved(), ctx_.Boxes, [this] { return view_.SaveDialog(); });
}

// Without force the lines are kept and merely shown again. With force both branches end in
// StartNew, which empties the run.
void TFlatnessPage::ReapplyFlatnessPage(bool force) {
    if (!force) ShowFlatnessPage(true);
    // Parallelism and squareness start anew under their (new) method; the
    // map's layout does not place their two lines.
    else if (TwoLines()) {
        // The quantity the head reads follows the method put in force.
        ctx_.Modes.MeasurementKind.Set(ctx_.Modes.StraightnessMethod == kWollaston ? 4 : 0);
        ParallelOrSquare(ctx_.Modes.FlatnessPageMode);
    } else {
        MenuMapaPlaskosciClick();
    }
}

void TFlatnessPage::MapZoom() { RedrawMap(); }

void TFlatnessPage::ReportOutput(TReportOutput output) {
    TReportOutputSteps steps;
    steps.EnableButton = [this](bool enabled) { view_.EnableReportButtons(enabled); };
    steps.MeasuringBarReset = [this] { view_.MeasuringBarReset(); };
    const uint8_t mode = ctx_.Modes.FlatnessPageMode;
    if (TwoLines()) {
        const std::string base =
            view_.Text(mode == 1 ? "InfoWykRownleg" : "InfoWykProstopad") + " - " + view_.Text("InfoOs");
        const std::array<std::string, 2> titles{base + "1", base + "2"};
        const std::array<std::string, 2> descriptions{SlopeLabelText(angle_.HasSlope1, angle_.Slope1, ctx_.Language),
                                                      SlopeLabelText(angle_.HasSlope2, angle_.Slope2, ctx_.Language)};
        // The titles and descriptions are captured by value because the arrays end with this
        // block, while the step is run by RunReportOutput after it.
        steps.Call = [this, titles, descriptions](TReportOutput o) {
            return view_.PrintAxisCharts(o, titles, descriptions);
        };
    } else {
        const std::string title = view_.Text("InfoWykMapPlas");
        steps.Call = [this, title](TReportOutput o) { return view_.PrintMap(o, title); };
    }
    RunReportOutput(output, TReportKind::ChartOnly, steps, ctx_.Boxes);
}

// A map reports angular whatever StraightnessMethod holds at the moment, so the variant written to
// its file does not depend on that shared value.
uint8_t TFlatnessPage::LinesMethod() const { return TwoLines() ? ctx_.Modes.StraightnessMethod : kAngular; }

bool TFlatnessPage::TakeLinesMethod(int recorded) {
    if (!TwoLines()) {
        // A map measures its lines with the angular optics only.
        ctx_.Modes.StraightnessMethod = kAngular;
        ctx_.Modes.MeasurementKind.Set(3);
        return true;
    }
    // Both -1 (nothing recorded) and 0 (angular) are refused before anything is changed, so the
    // method in force and the list stay as they were.
    if (recorded != kWollaston && recorded != k3D) return false;
    ctx_.Modes.StraightnessMethod = static_cast<uint8_t>(recorded);
    ctx_.Modes.MeasurementKind.Set(recorded == kWollaston ? 4 : 0);
    view_.SetMethodItems({}, recorded == kWollaston ? 0 : 1);
    AxisChoiceRule();
    return true;
}

// The page mode is not taken from the file: it must already be the right one, as TakeLinesMethod
// and the recent-file entry go by it. A failed read leaves the run alone, reports the error and
// shows the page again.
bool TFlatnessPage::ReadFlatnessFile(const std::string& fileName) {
    TMeasurementFileContext fc = ctx_.FileContext();
    TFlatnessLayout layout;
    int recorded = -1;
    const bool ok = LoadFlatnessFile(fileName, ctx_.Run, fc, layout, recorded);
    bool unrecorded = false;
    if (ok) {
        view_.AddRecentFile(ctx_.Modes.FlatnessPageMode, fileName);
        ctx_.Modes.FlatnessMethod = static_cast<uint8_t>(layout.Method);
        if (ctx_.SetGridLines) ctx_.SetGridLines(layout.HorizontalLines, layout.VerticalLines);
        // The counts go to the settings and to the held run, so a later change of the settings
        // does not reshape the lines just read.
        runLines_ = std::array<int, 2>{layout.HorizontalLines, layout.VerticalLines};
        // The lines are shown, evaluated, printed and exported by the optics
        // they were measured with; a file of an earlier version does not say
        // which, and is read under the method in force.
        unrecorded = !TakeLinesMethod(recorded);
    } else {
        ctx_.Boxes.ShowErrorText("ErrBladOdczPlikDane");
    }
    view_.MeasuringBarReset();
    ShowFlatnessPage(true);
    // Shown after the page is redrawn, so the operator already sees the lines the warning is
    // about.
    if (unrecorded) ctx_.Boxes.ShowWarningText("InfoPlikBezOptyki");
    return ok;
}

bool TFlatnessPage::WriteFlatnessFile(const std::string& fileName, bool asText) {
    TMeasurementFileContext fc = ctx_.FileContext();
    bool ok = false;
    if (asText) {
        const TFlatnessExportSettings settings{Layout(), ctx_.Modes.FlatnessPageMode, ctx_.Modes.StraightnessMethod};
        const auto lines = FlatnessExportLines(fc.CurrentHeader, ctx_.Run.Lines.CurrentCycles, settings, ctx_.Units,
                                               [this](std::string_view key) { return view_.Text(key); });
        // The export goes to the save dialog's name, not to fileName. It gets only the finished
        // text lines, not the run, so it does not mark the run as saved and adds no recent file.
        ok = WriteFlatnessExport(view_.SaveDialogFileName(), lines, fc.CodePage);
    } else {
        ok = SaveFlatnessFile(fileName, ctx_.Run, Layout(), LinesMethod(), fc);
        if (ok) view_.AddRecentFile(ctx_.Modes.FlatnessPageMode, fileName);
    }
    if (!ok) ctx_.Boxes.ShowErrorText("ErrBladZapPlikDane");
    // Saved from the line page's save question, the line page stays.
    if (ctx_.Modes.ProgramMode == pgFlatness) ShowFlatnessPage(true);
    return ok;
}

}  // namespace qmx
