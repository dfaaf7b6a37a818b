// The chart engine's error class: every failure the engine reports to its
// callers (an index out of range, a refused setting) is a ChartException
// with a fixed English text.
#pragma once

#include "platform/rtl/sysutils.h"

namespace qmx {

class ChartException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace qmx
