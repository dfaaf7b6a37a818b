// A service frame as the service tests print it in their failure messages.
#pragma once

#include <ostream>

#include "modes/service/service_settings.h"

namespace qmx {

inline std::ostream& operator<<(std::ostream& os, const TServiceFrame& f) {
    return os << "(" << f.Group << ", " << f.Command << ", " << f.P1 << ", " << f.P2 << ")";
}

}  // namespace qmx
