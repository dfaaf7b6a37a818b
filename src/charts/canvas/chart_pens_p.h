// How the canvas realises a chart pen as a device pen.
#pragma once

#include <cstdint>

#include "charts/canvas/canvas.h"

namespace qmx {

// The geometric-pen style bits of a chart pen (type, style, end and join).
uint32_t ChartPenGdiStyle(const TChartPen& pen);

}  // namespace qmx
