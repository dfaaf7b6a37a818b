/*
 * Draws a chart into a picture and stretches that picture over a report control, on the screen and
 * on paper. Both paths take the layout size from PictureRect and the picture from ChartPicture, so
 * they differ in the target canvas and rectangle. The inner chart never paints itself beside the
 * control: its repaint requests go to the parent. RepaintEnabled is switched off while a picture
 * is made, so changes to the chart during drawing don't ask for another paint. GetChart makes the
 * inner chart on demand.
 */
#include "platform/rtl/value_scope.h"
#include "reports/chart/rp_chart.h"

#include <memory>

#include "charts/canvas/utilities.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_units.h"

namespace qmx {

namespace {

// The zoom of the control's report in percent; 100 without a report (and
// for a zoom that cannot scale anything).
double ReportZoom(const TRpChart& control) {
    const TCustomBandRep* report = control.ParentReport();
    if (!report) return 100.0;
    const double zoom = report->GetZoom();
    return zoom > 0 ? zoom : 100.0;
}

// The chart drawn into a picture of r: a bitmap on white or a metafile.
std::unique_ptr<TGraphic> ChartPicture(TRpDBChart& chart, TPlotQuickMethod method, const TRect& r) {
    if (method == qtmBitmap) return chart.MakeBitmap(clWhite, r);
    return chart.MakeMetafile(true, r);
}

}  // namespace

// ---- TRpDBChart ------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpDBChart, TCustomDBChart)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clWhite).Idents(ColorPropertyType())
    .Bool("ShowGlassCursor", &TRpDBChart::ShowGlassCursor).Default(true)
    .Event<TProcessRecordEvent>("OnProcessRecord", &TRpDBChart::OnProcessRecord)
QMX_END_CLASS()
// clang-format on

TRpDBChart::TRpDBChart(TComponent* owner, const TChartCanvasLibrary* library) : TCustomDBChart(owner, library) {
    SetColor(clWhite);
    SetBevelOuter(bvNone);
    SetBufferedDisplay(false);
    SetBounds(-1, -1, 1, 1);
    SetVisible(false);
}

// Undoing the zoom keeps the layout the same at every zoom: a client area of 175 x 100 at 50
// percent gives a factor of 2 and a layout of 350 x 200. A parent that is no TRpChart has no zoom
// to undo, and the factor stays 1.
TRect TRpDBChart::PictureRect() const {
    const TWinControl* parent = GetParent();
    if (!parent) return ClientRect();
    double f = 1.0;
    if (const auto* control = dynamic_cast<const TRpChart*>(parent)) f = 100.0 / ReportZoom(*control);
    return TRect{0, 0, RpNearest(parent->ClientWidth() * f), RpNearest(parent->ClientHeight() * f)};
}

void TRpDBChart::Invalidate() {
    TWinControl* parent = GetParent();
    if (!RepaintEnabled || !parent) return;
    // Should the parent's Invalidate come back to this chart, the check above ends it instead of
    // recursing.
    TValueScope<bool> off(RepaintEnabled, false);
    parent->Invalidate();
}

void TRpDBChart::Paint() {
    auto* parent = dynamic_cast<TCustomControl*>(GetParent());
    if (!parent) {
        TCustomDBChart::Paint();
        return;
    }
    // Making the picture may change the chart and lead to Invalidate, which would ask the parent
    // for a new paint from within its own.
    TValueScope<bool> off(RepaintEnabled, false);
    const auto* control = dynamic_cast<const TRpChart*>(parent);
    const TPlotQuickMethod method = control ? control->GetPlotPrintMethod() : qtmMetafile;
    std::unique_ptr<TGraphic> picture = ChartPicture(*this, method, PictureRect());
    TRect target = parent->ClientRect();
    ++target.Right;
    ++target.Bottom;
    parent->Canvas().StretchDraw(target, *picture);
}

// ---- TRpChart --------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpChart, TRpPrintable)
    .Obj("Chart", [](const TRpChart& c) { return &const_cast<TRpChart&>(c).GetChart(); }).NotStored()
    .Enum("PlotPrintMethod", &TRpChart::GetPlotPrintMethod, &TRpChart::SetPlotPrintMethod).Default(qtmMetafile)
    .Event<TPrintChartEvent>("OnPrint", &TRpChart::OnPrint)
QMX_END_CLASS()
// clang-format on

TRpChart::TRpChart(TComponent* owner) : TRpPrintable(owner) {
    SetWidth(350);
    SetHeight(200);
    // While the owner is being read, the stream may bring its own inner chart; if it doesn't,
    // GetChart makes one later.
    if (IsDesigning() && !(owner && owner->IsLoading())) CreateChart();
}

TRpChart::~TRpChart() = default;

// The chart belongs to the control's owner, not to the control, so it gets a name unique in that
// owner and passes the owner test in GetChildren. SetParent is what makes FindChart see it.
void TRpChart::CreateChart() {
    auto* chart = new TRpDBChart(Owner());
    chart->SetParent(this);
    chart->SetName(MakeUniqueComponentName(Owner(), "RpDBChart"));
    chart->Title().Text().Clear();
    chart->Title().Text().Add(ClassName());
}

TRpDBChart* TRpChart::FindChart() const {
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* chart = dynamic_cast<TRpDBChart*>(Controls(i))) return chart;
    return nullptr;
}

TRpDBChart& TRpChart::GetChart() {
    TRpDBChart* chart = FindChart();
    // CreateChart puts the new chart among the child controls, so the second search finds it.
    if (!chart) {
        CreateChart();
        chart = FindChart();
    }
    return *chart;
}

void TRpChart::SetPlotPrintMethod(TPlotQuickMethod v) {
    if (v == plotPrintMethod_) return;
    plotPrintMethod_ = v;
    Invalidate();
}

// The order matters: the data is read again first, then OnPrint may change both rectangles, and
// the picture is made from the chartRect the handler left. The inherited Print comes last so that
// the frame lies over the picture, and it runs without a printer canvas too.
void TRpChart::Print(int offsetX, int offsetY) {
    TRpPrinter* printer = ParentPrinter();
    if (printer && printer->GetCanvas()) {
        TRpDBChart* chart = &GetChart();
        chart->RefreshData();
        TRect paperRect = PrintedBox(*printer, offsetX, offsetY);
        TRect chartRect = chart->PictureRect();
        if (OnPrint) OnPrint(*this, paperRect, chartRect);
        // An empty rectangle on paper takes nothing of the chart.
        if (paperRect.Right > paperRect.Left && paperRect.Bottom > paperRect.Top) {
            std::unique_ptr<TGraphic> picture = ChartPicture(*chart, plotPrintMethod_, chartRect);
            printer->GetCanvas()->StretchDraw(paperRect, *picture);
        }
    }
    TRpPrintable::Print(offsetX, offsetY);
}

void TRpChart::Paint() {
    {
        TRpDBChart& chart = GetChart();
        // chart.Paint has a scope of its own on the same flag; that one puts back false, this one
        // the value from before. The block ends first, so PaintBase runs with the flag restored.
        TValueScope<bool> off(chart.RepaintEnabled, false);
        chart.Paint();
    }
    // The frame and the corner ticks over the picture, which a white fill
    // would hide.
    if (ParentReport()) PaintBase(false);
}

// The present chart must go before the inherited call reads the children, or the control would end
// up with two. A chart that is itself loading or comes from an ancestor stays, as the stream then
// refers to it.
void TRpChart::ReadState(TReader& reader) {
    if (TRpDBChart* current = FindChart()) {
        const TComponentState state = current->ComponentState();
        if (!state.Contains(csLoading) && !state.Contains(csAncestor)) delete current;
    }
    TRpPrintable::ReadState(reader);
}

void TRpChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        // Controls that belong to another owner than the one being written are left out.
        if (child->Owner() == root) proc(child);
    }
}

void RegisterReportChartClasses(TClassRegistry& registry) {
    registry.RegisterClasses({&TRpChart::StaticClassInfo(), &TRpDBChart::StaticClassInfo()});
}

}  // namespace qmx
