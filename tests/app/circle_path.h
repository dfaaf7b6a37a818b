// A scripted circularity run for the simulator's tables: the axis leaves
// its start, runs 30 mm to the circle, once round a 15 mm radius circle and
// back to its start; the return table retraces the same path. Built on the
// counts the program turns into millimetres (the compensated wavelength), so
// the reading at the circle's start and end lies on 30 mm to a fraction of a
// count, which the evaluation needs to find the circle.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <mutex>

#include "link/head_simulator.h"
#include "link/head_link.h"
#include "link/meteo.h"

namespace qmx::test {

// The path (mm, relative to the start) at table position t of n: a quarter
// of the table from 0 to -30, half of it round the circle (the evaluation's
// ideal 15 sin θ - 15 cos θ - 15), a quarter back to 0.
inline double CirclePathMm(int t, int n) {
    const int q = n / 4;
    if (t <= q) return -30.0 * t / q;
    if (t <= 3 * q) {
        const double theta = 2 * std::numbers::pi * (t - q) / (2.0 * q);
        return 15 * std::sin(theta) - 15 * std::cos(theta) - 15;
    }
    return -30.0 * (n - t) / q;
}

// mmPerCount: what one count of a first-line head's sample is worth, the
// compensated wavelength / 4 in mm. The simulator's Start presses alternate
// between the backward table (negated; a fresh simulator's first press) and
// the forward one: outwardForward says which of them the outward pass gets.
inline TCircularityTables CirclePathTables(double mmPerCount, bool outwardForward = false) {
    constexpr int n = kCircularityPoints;
    TCircularityTables t;
    int64_t previous = 0;
    std::array<int32_t, n> out{};
    for (int i = 0; i < n; ++i) {
        const int64_t counts = std::llround(CirclePathMm(i + 1, n) / mmPerCount);
        out[size_t(i)] = int32_t(counts - previous);
        previous = counts;
    }
    for (int i = 0; i < n; ++i) {
        const int32_t outward = out[size_t(i)];
        const int32_t back = -out[size_t(n - 1 - i)];  // the same path retraced
        t.Forward[size_t(i)] = outwardForward ? outward : back;
        t.Backward[size_t(i)] = -(outwardForward ? back : outward);  // played negated
    }
    return t;
}

// What one count of a first-line head's sample is worth (mm) at a
// compensated wavelength (nm).
inline double MmPerCount(double wavelengthNm) { return wavelengthNm * 1e-6 / 4; }

// The compensated wavelength the signal thread works with now (nm): the
// head's vacuum wavelength through the link's air and material factors.
inline double CompensatedWavelength(THeadLink& link) {
    double vacuum;
    {
        std::lock_guard<std::mutex> lock(link.State.ValuesLock);
        vacuum = link.State.VacuumWavelength;
    }
    return link.Compensation.Compensate(vacuum);
}

// True once the compensation holds a meteo set: a fresh link compensates
// with an air factor of exactly 1 until the first set, which the run's Start
// turns on, is read. That first set moves the compensated wavelength by some
// 300 ppm, 9 µm on the circle's 30 mm mark, so tables built on the counts of
// the wavelength before it miss the mark the evaluation looks for. On a loaded
// machine the set may come after the run's zero is taken.
inline bool MeteoApplied(THeadLink& link) { return link.Compensation.Snapshot().AirFactor != 1.0; }

// True once every command the program has queued is written and its
// acknowledgement wait over, and the head has taken no command bytes for
// kCommandsQuietMs of real time. A sample command (61, 63-66) restarts the
// simulator's table (as its commands are specified), so a run's table is
// started only then: a head clock faster than the program's command pace
// reaches the still start of a pass while the run's own sample command, or
// a repeat of it, is still on its way. The acknowledgement waits run on the
// program's clock, which the tests speed up: on a loaded machine the head
// may answer a command only after its repeats have been written, and then
// takes those repeats late, so the send queue alone is not enough.
class TCommandsThrough {
public:
    static constexpr auto kCommandsQuietMs = std::chrono::milliseconds(300);
    // headBytes: the command bytes the head has taken so far.
    TCommandsThrough(THeadLink& link, std::function<uint64_t()> headBytes)
        : link_(link), headBytes_(std::move(headBytes)) {}
    bool operator()() {
        const auto now = std::chrono::steady_clock::now();
        const uint64_t bytes = headBytes_();
        if (bytes != lastBytes_ || !link_.Send.WaitUntilSent(0)) {
            lastBytes_ = bytes;
            quietSince_ = now;
            return false;
        }
        return now - quietSince_ >= kCommandsQuietMs;
    }

private:
    THeadLink& link_;
    std::function<uint64_t()> headBytes_;
    uint64_t lastBytes_ = ~uint64_t(0);
    std::chrono::steady_clock::time_point quietSince_{};
};

}  // namespace qmx::test
