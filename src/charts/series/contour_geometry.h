// The window-free geometry of contour lines: automatic level values, the
// iso-line segments of a grid cut cell by cell (CONREC: each cell split into
// four triangles around its centre), their joining into polylines, the
// legend rows of the levels, the angle of a mark along a line and the walk
// that leaves gaps in a line for its marks. The contour series feeds them
// its grid and draws what they return. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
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
// wider than either tolerance), trying only those near the segment and
// taking the first of them in order: the same polylines as trying every one
// in turn.
class TContourJoiner {
public:
    void Add(const TContourPoint& p, const TContourPoint& q);
    // Empties the joiner for new segments, keeping its memory for them.
    void Clear();
    int Count() const { return alive_; }
    std::vector<TContourPolyline> Polylines() const;

    static bool Meet(const TContourPoint& a, const TContourPoint& b);

private:
    // A point of a line, linked to its neighbours on the line without a
    // direction (either link may lead on), so that a line turns round by
    // exchanging its two ends and two lines join by linking two points:
    // nothing is copied until the polylines are read out.
    struct TNode {
        TContourPoint P;
        int Link[2];  // -1: none (an end has one)
    };
    struct TLine {
        int Front;
        int Back;
        int Size;
        bool Alive = true;
    };
    // The live lines' ends by cell: one entry an end, open addressing with
    // linear probing; a removed entry pulls the later ones of its run back,
    // so the table holds only live ends and allocates nothing once grown.
    class TEndIndex {
    public:
        void Add(long long cx, long long cz, int line, const TContourPoint& p);
        // The entry of that line's end at p (a line may have both ends in
        // one cell).
        void Remove(long long cx, long long cz, int line, const TContourPoint& p);
        void Clear();
        // The ends in cell (cx, cz): f(line, point) for each.
        template <class F>
        void ForEach(long long cx, long long cz, F&& f) const {
            if (slots_.empty()) return;
            const size_t mask = slots_.size() - 1;
            for (size_t i = Home(cx, cz, mask); slots_[i].Line >= 0; i = (i + 1) & mask)
                if (slots_[i].X == cx && slots_[i].Z == cz) f(slots_[i].Line, slots_[i].P);
        }

    private:
        // The end's point is kept with it: the search compares it without
        // visiting the line's nodes.
        struct TSlot {
            long long X = 0;
            long long Z = 0;
            TContourPoint P;
            int Line = -1;  // -1: free
        };
        static size_t Home(long long cx, long long cz, size_t mask);
        void Grow();
        std::vector<TSlot> slots_;
        size_t used_ = 0;
    };
    const TContourPoint& FrontOf(int line) const {
        return nodes_[static_cast<size_t>(lines_[static_cast<size_t>(line)].Front)].P;
    }
    const TContourPoint& BackOf(int line) const {
        return nodes_[static_cast<size_t>(lines_[static_cast<size_t>(line)].Back)].P;
    }
    int NewNode(const TContourPoint& p);
    // Links two ends (each into its free link).
    void LinkEnds(int a, int b);
    // Drops an end from its line: its neighbour, now the end.
    int DropEnd(int end);
    static long long CellOf(double v);
    // An end found by the search: its line and its point.
    struct TEnd {
        int Line;
        TContourPoint P;
    };
    // The ends in the cells a point within reach of p may lie in (in any
    // order).
    void Near(const TContourPoint& p, std::vector<TEnd>& out) const;
    void Index(const TContourPoint& end, int line) { ends_.Add(CellOf(end.X), CellOf(end.Z), line, end); }
    void Unindex(const TContourPoint& end, int line) { ends_.Remove(CellOf(end.X), CellOf(end.Z), line, end); }
    // Merges the line grown at one end with the first other line ending
    // near that end; near holds the ends found near the point added.
    void MergeAfterGrowth(int grown, bool atFront, const std::vector<TEnd>& near);

    std::vector<TNode> nodes_;
    std::vector<TLine> lines_;
    int alive_ = 0;
    TEndIndex ends_;
    std::vector<TEnd> nearP_;
    std::vector<TEnd> nearQ_;
};

// The raw segments of every level over the grid (before joining), level by
// level in the order given, through sink(level, p, q). Cells are walked row
// by row (rows outer, columns inner); a cell with a missing corner or a
// non-finite value gives nothing.
void ContourSegments(const TContourGrid& grid, std::span<const double> levels,
                     const std::function<void(int level, const TContourPoint& p, const TContourPoint& q)>& sink);

// The joined polylines of every level (one entry per level).
std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels);
// The same through the joiners given (one a level, made as needed), which
// keep their memory between calls: a drawing after the first allocates
// nothing for the joining.
std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels,
                                                            std::vector<TContourJoiner>& joiners);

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
