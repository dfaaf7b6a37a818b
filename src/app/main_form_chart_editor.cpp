// The main window's chart editor: one component, opened on whichever live
// measurement chart the operator double-clicks.
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "link/head_link.h"
#include "link/signal_thread.h"
#include "modes/shell/navigation.h"
#include "platform/controls/notebook.h"

namespace qmx {

void TMainForm::CreateChartEditor() {
    ChartEditor1 = new TChartEditor(this);
    ChartEditor1->SetName("ChartEditor1");
    ChartEditor1->SetContext(&shell_.ChartEditor());
    ConfigureProgramChartEditor(*ChartEditor1);
    // A double click let through while the signal thread's handed-over call
    // draws a point waits until that call has returned.
    ChartEditor1->Opening.Busy = [this] {
        const TOdczytSygnaluThread* thread = shell_.Link().Signal.Thread();
        return thread && thread->InHandOver();
    };
}

std::string TMainForm::ShownPageName() const {
    return ModePageCaption(MainNotebook->GetPageIndex(), state_.Modes, state_.Fields.CurrentFileName,
                           [this](const char* key) { return Text(key); });
}

TMainForm::TChartMaker TMainForm::PageChartMaker(bool editable) {
    return [this, editable](TWinControl& parent, const char* name) {
        auto* chart = new TChart(this, &shell_.ChartLibrary());
        chart->SetName(name);
        chart->SetParent(&parent);
        chart->SetEngineContext(&shell_.ChartEngine());
        if (editable) BindChartEditor(*chart);
        return chart;
    };
}

void TMainForm::BindChartEditor(TChart& chart) {
    chart.OnDblClick = [this](TObject& sender) {
        if (ChartEditor1) EditChartOnDoubleClick(*ChartEditor1, sender, ShownPageName());
    };
}

}  // namespace qmx
