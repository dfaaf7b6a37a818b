#include "evaluation/point_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "core/main_state.h"
#include "evaluation/flatness_run.h"
#include "evaluation/straightness_run.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

double ToArcSec(double radians) { return static_cast<double>(radians * kArcSecPerRad); }

bool MeasuredPointStatistics(double v) { return v < kNoValue; }

double& Value(TPunktItem& p, bool useXr) { return useXr ? p.Xr : p.Xa; }
double Value(const TPunktItem& p, bool useXr) { return useXr ? p.Xr : p.Xa; }

const TPunkt& AxisList(const TCyklItem& cycle, int axis) {
    return axis == 0 ? cycle.Punkt : axis == 1 ? cycle.Punkt_X : cycle.Punkt_Y;
}

// For each side axis, an earlier axis whose list it shares in every cycle
// (-1: none). Such an axis has the same statistics, which are then shared
// instead of computed and stored again (a one-axis run's side copies).
std::array<int, 3> AxesSharingLists(const TCykl& cycles) {
    std::array<int, 3> same = {-1, -1, -1};
    for (int a = 1; a < 3; ++a)
        for (int b = 0; b < a && same[a] < 0; ++b) {
            bool all = cycles.Count() > 0;
            for (const TCyklItem& cycle : cycles)
                if (!AxisList(cycle, a).SharesWith(AxisList(cycle, b))) {
                    all = false;
                    break;
                }
            if (all) same[a] = same[b] >= 0 ? same[b] : b;
        }
    return same;
}

}  // namespace

// ---- mean and standard deviation ----------------------------------------------------

void ComputeMeanCycle(const TCykl& cycles, TPositioningRun& data) {
    std::array<TPunkt*, 3> mean = {&data.MeanPoints, &data.MeanPointsX, &data.MeanPointsY};
    for (TPunkt* m : mean) m->Clear();
    if (cycles.Count() == 0) return;
    const std::array<int, 3> same = AxesSharingLists(cycles);
    auto computed = [&same](int a) { return same[a] < 0; };
    try {
        const TCyklItem& first = cycles[0];
        for (int a = 0; a < 3; ++a)
            if (computed(a)) mean[a]->Reserve(std::min(first.Punkt.Count(), AxisList(first, a).Count()));
        for (int j = 0; j < first.Punkt.Count(); ++j) {
            for (int a = 0; a < 3; ++a) {
                if (!computed(a)) continue;
                // A side list shorter than Punkt ends its own mean list there.
                const TPunkt& list = AxisList(first, a);
                if (j < list.Count() && mean[a]->Count() == j) mean[a]->Add().Dystans = list[j].Dystans;
            }
        }
        // Per axis and point, the cycles that measured its forward and its
        // backward value: each mean divides by these, never by a cycle that
        // lacks the point (one stopped early, an MPS axis' last cycle).
        std::array<std::vector<int>, 3> forwardCount, backwardCount;
        for (int a = 0; a < 3; ++a) {
            forwardCount[a].assign(static_cast<size_t>(mean[a]->Count()), 0);
            backwardCount[a].assign(static_cast<size_t>(mean[a]->Count()), 0);
        }
        for (const TCyklItem& cycle : cycles) {
            // Whether a cycle's point has its backward value is read from Punkt.
            const auto main = std::as_const(cycle.Punkt).begin();
            for (int a = 0; a < 3; ++a) {
                if (!computed(a)) continue;
                // Runs that were never prepared (MPS axes, files) may hold
                // cycles longer than the first, or short side lists: a
                // point without a place in the lists is left out, one
                // missing from a cycle adds nothing, like a missing
                // backward value. Stopping there would leave sums.
                const TPunkt& list = AxisList(cycle, a);
                const int n = std::min({cycle.Punkt.Count(), mean[a]->Count(), list.Count()});
                if (n == 0) continue;
                const auto points = list.begin();
                const auto sums = mean[a]->begin();
                for (int j = 0; j < n; ++j) {
                    const TPunktItem& p = points[j];
                    TPunktItem& m = sums[j];
                    m.Xa += p.Xa;
                    ++forwardCount[a][static_cast<size_t>(j)];
                    // A missing backward value adds nothing, as in the deviations:
                    // the sums of the other cycles are kept.
                    if (MeasuredPointStatistics(main[j].Xr) && MeasuredPointStatistics(p.Xr)) {
                        m.Xr += p.Xr;
                        ++backwardCount[a][static_cast<size_t>(j)];
                    }
                }
            }
        }
        for (int a = 0; a < 3; ++a) {
            if (!computed(a)) continue;
            const auto points = mean[a]->begin();
            for (int j = 0; j < mean[a]->Count(); ++j) {
                TPunktItem& p = points[j];
                const int nf = forwardCount[a][static_cast<size_t>(j)];
                const int nb = backwardCount[a][static_cast<size_t>(j)];
                p.Xa = nf > 0 ? p.Xa / nf : 0.0;
                p.Xr = nb > 0 ? p.Xr / nb : 0.0;
            }
        }
        for (int a = 0; a < 3; ++a)
            if (!computed(a)) mean[a]->Share(*mean[same[a]]);
    } catch (const std::exception&) {
        // Only a failed allocation gets here: the lists keep what was computed.
    }
}

void ComputeCycleStatistics(TPositioningRun& data) {
    std::array<TPunkt*, 3> sigma = {&data.SigmaPoints, &data.SigmaPointsX, &data.SigmaPointsY};
    for (TPunkt* s : sigma) s->Clear();
    const TCykl& cycles = data.CurrentCycles;
    const int n = cycles.Count();
    if (n < 1) return;
    try {
        const int points = cycles[0].Punkt.Count();
        if (n < 2) {
            // One cycle: every deviation of every axis is 0, one list of zeros.
            sigma[0]->Reserve(points);
            for (int j = 0; j < points; ++j) sigma[0]->Add();
            sigma[1]->Share(*sigma[0]);
            sigma[2]->Share(*sigma[0]);
            return;
        }
        const std::array<int, 3> same = AxesSharingLists(cycles);
        auto computed = [&same](int a) { return same[a] < 0; };
        for (int a = 0; a < 3; ++a) {
            if (!computed(a)) continue;
            sigma[a]->Reserve(points);
            for (int j = 0; j < points; ++j) sigma[a]->Add();
        }
        // Per axis the sigma list first holds the sums of forward (Xa),
        // backward (Xr) and both together (Dystans), beside their sums of
        // squares and the number of values in each (counted in Xa, Xr and
        // Dystans of `counts`).
        std::array<std::vector<TPunktItem>, 3> squares, counts;
        for (int a = 0; a < 3; ++a)
            if (computed(a)) {
                squares[a].resize(static_cast<size_t>(points));
                counts[a].resize(static_cast<size_t>(points));
            }
        for (const TCyklItem& cycle : cycles) {
            // Whether a cycle's point has its backward value is read from
            // Punkt, as in the mean cycle.
            const TPunkt& mainList = cycle.Punkt;
            for (int j = 0; j < cycle.Punkt.Count(); ++j) {
                for (int a = 0; a < 3; ++a) {
                    if (!computed(a)) continue;
                    // As in the mean cycle: points beyond the first cycle are
                    // left out, and a value not measured is no value: it
                    // counts in neither the sums nor their number.
                    const TPunkt& list = AxisList(cycle, a);
                    if (j >= points || j >= list.Count()) continue;
                    const TPunktItem& p = list[j];
                    TPunktItem& s = (*sigma[a])[j];
                    TPunktItem& q = squares[a][static_cast<size_t>(j)];
                    TPunktItem& k = counts[a][static_cast<size_t>(j)];
                    // A value into its direction's sums and into those of both.
                    const auto add = [&](double TPunktItem::*direction, double v) {
                        s.*direction += v;
                        s.Dystans += v;
                        q.*direction += v * v;
                        q.Dystans += v * v;
                        k.*direction += 1;
                        k.Dystans += 1;
                    };
                    add(&TPunktItem::Xa, p.Xa);
                    if (MeasuredPointStatistics(mainList[j].Xr) && MeasuredPointStatistics(p.Xr)) add(&TPunktItem::Xr, p.Xr);
                }
            }
        }
        auto deviation = [](double s, double q, double count) {
            if (count < 2) return 0.0;
            const double v = q / (count - 1) - s * s / (count * (count - 1));
            return v < 0 ? 0.0 : std::sqrt(v);
        };
        for (int a = 0; a < 3; ++a)
            for (int j = 0; computed(a) && j < sigma[a]->Count(); ++j) {
                const TPunktItem& q = squares[a][static_cast<size_t>(j)];
                const TPunktItem& k = counts[a][static_cast<size_t>(j)];
                TPunktItem& out = (*sigma[a])[j];
                out.Xa = deviation(out.Xa, q.Xa, k.Xa);
                out.Xr = deviation(out.Xr, q.Xr, k.Xr);
                out.Dystans = deviation(out.Dystans, q.Dystans, k.Dystans);
            }
        for (int a = 0; a < 3; ++a)
            if (!computed(a)) sigma[a]->Share(*sigma[same[a]]);
    } catch (const std::exception&) {
        // Only a failed allocation gets here: the sigma lists keep what they hold.
    }
}

// ---- figures ------------------------------------------------------------------------

TAccuracyFigures ComputeAccuracyFigures(const TPunkt& mean, const TPunkt& sigma) {
    TAccuracyFigures r;
    if (mean.Count() == 0) return r;
    double maxF = -kNoValue, minF = kNoValue, maxB = -kNoValue, minB = kNoValue;
    double maxP = -kNoValue, minP = kNoValue, maxC = -kNoValue, minC = kNoValue;
    double maxU = -kNoValue, minU = kNoValue;
    for (int j = 0; j < mean.Count(); ++j) {
        const TPunktItem& m = mean[j];
        const TPunktItem& s = sigma[j];
        const double c = (m.Xa + m.Xr) / 2;
        const double w = std::fabs(m.Xa - m.Xr) + 3 * (s.Xa + s.Xr);
        maxF = std::max(maxF, m.Xa + 3 * s.Xa);
        minF = std::min(minF, m.Xa - 3 * s.Xa);
        maxB = std::max(maxB, m.Xr + 3 * s.Xr);
        minB = std::min(minB, m.Xr - 3 * s.Xr);
        maxP = std::max(maxP, c + 3 * s.Dystans);
        minP = std::min(minP, c - 3 * s.Dystans);
        maxC = std::max(maxC, c);
        minC = std::min(minC, c);
        maxU = std::max(maxU, c + w / 2);
        minU = std::min(minU, c - w / 2);
    }
    r.AccuracyForward = maxF - minF;
    r.AccuracyBackward = maxB - minB;
    r.AccuracyPooled = maxP - minP;
    r.AccuracyBidirectional = std::max(maxF, maxB) - std::min(minF, minB);
    r.MeanSpan = maxC - minC;
    r.PositionalUncertainty = maxU - minU;
    return r;
}

TDeviationFigures ComputePositionDeviationFigures(const TPunkt& mean) {
    TDeviationFigures r;
    if (mean.Count() == 0) return r;
    double maxF = -kNoValue, minF = kNoValue, maxB = -kNoValue, minB = kNoValue;
    for (const TPunktItem& m : mean) {
        maxF = std::max(maxF, m.Xa);
        minF = std::min(minF, m.Xa);
        maxB = std::max(maxB, m.Xr);
        minB = std::min(minB, m.Xr);
    }
    r.DeviationForward = maxF - minF;
    r.DeviationBackward = maxB - minB;
    r.DeviationBidirectional = std::max(maxF, maxB) - std::min(minF, minB);
    return r;
}

TRepeatabilityFigures ComputeRepeatabilityFigures(const TPunkt& mean, const TPunkt& sigma) {
    TRepeatabilityFigures r;
    if (mean.Count() == 0) return r;
    double maxSF = -kNoValue, maxSB = -kNoValue, maxS = -kNoValue, maxW = -kNoValue;
    double maxScatter = -kNoValue, scatterSum = 0;
    for (int j = 0; j < mean.Count(); ++j) {
        const TPunktItem& m = mean[j];
        const TPunktItem& s = sigma[j];
        const double w = std::fabs(m.Xa - m.Xr) + 3 * (s.Xa + s.Xr);
        maxSF = std::max(maxSF, s.Xa);
        maxSB = std::max(maxSB, s.Xr);
        maxS = std::max(maxS, s.Dystans);
        maxW = std::max(maxW, w);
        maxScatter = std::max(maxScatter, 3 * (s.Xa + s.Xr));
        scatterSum += 3 * (s.Xa + s.Xr);
    }
    r.RepeatabilityForward = 6 * maxSF;
    r.RepeatabilityBackward = 6 * maxSB;
    r.RepeatabilityPooled = 6 * maxS;
    r.RepeatabilityBidirectional = std::max({maxW, 6 * maxSF, 6 * maxSB});
    r.ScatterMax = maxScatter;
    r.ScatterMean = scatterSum / mean.Count();
    r.ScatterPlusReversalMax = maxW;
    return r;
}

TReversalFigures ComputeMeanAndMaxReversal(const TPunkt& points) {
    TReversalFigures r;
    if (points.Count() == 0) return r;
    double maxAbs = -kNoValue, sum = 0;
    for (const TPunktItem& p : points) {
        const double d = p.Xa - p.Xr;
        sum += d;
        maxAbs = std::max(maxAbs, std::fabs(d));
    }
    r.ReversalMean = sum / points.Count();
    r.ReversalMax = maxAbs;
    return r;
}

namespace {

double MaxPointSpread(const TCykl& cycles, int axis) {
    double result = -kNoValue;
    if (cycles.Count() == 0) return result;
    const int points = AxisList(cycles[0], axis).Count();
    for (int j = 0; j < points; ++j) {
        double mx = -kNoValue, mn = kNoValue;
        for (const TCyklItem& cycle : cycles) {
            const TPunkt& list = AxisList(cycle, axis);
            if (j >= list.Count()) continue;  // a shorter cycle has no reading here
            // Signed: readings either side of zero are as far apart as
            // they read, not folded onto one another.
            const double v = list[j].Xa;
            mx = std::max(mx, v);
            mn = std::min(mn, v);
        }
        result = std::max(result, (mx - mn) / 2);
    }
    return result;
}

}  // namespace

double ComputeMaxPointSpread(const TCykl& cycles) { return MaxPointSpread(cycles, 0); }
double ComputeMaxPointSpreadX(const TCykl& cycles) { return MaxPointSpread(cycles, 1); }
double ComputeMaxPointSpreadY(const TCykl& cycles) { return MaxPointSpread(cycles, 2); }

std::optional<double> ComputeCycleMaxReversal(const TCykl& cycles, int cycleIndex) {
    if (cycleIndex < 0 || cycleIndex >= cycles.Count()) return std::nullopt;
    std::optional<double> result;
    for (const TPunktItem& p : cycles[cycleIndex].Punkt) {
        if (!MeasuredPointStatistics(p.Xr)) continue;
        result = std::max(result.value_or(0.0), std::fabs(p.Xa - p.Xr));
    }
    return result;
}

double ComputeMeanVelocity(const TCykl& cycles, int startIndex, int endIndex) {
    if (cycles.Count() == 0) return 0;
    const TPunkt& samples = cycles[0].Punkt;
    startIndex = std::max(startIndex, 0);
    endIndex = std::min(endIndex, samples.Count() - 1);
    if (endIndex < startIndex) return 0;
    // Samples that never arrived (no-value mark) are left out.
    double sum = 0;
    int count = 0;
    for (int i = startIndex; i <= endIndex; ++i) {
        if (!MeasuredPointStatistics(samples[i].Dystans)) continue;
        sum += samples[i].Dystans;
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

double UpdateRunningMean(int count, double previousMean, double value) {
    return (count * previousMean + value) / (count + 1);
}

// ---- spans ---------------------------------------------------------------------------

namespace {

// Min and max of Xa or Xr over points first..last (clipped to the list).
void SearchRange(const TPunkt& points, bool useXr, int first, int last, double& mx, double& mn) {
    first = std::max(first, 0);
    last = std::min(last, points.Count() - 1);
    for (int i = first; i <= last; ++i) {
        const double v = Value(points[i], useXr);
        mx = std::max(mx, v);
        mn = std::min(mn, v);
    }
}

double SpanOf(double mx, double mn) { return (mx > -kNoValue && mn < kNoValue) ? mx - mn : 0; }

}  // namespace

TStraightnessSpan ComputeStraightnessSpan(const TPositioningRun& data, int cycleIndex, int startY, int startX) {
    TStraightnessSpan r;
    if (cycleIndex >= data.CurrentCycles.Count()) return r;
    SearchRange(data.StraightnessYPoints, false, startY, data.StraightnessYPoints.Count() - 1, r.MaxY, r.MinY);
    SearchRange(data.StraightnessXPoints, false, startX, data.StraightnessXPoints.Count() - 1, r.MaxX, r.MinX);
    r.SpanX = SpanOf(r.MaxX, r.MinX);
    r.SpanY = SpanOf(r.MaxY, r.MinY);
    return r;
}

TStraightnessCycleSpan ComputeStraightnessCycleSpan(const TStraightnessRun& data, int cycleIndex, int firstXa,
                                                    int lastXa, int firstXr, int lastXr) {
    TStraightnessCycleSpan r;
    if (cycleIndex < 0 || cycleIndex >= data.StraightnessCycles.Count()) return r;
    const TPunkt& points = data.StraightnessCycles[cycleIndex].Punkt;
    SearchRange(points, false, firstXa, lastXa, r.MaxXa, r.MinXa);
    SearchRange(points, true, firstXr, lastXr, r.MaxXr, r.MinXr);
    r.SpanXa = SpanOf(r.MaxXa, r.MinXa);
    r.SpanXr = SpanOf(r.MaxXr, r.MinXr);
    return r;
}

double ComputeFlatnessSpan(const TFlatnessRun& run) {
    double mx = -kNoValue, mn = kNoValue;
    for (const TCyklItem& cycle : run.FlatnessCycles)
        SearchRange(cycle.Punkt, false, 0, cycle.Punkt.Count() - 1, mx, mn);
    return SpanOf(mx, mn);
}

// ---- reference lines ------------------------------------------------------------------

namespace {

// A reference line of one direction (Xa or Xr): value Origin + Slope *
// (Dystans - From) + Offset. None is drawn where no two measured values lie
// apart; the values are then copied as they are.
struct TLine {
    bool Drawn = false;
    double From = 0, Origin = 0, Slope = 0, Offset = 0;
};

// Deviations of the measured values from the line; a value never measured
// stays the mark, whatever the line.
void WriteDeviations(const TPunkt& source, TPunkt& target, const TLine& xa, const TLine& xr, const TMemoSink& memo) {
    const auto deviation = [](const TLine& line, double d, double v) {
        return line.Drawn && MeasuredPointStatistics(v) ? v - (line.Origin + line.Slope * (d - line.From) + line.Offset) : v;
    };
    target.Reserve(source.Count());
    for (const TPunktItem& p : source) {
        TPunktItem& t = target.Add();
        t.Dystans = p.Dystans;
        t.Xa = deviation(xa, p.Dystans, p.Xa);
        t.Xr = deviation(xr, p.Dystans, p.Xr);
        if (memo) memo(FloatToStr(t.Xa));
    }
}

// The line of one direction through points f and l of source. Where either
// value was not measured (a backward pass cut short or never run) the line
// runs through the first and last values that were.
TLine LineThrough(const TPunkt& source, bool useXr, int f, int l) {
    const int n = source.Count();
    if (!MeasuredPointStatistics(Value(source[f], useXr)) || !MeasuredPointStatistics(Value(source[l], useXr))) {
        f = 0;
        while (f < n && !MeasuredPointStatistics(Value(source[f], useXr))) ++f;
        if (f == n) return {};
        l = n - 1;
        while (!MeasuredPointStatistics(Value(source[l], useXr))) --l;
    }
    const TPunktItem& a = source[f];
    const TPunktItem& b = source[l];
    const double length = b.Dystans - a.Dystans;
    if (length == 0) return {};
    return {true, a.Dystans, Value(a, useXr), (Value(b, useXr) - Value(a, useXr)) / length};
}

// Deviations from the line through points f and l of source, into target.
TLineAngles RemoveLineThrough(const TPunkt& source, TPunkt& target, int f, int l, const TMemoSink& memo) {
    TLineAngles angles;
    target.Clear();
    const int n = source.Count();
    if (n < 1) return angles;
    // Reference points outside the list (chosen on a longer line) would
    // leave no deviations at all: the line runs through the end points then.
    if (f < 0 || f >= n || l < 0 || l >= n) {
        f = 0;
        l = n - 1;
    }
    const TLine xa = LineThrough(source, false, f, l);
    const TLine xr = LineThrough(source, true, f, l);
    WriteDeviations(source, target, xa, xr, memo);
    angles.AngleXa = ToArcSec(SafeArcSin(xa.Slope));
    angles.AngleXr = ToArcSec(std::atan(xr.Slope));
    return angles;
}

// The least-squares line of one direction over the values that were
// measured, reckoned from the first of them.
TLine LeastSquaresLine(const TPunkt& source, bool useXr) {
    const TPunktItem* p0 = nullptr;
    int m = 0;
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (const TPunktItem& p : source) {
        if (!MeasuredPointStatistics(Value(p, useXr))) continue;
        if (!p0) p0 = &p;
        const double x = p.Dystans - p0->Dystans;
        const double y = Value(p, useXr) - Value(*p0, useXr);
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
        ++m;
    }
    const double d = sx * sx - m * sxx;
    if (!p0 || d == 0) return {};
    const double k = (sx * sy - m * sxy) / d;
    const double b = (sx * sxy - sxx * sy) / d;
    return {true, p0->Dystans, Value(*p0, useXr), k, b};
}

}  // namespace

TLineAngles RemoveEndPointLine(const TPunkt& source, TPunkt& target) {
    return RemoveLineThrough(source, target, 0, source.Count() - 1, {});
}

TLineAngles RemoveEndPointLineInRange(const TPunkt& source, TPunkt& target, int firstIndex, int lastIndex,
                                      const TMemoSink& memo) {
    if (lastIndex < 0) lastIndex = source.Count() - 1;
    return RemoveLineThrough(source, target, firstIndex, lastIndex, memo);
}

TLineAngles RemoveLeastSquaresLine(const TPunkt& source, TPunkt& target) {
    TLineAngles angles;
    target.Clear();
    if (source.Count() < 1) return angles;
    const TLine xa = LeastSquaresLine(source, false);
    const TLine xr = LeastSquaresLine(source, true);
    WriteDeviations(source, target, xa, xr, {});
    angles.AngleXa = ToArcSec(std::atan(xa.Slope));
    angles.AngleXr = ToArcSec(std::atan(xr.Slope));
    return angles;
}

// ---- operations on one point list ---------------------------------------------------------

TInterpolation InterpolateAtPosition(const TPunkt& points, bool useXr, double position) {
    TInterpolation r;
    const int n = points.Count();
    for (int i = 0; i < n; ++i) {
        const TPunktItem& p = points[i];
        r.Value = Value(p, useXr);
        if (p.Dystans == position) {
            r.Index = i;
            return r;
        }
        if (p.Dystans > position) {
            r.Index = i;
            if (i > 0) {
                const TPunktItem& q = points[i - 1];
                const double vq = Value(q, useXr);
                r.Value = vq + (position - q.Dystans) * (r.Value - vq) / (p.Dystans - q.Dystans);
            }
            return r;
        }
    }
    r.Index = n;
    return r;
}

void AddLinearRamp(TPunkt& points, bool useXr, double firstValue, double lastValue) {
    const int n = points.Count();
    for (int i = 0; i < n; ++i) {
        // One point: no slope to spread (the ramp's first value alone).
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        Value(points[i], useXr) += firstValue + (lastValue - firstValue) * t;
    }
}

void TieLineAtPosition(TPunkt& points, bool useXr, int startIndex, double position, double targetValue, int endIndex) {
    const int n = points.Count();
    const TInterpolation at = InterpolateAtPosition(points, useXr, position);
    const int k = at.Index;
    const double d = targetValue - at.Value;
    if (startIndex < 0) startIndex = 0;
    if (endIndex < 0 || endIndex > n - 1) endIndex = n - 1;
    // Rising side measured from point 0, falling side towards the last point.
    for (int i = startIndex + 1; i <= k - 1; ++i) Value(points[i], useXr) += d * i / (k - 1);
    for (int i = k; i <= endIndex - 1; ++i) Value(points[i], useXr) += d * (n - 1 - i) / (n - k - 1);
}

}  // namespace qmx
