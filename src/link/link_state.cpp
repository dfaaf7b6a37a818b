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

}  // namespace qmx
