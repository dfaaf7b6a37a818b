#include "evaluation/circularity.h"

#include <cmath>
#include <numbers>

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

}  // namespace

double IdealCircleReading(double theta) { return kRadius * std::sin(theta) - kRadius * std::cos(theta) - kRadius; }

TCircularityResult DrawCircularityChart(const TCykl& cycles, bool circularityMode) {
    TCircularityResult r;
    if (!circularityMode || cycles.Count() == 0) return r;
    const TPunkt& s = cycles[0].Punkt;
    const int n = s.Count();
    if (n == 0) return r;

    // A first-pass sample that never arrived (no-value mark) is left out.
    double gap = 0;
    int measured = 0;
    for (const TPunktItem& p : s) {
        if (!Measured(p.Dystans)) continue;
        gap += std::fabs(p.Dystans - p.Xa);
        ++measured;
    }
    r.MeanGap = measured > 0 ? gap / measured : 0.0;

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
        r.MeanGap = 0;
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
    for (int i = a; i <= b; ++i) {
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
