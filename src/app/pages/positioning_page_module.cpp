// The positioning page (page 3): its form over the head start, the run and
// the averaging session; its files, the rotary link and the MPS return.

#include "app/configuration_target.h"
#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "core/controls/real_spin_edit.h"
#include "link/frame_subscription.h"
#include "link/head_link.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/notebook.h"

namespace qmx {

void TPageWiring::WirePositioning(TMainForm& mf) {
    mf.headStart_ = std::make_unique<THeadLinkStart>(mf.shell_.Link());
    mf.WireRotaryLink();
}

void TPageWiring::CreatePositioning(TMainForm& mf) {
    THeadLink& link = mf.shell_.Link();
    TPositioningPageContext c{*mf.headStart_, mf.shell_.Clock(), mf.state_, mf.positioningRun_,
                              mf.sampling_->AveragingSession};
    c.Resolution = [&mf] { return HeadResolutionOf(mf.shell_.Settings); };
    c.RequestPointAcceptance = [&link] { link.Signal.RequestPointAcceptance(); };
    c.KeepWindowAlive = [&mf] {
        if (TApplication* app = mf.Application()) app->ProcessMessagesWithoutInput();
    };
    // A started run is this session's: its end stamps the date and conditions.
    c.RunningChanged = [&mf](bool running) { mf.SetMeasurementRunning(running); };
    c.Save = [&mf] { return mf.ZapiszMenuItemClick(nullptr); };
    c.ShowReportPage = [&mf](bool evaluate) { mf.PageFace(pgPositioningReport).Enter(evaluate); };
    // A run begun afresh ("&Nowy" too, not only the mode button) has no file yet.
    c.ClearFileName = [&mf] { mf.state_.Fields.CurrentFileName.clear(); };
    // The settings instance of the axis kind. The files and the target dialogs: WirePositioningFiles.
    c.ApplyLinearConfig = [&mf] {
        if (mf.configurationTarget_) mf.configurationTarget_->ApplyPositioningConfig(false);
    };
    c.ApplyRotaryConfig = [&mf] {
        if (mf.configurationTarget_) mf.configurationTarget_->ApplyPositioningConfig(true);
    };
    TPositioningFormInputs in;
    in.ChartLibrary = &mf.shell_.ChartLibrary();
    in.Units = [&mf] {
        TUnitSettings u = mf.shell_.Settings.Units;
        u.RotaryMode = mf.state_.Modes.RotaryMode;
        u.ProgramMode = mf.state_.Modes.ProgramMode;
        return u;
    };
    in.AskSave = [&mf] {
        const TModalResult r = mf.shell_.Dialogs().MessageBox(mf.Text("InfoPomNieZap"), mf.Text("ErrUwag"),
                                                              TMsgButtons::YesNoCancel, TMsgIcon::Warning);
        return r == mrYes ? 1 : r == mrNo ? 0 : -1;
    };
    in.ShowError = [&mf](const std::string& text) {
        mf.shell_.Dialogs().MessageBox(text, mf.Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    };
    in.UpdateAcceptanceControls = [&mf] { mf.UpdateAcceptanceControls(); };
    // The live chart's error axis keeps the first pair of automatic flags.
    in.AutoScalePair = [&mf] {
        return std::pair<bool*, bool*>{&mf.state_.Fields.AxisAutoScale[0], &mf.state_.Fields.AxisAutoScale[1]};
    };
    in.AxisDialog = [&mf, units = in.Units, dialog = std::shared_ptr<TAxisScalingDialog>()](
                        TChartAxis& axis, bool& autoMaximum, bool& autoMinimum) mutable {
        return ShowYAxisScaling(dialog, {mf.Application(), mf.shell_.Language(), mf.state_.Fields, units}, axis, false,
                                autoMaximum, autoMinimum);
    };
    in.ChartEditor = [&mf](TChart& chart) {
        if (mf.ChartEditor1) EditChartOnDoubleClick(*mf.ChartEditor1, chart, mf.ShownPageName());
    };
    in.ProcessMessages = [&mf] {
        if (TApplication* app = mf.Application()) app->ProcessMessages();
    };
    // The start point set on the page is the readout's: its setting and spin edit follow.
    c.SetStartPoint = [&mf](double startPoint) {
        mf.shell_.Settings.DistanceStartPoint = startPoint;
        mf.shell_.SettingsChanged();
        if (mf.LinioweParametryPunktStartowyRealSpinEdit)
            mf.LinioweParametryPunktStartowyRealSpinEdit->SetValue(
                ToDisplayUnit(mf.shell_.Settings.Units.DistanceUnit, startPoint));
    };
    // "+" and "-" are the readout's sign, which the signal thread applies.
    c.SignMinus = [&mf] { return !mf.shell_.Settings.DisplayValueSignPlus; };
    c.SetSign = [&mf](bool minus) { SetReadoutSign(mf, minus); };
    mf.WirePositioningFiles(c);
    WireMPSReturn(mf, c);
    mf.positioningPage_ = std::make_unique<TPositioningPageForm>(mf.PageHost(), *mf.MainNotebook->Page(pgPositioning),
                                                                 std::move(c), std::move(in));
    // The measured panel follows each frame the signal thread hands over
    // while the page lives.
    mf.positioningFrames_ = std::make_unique<TFrameSubscription>(
        link.Signal.Display, [&mf](const TSignalFrameView& v) { mf.positioningPage_->Page().FrameShown(v); });
    mf.SetPageFace(pgPositioning, &mf.positioningPage_->Page());
    // The cycle buttons: "&Raport" evaluates from the first cycle,
    // "Prz&eglądaj" browses from it with the reference points reset, on the
    // report page (made on its first visit).
    mf.positioningPage_->ReportButton->OnClick = [&mf](TObject&) {
        if (TPositioningReportForm* report = mf.PositioningReportWindow()) report->Page().ReportClick();
    };
    mf.positioningPage_->BrowseButton->OnClick = [&mf](TObject&) {
        if (TPositioningReportForm* report = mf.PositioningReportWindow()) report->Page().FirstClick();
    };
    mf.sampling_->AveragingSession.AttachPage(mf.positioningPage_->DetectionParts());
}

void TPageWiring::LatePositioning(TMainForm& mf) {
    // The list's choice made while the page was not there.
    if (mf.positioningTypeAwaiting_) mf.positioningPage_->SetTypeIndex(*mf.positioningTypeAwaiting_);
    mf.positioningTypeAwaiting_.reset();
    LateUnitsPage(mf);
}

void TPageWiring::ShowPositioningType(TMainForm& mf, int index) {
    if (mf.positioningPage_) mf.positioningPage_->SetTypeIndex(index);
    else mf.positioningTypeAwaiting_ = index;
}

void TPageWiring::FreePositioning(TMainForm& mf) {
    mf.FreeRotaryLink();
    if (mf.sampling_) mf.sampling_->AveragingSession.AttachPage({});
    mf.SetPageFace(pgPositioning, nullptr);
    mf.positioningFrames_.reset();
    mf.positioningPage_.reset();
    mf.headStart_.reset();
}

}  // namespace qmx
