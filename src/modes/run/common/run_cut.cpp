#include "modes/run/common/run_cut.h"

#include "link/acquisition_state.h"
#include "modes/run/common/head_start.h"

namespace qmx {

TRunCutNotice RunCutNotice(uint8_t cause, bool runStillCut) {
    if (!runStillCut) return {};
    switch (cause) {
        case dsSignalTooLow:
        case dsSignalLowAndVelocityHigh: return {true, "ErrPomiarPrzerwanySygnal"};
        case dsVelocityTooHigh: return {true, "ErrPomiarPrzerwanyPredkosc"};
        case dsLaserNotStable:
        case dsHeadOff: return {true, "ErrPomiarPrzerwanyLaser"};
        // The lost link's own finish tells it.
        case dsNoLink: return {};
        // Any other stop still ends the run: finished, and told it was
        // interrupted by the head.
        default: return {true, "ErrPomiarPrzerwanyLaser"};
    }
}

std::string_view MeasuringStartRefusalKey(TLinkCondition condition, bool measuresOnLowSignal) {
    if (condition == TLinkCondition::SignalLost && !measuresOnLowSignal) return "ErrStartBrakSygnalu";
    return RunRefusalKey(condition);
}

std::string_view MeasuringStartRefusalKey(IHeadStartLink& link, bool measuresOnLowSignal) {
    const std::string_view refused = MeasuringStartRefusalKey(link.Condition(), measuresOnLowSignal);
    if (!refused.empty() || link.HeadReady()) return refused;
    return "ErrStartGlowicaNieUruchomiona";
}

}  // namespace qmx
