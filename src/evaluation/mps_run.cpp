#include "evaluation/mps_run.h"

#include <algorithm>

#include "evaluation/point_statistics.h"
#include "evaluation/positioning_run.h"

namespace qmx {

int TMPSMeanTriplet::Count() const { return std::min({Punkt.Count(), PunktX.Count(), PunktY.Count()}); }

void TMPSRun::ClearMPSAxis(int axis) {
    if (axis < 0) {
        for (TCykl& c : Axes) c.Clear();
    } else if (axis <= 2) {
        Axis(axis).Clear();
    }
}

bool TMPSRun::MPSHasData(int axis) const {
    if (axis >= 0 && axis <= 2) return PositioningHasData(Axis(axis));
    if (axis > 2) return false;
    const int common = std::min({Axes[0].Count(), Axes[1].Count(), Axes[2].Count()});
    for (int c = 0; c < common; ++c) {
        if (Axes[0][c].Punkt.Count() > 0 && Axes[1][c].Punkt.Count() > 0 && Axes[2][c].Punkt.Count() > 0) return true;
    }
    return false;
}

int TMPSRun::AxesWithData() const {
    int n = 0;
    for (int a = 0; a < 3; ++a) n += MPSHasData(a) ? 1 : 0;
    return n;
}

bool TMPSRun::ForwardOnly() const {
    for (const TCykl& axis : Axes)
        if (PositioningHasData(axis) && !PositioningBackwardMeasured(axis)) return true;
    return false;
}

void TMPSRun::StoreRun(const TCykl& cycles) {
    // A cycle begun and left empty (the next one started, then Stop) holds
    // nothing, and the means divide by the number of cycles.
    TCykl& axis = Axis(MPSAxis);
    axis.Assign(cycles);
    for (int c = axis.Count() - 1; c >= 0; --c)
        if (axis[c].Punkt.Count() == 0) axis.Delete(c);
    DataSaved = false;
}

namespace {

// The axis' cycles, its longest first, every list held rather than copied:
// the mean cycle takes its targets from the first cycle, and a first cycle
// stopped short (the run went on with Next) must not cut the later, complete
// ones to its length. Each point is still averaged over the cycles that
// measured it.
TCykl LongestFirst(const TCykl& axis) {
    int longest = 0;
    for (int c = 1; c < axis.Count(); ++c)
        if (axis[c].Punkt.Count() > axis[longest].Punkt.Count()) longest = c;
    TCykl ordered;
    auto take = [&ordered](const TCyklItem& from) {
        TCyklItem& to = ordered.Add();
        to.Punkt.Share(from.Punkt);
        to.Punkt_X.Share(from.Punkt_X);
        to.Punkt_Y.Share(from.Punkt_Y);
    };
    if (axis.Count() > 0) take(axis[longest]);
    for (int c = 0; c < axis.Count(); ++c)
        if (c != longest) take(axis[c]);
    return ordered;
}

}  // namespace

void TMPSRun::ComputeMeans() {
    for (size_t a = 0; a < Axes.size(); ++a) {
        // The statistics write into a run of their own: the positioning
        // run's means are not this set's.
        TPositioningRun scratch;
        ComputeMeanCycle(LongestFirst(Axes[a]), scratch);
        Means[a].Punkt.Assign(scratch.MeanPoints);
        Means[a].PunktX.Assign(scratch.MeanPointsX);
        Means[a].PunktY.Assign(scratch.MeanPointsY);
    }
}

}  // namespace qmx
