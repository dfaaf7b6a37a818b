// Long runs of the FFT and dynamic handlers, compressed in time: thirty
// minutes of a first-line head's 1 kHz samples fed as the receive thread
// hands them over (the 8-hour runs are the same loops, longer). The dynamic
// run at 200 Hz stores every fifth sum, in order, within 24 bytes a stored
// sample; the continuous FFT run of 2^10 windows redraws once a window with
// its spectrum computed once, and its memory stays flat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "evaluation/dynamic_measurement.h"
#include "evaluation/sample_scaling.h"
#include "modes/sampling/dynamic_sampling.h"
#include "modes/sampling/fft_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

constexpr int kHeadRate = 1000;  // a first-line head's sampled mode
constexpr int kMinutes = 30;
constexpr int kFrameSamples = 40;  // one block frame

// Resident memory of the process in bytes.
int64_t ResidentBytes() {
    std::ifstream f("/proc/self/statm");
    int64_t size = 0, resident = 0;
    f >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

class SampledSoak : public SamplingFixture {
protected:
    SampledSoak() {
        fields.Wavelength = kNm;
        pages.KeepCalls = 8;
    }
};

TEST_F(SampledSoak, DynamicAt200HzStoresEveryDecimatedSampleInOrderWithin24BytesEach) {
    TSampleScaling scaling;
    TDynamicMeasurement measurement{Data().CurrentCycles, scaling};
    TDynamicSamplingSettings settings;
    settings.TotalSamples = 8 * 3600 * kHeadRate;  // an 8-hour run's budget
    scaling.Context.DynamicSampleRate = 200;
    TDynamicSampling handler{link, measurement, scaling, pages, language, clock, [&] { return settings; }};
    measurement.ClearDynamicCycles();
    Sample(handler, 0);
    const int64_t before = ResidentBytes();
    const int64_t sent = int64_t(kMinutes) * 60 * kHeadRate;
    std::vector<int32_t> frame(kFrameSamples);
    for (int64_t i = 0; i < sent; i += kFrameSamples) {
        // The count steps by 1, 2, 3 in turn, so each sum of five tells its place.
        for (int k = 0; k < kFrameSamples; ++k) frame[size_t(k)] = int32_t((i + k) % 3 + 1);
        Append(link.DynamicSamples, frame);
        Sample(handler, 0);
    }
    const TPunkt& stored = Data().CurrentCycles[0].Punkt;
    ASSERT_EQ(stored.Count(), sent / 5);
    // Five consecutive samples from position 5j: their steps sum to 10 or 11.
    const double unit = kNm * 1e-9 / 4;
    for (int j = 0; j < stored.Count(); j += 997) {
        int sum = 0;
        for (int k = 0; k < 5; ++k) sum += int((5 * int64_t(j) + k) % 3 + 1);
        ASSERT_NEAR(stored[j].Dystans, sum * unit, 1e-15) << j;
    }
    EXPECT_EQ(pages.Count("FinishDynamicMeasurement"), 0);
    EXPECT_EQ(sizeof(TPunktItem), 24u);
    const int64_t grown = ResidentBytes() - before;
    EXPECT_LE(grown, int64_t(stored.Count()) * 24 * 2 + (8 << 20)) << grown;
}

TEST_F(SampledSoak, ContinuousFFTWindowsRedrawOnceEachWithOneSpectrumAndFlatMemory) {
    TFftSamplingSettings settings;
    settings.Continuous = true;
    settings.ContinuousExponent = 10;
    TFFTRun run{Data().CurrentCycles};
    TFftSampling handler{link, state, run, pages, language, clock, [&] { return settings; }};
    Sample(handler, 0);
    const int windows = kMinutes * 60 * kHeadRate / 1024;
    std::vector<int32_t> frame(kFrameSamples);
    int redraws = 0;
    int64_t settled = 0;
    for (int w = 0; w < windows; ++w) {
        for (int k = 0; k < 1024; k += kFrameSamples) {
            for (int j = 0; j < kFrameSamples; ++j) frame[size_t(j)] = int32_t((k + j) % 20 < 10 ? 3 : 0xFFFD);
            Append(link.FftSamples, frame);
            Sample(handler, 0);
            if (!pages.Calls.empty() && pages.Calls.back() == "FftChartsRedrawn") {
                ++redraws;
                pages.Calls.clear();
                int spectra = 0;
                for (const std::string& line : pages.LastFftCharts.MemoLines) spectra += line.rfind("fft ", 0) == 0;
                ASSERT_EQ(spectra, 1) << w;
                ASSERT_EQ(pages.LastFftCharts.TimeSeries.size(), 1024u) << w;
            }
        }
        if (w == 50) settled = ResidentBytes();
    }
    // The windows fed in frames of 40 overlap: each window full is one redraw.
    EXPECT_GE(redraws, windows - 1);
    EXPECT_LE(redraws, windows + 1);
    EXPECT_EQ(pages.Count("FinishFFTMeasurement"), 0);
    // The sample buffer's room is reserved, not cleared, so it becomes resident
    // as the ring first passes over it; past that, nothing may grow.
    const int64_t room = int64_t(link.FftSamples.Capacity() * sizeof(int32_t));
    EXPECT_LE(ResidentBytes() - settled, room + (2 << 20));
}

}  // namespace
}  // namespace qmx::test
