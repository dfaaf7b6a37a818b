// Circularity evaluation on synthetic runs round a circle of radius 15 mm:
// the ends found at the 30 mm mark, the deviations of an ellipse-like path,
// and runs in which no circle can be found.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "evaluation/circularity.h"

using namespace qmx;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A run of n = 4q + 1 samples whose circle starts at sample a (after the
// mark at a − 1) and ends at b (mark at b − 1). Between a and b the first
// pass deviates from the ideal path by eps·cos 2θ and the return pass by
// −eps·cos 2θ + offset; outside them the readings stay away from 30 mm.
struct SyntheticRun {
    int q = 1002;
    int n = 4 * q + 1;
    int a = 0, b = 0;
    double eps = 0.1, offset = 0.05;
    TCykl cycles;

    SyntheticRun() {
        // Marks: the last sample of the upward window round 0.9q and the last
        // of the downward window round 3.1q (scanned k < 0.2q: 201 samples).
        const int i0 = static_cast<int>(std::nearbyint(0.9 * q));
        const int j0 = static_cast<int>(std::nearbyint(3.1 * q));
        const int last = 200;
        a = i0 + last + 1;
        b = j0 - last + 1;
        cycles.Add();
        for (int i = 0; i < n; ++i) cycles[0].Punkt.Add() = TPunktItem{1.0, 1.0, 0};
        const double dTheta = kTwoPi / (b - a);
        for (int i = a; i <= b; ++i) {
            const double theta = (i - a) * dTheta;
            cycles[0].Punkt[i].Dystans = IdealCircleReading(theta) - Error(i);
            cycles[0].Punkt[i].Xa = IdealCircleReading(theta) - ReturnError(i);
        }
        // The marks; the one at b − 1 lies inside the circle and replaces its reading.
        cycles[0].Punkt[a - 1].Dystans = -30.0003;
        cycles[0].Punkt[b - 1].Dystans = -30.0004;
    }
    double Theta(int i) const { return (i - a) * kTwoPi / (b - a); }
    double Error(int i) const {
        if (i == b - 1) return IdealCircleReading(Theta(i)) + 30.0004;
        return eps * std::cos(2 * Theta(i));
    }
    double ReturnError(int i) const { return -eps * std::cos(2 * Theta(i)) + offset; }
};

}  // namespace

TEST(Circularity, EllipseDeviationsBetweenTheMarks) {
    SyntheticRun run;
    ASSERT_EQ((run.b - run.a) % 4, 0);  // the ellipse reaches its extremes on samples
    const TCircularityResult r = DrawCircularityChart(run.cycles, true);
    ASSERT_EQ(r.Status, TCircularityStatus::Done);
    EXPECT_EQ(r.A, run.a);
    EXPECT_EQ(r.B, run.b);
    const int count = run.b - run.a + 1;
    ASSERT_EQ(r.ForwardErrors.size(), size_t(count));
    ASSERT_EQ(r.BackwardErrors.size(), size_t(count));
    ASSERT_EQ(r.ZeroLine.size(), size_t(count));
    ASSERT_EQ(r.PolarForward.size(), size_t(count));
    ASSERT_EQ(r.PolarBackward.size(), size_t(count));
    ASSERT_EQ(r.PolarIdeal.size(), size_t(count));

    // Mean |first − return| over every sample, outside the circle 0.
    double gap = 0;
    for (int i = run.a; i <= run.b; ++i) gap += std::fabs(run.cycles[0].Punkt[i].Dystans - run.cycles[0].Punkt[i].Xa);
    gap += std::fabs(-30.0003 - 1.0);
    EXPECT_NEAR(r.MeanGap, gap / run.n, 1e-12);

    for (int k = 0; k < count; ++k) {
        const int i = run.a + k;
        const double angle = 360.0 * k / (run.b - run.a);
        EXPECT_EQ(r.ForwardErrors[k].X, i);
        EXPECT_NEAR(r.ForwardErrors[k].Y, 1000 * run.Error(i), 1e-9) << i;
        EXPECT_NEAR(r.BackwardErrors[k].Y, 1000 * run.ReturnError(i), 1e-9) << i;
        EXPECT_NEAR(r.ZeroLine[k].Y, run.ReturnError(i), 1e-12);
        EXPECT_NEAR(r.PolarForward[k].Angle, angle, 1e-9);
        EXPECT_NEAR(r.PolarForward[k].Radius, 0.2 + run.Error(i), 1e-12);
        EXPECT_EQ(r.PolarIdeal[k], (TPolarPoint{r.PolarForward[k].Angle, 0.2}));
        EXPECT_NEAR(r.PolarBackward[k].Radius, 0.2 + run.ReturnError(i) + r.MeanGap, 1e-12);
    }
    // Extremes: the ellipse's ±eps, shifted by the offset in the return pass.
    EXPECT_NEAR(r.ErrorMax, run.eps + run.offset, 1e-12);
    EXPECT_NEAR(r.ErrorMin, -run.eps, 1e-12);
    EXPECT_NEAR(r.PolarForward.back().Angle, 360.0, 1e-9);
}

TEST(Circularity, ThePerfectCircleHasNoDeviation) {
    SyntheticRun run;
    run.eps = 0;
    run.offset = 0;
    SyntheticRun perfect = run;
    for (int i = perfect.a; i <= perfect.b; ++i) {
        if (i == perfect.b - 1) continue;
        perfect.cycles[0].Punkt[i].Dystans = IdealCircleReading(perfect.Theta(i));
        perfect.cycles[0].Punkt[i].Xa = IdealCircleReading(perfect.Theta(i));
    }
    const TCircularityResult r = DrawCircularityChart(perfect.cycles, true);
    ASSERT_EQ(r.Status, TCircularityStatus::Done);
    for (size_t k = 0; k < r.ForwardErrors.size(); ++k) {
        if (int(k) + perfect.a == perfect.b - 1) continue;
        EXPECT_NEAR(r.ForwardErrors[k].Y, 0, 1e-9);
        EXPECT_NEAR(r.BackwardErrors[k].Y, 0, 1e-9);
    }
}

// A first-pass sample that never arrived (marked as not measured) is left
// out of the forward curve and of the mean gap; the return pass still has it.
TEST(Circularity, AnUnmeasuredSampleIsLeftOutOfTheForwardCurve) {
    SyntheticRun run;
    const int lost = run.a + 10;
    run.cycles[0].Punkt[lost].Dystans = kNoValue;
    const TCircularityResult r = DrawCircularityChart(run.cycles, true);
    ASSERT_EQ(r.Status, TCircularityStatus::Done);
    const int count = run.b - run.a + 1;
    ASSERT_EQ(r.ForwardErrors.size(), size_t(count - 1));
    ASSERT_EQ(r.PolarForward.size(), size_t(count - 1));
    EXPECT_EQ(r.BackwardErrors.size(), size_t(count));
    for (const auto& e : r.ForwardErrors) EXPECT_NE(e.X, lost);
    EXPECT_NEAR(r.ErrorMin, -run.eps, 1e-12);
    double gap = 0;
    for (int i = run.a; i <= run.b; ++i)
        if (i != lost) gap += std::fabs(run.cycles[0].Punkt[i].Dystans - run.cycles[0].Punkt[i].Xa);
    gap += std::fabs(-30.0003 - 1.0);
    EXPECT_NEAR(r.MeanGap, gap / (run.n - 1), 1e-12);
}

// A window without a reading at 30 mm ± 0.5 µm leaves no circle: nothing is
// drawn and the result says so.
TEST(Circularity, NoMarkInAWindowMeansNoCircle) {
    const struct {
        const char* name;
        double firstMark, secondMark;
    } cases[] = {
        {"no first mark", 29.9990, 30.0004},
        {"no second mark", -30.0003, 30.0010},
        {"neither", 0, 0},
    };
    for (const auto& c : cases) {
        SyntheticRun run;
        run.cycles[0].Punkt[run.a - 1].Dystans = c.firstMark;
        run.cycles[0].Punkt[run.b - 1].Dystans = c.secondMark;
        const TCircularityResult r = DrawCircularityChart(run.cycles, true);
        EXPECT_EQ(r.Status, TCircularityStatus::NoCircle) << c.name;
        EXPECT_TRUE(r.ForwardErrors.empty() && r.BackwardErrors.empty() && r.ZeroLine.empty()) << c.name;
        EXPECT_TRUE(r.PolarForward.empty() && r.PolarBackward.empty() && r.PolarIdeal.empty()) << c.name;
    }
    // Too few samples for any window.
    for (int n : {1, 2, 4}) {
        TCykl cycles;
        cycles.Add();
        for (int i = 0; i < n; ++i) cycles[0].Punkt.Add() = TPunktItem{30, 30, 0};
        EXPECT_EQ(DrawCircularityChart(cycles, true).Status, TCircularityStatus::NoCircle) << n;
    }
}

TEST(Circularity, OnlyInCircularityModeWithSamples) {
    SyntheticRun run;
    EXPECT_EQ(DrawCircularityChart(run.cycles, false).Status, TCircularityStatus::NoData);
    TCykl empty;
    EXPECT_EQ(DrawCircularityChart(empty, true).Status, TCircularityStatus::NoData);
    empty.Add();
    EXPECT_EQ(DrawCircularityChart(empty, true).Status, TCircularityStatus::NoData);
}

// ---- a circle without the 30 mm mark ----------------------------------------------------

namespace {

// A first pass going turns times round a circle of radius r about centre c
// (reading c + r·sin), drifting by drift over the pass, with a deviation
// amplitude dev at three times the turn's frequency; the return pass reads
// the same path, or stays 0 (not recorded).
TCykl CircleWithoutMark(int n, double turns, double c, double r, double drift, double dev, bool returnPass) {
    TCykl cycles;
    cycles.Add();
    for (int i = 0; i < n; ++i) {
        const double theta = kTwoPi * turns * i / n + 0.3;
        const double reading =
            c + drift * (i - (n - 1) / 2.0) / (n - 1) + r * std::sin(theta) + dev * std::sin(3 * theta);
        cycles[0].Punkt.Add() = TPunktItem{reading, returnPass ? reading : 0.0, 0};
    }
    return cycles;
}

}  // namespace

TEST(Circularity, APathWithoutTheMarkIsEvaluatedAgainstItsFittedCircle) {
    const struct {
        const char* name;
        int n;
        double turns, centre, radius, drift, dev;
    } cases[] = {
        {"the simulator's table: two turns of 1.58 mm", 1584, 2.0, 0.01, 1.582, 0, 0},
        {"one turn, drifting", 3000, 1.0, -2.5, 4.0, 0.3, 0},
        {"a turn and a half", 900, 1.5, 0, 0.5, 0, 0},
        // A lobed path: the fit (least squares, a drift among its terms)
        // shares a little of the lobes out, so its figures hold to a
        // fraction of the lobes' size.
        {"two turns with three lobes", 2000, 2.0, 1.0, 2.0, 0, 0.004},
        {"one turn, drifting, with three lobes", 3000, 1.0, -2.5, 4.0, 0.3, 0.004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCykl cycles = CircleWithoutMark(c.n, c.turns, c.centre, c.radius, c.drift, c.dev, true);
        const TCircularityResult r = DrawCircularityChart(cycles, true);
        ASSERT_EQ(r.Status, TCircularityStatus::Done);
        EXPECT_TRUE(r.Fitted);
        const double tolerance = 1e-6 + c.dev / 2;
        EXPECT_NEAR(r.Centre, c.centre, tolerance);
        EXPECT_NEAR(r.Radius, c.radius, tolerance);
        // A sin 3θ deviation of amplitude dev spans 2·dev.
        EXPECT_NEAR(r.Roundness, 2 * c.dev, 1e-6 + c.dev / 2);
        EXPECT_EQ(r.A, 0);
        EXPECT_EQ(r.B, c.n - 1);
        ASSERT_EQ(r.PolarForward.size(), size_t(c.n));
        ASSERT_EQ(r.PolarBackward.size(), size_t(c.n));
        EXPECT_NEAR(r.MeanGap, 0, 1e-12);
        for (size_t i = 0; i < r.PolarForward.size(); ++i) {
            ASSERT_GE(r.PolarForward[i].Angle, 0.0);
            ASSERT_LT(r.PolarForward[i].Angle, 360.0);
            ASSERT_NEAR(r.PolarForward[i].Radius, 0.2, 1e-6 + 1.5 * c.dev);
            ASSERT_NEAR(r.PolarBackward[i].Radius, r.PolarForward[i].Radius, 1e-9);
        }
        // The angle goes round with the path: a quarter turn later, 90° on.
        const int quarter = static_cast<int>(std::lround(c.n / c.turns / 4));
        EXPECT_NEAR(std::fmod(r.PolarForward[size_t(quarter)].Angle - r.PolarForward[0].Angle + 360, 360), 90,
                    360.0 / (c.n / c.turns) + 1e-6);
    }
    // Only the outward pass so far: the return curves stay empty.
    const TCircularityResult outward = DrawCircularityChart(CircleWithoutMark(1584, 2, 0, 1.582, 0, 0, false), true);
    ASSERT_EQ(outward.Status, TCircularityStatus::Done);
    EXPECT_EQ(outward.PolarForward.size(), 1584u);
    EXPECT_TRUE(outward.PolarBackward.empty() && outward.BackwardErrors.empty());
}

TEST(Circularity, WithoutTheMarkAPathThatIsNoCircleSaysWhy) {
    const struct {
        const char* name;
        TCykl cycles;
        std::string_view reason;
    } cases[] = {
        {"standing at the start", CircleWithoutMark(2000, 2, 0.02, 0.05, 0, 0, false), kNoMotionTextKey},
        {"less than a turn", CircleWithoutMark(2000, 0.6, 0, 2, 0, 0, true), kNoCircleTextKey},
        {"deviations as large as the circle", CircleWithoutMark(2000, 1, 0, 0.3, 0, 0.4, true), kNoCircleTextKey},
        {"a straight move out", CircleWithoutMark(2000, 0, 0, 0, 5, 0, true), kNoCircleTextKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCircularityResult r = DrawCircularityChart(c.cycles, true);
        EXPECT_EQ(r.Status, TCircularityStatus::NoCircle);
        EXPECT_EQ(r.ReasonKey, c.reason);
        EXPECT_FALSE(r.Fitted);
        EXPECT_TRUE(r.PolarForward.empty() && r.PolarIdeal.empty() && r.ForwardErrors.empty());
    }
}
