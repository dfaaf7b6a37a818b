#include "modes/run/positioning/positioning_page.h"

#include <utility>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/units.h"
#include "evaluation/standards_evaluation.h"
#include "link/signal_thread.h"
#include "modes/run/common/page_family.h"
#include "modes/run/common/run_cut.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/readout/readout_page.h"

namespace qmx {

namespace {

constexpr std::string_view kMethodKeys[] = {"InfoLin", "InfoPiel1", "InfoPiel2", "InfoPiel3"};
// The head's beam position (XY) channel on, its XYZ channel off.
constexpr int kXYOn = 88, kXYZOff = 94;

}  // namespace

TPositioningPage::TPositioningPage(TPositioningPageContext context, IPositioningPageView& view,
                                   IPositioningLiveSink& sink)
    : Live(context.State, context.Run, sink), ctx_(std::move(context)), view_(view) {}

int TPositioningPage::Page() const { return pgPositioning; }

bool TPositioningPage::TargetsFromList() const { return !ctx_.Session.TargetsAutomatic(); }

void TPositioningPage::SetRunning(bool running) {
    ctx_.State.Modes.Run.Set(running);
    if (ctx_.RunningChanged) ctx_.RunningChanged(running);
}

void TPositioningPage::TakeMenuSwitches() {
    TPositioningSettings& s = ctx_.Session.Settings;
    if (view_.MenuChecked("AutomatyczneZaliczenieMenuItem")) s.Acceptance = TAcceptanceMode::Automatic;
    else if (view_.MenuChecked("CzasoweZaliczenieMenuItem")) s.Acceptance = TAcceptanceMode::Timed;
    else if (view_.MenuChecked("ReczneZaliczenieMenuItem")) s.Acceptance = TAcceptanceMode::Manual;
    s.ResetApproach = view_.MenuChecked("KasujNajazdMenuItem");
    s.AutomaticSign = view_.MenuChecked("AutomatycznaZmianaZnakuMenuItem");
    s.TargetCorrection = view_.MenuChecked("KorekcjaWartosciMenuItem");
}

// ---- the family's operations -----------------------------------------------------

void TPositioningPage::ModeButtonClick(TModeButton button) {
    if (button == TModeButton::Rotary) RotaryBitBtnClick();
    else MenuPozycjonowanieBitBtnClick();
}

void TPositioningPage::MenuPozycjonowanieBitBtnClick() {
    TModeGlobals& g = ctx_.State.Modes;
    g.MeasurementKind.Set(g.RotaryMode ? 3 : 0);
    SetUpLinearMeasurement();
    ClearPositioningCycles(ctx_.Session);
    SetRunning(false);
    if (ctx_.ClearFileName) ctx_.ClearFileName();
    ShowPositioningPage(true);
}

void TPositioningPage::SetUpLinearMeasurement() {
    view_.SetUpLinearDisplays(std::string(kUnitNames[IndeksJednostki(Live.Options.Units, false)]));
    if (ctx_.ApplyLinearConfig) ctx_.ApplyLinearConfig();
    view_.SetStartEnabled(true);
    view_.SetTypeListEnabled(true);
}

void TPositioningPage::RotaryBitBtnClick() {
    TModeGlobals& g = ctx_.State.Modes;
    g.MeasurementKind.Set(3);
    g.RotaryMode.Set(true);
    SetUpRotaryMeasurement(true);
    view_.SetTypeIndex(0);
    ClearPositioningCycles(ctx_.Session);
    SetRunning(false);
    if (ctx_.ClearFileName) ctx_.ClearFileName();
    ShowPositioningPage(true);
}

void TPositioningPage::SetUpRotaryMeasurement(bool rotary) {
    if (!rotary) return SetUpLinearMeasurement();
    view_.SetUpRotaryDisplays(RotaryDisplayFormat(Live.Options.Units.AngleUnit));
    if (ctx_.ApplyRotaryConfig) ctx_.ApplyRotaryConfig();
    view_.SetTypeListEnabled(false);
}

std::string TPositioningPage::Caption() const {
    const TModeGlobals& g = ctx_.State.Modes;
    const int method = g.PositioningMethod < 4 ? g.PositioningMethod : 0;
    // The rotary variant names itself: its caption is never the linear one.
    return view_.Text(ctx_.Link.ZnrHead() ? "CapKalvimorZNR" : "CapKalvimor") + " - " +
        view_.Text(g.RotaryMode ? "CapRotary" : "CapPoz") + " - " + view_.Text("InfoMetPom") + ": " +
        view_.Text(kMethodKeys[method]);
}

std::string TPositioningPage::SetupPicture() const {
    switch (ctx_.State.Modes.PositioningMethod) {
        case 1: return "pielgrzym_1";
        case 2: return "pielgrzym_2";
        case 3: return "pielgrzym_3";
        default: return ctx_.Session.Settings.ForwardOnly ? "liniowe_jednokierunkowe" : "liniowe";
    }
}

THeadStartResult TPositioningPage::ShowPositioningPage(bool start) {
    TModeGlobals& g = ctx_.State.Modes;
    IHeadStartLink& link = ctx_.Link;
    THeadStartSequence sequence(link, ctx_.Clock, PositioningHeadStart());
    const bool mps = ctx_.MPSMode && ctx_.MPSMode();
    // 1. The start command and the wait for the first data, the page shown
    // saying so while the window goes on painting.
    bool waiting = false;
    const auto whileWaiting = [this, &waiting] {
        if (!waiting) {
            waiting = true;
            view_.ShowPage();
            view_.SetMessage(view_.Text("InfoCzekDane"), true);
        }
        ctx_.KeepWindowAlive();
    };
    if (start) sequence.SendStart(true, ctx_.KeepWindowAlive ? std::function<void()>(whileWaiting) : nullptr);
    // 2.-3.
    view_.ShowPage();
    view_.ShowButtonPage(0);
    view_.ShowPageNotebook(1);
    view_.HideAveragingBar();
    view_.SetStartVisible(false);
    view_.SetZeroVisible(false);
    view_.SetAcceptVisible(false);
    view_.HideTargetIndicators();
    // 4.
    view_.SetTypeListEnabled(link.HeadHasXY() && !mps && !g.RotaryMode);
    if (g.RotaryMode) view_.SetStartEnabled(StartOffered(link.IsReadingValid()));
    // 5.
    view_.ShowDeviationGrids(view_.MenuChecked("TabelaOdchylekMenuItem"));
    view_.SetStartCaption(view_.Text("InfoStartBut"));
    view_.SetMessage("...", true);
    view_.SetStartPointEnabled(true);
    view_.LayoutPicturePanel();
    // 6.
    if (mps) {
        view_.SetTypeListEnabled(false);
        view_.SetTypeIndex(1);
        view_.SetMenuButtonCaption(view_.Text("ButtonWroc"));
    } else {
        view_.SetMenuButtonCaption(view_.Text("ButtonMenu"));
    }
    // 7.
    view_.SetCaption(Caption());
    view_.LoadSetupPicture(SetupPicture());
    // 8.
    view_.ApplyUnitsAndPrecision();
    Live.RedrawPositioningChart(true);
    link.ClearDeviceState();
    // 9.-13.
    THeadStartRun run;
    run.Start = start;
    run.Running = g.Run.Running();
    if (ctx_.Resolution) run.Resolution = ctx_.Resolution();
    const THeadStartResult result = sequence.Continue(run, [this, &run](int step) { PageStep(step, run.Running); });
    if (result.Outcome == THeadStartOutcome::NoLink) {
        view_.SetMessage(view_.Text("InfoBrakInterf"), true);
        view_.ShowDisplays(false);
    } else if (result.Outcome == THeadStartOutcome::Unstable) {
        view_.SetMessage(view_.Text(result.MessageKey), true);
    }
    // 14.
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    return result;
}

void TPositioningPage::PageStep(int step, bool running) {
    TModeGlobals& g = ctx_.State.Modes;
    const bool mps = ctx_.MPSMode && ctx_.MPSMode();
    switch (step) {
        case psReady: {
            view_.SetMessage(std::string(), false);
            const bool pictogram = view_.MenuChecked("PokazPiktogramMenuItem");
            view_.ShowDisplays(!pictogram);
            view_.SetStartEnabled(StartOffered(!g.RotaryMode || ctx_.Link.IsReadingValid()));
            view_.SetTargetDisplay(0.0);
            // Another page may have turned the shared sign.
            view_.ShowSign(SignMinusDown());
            view_.SetStartVisible(true);
            view_.SetZeroVisible(true);
            view_.UpdateAcceptanceControls();
            if (running) {
                view_.ShowPageNotebook(0);
                if (g.PositioningMethod == 3 && TargetsFromList()) ctx_.Run.AppendExtraTarget(ExtraTargetStep());
                view_.SetZeroVisible(false);
                view_.SetStartPointEnabled(false);
                view_.SetStartCaption(view_.Text("InfoStopBut"));
                ctx_.Run.DataSaved = false;
                view_.SetTypeListEnabled(false);
            } else if (!mps && !g.RotaryMode) {
                view_.SetTypeListEnabled(true);
            }
            break;
        }
        case psPositioning3D:
            PozycjonowanieTypPomiaruComboBoxChange();
            // The entry's mode command ended the channels the readout had on.
            if (g.Positioning3D) {
                ctx_.Link.WyslijRamke(kHeadGroupMain, kXYOn, 0, 0);
                ctx_.Link.WyslijRamke(kHeadGroupMain, kXYZOff, 0, 0);
            }
            view_.SetTypeIndex(g.Positioning3D ? 1 : 0);
            break;
        case psNotReady: view_.ShowDisplays(false); break;
        default: break;
    }
}

void TPositioningPage::FinishPositioningMeasurement() {
    TModeGlobals& g = ctx_.State.Modes;
    const bool mps = ctx_.MPSMode && ctx_.MPSMode();
    // 1.-3.
    SetRunning(false);
    // A rotary run measures one axis: its page never offers the list.
    if (!mps && !g.RotaryMode) view_.SetTypeListEnabled(true);
    view_.HideTargetIndicators();
    view_.SetMessage(std::string(), false);
    view_.SetNextEnabled(g.PositioningMethod == 0);
    view_.SetMenuButtonEnabled(true);
    // 4. Only the target the entry appended goes (a run stopped before the
    // laser was stable appended none).
    if (g.ProgramMode == pgPositioning && g.PositioningMethod == 3 && TargetsFromList()) ctx_.Run.RemoveExtraTarget();
    // 5.-6.
    view_.ShowPage();
    view_.ShowButtonPage(1);
    view_.UpdateMenus();
    view_.LayoutPositioningGrids();
    view_.UpdateStatusInfo();
    // A run read from a file keeps its date and conditions until this
    // session measures into it.
    if (ctx_.Run.MeasuredSinceStamp) {
        view_.StampMeasurementHeader();
        ctx_.Run.NoteHeaderCurrent();
    }
    // 7.
    Live.RedrawPositioningChart(true);
}

void TPositioningPage::HeadRestarted() {
    // A finished run keeps its cycle buttons, and the report and table
    // views show it: Next, Repeat and the report's Add go on from there and
    // find the head streaming, its laser test answered as on the page.
    if (view_.ButtonPage() == 1 || ctx_.State.Modes.ProgramMode != pgPositioning) {
        RestartHead(ctx_.Link, ctx_.Clock, PositioningHeadStart(),
                    ctx_.Resolution ? ctx_.Resolution() : THeadResolution{});
        view_.UpdateMenus();
        view_.UpdateStatusInfo();
        return;
    }
    ShowPositioningPage(true);
}

void TPositioningPage::ReapplyPositioningPage(bool force) {
    if (!force && view_.ButtonPage() == 1) {
        view_.UpdateMenus();
        view_.UpdateStatusInfo();
        return;
    }
    if (ctx_.State.Modes.RotaryMode) RotaryBitBtnClick();
    else MenuPozycjonowanieBitBtnClick();
}

bool TPositioningPage::QuerySavePositioning() {
    const auto ask = [this] {
        const int answer = view_.AskSave();
        return answer == 1 ? mrYes : answer == 0 ? mrNo : mrCancel;
    };
    return QuerySaveRun(HasData(), ctx_.Run.DataSaved, ask, ctx_.Save);
}

bool TPositioningPage::QuerySave() {
    if (!(ctx_.MPSMode && ctx_.MPSMode())) return QuerySavePositioning();
    // The axis would otherwise be asked for as a run of no set, a file of
    // its own, while the set's other axes went unasked.
    if (HasData() && ctx_.CopyCyclesToMPS) {
        ctx_.CopyCyclesToMPS();
        ctx_.Run.DataSaved = false;
    }
    return ctx_.QuerySaveMPS ? ctx_.QuerySaveMPS() : true;
}

bool TPositioningPage::MayMeasureAfresh() {
    if (!(ctx_.MPSMode && ctx_.MPSMode())) return QuerySavePositioning();
    return !HasData() || !ctx_.ConfirmMPSAxisOverwrite || ctx_.ConfirmMPSAxisOverwrite();
}

bool TPositioningPage::HasData() const { return ctx_.Run.HasData(); }

void TPositioningPage::RunEdited() {
    if (HasData()) ctx_.Run.DataSaved = false;
}

bool TPositioningPage::ReadFile(const std::string& fileName, bool add) {
    if (!ctx_.Files) return false;
    const bool ok = ctx_.Files->ReadPositioningFile(fileName, add);
    // A file read brings its own header.
    if (ok && !add) ctx_.Run.NoteHeaderCurrent();
    return ok;
}

bool TPositioningPage::WriteFile(const std::string& fileName, bool asText) {
    return ctx_.Files ? ctx_.Files->WritePositioningFile(fileName, asText) : false;
}

// ---- handlers ---------------------------------------------------------------------------

void TPositioningPage::StartClick() {
    // A run cut by the acquisition still reads Stop: it finishes, never
    // starts another.
    if (ctx_.State.Modes.Run.Open()) {
        FinishPositioningMeasurement();
        return;
    }
    // Asked before the save question: nothing goes for a run that cannot be.
    if (!LinkTakesRun()) return;
    // A run from an empty list would store its points at targets nobody set.
    if (TargetsFromList() && ctx_.Run.TargetPoints.Count() == 0) {
        view_.ShowError("ErrBrakPunktListy");
        return;
    }
    if (!MayMeasureAfresh()) return;
    TakeMenuSwitches();
    ClearPositioningCycles(ctx_.Session);
    // A fresh run is this session's: its finish stamps the header.
    ctx_.Run.NoteMeasured();
    SetRunning(true);
    ShowPositioningPage(true);
}

bool TPositioningPage::StartOffered(bool tableReadingValid) const {
    const TModeGlobals& g = ctx_.State.Modes;
    if (g.Run.Open()) return true;  // a cut run's Stop finishes it
    return !view_.MenuChecked("PokazPiktogramMenuItem") && (!g.RotaryMode || tableReadingValid);
}

void TPositioningPage::TableReadingShown(bool valid) { view_.SetStartEnabled(StartOffered(valid)); }

void TPositioningPage::ZeroClick() {
    if (view_.ButtonPage() == 0) ZeroCounter();
}

void TPositioningPage::ZeroCounter() {
    if (ctx_.ReadoutZero) ctx_.ReadoutZero();
    else ctx_.Link.ZerujLicznik();
}

bool TPositioningPage::AcceptCurrentPoint() {
    if (view_.ButtonPage() != 0) return false;
    if (ctx_.RequestPointAcceptance) ctx_.RequestPointAcceptance();
    return true;
}

bool TPositioningPage::LinkTakesRun() {
    const std::string_view refused = MeasuringStartRefusalKey(ctx_.Link);
    if (refused.empty()) return true;
    view_.ShowError(refused);
    return false;
}

void TPositioningPage::PozycjonowanieCyklNastepnyButtonClick() {
    if (LinkTakesRun()) MeasureNextCycle();
}

void TPositioningPage::MeasureNextCycle() {
    ctx_.Run.CurrentCycles.Add();
    SetRunning(true);
    ShowPositioningPage(false);
    Live.RedrawPositioningChart(true);
}

void TPositioningPage::PozycjonowanieCyklPowtorzButtonClick() {
    // The cycle measured last goes only for one measured in its place.
    if (!LinkTakesRun()) return;
    TCykl& cycles = ctx_.Run.CurrentCycles;
    if (cycles.Count() > 0) cycles.Delete(cycles.Count() - 1);
    cycles.Add();
    SetRunning(true);
    ShowPositioningPage(false);
    Live.RedrawPositioningChart(true);
}

void TPositioningPage::PozycjonowanieCyklNowyButtonClick() {
    if (!view_.ConfirmLeaveMeasurement() || !MayMeasureAfresh()) return;
    if (ctx_.State.Modes.RotaryMode) RotaryBitBtnClick();
    else MenuPozycjonowanieBitBtnClick();
}

void TPositioningPage::PositioningCycleEnded() {
    const TModeGlobals& g = ctx_.State.Modes;
    if (!view_.MenuChecked("StopCyklMenuItem") && ctx_.Run.CurrentCycles.Count() < g.CycleCount) {
        SetRunning(false);
        MeasureNextCycle();
    } else {
        FinishPositioningMeasurement();
    }
}

void TPositioningPage::PozycjonowanieRaportPrzegladanieMenuButtonClick() {
    TModeGlobals& g = ctx_.State.Modes;
    if (ctx_.MPSMode && ctx_.MPSMode()) {
        if (!view_.ConfirmLeaveMeasurement()) return;
        if (HasData() && ctx_.CopyCyclesToMPS) {
            ctx_.CopyCyclesToMPS();
            ctx_.Run.DataSaved = false;
        }
        if (ctx_.ShowMPSPage) ctx_.ShowMPSPage();
        return;
    }
    if (!view_.ConfirmLeaveMeasurement() || !QuerySavePositioning()) return;
    SetUpLinearMeasurement();
    if (g.RotaryMode) g.RotaryMode.Set(false);
    view_.ShowMainMenu();
}

void TPositioningPage::PozycjonowanieTypPomiaruComboBoxChange() {
    // A rotary run measures no straightness: one axis whatever the list says.
    ctx_.State.Modes.Positioning3D = !ctx_.State.Modes.RotaryMode && view_.TypeIndex() != 0;
    view_.ShowSideTabs(ctx_.State.Modes.Positioning3D);
}

void TPositioningPage::TypeListChosen() {
    TModeGlobals& g = ctx_.State.Modes;
    // The rotary page offers no list; a choice reaching it anyway changes
    // nothing, and the list goes back to its one axis.
    if (g.RotaryMode) {
        view_.SetTypeListEnabled(false);
        view_.SetTypeIndex(0);
        return PozycjonowanieTypPomiaruComboBoxChange();
    }
    const bool threeAxis = view_.TypeIndex() != 0;
    if (threeAxis == g.Positioning3D || !HasData()) return PozycjonowanieTypPomiaruComboBoxChange();
    // Written, reported or printed with another axis count, the run would
    // lose its side axes or gain copies of its measured one.
    if (!QuerySavePositioning()) {
        view_.SetTypeIndex(g.Positioning3D ? 1 : 0);
        return;
    }
    MenuPozycjonowanieBitBtnClick();
    // Also when no head start reached the list's step.
    view_.SetTypeIndex(threeAxis ? 1 : 0);
    PozycjonowanieTypPomiaruComboBoxChange();
}

void TPositioningPage::GridHeaderClick(int row) {
    if (row != 0 || ctx_.State.Modes.Run.Running()) return;
    Live.Options.ShowTargetColumn = !Live.Options.ShowTargetColumn;
    Live.RedrawPositioningChart(true);
}

void TPositioningPage::StartPointChange(double shown) {
    // The spin edit sits in the measured panel, in the unit of its display
    // and label (the readout's distance unit, µm and mils included).
    if (ctx_.SetStartPoint) ctx_.SetStartPoint(FromDisplayUnit(Live.Options.Units.DistanceUnit, shown));
}

double TPositioningPage::ExtraTargetStep() const {
    const TUnitSettings& u = Live.Options.Units;
    if (!u.RotaryMode) return kMethod3ExtraTargetStep;
    return FromDisplayUnit(IndeksJednostki(u, false), kMethod3ExtraTargetStep);
}

double TPositioningPage::TargetDisplayValue(double target) const {
    const TUnitSettings& u = Live.Options.Units;
    return ReadoutDisplayValue(u.RotaryMode ? mkAngle : mkDistance, target, u);
}

void TPositioningPage::DigitsChange(int digits) { view_.SetDisplayDigits(digits); }

bool TPositioningPage::SignMinusDown() const { return ctx_.SignMinus ? ctx_.SignMinus() : false; }

void TPositioningPage::SignClick(bool minus) {
    if (ctx_.SetSign) ctx_.SetSign(minus);
    view_.ShowSign(SignMinusDown());
}

void TPositioningPage::FrameShown(const TSignalFrameView& frame) {
    if (frame.Page != pgPositioning) return;
    view_.SetSignalLevel(frame.SignalLevel);
    if (!frame.HasReadout) return;
    // The reading as the readout shows it: the position unit, or the angle
    // unit on a rotary axis.
    view_.SetMeasuredDisplay(ReadoutDisplayValue(frame.Kind, frame.Value, Live.Options.Units));
}

void TPositioningPage::XAxisModeChanged(bool pointNumber) {
    Live.Options.PointNumberAxis = pointNumber;
    Live.RedrawPositioningChart(false);
}

void TPositioningPage::MenuCommand(TPageCommand command) {
    if (command != TPageCommand::TargetPoints) return;
    // The target-points dialog of the "Punkty z &listy" item.
    if (ctx_.ShowTargetPoints) ctx_.ShowTargetPoints();
}

}  // namespace qmx
