// Line, point and area series in a whole drawing pass of the axis panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "charts/canvas/effects/blending.h"
#include "charts/engine/series-types/series_line.h"
#include "engine_test_chart.h"

namespace qmx::test {
namespace {

struct LineChart : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    std::unique_ptr<TEngineTestChart> chart;
    void SetUp() override {
        InstallChartEffects(lib);
        chart = std::make_unique<TEngineTestChart>(nullptr, &lib);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(false);
    }
};

TEST_F(LineChart, AxesSpanTheStackedSumsOfPositivesAndNegatives) {
    auto& a = NewSeries<TLineSeries>(*chart);
    auto& b = NewSeries<TLineSeries>(*chart);
    auto& c = NewSeries<TLineSeries>(*chart);
    const double values[3][3] = {{10, -5, 4}, {-5, -6, 8}, {20, 3, -7}};
    TLineSeries* series[3] = {&a, &b, &c};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 3; ++i) series[s]->AddPointXY(i, values[s][i]);
    c.SetStacked(cssStack);
    chart->DrawRecorded();
    // Index 0: 10 + 20; index 1: -5 - 6; index 2: 4 + 8 and -7.
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMaximum, 30);
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMinimum, -11);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

TEST_F(LineChart, PointersAndMarksWidenTheAxisOffsets) {
    auto& s = NewSeries<TLineSeries>(*chart);
    for (int i = 0; i < 5; ++i) s.AddPointXY(i, i * i);
    s.Pointer().SetVisible(true);
    s.Pointer().SetHorizSize(6);
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().GetMinimumOffset(), 7);
    EXPECT_EQ(chart->BottomAxis().GetMaximumOffset(), 7);
    EXPECT_EQ(chart->LeftAxis().GetMaximumOffset(), 5);
    // Visible marks stand 8 pixels above their points (the callout's
    // Length): the top of the value axis makes room for them.
    // (An offset once taken stays the axis' own until set back to 0.)
    s.Marks().SetVisible(true);
    chart->LeftAxis().SetMaximumOffset(0);
    chart->DrawRecorded();
    EXPECT_EQ(chart->LeftAxis().GetMaximumOffset(), 8);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

TEST_F(LineChart, APassWithShadowPointersAndAreaLeavesTheAxesWhereTheyWere) {
    auto& line = NewSeries<TLineSeries>(*chart);
    auto& area = NewSeries<TAreaSeries>(*chart);
    for (int i = 0; i < 6; ++i) {
        line.AddPointXY(i, 10 + i);
        area.AddPointXY(i, 5 + (i % 3));
    }
    line.Pointer().SetVisible(true);
    line.Shadow().SetSize(4);
    line.OutLine().SetVisible(true);
    chart->DrawRecorded();
    const int start = chart->BottomAxis().PixelStart, end = chart->LeftAxis().PixelEnd;
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().PixelStart, start);
    EXPECT_EQ(chart->LeftAxis().PixelEnd, end);
    // Each point opens its own group inside the series'.
    const auto& e = chart->Entities();
    EXPECT_GE(std::count(e.begin(), e.end(), "+SeriesPointer"), 6);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
    EXPECT_TRUE(line.Pointer().GetVisible());
}

}  // namespace
}  // namespace qmx::test
