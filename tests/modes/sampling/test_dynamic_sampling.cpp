// Dynamic sampling on scripted sample buffers: the buffer is stored only in
// batches of ten or more, all of a batch and only it is taken from the
// buffer, and the run ends with the chart once the total is reached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "evaluation/dynamic_measurement.h"
#include "evaluation/sample_scaling.h"
#include "core/settings.h"
#include "evaluation/sampled_runs.h"
#include "modes/sampling/dynamic_sampling.h"
#include "modes/sampling/sampling_handlers.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

class DynamicSampling : public SamplingFixture {
protected:
    DynamicSampling() { fields.Wavelength = kNm; }

    TSampleScaling scaling;
    TDynamicMeasurement measurement{Data().CurrentCycles, scaling};
    TDynamicSamplingSettings settings;
    TDynamicSampling handler{link, measurement, scaling, pages, language, clock, [this] { return settings; }};

    const TPunkt& Samples() { return Data().CurrentCycles[0].Punkt; }
};

TEST_F(DynamicSampling, StoresInBatchesOfTenUntilTheTotalAndEndsWithTheChart) {
    settings.TotalSamples = 35;
    scaling.Context.DynamicSampleRate = 1000;
    Sample(handler, 0);
    EXPECT_EQ(pages.Calls, std::vector<std::string>{"CountBar(34)"});
    std::vector<int32_t> script;
    for (int i = 0; i < 60; ++i) script.push_back(i % 2 ? 0xFFFF - i : i);  // -(i + 1) for odd i
    size_t fed = 0;
    const auto feed = [&](size_t n) {
        Append(link.DynamicSamples, std::vector<int32_t>(script.begin() + long(fed), script.begin() + long(fed + n)));
        fed += n;
    };
    // (fed, stored after the call)
    const std::pair<size_t, int> steps[] = {{9, 0}, {3, 12}, {5, 12}, {5, 22}, {15, 37}};
    for (const auto& [n, stored] : steps) {
        feed(n);
        Sample(handler, 0);
        ASSERT_EQ(Samples().Count(), stored) << "after " << fed;
        // What was stored is gone from the buffer, and only that.
        EXPECT_EQ(link.DynamicSamples.Count(), fed - size_t(stored));
    }
    for (int i = 0; i < 37; ++i) {
        const int32_t s = script[size_t(i)];
        EXPECT_DOUBLE_EQ(Samples()[i].Dystans, (s >= 0x8000 ? s - 65536 : s) * kNm * 1e-9 / 4) << i;
    }
    EXPECT_EQ(pages.Calls,
              (std::vector<std::string>{"CountBar(34)", "DynamicChartRedrawn", "FinishDynamicMeasurement"}));
    EXPECT_EQ(pages.LastDynamicChart.Values.size(), 37u);
    feed(12);
    Sample(handler, 0);
    EXPECT_EQ(Samples().Count(), 37);
}

TEST_F(DynamicSampling, AFirstLineHeadAtALowerRateStoresTheSumsOfItsSamples) {
    settings.TotalSamples = 1000;
    scaling.Context.DynamicSampleRate = 500;
    Sample(handler, 0);
    Append(link.DynamicSamples, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110});
    Sample(handler, 0);
    ASSERT_EQ(Samples().Count(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(Samples()[k].Dystans, (20 * k + 10 + 20 * k + 20) * 10 / 10.0 * kNm * 1e-9 / 4) << k;
    // The odd last sample waits in the decimation for its partner.
    EXPECT_EQ(handler.SampleIndex(), 11);
}

TEST_F(DynamicSampling, ASecondLineHeadDeliversTenthsOfANanometre) {
    link.ZnrHead = true;
    scaling.Context.ZnrHead = true;
    settings.TotalSamples = 100;
    Sample(handler, 0);
    Append(link.DynamicSamples, std::vector<int32_t>(10, -70000));
    Sample(handler, 0);
    ASSERT_EQ(Samples().Count(), 10);
    EXPECT_DOUBLE_EQ(Samples()[9].Dystans, -70000 * 1e-10);
}

// A run's budget against the hand-overs it gets: every hand-over of ten or
// more samples is stored whole, once, and the end is checked after each, so
// a run ends with the hand-over that reaches the budget less one and keeps
// all of it. The first case is the head emulator's 5 s run at 1 kHz, whose
// 50-frame bursts reach the window thread in batches of hundreds.
TEST_F(DynamicSampling, EachHandOverIsStoredWholeAndTheRunEndsWithTheOneThatReachesTheBudget) {
    struct Case {
        const char* Name;
        int32_t Total;
        std::vector<size_t> HandOvers;
        int Stored;  // when the run ends
        size_t EndsAt;  // hand-over that ends it
    };
    const Case cases[] = {
        {"emulator bursts", 5000, {2000, 80, 480, 1440, 560, 1120, 400}, 5680, 5},
        {"even hand-overs", 5000, {1000, 1000, 1000, 1000, 1000, 1000}, 5000, 4},
        {"budget less one is enough", 5000, {4999, 40}, 4999, 0},
        {"a batch under ten waits", 5000, {4990, 9, 1}, 5000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        pages.Calls.clear();
        link.ResetDynamicSampleBuffer();
        settings.TotalSamples = c.Total;
        scaling.Context.DynamicSampleRate = 1000;
        bool running = true;
        pages.OnFinish = [&] { running = false; };
        // Samples buffered before the run's first one are not part of it.
        Append(link.DynamicSamples, std::vector<int32_t>(300, 7));
        fields.DetectState = 0;
        Sample(handler, 0);
        int32_t next = 1;
        for (size_t k = 0; k < c.HandOvers.size() && running; ++k) {
            std::vector<int32_t> batch(c.HandOvers[k]);
            for (int32_t& v : batch) v = next++ & 0x7FFF;
            Append(link.DynamicSamples, batch);
            Sample(handler, 0);
            EXPECT_EQ(running, k < c.EndsAt) << "hand-over " << k;
        }
        ASSERT_FALSE(running);
        ASSERT_EQ(Samples().Count(), c.Stored);
        EXPECT_EQ(pages.LastDynamicChart.Values.size(), size_t(c.Stored));
        // In order, each once.
        for (int i = 0; i < c.Stored; ++i)
            ASSERT_DOUBLE_EQ(Samples()[i].Dystans, ((i + 1) & 0x7FFF) * kNm * 1e-9 / 4) << i;
    }
}

// The receive thread keeps appending while the handler stores: every sample
// arrives once, in order, none lost between the count and the freeing.
TEST_F(DynamicSampling, NoSampleIsLostWhileTheReceiveThreadAppendsDuringStoring) {
    link.ZnrHead = true;
    scaling.Context.ZnrHead = true;
    constexpr int kTotal = 200000;
    settings.TotalSamples = kTotal + 1;
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    Sample(handler, 0);
    std::atomic<bool> stop{false}, produced{false};
    std::thread producer([&] {
        int32_t next = 1;
        while (next <= kTotal && !stop) {
            int32_t frame[40];
            for (int32_t& v : frame) v = next++;
            size_t done = 0;
            while (done < 40 && !stop) done += link.DynamicSamples.Append(frame + done, 40 - done);
        }
        produced = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Once everything is there, one more call stores the rest (a lost sample
    // leaves the run short for good).
    bool last = false;
    while (running && !last && std::chrono::steady_clock::now() < deadline) {
        last = produced;
        Sample(handler, 0);
    }
    stop = true;
    producer.join();
    ASSERT_FALSE(running);
    ASSERT_EQ(Samples().Count(), kTotal);
    for (int i = 0; i < kTotal; ++i) ASSERT_EQ(Samples()[i].Dystans, (i + 1) * 1e-10) << i;
}

// The held record is scaled as the head that took it delivered its samples:
// a run says which head that was; a file says so only of fast-mode data, so
// a file of standard data goes by the head connected.
TEST(DynamicScalingContext, TheRecordSaysWhichHeadTookIt) {
    struct TCase {
        const char* Name;
        std::optional<bool> SecondLine;
        bool FastMode;
        bool HeadNow;  // a second-line head connected now
        bool Znr;
    };
    const TCase cases[] = {
        {"run of a first-line head, second line now", false, false, true, false},
        {"run of a second-line head on Bluetooth, first line now", true, false, false, true},
        {"fast-mode file, first line now", std::nullopt, true, false, true},
        {"standard file, second line now", std::nullopt, false, true, true},
        {"standard file, first line now", std::nullopt, false, false, false},
    };
    TSettingsValues settings;
    TMainState state;
    TCykl cycles;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDynamicRun run(cycles);
        run.DynamicSampleRate = 200;
        run.DynamicSecondLine = c.SecondLine;
        run.DynamicFastMode = c.FastMode;
        const TSampleScalingContext ctx = DynamicScalingContextOf(settings, state, run, c.HeadNow, 51.0, 0.0);
        EXPECT_EQ(ctx.ZnrHead, c.Znr);
        EXPECT_EQ(ctx.DynamicSampleRate, 200);
    }
}

}  // namespace
}  // namespace qmx::test
