/*
 * Turns a group choice and three typed numbers into a frame of whole numbers, so later code gets
 * words within the edits' ranges.
 */
#include "modes/service/service_frames.h"

#include <algorithm>
#include <cmath>

#include "link/frames.h"

namespace qmx {

namespace {

// NaN would pass through clamp, so non-finite input gives 0; 300 with max 255 gives 255.
int EditValue(double v, double max) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0, max)));
}

}  // namespace

TTypedFrame TypedFrame(TFrameGroupChoice group, double command, double data1, double data2) {
    TTypedFrame f;
    switch (group) {
        case TFrameGroupChoice::Adc: f.Group = kGroupService; break;
        case TFrameGroupChoice::Dsp: f.Group = kGroupTables; break;
        case TFrameGroupChoice::Sys: f.Group = kGroupMain; break;
    }
    f.Command = EditValue(command, kFrameCommandMax);
    f.P1 = EditValue(data1, kFrameDataMax);
    f.P2 = EditValue(data2, kFrameDataMax);
    return f;
}

}  // namespace qmx
