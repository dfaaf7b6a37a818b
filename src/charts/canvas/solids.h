// Arrow outline shared by the canvas and the arrow series.
#pragma once

#include <vector>

#include "charts/canvas/canvas3d.h"

namespace qmx {

// The seven points of an arrow from `from` to `to` (body, head), projected at
// z; empty for a zero-length arrow.
std::vector<TPoint> CalcArrowPolygon(TCanvas3D& canvas, const TPoint& from, const TPoint& to, int headWidth,
                                     int headHeight, int z, double bodyWidthPercent);

}  // namespace qmx
