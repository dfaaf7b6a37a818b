/*
 * Stores each sample of a running velocity measurement under the next index, adds it to the chart
 * and then tells the view. State 0 uses up one sample to reset the index, so storing starts with
 * the sample after it.
 */
#include "modes/sampling/velocity_sampling.h"

#include <exception>

#include "modes/sampling/sample_increment.h"

namespace qmx {

TVelocitySampling::TVelocitySampling(TVelocityMeasurement& measurement, IVelocitySamplingView& view,
                                     std::function<TVelocityOptions()> options)
    : measurement_(measurement), standIn_(view), view_(&view), options_(std::move(options)) {}

bool TVelocitySampling::HandleSample(TSignalFields& f) {
    switch (f.DetectState) {
        case 0:
            pointIndex_ = 0;
            f.DetectState = 6;
            break;
        case 6:
            try {
                measurement_.StoreVelocitySample(pointIndex_, f.Value);
                measurement_.AddVelocitySampleToChart(pointIndex_, options_ ? options_() : TVelocityOptions{});
            } catch (const std::exception&) {
                // No cycle to store into: the page never prepared the run.
                f.DetectState = kRunEndedState;
                view_->FinishVelocityMeasurement();
                // This leaves the switch, so the view is not told of a sample and the index stays
                // put.
                break;
            }
            view_->VelocitySampleShown(pointIndex_);
            ++pointIndex_;
            // The test follows the increment, so indexes 0 to 5998 are stored and the 5999th
            // sample itself ends the run.
            if (pointIndex_ >= kVelocitySampleLimit) {
                f.DetectState = kRunEndedState;
                view_->FinishVelocityMeasurement();
                view_->ShowFormattedError("ErrZaDuzLiczPunkt", kVelocityLimitMessageCount);
            }
            f.Triggered = false;
            break;
        default: break;
    }
    return false;
}

}  // namespace qmx
