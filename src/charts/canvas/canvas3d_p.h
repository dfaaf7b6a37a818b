// Geometry helpers of the canvas and its solids.
#pragma once

#include "charts/canvas/canvas.h"

namespace qmx {

inline constexpr TPoint MakePoint(int x, int y) { return TPoint{x, y}; }
inline constexpr TRect MakeRect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

TSize RectSize(const TRect& r);

// Point on the ellipse of r at an angle in degrees; projected at z when z >= 1.
TPoint PointOnEllipse(TCanvas3D& canvas, const TRect& r, double angleDegrees, int z);

}  // namespace qmx
