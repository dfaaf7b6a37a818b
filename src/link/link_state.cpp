#include "link/link_state.h"

namespace qmx {

TLinkState::TLinkState() {
    ResetFftSampleBuffer();
    ResetDynamicSampleBuffer();
}

// Called by the consumer (the measurement) before it samples. The block
// counters only pace the data event, so a reset that meets a concurrent
// increment costs at most one early or late event.
void TLinkState::ResetFftSampleBuffer() {
    FftSamples.Reset();
    FftBlockCounter.store(0);
}

void TLinkState::ResetDynamicSampleBuffer() {
    DynamicSamples.Reset();
    DynamicBlockCounter.store(0);
}

void TLinkState::StoreRawSample(int32_t frameCommand, double value, int32_t signalLevel, bool announce) {
    std::lock_guard<std::mutex> lock(ValuesLock);
    RawSample.FrameCommand = frameCommand;
    RawSample.Value = value;
    RawSample.SignalLevel = signalLevel;
    if (!announce) return;
    announced_ = RawSample;
    ++rawSampleSerial_;
}

bool TLinkState::TakeRawSample(uint64_t& taken, TMeasurementSample& raw) const {
    std::lock_guard<std::mutex> lock(ValuesLock);
    if (rawSampleSerial_ == taken) return false;
    taken = rawSampleSerial_;
    raw = announced_;
    return true;
}

}  // namespace qmx
