// FFT and circularity sampling on scripted sample buffers: a single block is
// read only once all of it is there and ends the run; a continuous run starts
// the next block; a circularity run records the outward pass from leaving
// its still start until it stands again, and the return pass at the outward
// indices counting down from the last, never below the first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "app/circle_path.h"
#include "link/head_simulator.h"
#include "core/collections.h"
#include "evaluation/circularity.h"
#include "modes/sampling/fft_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

class FftSampling : public SamplingFixture {
protected:
    FftSampling() { fields.Wavelength = kNm; }

    TFftSamplingSettings settings;
    TFFTRun run{Data().CurrentCycles};
    TFftSampling handler{link, state, run, pages, language, clock, [this] { return settings; }};

    const TPunkt& Samples() { return Data().CurrentCycles[0].Punkt; }
};

// A first-line head's sample: a 16-bit count of quarter wavelengths.
double FirstLineMetres(int32_t s) { return (s >= 0x8000 ? s - 65536 : s) * kNm * 1e-9 / 4; }

struct BlockCase {
    const char* Name;
    bool Znr;
    uint8_t LinkKind;
    int32_t Exponent;
    int32_t Resolution, OpticsType;
    int32_t Wanted;  // samples of the block
    double Rate;  // samples per second
    double Divisor;  // of every quantity: resolution (first line only) and optics type
};
const BlockCase kBlocks[] = {
    {"first line", false, lkUsb, 10, 0, 0, 1024, 1000, 1},
    {"first line, fine resolution, double pass", false, lkBluetooth, 6, 1, 1, 64, 1000, 32},
    {"second line on USB", true, lkUsb, 3, 1, 1, 1024, 100000, 2},
    {"second line on Bluetooth", true, lkBluetooth, 5, 0, 0, 32, 1000, 1},
};

TEST_F(FftSampling, ASingleBlockIsReadOnceAllOfItIsThereAndEndsTheRun) {
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.Name);
        pages.Calls.clear();
        link.ZnrHead = c.Znr;
        link.LinkKind = c.LinkKind;
        settings.SingleExponent = c.Exponent;
        settings.Units.OpticsResolution = c.Resolution;
        settings.Units.OpticsType = c.OpticsType;
        run.Clear();
        fields.DetectState = 0;
        Sample(handler, 0);
        EXPECT_EQ(handler.WantedCount(), c.Wanted);
        ASSERT_EQ(pages.Calls, std::vector<std::string>{"CountBar(" + std::to_string(c.Wanted - 1) + ")"});

        // Counts of both signs; a first-line head's negative ones come as
        // words of 0x8000 and more.
        std::vector<int32_t> block(size_t(c.Wanted) + 3);
        for (size_t i = 0; i < block.size(); ++i) {
            const int32_t v = int32_t((i * 7919) % 2001) - 1000;
            block[i] = c.Znr ? v * 1000 : (v & 0xFFFF);
        }
        // One short of the block: nothing is read.
        Append(link.FftSamples, std::vector<int32_t>(block.begin(), block.begin() + c.Wanted - 1));
        Sample(handler, 0);
        EXPECT_EQ(pages.BarPosition, c.Wanted - 1);
        EXPECT_EQ(Samples().Count(), 0);
        EXPECT_EQ(pages.Count("FinishFFTMeasurement"), 0);

        Append(link.FftSamples, std::vector<int32_t>(block.begin() + c.Wanted - 1, block.end()));
        Sample(handler, 0);
        ASSERT_EQ(Samples().Count(), c.Wanted);
        double sum = 0, previous = 0;
        for (int i = 0; i < c.Wanted; ++i) {
            const double x = c.Znr ? block[size_t(i)] * 1e-10 : FirstLineMetres(block[size_t(i)]);
            sum += x;
            const TPunktItem& p = Samples()[i];
            ASSERT_NEAR(p.Dystans, sum * 1000 / c.Divisor, 1e-12) << i;
            ASSERT_NEAR(p.Xa, x * c.Rate / c.Divisor, 1e-12) << i;
            ASSERT_NEAR(p.Xr, i == 0 ? 0.0 : (previous - x) * c.Rate * c.Rate / c.Divisor, 1e-9) << i;
            previous = x;
        }
        // Drawn with the spectrum, then the run ends.
        EXPECT_EQ(pages.Calls,
                  (std::vector<std::string>{"CountBar(" + std::to_string(c.Wanted - 1) + ")", "FftChartsRedrawn",
                                            "FinishFFTMeasurement"}));
        EXPECT_EQ(run.SpectrumPoints.Count(), c.Wanted / 2);
        EXPECT_TRUE(pages.LastFftCharts.HasSpectrumSeries);
        // The record keeps the rate it was taken at, whatever head draws it later.
        EXPECT_EQ(run.SampleRate, c.Rate);
        // Nothing more is read in this run.
        Sample(handler, 0);
        EXPECT_EQ(pages.Count("FftChartsRedrawn"), 1);
    }
}

TEST_F(FftSampling, AContinuousRunStartsTheNextBlockFromWhatArrivesAfterTheLast) {
    settings.Continuous = true;
    settings.ContinuousExponent = 4;
    Sample(handler, 0);
    Append(link.FftSamples, std::vector<int32_t>(20, 4));
    Sample(handler, 0);
    ASSERT_EQ(Samples().Count(), 16);
    EXPECT_NEAR(Samples()[15].Dystans, 16 * FirstLineMetres(4) * 1000, 1e-15);
    // The rest of the filled buffer goes; the next block is new.
    EXPECT_EQ(link.FftSamples.Count(), 0u);
    Append(link.FftSamples, std::vector<int32_t>(16, 8));
    Sample(handler, 0);
    ASSERT_EQ(Samples().Count(), 16);
    EXPECT_NEAR(Samples()[15].Dystans, 16 * FirstLineMetres(8) * 1000, 1e-15);
    EXPECT_EQ(pages.Count("FftChartsRedrawn"), 2);
    EXPECT_EQ(pages.Count("FinishFFTMeasurement"), 0);
}

// A run stopped before its first window was full keeps what was sampled as
// a shorter record; a run with a window already taken, a circularity run and
// one with nothing sampled keep what they had.
TEST_F(FftSampling, AStopBeforeTheFirstWindowIsFullKeepsTheSamplesTaken) {
    struct Case {
        const char* Name;
        bool Continuous, Circularity;
        int Arrived;  // samples handed over before the stop (window: 16)
        bool WindowTakenBefore;
        bool Kept;
        int Samples;  // of the run after the stop
    };
    const Case cases[] = {
        {"single, a quarter", false, false, 4, false, true, 4},
        {"single, one short", false, false, 15, false, true, 15},
        {"single, nothing", false, false, 0, false, false, 0},
        {"continuous, first window open", true, false, 9, false, true, 9},
        {"continuous, a window taken", true, false, 9, true, false, 16},
        {"circularity", false, true, 9, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        settings.Continuous = c.Continuous;
        settings.View.CircularityMode = c.Circularity;
        settings.SingleExponent = settings.ContinuousExponent = 4;
        run.Clear();
        link.ResetFftSampleBuffer();
        pages.Calls.clear();
        fields.DetectState = 0;
        Sample(handler, 0);
        if (c.WindowTakenBefore) {
            Append(link.FftSamples, std::vector<int32_t>(16, 4));
            Sample(handler, 0);
            ASSERT_EQ(Samples().Count(), 16);
        }
        Append(link.FftSamples, std::vector<int32_t>(size_t(c.Arrived), 4));
        Sample(handler, 0);
        EXPECT_EQ(handler.KeepShortBlock(), c.Kept);
        ASSERT_EQ(Samples().Count(), c.Samples);
        if (c.Kept) {
            // Summed from the first sample, as a full window is.
            EXPECT_NEAR(Samples()[c.Samples - 1].Dystans, c.Samples * FirstLineMetres(4) * 1000, 1e-15);
            EXPECT_EQ(pages.Count("FftChartsRedrawn"), 1);
            EXPECT_EQ(link.FftSamples.Count(), 0u);
        }
        // Asked again, nothing more happens.
        EXPECT_FALSE(handler.KeepShortBlock());
        EXPECT_EQ(pages.Count("FinishFFTMeasurement"), 0);
    }
}

// ---- circularity --------------------------------------------------------------------

// Second-line counts (0.1 nm): a move of 0.06 mm a sample.
constexpr int32_t kStep = 600000;
constexpr double kStepMm = 0.06;

struct TPass {
    std::vector<int32_t> Increments;
    std::vector<double> Positions;  // mm from the pass's start
};
// Still, out by n steps of sign, back, still.
TPass Pass(int stillBefore, int n, int sign, int stillAfter) {
    TPass p;
    double at = 0;
    const auto add = [&](int32_t inc) {
        p.Increments.push_back(inc);
        at += inc * 1e-7;
        p.Positions.push_back(at);
    };
    for (int i = 0; i < stillBefore; ++i) add(0);
    for (int i = 0; i < n; ++i) add(sign * kStep);
    for (int i = 0; i < n; ++i) add(-sign * kStep);
    for (int i = 0; i < stillAfter; ++i) add(0);
    return p;
}
// What a pass records: the samples outside the start's band, in order.
std::vector<double> Recorded(const TPass& p) {
    std::vector<double> out;
    for (double x : p.Positions)
        if (std::fabs(x) >= 0.1) out.push_back(x);
    return out;
}

TEST_F(FftSampling, CircularityRecordsBothPassesBetweenTheirStillStarts) {
    link.ZnrHead = true;
    link.LinkKind = lkBluetooth;
    settings.View.CircularityMode = true;
    settings.View.SampleNumbers = true;
    run.Clear();
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    Sample(handler, 0);

    // Out 6 mm and back, then standing; the return pass goes 9 mm the other
    // way, longer than the outward one.
    const TPass out = Pass(50, 100, +1, 2100);
    const TPass back = Pass(30, 150, -1, 2100);
    Append(link.FftSamples, out.Increments);
    for (int call = 0; call < 5 && !handler.SecondPass(); ++call) Sample(handler, 0);
    ASSERT_TRUE(handler.SecondPass());
    const std::vector<double> outward = Recorded(out);
    ASSERT_EQ(outward.size(), 197u);
    // The still end of the outward pass is not part of the circle.
    ASSERT_EQ(Samples().Count(), int(outward.size()));
    for (size_t i = 0; i < outward.size(); ++i) {
        ASSERT_NEAR(Samples()[int(i)].Dystans, outward[i], 1e-9) << i;
        ASSERT_EQ(Samples()[int(i)].Xa, 0.0);
    }
    EXPECT_TRUE(running);

    Append(link.FftSamples, back.Increments);
    for (int call = 0; call < 5 && running; ++call) Sample(handler, 0);
    EXPECT_FALSE(running);
    EXPECT_EQ(pages.Count("FinishFFTMeasurement"), 1);
    // The return pass begins on the outward pass's last sample and counts
    // down; what it records beyond the first sample has no place.
    const std::vector<double> returning = Recorded(back);
    ASSERT_GT(returning.size(), outward.size());
    ASSERT_EQ(Samples().Count(), int(outward.size()));
    for (size_t m = 0; m < outward.size(); ++m) {
        const int index = int(outward.size() - 1 - m);
        ASSERT_NEAR(Samples()[index].Xa, returning[m], 1e-9) << m;
    }
    for (int i = 0; i < int(outward.size()); ++i) ASSERT_NEAR(Samples()[i].Dystans, outward[size_t(i)], 1e-9);
    // Drawn live by sample number: the return pass on the second series,
    // never before the first sample.
    ASSERT_FALSE(pages.LivePoints.empty());
    for (const TLiveFFTPoint& p : pages.LivePoints) ASSERT_GE(p.Point.X, 1.0);
    EXPECT_EQ(pages.LivePoints.back().Series, 2);
}

// The scripted circle (30 mm out, once round a 15 mm radius circle, back)
// recorded outward and retraced on the return: both passes read the same
// path, so on the polar chart the return pass lies round the ideal radius
// as closely as the outward pass, never off the chart's 0 to 0.25 mm.
TEST_F(FftSampling, ARetracedCircleDrawsItsReturnPassRoundTheIdealRadius) {
    link.ZnrHead = true;
    link.LinkKind = lkBluetooth;
    settings.View.CircularityMode = true;
    run.Clear();
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    Sample(handler, 0);
    constexpr int n = kCircularityPoints;
    // Second-line counts (0.1 nm) of the path, each pass standing before and after.
    const auto pass = [](bool retrace) {
        std::vector<int32_t> inc(50, 0);
        int64_t previous = 0;
        for (int t = 1; t <= n; ++t) {
            const int64_t counts = std::llround(CirclePathMm(retrace ? n - t : t, n) * 1e7);
            inc.push_back(int32_t(counts - previous));
            previous = counts;
        }
        inc.insert(inc.end(), 2100, 0);
        return inc;
    };
    Append(link.FftSamples, pass(false));
    for (int call = 0; call < 5 && !handler.SecondPass(); ++call) Sample(handler, 0);
    ASSERT_TRUE(handler.SecondPass());
    Append(link.FftSamples, pass(true));
    for (int call = 0; call < 5 && running; ++call) Sample(handler, 0);
    ASSERT_FALSE(running);

    const TCircularityResult r = DrawCircularityChart(Data().CurrentCycles, true);
    ASSERT_EQ(r.Status, TCircularityStatus::Done);
    ASSERT_EQ(r.PolarBackward.size(), r.PolarForward.size());
    ASSERT_GT(r.PolarBackward.size(), 700u);
    // The return pass reads at every index what the outward pass read there:
    // no gap between the passes, the same deviations, and so the same polar
    // radii (the outward pass within one sample's move round the circle,
    // 2π/800 of 21.2 mm, of the ideal one, its start being a sample late).
    EXPECT_NEAR(r.MeanGap, 0.0, 1e-3);
    for (size_t i = 0; i < r.PolarBackward.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NEAR(r.PolarForward[i].Radius, 0.2, 0.17);
        ASSERT_NEAR(r.PolarBackward[i].Radius, r.PolarForward[i].Radius, 1e-3);
        ASSERT_EQ(r.PolarBackward[i].Angle, r.PolarForward[i].Angle);
    }
}

// The head simulator's circle table as its sample stream plays it (the first
// press backward and negated, the next forward, zeros before and after),
// 16-bit counts of quarter wavelengths: the page evaluates the table's
// circle, two turns of 10000 counts, centre and roundness within what the
// table's truncated counts and its noise add up to along the pass.
TEST_F(FftSampling, TheSimulatorsPlayingCircleTableIsEvaluatedAsItsCircle) {
    const struct {
        const char* Name;
        int StartPoint, Noise;
    } cases[] = {{"plain", 0, 0}, {"start point 30", 30, 0}, {"noise 3", 0, 3}, {"start 200, noise 2", 200, 2}};
    constexpr int n = kCircularityPoints;
    const double mmPerCount = kNm * 1e-6 / 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        uint32_t seed = 7;
        const TRandomSource random = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return range > 0 ? int((seed >> 16) % uint32_t(range)) : 0;
        };
        const TCircularityTables tables = BuildCircularityTables(c.StartPoint, c.Noise, random);
        const TCircularityTables plain = BuildCircularityTables(c.StartPoint, 0, {});
        // What the noise adds up to along the outward pass (mm): a drift
        // (its straight line, which moves the centre) and what strays from
        // that line.
        std::vector<double> walk;
        double noise = 0;
        for (int k = 0; k < n; ++k) {
            noise += -(tables.Backward[size_t(k)] - plain.Backward[size_t(k)]) * mmPerCount;
            walk.push_back(noise);
        }
        double sk = 0, sw = 0, skk = 0, skw = 0;
        for (int k = 0; k < n; ++k) sk += k, sw += walk[size_t(k)], skk += double(k) * k, skw += k * walk[size_t(k)];
        const double slope = (n * skw - sk * sw) / (n * skk - sk * sk), offset = (sw - slope * sk) / n;
        double strayNoiseLow = 0, strayNoiseHigh = 0;
        for (int k = 0; k < n; ++k) {
            const double d = walk[size_t(k)] - (offset + slope * k);
            strayNoiseLow = std::min(strayNoiseLow, d), strayNoiseHigh = std::max(strayNoiseHigh, d);
        }
        const double noiseSpan = strayNoiseHigh - strayNoiseLow;
        const double drift = offset + slope * (n - 1) / 2.0;
        // The circle the table stands for: the outward pass (the backward
        // table) reads 10000·(sin((n + s − k)·step) − sin((n + s)·step))
        // counts after k samples; the table's truncated increments stray
        // from it by up to truncation.
        const double step = 4 * std::numbers::pi / n;
        const auto exact = [&](int k) {
            return 10000 * (std::sin((n + c.StartPoint - k) * step) - std::sin((n + c.StartPoint) * step)) * mmPerCount;
        };
        double at = 0, strayLow = 0, strayHigh = 0;
        for (int k = 1; k <= n; ++k) {
            at += -plain.Backward[size_t(k - 1)] * mmPerCount;
            strayLow = std::min(strayLow, at - exact(k)), strayHigh = std::max(strayHigh, at - exact(k));
        }
        const double truncation = strayHigh - strayLow;
        const double radius = 10000 * mmPerCount, centre = -std::sin((n + c.StartPoint) * step) * radius;
        const double tolerance = truncation + noiseSpan;

        run.Clear();
        link.ResetFftSampleBuffer();
        pages.Calls.clear();
        fields.DetectState = 0;
        settings.View.CircularityMode = true;
        bool running = true;
        pages.OnFinish = [&] { running = false; };
        Sample(handler, 0);
        const auto played = [&](bool backward) {
            std::vector<int32_t> v(60, 0);
            for (int i = 0; i < n; ++i)
                v.push_back((backward ? -tables.Backward[size_t(i)] : tables.Forward[size_t(i)]) & 0xFFFF);
            v.insert(v.end(), 2100, 0);
            return v;
        };
        Append(link.FftSamples, played(true));
        for (int call = 0; call < 5 && !handler.SecondPass(); ++call) Sample(handler, 0);
        if (c.Noise == 0) {
            ASSERT_TRUE(handler.SecondPass());
            // The outward pass's circle is drawn while the return is recorded.
            ASSERT_EQ(pages.Count("CirclePassShown"), 1);
            EXPECT_EQ(pages.LastCirclePass.Status, TCircularityStatus::Done);
            EXPECT_TRUE(pages.LastCirclePass.PolarBackward.empty());
            Append(link.FftSamples, played(false));
            for (int call = 0; call < 5 && running; ++call) Sample(handler, 0);
            ASSERT_FALSE(running);
            // Two turns less the few samples at each end inside the still band.
            EXPECT_GT(Samples().Count(), n - 40);
        } else {
            // The noise only adds (0 … noise − 1 tenths of 100 counts a
            // sample): the pass ends that far from its start and never
            // stands there again; the operator stops the run.
            ASSERT_FALSE(handler.SecondPass());
            EXPECT_TRUE(running);
        }

        const TCircularityResult r = DrawCircularityChart(Data().CurrentCycles, true);
        ASSERT_EQ(r.Status, TCircularityStatus::Done);
        EXPECT_TRUE(r.Fitted);
        EXPECT_NEAR(r.Radius, radius, tolerance);
        EXPECT_NEAR(r.Centre, centre + drift, tolerance);
        EXPECT_LT(r.Roundness, tolerance);
        // Every sample but those inside the start's still band (some 40 where
        // the path starts at a turning point) and the standing tail.
        EXPECT_GT(r.PolarForward.size(), size_t(n - 60));
        // The return pass retraces the outward one.
        if (c.Noise == 0) {
            ASSERT_EQ(r.PolarBackward.size(), r.PolarForward.size());
            for (size_t i = 0; i < r.PolarForward.size(); ++i)
                ASSERT_NEAR(r.PolarBackward[i].Radius, r.PolarForward[i].Radius, truncation) << i;
        } else {
            EXPECT_TRUE(r.PolarBackward.empty());
        }
    }
}

// A circularity run stopped while the axis still stood at its start keeps
// what it read there, so it can be saved; its evaluation says why there is
// no circle.
TEST_F(FftSampling, ACircularityRunStoppedAtItsStartKeepsItsReadings) {
    settings.View.CircularityMode = true;
    run.Clear();
    Sample(handler, 0);
    // Standing: a count back and forth, never 0.1 mm away.
    std::vector<int32_t> still;
    for (int i = 0; i < 500; ++i) still.push_back(i % 2 ? 3 : 0xFFFD);
    Append(link.FftSamples, still);
    Sample(handler, 0);
    Sample(handler, 0);
    ASSERT_EQ(handler.DetectState(), 7);
    EXPECT_EQ(Samples().Count(), 0);
    EXPECT_TRUE(handler.KeepShortBlock());
    ASSERT_EQ(Samples().Count(), 500);
    for (int i = 0; i < 500; ++i) ASSERT_LT(std::fabs(Samples()[i].Dystans), 1e-3) << i;
    EXPECT_FALSE(handler.KeepShortBlock());
    const TCircularityResult r = DrawCircularityChart(Data().CurrentCycles, true);
    EXPECT_EQ(r.Status, TCircularityStatus::NoCircle);
    EXPECT_EQ(r.ReasonKey, kNoMotionTextKey);
}

TEST_F(FftSampling, CircularityTakesItsZeroOnlyFromSamplesThatArrived) {
    link.ZnrHead = true;
    settings.View.CircularityMode = true;
    Sample(handler, 0);
    Append(link.FftSamples, {1000, 1000, 1000});
    Sample(handler, 0);
    EXPECT_EQ(handler.CircleZero(), 0.0);
    Append(link.FftSamples, {1000});
    Sample(handler, 0);
    // Mean of the four positions 1, 2, 3 and 4 × 1e-4 mm.
    EXPECT_NEAR(handler.CircleZero(), 2.5e-4, 1e-15);
}

}  // namespace
}  // namespace qmx::test
