// Whether a chart draws on a bitmap at one pixel a unit: the fast paths that
// leave out what the pixels would not show hold only there. A metafile or a
// printer keeps every piece for another resolution, a canvas of entities the
// pieces themselves.
#pragma once

namespace qmx {

class ISeriesParentChart;

bool DrawsOnABitmapAtOnePixelAUnit(const ISeriesParentChart& chart);

}  // namespace qmx
