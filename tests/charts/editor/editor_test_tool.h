// A tool that only the tests register: a description and an editor form.
#pragma once

#include <string>

#include "charts/editor/editor_foundation_p.h"
#include "charts/engine/series.h"

namespace qmx {

class TTestMarkerTool : public TChartTool {
    QMX_DECLARE_CLASS(TTestMarkerTool)
public:
    explicit TTestMarkerTool(TComponent* owner) : TChartTool(owner) {}
    void ChartEvent(TChartToolEvent) override {}
    std::string Description() const override { return "Marker " + GetName(); }
    std::string EditorClassName() const override { return "TTestMarkerToolEditor"; }
};

class TTestMarkerToolEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TTestMarkerToolEditor)
public:
    explicit TTestMarkerToolEditor(TComponent* owner);
};

}  // namespace qmx
