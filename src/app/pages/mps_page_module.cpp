// The multi-axis positioning page (page 14): its window over the MPS axes,
// and the positioning page's return into it.
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "config/header_services.h"
#include "core/main_pages.h"
#include "link/head_link.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/positioning/positioning_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/notebook.h"

namespace qmx {

// Fills the positioning page's callbacks that lead back to MPS. They look up the MPS window at
// each call instead of keeping it, as that page may not be there yet or may be gone.
void TPageWiring::WireMPSReturn(TMainForm& mf, TPositioningPageContext& c) {
    c.MPSMode = [&mf] { return mf.state_.Modes.MPSMode; };
    // The run measured for the axis in force.
    c.CopyCyclesToMPS = [&mf] { mf.mpsRun_.StoreRun(mf.positioningRun_.CurrentCycles); };
    c.ShowMPSPage = [&mf] {
        if (TMPSPageWindow* page = mf.MPSWindow()) page->Logic().ShowMPSPage(false);
    };
    // With no MPS window there is nothing to ask about, so the answer is true;
    // ConfirmMPSAxisOverwrite follows the same rule.
    c.QuerySaveMPS = [&mf] {
        TMPSPageWindow* page = mf.MPSWindow();
        return page ? page->Logic().QuerySaveMPS() : true;
    };
    c.ConfirmMPSAxisOverwrite = [&mf] {
        TMPSPageWindow* page = mf.MPSWindow();
        return page ? page->Logic().ConfirmAxisOverwrite() : true;
    };
}

void TPageWiring::CreateMPS(TMainForm& mf) {
    // Without measurement data no window is made and mpsPage_ stays null, which FreeMPS takes as
    // nothing to free.
    if (!mf.state_.Data()) return;
    // Held by the form and made before the window, which is constructed over it.
    mf.mpsFiles_ = std::make_unique<TMeasurementFileContext>(TMeasurementFileContext{
        mf.state_.HeldRun().Header, mf.state_.Modes.Positioning3D, mf.shell_.Settings.Units.AngleUnit, pgMPS});
    mf.mpsFiles_->ApplyHeader = [&mf](const TNaglowekPliku& h) {
        ReadFileIntoHeldRun(mf.state_.HeldRun(), mf.state_.Modes.KindInForce(), h);
    };
    TMPSWindowInputs in;
    in.MakeChart = mf.PageChartMaker(false);
    // Works on a copy: the program mode in force is put into the returned units, while the stored
    // settings keep their own value.
    in.Units = [&mf] {
        TUnitSettings u = mf.shell_.Settings.Units;
        u.ProgramMode = mf.state_.Modes.ProgramMode;
        return u;
    };
    in.ForwardOnly = [&mf] { return mf.mpsRun_.ForwardOnly(); };
    in.FileName = [&mf] { return mf.state_.Fields.CurrentFileName; };
    in.ClearFileName = [&mf] {
        mf.state_.Fields.CurrentFileName.clear();
    };
    // False as well when there is no head start object.
    in.ZnrHead = [&mf] { return mf.headStart_ && mf.headStart_->ZnrHead(); };
    in.DeviceStateZero = [&mf] { mf.shell_.Link().Acquisition.DeviceState = 0; };
    in.ReadoutButtonClick = [&mf] { mf.pageFaces_.ModeButtonClick(TModeButton::Readout); };
    in.LinkCondition = [&mf] { return mf.shell_.Link().Condition(); };
    in.Save = [&mf] { return mf.ZapiszMenuItemClick(nullptr); };
    // The menus are refreshed after the list has changed, so they can show the new entry.
    in.AddRecentFile = [&mf](TRecentList list, const std::string& name) {
        mf.shell_.RecentFiles.AddRecentFile(list, name);
        mf.UpdateMenus();
    };
    // Turns the flag into the list index: true gives 1, false gives 0.
    in.SetPositioningType = [&mf](bool threeAxis) {
        ShowPositioningType(mf, threeAxis ? 1 : 0);
    };
    // Replaces the positioning run's targets. The first target also becomes the distance start
    // point, so targets at 5, 10 and 15 set it to 5, and the settings change is then announced. An
    // empty list still clears the targets but leaves the start point alone.
    in.SetTargets = [&mf](const TPunkt& targets) {
        mf.positioningRun_.TargetPoints.Assign(targets);
        if (targets.Count() > 0) {
            mf.shell_.Settings.DistanceStartPoint = targets[0].Dystans;
            mf.shell_.SettingsChanged();
        }
    };
    in.ProcessMessages = [&mf] {
        if (TApplication* app = mf.Application()) app->ProcessMessages();
    };
    mf.mpsPage_ =
        std::make_unique<TMPSPageWindow>(mf.PageHost(), *mf.MainNotebook->Page(pgMPS), *mf.mpsFiles_, mf.mpsRun_, std::move(in));
    // The face is the window's logic object, not the window itself, so the pointer is good only
    // while mpsPage_ lives.
    mf.SetPageFace(pgMPS, &mf.mpsPage_->Logic());
}

// Runs in the reverse order of CreateMPS: the face is withdrawn while its object still exists,
// then the window goes, and only then the file context it was built over.
void TPageWiring::FreeMPS(TMainForm& mf) {
    if (!mf.mpsPage_) return;
    mf.SetPageFace(pgMPS, nullptr);
    mf.mpsPage_.reset();
    mf.mpsFiles_.reset();
}

}  // namespace qmx
