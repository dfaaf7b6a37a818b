#include "charts/series/contour_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "charts/canvas/canvas3d.h"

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

bool NearEnd(const TContourPoint& a, const TContourPoint& b) {
    return std::fabs(a.X - b.X) <= 0.0001 && std::fabs(a.Z - b.Z) <= 0.0001;
}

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

int TContourJoiner::NewNode(const TContourPoint& p) {
    nodes_.push_back(TNode{p, {-1, -1}});
    return static_cast<int>(nodes_.size()) - 1;
}

void TContourJoiner::LinkEnds(int a, int b) {
    TNode& na = nodes_[static_cast<size_t>(a)];
    TNode& nb = nodes_[static_cast<size_t>(b)];
    na.Link[na.Link[0] < 0 ? 0 : 1] = b;
    nb.Link[nb.Link[0] < 0 ? 0 : 1] = a;
}

int TContourJoiner::DropEnd(int end) {
    TNode& e = nodes_[static_cast<size_t>(end)];
    const int next = e.Link[0] >= 0 ? e.Link[0] : e.Link[1];
    TNode& n = nodes_[static_cast<size_t>(next)];
    n.Link[n.Link[0] == end ? 0 : 1] = -1;
    e.Link[0] = e.Link[1] = -1;
    return next;
}

// ---- the index of the ends ----

size_t TContourJoiner::TEndIndex::Home(long long cx, long long cz, size_t mask) {
    // Cells of a grid's points share their low bits (a whole X is a
    // multiple of the cells per unit): every bit is mixed into the low ones.
    uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(cz);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & mask;
}

void TContourJoiner::TEndIndex::Grow() {
    std::vector<TSlot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, 2 * old.size()), TSlot{});
    const size_t mask = slots_.size() - 1;
    for (const TSlot& s : old) {
        if (s.Line < 0) continue;
        size_t i = Home(s.X, s.Z, mask);
        while (slots_[i].Line >= 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TContourJoiner::TEndIndex::Clear() {
    std::fill(slots_.begin(), slots_.end(), TSlot{});
    used_ = 0;
}

void TContourJoiner::TEndIndex::Add(long long cx, long long cz, int line, const TContourPoint& p) {
    // At most half full: the runs stay short.
    if (2 * (used_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Home(cx, cz, mask);
    while (slots_[i].Line >= 0) i = (i + 1) & mask;
    slots_[i] = TSlot{cx, cz, p, line};
    ++used_;
}

void TContourJoiner::TEndIndex::Remove(long long cx, long long cz, int line, const TContourPoint& p) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t i = Home(cx, cz, mask);
    for (;; i = (i + 1) & mask) {
        if (slots_[i].Line < 0) return;
        // The very point stored (bit for bit, so a NaN is found too).
        if (slots_[i].Line == line && slots_[i].X == cx && slots_[i].Z == cz &&
            std::memcmp(&slots_[i].P, &p, sizeof p) == 0)
            break;
    }
    --used_;
    // Later entries of the run whose home is not cyclically in (i, j] move
    // into the gap, so that every entry stays reachable from its home.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        if (slots_[j].Line < 0) break;
        const size_t k = Home(slots_[j].X, slots_[j].Z, mask);
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = TSlot{};
}

void TContourJoiner::Near(const TContourPoint& p, std::vector<TEnd>& out) const {
    // Only the neighbouring cells that a point within reach can lie in
    // (CellOf never decreases, so p's own cell is among them).
    const long long x0 = CellOf(p.X - kReach), x1 = CellOf(p.X + kReach);
    const long long z0 = CellOf(p.Z - kReach), z1 = CellOf(p.Z + kReach);
    for (long long x = x0; x <= x1; ++x)
        for (long long z = z0; z <= z1; ++z)
            ends_.ForEach(x, z, [&](int line, const TContourPoint& e) { out.push_back(TEnd{line, e}); });
}

std::vector<TContourPolyline> TContourJoiner::Polylines() const {
    std::vector<TContourPolyline> out;
    out.reserve(static_cast<size_t>(alive_));
    for (const TLine& line : lines_) {
        if (!line.Alive) continue;
        TContourPolyline& points = out.emplace_back();
        points.reserve(static_cast<size_t>(line.Size));
        // From the front: each point's link that does not lead back.
        for (int prev = -1, at = line.Front; at >= 0;) {
            const TNode& n = nodes_[static_cast<size_t>(at)];
            points.push_back(n.P);
            const int next = n.Link[0] == prev ? n.Link[1] : n.Link[0];
            prev = at;
            at = next;
        }
    }
    return out;
}

void TContourJoiner::Clear() {
    nodes_.clear();
    lines_.clear();
    alive_ = 0;
    ends_.Clear();
}

void TContourJoiner::Add(const TContourPoint& p, const TContourPoint& q) {
    nearP_.clear();
    nearQ_.clear();
    Near(p, nearP_);
    Near(q, nearQ_);
    // The first line in order with an end meeting either point: every such
    // end lies near the point it meets, so the ends found near p are tried
    // against p and those near q against q.
    int first = -1;
    for (const TEnd& e : nearP_)
        if ((first < 0 || e.Line < first) && Meet(e.P, p)) first = e.Line;
    for (const TEnd& e : nearQ_)
        if ((first < 0 || e.Line < first) && Meet(e.P, q)) first = e.Line;
    if (first < 0) {
        const int a = NewNode(p), b = NewNode(q);
        LinkEnds(a, b);
        lines_.push_back(TLine{a, b, 2, true});
        ++alive_;
        Index(p, static_cast<int>(lines_.size()) - 1);
        Index(q, static_cast<int>(lines_.size()) - 1);
        return;
    }
    bool front = true;
    bool addedQ = true;  // the point put on the line: q when p met it
    if (Meet(FrontOf(first), p)) addedQ = true;
    else if (Meet(FrontOf(first), q)) addedQ = false;
    else {
        front = false;
        addedQ = Meet(BackOf(first), p);
    }
    const TContourPoint& added = addedQ ? q : p;
    const int node = NewNode(added);
    TLine& line = lines_[static_cast<size_t>(first)];
    int& end = front ? line.Front : line.Back;
    Unindex(nodes_[static_cast<size_t>(end)].P, first);
    LinkEnds(end, node);
    end = node;
    ++line.Size;
    Index(added, first);
    // The lines near the new end are those found near the point added;
    // only the grown line's ends have moved since.
    if (alive_ > 1) MergeAfterGrowth(first, front, addedQ ? nearQ_ : nearP_);
}

void TContourJoiner::MergeAfterGrowth(int grown, bool atFront, const std::vector<TEnd>& near) {
    const TContourPoint end = atFront ? FrontOf(grown) : BackOf(grown);
    // The first other line in order with an end within the tolerance (the
    // new end is the point added, near which those ends were found).
    int j = -1;
    for (const TEnd& e : near)
        if (e.Line != grown && (j < 0 || e.Line < j) && NearEnd(e.P, end)) j = e.Line;
    if (j < 0) return;
    TLine& line = lines_[static_cast<size_t>(grown)];
    TLine& other = lines_[static_cast<size_t>(j)];
    const bool firstMeets = NearEnd(FrontOf(j), end);
    Unindex(nodes_[static_cast<size_t>(line.Front)].P, grown);
    Unindex(nodes_[static_cast<size_t>(line.Back)].P, grown);
    Unindex(nodes_[static_cast<size_t>(other.Front)].P, j);
    Unindex(nodes_[static_cast<size_t>(other.Back)].P, j);
    // The other line runs on from (or into) the shared point, which is kept
    // once: the other line's where the grown line is put after it, the
    // grown line's where the other is put after the grown one.
    if (atFront) {
        // other ... shared, then the line without its first point.
        if (firstMeets) std::swap(other.Front, other.Back);
        const int second = DropEnd(line.Front);
        LinkEnds(other.Back, second);
        line.Front = other.Front;
    } else {
        // the line, then other without the shared point.
        if (!firstMeets) std::swap(other.Front, other.Back);
        const int second = DropEnd(other.Front);
        LinkEnds(line.Back, second);
        line.Back = other.Back;
    }
    line.Size += other.Size - 1;
    other.Alive = false;
    --alive_;
    Index(nodes_[static_cast<size_t>(line.Front)].P, grown);
    Index(nodes_[static_cast<size_t>(line.Back)].P, grown);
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

}  // namespace

void ContourSegments(const TContourGrid& grid, std::span<const double> levels,
                     const std::function<void(int, const TContourPoint&, const TContourPoint&)>& sink) {
    if (levels.empty() || !grid.Node) return;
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
                for (int m = 1; m <= 4; ++m) {
                    const int m1 = m;
                    const int m2 = 0;
                    const int m3 = m == 4 ? 1 : m + 1;
                    TContourPoint p;
                    TContourPoint q;
                    switch (kCaseTable[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1]) {
                        case 1: p = vertex(m1), q = vertex(m2); break;
                        case 2: p = vertex(m2), q = vertex(m3); break;
                        case 3: p = vertex(m3), q = vertex(m1); break;
                        case 4: p = vertex(m1), q = cut(m2, m3); break;
                        case 5: p = vertex(m2), q = cut(m3, m1); break;
                        case 6: p = vertex(m3), q = cut(m1, m2); break;
                        case 7: p = cut(m1, m2), q = cut(m2, m3); break;
                        case 8: p = cut(m2, m3), q = cut(m3, m1); break;
                        case 9: p = cut(m3, m1), q = cut(m1, m2); break;
                        default: continue;
                    }
                    sink(static_cast<int>(li), p, q);
                }
            }
        }
    }
}

std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels) {
    std::vector<TContourJoiner> joiners;
    return ContourPolylines(grid, levels, joiners);
}

std::vector<std::vector<TContourPolyline>> ContourPolylines(const TContourGrid& grid, std::span<const double> levels,
                                                            std::vector<TContourJoiner>& joiners) {
    joiners.resize(levels.size());
    for (TContourJoiner& j : joiners) j.Clear();
    ContourSegments(grid, levels, [&](int level, const TContourPoint& p, const TContourPoint& q) {
        joiners[static_cast<size_t>(level)].Add(p, q);
    });
    std::vector<std::vector<TContourPolyline>> out;
    out.reserve(levels.size());
    for (auto& j : joiners) out.push_back(j.Polylines());
    return out;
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
