// The multi-axis (MPS) run: three positioning runs, one per machine axis
// (x, y, z), the axis the next measurement fills, whether the set is saved,
// and the mean lists the volume map builds from the axes. The main window
// owns one; page 14, its files and the volume map work on it, so the
// positioning run's own statistics and the other modes' saved flag stay
// untouched. Window thread only.
#pragma once

#include <array>

#include "core/collections.h"

namespace qmx {

// The mean deviations of one axis over its cycles (Xa forward, Xr backward,
// Dystans the target), for the measured axis and the two other directions.
struct TMPSMeanTriplet {
    TPunkt Punkt;
    TPunkt PunktX;
    TPunkt PunktY;
    // Points usable in all three lists.
    int Count() const;
};

class TMPSRun {
public:
    // The cycles of axes 1, 2, 3 (copies of positioning runs): per point
    // Dystans = target (mm), Xa forward and Xr backward deviation (mm);
    // Punkt along the axis, Punkt_X and Punkt_Y in the two other directions.
    std::array<TCykl, 3> Axes;
    // The axis (0..2) the next positioning run fills.
    int MPSAxis = 0;
    // Cleared when an axis takes a run, set by a read or a write of the set.
    bool DataSaved = true;
    // Each axis' means, rebuilt by ComputeMeans.
    std::array<TMPSMeanTriplet, 3> Means;

    TCykl& Axis(int axis) { return Axes[static_cast<size_t>(axis)]; }
    const TCykl& Axis(int axis) const { return Axes[static_cast<size_t>(axis)]; }

    // 0, 1, 2 empties that axis, a negative value all three; others nothing.
    void ClearMPSAxis(int axis);
    // 0, 1, 2: some cycle of that axis holds a point. Negative: all three
    // axes hold cycles and some cycle index that all have holds points in
    // each of them. Others: false.
    bool MPSHasData(int axis) const;
    // How many of the three axes hold a point.
    int AxesWithData() const;
    // The set is evaluated forward only: some axis holding points holds no
    // backward value (measured forward only), so there are no backward
    // nodes; whatever the one-way setting, which decides the next run.
    bool ForwardOnly() const;
    // A finished positioning run becomes the chosen axis (its empty cycles
    // left out); the set is unsaved.
    void StoreRun(const TCykl& cycles);
    // Means of every axis' cycles, point by point over the targets of its
    // longest cycle (the positioning statistics' mean cycle), each over the
    // cycles that measured it.
    void ComputeMeans();
};

}  // namespace qmx
