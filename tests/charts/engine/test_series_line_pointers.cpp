// The pointers of line and point series with far more points than pixels:
// on a bitmap a pointer drawn again later at the same place and colour is
// left out, and the bitmap's pixels stay those of every pointer drawn; a
// canvas that keeps what is drawn (a recording), a see-through or combining
// pointer, and a per-point style keep every pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_canvas.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// A chart of one canvas over a 400 x 300 bitmap (or the recording canvas),
// the series clipped to the plot rectangle. Y -100..100 over the plot's rows.
class TPointerBitmapChart : public test::TSeriesTestChart {
public:
    TPointerBitmapChart() : Bitmap(400, 300, pf32bit) {
        test::EnsureGuiSession();
        DepthOrder = false;
        Plot = Rect(40, 20, 360, 280);
        RepaintEnabled = false;
        Record = false;
        Bitmap.Canvas().OnChange = [this](TObject&) { ++Calls; };
        Rec.OnChange = [this](TObject&) { ++Calls; };
    }
    // The pixels of what draw draws on a white bitmap through the chart
    // canvas; Calls counts the drawing calls it made.
    std::vector<uint32_t> Pixels(const std::function<void()>& draw) {
        TPlotCanvas3D& c = Canvas();
        c.SetBufferedDisplay(false);
        c.InitProjection(Recording ? static_cast<TCanvas*>(&Rec) : &Bitmap.Canvas(), nullptr, clWhite, false,
                         Rect(0, 0, 400, 300));
        c.ResetDrawingState();
        Bitmap.Canvas().Brush().SetColor(clWhite);
        Bitmap.Canvas().FillRect(Rect(0, 0, 400, 300));
        Rec.Clear();
        Calls = 0;
        c.ClipToRect(Plot);
        draw();
        c.RemoveClip();
        std::vector<uint32_t> px;
        for (int y = 0; y < 300; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(Bitmap.ScanLine(y));
            px.insert(px.end(), row, row + 400);
        }
        return px;
    }
    TBitmap Bitmap;
    bool Recording = false;
    int Calls = 0;
};

struct PointerCase {
    const char* What;
    int Points;
    TSeriesPointerStyle Style;
    bool Line = true;
    // Every 50th point in another colour, every 97th a null.
    bool Colours = false;
    bool Nulls = false;
    TTreatNullsStyle Treat = tnIgnore;
    bool FewerCalls = true;
};

// A noisy curve, many points a pixel column, as a long positioning file draws.
void FillNoisyCurve(TCustomSeries& s, const PointerCase& c) {
    std::mt19937 rng(static_cast<unsigned>(c.Points));
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < c.Points; ++i) {
        const double x = i, y = 80 * std::sin(i * 6.0 / c.Points) + 6 * (u(rng) - 0.5);
        if (c.Nulls && i % 97 == 50) s.AddNullPointXY(x, y);
        else if (c.Colours && i % 50 == 0) s.AddPointXY(x, y, {}, clRed);
        else s.AddPointXY(x, y);
    }
}

// Draws the series once as it draws itself and once with every pointer
// (a per-point style keeps them all): the same pixels, with far fewer
// pointers where points outnumber the pixels.
// Compares two pictures of the 400-pixel-wide test chart: the pixels that
// differ, the first of them, and how many pixels the first one marks.
struct TPictureDifference {
    int Differ = 0;
    int FirstDiffer = -1;
    int Marked = 0;
};

TPictureDifference ComparePointerPictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    TPictureDifference d;
    for (size_t i = 0; i < a.size(); ++i) {
        d.Marked += (a[i] & 0xFFFFFF) != 0xFFFFFF;
        if (a[i] != b[i]) {
            if (d.FirstDiffer < 0) d.FirstDiffer = static_cast<int>(i);
            ++d.Differ;
        }
    }
    return d;
}

TEST(LinePointersOnABitmap, RepeatedPointersLeftOutLeaveThePixels) {
    const PointerCase cases[] = {
        {"circles on a line", 20000, psCircle},
        {"triangles on a line", 20000, psTriangle},
        {"rectangles, no line", 20000, psRectangle, false},
        {"diamonds, points of two colours", 20000, psDiamond, true, true},
        {"triangles, nulls drawn", 20000, psTriangle, true, false, true, tnIgnore},
        {"triangles, nulls skipped", 20000, psTriangle, true, false, true, tnSkip},
        {"circles, nulls not painted", 20000, psCircle, true, false, true, tnDontPaint},
        {"fewer points than columns", 200, psTriangle, true, false, false, tnIgnore, false},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPointerBitmapChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetSeriesColor(clBlue);
        s.LinePen().SetVisible(c.Line);
        s.Pointer().SetVisible(true);
        s.Pointer().SetStyle(c.Style);
        s.Pointer().SetHorizSize(3);
        s.Pointer().SetVertSize(3);
        s.SetTreatNulls(c.Treat);
        // The line piece by piece in every pass, so that the calls beside
        // those of the line alone are the pointers'.
        s.MergeColumns = false;
        FillNoisyCurve(s, c);
        test::ScaleAxis(chart.Bottom, 0, c.Points - 1, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        s.CalcVisiblePointRange();

        s.Pointer().SetVisible(false);
        chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int lineCalls = chart.Calls;
        s.Pointer().SetVisible(true);
        const std::vector<uint32_t> drawn = chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int drawnCalls = chart.Calls - lineCalls;
        s.OnGetPointerStyle = [&c](TChartSeries&, int) { return c.Style; };
        const std::vector<uint32_t> every = chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int everyCalls = chart.Calls - lineCalls;
        s.OnGetPointerStyle = nullptr;

        const TPictureDifference d = ComparePointerPictures(every, drawn);
        EXPECT_GT(d.Marked, chart.Plot.Width());
        EXPECT_EQ(d.Differ, 0) << "first at " << d.FirstDiffer % 400 << "," << d.FirstDiffer / 400;
        // The pointers' calls, beside those of the line alone.
        if (c.FewerCalls) EXPECT_LT(drawnCalls * 5, everyCalls) << drawnCalls << " calls for " << everyCalls;
        else EXPECT_EQ(drawnCalls, everyCalls);
        s.SetParentChart(nullptr);
    }
}

// The series' own pass works its drawing order out once, not per point:
// its pixels are those of every point drawn in that order one by one, the
// order worked out at each point, left to right and, on an inverted axis,
// right to left.
TEST(LinePointersOnABitmap, ThePassDrawsLikeItsPointsOneByOne) {
    struct OrderCase {
        const char* What;
        bool Inverted;
        TSeriesPointerStyle Style;
        bool Nulls;
        TTreatNullsStyle Treat;
    };
    const OrderCase cases[] = {
        {"left to right", false, psCircle, false, tnIgnore},
        {"right to left", true, psCircle, false, tnIgnore},
        {"right to left, triangles, nulls skipped", true, psTriangle, true, tnSkip},
        {"left to right, nulls not painted", false, psTriangle, true, tnDontPaint},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPointerBitmapChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetSeriesColor(clBlue);
        s.Pointer().SetVisible(true);
        s.Pointer().SetStyle(c.Style);
        s.SetTreatNulls(c.Treat);
        PointerCase fill{"", 3000, c.Style};
        fill.Nulls = c.Nulls;
        FillNoisyCurve(s, fill);
        chart.Bottom.SetInverted(c.Inverted);
        test::ScaleAxis(chart.Bottom, 0, 2999, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        s.CalcVisiblePointRange();
        ASSERT_EQ(s.ValuesDrawnForward(), !c.Inverted);

        const std::vector<uint32_t> pass = chart.Pixels([&] { s.DrawVisiblePoints(); });
        const std::vector<uint32_t> oneByOne = chart.Pixels([&] { s.TChartSeries::DrawVisiblePoints(); });
        const TPictureDifference d = ComparePointerPictures(pass, oneByOne);
        EXPECT_GT(d.Marked, chart.Plot.Width());
        EXPECT_EQ(d.Differ, 0) << "first at " << d.FirstDiffer % 400 << "," << d.FirstDiffer / 400;
        s.SetParentChart(nullptr);
    }
}

// Where a pointer drawn twice does not leave what it leaves once, or the
// canvas keeps every call, every pointer is drawn.
TEST(LinePointersOnABitmap, EveryPointerKeptOtherwise) {
    struct KeptCase {
        const char* What;
        std::function<void(TLineSeries&, TPointerBitmapChart&)> Set;
    };
    const KeptCase cases[] = {
        {"a recording canvas", [](TLineSeries&, TPointerBitmapChart& c) { c.Recording = true; }},
        {"a see-through pointer", [](TLineSeries& s, TPointerBitmapChart&) { s.Pointer().SetTransparency(40); }},
        {"a combining pen", [](TLineSeries& s, TPointerBitmapChart&) { s.Pointer().Pen().SetMode(pmXor); }},
        {"a pointer without pen", [](TLineSeries& s, TPointerBitmapChart&) { s.Pointer().Pen().SetVisible(false); }},
        {"a 3D view", [](TLineSeries&, TPointerBitmapChart& c) { c.View3D = true; }},
    };
    for (const KeptCase& k : cases) {
        SCOPED_TRACE(k.What);
        TPointerBitmapChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetSeriesColor(clBlue);
        s.Pointer().SetVisible(true);
        s.Pointer().SetStyle(psTriangle);
        FillNoisyCurve(s, {"", 5000, psTriangle});
        test::ScaleAxis(chart.Bottom, 0, 4999, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        k.Set(s, chart);
        s.CalcVisiblePointRange();
        chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int drawnCalls = chart.Calls;
        s.OnGetPointerStyle = [](TChartSeries&, int) { return psTriangle; };
        chart.Pixels([&] { s.DrawVisiblePoints(); });
        EXPECT_EQ(drawnCalls, chart.Calls);
        s.SetParentChart(nullptr);
    }
}

// The pixels of a metafile played stretched onto a white bitmap of
// scale times the test chart's size.
std::vector<uint32_t> PlayedPixels(const TMetafile& picture, int scale) {
    const int w = 400 * scale, h = 300 * scale;
    TBitmap target(w, h, pf32bit);
    target.Canvas().Brush().SetColor(clWhite);
    target.Canvas().FillRect(Rect(0, 0, w, h));
    target.Canvas().StretchDraw(Rect(0, 0, w, h), picture);
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(target.ScanLine(y));
        px.insert(px.end(), row, row + w);
    }
    return px;
}

// A report's chart goes to the page as a metafile: a long run's series,
// recorded with a pixel column's line pieces merged and repeated pointers
// left out, plays back to the pixels of the picture recorded piece by piece
// and pointer by pointer, at the size it was drawn and three times that
// (a printer's page), in a small part of its records.
TEST(LineColumnsOnAMetafile, MergedPiecesPlayBackToThePixelsOfEveryPiece) {
    struct RecordedCase {
        const char* What;
        bool Pointers;
        bool Colours;
    };
    const RecordedCase cases[] = {
        {"a dense line", false, false},
        {"a dense line with pointers", true, false},
        {"points of two colours", false, true},
    };
    for (const RecordedCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPointerBitmapChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetSeriesColor(clBlue);
        s.Pointer().SetVisible(c.Pointers);
        s.Pointer().SetStyle(psCircle);
        s.Pointer().SetHorizSize(3);
        s.Pointer().SetVertSize(3);
        PointerCase fill{"", 20000, psCircle};
        fill.Colours = c.Colours;
        FillNoisyCurve(s, fill);
        test::ScaleAxis(chart.Bottom, 0, fill.Points - 1, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        s.CalcVisiblePointRange();

        const auto record = [&](TMetafile& picture, bool merged) {
            picture.SetWidth(400);
            picture.SetHeight(300);
            TMetafileCanvas canvas(picture);
            TPlotCanvas3D& c3 = chart.Canvas();
            c3.SetBufferedDisplay(false);
            c3.InitProjection(&canvas, nullptr, clWhite, false, Rect(0, 0, 400, 300));
            c3.ResetDrawingState();
            s.MergeColumns = merged;
            // Every pointer drawn: a per-point style keeps them all.
            if (!merged) s.OnGetPointerStyle = [](TChartSeries&, int) { return psCircle; };
            c3.ClipToRect(chart.Plot);
            s.DrawVisiblePoints();
            c3.RemoveClip();
            s.OnGetPointerStyle = nullptr;
            canvas.Close();
        };
        TMetafile every, merged;
        record(every, false);
        record(merged, true);
        for (int scale : {1, 3}) {
            SCOPED_TRACE("played at " + std::to_string(scale) + " times its size");
            const std::vector<uint32_t> a = PlayedPixels(every, scale), b = PlayedPixels(merged, scale);
            int marked = 0, differ = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                marked += (a[i] & 0xFFFFFF) != 0xFFFFFF;
                differ += a[i] != b[i];
            }
            EXPECT_GT(marked, chart.Plot.Width() * scale / 2);
            EXPECT_EQ(differ, 0);
        }
        EXPECT_LT(merged.Bytes().size() * 5, every.Bytes().size())
            << merged.Bytes().size() << " bytes for " << every.Bytes().size();
        s.SetParentChart(nullptr);
    }
}

// A line series drawn with its pieces merged a pixel column at a time and
// drawn piece by piece: the same pixels on the bitmap, with far fewer
// drawing calls where points outnumber the columns.
TEST(LineColumnsOnABitmap, MergedPiecesLeaveThePixels) {
    struct ColumnCase {
        const char* What;
        int Points;
        bool Pointers = false;
        bool Colours = false;
        bool Nulls = false;
        TTreatNullsStyle Treat = tnIgnore;
        int PenWidth = 1;
        // Merged calls at most a fifth of those piece by piece.
        bool FewerCalls = true;
    };
    const ColumnCase cases[] = {
        {"a dense line", 20000},
        {"a dense line with pointers", 20000, true, false, false, tnIgnore, 1, false},
        {"points of two colours", 20000, false, true},
        {"nulls drawn", 20000, false, false, true, tnIgnore},
        {"nulls skipped", 20000, false, false, true, tnSkip},
        {"nulls not painted", 20000, false, false, true, tnDontPaint},
        {"a two-pixel pen (kept piece by piece)", 20000, false, false, false, tnIgnore, 2, false},
        {"fewer points than columns", 200, false, false, false, tnIgnore, 1, false},
        {"fewer points than columns, pointers", 200, true, false, false, tnIgnore, 1, false},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.What);
        TPointerBitmapChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetSeriesColor(clBlue);
        s.LinePen().SetWidth(c.PenWidth);
        s.Pointer().SetVisible(c.Pointers);
        s.Pointer().SetStyle(psCircle);
        s.Pointer().SetHorizSize(3);
        s.Pointer().SetVertSize(3);
        s.SetTreatNulls(c.Treat);
        PointerCase fill{"", c.Points, psCircle};
        fill.Colours = c.Colours;
        fill.Nulls = c.Nulls;
        FillNoisyCurve(s, fill);
        test::ScaleAxis(chart.Bottom, 0, c.Points - 1, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        s.CalcVisiblePointRange();

        s.MergeColumns = false;
        const std::vector<uint32_t> pieces = chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int pieceCalls = chart.Calls;
        s.MergeColumns = true;
        const std::vector<uint32_t> merged = chart.Pixels([&] { s.DrawVisiblePoints(); });
        const int mergedCalls = chart.Calls;

        const TPictureDifference d = ComparePointerPictures(pieces, merged);
        EXPECT_GT(d.Marked, chart.Plot.Width() / 2);
        EXPECT_EQ(d.Differ, 0) << "first at " << d.FirstDiffer % 400 << "," << d.FirstDiffer / 400;
        if (c.FewerCalls) EXPECT_LT(mergedCalls * 5, pieceCalls) << mergedCalls << " calls for " << pieceCalls;
        else EXPECT_LE(mergedCalls, pieceCalls);
        s.SetParentChart(nullptr);
    }
}

}  // namespace
}  // namespace qmx
