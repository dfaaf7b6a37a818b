// The window-free geometry of contour lines: automatic level values, the
// iso-line segments of a grid cut cell by cell (CONREC: each cell split into
// four triangles around its centre), their joining into polylines, the
// legend rows of the levels, the angle of a mark along a line and the walk
// that leaves gaps in a line for its marks. The contour series feeds them
// its grid and draws what they return. Pure functions; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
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
// whose end lies within 0.0001 (in X and in Z) of the grown end. The
// polylines are searched through an index of their ends by place (cells
// wider than either tolerance), trying only those near the segment, in
// their order: the same polylines as trying every one in turn.
class TContourJoiner {
public:
    void Add(const TContourPoint& p, const TContourPoint& q);
    int Count() const { return alive_; }
    std::vector<TContourPolyline> Polylines() const;

    static bool Meet(const TContourPoint& a, const TContourPoint& b);

private:
    // A line's points with room kept at both ends, so that a point put in
    // front costs no more than one appended.
    class TPoints {
    public:
        TPoints(const TContourPoint& p, const TContourPoint& q) : buf_(4), head_(1), tail_(3) {
            buf_[1] = p;
            buf_[2] = q;
        }
        const TContourPoint& front() const { return buf_[head_]; }
        const TContourPoint& back() const { return buf_[tail_ - 1]; }
        const TContourPoint* begin() const { return buf_.data() + head_; }
        const TContourPoint* end() const { return buf_.data() + tail_; }
        size_t size() const { return tail_ - head_; }
        void push_front(const TContourPoint& p);
        void push_back(const TContourPoint& p);
        void pop_front() { ++head_; }
        void reverse() {
            std::reverse(buf_.begin() + static_cast<std::ptrdiff_t>(head_),
                         buf_.begin() + static_cast<std::ptrdiff_t>(tail_));
        }
        // Appends or puts in front [from, to) of another line.
        void append(const TContourPoint* from, const TContourPoint* to);
        void prepend(const TContourPoint* from, const TContourPoint* to);
        void clear() {
            buf_.clear();
            buf_.shrink_to_fit();
            head_ = tail_ = 0;
        }

    private:
        void Regrow(size_t front, size_t back);
        std::vector<TContourPoint> buf_;
        size_t head_;
        size_t tail_;
    };
    struct TLine {
        TPoints Points;
        bool Alive = true;
    };
    using TCellKey = std::pair<long long, long long>;
    struct TCellHash {
        size_t operator()(const TCellKey& k) const { return std::hash<long long>()(k.first * 1000003LL ^ k.second); }
    };
    static TCellKey CellOf(const TContourPoint& p);
    // The live lines with an end in the cells a point within tolerance of
    // p may lie in (in any order, possibly repeated).
    void Near(const TContourPoint& p, double tolerance, std::vector<int>& out) const;
    void Index(const TContourPoint& end, int line);
    void Unindex(const TContourPoint& end, int line);
    void MergeAfterGrowth(int grown, bool atFront);

    // Held by pointer: growing the list moves no points.
    std::vector<std::unique_ptr<TLine>> lines_;
    int alive_ = 0;
    std::unordered_multimap<TCellKey, int, TCellHash> ends_;
    std::vector<int> candidates_;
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
