// The main window: the notebook of mode pages, the main menu, the file and
// print dialogs, the six timers, and the window's creation, show, close
// query and close in their fixed order. The mode pages' contents are built
// by their own units; here each page holds only what start-up and shutdown
// touch.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_state.h"
#include "core/mode_dialogs.h"
#include "core/mode_operations.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "core/startup_sequence.h"
#include "evaluation/mps_run.h"
#include "evaluation/positioning_run.h"
#include "evaluation/flatness_map.h"
#include "evaluation/flatness_run.h"
#include "exports/route_report.h"
#include "link/connection_commands.h"
#include "link/head_startup.h"
#include "link/link_watch.h"
#include "modes/run/common/page_faces.h"
#include "modes/shell/file_commands.h"
#include "modes/shell/main_keys.h"
#include "modes/shell/main_menu.h"
#include "modes/shell/measuring_bar.h"
#include "modes/shell/window_layout.h"
#include "modes/service/service_page.h"
#include "modes/service/service_tables_controls.h"
#include "charts/engine/followed_series.h"
#include "modes/pages/readout/recorder_form.h"
#include "exports/spreadsheet_office.h"
#include "platform/rtl/dialogs.h"
#include "platform/controls/forms.h"

namespace qmx {

class TChartEditor;
struct TPageModule;
class TPrinter;
class TLabel;
class TBitBtn;
class TComboBox;
class TStatusBar;
class TOpenProgressNotice;
class TNotebook;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TTimer;
class TGradientProgressBar;
class TPngImageList;
class TChart;
class TWinControl;
class TPoint3DSeries;
class TQmxApplication;
class TImage;
class TButton;
class TRealSpinEdit;
class TCustomChart;
class TUpDown;
class TPictureLibrary;
class TChartBarSurface;
class TPageControl;
class TTabSheet;
class TRadioButton;
class TListBox;
class TAppConfigurationTarget;
class TRotaryLinkControl;
class TMPSPageWindow;
struct TMeasurementFileContext;
class TConfigurationDialogs;
class TSamplingHandlers;
class THeadLinkStart;
class TPositioningPageForm;
class TPositioningReportForm;
class TPositioningTableForm;
class TInsertCycleDialog;
class IMachineLimits;
class TServiceTools;
class TMachineDataDialogs;
class IProgress;
class TPositioningFiles;
class TTargetPointsDialog;
class TTargetValueDialog;
struct TPositioningPageContext;
class TRouteDialogs;
class TFormResizer;
class TAboutFormSlot;
class TEnvironmentInputs;
class TStateStatusBars;
class IPageHost;
class TMainPageHost;
class TReadoutPageWindow;
class TVelocityPageWindow;
class TStraightnessPageWindow;
class TStraightnessTableWindow;
class TStraightness3DWindow;
class TRotateChartDialog;
class TFFTPageWindow;
class TFlatnessPageWindow;
class TSquarenessDialog;
class TDynamicPageWindow;
class TFrameSubscription;

inline constexpr int kRecentFileMenuItems = 4;
inline constexpr int kMaximizedWidth = kMainWindowWidth;
inline constexpr int kMaximizedHeight = kMainWindowHeight;

// A file dialog of the window, shown through the dialog service; the file
// commands fill in its options and proposed name.
class TShellFileDialog : public TComponent, public TFileDialogState {
public:
    enum class TKind { Open, Save };
    TShellFileDialog(TComponent* owner, TKind kind) : TComponent(owner), Kind(kind) {}
    TKind Kind;
    // True when the operator chose a file (FileName holds it).
    bool Execute(IDialogService& dialogs) { return TFileDialogState::Execute(dialogs, Kind == TKind::Save); }
};

// The print dialog of the window, shown through the dialog service.
class TShellPrintDialog : public TComponent {
public:
    explicit TShellPrintDialog(TComponent* owner) : TComponent(owner) {}
    TPrintChoice Choice;
    // Offers the program's own printers of the printer's list beside the
    // system's, and says so when the system has none.
    bool Execute(IDialogService& dialogs, const TPrinter& printer);
};

class TMainForm : public TForm {
    QMX_DECLARE_CLASS(TMainForm)
public:
    TMainForm(TComponent* owner, TQmxApplication& shell);
    ~TMainForm() override;

    TMainState& State() { return state_; }
    const TMainState& State() const { return state_; }
    // The positioning run (targets, cycles, statistics, report state).
    TPositioningRun& PositioningRun() { return positioningRun_; }
    const TPositioningRun& PositioningRun() const { return positioningRun_; }

    // ---- components that start-up and shutdown rely on ----
    TNotebook* MainNotebook = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* PlikMenuItem = nullptr;
    TMenuItem* PlikListaMenuItem = nullptr;
    TMenuItem* KoniecMenuItem = nullptr;
    TShellFileDialog* OpenDialog = nullptr;
    TShellFileDialog* SaveDialog = nullptr;
    TShellPrintDialog* PrintDialog = nullptr;
    TLabel* WstepLabel = nullptr;
    TGradientProgressBar* WstepProgressBar = nullptr;
    TLabel* MenuWersjaLabel = nullptr;
    TLabel* MenuFirmaLabel = nullptr;
    TLabel* MenuWersjaSNSystemLabel = nullptr;
    TLabel* TypPolaczeniaLabel = nullptr;
    TBitBtn* MenuLinioweBitBtn = nullptr;
    TBitBtn* MenuPozycjonowanieBitBtn = nullptr;
    TBitBtn* MenuProstoliniowoscBitBtn = nullptr;
    TBitBtn* MenuKoniecBitBtn = nullptr;
    TLabel* SerwisNazwaKatalogLabel = nullptr;
    TLabel* SerwisUstawieniaWspWollastonValueLabel = nullptr;
    // The dynamic page's CRC pictures, 32 × 32: 0 "button-ok1" (the frames
    // passed their check), 1 "button-cancel1" (one failed).
    TPngImageList* DynamicCRCPngImageList = nullptr;
    // The six timers, in the order of MainTimers().
    std::vector<TTimer*> Timers;
    // The flatness page's map and its line series (made by the creation
    // step, freed by the close).
    TChart* MapaPlaskosciWykresChart = nullptr;
    std::vector<TOwnedFollowedSeries> FlatnessLineSeries;
    // The device-state status bar of a page (nullptr: the page has none).
    TStatusBar* StateStatusBar(int page) const;

    // ---- operations ----
    void FormCreate(TObject& sender);
    void FormShow(TObject& sender);
    void FormCloseQuery(TObject& sender, bool& canClose);
    void FormClose(TObject& sender, TCloseAction& action);
    void ApplyWindowSize();
    void ReadMachineNames();
    bool StopAcquisition();
    // The language in force on every text of the window: the window
    // translated again, then what it and its pages made from language keys
    // (the caption, the start-up status, the pages' own texts) made again.
    void ApplyLanguage();
    void MainNotebookPageChanged(TObject& sender);
    // The one way the program mode changes: the notebook's page, ProgramMode
    // and the link's mirror of the modes, together (a page change of the
    // notebook comes back here through MainNotebookPageChanged).
    void SetProgramMode(int page);
    // The head start-up has ended: the intro page gives way to the menu.
    void LoadTerminated();
    // The head was started up again (a reconnect) under `page`: the page whose
    // run it shows starts the head as its entry does, its run and results
    // kept (IMeasurementMode::HeadRestarted). Nothing while a run is open or
    // the head is not ready.
    void HeadStartedUnder(int page);
    // The intro page's status line and progress bar (the head start-up).
    void ShowStartupStatus(const std::string& text);
    // A status made from language texts: shown now and, while it stands,
    // made again when the language changes.
    void ShowStartupStatus(std::function<std::string()> text);
    void SetStartupProgress(int percent);
    // The head start-up has ended: an open configuration dialog offers its
    // buttons again.
    void StartupConnectEnded();
    // Every display of the link's state follows THeadLink::Condition(): the
    // device-state lamps of every page, the readout display (a value not
    // refreshed is greyed) and, once the link is lost or closed, the status
    // line (and an open configuration dialog's Interface tab).
    void ShowLinkCondition();
    void PlikOtworz(TObject& sender);

    // ---- navigation: pages, menus, keys ----
    // What the window asks of the mode pages and of the dialog families.
    // The mode operations go to the face of each page; a page without its
    // face takes nothing and refuses files (saying so). Each dialog family
    // is put in once: the configuration, machine data, routes and About
    // here, the compensation tables by the application.
    IModeOperations& ModeOperations() { return pageFaces_; }
    TModeDialogs& ModeDialogs() { return modeDialogs_; }
    // The faces of the pages without their own (nullptr: none, they take
    // nothing); not owned.
    void SetFallbackFaces(const IModeOperations* faces) { facesOnDemand_.Next = faces; }
    // The one way to a page's window: a page made on its first visit is
    // made now, captured by the form resizer, translated, laid out and given
    // what start-up gave the pages made with the window. True when the
    // page's window is there (made now or before, or made with the window).
    bool PageMadeOnDemand(int page);
    // Whether the page's window is made on its first visit and not yet made.
    bool PageAwaitsFirstVisit(int page) const;
    // The menus' working state (names, order, visibility, checks).
    const TMainMenuModel& MenuModel() const { return menuModel_; }
    // The item of a main-menu entry or of a chart X-axis switch, by the
    // name the menu model and the settings know it by (nullptr: none made).
    TMenuItem* MenuItem(std::string_view name) const;
    TBitBtn* ModeButton(TModeButton button) const { return modeButtons_[static_cast<int>(button)]; }
    // The menu page's control that its layout names (nullptr: the page has
    // no such control).
    TControl* MenuPageControl(std::string_view name) const;

    TBitBtn* RotaryBitBtn = nullptr;
    TBitBtn* MenuKonfiguracjaBitBtn = nullptr;
    TBitBtn* StrzalkaLewoBitBtn = nullptr;
    TBitBtn* StrzalkaPrawoBitBtn = nullptr;
    TLabel* MenuNazwaLabel = nullptr;
    TImage* MenuImage = nullptr;
    // The acceptance controls of the velocity and straightness pages, which
    // come with their pages (null before).
    TButton* PredkoscPomiarZaliczenieButton = nullptr;
    TButton* ProstoliniowoscPomiarZaliczenieButton = nullptr;
    TLabel* ProstoliniowoscPomiarCzasLabel = nullptr;
    TRealSpinEdit* ProstoliniowoscPomiarCzasRealSpinEdit = nullptr;
    TGradientProgressBar* ProstoliniowoscPomiarCzasProgressBar = nullptr;

    void UpdateMenus();
    void MenuPanelResize();
    // The form resizer scales every control (fonts too, never below the
    // window's least size), then the handler below adjusts what scaling
    // cannot; the size and state are remembered for the settings file.
    TFormResizer* FormResizer = nullptr;
    void FormResize(TObject& sender);
    void FormResizerPostResize(TObject& sender, TControl* comp, double heightRatio, double widthRatio);
    void FormKeyDown(TObject& sender, uint16_t& key, TShiftState shift);
    // Asks every other open window's close query (false: one refused).
    bool OpenWindowsMayClose();
    // Notes whether the key goes to a text field before the window's key
    // handler sees it (its keys are then the field's).
    void PreviewKeyDown(TWinControl& control, uint16_t& key, TShiftState shift) override;
    // The service code typed: a run open is asked for first (the service
    // page takes the page's readings away).
    void OpenServicePage();
    // A lamp of the state bar or the laser switched on: the page entered
    // again once MayReenterCurrentMode allows it, and the signal check and
    // point detection re-armed (EnterCurrentModeAgain).
    void ReenterCurrentMode();
    // The run open and the data the entry would clear asked for first;
    // false: the operator kept them.
    bool MayReenterCurrentMode();
    // page: the page the re-entry was asked on (-1: the page shown).
    void EnterCurrentModeAgain(int page = -1);
    // A run is open: the shown page's run going or cut (the run flag's
    // Open), or the recorder recording. What every question before leaving
    // reads.
    bool MeasurementOpen() const;
    // Before anything leaves an open run (Menu, New, Open, Exit, the close
    // box): "A measurement is in progress…". Yes finishes the run as its
    // Stop does (FinishOpenRun), so the save question that follows offers
    // it whole and stamped; No keeps it going and answers false.
    bool ConfirmLeaveMeasurement();
    void UpdateAcceptanceControls();
    // The file named on the command line, once the head start-up has ended.
    bool OpenCommandLineFile(TMeasurementFileMode mode, const std::string& fullPath);
    // The status line (its own unit fills it in).
    std::function<void()> OnUpdateStatusInfo;
    // Loads a named picture into an image (the pictures' unit fills it in);
    // without it images stay empty.
    std::function<void(TImage& image, const std::string& name)> LoadPicture;

    // ---- the measurement pages: their faces and the host they ask ----
    // A page registers its face (nullptr: takes it away); menus, keys, file
    // commands and layout reach the page through it.
    void SetPageFace(int page, IMeasurementMode* face);
    // The service code typed waits for its check's answer (worker thread).
    bool CheckingServiceCode() const;
    // The run flag: the window's copy and the acquisition threads' together.
    // When the signal thread's device check ends a run, the window's copy
    // follows and the acceptance controls with it.
    void SetMeasurementRunning(bool running);
    // The run open on the shown page is finished by the page's face as its
    // Stop finishes it (the values kept, the results shown, the menus those
    // of a stopped run, the header stamped with the date and conditions of
    // its measuring); a page without a run of its own leaves no run open
    // behind it. A recording of the recorder stops with its rows kept
    // (heldRecording: one the stale reading held counts too). True when a
    // run or a recording was finished.
    bool FinishOpenRun(bool heldRecording = false);
    // The head link was lost (window thread, once the link is closed): a run
    // in progress or cut by the loss is finished by its page's face as its
    // Stop finishes it (the values kept, the results shown, the menus those
    // of a stopped run, the header stamped), a recording is stopped with its
    // rows kept, and the operator is told how to reconnect. True when a run
    // or a recording was finished.
    bool FinishRunOnLinkLoss();
    // The head's own check ended a run (the device state `cause`: the beam's
    // signal too low, the reflector too fast, the laser or the head not
    // measuring): a run its page has not finished yet is finished as its
    // Stop finishes it, and the operator is told why at once. A run the
    // lost link ended is left to FinishRunOnLinkLoss.
    void FinishRunCutByHead(uint8_t cause);
    IMeasurementMode& PageFace(int page) const { return pageFaces_.Face(page); }
    // What the pages ask of the window.
    IPageHost& PageHost();
    // The report forms' calls (before they are installed, or after nullptr,
    // nothing is printed and every call answers false).
    IModeReports& ModeReports() { return *modeReports_; }
    // The positioning report and table pages' windows (null before the creation steps).
    // Made on their first visit: asked for, they are made.
    TPositioningReportForm* PositioningReportWindow() const {
        return MadePage(pgPositioningReport).positioningReportPage_.get();
    }
    TPositioningTableForm* PositioningTableWindow() const {
        return MadePage(pgPositioningTable).positioningTablePage_.get();
    }
    // Page 3, made on its first visit: asked for, it is made.
    TPositioningPageForm* PositioningWindow() const { return MadePage(pgPositioning).positioningPage_.get(); }
    // The readout page, page 14 and the rotary table link (null before the creation steps).
    TReadoutPageWindow* ReadoutWindow() const { return MadePage(pgReadout).readoutPage_.get(); }
    // Page 14, made on its first visit: asked for, it is made.
    TMPSPageWindow* MPSWindow() const { return MadePage(pgMPS).mpsPage_.get(); }
    TMPSRun& MPSRun() { return mpsRun_; }
    TRotaryLinkControl* RotaryLink() const { return rotaryLink_.get(); }
    void SetModeReports(IModeReports* reports) { modeReports_ = reports ? reports : &noReports_; }
    // The family's caption of a page (program name, mode, method or file).
    // A page window's own language texts (IPageHost::SetLanguageTexts).
    void SetLanguageTexts(const void* window, std::function<void()> show);
    // results: the page's results view, which names the file.
    void ShowPageCaption(int page, bool results = false);

    // ---- file commands: open, save, export, print, recent files ----
    // File/Open; also the report page's add-file button, which passes itself.
    void OtworzMenuItemClick(TObject* sender);
    // File/Save and File/Save As, told apart by the sender's caption; the
    // pages' save questions call it without a sender (Save As of the run
    // shown: on a flatness-family line, the family's file). True when the
    // run's file was written now.
    bool ZapiszMenuItemClick(TObject* sender);
    void EksportMenuItemClick(TObject& sender);
    void PodgladWydrukuMenuItemClick(TObject& sender);
    void DrukujMenuItemClick(TObject& sender);
    void UstawieniaDrukarkiMenuItemClick(TObject& sender);
    void GenerujTraseMenuItemClick(TObject& sender);
    void TabelaKompensacjiMenuItemClick(TObject& sender);

    // ---- measuring bar, status line, pictures ----
    TMeasuringBar& MeasuringBar() { return measuringBar_; }
    // A page puts the bar on one of its result charts (moveOnly: the cross
    // without zooming or chart menus, as on the positioning report chart);
    // a chart that goes away is taken off first.
    void AttachMeasuringBar(TCustomChart& chart, bool moveOnly = false);
    void DetachMeasuringBar(TCustomChart& chart);
    void BelkaChartMouseDown(TObject& sender, TMouseButton button, TShiftState shift, int x, int y);
    // The page's chart menu the measuring bar names (nullptr: not built).
    TPopupMenu* PageChartMenu(std::string_view name) const;
    void BelkaChartMouseMove(TObject& sender, TShiftState shift, int x, int y);
    void BelkaChartMouseUp(TObject& sender, TMouseButton button, TShiftState shift, int x, int y);
    // The information status bar of each measuring page (nullptr: that page
    // has none); the status line.
    TStatusBar* InfoStatusBar(int page) const;
    // The information status bar of the page shown (null: that page has none).
    TStatusBar* ShownInfoStatusBar() const;
    void UpdateStatusInfo();
    // Digits, ranges and unit captions of the page displays (the settings
    // hook OnApplyUnits and the page entries run it).
    void ApplyUnitsAndPrecision();
    // The displays' digit up-downs, unit captions and typed values the
    // unit change sets: the pages' own, taken when each page is made (null
    // before); the positioning and velocity windows' the change finds there.
    TUpDown* LinioweWyswietlaczCyfryUpDown = nullptr;
    TUpDown* PredkoscWyswietlaczCyfryUpDown = nullptr;
    TUpDown* ProstoliniowoscWyswietlaczCyfryUpDown = nullptr;
    TLabel* LinioweWyswietlaczJednostkaValueLabel = nullptr;
    TLabel* ProstoliniowoscWyswietlaczJednostkaLabel = nullptr;
    TLabel* ProstoliniowoscWykresPionowyJednostkaLabel = nullptr;
    TLabel* ProstoliniowoscWykresPoziomyJednostkaLabel = nullptr;
    TRealSpinEdit* LinioweParametryPunktStartowyRealSpinEdit = nullptr;
    // The wired meteo group's spin edits (EnvironmentInputs()'s).
    TRealSpinEdit* LinioweWilgotnoscRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweCisnienieRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweTemperaturaPowietrzaRealSpinEdit = nullptr;
    TRealSpinEdit* LinioweTemperaturaMaterialuRealSpinEdit = nullptr;
    // The straightness charts' displays' precision (the page's displays
    // take it when they come).
    int StraightnessChartPrecision = 0;
    // The program's pictures ("databit.rcc" of the program folder).
    TPictureLibrary& Pictures();
    // Loads a raw-data picture by name into an image.
    std::function<void(TImage& image, const std::string& name)> LoadPictureData;
    TImage* WstepImage = nullptr;
    // The help file of the language in force, from the program folder (F1).
    void FormHelp();
    static std::string HelpFileName(const std::string& languageId);

    // ---- head connection: the service page's connection tab and timers ----
    // The tab control and status bar come with the window; the connection
    // tab and its controls with the service page (null before its first
    // visit).
    TPageControl* SerwisPageControl = nullptr;
    TTabSheet* SerwisPolaczenieTabSheet = nullptr;
    TRadioButton* SerwisPolaczenieUSBRadioButton = nullptr;
    TRadioButton* SerwisPolaczenieRSRadioButton = nullptr;
    TRadioButton* SerwisPolaczenieSymulatorRadioButton = nullptr;
    TRadioButton* SerwisPolaczenieWLANButton = nullptr;
    // The device list (Bluetooth heads first, then USB).
    TComboBox* SerwisPolaczeniePortComboBox = nullptr;
    TButton* SerwisPolaczeniePolaczButton = nullptr;
    TButton* SerwisPolaczenieRozlaczButton = nullptr;
    TButton* SerwisPolaczenieResetButton = nullptr;
    TButton* SerwisPolaczenieSzukajButton = nullptr;
    TButton* LadowanieProgramuButton = nullptr;
    TStatusBar* SerwisStatusBar = nullptr;
    TListBox* SerwisPolaczenieListBox = nullptr;
    TGradientProgressBar* SerwisPolaczenieProgressBar = nullptr;
    TTimer* Timer(std::string_view name) const;
    // The tab shows TConnectionCommands::Controls and the device list.
    void ShowConnectionControls();
    void AddConnectionListLine(const std::string& line);
    void TypPolaczeniaTimerTimer(TObject& sender);
    void PolaczenieTimerTimer(TObject& sender);
    // MikroSekundaTimer's work: the positioning page's side-axis smoothing
    // and averaging countdown (the page fills it in); true when the tick
    // changed any of them.
    std::function<bool()> OnAveragingTimer;
    // Without a link a tick that changed nothing stops its timer (nothing
    // would change until a head is attached); a connection's change, the
    // start-up's end and each page change start the timers again that
    // might have work, and the service chart's timer runs only while it
    // counts.
    void ArmIdleTimers();

    // ---- readout status bars and environment inputs ----
    // The readout's meteo groups, on the readout page until that page places them.
    TEnvironmentInputs& EnvironmentInputs() { return *environment_; }
    // The painter, resizer and click handler of the eight device-state bars.
    TStateStatusBars& StateStatusBars() { return *stateBarHandlers_; }

    // ---- configuration: the dialog (its firmware tab programs the head) ----
    TConfigurationDialogs& ConfigurationDialogs() { return *configurationDialogs_; }
    // ---- sampling of the velocity, straightness, FFT and dynamic pages ----
    // Made with the collections (registered with the signal unit), gone
    // before they are freed; null outside.
    TSamplingHandlers* Sampling() const { return sampling_.get(); }

    // ---- service page: head settings, registers and tables ----
    // The page's tabs and controls; the link tools join its tabs through it.
    // Made on its first visit: asked for, it is made.
    TServicePage& ServicePage() { return *MadePage(pgService).servicePage_; }
    // The operations of the same family that act on other pages (level
    // bars, alignment chart, head tilt, rotary state, vibrometer).
    TServiceOtherPages& ServiceOtherPages() { return *serviceOtherPages_; }
    // The head start-up's status text in the service page's status bar.
    void ShowServiceStatus(const std::string& text);

    // ---- service page: terminal, chart, frame group and sniffer ----
    // Their controls come with the service page: asked for, it is made.
    TServiceTools& ServiceTools() { return *MadePage(pgService).serviceTools_; }

    // ---- machine data: the dialogs and the header stamp ----
    // The machine-data family of the window's dialogs.
    TMachineDataDialogs& MachineDialogs() { return *machineDialogs_; }
    // Records date, time and the meteo values in force in the current header
    // (units from "Temperature_Unit" and "Pressure_Unit"); the mode pages'
    // Finish operations call it when a measurement ends.
    void StampMeasurementHeader();

    // ---- routes: the route dialog ----
    TRouteDialogs& RouteDialogs() { return *routeDialogs_; }
    // The route dialog's listing: the report forms once installed (before,
    // or after nullptr, no listing is made).
    void SetRouteReport(IRouteReport* report) { routeReportSwitch_.Target = report; }

    // What the creation and the close did (names of the steps).
    const TSequenceReport& CreationReport() const { return creationReport_; }
    const TSequenceReport& CloseReport() const { return closeReport_; }

private:
    void BuildPages();
    void BuildMenu();
    void BuildTimers();
    // Shows page 1 and runs the page-change handler even when it is shown.
    void ShowMenuPage();
    // Writes the settings and the recent files to these files; the problem
    // met, empty when they were written.
    TSettingsModel::TFileProblem WriteSettings(const std::string& settingsFile, const std::string& targetPointsFile);
    std::string Text(const char* key) const;
    std::string NoticeLine() const;
    // The program's name for the window caption, by the head type.
    std::string ProgramCaption() const;
    // The caption of the page shown, in the language in force; results: in
    // the form of the page's results view, which names the file.
    void ShowShownPageCaption(bool results = false);
    // The key handler over the mode operations in force, with the stored
    // service code.
    void MakeKeyHandler();

    // ---- file commands ----
    void BuildFileCommands();
    // Made for each command, so it always reaches the pages and dialogs in
    // force; a file a page refuses leaves the caption as it was.
    TFileCommands FileCommands();
    // The caption of the page shown, naming the current file.
    void ShowFileCaption(bool results = false);
    // Runs a print or preview with its menu item disabled meanwhile.
    void RunReportCommand(TObject& sender, TReportOutput output);

    // ---- head connection ----
    // At start: the tab control, the connection commands' and the link's
    // hooks and the timers.
    void WireConnection();
    // With the service page: the connection tab, showing what came before.
    void BuildConnectionTab();
    void WireConnectionTimers();
    // The connection list's lines before the tab is made (window thread).
    std::vector<std::string> connectionLinesKept_;
    // Set while the tab is being made to show the commands' state, so the
    // controls' own handlers do not run.
    bool showingConnection_ = false;
    // Expires with the window; the link's calls into it check it.
    std::shared_ptr<int> connectionLife_ = std::make_shared<int>(0);

    // ---- configuration ----
    void BuildConfigurationDialog();
    std::unique_ptr<TAppConfigurationTarget> configurationTarget_;
    std::unique_ptr<TConfigurationDialogs> configurationDialogs_;
    // ---- service page ----
    // The operations on other pages, made with the window.
    void BuildServiceOtherPages();
    // The page itself, made on its first visit (pages/service_page_module.cpp),
    // and what start-up gave it, given when it is made.
    void BuildServicePage();
    void ShowLateServicePage();
    void WireServiceDisplays();
    // The settings' service values into the page's controls (none before it is made).
    void ShowServiceSettings();
    // A display of the service page: shown at once when the page is there,
    // else kept, the last of each kind in the order they came, and shown
    // when the page is made (window thread).
    void ShowOnServicePage(std::string_view kind, std::function<void(TServicePage&)> show);
    std::vector<std::pair<std::string_view, std::function<void(TServicePage&)>>> serviceDisplaysKept_;
    // Whether the settings file has been read at start (a service page made
    // later shows its values).
    bool settingsRead_ = false;
    // Set while the page made late takes the settings read at start: the
    // frames its controls send then were sent, without a link, at start.
    bool showingReadSettings_ = false;
    // The tab control's size when the page's stage came, and today's while
    // the page is made late.
    std::pair<int, int> serviceTabsAtStage_{};
    std::pair<int, int> serviceTabsToday_{};
    std::unique_ptr<TServicePage> servicePage_;
    std::unique_ptr<TServiceOtherPages> serviceOtherPages_;

    // ---- navigation ----
    void BuildNavigation();
    void PullMenuStates();
    void PushMenuStates();
    // The settings' check marks into the menu (at start and on a re-read).
    void ShowMenuSettings();
    // The chart pop-ups' X-axis items from their settings keys.
    void ShowChartAxisSettings();
    // The main menu's items by their entry names, as the window made them.
    std::map<std::string, TMenuItem*, std::less<>> menuItems_;
    // The X-axis items of the pages' chart menus that the settings switch.
    TMenuItem* ChartAxisItem(std::string_view name) const;
    TMainMenuModel menuModel_ = TMainMenuModel::Design();
    // A file for a page without its face is said not to be shown.
    void SayPageCannotRead(const std::string& fileName);
    // Help › About: built anew for each showing.
    std::unique_ptr<TAboutFormSlot> aboutForm_;
    std::unique_ptr<TMachineDataDialogs> machineDialogs_;
    // ---- routes ----
    // Hands the route dialog's listing to the report forms once installed.
    struct TRouteReportSwitch : IRouteReport {
        IRouteReport* Target = nullptr;
        bool PrintRouteReport(const std::vector<std::string>& lines, bool print) override {
            return Target && Target->PrintRouteReport(lines, print);
        }
    } routeReportSwitch_;
    std::unique_ptr<TRouteDialogs> routeDialogs_;
    // ---- the measurement pages ----
    TPageFaces pageFaces_;
    // The faces of the pages without their own: a page made on its first
    // visit is made when its face is asked for; the rest go to Next (the
    // fallback put in), else to the faces that take nothing.
    class TFacesOnDemand final : public IModeOperations {
    public:
        explicit TFacesOnDemand(TMainForm& form) : form_(form) {}
        const IModeOperations* Next = nullptr;
        IMeasurementMode& Face(int page) const override;
        void ModeButtonClick(TModeButton) override {}

    private:
        TMainForm& form_;
    } facesOnDemand_{*this};
    // Takes nothing and refuses files, as the faces do of pages without one.
    TPageFaces absentFaces_;
    bool makingPage_ = false;
    // The modules made on a visit by now (each once).
    std::vector<const TPageModule*> madeOnVisit_;
    // The page stages come (their modules made, or able to be) and gone.
    std::array<bool, 4> stagesReached_{};
    std::array<bool, 4> stagesFreed_{};
    // By page: the size it had when its stage came.
    std::array<std::pair<int, int>, kMainPageCount> pageSizesAtStage_{};
    // Whether looking up a page's menu items makes the page.
    bool lookupMakesPages_ = true;
    // The window with the page made (the lookups of its handles are const:
    // making a page on its first visit changes nothing they report on).
    TMainForm& MadePage(int page) const {
        auto& form = const_cast<TMainForm&>(*this);
        form.PageMadeOnDemand(page);
        return form;
    }
    // The signal-level bars' limits the head sent last (0 and 1 until it
    // does), for the bars of pages made later and the service page's scroll bars.
    std::pair<int32_t, int32_t> indicatorLimits_{0, 1};
    friend class TMainPageHost;
    // The page modules (app/pages) wire their pages into the window.
    friend class TPageWiring;
    std::unique_ptr<TMainPageHost> pageHost_;
    // The page windows' own language texts, by window.
    std::vector<std::pair<const void*, std::function<void()>>> languageTexts_;
    // The start-up status as made from its keys, and the text it made.
    std::function<std::string()> startupStatus_;
    std::string startupStatusShown_;
    TAbsentModeReports noReports_;
    IModeReports* modeReports_ = &noReports_;
    // The page windows, made and let go by their modules (app/pages).
    // The readout page (page 2), made on its first visit; the environment
    // groups on it are made with the window.
    std::unique_ptr<TReadoutPageWindow> readoutPage_;
    // The spreadsheet transfer's export over the office suite (the workbook
    // application is never reachable here), reading the readout page.
    TFormatSettings spreadsheetFormat_ = LocaleFormatSettings();
    std::unique_ptr<TOfficeCalcSink> officeSink_;
    std::unique_ptr<TSpreadsheetExport> spreadsheet_;

    // The velocity page (page 6).
    std::unique_ptr<TVelocityPageWindow> velocityPage_;

    // The straightness pages (7 and 9), made with the sampling handlers
    // whose run and measurement they show; freed before them.
    std::unique_ptr<TRotateChartDialog> rotateChart_;
    std::unique_ptr<TStraightnessPageWindow> straightnessPage_;
    std::unique_ptr<TStraightnessTableWindow> straightnessTablePage_;
    std::unique_ptr<TStraightness3DWindow> straightness3DPage_;

public:
    // Made on its first visit: asked for, it is made.
    TVelocityPageWindow* VelocityPage() const { return MadePage(pgVelocity).velocityPage_.get(); }
    // Made on its first visit (with pages 8 and 9): asked for, it is made.
    TStraightnessPageWindow* StraightnessPage() const { return MadePage(pgStraightness).straightnessPage_.get(); }

private:
    // The flatness-family run whose lines the straightness page measures in
    // line mode.
    TFlatnessRun flatnessRun_;

public:
    const TFlatnessRun& FlatnessRun() const { return flatnessRun_; }

private:
    // The flatness-family page (page 10) over the map chart and its line
    // series, made with them at start and freed before them; the
    // squareness-from-two-files dialog of the main menu.
    std::unique_ptr<TFlatnessPageWindow> flatnessPage_;
    std::unique_ptr<TSquarenessDialog> squarenessDialog_;

public:
    // Made on its first visit: asked for, it is made.
    TFlatnessPageWindow* FlatnessPage() const { return MadePage(pgFlatness).flatnessPage_.get(); }

    // The FFT and circularity page (page 11) and the dynamic page (page 15),
    // over the sampling handlers' runs; the receive side's CRC failures go
    // to the dynamic page.
    std::unique_ptr<TFFTPageWindow> fftPage_;
    std::unique_ptr<TDynamicPageWindow> dynamicPage_;

public:
    // Made on their first visit: asked for, they are made.
    TFFTPageWindow* FFTPage() {
        PageMadeOnDemand(pgFFT);
        return fftPage_.get();
    }
    TDynamicPageWindow* DynamicPage() {
        PageMadeOnDemand(pgDynamic);
        return dynamicPage_.get();
    }

private:
    // The interval recorder, opened from the readout page: not modal, on top.
public:
    bool ShowRejestracjaForm();
    TRejestracjaForm* RecorderForm() const { return recorderForm_.Form(); }

private:
    TFormSlot<TRejestracjaForm> recorderForm_{[this] { return MakeRecorderForm(); }};
    TRejestracjaForm* MakeRecorderForm();
    TModeDialogs modeDialogs_;
    std::array<TBitBtn*, kModeButtonCount> modeButtons_{};
    std::unique_ptr<TMainKeyHandler> keys_;
    bool keyInTextField_ = false;  // while the window's key handler runs
    bool resizing_ = false;  // the resizer's own snap back to the least size
    int laidOutWidth_ = 0, laidOutHeight_ = 0;  // the size the resizer last laid out

    // ---- measuring bar ----
    TChartBarSurface* BarSurfaceOf(TObject& sender) const;
    std::vector<std::unique_ptr<TChartBarSurface>> barSurfaces_;
    // ---- status line, units, pictures ----
    // The measuring pages' information status bars; the units hook.
    void BuildMeasuringPageControls();
    void DarkenBehindStatusText(const std::string& text);
    std::unique_ptr<TPictureLibrary> pictures_;

    // ---- service page tools ----
    std::unique_ptr<TServiceTools> serviceTools_;

    TQmxApplication& shell_;
    TMainState state_;
    TPositioningRun positioningRun_;
    // The multi-axis set of page 14 (outlives the page's window).
    TMPSRun mpsRun_;
    TMeasuringBar measuringBar_{state_.Fields};
    std::vector<TStatusBar*> stateBars_;
    TLinkCondition shownCondition_ = TLinkCondition::Closed;  // as ShowLinkCondition last showed it
    // A start-up ended while the service page was shown: its "&Wróć" starts
    // the head for the page it returns to.
    bool headStartedOnServicePage_ = false;
    std::vector<TStatusBar*> infoBars_;  // by page, as BuildMeasuringPageControls made them
    TSequenceReport creationReport_;
    TSequenceReport closeReport_;

    // ---- readout status bars and environment inputs ----
    void BuildStateBarsAndEnvironment();
    // The wireless material sensors in the mean to the meteo reader.
    void MirrorWirelessMeteo();
    std::unique_ptr<TStateStatusBars> stateBarHandlers_;
    std::unique_ptr<TEnvironmentInputs> environment_;

    // ---- sampling ----
    // Last: it goes first, while the collections and the link it uses are there.
    std::unique_ptr<TSamplingHandlers> sampling_;
    // ---- the positioning page (page 3) ----
    std::unique_ptr<THeadLinkStart> headStart_;
    std::unique_ptr<TPositioningPageForm> positioningPage_;
    // The positioning page's share of the signal thread's frames.
    std::unique_ptr<TFrameSubscription> positioningFrames_;
    // The 1D/3D list's choice made before page 3 was (it is given it when made).
    std::optional<int> positioningTypeAwaiting_;
    // The chart pop-ups' X-axis items write their settings keys.
    std::vector<const TMenuItem*> chartAxisSwitchesWired_;

    // ---- the positioning report and table pages (pages/positioning_results_module.cpp) ----
    std::unique_ptr<IMachineLimits> machineLimits_;
    std::unique_ptr<TInsertCycleDialog> insertCycleDialog_;
    std::unique_ptr<TPositioningReportForm> positioningReportPage_;
    std::unique_ptr<TPositioningTableForm> positioningTablePage_;
    // Whether the machine tables opened at start (unset: not tried yet), for
    // the report page made later.
    std::optional<bool> machineTablesOpen_;

    // ---- the positioning files and the target dialogs (main_form_positioning_files.cpp) ----
    // "defp.txt" read and written with the settings.
    void WireTargetPointsFile();
    // The page's file reader and writer, the target points dialog and the
    // detection's target value dialog.
    void WirePositioningFiles(TPositioningPageContext& context);
    std::string lastPointsFile_;
    std::unique_ptr<TPositioningFiles> positioningFiles_;
    // What a long positioning file open shows; it stops the open when the window closes.
    std::unique_ptr<TOpenProgressNotice> openNotice_;
    std::unique_ptr<TTargetPointsDialog> targetPointsDialog_;
    std::unique_ptr<TTargetValueDialog> targetValueDialog_;

    // ---- the rotary table link (main_form_rotary.cpp) ----
    void WireRotaryLink();
    void FreeRotaryLink();
    // The readout page's link glyph, kept for the page made later.
    void ShowReadoutRotaryGlyph(bool on);
    // A close or a page change asked for while the link calibration waits
    // is carried out after it (true: held).
    bool HeldUntilCalibrationEnds(std::function<void()> request);
    std::unique_ptr<TRotaryLinkControl> rotaryLink_;
    // The rotary link glyph last asked of the readout page (the page made
    // later shows it).
    bool readoutRotaryGlyph_ = false;

    // ---- the multi-axis positioning page (pages/mps_page_module.cpp) ----
    std::unique_ptr<TMeasurementFileContext> mpsFiles_;
    std::unique_ptr<TMPSPageWindow> mpsPage_;

    // ---- the chart editor (main_form_chart_editor.cpp) ----
public:
    // Opened on the live chart double-clicked, with the program's hidden
    // tabs and no stored sizes.
    TChartEditor* ChartEditor1 = nullptr;

private:
    void CreateChartEditor();
    // The pages' charts: owned by the window, drawn by the program's chart
    // library and engine; editable: a double click opens ChartEditor1.
    using TChartMaker = std::function<TChart*(TWinControl& parent, const char* name)>;
    TChartMaker PageChartMaker(bool editable);
    // A double click on the chart opens ChartEditor1 on it.
    void BindChartEditor(TChart& chart);
    // The shown page's name after the program's ("Velocity measurement"):
    // the chart editor's caption for a chart without a title.
    std::string ShownPageName() const;
};

}  // namespace qmx
