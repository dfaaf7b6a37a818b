// Compensation tables for machine controllers: the mean positioning errors of
// a linear run turned into the text a controller loads, in six formats.
// Window-free: the dialog shows the lines, saving writes them.
#pragma once

#include <string>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

}  // namespace qmx
