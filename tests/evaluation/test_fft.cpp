// The spectrum transform against an independent FFT library, its tables, the
// spectrum points with their 4/n scaling, the phase, and what the FFT page's
// charts are given.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "core/language.h"
#include "core/units.h"
#include "evaluation/fft.h"
#include "evaluation/fft_page.h"

using namespace qmx;

namespace {

constexpr double kPiD = std::numbers::pi;

// The reference library's real-input transform: X_0 … X_n/2.
std::vector<std::complex<double>> ReferenceFFT(const std::vector<double>& x) {
    // Computes the forward transform with a library unrelated to TFFTReal, so both would have to
    // be wrong in the same way to agree. A real input of n values needs only n/2 + 1 complex
    // results, because the remaining bins are complex conjugates of these.
    const int n = static_cast<int>(x.size());
    // The library takes a non-const input pointer, so it works on a copy of x. Filling the copy
    // before planning is fine with FFTW_ESTIMATE, which leaves the arrays alone; FFTW_MEASURE
    // would overwrite them while planning.
    std::vector<double> in(x);
    std::vector<std::complex<double>> out(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

std::vector<double> RandomSignal(int n, unsigned seed) {
    // A fixed seed gives the same signal on each run of a build, so a failure can be repeated.
    // Callers derive the seed from the bit count, which gives the lengths in one test different
    // data.
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = d(gen);
    return x;
}

std::vector<double> Transform(const std::vector<double>& x) {
    // Builds a new transform for each call, so no work buffer carries over between inputs; reuse
    // of one object has its own test. DoFFT takes the output first and the input second, and the
    // two must be separate buffers of the transform's length.
    TFFTReal fft(static_cast<int64_t>(x.size()));
    std::vector<double> f(x.size());
    fft.DoFFT(f, x);
    return f;
}

// The passes one level at a time over the whole buffer, as written down for
// the transform: the bit-reversed first two passes, the √2/2 pass, then one
// sweep per level; the first pass writes into f for an even bit count.
std::vector<double> PlainPasses(const std::vector<double>& x) {
    // Needs n to be a power of two and at least 8, since the second pass runs over blocks of 8
    // whatever n is. Tables come from the class under test, so this checks the order of the passes
    // and not the tables, which have tests of their own.
    const int n = static_cast<int>(x.size());
    const TFFTReal tables(n);
    const int b = tables.Bits();
    std::vector<double> f(x.size()), w(x.size());
    const auto rev = tables.BitReversal().Entries();
    // The data changes buffer with each pass, and b − 1 passes run in all: two fixed ones and b −
    // 3 sweeps. Starting in f for even b makes the last one end in f. With b = 4 the passes write
    // f, w, f; with b = 3 they write w, f.
    double* d = (b % 2 == 0) ? f.data() : w.data();
    double* e = (d == f.data()) ? w.data() : f.data();
    // Turns each group of four bit-reversed inputs into a finished 4-point transform. For x = {1,
    // 2, 4, 8} the reversed order is 1, 4, 2, 8, which gives d = {15, −3, −5, −6}: the real parts
    // of bins 0 to 2, then minus the imaginary part of bin 1.
    for (int i = 0; i < n; i += 4) {
        const double x0 = x[rev[i]], x1 = x[rev[i + 1]], x2 = x[rev[i + 2]], x3 = x[rev[i + 3]];
        d[i + 1] = x0 - x1;
        d[i + 3] = x2 - x3;
        const double s0 = x0 + x1, s2 = x2 + x3;
        d[i] = s0 + s2;
        d[i + 2] = s0 - s2;
    }
    const double r2 = std::sqrt(2.0) / 2.0;
    // Joins two 4-point blocks into one of 8. Only bins 1 and 3 need a factor, and as cos 45°
    // equals sin 45° the single constant r2 serves for both, without a table. Slots 2 and 6 are
    // plain copies, because there the factor is a quarter turn.
    for (int i = 0; i < n; i += 8) {
        e[i] = d[i] + d[i + 4];
        e[i + 4] = d[i] - d[i + 4];
        e[i + 2] = d[i + 2];
        e[i + 6] = d[i + 6];
        double v = (d[i + 5] - d[i + 7]) * r2;
        e[i + 1] = d[i + 1] + v;
        e[i + 3] = d[i + 1] - v;
        v = (d[i + 5] + d[i + 7]) * r2;
        e[i + 5] = v + d[i + 3];
        e[i + 7] = v - d[i + 3];
    }
    // From here s is the buffer last written and t the one to write next; the swap at the end of
    // each sweep keeps it so. For b = 3 the loop doesn't run and s is already the result.
    double* s = e;
    double* t = d;
    for (int a = 3; a < b; ++a) {
        const auto co = tables.Trigo().Level(a);
        // Each sweep joins pairs of blocks of c values into blocks of 2c, and h is the middle of a
        // block. For a = 3 that is c = 8 and h = 4, so blocks of 16 come out.
        const int c = 1 << a, h = c / 2;
        for (int i = 0; i < n; i += 2 * c) {
            // Bins 0 and h are written apart from the loop: their inputs are purely real and need
            // no table factor. Starting j at 1 also keeps co[h - j] inside the h entries of the
            // level.
            t[i] = s[i] + s[i + c];
            t[i + c] = s[i] - s[i + c];
            t[i + h] = s[i + h];
            t[i + c + h] = s[i + c + h];
            for (int j = 1; j < h; ++j) {
                // co[j] is cos(jπ/c), and co[h - j] is the sine of the same angle because hπ/c is
                // π/2. One run of cosines therefore serves both parts of the rotation. Each j
                // fills bins j and c − j together, real parts here and negated imaginary parts
                // below.
                double v = s[i + c + j] * co[j] - s[i + c + h + j] * co[h - j];
                t[i + j] = s[i + j] + v;
                t[i + c - j] = s[i + j] - v;
                v = s[i + c + j] * co[h - j] + s[i + c + h + j] * co[j];
                t[i + c + j] = v + s[i + h + j];
                t[i + 2 * c - j] = v - s[i + h + j];
            }
        }
        std::swap(s, t);
    }
    // Guards the choice of the starting buffer above: with the wrong parity the result would lie
    // in w and f would hold the data of the pass before.
    EXPECT_EQ(s, f.data()) << "the last pass must end in the output";
    return f;
}

// Scale of the rounding error of an n-point transform of values up to 1.
double Tolerance(int n) { return 1e-14 * std::sqrt(static_cast<double>(n)) * std::log2(2.0 * n) * 4; }

}  // namespace

// ---- tables -------------------------------------------------------------------------------

TEST(FFTTables, BitReversalEntriesReverseTheLowBits) {
    // Builds the expected entry bit by bit: with 3 bits, 6 (110) must map to 3 (011). Zero bits is
    // a valid size with the single entry 0, which a transform of length 1 relies on.
    for (int bits = 0; bits <= 12; ++bits) {
        TBitReversedLUT lut(bits);
        const auto e = lut.Entries();
        ASSERT_EQ(e.size(), size_t{1} << bits);
        for (int i = 0; i < (1 << bits); ++i) {
            int r = 0;
            for (int k = 0; k < bits; ++k)
                if (i & (1 << k)) r |= 1 << (bits - 1 - k);
            ASSERT_EQ(e[i], r) << bits << " " << i;
        }
    }
}

TEST(FFTTables, CosineRunPerLevelFollowEachOther) {
    // With 3 bits the two fixed passes already finish the transform, so no level needs cosines and
    // the table is empty.
    TTrigoLUT none(3);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_TRUE(none.Level(3).empty());
    TTrigoLUT lut(8);
    // Levels 3 to 7 hold 4 + 8 + 16 + 32 + 64 = 124 entries, which is 2^7 − 4.
    EXPECT_EQ(lut.Size(), (1 << 7) - 4);
    size_t expectedStart = 0;
    for (int a = 3; a < 8; ++a) {
        const auto run = lut.Level(a);
        ASSERT_EQ(run.size(), size_t{1} << (a - 1));
        for (size_t i = 0; i < run.size(); ++i)
            EXPECT_DOUBLE_EQ(run[i], std::cos(static_cast<double>(i) * kPiD / (1 << a)));
        expectedStart += run.size();
    }
    EXPECT_EQ(static_cast<int>(expectedStart), lut.Size());
    // A table for 8 bits covers levels 3 to 7. Asking for a level on either side gives an empty
    // run and not a neighbour's entries.
    EXPECT_TRUE(lut.Level(8).empty());
    EXPECT_TRUE(lut.Level(2).empty());
    // Level 4 starts at entry 2^3 − 4 = 4, right after level 3's four entries.
    EXPECT_EQ(lut.Level(4).data() - lut.Level(3).data(), 4);
}

TEST(FFTReal, LengthMustBeAPowerOfTwo) {
    // Zero and negative lengths are refused along with the other lengths that aren't powers of
    // two; 65535 is included as the near miss just below 2^16.
    for (int64_t n : {0, -1, 3, 6, 1000, 3000, 65535}) EXPECT_THROW(TFFTReal{n}, std::invalid_argument) << n;
    // The smallest accepted length is 1, which has 0 bits.
    for (int64_t n : {1, 2, 4, 8, 1024}) {
        TFFTReal fft(n);
        EXPECT_EQ(int64_t{1} << fft.Bits(), n);
        EXPECT_EQ(fft.BitReversal().Bits(), fft.Bits());
    }
}

TEST(FFTReal, BuffersOfTheWrongLengthOrOverlappingAreRefused) {
    TFFTReal fft(8);
    std::vector<double> a(8), b(8), shortBuf(4);
    // The short buffer is tried once as the output and once as the input, so each length check is
    // exercised by itself. The call with a twice has correct lengths and can only be refused for
    // the overlap.
    EXPECT_THROW(fft.DoFFT(shortBuf, a), std::invalid_argument);
    EXPECT_THROW(fft.DoFFT(a, shortBuf), std::invalid_argument);
    EXPECT_THROW(fft.DoFFT(a, a), std::invalid_argument);
    EXPECT_NO_THROW(fft.DoFFT(a, b));
}

// ---- the transform ---------------------------------------------------------------------------

TEST(FFTReal, DirectFormulasForOneTwoAndFourValues) {
    // Worked by hand: one value is its own transform, and two values give sum and difference, 3 +
    // 5 = 8 and 3 − 5 = −2. In the four-value case X1 = (1 − 4) − i(2 − 8) = −3 + 6i, hence −6 in
    // the last slot.
    EXPECT_EQ(Transform({3.5}), (std::vector<double>{3.5}));
    EXPECT_EQ(Transform({3, 5}), (std::vector<double>{8, -2}));
    // f = Re X0, Re X1, Re X2, −Im X1.
    EXPECT_EQ(Transform({1, 2, 4, 8}), (std::vector<double>{15, -3, -5, -6}));
}

// The layout f[k] = Re X_k (k ≤ n/2), f[n/2 + k] = −Im X_k, for every length
// from 2 to 2^21, on random values.
TEST(FFTReal, MatchesTheReferenceTransformFrom2To2Pow21) {
    for (int b = 1; b <= 21; ++b) {
        const int n = 1 << b;
        const auto x = RandomSignal(n, 100 + b);
        const auto f = Transform(x);
        const auto ref = ReferenceFFT(x);
        const double tol = Tolerance(n);
        double worst = 0;
        for (int k = 0; k <= n / 2; ++k) worst = std::max(worst, std::fabs(f[k] - ref[k].real()));
        // The stored value is minus the imaginary part, so adding the reference cancels it. Bins 0
        // and n/2 are skipped because they are real for real input and have no imaginary slot in
        // the layout.
        for (int k = 1; k < n / 2; ++k) worst = std::max(worst, std::fabs(f[n / 2 + k] + ref[k].imag()));
        EXPECT_LE(worst, tol) << "n = " << n;
    }
}

// The blocked and paired sweeps give exactly what one sweep per level gives.
TEST(FFTReal, SameBitsAsOneSweepPerLevel) {
    // Every length up to 2^16, a middle-tier length (2^18) and the longest.
    for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 21}) {
        const int n = 1 << b;
        const auto x = RandomSignal(n, 7 * b);
        const auto f = Transform(x);
        const auto plain = PlainPasses(x);
        // Compares the bytes, which is stricter than comparing values: even 0.0 against −0.0 would
        // fail. Regrouping the additions in DoFFT can change last bits and so fail here while the
        // test against the reference library still passes.
        ASSERT_EQ(std::memcmp(f.data(), plain.data(), f.size() * sizeof(double)), 0) << "n = " << n;
    }
}

TEST(FFTReal, ParsevalWithTheHalfLayout) {
    for (int b : {1, 2, 3, 4, 10, 15, 21}) {
        const int n = 1 << b;
        const auto x = RandomSignal(n, 31 + b);
        const auto f = Transform(x);
        double energy = 0;
        for (double v : x) energy += v * v;
        // Bins 0 and n/2 occur once in the full spectrum, whereas each bin between them has a
        // conjugate twin and counts double. For {1, 2, 4, 8} this gives 225 + 25 + 2 · (9 + 36) =
        // 340, and 340 / 4 = 85 is the sum of the squares.
        double spectral = f[0] * f[0] + (n > 1 ? f[n / 2] * f[n / 2] : 0.0);
        for (int k = 1; k < n / 2; ++k) spectral += 2 * (f[k] * f[k] + f[n / 2 + k] * f[n / 2 + k]);
        EXPECT_NEAR(spectral / n, energy, energy * 1e-12) << n;
    }
}

TEST(FFTReal, ReusableForSeveralInputs) {
    // One object and one output buffer serve both signals, so anything left over from the first
    // run that leaked into the second would show as a difference.
    TFFTReal fft(1024);
    std::vector<double> f(1024);
    for (unsigned seed : {1u, 2u}) {
        const auto x = RandomSignal(1024, seed);
        fft.DoFFT(f, x);
        EXPECT_EQ(f, PlainPasses(x));
    }
}

// ---- phase ---------------------------------------------------------------------------

TEST(FFTPhase, QuadrantsAndAxes) {
    // These angles are those of atan2 with two exceptions: (0, 0) gives −π/2 instead of 0, and
    // (−1, 0) gives −π instead of π.
    const struct {
        double re, im, phase;
    } cases[] = {
        {0, 0, -kPiD / 2},  // re = 0, im ≤ 0
        {0, 1, kPiD / 2},      {0, -1, -kPiD / 2},      {-1, 0, -kPiD},  // re < 0, im ≤ 0 subtracts π
        {-1, 1, 3 * kPiD / 4}, {-1, -1, -3 * kPiD / 4}, {1, 0, 0},
        {1, 1, kPiD / 4},      {1, -1, -kPiD / 4},      {2, std::sqrt(12.0), kPiD / 3},
    };
    for (const auto& c : cases) EXPECT_NEAR(ComputePhase(c.re, c.im), c.phase, 1e-15) << c.re << " " << c.im;
    // A NaN in either part gives an angle of 0, so it doesn't spread into the phase values.
    EXPECT_EQ(ComputePhase(std::nan(""), 1), 0.0);
    EXPECT_EQ(ComputePhase(1, std::nan("")), 0.0);
}

// ---- spectrum -----------------------------------------------------------------------------

namespace {

// Puts the values into cycle 0, in the field the quantity is read from: Dystans for distance, Xa
// for velocity, Xr for acceleration. An empty list still yields cycles, only without points, which
// ComputeSpectrum reports differently from having no cycle.
TCykl SamplesOf(const std::vector<double>& mm, int quantity = fqDistance) {
    TCykl cycles;
    TPunkt spectrum;
    ClearFFTCycles(cycles, spectrum);
    for (size_t i = 0; i < mm.size(); ++i) {
        TPunktItem& p = cycles[0].Punkt.Add();
        (quantity == fqDistance ? p.Dystans : quantity == fqVelocity ? p.Xa : p.Xr) = mm[i];
    }
    return cycles;
}

// The tone makes exactly `bin` whole turns in n samples, so its energy falls into a single bin and
// the others stay at zero apart from rounding. A fractional number of turns would spread it over
// many bins.
std::vector<double> Tone(int n, int bin, double amplitude, double phase) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) x[j] = amplitude * std::cos(2 * kPiD * bin * j / n + phase);
    return x;
}

}  // namespace

TEST(Spectrum, PureTonesGiveTwiceTheAmplitudeAtTheirBin) {
    // Acceleration is taken as stored, so the amplitudes are those of the tones.
    const double A = 0.75;
    // A tone of amplitude A gives |X| = A · n/2 at its bin, and the 4/n scale turns that into 2A.
    // With n = 16 and A = 0.75, X is 6 and the point is 6 · 4/16 = 1.5.
    for (int b : {4, 10, 16, 21}) {
        const int n = 1 << b;
        // Takes the lowest bin, one in between and one just under a quarter of n. For n = 16 these
        // are 1, 4 and 3; for n = 1024 they are 1, 8 and 255.
        for (int bin : {1, std::min(8, n / 4), n / 4 - 1}) {
            if (b == 21 && bin != 8) continue;  // one tone is enough at the largest length
            TPunkt spectrum;
            // Cosine: Xa = 2A, Xr = 0.
            ASSERT_EQ(ComputeSpectrum(SamplesOf(Tone(n, bin, A, 0), fqAcceleration), spectrum, fqAcceleration, 0),
                      TSpectrumStatus::Computed);
            // Only bins 0 to n/2 − 1 become points; bin n/2 is left out of the spectrum.
            ASSERT_EQ(spectrum.Count(), n / 2);
            EXPECT_NEAR(spectrum[bin].Xa, 2 * A, 1e-9) << n << " " << bin;
            EXPECT_NEAR(spectrum[bin].Xr, 0, 1e-9);
            EXPECT_NEAR(SpectrumValue(spectrum[bin], svAmplitude), 2 * A, 1e-9);
            EXPECT_EQ(spectrum[bin].Dystans, 0);
            // Sine (cos shifted by −90°): Xa = 0, Xr = −2A, phase −90°.
            ComputeSpectrum(SamplesOf(Tone(n, bin, A, -kPiD / 2), fqAcceleration), spectrum, fqAcceleration, 0);
            EXPECT_NEAR(spectrum[bin].Xa, 0, 1e-9);
            EXPECT_NEAR(spectrum[bin].Xr, -2 * A, 1e-9);
            // SpectrumValue gives the phase in degrees, whereas ComputePhase returns radians.
            EXPECT_NEAR(SpectrumValue(spectrum[bin], svPhase), -90, 1e-6);
            // Every other bin stays at zero.
            for (int k = 0; k < n / 2; k += std::max(1, n / 64))
                if (k != bin) EXPECT_NEAR(SpectrumValue(spectrum[k], svAmplitude), 0, 1e-9) << k;
        }
    }
}

TEST(Spectrum, EdgeExampleCosineAndSineAtBin8Of1024) {
    TPunkt spectrum;
    const double A = 2.5;
    // In numbers: X_8 = 2.5 · 512 = 1280, and 1280 · 4/1024 = 5 = 2A.
    ComputeSpectrum(SamplesOf(Tone(1024, 8, A, 0), fqAcceleration), spectrum, fqAcceleration, 0);
    EXPECT_NEAR(spectrum[8].Xa, 2 * A, 1e-12);
    EXPECT_NEAR(spectrum[8].Xr, 0, 1e-12);
    ComputeSpectrum(SamplesOf(Tone(1024, 8, A, -kPiD / 2), fqAcceleration), spectrum, fqAcceleration, 0);
    EXPECT_NEAR(spectrum[8].Xr, -2 * A, 1e-12);
    EXPECT_NEAR(SpectrumValue(spectrum[8], svPhase), -90, 1e-9);
}

// Every point k ≥ 1 is X_k · 4/n of the reference transform; point 0 has
// Xa = X_0 · 4/n and Xr = 0; the phase is the reference angle except on the
// negative real axis (−180°, not 180°).
TEST(Spectrum, PointsAreTheReferenceBinsScaledByFourOverN) {
    for (int b : {1, 2, 3, 9, 14, 21}) {
        const int n = 1 << b;
        const auto x = RandomSignal(n, 500 + b);
        const auto ref = ReferenceFFT(x);
        TPunkt spectrum;
        ComputeSpectrum(SamplesOf(x, fqAcceleration), spectrum, fqAcceleration, 0);
        ASSERT_EQ(spectrum.Count(), n / 2);
        const double s = 4.0 / n;
        // The points are transform values multiplied by s, so their rounding error shrinks by the
        // same factor; the extra 4 is headroom.
        const double tol = Tolerance(n) * s * 4;
        EXPECT_NEAR(spectrum[0].Xa, ref[0].real() * s, tol);
        EXPECT_EQ(spectrum[0].Xr, 0.0);
        double worst = 0, worstPhase = 0;
        for (int k = 1; k < n / 2; ++k) {
            const TPunktItem& p = spectrum[k];
            worst = std::max({worst, std::fabs(p.Xa - ref[k].real() * s), std::fabs(p.Xr - ref[k].imag() * s)});
            // The angle of a bin close to zero is decided by rounding error, so such bins are left
            // out. Bin 0 isn't compared at all: it is real, and for a negative sum the two
            // functions would give −π and π.
            if (std::abs(ref[k]) > 1e-6)
                worstPhase = std::max(worstPhase,
                                      std::fabs(ComputePhase(p.Xa, p.Xr) - std::atan2(ref[k].imag(), ref[k].real())));
        }
        EXPECT_LE(worst, tol) << n;
        EXPECT_LE(worstPhase, 1e-8) << n;
    }
    // Parseval with the 4/n points, for a signal without constant or Nyquist part.
    const int n = 4096;
    std::vector<double> x(n, 0.0);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> d(-1, 1);
    // Starting at bin 1 and stopping before n/2 keeps out the two parts that the factor in the
    // final check doesn't fit: the constant, which has no twin bin, and bin n/2, which has no
    // point.
    for (int bin = 1; bin < n / 2; bin += 37) {
        const auto t = Tone(n, bin, d(gen), d(gen) * kPiD);
        for (int j = 0; j < n; ++j) x[j] += t[j];
    }
    TPunkt spectrum;
    ComputeSpectrum(SamplesOf(x, fqAcceleration), spectrum, fqAcceleration, 0);
    double energy = 0, points = 0;
    for (double v : x) energy += v * v;
    for (const auto& p : spectrum) points += p.Xa * p.Xa + p.Xr * p.Xr;
    // The factor n/8 comes from undoing the 4/n scale, which is n²/16 on squares, then doubling
    // for the twin bins and dividing by n. For one tone, a point of 2A gives 4A² · n/8 = A² · n/2,
    // the sum of its squared samples.
    EXPECT_NEAR(points * n / 8, energy, energy * 1e-10);
}

TEST(Spectrum, InputIsDistanceInMicrometresVelocityInItsUnitAccelerationAsStored) {
    const int n = 64;
    const auto tone = Tone(n, 4, 0.01, 0);  // 10 µm
    TPunkt spectrum;
    ComputeSpectrum(SamplesOf(tone, fqDistance), spectrum, fqDistance, 0);
    EXPECT_NEAR(spectrum[4].Xa, 20.0, 1e-9);  // 2 · 10 µm
    // The last argument selects the velocity unit: 0.01 mm/s is 0.6 mm/min, so the point is 1.2.
    ComputeSpectrum(SamplesOf(tone, fqVelocity), spectrum, fqVelocity, 1);  // mm/min
    EXPECT_NEAR(spectrum[4].Xa, 2 * 0.01 * 60, 1e-9);
    // The velocity unit is still 1 here and must have no effect on acceleration, which stays at 2
    // · 0.01.
    ComputeSpectrum(SamplesOf(tone, fqAcceleration), spectrum, fqAcceleration, 1);
    EXPECT_NEAR(spectrum[4].Xa, 0.02, 1e-12);
}

TEST(Spectrum, CountsThatAreNotAPowerOfTwoGiveNoSpectrum) {
    // A single sample is refused too, although 1 is a power of two and TFFTReal accepts it; a
    // spectrum of n/2 points would have none.
    for (int n : {1, 3, 6, 1000, 3000}) {
        TPunkt spectrum;
        // The spectrum starts with a stale point, to prove that a refused count empties it and
        // doesn't leave an earlier result on show.
        spectrum.Add();
        EXPECT_EQ(ComputeSpectrum(SamplesOf(std::vector<double>(n, 1.0)), spectrum, fqDistance, 0),
                  TSpectrumStatus::BadSampleCount)
            << n;
        EXPECT_EQ(spectrum.Count(), 0);
    }
    TCykl none;
    TPunkt spectrum;
    // No cycle at all and a cycle without points are reported with different status values.
    EXPECT_EQ(ComputeSpectrum(none, spectrum, fqDistance, 0), TSpectrumStatus::NoCycle);
    EXPECT_EQ(ComputeSpectrum(SamplesOf({}), spectrum, fqDistance, 0), TSpectrumStatus::BadSampleCount);
    EXPECT_EQ(spectrum.Count(), 0);
}

// ---- samples ------------------------------------------------------------------------------

TEST(FFTSamples, ClearMakesThreeEmptyCyclesAndEmptiesTheSpectrum) {
    TCykl cycles;
    // One point in the only cycle is enough to count as data. After clearing, three cycles exist
    // but hold no points, which counts as no data, just like a list without cycles.
    cycles.Add().Punkt.Add();
    TPunkt spectrum;
    spectrum.Add();
    EXPECT_TRUE(FFTHasData(cycles));
    ClearFFTCycles(cycles, spectrum);
    EXPECT_EQ(cycles.Count(), 3);
    EXPECT_EQ(spectrum.Count(), 0);
    EXPECT_FALSE(FFTHasData(cycles));
    EXPECT_FALSE(FFTHasData(TCykl{}));
}

TEST(FFTSamples, FFTModeAppendsAndSetsTheIndexedPoint) {
    TCykl cycles;
    TPunkt spectrum;
    ClearFFTCycles(cycles, spectrum);
    // The two flags are the circularity mode and its return pass. With both off, one call fills
    // all three fields of the point; i = 2 gives {2.5, 20, −2}. Cycle 1 stays empty because
    // samples go to cycle 0.
    for (int i = 0; i < 3; ++i) StoreFFTSample(cycles, false, false, i, i + 0.5, 10.0 * i, -1.0 * i);
    ASSERT_EQ(cycles[0].Punkt.Count(), 3);
    EXPECT_EQ(cycles[0].Punkt[2], (TPunktItem{2.5, 20.0, -2.0}));
    EXPECT_EQ(cycles[1].Punkt.Count(), 0);
}

// The signal thread may drop a hand-over: a sample that never arrived keeps
// its place, marked as not measured, and every later one lies at its own time.
TEST(FFTSamples, ASkippedSampleKeepsItsPlace) {
    TCykl cycles;
    TPunkt spectrum;
    ClearFFTCycles(cycles, spectrum);
    // The three fields have different sizes within each sample, so a value stored in or read from
    // the wrong field can't pass unnoticed.
    const TPunktItem s0{0.001, 1, 10}, s1{0.002, 2, 20}, s3{-0.004, 4, 40};
    EXPECT_NO_THROW(StoreFFTSample(cycles, false, false, 0, s0.Dystans, s0.Xa, s0.Xr));
    EXPECT_NO_THROW(StoreFFTSample(cycles, false, false, 1, s1.Dystans, s1.Xa, s1.Xr));
    EXPECT_NO_THROW(StoreFFTSample(cycles, false, false, 3, s3.Dystans, s3.Xa, s3.Xr));
    const TPunkt& p = cycles[0].Punkt;
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p[2], (TPunktItem{kNoValue, kNoValue, kNoValue}));
    EXPECT_EQ(p[3], s3);

    // The time chart leaves it out; the spectrum holds the value before it.
    TFFTViewOptions o;
    o.ShowConstant = true;
    auto ticks = [] { return uint32_t{0}; };
    auto text = [](std::string_view) { return std::string(); };
    for (int quantity : {fqDistance, fqVelocity, fqAcceleration}) {
        o.Quantity = quantity;
        const TFFTChartData d = RedrawFFTCharts(cycles, spectrum, o, false, true, text, 0, ticks);
        ASSERT_EQ(d.TimeSeries.size(), 3u) << quantity;
        // The third drawn point is sample 3, so it lies at 3/1000 s and not at 2/1000 s; leaving
        // out the gap doesn't shift later points.
        EXPECT_DOUBLE_EQ(d.TimeSeries[2].X, 0.003);
        // The largest real value here is 40, so a marker for a missing reading that got into the
        // range would go far past 100.
        EXPECT_LT(d.TimeMax, 100) << quantity;
        TCykl held;
        held.Add();
        // The expected input repeats s1 in the place of the lost sample 2. The gap has to be
        // filled by something, since dropping it would leave three samples, a count that has no
        // spectrum.
        for (const TPunktItem& q : {s0, s1, s1, s3}) held[0].Punkt.Add() = q;
        TPunkt expected;
        ComputeSpectrum(held, expected, quantity, 0);
        ASSERT_EQ(spectrum.Count(), 2) << quantity;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(spectrum[k].Xa, expected[k].Xa, 1e-12) << quantity << " " << k;
            EXPECT_NEAR(spectrum[k].Xr, expected[k].Xr, 1e-12) << quantity << " " << k;
        }
    }
    o.SampleNumbers = true;
    // Index 2 exists but was not measured, so there is no live point to add for it.
    EXPECT_FALSE(AddFFTSampleToChart(cycles, o, false, 2));

    // Circularity: the first pass counts up past a lost sample; the return
    // pass fills its reading as usual.
    ClearFFTCycles(cycles, spectrum);
    // The value 99 sits in the argument that belongs to the other pass, so it must not turn up in
    // any finished point.
    for (int i : {0, 1, 3}) EXPECT_NO_THROW(StoreFFTSample(cycles, true, false, i, 1.0 + i, 99, 0.5)) << i;
    for (int i = 3; i >= 0; --i) StoreFFTSample(cycles, true, true, i, 99, -1.0 - i, 0.25);
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p[2], (TPunktItem{kNoValue, -3.0, 0.25}));
    EXPECT_EQ(p[3], (TPunktItem{4.0, -4.0, 0.25}));
    o.CircularityMode = true;
    o.Quantity = fqDistance;
    const TFFTChartData d = RedrawFFTCharts(cycles, spectrum, o, false, false, text, 0, ticks);
    // Each series leaves out only its own missing readings: the first pass lost sample 2, while
    // the return pass measured all four.
    EXPECT_EQ(d.TimeSeries.size(), 3u);
    EXPECT_EQ(d.TimeSeries2.size(), 4u);
    EXPECT_FALSE(AddFFTSampleToChart(cycles, o, false, 2));
    EXPECT_TRUE(AddFFTSampleToChart(cycles, o, true, 2));
}

TEST(FFTSamples, CircularityPassesShareTheirPoints) {
    TCykl cycles;
    TPunkt spectrum;
    ClearFFTCycles(cycles, spectrum);
    for (int i = 0; i < 4; ++i) StoreFFTSample(cycles, true, false, i, 1.0 + i, 99, 0.5);
    // The return pass counts down and fills Xa of the same points.
    for (int i = 3; i >= 0; --i) StoreFFTSample(cycles, true, true, i, 99, -1.0 - i, 0.25);
    // A return pass longer than the first stops at the first sample.
    StoreFFTSample(cycles, true, true, -1, 99, -7, 0.25);
    const TPunkt& p = cycles[0].Punkt;
    ASSERT_EQ(p.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], (TPunktItem{1.0 + i, -1.0 - i, 0.25})) << i;
}

TEST(FFTSamples, DropLastStopsWhenEmpty) {
    TCykl cycles = SamplesOf({1, 2, 3, 4, 5});
    DropLastFFTSamples(cycles, 2);
    ASSERT_EQ(cycles[0].Punkt.Count(), 3);
    EXPECT_EQ(cycles[0].Punkt[2].Dystans, 3);
    // Asking for more samples than are left empties the cycle without an error, and a list without
    // cycles is accepted as well.
    DropLastFFTSamples(cycles, 10);
    EXPECT_EQ(cycles[0].Punkt.Count(), 0);
    TCykl none;
    DropLastFFTSamples(none, 3);
}

TEST(FFTSamples, SampleRate) {
    // Above 65000 samples the rate is 100000 whatever the other two values; 65000 itself still
    // gives 1000. For the shorter counts listed, the high rate needs znr set together with link 0.
    const struct {
        int count;
        bool znr;
        uint8_t link;
        double rate;
    } cases[] = {
        {1024, false, 0, 1000},  {1024, true, 0, 100000},   {1024, true, 1, 1000},
        {65000, false, 2, 1000}, {65001, false, 2, 100000}, {1 << 21, true, 2, 100000},
    };
    for (const auto& c : cases) EXPECT_EQ(FFTSampleRate(c.count, c.znr, c.link), c.rate) << c.count;
}

TEST(FFTSamples, LivePointsOverEitherAxisAndInMicrometres) {
    TCykl cycles = SamplesOf({0.001, 0.002});
    cycles[0].Punkt[1].Xa = -0.003;
    TFFTViewOptions o;
    // Over time: sample 1 at 1 ms, as the redraw puts it.
    auto timed = AddFFTSampleToChart(cycles, o, false, 1);
    ASSERT_TRUE(timed);
    EXPECT_DOUBLE_EQ(timed->Point.X, 0.001);
    EXPECT_NEAR(timed->Point.Y, 2.0, 1e-12);
    o.SampleNumbers = true;
    // The valid indexes are 0 and 1 here; one step beyond either end yields no point.
    EXPECT_FALSE(AddFFTSampleToChart(cycles, o, false, -1));
    EXPECT_FALSE(AddFFTSampleToChart(cycles, o, false, 2));
    auto first = AddFFTSampleToChart(cycles, o, false, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Series, 1);
    // Sample numbers on the axis start at 1, so index 1 is drawn at 2. Over time there is no such
    // offset, and index 1 lies at 1 ms.
    EXPECT_EQ(first->Point.X, 2);
    EXPECT_NEAR(first->Point.Y, 2.0, 1e-12);
    // With the return pass set, the value comes from Xa and goes to the second series: −0.003 mm
    // is −3 µm.
    auto back = AddFFTSampleToChart(cycles, o, true, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Series, 2);
    EXPECT_NEAR(back->Point.Y, -3.0, 1e-12);
}

// ---- titles and redraw ------------------------------------------------------------------

namespace {

// Returns the key itself in angle brackets, so an expected title shows which texts were looked up
// and in what order. The sample-count text gets a real placeholder instead, because the redraw
// formats the number into it.
std::string KeyText(std::string_view key) {
    if (key == kSpectrumCountTextKey) return "count %d";
    return "<" + std::string(key) + ">";
}

// Sets the date pattern explicitly, so the expected titles don't depend on the locale of the
// machine.
TFormatSettings IsoDates() {
    TFormatSettings fs = LocaleFormatSettings();
    fs.ShortDateFormat = "yyyy-mm-dd";
    return fs;
}

struct FakeTicks {
    uint32_t now = 1000;
    // Each reading moves the clock on by 5 ms, so a measured duration is 5 times the number of
    // readings it spans. The "fft 5" and "15" expected of a redraw are therefore one step and
    // three. Passing it with std::ref keeps one running count.
    uint32_t operator()() { return now += 5; }
};

}  // namespace

TEST(FFTTitles, ChartAndAxisTitles) {
    const TDateTime day = EncodeDate(2024, 3, 9);
    TFFTTitles t;
    TFFTViewOptions o;
    SetFFTChartTitles(t, o, KeyText, day, IsoDates());
    EXPECT_EQ(t.TimeChart, "<InfoWykFFT> - <InfoOsCzas> - 2024-03-09");
    EXPECT_EQ(t.PolarChart, "");
    EXPECT_EQ(t.SpectrumChart, "<InfoWykFFT> - <InfoOsCzest>");
    o.CircularityMode = true;
    SetFFTChartTitles(t, o, KeyText, day, IsoDates());
    EXPECT_EQ(t.TimeChart, "<InfoWykKolowosc> - 2024-03-09");
    EXPECT_EQ(t.PolarChart, t.TimeChart);
    EXPECT_EQ(t.SpectrumChart, "<InfoWykKolowosc> - <InfoOsCzest>");

    // The spectrum title joins the view with the quantity and its unit. The phase view follows the
    // same pattern and keeps [mm/min].
    const struct {
        int quantity, view;
        bool numbers;
        const char *vertical, *horizontal, *spectrum;
    } cases[] = {
        {fqDistance, svAmplitude, false, "<InfoDyst> [\u00B5m]", "<InfoCzas> [s]", "<InfoAmpl> - <InfoDyst> [\u00B5m]"},
        {fqVelocity, svPhase, true, "<InfoPred> [mm/min]", "<InfoNrPunkt>", "<InfoFaza> - <InfoPred> [mm/min]"},
        {fqAcceleration, svReal, false, "<InfoPrzysp> [m/s^2]", "<InfoCzas> [s]",
         "<InfoCzescRzecz> - <InfoPrzysp> [m/s^2]"},
        {fqAcceleration, svImaginary, false, "<InfoPrzysp> [m/s^2]", "<InfoCzas> [s]",
         "<InfoCzescUroj> - <InfoPrzysp> [m/s^2]"},
    };
    for (const auto& c : cases) {
        o.Quantity = c.quantity;
        o.SpectrumView = c.view;
        o.SampleNumbers = c.numbers;
        o.VelocityUnit = 1;
        SetFFTAxisTitles(t, o, KeyText);
        EXPECT_EQ(t.TimeVertical, c.vertical);
        EXPECT_EQ(t.TimeHorizontal, c.horizontal);
        EXPECT_EQ(t.SpectrumVertical, c.spectrum);
        EXPECT_EQ(t.SpectrumHorizontal, "<InfoCzest> [Hz]");
    }
}

// Bin k lies at k · df with and without the constant component; df = r/n.
TEST(FFTRedraw, SpectrumBinsAtTheirFrequencies) {
    const int n = 1024;
    TCykl cycles = SamplesOf(Tone(n, 8, 0.001, 0));  // 1 µm at bin 8
    TPunkt spectrum;
    TFFTViewOptions o;
    FakeTicks ticks;
    for (bool constant : {false, true}) {
        o.ShowConstant = constant;
        auto d = RedrawFFTCharts(cycles, spectrum, o, false, true, KeyText, 0, std::ref(ticks), IsoDates());
        EXPECT_EQ(d.SampleRate, 1000);
        EXPECT_DOUBLE_EQ(d.FrequencyStep, 1000.0 / 1024);
        ASSERT_EQ(d.Spectrum.size(), size_t(constant ? 512 : 511));
        // Leaving out the constant removes bin 0 from the series and moves each bin down one
        // index, but its frequency stays: bin 8 lies at 8 · 1000/1024 = 7.8125 Hz either way.
        const size_t at8 = constant ? 8 : 7;
        EXPECT_DOUBLE_EQ(d.Spectrum[at8].X, 8 * 1000.0 / 1024);
        EXPECT_NEAR(d.Spectrum[at8].Y, 2.0, 1e-9);
        EXPECT_DOUBLE_EQ(d.Spectrum.front().X, constant ? 0.0 : 1000.0 / 1024);
        EXPECT_NEAR(d.SpectrumMax, 2.0, 1e-9);
        EXPECT_TRUE(d.SpectrumProblem.empty());
    }
    // A logarithmic frequency axis cannot show 0 Hz.
    o.LogX = true;
    auto d = RedrawFFTCharts(cycles, spectrum, o, false, false, KeyText, 0, std::ref(ticks), IsoDates());
    // ShowConstant is still true from the last turn of the loop, so it is the logarithmic axis
    // alone that removes bin 0 here.
    EXPECT_DOUBLE_EQ(d.Spectrum.front().X, 1000.0 / 1024);
    EXPECT_TRUE(d.LogX);
    EXPECT_FALSE(d.LogY);
    o.LogY = true;
    EXPECT_TRUE(RedrawFFTCharts(cycles, spectrum, o, false, false, KeyText, 0, std::ref(ticks), IsoDates()).LogY);
    o.SpectrumView = svPhase;
    // LogY is still requested, but a phase can be negative and a logarithmic axis can't show that,
    // so the redraw turns it off for this view.
    EXPECT_FALSE(RedrawFFTCharts(cycles, spectrum, o, false, false, KeyText, 0, std::ref(ticks), IsoDates()).LogY);
}

TEST(FFTRedraw, TimeChartInMicrometresOverTimeOrSampleNumbers) {
    TCykl cycles = SamplesOf({0.001, -0.002, 0.003, 0.0});
    TPunkt spectrum;
    TFFTViewOptions o;
    FakeTicks ticks;
    auto d = RedrawFFTCharts(cycles, spectrum, o, false, true, KeyText, 0, std::ref(ticks), IsoDates());
    ASSERT_EQ(d.TimeSeries.size(), 4u);
    EXPECT_DOUBLE_EQ(d.TimeSeries[2].X, 0.002);  // i / 1000 s
    EXPECT_NEAR(d.TimeSeries[1].Y, -2.0, 1e-12);
    EXPECT_NEAR(d.TimeMin, -2.0, 1e-12);
    EXPECT_NEAR(d.TimeMax, 3.0, 1e-12);
    EXPECT_TRUE(d.TimeSeries2.empty());
    // The line runs from the X of the first sample to that of the last, here 0 to 0.003 s.
    EXPECT_EQ(d.ZeroLine, (std::vector<TXYPoint>{{0.0, 0.0}, {0.003, 0.0}}));
    EXPECT_TRUE(d.ResetZoom);
    EXPECT_TRUE(d.ApplyTimeRange);
    EXPECT_EQ(d.Titles.TimeVertical, "<InfoDyst> [\u00B5m]");
    // Timings: "fft " + ms of the spectrum, then ms of the whole redraw.
    EXPECT_EQ(d.MemoLines, (std::vector<std::string>{"fft 5", "15"}));

    o.SampleNumbers = true;
    o.CircularityMode = true;
    // Xa is the return-pass reading. At 4 µm it is larger than the 3 µm maximum of the first
    // series, so the range is right only if both series count towards it.
    cycles[0].Punkt[3].Xa = 0.004;
    d = RedrawFFTCharts(cycles, spectrum, o, true, false, KeyText, 0, std::ref(ticks), IsoDates());
    EXPECT_EQ(d.TimeSeries[0].X, 1);
    ASSERT_EQ(d.TimeSeries2.size(), 4u);
    EXPECT_NEAR(d.TimeSeries2[3].Y, 4.0, 1e-12);
    EXPECT_NEAR(d.TimeMax, 4.0, 1e-12);
    EXPECT_FALSE(d.ResetZoom);
    EXPECT_FALSE(d.ApplyTimeRange);
    EXPECT_EQ(d.MemoLines.size(), 1u);

    // Hidden time chart: no series, no zero line.
    o.ShowTimeChart = false;
    d = RedrawFFTCharts(cycles, spectrum, o, false, false, KeyText, 0, std::ref(ticks), IsoDates());
    EXPECT_FALSE(d.HasTimeSeries);
    EXPECT_TRUE(d.ZeroLine.empty());
    // With no series drawn, the minimum keeps its starting value, so it can't be used as an axis
    // limit.
    EXPECT_EQ(d.TimeMin, kNoValue);
}

TEST(FFTRedraw, SampleCountNotAPowerOfTwoShowsWhyThereIsNoSpectrum) {
    TCykl cycles = SamplesOf(std::vector<double>(3000, 0.001));
    TPunkt spectrum;
    spectrum.Add();  // an earlier spectrum must not stay
    TFFTViewOptions o;
    FakeTicks ticks;
    auto d = RedrawFFTCharts(cycles, spectrum, o, false, true, KeyText, 0, std::ref(ticks), IsoDates());
    EXPECT_EQ(spectrum.Count(), 0);
    EXPECT_TRUE(d.Spectrum.empty());
    EXPECT_EQ(d.SpectrumProblem, "count 3000");
    EXPECT_EQ(d.TimeSeries.size(), 3000u);  // the samples are still drawn
    // Without samples there is nothing to explain.
    TCykl empty = SamplesOf({});
    d = RedrawFFTCharts(empty, spectrum, o, false, true, KeyText, 0, std::ref(ticks), IsoDates());
    EXPECT_TRUE(d.SpectrumProblem.empty());
    EXPECT_FALSE(d.HasSamples);
    // A translation with a broken placeholder is shown as it stands.
    auto broken = [](std::string_view k) { return k == kSpectrumCountTextKey ? std::string("bad %s") : std::string(); };
    d = RedrawFFTCharts(cycles, spectrum, o, false, true, broken, 0, std::ref(ticks), IsoDates());
    EXPECT_EQ(d.SpectrumProblem, "bad %s");
}

TEST(FFTRedraw, MoreThan65000SamplesUseTheHighRate) {
    // 131072 samples exceed 65000, so the rate is 100000 without any other setting and a bin is
    // about 0.763 Hz wide. The constant is not shown by default, which puts bin 1000 at index 999.
    const int n = 1 << 17;
    TCykl cycles = SamplesOf(Tone(n, 1000, 0.001, 0));
    TPunkt spectrum;
    TFFTViewOptions o;
    FakeTicks ticks;
    auto d = RedrawFFTCharts(cycles, spectrum, o, false, true, KeyText, 0, std::ref(ticks), IsoDates());
    EXPECT_EQ(d.SampleRate, 100000);
    EXPECT_DOUBLE_EQ(d.FrequencyStep, 100000.0 / n);
    EXPECT_DOUBLE_EQ(d.Spectrum[999].X, 1000 * 100000.0 / n);
    EXPECT_NEAR(d.Spectrum[999].Y, 2.0, 1e-9);
}

// The texts the page shows come from both shipped language files; the
// spectrum reason takes the sample count.
TEST(FFTTexts, ShippedLanguagesHaveThePageTexts) {
    const char* keys[] = {"InfoWykFFT", "InfoWykKolowosc", "InfoOsCzas",    "InfoOsCzest", "InfoDyst",
                          "InfoPred",   "InfoPrzysp",      "InfoCzas",      "InfoNrPunkt", "InfoAmpl",
                          "InfoFaza",   "InfoCzescRzecz",  "InfoCzescUroj", "InfoCzest",   "ErrBrakOkregu"};
    for (const char* id : {"en", "pl"}) {
        TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages/");
        ASSERT_TRUE(language.LoadLanguageStrings(id)) << id;
        for (const char* key : keys) EXPECT_FALSE(language.GetLanguageText(key).empty()) << id << " " << key;
        // Formats the real translation with a count; a text that had lost its placeholder would no
        // longer contain 3000.
        const std::string reason = Format(language.GetLanguageText(kSpectrumCountTextKey), {3000});
        EXPECT_NE(reason.find("3000"), std::string::npos) << id;
    }
}
