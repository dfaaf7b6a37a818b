// Velocity runs: storing samples, the live chart with its running mean, the
// redraw of chart and table, and the visible range the mean is taken over;
// figures of synthetic runs (constant speed, ramp) by plain arithmetic.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"
#include "evaluation/point_statistics.h"
#include "evaluation/velocity.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using K = TVelocityAxisFormat::TKind;

// These tests drive a TVelocityMeasurement without a window and read the outcome from its public
// View. Samples go into cycles_, which the fixture owns and the measurement writes to, so a test
// can check both the stored points and what is charted. During a run each sample is stored first
// and then charted under the same index, while a redraw rebuilds the view from the stored points.
// Every test that stores samples clears the cycles beforehand.
class VelocityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/qmx_velocity_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream f(dir_ + "/Qmx50_3D_English.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n"
          << "InfoWykPred=Velocity chart\nInfoPunkt=Point\nInfoPred=Velocity\nInfoNrPunkt=Point number\n"
          << "InfoCzas=Time\nInfoNr=No.\n";
        // Closing flushes the text to disk; the stream would otherwise stay open until the end of
        // SetUp, after the language has been loaded.
        f.close();
        language_ = std::make_unique<TLanguage>(dir_);
        ASSERT_TRUE(language_->LoadLanguageStrings("en"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Stores the run and shows every sample live, as the sampling handler does.
    void Run(const std::vector<double>& mmPerS, const TVelocityOptions& o) {
        vel_.ClearVelocityCycles();
        for (size_t i = 0; i < mmPerS.size(); ++i) {
            vel_.StoreVelocitySample(static_cast<int>(i), mmPerS[i]);
            vel_.AddVelocitySampleToChart(static_cast<int>(i), o, fs_);
        }
    }
    // Without a visible range the optional stays empty. The date comes from today_, which is fixed
    // so that the chart title can be compared as text.
    void Redraw(bool keepView, const TVelocityOptions& o, std::optional<TVelocityVisibleRange> visible = {}) {
        vel_.RedrawVelocityChart(keepView, o, *language_, today_, visible, fs_);
    }
    // Sample i is 2·i mm/s, so the mean of samples a to b is simply a + b: samples 10 to 25 give
    // 35, samples 0 to 49 give 49.
    static std::vector<double> Ramp(int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(2.0 * i);
        return v;
    }

    std::string dir_;
    std::unique_ptr<TLanguage> language_;
    TFormatSettings fs_ = TFormatSettings::Invariant();
    TDateTime today_ = EncodeDate(2024, 3, 9);
    // Declared before vel_, which takes it in its initialiser; members are initialised in the
    // order of declaration.
    TCykl cycles_;
    int messages_ = 0;
    TVelocityMeasurement vel_{cycles_, [this] { ++messages_; }};
};

TEST_F(VelocityTest, StoredSamplesHoldTheVelocityWithZeroDeviations) {
    EXPECT_FALSE(vel_.VelocityHasData());
    vel_.ClearVelocityCycles();
    EXPECT_FALSE(vel_.VelocityHasData());
    vel_.StoreVelocitySample(0, 12.5);
    vel_.StoreVelocitySample(1, -3.0);
    // Both samples share one cycle, and the sample index is the index of the point in it.
    ASSERT_EQ(cycles_.Count(), 1);
    EXPECT_EQ(cycles_[0].Punkt[1], (TPunktItem{-3.0, 0.0, 0.0}));
    EXPECT_TRUE(vel_.VelocityHasData());
}

TEST_F(VelocityTest, ConstantSpeedByTime) {
    Run(std::vector<double>(50, 100.0), {.ShowMean = true});
    // A reference, so the checks after the redraw below see the rebuilt view.
    const TVelocityView& v = vel_.View;
    ASSERT_EQ(v.Samples.size(), 50u);
    EXPECT_DOUBLE_EQ(v.Samples.back().X, 1.96);  // 49 / 25 s
    EXPECT_EQ(v.Samples.back().Y, 100.0);
    ASSERT_EQ(v.Table.size(), 51u);
    // Row 0 is the header, so row 50 holds sample 49: the number counts from 1 while the time
    // counts from 0.
    EXPECT_EQ(v.Table[50], (std::array<std::string, 3>{"50", "1.96", "100.000"}));
    // The live mean has one point a sample; the redraw below replaces these 50 with two.
    ASSERT_EQ(v.Mean.size(), 50u);
    EXPECT_EQ(v.Mean.back().Y, 100.0);
    EXPECT_EQ(messages_, 50);  // pending messages run after every sample

    Redraw(false, {.ShowMean = true});
    EXPECT_EQ(v.MeanVelocity, 100.0);
    // The mean as a line across the run.
    EXPECT_EQ(v.Mean, (std::vector<TVelocityPoint>{{0.0, 100.0}, {1.96, 100.0}}));
    // A constant speed gives a range of no width, which is passed on without being widened.
    EXPECT_EQ(v.LeftRange.Minimum, 100.0);
    EXPECT_EQ(v.LeftRange.Maximum, 100.0);
}

TEST_F(VelocityTest, LiveRunningMeanOfARampEndsAtThePlainMean) {
    const TVelocityOptions o{.VelocityUnit = 1, .NumberedBySample = true, .ShowMean = true};  // mm/min
    Run(Ramp(40), o);
    const TVelocityView& v = vel_.View;
    ASSERT_EQ(v.Mean.size(), 40u);
    for (size_t i = 0; i < v.Mean.size(); ++i) {
        // Mean of 2·0 .. 2·i mm/s = i mm/s, in mm/min.
        EXPECT_NEAR(v.Mean[i].Y, 60.0 * i, 1e-9) << i;
        // On the numbered axis the first sample stands at 1, not at 0.
        EXPECT_EQ(v.Mean[i].X, i + 1.0);
    }
    EXPECT_EQ(v.Table[40][2], "4680.0000");  // 78 mm/s in mm/min, four decimals
}

TEST_F(VelocityTest, MeanSwitchedOnDuringTheRunStillAveragesEverySample) {
    vel_.ClearVelocityCycles();
    const std::vector<double> ramp = Ramp(10);
    for (int i = 0; i < 10; ++i) {
        vel_.StoreVelocitySample(i, ramp[static_cast<size_t>(i)]);
        // The mean is shown from sample 6 on, giving four points. The first must be 6, the mean of
        // 0, 2 .. 12; a mean begun only at the switch would give 12.
        vel_.AddVelocitySampleToChart(i, {.ShowMean = i >= 6}, fs_);
    }
    ASSERT_EQ(vel_.View.Mean.size(), 4u);
    EXPECT_NEAR(vel_.View.Mean.front().Y, 6.0, 1e-12);  // samples 0..6
    EXPECT_NEAR(vel_.View.Mean.back().Y, 9.0, 1e-12);  // samples 0..9
}

TEST_F(VelocityTest, ASkippedSampleKeepsItsPlaceAndStaysOutOfChartAndMean) {
    // The signal thread may drop a hand-over: sample 2 never arrives.
    const TVelocityOptions o{.ShowMean = true};
    vel_.ClearVelocityCycles();
    const std::pair<int, double> arrived[] = {{0, 10.0}, {1, 20.0}, {3, 60.0}, {4, 30.0}};
    for (auto [i, mmPerS] : arrived) {
        EXPECT_NO_THROW(vel_.StoreVelocitySample(i, mmPerS)) << i;
        vel_.AddVelocitySampleToChart(i, o, fs_);
    }
    const TPunkt& p = cycles_[0].Punkt;
    // Storing sample 3 straight after sample 1 also fills place 2, so the later samples keep their
    // own index.
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p[2].Dystans, kNoValue);  // not measured
    EXPECT_EQ(p[3], (TPunktItem{60.0, 0.0, 0.0}));

    // The live chart and the redraw have to agree, so both go through the same checks. A failed
    // ASSERT leaves only this lambda, not the test.
    auto check = [&](const char* when) {
        const TVelocityView& v = vel_.View;
        ASSERT_EQ(v.Samples.size(), 4u) << when;
        const double xs[] = {0, 1, 3, 4};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(v.Samples[k].X, xs[k] / 25) << when;
            EXPECT_EQ(v.Samples[k].Y, arrived[k].second) << when;
        }
        // The header and five rows: the missing sample has a row with its number and time, though
        // no point in the chart.
        ASSERT_EQ(v.Table.size(), 6u) << when;
        EXPECT_EQ(v.Table[3], (std::array<std::string, 3>{"3", "0.08", "--"})) << when;
        EXPECT_EQ(v.Table[4], (std::array<std::string, 3>{"4", "0.12", "60.000"})) << when;
    };
    check("live");
    // Running mean over the samples that arrived: 10, 15, 30, 30.
    ASSERT_EQ(vel_.View.Mean.size(), 4u);
    // The sum is divided by the samples that arrived, not by the index: (10 + 20 + 60) / 3 = 30 at
    // sample 3.
    const double means[] = {10, 15, 30, 30};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(vel_.View.Mean[k].Y, means[k], 1e-12) << k;

    Redraw(false, o);
    check("redraw");
    EXPECT_NEAR(vel_.View.MeanVelocity, 30.0, 1e-12);
    EXPECT_EQ(vel_.View.LeftRange.Minimum, 10.0);
    EXPECT_EQ(vel_.View.LeftRange.Maximum, 60.0);
    // Both ends are included and the gap is not counted: (20 + 60) / 2 = 40.
    EXPECT_NEAR(ComputeMeanVelocity(cycles_, 1, 3), 40.0, 1e-12);
    EXPECT_EQ(ComputeMeanVelocity(cycles_, 2, 2), 0.0);  // nothing measured there
}

TEST_F(VelocityTest, VisibleRangeOnBothKindsOfAxis) {
    vel_.ClearVelocityCycles();
    for (int i = 0; i < 50; ++i) vel_.StoreVelocitySample(i, 0);
    struct Case {
        bool numbered;
        double min, max;
        int first, last;
    };
    // Numbered values are rounded and then lowered by one: 11.4 gives 11 and index 10, 26.6 gives
    // 27 and index 26. Times are multiplied by 25 and cut: 0.99 s gives 24.75 and index 24.
    const Case cases[] = {
        {true, 1, 50, 0, 49},  // whole run
        {false, 0, 1.96, 0, 49},     {true, 11.4, 26.6, 10, 26},  // axis values rounded
        {false, 0.4, 1.0, 10, 25},  // last sample at or before each end
        {false, 0.41, 0.99, 10, 24},
    };
    for (const Case& c : cases) {
        int first = -7, last = -7;
        ASSERT_TRUE(vel_.GetVelocityRange({c.min, c.max}, c.numbered, first, last));
        EXPECT_EQ(first, c.first) << c.min;
        EXPECT_EQ(last, c.last) << c.max;
    }
    TCykl none;
    TVelocityMeasurement empty(none);
    // With no data the call returns false and must leave both results alone, which the odd
    // starting value makes visible.
    int first = -7, last = -7;
    EXPECT_FALSE(empty.GetVelocityRange({0, 1}, false, first, last));
    EXPECT_EQ(first, -7);
}

TEST_F(VelocityTest, MeanOfAZoomedRampCoversTheVisibleSamplesOnly) {
    Run(Ramp(50), {});
    // Samples 10..25 visible: mean of 2·10 .. 2·25 = 35 mm/s.
    Redraw(true, {.ShowMean = true}, TVelocityVisibleRange{0.4, 1.0});
    EXPECT_NEAR(vel_.View.MeanVelocity, 35.0, 1e-12);
    EXPECT_FALSE(vel_.View.UndoZoom);
    EXPECT_FALSE(vel_.View.LeftRange.Apply);  // the kept view keeps the axis
    // The same samples as above, 10 to 25, named by their numbers 11 to 26.
    Redraw(true, {.NumberedBySample = true, .ShowMean = true}, TVelocityVisibleRange{11, 26});
    EXPECT_NEAR(vel_.View.MeanVelocity, 35.0, 1e-12);
    // Without keeping the view the zoom is undone and every sample counts.
    Redraw(false, {.ShowMean = true}, TVelocityVisibleRange{0.4, 1.0});
    EXPECT_NEAR(vel_.View.MeanVelocity, 49.0, 1e-12);
    EXPECT_TRUE(vel_.View.UndoZoom);
}

TEST_F(VelocityTest, RedrawRebuildsTableTitlesAndAxisRequests) {
    Run(Ramp(5), {.ShowMean = true});
    const TVelocityOptions o{.NumberedBySample = true,
                             .ShowMean = false,
                             .MeasurementRunning = true,
                             .AxisAutoMinimum = false,
                             .AxisAutoMaximum = true};
    // The run was charted by time with its mean; this redraw changes the axis and hides the mean,
    // so nothing of the live view may remain.
    Redraw(false, o);
    const TVelocityView& v = vel_.View;
    EXPECT_EQ(v.TitleLines, (std::vector<std::string>{"Velocity chart - 2024-03-09", "Point - 1"}));
    EXPECT_EQ(v.LeftAxisTitle, "Velocity [ mm/s ]");
    EXPECT_EQ(v.BottomAxisTitle, "Point number");
    EXPECT_EQ(v.Table[0], (std::array<std::string, 3>{"No.", "Time[s]", "V [mm/s]"}));
    // The table keeps its time column even when the axis is numbered: row 5 is sample 4, at 4 / 25
    // = 0.16 s.
    EXPECT_EQ(v.Table[5], (std::array<std::string, 3>{"5", "0.16", "8.000"}));
    EXPECT_EQ(v.Table.size(), 6u);
    EXPECT_TRUE(v.Mean.empty());  // not shown
    EXPECT_EQ(v.Samples.size(), 5u);
    EXPECT_EQ(v.LeftRange.Apply, true);
    // A minimum that is not automatic is not to be set on the axis, yet its value is still worked
    // out below.
    EXPECT_FALSE(v.LeftRange.SetMinimum);
    EXPECT_TRUE(v.LeftRange.SetMaximum);
    EXPECT_EQ(v.LeftRange.Minimum, 0.0);
    EXPECT_EQ(v.LeftRange.Maximum, 8.0);
    EXPECT_TRUE(v.DrawZeroLine);
    EXPECT_EQ(v.BottomAxis.Kind, K::FromRange);  // 0..0: increment 1, "#####"
    EXPECT_EQ(v.LeftAxis.Kind, K::FromOwnRange);
    EXPECT_EQ(v.BarSkipMoves, 3);
    Redraw(false, {});
    EXPECT_EQ(v.BottomAxis.Kind, K::FromOwnRange);  // time axis
    EXPECT_EQ(v.BottomAxisTitle, "Time [s]");
    EXPECT_EQ(v.TitleLines.size(), 1u);
}

TEST_F(VelocityTest, RedrawWithoutSamples) {
    vel_.ClearVelocityCycles();
    Redraw(false, {.ShowMean = true});
    const TVelocityView& v = vel_.View;
    EXPECT_TRUE(v.Samples.empty());
    EXPECT_TRUE(v.Mean.empty());
    ASSERT_EQ(v.Table.size(), 2u);  // header and one empty row
    EXPECT_EQ(v.Table[1], (std::array<std::string, 3>{}));
    // With no range to derive a step from, both axes get a fixed increment of 1.
    EXPECT_EQ(v.BottomAxis.Kind, K::Increment);
    EXPECT_EQ(v.BottomAxis.Increment, 1.0);
    EXPECT_EQ(v.LeftAxis.Increment, 1.0);
    // The mean of no samples is zero, not the result of a division by zero.
    EXPECT_EQ(v.MeanVelocity, 0.0);
}

}  // namespace
}  // namespace qmx
