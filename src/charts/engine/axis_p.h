// The arithmetic of the axes' scales and pixels that only the engine uses.
#pragma once


namespace qmx {

// The next larger value of the 1-2-5 series: 1 → 2, 2 → 5, 5 → 10, 9.99 → 10,
// 0.05 → 0.1. Zero, negatives, NaN and infinities give 1.
double NextNiceStep(double x);

// The pixel a value takes; values outside what an int holds saturate.
int SaturatedRound(double x);

}  // namespace qmx
