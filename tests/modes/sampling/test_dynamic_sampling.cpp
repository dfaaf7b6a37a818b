// Dynamic sampling on scripted sample buffers: the buffer is stored only in
// batches of ten or more, all of a batch and only it is taken from the
// buffer, and the run ends with the chart once the total is reached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "evaluation/dynamic_measurement.h"
#include "evaluation/sample_scaling.h"
#include "modes/sampling/dynamic_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

constexpr double kNm = 632.8;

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

}  // namespace
}  // namespace qmx::test
