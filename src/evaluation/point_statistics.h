// Numeric building blocks of the positioning evaluation: per-point mean and
// standard deviation over the cycles of a run, the figures the machining
// standards judge, spans of straightness and flatness lines, removal of a
// reference line from a point list, and three operations on one point list
// used to tie the flatness lines together.
//
// Values are in the base unit of the measurement (mm, arc seconds for
// angles); slopes come back as angles in arc seconds. A point value of
// kNoValue (1e12) was not measured; minimum and maximum searches start at
// +1e12 and -1e12, so a search that saw nothing ends at its start value.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/collections.h"
#include "evaluation/positioning_run.h"

namespace qmx {

struct TFlatnessRun;
struct TStraightnessRun;

// Receives one line of text (the MPS page's memo); may be empty.
using TMemoSink = std::function<void(const std::string& line)>;

// ---- mean and standard deviation over the cycles ------------------------------

// Rebuilds MeanPoints, MeanPointsX, MeanPointsY from the given cycles: point j
// carries the first cycle's Dystans and the means of Xa and Xr over all
// cycles. A backward value missing in Punkt (Xr = 1e12) contributes 0 to the
// backward sums of all three lists; the divisor stays the number of cycles.
// A run that was never prepared is still averaged: points of a later cycle
// beyond the first cycle's length are left out, a point missing from a cycle
// (a shorter cycle or side list) adds nothing, and a side list of the first
// cycle shorter than its Punkt ends that mean list there.
void ComputeMeanCycle(const TCykl& cycles, TPositioningRun& data);

// Rebuilds SigmaPoints, SigmaPointsX, SigmaPointsY from run.CurrentCycles:
// Xa the forward, Xr the backward and Dystans the pooled standard deviation
// (forward and backward values together). Missing backward values count as 0,
// and so do points missing from a cycle; points beyond the first cycle's
// length are left out.
void ComputeCycleStatistics(TPositioningRun& data);

// ---- figures of a mean list and its sigma list -----------------------------------

struct TAccuracyFigures {
    double AccuracyForward = 0;
    double AccuracyBackward = 0;
    double AccuracyPooled = 0;
    double AccuracyBidirectional = 0;
    double MeanSpan = 0;
    double PositionalUncertainty = 0;
};
struct TDeviationFigures {
    double DeviationForward = 0;
    double DeviationBackward = 0;
    double DeviationBidirectional = 0;
};
struct TRepeatabilityFigures {
    double RepeatabilityForward = 0;
    double RepeatabilityBackward = 0;
    double RepeatabilityPooled = 0;
    double RepeatabilityBidirectional = 0;
    double ScatterMax = 0;
    double ScatterMean = 0;
    double ScatterPlusReversalMax = 0;
};
struct TReversalFigures {
    double ReversalMean = 0;
    double ReversalMax = 0;
};

// The callers pass lists that hold points (the evaluation needs at least two
// cycles of more than four points); the sigma list is read at the mean list's
// indexes. Empty lists give the start values of the searches.
TAccuracyFigures ComputeAccuracyFigures(const TPunkt& mean, const TPunkt& sigma);
TDeviationFigures ComputePositionDeviationFigures(const TPunkt& mean);
TRepeatabilityFigures ComputeRepeatabilityFigures(const TPunkt& mean, const TPunkt& sigma);
// Reversal d = Xa - Xr of every point: signed mean and largest |d|.
TReversalFigures ComputeMeanAndMaxReversal(const TPunkt& points);

// Largest half range of the signed Xa at one point over the cycles (the
// repeatability of JIS B 6330), on Punkt, Punkt_X or Punkt_Y. -1e12 when
// there is no point.
double ComputeMaxPointSpread(const TCykl& cycles);
double ComputeMaxPointSpreadX(const TCykl& cycles);
double ComputeMaxPointSpreadY(const TCykl& cycles);

// Largest |Xa - Xr| of one cycle's Punkt over the points measured both
// ways; none when no point of the cycle has a backward value, or there is
// no such cycle: a backlash is never made of forward values alone.
std::optional<double> ComputeCycleMaxReversal(const TCykl& cycles, int cycleIndex);

// Mean of Dystans of points startIndex..endIndex of the first cycle (one
// velocity sample per point), samples marked as not measured left out; the
// range is clipped to the list, an empty range, one without a measured sample
// or no cycle gives 0.
double ComputeMeanVelocity(const TCykl& cycles, int startIndex, int endIndex);

// (count * previousMean + value) / (count + 1).
double UpdateRunningMean(int count, double previousMean, double value);

// ---- spans -----------------------------------------------------------------------

struct TStraightnessSpan {
    double SpanX = 0, SpanY = 0;
    double MaxY = -kNoValue, MaxX = -kNoValue;
    double MinY = kNoValue, MinX = kNoValue;
};
// Min, max and span of Xa of StraightnessXPoints from startX and of
// StraightnessYPoints from startY to the end of each list; nothing is searched
// when cycleIndex is not below the number of positioning cycles.
TStraightnessSpan ComputeStraightnessSpan(const TPositioningRun& data, int cycleIndex, int startY, int startX);

struct TStraightnessCycleSpan {
    double SpanXr = 0, SpanXa = 0;
    double MaxXa = -kNoValue, MaxXr = -kNoValue;
    double MinXa = kNoValue, MinXr = kNoValue;
};
// Min, max and span of Xa over firstXa..lastXa and of Xr over firstXr..lastXr
// of one cycle's Punkt of the run's StraightnessCycles.
TStraightnessCycleSpan ComputeStraightnessCycleSpan(const TStraightnessRun& data, int cycleIndex, int firstXa,
                                                    int lastXa, int firstXr, int lastXr);

// Largest minus smallest Xa over every point of every FlatnessCycles cycle;
// 0 when there is none.
double ComputeFlatnessSpan(const TFlatnessRun& run);

// ---- reference lines -------------------------------------------------------------

// Slopes of the removed line as angles in arc seconds.
struct TLineAngles {
    double AngleXa = 0;
    double AngleXr = 0;
};

// Xa and Xr each have their own line, drawn through the values that were
// measured only: a value not measured (kNoValue, a backward pass cut short or
// never run) stays kNoValue in target and takes no part in the line. A
// direction without two measured values at different Dystans gets no line:
// its values are copied, and its angle is 0.

// Deviations of source from the line through its first and last point, into
// target (Dystans copied). AngleXa uses the arcsine of the slope (0 outside
// -1..1), AngleXr the arctangent. Equal first and last Dystans: a plain copy.
// Where an end value was not measured, the line of that direction runs
// through its first and last measured values.
TLineAngles RemoveEndPointLine(const TPunkt& source, TPunkt& target);
// As RemoveEndPointLine with the line through points firstIndex and lastIndex
// (a negative lastIndex: the last point); every point is transformed. An
// index beyond the list, or a point whose value of that direction was not
// measured, gives the end-point line. Each transformed Xa is also written to
// memo (general format, 15 digits).
TLineAngles RemoveEndPointLineInRange(const TPunkt& source, TPunkt& target, int firstIndex, int lastIndex,
                                      const TMemoSink& memo = {});
// Deviations from the least-squares line of the measured values; both angles
// use the arctangent.
TLineAngles RemoveLeastSquaresLine(const TPunkt& source, TPunkt& target);

// ---- operations on one point list (sorted by increasing Dystans) ------------------

struct TInterpolation {
    double Value = 0;
    int Index = 0;
};
// Xr (useXr) or Xa linearly interpolated at position. Index: the first point
// at or beyond position (the number of points when none is; the value is then
// the last point's).
TInterpolation InterpolateAtPosition(const TPunkt& points, bool useXr, double position);
// value(i) += firstValue + (lastValue - firstValue) * i / (N - 1): linear in
// the index, not in Dystans.
void AddLinearRamp(TPunkt& points, bool useXr, double firstValue, double lastValue);
// The tent correction: shifts the list so that the value interpolated at
// position becomes targetValue; the first, the last and the points up to
// startIndex keep their values.
void TieLineAtPosition(TPunkt& points, bool useXr, int startIndex, double position, double targetValue, int endIndex);

}  // namespace qmx
