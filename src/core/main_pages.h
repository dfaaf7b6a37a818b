// The pages of the main notebook. The page index is the program mode
// (ProgramMode): the window shows the page, the mode pages, measurement files
// and display units go by it, and the link's threads read its mirror.
#pragma once

#include <cstdint>

namespace qmx {

enum TMainPageIndex : int32_t {
    pgIntro = 0,
    pgMenu = 1,
    pgReadout = 2,
    pgPositioning = 3,
    pgPositioningReport = 4,
    pgPositioningTable = 5,
    pgVelocity = 6,
    pgStraightness = 7,
    pgStraightness3D = 8,
    pgStraightnessTable = 9,
    pgFlatness = 10,
    pgFFT = 11,
    pgService = 12,
    pgParallelism = 13,  // empty, never shown
    pgMPS = 14,
    pgDynamic = 15,
};
inline constexpr int kMainPageCount = 16;

// The positioning measurement's pages: the measurement, its report and its table.
inline constexpr bool IsPositioningPage(int page) { return page >= pgPositioning && page <= pgPositioningTable; }

}  // namespace qmx
