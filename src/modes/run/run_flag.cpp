/*
 * Keeps the window's and the acquisition's run flags in step and remembers that a run was started.
 */
#include "modes/run/run_flag.h"

#include "core/main_state.h"
#include "link/acquisition_state.h"

namespace qmx {

void SetMeasurementRunning(TModeGlobals& modes, TAcquisitionState& acquisition, bool running, TMainFields* fields) {
    modes.MeasurementRunning = running;
    acquisition.MeasurementRunning = running;
    // Stopping leaves RunMeasured set, so the header stamp stays due after the run ends.
    if (running && fields) fields->RunMeasured = true;
}

bool HeaderStampDue(const TMainFields& fields) { return fields.RunMeasured; }

void FollowAcquisitionRunFlag(TModeGlobals& modes, const TAcquisitionState& acquisition) {
    modes.MeasurementRunning = acquisition.MeasurementRunning.load();
}

}  // namespace qmx
