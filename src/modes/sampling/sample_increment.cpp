#include "modes/sampling/sample_increment.h"

namespace qmx {

double SampleIncrement(int32_t sample, bool znrHead, double wavelengthNm) {
    if (znrHead) return sample * 1e-10;
    // Values of 0x8000 and more are negative counts.
    int32_t s = sample & 0xFFFF;
    if (s >= 0x8000) s -= 65536;
    return s * wavelengthNm * 1e-9 / 4;
}

}  // namespace qmx
