// The main window's working state without the window: the pages of the main
// notebook, the fields several parts of the program share, the global mode
// switches and the window's timers. The main window owns one TMainState;
// pages, evaluation and reports get it by reference.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/held_run.h"
#include "core/main_pages.h"
#include "core/measurement_file.h"
#include "core/run_flag.h"
#include "core/shared_value.h"

namespace qmx {

struct TSettingsValues;

// ---- pages of the main notebook (core/main_pages.h) -------------------------------

struct TMainPageInfo {
    TMainPageIndex Index;
    std::string_view Name;  // the notebook's page name
    std::string_view StatusBar;  // the page's device-state status bar; empty: none
};
std::span<const TMainPageInfo> MainPages();
const TMainPageInfo& MainPage(int index);  // std::out_of_range outside 0..15

// ---- timers -----------------------------------------------------------------------------

struct TMainTimerInfo {
    std::string_view Name;
    int IntervalMs;
    bool EnabledAtStart;
};
// The six timers of the main window, in creation order.
std::span<const TMainTimerInfo> MainTimers();
// While a Bluetooth or WiFi connection is being made the local-wait timer
// runs shorter.
inline constexpr int kConnectionWaitMs = 20000;

// ---- global mode switches ----------------------------------------------------------------

// The held run's facts (core/held_run.h) are the switches' base: written
// at a run's start, a file read or a fresh run, never by a setting while a
// run is held.
struct TModeGlobals : THeldRunFacts {
    TModeGlobals() = default;
    // The window's switches over the link's run flag, measured quantity and
    // rotary mode (the one value of each, which the signal thread reads).
    TModeGlobals(TRunFlag& run, TSharedValue<uint8_t>& kind, TSharedValue<bool>& rotary)
        : Run(run), MeasurementKind(kind), RotaryMode(rotary) {}

    // The axis kind the link is set to for the page shown: a
    // run started or a file read there is of this kind.
    THeldRunKind KindInForce() const { return {RotaryMode.Get()}; }

    int32_t ProgramMode = pgIntro;
    // A measurement run is in progress (core/run_flag.h).
    TRunFlag Run;
    // 0 distance, 1 3D distance, 2 velocity, 3 angle, 4 Wollaston.
    TSharedValue<uint8_t> MeasurementKind;
    TSharedValue<bool> RotaryMode;
    int32_t CycleCount = 0;
    // The positioning configuration's extended-report switch in force.
    bool ExtendedReport = false;
    // 0 flatness map, 1 parallelism, 2 squareness, 3 none: no flatness-family
    // measurement is active (also before the first visit).
    uint8_t FlatnessPageMode = 3;
    // Set by the flatness-family pages: stopping a straightness run leaves
    // the method selector disabled.
    bool MethodChoiceFixed = false;
    bool CircularityMode = false;
    uint8_t FFTRunMode = 0;  // 1 continuous, otherwise single
};

// ---- shared fields ---------------------------------------------------------------------------

// Series shown on the positioning report charts, per axis.
struct TReportSeriesSet {
    bool ForwardMean = false;
    bool ForwardBand = false;
    bool BackwardMean = false;
    bool BackwardBand = false;
    bool BidirectionalMean = false;
    bool BidirectionalBand = false;
    bool VDI = false;
    bool Reversal = false;
    // The measured runs, each way: the operator's choice in the report chart
    // series dialog, shown from the start; the standards leave them alone.
    bool RunsForward = true;
    bool RunsBackward = true;
    bool operator==(const TReportSeriesSet&) const = default;
};

inline constexpr int kModeFolderSlots = 10;
inline constexpr int kRecentFileModes = 10;
inline constexpr int kAxisAutoScaleCount = 24;
// The straightness charts' pairs in TMainFields::AxisAutoScale (first slot
// the automatic maximum, the next the minimum); every axis has its own pair
// (0 and 2 are the positioning live and report charts', 10, 12 and 14 the
// velocity, FFT time and dynamic charts').
inline constexpr int kStraightnessVerticalAutoPair = 4;
inline constexpr int kStraightnessHorizontalAutoPair = 6;
inline constexpr int kStraightness3DBottomAutoPair = 16;
inline constexpr int kStraightness3DLeftAutoPair = 18;
inline constexpr int kStraightness3DDepthAutoPair = 20;
inline constexpr int kMaterialSensors = 3;
inline constexpr int kGridScrollMargin = 22;
// Subfolder of the program folder the file dialogs start in when the settings
// name none.
inline constexpr std::string_view kMeasurementResultsFolder = "Measurement results";

// The measurement data of the main window. Created together (at start-up),
// freed together (at shutdown). A positioning run keeps its own data
// (evaluation/positioning_run.h), so do the flatness family
// (evaluation/flatness_run.h) and the multi-axis set (evaluation/mps_run.h);
// CurrentCycles is the other modes'.
struct TMainCollections {
    TCykl CurrentCycles;
};

struct TMainFields {
    bool WindowMaximized = true;
    int WindowHeight = 600;
    int WindowWidth = 800;
    int PageBeforeService = 0;
    std::array<std::string, kModeFolderSlots> ModeFolders{};
    std::array<std::vector<std::string>, kRecentFileModes> RecentFiles{};
    int CurrentCycleIndex = 0;
    bool DataSaved = true;
    int AveragingCountdown = 0;
    std::array<TReportSeriesSet, 3> ReportSeries{};
    int GridScrollMargin = 0;
    // The Wollaston and angular optics coefficients and the readout's
    // smoothing coefficient are settings the link's threads compute with:
    // they live in the settings alone (TSettingsValues) and reach the link
    // through one call. So do the base length and the angle standard's
    // error: Configuration, the Base length dialog, the pages and the runs
    // read and write the one setting.
    int MenuCarouselPos = 0;
    // The menu page's picture size when the head start-up ended.
    int MenuImageWidth = 0;
    int MenuImageHeight = 0;
    int ReportPageFileNumber = 0;
    std::array<int, kMaterialSensors> MaterialSensorUsed{-1, -1, -1};
    int DeviationGridMode = 0;
    bool WindowActive = false;
    // Toggled by the connection-type timer while the head is not ready; the
    // device-state status bars draw their warning in this phase.
    bool StatusBlinkPhase = false;
    // Set by a dialog when it closes over a chart: the measuring bar redraws
    // its chart once, as the dialog may have left marks on it, and clears
    // the flag.
    bool MeasuringBarReset = false;
    bool FlatnessLineMode = false;
    std::array<bool, kAxisAutoScaleCount> AxisAutoScale{};
    // The 3D straightness chart shows the chord, respectively the two
    // difference series.
    bool Straightness3DReferenceVisible = true;
    bool Straightness3DDifferenceVisible = true;
    // This session has measured into the run in memory (a run started); a
    // file read into it clears it. Only then is the header stamped.
    bool RunMeasured = false;
    // The file the run in memory was last read from or saved to (File/Open,
    // a recent file, the command line, File/Save); empty for a new run.
    // Captions and reports name it.
    std::string CurrentFileName;
    // Found Bluetooth devices (stack, name, address at one index); made by
    // the device search.
    std::unique_ptr<std::vector<std::string>> BluetoothStackNames, BluetoothDeviceNames, BluetoothDeviceAddresses;
};

class TMainState {
public:
    TMainState() = default;
    // The main window's state reads and changes the link's run flag,
    // measured quantity and rotary mode.
    TMainState(TRunFlag& run, TSharedValue<uint8_t>& kind, TSharedValue<bool>& rotary) : Modes(run, kind, rotary) {}

    TModeGlobals Modes;
    TMainFields Fields;
    // The held run's record (core/held_run.h): the base of the mode
    // switches, named for what it is.
    THeldRunFacts& HeldRun() { return Modes; }
    const THeldRunFacts& HeldRun() const { return Modes; }
    // Null until CreateCollections and after FreeCollections.
    TMainCollections* Data() const { return data_.get(); }

    // The start values of the fields; the ones kept in the settings file
    // come from the settings (read later at start-up: ApplySettings).
    void SetStartValues();
    void ApplySettings(const TSettingsValues& settings);
    // The settings read again (the service page's "Reload settings"): the
    // window's fields follow them; the run facts (header, methods, measured
    // quantity) only when no run is held (runHeld: a page holds data, saved
    // or not), as they are the next run's.
    void ReloadSettings(const TSettingsValues& settings, bool runHeld);
    void CreateCollections();
    void FreeCollections();
    // Every mode folder the settings left empty becomes the program folder's
    // "Measurement results" subfolder.
    void DefaultModeFolders(const std::string& programFolder);

    // Page changes keep ProgramMode equal to the notebook's page index.
    void PageChanged(int pageIndex) { Modes.ProgramMode = pageIndex; }

private:
    void ApplyWindowSettings(const TSettingsValues& settings);
    void TakeRunFactsOfSettings(const TSettingsValues& settings);

    std::unique_ptr<TMainCollections> data_;
};

}  // namespace qmx
