// The visible range of a series as the drawing pass asks for it: a
// 10^7-point series zoomed to the middle 1 % of its X values, the bounds
// taken from the bottom axis at the edges of the chart rectangle and the
// indexes found by binary search in the sorted X list (anchor: the linear
// scans from the start over the same bounds, goal at least 1000x faster).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "charts/canvas/gdi_canvas3d.h"
#include "charts/engine/axis.h"
#include "charts/engine/series.h"

namespace qmx {
namespace {

constexpr int kPoints = 10'000'000;
const TRect kPlot = Rect(50, 20, 1870, 1040);

// Just what the visible range reads of a chart: the rectangle and the axes.
class TBenchChart : public ISeriesParentChart {
public:
    void Invalidate() override {}
    const std::vector<TChartSeries*>& SeriesList() const override { return series_; }
    void AddSeries(TChartSeries& s) override { series_.push_back(&s); }
    void RemoveSeries(TChartSeries& s) override { std::erase(series_, &s); }
    void BroadcastSeriesEvent(TChartSeries&, TChartSeriesEvent) override {}
    TColor PaletteColorFor(int) const override { return clRed; }
    TColor FreeSeriesColor() const override { return clRed; }
    void RefreshSeriesSource(TChartSeries&) override {}
    IDialogService* LoadDialogs() override { return nullptr; }
    TCustomPlotPanel* ChartPanel() override { return nullptr; }
    TChartAxis& BottomAxis() const override { return Bottom; }
    TChartAxis& TopAxis() const override { return Bottom; }
    TChartAxis& LeftAxis() const override { return Left; }
    TChartAxis& RightAxis() const override { return Left; }
    int CustomAxisCount() const override { return 0; }
    TChartAxis& CustomAxisAt(int) const override { return Bottom; }
    TCanvas3D& ChartCanvas() const override { return canvas_; }
    TRect GetPlotRect() const override { return kPlot; }
    bool GetView3D() const override { return false; }
    bool GetSeriesDepthOrder() const override { return true; }
    int GetLastDepthSlot() const override { return 0; }
    void SetLastDepthSlot(int) override {}
    int GetSlotDepthPixels() const override { return 0; }
    bool GetViewedFromLeft() const override { return false; }
    bool GetRepaintEnabled() const override { return false; }
    void SetRepaintEnabled(bool) override {}
    void NotifySeriesTools(TChartSeries&, int) override {}
    int GetMaxPointsPerPage() const override { return 0; }
    int CurrentPage() const override { return 1; }
    TCursor GetChartCursor() const override { return crDefault; }
    void SetChartCursor(TCursor) override {}
    TCursor GetSavedCursor() const override { return crDefault; }
    TColor GetChartColor() const override { return clWhite; }
    TColor GetLegendSymbolBackColor() const override { return clDefault; }
    const TChartPen* GetLegendSymbolPen() const override { return nullptr; }
    void SetBrushCanvas(TColor, const TChartBrush&, TColor) override {}
    void DrawLegendSymbolAt(const TRect&) override {}
    std::string LegendTextOf(const TChartSeries&, int) const override { return {}; }
    int MultiLineTextWidth(const std::string&, int& lines, bool) const override {
        lines = 0;
        return 0;
    }

    mutable TChartAxis Bottom{nullptr, true}, Left{nullptr, false};

private:
    std::vector<TChartSeries*> series_;
    mutable TPlotCanvas3D canvas_;
};

struct TZoomedSeries {
    TBenchChart Chart;
    TChartSeries Series{nullptr};
    TZoomedSeries() {
        Series.SetParentChart(&Chart);
        Series.BeginPointUpdate();
        for (int i = 0; i < kPoints; ++i) Series.AddPointXY(i, i % 1000);
        Series.EndPointUpdate();
        // The middle 1 % of the X values across the chart rectangle.
        TChartAxis& a = Chart.Bottom;
        a.ScaleMinimum = 0.495 * kPoints;
        a.ScaleMaximum = 0.505 * kPoints;
        a.PixelStart = kPlot.Left;
        a.PixelEnd = kPlot.Right;
        a.PixelSize = kPlot.Right - kPlot.Left;
        a.PixelCenter = (kPlot.Left + kPlot.Right) / 2;
        a.RecalcScale();
    }
};

TZoomedSeries& Zoomed() {
    static TZoomedSeries* z = new TZoomedSeries;
    return *z;
}

void BM_SeriesVisibleRangeScan(benchmark::State& state) {
    TZoomedSeries& z = Zoomed();
    const TChartAxis& a = z.Chart.Bottom;
    for (auto _ : state) {
        const double low = a.ScreenToValue(kPlot.Left);
        const double high = a.ScreenToValue(kPlot.Right);
        benchmark::DoNotOptimize(z.Series.XValues().ScanVisibleIndexRange(low, high, z.Series.KeepEdgePoints));
    }
}
BENCHMARK(BM_SeriesVisibleRangeScan)->Unit(benchmark::kMicrosecond);

void BM_SeriesCalcVisiblePointRange(benchmark::State& state) {
    TZoomedSeries& z = Zoomed();
    for (auto _ : state) {
        z.Series.CalcVisiblePointRange();
        benchmark::DoNotOptimize(z.Series.FirstVisibleIndex);
        benchmark::DoNotOptimize(z.Series.LastVisibleIndex);
    }
    if (z.Series.FirstVisibleIndex != 4'950'000 || z.Series.LastVisibleIndex != 5'050'000)
        state.SkipWithError("unexpected visible range");
}
BENCHMARK(BM_SeriesCalcVisiblePointRange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
