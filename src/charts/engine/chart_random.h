// The random generator of the chart engine: the sample values of series and
// the engine's other random choices draw from it. A 32-bit linear
// congruential generator, so a seed gives the same sequence on every
// machine (tests seed it). The engine context owns one. Window thread only.
#pragma once

#include <cstdint>

namespace qmx {

class TChartRandom {
public:
    explicit TChartRandom(uint32_t seed = 0) : seed_(seed) {}

    uint32_t Seed() const { return seed_; }
    void SetSeed(uint32_t seed) { seed_ = seed; }
    // An integer 0 <= r < range; 0 for a range of 0 or less.
    int Next(int range) {
        Step();
        if (range <= 0) return 0;
        return static_cast<int>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(range)) >> 32);
    }
    // A value 0 <= r < 1.
    double NextDouble() {
        Step();
        return static_cast<double>(seed_) / 4294967296.0;
    }

private:
    void Step() { seed_ = seed_ * 134775813u + 1u; }
    uint32_t seed_;
};

}  // namespace qmx
