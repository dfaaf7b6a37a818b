// A 3D point series of 10^5 points repainted into a new 1920 x 1080 bitmap
// in a rotated perspective view (rotation 310, elevation 335, perspective
// 30): once as the flatness map draws its lines (pen width 2, no pointers),
// once with a pen of width 1 and once with the default 3D pointers. Anchor
// in the same run: a widely used Qt plotting library, which has no 3D view,
// drawing the same points where our chart puts them on the screen, in the
// same order, as a scatter joined by lines of the same pen into a new QImage
// of that size with its axes, grid and tick labels; for the pointers with a
// filled square of the pointer's size at each point.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPen>
#include <QVector>
#include <qcustomplot.h>

#include <memory>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kPoints = 100'000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Points per line of the grid the points lie on.
constexpr int kRow = 320;

double Height(int i) { return (i * 7919 % 1000) * 0.001 + (i % kRow) * 0.01; }

struct RotatedChart {
    TChartCanvasLibrary lib;
    std::unique_ptr<TChart> chart;
    explicit RotatedChart(bool view3D = true) {
        InstallChartEffects(lib);
        chart = std::make_unique<TChart>(nullptr, &lib);
        chart->SetBounds(0, 0, kWidth, kHeight);
        chart->Legend().SetVisible(false);
        chart->SetView3D(view3D);
        TView3DOptions& v = chart->View3DOptions();
        v.SetOrthogonal(false);
        v.SetRotation(310);
        v.SetElevation(335);
        v.SetPerspective(30);
    }
    void Run(benchmark::State& state) {
        for (auto _ : state) {
            auto bmp = chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
            benchmark::DoNotOptimize(bmp.get());
        }
        state.SetItemsProcessed(state.iterations() * kPoints);
    }
};

TPoint3DSeries& Point3D(RotatedChart& c) {
    auto* s = new TPoint3DSeries(c.chart.get());
    c.chart->AttachSeries(*s);
    s->BeginPointUpdate();
    for (int i = 0; i < kPoints; ++i) s->AppendXYZ(i % kRow, Height(i), i / kRow);
    s->EndPointUpdate();
    return *s;
}

// The screen positions of the points in the rotated chart, as its pass
// draws them.
struct TScreenPoints {
    QVector<double> X, Y;
    int PointerSize = 0;
};

const TScreenPoints& ScreenPoints() {
    static const TScreenPoints points = [] {
        RotatedChart c;
        TPoint3DSeries& s = Point3D(c);
        c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        TScreenPoints p;
        TCanvas3D& canvas = c.chart->ChartCanvas();
        for (int i = 0; i < kPoints; ++i) {
            s.CalcPointDepth(i);
            const TPoint q = canvas.ProjectToScreen(s.ScreenXOfPoint(i), s.ScreenYOfPoint(i), s.DepthMiddle());
            p.X.push_back(q.X);
            p.Y.push_back(q.Y);
        }
        p.PointerSize = 2 * s.Pointer().GetHorizSize() + 1;
        return p;
    }();
    return points;
}

void RunAnchor(benchmark::State& state, int penWidth, bool pointers) {
    const TScreenPoints& p = ScreenPoints();
    QCustomPlot plot;
    plot.setNotAntialiasedElements(QCP::aeAll);
    auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
    curve->setData(p.X, p.Y);
    curve->setPen(QPen(Qt::black, penWidth));
    if (pointers)
        curve->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(Qt::red), p.PointerSize));
    plot.xAxis->setRange(0, kWidth);
    plot.yAxis->setRange(0, kHeight);
    plot.yAxis->setRangeReversed(true);
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_AnchorLines(benchmark::State& state) { RunAnchor(state, 2, false); }
void BM_AnchorThinLines(benchmark::State& state) { RunAnchor(state, 1, false); }
void BM_AnchorPointers(benchmark::State& state) { RunAnchor(state, 1, true); }
BENCHMARK(BM_AnchorLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorThinLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorPointers)->Unit(benchmark::kMillisecond);

void BM_Point3DLines(benchmark::State& state) {
    RotatedChart c;
    TPoint3DSeries& s = Point3D(c);
    s.LinePen().SetColor(clBlack);
    s.LinePen().SetWidth(2);
    s.Pointer().SetVisible(false);
    c.Run(state);
}
BENCHMARK(BM_Point3DLines)->Unit(benchmark::kMillisecond);

// The same with the default pen of width 1: what the wide pen's stroking
// costs.
void BM_Point3DThinLines(benchmark::State& state) {
    RotatedChart c;
    TPoint3DSeries& s = Point3D(c);
    s.Pointer().SetVisible(false);
    c.Run(state);
}
BENCHMARK(BM_Point3DThinLines)->Unit(benchmark::kMillisecond);

void BM_Point3DPointers(benchmark::State& state) {
    RotatedChart c;
    Point3D(c);
    c.Run(state);
}
BENCHMARK(BM_Point3DPointers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
