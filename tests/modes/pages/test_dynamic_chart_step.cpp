// The dynamic page's chart step on a real chart: two series reused over many
// redraws, holding exactly the evaluation's points.
#include "modes/pages/dynamic/dynamic_chart_step.h"

#include <gtest/gtest.h>

#include <memory>

#include "charts/engine/chart.h"
#include "charts/engine/series-types/series_fastline.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

TEST(DynamicChartStep, SeriesAreReusedAndHoldTheEvaluationsPoints) {
    test::EnsureGuiSession();
    auto chart = std::make_unique<TChart>(nullptr);
    TDynamicChartStep step(*chart);
    TDynamicChartData data;
    data.HasValueSeries = true;
    for (int i = 0; i < 500; ++i) data.Values.push_back({i * 0.005, (i % 7) - 3.0});
    data.ZeroLine = {{0, 0}, {2.495, 0}};
    for (int i = 0; i < 1000; ++i) step.Fill(data);
    EXPECT_EQ(chart->NumberOfSeries(), 2);
    ASSERT_EQ(step.Values().PointCount(), 500);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(step.Values().XValueAt(i), data.Values[size_t(i)].X);
        EXPECT_EQ(step.Values().YValueAt(i), data.Values[size_t(i)].Y);
    }
    EXPECT_EQ(step.ZeroLine().PointCount(), 2);
    step.Fill(TDynamicChartData{});  // no cycle: nothing drawn
    EXPECT_EQ(step.Values().PointCount(), 0);
    EXPECT_EQ(chart->NumberOfSeries(), 2);
}

}  // namespace
}  // namespace qmx
