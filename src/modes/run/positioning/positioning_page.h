// The positioning page (page 3) without its window: the main-menu button,
// the entry with its head start, the finish, the re-apply after the
// configuration, the save question, the run buttons (Start, Zero, Accept,
// next, repeat, new, menu), the 1D/3D list and the grid header, and the
// run control the detection asks of the page (IPositioningRunControl); the
// window shows the detection's indicators and the live chart is
// TPositioningLiveChart.
//
// Window thread only. The window implements IPositioningPageView over the
// page's controls and the live sink over its charts and grids. The files,
// the target-points dialog and the target-value dialog are hooks in the
// context that their own code fills.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/measurement_mode.h"
#include "evaluation/positioning_live_chart.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/positioning_view.h"
#include "modes/run/common/head_start.h"
#include "modes/run/positioning/rotary_setup.h"

namespace qmx {

class TPositioningFiles;

class IClock;
class TMainState;
struct TSignalFrameView;

// The page's controls and the window's shared steps as the logic uses them.
// The detection's indicators (labels, target display, pictogram, averaging
// bar, Accept state, beep, error box) are the window's own
// IPositioningIndicators; the steps both use are declared in each. Start's
// state is the page's alone (StartOffered).
class IPositioningPageView {
public:
    virtual ~IPositioningPageView() = default;
    virtual std::string Text(std::string_view key) const = 0;
    // A menu item's check ("StopCyklMenuItem", "PokazPiktogramMenuItem",
    // "TabelaOdchylekMenuItem", "PunktyListaMenuItem", …); false when absent.
    virtual bool MenuChecked(std::string_view item) const = 0;

    // ---- notebooks ----
    virtual void ShowPage() = 0;  // MainNotebook page 3
    virtual void ShowMainMenu() = 0;  // MainNotebook page 1
    virtual void ShowButtonPage(int page) = 0;  // 0 measuring buttons, 1 cycle buttons
    virtual int ButtonPage() const = 0;
    virtual void ShowPageNotebook(int page) = 0;  // 0 charts, 1 set-up picture
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void LoadSetupPicture(const std::string& name) = 0;

    // ---- controls ----
    virtual void HideAveragingBar() = 0;
    virtual void SetStartVisible(bool visible) = 0;
    virtual void SetStartEnabled(bool enabled) = 0;
    virtual void SetStartCaption(const std::string& caption) = 0;
    virtual void SetZeroVisible(bool visible) = 0;
    virtual void SetAcceptVisible(bool visible) = 0;
    // "W oknie", "Zaliczony", "Szukanie" and the pictogram hidden.
    virtual void HideTargetIndicators() = 0;
    virtual void SetTypeListEnabled(bool enabled) = 0;
    virtual void SetTypeIndex(int index) = 0;  // runs no handler
    virtual int TypeIndex() const = 0;
    virtual void ShowDeviationGrids(bool visible) = 0;
    virtual void SetMessage(const std::string& text, bool visible) = 0;
    virtual void SetStartPointEnabled(bool enabled) = 0;
    virtual void SetMenuButtonCaption(const std::string& caption) = 0;
    virtual void SetMenuButtonEnabled(bool enabled) = 0;
    virtual void SetNextEnabled(bool enabled) = 0;  // "&Następny"
    // The display page control and the target and measured panels.
    virtual void ShowDisplays(bool visible) = 0;
    virtual void SetTargetDisplay(double value) = 0;
    // Tabs "Y" and "Z" visible in three-axis mode; the control on tab 0.
    virtual void ShowSideTabs(bool visible) = 0;
    virtual void LayoutPicturePanel() = 0;
    // The linear set-up of the displays: plain format, 2 digits become 4, the
    // labels end in "[unit]", "&Dystans" and tab "X" say "InfoDyst", the
    // start point, digits and sign controls shown.
    virtual void SetUpLinearDisplays(const std::string& positionUnit) = 0;
    // The rotary set-up: the displays in the angle unit's format, the labels
    // without their unit suffix, "&Dystans" and tab "X" say "InfoKat", the
    // start point, digits and sign controls hidden.
    virtual void SetUpRotaryDisplays(const TRotaryDisplayFormat& format) = 0;

    // ---- the measured panel ----
    // The measured display's value, in the unit it shows.
    virtual void SetMeasuredDisplay(double value) = 0;
    virtual void SetSignalLevel(int level) = 0;
    // The number of digits of both displays (measured and target).
    virtual void SetDisplayDigits(int digits) = 0;
    // The "-" button down (minus), else the "+" button.
    virtual void ShowSign(bool minus) = 0;

    // ---- the window's shared steps ----
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    virtual void UpdateAcceptanceControls() = 0;
    virtual void LayoutPositioningGrids() = 0;
    virtual void StampMeasurementHeader() = 0;
    virtual bool ConfirmLeaveMeasurement() = 0;
    // "InfoPomNieZap" under "ErrUwag", Yes/No/Cancel: 1 yes, 0 no, -1 cancel.
    virtual int AskSave() = 0;
    // The language text of `key` in an error box.
    virtual void ShowError(std::string_view key) = 0;
};

// What the page works with besides its window.
struct TPositioningPageContext {
    IHeadStartLink& Link;
    IClock& Clock;
    TMainState& State;
    TPositioningRun& Run;
    TPositioningSession& Session;  // the detection's session (its settings, its run)
    std::function<THeadResolution()> Resolution;  // the readout's averaging and resolution
    std::function<bool()> MPSMode;
    // After a run started or ended (the flag itself is the modes' Run).
    std::function<void(bool running)> RunningChanged;
    std::function<void()> ClearFileName;  // the current file name emptied
    std::function<void()> ApplyLinearConfig;  // the linear settings instance in force
    std::function<void()> ApplyRotaryConfig;  // the rotary settings instance in force
    std::function<void()> ReadoutZero;  // the readout's zero operation
    std::function<void()> RequestPointAcceptance;
    std::function<void(bool evaluate)> ShowReportPage;
    std::function<void()> ShowMPSPage;
    std::function<void()> CopyCyclesToMPS;  // the cycles to the MPS axis in force
    // The MPS set's own question (QuerySaveMPS): false when the operator
    // kept the set or its files were not written.
    std::function<bool()> QuerySaveMPS;
    // "InfoPomNadpisz", the MPS axis measured is measured again: true on Yes.
    std::function<bool()> ConfirmMPSAxisOverwrite;
    // File/Save As (ZapiszMenuItemClick): true when the file was written now.
    std::function<bool()> Save;
    // The start point (mm) the operator set on the page: the readout's
    // setting and its spin edit follow.
    std::function<void(double startPoint)> SetStartPoint;
    // The readout's sign, which every page's "+" and "-" share and the signal
    // thread applies to the readings: its state (true: minus) and its
    // handler.
    std::function<bool()> SignMinus;
    std::function<void(bool minus)> SetSign;
    // Keeps the window painting while the entry waits for the head's first
    // data (the operator's input waits); unset: the wait blocks.
    std::function<void()> KeepWindowAlive;

    // ---- filled by the files and dialogs of the page (their own code) ----
    // The page's file reader and writer (not owned; it outlives the page):
    // the face reads and writes through it. Null: no file is read or written.
    TPositioningFiles* Files = nullptr;
    // The target-points dialog: true when it could be shown.
    std::function<bool()> ShowTargetPoints;
};

class TPositioningPage : public IMeasurementMode, public IPositioningRunControl {
public:
    TPositioningPage(TPositioningPageContext context, IPositioningPageView& view, IPositioningLiveSink& sink);

    TPositioningLiveChart Live;
    const TPositioningPageContext& Context() const { return ctx_; }

    // ---- IMeasurementMode ----
    int Page() const override;
    void Enter(bool startHead) override { ShowPositioningPage(startHead); }
    void ModeButtonClick(TModeButton button) override;
    void Reapply(bool force) override { ReapplyPositioningPage(force); }
    void HeadRestarted() override;
    void Finish() override { FinishPositioningMeasurement(); }
    // Plain runs: QuerySavePositioning. An MPS axis goes to its set first,
    // then the set's own question covers every axis (the program closed).
    bool QuerySave() override;
    bool HasData() const override;
    void RunEdited() override;
    bool ReadFile(const std::string& fileName, bool add) override;
    bool WriteFile(const std::string& fileName, bool asText) override;
    bool AcceptCurrentPoint() override;
    // Start or stop (Enter and the Start button).
    void StartClick() override;
    // Whether Start is offered: during a run always (it is the run's Stop,
    // on every method, whatever the table link, the pictogram or the side
    // axes' averaging); otherwise with the displays shown (no pictogram) and,
    // on a rotary axis, the table link's reading valid.
    bool StartOffered(bool tableReadingValid) const;
    // A frame of the rotary table link: Start follows its reading.
    void TableReadingShown(bool valid);
    // The zero of the measuring buttons (Backspace and the Zero button).
    void ZeroClick() override;
    void MenuCommand(TPageCommand command) override;
    void Layout() override { view_.LayoutPositioningGrids(); }

    // ---- the family's operations ----
    void MenuPozycjonowanieBitBtnClick();
    THeadStartResult ShowPositioningPage(bool start);
    void FinishPositioningMeasurement() override;
    void ReapplyPositioningPage(bool force);
    bool QuerySavePositioning();
    // Before a fresh run replaces the one held (Start, New): a plain run's
    // save question; an MPS axis measured asks whether to measure it again.
    bool MayMeasureAfresh();
    void SetUpLinearMeasurement();
    // "&Rotary" of the main menu: a fresh rotary run on this page.
    void RotaryBitBtnClick();
    // The page set up for a rotary (true) or a linear axis.
    void SetUpRotaryMeasurement(bool rotary);

    // ---- handlers ----
    void PozycjonowanieCyklNastepnyButtonClick();
    void PozycjonowanieCyklPowtorzButtonClick();
    void PozycjonowanieCyklNowyButtonClick();
    void PozycjonowanieRaportPrzegladanieMenuButtonClick();
    // The list's choice made the modes' (the side-axis tabs with it).
    void PozycjonowanieTypPomiaruComboBoxChange();
    // The operator's choice in the 1D/3D list: how many axes the next run
    // measures. A run held keeps its own; it is asked for as a new run asks
    // and the page starts afresh, or the list goes back to the run's axes.
    void TypeListChosen();
    // A click in a grid's header row (row 0).
    void GridHeaderClick(int row);
    // "&Numer punktu" / "&Dystans", after "Oś &Y".
    void XAxisModeChanged(bool pointNumber);
    void AxisDialogClosed() { Live.RedrawPositioningChart(false); }
    // The start-point spin edit's up-down, Exit or Enter: its value in the
    // position unit shown.
    void StartPointChange(double shown);
    // How far beyond the list method 3's extra target lies, base unit.
    double ExtraTargetStep() const;
    // A target (mm, arc seconds on a rotary axis) as the target display shows
    // it: in the unit of the measured display beside it and of both labels.
    double TargetDisplayValue(double target) const;
    // The measured panel's controls: the digits up-down, "+" and "-".
    void DigitsChange(int digits);
    void SignClick(bool minus);
    // A frame of the signal thread: the level bar and, with a reading of
    // page 3, the measured display.
    void FrameShown(const TSignalFrameView& frame);

    // ---- IPositioningRunControl: what the detection asks of the page ----
    void ZeroCounter() override;
    // The automatic sign change presses the other of the shared sign buttons.
    void ReverseSign() override { SignClick(!SignMinusDown()); }
    bool SignMinusDown() const;
    void PositioningCycleEnded() override;

    // The caption text of the entry (step 7) and the set-up picture's name.
    std::string Caption() const;
    std::string SetupPicture() const;

private:
    void PageStep(int step, bool running);
    // True when the link takes a run; otherwise the operator is told why.
    bool LinkTakesRun();
    // The next cycle of the run measured (the Next button's, and the
    // detection's at a cycle's end).
    void MeasureNextCycle();
    void SetRunning(bool running);
    bool TargetsFromList() const;
    // The run's point source, acceptance and switches from the checked items
    // of the Pomiar menu, their one source (a radio group's setting is kept
    // when the menu checks none of it).
    void TakeMenuSwitches();

    TPositioningPageContext ctx_;
    IPositioningPageView& view_;
};

}  // namespace qmx
