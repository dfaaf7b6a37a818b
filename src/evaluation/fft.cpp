#include "evaluation/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// The vector helpers are always inlined; no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qmx {

namespace {

constexpr double kSqrt2Over2 = std::numbers::sqrt2 / 2.0;

// Levels whose blocks fit into this many values are run block by block, so
// that the small levels of a long transform stay in the cache.
constexpr int kBlockBits = 12;
// Blocks whose input is gathered together (one cache line of input per
// position).
constexpr int64_t kGroupBlocks = 8;

bool WideVectorsAvailable();

}  // namespace

// ---- tables -------------------------------------------------------------------------

TBitReversedLUT::TBitReversedLUT(int bits) : bits_(bits) {
    if (bits < 0 || bits > 30) throw std::invalid_argument("bit-reversal table: bit count out of range");
    const int32_t length = int32_t{1} << bits;
    table_.resize(static_cast<size_t>(length));
    if (bits == 0) return;
    // Each entry is the previous one plus 1 in reversed bit order.
    const int32_t top = length >> 1;
    int32_t c = 0;
    for (int32_t i = 1; i < length; ++i) {
        int32_t bit = top;
        c ^= bit;
        while ((c & bit) == 0) {
            bit >>= 1;
            c ^= bit;
        }
        table_[static_cast<size_t>(i)] = c;
    }
}

TTrigoLUT::TTrigoLUT(int bits) : bits_(bits) {
    if (bits <= 3) return;
    table_.resize((size_t{1} << (bits - 1)) - 4);
    for (int a = 3; a < bits; ++a) {
        const size_t h = size_t{1} << (a - 1);
        double* run = table_.data() + h - 4;
        const double step = std::numbers::pi / static_cast<double>(size_t{1} << a);
        for (size_t i = 0; i < h; ++i) run[i] = std::cos(static_cast<double>(i) * step);
    }
}

std::span<const double> TTrigoLUT::Level(int a) const {
    if (a < 3 || a >= bits_) return {};
    const size_t h = size_t{1} << (a - 1);
    return {table_.data() + h - 4, h};
}

bool IsPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

namespace {
int BitCount(int64_t n) {
    int b = 0;
    while ((int64_t{1} << b) < n) ++b;
    return b;
}
}  // namespace

TFFTReal::TFFTReal(int64_t n)
    : n_(n),
      bits_(IsPowerOfTwo(n) && n <= (int64_t{1} << 30) ? BitCount(n)
                                                       : throw std::invalid_argument("FFT length must be a power of two")),
      bitRev_(bits_),
      trigo_(bits_) {
    if (bits_ > 2) work_.resize(static_cast<size_t>(n_));
    // The sines of each level's run read forwards: entry j of level a is
    // entry h − j of its cosine run (h = 2^(a−1)); entry 0 is unused.
    sines_.resize(static_cast<size_t>(trigo_.Size()));
    for (int a = 3; a < bits_; ++a) {
        const auto co = trigo_.Level(a);
        double* si = sines_.data() + co.size() - 4;
        si[0] = 1.0;
        for (size_t j = 1; j < co.size(); ++j) si[j] = co[co.size() - j];
    }
    wide_ = WideVectorsAvailable();
}

// ---- passes ---------------------------------------------------------------------------

namespace {

// Passes 1 and 2 reading the input in bit-reversed order.
void Passes12Range(double* d, const double* x, const int32_t* rev, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; i += 4) {
        const double x0 = x[rev[i]];
        const double x1 = x[rev[i + 1]];
        const double x2 = x[rev[i + 2]];
        const double x3 = x[rev[i + 3]];
        d[i + 1] = x0 - x1;
        d[i + 3] = x2 - x3;
        const double s0 = x0 + x1;
        const double s2 = x2 + x3;
        d[i] = s0 + s2;
        d[i + 2] = s0 - s2;
    }
}

// Passes 1 and 2 over values already in bit-reversed order.
void Passes12InPlace(double* d, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; i += 4) {
        const double x0 = d[i];
        const double x1 = d[i + 1];
        const double x2 = d[i + 2];
        const double x3 = d[i + 3];
        d[i + 1] = x0 - x1;
        d[i + 3] = x2 - x3;
        const double s0 = x0 + x1;
        const double s2 = x2 + x3;
        d[i] = s0 + s2;
        d[i + 2] = s0 - s2;
    }
}

void Pass3Range(double* e, const double* d, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; i += 8) {
        e[i] = d[i] + d[i + 4];
        e[i + 4] = d[i] - d[i + 4];
        e[i + 2] = d[i + 2];
        e[i + 6] = d[i + 6];
        double v = (d[i + 5] - d[i + 7]) * kSqrt2Over2;
        e[i + 1] = d[i + 1] + v;
        e[i + 3] = d[i + 1] - v;
        v = (d[i + 5] + d[i + 7]) * kSqrt2Over2;
        e[i + 5] = v + d[i + 3];
        e[i + 7] = v - d[i + 3];
    }
}

// Four lanes of Doubles; on targets without 256-bit registers the compiler
// splits them. Only additions, subtractions and multiplications lane by lane
// (no fused multiply-add), so every value is rounded as in scalar code.
typedef double V4 __attribute__((vector_size(32)));
typedef long long V4i __attribute__((vector_size(32)));

[[gnu::always_inline]] inline V4 Load(const double* p) {
    V4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void Store(double* p, V4 v) { __builtin_memcpy(p, &v, sizeof v); }
// Stores lanes 0..3 at p[0], p[−1], p[−2], p[−3].
[[gnu::always_inline]] inline void StoreDown(double* p, V4 v) {
    Store(p - 3, __builtin_shuffle(v, V4i{3, 2, 1, 0}));
}

// One level a: blocks of 2c values (c = 2^a) from s into t. sinRun[j] is
// cosRun[h − j].
[[gnu::always_inline]] inline void LevelBody(const double* cosRun, const double* sinRun, int a, double* t,
                                             const double* s, int64_t from, int64_t to) {
    const int64_t c = int64_t{1} << a;
    const int64_t h = c >> 1;
    for (int64_t i = from; i < to; i += 2 * c) {
        const double* s0 = s + i;
        double* t0 = t + i;
        t0[0] = s0[0] + s0[c];
        t0[c] = s0[0] - s0[c];
        t0[h] = s0[h];
        t0[c + h] = s0[c + h];
        int64_t j = 1;
        for (; j + 4 <= h; j += 4) {
            const V4 co = Load(cosRun + j);
            const V4 si = Load(sinRun + j);
            const V4 re = Load(s0 + c + j);
            const V4 im = Load(s0 + c + h + j);
            const V4 sj = Load(s0 + j);
            const V4 shj = Load(s0 + h + j);
            const V4 v = re * co - im * si;
            Store(t0 + j, sj + v);
            StoreDown(t0 + c - j, sj - v);
            const V4 w = re * si + im * co;
            Store(t0 + c + j, w + shj);
            StoreDown(t0 + 2 * c - j, w - shj);
        }
        for (; j < h; ++j) {
            const double co = cosRun[j];
            const double si = sinRun[j];
            const double re = s0[c + j];
            const double im = s0[c + h + j];
            const double v = re * co - im * si;
            t0[j] = s0[j] + v;
            t0[c - j] = s0[j] - v;
            const double w = re * si + im * co;
            t0[c + j] = w + s0[h + j];
            t0[2 * c - j] = w - s0[h + j];
        }
    }
}

// Levels a and a + 1 in one sweep: blocks of 4c values from s into t, the
// intermediate level kept in registers. Every value is computed with the
// same operations as by two single-level sweeps.
[[gnu::always_inline]] inline void TwoLevelBody(const double* cosA, const double* sinA, const double* cosB,
                                                const double* sinB, int a, double* t, const double* s,
                                                int64_t from, int64_t to) {
    const int64_t c = int64_t{1} << a;
    const int64_t h = c >> 1;
    for (int64_t i = from; i < to; i += 4 * c) {
        const double* p = s + i;
        const double* q = s + i + 2 * c;
        double* o = t + i;
        // Level a, j = 0, both halves.
        const double p0 = p[0] + p[c], pc = p[0] - p[c], ph = p[h], pch = p[c + h];
        const double q0 = q[0] + q[c], qc = q[0] - q[c], qh = q[h], qch = q[c + h];
        // Level a + 1 at j' = 0 (u[0], u[c] passes, u[2c], u[3c]).
        o[0] = p0 + q0;
        o[2 * c] = p0 - q0;
        o[c] = pc;
        o[3 * c] = qc;
        // Level a + 1 at j' = h.
        {
            const double co = cosB[h];
            const double si = sinB[h];
            const double v = qh * co - qch * si;
            o[h] = ph + v;
            o[2 * c - h] = ph - v;
            const double w = qh * si + qch * co;
            o[2 * c + h] = w + pch;
            o[4 * c - h] = w - pch;
        }
        int64_t j = 1;
        for (; j + 4 <= h; j += 4) {
            const V4 co = Load(cosA + j);
            const V4 si = Load(sinA + j);
            V4 re = Load(p + c + j), im = Load(p + c + h + j);
            V4 v = re * co - im * si;
            const V4 pj = Load(p + j), phj = Load(p + h + j);
            const V4 uj = pj + v;
            const V4 ucj = pj - v;
            V4 w = re * si + im * co;
            const V4 ucpj = w + phj;
            const V4 u2cj = w - phj;
            re = Load(q + c + j);
            im = Load(q + c + h + j);
            v = re * co - im * si;
            const V4 qj = Load(q + j), qhj = Load(q + h + j);
            const V4 wj = qj + v;
            const V4 wcj = qj - v;
            w = re * si + im * co;
            const V4 wcpj = w + qhj;
            const V4 w2cj = w - qhj;
            const V4 cb = Load(cosB + j);
            const V4 sb = Load(sinB + j);
            const V4 x = wj * cb - wcpj * sb;
            Store(o + j, uj + x);
            StoreDown(o + 2 * c - j, uj - x);
            const V4 y = wj * sb + wcpj * cb;
            Store(o + 2 * c + j, y + ucpj);
            StoreDown(o + 4 * c - j, y - ucpj);
            // j' = c − j: cos is sinB[j], sin is cosB[j].
            const V4 x2 = wcj * sb - w2cj * cb;
            StoreDown(o + c - j, ucj + x2);
            Store(o + c + j, ucj - x2);
            const V4 y2 = wcj * cb + w2cj * sb;
            StoreDown(o + 3 * c - j, y2 + u2cj);
            Store(o + 3 * c + j, y2 - u2cj);
        }
        for (; j < h; ++j) {
            const double co = cosA[j];
            const double si = sinA[j];
            double re = p[c + j], im = p[c + h + j];
            double v = re * co - im * si;
            const double uj = p[j] + v;
            const double ucj = p[j] - v;
            double w = re * si + im * co;
            const double ucpj = w + p[h + j];
            const double u2cj = w - p[h + j];
            re = q[c + j];
            im = q[c + h + j];
            v = re * co - im * si;
            const double wj = q[j] + v;
            const double wcj = q[j] - v;
            w = re * si + im * co;
            const double wcpj = w + q[h + j];
            const double w2cj = w - q[h + j];
            const double cb = cosB[j];
            const double sb = sinB[j];
            const double x = wj * cb - wcpj * sb;
            o[j] = uj + x;
            o[2 * c - j] = uj - x;
            const double y = wj * sb + wcpj * cb;
            o[2 * c + j] = y + ucpj;
            o[4 * c - j] = y - ucpj;
            const double x2 = wcj * sb - w2cj * cb;
            o[c - j] = ucj + x2;
            o[c + j] = ucj - x2;
            const double y2 = wcj * cb + w2cj * sb;
            o[3 * c - j] = y2 + u2cj;
            o[3 * c + j] = y2 - u2cj;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define QMX_WIDE_TARGET __attribute__((target("avx2")))
#else
#define QMX_WIDE_TARGET
#endif

void LevelPlain(const double* co, const double* si, int a, double* t, const double* s, int64_t from, int64_t to) {
    LevelBody(co, si, a, t, s, from, to);
}
QMX_WIDE_TARGET void LevelWide(const double* co, const double* si, int a, double* t, const double* s,
                               int64_t from, int64_t to) {
    LevelBody(co, si, a, t, s, from, to);
}
void TwoLevelPlain(const double* ca, const double* sa, const double* cb, const double* sb, int a, double* t,
                   const double* s, int64_t from, int64_t to) {
    TwoLevelBody(ca, sa, cb, sb, a, t, s, from, to);
}
QMX_WIDE_TARGET void TwoLevelWide(const double* ca, const double* sa, const double* cb, const double* sb, int a,
                                  double* t, const double* s, int64_t from, int64_t to) {
    TwoLevelBody(ca, sa, cb, sb, a, t, s, from, to);
}

bool WideVectorsAvailable() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

void TFFTReal::PassLevel(int a, double* t, const double* s, int64_t from, int64_t to) const {
    const double* co = trigo_.Level(a).data();
    const double* si = sines_.data() + (size_t{1} << (a - 1)) - 4;
    (wide_ ? LevelWide : LevelPlain)(co, si, a, t, s, from, to);
}

void TFFTReal::PassTwoLevels(int a, double* t, const double* s, int64_t from, int64_t to) const {
    const double* ca = trigo_.Level(a).data();
    const double* sa = sines_.data() + (size_t{1} << (a - 1)) - 4;
    const double* cb = trigo_.Level(a + 1).data();
    const double* sb = sines_.data() + (size_t{1} << a) - 4;
    (wide_ ? TwoLevelWide : TwoLevelPlain)(ca, sa, cb, sb, a, t, s, from, to);
}

void TFFTReal::DoFFT(std::span<double> output, std::span<const double> input) {
    if (static_cast<int64_t>(output.size()) != n_ || static_cast<int64_t>(input.size()) != n_)
        throw std::invalid_argument("FFT buffers must hold the transform length");
    double* f = output.data();
    const double* x = input.data();
    if (f < x + n_ && x < f + n_) throw std::invalid_argument("FFT input and output overlap");

    switch (bits_) {
    case 0:
        f[0] = x[0];
        return;
    case 1:
        f[0] = x[0] + x[1];
        f[1] = x[0] - x[1];
        return;
    case 2: {
        f[1] = x[0] - x[2];
        f[3] = x[1] - x[3];
        const double s0 = x[0] + x[2];
        const double s2 = x[1] + x[3];
        f[0] = s0 + s2;
        f[2] = s0 - s2;
        return;
    }
    default:
        break;
    }

    // The levels 3 … b − 1 run in sweeps of one or two levels. Levels whose
    // blocks fit into 2^kBlockBits values run per block (in pairs), the rest
    // over the whole buffer (in pairs). The sweeps alternate between f and
    // the work buffer; the first goes where the last ends in f.
    const int b = bits_;
    const int blockBits = std::min(b, kBlockBits);
    const int innerLevels = blockBits - 3;   // levels 3 … blockBits − 1
    const int outerLevels = b - blockBits;   // levels blockBits … b − 1
    const int innerSweeps = (innerLevels + 1) / 2;
    const int outerSweeps = (outerLevels + 1) / 2;
    const int writes = 2 + innerSweeps + outerSweeps;
    double* first = (writes % 2 == 1) ? f : work_.data();
    double* second = (first == f) ? work_.data() : f;
    const int32_t* rev = bitRev_.Entries().data();

    const int64_t block = int64_t{1} << blockBits;
    const int64_t blockCount = n_ / block;
    const int blockCountBits = b - blockBits;
    // Block k reads the input at rev(l) + rev(k) for its positions l (rev
    // over all bits; rev(l) is a multiple of the block count).
    // Blocks are taken in groups whose rev(k) are consecutive, so that each
    // position l reads one run of neighbouring input values for the whole
    // group; the group's input is gathered first, then each block runs its
    // passes while it is in the cache.
    const int64_t group = std::min<int64_t>(blockCount, kGroupBlocks);
    const auto reversedBlock = [&](int64_t m) {
        int64_t k = 0;
        for (int bit = 0; bit < blockCountBits; ++bit)
            if (m & (int64_t{1} << bit)) k |= int64_t{1} << (blockCountBits - 1 - bit);
        return k;
    };
    double* last = nullptr;
    int64_t starts[kGroupBlocks];
    for (int64_t m0 = 0; m0 < blockCount; m0 += group) {
        for (int64_t g = 0; g < group; ++g) starts[g] = reversedBlock(m0 + g) * block;
        for (int64_t l = 0; l < block; ++l) {
            const double* src = x + rev[l] + m0;
            for (int64_t g = 0; g < group; ++g) first[starts[g] + l] = src[g];
        }
        for (int64_t g = 0; g < group; ++g) {
            const int64_t from = starts[g];
            const int64_t to = from + block;
            double* s = first;
            double* t = second;
            if (group > 1)
                Passes12InPlace(s, from, to);
            else
                Passes12Range(s, x, rev, from, to);
            Pass3Range(t, s, from, to);
            std::swap(s, t);
            int a = 3;
            while (a < blockBits) {
                if (a + 1 < blockBits) {
                    PassTwoLevels(a, t, s, from, to);
                    a += 2;
                } else {
                    PassLevel(a, t, s, from, to);
                    a += 1;
                }
                std::swap(s, t);
            }
            last = s;
        }
    }
    double* s = last;
    double* t = (s == f) ? work_.data() : f;
    int a = blockBits;
    while (a < b) {
        if (a + 1 < b) {
            PassTwoLevels(a, t, s, 0, n_);
            a += 2;
        } else {
            PassLevel(a, t, s, 0, n_);
            a += 1;
        }
        std::swap(s, t);
    }
}

// ---- phase ------------------------------------------------------------------------

double ComputePhase(double re, double im) {
    double result;
    if (re == 0.0) {
        result = im > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
    } else {
        result = std::atan(im / re);
        if (re < 0.0) {
            if (im > 0.0)
                result += std::numbers::pi;
            else
                result -= std::numbers::pi;
        }
    }
    return std::isfinite(result) ? result : 0.0;
}

}  // namespace qmx
