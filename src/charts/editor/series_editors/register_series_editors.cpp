#include "charts/editor/series_editors/bar_editors_p.h"
#include "charts/editor/series_editors/bubble_arrow_gantt_editors_p.h"
#include "charts/editor/series_editors/fastline_shape_editors_p.h"
#include "charts/editor/series_editors/line_area_editors_p.h"
#include "charts/editor/series_editors/pie_editors_p.h"
#include "charts/editor/series_editors/pointer_editor_p.h"
#include "charts/editor/series_editors/series_editor_tabs_p.h"

namespace qmx {

// The series page finds each editor by the name its series answers; the
// stacking editor is reached through the bar editor's tab only, but is
// registered like the others.
void RegisterSeriesEditors(TClassRegistry& registry) {
    registry.Register<TSeriesPointerEditor>();
    registry.Register<TCustomSeriesEditor>();
    registry.Register<TAreaSeriesEditor>();
    registry.Register<TBarSeriesEditor>();
    registry.Register<TStackBarSeriesEditor>();
    // The circled editor, too, is reached only through the pie editor's tab.
    registry.Register<TPieSeriesEditor>();
    registry.Register<TCircledSeriesEditor>();
    // Bubble, arrow, Gantt, fast line and shape.
    registry.Register<TBubbleSeriesEditor>();
    registry.Register<TArrowSeriesEditor>();
    registry.Register<TGanttSeriesEditor>();
    registry.Register<TFastLineSeriesEditor>();
    registry.Register<TChartShapeEditor>();
}

}  // namespace qmx
