// The standard series types the gallery lists first: line, area, point,
// pie, fast line, horizontal line and horizontal area, in that order. The
// bar and horizontal bar series come with a later library, which inserts
// its two entries at indexes 1 and 2 (after the line) when it installs
// itself, so the gallery keeps the standard order. Its source also holds
// the registration of the engine's further types (declared beside each
// type), which keeps the engine context out of the series types.
#pragma once

namespace qmx {

class TChartEngineContext;

// Enters the standard types in the context's type registry (which also
// makes their classes known to the stream reader). The program calls it
// once when it sets up its chart engine, before the further types; a second
// call adds nothing.
void RegisterSeriesUnitTypes(TChartEngineContext& context);

}  // namespace qmx
