// The main window's part of the positioning files and the two target
// dialogs: what the window-free reader and writer (modes/run/positioning/
// positioning_files.h) and the dialogs reach of the window and the settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/header_services.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "modes/pages/common/open_progress_notice.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/positioning/positioning_page.h"
#include "modes/run/positioning/target_points.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/qt_dispatcher.h"

namespace qmx {

// Connects the positioning run's target points, the file reader and writer and the target dialogs
// to the window and its settings through callbacks. WireTargetPointsFile gives the settings their
// load and save of the point list; WirePositioningFiles fills an environment for
// TPositioningFiles, then lends that object and the two dialogs to the page context. The callbacks
// capture the window and look up modes, units and pages when called, so they follow later changes
// but must not outlive it. With no application object the files object is still made, but the
// dialogs are not.
void TMainForm::WireTargetPointsFile() {
    TSettingsModel& settings = shell_.Settings;
    // The list stays as it was when the file cannot be read.
    settings.OnLoadTargetPoints = [this](const std::string& name) {
        LoadPointsFile(positioningRun_.TargetPoints, name);
    };
    settings.OnSaveTargetPoints = [this](const std::string& name) {
        // An empty list writes nothing, so a file already saved under this name keeps its points.
        if (positioningRun_.TargetPoints.Count() > 0) SavePointsFile(positioningRun_.TargetPoints, name);
    };
}

void TMainForm::WirePositioningFiles(TPositioningPageContext& c) {
    TSettingsModel& settings = shell_.Settings;
    const auto units = [this] {
        // Works on a copy: the current modes are laid over the units for this call, and the stored
        // settings stay unchanged.
        TUnitSettings u = shell_.Settings.Units;
        u.RotaryMode = state_.Modes.RotaryRun;
        u.ProgramMode = state_.Modes.ProgramMode;
        return u;
    };
    // The start point (mm) into the settings and both start-point spin edits.
    const auto setStartPoint = [this](double startPoint) {
        // Stored first, because the two calls below take no argument and have to find the new
        // value in the settings.
        shell_.Settings.DistanceStartPoint = startPoint;
        shell_.SettingsChanged();
        ApplyUnitsAndPrecision();
    };

    TPositioningFileEnv env{positioningRun_,  state_.Modes,     settings.Units, state_.HeldRun().Header,
                            shell_.Dialogs(), shell_.Language()};
    env.ApplyHeader = [this](const TNaglowekPliku& h) {
        ReadFileIntoHeldRun(state_.HeldRun(), state_.Modes.KindInForce(), h);
    };
    env.AddRecentFile = [this](TRecentList list, const std::string& name) {
        shell_.RecentFiles.AddRecentFile(list, name);
        UpdateMenus();
    };
    env.SetStartPoint = setStartPoint;
    env.ShowReportFirstCycle = [this] {
        // The index and the reference ranges are reset before the page is entered, so it does not
        // open on the previous cycle.
        state_.Fields.CurrentCycleIndex = 0;
        positioningRun_.ReportState.ResetRefRanges();
        PageFace(pgPositioningReport).Enter(false);
    };
    // Page 3 may not exist, which counts as no 3D list, as type index 0 does.
    env.List3DShown = [this] { return positioningPage_ && positioningPage_->TypeIndex() != 0; };
    env.StraightnessReference = [this] { return static_cast<int>(state_.Modes.StraightnessReference); };
    // A long write shows the progress window, a long open the wait cursor
    // and the status line, once they have taken a while; the window keeps
    // handling messages meanwhile.
    env.Progress = &shell_.Progress();
    env.NowMs = [this] { return static_cast<int64_t>(shell_.Clock().TickCount()); };
    if (TApplication* app = Application()) {
        TOpenProgressNotice::TInputs notice;
        notice.Text = [this](std::string_view key) { return Text(std::string(key).c_str()); };
        notice.StatusBar = [this] { return ShownInfoStatusBar(); };
        // Close is posted to the dispatcher instead of being called from inside the notice's own
        // callback.
        notice.AfterStop = [this, app] { app->Dispatcher().Post([this] { Close(); }); };
        openNotice_ = std::make_unique<TOpenProgressNotice>(*app, std::move(notice));
        env.ReadProgressView = [this](const std::string& fileName) { return openNotice_->For(fileName); };
        env.DrawWindow = [this] { Repaint(); };
    }
    // The environment is moved away here, so every callback must be set above; c.Files borrows the
    // object that positioningFiles_ owns.
    positioningFiles_ = std::make_unique<TPositioningFiles>(std::move(env));
    c.Files = positioningFiles_.get();

    TApplication* app = Application();
    // Leaving here keeps ShowTargetPoints and ConfirmTarget as the caller passed them.
    if (!app) return;
    TTargetPointsContext points{*app, shell_.Language(), state_.Fields, shell_.Dialogs(), positioningRun_.TargetPoints};
    points.Units = units;
    points.RotaryMode = [this] { return state_.Modes.RotaryMode.Get(); };
    points.PictureName = [this] { return positioningPage_ ? positioningPage_->Page().SetupPicture() : std::string(); };
    points.LoadPicture = [this](TImage& image, const std::string& name) {
        if (LoadPicture) LoadPicture(image, name);
    };
    points.SetStartPointShown = [setStartPoint, units](double shown) {
        // The dialog hands over the value in the display unit; it is converted back with the units
        // in force at that moment, since setStartPoint takes millimetres.
        setStartPoint(FromDisplayUnit(IndeksJednostki(units(), false), shown));
    };
    points.LastPointsFile = &lastPointsFile_;
    targetPointsDialog_ = std::make_unique<TTargetPointsDialog>(points);
    c.ShowTargetPoints = [this] { return targetPointsDialog_->ShowTargetPoints(); };

    targetValueDialog_ = std::make_unique<TTargetValueDialog>(TTargetValueContext{
        *app, shell_.Language(), state_.Fields, units, [this] { return state_.Modes.RotaryMode.Get(); }});
    c.Session.ConfirmTarget = [this](double target) { return targetValueDialog_->ConfirmTarget(target); };
}

}  // namespace qmx
