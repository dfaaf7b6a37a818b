// A surface of N x N nodes repainted into a new 1920 x 1080 bitmap in a
// rotated perspective view (rotation 335, elevation 340, perspective 30),
// for N = 50, 100, 200; and a colour grid of N x N nodes in its bitmap mode
// in a flat chart of the same size. Anchors in the same run: the surface's
// cells, projected once beforehand as the chart puts them on the screen and
// in its drawing order, each filled in its colour by TCanvas::Polygon into a
// new bitmap of that size (the drawing work alone, without the series'
// walk, colour rules and projection); for the colour grid, QPainter
// stretching an N x N image onto the map's rectangle of a new bitmap.
// The *SeriesAlone variants leave the chart around the series out (axes,
// walls, title), so that they time what the anchors draw: the series.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/series/surface_series.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Height(int x, int z, int n) {
    const double u = 6.0 * x / n, v = 6.0 * z / n;
    return std::sin(u) * std::cos(v) + 0.1 * ((x * 7919 + z * 104729) % 13);
}

struct SurfaceChart {
    TChartCanvasLibrary lib;
    std::unique_ptr<TChart> chart;
    TSurfaceSeries* series = nullptr;
    explicit SurfaceChart(int n) {
        InstallChartEffects(lib);
        chart = std::make_unique<TChart>(nullptr, &lib);
        chart->SetBounds(0, 0, kWidth, kHeight);
        chart->Legend().SetVisible(false);
        chart->SetView3D(true);
        TView3DOptions& v = chart->View3DOptions();
        v.SetOrthogonal(false);
        v.SetRotation(335);
        v.SetElevation(340);
        v.SetPerspective(30);
        series = new TSurfaceSeries(chart.get());
        chart->AttachSeries(*series);
        series->BeginPointUpdate();
        for (int z = 1; z <= n; ++z)
            for (int x = 1; x <= n; ++x) series->AppendXYZ(x, Height(x, z, n), z);
        series->EndPointUpdate();
    }
};

void BM_Surface(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SurfaceChart c(n);
    for (auto _ : state) {
        auto bmp = c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    state.SetItemsProcessed(state.iterations() * (n - 1) * (n - 1));
}
BENCHMARK(BM_Surface)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The same without the chart's clipping of the series to its rectangle,
// to tell the series' own share from the clipped line drawing's.
void BM_SurfaceUnclipped(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SurfaceChart c(n);
    c.chart->SetClipPoints(false);
    for (auto _ : state) {
        auto bmp = c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    state.SetItemsProcessed(state.iterations() * (n - 1) * (n - 1));
}
BENCHMARK(BM_SurfaceUnclipped)->Arg(200)->Unit(benchmark::kMillisecond);

// The chart around the series left out (no axes, walls or title): the
// drawing is then the new bitmap the anchors make too and the series' own
// drawing, the like of what the anchors draw.
void LeaveOutTheChart(TChart& chart) {
    chart.SetAxisVisible(false);
    chart.SetView3DWalls(false);
    chart.Title().SetVisible(false);
}

void BM_SurfaceSeriesAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SurfaceChart c(n);
    LeaveOutTheChart(*c.chart);
    for (auto _ : state) {
        auto bmp = c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    state.SetItemsProcessed(state.iterations() * (n - 1) * (n - 1));
}
BENCHMARK(BM_SurfaceSeriesAlone)->Arg(200)->Unit(benchmark::kMillisecond);

// The chart alone (axes, walls, title), the part of every drawing that is
// not the series'.
void BM_EmptyChart(benchmark::State& state) {
    SurfaceChart c(2);
    c.series->SetActive(false);
    for (auto _ : state) {
        auto bmp = c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
}
BENCHMARK(BM_EmptyChart)->Unit(benchmark::kMillisecond);

// The cells as the chart's drawing leaves them on the screen.
struct TQuads {
    std::vector<TPoint> Points;  // four a cell
    std::vector<TColor> Colors;
};

TQuads ProjectedCells(int n) {
    SurfaceChart c(n);
    c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
    TSurfaceSeries& s = *c.series;
    TCanvas3D& canvas = c.chart->ChartCanvas();
    TQuads q;
    const TSurfaceSeries::TDrawOrder o = s.DrawOrder();
    for (int x = o.XStart; o.XStep > 0 ? x <= o.XEnd : x >= o.XEnd; x += o.XStep)
        for (int z = o.ZStart; o.ZStep > 0 ? z <= o.ZEnd : z >= o.ZEnd; z += o.ZStep) {
            if (!s.CellCorners(x, z)) continue;
            for (int k = 0; k < 4; ++k) {
                const int p = s.Corner[k];
                q.Points.push_back(canvas.ProjectPoint(
                    TPoint{s.ScreenXOfValue(s.XValueAt(p)), s.ScreenYOfValue(s.YValueAt(p))}, s.CalcZPos(p)));
            }
            q.Colors.push_back(s.PointColor(s.Corner[0]));
        }
    return q;
}

void BM_SurfaceAnchorPolygons(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TQuads q = ProjectedCells(n);
    for (auto _ : state) {
        TBitmap bmp(kWidth, kHeight, pf24bit);
        TCanvas& canvas = bmp.Canvas();
        canvas.Brush().SetColor(0xFFFFFF);
        canvas.FillRect(TRect{0, 0, kWidth, kHeight});
        for (size_t i = 0; i < q.Colors.size(); ++i) {
            canvas.Brush().SetColor(q.Colors[i]);
            canvas.Polygon(std::span<const TPoint>(q.Points.data() + 4 * i, 4));
        }
        benchmark::DoNotOptimize(bmp.GetPixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * (n - 1) * (n - 1));
}
BENCHMARK(BM_SurfaceAnchorPolygons)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// ---- colour grid -----------------------------------------------------------------------------
struct GridChart {
    TChartCanvasLibrary lib;
    std::unique_ptr<TChart> chart;
    TColorGridSeries* series = nullptr;
    explicit GridChart(int n) {
        InstallChartEffects(lib);
        chart = std::make_unique<TChart>(nullptr, &lib);
        chart->SetBounds(0, 0, kWidth, kHeight);
        chart->Legend().SetVisible(false);
        chart->SetView3D(false);
        series = new TColorGridSeries(chart.get());
        chart->AttachSeries(*series);
        series->Pen().SetVisible(false);
        series->BeginPointUpdate();
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) series->AppendXYZ(x, Height(x, z, n), z);
        series->EndPointUpdate();
    }
};

void BM_ColorGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GridChart c(n);
    for (auto _ : state) {
        auto bmp = c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ColorGrid)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The series' drawing alone, the like of the anchor's one stretch: the
// chart without axes, walls or title drawn onto a picture kept between
// drawings, so that neither the chart around the map nor making a new
// bitmap of the chart's format counts.
void BM_ColorGridSeriesAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GridChart c(n);
    LeaveOutTheChart(*c.chart);
    TBitmap target(kWidth, kHeight, pf32bit);
    TCanvas& canvas = target.Canvas();
    for (auto _ : state) {
        c.chart->Draw(&canvas, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(&canvas);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ColorGridSeriesAlone)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same with one value changed before every drawing: the node colours
// are worked out anew each time.
void BM_ColorGridSeriesAloneChanging(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GridChart c(n);
    LeaveOutTheChart(*c.chart);
    TBitmap target(kWidth, kHeight, pf32bit);
    TCanvas& canvas = target.Canvas();
    int k = 0;
    for (auto _ : state) {
        c.series->YValues().SetValueAt(n + 1, 0.25 * (k++ % 4));
        c.chart->Draw(&canvas, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(&canvas);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ColorGridSeriesAloneChanging)->Arg(1000)->Unit(benchmark::kMillisecond);

// The map's rectangle in a chart of that many nodes, with or without the
// chart around the series.
TRect MapRect(int n, bool chartLeftOut) {
    GridChart c(n);
    if (chartLeftOut) LeaveOutTheChart(*c.chart);
    c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
    return NormalizeRect(c.series->RangeRect(0, 0, n, n));
}

void StretchAnchor(benchmark::State& state, const TRect& r) {
    const int n = static_cast<int>(state.range(0));
    QImage nodes(n, n, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) nodes.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    for (auto _ : state) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), nodes);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_ColorGridAnchorStretch(benchmark::State& state) {
    StretchAnchor(state, MapRect(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_ColorGridAnchorStretch)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The anchor of BM_ColorGridSeriesAlone: the map's rectangle without the
// chart around it is larger.
void BM_ColorGridAnchorStretchSeriesAlone(benchmark::State& state) {
    StretchAnchor(state, MapRect(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_ColorGridAnchorStretchSeriesAlone)->Arg(1000)->Unit(benchmark::kMillisecond);

// The anchor with the colours worked out at every drawing, as the series
// does: each node's value blended linearly between two colours into the
// image's rows, then the same stretch.
void BM_ColorGridAnchorColoursAndStretch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TRect r;
    {
        GridChart c(n);
        c.chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        r = NormalizeRect(c.series->RangeRect(0, 0, n, n));
    }
    std::vector<double> values(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) values[static_cast<size_t>(z) * n + x] = Height(x, z, n);
    for (auto _ : state) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const double inv = *hi > *lo ? 1.0 / (*hi - *lo) : 0;
        QImage nodes(n, n, QImage::Format_RGB32);
        for (int y = 0; y < n; ++y) {
            auto* line = reinterpret_cast<QRgb*>(nodes.scanLine(n - 1 - y));
            for (int x = 0; x < n; ++x) {
                const double f = (values[static_cast<size_t>(y) * n + x] - *lo) * inv;
                line[x] = qRgb(static_cast<int>(255 - 127 * f), static_cast<int>(255 - 255 * f),
                               static_cast<int>(255 - 255 * f));
            }
        }
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), nodes);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_ColorGridAnchorColoursAndStretch)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
