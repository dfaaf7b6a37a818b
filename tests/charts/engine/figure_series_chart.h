// One series on a test chart that draws onto a TFigureCanvas (800x600, plot
// rectangle (100, 50)-(600, 450)): orthogonal view, depth slots of 20 with
// the series in the first, bottom and left axes scaled as given.
#pragma once

#include <memory>

#include "figure_canvas.h"
#include "scaled_axis.h"
#include "series_test_chart.h"

namespace qmx::test {

struct TAxisScale {
    double Minimum, Maximum;
    int Start, End;
};

template <class TSeries>
struct TFigureSeriesChart {
    TFigureSeriesChart(bool is3D, TAxisScale bottom, TAxisScale left) {
        view.SetOrthogonal(true);
        chart = std::make_unique<TSeriesTestChart>(std::make_unique<TFigureCanvas>(is3D, &view));
        chart->View3D = is3D;
        chart->SlotDepth = 20;
        chart->LastDepthSlot = 0;
        series.SetParentChart(chart.get());
        ScaleAxis(chart->Bottom, bottom.Minimum, bottom.Maximum, bottom.Start, bottom.End);
        ScaleAxis(chart->Left, left.Minimum, left.Maximum, left.Start, left.End);
        series.AssignZOrder();
        series.ComputeDepthRange();
    }
    ~TFigureSeriesChart() { series.SetParentChart(nullptr); }
    TFigureSeriesChart(const TFigureSeriesChart&) = delete;
    TFigureSeriesChart& operator=(const TFigureSeriesChart&) = delete;

    TFigureCanvas& Canvas() { return static_cast<TFigureCanvas&>(chart->Canvas()); }
    // Every point drawn afresh.
    void DrawAll() {
        Canvas().ClearAll();
        for (int i = 0; i < series.PointCount(); ++i) series.DrawPoint(i);
    }

    TView3DOptions view;
    std::unique_ptr<TSeriesTestChart> chart;
    TSeries series{nullptr};
};

}  // namespace qmx::test
