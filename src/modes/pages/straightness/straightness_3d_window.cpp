/*
 * Puts one straightness line on a 3D chart made of four point series and refreshes it whenever
 * something that shapes it changes. Enter computes the deviations and calls Redraw; Redraw takes
 * the straightness page's options, lets this page's logic add its own, has the measurement build
 * its 3D view and copies that view into the chart. Zooming and the logic's commands come back to
 * the same Redraw. The run, its unsaved state and the measurement belong to the straightness page
 * window, which must therefore outlive this one, while the controls belong to the host's control
 * owner.
 */
#include "modes/pages/straightness/straightness_3d_window.h"

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "evaluation/straightness.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/menu_item.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/run/common/page_family.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

// The buttons stand 6 from the top and are 32 high, which leaves 6 below them: 6 + 32 + 6 = 44.
constexpr int kButtonBarHeight = 44;

}  // namespace

TStraightness3DWindow::TStraightness3DWindow(IPageHost& host, TWinControl& page, TStraightnessPageWindow& straightness,
                                             const std::function<TChart*(TWinControl&, const char*)>& makeChart,
                                             TStraightness3DWindowDialogs dialogs)
    : host_(host),
      straightness_(straightness),
      boxes_(std::make_unique<TMessageBoxes>(host.Dialogs(), host.Language())) {
    TComponent& owner = host.ControlOwner();
    ProstoliniowoscWykres3DPanel =
        MakeControl<TPanel>(&owner, &page, "ProstoliniowoscWykres3DPanel", 0, 0, 800, kButtonBarHeight);
    ProstoliniowoscWykres3DPanel->SetAlign(alBottom);
    ProstoliniowoscWykres3DPanel->SetCaption("");
    ProstoliniowoscWykres3DPanel->SetBevelOuter(bvNone);
    TPanel& bar = *ProstoliniowoscWykres3DPanel;
    auto button = [&](const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(&owner, &bar, name, left, 6, 100, 32);
        b->SetCaption(caption);
        // The click function is moved into the handler, so it lives as long as the button and not
        // just as long as this call.
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    ProstoliniowoscWykres3DPodgladButton = button("ProstoliniowoscWykres3DPodgladButton", "&Podgl\u0105d", 8,
                                                  [this] { ReportOutput(TReportOutput::Preview); });
    ProstoliniowoscWykres3DDrukujButton =
        button("ProstoliniowoscWykres3DDrukujButton", "&Drukuj", 112, [this] { ReportOutput(TReportOutput::Print); });
    ProstoliniowoscWykres3DWrocButton = button("ProstoliniowoscWykres3DWrocButton", "&Wr\u00F3\u0107", 690,
                                               [this] { straightness_.Logic().ShowStraightnessResults(); });
    // logic_ is still null here. The lambda captures this and reads logic_ at the click, by which
    // time the constructor has set it.
    ProstoliniowoscWykres3DParametryButton =
        button("ProstoliniowoscWykres3DParametryButton", "Pa&rametry", 230, [this] { logic_->ParametersCommand(); });
    ProstoliniowoscWykres3DChart = makeChart(page, "ProstoliniowoscWykres3DChart");
    TChart& chart = *ProstoliniowoscWykres3DChart;
    chart.SetAlign(alClient);
    chart.SetView3D(true);
    chart.Legend().SetVisible(false);
    chart.DepthAxis().SetVisible(true);
    // The control owner owns the series and the chart draws it; the slot merely follows it, so
    // later code goes through the slot and keeps no bare pointer to the series.
    auto series = [&](TFollowedSeries& slot, const char* name, TColor colour, bool pointer) {
        auto* s = new TPoint3DSeries(&owner);
        s->SetName(name);
        s->SetSeriesColor(colour);
        s->Pointer().SetVisible(pointer);
        chart.AttachSeries(*s);
        slot.Follow(*s);
    };
    series(Prostoliniowosc3DPomiarPoint3DSeries, "Prostoliniowosc3DPomiarPoint3DSeries", clBlue, true);
    series(Prostoliniowosc3DOdniesieniePoint3DSeries, "Prostoliniowosc3DOdniesieniePoint3DSeries", clRed, false);
    // The difference bars take two series. They share the colour and are switched by one flag in
    // CopyView, so they show and hide together.
    series(Prostoliniowosc3DRoznica1Point3DSeries, "Prostoliniowosc3DRoznica1Point3DSeries", clGreen, false);
    series(Prostoliniowosc3DRoznica2Point3DSeries, "Prostoliniowosc3DRoznica2Point3DSeries", clGreen, false);
    chart.OnZoom = [this](TObject&) { Redraw(); };
    chart.OnUndoZoom = [this](TObject&) { Redraw(); };

    TStraightness3DPageContext c{host.State().Fields, {}, std::move(dialogs.Parameters), [this] { Redraw(); }};
    // The dialogs argument is empty by default. Without an axis dialog AxisDialog stays empty too,
    // so the logic must allow for having none.
    if (dialogs.Axis)
        c.AxisDialog = [this, axis = std::move(dialogs.Axis)](TStraightness3DAxis kind, bool& autoMaximum,
                                                              bool& autoMinimum) {
            // The axis is looked up when the command runs: Bottom gives the bottom axis, Left the
            // left one, and what remains the depth axis. The dialog gets the same choice as a
            // number.
            TChart& ch = *ProstoliniowoscWykres3DChart;
            TChartAxis& a = kind == TStraightness3DAxis::Bottom ? ch.BottomAxis()
                : kind == TStraightness3DAxis::Left             ? ch.LeftAxis()
                                                                : ch.DepthAxis();
            return axis(a, static_cast<int>(kind), autoMaximum, autoMinimum);
        };
    // Redraw uses logic_ without a test, so nothing before this line may cause a redraw, and the
    // logic comes after the chart and the series it will refresh.
    logic_ = std::make_unique<TStraightness3DPage>(std::move(c));

    ProstoliniowoscWykres3DPopupMenu = new TPopupMenu(&owner);
    ProstoliniowoscWykres3DPopupMenu->SetName("ProstoliniowoscWykres3DPopupMenu");
    auto item = [&](const char* name, const char* caption, std::function<void()> click) {
        return AddMenuItem(owner, ProstoliniowoscWykres3DPopupMenu->Items(), name, caption, std::move(click));
    };
    ProstoliniowoscWykres3DOsXMenuItem = item("ProstoliniowoscWykres3DOsXMenuItem", "O\u015B &X...",
                                              [this] { logic_->AxisCommand(TStraightness3DAxis::Bottom); });
    ProstoliniowoscWykres3DOsYMenuItem = item("ProstoliniowoscWykres3DOsYMenuItem", "O\u015B &Y...",
                                              [this] { logic_->AxisCommand(TStraightness3DAxis::Left); });
    ProstoliniowoscWykres3DOsZMenuItem = item("ProstoliniowoscWykres3DOsZMenuItem", "O\u015B &Z...",
                                              [this] { logic_->AxisCommand(TStraightness3DAxis::Depth); });
    ProstoliniowoscWykres3DParametryMenuItem = item("ProstoliniowoscWykres3DParametryMenuItem", "&Parametry wykresu...",
                                                    [this] { logic_->ParametersCommand(); });
    chart.SetPopupMenu(ProstoliniowoscWykres3DPopupMenu);
}

TStraightness3DWindow::~TStraightness3DWindow() {
    if (ProstoliniowoscWykres3DChart) {
        // These handlers capture this window and would call Redraw on a destroyed object if the
        // chart were zoomed later.
        ProstoliniowoscWykres3DChart->OnZoom = nullptr;
        ProstoliniowoscWykres3DChart->OnUndoZoom = nullptr;
    }
    // The menu belongs to the main window and may outlive the page.
    for (TMenuItem* i : {ProstoliniowoscWykres3DOsXMenuItem, ProstoliniowoscWykres3DOsYMenuItem,
                         ProstoliniowoscWykres3DOsZMenuItem, ProstoliniowoscWykres3DParametryMenuItem})
        if (i) i->OnClick = nullptr;
    if (ProstoliniowoscWykres3DParametryButton) ProstoliniowoscWykres3DParametryButton->OnClick = nullptr;
}

int TStraightness3DWindow::Page() const { return pgStraightness3D; }

bool TStraightness3DWindow::HasData() const { return straightness_.HasData(); }

bool TStraightness3DWindow::QuerySave() { return straightness_.QuerySave(); }

// startHead makes no difference, since nothing is measured on this page. The deviation step comes
// before Redraw so that the view is built from the current line's fresh deviations.
void TStraightness3DWindow::Enter(bool startHead) {
    (void)startHead;
    host_.SetProgramMode(pgStraightness3D);
    host_.ShowPageCaption(pgStraightness3D);
    straightness_.Logic().ComputeStraightnessDeviations(host_.State().Fields.CurrentCycleIndex);
    Redraw();
    host_.UpdateMenus();
    host_.UpdateStatusInfo();
    host_.AttachMeasuringBar(*ProstoliniowoscWykres3DChart, false);
}

void TStraightness3DWindow::Redraw() {
    // Options returns a copy, so what ApplyTo changes in it stays with this chart and does not
    // reach the straightness page's own drawing. The call also refreshes the units in the shared
    // context.
    TStraightnessOptions o = straightness_.Options();
    logic_->ApplyTo(o);
    TStraightnessMeasurement& m = straightness_.Measurement();
    // The measurement is pointed at the logic's run before it draws; it leaves the result in
    // View3D, which CopyView then reads.
    m.UseRun(straightness_.Logic().Run());
    m.RedrawStraightness3DChart(host_.State().Fields.CurrentCycleIndex, o, host_.Language());
    CopyView(m.View3D);
}

// Copies titles, points, visibility and then axis requests. The chord and the differences get
// their points whatever the flags say; SetActive alone decides whether they are drawn. The axis
// requests come last, when the contents of the chart are settled.
void TStraightness3DWindow::CopyView(const TStraightness3DView& v) {
    TChart& chart = *ProstoliniowoscWykres3DChart;
    Copy3DAxisTitles(chart, v);
    Fill3DPoints(Prostoliniowosc3DPomiarPoint3DSeries, v.Measured);
    Fill3DPoints(Prostoliniowosc3DOdniesieniePoint3DSeries, v.Chord);
    Fill3DPoints(Prostoliniowosc3DRoznica1Point3DSeries, v.Difference1);
    Fill3DPoints(Prostoliniowosc3DRoznica2Point3DSeries, v.Difference2);
    Prostoliniowosc3DOdniesieniePoint3DSeries.SetActive(v.ChordActive);
    Prostoliniowosc3DRoznica1Point3DSeries.SetActive(v.DifferenceActive);
    Prostoliniowosc3DRoznica2Point3DSeries.SetActive(v.DifferenceActive);
    Apply3DAxisRequests(chart, v);
}

void TStraightness3DWindow::ReportOutput(TReportOutput output) {
    // The button that belongs to the output is picked once and captured by value, so
    // RunReportOutput disables and enables the same one. Anything other than Print counts as
    // Preview.
    TButton* button =
        output == TReportOutput::Print ? ProstoliniowoscWykres3DDrukujButton : ProstoliniowoscWykres3DPodgladButton;
    TReportOutputSteps steps;
    steps.EnableButton = [button](bool enabled) { button->SetEnabled(enabled); };
    steps.Call = [this](TReportOutput o) {
        return host_.Reports().PrintMeasurementReport(o, *ProstoliniowoscWykres3DChart, host_.Text("InfoWykProst"),
                                                      std::string());
    };
    steps.MeasuringBarReset = [this] { host_.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::ChartOnly, steps, *boxes_);
}

}  // namespace qmx
