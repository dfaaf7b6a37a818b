#include "app/main_form.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "app/chart_measuring_bar.h"
#include "app/main_page_host.h"
#include "app/pages/page_modules_p.h"
#include "modes/pages/readout/readout_window.h"
#include "app/qmx_application.h"
#include "platform/graphics/printers.h"
#include "app/service_tools.h"
#include "app/splash_screen.h"
#include "config/forms/machine_dialogs.h"
#include "exports/forms/route_dialog.h"
#include "config/header_services.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series-types/series_3d.h"
#include "app/configuration_target.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/run/rotary_link_control.h"
#include "config/forms/configuration_dialog.h"
#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/lock_dialogs.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/controls/notebook.h"
#include "platform/graphics/png_image_list.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/run/run_flag.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "evaluation/machine_limits.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/run/positioning_files.h"
#include "modes/run/head_start_link.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/shell/menu_page.h"
#include "modes/shell/menu_settings.h"
#include "modes/shell/navigation.h"
#include "modes/shell/status_info.h"
#include "modes/shell/units_precision.h"
#include "platform/graphics/picture_library.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/shell_open.h"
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

// Opens the help file.
constexpr uint16_t kHelpKey = 0x70;  // F1

// The opening of the notice line; the year and the language text follow.
constexpr const char* kNoticeOpening = "Copyright \u00A9 2002-";

// ---- the CRC pictures ----

constexpr int kCrcPictureSize = 32;

struct TStroke {
    double X0, Y0, X1, Y1;
};

// Distance of (px, py) from the segment of a stroke.
double DistanceToStroke(double px, double py, const TStroke& s) {
    const double dx = s.X1 - s.X0, dy = s.Y1 - s.Y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.X0) * dx + (py - s.Y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.X0 + t * dx), py - (s.Y0 + t * dy));
}

// A square picture of round-ended strokes in one colour (0xRRGGBB) on a
// transparent ground. Each pixel's alpha is the share of its 4 × 4 samples
// that the strokes cover, so the edges are soft on any background.
std::unique_ptr<TBitmap> StrokePicture(std::initializer_list<TStroke> strokes, double halfWidth, uint32_t rgb) {
    constexpr int kSamples = 4;
    std::vector<uint32_t> px(static_cast<size_t>(kCrcPictureSize) * kCrcPictureSize);
    for (int y = 0; y < kCrcPictureSize; ++y)
        for (int x = 0; x < kCrcPictureSize; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double cx = x + (sx + 0.5) / kSamples, cy = y + (sy + 0.5) / kSamples;
                    for (const TStroke& s : strokes)
                        if (DistanceToStroke(cx, cy, s) <= halfWidth) {
                            ++covered;
                            break;
                        }
                }
            const uint32_t alpha =
                static_cast<uint32_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            px[static_cast<size_t>(y) * kCrcPictureSize + x] = (alpha << 24) | (rgb & 0xFFFFFFu);
        }
    auto picture = std::make_unique<TBitmap>(0, 0, pf32bit);
    picture->AlphaFormat = afDefined;
    picture->FromArgb(kCrcPictureSize, kCrcPictureSize, px);
    return picture;
}

}  // namespace

TMainForm::TMainForm(TComponent* owner, TQmxApplication& shell)
    : TForm(owner), shell_(shell), state_(shell.Link().Acquisition.Run) {
    SetName("MainForm");
    SetCaption("QMX");
    SetBounds(0, 0, kMaximizedWidth, kMaximizedHeight);
    KeyPreview = true;
    BuildMenu();
    BuildPages();
    BuildTimers();
    BuildImageLists();
    BuildNavigation();
    BuildFileCommands();
    BuildConnectionTab();
    BuildConfigurationDialog();
    CreateChartEditor();
    CreatePages(*this, TPageStage::Window);
    BuildServicePage();
    serviceTools_ = std::make_unique<TServiceTools>(*this, shell_);
    BuildMeasuringPageStandIns();
    BuildStateBarsAndEnvironment();
    readoutPage_->PlaceEnvironmentGroups();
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
        for (const TMenuEntry& entry : top.Items) {
            if (entry.Name.rfind("Plik", 0) == 0 && entry.Name.find("MainMenu") != std::string::npos) continue;
            TMenuItem* item = MakeItem(this, *menu, entry.Name.c_str(), entry.Caption.c_str());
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
        const std::string name(info.StatusBar);
        auto* bar = dynamic_cast<TStatusBar*>(FindComponent(name));
        if (!bar) {
            bar = new TStatusBar(this);
            bar->SetName(name);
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
    MenuKoniecBitBtn->OnClick = [this](TObject&) { Close(); };

    TPage* report = MainNotebook->Page(pgPositioningReport);
    PozycjonowanieRaportMaszynaComboBox =
        MakeControl<TComboBox>(this, report, "PozycjonowanieRaportMaszynaComboBox", 8, 8, 200, 24);
    PozycjonowanieRaportMaszynaXComboBox =
        MakeControl<TComboBox>(this, report, "PozycjonowanieRaportMaszynaXComboBox", 8, 40, 200, 24);
    PozycjonowanieRaportMaszynaYComboBox =
        MakeControl<TComboBox>(this, report, "PozycjonowanieRaportMaszynaYComboBox", 8, 72, 200, 24);
    for (TComboBox* c : {PozycjonowanieRaportMaszynaComboBox, PozycjonowanieRaportMaszynaXComboBox,
                         PozycjonowanieRaportMaszynaYComboBox})
        c->SetStyle(csDropDownList);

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
    MapaPlaskosciWykresChart->EngineContext = &shell_.ChartEngine();

    MainNotebook->OnPageChanged = [this](TObject& s) { MainNotebookPageChanged(s); };
}

void TMainForm::BuildTimers() {
    for (const TMainTimerInfo& info : MainTimers()) {
        auto* timer = new TTimer(this);
        timer->SetName(std::string(info.Name));
        timer->SetEnabled(false);
        timer->SetInterval(info.IntervalMs);
        // Stand-ins: each handler comes with the unit it serves.
        timer->OnTimer = [](TObject&) {};
        Timers.push_back(timer);
    }
}

void TMainForm::BuildImageLists() {
    DynamicCRCPngImageList = new TPngImageList(this);
    DynamicCRCPngImageList->SetName("DynamicCRCPngImageList");
    DynamicCRCPngImageList->SetWidth(kCrcPictureSize);
    DynamicCRCPngImageList->SetHeight(kCrcPictureSize);
    // A green tick and a red cross.
    const auto tick = StrokePicture({{7, 17, 13, 23}, {13, 23, 25, 9}}, 2.6, 0x2E9E44);
    const auto cross = StrokePicture({{9, 9, 23, 23}, {23, 9, 9, 23}}, 2.6, 0xD23C3C);
    const std::pair<const char*, const TBitmap*> pictures[] = {{"button-ok1", tick.get()},
                                                               {"button-cancel1", cross.get()}};
    for (const auto& [name, picture] : pictures) {
        const int index = DynamicCRCPngImageList->AddPngImage(picture, clWindow);
        DynamicCRCPngImageList->PngImages().GetItem(index)->Name = name;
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
        CreateSamplingHandlers();
        CreatePages(*this, TPageStage::Collections);
        RefuseOutOfRangeInputs(*this, shell_.Language(), shell_.Dialogs());
    });
    steps.SetHook(OpenMachineTables, [this] {
        bool ok = false;
        try {
            ok = shell_.MachineTables().Open();
            if (ok) ReadMachineNames();
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            // The program runs without machine data.
            PozycjonowanieRaportMaszynaComboBox->SetEnabled(false);
            shell_.Log("machine tables not opened: " + shell_.MachineTables().LastError());
        }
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
        if (positioningPage_) positioningPage_->SetTypeIndex(settings.LinearPositioningConfig.Pomiar3D ? 1 : 0);
        shell_.Link().Acquisition.MirrorModes(state_.Modes);
        shell_.SettingsChanged();
        environment_->ShowSettings();
        serviceTools_->SettingsLoaded();
        shell_.Language().LanguageId = settings.LanguageId;
        ApplyLanguage();
        shell_.RecentFiles.LoadRecentFiles(SettingsFileName(shell_.Paths()));
        keys_->ServiceCode.SetStoredHash(settings.ServiceCode);
        ShowServiceSettings();
    });
    steps.SetHook(startup_step::CreateFlatnessSeries, [this] {
        CreatePages(*this, TPageStage::FlatnessSeries);
    });
    steps.SetHook(DefaultModeFolders, [this] {
        state_.DefaultModeFolders(shell_.Paths().ProgramFolder());
        // The file dialogs start in the results folder: one not made yet
        // would send them to the working folder. A folder that cannot be
        // made leaves them there.
        std::error_code ec;
        std::filesystem::create_directories(
            std::filesystem::path(shell_.Paths().ProgramFolder()) / std::string(kMeasurementResultsFolder), ec);
    });
    steps.SetHook(RecentFileMenuItems, [this] {
        const int at = PlikListaMenuItem->MenuIndex();
        for (int i = 0; i < kRecentFileMenuItems; ++i) {
            auto* item = new TMenuItem(this);
            item->SetName("Plik" + std::to_string(i) + "MainMenu");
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
        const std::string remembered = PozycjonowanieRaportMaszynaComboBox->GetText();
        TComboBox* boxes[] = {PozycjonowanieRaportMaszynaComboBox, PozycjonowanieRaportMaszynaXComboBox,
                              PozycjonowanieRaportMaszynaYComboBox};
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
    for (int page = 0; page < kMainPageCount; ++page) pageFaces_.Face(page).Layout();
    if (serviceTools_) serviceTools_->ShowSnifferGridTitles(state_.Fields.GridScrollMargin);
    SerwisNazwaKatalogLabel->SetCaption("Program: " + shell_.Paths().ProgramFolder());
}

void TMainForm::ApplyLanguage() {
    if (readoutPage_) readoutPage_->ApplyLanguage([this] { shell_.Language().TranslateForm(*this); });
    else shell_.Language().TranslateForm(*this);
    shell_.LanguageApplied();
    FormShow(*this);
    // Translating sets only what the language files name; texts made in
    // code from keys are made again, each by the window that made it.
    for (const auto& [window, show] : languageTexts_) show();
    if (startupStatus_ && WstepLabel->GetCaption() == startupStatusShown_) ShowStartupStatus(startupStatus_);
    ShowShownPageCaption();
}

void TMainForm::SetLanguageTexts(const void* window, std::function<void()> show) {
    std::erase_if(languageTexts_, [window](const auto& entry) { return entry.first == window; });
    if (show) languageTexts_.emplace_back(window, std::move(show));
}

void TMainForm::ShowShownPageCaption() {
    const int page = MainNotebook->GetPageIndex();
    if (page == pgIntro) SetCaption(ProgramCaption());
    else if (page == pgMenu) SetCaption(ProgramCaption() + " - " + Text("CapMenuGlow"));
    else ShowFileCaption();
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
}

void TMainForm::ShowMenuPage() {
    const bool shown = MainNotebook->GetPageIndex() == pgMenu;
    SetProgramMode(pgMenu);
    if (shown) MainNotebookPageChanged(*MainNotebook);
}

void TMainForm::LoadTerminated() {
    // The menu page's picture keeps the size it had at start-up.
    state_.Fields.MenuImageWidth = MenuImage->GetWidth();
    state_.Fields.MenuImageHeight = MenuImage->GetHeight();
    if (MainNotebook->GetPageIndex() != pgIntro) return;
    // A page asked for on the command line (by its notebook index) in place
    // of the menu; a page the menus guard only through the service code.
    const TStartPage start = StartPageAfterStartup(shell_.StartPage());
    // Each page is set up as its mode button sets it up (page 10: an empty
    // flatness map); the pages no mode enters are only shown.
    if (!EnterPageAsTheMenusDo(ModeOperations(), start.Page)) SetProgramMode(start.Page);
    if (start.AskServiceCode)
        shell_.Dialogs().MessageBox(Text("InfoKodSerwisowy"), ProgramCaption(), TMsgButtons::OK, TMsgIcon::Information);
}

void TMainForm::ShowStartupStatus(const std::string& text) {
    // ---- pictures: the intro picture, darkened behind the status text ----
    if (LoadPicture) LoadPicture(*WstepImage, shell_.Link().State.ZnrHead ? "wstep_znr" : "wstep");
    if (!text.empty()) {
        WstepLabel->SetCaption(text);
        DarkenBehindStatusText(text);
    }
    // navigation: an open configuration dialog shows the same status.
    IConfigurationDialogs& configuration = *ModeDialogs().Configuration;
    if (configuration.KonfiguracjaFormExists()) configuration.ShowConnectionState(text);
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

void TMainForm::SetStartupProgress(int percent) {
    WstepProgressBar->SetPosition(percent);
    // head connection: the service page shows the start-up too.
    SerwisPolaczenieProgressBar->SetPosition(percent);
    // configuration: an open dialog's bars as well.
    if (configurationDialogs_) configurationDialogs_->SetConnectionProgress(percent);
}

bool TMainForm::StopAcquisition() {
    const auto& stop = shell_.LinkActions().StopAcquisition;
    return stop ? stop() : true;
}

// ---- close ------------------------------------------------------------------------

void TMainForm::FormCloseQuery(TObject&, bool& canClose) {
    if (HeldUntilCalibrationEnds([this] { Close(); })) {
        canClose = false;
        return;
    }
    const TCloseQuery mode = CloseQueryForPage(MainNotebook->GetPageIndex());
    canClose = mode == TCloseQuery::None || ModeOperations().QuerySave(mode);
}

void TMainForm::WriteSettings() {
    TSettingsModel& settings = shell_.Settings;
    const TMainFields& f = state_.Fields;
    settings.WindowMaximized = f.WindowMaximized;
    settings.WindowHeight = f.WindowHeight;
    settings.WindowWidth = f.WindowWidth;
    settings.MenuCarouselPos = f.MenuCarouselPos;
    settings.LanguageId = shell_.Language().LanguageId;
    // What the base-length and machine-data dialogs changed survives the run.
    settings.BaseLength = f.BaseLength;
    // What is in force: folders, methods and the measured quantity as the
    // configuration dialog and the menus left them.
    for (int i = 0; i < kModeFolderSlots && i < kModeFolderCount; ++i) settings.ModeFolders[i] = f.ModeFolders[i];
    settings.EthalonError = f.EthalonError;
    settings.DeviationGridMode = f.DeviationGridMode;
    settings.PositioningMethod = state_.Modes.PositioningMethod;
    settings.StraightnessMethod = state_.Modes.StraightnessMethod;
    settings.FlatnessMethod = state_.Modes.FlatnessMethod;
    settings.MeasurementKind = state_.Modes.MeasurementKind;
    settings.CurrentHeader.Operator = f.CurrentHeader.Operator;
    settings.CurrentHeader.Firma = f.CurrentHeader.Firma;
    // The menu's check marks as the operator left them.
    PullMenuStates();
    TakeMenuIntoSettings(menuModel_, settings);
    shell_.RecordLinkInUse();
    const bool saved = settings.SaveSettings(shell_.Paths());
    const bool recent = shell_.RecentFiles.SaveRecentFiles(SettingsFileName(shell_.Paths()));
    if (!saved || !recent) throw Exception("settings not written");
}

void TMainForm::FormClose(TObject&, TCloseAction&) {
    namespace st = shutdown_step;
    TStepSequence steps = MainFormShutdownSteps();
    steps.Sleep = [this](int ms) { shell_.Sleep(ms); };
    steps.SetHook(st::ShowMenuPage, [this] { this->ShowMenuPage(); });
    steps.SetHook(st::DisconnectHead, [this] {
        if (shell_.LinkActions().Disconnect) shell_.LinkActions().Disconnect();
    });
    steps.SetHook(st::WriteSettings, [this] { this->WriteSettings(); });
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

// ---- navigation: mode buttons, menus, keys, layout --------------------------------

void TMainForm::BuildNavigation() {
    TPage* menu = MainNotebook->Page(pgMenu);
    // pictures: the designed size of the logo, which the picture keeps.
    MenuImage = MakeControl<TImage>(this, menu, "MenuImage", 16, 8, 240, 72);
    MenuNazwaLabel = MakeControl<TLabel>(this, menu, "MenuNazwaLabel", 16, 88, 768, 24);
    RotaryBitBtn = MakeControl<TBitBtn>(this, menu, "RotaryBitBtn", 604, 120, 170, 120);
    RotaryBitBtn->SetCaption("Pozycjonowanie k\u0105towe");
    StrzalkaLewoBitBtn = MakeControl<TBitBtn>(this, menu, "StrzalkaLewoBitBtn", 16, 260, 60, 90);
    StrzalkaLewoBitBtn->SetCaption("<");
    StrzalkaPrawoBitBtn = MakeControl<TBitBtn>(this, menu, "StrzalkaPrawoBitBtn", 528, 260, 60, 90);
    StrzalkaPrawoBitBtn->SetCaption(">");
    MenuKonfiguracjaBitBtn = MakeControl<TBitBtn>(this, menu, "MenuKonfiguracjaBitBtn", 590, 350, 160, 40);
    MenuKonfiguracjaBitBtn->SetCaption("Konfiguracja");
    const char* stripCaptions[] = {"Pr\u0119dko\u015B\u0107",
                                   "FFT",
                                   "Dynamika",
                                   "P\u0142asko\u015B\u0107",
                                   "R\u00F3wnoleg\u0142o\u015B\u0107",
                                   "Prostopad\u0142o\u015B\u0107",
                                   "Pitch/Yaw",
                                   "MPS",
                                   "Ko\u0142owo\u015B\u0107"};
    modeButtons_ = {MenuLinioweBitBtn, MenuPozycjonowanieBitBtn, MenuProstoliniowoscBitBtn, RotaryBitBtn};
    constexpr size_t firstOfStrip = static_cast<size_t>(TModeButton::Velocity);
    for (size_t i = 0; i < kCarouselButtons.size(); ++i) {
        const std::string name(kCarouselButtons[i]);
        TBitBtn* b = MakeControl<TBitBtn>(this, menu, name.c_str(), 84 + static_cast<int>(i) * 148, 260, 140, 90);
        b->SetCaption(stripCaptions[i]);
        modeButtons_[firstOfStrip + i] = b;
    }
    for (size_t i = 0; i < modeButtons_.size(); ++i) {
        const auto button = static_cast<TModeButton>(i);
        modeButtons_[i]->OnClick = [this, button](TObject&) { ModeOperations().ModeButtonClick(button); };
    }
    StrzalkaLewoBitBtn->OnClick = [this](TObject&) {
        state_.Fields.MenuCarouselPos = StrzalkaLewoPos(state_.Fields.MenuCarouselPos);
        MenuPanelResize();
    };
    StrzalkaPrawoBitBtn->OnClick = [this](TObject&) {
        state_.Fields.MenuCarouselPos = StrzalkaPrawoPos(state_.Fields.MenuCarouselPos);
        MenuPanelResize();
    };
    MenuKonfiguracjaBitBtn->OnClick = [this](TObject&) { ModeDialogs().Configuration->ShowKonfiguracjaForm(); };

    PozycjonowanieRaportNormaComboBox = MakeControl<TComboBox>(this, MainNotebook->Page(pgPositioningReport),
                                                               "PozycjonowanieRaportNormaComboBox", 216, 8, 200, 24);
    PozycjonowanieRaportNormaComboBox->SetStyle(csDropDownList);

    // The acceptance controls the menus and keys work with, on their pages.
    PozycjonowaniePomiarZaliczenieButton = MakeControl<TButton>(this, MainNotebook->Page(pgPositioning),
                                                                "PozycjonowaniePomiarZaliczenieButton", 8, 8, 120, 28);
    PredkoscPomiarZaliczenieButton =
        MakeControl<TButton>(this, MainNotebook->Page(pgVelocity), "PredkoscPomiarZaliczenieButton", 8, 8, 120, 28);
    TPage* straightness = MainNotebook->Page(pgStraightness);
    ProstoliniowoscPomiarZaliczenieButton =
        MakeControl<TButton>(this, straightness, "ProstoliniowoscPomiarZaliczenieButton", 8, 8, 120, 28);
    ProstoliniowoscPomiarCzasLabel =
        MakeControl<TLabel>(this, straightness, "ProstoliniowoscPomiarCzasLabel", 8, 44, 80, 16);
    ProstoliniowoscPomiarCzasRealSpinEdit =
        MakeControl<TRealSpinEdit>(this, straightness, "ProstoliniowoscPomiarCzasRealSpinEdit", 96, 40, 80, 24);
    ProstoliniowoscPomiarCzasProgressBar =
        MakeControl<TGradientProgressBar>(this, straightness, "ProstoliniowoscPomiarCzasProgressBar", 8, 72, 168, 12);
    PozycjonowaniePomiarZaliczenieButton->OnClick = [this](TObject&) {
        PageFace(pgPositioning).AcceptCurrentPoint();
    };
    ProstoliniowoscPomiarZaliczenieButton->OnClick = [this](TObject&) {
        PageFace(pgStraightness).AcceptCurrentPoint();
    };

    // Menu commands that only forward.
    auto on = [this](const char* name, std::function<void()> f) {
        MenuItem(name)->OnClick = [f = std::move(f)](TObject&) { f(); };
    };
    on("KonfiguracjaMenuItem", [this] { ModeDialogs().Configuration->ShowKonfiguracjaForm(); });
    on("DaneMaszynyMenuItem", [this] { ModeDialogs().MachineData->ShowDaneMaszynaForm(); });
    on("DopuszczalneBledyMaszynMenuItem", [this] {
        ModeDialogs().MachineData->ShowDaneMaszynaBladForm(PozycjonowanieRaportNormaComboBox->GetItemIndex());
        ReadMachineNames();
        PageFace(pgPositioningReport).MenuCommand(TPageCommand::EvaluateAgainstStandards);
    });
    on("TabelaPomiarowMenuItem", [this] {
        const int page = MainNotebook->GetPageIndex();
        if (IsPositioningPage(page)) PageFace(pgPositioningTable).Enter(true);
        if (page >= pgStraightness && page <= pgStraightnessTable) PageFace(pgStraightnessTable).Enter(true);
    });
    on("PunktyPozycjonowaniaMenuItem", [this] {
        PageFace(pgPositioning).MenuCommand(TPageCommand::TargetPoints);
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    });
    // The positioning menu's items write their field into the configuration
    // in force (the rotary one in rotary mode), so the operator's choice
    // outlives the configuration dialog's Apply.
    auto intoConfig = [this](std::string_view item) {
        TSettingsValues& v = shell_.Settings;
        TWindowPositioningMenu menu(*this);
        TakePositioningMenuClick(item, menu,
                                 state_.Modes.RotaryMode ? v.RotaryPositioningConfig : v.LinearPositioningConfig);
    };
    auto statusInfo = [this] {
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    };
    // "Punkty z listy": the list comes from the target points dialog (the
    // radio item is checked by the click; the dialog always counts as shown).
    on("PunktyListaMenuItem", [this, intoConfig, statusInfo] {
        PageFace(pgPositioning).MenuCommand(TPageCommand::TargetPoints);
        UpdateMenus();
        intoConfig("PunktyListaMenuItem");
        statusInfo();
    });
    on("PunktyAutomatycznieMenuItem", [this, intoConfig, statusInfo] {
        UpdateMenus();
        intoConfig("PunktyAutomatycznieMenuItem");
        statusInfo();
    });
    on("StopCyklMenuItem", [intoConfig, statusInfo] {
        intoConfig("StopCyklMenuItem");
        statusInfo();
    });
    for (const char* item : {"KorekcjaWartosciMenuItem", "AutomatycznaZmianaZnakuMenuItem", "KasujNajazdMenuItem"})
        on(item, [intoConfig, item] { intoConfig(item); });
    on("DlugoscPodstawkaMenuItem", [this] {
        ModeDialogs().MachineData->ShowDlugoscPodstawkaForm();
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    });
    measuringBar_.BoxShown = [this] {
        const TMenuItem* item = MenuItem("PozycjaKursorMenuItem");
        return item && item->GetChecked();
    };
    aboutForm_ = std::make_unique<TAboutFormSlot>(shell_.App(), shell_.Language(), MenuWersjaLabel, MenuFirmaLabel,
                                                  TWebAddressOpener{}, [this](TImage& image, const std::string& name) {
                                                      if (LoadPicture) LoadPicture(image, name);
                                                  });
    ModeDialogs().About = aboutForm_.get();
    on("OProgramieMenuItem", [this] { ModeDialogs().About->ShowAboutForm(); });
    for (const char* acceptance :
         {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem", "ReczneZaliczenieMenuItem"})
        on(acceptance, [this, intoConfig, statusInfo, acceptance] {
            UpdateAcceptanceControls();
            intoConfig(acceptance);
            statusInfo();
        });

    MakeKeyHandler();
    OnKeyDown = [this](TObject& s, uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    // The layout as designed (800 × 600) is captured when the window is
    // created; from then on every resize scales it.
    FormResizer = new TFormResizer(this);
    FormResizer->SetName("FormResizer");
    FormResizer->ResizeFonts = true;
    FormResizer->MinFontSize = 8;
    FormResizer->MaxFontSize = 120;
    FormResizer->EnforceMinSize = true;
    FormResizer->OnPostResize = [this](TObject& s, TControl* c, double hr, double wr) {
        FormResizerPostResize(s, c, hr, wr);
    };
    OnResize = [this](TObject& s) { FormResize(s); };
    // Whether the window is the active one (the measuring bar draws only then).
    OnActivate = [this](TObject&) { state_.Fields.WindowActive = true; };
    OnDeactivate = [this](TObject&) { state_.Fields.WindowActive = false; };
    standInOperations_.ShowPage = [this](int page) { ShowStandInPage(page); };
    // What every mode button sets up alike, before the page's face (or its
    // stand-in) hears it.
    pageFaces_.OnModeButton = [this](TModeButton button) {
        SetUpModeButton(state_, button);
        // No run in progress.
        state_.Modes.Run.Set(false);
        // The new run has no file yet.
        state_.Fields.CurrentFileName.clear();
    };
    standInOperations_.OnRead = [this](const std::string& fileName) { return SayStandInCannotRead(fileName); };
    standInOperations_.OnCall = [this](const std::string& call) { shell_.Log("mode operation: " + call); };
    standInDialogs_.OnCall = [this](const std::string& call) { shell_.Log("dialog: " + call); };
    standInReports_.OnCall = [this](const std::string& call) { shell_.Log("report: " + call); };
    // ---- machine data: its three dialogs ----
    machineDialogs_ = std::make_unique<TMachineDataDialogs>(
        TMachineDialogContext{shell_.App(), shell_.Language(), shell_.Dialogs(), state_.Fields,
                              [this] { return shell_.Settings.Units; }, &shell_.MachineTables()});
    modeDialogs_.MachineData = machineDialogs_.get();
    // ---- routes: the route dialog ----
    routeReport_.OnCall = [this] { shell_.Log("route listing"); };
    routeDialogs_ = std::make_unique<TRouteDialogs>(
        TRouteDialogContext{shell_.App(), shell_.Language(), shell_.Dialogs(), state_.Fields, routeReportSwitch_,
                            [this] { return state_.Fields.ModeFolders[0]; }});
    modeDialogs_.Routes = routeDialogs_.get();
    UpdateAcceptanceControls();
    // ---- run flag: a run the device check ends (the one flag, cleared
    // there) no longer offers point acceptance ----
    shell_.Link().Signal.Display.RunStopped = [this] { UpdateAcceptanceControls(); };
}

void TMainForm::ShowStandInPage(int page) {
    SetProgramMode(page);
    ShowPageCaption(page);
    ApplyUnitsAndPrecision();
    if (IsPositioningPage(page) && state_.Modes.RotaryMode) {
        const TPositioningLabels labels =
            RotaryPositioningLabels(shell_.Settings.Units.AngleUnit, [this](const char* key) { return Text(key); });
        PozycjonowanieWyswietlaczMierzonaLabel->SetCaption(labels.Measured);
        PozycjonowanieWyswietlaczZadanaLabel->SetCaption(labels.Target);
    }
    // An entry of the page already shown changes no page, but its modes.
    UpdateMenus();
    if (OnUpdateStatusInfo) OnUpdateStatusInfo();
}

bool TMainForm::SayStandInCannotRead(const std::string& fileName) {
    shell_.Dialogs().MessageBox(FillLanguagePattern(Text("InfoStronaNiegotowa"), {fileName}), ProgramCaption(),
                                TMsgButtons::OK, TMsgIcon::Information);
    return false;
}

void TMainForm::MakeKeyHandler() {
    keys_ = std::make_unique<TMainKeyHandler>(pageFaces_, [this] { OpenServicePage(); });
    keys_->ServiceCode.SetStoredHash(shell_.Settings.ServiceCode);
}

// ---- the measurement pages: faces and host ----

void TMainForm::SetPageFace(int page, IMeasurementMode* face) { pageFaces_.SetFace(page, face); }

void TMainForm::SetMeasurementRunning(bool running) {
    qmx::SetMeasurementRunning(state_, running);
    UpdateAcceptanceControls();
}

void TMainForm::ShowPageCaption(int page, bool results) {
    const std::string caption = FamilyPageCaption(page, state_.Modes, shell_.Link().State.ZnrHead,
                                                  state_.Fields.CurrentFileName,
                                                  [this](const char* key) { return Text(key); }, results);
    // Pages of no measurement keep the caption they have.
    if (!caption.empty()) SetCaption(caption);
}

IPageHost& TMainForm::PageHost() {
    if (!pageHost_) pageHost_ = std::make_unique<TMainPageHost>(*this);
    return *pageHost_;
}


TRejestracjaForm* TMainForm::MakeRecorderForm() {
    TRecorderFormContext c{shell_.Clock(),
                           *readoutPage_,
                           LocaleFormatSettings(),
                           shell_.Dialogs(),
                           [this](std::string_view key) { return Text(std::string(key).c_str()); },
                           [this] { return state_.Fields.ModeFolders[9]; },
                           [this](TComponent& form) { shell_.Language().TranslateForm(form); }};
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
    qmx::StampMeasurementHeader(state_.Fields.CurrentHeader, meteo, shell_.Settings.TemperatureUnit,
                                shell_.Settings.PressureUnit, shell_.Clock().Now(), LocaleFormatSettings());
}

TMenuItem* TMainForm::MenuItem(std::string_view name) const {
    return dynamic_cast<TMenuItem*>(FindComponent(std::string(name)));
}

void TMainForm::PullMenuStates() {
    menuModel_.ForEach([this](TMenuEntry& e) {
        if (const TMenuItem* item = MenuItem(e.Name)) {
            e.Visible = item->GetVisible();
            e.Enabled = item->GetEnabled();
            e.Checked = item->GetChecked();
        }
    });
}

void TMainForm::PushMenuStates() {
    menuModel_.ForEach([this](TMenuEntry& e) {
        TMenuItem* item = MenuItem(e.Name);
        if (!item) return;
        if (e.Name.rfind("Plik", 0) == 0 && e.Name.find("MainMenu") != std::string::npos) {
            item->SetCaption(e.Caption);
            item->SetHint(e.Hint);
        }
        item->SetVisible(e.Visible);
        item->SetEnabled(e.Enabled);
        item->SetChecked(e.Checked);
    });
}

void TMainForm::ShowMenuSettings() {
    PullMenuStates();
    ShowSettingsInMenu(shell_.Settings, menuModel_);
    PushMenuStates();
    ShowChartAxisSettings();
}

void TMainForm::ShowChartAxisSettings() {
    TSettingsData& settings = shell_.Settings;
    for (const TChartAxisSwitch& s : ChartAxisSwitches()) {
        TMenuItem* item = MenuItem(s.Item);
        TMenuItem* other = MenuItem(s.Other);
        if (!item || !other) continue;
        // Either choice writes the key at once (the items' own handlers
        // check them and redraw their chart first).
        if (!chartAxisSwitchesWired_)
            for (TMenuItem* i : {item, other})
                i->OnClick = [&settings, item, field = s.Field, handler = i->OnClick](TObject& sender) {
                    if (handler) handler(sender);
                    settings.*field = item->GetChecked();
                };
        // Through the handler, so the page's chart follows the check; an
        // item already checked leaves the page as it stands.
        TMenuItem* chosen = settings.*s.Field ? item : other;
        if (!chosen->GetChecked()) chosen->Click();
    }
    chartAxisSwitchesWired_ = true;
}

void TMainForm::UpdateMenus() {
    PullMenuStates();
    TApplication* app = Application();
    qmx::UpdateMenus(menuModel_, MenuInputsOf(state_, PageFace(state_.Modes.ProgramMode).HasData()), shell_.RecentFiles,
                     [app] {
                         if (app) app->ProcessMessages();
                     });
    PushMenuStates();
}

void TMainForm::MenuPanelResize() {
    TMenuPageInputs in;
    in.ClientWidth = ClientWidth();
    in.CarouselPos = state_.Fields.MenuCarouselPos;
    TBitBtn* first = ModeButton(TModeButton::Velocity);
    in.StripTop = first->GetTop();
    in.StripHeight = first->GetHeight();
    in.ConnectionLabelWidth = TypPolaczeniaLabel->GetWidth();
    const TMenuPageLayout layout = qmx::MenuPanelResize(in);
    state_.Fields.MenuCarouselPos = layout.CarouselPos;
    for (const TMenuPagePlacement& p : layout.Placements) {
        auto* c = dynamic_cast<TControl*>(FindComponent(std::string(p.Name)));
        if (!c) continue;  // the page's panels are not built
        c->SetBounds(p.Left, p.Top.value_or(c->GetTop()), p.Width, p.Height.value_or(c->GetHeight()));
        if (p.Visible) c->SetVisible(*p.Visible);
        if (p.Enabled) c->SetEnabled(*p.Enabled);
    }
}

void TMainForm::FormResize(TObject&) {
    // The resizer's snap back to the least size comes here again: the outer
    // call goes on with that size.
    if (resizing_) return;
    resizing_ = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{resizing_};
    // A move alone (the window's bounds change then too) leaves the layout.
    if (GetWidth() != laidOutWidth_ || GetHeight() != laidOutHeight_) {
        FormResizer->ApplyResize();
        laidOutWidth_ = GetWidth();
        laidOutHeight_ = GetHeight();
        // The page shown lays its grids out at their new widths.
        pageFaces_.Face(MainNotebook->GetPageIndex()).Layout();
    }
    RecordWindowSize(state_.Fields, GetWidth(), GetHeight(), GetWindowState() == wsMaximized);
}

void TMainForm::FormResizerPostResize(TObject&, TControl* comp, double heightRatio, double) {
    const int page = MainNotebook->GetPageIndex();
    TPostResizeInput in;
    in.Page = page;
    in.HeightRatio = heightRatio;
    in.WindowHeight = GetHeight();
    in.MeasurementKind = state_.Modes.MeasurementKind;
    if (dynamic_cast<TStringGrid*>(comp)) in.Control = TResizedControl::StringGrid;
    else if (comp && comp == WstepLabel) in.Control = TResizedControl::IntroStatusLabel;
    else if (comp && comp == StateStatusBar(page)) in.Control = TResizedControl::PageStateBar;
    // The readout page's display comes with that page.
    else if (comp && comp->GetName() == "LinioweWyswietlaczDisplay") in.Control = TResizedControl::ReadoutDisplay;
    const TPostResizeStep step = qmx::FormResizerPostResize(in);
    if (step.FontSize) comp->Font().SetSize(*step.FontSize);
    // The sniffer's columns are measured in the grid's font: measure again.
    if (step.FontSize && serviceTools_ &&
        (comp == serviceTools_->SerwisWyslaneStringGrid || comp == serviceTools_->SerwisOdebraneStringGrid))
        serviceTools_->ShowSnifferGridTitles(state_.Fields.GridScrollMargin);
    if (step.FontHeight) comp->Font().SetHeight(*step.FontHeight);
    if (step.Height) comp->SetHeight(*step.Height);
    if (step.RedrawStartupStatus) ShowStartupStatus(WstepLabel->GetCaption());
    if (step.MenuPanelResize) MenuPanelResize();
}

void TMainForm::FormKeyDown(TObject&, uint16_t& key, TShiftState) {
    // ---- help: F1 opens the help file ----
    if (key == kHelpKey) {
        FormHelp();
        key = 0;
        return;
    }
    keys_->FormKeyDown(MainNotebook->GetPageIndex(), key);
}

void TMainForm::OpenServicePage() { SetProgramMode(qmx::OpenServicePage(state_.Fields, MainNotebook->GetPageIndex())); }

void TMainForm::ReenterCurrentMode() {
    qmx::ReenterCurrentMode(ModeOperations(), MainNotebook->GetPageIndex(), state_.Modes.RotaryMode);
    shell_.Link().Acquisition.DeviceState = 0;
    shell_.Link().Signal.ResetSignalThreadState();
}

bool TMainForm::ConfirmLeaveMeasurement() {
    if (!state_.Modes.Run.Running()) return true;
    return shell_.Dialogs().MessageBox(Text("InfoAplTrakPom"), Text("ErrUwag"), TMsgButtons::YesNo,
                                       TMsgIcon::Warning) != mrNo;
}

void TMainForm::UpdateAcceptanceControls() {
    auto checked = [this](const char* name) { return MenuItem(name)->GetChecked(); };
    const bool running = state_.Modes.Run.Running();
    const bool manual = checked("ReczneZaliczenieMenuItem");
    const bool timed = checked("CzasoweZaliczenieMenuItem");
    for (TButton* b :
         {PozycjonowaniePomiarZaliczenieButton, PredkoscPomiarZaliczenieButton, ProstoliniowoscPomiarZaliczenieButton})
        b->SetVisible(manual && running);
    const bool timeShown = timed || (manual && state_.Modes.StraightnessMethod == 2);
    ProstoliniowoscPomiarCzasLabel->SetVisible(timeShown);
    ProstoliniowoscPomiarCzasRealSpinEdit->SetVisible(timeShown);
    ProstoliniowoscPomiarCzasProgressBar->SetVisible(timed && running);
}

bool TMainForm::OpenCommandLineFile(TMeasurementFileMode mode, const std::string& fullPath) {
    const bool read = OpenMeasurementFileOnPage(ModeOperations(), mode, fullPath);
    // The run is the file's: its header stays (see StampMeasurementHeader),
    // and captions and reports name it.
    if (read) {
        state_.Fields.RunMeasured = false;
        state_.Fields.CurrentFileName = fullPath;
        ShowFileCaption();
    }
    // The file is read after the start-up's end: a 3D page asked for on the
    // command line shows the file's line, not the run it held before.
    if (read && mode == TMeasurementFileMode::Straightness &&
        StartPageAfterStartup(shell_.StartPage()).Page == pgStraightness3D)
        PageFace(pgStraightness3D).Enter(true);
    return read;
}

// ---- file commands: open, save, export, print, recent files -----------------------

void TMainForm::BuildFileCommands() {
    MenuItem("OtworzMenuItem")->OnClick = [this](TObject& s) { OtworzMenuItemClick(&s); };
    MenuItem("ZapiszMenuItem")->OnClick = [this](TObject& s) { ZapiszMenuItemClick(&s); };
    MenuItem("ZapiszJakoMenuItem")->OnClick = [this](TObject& s) { ZapiszMenuItemClick(&s); };
    MenuItem("EksportMenuItem")->OnClick = [this](TObject& s) { EksportMenuItemClick(s); };
    MenuItem("PodgladWydrukuMenuItem")->OnClick = [this](TObject& s) { PodgladWydrukuMenuItemClick(s); };
    MenuItem("DrukujMenuItem")->OnClick = [this](TObject& s) { DrukujMenuItemClick(s); };
    MenuItem("UstawieniaDrukarkiMenuItem")->OnClick = [this](TObject& s) { UstawieniaDrukarkiMenuItemClick(s); };
    MenuItem("GenerujTraseMenuItem")->OnClick = [this](TObject& s) { GenerujTraseMenuItemClick(s); };
    MenuItem("TabelaKompensacjiMenuItem")->OnClick = [this](TObject& s) { TabelaKompensacjiMenuItemClick(s); };
}

TFileCommands TMainForm::FileCommands() {
    return TFileCommands(state_, ModeOperations(), ModeDialogs(), shell_.Dialogs(), shell_.Language(), *OpenDialog,
                         *SaveDialog);
}

void TMainForm::OtworzMenuItemClick(TObject* sender) {
    const auto* component = dynamic_cast<const TComponent*>(sender);
    const bool addToReport = component && component->GetName() == "PozycjonowanieRaportPrzegladanieDodajButton";
    OpenKeepingCaption([addToReport](TFileCommands& c) { c.Open(addToReport); });
}

void TMainForm::OpenKeepingCaption(const std::function<void(TFileCommands&)>& open) {
    const std::string before = state_.Fields.CurrentFileName;
    TFileCommands commands = FileCommands();
    open(commands);
    if (state_.Fields.CurrentFileName == before) ShowFileCaption();
}

void TMainForm::ShowFileCaption() {
    const int page = MainNotebook->GetPageIndex();
    if (page == pgPositioningReport && positioningReportPage_) SetCaption(positioningReportPage_->Page().Caption());
    else ShowPageCaption(page);
}

bool TMainForm::ZapiszMenuItemClick(TObject* sender) {
    std::optional<std::string> caption;
    if (const auto* item = dynamic_cast<const TMenuItem*>(sender)) caption = item->GetCaption();
    else if (const auto* control = dynamic_cast<const TControl*>(sender)) caption = control->GetCaption();
    const std::string before = state_.Fields.CurrentFileName;
    if (!FileCommands().Save(SaveCommandFor(caption, MenuItem("ZapiszMenuItem")->GetCaption()))) return false;
    // The caption names the current file, which the save has just set (the
    // page's entry drew it before, "untitled" for a new run).
    if (MainNotebook->GetPageIndex() == pgPositioningReport && positioningReportPage_)
        SetCaption(positioningReportPage_->Page().Caption());
    else SetCaption(CaptionFollowingFile(GetCaption(), before, state_.Fields.CurrentFileName));
    return true;
}

void TMainForm::EksportMenuItemClick(TObject&) { FileCommands().Export(); }

void TMainForm::RunReportCommand(TObject& sender, TReportOutput output) {
    auto* item = dynamic_cast<TMenuItem*>(&sender);
    // Enabled again however the page's report ends.
    struct TEnableAgain {
        TMenuItem* Item;
        ~TEnableAgain() {
            if (Item) Item->SetEnabled(true);
        }
    } enableAgain{item};
    if (item) item->SetEnabled(false);
    FileCommands().Report(output);
}

void TMainForm::PodgladWydrukuMenuItemClick(TObject& sender) { RunReportCommand(sender, TReportOutput::Preview); }

void TMainForm::DrukujMenuItemClick(TObject& sender) { RunReportCommand(sender, TReportOutput::Print); }

void TMainForm::UstawieniaDrukarkiMenuItemClick(TObject&) {
    PrintDialog->Execute(shell_.Dialogs(), shell_.Printers().Printer());
}

void TMainForm::GenerujTraseMenuItemClick(TObject&) { FileCommands().GenerateRoute(); }

void TMainForm::TabelaKompensacjiMenuItemClick(TObject&) { FileCommands().CompensationTable(); }

// ---- status line, units and precision, pictures -------------------------------------

namespace {

// The information status bar of each measuring page.
constexpr std::pair<TMainPageIndex, const char*> kInfoStatusBars[] = {
    {pgPositioning, "PozycjonowanieStatusBar"},
    {pgPositioningReport, "PozycjonowanieRaportStatusBar"},
    {pgPositioningTable, "PozycjonowanieTabelaStatusBar"},
    {pgVelocity, "PredkoscStatusBar"},
    {pgStraightness, "ProstoliniowoscStatusBar"},
    {pgStraightness3D, "ProstoliniowoscWykres3DStatusBar"},
    {pgStraightnessTable, "ProstoliniowoscTabelaStatusBar"},
    {pgFlatness, "MapaPlaskosciStatusBar"},
    {pgFFT, "FFTStatusBar"},
};

void SetSpin(TRealSpinEdit& edit, const TSpinSetting& s) {
    if (s.Precision) edit.SetPrecision(*s.Precision);
    if (s.Increment) edit.SetIncrement(*s.Increment);
    // Widened first, so neither bound is ever set past the other.
    edit.SetMinValue(std::min(s.Min, edit.GetMinValue()));
    edit.SetMaxValue(std::max(s.Max, edit.GetMaxValue()));
    edit.SetMinValue(s.Min);
    edit.SetMaxValue(s.Max);
    edit.SetValue(s.Value);
}

void SetUpDown(TUpDown& upDown, const TUpDownSetting& s) {
    upDown.SetMax(s.Max);
    if (s.Position) upDown.SetPosition(*s.Position);
}

}  // namespace

void TMainForm::BuildMeasuringPageStandIns() {
    for (const auto& [page, name] : kInfoStatusBars) {
        auto* bar = new TStatusBar(this);
        bar->SetName(name);
        bar->SetParent(MainNotebook->Page(page));
        bar->SetAlign(alBottom);
    }
    auto upDown = [this](int page, const char* name, int top) {
        auto* u = MakeControl<TUpDown>(this, MainNotebook->Page(page), name, 700, top, 17, 24);
        u->SetMin(0);
        return u;
    };
    auto label = [this](int page, const char* name, int left, int top) {
        return MakeControl<TLabel>(this, MainNotebook->Page(page), name, left, top, 160, 16);
    };
    // The readout page's own controls.
    LinioweWyswietlaczCyfryUpDown = readoutPage_->LinioweWyswietlaczCyfryUpDown;
    LinioweWyswietlaczJednostkaValueLabel = readoutPage_->LinioweWyswietlaczJednostkaValueLabel;
    LinioweParametryPunktStartowyRealSpinEdit = readoutPage_->LinioweParametryPunktStartowyRealSpinEdit;
    PozycjonowanieWyswietlaczMierzonaCyfryUpDown =
        upDown(pgPositioning, "PozycjonowanieWyswietlaczMierzonaCyfryUpDown", 8);
    PozycjonowanieWyswietlaczMierzonaLabel = label(pgPositioning, "PozycjonowanieWyswietlaczMierzonaLabel", 400, 12);
    PozycjonowanieWyswietlaczZadanaLabel = label(pgPositioning, "PozycjonowanieWyswietlaczZadanaLabel", 400, 36);
    PredkoscWyswietlaczCyfryUpDown = upDown(pgVelocity, "PredkoscWyswietlaczCyfryUpDown", 8);
    PredkoscWyswietlaczJednostkaLabel = label(pgVelocity, "PredkoscWyswietlaczJednostkaLabel", 400, 12);
    ProstoliniowoscWyswietlaczCyfryUpDown = upDown(pgStraightness, "ProstoliniowoscWyswietlaczCyfryUpDown", 8);
    ProstoliniowoscWyswietlaczJednostkaLabel =
        label(pgStraightness, "ProstoliniowoscWyswietlaczJednostkaLabel", 400, 12);
    ProstoliniowoscWykresPionowyJednostkaLabel =
        label(pgStraightness, "ProstoliniowoscWykresPionowyJednostkaLabel", 400, 36);
    ProstoliniowoscWykresPoziomyJednostkaLabel =
        label(pgStraightness, "ProstoliniowoscWykresPoziomyJednostkaLabel", 400, 60);

    // Each measuring page's way back to the menu page, at the foot of the
    // page; what it asks and clears is the page's Menu button's.
    for (const TPageMenuButton& b : PageMenuButtons()) {
        const std::string name(b.Name);
        if (FindComponent(name)) continue;  // the page's own
        auto* button = MakeControl<TButton>(this, MainNotebook->Page(b.Page), name.c_str(), 672, 440, 110, 32);
        button->SetCaption("&Menu");
        button->OnClick = [this, page = b.Page](TObject&) {
            if (LeaveForMenu(page, state_.Modes, ModeOperations(), [this] { return ConfirmLeaveMeasurement(); }))
                SetProgramMode(pgMenu);
        };
    }

    OnUpdateStatusInfo = [this] { UpdateStatusInfo(); };
    shell_.Settings.OnApplyUnits = [this] { ApplyUnitsAndPrecision(); };
    WireTargetPointsFile();
    LoadPicture = [this](TImage& image, const std::string& name) { Pictures().LoadBitmap(image.Picture(), name); };
    LoadPictureData = [this](TImage& image, const std::string& name) { Pictures().LoadData(image.Picture(), name); };
}

TPictureLibrary& TMainForm::Pictures() {
    if (!pictures_) {
        std::string folder = shell_.Paths().ProgramFolder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        pictures_ = std::make_unique<TPictureLibrary>(folder + kPictureBundleName);
    }
    return *pictures_;
}

std::string TMainForm::HelpFileName(const std::string& languageId) {
    return languageId == "pl" ? "qmx_pl.chm" : "qmx_ang.chm";
}

void TMainForm::FormHelp() {
    // Without the file or a handler for it nothing opens and nothing is said.
    OpenProgramFolderFile(shell_.Paths().ProgramFolder(), HelpFileName(shell_.Language().LanguageId));
}

TStatusBar* TMainForm::InfoStatusBar(std::string_view name) const {
    return dynamic_cast<TStatusBar*>(FindComponent(std::string(name)));
}

void TMainForm::UpdateStatusInfo() {
    const int page = MainNotebook->GetPageIndex();
    TStatusInfoInputs in;
    in.Page = page;
    const TMainCollections* data = state_.Data();
    // Pages 3-5 count the positioning run's cycles, pages 7-9 the line the
    // straightness page measures (its own run, or the flatness run's).
    const bool positioning = page >= pgPositioning && page <= pgPositioningTable;
    const bool straightness = page >= pgStraightness && page <= pgStraightnessTable && straightnessPage_;
    const TCykl* cycles = positioning ? &positioningRun_.CurrentCycles
        : straightness                ? &straightnessPage_->Logic().Run().CurrentCycles
        : data                        ? &data->CurrentCycles
                                      : nullptr;
    if (cycles && cycles->Count() > 0) {
        in.CycleCount = cycles->Count();
        const int counted = StatusPointsCycle(page, in.CycleCount, state_.Fields.CurrentCycleIndex);
        in.LastCyclePoints = (*cycles)[counted].Punkt.Count();
        in.StraightnessHasData = (*cycles)[0].Punkt.Count() > 0;
    }
    auto item = [this](const char* name) { return MenuItem(name); };
    if (TMenuItem* i = item("PunktyListaMenuItem")) {
        in.PointListChecked = i->GetChecked();
        in.PointListCaption = i->GetCaption();
    }
    if (TMenuItem* i = item("PunktyAutomatycznieMenuItem")) in.AutomaticPointsCaption = i->GetCaption();
    if (TMenuItem* i = item("AutomatyczneZaliczenieMenuItem")) in.AutomaticAcceptanceChecked = i->GetChecked();
    if (TMenuItem* i = item("StopCyklMenuItem")) {
        in.StopAfterCycleChecked = i->GetChecked();
        in.StopAfterCycleCaption = i->GetCaption();
    }
    const TSettingsModel& settings = shell_.Settings;
    const int lengthUnit = settings.Units.DistanceUnit;
    in.BaseLength = ToDisplayUnit(lengthUnit, state_.Fields.BaseLength);
    in.LengthUnitText = lengthUnit >= 0 && lengthUnit < 4 ? std::string(kUnitNames[lengthUnit]) : std::string();
    in.CurrentCycleIndex = state_.Fields.CurrentCycleIndex;
    in.FlatnessHorizontalLines = settings.FlatnessHorizontalLines;
    in.FlatnessVerticalLines = settings.FlatnessVerticalLines;
    in.FFTSamplesExponent =
        state_.Modes.FFTRunMode == 1 ? settings.FFTContinuousSamplesExponent : settings.FFTSingleSamplesExponent;
    in.ZnrHead = shell_.Link().State.ZnrHead;
    in.LinkKind = shell_.Link().State.LinkKind;
    TStatusBar* bar = nullptr;
    for (const auto& [barPage, name] : kInfoStatusBars)
        if (barPage == page) bar = InfoStatusBar(name);
    if (!bar) return;
    in.ClientWidth = bar->ClientWidth();
    const auto sized = qmx::UpdateStatusInfo(in, state_.Modes, [this](const char* key) { return Text(key); });
    if (!sized) return;
    TStatusPanels& panels = bar->Panels();
    while (panels.Count() < static_cast<int>(sized->Texts.size())) panels.Add();
    for (size_t i = 0; i < sized->Texts.size(); ++i) {
        TStatusPanel* panel = panels.Items(static_cast<int>(i));
        panel->SetText(sized->Texts[i]);
        if (!sized->Widths.empty()) panel->SetWidth(sized->Widths[i]);
    }
}

void TMainForm::ApplyUnitsAndPrecision() {
    const TSettingsModel& settings = shell_.Settings;
    TUnitsInputs in;
    in.MeasurementKind = state_.Modes.MeasurementKind;
    in.Units = settings.Units;
    in.ZnrHead = shell_.Link().State.ZnrHead;
    in.DistanceStartPoint = settings.DistanceStartPoint;
    in.TemperatureUnit = settings.TemperatureUnit;
    in.PressureUnit = settings.PressureUnit;
    in.ManualHumidity = settings.ManualHumidity;
    in.ManualPressure = settings.ManualPressure;
    in.ManualAirTemperature = settings.ManualAirTemperature;
    in.ManualMaterialTemperature = settings.ManualMaterialTemperature;
    const TUnitsAndPrecision r = qmx::ApplyUnitsAndPrecision(in, [this](const char* key) { return Text(key); });

    SetUpDown(*LinioweWyswietlaczCyfryUpDown, r.Readout);
    LinioweWyswietlaczJednostkaValueLabel->SetCaption(r.ReadoutUnit);
    for (TRealSpinEdit* edit :
         {LinioweParametryPunktStartowyRealSpinEdit, PozycjonowanieWyswietlaczMierzonaPunktStartowyRealSpinEdit}) {
        if (!edit) continue;
        if (r.StartPoint) SetSpin(*edit, *r.StartPoint);
        edit->SetEnabled(r.StartPointEnabled);
    }
    if (r.Positioning) SetUpDown(*PozycjonowanieWyswietlaczMierzonaCyfryUpDown, *r.Positioning);
    if (r.PositioningMeasuredLabel) PozycjonowanieWyswietlaczMierzonaLabel->SetCaption(*r.PositioningMeasuredLabel);
    if (r.PositioningTargetLabel) PozycjonowanieWyswietlaczZadanaLabel->SetCaption(*r.PositioningTargetLabel);
    if (r.Straightness) SetUpDown(*ProstoliniowoscWyswietlaczCyfryUpDown, *r.Straightness);
    if (r.StraightnessChartPrecision) StraightnessChartPrecision = *r.StraightnessChartPrecision;
    if (r.StraightnessUnit) {
        // Angle and Wollaston runs show one straightness unit label.
        ProstoliniowoscWyswietlaczJednostkaLabel->SetCaption(*r.StraightnessUnit);
    }
    if (r.StraightnessChartUnit) {
        ProstoliniowoscWykresPionowyJednostkaLabel->SetCaption(*r.StraightnessChartUnit);
        ProstoliniowoscWykresPoziomyJednostkaLabel->SetCaption(*r.StraightnessChartUnit);
    }
    if (r.Velocity) SetUpDown(*PredkoscWyswietlaczCyfryUpDown, *r.Velocity);
    if (r.VelocityUnitLabel) PredkoscWyswietlaczJednostkaLabel->SetCaption(*r.VelocityUnitLabel);
    // ---- readout: environment inputs, both meteo groups ----
    for (bool wireless : {false, true}) {
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::Humidity, wireless), r.Humidity);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::Pressure, wireless), r.Pressure);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::AirTemperature, wireless), r.AirTemperature);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::MaterialTemperature, wireless), r.MaterialTemperature);
    }
    // The typed pressure in hPa again from the re-scaled edit.
    environment_->LinioweCisnienieRealSpinEditChange();
}

// ---- measuring bar ----------------------------------------------------------------

void TMainForm::AttachMeasuringBar(TCustomChart& chart, bool moveOnly) {
    if (!BarSurfaceOf(chart)) barSurfaces_.push_back(std::make_unique<TChartBarSurface>(chart));
    chart.OnMouseMove = [this](TObject& s, TShiftState shift, int x, int y) { BelkaChartMouseMove(s, shift, x, y); };
    if (moveOnly) return;
    chart.OnMouseDown = [this](TObject& s, TMouseButton b, TShiftState shift, int x, int y) {
        BelkaChartMouseDown(s, b, shift, x, y);
    };
    chart.OnMouseUp = [this](TObject& s, TMouseButton b, TShiftState shift, int x, int y) {
        BelkaChartMouseUp(s, b, shift, x, y);
    };
}

void TMainForm::DetachMeasuringBar(TCustomChart& chart) {
    for (auto it = barSurfaces_.begin(); it != barSurfaces_.end(); ++it)
        if (&(*it)->Chart() == &chart) {
            measuringBar_.ForgetChart(**it);
            barSurfaces_.erase(it);
            break;
        }
    chart.OnMouseMove = nullptr;
    chart.OnMouseDown = nullptr;
    chart.OnMouseUp = nullptr;
}

TChartBarSurface* TMainForm::BarSurfaceOf(TObject& sender) const {
    for (const auto& surface : barSurfaces_)
        if (static_cast<TObject*>(&surface->Chart()) == &sender) return surface.get();
    return nullptr;
}

namespace {

TBarButton BarButton(TMouseButton button) {
    switch (button) {
        case mbLeft: return TBarButton::Left;
        case mbRight: return TBarButton::Right;
        default: return TBarButton::Middle;
    }
}

}  // namespace

void TMainForm::BelkaChartMouseDown(TObject& sender, TMouseButton button, TShiftState, int x, int y) {
    TChartBarSurface* surface = BarSurfaceOf(sender);
    if (!surface) return;
    const auto menuName = measuringBar_.MouseDown(*surface, MainNotebook->GetPageIndex(), BarButton(button), x, y);
    // A chart carrying its menu opens it on the context request that
    // follows the press, wherever on the chart: opened here too it would
    // come up twice.
    if (!menuName || surface->Chart().GetPopupMenu()) return;
    // The pages bring their chart menus; without one nothing opens.
    if (auto* menu = dynamic_cast<TPopupMenu*>(FindComponent(*menuName))) {
        const TPoint at = surface->Chart().ClientToScreen(TPoint{x, y});
        menu->Popup(at.X, at.Y);
    }
}

void TMainForm::BelkaChartMouseMove(TObject& sender, TShiftState shift, int x, int y) {
    if (TChartBarSurface* surface = BarSurfaceOf(sender)) {
        measuringBar_.MouseMove(*surface, x, y, shift.Contains(ssLeft));
    }
}

void TMainForm::BelkaChartMouseUp(TObject& sender, TMouseButton button, TShiftState, int x, int y) {
    if (TChartBarSurface* surface = BarSurfaceOf(sender)) measuringBar_.MouseUp(*surface, BarButton(button), x, y);
}

void TMainForm::PlikOtworz(TObject& sender) {
    // The item's hint holds the recent file's full name.
    const auto* item = dynamic_cast<const TMenuItem*>(&sender);
    if (!item) return;
    const std::string fileName = item->GetHint();
    OpenKeepingCaption([&fileName](TFileCommands& c) { c.OpenRecent(fileName); });
}

// ---- head connection: the service page's connection tab and timers --------------

void TMainForm::BuildConnectionTab() {
    TPage* service = MainNotebook->Page(pgService);
    SerwisStatusBar = new TStatusBar(this);
    SerwisStatusBar->SetName("SerwisStatusBar");
    SerwisStatusBar->SetParent(service);
    SerwisStatusBar->SetAlign(alBottom);
    SerwisStatusBar->SetSimplePanel(true);
    SerwisPageControl = new TPageControl(this);
    SerwisPageControl->SetName("SerwisPageControl");
    SerwisPageControl->SetParent(service);
    // Below the page's folder and coefficient lines, above the status bar,
    // following the page's size.
    constexpr int kTabsTop = 56;
    SerwisPageControl->SetBounds(0, kTabsTop, service->GetWidth(),
                                 std::max(0, service->GetHeight() - kTabsTop - SerwisStatusBar->GetHeight()));
    SerwisPageControl->SetAnchors(akLeft | akTop | akRight | akBottom);
    SerwisPolaczenieTabSheet = new TTabSheet(this);
    SerwisPolaczenieTabSheet->SetName("SerwisPolaczenieTabSheet");
    SerwisPolaczenieTabSheet->SetPageControl(SerwisPageControl);
    SerwisPolaczenieTabSheet->SetCaption("Po\u0142\u0105czenie");
    SerwisPageControl->SetActivePage(SerwisPolaczenieTabSheet);

    TTabSheet* tab = SerwisPolaczenieTabSheet;
    auto radio = [&](const char* name, const char* caption, int top) {
        auto* r = MakeControl<TRadioButton>(this, tab, name, 16, top, 140, 20);
        r->SetCaption(caption);
        return r;
    };
    SerwisPolaczenieUSBRadioButton = radio("SerwisPolaczenieUSBRadioButton", "USB", 16);
    SerwisPolaczenieRSRadioButton = radio("SerwisPolaczenieRSRadioButton", "RS / Bluetooth", 40);
    SerwisPolaczenieSymulatorRadioButton = radio("SerwisPolaczenieSymulatorRadioButton", "Symulator", 64);
    SerwisPolaczenieWLANButton = radio("SerwisPolaczenieWLANButton", "WLAN", 88);
    SerwisPolaczeniePortComboBox = MakeControl<TComboBox>(this, tab, "SerwisPolaczeniePortComboBox", 168, 16, 260, 24);
    SerwisPolaczeniePortComboBox->SetStyle(csDropDownList);
    SerwisPolaczenieSzukajButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieSzukajButton", 436, 14, 100, 28);
    SerwisPolaczenieSzukajButton->SetCaption("Szukaj");
    SerwisPolaczeniePolaczButton = MakeControl<TButton>(this, tab, "SerwisPolaczeniePolaczButton", 168, 52, 100, 28);
    SerwisPolaczeniePolaczButton->SetCaption("Po\u0142\u0105cz");
    SerwisPolaczenieRozlaczButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieRozlaczButton", 276, 52, 100, 28);
    SerwisPolaczenieRozlaczButton->SetCaption("Roz\u0142\u0105cz");
    SerwisPolaczenieResetButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieResetButton", 384, 52, 100, 28);
    SerwisPolaczenieResetButton->SetCaption("Reset");
    LadowanieProgramuButton = MakeControl<TButton>(this, tab, "LadowanieProgramuButton", 492, 52, 160, 28);
    LadowanieProgramuButton->SetCaption("\u0141adowanie programu");
    SerwisPolaczenieProgressBar =
        MakeControl<TGradientProgressBar>(this, tab, "SerwisPolaczenieProgressBar", 168, 90, 484, 16);
    SerwisPolaczenieProgressBar->SetMin(0);
    SerwisPolaczenieProgressBar->SetMax(100);
    SerwisPolaczenieListBox = MakeControl<TListBox>(this, tab, "SerwisPolaczenieListBox", 16, 116, 636, 300);

    // The link and its commands outlive this window: what they call here
    // does nothing once it has gone (both run on the window thread).
    std::weak_ptr<int> alive = connectionLife_;
    TConnectionCommands& c = shell_.Connection();
    c.ControlsChanged = [this, alive] {
        if (!alive.expired()) ShowConnectionControls();
    };
    c.ClearConnectionList = [this, alive] {
        if (!alive.expired()) SerwisPolaczenieListBox->Items().Clear();
    };
    THeadLink& link = shell_.Link();
    c.StopSignalAndMeteoThreads = [&link] {
        link.Signal.ZatrzymajOdczytSygnalu();
        link.Meteo.ZatrzymajOdczytMeteo();
    };
    // The connection's attempts show where the start-up's status does (the
    // intro page's status line, an open configuration dialog) and on the
    // splash screen while it is up.
    c.ShowAttempt = [this, alive](const std::string& text) {
        if (alive.expired()) return;
        ShowStartupStatus(text);
        if (TSplashScreen* splash = shell_.Splash()) splash->SplashWstepLabel->SetCaption(text);
    };
    auto listLine = [this, alive](const std::string& line) {
        if (!alive.expired()) AddConnectionListLine(line);
    };
    link.Connection.ShowConnectionListLine = listLine;
    link.Receive.Display.ShowConnectionListLine = listLine;

    auto on = [this](TButtonControl* b, std::function<void()> f) {
        b->OnClick = [this, f = std::move(f)](TObject&) {
            if (!showingConnection_) f();
        };
    };
    on(SerwisPolaczeniePolaczButton, [this] { shell_.LinkActions().Connect(); });
    on(SerwisPolaczenieRozlaczButton, [this] {
        // The start-up writes to the link itself: it ends first.
        shell_.Link().Startup.Stop();
        shell_.Connection().DisconnectClick();
    });
    on(SerwisPolaczenieResetButton, [this] { shell_.Connection().ResetClick(); });
    on(SerwisPolaczenieSzukajButton, [this] { shell_.Connection().SearchClick(); });
    on(LadowanieProgramuButton, [this] { shell_.LinkActions().StartHeadStartup(); });
    const std::pair<TRadioButton*, int> radios[] = {{SerwisPolaczenieUSBRadioButton, lcUsb},
                                                    {SerwisPolaczenieRSRadioButton, lcBluetooth},
                                                    {SerwisPolaczenieSymulatorRadioButton, lcSimulator},
                                                    {SerwisPolaczenieWLANButton, lcWlan}};
    for (const auto& [button, choice] : radios) {
        const int ch = choice;
        on(button, [this, ch] { shell_.Connection().LinkChoiceClick(ch); });
    }
    SerwisPolaczeniePortComboBox->OnChange = [this](TObject&) {
        if (!showingConnection_)
            shell_.Connection().ServiceDeviceList.ItemIndex = SerwisPolaczeniePortComboBox->GetItemIndex();
    };
    WireConnectionTimers();
    ShowConnectionControls();
}

void TMainForm::WireConnectionTimers() {
    Timer("TypPolaczeniaTimer")->OnTimer = [this](TObject& s) { TypPolaczeniaTimerTimer(s); };
    Timer("PolaczenieTimer")->OnTimer = [this](TObject& s) { PolaczenieTimerTimer(s); };
    Timer("MikroSekundaTimer")->OnTimer = [this](TObject&) {
        if (OnAveragingTimer) OnAveragingTimer();
    };
    // The connection's local waits end by their own time-out; this timer
    // keeps no handler.
    Timer("btConnectionTimer")->OnTimer = nullptr;
}

TTimer* TMainForm::Timer(std::string_view name) const {
    for (TTimer* t : Timers)
        if (t->GetName() == name) return t;
    return nullptr;
}

void TMainForm::ShowConnectionControls() {
    const TConnectionCommands& c = shell_.Connection();
    const TConnectionControls& k = c.Controls;
    TValueScope showing(showingConnection_, true);
    SerwisPolaczeniePolaczButton->SetEnabled(k.ConnectEnabled);
    SerwisPolaczenieRozlaczButton->SetEnabled(k.DisconnectEnabled);
    SerwisPolaczenieUSBRadioButton->SetEnabled(k.UsbRadioEnabled);
    SerwisPolaczenieRSRadioButton->SetEnabled(k.BluetoothRadioEnabled);
    SerwisPolaczenieSymulatorRadioButton->SetEnabled(k.SimulatorRadioEnabled);
    SerwisPolaczenieWLANButton->SetEnabled(k.WlanRadioEnabled);
    SerwisPolaczeniePortComboBox->SetEnabled(k.PortListEnabled);
    SerwisPolaczenieSzukajButton->SetEnabled(k.SearchEnabled);
    TRadioButton* checked[] = {SerwisPolaczenieUSBRadioButton, SerwisPolaczenieRSRadioButton,
                               SerwisPolaczenieSymulatorRadioButton, SerwisPolaczenieWLANButton};
    if (k.LinkChoice >= 0 && k.LinkChoice < 4 && !checked[k.LinkChoice]->GetChecked())
        checked[k.LinkChoice]->SetChecked(true);
    SerwisStatusBar->SetSimpleText(k.StatusBarText);

    const TDeviceList& list = c.ServiceDeviceList;
    TStrings& items = SerwisPolaczeniePortComboBox->Items();
    bool same = items.Count() == static_cast<int>(list.Items.size());
    for (int i = 0; same && i < items.Count(); ++i) same = items[i] == list.Items[i];
    if (!same) {
        items.BeginUpdate();
        items.Clear();
        for (const std::string& name : list.Items) items.Add(name);
        items.EndUpdate();
    }
    if (SerwisPolaczeniePortComboBox->GetItemIndex() != list.ItemIndex)
        SerwisPolaczeniePortComboBox->SetItemIndex(list.ItemIndex);
}

void TMainForm::AddConnectionListLine(const std::string& line) {
    AddBoundedListLine(*SerwisPolaczenieListBox, line, kConnectionListBound);
}

void TMainForm::TypPolaczeniaTimerTimer(TObject&) {
    const THeadLink& link = shell_.Link();
    // The colour steps from the one the label has (one set elsewhere stays).
    TConnectionLabel label{TypPolaczeniaLabel->GetCaption(),
                           static_cast<uint32_t>(TypPolaczeniaLabel->Font().GetColor())};
    const std::string bar = TypPolaczeniaTimerTick(
        link.State, [this](const std::string& key) { return Text(key.c_str()); }, label,
        link.Acquisition.DeviceState.load(), MainNotebook->GetPageIndex(), state_.Fields.StatusBlinkPhase);
    TypPolaczeniaLabel->SetCaption(label.Text);
    TypPolaczeniaLabel->Font().SetColor(static_cast<TColor>(label.Color));
    if (!bar.empty())
        if (auto* c = dynamic_cast<TControl*>(FindComponent(bar))) c->Repaint();
}

void TMainForm::PolaczenieTimerTimer(TObject& sender) {
    // One-shot; off before the connection, whose local waits run timers.
    if (auto* t = dynamic_cast<TTimer*>(&sender)) t->SetEnabled(false);
    shell_.Connection().PolaczenieTimer();
}

// ---- readout status bars and environment inputs --------------------------------------

void TMainForm::BuildStateBarsAndEnvironment() {
    THeadLink& link = shell_.Link();
    const std::weak_ptr<int> alive = connectionLife_;

    // One painter, resizer and click handler for the eight device-state bars.
    TStateBarSource source;
    source.DeviceState = [this] { return shell_.Link().Acquisition.DeviceState.load(); };
    source.BlinkPhase = [this] { return state_.Fields.StatusBlinkPhase; };
    source.RotaryConnected = [this] { return shell_.Link().Rotary.Connected(); };
    source.ReadingValid = [this] { return shell_.Link().State.ReadingValid.load(); };
    source.Text = [this](std::string_view key) { return Text(std::string(key).c_str()); };
    TStateBarHandlers actions;
    actions.ShowKonfiguracjaForm = [this] { ModeDialogs().Configuration->ShowKonfiguracjaForm(); };
    actions.WyslijRamke = [this](int group, int command, int p1, int p2) {
        shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    actions.Sleep = [this](int ms) { shell_.Sleep(ms); };
    actions.ReenterCurrentMode = [this] { ReenterCurrentMode(); };
    stateBarHandlers_ = std::make_unique<TStateStatusBars>(std::move(source), std::move(actions));
    for (TStatusBar* bar : stateBars_)
        if (bar && bar->Panels().Count() == 0) stateBarHandlers_->Attach(*bar);
    // The signal thread's device check (through a synchronized call).
    link.Signal.Display.RepaintStatus = [this, alive](int32_t page, uint8_t) {
        if (alive.expired()) return;
        if (TStatusBar* bar = StateStatusBar(page)) bar->Repaint();
    };

    // ---- readout: environment inputs (on the readout stand-in page until that page places them) ----
    TEnvironmentHost host;
    host.Settings = &shell_.Settings;
    host.SensorUsed = &state_.Fields.MaterialSensorUsed;
    host.WirelessMeteo = [this] { return shell_.Link().State.WirelessMeteo.load(); };
    host.SettingsChanged = [this] { shell_.SettingsChanged(); };
    host.WirelessChanged = [this] { MirrorWirelessMeteo(); };
    host.LoadPicture = [this](TImage& image, const std::string& name) {
        if (LoadPicture) LoadPicture(image, name);
    };
    environment_ = std::make_unique<TEnvironmentInputs>(*this, *MainNotebook->Page(pgReadout), 8, 0, std::move(host));
    LinioweWilgotnoscRealSpinEdit = environment_->LinioweWilgotnoscRealSpinEdit;
    LinioweCisnienieRealSpinEdit = environment_->LinioweCisnienieRealSpinEdit;
    LinioweTemperaturaPowietrzaRealSpinEdit = environment_->LinioweTemperaturaPowietrzaRealSpinEdit;
    LinioweTemperaturaMaterialuRealSpinEdit = environment_->LinioweTemperaturaMaterialuRealSpinEdit;
    // A wireless station answered: its group instead of the wired one.
    auto wireless = [this, alive] {
        if (alive.expired()) return;
        environment_->ShowWirelessGroup(true);
        MirrorWirelessMeteo();
    };
    link.Connection.ShowWirelessMeteoPanel = wireless;
    link.Receive.Display.ShowWirelessMeteoPanel = wireless;
    // The meteo thread's values into both groups' labels ("--" without a
    // sensor; no text: the typed value is in force and the label stays).
    link.Meteo.Display.ShowApplied = [this, alive](const TMeteoApplied& a) {
        if (alive.expired()) return;
        TEnvironmentInputs& e = *environment_;
        auto show = [](const std::optional<std::string>& text, std::initializer_list<TLabel*> labels) {
            if (!text) return;
            for (TLabel* l : labels) l->SetCaption(*text);
        };
        show(a.AirTemperatureText,
             {e.LinioweTemperaturaPowietrzaValueLabel, e.LinioweWiTemperaturaPowietrzaValueLabel,
              e.LinioweWiTemperaturaValueLabel[0]});
        show(a.MaterialTemperatureText,
             {e.LinioweTemperaturaMaterialuValueLabel, e.LinioweWiTemperaturaBazyValueLabel});
        show(a.HumidityText, {e.LinioweWilgotnoscValueLabel, e.LinioweWiWilgotnoscValueLabel});
        show(a.PressureText, {e.LinioweCisnienieValueLabel, e.LinioweWiCisnienieValueLabel});
        for (int k = 0; k < 3; ++k) {
            e.LinioweTemperaturaValueLabel[k]->SetCaption(a.SensorTexts[k]);
            e.LinioweWiTemperaturaValueLabel[k + 1]->SetCaption(a.SensorTexts[k]);
        }
    };
    link.Meteo.Display.ShowSensorPictures = [this, alive](const TSensorPictures& p) {
        if (alive.expired() || !LoadPicture) return;
        for (int k = 0; k < 4; ++k) {
            LoadPicture(*environment_->LinioweWiTemperaturaBateriaImage[k], p.Battery[k]);
            LoadPicture(*environment_->LinioweWiTemperaturaSygnalImage[k], p.Signal[k]);
        }
    };
}

void TMainForm::MirrorWirelessMeteo() {
    TMeteoReader& meteo = shell_.Link().Meteo;
    TMeteoControls m = meteo.Controls();
    m.WiredGroupVisible = !environment_->WirelessGroupShown();
    const TEnvironmentInputs::TWirelessChecks w = environment_->WirelessChecks();
    m.Wireless.AirTemperature = w.AirTemperature;
    m.Wireless.MaterialTemperature = w.BaseTemperature;
    m.Wireless.Humidity = w.Humidity;
    m.Wireless.Pressure = w.Pressure;
    for (size_t k = 0; k < m.MaterialSensorUsed.size(); ++k)
        m.MaterialSensorUsed[k] = state_.Fields.MaterialSensorUsed[k] != 0;
    meteo.SetControls(m);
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

// ---- sampling of the velocity, straightness, FFT and dynamic pages ---------------

void TMainForm::CreateSamplingHandlers() {
    THeadLink& link = shell_.Link();
    TSamplingWindowInputs inputs;
    inputs.Acceptance = [this] {
        if (MenuItem("ReczneZaliczenieMenuItem")->GetChecked()) return TPointCapture::Manual;
        if (MenuItem("CzasoweZaliczenieMenuItem")->GetChecked()) return TPointCapture::Timed;
        return TPointCapture::Automatic;
    };
    inputs.StraightnessTime = [this] { return ProstoliniowoscPomiarCzasRealSpinEdit->GetValue(); };
    inputs.StraightnessChartOptions = [this](TStraightnessOptions& o) {
        if (!straightnessPage_) return;
        const TStraightnessOptions page = straightnessPage_->Options();
        o.VerticalByPointNumber = page.VerticalByPointNumber;
        o.HorizontalByPointNumber = page.HorizontalByPointNumber;
        o.VerticalAuto = page.VerticalAuto;
        o.HorizontalAuto = page.HorizontalAuto;
    };
    inputs.RunFinished = [this] { StampMeasurementHeader(); };
    inputs.Log = [this](const std::string& line) { shell_.Log("sampling: " + line); };
    inputs.FftView = [this] { return fftPage_ ? fftPage_->ViewOptions() : TFFTViewOptions{}; };
    inputs.DynamicChart = [this] { return dynamicPage_ ? dynamicPage_->ChartOptions() : TDynamicChartOptions{}; };
    sampling_ =
        std::make_unique<TSamplingHandlers>(state_, positioningRun_, link.State, link.Acquisition, link.Signal,
                                            shell_.Settings, shell_.Language(), shell_.Clock(), std::move(inputs));
    // Page 6 shows its samples and ends its runs itself.
    if (velocityPage_) sampling_->VelocityHandler.SetView(velocityPage_.get());
    // Pages 11 and 15 likewise; their logic is made anew over the new runs.
    if (fftPage_) {
        fftPage_->DropRun();
        sampling_->FftHandler.SetView(fftPage_.get());
    }
    if (dynamicPage_) {
        dynamicPage_->DropRun();
        sampling_->DynamicHandler.SetView(dynamicPage_.get());
    }
    // The 100 ms averaging timer counts the straightness waits down and
    // smooths the side readings (the positioning page shares it).
    if (!OnAveragingTimer)
        OnAveragingTimer = [this] {
            if (sampling_) sampling_->AveragingTimerTick();
        };
}

// ---- the positioning page ---------------------------------------------------------------

// ---- the straightness pages -------------------------------------------------------------

// ---- the flatness-family page and the squareness dialog ------------------------------------

// ---- service page: head settings, registers and tables --------------------------

void TMainForm::BuildServicePage() {
    TServicePageContext c;
    c.WyslijRamke = [this](int group, int command, int p1, int p2) {
        shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    c.Text = [this](const std::string& key) { return Text(key.c_str()); };
    c.Operations = [this]() -> IModeOperations& { return ModeOperations(); };
    c.PageBeforeService = [this] { return state_.Fields.PageBeforeService; };
    // The report's button notebook comes with the report page.
    c.ReportShowsSecondPage = [] { return false; };
    c.ShowMenu = [this] { ShowMenuPage(); };
    c.Exit = [this] { MenuKoniecBitBtn->Click(); };
    c.LoadSettings = [this] {
        TSettingsModel& settings = shell_.Settings;
        settings.LoadSettings(shell_.Paths());
        state_.ApplySettings(settings);
        ShowMenuSettings();
        shell_.Link().Acquisition.MirrorModes(state_.Modes);
        shell_.SettingsChanged();
        ShowServiceSettings();
    };
    c.SaveSettings = [this] {
        try {
            WriteSettings();
        } catch (const std::exception& e) {
            shell_.Log(std::string("settings not written: ") + e.what());
        }
    };
    c.WirelessMeteo = [this] { return shell_.Link().State.WirelessMeteo.load(); };
    c.StartMeteo = [this] { shell_.Link().Meteo.UruchomOdczytMeteo(); };
    c.StopMeteo = [this] { shell_.Link().Meteo.ZatrzymajOdczytMeteo(); };
    c.MeteoTables = [this] {
        const TLinkState& st = shell_.Link().State;
        TMeteoTablesView v;
        for (size_t i = 0; i < v.Resistance.size(); ++i)
            for (size_t k = 0; k < 8; ++k)
                v.Resistance[i][k] = {st.MeteoResistanceTables[i][k].X, st.MeteoResistanceTables[i][k].Y};
        for (size_t i = 0; i < v.Adc.size(); ++i)
            for (size_t k = 0; k < 8; ++k) v.Adc[i][k] = {st.MeteoAdcTables[i][k].X, st.MeteoAdcTables[i][k].Y};
        return v;
    };
    const auto makeChart = PageChartMaker(false);
    c.MakeChart = makeChart;
    servicePage_ =
        std::make_unique<TServicePage>(this, *MainNotebook->Page(pgService), *SerwisPageControl, std::move(c));

    TOtherPagesContext o;
    o.Owner = this;
    o.Page = [this](int page) -> TWinControl* { return MainNotebook->Page(page); };
    o.MakeChart = makeChart;
    o.WyslijRamke = [this](int group, int command, int p1, int p2) {
        shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    o.Text = [this](const std::string& key) { return Text(key.c_str()); };
    o.BeamScales = [this] {
        const TLinkState& st = shell_.Link().State;
        return std::pair<double, double>{st.BeamScaleX, st.BeamScaleY};
    };
    serviceOtherPages_ = std::make_unique<TServiceOtherPages>(std::move(o));
    servicePage_->ApplyIndicatorLimits = [this](int32_t min, int32_t max) {
        serviceOtherPages_->ApplyIndicatorLimits(min, max);
    };
    // As at the window's creation: the limits the head has not reported yet,
    // the alignment spots at the origin.
    servicePage_->LoadIndicatorScrollBars(servicePage_->IndicatorMin(), servicePage_->IndicatorMax());
    serviceOtherPages_->UpdateAlignmentChart(TBeamReadings{});
    servicePage_->OnSettingsChanged = [this](const TServiceSettingsView& v) {
        TSettingsModel& st = shell_.Settings;
        st.MeteoAveraging = v.MeteoAveraging;
        st.MeteoAveragingPosition = v.MeteoAveragingPosition;
        st.MotionDetection = v.MotionDetection;
        st.XYAveraging = v.XYAveraging;
        st.DistanceFilter = v.DistanceFilter;
        st.VelocityFilter = v.VelocityFilter;
        st.SignalLevelIgnore = v.SignalLevelIgnore;
        st.OverspeedFlagIgnore = v.OverspeedFlagIgnore;
        shell_.SettingsChanged();
    };
    WireServiceDisplays();
}

void TMainForm::ShowServiceSettings() {
    const TSettingsModel& st = shell_.Settings;
    TServiceSettingsView v;
    v.MeteoAveraging = st.MeteoAveraging;
    v.MeteoAveragingPosition = st.MeteoAveragingPosition;
    v.MotionDetection = st.MotionDetection;
    v.XYAveraging = st.XYAveraging;
    v.DistanceFilter = st.DistanceFilter;
    v.VelocityFilter = st.VelocityFilter;
    v.SignalLevelIgnore = st.SignalLevelIgnore;
    v.OverspeedFlagIgnore = st.OverspeedFlagIgnore;
    servicePage_->ShowSettings(v);
}

void TMainForm::ShowServiceStatus(const std::string& text) { SerwisStatusBar->SetSimpleText(text); }

void TMainForm::WireServiceDisplays() {
    // The receive thread hands the values over by synchronized calls; the
    // link outlives this window, so each call checks that it is still here.
    std::weak_ptr<int> alive = connectionLife_;
    TReceiveDisplay& d = shell_.Link().Receive.Display;
    TServicePage* page = servicePage_.get();
    auto guard = [alive, page](auto f) {
        return [alive, page, f](const auto&... args) {
            if (!alive.expired()) f(*page, args...);
        };
    };
    d.ShowRegisterValues = guard([](TServicePage& p, const std::array<uint16_t, 4>& v) { p.ShowRegisterValues(v); });
    d.ShowConverterSettings = guard([](TServicePage& p, const TConverterSettings& s) { p.ShowConverterSettings(s); });
    d.ShowZnrHeadSettings = guard([](TServicePage& p, const std::array<uint16_t, 4>& v) { p.ShowZnrHeadSettings(v); });
    d.AddPhaseChartPoints =
        guard([](TServicePage& p, const std::array<TPhasePoint, 3>& points) { p.AddPhaseChartPoints(points); });
    d.ShowPhase = guard([](TServicePage& p, uint16_t v) { p.ShowPhase(v); });
    d.ShowBeamReadings = guard([](TServicePage& p, const TBeamReadings& r) { p.ShowBeamReadings(r); });
    d.SetPointNumber = guard([](TServicePage& p, uint8_t n) { p.SetPointNumber(n); });
    d.ShowReadTable = guard([](TServicePage& p, const std::array<int16_t, 6>& v) { p.ShowReadTable(v); });
    d.ShowXyzReadings = guard([](TServicePage& p, const std::array<uint16_t, 3>& raw, double rotation, double tilt) {
        p.ShowXyzReadings(raw, rotation, tilt);
    });
    d.ShowXyzLimits = guard([](TServicePage& p, const std::array<uint16_t, 3>& low,
                               const std::array<uint16_t, 3>& high) { p.ShowXyzLimits(low, high); });
    d.ShowWavelength = guard([](TServicePage& p, double nm) { p.ShowWavelength(nm); });
    d.ShowBeamParameters = guard(
        [](TServicePage& p, double sx, double sy, int32_t ox, int32_t oy) { p.ShowBeamParameters(sx, sy, ox, oy); });
    d.ShowConverterSerial = guard([](TServicePage& p, uint32_t serial) { p.ShowConverterSerial(serial); });
    d.ShowSystemVersion = guard([](TServicePage& p, uint16_t v) { p.ShowSystemVersion(v); });
    d.ShowConverterVersion = guard([](TServicePage& p, uint16_t v) { p.ShowConverterVersion(v); });
    d.ShowProcessorVersion = guard([](TServicePage& p, uint16_t v) { p.ShowProcessorVersion(v); });
    d.LoadIndicatorLimits =
        guard([](TServicePage& p, int32_t min, int32_t max) { p.LoadIndicatorScrollBars(min, max); });
    TServiceOtherPages* other = serviceOtherPages_.get();
    auto guardOther = [alive, other](auto f) {
        return [alive, other, f](const auto&... args) {
            if (!alive.expired()) f(*other, args...);
        };
    };
    d.UpdateAlignmentChart =
        guardOther([](TServiceOtherPages& o, const TBeamReadings& r) { o.UpdateAlignmentChart(r); });
    d.ShowHeadTilt =
        guardOther([](TServiceOtherPages& o, double rotation, double tilt) { o.ShowHeadTilt(rotation, tilt); });
    d.ShowHeadSerial = [alive, page, other](int32_t serial) {
        if (alive.expired()) return;
        page->ShowHeadSerial(serial);
        other->ShowMenuSerial(serial);
    };
    d.ShowRotaryState =
        guardOther([](TServiceOtherPages& o, uint8_t state, uint16_t code) { o.ShowRotaryState(state, code); });
}

}  // namespace qmx
