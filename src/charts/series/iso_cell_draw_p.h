// Fills one grid cell with the colour bands of a palette on a chart canvas:
// the cut of iso_bands_p.h put on the screen. Shared by the iso-surface and
// the filled contours. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "charts/canvas/canvas.h"
#include "charts/series/iso_bands_p.h"

namespace qmx {

// A cell corner on the screen: x, y (2D: the row's position; 3D: the
// value's height), depth (3D), and its value.
struct TIsoScreenCorner {
    int X = 0;
    int Y = 0;
    int Z = 0;
    double Value = 0;
};

struct TIsoCellStyle {
    // Palette levels (ascending) and their colours; clNone leaves a band
    // unfilled.
    std::span<const double> Levels;
    std::span<const TColor> Colors;
    bool Is3D = false;
    // 3D: the screen height of a cut at a level.
    std::function<int(double level)> HeightOfLevel;
    // The lines between the bands, when given and visible.
    const TPen* BandPen = nullptr;
};

// Fills the bands of the cell, each in its colour through the canvas brush,
// with a clear pen, then draws the cut lines in the band pen. The brush
// style the bands take is the canvas brush's (a clear brush becomes solid).
void FillIsoCell(TCanvas3D& canvas, const std::array<TIsoScreenCorner, 4>& corners, const TIsoCellStyle& style);

// The screen place of a band vertex.
TPoint3D IsoVertexOnScreen(const TIsoVertex& v, const std::array<TIsoScreenCorner, 4>& corners,
                           const TIsoCellStyle& style);

}  // namespace qmx
