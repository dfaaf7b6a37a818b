// Decimation of base-rate samples and the conversion of stored samples into
// the dynamic measurement's quantities.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "evaluation/sample_scaling.h"

using namespace qmx;

namespace {
constexpr double kArcSecSampleScaling = 206264.8;  // arc seconds per radian, as the readouts use it
}

// The divisor is 1000 divided by the rate, truncated to a whole number and held at 1 or more, so
// 200 Hz gives 5. The rows with rates of 0 and -50 require 1 as well, so neither may reach a
// division.
TEST(Decimation, DivisorPerSampleRate) {
    const std::pair<int32_t, int32_t> cases[] = {
        {50, 20},
        {100, 10},
        {200, 5},
        {500, 2},
        {1000, 1},
        // Rates above 1000 Hz (and a rate of 0) store every sample.
        {2000, 1},
        {5000, 1},
        {100000, 1},
        {0, 1},
        {-50, 1},
        {300, 3},  // 3.33 truncated
    };
    for (auto [rate, c] : cases) EXPECT_EQ(DecimationDivisor(rate), c) << rate;
}

// AccumulateSamples takes the sample by reference: on true it has been replaced by the sum and the
// third argument holds the storage index. At 500 Hz the divisor is 2, so 1+2 gives 3 and 3+4 gives
// 7; at 50 Hz it is 20 and twelve samples complete no group.
TEST(Decimation, EveryCthSampleStoresTheSumOfTheLastC) {
    struct Case {
        int32_t rate;
        std::vector<double> stored;  // sums of the increments 1, 2, 3, ... 12
    };
    const Case cases[] = {
        {1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {500, {3, 7, 11, 15, 19, 23}},
        {200, {15, 40}},  // 1..5, 6..10; 11 and 12 still pending
        {50, {}},
        {2000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // clamped: no samples lost
        {100000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // clamped
    };
    for (const auto& c : cases) {
        TSampleScaling s;
        s.Context.DynamicSampleRate = c.rate;
        s.ResetDecimation();
        std::vector<double> stored;
        for (int32_t i = 0; i < 12; ++i) {
            double sample = i + 1;
            // The index starts at -1, so a call that returns true without setting it fails the
            // check below.
            int32_t at = -1;
            if (s.AccumulateSamples(sample, i, at)) {
                EXPECT_EQ(at, static_cast<int32_t>(stored.size())) << c.rate;
                stored.push_back(sample);
            }
        }
        EXPECT_EQ(stored, c.stored) << c.rate;
        // After the run DecimationIndex equals the number of sums stored; samples still pending do
        // not count.
        EXPECT_EQ(s.DecimationIndex, static_cast<int32_t>(c.stored.size()));
    }
}

// A 5 is left pending at divisor 2 when the run restarts. Without the reset it would go into the
// next sum, while the expected value is 1+2 = 3 at index 0.
TEST(Decimation, RunStartClearsThePendingSum) {
    TSampleScaling s;
    s.Context.DynamicSampleRate = 500;
    double x = 5;
    int32_t at = 0;
    EXPECT_FALSE(s.AccumulateSamples(x, 0, at));
    s.ResetDecimation();
    x = 1;
    EXPECT_FALSE(s.AccumulateSamples(x, 0, at));
    x = 2;
    EXPECT_TRUE(s.AccumulateSamples(x, 1, at));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(at, 0);
}

namespace {
struct ConvertCase {
    const char* name;
    TSampleScalingContext ctx;
    std::vector<double> samples;  // one pass: the first with cont 0
    std::vector<double> expected;
};

// The defaults scale nothing: resolution 0 and optics type 0 do not divide, whereas the cases
// below expect resolution 1 to divide by 16 and optics type 1 by 2.
TSampleScalingContext Ctx(int quantity, int32_t rate = 1000, int resolution = 0, int opticsType = 0, bool znr = false) {
    TSampleScalingContext c;
    c.DynamicQuantity = quantity;
    c.DynamicSampleRate = rate;
    c.Units.OpticsResolution = resolution;
    c.Units.OpticsType = opticsType;
    c.ZnrHead = znr;
    return c;
}
// The two lengths are in mm: 50.8 goes into the arcsine of the plain angle and 51.0 into that of
// the rotary mode.
TSampleScalingContext Angle(int unit = 0, bool rotary = false, bool znr = false, int resolution = 0) {
    TSampleScalingContext c = Ctx(dqAngle, 1000, resolution, 1, znr);  // optics type never divides angles
    c.Units.AngleUnit = unit;
    c.Units.RotaryMode = rotary;
    c.AngularOpticsCoeff = 50.8;
    c.RotaryRadius = 51.0;
    return c;
}
}  // namespace

// Distance accumulates and comes out in mm, while velocity takes each increment alone: 2e-6 m at
// 500 Hz is 1 mm/s, halved by the optics to 0.5. Acceleration uses the difference of two
// increments: (3e-3 - 1e-3) · 100² = 20. The Wollaston quantity accumulates 31 per 1e-6 m, and an
// unknown quantity yields 0.
TEST(PrzeliczProbke, QuantitiesFromIncrementsInMetres) {
    std::vector<ConvertCase> cases = {
        {"distance sums", Ctx(dqDistance), {1e-3, 2e-3, -0.5e-3}, {1.0, 3.0, 2.5}},
        // Resolution 1 and double-pass optics: 1.6e-5 m -> 1.6e-2 / 16 / 2 mm.
        {"distance scaled", Ctx(dqDistance, 1000, 1, 1), {1.0e-5, 0.6e-5}, {1.0e-2 / 32, 5e-4}},
        {"distance second line: no resolution division", Ctx(dqDistance, 1000, 1, 1, true), {1.6e-5}, {8e-3}},
        {"velocity", Ctx(dqVelocity, 500, 0, 1), {2e-6, 4e-6}, {0.5, 1.0}},
        {"velocity with resolution", Ctx(dqVelocity, 100, 1, 0), {1.6e-4}, {1.0}},
        // Acceleration: 0 first, then -(previous - sample)·rate², scaled.
        {"acceleration", Ctx(dqAcceleration, 100), {1e-3, 3e-3, 2e-3}, {0.0, 20.0, -10.0}},
        {"acceleration scaled", Ctx(dqAcceleration, 100, 0, 1), {5.0, 1e-3, 3e-3}, {0.0, -24995.0, 10.0}},
        {"wollaston ignores optics", Ctx(dqWollaston, 1000, 1, 1), {1e-6, 1e-6}, {31.0, 62.0}},
        {"unknown quantity", Ctx(7), {1.0, 2.0}, {0.0, 0.0}},
    };
    for (auto& c : cases) {
        // Each case gets a fresh object, because the accumulated sum and the previous sample would
        // otherwise carry over from the case before.
        TSampleScaling s;
        s.Context = c.ctx;
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(s.PrzeliczProbke(i == 0 ? 0 : 1, c.samples[i]), c.expected[i],
                        1e-9 * (1 + std::fabs(c.expected[i])))
                << c.name << " sample " << i;
    }
}

// A first argument of 0 starts a pass and drops what was summed: after two samples of 1 mm, a new
// pass of 4 mm reads 4.0 and not 6.0.
TEST(PrzeliczProbke, NewPassRestartsTheAccumulator) {
    TSampleScaling s;
    s.Context = Ctx(dqDistance);
    s.PrzeliczProbke(0, 1e-3);
    s.PrzeliczProbke(1, 1e-3);
    EXPECT_NEAR(s.PrzeliczProbke(0, 4e-3), 4.0, 1e-12);
    s.Context = Ctx(dqAcceleration, 100);
    s.PrzeliczProbke(0, 1e-3);
    EXPECT_EQ(s.PrzeliczProbke(0, 9.0), 0.0);  // first of a pass, whatever the sample
}

TEST(PrzeliczProbke, AngleThroughTheAngularOptics) {
    struct Case {
        TSampleScalingContext ctx;
        std::vector<double> samples;
        double expected;  // after the last sample
    };
    // An accumulated 1 mm over 50.8 mm is about 4060.6 arc seconds. The cases derive from it:
    // 4.848136811 turns arc seconds into microradians, 3600 into degrees.
    const double a1 = std::asin(1.0 / 50.8) * kArcSecSampleScaling;
    const Case cases[] = {
        {Angle(), {0.4e-3, 0.6e-3}, a1},
        {Angle(1), {1e-3}, a1 * 4.848136811},
        {Angle(2), {1e-3}, a1 / 3600},
        {Angle(5), {1e-3}, a1},  // other units: arc seconds
        {Angle(0, false, false, 1), {16e-3}, a1},  // resolution divides, optics type not
        {Angle(0, false, true, 1), {1e-3}, a1},  // second line: no division
        {Angle(), {60e-3}, 0.0},  // beyond the arcsine's range
    };
    for (const auto& c : cases) {
        TSampleScaling s;
        s.Context = c.ctx;
        double v = 0;
        for (size_t i = 0; i < c.samples.size(); ++i) v = s.PrzeliczProbke(i == 0 ? 0 : 1, c.samples[i]);
        EXPECT_NEAR(v, c.expected, 1e-9 * (1 + std::fabs(c.expected)));
    }
}

// The sum is split into K whole steps of 30 mm, rounded to the nearest, and a remainder that may
// be negative. 46 mm is 1.53 steps, so K = 2 and the remainder is 46 - 60 = -14 mm; each step adds
// 18000 arc seconds, which is 5 degrees.
TEST(PrzeliczProbke, RotaryAngleCountsWhole30MmSteps) {
    struct Case {
        double acc;  // m
        double beta;
        double expected;
    };
    // The remainder is added to the sine arm at the start angle, and the start angle is taken off
    // again after the arcsine, so only the turn made since then is left.
    auto arc = [](double e, double beta) { return (std::asin((std::sin(beta) * 51.0 + e) / 51.0) - beta) * kArcSecSampleScaling; };
    const Case cases[] = {
        {0.031, 0.0, arc(1.0, 0.0) + 18000},  // K = 1, remainder 1 mm
        {0.010, 0.0, arc(10.0, 0.0)},  // K = 0
        {0.044, 0.0, arc(14.0, 0.0) + 18000},  // 1.47 -> 1
        {0.046, 0.0, arc(-14.0, 0.0) + 36000},  // 1.53 -> 2
        {-0.031, 0.0, arc(-1.0, 0.0) - 18000}, {0.031, 0.3, arc(1.0, 0.3) + 18000},  // start angle of the calibration
    };
    for (const auto& c : cases) {
        TSampleScaling s;
        s.Context = Angle(0, true);
        s.Context.RotaryStartAngle = c.beta;
        EXPECT_NEAR(s.PrzeliczProbke(0, c.acc), c.expected, 1e-6) << c.acc;
    }
    // In steps: the accumulated sum decides, not each sample.
    TSampleScaling s;
    // 20 mm and 11 mm add up to 31 mm, hence K = 1 with remainder 1 mm. Rounded one by one they
    // would give the remainders -10 and 11 mm, and another angle. The result is in degrees here,
    // about 6.12.
    s.Context = Angle(2, true);
    s.PrzeliczProbke(0, 0.020);
    EXPECT_NEAR(s.PrzeliczProbke(1, 0.011), (arc(1.0, 0.0) + 18000) / 3600, 1e-9);
}
