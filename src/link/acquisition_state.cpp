/*
 * Copies the window's program mode and mode switches into the values the acquisition threads read.
 */
#include "link/acquisition_state.h"

#include "core/main_state.h"

namespace qmx {

void TAcquisitionState::MirrorModes(const TModeGlobals& m) {
    ProgramMode = m.ProgramMode;
    Positioning3D = m.Positioning3D;
    PositioningMethod = m.PositioningMethod;
    StraightnessMethod = m.StraightnessMethod;
}

}  // namespace qmx
