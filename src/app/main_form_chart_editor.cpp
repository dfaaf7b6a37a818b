// The main window's chart editor: one component, opened on whichever live
// measurement chart the operator double-clicks.
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"

namespace qmx {

void TMainForm::CreateChartEditor() {
    ChartEditor1 = new TChartEditor(this);
    ChartEditor1->SetName("ChartEditor1");
    ChartEditor1->Context = &shell_.ChartEditor();
    ConfigureProgramChartEditor(*ChartEditor1);
}

void TMainForm::BindChartEditor(TChart& chart) {
    chart.OnDblClick = [this](TObject& sender) {
        if (ChartEditor1) EditChartOnDoubleClick(*ChartEditor1, sender);
    };
}

}  // namespace qmx
