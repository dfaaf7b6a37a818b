// An axis scaled by hand, for tests and benchmarks that draw or convert
// without a chart's drawing pass.
#pragma once

#include "charts/engine/chart.h"

namespace qmx::test {

// An axis over minimum..maximum spanning start..end pixels, as a drawing
// pass leaves it.
inline void ScaleAxis(TChartAxis& a, double minimum, double maximum, int start, int end) {
    a.ScaleMinimum = minimum;
    a.ScaleMaximum = maximum;
    a.PixelStart = start;
    a.PixelEnd = end;
    a.PixelSize = end - start;
    a.PixelCenter = (start + end) / 2;
    a.RecalcScale();
}

}  // namespace qmx::test
