// The positioning report page (page 4), the
// table page (page 5) and the insert-cycle dialog: what their window-free
// logic reaches of page 3, the settings, the machine tables and the
// report forms.
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "config/machine_limits.h"
#include "core/language.h"
#include "evaluation/machine_limits.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/common/open_progress_notice.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/positioning/positioning_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// Needs page 3 and makes nothing without it, since the callbacks below reach into that page. The
// order matters: the limits and the insert dialog come first, then the report page, then the table
// page, whose callback holds a reference to the report page. FreePositioningResults undoes this.
void TPageWiring::CreatePositioningResults(TMainForm& mf) {
    if (!mf.positioningPage_) return;
    // The callbacks below capture this reference, so it has to outlive the report page: page 3
    // must not be destroyed while the report page can still call them.
    TPositioningPage& measuring = mf.positioningPage_->Page();
    // Worked out anew on each call, so a changed unit shows at once. The rotary flag here comes
    // from Modes.RotaryRun, where page 3's own units take Modes.RotaryMode.
    const auto units = [&mf] {
        TUnitSettings u = mf.shell_.Settings.Units;
        u.RotaryMode = mf.state_.Modes.RotaryRun;
        u.ProgramMode = mf.state_.Modes.ProgramMode;
        return u;
    };
    const auto fileName = [&mf] { return mf.state_.Fields.CurrentFileName; };
    const auto znr = [&mf] { return mf.headStart_ && mf.headStart_->ZnrHead(); };
    mf.machineLimits_ = std::make_unique<TMachineTablesLimits>(mf.shell_.MachineTables());
    // Without an application object the dialog stays null, and ShowInsertCycle below then answers
    // 0.
    if (TApplication* app = mf.Application())
        mf.insertCycleDialog_ =
            std::make_unique<TInsertCycleDialog>(TInsertCycleContext{*app, mf.shell_.Language(), mf.state_.Fields});

    TPositioningReportContext c{mf.state_, mf.positioningRun_};
    c.ZnrHead = znr;
    c.FileName = fileName;
    c.RestartSignal = [&mf] { mf.shell_.Link().Signal.RestartOdczytSygnalu(); };
    c.ForwardOnly = [&mf] { return mf.sampling_ && mf.sampling_->AveragingSession.Settings.ForwardOnly; };
    c.Units = units;
    // Returns a reference, not a copy: whatever the report page writes through it changes page 3's
    // live option directly.
    c.GridShowsReference = [&mf]() -> bool& { return mf.positioningPage_->Page().Live.Options.ShowTargetColumn; };
    // Index 1 is the three-axis type and 0 the other. The change handler is then called
    // explicitly, after the index is set, so that it works on the new choice.
    c.SetPositioningType = [&mf](bool threeAxis) {
        mf.positioningPage_->SetTypeIndex(threeAxis ? 1 : 0);
        mf.positioningPage_->Page().PozycjonowanieTypPomiaruComboBoxChange();
    };
    c.FinishMeasurement = [&measuring] { measuring.FinishPositioningMeasurement(); };
    c.MenuButton = [&measuring] { measuring.PozycjonowanieRaportPrzegladanieMenuButtonClick(); };
    c.MeasureNextCycle = [&measuring] { measuring.PozycjonowanieCyklNastepnyButtonClick(); };
    // File/Open as the page's add button, which adds the file's cycles.
    c.OpenAppend = [&mf] {
        // The report page does not exist yet when this callback is made, so it is looked up
        // through mf at the time of the call.
        mf.OtworzMenuItemClick(
            mf.positioningReportPage_->BrowseButtons[static_cast<int>(TReportBrowseButton::Add)]);
    };
    c.ShowInsertCycle = [&mf]() -> uint8_t {
        return mf.insertCycleDialog_ ? mf.insertCycleDialog_->ShowInsertCycle() : uint8_t{0};
    };
    c.ParametersDialog = [&mf] { return mf.ModeReports().ShowReportChartParametersDialog(); };
    // Asked first by every evaluation: the machine tables open here when
    // still unopened, and their opening fills the machine lists it reads next.
    c.Limits = [&mf]() -> IMachineLimits* {
        mf.shell_.MachineTables().EnsureOpen();
        return mf.machineLimits_.get();
    };
    // The report chart's error axis keeps the second pair of automatic flags.
    c.AutoScalePair = [&mf] {
        return std::pair<bool*, bool*>{&mf.state_.Fields.AxisAutoScale[2], &mf.state_.Fields.AxisAutoScale[3]};
    };
    // Both flags go back to automatic each time the pages are made. Entries 0 and 1, the live
    // chart's pair, are left as they are.
    mf.state_.Fields.AxisAutoScale[2] = mf.state_.Fields.AxisAutoScale[3] = true;
    TPositioningReportFormInputs in;
    in.ChartLibrary = &mf.shell_.ChartLibrary();
    // The dialog is kept in the callback's own captured pointer, hence mutable: it is built on the
    // first call and used again on later ones. With no application the call returns false and the
    // next call tries again.
    in.AxisDialog = [&mf, units, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                                  bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = mf.Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(
                TAxisScalingContext{*app, mf.shell_.Language(), mf.state_.Fields, units});
        }
        return dialog->ShowAxisScalingForm(axis, 1, false, autoMaximum, autoMinimum);
    };
    in.ProcessMessages = [&mf] {
        // During a long open its progress decides when messages pass.
        if (mf.openNotice_ && mf.openNotice_->StepRunningOpen()) return;
        if (TApplication* app = mf.Application()) app->ProcessMessages();
    };
    // Both c and in are moved from here and must not be read afterwards. The lambdas units, znr
    // and fileName were copied into c, so the table page can still use them.
    mf.positioningReportPage_ = std::make_unique<TPositioningReportForm>(
        mf.PageHost(), *mf.MainNotebook->Page(pgPositioningReport), std::move(c), std::move(in));
    TPositioningReportPage& report = mf.positioningReportPage_->Page();
    mf.SetPageFace(pgPositioningReport, &report);
    mf.MenuItem("WszystkieCykleMenuItem")->OnClick = [&mf](TObject&) {
        // The menu item keeps this handler after FreePositioningResults has run, so the page is
        // tested on every click.
        if (mf.positioningReportPage_) mf.positioningReportPage_->Page().AllCyclesToggled();
    };

    TPositioningTableContext t{mf.state_, mf.positioningRun_};
    t.ZnrHead = znr;
    t.FileName = fileName;
    t.Units = units;
    // Captures the report page by reference, which is why the table page has to be destroyed
    // before it.
    t.ShowReportPage = [&report](bool evaluate) { report.ShowPositioningReportPage(evaluate); };
    mf.positioningTablePage_ = std::make_unique<TPositioningTableForm>(mf.PageHost(),
                                                                      *mf.MainNotebook->Page(pgPositioningTable), std::move(t));
    mf.SetPageFace(pgPositioningTable, &mf.positioningTablePage_->Page());

    // Both pages' status bars: a quarter, a quarter and the rest, on every resize.
    for (const int page : {pgPositioningReport, pgPositioningTable})
        if (TStatusBar* bar = mf.InfoStatusBar(page))
            bar->OnResize = [bar](TObject&) {
                TStatusPanels& panels = bar->Panels();
                while (panels.Count() < 3) panels.Add();
                // The last panel takes what integer division leaves over, so the three widths add
                // up to the bar's. For a width of 403 they are 100, 100 and 203.
                const int w = bar->GetWidth();
                panels.Items(0)->SetWidth(w / 4);
                panels.Items(1)->SetWidth(w / 4);
                panels.Items(2)->SetWidth(w - 2 * (w / 4));
            };
}

// Expects the report page to be made already, as the second branch uses it untested. If
// machineTablesOpen_ equals neither true nor false, the lists are left alone.
void TPageWiring::LatePositioningResults(TMainForm& mf) {
    // The machine lists as the opening of the machine tables left them.
    if (mf.machineTablesOpen_ == true) mf.ReadMachineNames();
    else if (mf.machineTablesOpen_ == false) mf.positioningReportPage_->MachineLists[0]->SetEnabled(false);
}

// The page faces are cleared first, so that mf does not keep pointers to destroyed pages. The
// table page goes before the report page it refers to, and the limits go last because the report
// page obtains a raw pointer to them.
void TPageWiring::FreePositioningResults(TMainForm& mf) {
    mf.SetPageFace(pgPositioningTable, nullptr);
    mf.SetPageFace(pgPositioningReport, nullptr);
    mf.positioningTablePage_.reset();
    mf.positioningReportPage_.reset();
    mf.insertCycleDialog_.reset();
    mf.machineLimits_.reset();
}

}  // namespace qmx
