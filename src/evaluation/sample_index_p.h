// Samples stored by their own index. The signal thread may drop a hand-over
// to the window thread, so an index can skip ahead of the list: the points in
// between are made from a filler that marks them as not measured, and every
// later sample still lies at its own time.
#pragma once

#include "core/collections.h"

namespace qmx {

// The point at index (>= 0), appending fillers up to it and the point itself
// when the list is shorter; an index inside the list is the point already
// there.
inline TPunktItem& PointAtSampleIndex(TPunkt& points, int index, const TPunktItem& filler) {
    while (points.Count() < index) points.Add() = filler;
    if (points.Count() == index) return points.Add();
    return points[index];
}

// Whether a stored sample value was measured (the 1e12 mark says it was not).
inline bool SampleMeasured(double v) { return v < kNoValue; }

}  // namespace qmx
