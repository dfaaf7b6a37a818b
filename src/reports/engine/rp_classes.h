// The report classes streams create by name: a form (or a report file)
// holding a report, its bands and controls reads back through the
// program's one class registry.
#pragma once

#include <vector>

#include "platform/rtl/typinfo.h"

namespace qmx {

// Registers the report, its band classes, its controls and the dataset
// classes a report form holds into registry. Returns the classes that were
// not registered before.
std::vector<const TClassInfo*> RegisterReportClasses(TClassRegistry& registry);

}  // namespace qmx
