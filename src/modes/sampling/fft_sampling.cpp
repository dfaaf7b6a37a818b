#include "modes/sampling/fft_sampling.h"

#include <algorithm>
#include <cmath>

#include "core/language.h"
#include "core/main_state.h"
#include "link/link_state.h"
#include "modes/sampling/sample_increment.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

// The FFT states of the run: 1 the circularity zero, 6 the FFT block, 7 the
// axis leaving the start, 9 a circularity pass.
enum : uint8_t { stCircleZero = 1, stBlock = 6, stCircleLeave = 7, stCirclePass = 9 };

}  // namespace

TFftSampling::TFftSampling(TLinkState& link, TMainState& state, TFFTRun& run, IFftSamplingView& view,
                           const TLanguage& language, IClock& clock, std::function<TFftSamplingSettings()> settings)
    : link_(link),
      state_(state),
      run_(run),
      standIn_(view),
      view_(&view),
      language_(language),
      clock_(clock),
      settings_(std::move(settings)) {}

bool TFftSampling::Znr() const { return link_.ZnrHead.load(); }
bool TFftSampling::ZnrOnUsb() const { return Znr() && link_.LinkKind.load() == lkUsb; }

double TFftSampling::Increment(size_t i, double wavelength) const {
    return SampleIncrement(link_.FftSamples.At(i), Znr(), wavelength);
}

double TFftSampling::Distance(double metres, const TFftSamplingSettings& s) const {
    double d = metres * 1000;
    if (!Znr()) d = ScaleByResolution(s.Units, d);
    return ScaleByOpticsType(s.Units, d);
}

bool TFftSampling::HandleSample(TSignalFields& f) {
    TFftSamplingSettings s = settings_ ? settings_() : TFftSamplingSettings{};
    s.View.ZnrHead = Znr();
    s.View.LinkKind = link_.LinkKind.load();
    if (!state_.Data()) return false;
    wavelength_ = f.Wavelength;
    switch (f.DetectState) {
        case 0: {
            const int32_t e = s.Continuous ? s.ContinuousExponent : s.SingleExponent;
            wanted_ = static_cast<int32_t>(Round(PowerOfTwo(e))) * (ZnrOnUsb() ? 128 : 1);
            view_->SetCountBarMaximum(wanted_ - 1);
            link_.ResetFftSampleBuffer();
            counted_ = 0;
            circleStill_ = 0;
            circleIndex_ = 0;
            secondPass_ = false;
            standing_.clear();
            f.DetectState = s.View.CircularityMode ? stCircleZero : stBlock;
            firstBlockOpen_ = !s.View.CircularityMode;
            break;
        }
        case stBlock:
            Block(f, s);
            f.Triggered = false;
            break;
        case stCircleZero: CircleZeroStep(f, s); break;
        case stCircleLeave: CircleLeaveStep(f, s); break;
        case stCirclePass: CirclePassStep(f, s); break;
        default: break;
    }
    detectState_ = f.DetectState;
    return false;
}

void TFftSampling::Block(TSignalFields& f, const TFftSamplingSettings& s) {
    TSampleBuffer& buffer = link_.FftSamples;
    const size_t count = buffer.Count();
    counted_ = count;
    view_->SetCountBarPosition(static_cast<int>(count));
    // The whole block must be there before it is read.
    if (wanted_ <= 0 || count < static_cast<size_t>(wanted_)) return;
    TakeBlock(wanted_, f.Wavelength, s);
    firstBlockOpen_ = false;
    if (s.Continuous) {
        link_.ResetFftSampleBuffer();
        counted_ = 0;
    } else {
        f.DetectState = kRunEndedState;
        view_->FinishFFTMeasurement();
    }
}

bool TFftSampling::KeepStandingReadings() {
    if (standing_.empty() || secondPass_ || run_.HasData() || run_.Cycles.Count() == 0) return false;
    // A record, not a pass: every sample of it is there, none waits for a return.
    for (size_t i = 0; i < standing_.size(); ++i)
        StoreFFTSample(run_.Cycles, true, false, static_cast<int>(i), standing_[i], 0.0, 0.0);
    standing_.clear();
    return true;
}

bool TFftSampling::KeepShortBlock() {
    if (detectState_ == stCircleZero || detectState_ == stCircleLeave) return state_.Data() && KeepStandingReadings();
    if (!firstBlockOpen_ || !state_.Data()) return false;
    firstBlockOpen_ = false;
    // The samples the page counted, not what has arrived since: after a cut
    // the head still sends while the beam is off.
    const size_t count = std::min(counted_, link_.FftSamples.Count());
    counted_ = 0;
    if (count == 0) return false;
    const int32_t n = wanted_ > 0 ? static_cast<int32_t>(std::min<size_t>(count, static_cast<size_t>(wanted_)))
                                  : static_cast<int32_t>(count);
    TFftSamplingSettings s = settings_ ? settings_() : TFftSamplingSettings{};
    s.View.ZnrHead = Znr();
    s.View.LinkKind = link_.LinkKind.load();
    TakeBlock(n, wavelength_, s);
    link_.ResetFftSampleBuffer();
    return true;
}

void TFftSampling::TakeBlock(int32_t n, double wavelength, const TFftSamplingSettings& s) {
    run_.Clear();
    // A window of up to 2^21 samples: its list takes the size at once.
    run_.Cycles[0].Punkt.Reserve(n);
    const double rate = ZnrOnUsb() ? 100000.0 : 1000.0;
    run_.SampleRate = rate;
    const bool znr = Znr();
    const auto scaled = [&](double v) {
        if (!znr) v = ScaleByResolution(s.Units, v);
        return ScaleByOpticsType(s.Units, v);
    };
    double previous = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double x = Increment(static_cast<size_t>(i), wavelength);
        fftAccumulator_ = i == 0 ? x : fftAccumulator_ + x;
        const double distance = fftAccumulator_ * 1000;
        const double velocity = x * rate;
        const double acceleration = i == 0 ? 0.0 : (previous - x) * rate * rate;
        previous = x;
        StoreFFTSample(run_.Cycles, false, false, i, scaled(distance), scaled(velocity), scaled(acceleration));
    }
    const TTextLookup text = [this](std::string_view key) { return language_.GetLanguageText(key); };
    const TTickSource ticks = [this] { return static_cast<uint32_t>(clock_.TickCount()); };
    view_->FftChartsRedrawn(RedrawFFTCharts(run_.Cycles, run_.SpectrumPoints, run_.Transform, s.View, false, true, text,
                                            clock_.Now(), ticks));
}

void TFftSampling::CircleZeroStep(TSignalFields& f, const TFftSamplingSettings& s) {
    // The zero is the mean of the first samples, read only once they are there.
    if (link_.FftSamples.Count() < static_cast<size_t>(kCircleZeroSamples)) return;
    // Each pass sums its increments from its own start; the zero is taken
    // from the same sums, so the distances of a pass are relative to it.
    double sum = 0.0, zero = 0.0;
    for (int i = 0; i < kCircleZeroSamples; ++i) {
        sum += Increment(static_cast<size_t>(i), f.Wavelength);
        zero += Distance(sum, s);
    }
    circleZero_ = zero / kCircleZeroSamples;
    fftAccumulator_ = 0.0;
    if (!secondPass_) circleIndex_ = 0;
    f.DetectState = stCircleLeave;
    f.Triggered = false;
}

void TFftSampling::CircleLeaveStep(TSignalFields& f, const TFftSamplingSettings& s) {
    TSampleBuffer& buffer = link_.FftSamples;
    const size_t count = buffer.Count();
    size_t i = 0;
    for (; i < count; ++i) {
        const double sum = fftAccumulator_ + Increment(i, f.Wavelength);
        const double d = Distance(sum, s) - circleZero_;
        if (std::fabs(d) > kCircleStillBand) {
            f.DetectState = stCirclePass;
            standing_.clear();
            break;
        }
        fftAccumulator_ = sum;
        if (!secondPass_ && standing_.size() < kCircleStandingLimit) standing_.push_back(d);
    }
    // The samples before the start of the pass are summed and done with; the
    // pass begins at the first unread one.
    buffer.Consume(i);
}

void TFftSampling::CirclePassStep(TSignalFields& f, const TFftSamplingSettings& s) {
    TSampleBuffer& buffer = link_.FftSamples;
    const size_t count = buffer.Count();
    for (size_t i = 0; i < count; ++i) {
        fftAccumulator_ += Increment(i, f.Wavelength);
        const double d = Distance(fftAccumulator_, s) - circleZero_;
        if (-kCircleStillBand < d && d < kCircleStillBand) {
            if (circleStill_ > kCircleStillSamples) {
                // The pass has ended standing at the start: the still samples
                // of the outward pass are not part of the circle.
                if (secondPass_) {
                    f.DetectState = kRunEndedState;
                    view_->FinishFFTMeasurement();
                } else {
                    DropLastFFTSamples(run_.Cycles, circleStill_);
                    f.DetectState = stCircleZero;
                    view_->CirclePassShown(DrawCircularityChart(run_.Cycles, true, false));
                }
                circleIndex_ -= circleStill_;
                // The return pass starts on the outward pass's last sample:
                // a position of the path has the same index in both passes,
                // or every return reading would stand a sample off and add
                // a sample's move to the gap between them.
                if (!secondPass_) --circleIndex_;
                buffer.Consume(count);
                secondPass_ = !secondPass_;
                return;
            }
            ++circleStill_;
        } else {
            circleStill_ = 0;
        }
        // A return pass longer than the outward one runs below its first
        // sample; those samples have no place.
        if (circleIndex_ >= 0) {
            StoreFFTSample(run_.Cycles, true, secondPass_, circleIndex_, secondPass_ ? 0.0 : d, secondPass_ ? d : 0.0,
                           0.0);
            if (const auto live = AddFFTSampleToChart(run_.Cycles, s.View, secondPass_, circleIndex_))
                view_->FftSampleShown(*live);
        }
        circleIndex_ += secondPass_ ? -1 : 1;
    }
    buffer.Consume(count);
}

}  // namespace qmx
