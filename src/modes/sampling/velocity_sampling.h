// The velocity page's sampling: every processed sample of a running velocity
// measurement is stored and shown live, up to the run's limit of samples.
// Runs on the window thread inside the signal thread's synchronized call.
#pragma once

#include <cstdint>
#include <functional>

#include "evaluation/velocity.h"
#include "link/page_handler.h"
#include "modes/sampling/sampling_view.h"

namespace qmx {

// Samples a velocity run holds; the message names one more, the count the
// operator is told is the limit.
inline constexpr int kVelocitySampleLimit = 5999;
inline constexpr int kVelocityLimitMessageCount = 6000;

class TVelocitySampling final : public IPageHandler {
public:
    // options: the page's chart choices in force, asked at every sample.
    TVelocitySampling(TVelocityMeasurement& measurement, IVelocitySamplingView& view,
                      std::function<TVelocityOptions()> options);

    bool HandleSample(TSignalFields& f) override;

    int PointIndex() const { return pointIndex_; }
    // The page that shows the samples and ends the run; nullptr goes back
    // to the view given at construction.
    void SetView(IVelocitySamplingView* view) { view_ = view ? view : &standIn_; }

private:
    TVelocityMeasurement& measurement_;
    IVelocitySamplingView& standIn_;
    IVelocitySamplingView* view_;
    std::function<TVelocityOptions()> options_;
    int pointIndex_ = 0;
};

}  // namespace qmx
