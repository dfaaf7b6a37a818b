// The main window's part of the multi-axis positioning page (page 14): its
// window over the MPS axes, and the positioning page's return into it.
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "config/header_services.h"
#include "core/main_pages.h"
#include "link/head_link.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/run/head_start_link.h"
#include "modes/run/positioning_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/notebook.h"

namespace qmx {

// Gives the positioning page its way back to the multi-axis page. The callbacks look at the form's
// state when called, so they may be wired before mpsPage_ exists; until then ShowMPSPage does
// nothing.
void TMainForm::WireMPSReturn(TPositioningPageContext& c) {
    c.MPSMode = [this] { return state_.Modes.MPSMode; };
    // The run measured for the axis in force.
    c.CopyCyclesToMPS = [this] { mpsRun_.StoreRun(positioningRun_.CurrentCycles); };
    c.ShowMPSPage = [this] {
        if (mpsPage_) mpsPage_->Logic().ShowMPSPage(false);
    };
}

// Does nothing without measurement data, so mpsPage_ may stay null and its users test for that.
void TMainForm::CreateMPSPage() {
    if (!state_.Data()) return;
    mpsFiles_ = std::make_unique<TMeasurementFileContext>(TMeasurementFileContext{
        state_.Fields.CurrentHeader, state_.Modes.Positioning3D, shell_.Settings.Units.AngleUnit, pgMPS});
    mpsFiles_->ApplyHeader = [this](const TNaglowekPliku& h) {
        ApplyFileHeader(state_.Fields.CurrentHeader, h, shell_.Settings.TemperatureUnit);
    };
    TMPSWindowInputs in;
    // No BindChartEditor here, so a double click on these charts does not open the chart editor.
    in.MakeChart = [this](TWinControl& parent, const char* name) {
        auto* chart = new TChart(this, &shell_.ChartLibrary());
        chart->SetName(name);
        chart->SetParent(&parent);
        chart->SetEngineContext(&shell_.ChartEngine());
        return chart;
    };
    // A copy with the mode in force filled in; the stored settings keep their own ProgramMode.
    in.Units = [this] {
        TUnitSettings u = shell_.Settings.Units;
        u.ProgramMode = state_.Modes.ProgramMode;
        return u;
    };
    in.ForwardOnly = [this] { return sampling_ && sampling_->AveragingSession.Settings.ForwardOnly; };
    in.FileName = [this] { return state_.Fields.CurrentFileName; };
    in.ClearFileName = [this] {
        state_.Fields.CurrentFileName.clear();
    };
    in.ZnrHead = [this] { return headStart_ && headStart_->ZnrHead(); };
    in.DeviceStateZero = [this] { shell_.Link().Acquisition.DeviceState = 0; };
    in.ReadoutButtonClick = [this] { pageFaces_.ModeButtonClick(TModeButton::Readout); };
    // The null sender selects SaveRun, so no caption is consulted.
    in.Save = [this] { return ZapiszMenuItemClick(nullptr); };
    // UpdateMenus carries the changed list into the menu items.
    in.AddRecentFile = [this](TRecentList list, const std::string& name) {
        shell_.RecentFiles.AddRecentFile(list, name);
        UpdateMenus();
    };
    in.SetPositioningType = [this](bool threeAxis) {
        if (positioningPage_) positioningPage_->SetTypeIndex(threeAxis ? 1 : 0);
    };
    // The first target also becomes the distance start point: targets at 50, 100 and 150 set it to
    // 50. An empty list clears the run's targets but keeps the old start point, as there is no
    // targets[0] to read.
    in.SetTargets = [this](const TPunkt& targets) {
        positioningRun_.TargetPoints.Assign(targets);
        if (targets.Count() > 0) {
            shell_.Settings.DistanceStartPoint = targets[0].Dystans;
            shell_.SettingsChanged();
        }
    };
    in.ProcessMessages = [this] {
        if (TApplication* app = Application()) app->ProcessMessages();
    };
    // The window is built over *mpsFiles_, so that must exist first and outlive it.
    mpsPage_ =
        std::make_unique<TMPSPageWindow>(PageHost(), *MainNotebook->Page(pgMPS), *mpsFiles_, mpsRun_, std::move(in));
    SetPageFace(pgMPS, &mpsPage_->Logic());
}

// Undoes CreateMPSPage in reverse: the face goes first, so navigation holds no pointer into a
// freed window, then the window, then the file context it was built over.
void TMainForm::FreeMPSPage() {
    if (!mpsPage_) return;
    SetPageFace(pgMPS, nullptr);
    mpsPage_.reset();
    mpsFiles_.reset();
}

}  // namespace qmx
