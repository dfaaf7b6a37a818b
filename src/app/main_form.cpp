#include "app/main_form.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "app/chart_measuring_bar.h"
#include "app/configuration_target.h"
#include "app/held_run_method.h"
#include "app/main_page_host.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "app/service_tools.h"
#include "app/splash_screen.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "config/header_services.h"
#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/message_boxes.h"
#include "core/page_table.h"
#include "evaluation/machine_limits.h"
#include "exports/forms/route_dialog.h"
#include "link/frame_subscription.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/common/open_progress_notice.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/run/common/run_cut.h"
#include "modes/run/common/run_flag.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/shell/menu_page.h"
#include "modes/shell/menu_settings.h"
#include "modes/shell/navigation.h"
#include "modes/shell/status_info.h"
#include "modes/shell/units_precision.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/shell_open.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_library.h"
#include "platform/graphics/png_image_list.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TMainForm, TForm)
QMX_END_CLASS()
// clang-format on

bool TShellPrintDialog::Execute(IDialogService& dialogs, const TPrinter& printer) {
    TPrintChoice offer = Choice;
    offer.OwnPrinters.clear();
    printer.OfferOwnPrinters(offer);
    const auto r = dialogs.Print(offer);
    if (!r) return false;
    Choice = *r;
    return true;
}

namespace {

TMenuItem* MakeItem(TComponent* owner, TMenuItem& parent, const char* name, const char* caption) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    parent.Add(item);
    return item;
}

// The opening of the notice line; the year and the language text follow.
constexpr const char* kNoticeOpening = "Copyright \u00A9 2002-";
// The intro picture's line under the name, in the steel of the picture (BGR).
constexpr TColor kIntroLineColour = 0xB4A08C;

}  // namespace

TMainForm::TMainForm(TComponent* owner, TQmxApplication& shell)
    : TForm(owner),
      shell_(shell),
      state_(shell.Link().Acquisition.Run, shell.Link().Acquisition.MeasurementKind,
             shell.Link().Acquisition.RotaryMode) {
    SetName("MainForm");
    SetCaption("QMX");
    SetBounds(0, 0, kMaximizedWidth, kMaximizedHeight);
    KeyPreview = true;
    pageFaces_.SetFallback(&facesOnDemand_);
    BuildMenu();
    BuildPages();
    BuildTimers();
    BuildNavigation();
    BuildFileCommands();
    WireConnection();
    BuildConfigurationDialog();
    CreateChartEditor();
    CreatePages(*this, TPageStage::Window);
    BuildServiceOtherPages();
    serviceTools_ = std::make_unique<TServiceTools>(*this, shell_);
    BuildMeasuringPageControls();
    BuildStateBarsAndEnvironment();
    CreatePages(*this, TPageStage::AfterControls);
    OpenDialog = new TShellFileDialog(this, TShellFileDialog::TKind::Open);
    OpenDialog->SetName("OpenDialog");
    SaveDialog = new TShellFileDialog(this, TShellFileDialog::TKind::Save);
    SaveDialog->SetName("SaveDialog");
    PrintDialog = new TShellPrintDialog(this);
    PrintDialog->SetName("PrintDialog");
    // "Print to file (PDF)" in the language shown, proposing the page's
    // results folder and the measurement's name.
    shell_.Printers().PrintToFile = [this] {
        TPrintToFile offer;
        offer.EntryName = shell_.Language().GetLanguageText("InfoDrukujDoPlikuPdf");
        offer.NoPrinterNotice = shell_.Language().GetLanguageText("InfoBrakDrukarkiSystemowej");
        const TPrintFileDefault file = FileCommands().PrintFileDefault();
        offer.Folder = file.Folder;
        offer.FileName = file.FileName;
        return offer;
    };

    // Every numeric field of the pages takes only its range; the rest is
    // refused with its message (again once the run pages exist).
    RefuseOutOfRangeInputs(*this, shell_.Language(), shell_.Dialogs());

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnShow = [this](TObject& s) { FormShow(s); };
    OnCloseQuery = [this](TObject& s, bool& can) { FormCloseQuery(s, can); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TMainForm::~TMainForm() {
    // Its handlers leave the controls before the controls go.
    environment_.reset();
    shell_.Printers().PrintToFile = nullptr;
    if (shell_.Settings.OnApplyUnits) shell_.Settings.OnApplyUnits = nullptr;
    shell_.Link().Signal.Display.RunStopped = nullptr;
    shell_.Link().Signal.Display.ReadoutTrigger = nullptr;
    shell_.Link().Receive.Display.DynamicCrcError = nullptr;
    shell_.Settings.OnMaterialChanged = nullptr;
}

void TMainForm::BuildMenu() {
    MainMenu = new TMainMenu(this);
    MainMenu->SetName("MainMenu");
    // The menus as designed; the recent-file items come with the creation
    // steps (they are inserted after PlikListaMenuItem).
    for (const TMenuEntry& top : menuModel_.Menus) {
        TMenuItem* menu = MakeItem(this, MainMenu->Items(), top.Name.c_str(), top.Caption.c_str());
        menuItems_[top.Name] = menu;
        for (const TMenuEntry& entry : top.Items) {
            if (entry.Name.rfind("Plik", 0) == 0 && entry.Name.find("MainMenu") != std::string::npos) continue;
            TMenuItem* item = MakeItem(this, *menu, entry.Name.c_str(), entry.Caption.c_str());
            if (!entry.Name.empty()) menuItems_[entry.Name] = item;
            if (entry.RadioGroup != 0) {
                item->SetRadioItem(true);
                item->SetGroupIndex(entry.RadioGroup);
                item->AutoCheck = true;
            }
            if (entry.Toggles) item->AutoCheck = true;
            if (!entry.ShortCut.empty()) item->SetShortCut(TextToShortCut(entry.ShortCut));
        }
    }
    PushMenuStates();
    PlikMenuItem = MenuItem("PlikMenuItem");
    PlikListaMenuItem = MenuItem("PlikListaMenuItem");
    KoniecMenuItem = MenuItem("KoniecMenuItem");
    KoniecMenuItem->OnClick = [this](TObject&) { Close(); };
    SetMenu(MainMenu);
}

void TMainForm::BuildPages() {
    MainNotebook = MakeControl<TNotebook>(this, this, "MainNotebook", 0, 0, GetClientWidth(), GetClientHeight());
    MainNotebook->SetAlign(alClient);
    for (const TMainPageInfo& info : MainPages()) MainNotebook->Pages().Add(std::string(info.Name));
    MainNotebook->SetPageIndex(pgIntro);

    // One device-state bar per name, on the first page that names it.
    stateBars_.assign(kMainPageCount, nullptr);
    for (const TMainPageInfo& info : MainPages()) {
        if (info.StatusBar.empty()) continue;
        TStatusBar* bar = nullptr;
        for (const TMainPageInfo& earlier : MainPages())
            if (earlier.StatusBar == info.StatusBar && stateBars_[earlier.Index]) bar = stateBars_[earlier.Index];
        if (!bar) {
            bar = new TStatusBar(this);
            bar->SetName(std::string(info.StatusBar));
            bar->SetParent(MainNotebook->Page(info.Index));
            bar->SetAlign(alBottom);
        }
        stateBars_[info.Index] = bar;
    }

    TPage* intro = MainNotebook->Page(pgIntro);
    // ---- pictures: the intro picture under the status text ----
    WstepImage = MakeControl<TImage>(this, intro, "WstepImage", 0, 0, 800, 540);
    WstepLabel = MakeControl<TLabel>(this, intro, "WstepLabel", 40, 420, 700, 24);
    WstepLabel->SetCaption("");
    WstepProgressBar = MakeControl<TGradientProgressBar>(this, intro, "WstepProgressBar", 40, 460, 700, 16);
    WstepProgressBar->SetMin(0);
    WstepProgressBar->SetMax(100);

    TPage* menu = MainNotebook->Page(pgMenu);
    MenuLinioweBitBtn = MakeControl<TBitBtn>(this, menu, "MenuLinioweBitBtn", 16, 120, 170, 120);
    MenuLinioweBitBtn->SetCaption("Pomiary liniowe");
    MenuPozycjonowanieBitBtn = MakeControl<TBitBtn>(this, menu, "MenuPozycjonowanieBitBtn", 202, 120, 170, 120);
    MenuPozycjonowanieBitBtn->SetCaption("Pozycjonowanie");
    MenuProstoliniowoscBitBtn = MakeControl<TBitBtn>(this, menu, "MenuProstoliniowoscBitBtn", 388, 120, 170, 120);
    MenuProstoliniowoscBitBtn->SetCaption("Prostoliniowo\u015B\u0107");
    MenuKoniecBitBtn = MakeControl<TBitBtn>(this, menu, "MenuKoniecBitBtn", 590, 400, 160, 40);
    MenuKoniecBitBtn->SetCaption("Koniec");
    MenuWersjaLabel = MakeControl<TLabel>(this, menu, "MenuWersjaLabel", 16, 480, 300, 16);
    MenuFirmaLabel = MakeControl<TLabel>(this, menu, "MenuFirmaLabel", 16, 500, 600, 16);
    TypPolaczeniaLabel = MakeControl<TLabel>(this, menu, "TypPolaczeniaLabel", 680, 8, 100, 16);
    TypPolaczeniaLabel->SetCaption("");
    // The head's serial number (the service page's replies fill it in).
    MenuWersjaSNSystemLabel = MakeControl<TLabel>(this, menu, "MenuWersjaSNSystemLabel", 320, 480, 120, 16);
    MenuKoniecBitBtn->OnClick = [this](TObject&) { Close(); };

    TPage* service = MainNotebook->Page(pgService);
    SerwisNazwaKatalogLabel = MakeControl<TLabel>(this, service, "SerwisNazwaKatalogLabel", 8, 8, 600, 16);
    MakeControl<TLabel>(this, service, "SerwisUstawieniaWspWollastonLabel", 8, 32, 160, 16)
        ->SetCaption("Wsp\u00f3\u0142czynnik Wollastona:");
    SerwisUstawieniaWspWollastonValueLabel =
        MakeControl<TLabel>(this, service, "SerwisUstawieniaWspWollastonValueLabel", 172, 32, 70, 16);

    // The flatness map: an empty 3D box until a map is drawn on it.
    MapaPlaskosciWykresChart = new TChart(this, &shell_.ChartLibrary());
    MapaPlaskosciWykresChart->SetName("MapaPlaskosciWykresChart");
    MapaPlaskosciWykresChart->SetParent(MainNotebook->Page(pgFlatness));
    MapaPlaskosciWykresChart->SetAlign(alClient);
    MapaPlaskosciWykresChart->Legend().SetVisible(false);
    MapaPlaskosciWykresChart->SetEngineContext(&shell_.ChartEngine());

    MainNotebook->OnPageChanged = [this](TObject& s) { MainNotebookPageChanged(s); };
}

void TMainForm::BuildTimers() {
    for (const TMainTimerInfo& info : MainTimers()) {
        auto* timer = new TTimer(this);
        timer->SetName(std::string(info.Name));
        timer->SetEnabled(false);
        timer->SetInterval(info.IntervalMs);
        // Each handler comes with the unit it serves.
        timer->OnTimer = [](TObject&) {};
        Timers.push_back(timer);
    }
}

TStatusBar* TMainForm::StateStatusBar(int page) const {
    return page >= 0 && page < static_cast<int>(stateBars_.size()) ? stateBars_[page] : nullptr;
}

std::string TMainForm::Text(const char* key) const { return shell_.Language().GetLanguageText(key); }

std::string TMainForm::ProgramCaption() const {
    return Text(shell_.Link().State.ZnrHead ? "CapKalvimorZNR" : "CapKalvimor");
}

std::string TMainForm::NoticeLine() const {
    return kNoticeOpening + FormatDateTime("yyyy", shell_.Clock().Now()) + " " + Text("InfoPrawaZastrzezone");
}

// ---- creation ---------------------------------------------------------------------

void TMainForm::FormCreate(TObject&) {
    using namespace startup_step;
    TStepSequence steps = MainFormCreationSteps();
    steps.OnProgress = [this](int position) {
        if (TSplashScreen* splash = shell_.Splash()) splash->SetProgress(position);
    };
    steps.SetHook(RaisePriority, [] {
        // Best effort: an ordinary user may not raise it.
        (void)setpriority(PRIO_PROCESS, 0, -10);
    });
    steps.SetHook(StartValues, [this] {
        FormResizer->CaptureLayout();
        state_.SetStartValues();
    });
    steps.SetHook(CreateCollections, [this] {
        state_.CreateCollections();
        TPageWiring::CreateSampling(*this);
        CreatePages(*this, TPageStage::Collections);
        RefuseOutOfRangeInputs(*this, shell_.Language(), shell_.Dialogs());
    });
    steps.SetHook(OpenMachineTables, [this] {
        // The database opens when first needed (the report page's
        // evaluation, the machine dialogs, the lists read), not at every
        // start. Older tables to take over open it now: a failed import is
        // told at start, as it always was; so does a database file, whose
        // damage is then told at start too.
        TDaneMaszynaDataModule& tables = shell_.MachineTables();
        tables.OpenOnFirstUse([this](bool ok) {
            TDaneMaszynaDataModule& t = shell_.MachineTables();
            if (!ok) {
                shell_.Log("machine tables not opened: " + t.DatabaseFile() + ": " + t.LastError());
                // Said, naming the file; a fresh database may take its place.
                ok = SayUnreadableMachineDatabase(t, shell_.Language(), shell_.Dialogs());
            }
            machineTablesOpen_ = ok;
            if (ok) {
                ReadMachineNames();
                return;
            }
            // The program runs without machine data.
            if (positioningReportPage_) positioningReportPage_->MachineLists[0]->SetEnabled(false);
        });
        if (tables.OlderTablesPresent() || tables.DatabasePresent()) tables.EnsureOpen();
    });
    steps.SetHook(LoadSettings, [this] {
        TSettingsModel& settings = shell_.Settings;
        settings.OnConnectionTypeLoaded = [this](int32_t kind) { shell_.Connection().LinkKindLoaded(kind); };
        settings.OnSearchDevices = [this, &settings] {
            // The search needs the communication library.
            shell_.LoadCommLibraries();
            TDeviceList list;
            shell_.SearchDevices(list, settings.DeviceName);
            if (TSplashScreen* splash = shell_.Splash()) splash->SetDevices(list.Items, list.ItemIndex);
        };
        settings.LoadSettings(shell_.Paths());
        settings.OnConnectionTypeLoaded = nullptr;
        settings.OnSearchDevices = nullptr;
        state_.ApplySettings(settings);
        ShowMenuSettings();
        // The 1D/3D list starts at the configured kind: the head start at
        // the page's entry takes the run's kind from the list.
        TPageWiring::ShowPositioningType(*this, settings.LinearPositioningConfig.Pomiar3D ? 1 : 0);
        shell_.Link().Acquisition.MirrorModes(state_.Modes);
        shell_.SettingsChanged();
        environment_->ShowSettings();
        serviceTools_->SettingsLoaded();
        shell_.Language().LanguageId = settings.LanguageId;
        ApplyLanguage();
        // Said once the language is in force: a file that could not be read
        // leaves every setting at its default, which the operator must know.
        TMessageBoxes(shell_.Dialogs(), shell_.Language()).ShowSettingsNotRead(settings.LastFileProblem());
        shell_.RecentFiles.LoadRecentFiles(SettingsReadFileName(shell_.Paths()));
        keys_->ServiceCode.SetStoredHash(settings.ServiceCode);
        settingsRead_ = true;
        ShowServiceSettings();
    });
    steps.SetHook(startup_step::CreateFlatnessSeries, [this] {
        CreatePages(*this, TPageStage::FlatnessSeries);
    });
    steps.SetHook(DefaultModeFolders, [this] {
        // Results go where the operator can write: beside the program when
        // its folder is writable, else in his own data folder.
        state_.DefaultModeFolders(shell_.Paths().WritableFolder());
        // The file dialogs start in the results folder: one not made yet
        // would send them to the working folder. A folder that cannot be
        // made leaves them there.
        std::error_code ec;
        std::filesystem::create_directories(
            std::filesystem::path(shell_.Paths().WritableFolder()) / std::string(kMeasurementResultsFolder), ec);
    });
    steps.SetHook(RecentFileMenuItems, [this] {
        const int at = PlikListaMenuItem->MenuIndex();
        for (int i = 0; i < kRecentFileMenuItems; ++i) {
            auto* item = new TMenuItem(this);
            item->SetName("Plik" + std::to_string(i) + "MainMenu");
            menuItems_[item->GetName()] = item;
            item->SetCaption("Plik_" + std::to_string(i));
            item->OnClick = [this](TObject& s) { PlikOtworz(s); };
            PlikMenuItem->Insert(at + i + 1, item);
        }
        ApplyWindowSize();
    });
    steps.SetHook(CaptionAndIntroPage, [this] {
        SetCaption(ProgramCaption());
        SetProgramMode(pgIntro);
    });
    steps.SetHook(FinalLayout, [this] {
        SerwisUstawieniaWspWollastonValueLabel->SetCaption(
            FloatToStrF(shell_.Settings.WollastonCoeff, TFloatFormat::ffFixed, 5, 2));
        MainNotebookPageChanged(*MainNotebook);
    });
    creationReport_ = steps.Run(TStepSequence::TOnFailure::StopSilently);
    for (TTimer* t : Timers) {
        for (const TMainTimerInfo& info : MainTimers())
            if (t->GetName() == info.Name) t->SetEnabled(info.EnabledAtStart);
    }
}

void TMainForm::ApplyWindowSize() {
    TMainFields& f = state_.Fields;
    f.GridScrollMargin = kGridScrollMargin;
    TApplication* app = Application();
    const int screenW = app ? app->Screen().Width() : 0;
    const int screenH = app ? app->Screen().Height() : 0;
    const TWindowSize size = WindowSizeToApply(f, screenW, screenH);
    if (size.Maximized) {
        SetBounds(GetLeft(), GetTop(), size.Width, size.Height);
        SetWindowState(wsMaximized);
    } else {
        SetWindowState(wsNormal);
        SetBounds(GetLeft(), GetTop(), size.Width, size.Height);
    }
    // What the resizes on the way recorded ends as the window now is (a size
    // below the least one has grown to it).
    RecordWindowSize(f, GetWidth(), GetHeight(), size.Maximized);
    MenuPanelResize();
}

void TMainForm::ReadMachineNames() {
    try {
        // The report page's machine lists (it is made with the collections).
        if (!positioningReportPage_) return;
        // A first use opens the tables, and their opening reads the lists.
        const bool unopened = !machineTablesOpen_.has_value();
        if (!shell_.MachineTables().EnsureOpen()) return;
        if (unopened && machineTablesOpen_.has_value()) return;
        const auto& boxes = positioningReportPage_->MachineLists;
        const std::string remembered = boxes[0]->GetText();
        for (TComboBox* c : boxes) c->Items().Clear();
        int index = 0;
        const std::vector<std::string> names =
            TDaneMaszynaDataModule::MachineNames(shell_.MachineTables().DaneMaszynaTable());
        for (size_t row = 0; row < names.size(); ++row) {
            for (TComboBox* c : boxes) c->Items().Add(names[row]);
            if (names[row] == remembered) index = static_cast<int>(row);  // the last match wins
        }
        for (TComboBox* c : boxes) c->SetItemIndex(names.empty() ? -1 : index);
    } catch (const std::exception&) {}
}

// ---- show, language, pages --------------------------------------------------------

void TMainForm::FormShow(TObject&) {
    MenuWersjaLabel->SetCaption(std::string("Ver. ") + kProgramVersion);
    MenuFirmaLabel->SetCaption(NoticeLine());
    // The pages lay out their controls and size their grids' columns from
    // the grids' client widths (less GridScrollMargin), each through its face.
    for (int page = 0; page < kMainPageCount; ++page)
        if (!PageAwaitsFirstVisit(page)) pageFaces_.Face(page).Layout();
    if (serviceTools_) serviceTools_->ShowSnifferGridTitles(state_.Fields.GridScrollMargin);
    SerwisNazwaKatalogLabel->SetCaption("Program: " + shell_.Paths().ProgramFolder());
}

void TMainForm::ApplyLanguage() {
    // A results view names its file; the caption made in the new language
    // keeps that form.
    const bool namesFile = CaptionNamesFile(GetCaption(), state_.Fields.CurrentFileName);
    if (readoutPage_) readoutPage_->ApplyLanguage([this] { shell_.Language().TranslateForm(*this); });
    else shell_.Language().TranslateForm(*this);
    shell_.LanguageApplied();
    FormShow(*this);
    // Translating sets only what the language files name; texts made in
    // code from keys are made again, each by the window that made it.
    for (const auto& [window, show] : languageTexts_) show();
    if (startupStatus_ && WstepLabel->GetCaption() == startupStatusShown_) ShowStartupStatus(startupStatus_);
    ShowShownPageCaption(namesFile);
}

void TMainForm::SetLanguageTexts(const void* window, std::function<void()> show) {
    std::erase_if(languageTexts_, [window](const auto& entry) { return entry.first == window; });
    if (show) languageTexts_.emplace_back(window, std::move(show));
}

void TMainForm::ShowShownPageCaption(bool results) {
    const int page = MainNotebook->GetPageIndex();
    if (page == pgIntro) SetCaption(ProgramCaption());
    else if (page == pgMenu) SetCaption(ProgramCaption() + " - " + Text("CapMenuGlow"));
    else ShowFileCaption(results);
}

void TMainForm::SetProgramMode(int page) {
    if (HeldUntilCalibrationEnds([this, page] { SetProgramMode(page); })) return;
    // Showing another page runs the page-change handler, which comes back here.
    MainNotebook->SetPageIndex(page);
    if (MainNotebook->GetPageIndex() != page) return;  // not a page of the notebook
    state_.PageChanged(page);
    shell_.Link().Acquisition.MirrorModes(state_.Modes);
}

void TMainForm::MainNotebookPageChanged(TObject&) {
    // ---- navigation: the page change ----
    const int page = MainNotebook->GetPageIndex();
    // A page shown is made, however the notebook came to it.
    PageMadeOnDemand(page);
    SetProgramMode(page);
    TApplication* app = Application();
    if (page == pgIntro) ShowStartupStatus("");
    if (page == pgMenu) {
        StopAcquisition();
        ShowShownPageCaption();
        if (app) app->ProcessMessages();
        for (TMenuEntry& top : menuModel_.Menus) {
            if (TMenuItem* item = MenuItem(top.Name)) item->SetVisible(false);
        }
        if (!MenuImage->Picture().GetGraphic()) {
            if (LoadPicture) LoadPicture(*MenuImage, "corvanel_logo");
            MenuImage->SetBounds(MenuImage->GetLeft(), MenuImage->GetTop(), state_.Fields.MenuImageWidth,
                                 state_.Fields.MenuImageHeight);
        }
        // Earlier versions laid the page out here only once the picture was
        // there and left the first layout to the form resizer, which acts
        // only when the window's size changes; the page is laid out on every
        // entry.
        MenuPanelResize();
        shell_.Link().Send.WyslijRamke(0xB0, 87, 0, 0);
        shell_.Link().Send.WyslijRamke(0xB0, 50, 0, 1);
    }
    UpdateMenus();
    if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    ArmIdleTimers();
}

void TMainForm::ShowMenuPage() {
    const bool shown = MainNotebook->GetPageIndex() == pgMenu;
    SetProgramMode(pgMenu);
    if (shown) MainNotebookPageChanged(*MainNotebook);
}

void TMainForm::LoadTerminated() {
    ArmIdleTimers();
    // The menu page's picture keeps the size it had at start-up.
    state_.Fields.MenuImageWidth = MenuImage->GetWidth();
    state_.Fields.MenuImageHeight = MenuImage->GetHeight();
    if (MainNotebook->GetPageIndex() != pgIntro) {
        // A start-up after a reconnect: the page shown starts the head as
        // its entry does, so its readings come back in place; a report or
        // table view has the head started by its run's page, whose Next or
        // New it leads back to. On the service page no page is shown to
        // stream to: its "&Wróć" starts the head for the page it returns to.
        const int page = MainNotebook->GetPageIndex();
        if (page == pgService) headStartedOnServicePage_ = shell_.Link().Acquisition.HeadReady.load();
        else HeadStartedUnder(page);
        ShowLinkCondition();
        return;
    }
    // A page asked for on the command line (by its notebook index) in place
    // of the menu; a page the menus guard only through the service code.
    const TStartPage start = StartPageAfterStartup(shell_.StartPage());
    // Each page is set up as its mode button sets it up (page 10: an empty
    // flatness map); the pages no mode enters are only shown.
    if (!EnterPageAsTheMenusDo(ModeOperations(), start.Page)) SetProgramMode(start.Page);
    if (start.AskServiceCode)
        shell_.Dialogs().MessageBox(Text("InfoKodSerwisowy"), ProgramCaption(), TMsgButtons::OK, TMsgIcon::Information);
}

void TMainForm::HeadStartedUnder(int page) {
    // A run cannot be open here (a loss finishes it); should one be, it is
    // left as it is.
    if (shell_.Link().Acquisition.HeadReady.load() && !state_.Modes.Run.Open())
        PageFace(MeasuringPageOf(page)).HeadRestarted();
}

void TMainForm::ShowStartupStatus(const std::string& text) {
    // ---- pictures: the intro picture, darkened behind the status text ----
    const bool znr = shell_.Link().State.ZnrHead;
    if (LoadPicture) LoadPicture(*WstepImage, znr ? "wstep_znr" : "wstep");
    // The picture carries the program's name only; the line under it is in
    // the language in force.
    if (auto* picture = dynamic_cast<TBitmap*>(WstepImage->Picture().GetGraphic());
        picture && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
        TCanvas& c = picture->Canvas();
        c.Font().SetName("DejaVu Sans");
        c.Font().SetHeight(-22);
        c.Font().SetColor(kIntroLineColour);
        c.Font().SetStyle({});
        c.Brush().SetStyle(bsClear);
        c.TextOut(64, 210, Text(znr ? "InfoWstepSystemZNR" : "InfoWstepSystem"));
        WstepImage->Invalidate();
    }
    if (!text.empty()) {
        WstepLabel->SetCaption(text);
        DarkenBehindStatusText(text);
    }
    // navigation: an open configuration dialog shows the same status.
    IConfigurationDialogs& configuration = *ModeDialogs().Configuration;
    if (configuration.ConfigurationDialogExists()) configuration.ShowConnectionState(text);
}

void TMainForm::ShowStartupStatus(std::function<std::string()> text) {
    startupStatus_ = std::move(text);
    startupStatusShown_ = startupStatus_ ? startupStatus_() : std::string();
    ShowStartupStatus(startupStatusShown_);
}

void TMainForm::DarkenBehindStatusText(const std::string& text) {
    TGraphic* graphic = WstepImage->Picture().GetGraphic();
    if (!graphic || graphic->Empty()) return;
    TBitmap& picture = WstepImage->Picture().Bitmap();
    const int imageW = WstepImage->GetWidth(), imageH = WstepImage->GetHeight();
    // The picture's pixels per image pixel; an image of no size has none.
    if (imageW <= 0 || imageH <= 0) return;
    const double sx = static_cast<double>(picture.GetWidth()) / imageW;
    const double sy = static_cast<double>(picture.GetHeight()) / imageH;
    TBitmap measure;
    measure.Canvas().Font().Assign(WstepLabel->Font());
    const int w = measure.Canvas().TextWidth("XX" + text + "XX");
    const double left = WstepLabel->GetLeft() + WstepLabel->GetWidth() / 2.0 - w / 2.0 - WstepImage->GetLeft();
    const double top = static_cast<double>(WstepLabel->GetTop() - WstepImage->GetTop());
    // Rounded into int range: a patch far off the picture stays off it.
    auto toInt = [](double v) {
        constexpr double kLimit = 1e9;
        return static_cast<int>(Round(std::clamp(v, -kLimit, kLimit)));
    };
    DarkenPatch(picture, toInt(left * sx), toInt(top * sy), toInt(w * sx), toInt(WstepLabel->GetHeight() * sy));
    WstepImage->Invalidate();
}

void TMainForm::StartupConnectEnded() {
    if (configurationDialogs_) configurationDialogs_->ConnectionEnded(shell_.Link().Acquisition.HeadReady.load());
}

void TMainForm::SetStartupProgress(int percent) {
    WstepProgressBar->SetPosition(percent);
    // head connection: the service page shows the start-up too (made later,
    // it takes the intro page's bar's).
    if (SerwisPolaczenieProgressBar) SerwisPolaczenieProgressBar->SetPosition(percent);
    // configuration: an open dialog's bars as well.
    if (configurationDialogs_) configurationDialogs_->SetConnectionProgress(percent);
}

bool TMainForm::StopAcquisition() {
    const auto& stop = shell_.LinkActions().StopAcquisition;
    return stop ? stop() : true;
}

// ---- close ------------------------------------------------------------------------

void TMainForm::FormCloseQuery(TObject&, bool& canClose) {
    // A long open stops first; the window closes once it has ended.
    if (openNotice_ && openNotice_->StopRunningOpen()) {
        canClose = false;
        return;
    }
    if (HeldUntilCalibrationEnds([this] { Close(); })) {
        canClose = false;
        return;
    }
    // A run open is asked for first and, when the operator leaves it,
    // finished as its Stop finishes it: the save question then offers it
    // whole, with its own date and conditions.
    if (!ConfirmLeaveMeasurement()) {
        canClose = false;
        return;
    }
    // On the line page of a flatness-family run the family's run is asked
    // for; under the service page the run of the page it was opened from;
    // on the way to an MPS axis the set.
    const TCloseQuery mode = CloseQueryOfProgram(MainNotebook->GetPageIndex(), state_);
    canClose = (mode == TCloseQuery::None || ModeOperations().QuerySave(mode)) && OpenWindowsMayClose();
}

bool TMainForm::OpenWindowsMayClose() {
    // The program ends with the main window: every other window that is
    // open (the interval recorder with its rows, say) is asked as its own
    // close would ask it; one that refuses keeps the program running.
    TApplication* app = Application();
    if (!app) return true;
    std::vector<TCustomForm*> open;
    for (int i = 0; i < app->Screen().FormCount(); ++i) {
        TCustomForm* form = app->Screen().Forms(i);
        if (form != this && form->GetVisible() && !form->Modal() && !form->Releasing()) open.push_back(form);
    }
    for (TCustomForm* form : open)
        if (app->Screen().FormExists(form) && !form->CloseQuery()) return false;
    return true;
}

TSettingsModel::TFileProblem TMainForm::WriteSettings(const std::string& settingsFile,
                                                      const std::string& targetPointsFile) {
    TSettingsModel& settings = shell_.Settings;
    const TMainFields& f = state_.Fields;
    settings.WindowMaximized = f.WindowMaximized;
    settings.WindowHeight = f.WindowHeight;
    settings.WindowWidth = f.WindowWidth;
    settings.MenuCarouselPos = f.MenuCarouselPos;
    settings.LanguageId = shell_.Language().LanguageId;
    // What is in force: folders, methods and the measured quantity as the
    // configuration dialog and the menus left them.
    for (int i = 0; i < kModeFolderSlots && i < kModeFolderCount; ++i) settings.ModeFolders[i] = f.ModeFolders[i];
    settings.DeviationGridMode = f.DeviationGridMode;
    settings.PositioningMethod = state_.Modes.PositioningMethod;
    settings.StraightnessMethod = state_.Modes.StraightnessMethod;
    settings.FlatnessMethod = state_.Modes.FlatnessMethod;
    settings.MeasurementKind = state_.Modes.MeasurementKind;
    settings.CurrentHeader.Operator = state_.HeldRun().Header.Operator;
    settings.CurrentHeader.Firma = state_.HeldRun().Header.Firma;
    // The menu's check marks as the operator left them.
    PullMenuStates();
    TakeMenuIntoSettings(menuModel_, settings);
    shell_.RecordLinkInUse();
    settings.SaveSettings(settingsFile, targetPointsFile);
    TSettingsModel::TFileProblem problem = settings.LastFileProblem();
    if (!shell_.RecentFiles.SaveRecentFiles(settingsFile) && problem.Empty())
        problem = {settingsFile, std::strerror(EIO), 0};
    return problem;
}

void TMainForm::FormClose(TObject&, TCloseAction&) {
    namespace st = shutdown_step;
    TStepSequence steps = MainFormShutdownSteps();
    steps.Sleep = [this](int ms) { shell_.Sleep(ms); };
    steps.SetHook(st::ShowMenuPage, [this] { this->ShowMenuPage(); });
    steps.SetHook(st::DisconnectHead, [this] {
        if (shell_.LinkActions().Disconnect) shell_.LinkActions().Disconnect();
    });
    // Settings not written are said, with the choice to try again, to write
    // them elsewhere or to let them go: never lost without a word.
    steps.SetHook(st::WriteSettings, [this] {
        TMessageBoxes(shell_.Dialogs(), shell_.Language())
            .WriteSettingsAsking(SettingsFileName(shell_.Paths()), TargetPointsFileName(shell_.Paths()),
                                 [this](const std::string& settingsFile, const std::string& targetPointsFile) {
                                     return this->WriteSettings(settingsFile, targetPointsFile);
                                 });
    });
    steps.SetHook(st::ReleasePictureLibrary, [this] {
        if (pictures_) pictures_->Release();
    });
    steps.SetHook(st::FreeCollections, [this] {
        FreePages(*this, TPageStage::Collections);
        sampling_.reset();
        state_.FreeCollections();
    });
    steps.SetHook(st::DisconnectBluetooth, [this] { shell_.CommClient1().Disconnect(); });
    steps.SetHook(st::FreeDeviceListsAndFlatness, [this] {
        state_.Fields.BluetoothStackNames.reset();
        state_.Fields.BluetoothDeviceNames.reset();
        state_.Fields.BluetoothDeviceAddresses.reset();
        FreePages(*this, TPageStage::FlatnessSeries);
    });
    steps.SetHook(st::DeleteReportPageFiles, [this] {
        // Only the page files this program made; other "*.tmp" files of the
        // working folder belong to someone else.
        TApplication* app = Application();
        shell_.ReportPageFiles().DeleteOwn([app] {
            if (app) app->ProcessMessages();
        });
    });
    steps.SetHook(st::UnloadCommLibraries, [this] { shell_.UnloadCommLibraries(); });
    // head connection: a WiFi client left connected by a failed connection
    // (it never counted as a link, so the disconnect passed it by).
    steps.SetHook(st::ReleaseWiFiClient, [this] {
        shell_.Link().Tcp.Disconnect();
        shell_.Link().Tcp.ClearInputBuffer();
    });
    steps.SetHook(st::CloseMachineTables, [this] { shell_.MachineTables().Close(); });
    closeReport_ = steps.Run(TStepSequence::TOnFailure::Continue);
}

// ---- the measurement pages: faces and host ----

IMeasurementMode& TMainForm::TFacesOnDemand::Face(int page) const {
    if (form_.PageAwaitsFirstVisit(page) && form_.PageMadeOnDemand(page) && form_.pageFaces_.HasOwnFace(page))
        return form_.pageFaces_.Face(page);
    return Next ? Next->Face(page) : form_.absentFaces_.Face(page);
}

bool TMainForm::PageAwaitsFirstVisit(int page) const {
    const TPageModule* module = ModuleMadeOnFirstVisit(page);
    return module && std::ranges::find(madeOnVisit_, module) == madeOnVisit_.end();
}

bool TMainForm::PageMadeOnDemand(int page) {
    const TPageModule* module = ModuleMadeOnFirstVisit(page);
    if (!module || std::ranges::find(madeOnVisit_, module) != madeOnVisit_.end()) return true;
    // A page asked for while a page is being made waits for its own visit;
    // none is made before its stage or after the objects it lives with.
    if (makingPage_ || !ModuleCanBeMade(*this, *module)) return false;
    for (const int first : module->MadeAfter)
        if (!PageMadeOnDemand(first)) return false;
    const TValueScope making(makingPage_, true);
    std::unordered_set<const TComponent*> before;
    for (int i = 0; i < ComponentCount(); ++i) before.insert(Components(i));
    std::vector<const void*> textsBefore;
    for (const auto& entry : languageTexts_) textsBefore.push_back(entry.first);
    {
        // Made at the size its pages had when the stage came, then brought to
        // today's (its anchored and aligned controls follow as they would have).
        std::vector<std::pair<TWinControl*, std::pair<int, int>>> sizes;
        for (const int p : module->Pages) {
            TWinControl* host = MainNotebook->Page(p);
            const auto [w, h] = pageSizesAtStage_[static_cast<size_t>(p)];
            if (w <= 0 || h <= 0 || (w == host->GetWidth() && h == host->GetHeight())) continue;
            sizes.push_back({host, {host->GetWidth(), host->GetHeight()}});
            host->SetBounds(host->GetLeft(), host->GetTop(), w, h);
        }
        module->Create(*this);
        for (const auto& [host, size] : sizes) host->SetBounds(host->GetLeft(), host->GetTop(), size.first, size.second);
    }
    // A module without what it is made over (no collections) makes nothing.
    if (module->Made ? !module->Made(*this) : !pageFaces_.HasOwnFace(module->Pages.front())) return false;
    madeOnVisit_.push_back(module);
    // What start-up gives the pages made with the window, in its order: the
    // language (its files, then the texts made from keys), the layout for
    // the window's size, the settings and the head's values in force.
    shell_.Language().TranslatePart(*this, [&before](const TComponent& c) { return !before.contains(&c); });
    for (const auto& [window, show] : languageTexts_)
        if (std::ranges::find(textsBefore, window) == textsBefore.end()) show();
    // Only the pages made before the window's layout was captured are the
    // resizer's; the later ones lay themselves out.
    if (FormResizer && (module->Stage == TPageStage::Window || module->Stage == TPageStage::AfterControls))
        FormResizer->CaptureLateControls([&before](const TControl& c) { return !before.contains(&c); });
    for (const int p : module->Pages) pageFaces_.Face(p).Layout();
    RefuseOutOfRangeInputs(*this, shell_.Language(), shell_.Dialogs());
    ShowChartAxisSettings();
    serviceOtherPages_->ApplyIndicatorLimits(indicatorLimits_.first, indicatorLimits_.second);
    UpdateAcceptanceControls();
    if (module->Late) module->Late(*this);
    return true;
}

void TMainForm::SetPageFace(int page, IMeasurementMode* face) { pageFaces_.SetFace(page, face); }

void TMainForm::SetMeasurementRunning(bool running) {
    qmx::SetMeasurementRunning(state_, running);
    UpdateAcceptanceControls();
}

bool TMainForm::FinishOpenRun(bool heldRecording) {
    bool finished = false;
    if (state_.Modes.Run.Open()) {
        pageFaces_.Face(PageHoldingRun(state_.Modes.ProgramMode, state_.Fields.PageBeforeService)).Finish();
        // A page without a run of its own leaves no run open behind it.
        if (state_.Modes.Run.Open()) SetMeasurementRunning(false);
        finished = true;
    }
    if (TRejestracjaForm* recorder = RecorderForm();
        recorder && (recorder->Recorder().Recording() ||
                     (heldRecording && recorder->Recorder().Hold() != TRecorderHold::None))) {
        recorder->StopButtonClick();
        finished = true;
    }
    return finished;
}

bool TMainForm::FinishRunOnLinkLoss() {
    // A recording the stale reading held before the loss was declared ends
    // as one still recording: the operator hears why it went quiet.
    const bool finished = FinishOpenRun(true);
    if (finished)
        shell_.Dialogs().MessageBox(Text("ErrUtrataPolaczeniaPomiar"), ProgramCaption(), TMsgButtons::OK,
                                    TMsgIcon::Warning);
    return finished;
}

void TMainForm::ShowPageCaption(int page, bool results) {
    const std::string caption = FamilyPageCaption(page, state_.Modes, shell_.Link().State.ZnrHead,
                                                  state_.Fields.CurrentFileName,
                                                  [this](const char* key) { return Text(key); }, results,
                                                  HeldRunMethod(*this, page));
    // Pages of no measurement keep the caption they have.
    if (!caption.empty()) SetCaption(caption);
}

IPageHost& TMainForm::PageHost() {
    if (!pageHost_) pageHost_ = std::make_unique<TMainPageHost>(*this);
    return *pageHost_;
}

void TMainForm::FinishRunCutByHead(uint8_t cause) {
    const TRunCutNotice notice = RunCutNotice(cause, state_.Modes.Run.WasCut());
    if (notice.Finish) FinishOpenRun();
    UpdateAcceptanceControls();
    if (!notice.MessageKey.empty())
        shell_.Dialogs().MessageBox(Text(std::string(notice.MessageKey).c_str()), ProgramCaption(), TMsgButtons::OK,
                                    TMsgIcon::Warning);
}


TRejestracjaForm* TMainForm::MakeRecorderForm() {
    TReadoutPageWindow* readout = ReadoutWindow();
    TRecorderFormContext c{shell_.Clock(),
                           *readout,
                           [readout] { return readout->Reading(); },
                           [this] { return static_cast<uint64_t>(shell_.Link().State.CounterZeroings.load()); },
                           LocaleFormatSettings(),
                           shell_.Dialogs(),
                           [this](std::string_view key) { return Text(std::string(key).c_str()); },
                           [this] { return state_.Fields.ModeFolders[9]; },
                           [this](TComponent& form) { shell_.Language().TranslateForm(form); },
                           [this] { return shell_.Link().Condition(); }};
    return new TRejestracjaForm(this, std::move(c));
}

bool TMainForm::ShowRejestracjaForm() {
    try {
        TRejestracjaForm& form = recorderForm_.Open();
        form.Show();
        form.SetWindowState(wsNormal);
        return true;
    } catch (const std::exception&) {
        recorderForm_.Free();
        return false;
    }
}

void TMainForm::StampMeasurementHeader() {
    if (!HeaderStampDue(state_.Fields)) return;
    const TCompensationValues v = shell_.Link().Compensation.Snapshot();
    THeaderMeteoValues meteo;
    meteo.AirTemperature = v.AirTemperature;
    meteo.MaterialTemperature = v.MaterialTemperature;
    meteo.ReferenceTemperature = v.ReferenceTemperature;
    meteo.AirHumidity = v.AirHumidity;
    meteo.AirPressure = v.AirPressure;
    qmx::StampMeasurementHeader(state_.HeldRun().Header, meteo, shell_.Settings.TemperatureUnit,
                                shell_.Settings.PressureUnit, shell_.Clock().Now(), LocaleFormatSettings());
}

// ---- configuration ------------------------------------------------------------------

void TMainForm::BuildConfigurationDialog() {
    configurationTarget_ = std::make_unique<TAppConfigurationTarget>(*this, shell_);
    configurationDialogs_ = MakeConfigurationDialogs(*this, shell_, *configurationTarget_);
    modeDialogs_.Configuration = configurationDialogs_.get();
    // The rotary client's events reach an open dialog's status line.
    std::weak_ptr<int> life = connectionLife_;
    shell_.Link().Rotary.ShowStatus = [this, life](const std::string& key, const std::string& suffix) {
        if (!life.expired()) configurationDialogs_->ShowRotaryStatus(key, suffix);
    };
}

}  // namespace qmx
