// One straightness run in memory: the points as measured, the points reduced
// by the reference line in position order and in the order taken, the two
// reference points of the end-point line and whether the run is saved.
//
// The straightness page measures its own run; the flatness-family pages keep
// another one whose cycles are their lines (the page measures those in line
// mode). Only the first point list (Punkt) of each cycle is used.
#pragma once

#include <cstdint>

#include "core/collections.h"

namespace qmx {

struct TStraightnessRun {
    // Points in the order taken while a run goes on, by ascending position
    // after it (or after a file is read).
    TCykl CurrentCycles;
    // The points reduced by the reference line, in position order.
    TCykl StraightnessCycles;
    // The points in the order taken, reduced by the same line.
    TCykl StraightnessRawCycles;
    // The points the end-point reference line passes through; -1 is the last
    // point. First > Last (0, -1) is the state after page entry.
    int StraightnessRefFirst = 0;
    int StraightnessRefLast = -1;
    // Cleared when a run starts measuring, set by a read or a write.
    bool DataSaved = true;
    // The optics the points were measured with (TStraightnessMethod): set
    // when a run starts or a file is read, never by a later choice of method,
    // which is the next run's.
    uint8_t Method = 0;

    void ResetReference() {
        StraightnessRefFirst = 0;
        StraightnessRefLast = -1;
    }
};

}  // namespace qmx
