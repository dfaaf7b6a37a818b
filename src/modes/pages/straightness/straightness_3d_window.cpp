#include "modes/pages/straightness/straightness_3d_window.h"

#include "charts/engine/axis.h"
#include "charts/engine/chart.h"
#include "charts/engine/series-types/series_3d.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/mode_reports.h"
#include "evaluation/straightness.h"
#include "modes/pages/common/chart_step.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/run/page_family.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

constexpr int kButtonBarHeight = 44;

}  // namespace

TStraightness3DWindow::TStraightness3DWindow(IPageHost& host, TWinControl& page, TStraightnessPageWindow& straightness,
                                             const std::function<TChart*(TWinControl&, const char*)>& makeChart)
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
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    ProstoliniowoscWykres3DPodgladButton = button("ProstoliniowoscWykres3DPodgladButton", "&Podgl\u0105d", 8,
                                                  [this] { ReportOutput(TReportOutput::Preview); });
    ProstoliniowoscWykres3DDrukujButton =
        button("ProstoliniowoscWykres3DDrukujButton", "&Drukuj", 112, [this] { ReportOutput(TReportOutput::Print); });
    ProstoliniowoscWykres3DWrocButton = button("ProstoliniowoscWykres3DWrocButton", "&Wr\u00F3\u0107", 690,
                                               [this] { straightness_.Logic().ShowStraightnessResults(); });
    auto box = [&](const char* name, const char* caption, int left) {
        auto* b = MakeControl<TCheckBox>(&owner, &bar, name, left, 12, 130, 20);
        b->SetCaption(caption);
        b->SetChecked(true);
        b->OnClick = [this](TObject&) { Redraw(); };
        return b;
    };
    ProstoliniowoscWykres3DCieciwaCheckBox = box("ProstoliniowoscWykres3DCieciwaCheckBox", "Ci\u0119ciwa", 230);
    ProstoliniowoscWykres3DRoznicaCheckBox = box("ProstoliniowoscWykres3DRoznicaCheckBox", "R\u00F3\u017Cnice", 370);

    ProstoliniowoscWykres3DChart = makeChart(page, "ProstoliniowoscWykres3DChart");
    TChart& chart = *ProstoliniowoscWykres3DChart;
    chart.SetAlign(alClient);
    chart.SetView3D(true);
    chart.Legend().SetVisible(false);
    chart.DepthAxis().SetVisible(true);
    auto series = [&](const char* name, TColor colour, bool pointer) {
        auto* s = new TPoint3DSeries(&owner);
        s->SetName(name);
        s->SetSeriesColor(colour);
        s->Pointer().SetVisible(pointer);
        chart.AttachSeries(*s);
        return s;
    };
    ProstoliniowoscWykres3DPomiarSeries = series("ProstoliniowoscWykres3DPomiarSeries", clBlue, true);
    ProstoliniowoscWykres3DCieciwaSeries = series("ProstoliniowoscWykres3DCieciwaSeries", clRed, false);
    ProstoliniowoscWykres3DRoznica1Series = series("ProstoliniowoscWykres3DRoznica1Series", clGreen, false);
    ProstoliniowoscWykres3DRoznica2Series = series("ProstoliniowoscWykres3DRoznica2Series", clGreen, false);
    chart.OnZoom = [this](TObject&) { Redraw(); };
    chart.OnUndoZoom = [this](TObject&) { Redraw(); };
}

TStraightness3DWindow::~TStraightness3DWindow() {
    if (ProstoliniowoscWykres3DChart) {
        ProstoliniowoscWykres3DChart->OnZoom = nullptr;
        ProstoliniowoscWykres3DChart->OnUndoZoom = nullptr;
    }
    for (TCheckBox* b : {ProstoliniowoscWykres3DCieciwaCheckBox, ProstoliniowoscWykres3DRoznicaCheckBox})
        if (b) b->OnClick = nullptr;
}

int TStraightness3DWindow::Page() const { return pgStraightness3D; }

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
    TStraightnessOptions o = straightness_.Options();
    o.ReferenceVisible3D = ProstoliniowoscWykres3DCieciwaCheckBox->GetChecked();
    o.DifferenceVisible3D = ProstoliniowoscWykres3DRoznicaCheckBox->GetChecked();
    TStraightnessMeasurement& m = straightness_.Measurement();
    m.UseRun(straightness_.Logic().Run());
    m.RedrawStraightness3DChart(host_.State().Fields.CurrentCycleIndex, o, host_.Language());
    CopyView(m.View3D);
}

void TStraightness3DWindow::CopyView(const TStraightness3DView& v) {
    TChart& chart = *ProstoliniowoscWykres3DChart;
    chart.BottomAxis().Title().SetCaption(v.BottomAxisTitle);
    chart.LeftAxis().Title().SetCaption(v.LeftAxisTitle);
    chart.DepthAxis().Title().SetCaption(v.DepthAxisTitle);
    auto fill = [](TPoint3DSeries& s, const std::vector<TStraightness3DPoint>& points) {
        s.ClearPoints();
        for (const TStraightness3DPoint& p : points) s.AddPointXYZ(p.X, p.Y, p.Z);
    };
    fill(*ProstoliniowoscWykres3DPomiarSeries, v.Measured);
    fill(*ProstoliniowoscWykres3DCieciwaSeries, v.Chord);
    fill(*ProstoliniowoscWykres3DRoznica1Series, v.Difference1);
    fill(*ProstoliniowoscWykres3DRoznica2Series, v.Difference2);
    ProstoliniowoscWykres3DCieciwaSeries->SetActive(v.ChordActive);
    ProstoliniowoscWykres3DRoznica1Series->SetActive(v.DifferenceActive);
    ProstoliniowoscWykres3DRoznica2Series->SetActive(v.DifferenceActive);
    ApplyAxisRange(chart.BottomAxis(), v.BottomRange);
    ApplyAxisRange(chart.LeftAxis(), v.LeftRange);
    ApplyAxisRange(chart.DepthAxis(), v.DepthRange);
    ApplyAxisFormat(chart.BottomAxis(), v.BottomAxis);
    ApplyAxisFormat(chart.LeftAxis(), v.LeftAxis);
    ApplyAxisFormat(chart.DepthAxis(), v.DepthAxis);
}

void TStraightness3DWindow::ReportOutput(TReportOutput output) {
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
