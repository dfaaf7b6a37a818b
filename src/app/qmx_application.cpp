#include "app/qmx_application.h"

#include <cstdio>
#include <cstdlib>

#include "app/export_dialogs.h"
#include "evaluation/positioning_report_copy.h"
#include "app/main_form.h"
#include "app/splash_screen.h"
#include "config/configuration_model.h"
#include "evaluation/straightness.h"
#include "exports/forms/compensation_form.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "reports/forms/report_drivers.h"
#include <filesystem>
#include "app/simulator_form.h"
#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_gallery.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "config/forms/configuration_dialog.h"
#include "config/machine_tables.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/progress_window.h"
#include "core/language.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/preview/rp_xml_viewer.h"
#include "reports/engine/rp_engine.h"

namespace qmx {

TQmxApplication::TQmxApplication(TQmxOptions options)
    : options_(std::move(options)),
      session_(options_.Offscreen),
      paths_(options_.Paths ? *options_.Paths : TProgramPaths::ForCurrentProcess()) {
    if (options_.Dialogs) {
        dialogs_ = options_.Dialogs;
    } else {
        ownDialogs_ = std::make_unique<TQtDialogs>();
        dialogs_ = ownDialogs_.get();
    }
    app_ = std::make_unique<TApplication>(dialogs_, options_.Timers);
    if (options_.Clock) {
        clock_ = options_.Clock;
    } else {
        ownClock_ = std::make_unique<TSteadyClock>();
        clock_ = ownClock_.get();
    }
    startTime_ = clock_->Now();
    language_ = std::make_unique<TLanguage>(paths_.DataPath(kLanguagesFolder));
    if (options_.SystemLanguage) language_->SystemLanguage = options_.SystemLanguage;
    language_->ShowError = [this](const std::string& text, const std::string& caption) {
        dialogs_->MessageBox(text, caption, TMsgButtons::OK, TMsgIcon::Error);
    };
    // Before the chart contexts: the editor's export mails and opens its
    // files from this folder.
    temp_ = std::make_unique<TTempFolder>();
    CreateChartContexts();
    reportFiles_ = std::make_unique<TReportPageFiles>(*temp_);
    // Report forms may hold charts: streams create them by name.
    RegisterReportChartClasses(classRegistry_);
    machineTables_ = std::make_unique<TDaneMaszynaDataModule>(paths_);
    machineTables_->OnLog = [this](const std::string& line) { Log("machine tables: " + line); };
    Settings.OnLog = [this](const std::string& line) { Log("settings: " + line); };
    machineTables_->DuplicateNameMessage = [this](const std::string& name) {
        std::string pattern = language_->GetLanguageText("ErrNazwaMaszynyZajeta");
        if (pattern.empty()) pattern = "The machine name \"%s\" is already in the table.";
        return FillLanguagePattern(pattern, {name});
    };
    // The older machine tables were not taken over at this start: the
    // operator learns why (the next start tries again).
    machineTables_->OnImportFailed = [this](TDaneMaszynaDataModule::TImportFailure failure, const std::string& detail) {
        Log("machine tables not imported: " + detail);
        std::string text;
        if (failure == TDaneMaszynaDataModule::TImportFailure::LibraryMissing)
            text = FillLanguagePattern(language_->GetLanguageText("ErrBrakBiblParadox"), {kParadoxLibraryFile});
        else
            text = language_->GetLanguageText("ErrBladOdczPlikDane") + "\n" + detail;
        dialogs_->MessageBox(text, language_->GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    };
    comm_ = std::make_unique<TCommContext>(app_->Dispatcher());
    comm_->SerialPorts().RegisterList(std::getenv(TCommSerialPorts::kEnvironmentVariable));
    commAPI1_ = std::make_unique<TCommAPI>(*comm_);
    commAPI2_ = std::make_unique<TCommAPI>(*comm_);
    commClient1_ = std::make_unique<TCommClient>(*comm_);
    commRotaryClient_ = std::make_unique<TCommClient>(*comm_);
    commDiscovery_ = std::make_unique<TCommBluetoothDiscovery>(*comm_);
    // The rotary table's line: 9600 baud, 8 data bits, no parity, 1 stop bit.
    commRotaryClient_->SetTransport(trSerial);
    commRotaryClient_->SerialParams().SetBaudRate(br9600);
    commRotaryClient_->SerialParams().SetByteSize(bs8);
    commRotaryClient_->SerialParams().SetParity(paNone);
    commRotaryClient_->SerialParams().SetStopBits(sb1);
    commRotaryClient_->SetConnectTimeout(20000);
    link_ = std::make_unique<THeadLink>(app_->Dispatcher(), *clock_, *commRotaryClient_, paths_.ProgramFolder(),
                                        commClient1_.get(), commDiscovery_.get());
    commands_ = std::make_unique<TConnectionCommands>(link_->Connection);
    WireLink();
}

TQmxApplication::~TQmxApplication() {
    // The windows go while the link they drive still exists; the link's
    // threads end before the dispatcher they post to.
    delete splash_;
    splash_ = nullptr;
    delete mainForm_;
    mainForm_ = nullptr;
    delete lockDialog_;
    delete simulatorForm_;  // it drives the link's simulator
    simulatorForm_ = nullptr;  // a show or hide still queued finds no window
    progress_.reset();
    commands_.reset();
    link_.reset();
    // The clients before the loaders, the loaders before their context.
    commDiscovery_.reset();
    commRotaryClient_.reset();
    commClient1_.reset();
    commAPI2_.reset();
    commAPI1_.reset();
    comm_.reset();
    UnregisterFurtherSeriesTypes(*chartEngine_);
    UnregisterPoint3DSeriesTypes(*chartEngine_);
}

void TQmxApplication::Log(const std::string& line) { log_.push_back(line); }

void TQmxApplication::CreateChartContexts() {
    // The library's start-up order: the text catalogue, the canvas with the
    // default chart font and the effects, the filter classes (their list is
    // made when first asked for), the panel unit (its palette), the engine
    // with its class registrations, the standard series types (first in the
    // gallery), the engine's other series and function types, then the
    // further series types.
    chartTexts_.AssignChartTexts();
    chartTexts_.AssignProChartTexts();
    const uint16_t language = options_.SystemLanguage ? options_.SystemLanguage() : SystemDefaultLanguageId();
    InitDefaultChartFont(chartLibrary_, &chartTexts_, language & 0xFF);
    InstallChartEffects(chartLibrary_);
    printers_ = TPrinters::System();
    clipboard_ = CreateSystemClipboard();
    chartLibrary_.Printers = printers_.get();
    chartLibrary_.Clipboard = clipboard_.get();
    chartEngine_ = std::make_unique<TChartEngineContext>(classRegistry_);
    chartEngine_->SeriesTypes().SetTexts(&chartTexts_);
    RegisterChartTypes(*chartEngine_);
    // The chart editor beside the engine: its pages by class name, the
    // gallery's add and change-type hooks.
    RegisterEditorPages(classRegistry_);
    editorOptions_ = std::make_unique<TEditorOptions>(
        options_.EditorOptionsFile.empty() ? TEditorOptions::DefaultFileName() : options_.EditorOptionsFile);
    chartEditor_ = std::make_unique<TChartEditorContext>(TChartEditorContext{*chartEngine_, dialogs_});
    chartEditor_->Options = editorOptions_.get();
    chartPictures_.AddFolder(paths_.DataPath("ChartPictures"));
    chartEditor_->Bitmaps = &chartPictures_;
    InstallGalleryHooks(*chartEditor_);
    InstallExportServices(*chartEditor_, *temp_);
    // The text editor copies to the desktop's clipboard; the font editor
    // offers the program's display fonts beside the others.
    chartEditor_->Clipboard = clipboard_.get();
    // The editor's own messages (export sizes, mail and preview) in the
    // program's language, as chosen when they are shown.
    chartEditor_->LanguageText = [this](std::string_view key) { return language_->GetLanguageText(key); };
    chartEditor_->FontNamesHook = [](std::vector<std::string>& names) {
        for (std::string& n : EmbeddedDisplayFontNames()) names.push_back(std::move(n));
    };
}

TRpEngine& TQmxApplication::ReportEngine() {
    if (reportEngine_) return *reportEngine_;
    TRpEngineServices services{*printers_, *dialogs_, app_->Dispatcher(), *temp_, app_.get()};
    services.Clock = clock_;
    services.FormatSettings = LocaleFormatSettings();
    services.AppName = kApplicationTitle;
    // Its start-time variables still tell the program's start.
    services.StartTime = startTime_;
    reportEngine_ = std::make_unique<TRpEngine>(classRegistry_, std::move(services));
    // Every report preview opens the engine's standard preview window.
    reportEngine_->PreviewInterfaceClass = StandardPreviewFactory(app_.get());
    // The viewer of XML report documents; nothing in the program opens one yet.
    reportEngine_->XMLPreviewInterfaceClass = [app = app_.get(), dialogs = dialogs_](TComponent*) {
        return std::unique_ptr<TRpXMLPreviewInterface>(std::make_unique<TRpXMLStandardPreviewInterface>(app, dialogs));
    };
    return *reportEngine_;
}

const TFilterClassList& TQmxApplication::FilterClasses() const {
    if (!filterClasses_) filterClasses_ = std::make_unique<TFilterClassList>();
    return *filterClasses_;
}

IProgress& TQmxApplication::Progress() {
    if (!progress_) progress_ = std::make_unique<TProgressWindow>(*app_);
    return *progress_;
}

void TQmxApplication::Sleep(int ms) {
    if (options_.Sleep) options_.Sleep(ms);
    else clock_->Sleep(ms);
}

void TQmxApplication::SettingsChanged() { link_->ApplySettings(Settings); }

void TQmxApplication::RecordLinkInUse() {
    const THeadLink& link = *link_;
    Settings.LinkKind = link.State.LinkKind;
    if (Settings.LinkKind == lkNone) return;
    Settings.DeviceName = link.State.SavedDeviceName;
    Settings.BluetoothDeviceNames = link.Connection.BluetoothDeviceNames;
    Settings.BluetoothDeviceAddresses = link.Connection.BluetoothDeviceAddresses;
    Settings.BluetoothStackNames = link.Connection.BluetoothStackNames;
}

void TQmxApplication::LoadCommLibraries() {
    const int first = commAPI1_->Load();
    const int second = commAPI2_->Load();
    Log("communication library load: " + std::to_string(first) + " " + std::to_string(second));
}

void TQmxApplication::UnloadCommLibraries() {
    const int first = commAPI1_->Unload();
    const int second = commAPI2_->Unload();
    Log("communication library unload: " + std::to_string(first) + " " + std::to_string(second));
}

void TQmxApplication::SearchDevices(TDeviceList& list, const std::string& savedName) {
    if (options_.SearchDevices) {
        options_.SearchDevices(list, savedName);
        link_->State.SavedDeviceName.clear();
        const int i = list.ItemIndex;
        if (i >= 0 && i < static_cast<int>(list.Items.size()) && list.Items[i] == savedName)
            link_->State.SavedDeviceName = savedName;
        return;
    }
    commands_->SearchDevices(list, savedName);
}

void TQmxApplication::ListDevices(TDeviceList& list, const std::string& reselect) {
    if (options_.SearchDevices) return options_.SearchDevices(list, reselect);
    commands_->ListDevices(list, reselect);
}

namespace {

// A start-up text in the chosen language, its key when the files lack it.
std::string StartupText(const TLanguage& language, const TStartupText& t) {
    std::string text = language.GetLanguageText(t.Key);
    if (text.empty()) text = t.Key;
    if (!t.Argument.empty())
        text = text.find("%s") != std::string::npos ? FillLanguagePattern(text, {t.Argument}) : text + " " + t.Argument;
    return text + t.Suffix;
}

// The flatness family's results as page 10 shows them: the map's flatness,
// or the angle between the two lines and each line's slope.
std::vector<std::string> FlatnessResultTexts(TMainForm& main, const TLanguage& language) {
    const TFlatnessPageWindow* page = main.FlatnessPage();
    if (!page) return {};
    const uint8_t mode = main.State().Modes.FlatnessPageMode;
    if (mode == 0) return {page->MapaPlaskosciElewacjaLabel->GetCaption()};
    if (mode != 1 && mode != 2) return {};
    const std::string axis = language.GetLanguageText("InfoOs");
    return {language.GetLanguageText(mode == 1 ? "CapRownolegl" : "CapProstopadl") + ": " +
                page->KatOsieLabel->GetCaption(),
            axis + " 1 - " + page->OsPierwszaWykresLabel->GetCaption(),
            axis + " 2 - " + page->OsDrugaWykresLabel->GetCaption()};
}

// What only the pages show and the protocol prints: axis' results lines
// and standard from the positioning report page, the mean-velocity text,
// the straightness span texts, the flatness family's results.
TProtocolPageData MainProtocolData(TMainForm& main, const TLanguage& language, int axis) {
    TProtocolPageData d;
    // The run named on the page judged afresh: the results list the page
    // shows may be another run's, or empty in the browse view.
    if (TPositioningReportForm* report = main.PositioningReportWindow();
        report && IsPositioningPage(main.State().Modes.ProgramMode) && axis >= 1 && axis <= kReportCharts) {
        TPositioningReportPage::TPrintedResults results = report->Page().PrintedResults(axis - 1);
        d.Standard = std::move(results.Standard);
        d.ResultsLines = std::move(results.Lines);
    }
    const auto caption = [](const TLabel* label) { return label ? label->GetCaption() : std::string(); };
    if (const TVelocityPageWindow* velocity = main.VelocityPage())
        d.VelocityText = caption(velocity->PredkoscSredniaLabel);
    d.Straightness3D = main.State().Modes.StraightnessMethod == sm3D;
    if (const TStraightnessPageWindow* straightness = main.StraightnessPage()) {
        d.VerticalSpan = caption(straightness->ProstoliniowoscWykresPionowyDsLabel);
        d.HorizontalSpan = caption(straightness->ProstoliniowoscWykresPoziomyDsLabel);
        // The line's own optics, not a method chosen since.
        d.Straightness3D = straightness->Method() == sm3D;
    }
    const TModeGlobals& modes = main.State().Modes;
    if (modes.ProgramMode == pgFlatness) d.ResultTexts = FlatnessResultTexts(main, language);
    if (modes.ProgramMode == pgFFT && modes.CircularityMode)
        if (const TFFTPageWindow* fft = main.FFTPage()) d.ResultTexts = fft->CircleResultTexts();
    if (modes.ProgramMode == pgMPS)
        if (const TMPSPageWindow* mps = main.MPSWindow()) d.ResultTexts = mps->ResultTexts();
    return d;
}

}  // namespace

void TQmxApplication::WireLink() {
    THeadLink& link = *link_;
    TConnectionCommands& c = *commands_;
    c.Text = [this](const std::string& key) {
        std::string text = language_->GetLanguageText(key);
        return text.empty() ? key : text;
    };
    c.DeviceSource = [this] {
        TConnectSource src;
        // An open configuration dialog's device list comes first.
        if (const TDeviceList* config = mainForm_ ? mainForm_->ConfigurationDialogs().DeviceList() : nullptr) {
            src.Owner = TDeviceListOwner::ConfigDialog;
            src.List = config;
            return src;
        }
        if (splash_) {
            splashList_.Items.clear();
            for (int i = 0; i < splash_->SplashListBox->Items().Count(); ++i)
                splashList_.Items.push_back(splash_->SplashListBox->Items()[i]);
            splashList_.ItemIndex = splash_->SplashListBox->GetItemIndex();
            src.Owner = TDeviceListOwner::Splash;
            src.List = &splashList_;
            src.SplashLinkType = splash_->SplashTypPolaczeniaRadioGroup->GetItemIndex();
        }
        return src;
    };
    // The simulated link's reset shows the simulator window, its close hides
    // it; they may come from the link's threads, so the window thread does it.
    link.Simulator.OnWindowVisible = [this](bool visible) {
        app_->Dispatcher().Post([this, visible] {
            if (!simulatorForm_) return;
            if (!visible) {
                simulatorForm_->Hide();
                return;
            }
            // Beside the main window, whose mode buttons it would cover.
            if (mainForm_ && !simulatorForm_->GetVisible()) {
                const TScreen& screen = app_->Screen();
                const TPoint at = SimulatorWindowPlace(
                    Bounds(mainForm_->GetLeft(), mainForm_->GetTop(), mainForm_->GetWidth(), mainForm_->GetHeight()),
                    simulatorForm_->GetWidth(), simulatorForm_->GetHeight(),
                    Rect(0, 0, screen.WorkAreaWidth(), screen.WorkAreaHeight()));
                simulatorForm_->SetBounds(at.X, at.Y, simulatorForm_->GetWidth(), simulatorForm_->GetHeight());
            }
            simulatorForm_->Show();
        });
    };
    // A start-up still finishing would make the next start-up start nothing.
    c.TerminateStartupThread = [&link] { link.Startup.StopForConnect(); };
    c.StartStartupThread = [&link] { link.StartHeadStartup(); };
    c.StartLinkThreads = [&link] {
        link.Send.StartSendThread();
        link.Receive.StartReceiveThread();
    };
    c.StopAcquisition = [&link] { link.StopAcquisition(); };
    c.ProcessMessages = [this] { app_->ProcessMessages(); };
    // No other device can be picked on the splash screen once connecting began.
    c.DisableSplashList = [this] {
        if (splash_) splash_->SplashListBox->SetEnabled(false);
    };
    // The link has stopped itself after the head fell silent: the
    // connection controls show the closed link.
    link.OnLinkLost = [this, &c] {
        Log("link lost: closed");
        c.LinkClosed();
        // The lamps, the readout display and the status line follow at once.
        if (mainForm_) mainForm_->ShowLinkCondition();
        // The run the loss cut is finished as Stop finishes it.
        if (mainForm_) mainForm_->FinishRunOnLinkLoss();
    };
    c.ShowError = [this](const std::string& body, const std::string& caption) {
        dialogs_->MessageBox(body, caption, TMsgButtons::OK, TMsgIcon::Error);
    };
    c.ShowMainStatus = [this](const std::string& text) {
        if (mainForm_) mainForm_->ShowStartupStatus(text);
    };

    actions_ = options_.Link;
    if (!actions_.Connect) actions_.Connect = [&c] { c.ConnectClick(); };
    if (!actions_.StartHeadStartup) actions_.StartHeadStartup = [&c] { c.LadowanieProgramuClick(); };
    if (!actions_.StopAcquisition) actions_.StopAcquisition = [&link] { return link.StopAcquisition(); };
    if (!actions_.Disconnect) actions_.Disconnect = [&link] { link.Disconnect(); };

    TStartupDisplay& d = link.Startup.Display;
    d.ShowIntroText = [this](const TStartupText& t) {
        if (mainForm_) mainForm_->ShowStartupStatus([this, t] { return StartupText(*language_, t); });
    };
    // The status line is also the service page's status bar.
    d.ShowStatus = [this](const TStartupText& t) {
        if (!mainForm_) return;
        mainForm_->ShowStartupStatus([this, t] { return StartupText(*language_, t); });
        mainForm_->ShowServiceStatus(StartupText(*language_, t));
    };
    d.SetProgress = [this](int percent) {
        if (mainForm_) mainForm_->SetStartupProgress(percent);
    };
    d.ShowError = [this](const TStartupText& t, const std::string& captionKey) {
        std::string caption = language_->GetLanguageText(captionKey);
        dialogs_->MessageBox(StartupText(*language_, t), caption.empty() ? captionKey : caption, TMsgButtons::OK,
                             TMsgIcon::Error);
    };
    d.EndConfigurationConnect = [this] {
        if (mainForm_) mainForm_->StartupConnectEnded();
    };
    d.StartupEnded = [this] {
        if (mainForm_) mainForm_->LoadTerminated();
    };
    link.Startup.OpenMeasurementFile = [this](TMeasurementFileMode mode, const std::string& path) {
        return mainForm_ && mainForm_->OpenCommandLineFile(mode, path);
    };
    if (!options_.Arguments.empty()) link.Startup.SetCommandLineFile(options_.Arguments.front());
}

// ---- start-up ------------------------------------------------------------------

bool TQmxApplication::AcquireSingleInstance() {
    instance_ = std::make_unique<TSingleInstance>(options_.LockFolder);
    const TSingleInstance::TResult result = instance_->TryAcquire();
    if (result == TSingleInstance::TResult::Error) {
        // Running unguarded beats not running at all; say why.
        Log("single-instance lock not taken: " + instance_->ErrorText());
        std::fprintf(stderr, "QMX: single-instance lock not taken: %s\n", instance_->ErrorText().c_str());
    }
    if (result != TSingleInstance::TResult::AlreadyRunning) return true;
    // Before any language file is read: the texts stay as they are.
    dialogs_->MessageBox(kAlreadyRunningText, kAlreadyRunningCaption, TMsgButtons::OK, TMsgIcon::Error);
    return false;
}

void TQmxApplication::ShowSplash() {
    splash_ = new TSplashScreen(app_.get(), *this);
    splash_->DoCreate();
    splash_->SplashLabel->SetCaption(std::string("QMX software ver. ") + kProgramVersion);
    splash_->SplashLabel2->SetCaption("Copyright \u00A9 2002-" + FormatDateTime("yyyy", clock_->Now()));
    splash_->Show();
    app_->ProcessMessages();
}

void TQmxApplication::CreateMainForm() {
    app_->Title = kApplicationTitle;
    mainForm_ = app_->CreateForm<TMainForm>(*this);
}

void TQmxApplication::CreateSimulatorWindow() {
    simulatorForm_ = new TSymulatorForm(app_.get(), link_->Simulator, &chartLibrary_);
    simulatorForm_->KolowoscChart->SetPanelUnit(&panelUnit_);
    simulatorForm_->KolowoscChart->SetEngineContext(chartEngine_.get());
    simulatorForm_->DoCreate();
    language_->TranslateForm(*simulatorForm_);
}

void TQmxApplication::LanguageApplied() {
    toolkitTexts_.Use(language_->LanguageId);
    if (simulatorForm_) language_->TranslateForm(*simulatorForm_);
}

TStartupDeviceChoice::TOutcome TQmxApplication::ChooseStartupDevice(const std::function<void()>& waitStep) {
    if (!splash_) return TStartupDeviceChoice::TOutcome::Skip;
    splash_->Repaint();
    if (options_.SimulatorWithoutHead && !link_->HeadAttached()) {
        Log("no head attached: the built-in simulator is chosen");
        splash_->SplashButton1Click(*splash_);
    }
    std::function<void()> wait = waitStep;
    if (!wait) wait = [this] { app_->HandleMessage(); };
    return splash_->ChooseStartupDevice(wait);
}

void TQmxApplication::CreateLockDialog() {
    lockDialog_ = new THasloForm(app_.get(), *language_, Settings.LockPassword);
    lockDialog_->DoCreate();
}

void TQmxApplication::FreeSplash() {
    if (!splash_) return;
    splash_->Hide();
    delete splash_;
    splash_ = nullptr;
    app_->ProcessMessages();
}

void TQmxApplication::StartUp(const std::function<void()>& waitStep) {
    ShowSplash();
    CreateMainForm();
    CreateSimulatorWindow();
    ChooseStartupDevice(waitStep);
    CreateLockDialog();
    FreeSplash();
}

void TQmxApplication::InstallExportDialogs() {
    TMainForm& main = *mainForm_;
    compensationSource_ = std::make_unique<TApplicationCompensationSource>(*this);
    compensationDialogs_ = std::make_unique<TCompensationDialogs>(TCompensationDialogsContext{
        &main, *language_, Dialogs(), *compensationSource_, [&main] { return main.State().Fields.ModeFolders[0]; },
        [&main] { main.State().Fields.MeasuringBarReset = true; }});
    main.ModeDialogs().Compensation = compensationDialogs_.get();
}

void TQmxApplication::InstallReportForms() {
    TMainForm& main = *mainForm_;
    TReportServices s;
    s.EngineOnFirstUse = [this] { return &ReportEngine(); };
    s.Language = language_.get();
    s.PageFiles = reportFiles_.get();
    s.Owner = app_.get();
    s.Units = [this, &main] {
        TUnitSettings units = Settings.Units;
        units.ProgramMode = main.State().Modes.ProgramMode;
        units.RotaryMode = main.State().Modes.RotaryRun;
        units.StraightnessMethod = main.State().Modes.StraightnessMethod;
        // A straightness line's report is in the units of its own optics.
        const int mode = units.ProgramMode;
        if (mode == pgStraightness || mode == pgStraightness3D || mode == pgStraightnessTable)
            if (const TStraightnessPageWindow* straightness = main.StraightnessPage())
                units.StraightnessMethod = straightness->Method();
        return units;
    };
    s.Header = [&main] {
        const TNaglowekPliku& h = main.State().HeldRun().Header;
        TReportHeader r{h.TypMaszyny, h.NumerSeryjny, h.Os, h.DataPomiaru,
                        ExtractFileName(main.State().Fields.CurrentFileName)};
        r.Humidity = h.Wilgotnosc;
        r.Pressure = h.Cisnienie;
        r.AirTemperature = h.TemperaturaPowietrza;
        r.MaterialTemperature = h.TemperaturaMaterialu;
        r.ReferenceTemperature = h.TemperaturaOdniesienia;
        r.Notes.assign(h.Informacje.begin(), h.Informacje.end());
        r.Firm = h.Firma;
        r.Operator = h.Operator;
        return r;
    };
    s.VersionText = [&main] { return main.MenuWersjaLabel ? main.MenuWersjaLabel->GetCaption() : std::string(); };
    s.ProgramMode = [&main] { return static_cast<int>(main.State().Modes.ProgramMode); };
    s.Positioning3D = [&main] { return main.State().Modes.Positioning3D; };
    s.FlatnessPageMode = [&main] { return static_cast<int>(main.State().Modes.FlatnessPageMode); };
    s.CircularityMode = [&main] { return main.State().Modes.CircularityMode; };
    auto data = [&main] { return main.State().Data(); };
    // The run a straightness-measured page shows: the flatness family's
    // lines on page 10 and while the straightness pages measure its lines,
    // else the straightness run.
    auto straightnessRun = [&main]() -> const TStraightnessRun* {
        const TModeGlobals& m = main.State().Modes;
        if (m.ProgramMode == pgFlatness || m.FlatnessPageMode != 3) return &main.FlatnessRun().Lines;
        return main.Sampling() ? &main.Sampling()->StraightnessRun : nullptr;
    };
    // The positioning pages' cycles are those their report evaluates (the
    // run's report copy, as the report and table pages show it); the other
    // pages' the window's.
    s.CurrentCycles = [data, straightnessRun, &main]() -> const TCykl* {
        const int page = main.State().Modes.ProgramMode;
        if (IsPositioningPage(page)) return &PositioningReportShown(main).CurrentCycles;
        if (page == pgStraightness || page == pgStraightnessTable || page == pgFlatness) {
            const TStraightnessRun* run = straightnessRun();
            return run ? &run->CurrentCycles : nullptr;
        }
        return data() ? &data()->CurrentCycles : nullptr;
    };
    // The side axes of a three-axis positioning run, beside those cycles.
    s.ReportCycles = [&main]() -> const TCykl* {
        const TModeGlobals& m = main.State().Modes;
        if (!IsPositioningPage(m.ProgramMode) || !m.Positioning3D) return nullptr;
        PositioningReportShown(main);
        TPositioningRun& run = main.PositioningRun();
        return &run.ReportCopy().SideAxes(run.ReportState, m.StraightnessReference);
    };
    // The report copy of a one-way run holds 0 backward: no measurement.
    s.BackwardMeasured = [&main] {
        if (!IsPositioningPage(main.State().Modes.ProgramMode)) return true;
        PositioningReportShown(main);
        return main.PositioningRun().ReportCopy().BackwardMeasured();
    };
    s.StraightnessCycles = [straightnessRun]() -> const TCykl* {
        const TStraightnessRun* run = straightnessRun();
        return run ? &run->StraightnessCycles : nullptr;
    };
    // The line a flatness-family line's pages show.
    s.StraightnessSelectedCycle = [&main] { return main.State().Fields.CurrentCycleIndex; };
    s.MeasuringBarReset = [&main] { main.State().Fields.MeasuringBarReset = true; };
    // The logo through the configuration's one resolver: its logo folder,
    // then the program folder of earlier versions.
    s.LogoFile = [this] {
        const std::string logoFolder = (std::filesystem::path(paths_.WritableFolder()) / "Logo").string() + "/";
        return ResolveLogoFile({logoFolder, paths_.ProgramFolder()}, Settings.LogoPath);
    };
    s.ProtocolData = [this, &main](int axis) { return MainProtocolData(main, *language_, axis); };
    s.ReportSeries = [&main] { return &main.State().Fields.ReportSeries; };
    reportContext_ = std::make_unique<TReportContext>(std::move(s));
    reportDrivers_ = std::make_unique<TReportDrivers>(*reportContext_);
    main.SetModeReports(reportDrivers_.get());
    main.SetRouteReport(reportDrivers_.get());
    if (compensationDialogs_) compensationDialogs_->SetCompensationReport(reportDrivers_.get());
}

int TQmxApplication::Run() {
    if (!AcquireSingleInstance()) return 1;
    StartUp();
    InstallExportDialogs();
    InstallReportForms();
    app_->Run();
    return 0;
}

}  // namespace qmx
