/*
 * Starts the measuring head for a page by walking fixed lists of steps, so pages differ in their
 * tables and not in code. SendStart sends the table's start command and may wait for the first
 * data; Continue then runs the set-up list, asks whether the laser is stable and runs the matching
 * branch. The steps act through the link and the clock, while page-specific ones are handed back
 * to the caller through a callback. RestartHead shows the order of calls: SendStart, then Continue
 * on the same sequence. List order is the order in which commands reach the link.
 */
#include "modes/run/common/head_start.h"

#include <algorithm>

#include "core/settings.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

using S = THeadStep;
using W = TStepWhen;
// These helpers keep the lists short. The step's one number is a command for Send, a page step for
// Page and milliseconds for Wait; Do leaves it at 0 because its steps take none.
constexpr THeadStartStep Send(int c, W w = W::Always) { return {S::Send, c, w}; }
constexpr THeadStartStep Page(int p, W w = W::Always) { return {S::Page, p, w}; }
constexpr THeadStartStep Do(S s, W w = W::Always) { return {s, 0, w}; }
constexpr THeadStartStep Wait(int ms) { return {S::Wait, ms, W::Always}; }

// 58, the averaging command, meteo on, 73 and the pause before the laser
// test: the set-up of every page but the readout.
constexpr THeadStartStep kCommonSetUp[] = {Send(58), Do(S::Averaging), Do(S::MeteoOn), Send(73),
                                           Wait(kLaserTestWaitMs)};
// Differs from the common set-up only in the averaging step, which is skipped when the page is
// entered without starting.
constexpr THeadStartStep kPositioningSetUp[] = {Send(58), Do(S::Averaging, W::OnStart), Do(S::MeteoOn), Send(73),
                                                Wait(kLaserTestWaitMs)};
// The unstable branch of positioning and straightness.
constexpr THeadStartStep kStopAndWatch[] = {Page(psNotReady), Send(60),    Do(S::RequestData), Send(87),
                                            Send(50),         Do(S::Zero), Do(S::StartSignal)};
// FFT and dynamic zero before 87 and 50.
constexpr THeadStartStep kStopZeroAndWatch[] = {Page(psNotReady), Send(60), Do(S::RequestData), Do(S::Zero),
                                                Send(87),         Send(50), Do(S::StartSignal)};

// ---- readout ----
constexpr THeadStartStep kReadoutSetUp[] = {Page(psLinkUp), Do(S::Averaging), Send(73), Wait(kLaserTestWaitMs)};
// The readout's set-up has no meteo step, so both of its branches switch meteo on themselves;
// dropping it here would leave a stable start without it.
constexpr THeadStartStep kReadoutStable[] = {Page(psRestoreXyz), Page(psReady),      Send(87),
                                             Page(psRestoreXy),  Send(72),           Do(S::MeteoOn),
                                             Do(S::Zero),        Page(psRunCommand), Page(psStoredAlignment),
                                             Do(S::RequestData), Do(S::StartSignal)};
constexpr THeadStartStep kReadoutUnstable[] = {
    Page(psNotReady), Send(60),       Page(psRestoreXy), Page(psRestoreXyz), Send(87),
    Send(50),         Do(S::MeteoOn), Do(S::Zero),       Do(S::RequestData), Do(S::StartSignal)};

// ---- positioning ----
constexpr THeadStartStep kPositioningStable[] = {
    Page(psReady),        Page(psPositioning3D),          Send(87),          Do(S::Zero, W::OnStart),
    Send(50, W::OnStart), Do(S::RequestData, W::OnStart), Do(S::StartSignal)};

// ---- straightness ----
constexpr THeadStartStep kStraightnessStable[] = {
    Page(psReady),     Send(87), Do(S::RequestData), Send(50), Page(psStraightness3D), Do(S::Zero, W::NotRunning),
    Do(S::StartSignal)};

// ---- velocity ----
constexpr THeadStartStep kVelocityStable[] = {Page(psReady), Send(60),    Send(87),          Do(S::RequestData),
                                              Send(52),      Do(S::Zero), Do(S::StartSignal)};
// Unlike the stable branch, this one does not send 87. Both send 52, the table's start command,
// again after the set-up.
constexpr THeadStartStep kVelocityUnstable[] = {Page(psNotReady), Send(60),    Do(S::RequestData),
                                                Send(52),         Do(S::Zero), Do(S::StartSignal)};

// ---- FFT ----
constexpr THeadStartStep kFFTStable[] = {
    Page(psReady),           Send(87),          Do(S::RequestData), Do(S::Zero), Send(66, W::Running),
    Send(50, W::NotRunning), Do(S::StartSignal)};

// ---- dynamic ----
constexpr THeadStartStep kDynamicStable[] = {Page(psReady),           Send(87),
                                             Do(S::RequestData),      Do(S::Zero),
                                             Page(psDcBlock),         Page(psDeadTime, W::Running),
                                             Send(51, W::Running),    Send(122, W::Running),
                                             Send(71, W::Running),    Page(psSampleRate, W::Running),
                                             Send(50, W::NotRunning), Do(S::StartSignal)};

const THeadStartTable kReadout{"readout", 50, false, true, true, kReadoutSetUp, kReadoutStable, kReadoutUnstable};
// All three switches are on, so SendStart(false) sends nothing and reports true, while
// SendStart(true) starts the signal reading first and then waits for data.
const THeadStartTable kPositioning{"positioning",      50,           true, true, true, kPositioningSetUp,
                                   kPositioningStable, kStopAndWatch};
const THeadStartTable kStraightness{"straightness",      50,           false, true, true, kCommonSetUp,
                                    kStraightnessStable, kStopAndWatch};
const THeadStartTable kVelocity{"velocity", 52, false, true, true, kCommonSetUp, kVelocityStable, kVelocityUnstable};
// With all three switches off, here and in the dynamic table, SendStart sends the start command
// whatever its argument and returns true without waiting.
const THeadStartTable kFFT{"FFT", 50, false, false, false, kCommonSetUp, kFFTStable, kStopZeroAndWatch};
const THeadStartTable kDynamic{"dynamic", 50, false, false, false, kCommonSetUp, kDynamicStable, kStopZeroAndWatch};

// Decides from the run's state whether a conditional step is carried out. OnStart and Running look
// at separate flags, so neither implies the other.
bool Applies(TStepWhen when, const THeadStartRun& run) {
    switch (when) {
        case W::Always: return true;
        case W::OnStart: return run.Start;
        case W::Running: return run.Running;
        case W::NotRunning: return !run.Running;
    }
    // Reached only by a value outside the enumeration; such a step is skipped.
    return false;
}

}  // namespace

const THeadStartTable& ReadoutHeadStart() { return kReadout; }
const THeadStartTable& PositioningHeadStart() { return kPositioning; }
const THeadStartTable& StraightnessHeadStart() { return kStraightness; }
const THeadStartTable& VelocityHeadStart() { return kVelocity; }
const THeadStartTable& FFTHeadStart() { return kFFT; }
const THeadStartTable& DynamicHeadStart() { return kDynamic; }

// Brings the settings into the range the averaging command expects: an averaging choice outside 0
// to 3 becomes 1, so 7 is treated as 1, and the other two settings are reduced to 0 or 1.
THeadResolution HeadResolutionOf(const TSettingsValues& s) {
    return {s.AveragingChoice >= 0 && s.AveragingChoice <= 3 ? s.AveragingChoice : 1, s.ResolutionIndex == 1 ? 1 : 0,
            s.MeasurementAxis == 2 ? 1 : 0};
}

// The resolution picks the command, 101 for index 1 and 102 otherwise, and the averaging index
// travels as its first argument. The caller chooses the second argument; the set-up step passes
// the vertical configuration.
bool SendAveraging(IHeadStartLink& link, const THeadResolution& r, int second) {
    return link.WyslijRamke(kHeadGroupMain, r.ResolutionIndex == 1 ? 101 : 102, r.AveragingIndex, second);
}

THeadStartResult RestartHead(IHeadStartLink& link, IClock& clock, const THeadStartTable& table,
                             const THeadResolution& resolution) {
    THeadStartSequence sequence(link, clock, table);
    // The result is ignored on purpose of the sequence: a time-out does not stop the set-up that
    // follows.
    sequence.SendStart(true);
    // Without a page callback the page steps of the lists are passed over, and only those that act
    // on the link or the clock run.
    return sequence.Continue({true, false, resolution}, nullptr);
}

// The laser-off text needs both conditions. A head that is not of the ZNR kind gets the warming-up
// key even when it reports itself off.
std::string_view THeadStartSequence::NotReadyKey(bool znrHead, bool headOn) {
    return znrHead && !headOn ? "InfoLaserOff" : "InfoLasTrakWygrz";
}

// Returns false only when the wait ends without the first-data event being signalled. A start that
// is skipped, or one that needs no wait, counts as true. With whileWaiting given, the wait is cut
// into slices so that the callback keeps running in between.
bool THeadStartSequence::SendStart(bool start, const std::function<void()>& whileWaiting) {
    if (table_.StartOnlyWhenStarting && !start) return true;
    if (table_.StartSignalFirst) link_.UruchomOdczytSygnalu();
    TSimpleEvent& firstData = link_.FirstDataEvent();
    // Must come before the command is sent: an event still set from earlier data would end the
    // wait at once, and a reset after sending could wipe out a quick answer.
    firstData.ResetEvent();
    link_.WyslijRamke(kHeadGroupMain, table_.StartCommand, 0, 1);
    if (!table_.WaitFirstData || link_.SimulationMode()) return true;
    // A time-out is not an error: the entry goes on as if data had come.
    if (!whileWaiting) return clock_.WaitForEvent(firstData, kFirstDataWaitMs) == TWaitResult::wrSignaled;
    const uint64_t deadline = clock_.TickCount() + kFirstDataWaitMs;
    for (;;) {
        whileWaiting();
        const uint64_t now = clock_.TickCount();
        // The deadline is tested before the subtraction below, which is unsigned and would wrap
        // once the time had passed. The zero-length wait still catches data that arrived while the
        // callback ran.
        if (now >= deadline) return firstData.WaitFor(0) == TWaitResult::wrSignaled;
        // The last slice is cut to the time left: with 30 ms to go and a longer slice, the wait is
        // 30 ms, so waiting does not overrun the deadline.
        const int64_t slice = std::min<int64_t>(kFirstDataSliceMs, int64_t(deadline - now));
        if (clock_.WaitForEvent(firstData, slice) == TWaitResult::wrSignaled) return true;
    }
}

// An empty key means that the link gives no reason to refuse the run.
std::string_view RunRefusalKey(TLinkCondition condition) {
    switch (condition) {
        case TLinkCondition::Lost: return "ErrStartPolUtracone";
        case TLinkCondition::Closed: return "ErrStartBrakPol";
        default: return {};
    }
}

THeadStartResult THeadStartSequence::Continue(const THeadStartRun& run, const std::function<void(int step)>& pageStep) {
    // A closed link ends the entry before any step, so neither the head nor the page is touched.
    if (!link_.LinkOpen()) return {THeadStartOutcome::NoLink, "InfoBrakInterf"};
    Run(table_.SetUp, run, pageStep);
    // Asked only after the set-up, whose closing pause gives the head time before its laser is
    // judged.
    if (link_.IsLaserStable()) {
        Run(table_.Stable, run, pageStep);
        return {THeadStartOutcome::Stable, {}};
    }
    // The key is chosen before the unstable steps run, so it describes the head as the set-up left
    // it and not after the further commands.
    const std::string_view key = NotReadyKey(link_.ZnrHead(), link_.IsHeadOn());
    Run(table_.Unstable, run, pageStep);
    return {THeadStartOutcome::Unstable, key};
}

// Carries out the steps one after another on the caller's thread, so a Wait step holds up
// everything behind it. A step whose condition fails is skipped without disturbing the rest.
void THeadStartSequence::Run(std::span<const THeadStartStep> steps, const THeadStartRun& run,
                             const std::function<void(int step)>& pageStep) {
    for (const THeadStartStep& s : steps) {
        if (!Applies(s.When, run)) continue;
        switch (s.Kind) {
            case S::Send: link_.WyslijRamke(kHeadGroupMain, s.Command, 0, 0); break;
            case S::Averaging: SendAveraging(link_, run.Resolution, run.Resolution.VerticalConfiguration); break;
            case S::MeteoOn: link_.MeteoOn(); break;
            case S::Wait: clock_.Sleep(s.Command); break;
            case S::RequestData: link_.RequestData(); break;
            case S::Zero: link_.ZerujLicznik(); break;
            case S::StartSignal: link_.UruchomOdczytSygnalu(); break;
            case S::Page:
                if (pageStep) pageStep(s.Command);
                break;
        }
    }
}

}  // namespace qmx
