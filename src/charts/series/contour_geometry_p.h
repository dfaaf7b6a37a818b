// The window-free geometry of contour lines: automatic level values, the
// iso-line segments of a grid cut cell by cell (CONREC: each cell split into
// four triangles around its centre), their joining into polylines, the
// legend rows of the levels, the angle of a mark along a line and the walk
// that leaves gaps in a line for its marks. The contour series feeds them
// its grid and draws what they return. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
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
// polylines are searched through a hash index of their ends by position
// (cells wider than either tolerance), trying only those near the segment
// and taking the first of them in order, or, for crossings the grid walk
// has placed, through their places: the same polylines as trying every one
// in turn.
class TContourJoiner {
public:
    void Add(const TContourPoint& p, const TContourPoint& q);
    // A segment as a walk that knows where its points lie gives it. A point
    // with a place (>= 0) lies, as the walk has proved, farther than either
    // tolerance from every point the level can have except its twin (the
    // same crossing cut by the neighbouring triangle), which has the same
    // place and crossing number: such a point meets at most that twin, and
    // is matched through its place without a search. Other points coming to
    // the same place (a row or cell later) have other crossing numbers.
    // Place -1: the point is searched for by where it lies.
    struct TPlaced {
        TContourPoint P;
        TContourPoint Q;
        int PlaceP = -1;
        int PlaceQ = -1;
        int CrossP = -1;
        int CrossQ = -1;
    };
    // Places run from 0 below count.
    void UsePlaces(size_t count);
    // The segments one cell gives the level, in the walk's order: the same
    // lines as adding them one by one. A segment that would start a line
    // only for the next one to join it to an older line goes on after that
    // next one, where every point of both is placed and the shared point is
    // the same in both: the lines come out point for point as in the walk's
    // order, without the line made and merged away.
    void AddCell(const TPlaced* segments, int count);
    // Empties the joiner for new segments, keeping its memory for them.
    void Clear();
    int Count() const { return alive_; }
    std::vector<TContourPolyline> Polylines() const;
    // The same into out, whose lines' memory is used again where it
    // suffices.
    void PolylinesInto(std::vector<TContourPolyline>& out) const;

    static bool Meet(const TContourPoint& a, const TContourPoint& b);

private:
    // The points of a line as two runs growing away from each other: the
    // front run is kept reversed, so that a point goes on either end by a
    // push, the line turns round by exchanging the runs, and a merge copies
    // the shorter line onto the longer one. Points dropped from the far
    // side of a run are skipped by its start.
    struct TChain {
        std::vector<TContourPoint> Front;  // reversed: the first point last
        std::vector<TContourPoint> Back;
        size_t FrontStart = 0;
        size_t BackStart = 0;
        size_t FrontSize() const { return Front.size() - FrontStart; }
        size_t BackSize() const { return Back.size() - BackStart; }
        size_t Size() const { return FrontSize() + BackSize(); }
        const TContourPoint& First() const { return FrontSize() ? Front.back() : Back[BackStart]; }
        const TContourPoint& Last() const { return BackSize() ? Back.back() : Front[FrontStart]; }
        // Point k of the line from its first.
        const TContourPoint& At(size_t k) const {
            return k < FrontSize() ? Front[Front.size() - 1 - k] : Back[BackStart + k - FrontSize()];
        }
        void PushFront(const TContourPoint& p) { Front.push_back(p); }
        void PushBack(const TContourPoint& p) { Back.push_back(p); }
        void DropFirst();
        void DropLast();
        void Reverse();
        void Reset(const TContourPoint& p, const TContourPoint& q);
    };
    struct TLine {
        TChain Points;
        bool Alive = true;
        // The places and crossings of the ends; place -1: the end is in the
        // index of ends by position.
        int FirstPlace = -1;
        int LastPlace = -1;
        int FirstCross = -1;
        int LastCross = -1;
    };
    // What a place holds: the line that ended at the crossing put there
    // last, and that crossing. An end that moved on (its twin having come)
    // or a crossing whose twin never comes leaves its entry behind: only the
    // twin reads it, and a later crossing at the place has another number.
    struct TPlaceEntry {
        int Line = -1;
        int Cross = -1;
    };
    void Put(int place, int line, int cross) { places_[static_cast<size_t>(place)] = TPlaceEntry{line, cross}; }

    // One end of a live line in the index: open addressing with linear
    // probing on the hash of the end's cell; a removed entry pulls the later
    // ones of its run back, so the table holds only live ends and allocates
    // nothing once grown. Entries of other cells met along a run are
    // harmless: every decision compares the ends' points themselves.
    struct TSlot {
        TContourPoint P;
        uint64_t Hash = 0;
        int Line = -1;  // -1: free
    };
    // An end found near a point: its line, its point and where it sits.
    struct TFound {
        int Line;
        size_t Slot;
        uint64_t Hash;
        TContourPoint P;
    };

    static long long CellOf(double v);
    static uint64_t CellHash(long long cx, long long cz);
    static uint64_t HashOf(const TContourPoint& p) { return CellHash(CellOf(p.X), CellOf(p.Z)); }
    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
    // Appends the ends lying in the cells a point within reach of p may lie
    // in; answers the hash of p's own cell.
    uint64_t Near(const TContourPoint& p, std::vector<TFound>& out) const;
    // Answers the slot taken.
    size_t Index(const TContourPoint& end, uint64_t hash, int line);
    void RemoveSlot(size_t slot);
    // The slot of that line's end at exactly p in the cell of that hash (a
    // line may have both ends in one cell); the table's size if none.
    size_t SlotOf(const TContourPoint& end, uint64_t hash, int line) const;
    void GrowIndex();
    int NewLine(const TPlaced& s);
    void Add(const TPlaced& s);
    // Add for a segment both of whose points are placed, given the lines
    // found at their places (LineAtPlace).
    void AddPlaced(const TPlaced& s, int atP, int atQ);
    // The line ending at the twin of the crossing at that place, or -1.
    int LineAtPlace(int place, int cross) const {
        const TPlaceEntry& e = places_[static_cast<size_t>(place)];
        return e.Cross == cross ? e.Line : -1;
    }
    TChain& ChainOf(int line) { return lines_[static_cast<size_t>(line)].Points; }
    // The first line other than grown, in order, with an end within the
    // merge tolerance of end among the ends found near it; -1 if none.
    static int MergePartner(int grown, const TContourPoint& end, const TFound* near, const TFound* nearEnd);
    // Merges the line grown at one end, whose new end is not indexed, with
    // line j that ends near it.
    void Merge(int grown, bool atFront, int j);

    // Lines [0, lineCount_) are this joiner's, in the order of their
    // making; those after keep their memory for later segments.
    std::vector<TLine> lines_;
    int lineCount_ = 0;
    int alive_ = 0;
    std::vector<TSlot> slots_;
    size_t used_ = 0;
    int shift_ = 64;  // the home of a hash: its top bits
    std::vector<TFound> found_;
    std::vector<TPlaceEntry> places_;
    // The slot of the end put in last when no other end lay near it: a
    // segment going on from that very point (the next triangle's, as a rule)
    // meets it alone, without a search around it.
    static constexpr size_t kNoSlot = SIZE_MAX;
    size_t alone_ = kNoSlot;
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
// The same into out (one entry per level), the polylines of an earlier call
// giving their memory to the new ones: a drawing like the one before
// allocates nothing.
void ContourPolylines(const TContourGrid& grid, std::span<const double> levels, std::vector<TContourJoiner>& joiners,
                      std::vector<std::vector<TContourPolyline>>& out);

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
