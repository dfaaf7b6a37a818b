// The FFT page's sampling. FFT: once the sample buffer holds the wanted
// block of 2^e high-rate samples, they become distance, velocity and
// acceleration samples of the first cycle and the charts are redrawn with the
// spectrum; a single run then ends, a continuous one starts the next block.
// Circularity: the axis runs once round a circle and back; each pass is
// recorded from the moment the axis leaves its start until it has stood near
// the start again for more than 2000 samples, the return pass at the indices
// of the outward one, counting down.
//
// Runs on the window thread inside the signal thread's synchronized call.
// The receive thread keeps filling the buffer meanwhile; the handler reads
// the count once per call and frees (Consume) or drops (Reset) only on its
// own, reading side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/units.h"
#include "evaluation/fft_page.h"
#include "evaluation/sampled_runs.h"
#include "link/page_handler.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IClock;
class TLanguage;
class TLinkState;
class TMainState;

// A sample within this distance of the start (mm) counts as standing there.
inline constexpr double kCircleStillBand = 0.1;
// Still samples after which a circularity pass ends.
inline constexpr int kCircleStillSamples = 2000;
// Samples whose mean position is a circularity pass's zero.
inline constexpr int kCircleZeroSamples = 4;
// Readings standing at the start kept for a run stopped there (some minutes
// of a head's rate).
inline constexpr size_t kCircleStandingLimit = size_t(1) << 20;

// What an FFT run reads, asked at every sample.
struct TFftSamplingSettings {
    bool Continuous = false;  // the page's continuous choice
    int32_t ContinuousExponent = 10;  // "FFT_Continous_Samples_Number"
    int32_t SingleExponent = 12;  // "FFT_Single_Samples_Number"
    TUnitSettings Units;  // optics resolution and type
    // The charts' choices; CircularityMode is the page's circularity flag.
    // ZnrHead and LinkKind are taken from the link.
    TFFTViewOptions View;
};

class TFftSampling final : public IPageHandler {
public:
    TFftSampling(TLinkState& link, TMainState& state, TFFTRun& run, IFftSamplingView& view, const TLanguage& language,
                 IClock& clock, std::function<TFftSamplingSettings()> settings);

    bool HandleSample(TSignalFields& f) override;

    // The page that shows the run and ends it; nullptr goes back to the view
    // given at construction.
    void SetView(IFftSamplingView* view) { view_ = view ? view : &standIn_; }

    // An FFT run stopped before its first window was full: the samples
    // counted so far become the run, a shorter record (its charts redrawn);
    // false when there were none or a window was already taken. Only what
    // the last sample handled counted is taken: the receive thread goes on
    // filling the buffer after the run was stopped or cut (the beam lost),
    // and those samples belong to no run. A
    // circularity run stopped before the axis left its start keeps the
    // readings it took standing there as its first pass (false: nothing was
    // kept). Call after the signal thread stopped.
    bool KeepShortBlock();

    // The wanted block (PointIndex of the run).
    int32_t WantedCount() const { return wanted_; }
    // The samples of the window being filled the run has counted: what the
    // count bar shows, and what a short record would hold.
    size_t CountedSamples() const { return counted_; }
    bool SecondPass() const { return secondPass_; }
    int CircleIndex() const { return circleIndex_; }
    double CircleZero() const { return circleZero_; }
    // The run's state after the last sample handled (1 waiting for the
    // circularity zero, 7 waiting for the axis to leave its start, 9 in a
    // pass): what a scripted motion waits on before it moves the axis.
    uint8_t DetectState() const { return detectState_; }

private:
    void Block(TSignalFields& f, const TFftSamplingSettings& s);
    // The first n samples of the buffer into the run's first cycle, the
    // charts redrawn.
    void TakeBlock(int32_t n, double wavelength, const TFftSamplingSettings& s);
    void CircleZeroStep(TSignalFields& f, const TFftSamplingSettings& s);
    void CircleLeaveStep(TSignalFields& f, const TFftSamplingSettings& s);
    void CirclePassStep(TSignalFields& f, const TFftSamplingSettings& s);
    bool KeepStandingReadings();
    // Accumulated increments (m) as a scaled distance in mm.
    double Distance(double metres, const TFftSamplingSettings& s) const;
    double Increment(size_t i, double wavelength) const;
    bool Znr() const;
    bool ZnrOnUsb() const;

    TLinkState& link_;
    TMainState& state_;
    TFFTRun& run_;
    IFftSamplingView& standIn_;
    IFftSamplingView* view_;
    const TLanguage& language_;
    IClock& clock_;
    std::function<TFftSamplingSettings()> settings_;

    int32_t wanted_ = 0;
    // An FFT run's first window is being filled; the wavelength of the
    // last sample handled.
    bool firstBlockOpen_ = false;
    double wavelength_ = 0.0;
    // The buffer's count the last sample handled read for the window.
    size_t counted_ = 0;
    // Circularity: the pass's zero (mm), the next stored index, the
    // consecutive still samples, the pass; the increments summed (m) up to
    // the first unread sample of the buffer.
    double circleZero_ = 0.0;
    int circleIndex_ = 0;
    int circleStill_ = 0;
    bool secondPass_ = false;
    double fftAccumulator_ = 0.0;
    uint8_t detectState_ = 0;
    // Circularity: the readings (mm from the zero) taken while the axis
    // stood at its start before the outward pass.
    std::vector<double> standing_;
};

}  // namespace qmx
