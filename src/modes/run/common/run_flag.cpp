#include "modes/run/common/run_flag.h"

#include "core/main_state.h"

namespace qmx {

void SetMeasurementRunning(TMainState& state, bool running) {
    state.Modes.Run.Set(running);
    if (running) state.Fields.RunMeasured = true;
}

bool HeaderStampDue(const TMainFields& fields) { return fields.RunMeasured; }

}  // namespace qmx
