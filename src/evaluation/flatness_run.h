// The flatness-family run (flatness map, parallelism, squareness): the lines
// measured one by one on the straightness page in line mode, and the map
// computed from them.
#pragma once

#include "core/collections.h"
#include "evaluation/straightness_run.h"

namespace qmx {

struct TFlatnessRun {
    // One cycle per line in layout order (sixteen after
    // ClearStraightnessCycle(-1)); the straightness page measures into it.
    // Its DataSaved is the run's saved flag: cleared when a line is measured,
    // set by a file read or write.
    TStraightnessRun Lines;
    // The map, one map line per input line (Dystans the position on the map,
    // Xa the map height).
    TCykl FlatnessCycles;

    bool Saved() const { return Lines.DataSaved; }
    void SetSaved(bool saved) { Lines.DataSaved = saved; }
};

}  // namespace qmx
