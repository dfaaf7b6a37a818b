// Cost of the canvas layer over straight QPainter: the same line segments and
// texts drawn into a 1920x1080 off-screen bitmap both ways. Lines are drawn
// without a clip, with the plot-area clip every chart has, and zoomed in so
// far that most segments fall off the image; QPainter gets the same clip.
// The lines' anchors: QPainter's drawLine per segment and drawPolyline of
// all the points in one call; ours: LineTo per segment (as the chart's
// series draw) and Polyline.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/fonts.h"

namespace {

constexpr int kW = 1920, kH = 1080;
// A run of kLines segments takes kLines + 1 points, so each point list holds one point more than
// this number.
constexpr int kLines = 1000000;
// The text benchmarks index the same point list, so this must not exceed kLines + 1.
constexpr int kTexts = 100000;

// Built once, on the first call, and shared by reference afterwards. The fixed seed gives the same
// points in every run, and both sides of a pair draw the same segments. Coordinates stay within
// 0..1919 and 0..1079, so the segments never leave the image and many of them cross a good part of
// it.
const std::vector<qmx::TPoint>& Points() {
    static const std::vector<qmx::TPoint> pts = [] {
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
        std::vector<qmx::TPoint> v(kLines + 1);
        for (auto& p : v) p = {x(rng), y(rng)};
        return v;
    }();
    return pts;
}

// Short segments like a chart's polyline (1..40 pixels).
const std::vector<qmx::TPoint>& ShortPoints() {
    static const std::vector<qmx::TPoint> pts = [] {
        std::mt19937 rng(54321);
        std::uniform_int_distribution<int> d(-20, 20);
        std::vector<qmx::TPoint> v(kLines + 1);
        qmx::TPoint p{kW / 2, kH / 2};
        for (auto& q : v) {
            // The walk is held on the image by clamping each step: from X = 1915 a step of +20
            // would give 1935 and is cut to 1919. Clamping p itself, not just the stored copy,
            // makes the next step start from the clamped place.
            p.X = std::clamp(p.X + d(rng), 0, kW - 1);
            p.Y = std::clamp(p.Y + d(rng), 0, kH - 1);
            q = p;
        }
        return v;
    }();
    return pts;
}

// The short segments spread over eight times the image in each direction:
// a chart zoomed in, most of its line off the image.
const std::vector<qmx::TPoint>& ZoomedPoints() {
    static const std::vector<qmx::TPoint> pts = [] {
        // Works on a copy, since the unscaled list is shared with the short-line benchmarks.
        std::vector<qmx::TPoint> v = ShortPoints();
        // Scales by 8 about the image centre, which stays fixed at (960, 540). X = 0 becomes 960 -
        // 960 * 8 = -6720 and X = 1919 becomes 960 + 959 * 8 = 8632, so the negative and oversized
        // coordinates are intended and exercise the clipping.
        for (auto& p : v) p = {kW / 2 + (p.X - kW / 2) * 8, kH / 2 + (p.Y - kH / 2) * 8};
        return v;
    }();
    return pts;
}

// Plot area of a chart on the bitmap.
constexpr qmx::TRect kPlotArea{160, 90, 1760, 990};

// Canvas, pen and clip are set up once before the timed loop and stay in force for every pass;
// each pass draws over the picture of the one before. QPainterLines differs in that its painter
// state is made anew in each pass.
void CanvasLines(benchmark::State& state, const std::vector<qmx::TPoint>& pts, bool clip = false) {
    qmx::TImageCanvas c(kW, kH);
    c.Pen().SetColor(0x336699);
    if (clip) c.IntersectClipRect(kPlotArea);
    for (auto _ : state) {
        // Each pass has to return to the first point: LineTo continues from the current position,
        // which the previous pass left at the last point, and an extra long line would be drawn.
        c.MoveTo(pts[0].X, pts[0].Y);
        for (int i = 1; i <= kLines; ++i) c.LineTo(pts[i].X, pts[i].Y);
        benchmark::DoNotOptimize(c.GetPixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void QPainterLines(benchmark::State& state, const std::vector<qmx::TPoint>& pts, bool clip = false) {
    QImage img(kW, kH, QImage::Format_RGB32);
    // A new QImage of this format has undefined pixels, so it is filled before the first pass.
    img.fill(0xFFFFFFFFu);
    for (auto _ : state) {
        // The painter is opened and ended inside the timed loop, so its set-up, with hint, clip
        // and pen, is part of the cost; it is spread over a million segments.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        // QRect takes a width and a height where TRect holds edges: 1760 - 160 = 1600 and 990 - 90
        // = 900.
        if (clip)
            p.setClipRect(QRect(kPlotArea.Left, kPlotArea.Top, kPlotArea.Right - kPlotArea.Left,
                                kPlotArea.Bottom - kPlotArea.Top));
        // The same colour as the canvas pen: 0x336699 there has red in the lowest byte, so it
        // reads as red 0x99, green 0x66, blue 0x33. Width 0 is Qt's cosmetic pen, one pixel wide
        // under any transform.
        p.setPen(QPen(QColor(0x99, 0x66, 0x33), 0, Qt::SolidLine, Qt::FlatCap));
        for (int i = 1; i <= kLines; ++i) p.drawLine(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y);
        p.end();
        benchmark::DoNotOptimize(img.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Hands over all the points in one call, so against CanvasLines it shows what the call per segment
// costs.
void CanvasPolyline(benchmark::State& state, const std::vector<qmx::TPoint>& pts, bool clip = false) {
    qmx::TImageCanvas c(kW, kH);
    c.Pen().SetColor(0x336699);
    if (clip) c.IntersectClipRect(kPlotArea);
    for (auto _ : state) {
        c.Polyline(std::span<const qmx::TPoint>(pts.data(), kLines + 1));
        benchmark::DoNotOptimize(c.GetPixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void QPainterPolyline(benchmark::State& state, const std::vector<qmx::TPoint>& pts, bool clip = false) {
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    std::vector<QPoint> q;
    q.reserve(kLines + 1);
    // The conversion to QPoint is done before the timed loop, so that only the drawing is
    // measured.
    for (int i = 0; i <= kLines; ++i) q.emplace_back(pts[i].X, pts[i].Y);
    for (auto _ : state) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (clip)
            p.setClipRect(QRect(kPlotArea.Left, kPlotArea.Top, kPlotArea.Right - kPlotArea.Left,
                                kPlotArea.Bottom - kPlotArea.Top));
        p.setPen(QPen(QColor(0x99, 0x66, 0x33), 0, Qt::SolidLine, Qt::FlatCap));
        p.drawPolyline(q.data(), static_cast<int>(q.size()));
        p.end();
        benchmark::DoNotOptimize(img.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The point lists are built while the arguments are evaluated, before the loop inside starts, so
// their making is never timed.
void BM_CanvasLongLines(benchmark::State& s) { CanvasLines(s, Points()); }
void BM_QPainterLongLines(benchmark::State& s) { QPainterLines(s, Points()); }
void BM_CanvasShortLines(benchmark::State& s) { CanvasLines(s, ShortPoints()); }
void BM_QPainterShortLines(benchmark::State& s) { QPainterLines(s, ShortPoints()); }
void BM_CanvasClippedLines(benchmark::State& s) { CanvasLines(s, ShortPoints(), true); }
void BM_QPainterClippedLines(benchmark::State& s) { QPainterLines(s, ShortPoints(), true); }
void BM_CanvasZoomedLines(benchmark::State& s) { CanvasLines(s, ZoomedPoints(), true); }
void BM_QPainterZoomedLines(benchmark::State& s) { QPainterLines(s, ZoomedPoints(), true); }
void BM_CanvasLongPolyline(benchmark::State& s) { CanvasPolyline(s, Points()); }
void BM_QPainterLongPolyline(benchmark::State& s) { QPainterPolyline(s, Points()); }
void BM_CanvasShortPolyline(benchmark::State& s) { CanvasPolyline(s, ShortPoints()); }
void BM_QPainterShortPolyline(benchmark::State& s) { QPainterPolyline(s, ShortPoints()); }
void BM_CanvasClippedPolyline(benchmark::State& s) { CanvasPolyline(s, ShortPoints(), true); }
void BM_QPainterClippedPolyline(benchmark::State& s) { QPainterPolyline(s, ShortPoints(), true); }
void BM_CanvasZoomedPolyline(benchmark::State& s) { CanvasPolyline(s, ZoomedPoints(), true); }
void BM_QPainterZoomedPolyline(benchmark::State& s) { QPainterPolyline(s, ZoomedPoints(), true); }

void BM_CanvasTexts(benchmark::State& state) {
    const auto& pts = Points();
    qmx::TImageCanvas c(kW, kH);
    c.Font().SetName("Arial");
    // A negative height asks for the character height without the internal leading, as in the
    // Windows font convention; it is the counterpart of setPixelSize(13) in the QPainter version.
    c.Font().SetHeight(-13);
    // A clear brush leaves the background behind the text unpainted, as QPainter's default
    // background mode does; with a solid one this side would also fill a box per text.
    c.Brush().SetStyle(qmx::bsClear);
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i) c.TextOut(pts[i].X, pts[i].Y, "12.345 mm");
        benchmark::DoNotOptimize(c.GetPixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_QPainterTexts(benchmark::State& state) {
    const auto& pts = Points();
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    // The family goes through the same resolver that the platform layer offers, so that "Arial" is
    // not left to Qt's own substitution.
    QFont f(QString::fromStdString(qmx::ResolveFontFamily("Arial")));
    f.setPixelSize(13);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    const QString text = QStringLiteral("12.345 mm");
    for (auto _ : state) {
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics m(f);
        // drawText places the baseline at y, while TextOut takes the top of the text; adding the
        // ascent puts both at the same height. The metrics are made once per pass, outside this
        // loop.
        for (int i = 0; i < kTexts; ++i) p.drawText(pts[i].X, pts[i].Y + m.ascent(), text);
        p.end();
        benchmark::DoNotOptimize(img.pixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

BENCHMARK(BM_CanvasLongLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLongLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasShortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterShortLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasClippedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterClippedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasZoomedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterZoomedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasLongPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterLongPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasShortPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterShortPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasClippedPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterClippedPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasZoomedPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterZoomedPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterTexts)->Unit(benchmark::kMillisecond);
