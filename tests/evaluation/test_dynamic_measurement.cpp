// Dynamic measurement: storing samples (every sample from a second-line head,
// decimated sums otherwise) and the chart data of a redraw, with the
// conversions checked against worked values.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/units.h"
#include "evaluation/dynamic_measurement.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr double kArcSec = 206264.8;

class DynamicTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qmx_dynamic_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream f(dir_ + "/Qmx50_3D_English.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n"
          << "InfoWykDynamic=Dynamic chart\nInfoDyst=Distance\nInfoPred=Velocity\nInfoPrzysp=Acceleration\n"
          << "InfoKat=Angle\nInfoWoll=Straightness\nInfoNrPunkt=Point number\nInfoCzas=Time\n";
        f.close();
        language_ = std::make_unique<TLanguage>(dir_);
        ASSERT_TRUE(language_->LoadLanguageStrings("en"));
        scaling_.Context.DynamicSampleRate = 1000;
    }
    void TearDown() override { fs::remove_all(dir_); }

    TDynamicChartData Redraw(TDynamicChartOptions options = {}, bool keepZoom = false) {
        return dyn_.RedrawDynamicChart(keepZoom, options, *language_, clock_, TFormatSettings::Invariant());
    }
    // A run: the handler clears the decimation and the cycles at its start.
    void Store(const std::vector<double>& samples) {
        scaling_.ResetDecimation();
        dyn_.ClearDynamicCycles();
        for (size_t i = 0; i < samples.size(); ++i) dyn_.StoreDynamicSample(static_cast<int32_t>(i), samples[i]);
    }
    std::vector<double> Values(const TDynamicChartData& c) {
        std::vector<double> v;
        for (const auto& p : c.Values) v.push_back(p.Y);
        return v;
    }

    std::string dir_;
    std::unique_ptr<TLanguage> language_;
    TFakeClock clock_{1000, EncodeDate(2024, 3, 9) + 0.5};
    TCykl cycles_;
    TSampleScaling scaling_;
    TDynamicMeasurement dyn_{cycles_, scaling_};
};

// ---- storing -----------------------------------------------------------------------------

TEST_F(DynamicTest, SecondLineHeadStoresEverySampleAtItsIndex) {
    scaling_.Context.ZnrHead = true;
    scaling_.Context.DynamicSampleRate = 50;  // no decimation for such a head
    Store({0.5, 1.5, 2.5});
    dyn_.StoreDynamicSample(-1, 9.0);  // ignored
    ASSERT_EQ(cycles_.Count(), 1);
    ASSERT_EQ(cycles_[0].Punkt.Count(), 3);
    EXPECT_EQ(cycles_[0].Punkt[2].Dystans, 2.5);
    EXPECT_TRUE(dyn_.DynamicHasData());
}

TEST_F(DynamicTest, FirstLineHeadStoresDecimatedSums) {
    scaling_.Context.DynamicSampleRate = 500;
    Store({1, 2, 3, 4, 5});
    // Pairs summed and stored at 0, 1; the fifth sample waits for its pair.
    ASSERT_EQ(cycles_[0].Punkt.Count(), 2);
    EXPECT_EQ(cycles_[0].Punkt[0].Dystans, 3);
    EXPECT_EQ(cycles_[0].Punkt[1].Dystans, 7);
}

// The signal thread may drop a hand-over; every later sample still lies at
// its own time and a skipped one is marked as not measured.
TEST_F(DynamicTest, ASkippedSampleKeepsItsPlaceAndStaysOutOfTheChart) {
    scaling_.Context.ZnrHead = true;
    dyn_.ClearDynamicCycles();
    const std::pair<int32_t, double> arrived[] = {{0, 1e-6}, {1, 2e-6}, {3, 4e-6}};
    for (auto [i, x] : arrived) EXPECT_NO_THROW(dyn_.StoreDynamicSample(i, x)) << i;
    const TPunkt& p = cycles_[0].Punkt;
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p[2].Dystans, kNoValue);
    EXPECT_EQ(p[3].Dystans, 4e-6);

    // Distance in mm accumulates the increments that arrived: 1, 3, 7 µm.
    const TDynamicChartData c = Redraw();
    ASSERT_EQ(c.Values.size(), 3u);
    const double xs[] = {0, 0.001, 0.003};
    const double ys[] = {0.001, 0.003, 0.007};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(c.Values[k].X, xs[k]) << k;
        EXPECT_NEAR(c.Values[k].Y, ys[k], 1e-15) << k;
    }
    EXPECT_EQ(p[2].Xa, kNoValue);
    EXPECT_NEAR(c.Maximum, 0.007, 1e-15);
    EXPECT_NEAR(c.Minimum, 0.001, 1e-15);
}

TEST_F(DynamicTest, ADecimatedSumKeepsTheSlotOfItsRawIndex) {
    // 500 Hz from a 1000 Hz head: raw samples 2 and 3 are lost, so slot 1
    // stays unmeasured and raw samples 4 and 5 still go to slot 2 (4 ms).
    scaling_.Context.DynamicSampleRate = 500;
    scaling_.ResetDecimation();
    dyn_.ClearDynamicCycles();
    for (auto [i, x] : {std::pair<int32_t, double>{0, 1}, {1, 2}, {4, 5}, {5, 6}}) dyn_.StoreDynamicSample(i, x);
    const TPunkt& p = cycles_[0].Punkt;
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0].Dystans, 3);
    EXPECT_EQ(p[1].Dystans, kNoValue);
    EXPECT_EQ(p[2].Dystans, 11);
    scaling_.Context.DynamicQuantity = dqVelocity;
    const TDynamicChartData c = Redraw();
    ASSERT_EQ(c.Values.size(), 2u);
    EXPECT_DOUBLE_EQ(c.Values[1].X, 0.004);
}

TEST_F(DynamicTest, HasDataNeedsACycleWithPoints) {
    EXPECT_FALSE(dyn_.DynamicHasData());
    dyn_.ClearDynamicCycles();
    EXPECT_FALSE(dyn_.DynamicHasData());
    TCykl none;
    EXPECT_THROW(TDynamicMeasurement(none, scaling_).StoreDynamicSample(0, 1.0), EListError);
}

// ---- conversions in the redraw -------------------------------------------------------------

TEST_F(DynamicTest, DistanceAccumulatesAndConvertsToTheLengthUnit) {
    // Fine resolution and double-pass optics: 1.6e-5 m gives 1.6e-2 / 16 / 2 mm.
    scaling_.Context.Units.OpticsResolution = 1;
    scaling_.Context.Units.OpticsType = 1;
    Store({1.0e-5, 0.6e-5});
    TDynamicChartData c = Redraw();
    ASSERT_EQ(c.Values.size(), 2u);
    EXPECT_NEAR(c.Values[0].Y, 1.0e-2 / 32, 1e-15);
    EXPECT_NEAR(c.Values[1].Y, 5e-4, 1e-15);
    EXPECT_NEAR(cycles_[0].Punkt[1].Xa, 5e-4, 1e-15);  // the shown value is kept
    // In micrometres.
    scaling_.Context.Units.DistanceUnit = 1;
    c = Redraw();
    EXPECT_NEAR(c.Values[1].Y, 0.5, 1e-12);
    EXPECT_EQ(c.LeftAxisTitle, "Distance [\u00B5m]");
}

TEST_F(DynamicTest, VelocityPerSampleInTheVelocityUnit) {
    scaling_.Context.DynamicQuantity = dqVelocity;
    Store({1e-6, 2e-6});  // 1 µm and 2 µm per millisecond
    EXPECT_NEAR(Values(Redraw())[1], 2.0, 1e-12);  // mm/s
    scaling_.Context.Units.VelocityUnit = 1;  // mm/min
    const TDynamicChartData c = Redraw();
    EXPECT_NEAR(c.Values[0].Y, 60.0, 1e-9);
    EXPECT_EQ(c.LeftAxisTitle, "Velocity [mm/min]");
}

TEST_F(DynamicTest, AccelerationStartsEachPassAtZero) {
    scaling_.Context.DynamicQuantity = dqAcceleration;
    Store({5e-6, 3e-6, 3e-6});
    // -((previous - current) · rate²): 0, then -(5 - 3)e-6 · 1e6 = -2 m/s², then 0.
    const std::vector<double> v = Values(Redraw());
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_NEAR(v[1], -2.0, 1e-9);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    // A second pass starts at zero again.
    EXPECT_EQ(Values(Redraw())[0], 0.0);
}

TEST_F(DynamicTest, RotaryAngleCountsWholeThirtyMillimetreSteps) {
    scaling_.Context.DynamicQuantity = dqAngle;
    scaling_.Context.ZnrHead = true;
    scaling_.Context.Units.RotaryMode = true;
    scaling_.Context.RotaryRadius = 51.0;
    scaling_.Context.RotaryStartAngle = 0.0;
    Store({0.031});  // 31 mm: one step of 18000″ and a 1 mm remainder
    const TDynamicChartData c = Redraw();
    EXPECT_NEAR(c.Values[0].Y, std::asin(1.0 / 51.0) * kArcSec + 18000.0, 1e-6);
    EXPECT_EQ(c.LeftAxisTitle, "Angle [asec]");
    scaling_.Context.Units.AngleUnit = 2;
    const TDynamicChartData deg = Redraw();
    EXPECT_NEAR(deg.Values[0].Y, (std::asin(1.0 / 51.0) * kArcSec + 18000.0) / 3600, 1e-9);
    EXPECT_EQ(deg.LeftAxisTitle, "Angle [deg]");
    scaling_.Context.Units.AngleUnit = 7;  // any other value: arc seconds
    EXPECT_NEAR(Values(Redraw())[0], std::asin(1.0 / 51.0) * kArcSec + 18000.0, 1e-6);
}

TEST_F(DynamicTest, WollastonIsScaledByItsCoefficientInMicrometres) {
    scaling_.Context.DynamicQuantity = dqWollaston;
    scaling_.Context.WollastonCoeff = 2.0;
    scaling_.Context.Units.OpticsResolution = 1;  // not applied to Wollaston
    Store({1e-6, 1e-6});
    const TDynamicChartData c = Redraw();
    EXPECT_NEAR(c.Values[1].Y, 4.0, 1e-12);
    EXPECT_EQ(c.LeftAxisTitle, "Straightness [\u00B5m]");
    // The values are micrometres whatever length unit is chosen, and so is
    // the title (mm is the default above; inch here).
    scaling_.Context.Units.DistanceUnit = 2;
    const TDynamicChartData inch = Redraw();
    EXPECT_NEAR(inch.Values[1].Y, 4.0, 1e-12);
    EXPECT_EQ(inch.LeftAxisTitle, "Straightness [\u00B5m]");
}

// ---- chart data ------------------------------------------------------------------------------

TEST_F(DynamicTest, TimeOrSampleNumberOnTheBottomAxis) {
    scaling_.Context.DynamicSampleRate = 200;
    scaling_.Context.ZnrHead = true;
    Store({1e-6, 1e-6, 1e-6});
    TDynamicChartData c = Redraw();
    EXPECT_DOUBLE_EQ(c.Values[2].X, 0.01);
    EXPECT_EQ(c.BottomAxisTitle, "Time [s]");
    EXPECT_TRUE(c.BottomAxis.FromRange);
    EXPECT_EQ(c.BottomAxis.RangeFrom, 0.0);
    EXPECT_DOUBLE_EQ(c.BottomAxis.RangeTo, 0.01);
    c = Redraw({.NumberedBySample = true});
    EXPECT_EQ(c.Values[2].X, 2.0);
    EXPECT_EQ(c.BottomAxisTitle, "Point number");
    EXPECT_EQ(c.BottomAxis.RangeTo, 0.0);  // format of 0..0
}

TEST_F(DynamicTest, ZeroLineOnlyWhenTheValuesCrossZero) {
    scaling_.Context.DynamicQuantity = dqVelocity;
    struct Case {
        std::vector<double> samples;
        bool zeroLine;
    };
    const Case cases[] = {
        {{-1e-6, 0.5e-6, 1e-6}, true},  // -1 .. 1 mm/s
        {{1e-6, 2e-6}, false},
        {{-1e-6, 0.0}, false},  // touches zero only
    };
    for (const Case& k : cases) {
        Store(k.samples);
        const TDynamicChartData c = Redraw();
        if (k.zeroLine) {
            ASSERT_EQ(c.ZeroLine.size(), 2u);
            EXPECT_EQ(c.ZeroLine[0], (TDynamicPoint{c.Values.front().X, 0.0}));
            EXPECT_EQ(c.ZeroLine[1], (TDynamicPoint{c.Values.back().X, 0.0}));
        } else {
            EXPECT_TRUE(c.ZeroLine.empty());
        }
    }
}

TEST_F(DynamicTest, WithoutACycleOnlyTheEmptyZeroLineAndFixedAxes) {
    const TDynamicChartData c = Redraw();
    EXPECT_FALSE(c.HasValueSeries);
    EXPECT_TRUE(c.ZeroLine.empty());
    EXPECT_FALSE(c.BottomAxis.FromRange);
    EXPECT_EQ(c.BottomAxis.Increment, 1.0);
    EXPECT_EQ(c.LeftAxis.Increment, 0.0);
    EXPECT_EQ(c.Minimum, kNoValue);
    EXPECT_EQ(c.Maximum, -kNoValue);
    EXPECT_EQ(c.BarSkipMoves, 3);
}

TEST_F(DynamicTest, TitlesZoomAndAutomaticLeftAxis) {
    Store({1e-6});
    const TDynamicChartData c = Redraw({.AxisAutoMinimum = true, .AxisAutoMaximum = false}, false);
    EXPECT_EQ(c.Title, "Dynamic chart - 2024-03-09");
    EXPECT_TRUE(c.UndoZoom);
    EXPECT_TRUE(c.LeftAutoMinimum);
    EXPECT_FALSE(c.LeftAutoMaximum);
    EXPECT_FALSE(Redraw({}, true).UndoZoom);
    scaling_.Context.DynamicQuantity = dqAcceleration;
    EXPECT_EQ(Redraw().LeftAxisTitle, "Acceleration [m/s^2]");
}

}  // namespace
}  // namespace qmx
