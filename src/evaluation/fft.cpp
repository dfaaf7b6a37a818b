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

// Levels whose blocks fit into a cache block are run block by block, so that
// the small levels stay in the cache: blocks of 2^11 values (both buffers in
// the first-level cache) up to 2^kMidBits values, blocks of 2^13 values
// (fewer sweeps from memory above them) for longer transforms.
constexpr int kBlockBitsShort = 11;
constexpr int kBlockBitsLong = 13;
// Blocks whose input is gathered together (one cache line of input per
// position).
constexpr int64_t kGroupBlocks = 8;
// The levels above those run per larger block of this many values, so that
// only the top few levels of a long transform sweep the whole buffers.
constexpr int kMidBits = 17;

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
      bits_(IsPowerOfTwo(n) && n <= (int64_t{1} << 30)
                ? BitCount(n)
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

// Passes 1 to 3 for whole groups of eight, reading the input in bit-reversed
// order (the lengths 8 and 16).
void FirstPassesScalar(double* e, const double* x, const int32_t* rev, int64_t n) {
    for (int64_t i = 0; i < n; i += 8) {
        const double x0 = x[rev[i]], x1 = x[rev[i + 1]], x2 = x[rev[i + 2]], x3 = x[rev[i + 3]];
        const double x4 = x[rev[i + 4]], x5 = x[rev[i + 5]], x6 = x[rev[i + 6]], x7 = x[rev[i + 7]];
        const double d1 = x0 - x1, d3 = x2 - x3;
        const double s0 = x0 + x1, s2 = x2 + x3;
        const double d0 = s0 + s2, d2 = s0 - s2;
        const double d5 = x4 - x5, d7 = x6 - x7;
        const double s4 = x4 + x5, s6 = x6 + x7;
        const double d4 = s4 + s6, d6 = s4 - s6;
        e[i] = d0 + d4;
        e[i + 4] = d0 - d4;
        e[i + 2] = d2;
        e[i + 6] = d6;
        const double v = (d5 - d7) * kSqrt2Over2;
        e[i + 1] = d1 + v;
        e[i + 3] = d1 - v;
        const double w = (d5 + d7) * kSqrt2Over2;
        e[i + 5] = w + d3;
        e[i + 7] = w - d3;
    }
}

// Four lanes of Doubles; on targets without 256-bit registers the compiler
// splits them. Only additions, subtractions and multiplications lane by lane
// (no fused multiply-add), so every value is rounded as in scalar code.
typedef double V4 __attribute__((vector_size(32)));

[[gnu::always_inline]] inline V4 Load(const double* p) {
    V4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void Store(double* p, V4 v) { __builtin_memcpy(p, &v, sizeof v); }
// Stores lanes 0..3 at p[0], p[−1], p[−2], p[−3].
[[gnu::always_inline]] inline void StoreDown(double* p, V4 v) {
    Store(p - 3, __builtin_shufflevector(v, v, 3, 2, 1, 0));
}

[[gnu::always_inline]] inline V4 Splat(double v) { return V4{v, v, v, v}; }

// Passes 1 to 3 on four lanes: value k of each lane is p[lane + rev3(k)·q].
[[gnu::always_inline]] inline void FirstPassesLanes(V4* e, const double* p, int64_t q) {
    const V4 x0 = Load(p), x1 = Load(p + 4 * q), x2 = Load(p + 2 * q), x3 = Load(p + 6 * q);
    const V4 x4 = Load(p + q), x5 = Load(p + 5 * q), x6 = Load(p + 3 * q), x7 = Load(p + 7 * q);
    const V4 d1 = x0 - x1, d3 = x2 - x3;
    const V4 s0 = x0 + x1, s2 = x2 + x3;
    const V4 d0 = s0 + s2, d2 = s0 - s2;
    const V4 d5 = x4 - x5, d7 = x6 - x7;
    const V4 s4 = x4 + x5, s6 = x6 + x7;
    const V4 d4 = s4 + s6, d6 = s4 - s6;
    const V4 r2 = Splat(kSqrt2Over2);
    e[0] = d0 + d4;
    e[4] = d0 - d4;
    e[2] = d2;
    e[6] = d6;
    const V4 v = (d5 - d7) * r2;
    e[1] = d1 + v;
    e[3] = d1 - v;
    const V4 w = (d5 + d7) * r2;
    e[5] = w + d3;
    e[7] = w - d3;
}

// Stores lane l of a, b, c, d at out[l][0 … 3].
[[gnu::always_inline]] inline void TransposeStore(double* const* out, V4 a, V4 b, V4 c, V4 d) {
    const V4 ab0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V4 ab1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const V4 cd0 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const V4 cd1 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    Store(out[0], __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5));
    Store(out[1], __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5));
    Store(out[2], __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7));
    Store(out[3], __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7));
}

// Passes 1 to 3 and level 3 for four blocks of sixteen, one per lane. The
// block whose first input value is x[r] (r < n/16) is the group of eight
// starting there and the group starting at x[r + q/2] (q = n/8); group
// values k lie at rev3(k)·q from the start, and the block's sixteen results
// go to e + rev[r]. Lanes take r … r + 3, a 4×4 transposition turns them
// into runs.
[[gnu::always_inline]] inline void FirstLevelsFour(double* e, const double* x, int64_t q, const int32_t* rev,
                                                   const double* cos3, int64_t r) {
    V4 s[16];
    FirstPassesLanes(s, x + r, q);
    FirstPassesLanes(s + 8, x + r + q / 2, q);
    V4 t[16];
    t[0] = s[0] + s[8];
    t[8] = s[0] - s[8];
    t[4] = s[4];
    t[12] = s[12];
    for (int j = 1; j < 4; ++j) {
        const V4 co = Splat(cos3[j]);
        const V4 si = Splat(cos3[4 - j]);
        const V4 v = s[8 + j] * co - s[12 + j] * si;
        t[j] = s[j] + v;
        t[8 - j] = s[j] - v;
        const V4 w = s[8 + j] * si + s[12 + j] * co;
        t[8 + j] = w + s[4 + j];
        t[16 - j] = w - s[4 + j];
    }
    double* out[4] = {e + rev[r], e + rev[r + 1], e + rev[r + 2], e + rev[r + 3]};
    for (int k = 0; k < 16; k += 4) {
        TransposeStore(out, t[k], t[k + 1], t[k + 2], t[k + 3]);
        for (double*& o : out) o += 4;
    }
}

// Level 3 (blocks of 16, h = 4): the three rotations j = 1 … 3 in lanes 1 to
// 3 of one vector; lane 0 takes the block's plain sums, differences and
// copies. cosRun and sinRun start with 1 (lane 0, unused).
[[gnu::always_inline]] inline void Level3Body(const double* cosRun, const double* sinRun, double* t, const double* s,
                                              int64_t from, int64_t to) {
    const V4 co = Load(cosRun);
    const V4 si = Load(sinRun);
    for (int64_t i = from; i < to; i += 16) {
        const V4 s0 = Load(s + i), s4 = Load(s + i + 4), s8 = Load(s + i + 8), s12 = Load(s + i + 12);
        const V4 v = s8 * co - s12 * si;
        const V4 w = s8 * si + s12 * co;
        const V4 sum = s0 + v, dif = s0 - v;
        const V4 up = w + s4, down = w - s4;
        const V4 p = s0 + s8, m = s0 - s8;
        Store(t + i, __builtin_shufflevector(p, sum, 0, 5, 6, 7));
        Store(t + i + 4, __builtin_shufflevector(s4, dif, 0, 7, 6, 5));
        Store(t + i + 8, __builtin_shufflevector(m, up, 0, 5, 6, 7));
        Store(t + i + 12, __builtin_shufflevector(s12, down, 0, 7, 6, 5));
    }
}

// The rotations of level a at j … j + 3 for one block.
[[gnu::always_inline]] inline void LevelFour(const double* cosRun, const double* sinRun, int64_t c, int64_t h,
                                             double* t0, const double* s0, int64_t j) {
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

// One level a ≥ 4: blocks of 2c values (c = 2^a) from s into t. sinRun[j]
// is cosRun[h − j]. The rotations j = 1 … h − 1 go four at a time; the last
// four overlap the previous ones where h − 1 is not a multiple of four (the
// values are written twice, the same both times).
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
        for (; j + 4 <= h; j += 4) LevelFour(cosRun, sinRun, c, h, t0, s0, j);
        if (j < h) LevelFour(cosRun, sinRun, c, h, t0, s0, h - 4);
    }
}

// Levels a and a + 1 at j … j + 3 (and their mirrors) for one block of 4c.
[[gnu::always_inline]] inline void TwoLevelFour(const double* cosA, const double* sinA, const double* cosB,
                                                const double* sinB, int64_t c, int64_t h, double* o, const double* p,
                                                const double* q, int64_t j) {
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

// Levels a and a + 1 (a ≥ 4) in one sweep: blocks of 4c values from s into
// t, the intermediate level kept in registers. Every value is computed with
// the same operations as by two single-level sweeps.
[[gnu::always_inline]] inline void TwoLevelBody(const double* cosA, const double* sinA, const double* cosB,
                                                const double* sinB, int a, double* t, const double* s, int64_t from,
                                                int64_t to) {
    const int64_t c = int64_t{1} << a;
    const int64_t h = c >> 1;
    const double coH = cosB[h];
    const double siH = sinB[h];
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
            const double v = qh * coH - qch * siH;
            o[h] = ph + v;
            o[2 * c - h] = ph - v;
            const double w = qh * siH + qch * coH;
            o[2 * c + h] = w + pch;
            o[4 * c - h] = w - pch;
        }
        int64_t j = 1;
        for (; j + 4 <= h; j += 4) TwoLevelFour(cosA, sinA, cosB, sinB, c, h, o, p, q, j);
        if (j < h) TwoLevelFour(cosA, sinA, cosB, sinB, c, h, o, p, q, h - 4);
    }
}

// Where the transform finds its tables.
struct TPassTables {
    const int32_t* rev;
    const double* cosines;  // the cosine runs
    const double* sines;  // the same runs read backwards
    int bits;
    int64_t n;
    const double* Cos(int a) const { return cosines + (int64_t{1} << (a - 1)) - 4; }
    const double* Sin(int a) const { return sines + (int64_t{1} << (a - 1)) - 4; }
};

// The levels a … end − 1 (a ≥ 4) over [from, to), in pairs and a last single
// level; returns the buffer holding the result.
[[gnu::always_inline]] inline double* LevelsBody(const TPassTables& tb, int a, int end, double* s, double* t,
                                                 int64_t from, int64_t to) {
    while (a < end) {
        if (a + 1 < end) {
            TwoLevelBody(tb.Cos(a), tb.Sin(a), tb.Cos(a + 1), tb.Sin(a + 1), a, t, s, from, to);
            a += 2;
        } else {
            LevelBody(tb.Cos(a), tb.Sin(a), a, t, s, from, to);
            a += 1;
        }
        std::swap(s, t);
    }
    return s;
}

// The passes for 2^bits ≥ 64 values. Levels whose blocks fit into a cache
// block run per block, the next ones per block of 2^kMidBits values, the
// rest over the whole buffer; the sweeps alternate between f and the work buffer, the first one going where
// the last ends in f.
[[gnu::always_inline]] inline void PassesBody(const TPassTables& tb, double* f, double* work, const double* x) {
    const int b = tb.bits;
    const int64_t n = tb.n;
    const int blockBits = std::min(b, b <= kMidBits ? kBlockBitsShort : kBlockBitsLong);
    const int midBits = std::max(blockBits, std::min(b, kMidBits));
    // Sweeps: passes 1 to 3 with level 3, then in pairs levels 4 …
    // blockBits − 1, blockBits … midBits − 1 and midBits … b − 1.
    const int writes = 1 + (blockBits - 3) / 2 + (midBits - blockBits + 1) / 2 + (b - midBits + 1) / 2;
    double* first = (writes % 2 == 1) ? f : work;
    double* second = (first == f) ? work : f;

    const int64_t block = int64_t{1} << blockBits;
    const int64_t blockCount = n / block;
    const int blockCountBits = b - blockBits;
    const int64_t q = n / 8;
    // The group of eight with first input x[r] writes at rev[r]: block
    // rev'(r mod blockCount) (rev' over the block-count bits). Blocks are
    // taken in groups with consecutive r mod blockCount, so that the first
    // passes read runs of neighbouring input values; then each block of the
    // group runs its levels while it is in the cache.
    const int64_t group = std::min<int64_t>(blockCount, kGroupBlocks);
    const auto reversedBlock = [&](int64_t m) {
        int64_t k = 0;
        for (int bit = 0; bit < blockCountBits; ++bit)
            if (m & (int64_t{1} << bit)) k |= int64_t{1} << (blockCountBits - 1 - bit);
        return k;
    };
    double* last = nullptr;
    for (int64_t m0 = 0; m0 < blockCount; m0 += group) {
        if (group == blockCount) {
            for (int64_t r = 0; r < q / 2; r += 4) FirstLevelsFour(first, x, q, tb.rev, tb.Cos(3), r);
        } else {
            for (int64_t u = 0; u < q / 2; u += blockCount)
                for (int64_t m = m0; m < m0 + group; m += 4) FirstLevelsFour(first, x, q, tb.rev, tb.Cos(3), u + m);
        }
        for (int64_t g = 0; g < group; ++g) {
            const int64_t from = reversedBlock(m0 + g) * block;
            const int64_t to = from + block;
            last = LevelsBody(tb, 4, blockBits, first, second, from, to);
        }
    }
    const int64_t mid = int64_t{1} << midBits;
    double* s = last;
    if (midBits > blockBits) {
        for (int64_t from = 0; from < n; from += mid)
            last = LevelsBody(tb, blockBits, midBits, s, (s == f) ? work : f, from, from + mid);
        s = last;
    }
    LevelsBody(tb, midBits, b, s, (s == f) ? work : f, 0, n);
}

#if defined(__x86_64__) || defined(__i386__)
#define QMX_WIDE_TARGET __attribute__((target("avx2")))
#else
#define QMX_WIDE_TARGET
#endif

void PassesPlain(const TPassTables& tb, double* f, double* work, const double* x) { PassesBody(tb, f, work, x); }
QMX_WIDE_TARGET void PassesWide(const TPassTables& tb, double* f, double* work, const double* x) {
    PassesBody(tb, f, work, x);
}

bool WideVectorsAvailable() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

void TFFTReal::DoFFT(std::span<double> output, std::span<const double> input) {
    if (static_cast<int64_t>(output.size()) != n_ || static_cast<int64_t>(input.size()) != n_)
        throw std::invalid_argument("FFT buffers must hold the transform length");
    double* f = output.data();
    const double* x = input.data();
    if (f < x + n_ && x < f + n_) throw std::invalid_argument("FFT input and output overlap");

    switch (bits_) {
        case 0: f[0] = x[0]; return;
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
        case 3: FirstPassesScalar(f, x, bitRev_.Entries().data(), n_); return;
        case 4:
            FirstPassesScalar(work_.data(), x, bitRev_.Entries().data(), n_);
            Level3Body(trigo_.Level(3).data(), sines_.data(), f, work_.data(), 0, n_);
            return;
        case 5:
            FirstPassesScalar(f, x, bitRev_.Entries().data(), n_);
            Level3Body(trigo_.Level(3).data(), sines_.data(), work_.data(), f, 0, n_);
            LevelBody(trigo_.Level(4).data(), sines_.data() + 4, 4, f, work_.data(), 0, n_);
            return;
        default: break;
    }
    const TPassTables tables{bitRev_.Entries().data(), trigo_.Level(3).data(), sines_.data(), bits_, n_};
    (wide_ ? PassesWide : PassesPlain)(tables, f, work_.data(), x);
}

// ---- phase ------------------------------------------------------------------------

double ComputePhase(double re, double im) {
    double result;
    if (re == 0.0) {
        result = im > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
    } else {
        result = std::atan(im / re);
        if (re < 0.0) {
            if (im > 0.0) result += std::numbers::pi;
            else result -= std::numbers::pi;
        }
    }
    return std::isfinite(result) ? result : 0.0;
}

}  // namespace qmx
