// Window-free logic of start-up and shutdown: the splash screen's device
// choice with its countdown, the ordered creation of the main window with its
// progress steps, the ordered shutdown, and the report page files this
// program made.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TTempFolder;

// ---- Splash device choice -------------------------------------------------------

// What the splash screen offers the choice; all read at each step, so the
// operator's clicks between steps take effect.
struct TDeviceChoiceHooks {
    std::function<int()> EntryCount;  // entries in the splash list
    std::function<int()> SelectedIndex;  // -1: none
    std::function<std::string()> SelectedEntry;  // text of the selected entry
    std::function<bool()> SimulationMode;  // F5 / simulator button pressed
    std::function<int()> SplashChoice;  // 0 none, 1 connect, 2 skip
    std::function<void()> ExpandSplash;  // uncover the device group box
    std::function<void(int)> ShowCountdown;  // digit in SplashWstepLabel2
    std::function<void()> Connect;  // the service page's connect
    std::function<void()> StartHeadStartup;  // 100 ms pause, then the thread
    // One step of the wait: sleep 10 ms and process pending window messages.
    // Tests pass a fake tick source.
    std::function<void()> WaitStep;
};

class TStartupDeviceChoice {
public:
    enum class TOutcome { Pending, Connect, Skip };
    enum class TReason { None, SingleEntry, Simulation, Countdown, ConnectButton, SkipButton, TimedOut };

    static constexpr int kStepMs = 10;
    static constexpr int kStepsPerDigit = 100;  // one second
    static constexpr int kConnectEvery = 600;  // six seconds
    static constexpr int kMaxSteps = 6000;  // one minute
    static constexpr int kCountdownStart = 5;
    static constexpr int kFirstCountingIndex = 2;  // entries 0 and 1 never count down

    TStartupDeviceChoice(TDeviceChoiceHooks hooks, std::string savedDeviceName);

    // Blocking form: Begin, then Tick/WaitStep until decided; connects when
    // chosen and always starts the head start-up at the end.
    TOutcome Run();

    // Timer-driven form (one Tick per 10 ms timer event). Begin decides at once
    // for a single entry; Finish connects when chosen and starts the head.
    TOutcome Begin();
    TOutcome Tick();
    void Finish();

    TOutcome Outcome() const { return outcome_; }
    TReason Reason() const { return reason_; }
    int StepsTaken() const { return step_; }
    int CountdownValue() const { return countdown_; }

private:
    TOutcome Decide(TOutcome outcome, TReason reason);

    TDeviceChoiceHooks hooks_;
    std::string savedDeviceName_;
    TOutcome outcome_ = TOutcome::Pending;
    TReason reason_ = TReason::None;
    int step_ = 0;
    int countdown_ = kCountdownStart;
    bool finished_ = false;
};

// ---- Ordered steps ----------------------------------------------------------------

struct TSequenceStep {
    std::string Name;
    int Progress = 0;  // splash progress set before the step; 0: none
    int PauseAfterMs = 0;  // pause after the step (through the sleep hook)
    bool StopsWorkers = false;  // the link's threads are ended by this step
    bool NeedsWorkersStopped = false;  // frees data the worker threads touch
    std::function<void()> Hook;
};

struct TSequenceReport {
    std::vector<std::string> Ran;  // names of steps that completed
    std::vector<std::string> Failed;  // names of steps whose hook threw
    std::vector<std::string> Skipped;  // not run
    bool Complete() const { return Failed.empty() && Skipped.empty(); }
};

class TStepSequence {
public:
    enum class TOnFailure {
        StopSilently,  // the rest is skipped (main-window creation)
        Continue  // the rest still runs (shutdown)
    };

    explicit TStepSequence(std::vector<TSequenceStep> steps) : steps_(std::move(steps)) {}

    // Attaches the work of a named step; false when no step has that name.
    bool SetHook(const std::string& name, std::function<void()> hook);
    const std::vector<TSequenceStep>& Steps() const { return steps_; }

    std::function<void(int)> OnProgress;  // splash progress bar position
    std::function<void(int)> Sleep;  // milliseconds; default: real sleep

    // Runs the steps in order; exceptions never leave. With Continue, a failed
    // step does not stop the rest, except that when a step that stops the
    // workers failed, the steps that free their shared data are skipped:
    // freeing them under running threads would crash.
    TSequenceReport Run(TOnFailure onFailure) const;

private:
    std::vector<TSequenceStep> steps_;
};

// The main window's creation: twelve steps, progress 1..10 on the splash.
TStepSequence MainFormCreationSteps();
// The main window's close, in its order.
TStepSequence MainFormShutdownSteps();

// Step names (the hooks are attached by these).
namespace startup_step {
inline constexpr const char* RaisePriority = "RaisePriority";
inline constexpr const char* StartValues = "StartValues";
inline constexpr const char* CreateCollections = "CreateCollections";
inline constexpr const char* FurtherStartValues = "FurtherStartValues";
inline constexpr const char* OpenMachineTables = "OpenMachineTables";
inline constexpr const char* LoadSettings = "LoadSettings";
inline constexpr const char* CreateFlatnessButtons = "CreateFlatnessButtons";
inline constexpr const char* CreateFlatnessSeries = "CreateFlatnessSeries";
inline constexpr const char* DefaultModeFolders = "DefaultModeFolders";
inline constexpr const char* RecentFileMenuItems = "RecentFileMenuItems";
inline constexpr const char* CaptionAndIntroPage = "CaptionAndIntroPage";
inline constexpr const char* FinalLayout = "FinalLayout";
}  // namespace startup_step

namespace shutdown_step {
inline constexpr const char* ShowMenuPage = "ShowMenuPage";  // stops acquisition
inline constexpr const char* DisconnectHead = "DisconnectHead";  // then 500 ms
inline constexpr const char* WriteSettings = "WriteSettings";  // settings and recent files
inline constexpr const char* ReleasePictureLibrary = "ReleasePictureLibrary";
inline constexpr const char* FreeCollections = "FreeCollections";
inline constexpr const char* DisconnectBluetooth = "DisconnectBluetooth";
inline constexpr const char* FreeDeviceListsAndFlatness = "FreeDeviceListsAndFlatness";
inline constexpr const char* DeleteReportPageFiles = "DeleteReportPageFiles";
inline constexpr const char* UnloadCommLibraries = "UnloadCommLibraries";
inline constexpr const char* ReleaseWiFiClient = "ReleaseWiFiClient";
inline constexpr const char* CloseMachineTables = "CloseMachineTables";
}  // namespace shutdown_step

// ---- Close query ------------------------------------------------------------------

enum class TCloseQuery { None, Positioning, Velocity, Straightness, Flatness, FFT, MPS, Dynamic };
// Which mode is asked whether to save before the main window closes on a page.
TCloseQuery CloseQueryForPage(int page);

// ---- Report page files ----------------------------------------------------------

// The report page files this program made, all in its private temporary
// folder. At exit only these are deleted: other programs' "*.tmp" files in the
// working folder are none of ours.
class TReportPageFiles {
public:
    explicit TReportPageFiles(TTempFolder& folder) : folder_(folder) {}
    // A new, empty page file ("raport….tmp") in the private folder.
    std::string NewPageFile();
    const std::vector<std::string>& Files() const { return files_; }
    // Deletes the files made here; betweenFiles runs after each deletion
    // (processing window messages). Returns the number deleted.
    int DeleteOwn(const std::function<void()>& betweenFiles = {});

private:
    TTempFolder& folder_;
    std::vector<std::string> files_;
};

}  // namespace qmx
