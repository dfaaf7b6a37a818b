/*
 * Checks how a TChartAxis picks its range, turns values into pixels and back, chooses label steps
 * and label values, and survives streaming and Assign. A test scales the axis either through
 * ScaleAxis, which writes the fields and recalculates, or through the panel's PlaceInChartRect and
 * TakeRangeFromSeries. The panel supplies the series range, point count, label width and plot
 * rectangle, while an axis built with a null panel relies on its own fields alone. The class
 * registration publishes the panel's axes as named sub-objects, which the stream test needs to
 * find its LeftAxis lines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "axis_test_panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/axis_p.h"
#include "charts/engine/chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "scaled_axis.h"
#include "test_util/object_text.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TAxisTestPanel, TComponent)
    .Obj("BottomAxis", [](const TAxisTestPanel& p) { return &p.Bottom; })
    .Obj("LeftAxis", [](const TAxisTestPanel& p) { return &p.Left; })
    .Obj("TopAxis", [](const TAxisTestPanel& p) { return &p.Top; })
QMX_END_CLASS()
// clang-format on

namespace {

// ---- the 1-2-5 series -------------------------------------------------------------------
TEST(Axis, NextNiceStepFollowsTheOneTwoFiveSeries) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double x, next;
    };
    // A value already in the series moves on to the next member (10 gives 20), while one in
    // between moves up to the nearest member above it (9.99 gives 10, 45 gives 50). Zero, negative
    // and non-finite input restarts the series at 1, so a caller that keeps climbing gets a usable
    // step.
    const Row rows[] = {{1, 2},   {2, 5},     {5, 10},  {9.99, 10}, {10, 20}, {0.05, 0.1}, {7, 10},  {0.3, 0.5},
                        {45, 50}, {100, 200}, {inf, 1}, {-inf, 1},  {0, 1},   {-3, 1},     {nan, 1}, {1e300, 2e300}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_DOUBLE_EQ(NextNiceStep(r.x), r.next);
    }
    // The smallest positive double climbs in bounded depth.
    EXPECT_GT(NextNiceStep(std::numeric_limits<double>::denorm_min()), 0);
}

// ---- range ----------------------------------------------------------------------------------
TEST(Axis, AutomaticSwitchesFollowEachOther) {
    TAxisTestPanel p(nullptr);
    TChartAxis& a = p.Left;
    a.SetAutomaticMaximum(false);
    EXPECT_FALSE(a.GetAutomatic());
    // The overall switch comes back on here because the minimum end was never turned off: it reads
    // true exactly when both ends are automatic.
    a.SetAutomaticMaximum(true);
    EXPECT_TRUE(a.GetAutomatic());
    a.SetAutomatic(false);
    EXPECT_FALSE(a.GetAutomaticMinimum());
    EXPECT_FALSE(a.GetAutomaticMaximum());
    a.SetAutomaticMinimum(true);
    EXPECT_FALSE(a.GetAutomatic());  // the other end is still fixed
    a.SetAutomaticMaximum(true);
    EXPECT_TRUE(a.GetAutomatic());
}

TEST(Axis, TakesTheAutomaticEndsFromTheSeriesAndKeepsTheFixedOnes) {
    struct Row {
        bool autoMin, autoMax;
        double min, max;
    };
    // The series span -5..7 and the fixed ends are 1 and 9, so each result shows where its end
    // came from. With only the maximum automatic, for instance, the range is 1..7 and ScaleRange
    // is 6.
    const Row rows[] = {{true, true, -5, 7}, {false, true, 1, 7}, {true, false, -5, 9}, {false, false, 1, 9}};
    for (const Row& r : rows) {
        TAxisTestPanel p(nullptr);
        p.SeriesMin = -5;
        p.SeriesMax = 7;
        TChartAxis& a = p.Left;
        a.SetAutomatic(false);
        // The maximum goes first because SetMinimum refuses a value above the current maximum.
        a.SetMaximum(9);
        a.SetMinimum(1);
        a.SetAutomaticMinimum(r.autoMin);
        a.SetAutomaticMaximum(r.autoMax);
        a.TakeRangeFromSeries();
        EXPECT_EQ(a.ScaleMinimum, r.min);
        EXPECT_EQ(a.ScaleMaximum, r.max);
        EXPECT_EQ(a.GetMinimum(), r.min);  // an automatic end reports the range it used
        EXPECT_EQ(a.ScaleRange, r.max - r.min);
    }
}

// With both ends at 3 there is no range to divide by, so the conversion falls back on PixelCenter.
// PlaceInChartRect has to run for that field to be filled: (100 + 600) / 2 = 350, whatever the
// value.
TEST(Axis, EqualEndsMapEveryValueToTheCentre) {
    TAxisTestPanel p(nullptr);
    p.SeriesMin = p.SeriesMax = 3;
    TChartAxis& a = p.Bottom;
    a.PlaceInChartRect();
    a.TakeRangeFromSeries();
    EXPECT_TRUE(a.RangeIsZero);
    for (double v : {-1e9, 3.0, 1e9}) EXPECT_EQ(a.PixelOf(v), 350);
}

// FixRange accepts its ends in any order and swaps them if needed. Equal ends are pushed 1e-10
// apart, so a fixed range is not left at zero width here, and the automatic switches all go off,
// since otherwise the next pass would replace the ends.
TEST(Axis, FixRangeOrdersTheEndsAndKeepsThemApart) {
    TChartAxis a(nullptr, true);
    a.FixRange(5, 5);
    EXPECT_EQ(a.GetMinimum(), 5);
    EXPECT_EQ(a.GetMaximum(), 5 + 1e-10);
    a.FixRange(10, 2);
    EXPECT_EQ(a.GetMinimum(), 2);
    EXPECT_EQ(a.GetMaximum(), 10);
    EXPECT_FALSE(a.GetAutomatic() || a.GetAutomaticMinimum() || a.GetAutomaticMaximum());
}

TEST(Axis, SettersRefuseBadValuesAndKeepTheOldOne) {
    TAxisTestPanel p(nullptr);
    TChartAxis& a = p.Left;
    // Leaves the axis at 0..10, so that 11 as a minimum and -1 as a maximum each cross the
    // opposite end.
    a.SetMaximum(10);
    struct Row {
        std::function<void()> set;
        const char* message;
    };
    const Row rows[] = {
        {[&] { a.SetMinimum(11); }, "Axis Minimum Value must be <= Maximum"},
        {[&] { a.SetMaximum(-1); }, "Axis Maximum Value must be >= Minimum"},
        {[&] { a.SetIncrement(-0.1); }, "Axis increment must be >= 0"},
        {[&] { a.SetIncrement(std::nan("")); }, "Axis increment must be >= 0"},
        {[&] { a.SetLabelsSeparation(-1); }, "Labels Separation % must be greater than 0"},
        {[&] { a.SetLogarithmicBase(1); }, "Axis Logarithmic Base should be <> 1 and > 0"},
        {[&] { a.SetLogarithmicBase(0); }, "Axis Logarithmic Base should be <> 1 and > 0"},
        {[&] { a.SetLogarithmicBase(std::nan("")); }, "Axis Logarithmic Base should be <> 1 and > 0"},
    };
    // Every row has to throw with its own text. ADD_FAILURE catches a setter that returns
    // normally, and the NaN rows catch a check that a plain comparison with NaN would let through.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        try {
            r.set();
            ADD_FAILURE() << "no exception";
        } catch (const AxisException& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    // A refused call must leave the stored value alone. The separation of 10 and base of 10 are
    // what the axis was built with, as no earlier call here succeeded in changing them.
    EXPECT_EQ(a.GetMinimum(), 0);
    EXPECT_EQ(a.GetMaximum(), 10);
    EXPECT_EQ(a.GetIncrement(), 0);
    EXPECT_EQ(a.GetLabelsSeparation(), 10);
    EXPECT_EQ(a.GetLogarithmicBase(), 10);
    a.SetLabelsSeparation(0);  // accepted despite the message
    a.SetLogarithmicBase(0.5);
    // A z position of 0 is raised to 0.01 rather than refused, unlike the bad values above.
    a.SetZPosition(0);
    EXPECT_EQ(a.GetZPosition(), 0.01);
}

TEST(Axis, LogarithmicNeedsNonNegativeEndsAndNoDates) {
    TAxisTestPanel p(nullptr);
    p.SeriesMin = -1;
    // The axis is still automatic, so the minimum that decides is the one the series report. A
    // smallest value of -1 is refused and the switch stays off, while 0 is accepted even though it
    // has no logarithm; the label code later replaces such a minimum.
    EXPECT_THROW(p.Left.SetLogarithmic(true), AxisException);
    EXPECT_FALSE(p.Left.GetLogarithmic());
    p.SeriesMin = 0;
    p.Left.SetLogarithmic(true);
    EXPECT_TRUE(p.Left.GetLogarithmic());
    p.DateTime = true;
    try {
        p.Bottom.SetLogarithmic(true);
        ADD_FAILURE();
    } catch (const AxisException& e) {
        EXPECT_STREQ(e.what(), "DateTime Axis cannot be Logarithmic");
    }
    p.Left.SetLogarithmic(false);  // switching off never fails
}

// ---- pixels -----------------------------------------------------------------------------------
TEST(Axis, PlacesItsSpanInThePlotRectangleByPercent) {
    TAxisTestPanel p(nullptr);
    // Positions are percentages of the plot rectangle (100, 50)-(600, 450). Starting at 50 % of
    // 400 pixels puts the left axis at 50 + 200 = 250, and ending at 50 % of 500 puts the bottom
    // axis at 100 + 250 = 350.
    p.Left.SetStartPosition(50);
    p.Left.PlaceInChartRect();
    EXPECT_EQ(p.Left.PixelStart, 250);
    EXPECT_EQ(p.Left.PixelEnd, 450);
    EXPECT_EQ(p.Left.PixelCenter, 350);
    p.Bottom.SetEndPosition(50);
    p.Bottom.PlaceInChartRect();
    EXPECT_EQ(p.Bottom.PixelStart, 100);
    EXPECT_EQ(p.Bottom.PixelEnd, 350);
    TChartAxis depth(&p, false);
    depth.IsDepth = true;
    // IsDepth is a plain field, so the conversions have to be bound again after it changes.
    depth.BindPixelFunctions();
    depth.PlaceInChartRect();
    EXPECT_EQ(depth.PixelEnd, 20);
}

// The linear rows use 5 pixels a unit: 25 lies 125 pixels from the minimum end, at 225 or, counted
// from the other end, 475. On the logarithmic rows 10 is one of three decades, 166.67 pixels,
// which gives 267 or 433. Values without a logarithm and NaN land on the minimum end. Linear
// results are clamped to ±32767, but logarithmic ones are not, as the last row shows.
TEST(Axis, ValueToPixelCasesInBothDirectionsAndInverted) {
    struct Row {
        bool horizontal, inverted, log;
        double value;
        int pixel;
    };
    // 0..100 (log: 1..1000) on pixels 100..600.
    const Row rows[] = {
        {true, false, false, 0, 100},         {true, false, false, 100, 600},
        {true, false, false, 25, 225},        {true, true, false, 25, 475},
        {false, false, false, 25, 475},       {false, true, false, 25, 225},
        {true, false, false, 1e300, 32767},   {true, false, false, -1e300, -32767},
        {false, false, false, -1e300, 32767}, {true, false, false, INFINITY, 32767},
        {true, false, false, NAN, 100},       {false, false, false, NAN, 600},
        {true, true, false, NAN, 600},        {true, false, true, 1, 100},
        {true, false, true, 1000, 600},       {true, false, true, 10, 267},
        {false, false, true, 10, 433},        {true, true, true, 10, 433},
        {false, true, true, 10, 267},         {true, false, true, 0, 100},
        {false, false, true, -5, 600},        {true, true, true, 0, 600},
        {true, false, true, NAN, 100},        {false, false, true, INFINITY, 600 - INT_MAX},  // saturated distance
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.horizontal << r.inverted << r.log << ' ' << r.value);
        TChartAxis a(nullptr, r.horizontal);
        a.SetInverted(r.inverted);
        if (r.log) a.SetLogarithmic(true);
        // A logarithmic axis gets 1..1000 instead of 0..100 because its minimum needs a logarithm.
        // Scaling comes after the switches so that RecalcScale works with the final settings.
        test::ScaleAxis(a, r.log ? 1 : 0, r.log ? 1000 : 100, 100, 600);
        const int p = a.PixelOf(r.value);
        EXPECT_EQ(p, r.pixel);
    }
}

// The fast path skips the ±32767 clamp, so 1e4 at 5 pixels a unit reaches 100 + 50000 = 50100. It
// still has to saturate, because converting an out-of-range double to int is undefined in C++.
TEST(Axis, FastConversionsRoundTheDistanceAndSaturateWithoutTheClamp) {
    TAxisTestPanel p(nullptr);
    p.Fast = true;
    TChartAxis a(&p, true);
    test::ScaleAxis(a, 0, 100, 100, 600);
    EXPECT_EQ(a.PixelOf(25), 225);
    EXPECT_EQ(a.PixelOf(1e4), 50100);  // no ±32767 clamp
    EXPECT_EQ(a.PixelOf(1e300), INT_MAX);  // but no overflow either
    EXPECT_EQ(a.PixelOf(-1e300), 100 + INT_MIN);  // saturated distance from the start
    EXPECT_EQ(a.PixelOf(NAN), 100);
    a.SetInverted(true);
    // Inverted, the distance is subtracted from the pixel end. 600 - INT_MIN does not fit an int,
    // so the final subtraction has to saturate as well as the distance.
    EXPECT_EQ(a.PixelOf(-1e300), INT_MAX);
}

// Converts a width, not a position, so the axis start plays no part: 10 units at 5 pixels are 50.
// Negative widths and NaN count as nothing, and huge ones stop at INT_MAX.
TEST(Axis, SpanInPixelsSaturates) {
    TChartAxis a(nullptr, true);
    test::ScaleAxis(a, 0, 100, 100, 600);
    EXPECT_EQ(a.SpanInPixels(10), 50);
    EXPECT_EQ(a.SpanInPixels(-10), 0);
    EXPECT_EQ(a.SpanInPixels(NAN), 0);
    EXPECT_EQ(a.SpanInPixels(1e300), INT_MAX);
    a.SetLogarithmic(true);
    test::ScaleAxis(a, 1, 1000, 100, 600);
    // On a logarithmic axis the width is measured through its logarithm: 500 × ln 10 / ln 1000 =
    // 166.67, rounded to 167.
    EXPECT_EQ(a.SpanInPixels(10), 167);
    EXPECT_EQ(a.SpanInPixels(INFINITY), INT_MAX);
}

TEST(Axis, ScreenToValueGivesTheEndsExactly) {
    struct Row {
        bool horizontal, inverted, log;
        int pixel;
        double value;
    };
    // Pixel 100 is the minimum end of a plain horizontal axis but the maximum end of a vertical
    // one, and inverting swaps them. The last row is the midpoint: 0.1 + 0.6 / 2 = 0.4.
    const Row rows[] = {
        {true, false, false, 100, 0.1},  {true, false, false, 600, 0.7}, {false, false, false, 100, 0.7},
        {false, true, false, 100, 0.1},  {true, false, true, 100, 3},    {true, false, true, 600, 7000},
        {false, false, true, 100, 7000}, {false, false, true, 600, 3},   {true, true, true, 100, 7000},
        {false, true, true, 100, 3},     {true, false, false, 350, 0.4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.horizontal << r.inverted << r.log << ' ' << r.pixel);
        TChartAxis a(nullptr, r.horizontal);
        a.SetInverted(r.inverted);
        if (r.log) a.SetLogarithmic(true);
        test::ScaleAxis(a, r.log ? 3 : 0.1, r.log ? 7000 : 0.7, 100, 600);
        // The logarithmic ends are compared exactly. Taking the exponential of ln 7000 may miss
        // 7000 in the last bits, so a change that computes the ends that way can fail here.
        if (r.log) EXPECT_EQ(a.ScreenToValue(r.pixel), r.value);
        else EXPECT_NEAR(a.ScreenToValue(r.pixel), r.value, 1e-15);
    }
    // An axis that has not been scaled has no pixel size to divide by and answers 0.
    TChartAxis before(nullptr, true);
    EXPECT_EQ(before.ScreenToValue(200), 0);  // no pass yet
}

TEST(Axis, MinimumOffsetMovesTheSmallestValueInward) {
    struct Row {
        bool horizontal, inverted;
        int minOffset, maxOffset;
        int minPixel, maxPixel;
    };
    // The offset moves the minimum's pixel toward the middle from whichever side it lies on: 100 +
    // 10 = 110, inverted 600 - 10 = 590, vertical 450 - 10 = 440. With both offsets the values run
    // from 110 to 580.
    const Row rows[] = {
        {true, false, 10, 0, 110, 600},
        {true, true, 10, 0, 590, 100},
        {false, false, 10, 0, 440, 50},
        {true, false, 10, 20, 110, 580},
    };
    for (const Row& r : rows) {
        TAxisTestPanel p(nullptr);
        TChartAxis& a = r.horizontal ? p.Bottom : p.Left;
        a.SetInverted(r.inverted);
        a.SetMinimumOffset(r.minOffset);
        a.SetMaximumOffset(r.maxOffset);
        a.PlaceInChartRect();
        a.TakeRangeFromSeries();
        // The offsets come last, since they adjust a span and a range that the two calls above
        // must already have set.
        a.ApplyPixelOffsets(a.OffsetRect());
        EXPECT_EQ(a.PixelOf(0), r.minPixel);
        EXPECT_EQ(a.PixelOf(100), r.maxPixel);
        EXPECT_EQ(a.PixelSize, r.horizontal ? 500 : 400);  // the axis keeps its length
    }
}

// ---- steps -----------------------------------------------------------------------------------
TEST(Axis, LabelStepCasesFromTheRoomTheLabelsHave) {
    struct Row {
        double min, max, increment;
        int room;
        int points;
        bool log;
        double step;
    };
    // With room for 10, 100 / 11 is about 9.1 and rises to 10, which gives 10 labels; room for 9
    // pushes it to 20. An increment of 0.3 is only a starting point: 0.5 and 1 give 20 and 10
    // labels, so 2 is taken for 5. A logarithmic step grows by the base: 999 / 100 rounds to 10
    // labels, too many for room 3, hence 1000. A zero range gives 1, and no room at all gives
    // 1e-12.
    const Row rows[] = {
        {0, 100, 0, 10, 1000000, false, 10},   {0, 100, 0, 9, 1000000, false, 20},
        {0, 10, 0.3, 5, 1000000, false, 2},    {0, 4, 0, 10, 5, false, 1},  // five points: no fractional step
        {0, 4, 0, 10, 1000000, false, 0.5},    {1, 1000, 0, 3, 1000000, true, 1000},
        {1, 1000, 0, 10, 1000000, true, 100},  {5, 5, 0, 10, 1000000, false, 1},
        {0, 100, 0, 0, 1000000, false, 1e-12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.min << ".." << r.max << " room " << r.room);
        TAxisTestPanel p(nullptr);
        p.PointCount = r.points;
        TChartAxis& a = p.Bottom;
        a.SetIncrement(r.increment);
        if (r.log) a.SetLogarithmic(true);
        test::ScaleAxis(a, r.min, r.max, 100, 600);
        EXPECT_DOUBLE_EQ(a.ComputeLabelStep(r.room), r.step);
    }
}

// An automatic numeric axis with room for 10 labels, worked by hand: the
// first estimate range / 11, then up the 1-2-5 series until round(range /
// step) ≤ 10. A fractional step stays fractional wherever the range lies;
// only an axis along which few points run (and range ≥ 1.1) is held at 1.
TEST(Axis, AutomaticStepsOfSmallAndLargeRangesOnEitherSideOfZero) {
    struct Row {
        double min, max;
        int points;
        double step;
    };
    const Row rows[] = {
        {-0.005, 0.005, 1000000, 0.001},  // 0.000909 → 0.001: 10 labels
        {-0.07, 0.07, 1000000, 0.02},  // 0.0127 → 0.02: 7
        {-0.7, 0.7, 1000000, 0.2},  // 0.127 → 0.2: 7
        {-0.4, 1.4, 1000000, 0.2},  // 1.8: 0.164 → 0.2: 9
        {-3, 3, 1000000, 1},  // 0.545 → 1: 6
        {-60, 60, 1000000, 20},  // 10.9 → 20: 6
        {0, 5000, 1000000, 500},  // 454.5 → 500: 10
        {-0.9, -0.2, 1000000, 0.1},  // 0.7: 0.0636 → 0.1: 7
        {-2.3, -0.5, 1000000, 0.2},  // 1.8: 0.164 → 0.2: 9
        {-5000.5, -0.5, 1000000, 500},  // 5000: 454.5 → 500: 10
        {-0.07, 0.07, 4, 0.02},  // few points, range under 1.1: still fractional
        {-0.7, 0.7, 4, 1},  // few points along the axis: whole steps
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.min << ".." << r.max << " points " << r.points);
        TAxisTestPanel p(nullptr);
        p.PointCount = r.points;
        TChartAxis& a = p.Left;
        test::ScaleAxis(a, r.min, r.max, 20, 420);
        const double step = a.ComputeLabelStep(10);
        // The tolerance is relative, so the step of 0.001 is held to 1e-12 and the step of 500 to
        // 5e-7, equally strict for their size.
        EXPECT_NEAR(step, r.step, r.step * 1e-9);
    }
}

// The first part asserts no values: passing means that each search returns. It mixes bases below
// and above 1 with tiny, huge, infinite and NaN ranges, where a loop that waits for the labels to
// fit could run on without end.
TEST(Axis, AnyLabelStepSearchEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double base : {10.0, 0.5, 2.0, 1e-300}) {
        for (double range : {100.0, 1e-300, 1e308, inf, std::nan("")}) {
            for (double increment : {0.0, 1e-300, 7.0}) {
                TChartAxis a(nullptr, true);
                a.SetLogarithmicBase(base);
                a.SetLogarithmic(true);
                a.SetIncrement(increment);
                test::ScaleAxis(a, 0, range, 0, 500);
                (void)a.ComputeLabelStep(5);
                a.SetLogarithmic(false);
                (void)a.ComputeLabelStep(5);
            }
        }
    }
    // Base 0.5 grows the step by 2 until the labels fit.
    TChartAxis a(nullptr, true);
    a.SetLogarithmicBase(0.5);
    a.SetLogarithmic(true);
    test::ScaleAxis(a, 1, 1025, 0, 500);
    // The range is 1024: a step of 128 would give 8 labels and 256 gives 4, which just fits.
    // Multiplying by a base below 1 would shrink the step instead, so its reciprocal is used.
    EXPECT_EQ(a.ComputeLabelStep(4), 256);
}

TEST(Axis, LabelStepForTheAxisStartsTheSeriesAtOne) {
    TAxisTestPanel p(nullptr);
    p.LabelWidth = 40;  // 44 pixels with 10 % separation: 500 / 44 → 11 labels
    TChartAxis& a = p.Bottom;
    test::ScaleAxis(a, 0, 1000, 100, 600);
    EXPECT_EQ(a.LabelStepForAxis(), 100);
    EXPECT_EQ(a.GetIncrement(), 0);  // restored
    // Alternating labels sit in two rows, which doubles the room to 22. A step of 50 needs 20
    // labels and now fits, where 100 was needed before.
    a.SetLabelsAlternate(true);
    EXPECT_EQ(a.LabelStepForAxis(), 50);
    a.SetLabelsAlternate(false);
    a.SetMaximumRound(true);
    a.SetMinimumRound(true);
    p.SeriesMin = 3;
    p.SeriesMax = 987;
    // Rounding the ends happens while the range is taken and depends on the label step, so the
    // pixel span has to be placed first. The range 984 again gives a step of 100, which widens
    // 3..987 to 0..1000.
    a.PlaceInChartRect();
    a.TakeRangeFromSeries();
    EXPECT_EQ(a.ScaleMinimum, 0);
    EXPECT_EQ(a.ScaleMaximum, 1000);
}

TEST(Axis, DateTimeStepsWalkTheCalendarTable) {
    TAxisTestPanel p(nullptr);
    TChartAxis& a = p.Bottom;
    a.ShowsDateTime = true;
    // Dates are counted in days, so 3.0 / 24 is three hours. Thirty minutes gives exactly the six
    // labels there is room for, and no room at all falls back on the table's smallest step.
    test::ScaleAxis(a, 0, 3.0 / 24, 100, 600);
    EXPECT_DOUBLE_EQ(a.ComputeLabelStep(6), DateTimeStep(dtThirtyMinutes));
    EXPECT_DOUBLE_EQ(a.ComputeLabelStep(0), DateTimeStep(dtOneMicroSecond));
    test::ScaleAxis(a, 0, 3650, 100, 600);
    EXPECT_DOUBLE_EQ(a.ComputeLabelStep(4), 1460);  // past a year the step doubles
}

// Label steps against a brute-force search written in Python from the rule:
// the first value of the 1-2-5 series, from the first estimate on, at which
// the labels fit the room.
TEST(Axis, LabelStepsMatchABruteForceOracle) {
    // The process id keeps test runs going on side by side from overwriting each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("qmx_axis_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto in = dir / "cases.txt";
    const auto out = dir / "steps.txt";
    // The seed is fixed so that a failing case comes back on the next run. Draws are made in
    // sequence and some are conditional, so adding or moving one changes every case after it.
    std::mt19937_64 rng(15);
    struct Case {
        double range, increment;
        int pixels, width, separation;
        bool dateTime;
        double step;
    };
    std::vector<Case> cases;
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // reads the file.
        std::ofstream o(in);
        // Seventeen significant digits bring a double back unchanged, so both sides search from
        // the same range and increment.
        o.precision(17);
        for (int i = 0; i < 4000; ++i) {
            Case c{};
            // Every fourth case is a date axis. Its ranges are spread over powers of two from
            // 2^-18 to 2^11 days, the numeric ones over powers of ten from 1e-8 to 1e7.
            c.dateTime = i % 4 == 3;
            const double mantissa = 1 + (rng() % 9000) / 1000.0;
            c.range = c.dateTime ? std::ldexp(mantissa, static_cast<int>(rng() % 30) - 18)
                                 : mantissa * std::pow(10.0, static_cast<int>(rng() % 16) - 8);
            if (i % 5 == 1) c.range = static_cast<double>(1 + rng() % 5000);
            // Ranges of halves of the steps with room for a few labels: label
            // counts that fall on .5 and round to even.
            const bool ties = i % 5 == 2;
            if (ties) c.range = static_cast<double>((1 + rng() % 40) * 5) * std::pow(10.0, static_cast<int>(rng() % 4));
            c.increment = i % 3 == 0 ? c.range / static_cast<double>(1 + rng() % 5000) : 0;
            c.pixels = static_cast<int>(rng() % 2000);
            c.width = static_cast<int>(rng() % 120);
            // Tie cases drop any increment so that the search starts from its own estimate. At
            // most 499 pixels and labels at least 50 wide leave room for 9 labels or fewer.
            if (ties) {
                c.increment = 0;
                c.pixels = static_cast<int>(rng() % 500);
                c.width = 50 + static_cast<int>(rng() % 50);
            }
            c.separation = static_cast<int>(rng() % 4) * 10 + (i % 7 == 0 ? 5 : 0);
            TChartAxis a(nullptr, true);
            a.SetIncrement(c.increment);
            a.SetLabelsSeparation(c.separation);
            a.ShowsDateTime = c.dateTime;
            test::ScaleAxis(a, 0, c.range, 0, c.pixels);
            c.step = a.LabelStepForWidth(c.width);
            cases.push_back(c);
            // The order of the fields is a contract with the script, which must read them in this
            // order and answer with one step for each line.
            o << c.range << ' ' << c.increment << ' ' << c.pixels << ' ' << c.width << ' ' << c.separation << ' '
              << c.dateTime << '\n';
        }
    }
    const std::string cmd =
        std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/axis_step_oracle.py < " + in.string() + " > " + out.string();
    // Stops here if the interpreter or the script fails, instead of reporting a misleading missing
    // value for the first case.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream r(out);
    int checked = 0;
    for (const Case& c : cases) {
        double expected = 0;
        ASSERT_TRUE(r >> expected);
        // The same value of the series; the two sides may build it with
        // different roundings of a power of ten.
        EXPECT_NEAR(c.step, expected, std::fabs(expected) * 1e-12)
            << "range " << c.range << " increment " << c.increment << " pixels " << c.pixels << " width " << c.width
            << " separation " << c.separation << " dt " << c.dateTime;
        ++checked;
    }
    EXPECT_EQ(checked, 4000);
    std::filesystem::remove_all(dir);
}

// ---- stream ---------------------------------------------------------------------------------
TEST(Axis, PublishedSettingsRoundTripThroughTheComponentStream) {
    TAxisTestPanel p(nullptr);
    p.SetName("Chart1");
    TChartAxis& a = p.Left;
    a.SetAutomatic(false);
    // Sets the maximum before the minimum and, further on, gives the settings values other than
    // their defaults, because a setting left at its default would be missing from the text.
    a.SetMaximum(250);
    a.SetMinimum(-4.5);
    a.SetIncrement(0.25);
    a.SetInverted(true);
    a.SetLabelsSeparation(0);
    a.SetLogarithmicBase(2);
    a.SetMinimumOffset(10);
    a.SetMaximumOffset(3);
    a.SetMaximumRound(true);
    a.SetStartPosition(50);
    a.SetAxisValuesFormat("0.00");
    a.SetExactDateTime(false);
    a.SetZPosition(40);
    const std::string text = test::ObjectTextOf(p);
    for (const char* line :
         {"LeftAxis.Automatic = False", "LeftAxis.AutomaticMaximum = False", "LeftAxis.Maximum = 250",
          "LeftAxis.Minimum = -4.5", "LeftAxis.Increment = 0.25", "LeftAxis.Inverted = True",
          "LeftAxis.LabelsSeparation = 0", "LeftAxis.LogarithmicBase = 2", "LeftAxis.MinimumOffset = 10",
          "LeftAxis.MaximumOffset = 3", "LeftAxis.MaximumRound = True", "LeftAxis.StartPosition = 50",
          "LeftAxis.AxisValuesFormat = '0.00'", "LeftAxis.ExactDateTime = False", "LeftAxis.ZPosition = 40"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Defaults, automatic ends and the standard axes' direction are not written.
    EXPECT_EQ(text.find("BottomAxis"), std::string::npos) << text;
    EXPECT_EQ(text.find("Horizontal"), std::string::npos) << text;

    // The text is converted to the binary form that the component reader takes. The registry has
    // to know the panel's class, since the reader creates the object from the class name in the
    // stream.
    TMemoryStream m(ObjectTextToBinary(text));
    TClassRegistry reg;
    reg.Register<TAxisTestPanel>();
    // The caller owns the component that was read, so a unique_ptr takes it at once.
    std::unique_ptr<TAxisTestPanel> r(static_cast<TAxisTestPanel*>(ReadComponentFromStream(m, reg)));
    const TChartAxis& b = r->Left;
    EXPECT_FALSE(b.GetAutomatic() || b.GetAutomaticMinimum() || b.GetAutomaticMaximum());
    EXPECT_EQ(b.GetMaximum(), 250);
    EXPECT_EQ(b.GetMinimum(), -4.5);
    EXPECT_EQ(b.GetIncrement(), 0.25);
    EXPECT_TRUE(b.GetInverted());
    EXPECT_EQ(b.GetLabelsSeparation(), 0);
    EXPECT_EQ(b.GetLogarithmicBase(), 2);
    EXPECT_EQ(b.GetMinimumOffset(), 10);
    EXPECT_EQ(b.GetMaximumOffset(), 3);
    EXPECT_TRUE(b.GetMaximumRound());
    EXPECT_EQ(b.GetStartPosition(), 50);
    EXPECT_EQ(b.GetAxisValuesFormat(), "0.00");
    EXPECT_FALSE(b.GetExactDateTime());
    EXPECT_EQ(b.GetZPosition(), 40);

    // Minimum above Maximum is taken from a stream in either order.
    TMemoryStream m2(
        ObjectTextToBinary("object Chart1: TAxisTestPanel\n  LeftAxis.Automatic = False\n"
                           "  LeftAxis.Minimum = 5\n  LeftAxis.Maximum = 8\nend\n"));
    std::unique_ptr<TAxisTestPanel> r2(static_cast<TAxisTestPanel*>(ReadComponentFromStream(m2, reg)));
    EXPECT_EQ(r2->Left.GetMinimum(), 5);
    EXPECT_EQ(r2->Left.GetMaximum(), 8);

    TChartAxis custom(nullptr, false, true);
    // A custom axis can run either way, so its direction has to be stored, whereas the text above
    // leaves it out for the standard axes.
    EXPECT_TRUE(GetPropInfo(custom, "Horizontal")->IsStored(custom));
}

TEST(Axis, AssignCopiesTheScaleSettingsQuietly) {
    TAxisTestPanel p(nullptr);
    p.Left.FixRange(1, 9);
    p.Left.SetLogarithmicBase(2);
    p.Left.SetIncrement(0.5);
    p.Left.SetMinimumOffset(4);
    p.Left.SetZPosition(30);
    // Counted after the setters above so that only repaints caused by Assign itself would show up.
    const int repaints = p.Repaints;
    p.Bottom.Assign(p.Left);
    EXPECT_EQ(p.Repaints, repaints);
    EXPECT_EQ(p.Bottom.GetMinimum(), 1);
    EXPECT_EQ(p.Bottom.GetMaximum(), 9);
    EXPECT_EQ(p.Bottom.GetLogarithmicBase(), 2);
    EXPECT_EQ(p.Bottom.GetIncrement(), 0.5);
    EXPECT_EQ(p.Bottom.GetMinimumOffset(), 4);
    // The direction is copied too, so the bottom axis now reports itself as vertical.
    EXPECT_FALSE(p.Bottom.GetHorizontal());
    EXPECT_EQ(p.Bottom.GetZPosition(), 0);  // not copied
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// ---- label values ----------------------------------------------------------------------------
TEST(AxisLabels, LinearValuesFromTheTopDown) {
    TChartAxis a(nullptr, true);
    test::ScaleAxis(a, 0, 100, 100, 600);
    EXPECT_EQ(a.LinearLabelValues(10), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
    test::ScaleAxis(a, 3, 97, 100, 600);
    // With rounding, the first label is the largest multiple of the step within the range, 80 for
    // 97, and the labels stop at 20 because 0 lies below the minimum of 3. Without rounding they
    // count down from 97 itself.
    EXPECT_EQ(a.LinearLabelValues(20), (std::vector<double>{80, 60, 40, 20}));
    a.SetRoundFirstLabel(false);
    EXPECT_EQ(a.LinearLabelValues(20), (std::vector<double>{97, 77, 57, 37, 17}));
    a.SetRoundFirstLabel(true);
    // The lowest label includes the minimum despite the rounding of 0.6 − 5 × 0.1.
    test::ScaleAxis(a, 0.1, 0.7, 100, 600);
    const std::vector<double> tenths = a.LinearLabelValues(0.1);
    // There are six labels and not seven: in doubles 0.7 / 0.1 comes out just under 7, so the
    // first multiple is 0.6.
    ASSERT_EQ(tenths.size(), 6u);
    EXPECT_NEAR(tenths.back(), 0.1, 1e-15);
    // Too many steps: none; a step lost in the text: one label.
    test::ScaleAxis(a, 0, 100, 100, 600);
    // A step of 0.01 would need 10001 labels, and the answer is then an empty list, not a
    // shortened one.
    EXPECT_TRUE(a.LinearLabelValues(0.01).empty());
    // Doubles near 1e20 lie 16384 apart, so subtracting 1000 gives the same number again. The
    // label loop has to notice this, or it would never get down to the minimum.
    test::ScaleAxis(a, 1e20, 1e20 + 1e6, 100, 600);
    EXPECT_EQ(a.LinearLabelValues(1e3).size(), 1u);
    test::ScaleAxis(a, 5, 5, 100, 600);
    EXPECT_EQ(a.LinearLabelValues(1), (std::vector<double>{5}));
    EXPECT_TRUE(a.LinearLabelValues(NAN).empty());
}

TEST(AxisLabels, CalendarStepsLandOnMonthStarts) {
    TChartAxis a(nullptr, true);
    a.ShowsDateTime = true;
    a.SetIncrement(DateTimeStep(dtOneMonth));
    test::ScaleAxis(a, EncodeDate(2010, 1, 1), EncodeDate(2010, 6, 10), 100, 600);
    // A plain number of days is matched to a calendar step: 30 days is one month, and 45, being
    // more than that, goes up to two.
    EXPECT_EQ(a.DateTimeStepIndexFor(30), dtOneMonth);
    EXPECT_EQ(a.DateTimeStepIndexFor(45), dtTwoMonths);
    const std::vector<double> months = a.LinearLabelValues(30);
    std::vector<double> expected;
    // Built from June down to January because linear labels run from the top. Steps of exactly 30
    // days would drift away from the first of the month.
    for (int m = 6; m >= 1; --m) expected.push_back(EncodeDate(2010, m, 1));
    EXPECT_EQ(months, expected);
}

TEST(AxisLabels, LogarithmicValuesByPowersThenByDecadeSteps) {
    TChartAxis a(nullptr, true);
    a.SetLogarithmic(true);
    test::ScaleAxis(a, 1, 1000, 100, 600);
    EXPECT_EQ(a.LogarithmicLabelValues(), (std::vector<double>{1, 10, 100, 1000}));
    // 2..8 holds no power of ten: steps of 0.1 from 1.
    test::ScaleAxis(a, 2, 8, 100, 600);
    const std::vector<double> run2 = a.LogarithmicLabelValues();
    ASSERT_GE(run2.size(), 60u);
    // Steps of 0.1 from 2 to 8 give 61 values, but the rounding that builds up may push the last
    // one past 8, so 60 is accepted as well.
    ASSERT_LE(run2.size(), 61u);
    EXPECT_NEAR(run2.front(), 2, 1e-9);
    EXPECT_NEAR(run2.back(), 8, 0.1 + 1e-9);
    // A minimum of 0 starts at 0.1.
    test::ScaleAxis(a, 0, 100, 100, 600);
    EXPECT_EQ(a.LogarithmicLabelValues(), (std::vector<double>{0.1, 1, 10, 100}));
    // Asking for the labels changes the axis: the minimum of 0 is replaced in ScaleMinimum itself,
    // so later conversions see 0.1.
    EXPECT_EQ(a.ScaleMinimum, 0.1);
    test::ScaleAxis(a, 5, 5, 100, 600);
    // Equal ends give no logarithmic labels, whereas the linear list returns the single value.
    EXPECT_TRUE(a.LogarithmicLabelValues().empty());
}

TEST(AxisLabels, LogarithmicValuesEndForAnyBase) {
    // A base just above 1 has about 1.4e10 powers between 1e-300 and 1e300, and one below 1 gets
    // smaller with each power. Only the kMaxLabels bound keeps the list and the loop finite.
    for (double base : {0.5, 1.0000001, 1e300}) {
        TChartAxis a(nullptr, true);
        a.SetLogarithmicBase(base);
        a.SetLogarithmic(true);
        test::ScaleAxis(a, 1e-300, 1e300, 100, 600);
        EXPECT_LE(a.LogarithmicLabelValues().size(), static_cast<size_t>(TChartAxis::kMaxLabels));
        test::ScaleAxis(a, 2, 3, 100, 600);
        EXPECT_LE(a.LogarithmicLabelValues().size(), static_cast<size_t>(TChartAxis::kMaxLabels));
    }
}

TEST(Axis, ShiftRangeMovesOnlyTowardSeriesBeyondTheEnds) {
    TAxisTestPanel p(nullptr);
    TChartAxis& a = p.Bottom;
    a.FixRange(0, 100);
    a.ShiftRange(1, true);  // the series' maximum 100 is not above Maximum
    EXPECT_EQ(a.GetMaximum(), 100);
    p.SeriesMin = -5;
    // The series now reach down to -5, below the minimum of 0, so the shift is allowed. Both ends
    // move by -2 and the width stays 100.
    a.ShiftRange(-2, true);
    EXPECT_EQ(a.GetMinimum(), -2);
    EXPECT_EQ(a.GetMaximum(), 98);
    a.ShiftRange(0, true);
    EXPECT_EQ(a.GetMinimum(), -2);
    a.SetAutomatic(true);
    // With the flag off, the series are not consulted and the range moves from -2..98 to 8..108.
    // The shift also turns the automatic switch off, or the next pass would undo it.
    a.ShiftRange(10, false);
    EXPECT_FALSE(a.GetAutomatic());
    EXPECT_EQ(a.GetMinimum(), 8);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// Random scales and values, NaN, infinities and huge numbers included: the
// linear pixels stay within ±32767, every conversion gives a defined int
// (the sanitizer build checks the conversions themselves) and NaN lands at
// the minimum end.
TEST(Axis, ConversionsOfAnyValueOnAnyScaleAreDefined) {
    // Includes both signs of zero, the smallest positive double, and the values one past each end
    // of the int range, where a careless conversion goes wrong.
    const double specials[] = {0,      -0.0,   1,        -1,        1e-300, -1e-300,      1e12,          -1e12,  1e308,
                               -1e308, 5e-324, INFINITY, -INFINITY, NAN,    2147483648.0, -2147483649.0, 32767.5};
    std::mt19937_64 rng(1515);
    auto pick = [&] {
        // Half of the draws are special values. The rest lie between -1000 and 1000, scaled by
        // 2^-60 to 2^59.
        if (rng() % 2) return specials[rng() % std::size(specials)];
        return std::ldexp(static_cast<double>(rng() % 2000000) / 1000 - 1000, static_cast<int>(rng() % 120) - 60);
    };
    // Different divisors mix the switches in many combinations. The fast cases all fall on odd i
    // and so on vertical axes, which is why both conversions are called directly below.
    for (int i = 0; i < 20000; ++i) {
        TAxisTestPanel p(nullptr);
        p.Fast = i % 4 == 1;
        TChartAxis a(&p, i % 2 == 0);
        a.SetInverted(i % 3 == 0);
        if (i % 5 == 2) a.SetLogarithmic(true);
        if (i % 7 == 3) {
            a.IsDepth = true;
            a.BindPixelFunctions();
        }
        const int start = static_cast<int>(rng() % 4000) - 2000;
        // The ends are drawn freely, so the minimum may exceed the maximum, equal it or be NaN,
        // and the pixel span may be 0.
        test::ScaleAxis(a, pick(), pick(), start, start + static_cast<int>(rng() % 3000));
        const double v = pick();
        const int h = a.HorizPixelOf(v), w = a.VertPixelOf(v);
        // Logarithmic and fast conversions are left out because they saturate near the int limits
        // instead of at kPixelLimit.
        if (!a.GetLogarithmic() && !p.Fast && !a.IsDepth && !a.RangeIsZero) {
            EXPECT_LE(std::abs(h), TChartAxis::kPixelLimit);
            EXPECT_LE(std::abs(w), TChartAxis::kPixelLimit);
        }
        if (std::isnan(v) && !a.IsDepth && !a.RangeIsZero && (!a.GetLogarithmic() || a.LnRange != 0)) {
            // The minimum lies at PixelStart on a horizontal axis but at PixelEnd on a vertical
            // one, as screen coordinates grow downward. Inverting swaps the two.
            EXPECT_EQ(h, a.GetInverted() ? a.PixelEnd : a.PixelStart);
            EXPECT_EQ(w, a.GetInverted() ? a.PixelStart : a.PixelEnd);
        }
        (void)a.SpanInPixels(v);
        (void)a.ScreenToValue(static_cast<int>(rng() % 8000) - 4000);
        (void)a.ComputeLabelStep(static_cast<int>(rng() % 30));
    }
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TEST(Axis, DepthAxesShareInvertedAndCountFromTheFront) {
    TAxisTestPanel p(nullptr);
    TChartDepthAxis depth(&p), depthTop(&p);
    // The partners point at each other, so a change made on either axis reaches the other; the
    // test tries both directions.
    depth.Partner = &depthTop;
    depthTop.Partner = &depth;
    depthTop.SetInverted(true);
    EXPECT_TRUE(depth.GetInverted());
    depth.SetInverted(false);
    EXPECT_FALSE(depthTop.GetInverted());
    depth.PlaceInChartRect();
    depth.ScaleMinimum = 0;
    depth.ScaleMaximum = 4;
    depth.RecalcScale();
    EXPECT_EQ(depth.PixelOf(1), 5);  // 20 pixels deep, no PixelStart added
    depth.SetInverted(true);
    // One unit of four is 20 / 4 = 5 pixels, so inverted it lies at 20 - 5 = 15. Inverting needs
    // no new RecalcScale.
    EXPECT_EQ(depth.PixelOf(1), 15);
    EXPECT_EQ(depth.HorizPixelOf(1), depth.VertPixelOf(1));
}

}  // namespace
}  // namespace qmx
