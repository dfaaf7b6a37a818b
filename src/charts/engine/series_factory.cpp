#include "charts/engine/engine_context.h"

#include <algorithm>
#include <memory>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/engine/series_factory_p.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

// ---- creating and cloning -----------------------------------------------------------------
namespace {

TCustomAxisPanel* AxisPanelOf(const TChartSeries& series) {
    return dynamic_cast<TCustomAxisPanel*>(series.ParentChart());
}

// The owner a new series of the chart takes.
TComponent* NewSeriesOwner(TComponent* owner, TCustomAxisPanel* chart) {
    if (!chart) return owner;
    if (!owner) return chart;
    const auto& list = chart->SeriesList();
    const bool chartOwns =
        std::any_of(list.begin(), list.end(), [&](const TChartSeries* s) { return s->Owner() == chart; });
    return chartOwns ? chart : owner;
}

}  // namespace

std::string SeriesDefaultName(const TComponent* owner) { return MakeUniqueComponentName(owner, "Series"); }

TFunctionClassRef SeriesFunctionClass(const TChartSeries& series) {
    const TPlotFunction* function = series.FunctionComponent();
    return function ? &function->FunctionClass() : nullptr;
}

TComponent& CreateSeriesFunction(TChartSeries& series, TFunctionClassRef functionClass) {
    TComponent* owner = series.Owner();
    TComponent* function = functionClass->Create(owner, series);
    function->SetName(MakeUniqueComponentName(owner, "PlotFunction"));
    return *function;
}

TChartSeries& CreateNewSeries(TComponent* owner, TCustomAxisPanel* chart, TSeriesClassRef seriesClass,
                              TFunctionClassRef functionClass) {
    if (!seriesClass || !seriesClass->InheritsFrom(TChartSeries::StaticClassInfo()))
        throw EInvalidOperation("Not a series class: " + (seriesClass ? seriesClass->Name() : std::string("none")));
    owner = NewSeriesOwner(owner, chart);
    std::unique_ptr<TObject> made(seriesClass->CreateInstance(owner));
    auto* series = dynamic_cast<TChartSeries*>(made.get());
    if (!series) throw EInvalidOperation("Not a series class: " + seriesClass->Name());
    series->SetName(SeriesDefaultName(owner));
    if (chart) series->SetParentChart(chart);
    if (functionClass) CreateSeriesFunction(*series, functionClass);
    made.release();
    return *series;
}

TChartSeries& CloneChartSeries(TChartSeries& series) { return CloneChartSeries(series, AxisPanelOf(series)); }

TChartSeries& CloneChartSeries(TChartSeries& series, TCustomAxisPanel* chart) {
    return CloneChartSeries(series, series.Owner(), chart);
}

TChartSeries& CloneChartSeries(TChartSeries& series, TComponent* owner, TCustomAxisPanel* chart) {
    TChartSeries& copy = CreateNewSeries(owner, chart, &series.ClassInfo(), SeriesFunctionClass(series));
    // A copy that cannot take the settings is not left behind on the chart.
    std::unique_ptr<TChartSeries> pending(&copy);
    // The copy's function calculates as the source's does.
    if (copy.FunctionComponent() && series.FunctionComponent())
        copy.FunctionComponent()->Assign(*series.FunctionComponent());
    copy.Assign(series);
    return *pending.release();
}

TChartTool& CloneChartTool(TChartTool& tool, TComponent* owner) {
    std::unique_ptr<TObject> made(tool.ClassInfo().CreateInstance(owner));
    auto* copy = dynamic_cast<TChartTool*>(made.get());
    if (!copy) throw EInvalidOperation("Not a tool class: " + tool.ClassName());
    copy->SetName(MakeUniqueComponentName(owner, "ChartTool"));
    copy->Assign(tool);
    made.release();
    return *copy;
}

void ChangeSeriesClass(TChartSeries*& series, TSeriesClassRef newClass) {
    if (&series->ClassInfo() == newClass) return;
    TChartSeries& replacement = CreateNewSeries(series->Owner(), AxisPanelOf(*series), newClass);
    // A replacement that cannot take the old series' settings goes again,
    // leaving the chart as it was.
    std::unique_ptr<TChartSeries> pending(&replacement);
    ReplaceSeries(series, replacement);
    pending.release();
}

void ReplaceSeries(TChartSeries*& old, TChartSeries& replacement) {
    if (old == &replacement) return;
    TChartSeries& from = *old;
    // A pie's other slice is made for its drawing and never stored: it is
    // no point of the series the type changes to.
    if (auto* pie = dynamic_cast<TPieSeries*>(&from)) pie->RemoveOtherSlice();
    replacement.Assign(from);
    replacement.AfterDrawValues = from.AfterDrawValues;
    replacement.BeforeDrawValues = from.BeforeDrawValues;
    replacement.OnAfterAdd = from.OnAfterAdd;
    replacement.OnBeforeAdd = from.OnBeforeAdd;
    replacement.OnClearValues = from.OnClearValues;
    replacement.OnClick = from.OnClick;
    replacement.OnDblClick = from.OnDblClick;
    replacement.OnGetMarkText = from.OnGetMarkText;
    // A click on a point goes on reaching its handler (the straightness
    // page picks its reference points so) when both series have points.
    if (auto* to = dynamic_cast<TCustomSeries*>(&replacement))
        if (auto* had = dynamic_cast<TCustomSeries*>(&from)) to->OnClickPointer = had->OnClickPointer;
    // The series that follow the old one follow the new one.
    for (TChartSeries* dependant : std::vector<TChartSeries*>(from.LinkedSeries())) {
        from.RemoveLinkedSeries(*dependant);
        replacement.AddLinkedSeries(*dependant);
    }
    // No tool type is bound to a series in this program, so no tool points
    // at the old series.

    // The place in the chart's list, and with it the row in the editor's
    // list and the order the chart is stored in (the component order), as
    // an exchange of the two series announces it.
    ISeriesParentChart* chart = from.ParentChart();
    if (auto* panel = dynamic_cast<TCustomAxisPanel*>(chart); panel && replacement.ParentChart() == chart) {
        const int oldIndex = panel->SeriesListObject().IndexOf(&from);
        const int newIndex = panel->SeriesListObject().IndexOf(&replacement);
        if (oldIndex >= 0 && newIndex >= 0) panel->ExchangeSeries(oldIndex, newIndex);
    }
    const std::string name = from.GetName();
    delete old;
    old = &replacement;
    replacement.SetName(name);
    if (chart) chart->BroadcastSeriesEvent(replacement, TChartSeriesEvent::TitleChanged);
    replacement.CheckDataSource();
    if (replacement.HasOwnPoints) replacement.NotifyDataChanged();
}

// ---- symbols ------------------------------------------------------------------------------
void DrawSeriesSymbolOn(TChartSeries& series, TCanvas& canvas, const TRect& r, TCustomAxisPanel* chart) {
    std::unique_ptr<TChart> ownChart;
    const bool borrowed = series.ParentChart() == nullptr;
    if (borrowed) {
        if (!chart) {
            ownChart = std::make_unique<TChart>(nullptr);
            chart = ownChart.get();
        }
        series.SetParentChart(chart);
    } else {
        chart = AxisPanelOf(series);
    }
    // The series leaves the borrowed chart whatever happens below.
    struct TDetach {
        TChartSeries& Series;
        bool Borrowed;
        ~TDetach() {
            if (Borrowed) Series.SetParentChart(nullptr);
        }
    } detach{series, borrowed};
    if (!chart) return;

    canvas.Brush().SetStyle(bsSolid);
    // The legend's colour and symbol pen, as the legend hands them over
    // while it draws its items; a chart without a legend gives its colour.
    struct TPenBack {
        TCustomChart* Chart;
        ~TPenBack() {
            if (Chart) Chart->SetLegendSymbolPen(nullptr);
        }
    } penBack{dynamic_cast<TCustomChart*>(chart)};
    if (penBack.Chart) {
        TChartLegend& legend = penBack.Chart->Legend();
        canvas.Brush().SetColor(legend.GetColor());
        penBack.Chart->SetLegendSymbolPen(legend.Symbol().GetDefaultPen() ? nullptr : &legend.Symbol().Pen());
    } else {
        canvas.Brush().SetColor(chart->GetChartColor());
    }
    TCanvas3D& chartCanvas = chart->Canvas3D();
    if (chartCanvas.IsTrue3DCanvas()) return;
    // The chart canvas draws on the given canvas for the call.
    struct TRestoreCanvas {
        TCanvas3D& Chart;
        TCanvas* Previous;
        ~TRestoreCanvas() { Chart.AttachCanvas(Previous); }
    } restore{chartCanvas, chartCanvas.ReferenceCanvas()};
    chartCanvas.AttachCanvas(&canvas);
    TRotationSuspender still(chartCanvas);
    series.DrawLegendItem(-1, r);
}

void DrawComponentClassBitmap(const TClassBitmapLibrary& bitmaps, TCanvas& canvas, const TComponent& component, int x,
                              int y) {
    TBitmap bitmap;
    if (bitmaps.LoadClassBitmap(component, bitmap)) canvas.Draw(x, y, bitmap);
}

}  // namespace qmx
