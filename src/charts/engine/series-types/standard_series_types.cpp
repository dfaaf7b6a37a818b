#include "charts/engine/series-types/standard_series_types.h"

#include "charts/engine/engine_context.h"
#include "charts/engine/series-types/series_fastline.h"
#include "charts/engine/series-types/series_line.h"
#include "charts/engine/series-types/series_pie.h"

namespace qmx {

void RegisterSeriesUnitTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    const TChartTextRef standard{TChartTextGroup::GalleryPages, "Standard"};
    auto text = [](const char* key) { return TChartTextRef{TChartTextGroup::SeriesTypes, key}; };
    // The bar library inserts "Bar" and "Horizontal\rBar" after the line.
    types.RegisterStandardSeriesType(&TLineSeries::StaticClassInfo(), text("Line"));
    types.RegisterStandardSeriesType(&TAreaSeries::StaticClassInfo(), text("Area"));
    types.RegisterStandardSeriesType(&TPointSeries::StaticClassInfo(), text("Point"));
    types.RegisterSeriesType(&TPieSeries::StaticClassInfo(), text("Pie"), standard, 1);
    types.RegisterStandardSeriesType(&TFastLineSeries::StaticClassInfo(), text("Fast Line"));
    types.RegisterSeriesType(&THorizLineSeries::StaticClassInfo(), text("Horizontal\rLine"), standard, 1);
    types.RegisterSeriesType(&THorizAreaSeries::StaticClassInfo(), text("Horizontal\rArea"), standard, 1);
}

}  // namespace qmx
