// The measuring bar on real charts shown off-screen: it draws on the
// chart's window image, gives every pixel back once the cross moves to
// another chart, and zooms the axes to the dragged values.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/chart_measuring_bar.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/shell/measuring_bar.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// The chart's window image as it is now.
std::vector<uint32_t> Snapshot(TCustomChart& chart) {
    TBitmap copy;
    copy.SetSize(chart.GetWidth(), chart.GetHeight());
    const TRect all{0, 0, chart.GetWidth(), chart.GetHeight()};
    copy.Canvas().CopyRect(all, chart.WindowCanvas(), all);
    return copy.ToArgb();
}

int RedPixelsInRow(TCustomChart& chart, int y) {
    const std::vector<uint32_t> img = Snapshot(chart);
    int n = 0;
    for (int x = 0; x < chart.GetWidth(); ++x)
        if ((img[static_cast<size_t>(y) * chart.GetWidth() + x] & 0xFFFFFF) == 0xFF0000) ++n;
    return n;
}

struct MeasuringBarChart : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TApplication app;
    TForm* form = nullptr;
    TChart* left = nullptr;
    TChart* right = nullptr;
    TMainFields fields;
    TMeasuringBar bar{fields};

    TChart* MakeChart(const char* name, int x) {
        auto* chart = new TChart(form);
        chart->SetName(name);
        chart->SetParent(form);
        chart->SetBounds(x, 0, 400, 300);
        chart->SetView3D(false);
        chart->Legend().SetVisible(false);
        auto* s = new TFastLineSeries(chart);
        for (int i = 0; i <= 100; ++i) s->AddPointXY(i, (i * 37 % 11) * 1.0);
        chart->AttachSeries(*s);
        return chart;
    }
    void SetUp() override {
        fields.WindowActive = true;
        form = new TForm(&app);
        form->SetBounds(0, 0, 820, 320);
        left = MakeChart("PredkoscWykresChart", 0);
        right = MakeChart("OtherChart", 410);
        form->Show();
        test_input::ProcessEvents();
        left->Repaint();
        right->Repaint();
    }
    // The axis value at a pixel, from the plot rectangle and the axis range.
    static double ValueAtX(TCustomChart& c, int x) {
        const TRect& r = c.PlotRect;
        const TChartAxis& a = c.BottomAxis();
        return a.GetMinimum() + (a.GetMaximum() - a.GetMinimum()) * (x - r.Left) / (r.Right - r.Left);
    }
    static double ValueAtY(TCustomChart& c, int y) {
        const TRect& r = c.PlotRect;
        const TChartAxis& a = c.LeftAxis();
        return a.GetMaximum() - (a.GetMaximum() - a.GetMinimum()) * (y - r.Top) / (r.Bottom - r.Top);
    }
};

TEST_F(MeasuringBarChart, CrossShowsAndTheChartIsAsBeforeOnceItMovesOff) {
    TChartBarSurface a(*left), b(*right);
    const std::vector<uint32_t> before = Snapshot(*left);
    const int y = (left->PlotRect.Top + left->PlotRect.Bottom) / 2;
    const int x = (left->PlotRect.Left + left->PlotRect.Right) / 2;
    for (int i = 0; i < 4; ++i) bar.MouseMove(a, x, y, false);
    EXPECT_GT(RedPixelsInRow(*left, y), (left->PlotRect.Right - left->PlotRect.Left) / 3);  // dashed
    EXPECT_NE(Snapshot(*left), before);
    bar.MouseMove(a, x + 25, y + 17, false);
    EXPECT_LE(RedPixelsInRow(*left, y), 1);  // where the new vertical line crosses
    bar.MouseMove(b, 50, 50, false);
    EXPECT_EQ(Snapshot(*left), before);
}

// Past the chart's edge: the plot area's corner is where the cross goes;
// the box of a very narrow chart is cut, nothing fails.
TEST_F(MeasuringBarChart, EdgesAndNarrowChartsAreCut) {
    right->SetBounds(410, 0, 30, 300);
    right->Repaint();
    TChartBarSurface b(*right);
    const std::vector<uint32_t> before = Snapshot(*right);
    bar.SkipMoves = 0;
    EXPECT_NO_THROW(bar.MouseMove(b, 5000, -40, false));
    EXPECT_EQ(bar.CursorX, right->PlotRect.Right);
    EXPECT_EQ(bar.CursorY, right->PlotRect.Top);
    EXPECT_LT(bar.BoxLeft, 0);
    bar.MouseMove(b, -5000, 5000, false);
    TChartBarSurface a(*left);
    bar.MouseMove(a, 10, 10, false);
    EXPECT_EQ(Snapshot(*right), before);
}

TEST_F(MeasuringBarChart, DragZoomsToTheDraggedValuesAndBackUp) {
    TChartBarSurface a(*left);
    const TRect plot = left->PlotRect;
    const double xMin = left->BottomAxis().GetMinimum(), xMax = left->BottomAxis().GetMaximum();
    const double yMin = left->LeftAxis().GetMinimum(), yMax = left->LeftAxis().GetMaximum();
    const int x0 = plot.Left + 60, y0 = plot.Top + 40, x1 = plot.Left + 200, y1 = plot.Top + 150;
    const double wantX0 = ValueAtX(*left, x0), wantX1 = ValueAtX(*left, x1);
    const double wantY0 = ValueAtY(*left, y1), wantY1 = ValueAtY(*left, y0);
    const double pixelX = (xMax - xMin) / (plot.Right - plot.Left), pixelY = (yMax - yMin) / (plot.Bottom - plot.Top);

    bar.MouseDown(a, pgVelocity, TBarButton::Left, x0, y0);
    bar.MouseUp(a, TBarButton::Left, x1, y1);
    EXPECT_NEAR(left->BottomAxis().GetMinimum(), wantX0, pixelX);
    EXPECT_NEAR(left->BottomAxis().GetMaximum(), wantX1, pixelX);
    EXPECT_NEAR(left->LeftAxis().GetMinimum(), wantY0, pixelY);
    EXPECT_NEAR(left->LeftAxis().GetMaximum(), wantY1, pixelY);

    // To the upper left: back to the whole range.
    bar.MouseDown(a, pgVelocity, TBarButton::Left, x1, y1);
    bar.MouseUp(a, TBarButton::Left, x0, y0);
    EXPECT_DOUBLE_EQ(left->BottomAxis().GetMinimum(), xMin);
    EXPECT_DOUBLE_EQ(left->BottomAxis().GetMaximum(), xMax);
    EXPECT_DOUBLE_EQ(left->LeftAxis().GetMinimum(), yMin);
    EXPECT_DOUBLE_EQ(left->LeftAxis().GetMaximum(), yMax);

    // Shorter than 4 % of the width (16 pixels): the plot area, a change
    // within a pixel.
    bar.MouseDown(a, pgVelocity, TBarButton::Left, x0, y0);
    bar.MouseUp(a, TBarButton::Left, x0 + 15, y0 + 100);
    EXPECT_NEAR(left->BottomAxis().GetMinimum(), xMin, 1.5 * pixelX);
    EXPECT_NEAR(left->BottomAxis().GetMaximum(), xMax, 1.5 * pixelX);
    EXPECT_NEAR(left->LeftAxis().GetMinimum(), yMin, 1.5 * pixelY);
    EXPECT_NEAR(left->LeftAxis().GetMaximum(), yMax, 1.5 * pixelY);
}

}  // namespace
}  // namespace qmx
