// An axis panel with an empty chart part (no walls, legend, titles or
// legend symbol), so a drawing pass is the axes and the series alone, and a
// series drawing its points as pointers through its axes. For the engine's
// tests, the rendered sheets and the chart benchmarks.
#pragma once

#include "charts/engine/chart.h"
#include "charts/engine/series.h"

namespace qmx::test {

class TBareAxisChart : public TCustomAxisPanel {
public:
    using TCustomAxisPanel::TCustomAxisPanel;

    // The chart's part: nothing but the 3D sizes.
    void FitChartRectToWalls() override { ComputeDepthSizes(); }
    int WallSizeAtAxis(const TChartAxis&) override { return 0; }
    void DrawLegendAndTitles(bool) override {}
    void DrawLegendSymbolAt(const TRect&) override {}
    void DrawAllWalls() override {}
    // A colour is free while no other series of the chart has it.
    bool ColorIsUnused(TColor color, bool, TChartSeries* series) override {
        for (const TChartSeries* s : SeriesList())
            if (s != series && s->GetSeriesColor() == color) return false;
        return true;
    }
};

// Each point drawn as the series' pointer, in its point colour, at the
// pixels of its axes.
class TPointerTestSeries : public TChartSeries, public ISeriesPointerOwner {
public:
    TPointerTestSeries(TCustomAxisPanel& chart, int pointerSize)
        : TChartSeries(nullptr), chart_(chart), pointer_(this) {
        pointer_.SetSize(pointerSize);
    }
    TCustomPlotPanel* PointerChart() const override { return &chart_; }
    int DepthStart() const override { return TChartSeries::DepthStart(); }
    int DepthMiddle() const override { return TChartSeries::DepthMiddle(); }
    int DepthEnd() const override { return TChartSeries::DepthEnd(); }
    void GetHorizMargins(int& l, int& r) override { pointer_.InflateHorizMargins(l, r); }
    void GetVertMargins(int& t, int& b) override { pointer_.InflateVertMargins(t, b); }
    void DrawPoint(int i) override { DrawPointer(i, PointColor(i), pointer_.GetStyle()); }
    TSeriesPointer& Pointer() { return pointer_; }

protected:
    void DrawPointer(int i, TColor color, TSeriesPointerStyle style) {
        pointer_.PrepareCanvas(chart_.Canvas3D(), color);
        pointer_.DrawPointer(HorizAxisRef()->PixelOf(XValues().Values()[static_cast<size_t>(i)]),
                             VertAxisRef()->PixelOf(YValues().Values()[static_cast<size_t>(i)]), style, color);
    }
    TCustomAxisPanel& chart_;

private:
    TSeriesPointer pointer_;
};

}  // namespace qmx::test
