#include "modes/sampling/dynamic_sampling.h"

#include <exception>

#include "core/language.h"
#include "link/link_state.h"
#include "modes/sampling/sample_increment.h"
#include "platform/rtl/threads.h"

namespace qmx {

TDynamicSampling::TDynamicSampling(TLinkState& link, TDynamicMeasurement& measurement, TSampleScaling& scaling,
                                   IDynamicSamplingView& view, const TLanguage& language, IClock& clock,
                                   std::function<TDynamicSamplingSettings()> settings)
    : link_(link),
      measurement_(measurement),
      scaling_(scaling),
      standIn_(view),
      view_(&view),
      language_(language),
      clock_(clock),
      settings_(std::move(settings)) {}

bool TDynamicSampling::HandleSample(TSignalFields& f) {
    const TDynamicSamplingSettings s = settings_ ? settings_() : TDynamicSamplingSettings{};
    switch (f.DetectState) {
        case 0:
            total_ = s.TotalSamples;
            sampleIndex_ = 0;
            measurement_.ClearDynamicCycles();
            view_->SetCountBarMaximum(total_ - 1);
            link_.ResetDynamicSampleBuffer();
            // The run's rate and head decide how its samples are stored.
            scaling_.Refresh();
            scaling_.ResetDecimation();
            f.DetectState = 6;
            break;
        case 6: {
            TSampleBuffer& buffer = link_.DynamicSamples;
            const size_t count = buffer.Count();
            if (count >= kDynamicBatch) {
                const bool znr = link_.ZnrHead.load();
                for (size_t i = 0; i < count; ++i) {
                    measurement_.StoreDynamicSample(sampleIndex_, SampleIncrement(buffer.At(i), znr, f.Wavelength));
                    ++sampleIndex_;
                }
                // Samples that arrived while these were stored stay for the next batch.
                buffer.Consume(count);
            }
            // The bar shows what the run holds now: a run cut before the next
            // hand-over ends with this count.
            view_->SetCountBarPosition(sampleIndex_);
            if (sampleIndex_ >= total_ - 1) {
                view_->DynamicChartRedrawn(measurement_.RedrawDynamicChart(false, s.Chart, language_, clock_));
                f.DetectState = kRunEndedState;
                view_->FinishDynamicMeasurement();
            }
            f.Triggered = false;
            break;
        }
        default: break;
    }
    return false;
}

}  // namespace qmx
