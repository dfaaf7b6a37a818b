// The head start every measuring page runs when it is entered: the start
// command with its wait for the first data, then (with a link) the set-up
// commands, the laser test and the commands of the stable or the unstable
// branch. The order is one loop over a page's table; what only the page can
// do (its controls, its run-specific commands) are page steps the page's
// callback carries out where the table puts them.
//
// Window thread only: the entry waits up to kFirstDataWaitMs for the
// first-data event (not in simulation) and kLaserTestWaitMs before the laser
// test, both on the injectable clock. A page that keeps its window alive
// during the first wait passes a step that SendStart runs every
// kFirstDataSliceMs of it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "link/link_watch.h"

namespace qmx {

struct TSettingsValues;

class IClock;
class TSimpleEvent;

inline constexpr int kHeadGroupMain = 0xB0;
inline constexpr int64_t kFirstDataWaitMs = 3000;
inline constexpr int64_t kFirstDataSliceMs = 20;
inline constexpr int64_t kLaserTestWaitMs = 100;
inline constexpr int64_t kHeadOnWaitMs = 50;  // after (0xB0, 145): switch the head on

// The head as a page entry uses it. THeadLinkStart puts the program's link
// behind it; tests record the calls.
class IHeadStartLink {
public:
    virtual ~IHeadStartLink() = default;
    // Queues one command frame; false when it was dropped (no send thread).
    virtual bool WyslijRamke(int group, int command, int p1, int p2) = 0;
    // The data request (61, 63, 65, 64) and its 50 ms pause.
    virtual void RequestData() = 0;
    virtual void ZerujLicznik() = 0;
    virtual bool UruchomOdczytSygnalu() = 0;
    // The meteo station on (the service page's switch): 121 for a wireless
    // station, 70, and the meteo thread started.
    virtual void MeteoOn() = 0;
    // Set by the receive side when data follow a start command.
    virtual TSimpleEvent& FirstDataEvent() = 0;
    virtual bool IsLaserStable() = 0;
    virtual bool IsHeadOn() = 0;
    virtual bool IsReadingValid() = 0;
    virtual bool LinkOpen() = 0;
    // The head started up on the link (its program running, identified,
    // its tables read). A link opened without it streams no readings.
    virtual bool HeadReady() = 0;
    // The link's state as every display shows it.
    virtual TLinkCondition Condition() = 0;
    virtual bool SimulationMode() = 0;
    virtual bool ZnrHead() = 0;
    // Head capabilities from its identification.
    virtual bool HeadHasXY() = 0;
    virtual bool HeadHasXYZ() = 0;
    // The device state every status bar shows, cleared by each entry.
    virtual void ClearDeviceState() = 0;
};

// Why no run may start or go on over the link as it stands: the language
// key of the refusal, or empty while the link is open (a cut beam included;
// the measuring pages refuse that too, by MeasuringStartRefusalKey in
// run_cut.h). A lost link measures nothing until it
// is reconnected, and with no link open (the program working on files only)
// there is no head to measure with; a run begun there would hold nothing,
// and its page would offer no Stop.
std::string_view RunRefusalKey(TLinkCondition condition);

// The readout settings every entry sends with 101 (1 nm) or 102 (10 nm).
struct THeadResolution {
    int AveragingIndex = 1;
    int ResolutionIndex = 0;  // 0 "10nm", 1 "1nm"
    int VerticalConfiguration = 0;
};
// The readout's choices in force, as every page's entry sends them: an
// averaging choice out of the four is the second, 1 nm only when chosen,
// the vertical configuration only for the third axis.
THeadResolution HeadResolutionOf(const TSettingsValues& settings);
// (0xB0, 101 or 102, averaging, second) by the resolution.
bool SendAveraging(IHeadStartLink& link, const THeadResolution& r, int second);

enum class THeadStep : uint8_t {
    Send,  // (0xB0, Command, 0, 0)
    Averaging,  // 101 / 102 with AveragingIndex and VerticalConfiguration
    MeteoOn,
    Wait,  // Command = milliseconds on the clock
    RequestData,
    Zero,
    StartSignal,
    Page,  // the page's callback with Command as the page step's number
};
enum class TStepWhen : uint8_t { Always, OnStart, Running, NotRunning };

struct THeadStartStep {
    THeadStep Kind;
    int Command = 0;
    TStepWhen When = TStepWhen::Always;
};

struct THeadStartTable {
    std::string_view Page;
    int StartCommand = 50;  // sent as (0xB0, StartCommand, 0, 1)
    bool StartOnlyWhenStarting = false;  // positioning's next and repeat skip it
    bool StartSignalFirst = true;  // the signal thread started before the command
    bool WaitFirstData = true;  // up to kFirstDataWaitMs, never in simulation
    std::span<const THeadStartStep> SetUp;
    std::span<const THeadStartStep> Stable;
    std::span<const THeadStartStep> Unstable;
};

// The member pages' tables.
const THeadStartTable& ReadoutHeadStart();
const THeadStartTable& PositioningHeadStart();
const THeadStartTable& StraightnessHeadStart();
const THeadStartTable& VelocityHeadStart();
const THeadStartTable& FFTHeadStart();
const THeadStartTable& DynamicHeadStart();

// Page step numbers the tables use; a page handles those of its own table.
enum THeadPageStep : int {
    psLinkUp = 1,  // readout: recording enabled, check boxes enabled by the head
    psReady,  // the display shown, Start and Zero (every stable branch opens with it)
    psNotReady,  // every unstable branch opens with it
    psRestoreXyz,  // readout: the head box checked again, or (0xB0, 58)
    psRestoreXy,  // readout: the alignment box checked again
    psRunCommand,  // readout: 52 for velocity, else 50; the XY channel on for 3D distance, else off
    psStoredAlignment,  // readout: the aid of AlignmentMode
    psPositioning3D,  // positioning: XY on and XYZ off for a 3D run
    psStraightness3D,  // straightness: XY on for the 3D method
    psDcBlock,  // dynamic: its "DC Block" command
    psDeadTime,  // dynamic: (0xB0, 184, …) when the dead time is above 0
    psSampleRate,  // dynamic: (0xB0, 174, rate / 10, threshold)
};

enum class THeadStartOutcome : uint8_t { NoLink, Stable, Unstable };

struct THeadStartResult {
    THeadStartOutcome Outcome = THeadStartOutcome::NoLink;
    // The message page's language key; empty when the laser is stable.
    std::string_view MessageKey;
};

struct THeadStartRun {
    bool Start = true;  // the entry starts the head (not positioning's next or repeat)
    bool Running = false;  // MeasurementRunning at the laser test
    THeadResolution Resolution;
};

class THeadStartSequence {
public:
    THeadStartSequence(IHeadStartLink& link, IClock& clock, const THeadStartTable& table)
        : link_(link), clock_(clock), table_(table) {}

    // Step 1: the start command and the wait. True when the first data came
    // (or nothing was awaited). whileWaiting, when given, runs before the
    // wait and then every kFirstDataSliceMs of it, never when nothing is
    // awaited; the wait's length and outcome stay the same.
    bool SendStart(bool start, const std::function<void()>& whileWaiting = {});
    // From the link test on: set-up, the laser test after its wait, then the
    // stable or unstable branch. pageStep carries out the table's page steps.
    THeadStartResult Continue(const THeadStartRun& run, const std::function<void(int step)>& pageStep);

    // "InfoLaserOff" for a second-line head that is off, else "InfoLasTrakWygrz".
    static std::string_view NotReadyKey(bool znrHead, bool headOn);

private:
    void Run(std::span<const THeadStartStep> steps, const THeadStartRun& run,
             const std::function<void(int step)>& pageStep);

    IHeadStartLink& link_;
    IClock& clock_;
    const THeadStartTable& table_;
};

// The head started again under a page that shows a finished run (a
// reconnect): the page's start sequence as its entry runs it, without its
// page steps, so that what the page shows stays.
THeadStartResult RestartHead(IHeadStartLink& link, IClock& clock, const THeadStartTable& table,
                             const THeadResolution& resolution);

}  // namespace qmx
