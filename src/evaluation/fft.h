// Real-input FFT of the spectrum page: a bit-reversal table, one cosine run
// per level, and radix-2 passes over two alternating buffers. The passes
// never call a trigonometric function.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qmx {

// 2^bits entries; entry i is i with its low `bits` bits in reverse order.
class TBitReversedLUT {
public:
    explicit TBitReversedLUT(int bits);
    int Bits() const { return bits_; }
    std::span<const int32_t> Entries() const { return table_; }

private:
    int bits_;
    std::vector<int32_t> table_;
};

// For every level a = 3 … bits − 1 a run of 2^(a−1) cosines
// cos(i·π/2^a), i = 0 … 2^(a−1) − 1; level a starts at entry 2^(a−1) − 4.
class TTrigoLUT {
public:
    explicit TTrigoLUT(int bits);
    int Bits() const { return bits_; }
    int Size() const { return static_cast<int>(table_.size()); }
    // The run of level a (3 ≤ a < bits); empty outside.
    std::span<const double> Level(int a) const;

private:
    int bits_;
    std::vector<double> table_;
};

// True for 1, 2, 4, … (the lengths the transform accepts).
bool IsPowerOfTwo(int64_t n);

// Forward transform X_k = Σ x_j·e^(−2πi·jk/n) of n real values, n a power of
// two. Output layout: f[k] = Re X_k for k = 0 … n/2, f[n/2 + k] = −Im X_k for
// k = 1 … n/2 − 1.
class TFFTReal {
public:
    // std::invalid_argument unless n is a power of two.
    explicit TFFTReal(int64_t n);

    int64_t Length() const { return n_; }
    int Bits() const { return bits_; }
    const TBitReversedLUT& BitReversal() const { return bitRev_; }
    const TTrigoLUT& Trigo() const { return trigo_; }

    // output and input hold n values each and must not overlap;
    // std::invalid_argument otherwise.
    void DoFFT(std::span<double> output, std::span<const double> input);

private:
    int64_t n_;
    int bits_;
    TBitReversedLUT bitRev_;
    TTrigoLUT trigo_;
    std::vector<double> work_;  // n values when bits > 2
    std::vector<double> sines_;  // the cosine runs read backwards, per level
    bool wide_ = false;  // the processor has 256-bit vector registers
};

// A transform kept for the next window of the same length, with its input
// and output buffers: a continuous run transforms window after window
// without building the tables or allocating again.
struct TFFTWorkspace {
    // The transform of n values, made again only when n changes.
    TFFTReal& TransformOf(int64_t n) {
        if (!Fft || Fft->Length() != n) Fft = std::make_unique<TFFTReal>(n);
        return *Fft;
    }
    std::unique_ptr<TFFTReal> Fft;
    std::vector<double> Input, Output;
};

// The angle of (re, im) in radians: re = 0 gives π/2 for im > 0 and −π/2
// otherwise; else arctan(im/re), plus π for re < 0 < im, minus π for re < 0,
// im ≤ 0. A non-finite result gives 0.
double ComputePhase(double re, double im);

}  // namespace qmx
