// The anchor the positioning open benchmarks set beside the open: a linear
// run's file read alone into cycles, as the open reads it (nothing applied,
// the header kept to itself).
#pragma once

#include <string>

#include "core/main_pages.h"
#include "core/measurement_file.h"

namespace qmx::bench {

// Reads the cycles of the positioning file `file` into `cycles`; false when
// it cannot be read.
inline bool ReadPositioningCycles(const std::string& file, TCykl& cycles) {
    TNaglowekPliku header;
    bool threeAxis = false;
    int angleUnit = 0;
    TMeasurementFileContext ctx{header, threeAxis, angleUnit, pgPositioning};
    std::string trailer;
    return WczytajCykle(cycles, file, false, trailer, ctx);
}

}  // namespace qmx::bench
