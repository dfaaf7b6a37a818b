// A run the signal check cuts (the beam lost) or the operator stops holds
// only what it counted before: the signal thread hands no sample to a run
// that no longer runs, but the head goes on sending and the receive thread
// goes on filling the buffers until the page has finished the run (Stop, or
// leaving the page, which finishes it as Stop does). Every sampled page's
// count at the cut equals what its finished run holds, worked out by hand
// from the samples handed over before the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/dynamic_measurement.h"
#include "evaluation/sample_scaling.h"
#include "evaluation/velocity.h"
#include "modes/sampling/dynamic_sampling.h"
#include "modes/sampling/fft_sampling.h"
#include "modes/sampling/velocity_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

// Second-line counts (0.1 nm): 0.06 mm a sample, so a circularity pass
// leaves its 0.1 mm start band on its second sample away.
constexpr int32_t kCircleStep = 600000;

enum class TKind { Fft, FftContinuous, Dynamic, Velocity, Circularity };
enum class TEnd { Cut, Stop };

struct TCutCase {
    const char* Name;
    TKind Kind;
    TEnd End;
    // Hand-overs before the run ends, each the samples that arrived for it
    // (velocity: one sample each).
    std::vector<int> HandOvers;
    int After;  // samples the head still sends before the page finishes
    int Held;  // samples the page shows and the finished run holds
};

class SamplingCut : public SamplingFixture {
protected:
    SamplingCut() {
        fields.Wavelength = kNm;
        velocity.ClearVelocityCycles();
        scaling.Context.DynamicSampleRate = 1000;
    }

    // The signal thread's rule: a sample reaches the page's handler only
    // while the run runs.
    void HandOver(IPageHandler& handler) {
        if (state.Modes.Run.Running()) Sample(handler, 0.25 * samples);
    }

    TFftSamplingSettings fftSettings;
    TFFTRun fftRun{Data().CurrentCycles};
    TFftSampling fft{link, state, fftRun, pages, language, clock, [this] { return fftSettings; }};
    TSampleScaling scaling;
    TDynamicMeasurement dynamic{Data().CurrentCycles, scaling};
    TDynamicSamplingSettings dynamicSettings;
    TDynamicSampling dynamicHandler{link, dynamic, scaling, pages, language, clock, [this] { return dynamicSettings; }};
    TVelocityMeasurement velocity{Data().CurrentCycles};
    TVelocitySampling velocityHandler{velocity, pages, [] { return TVelocityOptions{}; }};
};

TEST_F(SamplingCut, ARunEndedByTheBeamOrStopHoldsOnlyWhatItCounted) {
    const TCutCase cases[] = {
        // The walk's run: a 4096-sample window, four hand-overs of 272 at
        // the cut, 2180 more before Menu → Yes.
        {"FFT single, cut, left", TKind::Fft, TEnd::Cut, {272, 272, 272, 272}, 2180, 1088},
        {"FFT single, cut at once, left", TKind::Fft, TEnd::Cut, {}, 500, 0},
        {"FFT single, stopped", TKind::Fft, TEnd::Stop, {256, 256, 256}, 300, 768},
        {"FFT continuous, first window open, cut", TKind::FftContinuous, TEnd::Cut, {300, 400}, 1000, 700},
        {"dynamic, cut", TKind::Dynamic, TEnd::Cut, {40, 40, 40, 40, 40, 40, 40}, 400, 280},
        // Stored in batches of ten or more: the last hand-over's 5 wait.
        {"dynamic, stopped", TKind::Dynamic, TEnd::Stop, {40, 12, 5}, 400, 52},
        {"velocity, cut", TKind::Velocity, TEnd::Cut, std::vector<int>(37, 1), 20, 37},
        {"velocity, stopped", TKind::Velocity, TEnd::Stop, std::vector<int>(5, 1), 20, 5},
        // 4 still for the zero, 46 more still, then 60 samples out: the
        // first stays inside the band, the pass begins on the second and
        // is recorded at the next hand-over, 59 samples.
        {"circularity, outward pass, cut", TKind::Circularity, TEnd::Cut, {4, 46, 60, 0}, 40, 59},
    };
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        link.ResetFftSampleBuffer();
        link.ResetDynamicSampleBuffer();
        pages = TRecordingSamplingView{};
        fields = TSignalFields{};
        fields.Wavelength = kNm;
        fftRun.Clear();
        velocity.ClearVelocityCycles();
        const bool circle = c.Kind == TKind::Circularity;
        link.ZnrHead = circle;
        link.LinkKind = circle ? lkBluetooth : lkUsb;
        fftSettings.Continuous = c.Kind == TKind::FftContinuous;
        fftSettings.SingleExponent = 12;  // 4096
        fftSettings.ContinuousExponent = 10;  // 1024
        fftSettings.View.CircularityMode = circle;
        fftSettings.View.SampleNumbers = true;
        dynamicSettings.TotalSamples = 1000;

        IPageHandler& handler = c.Kind == TKind::Dynamic ? static_cast<IPageHandler&>(dynamicHandler)
            : c.Kind == TKind::Velocity                  ? static_cast<IPageHandler&>(velocityHandler)
                                                         : static_cast<IPageHandler&>(fft);
        TSampleBuffer* buffer = c.Kind == TKind::Dynamic ? &link.DynamicSamples
            : c.Kind == TKind::Velocity                  ? nullptr
                                                         : &link.FftSamples;
        int sent = 0;
        const auto arrive = [&](int n) {
            if (!buffer) return;
            std::vector<int32_t> values;
            for (int i = 0; i < n; ++i, ++sent) {
                const bool out = circle && sent >= 50;
                values.push_back(circle ? (out ? kCircleStep : 0) : 3);
            }
            Append(*buffer, values);
        };

        state.Modes.Run.Set(true);
        HandOver(handler);  // the run's first sample starts it
        for (int n : c.HandOvers) {
            arrive(n);
            HandOver(handler);
        }
        if (c.End == TEnd::Cut) ASSERT_TRUE(state.Modes.Run.Cut());
        else state.Modes.Run.Set(false);
        // What the page shows at the end of the run (a bar never moved
        // stands at 0).
        const int shown =
            c.Kind == TKind::Velocity || circle ? pages.SamplesShown : std::max(pages.BarPosition, 0);

        // The head still sends; the signal thread hands nothing over.
        arrive(c.After);
        HandOver(handler);
        HandOver(handler);

        // The page's finish (Stop, or Menu → Yes): the run flag cleared,
        // then an FFT run keeps the window it had begun.
        state.Modes.Run.Set(false);
        if (c.Kind != TKind::Dynamic && c.Kind != TKind::Velocity) fft.KeepShortBlock();

        const int held = Data().CurrentCycles.Count() > 0 ? Data().CurrentCycles[0].Punkt.Count() : 0;
        EXPECT_EQ(held, c.Held);
        EXPECT_EQ(shown, c.Held);
        if (c.Kind == TKind::Fft || c.Kind == TKind::FftContinuous) {
            EXPECT_EQ(fft.CountedSamples(), 0u);
        }
    }
}

}  // namespace
}  // namespace qmx::test
