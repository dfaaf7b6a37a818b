// The run held in memory owns the facts that decide how it is read,
// written, evaluated and asked for. They are written when a run starts,
// when a file is read and when a fresh run replaces the held one, and read
// from here by every writer, evaluation and question; the settings
// (TSettingsValues, the configuration) are the next run's and reach these
// facts only at a fresh run (TMainState::ApplySettings, ReloadSettings
// without a run held). The window's mode switches (TModeGlobals) carry
// them; the run's header is TMainFields::CurrentHeader, its data and its
// saved flag its run object's (evaluation/*_run.h, TMainFields::DataSaved
// for the sampled pages). Window thread only.
#pragma once

#include <cstdint>

namespace qmx {

struct THeldRunFacts {
    // Three axes: the distance and the two side axes of the beam.
    bool Positioning3D = false;
    uint8_t PositioningMethod = 0;  // 0 linear, 1..3 pilgrim step
    uint8_t StraightnessMethod = 0;  // 0 angular, 1 Wollaston, 2 3D, 3 pitch/yaw
    uint8_t StraightnessReference = 0;  // 0 end points, 1 least squares, 2 none
    uint8_t FlatnessMethod = 0;  // 0 envelope, 1 grid
    // The positioning page measures one axis of a multi-axis (MPS) run.
    bool MPSMode = false;
};

}  // namespace qmx
