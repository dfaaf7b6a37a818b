// Every streamed class of the chart engine, made known to the class
// registry streams create objects from. Apart from the engine context so
// that the context, which the series reach, does not include every type.
#include "charts/engine/engine_context.h"

#include "charts/engine/chart.h"
#include "charts/engine/engine_classes_p.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/engine/series_source_p.h"
#include "charts/engine/series_types.h"

namespace qmx {

std::vector<const TClassInfo*> RegisterEngineClasses(TClassRegistry& registry) {
    // One line per streamed engine class.
    const std::vector<const TClassInfo*> classes = {
        &TChartAxis::StaticClassInfo(), &TChartDepthAxis::StaticClassInfo(), &TSeriesMarks::StaticClassInfo(),
        &TMarksItem::StaticClassInfo(), &TChartSeries::StaticClassInfo(), &TSeriesPointer::StaticClassInfo(),
        &TFastLineSeries::StaticClassInfo(), &TPlotSeriesSource::StaticClassInfo(), &TSeriesGroup::StaticClassInfo(),
        &TChartLegend::StaticClassInfo(), &TLegendSymbol::StaticClassInfo(), &TLegendTitle::StaticClassInfo(),
        &TLegendItem::StaticClassInfo(), &TPlotFunction::StaticClassInfo(), &TLineSeries::StaticClassInfo(),
        &THorizLineSeries::StaticClassInfo(), &TPointSeries::StaticClassInfo(), &TAreaSeries::StaticClassInfo(),
        &THorizAreaSeries::StaticClassInfo(), &TChartTitle::StaticClassInfo(), &TChartFootTitle::StaticClassInfo(),
        &TChartWall::StaticClassInfo(), &TChartBackWall::StaticClassInfo(), &TChartLeftWall::StaticClassInfo(),
        &TChartBottomWall::StaticClassInfo(), &TChartRightWall::StaticClassInfo(), &TCustomChart::StaticClassInfo(),
        &TChart::StaticClassInfo(),
        // ==== circled and polar series ====
        &TCircledShadow::StaticClassInfo(), &TCircledEmboss::StaticClassInfo(), &TPolarSeries::StaticClassInfo(),
        &TRadarSeries::StaticClassInfo(), &TPolarBarSeries::StaticClassInfo(),
        // ==== end of circled and polar series ====
        // ==== pie series ====
        &TPieSeries::StaticClassInfo(), &TPieOtherSlice::StaticClassInfo(), &TPieMarks::StaticClassInfo(),
        // ==== end of pie series ====
        // ==== arrow and shape series ====
        &TArrowSeries::StaticClassInfo(), &TChartShape::StaticClassInfo(),
        // ==== end of arrow and shape series ====
        // ==== bubble and Gantt series, basic functions ====
        &TBubbleSeries::StaticClassInfo(), &TGanttSeries::StaticClassInfo(), &TAddPlotFunction::StaticClassInfo(),
        &TSubtractPlotFunction::StaticClassInfo(), &TMultiplyPlotFunction::StaticClassInfo(),
        &TDividePlotFunction::StaticClassInfo(), &THighPlotFunction::StaticClassInfo(),
        &TLowPlotFunction::StaticClassInfo(), &TAveragePlotFunction::StaticClassInfo(),
        &TMedianPlotFunction::StaticClassInfo(), &TModePlotFunction::StaticClassInfo(),
        &TCustomPlotFunction::StaticClassInfo(),
        // ==== end of bubble and Gantt series, basic functions ====
        // ==== 3D point series: the base with Z values, points and bubbles ====
        &TCustom3DSeries::StaticClassInfo(), &TPoint3DSeries::StaticClassInfo(), &TBubble3DSeries::StaticClassInfo(),
        // ==== end of 3D point series ====
    };
    std::vector<const TClassInfo*> added;
    for (const TClassInfo* cls : classes) {
        const bool known = registry.GetClass(cls->Name()) == cls;
        registry.RegisterClass(*cls);
        if (!known) added.push_back(cls);
    }
    return added;
}

}  // namespace qmx
