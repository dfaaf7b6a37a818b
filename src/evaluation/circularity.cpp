#include "evaluation/circularity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace qmx {

namespace {

constexpr double kRadius = 15.0;  // mm
constexpr double kMarkLow = 29.9995;  // a reading at 30 mm ± 0.5 µm marks the circle's ends
constexpr double kMarkHigh = 30.0005;
constexpr double kIdealPolarRadius = 0.2;

bool Measured(double reading) { return reading < kNoValue; }

bool AtMark(double reading) {
    const double r = std::fabs(reading);
    return r >= kMarkLow && r <= kMarkHigh;
}

// A pass whose readings all lie within this span (mm) never left its start:
// twice the band the recording counts as standing at the start.
constexpr double kStillSpan = 0.2;
// A sample moved less than this from the one before (mm) stands: a second
// of a circle run moves a thousand times more.
constexpr double kStandingStep = 0.001;
// The fewest samples a fitted circle is made of.
constexpr int kFitMinSamples = 16;

// The sine fitted to a pass: reading(i) = centre + drift·t + a·sin(ωi) + b·cos(ωi),
// t = (i − middle) / the pass's length.
struct TSineFit {
    double Omega = 0;  // radians per sample
    double C = 0, D = 0, A = 0, B = 0;
    double Middle = 0, Scale = 1;
    double Residual = 0;  // sum of squares
    double At(double i) const {
        return C + D * (i - Middle) / Scale + A * std::sin(Omega * i) + B * std::cos(Omega * i);
    }
};

// Least squares at a given ω: the normal equations of the four terms,
// solved by elimination with pivoting. False when they are singular.
bool FitAt(const std::vector<int>& index, const std::vector<double>& y, double omega, double middle, double scale,
           TSineFit& fit) {
    std::array<std::array<double, 5>, 4> m{};
    for (size_t k = 0; k < index.size(); ++k) {
        const double i = index[k];
        const double f[4] = {1.0, (i - middle) / scale, std::sin(omega * i), std::cos(omega * i)};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) m[r][c] += f[r] * f[c];
            m[r][4] += f[r] * y[k];
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        if (std::fabs(m[pivot][c]) < 1e-12) return false;
        std::swap(m[c], m[pivot]);
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double q = m[r][c] / m[c][c];
            for (int k = c; k < 5; ++k) m[r][k] -= q * m[c][k];
        }
    }
    fit.Omega = omega;
    fit.Middle = middle;
    fit.Scale = scale;
    fit.C = m[0][4] / m[0][0];
    fit.D = m[1][4] / m[1][1];
    fit.A = m[2][4] / m[2][2];
    fit.B = m[3][4] / m[3][3];
    double rss = 0;
    for (size_t k = 0; k < index.size(); ++k) {
        const double e = fit.At(index[k]) - y[k];
        rss += e * e;
    }
    fit.Residual = rss;
    return std::isfinite(rss);
}

// The circle that fits the measured first-pass readings best, or nothing
// when they hold no whole turn.
std::optional<TSineFit> FitCircle(const TPunkt& s, int n) {
    std::vector<int> index;
    std::vector<double> y;
    for (int i = 0; i < n; ++i) {
        if (!Measured(s[i].Dystans)) continue;
        index.push_back(i);
        y.push_back(s[i].Dystans);
    }
    if (static_cast<int>(index.size()) < kFitMinSamples) return std::nullopt;
    const double middle = (index.front() + index.back()) / 2.0;
    const double scale = std::max(1.0, static_cast<double>(index.back() - index.front()));
    // The turns counted by crossings of the straight line that fits the pass
    // (its centre and drift), with a hysteresis of a tenth of the span: two
    // per turn.
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    const double hysteresis = (*hi - *lo) * 0.1;
    double st = 0, sy = 0, stt = 0, sty = 0;
    for (size_t k = 0; k < y.size(); ++k) {
        const double t = (index[k] - middle) / scale;
        st += t, sy += y[k], stt += t * t, sty += t * y[k];
    }
    const double m = static_cast<double>(y.size());
    const double denominator = m * stt - st * st;
    const double slope = denominator > 0 ? (m * sty - st * sy) / denominator : 0.0;
    const double level = (sy - slope * st) / m;
    int crossings = 0, side = 0;
    for (size_t k = 0; k < y.size(); ++k) {
        const double d = y[k] - (level + slope * (index[k] - middle) / scale);
        const int now = d > hysteresis ? 1 : d < -hysteresis ? -1 : side;
        if (side != 0 && now != side) ++crossings;
        side = now;
    }
    if (crossings < 1) return std::nullopt;
    // ω: the best of a grid of turns round the crossings' count (the
    // residual has a valley for each whole number of turns near the true
    // one), then a golden-section search within the grid step round it.
    auto residual = [&](double omega) {
        TSineFit f;
        return FitAt(index, y, omega, middle, scale, f) ? f.Residual : HUGE_VAL;
    };
    const double guessTurns = std::max(0.5, crossings / 2.0);
    const double fromTurns = std::max(0.25, 0.5 * guessTurns), toTurns = 2 * guessTurns + 1;
    constexpr int kGrid = 120;
    const double turnStep = (toTurns - fromTurns) / kGrid;
    const double perTurn = 2 * std::numbers::pi / scale;
    double best = fromTurns, bestResidual = HUGE_VAL;
    for (int k = 0; k <= kGrid; ++k) {
        const double turns = fromTurns + k * turnStep;
        const double r = residual(turns * perTurn);
        if (r < bestResidual) bestResidual = r, best = turns;
    }
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = (best - turnStep) * perTurn, b = (best + turnStep) * perTurn;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = residual(c), fd = residual(d);
    for (int k = 0; k < 60 && b - a > perTurn * 1e-9; ++k) {
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = residual(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = residual(d);
        }
    }
    TSineFit fit;
    if (!FitAt(index, y, (a + b) / 2, middle, scale, fit)) return std::nullopt;
    return fit;
}

// The evaluation against the fitted circle (no mark found).
void EvaluateFitted(const TPunkt& s, int n, bool returnRecorded, TCircularityResult& r) {
    // A pass stopped while the axis stood somewhere off its start (a path
    // that did not close) ends in standing readings: not part of the circle.
    int moving = n - 1;
    while (moving >= 0 && !Measured(s[moving].Dystans)) --moving;
    if (moving < 0) return;
    while (moving > 0 && Measured(s[moving - 1].Dystans) &&
           std::fabs(s[moving - 1].Dystans - s[moving].Dystans) <= kStandingStep)
        --moving;
    if (moving > 0) n = moving + 1;
    double lo = kNoValue, hi = -kNoValue;
    for (int i = 0; i < n; ++i) {
        if (!Measured(s[i].Dystans)) continue;
        lo = std::min(lo, s[i].Dystans);
        hi = std::max(hi, s[i].Dystans);
    }
    if (!(hi - lo > kStillSpan)) {
        if (hi >= lo) r.ReasonKey = kNoMotionTextKey;
        return;
    }
    const std::optional<TSineFit> fit = FitCircle(s, n);
    if (!fit) return;
    const double radius = std::hypot(fit->A, fit->B);
    const double turns = fit->Omega * fit->Scale / (2 * std::numbers::pi);
    double emin = kNoValue, emax = -kNoValue;
    for (int i = 0; i < n; ++i) {
        if (!Measured(s[i].Dystans)) continue;
        const double e = fit->At(i) - s[i].Dystans;
        emin = std::min(emin, e);
        emax = std::max(emax, e);
    }
    // A path that is no circle: less than a whole turn, or deviations as
    // large as the circle itself.
    if (turns < 0.9 || !(radius > kStillSpan / 2) || !(emax - emin < radius)) return;

    r.Status = TCircularityStatus::Done;
    r.Fitted = true;
    r.Centre = fit->C;
    r.Radius = radius;
    r.Roundness = emax - emin;
    const double phase = std::atan2(fit->B, fit->A);
    auto angle = [&](int i) {
        const double deg = std::fmod((fit->Omega * i + phase) * 180.0 / std::numbers::pi, 360.0);
        return deg < 0 ? deg + 360.0 : deg;
    };
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if (!Measured(s[i].Dystans)) continue;
        if (first < 0) first = i;
        last = i;
        const double e = fit->At(i) - s[i].Dystans;
        r.ErrorMin = std::min(r.ErrorMin, e);
        r.ErrorMax = std::max(r.ErrorMax, e);
        r.ForwardErrors.push_back({static_cast<double>(i), 1000.0 * e});
        r.PolarForward.push_back({angle(i), kIdealPolarRadius + e});
        r.PolarIdeal.push_back({angle(i), kIdealPolarRadius});
    }
    r.A = first;
    r.B = last;
    if (!returnRecorded) {
        r.MeanGap = 0;
        return;
    }
    for (int i = first; i <= last; ++i) {
        const double e = fit->At(i) - s[i].Xa;
        r.ErrorMin = std::min(r.ErrorMin, e);
        r.ErrorMax = std::max(r.ErrorMax, e);
        r.BackwardErrors.push_back({static_cast<double>(i), 1000.0 * e});
        r.ZeroLine.push_back({static_cast<double>(i), e});
        r.PolarBackward.push_back({angle(i), kIdealPolarRadius + e + r.MeanGap});
    }
}

}  // namespace

double IdealCircleReading(double theta) { return kRadius * std::sin(theta) - kRadius * std::cos(theta) - kRadius; }

TCircularityResult DrawCircularityChart(const TCykl& cycles, bool circularityMode, bool returnRecorded) {
    TCircularityResult r;
    if (!circularityMode || cycles.Count() == 0) return r;
    const TPunkt& s = cycles[0].Punkt;
    const int n = s.Count();
    if (n == 0) return r;
    // A return pass not yet (or never) recorded leaves every return reading 0.
    returnRecorded = returnRecorded && std::any_of(s.begin(), s.end(), [](const TPunktItem& p) { return p.Xa != 0; });

    // A first-pass sample that never arrived (no-value mark) is left out.
    double gap = 0;
    int measured = 0;
    for (const TPunktItem& p : s) {
        if (!Measured(p.Dystans)) continue;
        gap += std::fabs(p.Dystans - p.Xa);
        ++measured;
    }
    r.MeanGap = measured > 0 && returnRecorded ? gap / measured : 0.0;

    // The last sample at the mark in a window round a quarter of the run
    // (counting up) and round three quarters (counting down).
    const int q = (n - 1) / 4;
    const int i0 = static_cast<int>(std::nearbyint(0.9 * q));
    const int j0 = static_cast<int>(std::nearbyint(3.1 * q));
    int a = -1;
    int b = -1;
    for (int k = 0; k < 0.2 * q; ++k) {
        const int i = i0 + k;
        const int j = j0 - k;
        if (i < n && AtMark(s[i].Dystans)) a = i;
        if (j >= 0 && j < n && AtMark(s[j].Dystans)) b = j;
    }
    ++a;
    ++b;
    // A window without a mark leaves its end undetermined; a circle needs
    // at least one step between its ends, and both ends among the samples.
    if (a <= 0 || b <= 0 || b <= a || b >= n) {
        r.Status = TCircularityStatus::NoCircle;
        EvaluateFitted(s, n, returnRecorded, r);
        if (r.Status != TCircularityStatus::Done) r.MeanGap = 0;
        return r;
    }
    r.Status = TCircularityStatus::Done;
    r.A = a;
    r.B = b;
    const int w = b - a;
    const double dTheta = 2.0 * std::numbers::pi / w;
    const double dPhi = 360.0 / w;
    const size_t count = static_cast<size_t>(w + 1);
    r.ForwardErrors.reserve(count);
    r.BackwardErrors.reserve(count);
    r.ZeroLine.reserve(count);
    r.PolarForward.reserve(count);
    r.PolarBackward.reserve(count);
    r.PolarIdeal.reserve(count);

    for (int i = a; i <= b; ++i) {
        if (!Measured(s[i].Dystans)) continue;
        const double e = IdealCircleReading((i - a) * dTheta) - s[i].Dystans;
        if (e < r.ErrorMin) r.ErrorMin = e;
        if (e > r.ErrorMax) r.ErrorMax = e;
        const double angle = (i - a) * dPhi;
        r.ForwardErrors.push_back({static_cast<double>(i), 1000.0 * e});
        r.PolarForward.push_back({angle, kIdealPolarRadius + e});
        r.PolarIdeal.push_back({angle, kIdealPolarRadius});
    }
    for (int i = a; i <= b && returnRecorded; ++i) {
        const double e = IdealCircleReading((i - a) * dTheta) - s[i].Xa;
        if (e < r.ErrorMin) r.ErrorMin = e;
        if (e > r.ErrorMax) r.ErrorMax = e;
        const double angle = (i - a) * dPhi;
        r.BackwardErrors.push_back({static_cast<double>(i), 1000.0 * e});
        r.ZeroLine.push_back({static_cast<double>(i), e});
        r.PolarBackward.push_back({angle, kIdealPolarRadius + e + r.MeanGap});
    }
    return r;
}

}  // namespace qmx
