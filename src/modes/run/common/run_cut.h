// A run the head's own check has ended, and a run that could not measure:
// what the window does about each, window-free.
//
// The signal thread's device check ends a run at once when the head stops
// measuring (the beam's signal too low, the reflector too fast, the laser
// not stabilised, the head switched off). The run's page then finishes it
// as its Stop does, keeping every value measured for the save question, and
// the operator is told why at once: a run that went on looking as if it
// measured would take nothing more, and an operator whose machine program
// runs on would measure the rest of it for nothing. A run the lost link ends
// is finished and told by the link's loss itself (one message, not two).
//
// Start with the beam's signal too low refuses with the reason: such a run
// would be ended by the very first frame. 3D straightness measures on a low
// signal (its check never ends it), so it may start.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/link_watch.h"

namespace qmx {

class IHeadStartLink;

struct TRunCutNotice {
    // The run's page finishes the run as its Stop does.
    bool Finish = false;
    // The language key of what the operator is told ("" : nothing).
    std::string_view MessageKey;
};

// cause: the device state the check ended the run for (dsNoLink for the
// lost link); runStillCut: the run is still cut, not yet finished by its
// page (the operator may have pressed Stop or left it since).
TRunCutNotice RunCutNotice(uint8_t cause, bool runStillCut);

// Why a measuring page's run may not start over the link as it stands: the
// language key of the refusal, or empty. measuresOnLowSignal: the run is
// one the device check keeps on a low signal (3D straightness).
std::string_view MeasuringStartRefusalKey(TLinkCondition condition, bool measuresOnLowSignal = false);
// The same over the page's link, and refused too while the link is open but
// the head has not been started up on it (a link opened by hand without the
// head program): such a run would take no reading and leave an empty cycle.
std::string_view MeasuringStartRefusalKey(IHeadStartLink& link, bool measuresOnLowSignal = false);

}  // namespace qmx
