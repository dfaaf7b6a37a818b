// The window-free geometry of contour lines: automatic level values, the
// iso-line segments of a grid cut cell by cell (CONREC: each cell split into
// four triangles around its centre), their joining into polylines, the
// legend rows of the levels, the angle of a mark along a line and the walk
// that leaves gaps in a line for its marks. The contour series feeds them
// its grid and draws what they return. Pure functions; any thread.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/graphics/graphics.h"

namespace qmx {

// A point of a contour line in value units: X across, Z along the depth.
struct TContourPoint {
    double X = 0;
    double Z = 0;
};
using TContourPolyline = std::vector<TContourPoint>;

// NumLevels values from smallest up, evenly spaced so that the last one is
// the largest (all equal for a zero range). None for count <= 0.
std::vector<double> ContourAutoLevelValues(double smallest, double largest, int count);

// The grid as the contour computation reads it: Node(x, z) is the point
// index at column x (1..NumX) and row z (1..NumZ), or -1; X, Y and Z the
// point values by index.
struct TContourGrid {
    int NumX = 0;
    int NumZ = 0;
    std::function<int(int x, int z)> Node;
    std::span<const double> X;
    std::span<const double> Y;
    std::span<const double> Z;
};

// Joins segments into the polylines of one level as they arrive: the
// segment goes onto the first polyline one of whose ends it meets
// (round(10000 * (|dx| + |dz|)) = 0, halves to even), else starts a new
// one; a polyline that grew is then merged with the first other polyline
// whose end lies within 0.0001 (in X and in Z) of the grown end.
class TContourJoiner {
public:
    void Add(const TContourPoint& p, const TContourPoint& q);
    const std::vector<TContourPolyline>& Polylines() const { return lines_; }
    std::vector<TContourPolyline> Take() { return std::move(lines_); }

    static bool Meet(const TContourPoint& a, const TContourPoint& b);

private:
    void MergeAfterGrowth(size_t grown, bool atFront);
    std::vector<TContourPolyline> lines_;
};

// The raw segments of every level over the grid (before joining), level by
// level in the order given, through sink(level, p, q). Cells are walked row
// by row (rows outer, columns inner); a cell with a missing corner or a
// non-finite value gives nothing.
void ContourSegments(const TContourGrid& grid, std::span<const double> levels,
                     const std::function<void(int level, const TContourPoint& p, const TContourPoint& q)>& sink);

// The joined polylines of every level (one entry per level).
std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels);

// The legend of the levels: rows = levels div every (every at least 1);
// row r shows level count - r * every - 1.
int ContourLegendRowCount(int levelCount, int legendEvery);
int ContourLegendRowLevel(int levelCount, int legendEvery, int row);

// Whole degrees of a mark along the screen direction (dx, dy): text reads
// left to right, 90 for a line straight down the screen and 360 for one to
// the right.
int ContourMarkAngle(int dx, int dy);

// The point at distance d from a towards b, rounded to pixels (a itself
// when a and b coincide).
TPoint PointTowards(const TPoint& a, const TPoint& b, int d);

// What the mark walk asks of its drawer.
class IContourWalkSink {
public:
    virtual ~IContourWalkSink() = default;
    virtual void GoTo(const TPoint& p) = 0;
    virtual void LineTo(const TPoint& p) = 0;
    // A mark centred at centre, turned by angle degrees.
    virtual void Mark(const TPoint& centre, int angle) = 0;
};

// Draws a screen polyline with a gap of gap pixels for a mark every density
// line pieces longer than the gap; the mark sits in the middle of the gap.
void ContourMarkWalk(std::span<const TPoint> points, int gap, int density, IContourWalkSink& sink);

}  // namespace qmx
