// The arrow series: arrows kept with their ends through sorted inserts,
// ends taken into the axes, line arrows flat and filled ones in 3D, see-
// through arrows, the hit test, samples, streams and the gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "figure_canvas.h"
#include "figure_series_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

std::vector<double> ValuesOfSeriesArrow(const TChartValueList& l) { return {l.Values().begin(), l.Values().end()}; }

// A chart whose bottom and left axes run 0..100 over the plot rectangle
// (100, 50)-(600, 450): value (x, y) lies at pixel (100 + 5x, 450 - 4y).
struct ArrowChart : test::TFigureSeriesChart<TArrowSeries> {
    explicit ArrowChart(bool is3D) : TFigureSeriesChart(is3D, {0, 100, 100, 600}, {0, 100, 50, 450}) {}
};

// ---- points and their ends -----------------------------------------------------------------
TEST(ArrowSeries, AppendInsertsInXOrderWithItsEndsAndARefusalLeavesEveryList) {
    TArrowSeries s(nullptr);
    ASSERT_EQ(s.XValues().GetOrder(), loAscending);
    struct Append {
        double X0, Y0, X1, Y1;
        int Index;
    };
    const Append appends[] = {
        {5, 50, 55, 500, 0}, {1, 10, 11, 100, 0}, {3, 30, 33, 300, 1}, {9, 90, 99, 900, 3}, {3, 31, 34, 310, 2}};
    for (const Append& a : appends) EXPECT_EQ(s.AppendArrow(a.X0, a.Y0, a.X1, a.Y1), a.Index) << a.X0;
    EXPECT_EQ(ValuesOfSeriesArrow(s.GetStartXValues()), (std::vector<double>{1, 3, 3, 5, 9}));
    EXPECT_EQ(ValuesOfSeriesArrow(s.GetStartYValues()), (std::vector<double>{10, 30, 31, 50, 90}));
    EXPECT_EQ(ValuesOfSeriesArrow(s.EndXValues()), (std::vector<double>{11, 33, 34, 55, 99}));
    EXPECT_EQ(ValuesOfSeriesArrow(s.EndYValues()), (std::vector<double>{100, 300, 310, 500, 900}));
    EXPECT_EQ(&s.GetStartXValues(), &s.XValues());
    EXPECT_EQ(s.EndXValues().GetName(), "EndX");
    EXPECT_EQ(s.EndYValues().GetName(), "EndY");

    s.OnBeforeAdd = [](TChartSeries&) { return false; };
    EXPECT_EQ(s.AppendArrow(2, 2, 2, 2), -1);
    for (const TChartValueList* l : {&s.XValues(), &s.YValues(), &s.EndXValues(), &s.EndYValues()})
        EXPECT_EQ(l->Count(), 5) << l->GetName();

    // A deleted arrow takes its ends along.
    s.OnBeforeAdd = nullptr;
    s.DeletePoint(1);
    EXPECT_EQ(ValuesOfSeriesArrow(s.EndXValues()), (std::vector<double>{11, 34, 55, 99}));
}

TEST(ArrowSeries, ConstructionDefaults) {
    TArrowSeries s(nullptr);
    EXPECT_TRUE(s.XValues().GetDateTime());
    EXPECT_TRUE(s.EndXValues().GetDateTime());
    EXPECT_FALSE(s.EndYValues().GetDateTime());
    EXPECT_FALSE(s.SearchVisibleRange);
    EXPECT_FALSE(s.Pointer().GetInflateMargins());
    EXPECT_FALSE(s.Marks().Pen().GetVisible());
    EXPECT_TRUE(s.Marks().GetTransparent());
    EXPECT_EQ(s.GetArrowPercent(), 50);
    EXPECT_EQ(s.GetArrowWidth(), 4);
    EXPECT_EQ(s.GetArrowHeight(), 4);
    EXPECT_FALSE(s.OffersPointerStyles());
    EXPECT_EQ(s.EditorClassName(), "TArrowSeriesEditor");
}

TEST(ArrowSeries, ArrowSizesAreThePointerSizes) {
    TArrowSeries s(nullptr);
    s.SetArrowWidth(9);
    s.SetArrowHeight(13);
    EXPECT_EQ(s.Pointer().GetHorizSize(), 9);
    EXPECT_EQ(s.Pointer().GetVertSize(), 13);
    s.Pointer().SetHorizSize(6);
    s.Pointer().SetVertSize(20);
    EXPECT_EQ(s.GetArrowWidth(), 6);
    EXPECT_EQ(s.GetArrowHeight(), 20);
    // The pointer's check guards the arrow too.
    EXPECT_THROW(s.SetArrowWidth(0), ChartException);
    EXPECT_EQ(s.GetArrowWidth(), 6);
}

// ---- extremes ------------------------------------------------------------------------------
TEST(ArrowSeries, ExtremesTakeInBothEndsOfEveryArrow) {
    TArrowSeries s(nullptr);
    s.AppendArrow(10, 20, 15, 25);
    s.AppendArrow(30, 40, -5, 90);
    s.AppendArrow(20, 5, 70, -8);
    EXPECT_EQ(s.SmallestXValue(), -5);
    EXPECT_EQ(s.LargestXValue(), 70);
    EXPECT_EQ(s.SmallestYValue(), -8);
    EXPECT_EQ(s.LargestYValue(), 90);
}

struct ArrowPanel : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    std::unique_ptr<test::TEngineTestChart> chart;
    void SetUp() override {
        InstallChartEffects(lib);
        chart = std::make_unique<test::TEngineTestChart>(nullptr, &lib);
        chart->SetBounds(0, 0, 400, 300);
        chart->SetView3D(false);
    }
};

TEST_F(ArrowPanel, AnEndOutsideTheOtherArrowsWidensTheAxes) {
    auto& s = test::NewSeries<TArrowSeries>(*chart);
    s.XValues().SetDateTime(false);
    s.EndXValues().SetDateTime(false);
    s.AppendArrow(10, 10, 20, 20);
    s.AppendArrow(15, 12, 18, 16);
    chart->DrawRecorded();
    EXPECT_DOUBLE_EQ(chart->BottomAxis().ScaleMinimum, 10);
    EXPECT_DOUBLE_EQ(chart->BottomAxis().ScaleMaximum, 20);
    s.AppendArrow(12, 14, 60, -30);
    chart->DrawRecorded();
    EXPECT_DOUBLE_EQ(chart->BottomAxis().ScaleMaximum, 60);
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMinimum, -30);
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMaximum, 20);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

// A fully see-through arrow leaves the chart as it was; an opaque one
// paints its pen colour (pixels of a real bitmap).
TEST_F(ArrowPanel, TransparencyHundredLeavesThePixelsUnderTheArrow) {
    auto& s = test::NewSeries<TArrowSeries>(*chart);
    s.XValues().SetDateTime(false);
    s.EndXValues().SetDateTime(false);
    s.SetSeriesColor(0x0000FF);
    s.AppendArrow(0, 50, 100, 50);
    for (TChartAxis* a : {&chart->LeftAxis(), &chart->BottomAxis()}) {
        a->SetAutomatic(false);
        a->SetMinimum(0);
        a->SetMaximum(100);
    }
    auto redPixels = [&] {
        auto bmp = chart->MakeBitmap(clWhite, TRect{0, 0, 400, 300});
        int red = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (bmp->GetPixel(x, y) == 0x0000FF) ++red;
        return red;
    };
    EXPECT_GT(redPixels(), 100);
    s.SetTransparency(100);
    EXPECT_EQ(redPixels(), 0);
}

// ---- drawing -------------------------------------------------------------------------------
TEST(ArrowSeries, FlatChartsDrawLineArrowsIn3DFilledOnes) {
    for (bool is3D : {false, true}) {
        ArrowChart c(is3D);
        c.series.Pointer().Pen().SetColor(clDefault);
        c.series.SetArrowWidth(10);
        c.series.SetArrowHeight(16);
        c.series.SetArrowPercent(30);
        c.series.AppendArrow(10, 10, 50, 10, "", 0x00FF00);
        c.DrawAll();
        // The series' middle depth: 30 in its 3D slot (20..40), 10 flat.
        const std::string arrow =
            std::string("Arrow ") + (is3D ? "1 150,410 350,410 10 16 30 30" : "0 150,410 350,410 10 16 10 30");
        EXPECT_EQ(c.Canvas().Calls, (std::vector<std::string>{arrow})) << is3D;
        const TColor pen = c.Canvas().ReferenceCanvas()->Pen().GetColor();
        EXPECT_EQ(pen, 0x00FF00) << is3D;
        const auto device = c.Canvas().Recorder().Recorder().Calls("Polygon");
        if (is3D) {
            // One filled polygon of seven points, in the point colour.
            ASSERT_EQ(device.size(), 1u);
            EXPECT_EQ(c.Canvas().ReferenceCanvas()->Brush().GetColor(), 0x00FF00);
            EXPECT_TRUE(c.Canvas().Lines.empty());
        } else {
            // The shaft to the tip, then the two strokes of the head.
            EXPECT_TRUE(device.empty());
            ASSERT_EQ(c.Canvas().Lines.size(), 3u);
            EXPECT_EQ(c.Canvas().Lines[0].X0, 150);
            EXPECT_EQ(c.Canvas().Lines[0].X1, 350);
            EXPECT_EQ(c.Canvas().Lines[1].X0, 350);
            EXPECT_EQ(c.Canvas().Lines[2].X0, 350);
            for (const test::TEntityLine& l : c.Canvas().Lines) EXPECT_EQ(l.Color, 0x00FF00);
        }
    }
}

TEST(ArrowSeries, TransparencyBlendsOverThePolygonBoundsGrownByOne) {
    ArrowChart c(false);
    c.series.SetArrowWidth(10);
    c.series.SetArrowHeight(16);
    c.series.AppendArrow(10, 10, 50, 10);
    c.DrawAll();
    EXPECT_TRUE(c.Canvas().BlendAreas.empty());
    for (int t : {40, 100}) {
        c.series.SetTransparency(t);
        c.DrawAll();
        // The head reaches 5 pixels above and below the shaft at y 410; the
        // tail starts at x 150, the tip at 350.
        ASSERT_EQ(c.Canvas().BlendAreas.size(), 1u) << t;
        EXPECT_EQ(c.Canvas().BlendAreas[0], (TRect{150, 405, 351, 416})) << t;
        EXPECT_EQ(c.Canvas().BlendsFinished, std::vector<int>{t});
    }
    // The pointer keeps its own transparency.
    EXPECT_EQ(c.series.Pointer().GetTransparency(), 0);
    // A failing arrow still ends its blend.
    c.series.SetTransparency(30);
    c.Canvas().ClearAll();
    c.Canvas().ThrowOnArrow = true;
    EXPECT_THROW(c.series.DrawPoint(0), std::runtime_error);
    EXPECT_EQ(c.Canvas().BlendsFinished, std::vector<int>{30});
}

TEST(ArrowSeries, ScreenEndsComeFromTheEndValuesThroughTheAxes) {
    ArrowChart c(false);
    c.series.AppendArrow(20, 25, 60, 75);
    EXPECT_EQ(c.series.StartScreenPoint(0), (TPoint{200, 350}));
    EXPECT_EQ(c.series.EndScreenPoint(0), (TPoint{400, 150}));
}

// ---- hit test ------------------------------------------------------------------------------
TEST(ArrowSeries, FlatHitsAreWithinThreePixelsOfTheShaftOrTheHeadStrokes) {
    ArrowChart c(false);
    c.series.SetArrowWidth(20);
    c.series.SetArrowHeight(20);
    c.series.AppendArrow(10, 10, 50, 10);  // (150, 410) to (350, 410)
    c.series.AppendArrow(30, 10, 40, 10);  // lies on the first one
    c.series.AppendArrow(80, 80, 80, 80);  // zero length at (500, 130)
    // The head strokes run from the tip back to (330, 400) and (330, 420).
    struct Case {
        int X, Y, Index;
    };
    const Case cases[] = {
        {250, 410, 0},  // on the shaft: the first arrow in index order
        {250, 414, 0},  // 4 pixels off: the tolerance of 3 takes one more
        {250, 415, -1}, {146, 410, 0}, {145, 410, -1}, {330, 400, 0},  // the head's outer corner
        {340, 401, 0},  // 4 pixels beside the stroke, 9 off the shaft
        {500, 130, 2},  {504, 130, 2}, {505, 130, -1}, {503, 133, -1},  // 4.24 pixels off the start
        {500, 126, 2},
    };
    for (const Case& k : cases) EXPECT_EQ(c.series.PointIndexAt(k.X, k.Y), k.Index) << k.X << "," << k.Y;
    // The zero-length arrow draws nothing.
    c.Canvas().ClearAll();
    c.series.DrawPoint(2);
    EXPECT_TRUE(c.Canvas().Lines.empty());
    EXPECT_TRUE(c.Canvas().Recorder().Recorder().Calls("Polygon").empty());
}

TEST(ArrowSeries, In3DAHitLiesInsideTheArrowPolygon) {
    ArrowChart c(true);
    c.series.SetArrowWidth(20);
    c.series.SetArrowHeight(20);
    c.series.AppendArrow(10, 10, 50, 10);
    c.series.AppendArrow(80, 80, 80, 80);
    // The body is 10 pixels wide (50 % of the head), projected at the
    // series' middle depth 30.
    const TPoint mid = c.Canvas().ProjectToScreen(250, 410, 30);
    EXPECT_EQ(c.series.PointIndexAt(mid.X, mid.Y), 0);
    EXPECT_EQ(c.series.PointIndexAt(mid.X, mid.Y + 8), -1);
    // Beside the body, within the head (7.5 pixels each side at x 335).
    const TPoint head = c.Canvas().ProjectToScreen(335, 416, 30);
    EXPECT_EQ(c.series.PointIndexAt(head.X, head.Y), 0);
    // A zero-length arrow has no polygon: nothing hits it in 3D.
    const TPoint dot = c.Canvas().ProjectToScreen(500, 130, 30);
    EXPECT_EQ(c.series.PointIndexAt(dot.X, dot.Y), -1);
}

// ---- samples -------------------------------------------------------------------------------
// Each arrow starts at MinX plus a random integer below N x StepX (the
// starts do not walk), then Y0, X1 = X0 + r, Y1 = Y0 + r, drawn in that
// order; without a chart MinX is today (the X values are date-times),
// StepX 1, MinY 0 and DifY 1000.
TEST(ArrowSeries, RandomSamplesStartFromMinXEveryTime) {
    TArrowSeries s(nullptr);
    TChartRandom random(1234);
    TChartRandom mirror(1234);
    const int n = 6;
    s.AddRandomSamples(random, n, false);
    ASSERT_EQ(s.PointCount(), n);
    const double today = std::floor(Now());
    std::vector<double> x0, y0, x1, y1;
    for (int i = 0; i < n; ++i) {
        x0.push_back(today + mirror.Next(n));
        y0.push_back(mirror.Next(1000));
        x1.push_back(x0.back() + mirror.Next(n));
        y1.push_back(y0.back() + mirror.Next(1000));
    }
    // The X list sorts the arrows; compare them as sets of four values.
    std::vector<std::vector<double>> want, got;
    for (int i = 0; i < n; ++i) {
        want.push_back({x0[i], y0[i], x1[i], y1[i]});
        got.push_back({s.XValues().GetValueAt(i), s.YValues().GetValueAt(i), s.EndXValues().GetValueAt(i),
                       s.EndYValues().GetValueAt(i)});
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    for (int i = 0; i < n; ++i) EXPECT_LT(s.XValues().GetValueAt(i), today + n);
}

// ---- copying, streams, gallery -------------------------------------------------------------
TEST(ArrowSeries, AssignCopiesPercentAndTransparencyAndOnlyArrowsAreCopied) {
    TArrowSeries a(nullptr), b(nullptr);
    a.SetArrowPercent(70);
    a.SetTransparency(35);
    a.SetArrowWidth(11);
    b.Assign(a);
    EXPECT_EQ(b.GetArrowPercent(), 70);
    EXPECT_EQ(b.GetTransparency(), 35);
    EXPECT_EQ(b.GetArrowWidth(), 11);
    TPointSeries p(nullptr);
    p.Pointer().SetTransparency(60);
    b.Assign(p);
    EXPECT_EQ(b.GetTransparency(), 35);
    EXPECT_TRUE(b.CanCopyFrom(a));
    EXPECT_FALSE(b.CanCopyFrom(b));
    EXPECT_FALSE(b.CanCopyFrom(p));
}

TEST(ArrowSeries, StreamRoundTripThroughTheEngineRegistration) {
    TArrowSeries s(nullptr);
    s.SetName("Arrows");
    s.SetArrowPercent(40);
    s.SetTransparency(25);
    s.SetArrowWidth(6);
    s.SetArrowHeight(10);
    s.AppendArrow(1, 2, 3, 4);
    s.AppendArrow(5, 6, 7, 8);
    const std::string text = test::ObjectTextOf(s);
    for (const char* line : {"ArrowPercent = 40", "ArrowWidth = 6", "ArrowHeight = 10", "Transparency = 25",
                             "StartXValues.Name = 'X'", "XValues.Name = 'X'", "EndXValues.Name = 'EndX'"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    TMemoryStream m;
    WriteComponentToStream(s, m);
    m.SetPosition(0);
    TClassRegistry reg;
    TChartEngineContext context(reg);
    std::unique_ptr<TArrowSeries> r(dynamic_cast<TArrowSeries*>(ReadComponentFromStream(m, reg)));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetArrowPercent(), 40);
    EXPECT_EQ(r->GetTransparency(), 25);
    EXPECT_EQ(r->GetArrowWidth(), 6);
    EXPECT_EQ(r->GetArrowHeight(), 10);
    EXPECT_EQ(ValuesOfSeriesArrow(r->EndXValues()), (std::vector<double>{3, 7}));
    EXPECT_EQ(ValuesOfSeriesArrow(r->EndYValues()), (std::vector<double>{4, 8}));
}

TEST(ArrowSeries, EveryGallerySubTypeAppliesAndTheThumbnailHasThreeArrows) {
    TArrowSeries probe(nullptr);
    std::vector<std::string> names;
    probe.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    // The point series' rows without the pointer styles.
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient"}));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        TArrowSeries s(nullptr);
        EXPECT_NO_THROW(s.ApplyGallerySubType(i)) << names[static_cast<size_t>(i)];
        EXPECT_EQ(s.Pointer().GetStyle(), psRectangle) << names[static_cast<size_t>(i)];
    }
    TArrowSeries s(nullptr);
    s.ApplyGallerySubType(1);
    EXPECT_TRUE(s.GetColorEachPoint());
    s.ApplyGallerySubType(3);
    EXPECT_EQ(s.Pointer().Brush().GetStyle(), bsClear);

    for (bool enabled : {true, false}) {
        ArrowChart c(false);
        c.series.SetupAsGalleryThumbnail(enabled, 0);
        EXPECT_EQ(c.series.PointCount(), 3);
        EXPECT_EQ(c.series.GetArrowWidth(), 12);
        EXPECT_EQ(c.series.GetArrowHeight(), 12);
        if (!enabled) EXPECT_EQ(c.series.GetSeriesColor(), clSilver);
    }
}

TEST(ArrowSeries, TheGalleryOffersTheArrowOnceOnTheExtendedPage) {
    TClassRegistry reg;
    TChartEngineContext context(reg);
    RegisterArrowSeriesType(context);
    RegisterArrowSeriesType(context);
    const TPlotSeriesType* t = context.SeriesTypes().Find(&TArrowSeries::StaticClassInfo());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Description.Key, "Arrow");
    EXPECT_EQ(t->PageTitle.Key, "Extended");
    EXPECT_EQ(t->PreviewSeriesCount, 2);
    EXPECT_EQ(context.SeriesTypes().Count(), 1);
}

}  // namespace
}  // namespace qmx
