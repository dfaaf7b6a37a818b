#include "charts/series/contour_geometry_p.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "charts/canvas/canvas.h"

namespace qmx {

std::vector<double> ContourAutoLevelValues(double smallest, double largest, int count) {
    std::vector<double> out;
    if (count <= 0) return out;
    const double step = (largest - smallest) / std::max(1, count - 1);
    out.reserve(static_cast<size_t>(count));
    for (int d = 0; d < count; ++d) out.push_back(smallest + step * d);
    return out;
}

// ---- joining ----

bool TContourJoiner::Meet(const TContourPoint& a, const TContourPoint& b) {
    // A sum of sizes rounds (halves to even) to 0 exactly when it is at
    // most 0.5; NaN meets nothing.
    return 10000.0 * (std::fabs(a.X - b.X) + std::fabs(a.Z - b.Z)) <= 0.5;
}

namespace {

bool ContourEndsNear(const TContourPoint& a, const TContourPoint& b) {
    return std::fabs(a.X - b.X) <= 0.0001 && std::fabs(a.Z - b.Z) <= 0.0001;
}

bool ContourSameBits(const TContourPoint& a, const TContourPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Much wider than both tolerances (0.00005 a side for Meet, 0.0001 for the
// merge), so that the search around a point mostly stays in its own cell,
// and still narrow against the spacing of any grid met in practice.
constexpr double kCellsPerUnit = 500;  // cells of 0.002

// How far around a point the search looks: the merge's 0.0001 and a little
// more for the rounding of the cell positions. Meet lies within it, so one
// search serves the segment's point and the merge after it.
constexpr double kReach = 0.00011;

}  // namespace

long long TContourJoiner::CellOf(double v) {
    // Cell borders half way between the multiples of the cell width: the
    // whole and half values of a grid's nodes and cell centres then lie in
    // the middle of a cell, and a search around them stays in that cell.
    const double c = v * kCellsPerUnit + 0.5;
    constexpr double kLimit = 4.0e18;
    if (!(c > -kLimit)) return -static_cast<long long>(kLimit);
    if (!(c < kLimit)) return static_cast<long long>(kLimit);
    // The floor without a library call: the cast cuts towards zero.
    const long long t = static_cast<long long>(c);
    return static_cast<double>(t) > c ? t - 1 : t;
}

uint64_t TContourJoiner::CellHash(long long cx, long long cz) {
    // Multiplicative: the table takes the top bits, into which every bit of
    // both cell numbers is carried. Cells sharing a hash only add entries
    // that the point comparisons then pass over.
    return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(cz) * 0xC2B2AE3D27D4EB4FULL;
}

// ---- a line's points ----

void TContourJoiner::TChain::DropFirst() {
    if (FrontSize()) Front.pop_back();
    else ++BackStart;
}

void TContourJoiner::TChain::DropLast() {
    if (BackSize()) Back.pop_back();
    else ++FrontStart;
}

void TContourJoiner::TChain::Reverse() {
    Front.swap(Back);
    std::swap(FrontStart, BackStart);
}

void TContourJoiner::TChain::Reset(const TContourPoint& p, const TContourPoint& q) {
    Front.clear();
    Back.clear();
    FrontStart = BackStart = 0;
    Back.push_back(p);
    Back.push_back(q);
}

// ---- the index of the ends ----

void TContourJoiner::GrowIndex() {
    std::vector<TSlot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, 2 * old.size()), TSlot{});
    shift_ = 64 - std::countr_zero(slots_.size());
    const size_t mask = slots_.size() - 1;
    for (const TSlot& s : old) {
        if (s.Line < 0) continue;
        size_t i = Home(s.Hash);
        while (slots_[i].Line >= 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

size_t TContourJoiner::Index(const TContourPoint& end, uint64_t hash, int line) {
    // At most a quarter full: the runs a search walks stay short.
    if (4 * (used_ + 1) > slots_.size()) GrowIndex();
    const size_t mask = slots_.size() - 1;
    size_t i = Home(hash);
    while (slots_[i].Line >= 0) i = (i + 1) & mask;
    slots_[i] = TSlot{end, hash, line};
    ++used_;
    return i;
}

void TContourJoiner::RemoveSlot(size_t i) {
    const size_t mask = slots_.size() - 1;
    --used_;
    // Later entries of the run whose home is not cyclically in (i, j] move
    // into the gap, so that every entry stays reachable from its home.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        if (slots_[j].Line < 0) break;
        const size_t k = Home(slots_[j].Hash);
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = TSlot{};
}

size_t TContourJoiner::SlotOf(const TContourPoint& end, uint64_t hash, int line) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(hash); slots_[i].Line >= 0; i = (i + 1) & mask)
        // The very point stored (bit for bit, so a NaN is found too).
        if (slots_[i].Line == line && slots_[i].Hash == hash && ContourSameBits(slots_[i].P, end)) return i;
    return slots_.size();
}

uint64_t TContourJoiner::Near(const TContourPoint& p, std::vector<TFound>& out) const {
    // Only the neighbouring cells that a point within reach can lie in
    // (CellOf never decreases, so p's own cell is among them): as a rule
    // its own cell alone.
    const long long x0 = CellOf(p.X - kReach), x1 = CellOf(p.X + kReach);
    const long long z0 = CellOf(p.Z - kReach), z1 = CellOf(p.Z + kReach);
    const bool oneCell = x0 == x1 && z0 == z1;
    const uint64_t own = oneCell ? CellHash(x0, z0) : HashOf(p);
    if (slots_.empty()) return own;
    const size_t mask = slots_.size() - 1;
    auto cell = [&](uint64_t hash) {
        for (size_t i = Home(hash); slots_[i].Line >= 0; i = (i + 1) & mask)
            if (slots_[i].Hash == hash) out.push_back(TFound{slots_[i].Line, i, hash, slots_[i].P});
    };
    if (oneCell) {
        cell(own);
        return own;
    }
    for (long long x = x0; x <= x1; ++x)
        for (long long z = z0; z <= z1; ++z) cell(CellHash(x, z));
    return own;
}

// ---- joining ----

int TContourJoiner::NewLine(const TPlaced& s) {
    if (static_cast<size_t>(lineCount_) == lines_.size()) lines_.emplace_back();
    TLine& line = lines_[static_cast<size_t>(lineCount_)];
    line.Points.Reset(s.P, s.Q);
    line.Alive = true;
    line.FirstPlace = s.PlaceP;
    line.LastPlace = s.PlaceQ;
    line.FirstCross = s.CrossP;
    line.LastCross = s.CrossQ;
    ++alive_;
    return lineCount_++;
}

void TContourJoiner::UsePlaces(size_t count) {
    if (places_.size() != count) places_.assign(count, TPlaceEntry{});
}

std::vector<TContourPolyline> TContourJoiner::Polylines() const {
    std::vector<TContourPolyline> out;
    PolylinesInto(out);
    return out;
}

void TContourJoiner::PolylinesInto(std::vector<TContourPolyline>& out) const {
    out.resize(static_cast<size_t>(alive_));
    size_t n = 0;
    for (int i = 0; i < lineCount_; ++i) {
        const TLine& line = lines_[static_cast<size_t>(i)];
        if (!line.Alive) continue;
        const TChain& c = line.Points;
        TContourPolyline& points = out[n++];
        points.clear();
        points.reserve(c.Size());
        points.insert(points.end(), c.Front.rbegin(),
                      c.Front.rbegin() + static_cast<std::ptrdiff_t>(c.FrontSize()));
        points.insert(points.end(), c.Back.begin() + static_cast<std::ptrdiff_t>(c.BackStart), c.Back.end());
    }
}

void TContourJoiner::Clear() {
    lineCount_ = 0;
    alive_ = 0;
    if (used_ > 0) std::fill(slots_.begin(), slots_.end(), TSlot{});
    std::fill(places_.begin(), places_.end(), TPlaceEntry{});
    used_ = 0;
    alone_ = kNoSlot;
}

void TContourJoiner::AddPlaced(const TPlaced& s, int atP, int atQ) {
    alone_ = kNoSlot;
    // Each point meets its twin alone, and that only where a line ends at
    // it: meeting is being the same crossing.
    const int first = atP < 0 ? atQ : (atQ < 0 || atP < atQ ? atP : atQ);
    if (first < 0) {
        const int line = NewLine(s);
        Put(s.PlaceP, line, s.CrossP);
        Put(s.PlaceQ, line, s.CrossQ);
        return;
    }
    TLine& grown = lines_[static_cast<size_t>(first)];
    bool front = true;
    bool addedQ = true;
    if (grown.FirstPlace == s.PlaceP && grown.FirstCross == s.CrossP) addedQ = true;
    else if (grown.FirstPlace == s.PlaceQ && grown.FirstCross == s.CrossQ) addedQ = false;
    else {
        front = false;
        addedQ = grown.LastPlace == s.PlaceP && grown.LastCross == s.CrossP;
    }
    const TContourPoint& added = addedQ ? s.Q : s.P;
    const int placeAdded = addedQ ? s.PlaceQ : s.PlaceP;
    const int crossAdded = addedQ ? s.CrossQ : s.CrossP;
    if (front) {
        grown.Points.PushFront(added);
        grown.FirstPlace = placeAdded;
        grown.FirstCross = crossAdded;
    } else {
        grown.Points.PushBack(added);
        grown.LastPlace = placeAdded;
        grown.LastCross = crossAdded;
    }
    // Only the twin's line can end near the new end.
    const int twin = addedQ ? atQ : atP;
    if (twin >= 0 && twin != first) {
        Merge(first, front, twin);
        return;
    }
    Put(placeAdded, first, crossAdded);
}

namespace {

using TContourPlaced = TContourJoiner::TPlaced;

bool ContourAllPlaced(const TContourPlaced& s) { return s.PlaceP >= 0 && s.PlaceQ >= 0; }

// Which point of x (0: P, 1: Q) is the same crossing as a point of y, and
// which of y's (-1 if none).
bool ContourSharedPoint(const TContourPlaced& x, const TContourPlaced& y, int& ofX, int& ofY) {
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            if ((i ? x.PlaceQ : x.PlaceP) == (k ? y.PlaceQ : y.PlaceP) &&
                (i ? x.CrossQ : x.CrossP) == (k ? y.CrossQ : y.CrossP)) {
                ofX = i, ofY = k;
                return true;
            }
    return false;
}

const TContourPoint& ContourPointOf(const TContourPlaced& s, int i) { return i ? s.Q : s.P; }

}  // namespace

void TContourJoiner::AddCell(const TPlaced* segs, int count) {
    // The lines at both points of a segment, the point given (0: P, 1: Q)
    // ending at line and the other at none.
    auto at = [](int i, int line, int& atP, int& atQ) { atP = i ? -1 : line, atQ = i ? line : -1; };
    for (int i = 0; i < count; ++i) {
        const TPlaced& a = segs[i];
        if (!ContourAllPlaced(a)) {
            Add(a);
            continue;
        }
        const int atP = LineAtPlace(a.PlaceP, a.CrossP);
        const int atQ = LineAtPlace(a.PlaceQ, a.CrossQ);
        // a would start a line (no line ends at its points) that the next
        // segment or two would join to an older line only by merging it
        // into that line. Taken from the older line on instead, each grows
        // that line by one point: the same points, each shared point being
        // the same in both.
        if (atP < 0 && atQ < 0 && i + 1 < count && ContourAllPlaced(segs[i + 1])) {
            const TPlaced& b = segs[i + 1];
            int ofA = 0, ofB = 0;
            if (ContourSharedPoint(b, a, ofB, ofA) &&
                ContourSameBits(ContourPointOf(a, ofA), ContourPointOf(b, ofB))) {
                const int otherOfB = 1 - ofB;
                const int older = LineAtPlace(otherOfB ? b.PlaceQ : b.PlaceP, otherOfB ? b.CrossQ : b.CrossP);
                int p1 = 0, q1 = 0;
                if (older >= 0) {
                    // b joins a to an older line: b, then a.
                    at(otherOfB, older, p1, q1);
                    AddPlaced(b, p1, q1);
                    at(ofA, older, p1, q1);
                    AddPlaced(a, p1, q1);
                    ++i;
                    continue;
                }
                // b only lengthens a's line; c may join it to an older line
                // at a's free point or at b's.
                if (i + 2 < count && ContourAllPlaced(segs[i + 2])) {
                    const TPlaced& c = segs[i + 2];
                    int ofC = 0, ofX = 0;
                    // Not at the point a and b share: that crossing has its
                    // two cuts already.
                    const bool withA = ContourSharedPoint(c, a, ofC, ofX);
                    const bool withB = !withA && ContourSharedPoint(c, b, ofC, ofX);
                    const TPlaced& x = withA ? a : b;  // the one c meets, then y
                    const TPlaced& y = withA ? b : a;
                    const int yToX = withA ? ofB : ofA;  // y's point shared with x
                    if ((withA || withB) && ContourSameBits(ContourPointOf(c, ofC), ContourPointOf(x, ofX))) {
                        const int otherOfC = 1 - ofC;
                        const int older3 =
                            LineAtPlace(otherOfC ? c.PlaceQ : c.PlaceP, otherOfC ? c.CrossQ : c.CrossP);
                        if (older3 >= 0) {
                            at(otherOfC, older3, p1, q1);
                            AddPlaced(c, p1, q1);
                            at(ofX, older3, p1, q1);
                            AddPlaced(x, p1, q1);
                            at(yToX, older3, p1, q1);
                            AddPlaced(y, p1, q1);
                            i += 2;
                            continue;
                        }
                    }
                }
            }
        }
        AddPlaced(a, atP, atQ);
    }
}

void TContourJoiner::Add(const TContourPoint& p, const TContourPoint& q) { Add(TPlaced{p, q}); }

void TContourJoiner::Add(const TPlaced& s) {
    const TContourPoint& p = s.P;
    const TContourPoint& q = s.Q;
    const int placeP = s.PlaceP, placeQ = s.PlaceQ;
    const bool indexedP = placeP < 0, indexedQ = placeQ < 0;
    // A point that is the last end put in, while that end lies alone, meets
    // that end's line and no other: the search around it is left out
    // unless the merge needs it.
    const size_t alone = alone_;
    alone_ = kNoSlot;
    const bool pAlone = indexedP && alone != kNoSlot && ContourSameBits(slots_[alone].P, p);
    const bool qAlone = indexedQ && !pAlone && alone != kNoSlot && ContourSameBits(slots_[alone].P, q);
    found_.clear();
    uint64_t hashP = 0, hashQ = 0;
    // A placed point meets its twin's line alone, if that ends there.
    const int atP = indexedP ? -1 : LineAtPlace(placeP, s.CrossP);
    const int atQ = indexedQ ? -1 : LineAtPlace(placeQ, s.CrossQ);
    if (indexedP && !pAlone) hashP = Near(p, found_);
    size_t splitQ = found_.size();
    if (indexedQ && !qAlone) hashQ = Near(q, found_);
    // The first line in order with an end meeting either point: every such
    // end lies near the point it meets, so the ends found near p are tried
    // against p and those near q against q.
    int first = -1;
    for (size_t i = 0; i < found_.size(); ++i) {
        const TFound& e = found_[i];
        if ((first < 0 || e.Line < first) && Meet(e.P, i < splitQ ? p : q)) first = e.Line;
    }
    for (const int line : {atP, atQ})
        if (line >= 0 && (first < 0 || line < first)) first = line;
    if (pAlone || qAlone) {
        const int line = slots_[alone].Line;
        if (first < 0 || line < first) first = line;
    }
    if (first < 0) {
        const int line = NewLine(s);
        if (indexedP) Index(p, hashP, line);
        else Put(placeP, line, s.CrossP);
        if (!indexedQ) {
            Put(placeQ, line, s.CrossQ);
            return;
        }
        const size_t slot = Index(q, hashQ, line);
        // q lies alone when nothing was found near it and p is far off.
        if (splitQ == found_.size() && std::isfinite(q.X) && std::isfinite(q.Z) &&
            (std::fabs(p.X - q.X) > 0.001 || std::fabs(p.Z - q.Z) > 0.001))
            alone_ = slot;
        return;
    }
    TLine& grown = lines_[static_cast<size_t>(first)];
    TChain& chain = grown.Points;
    bool front = true;
    bool addedQ = true;  // the point put on the line: q when p met it
    if (Meet(chain.First(), p)) addedQ = true;
    else if (Meet(chain.First(), q)) addedQ = false;
    else {
        front = false;
        addedQ = Meet(chain.Last(), p);
    }
    // The end that met lies within reach of the point it met, so it is
    // placed exactly when that point is; an indexed one was found near the
    // point (or is the end alone there) and its entry goes.
    const TContourPoint end = front ? chain.First() : chain.Last();
    if (addedQ ? pAlone : qAlone) {
        RemoveSlot(alone);
    } else if (addedQ ? indexedP : indexedQ) {
        const size_t from = addedQ ? 0 : splitQ, to = addedQ ? splitQ : found_.size();
        for (size_t i = from; i < to; ++i)
            if (found_[i].Line == first && ContourSameBits(found_[i].P, end)) {
                RemoveSlot(found_[i].Slot);
                break;
            }
    }
    const TContourPoint& added = addedQ ? q : p;
    const bool indexedAdded = addedQ ? indexedQ : indexedP;
    const int placeAdded = addedQ ? placeQ : placeP;
    const int crossAdded = addedQ ? s.CrossQ : s.CrossP;
    if (front) {
        chain.PushFront(added);
        grown.FirstPlace = placeAdded;
        grown.FirstCross = crossAdded;
    } else {
        chain.PushBack(added);
        grown.LastPlace = placeAdded;
        grown.LastCross = crossAdded;
    }
    if (!indexedAdded) {
        // Only the twin's line can end near a placed point.
        const int twin = addedQ ? atQ : atP;
        if (twin >= 0 && twin != first) {
            Merge(first, front, twin);
            return;
        }
        Put(placeAdded, first, crossAdded);
        return;
    }
    // The lines near the new end are those found near the point added;
    // only the grown line's ends have moved since. A point added that lay
    // alone is searched around now.
    uint64_t hashAdded = addedQ ? hashQ : hashP;
    if (addedQ ? qAlone : pAlone) {
        splitQ = found_.size();
        hashAdded = Near(added, found_);
        addedQ = true;  // its ends are the list's last ones
    }
    const TFound* near = found_.data() + (addedQ ? splitQ : 0);
    const TFound* nearEnd = found_.data() + (addedQ ? found_.size() : splitQ);
    // A line that merges leaves the new end inside the merged line, so it
    // is indexed only when none does.
    const int j = alive_ > 1 ? MergePartner(first, added, near, nearEnd) : -1;
    if (j >= 0) {
        Merge(first, front, j);
        return;
    }
    const size_t slot = Index(added, hashAdded, first);
    // Alone: nothing but the grown line's old end was found near it.
    bool alone2 = std::isfinite(added.X) && std::isfinite(added.Z);
    for (const TFound* e = near; alone2 && e != nearEnd; ++e)
        if (!(e->Line == first && ContourSameBits(e->P, end))) alone2 = false;
    if (alone2) alone_ = slot;
}

int TContourJoiner::MergePartner(int grown, const TContourPoint& end, const TFound* near, const TFound* nearEnd) {
    int j = -1;
    for (const TFound* e = near; e != nearEnd; ++e)
        if (e->Line != grown && (j < 0 || e->Line < j) && ContourEndsNear(e->P, end)) j = e->Line;
    return j;
}

void TContourJoiner::Merge(int grown, bool atFront, int j) {
    TChain& line = lines_[static_cast<size_t>(grown)].Points;
    TChain& other = lines_[static_cast<size_t>(j)].Points;
    TLine& gone = lines_[static_cast<size_t>(j)];
    const TContourPoint end = atFront ? line.First() : line.Last();
    const bool firstMeets = ContourEndsNear(other.First(), end);
    // The other line's end at the shared point leaves the index and its far
    // end becomes the merged line's; the grown line's far end stays. Placed
    // ends stay at their places, found through the line gone into.
    const int sharedPlace = firstMeets ? gone.FirstPlace : gone.LastPlace;
    const int farPlace = firstMeets ? gone.LastPlace : gone.FirstPlace;
    const int farCross = firstMeets ? gone.LastCross : gone.FirstCross;
    if (sharedPlace < 0) {
        const TContourPoint shared = firstMeets ? other.First() : other.Last();
        const size_t slot = SlotOf(shared, HashOf(shared), j);
        if (slot < slots_.size()) RemoveSlot(slot);
    }
    if (farPlace < 0) {
        const TContourPoint far = firstMeets ? other.Last() : other.First();
        const size_t farSlot = SlotOf(far, HashOf(far), j);
        if (farSlot < slots_.size()) slots_[farSlot].Line = grown;
    } else if (TPlaceEntry& e = places_[static_cast<size_t>(farPlace)]; e.Line == j && e.Cross == farCross) {
        // Unless a point elsewhere has taken the place over since.
        e.Line = grown;
    }
    TLine& merged = lines_[static_cast<size_t>(grown)];
    if (atFront) merged.FirstPlace = farPlace, merged.FirstCross = farCross;
    else merged.LastPlace = farPlace, merged.LastCross = farCross;
    // The other line runs on from (or into) the shared point, which is kept
    // once: the other line's where the grown line is put after it, the
    // grown line's where the other is put after the grown one. The shorter
    // of the two is copied onto the longer, whose points then become the
    // grown line's.
    if (atFront) {
        // other ... shared, then the line without its first point.
        if (firstMeets) other.Reverse();
        line.DropFirst();
        if (line.Size() >= other.Size()) {
            for (size_t k = other.Size(); k-- > 0;) line.PushFront(other.At(k));
        } else {
            for (size_t k = 0; k < line.Size(); ++k) other.PushBack(line.At(k));
            std::swap(line, other);
        }
    } else {
        // the line, then other without the shared point.
        if (!firstMeets) other.Reverse();
        other.DropFirst();
        if (line.Size() >= other.Size()) {
            for (size_t k = 0; k < other.Size(); ++k) line.PushBack(other.At(k));
        } else {
            for (size_t k = line.Size(); k-- > 0;) other.PushFront(line.At(k));
            std::swap(line, other);
        }
    }
    lines_[static_cast<size_t>(j)].Alive = false;
    --alive_;
}

// ---- CONREC ----

namespace {

// [sign at the triangle's first vertex + 1][sign at the centre + 1][sign at
// its third vertex + 1], as published with the method.
constexpr int kCaseTable[3][3][3] = {
    {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
    {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
    {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}},
};

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Where the cells lie when the grid is a plain tiling: every node of column
// x at X = Columns[x], every node of row z at Z = Rows[z] (NaN where a column
// or row has no node), both rising, finite, and small enough that the
// rounding of the points cut stays far below the joining tolerances.
struct TContourTiling {
    std::vector<double> Columns;
    std::vector<double> Rows;
    bool Plain = false;
};

// A place proved for a point keeps it farther than this from every other
// point of its level but its twin, in X or in Z: beyond the merge's 0.0001
// (and so beyond Meet's reach), with room for rounding.
constexpr double kContourPlaceClearance = 0.00012;

bool ContourRising(const std::vector<double>& values) {
    double last = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (std::isnan(v)) continue;
        if (!(std::fabs(v) <= 1e6) || !(v > last)) return false;
        last = v;
    }
    return true;
}

// Takes each column's X and row's Z from one of its nodes; the walk checks
// every cell it cuts against them.
TContourTiling ContourTilingOf(const TContourGrid& grid) {
    TContourTiling t;
    if (!grid.Node || grid.NumX < 2 || grid.NumZ < 2) return t;
    const double none = std::numeric_limits<double>::quiet_NaN();
    t.Columns.assign(static_cast<size_t>(grid.NumX) + 2, none);
    t.Rows.assign(static_cast<size_t>(grid.NumZ) + 2, none);
    for (int x = 1; x <= grid.NumX; ++x)
        for (int z = 1; z <= grid.NumZ; ++z)
            if (const int n = grid.Node(x, z); n >= 0) {
                t.Columns[static_cast<size_t>(x)] = grid.X[static_cast<size_t>(n)];
                break;
            }
    for (int z = 1; z <= grid.NumZ; ++z)
        for (int x = 1; x <= grid.NumX; ++x)
            if (const int n = grid.Node(x, z); n >= 0) {
                t.Rows[static_cast<size_t>(z)] = grid.Z[static_cast<size_t>(n)];
                break;
            }
    // Crossing numbers run up to (NumZ + 1) * (NumX + 1).
    const bool numbered = (static_cast<long long>(grid.NumZ) + 2) * (grid.NumX + 1) < (1LL << 30);
    t.Plain = numbered && ContourRising(t.Columns) && ContourRising(t.Rows);
    return t;
}

// Places of a grid of numX columns: crossings of the row borders (two rows
// of them, by the border's parity), of the column borders, and of a cell's
// four diagonals.
size_t ContourPlaceCount(int numX) { return 3 * (static_cast<size_t>(numX) + 1) + 5; }

// The segments through any sink; the joining calls its joiners directly.
// Placed: the sink also gets each point's place (or -1), the grid being a
// plain tiling; the walk stops, answering false, at a cell that lies
// elsewhere than the tiling says.
template <bool Placed, class Sink>
bool WalkContourSegments(const TContourGrid& grid, std::span<const double> levels, const TContourTiling* tiling,
                         Sink&& sink) {
    if (levels.empty() || !grid.Node) return true;
    const double firstLevel = levels.front();
    const double lastLevel = levels.back();
    for (int z = 1; z < grid.NumZ; ++z) {
        for (int x = 1; x < grid.NumX; ++x) {
            const int c[4] = {grid.Node(x, z), grid.Node(x + 1, z), grid.Node(x + 1, z + 1), grid.Node(x, z + 1)};
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[3] < 0) continue;
            double v[5];
            double px[5];
            double pz[5];
            const double x0 = grid.X[static_cast<size_t>(c[0])];
            const double z0 = grid.Z[static_cast<size_t>(c[0])];
            const double x1 = grid.X[static_cast<size_t>(c[1])];
            const double z1 = grid.Z[static_cast<size_t>(c[3])];
            px[1] = x0, pz[1] = z0;
            px[2] = x1, pz[2] = z0;
            px[3] = x1, pz[3] = z1;
            px[4] = x0, pz[4] = z1;
            bool finite = std::isfinite(x0) && std::isfinite(x1) && std::isfinite(z0) && std::isfinite(z1);
            for (int k = 0; k < 4; ++k) {
                v[k + 1] = grid.Y[static_cast<size_t>(c[k])];
                finite = finite && std::isfinite(v[k + 1]);
            }
            if (!finite) continue;
            v[0] = (v[1] + v[2] + v[3] + v[4]) / 4;
            px[0] = (x0 + x1) / 2;
            pz[0] = (z0 + z1) / 2;
            const double lo = std::min({v[1], v[2], v[3], v[4]});
            const double hi = std::max({v[1], v[2], v[3], v[4]});
            if (lo > lastLevel || hi < firstLevel) continue;
            // Places of the cell's crossings, made at its first crossing:
            // a crossing is placed when it lies inside the open range of its
            // line (border or diagonal) that keeps it clear of every other
            // line the level's points can lie on (the grid lines and the
            // cells' diagonals). On a border of length len between cells
            // reaching m1 and m2 across it, at a from its nearer end: the
            // lines crossing at that end lie a away, the diagonals from it
            // a * m / (len + m), m the smaller of m1 and m2. On a diagonal:
            // its ends (vertex and centre) in X and in Z.
            bool placesMade = false;
            double borderLo[5], borderHi[5];  // X for borders 1 and 3, Z for 2 and 4
            double diagXLo[5], diagXHi[5], diagZLo[5], diagZHi[5];
            int borderPlace[5], diagPlace[5], borderCross[5];
            int diagCross = 0;
            auto makePlaces = [&] {
                placesMade = true;
                const auto& cols = tiling->Columns;
                const auto& rows = tiling->Rows;
                const double w = x1 - x0, h = z1 - z0;
                // A missing neighbour (NaN) has no points: the cell's own
                // size serves.
                const double below = z0 - rows[static_cast<size_t>(z) - 1];
                const double above = rows[static_cast<size_t>(z) + 2] - z1;
                const double left = x0 - cols[static_cast<size_t>(x) - 1];
                const double right = cols[static_cast<size_t>(x) + 2] - x1;
                const double across[5] = {0, below < h ? below : h, right < w ? right : w, above < h ? above : h,
                                          left < w ? left : w};
                constexpr double kClear = kContourPlaceClearance;
                for (int m = 1; m <= 4; ++m) {
                    const bool horizontal = m == 1 || m == 3;
                    const double len = horizontal ? w : h;
                    const double margin = kClear * (len + across[m]) / across[m];
                    borderLo[m] = (horizontal ? x0 : z0) + margin;
                    borderHi[m] = (horizontal ? x1 : z1) - margin;
                }
                const int stride = grid.NumX + 1;
                borderPlace[1] = (z & 1) * stride + x;
                borderPlace[2] = 2 * stride + x + 1;
                borderPlace[3] = ((z + 1) & 1) * stride + x;
                borderPlace[4] = 2 * stride + x;
                // Crossing numbers: the border's row (or column) and the
                // cell's column (or row); the cell's for its diagonals.
                borderCross[1] = z * stride + x;
                borderCross[2] = z * stride + x + 1;
                borderCross[3] = (z + 1) * stride + x;
                borderCross[4] = z * stride + x;
                diagCross = z * stride + x;
                for (int k = 1; k <= 4; ++k) {
                    diagXLo[k] = std::min(px[k], px[0]) + kClear;
                    diagXHi[k] = std::max(px[k], px[0]) - kClear;
                    diagZLo[k] = std::min(pz[k], pz[0]) + kClear;
                    diagZHi[k] = std::max(pz[k], pz[0]) - kClear;
                    diagPlace[k] = 3 * stride + k;
                }
            };
            // The place of a crossing of triangle m's border, and of
            // diagonal k.
            auto borderAt = [&](int m, const TContourPoint& pt) {
                const double v = (m & 1) ? pt.X : pt.Z;
                return v > borderLo[m] && v < borderHi[m] ? borderPlace[m] : -1;
            };
            auto diagAt = [&](int k, const TContourPoint& pt) {
                return pt.X > diagXLo[k] && pt.X < diagXHi[k] && pt.Z > diagZLo[k] && pt.Z < diagZHi[k] ? diagPlace[k]
                                                                                                          : -1;
            };
            if constexpr (Placed) {
                const auto& cols = tiling->Columns;
                const auto& rows = tiling->Rows;
                if (x0 != cols[static_cast<size_t>(x)] || x1 != cols[static_cast<size_t>(x) + 1] ||
                    z0 != rows[static_cast<size_t>(z)] || z1 != rows[static_cast<size_t>(z) + 1])
                    return false;
            }
            for (size_t li = 0; li < levels.size(); ++li) {
                const double level = levels[li];
                if (level < lo || level > hi) continue;
                double h[5];
                int sh[5];
                for (int k = 0; k < 5; ++k) {
                    h[k] = v[k] - level;
                    sh[k] = Sign(h[k]);
                }
                auto vertex = [&](int k) { return TContourPoint{px[k], pz[k]}; };
                auto cut = [&](int a, int b) {
                    return TContourPoint{(h[b] * px[a] - h[a] * px[b]) / (h[b] - h[a]),
                                         (h[b] * pz[a] - h[a] * pz[b]) / (h[b] - h[a])};
                };
                TContourJoiner::TPlaced cellSegments[4];
                int cellCount = 0;
                for (int m = 1; m <= 4; ++m) {
                    const int m1 = m;
                    const int m2 = 0;
                    const int m3 = m == 4 ? 1 : m + 1;
                    TContourPoint p;
                    TContourPoint q;
                    // The triangle's cuts: m1-m2 on diagonal m1, m2-m3 on
                    // diagonal m3, m3-m1 on the cell's border m. Vertices (a
                    // level on a node or the centre) are never placed:
                    // several lines may pass through them.
                    enum { kVertex, kDiag1, kDiag3, kBorder } onP = kVertex, onQ = kVertex;
                    switch (kCaseTable[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1]) {
                        case 1: p = vertex(m1), q = vertex(m2); break;
                        case 2: p = vertex(m2), q = vertex(m3); break;
                        case 3: p = vertex(m3), q = vertex(m1); break;
                        case 4: p = vertex(m1), q = cut(m2, m3), onQ = kDiag3; break;
                        case 5: p = vertex(m2), q = cut(m3, m1), onQ = kBorder; break;
                        case 6: p = vertex(m3), q = cut(m1, m2), onQ = kDiag1; break;
                        case 7: p = cut(m1, m2), q = cut(m2, m3), onP = kDiag1, onQ = kDiag3; break;
                        case 8: p = cut(m2, m3), q = cut(m3, m1), onP = kDiag3, onQ = kBorder; break;
                        case 9: p = cut(m3, m1), q = cut(m1, m2), onP = kBorder, onQ = kDiag1; break;
                        default: continue;
                    }
                    if constexpr (Placed) {
                        if (!placesMade) makePlaces();
                        auto placeOf = [&](int on, const TContourPoint& pt) {
                            switch (on) {
                                case kDiag1: return diagAt(m1, pt);
                                case kDiag3: return diagAt(m3, pt);
                                case kBorder: return borderAt(m, pt);
                                default: return -1;
                            }
                        };
                        auto crossOf = [&](int on) { return on == kBorder ? borderCross[m] : diagCross; };
                        cellSegments[cellCount++] = {p, q, placeOf(onP, p), placeOf(onQ, q), crossOf(onP), crossOf(onQ)};
                    } else {
                        sink(static_cast<int>(li), p, q);
                    }
                }
                if constexpr (Placed)
                    if (cellCount > 0) sink(static_cast<int>(li), cellSegments, cellCount);
            }
        }
    }
    return true;
}

}  // namespace

void ContourSegments(const TContourGrid& grid, std::span<const double> levels,
                     const std::function<void(int, const TContourPoint&, const TContourPoint&)>& sink) {
    WalkContourSegments<false>(grid, levels, nullptr, sink);
}

std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels) {
    std::vector<TContourJoiner> joiners;
    return ContourPolylines(grid, levels, joiners);
}

std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels,
                                                            std::vector<TContourJoiner>& joiners) {
    std::vector<std::vector<TContourPolyline>> out;
    ContourPolylines(grid, levels, joiners, out);
    return out;
}

void ContourPolylines(const TContourGrid& grid, std::span<const double> levels, std::vector<TContourJoiner>& joiners,
                      std::vector<std::vector<TContourPolyline>>& out) {
    joiners.resize(levels.size());
    for (TContourJoiner& j : joiners) j.Clear();
    // On a plain tiling most crossings are matched through their places;
    // a cell off the tiling sends the whole grid through the search by
    // position.
    const TContourTiling tiling = ContourTilingOf(grid);
    bool done = false;
    if (tiling.Plain) {
        for (TContourJoiner& j : joiners) j.UsePlaces(ContourPlaceCount(grid.NumX));
        done = WalkContourSegments<true>(
            grid, levels, &tiling,
            [&](int level, const TContourJoiner::TPlaced* segments, int count) {
                joiners[static_cast<size_t>(level)].AddCell(segments, count);
            });
        if (!done)
            for (TContourJoiner& j : joiners) j.Clear();
    }
    if (!done)
        WalkContourSegments<false>(grid, levels, nullptr, [&](int level, const TContourPoint& p, const TContourPoint& q) {
            joiners[static_cast<size_t>(level)].Add(p, q);
        });
    out.resize(levels.size());
    for (size_t l = 0; l < levels.size(); ++l) joiners[l].PolylinesInto(out[l]);
}

// ---- legend ----

int ContourLegendRowCount(int levelCount, int legendEvery) { return levelCount / std::max(1, legendEvery); }

int ContourLegendRowLevel(int levelCount, int legendEvery, int row) {
    return levelCount - row * std::max(1, legendEvery) - 1;
}

// ---- marks along the lines ----

int ContourMarkAngle(int dx, int dy) {
    int a = RoundHalfEven((std::atan2(static_cast<double>(dx), static_cast<double>(dy)) + std::numbers::pi / 2) * 180 /
                          std::numbers::pi);
    if (a < 0) a += 360;
    if (a > 90 && a < 270) {
        a += 180;
        if (a > 360) a -= 360;
    }
    return a;
}

namespace {

double Distance(const TPoint& a, const TPoint& b) { return std::hypot(double(b.X - a.X), double(b.Y - a.Y)); }

}  // namespace

TPoint PointTowards(const TPoint& a, const TPoint& b, int d) {
    const double len = Distance(a, b);
    if (len == 0) return a;
    const double f = d / len;
    return TPoint{a.X + RoundHalfEven((b.X - a.X) * f), a.Y + RoundHalfEven((b.Y - a.Y) * f)};
}

void ContourMarkWalk(std::span<const TPoint> pts, int gap, int density, IContourWalkSink& sink) {
    const int n = static_cast<int>(pts.size());
    if (n == 0) return;
    density = std::max(1, density);
    auto lineTo = [&](int from, int to) {
        for (int k = from; k <= to; ++k) sink.LineTo(pts[static_cast<size_t>(k)]);
    };
    sink.GoTo(pts[0]);
    int s = 0;
    int pieces = 0;
    for (int p = 1; p < n; ++p) {
        double d = Distance(pts[static_cast<size_t>(s)], pts[static_cast<size_t>(p)]);
        if (!(d > gap)) continue;
        const TPoint& prev = pts[static_cast<size_t>(p - 1)];
        const TPoint& cur = pts[static_cast<size_t>(p)];
        const double len = Distance(prev, cur);
        ++pieces;
        if (pieces % density != 0) {
            lineTo(s, p);
        } else {
            if (len > gap) {
                lineTo(s + 1, p - 1);
                s = p - 1;
                d = len;
            }
            if (p == s + 1) sink.LineTo(PointTowards(prev, cur, RoundHalfEven((len - gap) / 2)));
            const TPoint& start = pts[static_cast<size_t>(s)];
            const TPoint centre = PointTowards(start, cur, RoundHalfEven(d / 2));
            sink.Mark(centre, ContourMarkAngle(cur.X - start.X, cur.Y - start.Y));
            if (gap > len) sink.GoTo(cur);
            else sink.GoTo(PointTowards(prev, cur, RoundHalfEven((gap + len) / 2)));
        }
        s = p;
    }
    lineTo(s, n - 1);
}

}  // namespace qmx
