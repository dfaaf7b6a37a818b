// The running program: the object that owns the GUI runtime, the application
// object with its window-thread dispatcher, the dialogs, settings, recent
// files, language, folders, machine tables and the head link, and the
// windows built on them. Start-up and shutdown run here in their order; every
// outside dependency (dialogs, timer ticks, clock, folders, the device search,
// the link actions) can be replaced for tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "comm/comm_api.h"
#include "comm/comm_client.h"
#include "comm/comm_context.h"
#include "comm/comm_discovery_bluetooth.h"
#include "config/machine_tables.h"
#include "core/language.h"
#include "core/recent_files.h"
#include "core/settings.h"
#include "core/startup_sequence.h"
#include "link/connection_commands.h"
#include "link/head_link.h"
#include "platform/rtl/files.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/toolkit_texts.h"
#include "platform/rtl/single_instance.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

class TMainForm;
class TSplashScreen;
class TSymulatorForm;
class THasloForm;
class TApplicationCompensationSource;
class TCompensationDialogs;
class TProgressWindow;
class IProgress;
class IClipboard;
class TChartEngineContext;
struct TChartEditorContext;
class TEditorOptions;
class TPrinters;
class TRpEngine;
class TReportContext;
class TReportDrivers;

inline constexpr const char* kApplicationTitle = "QMX50-3D";
inline constexpr const char* kProgramVersion = "7.9.19";

// What the windows do to the head; defaults act on the real link.
struct TLinkActions {
    std::function<void()> Connect;  // the connect button
    std::function<void()> StartHeadStartup;  // 100 ms pause, then the start-up thread
    std::function<bool()> StopAcquisition;
    std::function<void()> Disconnect;  // the disconnect button
};

struct TQmxOptions {
    bool Offscreen = false;
    IDialogService* Dialogs = nullptr;  // nullptr: the runtime's dialogs
    ITimerSource* Timers = nullptr;  // nullptr: the runtime's timers
    IClock* Clock = nullptr;  // nullptr: the steady clock
    std::optional<TProgramPaths> Paths;  // default: the running executable's
    std::string LockFolder;  // single-instance lock; empty: the default
    // Fills the list with the heads found and selects savedName when present;
    // default: the link's Bluetooth and USB search.
    std::function<void(TDeviceList& list, const std::string& savedName)> SearchDevices;
    TLinkActions Link;  // unset members: the real link
    std::vector<std::string> Arguments;  // command line after the program name
    // Choose the built-in simulator at the splash screen (as F5 does) when no
    // head is attached: for demonstrations and first runs without hardware.
    bool SimulatorWithoutHead = false;
    // The main notebook page shown when the head start-up ends (-1: the
    // menu); for looking at a page before the menus lead to it.
    int StartPage = -1;
    // The system language for an empty language id (tests pin it).
    TSystemLanguageSource SystemLanguage;
    // Pauses of the shutdown (500 ms after the disconnect); default: the clock.
    std::function<void(int ms)> Sleep;
    // The chart editor's options file; empty: the user's (TEditorOptions).
    std::string EditorOptionsFile;
};

class TQmxApplication {
public:
    explicit TQmxApplication(TQmxOptions options = {});
    ~TQmxApplication();
    TQmxApplication(const TQmxApplication&) = delete;
    TQmxApplication& operator=(const TQmxApplication&) = delete;

    // The whole program: single instance, start-up, message loop, shutdown.
    // The process exit code.
    int Run();

    // ---- start-up steps, in this order ----
    // False (after the refusal message) when another copy runs.
    bool AcquireSingleInstance();
    void ShowSplash();
    void CreateMainForm();
    void CreateSimulatorWindow();
    // The splash device choice; waitStep is one 10 ms wait (default: the
    // window thread's next event).
    TStartupDeviceChoice::TOutcome ChooseStartupDevice(const std::function<void()>& waitStep = {});
    void CreateLockDialog();
    void FreeSplash();
    // All of the above except the single instance and the message loop.
    void StartUp(const std::function<void()>& waitStep = {});
    // The compensation family over the program's results joins the main
    // window's dialogs; after CreateMainForm.
    void InstallExportDialogs();
    TCompensationDialogs* CompensationDialogs() const { return compensationDialogs_.get(); }
    // The report forms answer the pages' table reports and the export
    // dialogs' listings; after InstallExportDialogs.
    void InstallReportForms();
    TReportContext* ReportContext() const { return reportContext_.get(); }
    TReportDrivers* ReportDrivers() const { return reportDrivers_.get(); }

    // ---- what the windows share ----
    TGuiSession& Session() { return session_; }
    TApplication& App() { return *app_; }
    IDialogService& Dialogs() { return *dialogs_; }
    IClock& Clock() { return *clock_; }
    const TProgramPaths& Paths() const { return paths_; }
    TSettingsModel Settings;
    TRecentFiles RecentFiles;
    TLanguage& Language() { return *language_; }
    // The language in force reaches the runtime's own dialogs too (their
    // standard buttons, the file and print dialogs), and the simulator window.
    void LanguageApplied();
    const TToolkitTexts& ToolkitTexts() const { return toolkitTexts_; }
    TTempFolder& TempFolder() { return *temp_; }
    TReportPageFiles& ReportPageFiles() { return *reportFiles_; }
    // The report engine's context: page printers, previews and print dialogs
    // of every report share it.
    // Made on first use: most sessions print nothing.
    TRpEngine& ReportEngine();
    // The shared progress window the long file operations step.
    IProgress& Progress();
    TDaneMaszynaDataModule& MachineTables() { return *machineTables_; }
    THeadLink& Link() { return *link_; }
    // ---- the communication library: its context (its loaders, clients and
    // discoveries share it), the main window's two loaders (only the first
    // loads) and its clients ----
    TCommContext& Comm() { return *comm_; }
    TCommAPI& CommAPI1() { return *commAPI1_; }
    TCommAPI& CommAPI2() { return *commAPI2_; }
    TCommClient& CommClient1() { return *commClient1_; }  // the head over Bluetooth
    TCommClient& CommRotaryClient() { return *commRotaryClient_; }
    TCommBluetoothDiscovery& CommDiscovery() { return *commDiscovery_; }  // the head's device search
    // Both loaders load (the second gets 11) / unload (the second gets 12).
    void LoadCommLibraries();
    void UnloadCommLibraries();
    TConnectionCommands& Connection() { return *commands_; }
    const TLinkActions& LinkActions() const { return actions_; }
    const std::vector<std::string>& Arguments() const { return options_.Arguments; }
    int StartPage() const { return options_.StartPage; }
    // After the settings have been read and after every change of them: the
    // link's threads take the values they use, as one set.
    void SettingsChanged();
    // Before the settings are written: the link in use this session (its
    // kind, device and Bluetooth lists) is the one the next start offers;
    // with no link used, the saved link stays.
    void RecordLinkInUse();
    void SearchDevices(TDeviceList& list, const std::string& savedName);
    // The search for a list that only shows what was found: the device the
    // link connects to stays as it is.
    void ListDevices(TDeviceList& list, const std::string& reselect);
    void Sleep(int ms);

    // ---- the charts' shared state, made before any window ----
    // The classes streams may create by name.
    TClassRegistry& ClassRegistry() { return classRegistry_; }
    const TChartTexts& ChartTexts() const { return chartTexts_; }
    // Every chart draws through it; it points to the system's printers and
    // clipboard.
    const TChartCanvasLibrary& ChartLibrary() const { return chartLibrary_; }
    // Made when first asked for: no window made at start filters pictures.
    const TFilterClassList& FilterClasses() const;
    const TChartPanelUnit& ChartPanelUnit() const { return panelUnit_; }
    TChartEngineContext& ChartEngine() { return *chartEngine_; }
    // The chart editor's forms, dialogs, options and gallery hooks.
    TChartEditorContext& ChartEditor() { return *chartEditor_; }
    TPrinters& Printers() { return *printers_; }
    IClipboard& Clipboard() { return *clipboard_; }

    TSplashScreen* Splash() const { return splash_; }
    TMainForm* MainForm() const { return mainForm_; }
    TSymulatorForm* SimulatorForm() const { return simulatorForm_; }
    THasloForm* LockDialog() const { return lockDialog_; }
    // Log lines of the shell.
    const std::vector<std::string>& LogLines() const { return log_; }
    void Log(const std::string& line);

private:
    void WireLink();
    void CreateChartContexts();

    TQmxOptions options_;
    TGuiSession session_;
    std::unique_ptr<IDialogService> ownDialogs_;
    IDialogService* dialogs_ = nullptr;
    std::unique_ptr<TApplication> app_;
    // The chart contexts, in the order the library starts up; they go before
    // the GUI runtime, after the windows that draw with them.
    TClassRegistry classRegistry_;
    TChartTexts chartTexts_;
    std::unique_ptr<TPrinters> printers_;
    std::unique_ptr<IClipboard> clipboard_;
    TChartCanvasLibrary chartLibrary_;
    mutable std::unique_ptr<TFilterClassList> filterClasses_;
    TChartPanelUnit panelUnit_;
    std::unique_ptr<TChartEngineContext> chartEngine_;
    std::unique_ptr<TEditorOptions> editorOptions_;
    // The editor's series-class and arrow pictures, in the program's data.
    TClassBitmapLibrary chartPictures_;
    std::unique_ptr<TChartEditorContext> chartEditor_;
    std::unique_ptr<IClock> ownClock_;
    IClock* clock_ = nullptr;
    TProgramPaths paths_;
    std::unique_ptr<TLanguage> language_;
    TToolkitTexts toolkitTexts_;
    std::unique_ptr<TTempFolder> temp_;
    std::unique_ptr<TReportPageFiles> reportFiles_;
    TDateTime startTime_ = 0;  // for the report engine made later
    std::unique_ptr<TRpEngine> reportEngine_;
    std::unique_ptr<TProgressWindow> progress_;
    std::unique_ptr<TDaneMaszynaDataModule> machineTables_;
    // Before the link, which uses the clients, and after the application,
    // whose dispatcher the library posts to.
    std::unique_ptr<TCommContext> comm_;
    std::unique_ptr<TCommAPI> commAPI1_, commAPI2_;
    std::unique_ptr<TCommClient> commClient1_, commRotaryClient_;
    std::unique_ptr<TCommBluetoothDiscovery> commDiscovery_;
    std::unique_ptr<THeadLink> link_;
    std::unique_ptr<TApplicationCompensationSource> compensationSource_;
    std::unique_ptr<TCompensationDialogs> compensationDialogs_;
    // The one report context (page numbering, the forms' services) and the drivers.
    std::unique_ptr<TReportContext> reportContext_;
    std::unique_ptr<TReportDrivers> reportDrivers_;
    std::unique_ptr<TConnectionCommands> commands_;
    std::unique_ptr<TSingleInstance> instance_;
    TLinkActions actions_;
    TDeviceList splashList_;  // the splash list as the connect button reads it
    TSplashScreen* splash_ = nullptr;
    TMainForm* mainForm_ = nullptr;
    TSymulatorForm* simulatorForm_ = nullptr;
    THasloForm* lockDialog_ = nullptr;
    std::vector<std::string> log_;
};

}  // namespace qmx
