// Draw-time limits of the effects' work bitmaps and small geometry helpers.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace qmx {

// Largest work bitmap the effects allocate at draw time (per side and in
// bytes); larger requests draw nothing rather than exhaust memory.
inline constexpr int kMaxEffectBitmapSide = 16384;
inline constexpr int64_t kMaxEffectBitmapBytes = int64_t{256} * 1024 * 1024;
// True when a w x h 24-bit work bitmap stays within the caps.
bool EffectBitmapFits(int64_t w, int64_t h);

// The point at `distance` from `end` towards `start`.
TPoint CalcPointBeforeEnd(const TPoint& start, const TPoint& end, int distance);
double PointDistance(double dx, double dy);

}  // namespace qmx
