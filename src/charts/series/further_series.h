// Registration of the further series types with an engine context: the
// smoothing function joins the type registry (gallery page "Extended") and
// becomes the context's smoothing factory, which smoothed line and area
// series use. The application calls it once after making the context;
// unregistering takes both back.
#pragma once

namespace qmx {

class TChartEngineContext;

void RegisterFurtherSeriesTypes(TChartEngineContext& context);
void UnregisterFurtherSeriesTypes(TChartEngineContext& context);

// The 3D grid family on the gallery page "3D" (surface, water fall, colour
// grid), in gallery order; part of the further types.
void RegisterGrid3DSeriesTypes(TChartEngineContext& context);
void UnregisterGrid3DSeriesTypes(TChartEngineContext& context);

// Every series and function type the application offers, in gallery order:
// the standard types first, then the engine's other series and function
// types, then the further ones.
void RegisterChartTypes(TChartEngineContext& context);

}  // namespace qmx
