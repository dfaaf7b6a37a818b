// The dynamic page's chart step on a real chart: two series reused over many
// redraws, holding exactly the evaluation's points; a series the chart
// editor replaced or removed is drawn as the chart now holds it.
#include "modes/pages/dynamic/dynamic_chart_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "modes/pages/common/chart_step.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/engine_series_edits.h"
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
        EXPECT_EQ(step.Values().Get()->XValueAt(i), data.Values[size_t(i)].X);
        EXPECT_EQ(step.Values().Get()->YValueAt(i), data.Values[size_t(i)].Y);
    }
    EXPECT_EQ(step.ZeroLine().PointCount(), 2);
    step.Fill(TDynamicChartData{});  // no cycle: nothing drawn
    EXPECT_EQ(step.Values().PointCount(), 0);
    EXPECT_EQ(chart->NumberOfSeries(), 2);
}

// The chart the step refilled draws the pixels of a chart whose two series
// were given the same points one AddPointXY at a time: with many points per
// pixel column (both column styles and every point drawn), after a refill
// over a longer and an unsorted earlier run, the bottom axis scaled from
// the X values.
TDynamicChartData DynamicStepRun(int n, double rate, double phase) {
    TDynamicChartData d;
    d.HasValueSeries = true;
    for (int i = 0; i < n; ++i) d.Values.push_back({i / rate, 5 * std::sin(i * 0.013 + phase) + std::sin(i * 0.71)});
    d.ZeroLine = {{0, 0}, {d.Values.back().X, 0}};
    return d;
}

std::vector<uint8_t> DynamicStepPixels(TChart& chart) {
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(640, 360);
    chart.Draw(&target.Canvas(), TRect{0, 0, 640, 360});
    std::vector<uint8_t> rows;
    for (int y = 0; y < 360; ++y) {
        const uint8_t* line = target.ScanLine(y);
        rows.insert(rows.end(), line, line + 640 * 4);
    }
    return rows;
}

TEST(DynamicChartStep, ARefilledChartDrawsThePixelsOfPointsAddedOneByOne) {
    test::EnsureGuiSession();
    struct Row {
        const char* Name;
        bool DrawAll;
        TDrawAllPointsStyle Style;
    };
    const Row rows[] = {{"every point", true, daFirst}, {"first of a column", false, daFirst},
                        {"extent of a column", false, daMinMax}};
    TDynamicChartData before = DynamicStepRun(90'000, 1000, 0.3);
    std::swap(before.Values[10], before.Values[20000]);  // X out of order
    const TDynamicChartData data = DynamicStepRun(40'000, 400, 1.1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        std::unique_ptr<TChart> charts[2] = {std::make_unique<TChart>(nullptr), std::make_unique<TChart>(nullptr)};
        for (auto& c : charts) {
            c->SetView3D(false);
            c->SetColor(clWhite);
            c->Legend().SetVisible(false);
            c->SetBounds(0, 0, 640, 360);
        }
        TDynamicChartStep step(*charts[0]);
        TFastLineSeries values, zero;
        values.SetSeriesColor(clBlue);
        zero.SetSeriesColor(clGray);
        charts[1]->AttachSeries(values);
        charts[1]->AttachSeries(zero);
        for (TFastLineSeries* s : {step.Values().As<TFastLineSeries>(), &values}) {
            s->SetDrawAllPoints(row.DrawAll);
            s->SetDrawAllPointsStyle(row.Style);
        }
        step.Fill(before);
        step.Fill(data);
        for (const TDynamicPoint& p : data.Values) values.AddPointXY(p.X, p.Y);
        for (const TDynamicPoint& p : data.ZeroLine) zero.AddPointXY(p.X, p.Y);
        ApplyAxisFormat(charts[1]->BottomAxis(), data.BottomAxis);
        ApplyAxisFormat(charts[1]->LeftAxis(), data.LeftAxis);
        EXPECT_TRUE(step.Values().Get()->XValues().KnownNonDecreasing());
        const std::vector<uint8_t> refilled = DynamicStepPixels(*charts[0]), added = DynamicStepPixels(*charts[1]);
        ASSERT_EQ(refilled.size(), added.size());
        EXPECT_TRUE(refilled == added);
        // The line is there at all: blue pixels in the plot.
        int blue = 0;
        for (size_t i = 0; i + 3 < refilled.size(); i += 4)
            blue += refilled[i] == 0xFF && refilled[i + 1] == 0 && refilled[i + 2] == 0;
        EXPECT_GT(blue, 1000);
        charts[1]->RemoveSeries(values);
        charts[1]->RemoveSeries(zero);
    }
}

// Each series edited as the chart editor does it (a type change, a
// deletion, a clone whose source is deleted, a type change undone), then
// a redraw, the clearing and a redraw again, and the step freed: the
// replacement holds the drawing, a removed series is not written, nothing
// is freed twice.
TEST(DynamicChartStep, ASeriesTheEditorReplacedOrRemovedIsDrawnAsTheChartNowHoldsIt) {
    test::EnsureGuiSession();
    auto chart = std::make_unique<TChart>(nullptr);
    const TDynamicChartData data = DynamicStepRun(300, 1000, 0);
    auto named = [&](const std::string& name) -> TChartSeries* {
        for (TChartSeries* s : chart->SeriesList())
            if (s->GetName() == name) return s;
        return nullptr;
    };
    const std::pair<const char*, int> series[] = {{"DynamicPomiarLineSeries", 300}, {"DynamicLiniaZeraLineSeries", 2}};
    for (const test::TEngineSeriesEdit& edit : test::EngineSeriesEdits())
        for (const auto& [name, points] : series) {
            SCOPED_TRACE(std::string(edit.Name) + " " + name);
            {
                TDynamicChartStep step(*chart);
                step.Fill(data);
                ASSERT_NE(named(name), nullptr);
                edit.Apply(named(name));
                ASSERT_EQ(named(name) == nullptr, edit.Removes);
                step.Fill(data);
                step.Clear();
                step.Fill(data);
                if (TChartSeries* now = named(name)) EXPECT_EQ(now->PointCount(), points);
            }
            EXPECT_EQ(chart->NumberOfSeries(), std::string(edit.Name).rfind("clone", 0) == 0 ? 1 : 0);
            for (TChartSeries* s : std::vector<TChartSeries*>(chart->SeriesList())) delete s;
        }
}

}  // namespace
}  // namespace qmx
