// The main window's part of the positioning report page (page 4), the
// table page (page 5) and the insert-cycle dialog: what their window-free
// logic reaches of page 3, the settings, the machine tables and the
// report forms.
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/machine_limits.h"
#include "core/language.h"
#include "evaluation/machine_limits.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/run/head_start_link.h"
#include "modes/run/positioning_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// Builds the positioning report and table pages on top of page 3 and joins them through callbacks,
// so nothing is made while page 3 is missing. The report drives page 3's measuring logic, page 3's
// buttons open the report, and the table returns to the report through a reference to its page.
// That reference fixes the order: the report is created before the table, and
// FreePositioningResultPages destroys the table first. Units, file name and head type are looked
// up at each call, so the pages follow later changes.
void TMainForm::CreatePositioningResultPages() {
    if (!positioningPage_) return;
    // Three report callbacks keep this reference, so page 3's object has to outlive their use; the
    // others go through positioningPage_ at call time.
    TPositioningPage& measuring = positioningPage_->Page();
    const auto units = [this] {
        TUnitSettings u = shell_.Settings.Units;
        u.RotaryMode = state_.Modes.RotaryMode;
        u.ProgramMode = state_.Modes.ProgramMode;
        return u;
    };
    const auto fileName = [this] { return state_.Fields.CurrentFileName; };
    // Without a head start link the answer is false.
    const auto znr = [this] { return headStart_ && headStart_->ZnrHead(); };
    machineLimits_ = std::make_unique<TMachineTablesLimits>(shell_.MachineTables());
    if (TApplication* app = Application())
        insertCycleDialog_ =
            std::make_unique<TInsertCycleDialog>(TInsertCycleContext{*app, shell_.Language(), state_.Fields});

    TPositioningReportContext c{state_, positioningRun_};
    c.ZnrHead = znr;
    c.FileName = fileName;
    c.StopSignal = [this] { shell_.Link().Signal.ZatrzymajOdczytSygnalu(); };
    c.ForwardOnly = [this] { return sampling_ && sampling_->AveragingSession.Settings.ForwardOnly; };
    c.Units = units;
    // The bool& return type matters: the report gets page 3's own option, and a change made
    // through it shows there too. A plain lambda would return a copy.
    c.GridShowsReference = [this]() -> bool& { return positioningPage_->Page().Live.Options.ShowTargetColumn; };
    c.SetPositioningType = [this](bool threeAxis) {
        // The index is set before the change handler is called, because the handler takes no
        // argument and has to find the new choice in place.
        positioningPage_->SetTypeIndex(threeAxis ? 1 : 0);
        positioningPage_->Page().PozycjonowanieTypPomiaruComboBoxChange();
    };
    c.FinishMeasurement = [&measuring] { measuring.FinishPositioningMeasurement(); };
    c.MenuButton = [&measuring] { measuring.PozycjonowanieRaportPrzegladanieMenuButtonClick(); };
    c.MeasureNextCycle = [&measuring] { measuring.PozycjonowanieCyklNastepnyButtonClick(); };
    // The append button is passed as the sender, which is all that sets this call apart from an
    // ordinary use of the same open handler.
    c.OpenAppend = [this] { OtworzMenuItemClick(FindComponent("PozycjonowanieRaportPrzegladanieDodajButton")); };
    c.ShowInsertCycle = [this]() -> uint8_t {
        // With no dialog, as when there was no application object, the result is 0.
        return insertCycleDialog_ ? insertCycleDialog_->ShowWstawCyklForm() : uint8_t{0};
    };
    c.ParametersDialog = [this] { return ModeReports().ShowWykresPozycjonowanieRaportParametryForm(); };
    c.Limits = [this]() -> IMachineLimits* { return machineLimits_.get(); };
    // The report chart's error axis keeps the second pair of automatic flags.
    c.AutoScalePair = [this] {
        return std::pair<bool*, bool*>{&state_.Fields.AxisAutoScale[2], &state_.Fields.AxisAutoScale[3]};
    };
    // Both flags start as automatic whenever the pages are created, so an earlier manual choice
    // does not carry over.
    state_.Fields.AxisAutoScale[2] = state_.Fields.AxisAutoScale[3] = true;
    TPositioningReportFormInputs in;
    in.ChartLibrary = &shell_.ChartLibrary();
    // The dialog is made on first use and kept in the lambda's own capture, hence mutable; a
    // shared_ptr keeps the lambda copyable, which a unique_ptr would not.
    in.AxisDialog = [this, units, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool& autoMaximum,
                                                                                  bool& autoMinimum) mutable {
        if (!dialog) {
            TApplication* app = Application();
            if (!app) return false;
            dialog = std::make_shared<TAxisScalingDialog>(
                TAxisScalingContext{*app, shell_.Language(), state_.Fields, units});
        }
        return dialog->ShowAxisScalingForm(axis, 1, false, autoMaximum, autoMinimum);
    };
    in.ChartEditor = [](TChart&) {};  // the chart editor is not built yet
    in.ProcessMessages = [this] {
        if (TApplication* app = Application()) app->ProcessMessages();
    };
    // Both input structures are moved away here, so callbacks added to them later would not reach
    // the form.
    positioningReportPage_ = std::make_unique<TPositioningReportForm>(PageHost(), std::move(c), std::move(in));
    TPositioningReportPage& report = positioningReportPage_->Page();
    SetPageFace(pgPositioningReport, &report);
    // Page 3's cycle buttons: "&Raport" evaluates from the first cycle,
    // "Prz&eglądaj" browses from it with the reference points reset.
    positioningPage_->ReportButton->OnClick = [&report](TObject&) { report.ReportClick(); };
    positioningPage_->BrowseButton->OnClick = [&report](TObject&) { report.FirstClick(); };
    MenuItem("WszystkieCykleMenuItem")->OnClick = [this](TObject&) {
        // Tested at click time because the menu item keeps this handler after the report page has
        // been freed.
        if (positioningReportPage_) positioningReportPage_->Page().AllCyclesToggled();
    };

    TPositioningTableContext t{state_, positioningRun_};
    t.ZnrHead = znr;
    t.FileName = fileName;
    t.Units = units;
    t.ShowReportPage = [&report](bool evaluate) { report.ShowPositioningReportPage(evaluate); };
    positioningTablePage_ = std::make_unique<TPositioningTableForm>(PageHost(), std::move(t));
    SetPageFace(pgPositioningTable, &positioningTablePage_->Page());

    // Both pages' status bars: a quarter, a quarter and the rest, on every resize.
    for (const char* name : {"PozycjonowanieRaportStatusBar", "PozycjonowanieTabelaStatusBar"})
        if (TStatusBar* bar = InfoStatusBar(name))
            bar->OnResize = [bar](TObject&) {
                // Missing panels are added first, since the widths below address indexes 0 to 2.
                TStatusPanels& panels = bar->Panels();
                while (panels.Count() < 3) panels.Add();
                const int w = bar->GetWidth();
                panels.Items(0)->SetWidth(w / 4);
                panels.Items(1)->SetWidth(w / 4);
                // The last panel also takes what the integer division drops: a width of 803 gives
                // 200, 200 and 403.
                panels.Items(2)->SetWidth(w - 2 * (w / 4));
            };
}

void TMainForm::FreePositioningResultPages() {
    // The page faces are cleared before the forms go, so the window keeps no pointer to a
    // destroyed page.
    SetPageFace(pgPositioningTable, nullptr);
    SetPageFace(pgPositioningReport, nullptr);
    positioningTablePage_.reset();
    positioningReportPage_.reset();
    insertCycleDialog_.reset();
    // Released after the report, which was handed a raw pointer to these limits.
    machineLimits_.reset();
}

}  // namespace qmx
