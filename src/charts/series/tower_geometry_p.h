// The window-free geometry of the vector and tower series: the two wings
// of an arrow head, the order in which towers are painted (far ones first)
// and the order in which the hit test tries them (near ones first). Pure
// functions; any thread.
#pragma once

#include <array>
#include <vector>

#include "platform/graphics/graphics.h"

namespace qmx {

// The wing ends of an arrow head whose tip is (x, y) on a line running from
// projected point from to projected point to on the screen: length along
// the line, halfWidth across it; both wings point back along the line.
std::array<TPoint, 2> ArrowHeadWings(int x, int y, const TPoint& from, const TPoint& to, int length, int halfWidth);

// A grid node, 1-based.
struct TGridNode {
    int X = 0;
    int Z = 0;
    constexpr bool operator==(const TGridNode&) const = default;
};

// The painting order of the towers: X outer, Z inner, each from the far end.
std::vector<TGridNode> TowerDrawOrder(int numX, int numZ, bool depthReversed, bool valuesForward);

// The order in which the towers are tried under the mouse.
std::vector<TGridNode> TowerHitOrder(int numX, int numZ, bool depthReversed, bool valuesForward);

}  // namespace qmx
