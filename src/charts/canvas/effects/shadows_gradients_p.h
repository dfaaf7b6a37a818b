// Gradient band painting inside the effects layer.
#pragma once

#include "charts/canvas/canvas.h"

namespace qmx {

// Band painting of a gradient fill (the canvas's FillGradientRect): linear
// directions in at most 256 bands, corner and centre fills, diagonals.
void FillGradientBands(TPlotCanvas3D& canvas, const TRect& r, const TGradientFill& fill);
// Colour of step i of n between c1 and c2 under a balance.
TColor GradientStepColor(TColor c1, TColor c2, int i, int n, int balance);

}  // namespace qmx
