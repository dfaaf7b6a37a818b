// The positioning page's charts and grids as the live display writes them,
// and the chart editor deleting or retyping a live series mid-run.
#include "modes/pages/positioning/positioning_chart_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QScrollBar>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "core/main_state.h"
#include "evaluation/recording_live_sink.h"
#include "platform/controls/grids.h"
#include "platform/graphics/bitmap.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using K = TLiveSeriesKind;

struct ChartSink : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    std::array<TChart*, kLiveCharts> charts{};
    std::array<TStringGrid*, kLiveCharts> grids{};
    std::unique_ptr<TPositioningChartSink> sink;
    TMainState state;
    TPositioningRun run;

    void SetUp() override {
        for (int c = 0; c < kLiveCharts; ++c) {
            charts[c] = new TChart(owner.get());
            grids[c] = new TStringGrid(owner.get());
            grids[c]->SetColCount(3);
        }
        sink = std::make_unique<TPositioningChartSink>(*owner, charts, grids);
    }
    void TearDown() override { sink.reset(); }
    TChartSeries& Named(int chart, K kind) {
        TChartSeries* s = sink->Series(chart, kind);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // A run read from a file: one cycle of points both ways.
    void FillRun(int points) {
        run.CurrentCycles.Clear();
        TCyklItem& c = run.CurrentCycles.Add();
        for (int p = 0; p < points; ++p) {
            c.Punkt.Add() = {0.5 * p, 0.001 * (p % 7), 0.002 * (p % 5)};
            c.Punkt_X.Add() = {0.5 * p, 0.0, 0.0};
            c.Punkt_Y.Add() = {0.5 * p, 0.0, 0.0};
        }
    }
    // A linear run's point p of cycle 0 and its live add.
    void Store(TPositioningLiveChart& live, int p) {
        if (run.CurrentCycles.Count() == 0) run.CurrentCycles.Add();
        TCyklItem& c = run.CurrentCycles[0];
        c.Punkt.Add() = {10.0 * p, 0.001 * p, kNoValue};
        c.Punkt_X.Add();
        c.Punkt_Y.Add();
        live.AddPositioningPointToChart(0, p, false);
    }
};

TEST_F(ChartSink, SeriesAreMadeByNameAndLinesInsertByX) {
    EXPECT_EQ(Named(0, K::ForwardLine).GetName(), "PozycjonowaniePomiarDoPrzoduLineSeries");
    EXPECT_EQ(Named(2, K::BackwardPoints).GetName(), "PozycjonowaniePomiaryDoTyluYLineSeries");
    EXPECT_FALSE(Named(0, K::ZeroLine).GetShowInLegend());
    sink->AddXY(0, K::ForwardLine, 20, 1);
    sink->AddXY(0, K::ForwardLine, 10, 2);
    TChartSeries& line = Named(0, K::ForwardLine);
    ASSERT_EQ(line.PointCount(), 2);
    EXPECT_EQ(line.XValueAt(0), 10);
    EXPECT_EQ(line.YValueAt(0), 2);
    sink->AddXY(0, K::ForwardPoints, 20, 1);
    sink->AddXY(0, K::ForwardPoints, 10, 2);
    EXPECT_EQ(Named(0, K::ForwardPoints).XValueAt(0), 20);  // points keep their order
    sink->SetCell(1, 2, 3, "x");
    EXPECT_EQ(grids[1]->Cells(2, 3), "x");
}

TEST_F(ChartSink, ADeletedLiveSeriesIsNoLongerWrittenMidRun) {
    TPositioningLiveChart live(state, run, *sink);
    Store(live, 0);
    delete sink->Series(0, K::ForwardLine);  // the chart editor deletes it
    Store(live, 1);  // must not write into the freed series
    EXPECT_EQ(sink->Series(0, K::ForwardLine), nullptr);
    EXPECT_EQ(sink->SeriesCount(0, K::ForwardLine), 0);
    EXPECT_EQ(Named(1, K::ForwardLine).PointCount(), 2);  // the others go on
    live.RedrawPositioningChart(true);
    EXPECT_EQ(grids[0]->Cells(1, 2), "1.0");
}

TEST_F(ChartSink, ARetypedLiveSeriesIsReachedThroughItsReplacement) {
    TPositioningLiveChart live(state, run, *sink);
    Store(live, 0);
    TChartSeries* s = sink->Series(0, K::ForwardLine);
    ChangeSeriesClass(s, &TPointSeries::StaticClassInfo());
    ASSERT_NE(s, nullptr);
    Store(live, 1);
    EXPECT_EQ(sink->Series(0, K::ForwardLine), s);
    EXPECT_EQ(s->PointCount(), 2);  // the old point came with it, the new one followed
}

// A run read from a file goes back to its page in proportion to its points:
// the redraw lays each grid out (its scroll bar set) a fixed number of times,
// not once per point, and the grid ends as long as the run with its scroll
// bar shown.
TEST_F(ChartSink, ARedrawLaysEachGridOutOnceWhateverTheRunsLength) {
    for (int points : {10, 3000}) {
        SCOPED_TRACE(points);
        FillRun(points);
        std::array<int, kLiveCharts> layouts{};
        std::vector<QMetaObject::Connection> counting;
        for (int t = 0; t < kLiveCharts; ++t) {
            grids[t]->SetRowCount(2);
            grids[t]->SetBounds(0, 0, 300, 400);
            for (QScrollBar* bar : grids[t]->Widget()->findChildren<QScrollBar*>())
                if (bar->orientation() == Qt::Vertical)
                    counting.push_back(
                        QObject::connect(bar, &QScrollBar::rangeChanged, [&layouts, t] { ++layouts[t]; }));
        }
        TPositioningLiveChart live(state, run, *sink);
        live.RedrawPositioningChart(true);
        for (int t = 0; t < kLiveCharts; ++t) {
            SCOPED_TRACE(t);
            EXPECT_LE(layouts[t], 2);
            EXPECT_EQ(grids[t]->GetRowCount(), points + 1);
            EXPECT_FALSE(grids[t]->Cells(1, points).empty());
            // 300 pixels wide, less the vertical scroll bar once the rows outgrow 400 pixels.
            EXPECT_EQ(grids[t]->ClientWidth() < 300, points > 100);
        }
        for (const QMetaObject::Connection& c : counting) QObject::disconnect(c);
    }
}

// A redraw tells each live series of its points once: the chart is
// repainted a fixed number of times, not once per point, and every series
// ends out of its update bracket holding every reading. Batches nest.
TEST_F(ChartSink, ARedrawTellsEachSeriesOfItsPointsOnce) {
    for (int points : {10, 3000}) {
        SCOPED_TRACE(points);
        FillRun(points);
        int told = 0;
        for (int k : {static_cast<int>(K::ForwardPoints), static_cast<int>(K::BackwardLine)})
            Named(0, static_cast<K>(k)).OnAfterAdd = [&told](TChartSeries&, int) { ++told; };
        TPositioningLiveChart live(state, run, *sink);
        live.RedrawPositioningChart(true);
        EXPECT_EQ(told, 0);  // no point by point announcement
        for (int chart = 0; chart < kLiveCharts; ++chart)
            for (K kind : {K::ForwardPoints, K::BackwardPoints, K::ForwardLine, K::BackwardLine}) {
                EXPECT_EQ(Named(chart, kind).UpdateCount(), 0);
                EXPECT_EQ(Named(chart, kind).PointCount(), points);
            }
    }
    sink->BeginPointBatch();
    sink->BeginPointBatch();
    sink->EndPointBatch();
    EXPECT_EQ(Named(1, K::ForwardLine).UpdateCount(), 1);
    sink->EndPointBatch();
    EXPECT_EQ(Named(1, K::ForwardLine).UpdateCount(), 0);
    sink->EndPointBatch();  // one too many: nothing
    EXPECT_EQ(Named(1, K::ForwardLine).UpdateCount(), 0);
}

// A run read from a file holds no text per row on its page: the redraw's
// rows are made when the grids show them (rows a live run wrote before give
// way to them) and read as a sink written cell by cell reads; a reading the
// run adds afterwards is written into its row.
TEST_F(ChartSink, ARedrawsRowsAreMadeWhenShownAndReadAsWrittenOnes) {
    constexpr int kPoints = 3000;
    TCyklItem& c = run.CurrentCycles.Add();
    for (int p = 0; p < kPoints; ++p) {
        c.Punkt.Add() = {0.5 * p, 0.001 * (p % 7), p % 3 == 0 ? kNoValue : 0.002 * (p % 5)};
        c.Punkt_X.Add() = {0.5 * p, 0.003 * (p % 4), 0.004};
        c.Punkt_Y.Add() = {0.5 * p, 0.005, 0.006 * (p % 2)};
    }
    for (bool target : {false, true}) {
        SCOPED_TRACE(target);
        TPositioningLiveChart live(state, run, *sink);
        live.Options.ShowTargetColumn = target;
        for (int p = 0; p < 5; ++p) live.AddPositioningPointToChart(0, p, false);
        live.RedrawPositioningChart(true);
        TRecordingLiveSink written;
        TPositioningLiveChart reference(state, run, written);
        reference.Options = live.Options;
        reference.RedrawPositioningChart(true);
        for (int t = 0; t < kLiveCharts; ++t) {
            SCOPED_TRACE(t);
            EXPECT_LE(grids[t]->WrittenRows(), 1);  // the headings
            EXPECT_EQ(grids[t]->GetRowCount(), kPoints + 1);
            for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 1000, kPoints})
                for (int col = 0; col < 3; ++col) EXPECT_EQ(grids[t]->Cells(col, r), written.Cell(t, col, r)) << r << "," << col;
        }
        c.Punkt[0].Xr = 0.009;
        live.AddPositioningPointToChart(0, 0, true);
        EXPECT_EQ(grids[0]->Cells(2, 1), "9.0");
        EXPECT_EQ(grids[0]->Cells(1, 1), written.Cell(0, 1, 1));
        EXPECT_LE(grids[0]->WrittenRows(), 2);
        c.Punkt[0].Xr = kNoValue;
    }
}

// The live chart's error axis on a run whose errors span under a few
// micrometres, after the point-number item has scaled the
// empty run at start-up (increments 1): the redraw that makes the axis
// automatic makes its step automatic too, so the labels step by a 1-2-5
// value well under the range, not by whole units.
TEST_F(ChartSink, AnAutomaticErrorAxisLabelsASmallRunInFractions) {
    struct Row {
        std::vector<double> errors;  // µm, one cycle forward
        double atMost;  // the labels' step is below this...
        int atLeast;  // ...and there are at least this many labels
    };
    const Row rows[] = {
        {{-0.1, 0.5, 0.6, 0.4, -0.7}, 0.5, 5},  // −0.7…0.6 µm: a single "0" before
        {{0.0, 1.8, 0.9, 0.3}, 0.5, 5},  // 0…1.8: "0" and "1" before
        {{-0.02, 0.1, 0.05}, 0.05, 5},  // 0.12
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.errors.front() << ", " << r.errors[1]);
        run.CurrentCycles.Clear();
        TPositioningLiveChart live(state, run, *sink);
        live.Options.PointNumberAxis = true;
        live.RedrawPositioningChart(false);  // the empty run, as at start-up
        ASSERT_EQ(charts[0]->LeftAxis().GetIncrement(), 1);
        TCyklItem& c = run.CurrentCycles.Add();
        for (size_t p = 0; p < r.errors.size(); ++p) {
            c.Punkt.Add() = {2.0 * p, r.errors[p] / 1000, kNoValue};
            c.Punkt_X.Add();
            c.Punkt_Y.Add();
        }
        live.RedrawPositioningChart(true);
        TBitmap target;
        target.SetPixelFormat(pf32bit);
        target.SetSize(560, 420);
        charts[0]->SetBounds(0, 0, 560, 420);
        charts[0]->Draw(&target.Canvas(), TRect{0, 0, 560, 420});
        // The labels the drawing pass just placed, from its own scale.
        TChartAxis& left = charts[0]->LeftAxis();
        const std::vector<double> values = left.LinearLabelValues(left.LabelStepForAxis());
        EXPECT_GE(static_cast<int>(values.size()), r.atLeast);
        if (values.size() < 2) continue;
        const double step = std::fabs(values[0] - values[1]);
        EXPECT_LT(step, r.atMost);
        // Equal steps of a 1-2-5 value: 10^k times 1, 2 or 5.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
            << step;
        for (size_t i = 1; i < values.size(); ++i) EXPECT_NEAR(std::fabs(values[i] - values[i - 1]), step, step * 1e-6);
    }
}

}  // namespace
}  // namespace qmx
