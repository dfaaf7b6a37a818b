#include "charts/series/iso_bands_p.h"

#include <algorithm>
#include <cmath>

namespace qmx {

namespace {

constexpr double kUnitCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// A point on the cell's outline: a corner or a level crossing, with the
// value there (values vary linearly along each edge).
struct TOutlinePoint {
    TIsoVertex Vertex;
    double Value = 0;
    bool Upward = false;  // a crossing passed from below to above going round
    int Partner = -1;  // the other end of its cut
};

double PolygonArea(const std::vector<TIsoVertex>& vs) {
    double a = 0;
    for (size_t i = 0; i < vs.size(); ++i) {
        const auto p = IsoVertexInUnitCell(vs[i]);
        const auto q = IsoVertexInUnitCell(vs[(i + 1) % vs.size()]);
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

bool SamePlace(const TIsoVertex& a, const TIsoVertex& b) {
    const auto p = IsoVertexInUnitCell(a);
    const auto q = IsoVertexInUnitCell(b);
    return std::fabs(p[0] - q[0]) < 1e-12 && std::fabs(p[1] - q[1]) < 1e-12;
}

}  // namespace

std::array<double, 2> IsoVertexInUnitCell(const TIsoVertex& v) {
    if (v.IsCorner()) return {kUnitCorner[v.Corner][0], kUnitCorner[v.Corner][1]};
    const double* a = kUnitCorner[v.From];
    const double* b = kUnitCorner[v.To];
    return {a[0] + v.T * (b[0] - a[0]), a[1] + v.T * (b[1] - a[1])};
}

TIsoCellBands CutCellIntoBands(const std::array<double, 4>& values, std::span<const double> levels) {
    TIsoCellBands out;
    for (double v : values)
        if (!std::isfinite(v)) return out;
    const double lowest = *std::min_element(values.begin(), values.end());
    const double highest = *std::max_element(values.begin(), values.end());
    const int count = static_cast<int>(levels.size());
    int firstBand = 0;
    while (firstBand < count && !(levels[static_cast<size_t>(firstBand)] > lowest)) ++firstBand;
    if (firstBand == count) return out;
    // The levels that cut the cell: strictly between its lowest and highest.
    int lastCut = firstBand;
    while (lastCut < count && levels[static_cast<size_t>(lastCut)] < highest) ++lastCut;

    std::vector<TOutlinePoint> outline;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        TOutlinePoint corner;
        corner.Vertex.Corner = i;
        corner.Value = values[static_cast<size_t>(i)];
        outline.push_back(corner);
        const double vi = values[static_cast<size_t>(i)];
        const double vj = values[static_cast<size_t>(j)];
        const int low = vi < vj ? i : j;
        const int high = vi < vj ? j : i;
        const double vLow = std::min(vi, vj);
        const double vHigh = std::max(vi, vj);
        auto addCrossing = [&](int a) {
            const double level = levels[static_cast<size_t>(a)];
            if (!(vLow < level && level <= vHigh)) return;
            TOutlinePoint p;
            p.Vertex.From = low;
            p.Vertex.To = high;
            p.Vertex.Level = a;
            const double den = vHigh - vLow;
            p.Vertex.T = (level - vLow) / (den == 0 ? 1 : den);
            p.Value = level;
            p.Upward = vi < vj;
            outline.push_back(p);
        };
        // Going round, levels come in the order the values pass them.
        if (vi < vj)
            for (int a = firstBand; a < lastCut; ++a) addCrossing(a);
        else
            for (int a = lastCut - 1; a >= firstBand; --a) addCrossing(a);
    }

    // Pair the crossings of each level into cuts.
    const double mean = (values[0] + values[1] + values[2] + values[3]) / 4;
    const int n = static_cast<int>(outline.size());
    for (int a = firstBand; a < lastCut; ++a) {
        std::vector<int> at;
        for (int k = 0; k < n; ++k)
            if (!outline[static_cast<size_t>(k)].Vertex.IsCorner() && outline[static_cast<size_t>(k)].Vertex.Level == a)
                at.push_back(k);
        if (at.size() == 2) {
            outline[static_cast<size_t>(at[0])].Partner = at[1];
            outline[static_cast<size_t>(at[1])].Partner = at[0];
        } else if (at.size() == 4) {
            // Round the outline the crossings alternate up and down. A cut
            // runs from a crossing round the corner it encloses to the next
            // crossing: round the low corners when the high part holds
            // together, else round the high ones.
            const bool highConnected = mean >= levels[static_cast<size_t>(a)];
            for (size_t k = 0; k < 4; ++k) {
                const TOutlinePoint& p = outline[static_cast<size_t>(at[k])];
                const bool startsCut = highConnected ? !p.Upward : p.Upward;
                if (!startsCut) continue;
                const int q = at[(k + 1) % 4];
                outline[static_cast<size_t>(at[k])].Partner = q;
                outline[static_cast<size_t>(q)].Partner = at[k];
            }
        } else {
            continue;  // not reachable: crossings of a level come in pairs
        }
        for (int k : at) {
            const int partner = outline[static_cast<size_t>(k)].Partner;
            if (partner > k)
                out.Cuts.push_back(
                    {a, outline[static_cast<size_t>(k)].Vertex, outline[static_cast<size_t>(partner)].Vertex});
        }
    }

    // Each arc of the outline (point k to k + 1) lies in one band; the faces
    // are traced along the outline, crossing the cell along a cut wherever
    // the outline meets one.
    auto bandOfArc = [&](int k) {
        const double mid =
            (outline[static_cast<size_t>(k)].Value + outline[static_cast<size_t>((k + 1) % n)].Value) / 2;
        return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), mid) - levels.begin());
    };
    std::vector<bool> used(static_cast<size_t>(n), false);
    std::vector<TIsoBandPolygon> polygons;
    for (int start = 0; start < n; ++start) {
        if (used[static_cast<size_t>(start)]) continue;
        const int band = bandOfArc(start);
        TIsoBandPolygon poly;
        poly.Band = band;
        int arc = start;
        int guard = 0;
        do {
            used[static_cast<size_t>(arc)] = true;
            poly.Vertices.push_back(outline[static_cast<size_t>(arc)].Vertex);
            const int next = (arc + 1) % n;
            const int partner = outline[static_cast<size_t>(next)].Partner;
            if (partner >= 0) {
                poly.Vertices.push_back(outline[static_cast<size_t>(next)].Vertex);
                arc = partner;
            } else {
                arc = next;
            }
        } while (arc != start && ++guard <= 2 * n);
        if (band >= count) continue;
        // Crossings that fall on a corner leave repeated places behind.
        std::vector<TIsoVertex> clean;
        for (const TIsoVertex& v : poly.Vertices)
            if (clean.empty() || !SamePlace(clean.back(), v)) clean.push_back(v);
        while (clean.size() > 1 && SamePlace(clean.front(), clean.back())) clean.pop_back();
        if (clean.size() < 3 || std::fabs(PolygonArea(clean)) < 1e-12) continue;
        poly.Vertices = std::move(clean);
        polygons.push_back(std::move(poly));
    }
    std::stable_sort(polygons.begin(), polygons.end(),
                     [](const TIsoBandPolygon& a, const TIsoBandPolygon& b) { return a.Band < b.Band; });
    out.Polygons = std::move(polygons);
    return out;
}

}  // namespace qmx
