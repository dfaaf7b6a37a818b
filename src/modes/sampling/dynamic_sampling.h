// The dynamic page's sampling: the high-rate samples of the dynamic buffer
// are stored in batches of ten or more until the run's total is reached;
// then the chart is drawn and the run ends.
//
// Runs on the window thread inside the signal thread's synchronized call.
// The receive thread keeps filling the buffer meanwhile; the handler reads
// the count once per call and frees exactly the samples it stored.
#pragma once

#include <cstdint>
#include <functional>

#include "evaluation/dynamic_measurement.h"
#include "link/page_handler.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

class IClock;
class TLanguage;
class TLinkState;

// Samples a batch must hold before it is stored.
inline constexpr size_t kDynamicBatch = 10;

// What a dynamic run reads, asked at every sample.
struct TDynamicSamplingSettings {
    int32_t TotalSamples = 0;  // DynamicTotalSamples
    TDynamicChartOptions Chart;  // of the final drawing
};

class TDynamicSampling final : public IPageHandler {
public:
    TDynamicSampling(TLinkState& link, TDynamicMeasurement& measurement, TSampleScaling& scaling,
                     IDynamicSamplingView& view, const TLanguage& language, IClock& clock,
                     std::function<TDynamicSamplingSettings()> settings);

    bool HandleSample(TSignalFields& f) override;

    // The page that shows the run and ends it; nullptr goes back to the view
    // given at construction.
    void SetView(IDynamicSamplingView* view) { view_ = view ? view : &standIn_; }

    int32_t WantedCount() const { return total_; }  // PointIndex of the run
    int32_t SampleIndex() const { return sampleIndex_; }  // DynamicSampleIndex

private:
    TLinkState& link_;
    TDynamicMeasurement& measurement_;
    TSampleScaling& scaling_;
    IDynamicSamplingView& standIn_;
    IDynamicSamplingView* view_;
    const TLanguage& language_;
    IClock& clock_;
    std::function<TDynamicSamplingSettings()> settings_;

    int32_t total_ = 0;
    int32_t sampleIndex_ = 0;
};

}  // namespace qmx
