// The length a buffered high-rate sample stands for, and what the sampling
// handlers share.
#pragma once

#include <cstdint>

namespace qmx {

// A buffered sample as a length increment in metres: a head of the second
// line counts in 0.1 nm; an earlier head sends a signed 16-bit count of
// quarter wavelengths (wavelength in nm).
double SampleIncrement(int32_t sample, bool znrHead, double wavelengthNm);

// DetectState of a handler whose run has ended: every further sample of the
// run is ignored until the signal thread starts the next run at state 0.
inline constexpr uint8_t kRunEndedState = 255;

}  // namespace qmx
