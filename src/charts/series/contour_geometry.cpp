#include "charts/series/contour_geometry.h"

#include <algorithm>
#include <cmath>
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
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(10000.0 * (std::fabs(a.X - b.X) + std::fabs(a.Z - b.Z))) == 0;
}

namespace {

bool NearEnd(const TContourPoint& a, const TContourPoint& b) {
    return std::fabs(a.X - b.X) <= 0.0001 && std::fabs(a.Z - b.Z) <= 0.0001;
}

// Wider than both tolerances (0.00005 a side for Meet, 0.0001 for the
// merge), so that two points that may join lie in neighbouring cells.
constexpr double kCell = 0.0002;

long long CellIndex(double v) {
    const double c = std::floor(v / kCell);
    constexpr double kLimit = 4.0e18;
    if (!(c > -kLimit)) return -static_cast<long long>(kLimit);
    if (!(c < kLimit)) return static_cast<long long>(kLimit);
    return static_cast<long long>(c);
}

}  // namespace

void TContourJoiner::TPoints::Regrow(size_t front, size_t back) {
    // Room for at least as many again at the side that ran out.
    const size_t n = size();
    std::vector<TContourPoint> grown(n + front + back);
    std::copy(begin(), end(), grown.begin() + static_cast<std::ptrdiff_t>(front));
    buf_ = std::move(grown);
    head_ = front;
    tail_ = front + n;
}

void TContourJoiner::TPoints::push_front(const TContourPoint& p) {
    if (head_ == 0) Regrow(size() + 4, buf_.size() - tail_);
    buf_[--head_] = p;
}

void TContourJoiner::TPoints::push_back(const TContourPoint& p) {
    if (tail_ == buf_.size()) Regrow(head_, size() + 4);
    buf_[tail_++] = p;
}

void TContourJoiner::TPoints::append(const TContourPoint* from, const TContourPoint* to) {
    // [from, to) lies in another line's buffer.
    const size_t n = static_cast<size_t>(to - from);
    if (buf_.size() - tail_ < n) Regrow(head_, n + size());
    std::copy(from, to, buf_.begin() + static_cast<std::ptrdiff_t>(tail_));
    tail_ += n;
}

void TContourJoiner::TPoints::prepend(const TContourPoint* from, const TContourPoint* to) {
    const size_t n = static_cast<size_t>(to - from);
    if (head_ < n) Regrow(n + size(), buf_.size() - tail_);
    head_ -= n;
    std::copy(from, to, buf_.begin() + static_cast<std::ptrdiff_t>(head_));
}

TContourJoiner::TCellKey TContourJoiner::CellOf(const TContourPoint& p) { return {CellIndex(p.X), CellIndex(p.Z)}; }

void TContourJoiner::Index(const TContourPoint& end, int line) { ends_.emplace(CellOf(end), line); }

void TContourJoiner::Unindex(const TContourPoint& end, int line) {
    auto [from, to] = ends_.equal_range(CellOf(end));
    for (auto it = from; it != to; ++it)
        if (it->second == line) {
            ends_.erase(it);
            return;
        }
}

void TContourJoiner::Near(const TContourPoint& p, double tolerance, std::vector<int>& out) const {
    // Only the neighbouring cells that a point within tolerance can reach.
    const TCellKey c = CellOf(p);
    const long long x0 = CellIndex(p.X - tolerance), x1 = CellIndex(p.X + tolerance);
    const long long z0 = CellIndex(p.Z - tolerance), z1 = CellIndex(p.Z + tolerance);
    for (long long x = std::min(x0, c.first); x <= std::max(x1, c.first); ++x)
        for (long long z = std::min(z0, c.second); z <= std::max(z1, c.second); ++z) {
            auto [from, to] = ends_.equal_range({x, z});
            for (auto it = from; it != to; ++it) out.push_back(it->second);
        }
}

std::vector<TContourPolyline> TContourJoiner::Polylines() const {
    std::vector<TContourPolyline> out;
    out.reserve(static_cast<size_t>(alive_));
    for (const auto& line : lines_)
        if (line->Alive) out.emplace_back(line->Points.begin(), line->Points.end());
    return out;
}

void TContourJoiner::Add(const TContourPoint& p, const TContourPoint& q) {
    // Meet: within 0.00005 in X and in Z at most; a little more for the
    // rounding of the cell positions.
    constexpr double kMeetReach = 0.00006;
    candidates_.clear();
    Near(p, kMeetReach, candidates_);
    Near(q, kMeetReach, candidates_);
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    for (int i : candidates_) {
        auto& line = lines_[static_cast<size_t>(i)]->Points;
        bool front = true;
        TContourPoint added;
        if (Meet(line.front(), p)) added = q;
        else if (Meet(line.front(), q)) added = p;
        else {
            front = false;
            if (Meet(line.back(), p)) added = q;
            else if (Meet(line.back(), q)) added = p;
            else continue;
        }
        if (front) {
            Unindex(line.front(), i);
            line.push_front(added);
            Index(line.front(), i);
        } else {
            Unindex(line.back(), i);
            line.push_back(added);
            Index(line.back(), i);
        }
        if (alive_ > 1) MergeAfterGrowth(i, front);
        return;
    }
    lines_.push_back(std::make_unique<TLine>(TLine{TPoints(p, q), true}));
    ++alive_;
    Index(p, static_cast<int>(lines_.size()) - 1);
    Index(q, static_cast<int>(lines_.size()) - 1);
}

void TContourJoiner::MergeAfterGrowth(int grown, bool atFront) {
    const TContourPoint end = atFront ? lines_[static_cast<size_t>(grown)]->Points.front()
                                      : lines_[static_cast<size_t>(grown)]->Points.back();
    constexpr double kMergeReach = 0.00011;
    candidates_.clear();
    Near(end, kMergeReach, candidates_);
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    for (int j : candidates_) {
        if (j == grown) continue;
        auto& other = lines_[static_cast<size_t>(j)]->Points;
        const bool firstMeets = NearEnd(other.front(), end);
        if (!firstMeets && !NearEnd(other.back(), end)) continue;
        auto& line = lines_[static_cast<size_t>(grown)]->Points;
        Unindex(line.front(), grown);
        Unindex(line.back(), grown);
        Unindex(other.front(), j);
        Unindex(other.back(), j);
        // Orient the other line so that it runs on from (or into) the shared
        // point, which is kept once.
        // The shorter of the two is copied onto the longer.
        if (atFront) {
            // other ... shared, then line without its first point.
            if (firstMeets) other.reverse();
            if (other.size() <= line.size()) {
                line.pop_front();
                line.prepend(other.begin(), other.end());
            } else {
                other.append(line.begin() + 1, line.end());
                std::swap(line, other);
            }
        } else {
            // line, then other without the shared point.
            if (!firstMeets) other.reverse();
            if (other.size() <= line.size()) {
                line.append(other.begin() + 1, other.end());
            } else {
                other.pop_front();
                other.prepend(line.begin(), line.end());
                std::swap(line, other);
            }
        }
        lines_[static_cast<size_t>(j)]->Alive = false;
        lines_[static_cast<size_t>(j)]->Points.clear();
        --alive_;
        Index(line.front(), grown);
        Index(line.back(), grown);
        return;
    }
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
    std::vector<TContourJoiner> joiners(levels.size());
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
