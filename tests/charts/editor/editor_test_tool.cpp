/*
 * Defines the class information of a test chart tool and its editor form, which shows one label
 * saying there are no settings.
 */
#include "editor_test_tool.h"

#include "platform/controls/stdctrls.h"

namespace qmx {

QMX_BEGIN_CLASS(TTestMarkerTool, TChartTool)
QMX_END_CLASS()

TTestMarkerToolEditor::TTestMarkerToolEditor(TComponent* owner) : TEditorForm(owner) {
    auto* label = MakeControl<TLabel>(this, this, "LMarker", 8, 8, 200, 16);
    label->SetCaption("Marker tool: no settings");
    SetBounds(0, 0, 240, 120);
}

QMX_BEGIN_CLASS(TTestMarkerToolEditor, TEditorForm)
QMX_END_CLASS()

}  // namespace qmx
