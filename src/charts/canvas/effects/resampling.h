// High-quality bitmap resizing (separable two-pass filter with fixed-point
// weights: Lanczos-3 for best quality, a triangle kernel for speed) and two
// small geometry helpers.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace qmx {

class TBitmap;

// Largest work bitmap the effects allocate at draw time (per side and in
// bytes); larger requests draw nothing rather than exhaust memory.
inline constexpr int kMaxEffectBitmapSide = 16384;
inline constexpr int64_t kMaxEffectBitmapBytes = int64_t{256} * 1024 * 1024;
// True when a w x h 24-bit work bitmap stays within the caps.
bool EffectBitmapFits(int64_t w, int64_t h);

// Replaces the destination's content with the source resized to the
// destination's size. Nothing happens unless both are at least 2 x 2.
void ResampleBitmap(TBitmap& source, TBitmap& destination);
void ResampleBitmapQuality(TBitmap& source, TBitmap& destination, bool fast);

// The point at `distance` from `end` towards `start`.
TPoint CalcPointBeforeEnd(const TPoint& start, const TPoint& end, int distance);
double PointDistance(double dx, double dy);

}  // namespace qmx
