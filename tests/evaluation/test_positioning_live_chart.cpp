// The live charts and grids of the positioning page against the live add and
// the redraw as the positioning readings describe them.
#include "evaluation/positioning_live_chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/main_state.h"
#include "evaluation/recording_live_sink.h"

namespace qmx {
namespace {

using K = TLiveSeriesKind;

struct Live : ::testing::Test {
    TMainState state;
    TPositioningRun run;
    TRecordingLiveSink sink;
    TPositioningLiveChart live{state, run, sink};

    void SetUp() override {
        live.Options.Format.DecimalSeparator = '.';
        live.Options.Today = [] { return "13.12.2026"; };
    }
    // Cycle c's point at target t with forward and backward deviation (mm).
    void Point(int c, double t, double xa, double xr, double sx = 0, double sy = 0) {
        while (run.CurrentCycles.Count() <= c) run.CurrentCycles.Add();
        TCyklItem& cycle = run.CurrentCycles[c];
        cycle.Punkt.Add() = {t, xa, xr};
        cycle.Punkt_X.Add() = {t + 0.01, sx, sx + 0.001};
        cycle.Punkt_Y.Add() = {t - 0.01, sy, sy - 0.001};
    }
};

TEST_F(Live, LinearForwardAddsToTheLinesAndWritesItsRowBackwardOnlyColumnTwo) {
    Point(0, 0, 0, kNoValue);
    Point(0, 100, 0.0005, kNoValue, 0.002, -0.003);
    live.AddPositioningPointToChart(0, 1, false);
    EXPECT_EQ(sink.Of(0, K::ForwardLine), (TRecordingLiveSink::Points{{100, 0.5}}));
    EXPECT_EQ(sink.Of(1, K::ForwardLine), (TRecordingLiveSink::Points{{100, 2}}));
    EXPECT_EQ(sink.Of(2, K::ForwardLine), (TRecordingLiveSink::Points{{100, -3}}));
    EXPECT_TRUE(sink.Of(0, K::ForwardPoints).empty());  // linear: lines only
    EXPECT_EQ(sink.RowCounts, (std::array<int, 3>{3, 3, 3}));
    EXPECT_EQ(sink.Cell(0, 0, 2), "2");
    EXPECT_EQ(sink.Cell(0, 1, 2), "0.5");
    EXPECT_EQ(sink.Cell(1, 1, 2), "2.0");

    run.CurrentCycles[0].Punkt[1].Xr = -0.0005;
    live.AddPositioningPointToChart(0, 1, true);
    EXPECT_EQ(sink.Of(0, K::BackwardLine), (TRecordingLiveSink::Points{{100, -0.5}}));
    EXPECT_EQ(sink.Cell(0, 2, 2), "-0.5");
    EXPECT_EQ(sink.RowCounts[0], 3);

    // The point-number axis moves the main chart's X only.
    live.Options.PointNumberAxis = true;
    live.AddPositioningPointToChart(0, 0, false);
    EXPECT_EQ(sink.Of(0, K::ForwardLine).front(), (std::pair<double, double>{1, 0}));
    EXPECT_EQ(sink.Of(1, K::ForwardLine).front().first, 0);
}

TEST_F(Live, RotaryLiveBackwardWritesOnlyTheMainTableAndTargetsShowAsDegreesAndMinutes) {
    state.Modes.RotaryMode.Set(true);
    state.Modes.RotaryRun = true;
    live.Options.Units.RotaryMode = true;
    live.Options.Units.AngleUnit = 0;  // arc seconds
    live.Options.ShowTargetColumn = true;
    Point(0, 3725, 0.5, kNoValue, 0.1, 0.2);
    live.AddPositioningPointToChart(0, 0, false);
    EXPECT_EQ(sink.Cell(0, 0, 1), "1\u00B0 2'");
    run.CurrentCycles[0].Punkt[0].Xr = 0.25;
    live.AddPositioningPointToChart(0, 0, true);
    EXPECT_FALSE(sink.Cell(0, 2, 1).empty());
    EXPECT_TRUE(sink.Cell(1, 2, 1).empty());
    EXPECT_TRUE(sink.Cell(2, 2, 1).empty());
    live.RedrawPositioningChart(true);
    EXPECT_EQ(sink.Cell(0, 0, 0), "Ref");
    EXPECT_EQ(sink.Cell(0, 0, 1), "1\u00B0 2'");
}

TEST_F(Live, PilgrimLinesShowTheRunningMeanAndThePointsEachReading) {
    state.Modes.PositioningMethod = 1;
    const double xa[3] = {0.001, 0.002, 0.006};
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 5; ++p) Point(c, 10.0 * p, p == 4 ? xa[c] : 0, kNoValue);
    }
    for (int p = 0; p < 5; ++p)
        for (int c = 0; c < 3; ++c) live.AddPositioningPointToChart(c, p, false);
    // After cycle 2 of point 4: the line's point 4 is the mean of three
    // readings, overwritten in place; the points series holds every reading.
    ASSERT_EQ(sink.Of(0, K::ForwardLine).size(), 5u);
    EXPECT_NEAR(sink.Of(0, K::ForwardLine)[4].second, 3.0, 1e-12);
    EXPECT_EQ(sink.Of(0, K::ForwardPoints).size(), 15u);
    EXPECT_EQ(sink.Cell(0, 1, 5), "3.0");
}

TEST_F(Live, RedrawOfARunWithoutPointsLeavesTheHeadersAndAxisIncrementsOne) {
    run.CurrentCycles.Add();
    live.RedrawPositioningChart(false);
    ASSERT_EQ(sink.AxesCalls.size(), 1u);
    EXPECT_FALSE(sink.AxesCalls[0].AnyPoint);
    EXPECT_EQ(sink.RowCounts, (std::array<int, 3>{2, 2, 2}));
    EXPECT_EQ(sink.Cell(0, 0, 0), "InfoNr");
    EXPECT_EQ(sink.Cell(2, 2, 0), "Xr [\u00B5m]");
    EXPECT_EQ(sink.BarSkipMoves, 3);
}

TEST_F(Live, RedrawShowsEveryCycleAsPointsAndTheLastCycleInLinesAndRows) {
    Point(0, 0, 0.001, 0.002);
    Point(0, 10, 0.003, kNoValue);
    Point(1, 0, -0.001, -0.002);
    live.RedrawPositioningChart(false);
    EXPECT_EQ(sink.Of(0, K::ForwardPoints).size(), 3u);
    EXPECT_EQ(sink.Of(0, K::BackwardPoints).size(), 2u);  // one Xr not measured
    EXPECT_EQ(sink.Of(0, K::ForwardLine), (TRecordingLiveSink::Points{{0, -1}}));
    ASSERT_EQ(sink.AxesCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(sink.AxesCalls[0].MinY, -2);
    EXPECT_DOUBLE_EQ(sink.AxesCalls[0].MaxY, 3);
    EXPECT_EQ(sink.Cell(0, 1, 1), "-1.0");
    EXPECT_EQ(sink.Cell(0, 1, 2), "");  // the earlier cycle's second point is not in the grid
}

// A redraw sizes each table once for the rows it fills: a table grown a
// row per point is laid out again per point, and a run of a million points
// then takes minutes to go back to its page.
TEST_F(Live, RedrawSetsEachTablesRowsOnceForTheRowsItFills) {
    struct Case {
        const char* Name;
        uint8_t Method;
        std::vector<int> CyclePoints;
        int Rows;  // the header row and the shown cycle's points
    };
    const Case cases[] = {
        {"linear: the last cycle's rows", 0, {800, 500}, 501},
        {"linear: one cycle", 0, {1000}, 1001},
        {"pilgrim: the longest cycle's rows", 1, {600, 600, 400}, 601},
        {"no point", 0, {0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        state.Modes.PositioningMethod = c.Method;
        run.CurrentCycles.Clear();
        for (size_t k = 0; k < c.CyclePoints.size(); ++k) {
            run.CurrentCycles.Add();
            for (int p = 0; p < c.CyclePoints[k]; ++p) Point(static_cast<int>(k), p, 0.001 * p, 0.002 * p);
        }
        sink = TRecordingLiveSink{};
        live.RedrawPositioningChart(false);
        EXPECT_EQ(sink.RowCounts, (std::array<int, 3>{c.Rows, c.Rows, c.Rows}));
        EXPECT_EQ(sink.RowCountCalls, (std::array<int, 3>{1, 1, 1}));
        if (c.Rows > 2) {
            EXPECT_NE(sink.Cell(0, 1, c.Rows - 1), "");
            EXPECT_NE(sink.Cell(2, 2, c.Rows - 1), "");
        }
    }
}

TEST_F(Live, TitlesCarryTheCycleAndPointWhileRunning) {
    live.SetPositioningChartTitles(1, 4);
    EXPECT_EQ(sink.Titles[0], (std::vector<std::string>{"InfoWykPoz - X - 13.12.2026"}));
    EXPECT_EQ(sink.Titles[1], (std::vector<std::string>{"InfoWykPoz - Y -13.12.2026"}));
    state.Modes.Run.Set(true);
    live.SetPositioningChartTitles(1, 4);
    EXPECT_EQ(sink.Titles[2].back(), "InfoCykl - 2 / InfoPunkt - 5");
    live.SetPositioningAxisTitles();
    EXPECT_EQ(sink.AxisTitles[0].first, "InfoBlad [ \u00B5m ]");
    EXPECT_EQ(sink.AxisTitles[0].second, "InfoDyst [ mm ]");
}

}  // namespace
}  // namespace qmx
