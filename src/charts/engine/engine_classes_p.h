// The engine's streamed classes, registered once by its context.
#pragma once

#include <vector>
#include "platform/rtl/typinfo.h"

namespace qmx {

// Registers the engine's streamed classes into registry; a class added to
// the engine adds its line in the .cpp. Returns the classes it registered
// that were not registered before.
std::vector<const TClassInfo*> RegisterEngineClasses(TClassRegistry& registry);

}  // namespace qmx
