#include "modes/run/common/run_flag.h"

#include "core/main_state.h"

namespace qmx {

void SetMeasurementRunning(TMainState& state, bool running) {
    state.Modes.Run.Set(running);
    if (!running) return;
    state.Fields.RunMeasured = true;
    // The run is of the kind the link measures for it.
    state.HeldRun().StartRun(state.Modes.KindInForce());
}

bool HeaderStampDue(const TMainFields& fields) { return fields.RunMeasured; }

}  // namespace qmx
