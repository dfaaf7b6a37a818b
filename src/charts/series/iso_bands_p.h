// Cutting one four-cornered grid cell into the colour bands of a palette:
// the window-free half of the iso-surface's cell drawing (and so of filled
// contours). Values vary linearly along the cell's edges; a level that lies
// strictly between the cell's lowest and highest value crosses the edges
// between a corner below it and one at or above it, and its cut is the
// straight line between two such crossings. A saddle (four crossings of one
// level) is cut into two lines, paired by the cell's mean value: a mean at
// or above the level keeps the high part in one piece. The bands then cover
// the cell below the last level exactly once: no overlap, no gap, a saddle
// band as two polygons where it falls apart. Pure functions; any thread.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace qmx {

// A vertex of a band polygon: a cell corner (0..3, in outline order), or
// the crossing of level Level on the edge from corner From (below the
// level) to corner To (at or above it), at fraction T from From.
struct TIsoVertex {
    int Corner = -1;
    int From = -1;
    int To = -1;
    int Level = -1;
    double T = 0;
    bool IsCorner() const { return Corner >= 0; }
};

// One filled piece of a band: palette entry Band's colour. Vertices run
// round the piece in the cell's outline order.
struct TIsoBandPolygon {
    int Band = 0;
    std::vector<TIsoVertex> Vertices;
};

// One cut line of a level, for the band pen.
struct TIsoCut {
    int Level = 0;
    TIsoVertex A;
    TIsoVertex B;
};

struct TIsoCellBands {
    // In band order (lowest band first), pieces of one band together.
    std::vector<TIsoBandPolygon> Polygons;
    // In level order.
    std::vector<TIsoCut> Cuts;
};

// The cell's bands for palette levels (ascending UpToValues): band a holds
// the values from level a - 1 (or the lowest corner) up to below level a.
// Nothing for a cell whose lowest value is at or above the last level, or
// with a non-finite value; the part above the last level is left out.
TIsoCellBands CutCellIntoBands(const std::array<double, 4>& values, std::span<const double> levels);

// Position of a vertex in the unit cell whose corners 0..3 are (0, 0),
// (1, 0), (1, 1), (0, 1).
std::array<double, 2> IsoVertexInUnitCell(const TIsoVertex& v);

}  // namespace qmx
