#include "evaluation/point_statistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/main_state.h"
#include "core/units.h"
#include "evaluation/flatness_run.h"
#include "evaluation/straightness_run.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kArcSecPointStatistics = 206264.8;

void AddPoint(TPunkt& list, double d, double xa, double xr) {
    TPunktItem& p = list.Add();
    p.Dystans = d;
    p.Xa = xa;
    p.Xr = xr;
}

TPunkt Points(std::initializer_list<std::tuple<double, double, double>> pts) {
    TPunkt list;
    for (auto [d, xa, xr] : pts) AddPoint(list, d, xa, xr);
    return list;
}

// Two cycles of five targets 0..40. Measured axis:
//   cycle 0 Xa 1 2 0 -1 3   Xr 0 1 2 -1 1
//   cycle 1 Xa 3 2 2  1 5   Xr 2 3 0  1 3
// Side axes: Dystans the readings (target + Xa), Xa/Xr the beam channels
// (X: 10 × the measured value, Y: the measured value + 7).
struct TwoCycleRun : ::testing::Test {
    TPositioningRun data;
    void SetUpFresh() {
        data = TPositioningRun{};
        SetUp();
    }
    void SetUp() override {
        const double xa[2][5] = {{1, 2, 0, -1, 3}, {3, 2, 2, 1, 5}};
        const double xr[2][5] = {{0, 1, 2, -1, 1}, {2, 3, 0, 1, 3}};
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = data.CurrentCycles.Add();
            for (int j = 0; j < 5; ++j) {
                const double target = 10.0 * j;
                AddPoint(cycle.Punkt, target, xa[c][j], xr[c][j]);
                AddPoint(cycle.Punkt_X, target + xa[c][j], 10 * xa[c][j], 10 * xr[c][j]);
                AddPoint(cycle.Punkt_Y, target + xa[c][j], xa[c][j] + 7, xr[c][j] + 7);
            }
        }
    }
    void Compute() {
        ComputeMeanCycle(data.CurrentCycles, data);
        ComputeCycleStatistics(data);
    }
};

TEST_F(TwoCycleRun, MeansPerPointAndAxis) {
    Compute();
    const double meanXa[5] = {2, 2, 1, 0, 4};
    const double meanXr[5] = {1, 2, 1, 0, 2};
    ASSERT_EQ(data.MeanPoints.Count(), 5);
    ASSERT_EQ(data.MeanPointsX.Count(), 5);
    ASSERT_EQ(data.MeanPointsY.Count(), 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(data.MeanPoints[j].Dystans, 10.0 * j);
        EXPECT_DOUBLE_EQ(data.MeanPoints[j].Xa, meanXa[j]);
        EXPECT_DOUBLE_EQ(data.MeanPoints[j].Xr, meanXr[j]);
        // Side lists keep the first cycle's positions.
        EXPECT_EQ(data.MeanPointsX[j].Dystans, data.CurrentCycles[0].Punkt_X[j].Dystans);
        EXPECT_DOUBLE_EQ(data.MeanPointsX[j].Xa, 10 * meanXa[j]);
        EXPECT_DOUBLE_EQ(data.MeanPointsY[j].Xr, meanXr[j] + 7);
    }
}

TEST_F(TwoCycleRun, ForwardBackwardAndPooledDeviations) {
    Compute();
    // Two values a, b: s = |a - b| / √2. Pooled at point 0: {1, 3, 0, 2},
    // mean 1.5, squared deviations 5, s = √(5/3).
    const double sXa[5] = {kSqrt2, 0, kSqrt2, kSqrt2, kSqrt2};
    ASSERT_EQ(data.SigmaPoints.Count(), 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(data.SigmaPoints[j].Xa, sXa[j], 1e-12) << j;
        EXPECT_NEAR(data.SigmaPoints[j].Xr, kSqrt2, 1e-12) << j;
        EXPECT_NEAR(data.SigmaPointsX[j].Xa, 10 * sXa[j], 1e-11) << j;
        EXPECT_NEAR(data.SigmaPointsY[j].Xa, sXa[j], 1e-12) << j;
    }
    EXPECT_NEAR(data.SigmaPoints[0].Dystans, std::sqrt(5.0 / 3.0), 1e-12);
    // Point 1: {2, 2, 1, 3}: mean 2, squared deviations 2, s = √(2/3).
    EXPECT_NEAR(data.SigmaPoints[1].Dystans, std::sqrt(2.0 / 3.0), 1e-12);
}

TEST_F(TwoCycleRun, MissingBackwardValueInALaterCycleIsNoValueOfThatCycle) {
    // Cycle 1 lacks the backward reading of point 4 (cycle 0 had 1): the
    // backward mean is cycle 0's alone, and so is the deviation's set.
    data.CurrentCycles[1].Punkt[4].Xr = kNoValue;
    data.CurrentCycles[1].Punkt_X[4].Xr = 0;
    data.CurrentCycles[1].Punkt_Y[4].Xr = 0;
    Compute();
    EXPECT_DOUBLE_EQ(data.MeanPoints[4].Xr, 1);
    EXPECT_DOUBLE_EQ(data.MeanPointsX[4].Xr, 10 * 1);
    EXPECT_DOUBLE_EQ(data.MeanPointsY[4].Xr, 8);
    EXPECT_DOUBLE_EQ(data.MeanPoints[4].Xa, 4);  // forward untouched
    EXPECT_EQ(data.SigmaPoints[4].Xr, 0);  // one value
    // Pooled over {3, 5, 1}: mean 3, squared deviations 8.
    EXPECT_NEAR(data.SigmaPoints[4].Dystans, std::sqrt(8.0 / 2), 1e-12);
}

TEST_F(TwoCycleRun, MissingBackwardValueInTheFirstCycle) {
    data.CurrentCycles[0].Punkt[4].Xr = kNoValue;
    Compute();
    EXPECT_DOUBLE_EQ(data.MeanPoints[4].Xr, 3);
    // The side lists follow the measured axis' missing mark.
    EXPECT_DOUBLE_EQ(data.MeanPointsX[4].Xr, 30);
}

TEST_F(TwoCycleRun, BackwardMissingInEveryCycleGivesZeroMeanAndDeviation) {
    for (TCyklItem& c : data.CurrentCycles) c.Punkt[2].Xr = kNoValue;
    Compute();
    EXPECT_EQ(data.MeanPoints[2].Xr, 0);
    EXPECT_EQ(data.SigmaPoints[2].Xr, 0);
}

TEST_F(TwoCycleRun, OneCycleMeansAreItsValuesAndDeviationsZero) {
    data.CurrentCycles.Delete(1);
    Compute();
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(data.MeanPoints[j].Xa, data.CurrentCycles[0].Punkt[j].Xa);
        EXPECT_EQ(data.MeanPoints[j].Xr, data.CurrentCycles[0].Punkt[j].Xr);
        EXPECT_EQ(data.SigmaPoints[j], TPunktItem{});
        EXPECT_EQ(data.SigmaPointsY[j], TPunktItem{});
    }
}

TEST_F(TwoCycleRun, EmptyRunEmptiesTheLists) {
    Compute();
    data.CurrentCycles.Clear();
    Compute();
    EXPECT_EQ(data.MeanPoints.Count(), 0);
    EXPECT_EQ(data.MeanPointsX.Count(), 0);
    EXPECT_EQ(data.SigmaPoints.Count(), 0);
    EXPECT_EQ(data.SigmaPointsY.Count(), 0);
}

TEST_F(TwoCycleRun, UnpreparedCyclesStillGiveMeansAndDeviationsOfTheFirstCyclesPoints) {
    // Runs that never went through the report preparation (MPS axes, files):
    // points beyond the first cycle's length have no place in the lists and
    // are left out; every point of the lists is still a mean over the cycles.
    struct Damage {
        const char* what;
        void (*apply)(TCykl&);
    };
    const Damage cases[] = {
        {"later cycle longer",
         [](TCykl& c) {
             for (TPunkt* l : {&c[1].Punkt, &c[1].Punkt_X, &c[1].Punkt_Y}) AddPoint(*l, 50, 100, 100);
         }},
        {"later cycle longer in Punkt only", [](TCykl& c) { AddPoint(c[1].Punkt, 50, 100, 100); }},
        {"later cycle longer, a third cycle follows",
         [](TCykl& c) {
             // A third cycle holding the mean of the first two leaves every
             // mean unchanged, once it is summed at all.
             TCyklItem third;
             for (int j = 0; j < 5; ++j) {
                 const double xa = (c[0].Punkt[j].Xa + c[1].Punkt[j].Xa) / 2;
                 const double xr = (c[0].Punkt[j].Xr + c[1].Punkt[j].Xr) / 2;
                 AddPoint(third.Punkt, 10.0 * j, xa, xr);
                 AddPoint(third.Punkt_X, 10.0 * j, 10 * xa, 10 * xr);
                 AddPoint(third.Punkt_Y, 10.0 * j, xa + 7, xr + 7);
             }
             for (TPunkt* l : {&c[1].Punkt, &c[1].Punkt_X, &c[1].Punkt_Y}) AddPoint(*l, 50, 100, 100);
             c.Add() = third;
         }},
    };
    const double meanXa[5] = {2, 2, 1, 0, 4};
    const double meanXr[5] = {1, 2, 1, 0, 2};
    for (const Damage& d : cases) {
        SetUpFresh();
        d.apply(data.CurrentCycles);
        EXPECT_NO_THROW(Compute()) << d.what;
        ASSERT_EQ(data.MeanPoints.Count(), 5) << d.what;
        ASSERT_EQ(data.SigmaPoints.Count(), 5) << d.what;
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(data.MeanPoints[j].Dystans, 10.0 * j) << d.what;
            EXPECT_DOUBLE_EQ(data.MeanPoints[j].Xa, meanXa[j]) << d.what << " " << j;
            EXPECT_DOUBLE_EQ(data.MeanPoints[j].Xr, meanXr[j]) << d.what << " " << j;
            EXPECT_DOUBLE_EQ(data.MeanPointsX[j].Xa, 10 * meanXa[j]) << d.what << " " << j;
            EXPECT_DOUBLE_EQ(data.MeanPointsY[j].Xr, meanXr[j] + 7) << d.what << " " << j;
        }
        if (data.CurrentCycles.Count() == 2) {
            // Two cycles a, b: s = |a - b| / √2, as in the prepared run.
            EXPECT_NEAR(data.SigmaPoints[0].Xa, kSqrt2, 1e-12) << d.what;
            EXPECT_NEAR(data.SigmaPoints[4].Xr, kSqrt2, 1e-12) << d.what;
            EXPECT_NEAR(data.SigmaPoints[0].Dystans, std::sqrt(5.0 / 3.0), 1e-12) << d.what;
        }
    }
}

TEST_F(TwoCycleRun, ShortSideListOfALaterCycleLeavesThatCycleOutOfThePoint) {
    // Cycle 1 lacks the side readings of its last point: like a missing
    // backward value they are no values of that cycle, and nothing stops early.
    data.CurrentCycles[1].Punkt_X.Delete(4);
    data.CurrentCycles[1].Punkt_Y.Delete(4);
    EXPECT_NO_THROW(Compute());
    EXPECT_DOUBLE_EQ(data.MeanPoints[4].Xa, 4);
    EXPECT_DOUBLE_EQ(data.MeanPointsX[4].Xa, 30);  // cycle 0 only: 10 · 3
    EXPECT_DOUBLE_EQ(data.MeanPointsY[3].Xa, (6 + 8) / 2.0);
    EXPECT_EQ(data.SigmaPointsX[4].Xa, 0);  // one value
    EXPECT_NEAR(data.SigmaPointsX[3].Xa, 20 / kSqrt2, 1e-12);
}

// Side axes holding one list between them (a one-axis run's copies of its
// measured axis) get the statistics the same lists held apart get, the
// means and deviations then held once; a list shared in some cycles only
// is computed on its own.
TEST_F(TwoCycleRun, AxesHoldingOneListGetTheSameStatisticsHeldOnce) {
    struct TShareCase {
        const char* what;
        int cycles;
        bool xSharesMain, ySharesX, onlyFirstCycle;
        bool meanXShared, meanYShared;  // with the main list / with X
    };
    const TShareCase cases[] = {
        {"Y shares X", 2, false, true, false, false, true},
        {"X and Y share the main axis", 2, true, true, false, true, true},
        {"X shares the main axis", 2, true, false, false, true, false},
        {"shared in the first cycle only", 2, false, true, true, false, false},
        {"one cycle", 1, false, true, false, false, true},
    };
    for (const TShareCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPositioningRun apart;
        TPositioningRun shared;
        for (int k = 0; k < c.cycles; ++k) {
            const TCyklItem& source = data.CurrentCycles[k];
            TCyklItem& a = apart.CurrentCycles.Add();
            TCyklItem& h = shared.CurrentCycles.Add();
            a.Punkt = h.Punkt = source.Punkt;
            h.Punkt_X = source.Punkt_X;
            h.Punkt_Y = source.Punkt_Y;
            const bool share = k == 0 || !c.onlyFirstCycle;
            if (c.xSharesMain && share) h.Punkt_X.Share(h.Punkt);
            if (c.ySharesX && share) h.Punkt_Y.Share(h.Punkt_X);
            // The same values, each in a store of its own.
            a.Punkt_X = h.Punkt_X;
            a.Punkt_Y = h.Punkt_Y;
        }
        for (TPositioningRun* r : {&apart, &shared}) {
            ComputeMeanCycle(r->CurrentCycles, *r);
            ComputeCycleStatistics(*r);
        }
        EXPECT_EQ(shared.MeanPoints, apart.MeanPoints);
        EXPECT_EQ(shared.MeanPointsX, apart.MeanPointsX);
        EXPECT_EQ(shared.MeanPointsY, apart.MeanPointsY);
        EXPECT_EQ(shared.SigmaPoints, apart.SigmaPoints);
        EXPECT_EQ(shared.SigmaPointsX, apart.SigmaPointsX);
        EXPECT_EQ(shared.SigmaPointsY, apart.SigmaPointsY);
        EXPECT_EQ(shared.MeanPointsX.SharesWith(shared.MeanPoints), c.meanXShared);
        EXPECT_EQ(shared.MeanPointsY.SharesWith(shared.MeanPointsX) ||
                      shared.MeanPointsY.SharesWith(shared.MeanPoints),
                  c.meanYShared);
        // One cycle: every deviation is 0, one list of zeros for all axes.
        if (c.cycles == 1) {
            EXPECT_TRUE(shared.SigmaPointsX.SharesWith(shared.SigmaPoints));
            EXPECT_TRUE(shared.SigmaPointsY.SharesWith(shared.SigmaPoints));
        }
    }
}

TEST_F(TwoCycleRun, FiguresOfTheMeanAndSigmaLists) {
    Compute();
    const TPunkt& m = data.MeanPoints;
    const TPunkt& s = data.SigmaPoints;
    const double r = 3 * kSqrt2;
    // Forward: max(m + 3s) = 4 + r (point 4), min(m - 3s) = 0 - r (point 3).
    const TAccuracyFigures a = ComputeAccuracyFigures(m, s);
    EXPECT_NEAR(a.AccuracyForward, 4 + 2 * r, 1e-12);
    // Backward: max 2 + r, min 0 - r.
    EXPECT_NEAR(a.AccuracyBackward, 2 + 2 * r, 1e-12);
    EXPECT_NEAR(a.AccuracyBidirectional, 4 + 2 * r, 1e-12);
    // Centres 1.5 2 1 0 3.
    EXPECT_NEAR(a.MeanSpan, 3, 1e-12);
    // W = |B| + 3(s↑ + s↓): point 4 B = 2, W = 2 + 2r; point 3 B = 0, W = 2r.
    EXPECT_NEAR(a.PositionalUncertainty, (3 + 1 + r) - (0 - r), 1e-12);

    const TDeviationFigures d = ComputePositionDeviationFigures(m);
    EXPECT_DOUBLE_EQ(d.DeviationForward, 4);
    EXPECT_DOUBLE_EQ(d.DeviationBackward, 2);
    EXPECT_DOUBLE_EQ(d.DeviationBidirectional, 4);

    const TRepeatabilityFigures p = ComputeRepeatabilityFigures(m, s);
    EXPECT_NEAR(p.RepeatabilityForward, 6 * kSqrt2, 1e-12);
    EXPECT_NEAR(p.RepeatabilityBackward, 6 * kSqrt2, 1e-12);
    // Pooled largest at point 4: {3, 5, 1, 3}, squared deviations 8.
    EXPECT_NEAR(p.RepeatabilityPooled, 6 * std::sqrt(8.0 / 3.0), 1e-12);
    EXPECT_NEAR(p.ScatterPlusReversalMax, 2 + 2 * r, 1e-12);
    EXPECT_NEAR(p.RepeatabilityBidirectional, 2 + 2 * r, 1e-12);
    EXPECT_NEAR(p.ScatterMax, 2 * r, 1e-12);
    // Point 1 has s↑ = 0: (4 · 2r + r) / 5.
    EXPECT_NEAR(p.ScatterMean, 9 * r / 5, 1e-12);

    // Reversals 1 0 0 0 2.
    const TReversalFigures v = ComputeMeanAndMaxReversal(m);
    EXPECT_DOUBLE_EQ(v.ReversalMean, 3.0 / 5);
    EXPECT_DOUBLE_EQ(v.ReversalMax, 2);
}

TEST(PointFigures, OnePointMeanList) {
    const TPunkt m = Points({{0, 0.3, -0.2}});
    const TPunkt s = Points({{0.25, 0.1, 0.2}});
    const TDeviationFigures d = ComputePositionDeviationFigures(m);
    EXPECT_EQ(d.DeviationForward, 0);
    EXPECT_EQ(d.DeviationBackward, 0);
    EXPECT_NEAR(d.DeviationBidirectional, 0.5, 1e-15);
    EXPECT_NEAR(ComputeAccuracyFigures(m, s).AccuracyForward, 6 * 0.1, 1e-15);
    EXPECT_NEAR(ComputeRepeatabilityFigures(m, s).ScatterMean, 3 * 0.3, 1e-15);
}

TEST(PointFigures, SignedReversalMeanAndAbsoluteMax) {
    const TReversalFigures r = ComputeMeanAndMaxReversal(Points({{0, 1, 4}, {1, 2, 1}}));
    EXPECT_DOUBLE_EQ(r.ReversalMean, -1);
    EXPECT_DOUBLE_EQ(r.ReversalMax, 3);
}

TEST(PointFigures, EmptyListsGiveZeroFiguresInsteadOfDividingByZero) {
    const TPunkt empty;
    EXPECT_EQ(ComputeRepeatabilityFigures(empty, empty).ScatterMean, 0);
    EXPECT_EQ(ComputeMeanAndMaxReversal(empty).ReversalMean, 0);
    EXPECT_EQ(ComputeAccuracyFigures(empty, empty).AccuracyForward, 0);
}

// JIS B 6330 repeatability: half the range of a point's readings over the
// cycles, worked by hand from the signed readings. Readings either side of
// zero are as far apart as they read (-80 and +80 are 160 apart).
TEST(PointFigures, PointSpreadIsHalfTheSignedRangeOfEachPoint) {
    struct TSpreadCase {
        const char* Name;
        std::vector<std::array<double, 2>> Cycles;  // per cycle: point 0, point 1
        double Spread;
    };
    const TSpreadCase cases[] = {
        // Point 0: 3 - 1 = 2; point 1: 4 - 2 = 2 → 1.
        {"all above zero", {{1, 4}, {3, 2}, {2, 2.5}}, 1},
        // Point 0: -1 - (-3) = 2; point 1: -2 - (-6) = 4 → 2.
        {"all below zero", {{-1, -2}, {-3, -6}, {-2, -4}}, 2},
        // Point 0: 80 - (-80) = 160 → 80; point 1: 0.
        {"either side of zero", {{-80, 5}, {80, 5}}, 80},
        // Point 0: 2 - (-3) = 5; point 1: 2.5 - (-4) = 6.5 → 3.25.
        {"mixed", {{1, -4}, {-3, 2}, {2, 2.5}}, 3.25},
        // 0, 56.7, 113.3 and -203.1 at one point: (113.3 - (-203.1)) / 2
        // (folded onto their sizes they would give (203.1 - 0) / 2).
        {"four readings far either side", {{0, 0}, {56.7, 0}, {113.3, 0}, {-203.1, 0}}, 158.2},
    };
    for (const TSpreadCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TCykl cycles;
        for (const auto& row : k.Cycles) {
            TCyklItem& c = cycles.Add();
            for (int j = 0; j < 2; ++j) {
                AddPoint(c.Punkt, j, row[static_cast<size_t>(j)], 0);
                AddPoint(c.Punkt_X, j, 2 * row[static_cast<size_t>(j)], 0);
                AddPoint(c.Punkt_Y, j, 0, 0);
            }
        }
        EXPECT_NEAR(ComputeMaxPointSpread(cycles), k.Spread, 1e-9);
        EXPECT_NEAR(ComputeMaxPointSpreadX(cycles), 2 * k.Spread, 1e-9);
        EXPECT_DOUBLE_EQ(ComputeMaxPointSpreadY(cycles), 0);
    }
    EXPECT_EQ(ComputeMaxPointSpread(TCykl{}), -kNoValue);
}

// Only points measured both ways make a backlash; a cycle without one has none.
TEST(PointFigures, CycleMaxReversal) {
    TCykl cycles;
    TCyklItem& c0 = cycles.Add();
    c0.Punkt = Points({{0, 1, 3}, {1, -1, 0.5}});
    TCyklItem& c1 = cycles.Add();
    c1.Punkt = Points({{0, -5, kNoValue}, {1, 2, kNoValue}});
    TCyklItem& c2 = cycles.Add();
    c2.Punkt = Points({{0, 0.5, 0.25}, {1, -9, kNoValue}});  // stopped on the way back
    cycles.Add();  // begun, nothing measured
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, 0), 2.0);
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, 1), std::nullopt);
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, 2), 0.25);  // never |Xa| of a point without Xr
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, 3), std::nullopt);
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, 4), std::nullopt);
    EXPECT_EQ(ComputeCycleMaxReversal(cycles, -1), std::nullopt);
}

TEST(PointFigures, MeanVelocityAndRunningMean) {
    TCykl cycles;
    EXPECT_EQ(ComputeMeanVelocity(cycles, 0, 1), 0);
    cycles.Add().Punkt = Points({{4, 0, 0}, {6, 0, 0}, {11, 0, 0}});
    EXPECT_DOUBLE_EQ(ComputeMeanVelocity(cycles, 0, 1), 5);
    EXPECT_DOUBLE_EQ(ComputeMeanVelocity(cycles, 2, 2), 11);
    EXPECT_DOUBLE_EQ(ComputeMeanVelocity(cycles, -3, 1), 5);
    EXPECT_DOUBLE_EQ(ComputeMeanVelocity(cycles, 1, 99), 8.5);
    EXPECT_EQ(ComputeMeanVelocity(cycles, 2, 1), 0);
    EXPECT_DOUBLE_EQ(UpdateRunningMean(0, 123, 4), 4);
    EXPECT_DOUBLE_EQ(UpdateRunningMean(2, 5, 8), 6);
}

// ---- spans ----

TEST(Spans, StraightnessSpanOfTheSideLists) {
    TPositioningRun data;
    data.CurrentCycles.Add();
    data.StraightnessXPoints = Points({{0, 9, 0}, {1, -1, 0}, {2, 3, 0}});
    TStraightnessSpan s = ComputeStraightnessSpan(data, 0, 0, 1);
    EXPECT_EQ(s.MaxX, 3);
    EXPECT_EQ(s.MinX, -1);
    EXPECT_EQ(s.SpanX, 4);
    // An empty list: span 0, searches at their start values.
    EXPECT_EQ(s.SpanY, 0);
    EXPECT_EQ(s.MaxY, -kNoValue);
    EXPECT_EQ(s.MinY, kNoValue);
    EXPECT_EQ(ComputeStraightnessSpan(data, 0, 0, -5).SpanX, 10);
    // A cycle index beyond the run searches nothing.
    EXPECT_EQ(ComputeStraightnessSpan(data, 1, 0, 0).MaxX, -kNoValue);
}

TEST(Spans, StraightnessCycleSpanClipsItsRanges) {
    TStraightnessRun data;
    data.StraightnessCycles.Add().Punkt = Points({{0, 1, 5}, {1, 4, -2}, {2, -3, 0}, {3, 2, 8}});
    const TStraightnessCycleSpan s = ComputeStraightnessCycleSpan(data, 0, -2, 1, 1, 99);
    EXPECT_EQ(s.SpanXa, 3);  // 1, 4
    EXPECT_EQ(s.SpanXr, 10);  // -2, 0, 8
    EXPECT_EQ(ComputeStraightnessCycleSpan(data, 1, 0, 3, 0, 3).SpanXa, 0);
}

TEST(Spans, FlatnessSpanOverEveryLine) {
    TFlatnessRun run;
    EXPECT_EQ(ComputeFlatnessSpan(run), 0);
    run.FlatnessCycles.Add().Punkt = Points({{0, 1, 0}, {1, 2, 0}});
    run.FlatnessCycles.Add().Punkt = Points({{0, -0.5, 0}});
    EXPECT_DOUBLE_EQ(ComputeFlatnessSpan(run), 2.5);
}

// ---- reference lines ----

TEST(ReferenceLines, EndPointLineSlopesInArcSeconds) {
    TPunkt target;
    const TLineAngles a = RemoveEndPointLine(Points({{0, 0, 0}, {100, 1, 2}}), target);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[1].Dystans, 100);
    EXPECT_EQ(target[0].Xa, 0);
    EXPECT_NEAR(target[1].Xa, 0, 1e-15);
    EXPECT_NEAR(target[1].Xr, 0, 1e-15);
    EXPECT_DOUBLE_EQ(a.AngleXa, std::asin(0.01) * kArcSecPointStatistics);
    // Backward slope by the arctangent.
    EXPECT_DOUBLE_EQ(a.AngleXr, std::atan(0.02) * kArcSecPointStatistics);
}

TEST(ReferenceLines, EndPointLineDeviations) {
    TPunkt target;
    RemoveEndPointLine(Points({{10, 1, 0}, {20, 5, 1}, {30, 3, 4}}), target);
    EXPECT_DOUBLE_EQ(target[1].Xa, 3);  // line at 2
    EXPECT_DOUBLE_EQ(target[1].Xr, -1);  // line at 2
    EXPECT_EQ(target[2].Xa, 0);
}

TEST(ReferenceLines, SlopeBeyondOneGivesZeroArcsineAngle) {
    TPunkt target;
    const TLineAngles a = RemoveEndPointLine(Points({{0, 0, 0}, {1, 3, 3}}), target);
    EXPECT_EQ(a.AngleXa, 0);
    EXPECT_DOUBLE_EQ(a.AngleXr, std::atan(3.0) * kArcSecPointStatistics);
}

TEST(ReferenceLines, EqualEndPositionsCopyTheList) {
    const TPunkt source = Points({{5, 1, 2}, {7, 3, 4}, {5, 6, 8}});
    TPunkt target = Points({{9, 9, 9}});
    const TLineAngles a = RemoveEndPointLine(source, target);
    EXPECT_EQ(target, source);
    EXPECT_EQ(a.AngleXa, 0);
    EXPECT_EQ(a.AngleXr, 0);
}

TEST(ReferenceLines, LineInRangeTransformsEveryPointAndWritesTheMemo) {
    const TPunkt source = Points({{0, 5, 0}, {10, 1, 0}, {20, 2, 0}, {30, 3, 0}, {40, 9, 0}});
    TPunkt target;
    std::vector<std::string> memo;
    const TLineAngles a =
        RemoveEndPointLineInRange(source, target, 1, 3, [&](const std::string& s) { memo.push_back(s); });
    // Line through (10, 1) and (30, 3): value at d is 1 + (d - 10)/10.
    const double expected[5] = {5 - 0, 0, 0, 0, 9 - 4};
    ASSERT_EQ(target.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(target[i].Xa, expected[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(a.AngleXa, std::asin(0.1) * kArcSecPointStatistics);
    ASSERT_EQ(memo.size(), 5u);
    EXPECT_EQ(memo[0], "5");
    EXPECT_EQ(memo[4], "5");

    // A negative last index means the last point.
    TPunkt whole, endToEnd;
    RemoveEndPointLineInRange(source, whole, 0, -1);
    RemoveEndPointLine(source, endToEnd);
    EXPECT_EQ(whole, endToEnd);
}

// Points chosen on a longer line never leave the shorter one without
// deviations: the line through its end points is taken.
TEST(ReferenceLines, LineInRangeOutsideTheListTakesTheEndPoints) {
    const TPunkt source = Points({{0, 1, 0}, {10, 4, 0}, {20, 2, 0}, {30, 3, 0}});
    // End points (0, 1) and (30, 3): the line is 1 + d/15.
    const double expected[4] = {0, 4 - (1 + 10 / 15.0), 2 - (1 + 20 / 15.0), 0};
    for (const auto& [first, last] : {std::pair{1, 5}, std::pair{6, -1}, std::pair{-2, 2}, std::pair{4, 7}}) {
        SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(last));
        TPunkt target = Points({{1, 1, 1}});
        TLineAngles a;
        EXPECT_NO_THROW(a = RemoveEndPointLineInRange(source, target, first, last));
        ASSERT_EQ(target.Count(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(target[i].Xa, expected[i], 1e-12) << i;
        EXPECT_DOUBLE_EQ(a.AngleXa, std::asin(2 / 30.0) * kArcSecPointStatistics);
    }
}

TEST(ReferenceLines, LeastSquaresOnCollinearPointsLeavesZeros) {
    TPunkt target;
    const TLineAngles a = RemoveLeastSquaresLine(Points({{1, 3, -1}, {2, 3.5, -3}, {4, 4.5, -7}}), target);
    for (const TPunktItem& p : target) {
        EXPECT_NEAR(p.Xa, 0, 1e-12);
        EXPECT_NEAR(p.Xr, 0, 1e-12);
    }
    EXPECT_DOUBLE_EQ(a.AngleXa, std::atan(0.5) * kArcSecPointStatistics);
    EXPECT_DOUBLE_EQ(a.AngleXr, std::atan(-2.0) * kArcSecPointStatistics);
}

TEST(ReferenceLines, LeastSquaresOfOneOrEqualPositionsCopies) {
    TPunkt target;
    const TPunkt same = Points({{2, 1, 5}, {2, 3, 4}});
    const TLineAngles a = RemoveLeastSquaresLine(same, target);
    EXPECT_EQ(target, same);
    EXPECT_EQ(a.AngleXa, 0);
    RemoveLeastSquaresLine(TPunkt{}, target);
    EXPECT_EQ(target.Count(), 0);
}

// A side axis of a three-axis run, targets 0..40 mm, forward 1 4 2 3 5 µm
// and backward 2 1 3 6 4 µm; forward only or with a backward pass cut after
// 40, 30 and 20 the missing backward values hold the mark. The deviations
// are worked out by hand in µm:
//   end points, forward: line 1 + 0.1 d           -> 0 2 -1 -1 0
//   end points, backward: line 2 + 0.05 d         -> 0 -1.5 0 2.5 0
//   cut backward: line through (20, 3), (40, 4)   -> -- -- 0 2.5 0
//   points 0 and 3, forward: line 1 + d / 15      -> 0 7/3 -1/3 0 4/3
//   least squares, forward: 3 + 0.07 (d - 20)     -> -0.6 1.7 -1 -0.7 0.6
//   least squares, backward: 3.2 + 0.09 (d - 20)  -> 0.6 -1.3 -0.2 1.9 -1
//   least squares, cut: 13/3 + 0.05 (d - 30)      -> -- -- -5/6 5/3 -5/6
// A value never measured stays the mark and takes no part in the line.
TEST(ReferenceLines, ValuesNotMeasuredStayMarkedAndTakeNoPartInTheLine) {
    constexpr double N = kNoValue;
    const double forward[5] = {1, 4, 2, 3, 5};
    const double both[5] = {2, 1, 3, 6, 4};
    const double none[5] = {N, N, N, N, N};
    const double cut[5] = {N, N, 3, 6, 4};
    enum TLineKind { EndPoints, Points0And3, LeastSquares };
    struct TCase {
        const char* Name;
        const double* Backward;
        TLineKind Line;
        double Xa[5], Xr[5];
        double SlopeXr;  // µm per mm of the backward line
    };
    const TCase cases[] = {
        {"both ways, end points", both, EndPoints, {0, 2, -1, -1, 0}, {0, -1.5, 0, 2.5, 0}, 0.05},
        {"forward only, end points", none, EndPoints, {0, 2, -1, -1, 0}, {N, N, N, N, N}, 0},
        {"cut backward, end points", cut, EndPoints, {0, 2, -1, -1, 0}, {N, N, 0, 2.5, 0}, 0.05},
        {"cut backward, points 0 and 3", cut, Points0And3, {0, 7 / 3.0, -1 / 3.0, 0, 4 / 3.0}, {N, N, 0, 2.5, 0},
         0.05},
        {"both ways, least squares", both, LeastSquares, {-0.6, 1.7, -1, -0.7, 0.6}, {0.6, -1.3, -0.2, 1.9, -1},
         0.09},
        {"forward only, least squares", none, LeastSquares, {-0.6, 1.7, -1, -0.7, 0.6}, {N, N, N, N, N}, 0},
        {"cut backward, least squares", cut, LeastSquares, {-0.6, 1.7, -1, -0.7, 0.6},
         {N, N, -5 / 6.0, 5 / 3.0, -5 / 6.0}, 0.05},
    };
    const auto mm = [](double um) { return um >= kNoValue ? um : um / 1000; };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPunkt source;
        for (int i = 0; i < 5; ++i) AddPoint(source, 10.0 * i, mm(forward[i]), mm(c.Backward[i]));
        TPunkt target;
        const TLineAngles a = c.Line == EndPoints     ? RemoveEndPointLine(source, target)
            : c.Line == Points0And3                   ? RemoveEndPointLineInRange(source, target, 0, 3)
                                                      : RemoveLeastSquaresLine(source, target);
        ASSERT_EQ(target.Count(), 5);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(target[i].Dystans, 10.0 * i);
            EXPECT_NEAR(target[i].Xa, mm(c.Xa[i]), 1e-12);
            if (c.Xr[i] >= kNoValue) {
                EXPECT_EQ(target[i].Xr, kNoValue);
            } else {
                EXPECT_NEAR(target[i].Xr, mm(c.Xr[i]), 1e-12);
            }
        }
        EXPECT_NEAR(a.AngleXr, std::atan(c.SlopeXr / 1000) * kArcSecPointStatistics, 1e-6);
    }
}

// ---- one-list operations ----

TEST(PointListOperations, InterpolateAtPosition) {
    const TPunkt list = Points({{0, 1, 10}, {10, 3, 20}, {20, 7, 40}});
    struct Case {
        double position;
        bool useXr;
        double value;
        int index;
    };
    const Case cases[] = {
        {-5, false, 1, 0},  // before the first point
        {0, false, 1, 0},  // exactly on a point
        {10, true, 20, 1}, {5, false, 2, 1},  // between
        {15, true, 30, 2}, {25, false, 7, 3},  // beyond: last value, index = count
    };
    for (const Case& c : cases) {
        const TInterpolation r = InterpolateAtPosition(list, c.useXr, c.position);
        EXPECT_DOUBLE_EQ(r.Value, c.value) << c.position;
        EXPECT_EQ(r.Index, c.index) << c.position;
    }
    const TInterpolation e = InterpolateAtPosition(TPunkt{}, false, 1);
    EXPECT_EQ(e.Value, 0);
    EXPECT_EQ(e.Index, 0);
}

TEST(PointListOperations, LinearRampIsLinearInTheIndex) {
    TPunkt list = Points({{0, 0, 5}, {1, 0, 5}, {50, 0, 5}});
    AddLinearRamp(list, true, 1, 3);
    EXPECT_EQ(list[0].Xr, 6);
    EXPECT_EQ(list[1].Xr, 7);
    EXPECT_EQ(list[2].Xr, 8);
    EXPECT_EQ(list[2].Xa, 0);
    TPunkt one = Points({{0, 1, 0}});
    AddLinearRamp(one, false, 2, 9);
    EXPECT_EQ(one[0].Xa, 3);
}

TEST(PointListOperations, TentCorrectionBetweenPointsFourAndFive) {
    TPunkt list;
    for (int i = 0; i <= 10; ++i) AddPoint(list, i, 0, 0);
    TieLineAtPosition(list, false, 0, 4.5, 1, 99);
    // Rising from point 0 over i/(k-1) with k = 5, falling towards point 10.
    const double expected[11] = {0, 0.25, 0.5, 0.75, 1, 1, 0.8, 0.6, 0.4, 0.2, 0};
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(list[i].Xa, expected[i], 1e-15) << i;
    EXPECT_NEAR(InterpolateAtPosition(list, false, 4.5).Value, 1, 1e-15);
}

TEST(PointListOperations, TentCorrectionKeepsPointsUpToTheStartIndex) {
    TPunkt list;
    for (int i = 0; i <= 10; ++i) AddPoint(list, i, 0, 2);
    TieLineAtPosition(list, true, 2, 4.5, 3, 8);
    // d = 1; the rising side still measured from point 0; points from the
    // end index on keep their values.
    const double expected[11] = {2, 2, 2, 2.75, 3, 3, 2.8, 2.6, 2, 2, 2};
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(list[i].Xr, expected[i], 1e-15) << i;
}

// ---- independent oracle ----

TEST(StatisticsOracle, RandomRunAgreesWithNumpy) {
    std::mt19937 rng(20240607);
    std::normal_distribution<double> noise(0, 0.004);
    std::uniform_real_distribution<double> uni(0, 1);
    constexpr int kCycles = 7, kPoints = 23;
    TPositioningRun data;
    std::ostringstream rows;
    rows.precision(17);
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& cycle = data.CurrentCycles.Add();
        for (int j = 0; j < kPoints; ++j) {
            const double target = 25.0 * j + 0.5 * j * j;
            const double xa = 1e-4 * j + noise(rng);
            // A few backward readings missing in later cycles.
            const bool missing = c > 0 && uni(rng) < 0.08;
            const double xr = missing ? kNoValue : 1e-4 * j - 0.003 + noise(rng);
            AddPoint(cycle.Punkt, target, xa, xr);
            AddPoint(cycle.Punkt_X, target + xa, noise(rng), missing ? 0 : noise(rng));
            AddPoint(cycle.Punkt_Y, target + xa, 0.01 + noise(rng), missing ? 0 : noise(rng));
            int axis = 0;
            for (const TPunkt* l : {&cycle.Punkt, &cycle.Punkt_X, &cycle.Punkt_Y}) {
                const TPunktItem& p = (*l)[j];
                rows << c << ' ' << j << ' ' << axis++ << ' ' << p.Dystans << ' ' << p.Xa << ' ' << p.Xr << '\n';
            }
        }
    }
    ComputeMeanCycle(data.CurrentCycles, data);
    ComputeCycleStatistics(data);

    const auto r =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/stats_oracle.py'", rows.str());
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    const TPunkt* means[3] = {&data.MeanPoints, &data.MeanPointsX, &data.MeanPointsY};
    const TPunkt* sigmas[3] = {&data.SigmaPoints, &data.SigmaPointsX, &data.SigmaPointsY};
    TPunkt deviations[3];
    TLineAngles angles[3];
    for (int a = 0; a < 3; ++a) angles[a] = RemoveLeastSquaresLine(*means[a], deviations[a]);

    std::istringstream in(r.Out);
    std::string kind;
    int lines = 0;
    while (in >> kind) {
        int axis, point;
        double v1, v2, v3;
        ++lines;
        if (kind == "mean") {
            in >> axis >> point >> v1 >> v2 >> v3;
            const TPunktItem& m = (*means[axis])[point];
            EXPECT_EQ(m.Dystans, v1);
            EXPECT_NEAR(m.Xa, v2, 1e-15) << axis << ' ' << point;
            EXPECT_NEAR(m.Xr, v3, 1e-15) << axis << ' ' << point;
        } else if (kind == "sigma") {
            in >> axis >> point >> v1 >> v2 >> v3;
            const TPunktItem& s = (*sigmas[axis])[point];
            EXPECT_NEAR(s.Xa, v1, 1e-12) << axis << ' ' << point;
            EXPECT_NEAR(s.Xr, v2, 1e-12) << axis << ' ' << point;
            EXPECT_NEAR(s.Dystans, v3, 1e-12) << axis << ' ' << point;
        } else if (kind == "lsq") {
            in >> axis >> v1 >> v2;
            EXPECT_NEAR(angles[axis].AngleXa, std::atan(v1) * kArcSecPointStatistics, 1e-6) << axis;
            EXPECT_NEAR(angles[axis].AngleXr, std::atan(v2) * kArcSecPointStatistics, 1e-6) << axis;
        } else if (kind == "dev") {
            in >> axis >> point >> v1 >> v2;
            EXPECT_NEAR(deviations[axis][point].Xa, v1, 1e-12) << axis << ' ' << point;
            EXPECT_NEAR(deviations[axis][point].Xr, v2, 1e-12) << axis << ' ' << point;
        } else {
            FAIL() << "unexpected oracle line " << kind;
        }
    }
    EXPECT_EQ(lines, 3 * (3 * kPoints + 1));
}

}  // namespace
}  // namespace qmx
