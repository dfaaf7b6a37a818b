#include "editor_test_tool.h"

namespace qmx {

QMX_BEGIN_CLASS(TTestMarkerTool, TChartTool)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TTestMarkerToolEditor, TEditorForm)
QMX_END_CLASS()

}  // namespace qmx
