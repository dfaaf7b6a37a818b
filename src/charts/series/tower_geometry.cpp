/*
 * Computes arrow head wings and the orders in which a tower grid is walked. Walk lists the nodes
 * column by column, and the two order functions only choose its directions, so painting and hit
 * testing run through depth in opposite ways.
 */
#include "charts/series/tower_geometry_p.h"

#include <cmath>

#include "charts/canvas/canvas.h"

namespace qmx {

std::array<TPoint, 2> ArrowHeadWings(int x, int y, const TPoint& from, const TPoint& to, int length, int halfWidth) {
    // Screen Y grows downward, so the Y difference is flipped to get an ordinary angle. With
    // length 4 and half width 2, a line from (0, 0) to (10, 0) gives a tip at (10, 0) the wings
    // (6, -2) and (6, 2).
    const double theta = std::atan2(static_cast<double>(from.Y - to.Y), static_cast<double>(to.X - from.X));
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double w = length;
    const double h = halfWidth;
    return {TPoint{x + RoundHalfEven(-w * c - h * s), y + RoundHalfEven(w * s - h * c)},
            TPoint{x + RoundHalfEven(-w * c + h * s), y + RoundHalfEven(w * s + h * c)}};
}

namespace {

std::vector<TGridNode> Walk(int numX, int numZ, bool xUp, bool zUp) {
    std::vector<TGridNode> out;
    if (numX <= 0 || numZ <= 0) return out;
    out.reserve(static_cast<size_t>(numX) * static_cast<size_t>(numZ));
    for (int i = 0; i < numX; ++i) {
        const int x = xUp ? 1 + i : numX - i;
        for (int k = 0; k < numZ; ++k) out.push_back({x, zUp ? 1 + k : numZ - k});
    }
    return out;
}

}  // namespace

std::vector<TGridNode> TowerDrawOrder(int numX, int numZ, bool depthReversed, bool valuesForward) {
    // The far rows first: the back row is row 1 when the depth axis runs
    // against the viewer.
    return Walk(numX, numZ, valuesForward, depthReversed);
}

std::vector<TGridNode> TowerHitOrder(int numX, int numZ, bool depthReversed, bool valuesForward) {
    if (depthReversed) return Walk(numX, numZ, valuesForward, false);
    return Walk(numX, numZ, false, true);
}

}  // namespace qmx
