// Bitmap helpers shared by the filters and the rotated gradients.
#pragma once

#include <memory>

#include "charts/canvas/canvas.h"

namespace qmx {

// A new bitmap of w x h holding the resampled bitmap.
std::unique_ptr<TBitmap> ResizedCopy(TBitmap& bitmap, int w, int h);

// Colour model of the hue filter (0..240 scale).
void RGBToHLS(int r, int g, int b, int& h, int& l, int& s);
void HLSToRGB(int h, int l, int s, int& r, int& g, int& b);

// Rotation of a rotated gradient's bitmap by the gradient's angle.
void RotateGradientBitmap(double angle, TBitmap& bitmap);

}  // namespace qmx
