/*
 * Builds the controls of the multi-axis positioning page and joins them to the page logic and the
 * volume map. Clicks go to logic_, which answers through the IMPSPageView methods implemented here
 * to mark an axis, clear the page or draw. For a drawing, map_ computes the nodes and chart points
 * over the shared run, sends its result line to the memo and leaves the points to be copied into
 * five followed 3D series. Mouse moves over the volume chart turn its view through mouse_ and look
 * up the point under the pointer in the nodes of map_.
 */
#include "modes/pages/mps/mps_page_window.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "evaluation/mps_volume.h"
#include "modes/pages/common/page_host.h"
#include "modes/run/common/page_family.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

// Chart values, not pixels; they lie inside the fixed axis ranges the constructor sets (25569 to
// 25675 and 0 to 120). The three arrows share one tail, and row n is the tip for axis n + 1: the
// third runs straight up from 30 to 110.
constexpr double kArrowStartX = 25579, kArrowStartY = 30;
constexpr double kArrowEnds[3][2] = {{25649, 5}, {25649, 60}, {25579, 110}};

// A move event brings the held buttons as a set, so one has to be chosen: with left and right both
// down the result is Left.
TMPSDragButton DragButton(TShiftState shift) {
    if (shift.Contains(ssLeft)) return TMPSDragButton::Left;
    if (shift.Contains(ssRight)) return TMPSDragButton::Right;
    if (shift.Contains(ssMiddle)) return TMPSDragButton::Middle;
    return TMPSDragButton::None;
}

}  // namespace

// The order matters: controls first, then map_, then logic_, which receives this object as its
// view. The handlers reach logic_ through this when they run, so they can be assigned before it
// exists. The inputs have been moved into in_, so the body must read in_ and not the emptied
// parameter.
TMPSPageWindow::TMPSPageWindow(IPageHost& host, TWinControl& page, TMeasurementFileContext& files, TMPSRun& run,
                               TMPSWindowInputs inputs)
    : host_(host), in_(std::move(inputs)), boxes_(std::make_unique<TMessageBoxes>(host.Dialogs(), host.Language())) {
    TComponent& owner = host.ControlOwner();
    // The left column: axis choice and buttons.
    MPSPanel = MakeControl<TPanel>(&owner, &page, "MPSPanel", 0, 0, 250, 600);
    MPSPanel->SetAlign(alLeft);
    MPSPanel->SetCaption("");
    MPSPanel->SetBevelOuter(bvNone);
    TPanel& left = *MPSPanel;
    MPSWyborOsiChart = in_.MakeChart(left, "MPSWyborOsiChart");
    TChart& choice = *MPSWyborOsiChart;
    choice.SetBounds(8, 8, 234, 200);
    choice.SetView3D(false);
    choice.Legend().SetVisible(false);
    for (TChartAxis* a : std::initializer_list<TChartAxis*>{&choice.BottomAxis(), &choice.LeftAxis()})
        a->SetVisible(false);
    // Fixed ranges keep the arrows in place whatever points are drawn. With automatic scaling the
    // axes would follow the arrow tips, and the click positions handed to logic_ would no longer
    // match a known layout.
    choice.BottomAxis().SetAutomatic(false);
    // The maximum first: each bound is checked against the other.
    choice.BottomAxis().SetMaximum(25675);
    choice.BottomAxis().SetMinimum(25569);
    choice.LeftAxis().SetAutomatic(false);
    choice.LeftAxis().SetMaximum(120);
    choice.LeftAxis().SetMinimum(0);
    for (int n = 0; n < 3; ++n) {
        auto* s = new TArrowSeries(&owner);
        s->SetName("MPSWyborOsi" + std::to_string(n + 1) + "Series");
        choice.AttachSeries(*s);
        Arrows[static_cast<size_t>(n)].Follow(*s);
    }
    // The logic gets the click as chart values, so its decision does not depend on the chart's
    // size in pixels.
    choice.OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int x, int y) {
        // The values under the mouse on the first arrow's axes, the
        // chart's own once that arrow is gone.
        if (const TChartSeries* arrow = Arrows[0].Get())
            logic_->SelectionChartClick(arrow->ValueAtScreenX(x), arrow->ValueAtScreenY(y));
        else
            logic_->SelectionChartClick(MPSWyborOsiChart->BottomAxis().ScreenToValue(x),
                                        MPSWyborOsiChart->LeftAxis().ScreenToValue(y));
    };
    const char* labelNames[3] = {"MPSWyborOsiXLabel", "MPSWyborOsiYLabel", "MPSWyborOsiZLabel"};
    const char* radioNames[3] = {"MPSOsXRadioButton", "MPSOsYRadioButton", "MPSOsZRadioButton"};
    // The loop counts from 0 for the arrays while the logic counts axes from 1, hence n + 1 in
    // captions and clicks. Labels stand side by side at 8, 88 and 168, the radio buttons below
    // each other at 244, 270 and 296.
    for (int n = 0; n < 3; ++n) {
        auto* l = MakeControl<TLabel>(&owner, &left, labelNames[n], 8 + 80 * n, 214, 70, 20);
        l->SetCaption("O\u015B " + std::to_string(n + 1));
        l->OnClick = [this, n](TObject&) { logic_->ShowMPSAxis(n + 1); };
        AxisLabels[static_cast<size_t>(n)] = l;
        auto* r = MakeControl<TRadioButton>(&owner, &left, radioNames[n], 8, 244 + 26 * n, 200, 22);
        r->SetCaption("O\u015B " + std::to_string(n + 1));
        r->OnClick = [this, n](TObject&) { logic_->ShowMPSAxis(n + 1); };
        AxisRadioButtons[static_cast<size_t>(n)] = r;
    }
    // Capturing by reference is enough for the helper, which is used only inside this constructor.
    // The click action outlives it and is therefore moved into the button's own handler.
    auto button = [&](const char* name, const char* caption, int top, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &left, name, 8, top, 234, 32);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    MPSPomiarButton = button("MPSPomiarButton", "Pomiar", 330, [this] { logic_->MPSPomiarButtonClick(); });
    MPSPodgladButton = button("MPSPodgladButton", "&Podgl\u0105d", 370, [this] { Print(TReportOutput::Preview); });
    MPSDrukujButton = button("MPSDrukujButton", "&Drukuj", 410, [this] { Print(TReportOutput::Print); });
    // The Menu button sits at the page's foot, where the other pages have
    // theirs, and stays there as the window grows.
    MPSMenuButton = MakeControl<TButton>(&owner, &page, "MPSMenuButton", 672, 440, 110, 32);
    MPSMenuButton->SetAnchors(akRight | akBottom);
    MPSMenuButton->SetCaption("&Menu");
    MPSMenuButton->OnClick = [this](TObject&) { logic_->MPSMenuButtonClick(); };
    // The result box: the line the evaluation appends for the set shown; it
    // starts empty (earlier versions showed the control's own name in it).
    Memo1 = MakeControl<TMemo>(&owner, &left, "Memo1", 8, 490, 234, 100);

    // The volume.
    MPSChart = in_.MakeChart(page, "MPSChart");
    TChart& chart = *MPSChart;
    // The chart fills what the left-aligned panel leaves of the page.
    chart.SetAlign(alClient);
    chart.SetView3D(true);
    chart.Legend().SetVisible(false);
    chart.DepthAxis().SetVisible(true);
    for (TChartAxis* a : std::initializer_list<TChartAxis*>{&chart.BottomAxis(), &chart.LeftAxis(), &chart.DepthAxis()})
        a->SetIncrement(50);
    // The order is a rule shared with DrawSurfaces and HoverAt: indices 0 and 1 are forward, 2 and
    // 3 backward, 4 the error. A change here must be made in all three places.
    const char* names[5] = {"MPSWPrzod1Series", "MPSWPrzod2Series", "MPSWTyl1Series", "MPSWTyl2Series",
                            "BladMPSSeries"};
    const TColor colours[5] = {clBlue, clBlue, clRed, clRed, clLime};
    for (size_t i = 0; i < Series.size(); ++i) {
        auto* s = new TPoint3DSeries(&owner);
        s->SetName(names[i]);
        s->SetSeriesColor(colours[i]);
        s->Pointer().SetVisible(true);
        chart.AttachSeries(*s);
        Series[i].Follow(*s);
    }
    // Gives the chart the starting view of mouse_, so the first drag goes on from what is shown
    // instead of jumping.
    ApplyView();
    // The client-aligned chart was created after the button on the same page and would otherwise
    // cover it.
    MPSMenuButton->BringToFront();
    // The label is a child of the chart, so the mouse position HoverAt receives can be used for
    // its place without conversion.
    MPSWykresWspolrzedneLabel = MakeControl<TLabel>(&owner, &chart, "MPSWykresWspolrzedneLabel", 0, 0, 200, 16);
    MPSWykresWspolrzedneLabel->SetVisible(false);
    chart.OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int x, int y) { mouse_.MouseDown(x, y); };
    // Dragging changes the view first; the hover lookup then runs on each move, whether a button
    // is held or not.
    chart.OnMouseMove = [this](TObject&, TShiftState shift, int x, int y) {
        const TMPSDragButton b = DragButton(shift);
        if (b != TMPSDragButton::None) {
            mouse_.MouseMove(b, x, y, MPSChart->GetWidth(), MPSChart->GetHeight());
            ApplyView();
        }
        HoverAt(x, y);
    };

    // The map keeps a plain pointer to the message boxes. boxes_ is declared before map_ in the
    // class, so it is destroyed after it.
    map_ = std::make_unique<TMPSVolumeMap>(
        run, host.Language(), [this](const std::string& line) { Memo1->Lines().Add(line); }, boxes_.get());

    TMPSPageContext c{host.State(), files, run};
    // The callbacks are copied and not moved, so in_ stays whole. Units, ForwardOnly and
    // ProcessMessages are not passed on here: the view methods below call them from in_.
    c.ClearFileName = in_.ClearFileName;
    c.FileName = in_.FileName;
    c.ZnrHead = in_.ZnrHead;
    c.DeviceStateZero = in_.DeviceStateZero;
    c.ReadoutButtonClick = in_.ReadoutButtonClick;
    c.LinkCondition = in_.LinkCondition;
    c.Save = in_.Save;
    c.AddRecentFile = in_.AddRecentFile;
    c.SetPositioningType = in_.SetPositioningType;
    c.SetTargets = in_.SetTargets;
    c.PrintChart = [this](TReportOutput o) { Print(o); };
    logic_ = std::make_unique<TMPSPage>(std::move(c), *this);
}

// The charts belong to the host's control owner, not to this object, and can outlive it. Their
// mouse handlers capture this, so they are taken off before the members go.
TMPSPageWindow::~TMPSPageWindow() {
    if (MPSChart) {
        MPSChart->OnMouseDown = nullptr;
        MPSChart->OnMouseMove = nullptr;
    }
    if (MPSWyborOsiChart) MPSWyborOsiChart->OnMouseDown = nullptr;
    // Done in the body, while the memo callback's target and the message boxes the map was given
    // are still there.
    map_->CancelSearch();
}

// Copies one way, from mouse_ to the chart. A rotation, zoom or offset set on the chart by other
// means is replaced at the next drag.
void TMPSPageWindow::ApplyView() {
    TView3DOptions& v = MPSChart->View3DOptions();
    const TMPSView3D& m = mouse_.View;
    v.SetOrthogonal(false);
    v.SetRotation(m.Rotation);
    v.SetElevation(m.Elevation);
    v.SetZoom(m.Zoom);
    v.SetHorizOffset(m.HorizOffset);
    v.SetVertOffset(m.VertOffset);
}

// Goes through the points of all five series, projects each to the screen and compares it with the
// mouse. There is no early exit, so when several points lie under the pointer the last one found
// decides the colour. The cost grows with the number of points, on each mouse move.
void TMPSPageWindow::HoverAt(int x, int y) {
    TLabel& label = *MPSWykresWspolrzedneLabel;
    label.SetVisible(false);
    label.Font().SetSize(8);
    const TMPSNodeArray* grids[2] = {&map_->MPSForwardNodes, &map_->MPSBackwardNodes};
    TCanvas3D& canvas = MPSChart->Canvas3D();
    bool found = false;
    for (size_t s = 0; s < Series.size(); ++s) {
        // A series whose type the editor changed has no depth to show.
        auto* followed = Series[s].As<TPoint3DSeries>();
        if (!followed) continue;
        TPoint3DSeries& series = *followed;
        for (int p = 0; p < series.PointCount(); ++p) {
            // The series give positions before the 3D view is applied; the canvas turns them into
            // the pixels where the point appears under the present rotation and zoom.
            const TPoint screen =
                canvas.ProjectToScreen(series.ScreenXOfPoint(p), series.ScreenYOfPoint(p), series.CalcZPos(p));
            // A hit is at most 3 pixels off in both directions: with the mouse at x = 100, a point
            // at 97 or 103 counts and one at 104 does not.
            if (std::abs(screen.X - x) >= 4 || std::abs(screen.Y - y) >= 4) continue;
            found = true;
            label.Font().SetColor(s < 2 ? clBlue : s < 4 ? clRed : clGreen);
            int i = 0, j = 0, k = 0;
            // Series 0 and 1 look in the forward nodes, 2 and 3 in the backward ones. The error
            // series has no grid, so a hit on it sets only the colour.
            const TMPSNodeArray* grid = s < 4 ? grids[s < 2 ? 0 : 1] : nullptr;
            if (grid && ParseMPSPointLabel(series.GetPointLabel(p), i, j, k) && i < grid->NX() && j < grid->NY() &&
                k < grid->NZ()) {
                // The point's label carries the node's indices, and the caption shows the node's
                // own coordinates instead of the chart values. The upper bounds tested above keep
                // the access inside the grid.
                const TMPSNode& n = grid->At(i, j, k);
                // Uses the locale's decimal separator and two decimals, so 1.5 appears as 1.50 or
                // 1,50.
                const TFormatSettings fs = LocaleFormatSettings();
                label.SetCaption(FloatToStrF(n.X, TFloatFormat::ffFixed, 15, 2, fs) + ", " +
                                 FloatToStrF(n.Y, TFloatFormat::ffFixed, 15, 2, fs) + ", " +
                                 FloatToStrF(n.Z, TFloatFormat::ffFixed, 15, 2, fs));
            }
        }
    }
    label.SetVisible(found);
    // The offset keeps the label clear of the pointer and of the point it describes.
    label.SetLeft(x + 15);
    label.SetTop(y + 10);
}

// ---- IMPSPageView -------------------------------------------------------------------------

std::string TMPSPageWindow::Text(std::string_view key) const { return host_.Text(key); }
void TMPSPageWindow::ShowPage() { host_.SetProgramMode(pgMPS); }
void TMPSPageWindow::ShowMainMenu() { host_.SetProgramMode(pgMenu); }
void TMPSPageWindow::SetCaption(const std::string& caption) { host_.SetCaption(caption); }
void TMPSPageWindow::SetPrintEnabled(bool enabled) {
    MPSPodgladButton->SetEnabled(enabled);
    MPSDrukujButton->SetEnabled(enabled);
}

// n must be 1, 2 or 3: it indexes the radio buttons without a check. An arrow deleted in the chart
// editor is passed over, while its label and radio button still show the choice.
void TMPSPageWindow::ShowAxisChoice(int n) {
    for (int a = 1; a <= 3; ++a) {
        const TColor colour = a == n ? clRed : clBlack;
        if (TChartSeries* arrow = Arrows[static_cast<size_t>(a - 1)].Get()) arrow->SetSeriesColor(colour);
        AxisLabels[static_cast<size_t>(a - 1)]->Font().SetColor(colour);
    }
    AxisRadioButtons[static_cast<size_t>(n - 1)]->SetChecked(true);
}

// Draws the three choice arrows afresh and empties the volume's result. Old points are cleared
// first, or each reset would add another arrow to the series.
void TMPSPageWindow::ResetCharts() {
    for (int n = 0; n < 3; ++n) {
        const TFollowedSeries& slot = Arrows[static_cast<size_t>(n)];
        slot.ClearPoints();
        // An arrow whose type the editor changed: its tail and tip.
        if (auto* arrow = slot.As<TArrowSeries>()) {
            // For n = 1 this is an arrow from (25579, 30) to (25649, 60) with the label "2".
            arrow->AppendArrow(kArrowStartX, kArrowStartY, kArrowEnds[n][0], kArrowEnds[n][1], std::to_string(n + 1));
        } else {
            slot.AddPointXY(kArrowStartX, kArrowStartY);
            slot.AddPointXY(kArrowEnds[n][0], kArrowEnds[n][1]);
        }
    }
    ClearResult();
}

// Memo and surfaces are emptied together, so a number is not left standing beside the picture of
// another set.
void TMPSPageWindow::ClearResult() {
    Memo1->Lines().Clear();
    for (const TFollowedSeries& s : Series) s.ClearPoints();
}

// The clearing has to come before the map's work, because the map appends its line to the memo
// while it draws; clearing later would remove the new result.
void TMPSPageWindow::DrawSurfaces() {
    // Nothing of an earlier set stays beside this one's, also when this one
    // is refused.
    ClearResult();
    // Both settings are read again for each drawing. Without a callback the default units apply
    // and the set counts as measured in both directions.
    map_->Settings.Units = in_.Units ? in_.Units() : TUnitSettings{};
    map_->Settings.ForwardOnly = in_.ForwardOnly && in_.ForwardOnly();
    // In place: the page shows the whole result at once.
    if (map_->DrawMPSSurfaces() != TMPSDrawResult::Drawn) return;
    const TMPSChartData& d = map_->Chart;
    // Pointers to the map's lists, in the same order as Series, so the points are copied once
    // only, into the chart.
    const std::vector<TMPSChartPoint>* lists[5] = {&d.Forward1, &d.Forward2, &d.Backward1, &d.Backward2, &d.Error};
    for (size_t i = 0; i < Series.size(); ++i) {
        const TFollowedSeries& slot = Series[i];
        slot.ClearPoints();
        TChartSeries* s = slot.Get();
        if (!s) continue;
        // The label is attached to the index the series returns for the new point. HoverAt later
        // parses this label to find the node, so a point without it shows no coordinates.
        for (const TMPSChartPoint& p : *lists[i]) {
            s->SetPointLabel(slot.AddPointXYZ(p.X, p.Y, p.Z), p.Label);
        }
    }
}

void TMPSPageWindow::ProcessMessages() {
    if (in_.ProcessMessages) in_.ProcessMessages();
}
void TMPSPageWindow::ApplyUnitsAndPrecision() { host_.ApplyUnitsAndPrecision(); }
void TMPSPageWindow::UpdateMenus() { host_.UpdateMenus(); }
void TMPSPageWindow::UpdateStatusInfo() { host_.UpdateStatusInfo(); }
TModalResult TMPSPageWindow::MessageBox(const std::string& text, const std::string& caption, TMsgButtons buttons,
                                        TMsgIcon icon) {
    return host_.Dialogs().MessageBox(text, caption, buttons, icon);
}

// The unit comes from the settings of the last drawing, not from the present choice, so it fits
// the number in the memo. Empty lines are skipped; an empty memo gives an empty list.
std::vector<std::string> TMPSPageWindow::ResultTexts() const {
    std::vector<std::string> texts;
    // An index outside the table of names leaves the unit out instead of reading past its end.
    const int index = IndeksJednostki(map_->Settings.Units, true);
    const std::string unit =
        index >= 0 && index < static_cast<int>(kUnitNames.size()) ? " " + std::string(kUnitNames[index]) : "";
    const TStrings& lines = Memo1->Lines();
    for (int i = 0; i < lines.Count(); ++i)
        if (!lines.Get(i).empty()) texts.push_back(host_.Text("InfoMPSBladMax") + ": " + lines.Get(i) + unit);
    return texts;
}

// The steps switch only the button that belongs to the chosen output. Both buttons and the logic's
// PrintChart callback come through here, so they share one sequence.
void TMPSPageWindow::Print(TReportOutput output) {
    TButton* button = output == TReportOutput::Print ? MPSDrukujButton : MPSPodgladButton;
    TReportOutputSteps steps;
    steps.EnableButton = [button](bool enabled) { button->SetEnabled(enabled); };
    steps.Call = [this](TReportOutput o) {
        return host_.Reports().PrintMeasurementReport(o, *MPSChart, host_.Text("InfoWykMPS"), std::string());
    };
    steps.MeasuringBarReset = [this] { host_.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::ChartOnly, steps, *boxes_);
}

}  // namespace qmx
