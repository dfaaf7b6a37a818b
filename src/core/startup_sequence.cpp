/*
 * Runs start-up and shutdown as small state machines whose real work is done by hooks. The device
 * choice moves from Begin through repeated Tick calls to Finish, either inside the blocking Run or
 * from a timer, and keeps its outcome between calls. The step sequences are built as named lists,
 * given their work through SetHook, and then run in order with a report of what ran, failed or was
 * skipped. Report page files are remembered as they are made so that exactly those can be deleted
 * later.
 */
#include "core/startup_sequence.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/main_pages.h"
#include "core/page_table.h"
#include "platform/rtl/files.h"

namespace qmx {

// ---- TStartupDeviceChoice ---------------------------------------------------------

TStartupDeviceChoice::TStartupDeviceChoice(TDeviceChoiceHooks hooks, std::string savedDeviceName)
    : hooks_(std::move(hooks)), savedDeviceName_(std::move(savedDeviceName)) {}

TStartupDeviceChoice::TOutcome TStartupDeviceChoice::Decide(TOutcome outcome, TReason reason) {
    outcome_ = outcome;
    reason_ = reason;
    return outcome_;
}

// Resets all progress, so the same object can go through the choice again after Finish.
TStartupDeviceChoice::TOutcome TStartupDeviceChoice::Begin() {
    step_ = 0;
    countdown_ = kCountdownStart;
    outcome_ = TOutcome::Pending;
    reason_ = TReason::None;
    finished_ = false;
    // One device: whichever it is, it is the one to use.
    if (hooks_.EntryCount && hooks_.EntryCount() == 1) return Decide(TOutcome::Connect, TReason::SingleEntry);
    bool simulation = hooks_.SimulationMode && hooks_.SimulationMode();
    if (!simulation && hooks_.ExpandSplash) hooks_.ExpandSplash();
    return outcome_;
}

// Once decided, further calls return the same outcome and read no hooks, so a late timer event
// cannot change it.
TStartupDeviceChoice::TOutcome TStartupDeviceChoice::Tick() {
    if (outcome_ != TOutcome::Pending) return outcome_;
    // Tested before the increment, so step 6000 is still carried out in full and the call after it
    // times out.
    if (step_ >= kMaxSteps) return Decide(TOutcome::Skip, TReason::TimedOut);
    ++step_;
    if (hooks_.SimulationMode && hooks_.SimulationMode()) return Decide(TOutcome::Connect, TReason::Simulation);

    // A missing hook gives -1, which is below kFirstCountingIndex and so starts no countdown.
    int selected = hooks_.SelectedIndex ? hooks_.SelectedIndex() : -1;
    // The step counter runs on while another entry is selected, so the
    // countdown resumes from where it was and connects at the next full six
    // seconds.
    if (selected >= kFirstCountingIndex && !savedDeviceName_.empty() && hooks_.SelectedEntry &&
        hooks_.SelectedEntry() == savedDeviceName_) {
        // Uninterrupted, steps 100, 200 and so on to 600 show 5, 4, 3, 2, 1 and 0, and step 600
        // then connects.
        if (step_ % kStepsPerDigit == 0) {
            // An interrupted countdown can run past 0 before the next full six
            // seconds; the digit stays at 0 then.
            if (hooks_.ShowCountdown) hooks_.ShowCountdown(std::max(countdown_, 0));
            --countdown_;
        }
        if (step_ % kConnectEvery == 0) return Decide(TOutcome::Connect, TReason::Countdown);
    }

    int choice = hooks_.SplashChoice ? hooks_.SplashChoice() : 0;
    if (choice == 1) return Decide(TOutcome::Connect, TReason::ConnectButton);
    if (choice == 2) return Decide(TOutcome::Skip, TReason::SkipButton);
    return outcome_;
}

// Connecting comes before the head start-up, which runs for a skipped choice too. A choice still
// pending here becomes Skip with no reason.
void TStartupDeviceChoice::Finish() {
    if (finished_) return;
    // Set before the hooks run, so a second call, even one made from inside a hook, does nothing.
    finished_ = true;
    if (outcome_ == TOutcome::Pending) Decide(TOutcome::Skip, TReason::None);
    if (outcome_ == TOutcome::Connect && hooks_.Connect) hooks_.Connect();
    if (hooks_.StartHeadStartup) hooks_.StartHeadStartup();
}

TStartupDeviceChoice::TOutcome TStartupDeviceChoice::Run() {
    Begin();
    // If Begin has already decided, the first Tick returns that outcome and no wait takes place.
    while (Tick() == TOutcome::Pending) {
        if (hooks_.WaitStep) hooks_.WaitStep();
    }
    Finish();
    return outcome_;
}

// ---- TStepSequence ------------------------------------------------------------------

bool TStepSequence::SetHook(const std::string& name, std::function<void()> hook) {
    for (auto& s : steps_) {
        if (s.Name == name) {
            s.Hook = std::move(hook);
            return true;
        }
    }
    return false;
}

TSequenceReport TStepSequence::Run(TOnFailure onFailure) const {
    TSequenceReport report;
    bool anyFailed = false;
    bool workersRunning = false;
    for (const auto& step : steps_) {
        // If DisconnectHead throws during shutdown, WriteSettings still runs under Continue but
        // FreeCollections is skipped.
        if ((onFailure == TOnFailure::StopSilently && anyFailed) || (workersRunning && step.NeedsWorkersStopped)) {
            report.Skipped.push_back(step.Name);
            continue;
        }
        bool ok = true;
        try {
            // Progress is set inside the try, so an exception from it fails the step and the hook
            // is not run. A step without a hook counts as run.
            if (step.Progress > 0 && OnProgress) OnProgress(step.Progress);
            if (step.Hook) step.Hook();
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            anyFailed = true;
            // Never cleared during the run: a later step that stops workers and succeeds does not
            // lift the block.
            if (step.StopsWorkers) workersRunning = true;
            report.Failed.push_back(step.Name);
            continue;
        }
        report.Ran.push_back(step.Name);
        // Reached only after success; a failed step has no pause.
        if (step.PauseAfterMs > 0) {
            if (Sleep) Sleep(step.PauseAfterMs);
            else std::this_thread::sleep_for(std::chrono::milliseconds(step.PauseAfterMs));
        }
    }
    return report;
}

TStepSequence MainFormCreationSteps() {
    using namespace startup_step;
    auto step = [](const char* name, int progress) {
        TSequenceStep s;
        s.Name = name;
        s.Progress = progress;
        return s;
    };
    return TStepSequence({
        step(RaisePriority, 0),  // best effort
        step(StartValues, 0),  // form resizer, main-window fields
        step(CreateCollections, 1),  // collections, positioning configs, bar bitmaps
        step(FurtherStartValues, 2),
        step(OpenMachineTables, 3),  // a failure inside only disables the machine combo box
        step(LoadSettings, 4),  // settings (device search), language, recent files
        step(CreateFlatnessButtons, 5),
        step(CreateFlatnessSeries, 6),
        step(DefaultModeFolders, 7),
        step(RecentFileMenuItems, 8),  // then the window size
        step(CaptionAndIntroPage, 9),  // caption, page 0, readout series
        step(FinalLayout, 10),
    });
}

TStepSequence MainFormShutdownSteps() {
    using namespace shutdown_step;
    auto step = [](const char* name) {
        TSequenceStep s;
        s.Name = name;
        return s;
    };
    std::vector<TSequenceStep> steps{
        step(ShowMenuPage),
        step(DisconnectHead),
        step(WriteSettings),
        step(ReleasePictureLibrary),
        step(FreeCollections),
        step(DisconnectBluetooth),
        step(FreeDeviceListsAndFlatness),
        step(DeleteReportPageFiles),
        step(UnloadCommLibraries),
        step(ReleaseWiFiClient),
        step(CloseMachineTables),
    };
    // The flags are set by position: 0 is ShowMenuPage, 1 DisconnectHead and 4 FreeCollections.
    // Inserting or moving a step above them means changing these indexes.
    steps[0].StopsWorkers = true;  // signal thread
    // The disconnect joins the send and receive threads and waits until its
    // stop commands are sent: no pause is needed after it.
    steps[1].StopsWorkers = true;
    steps[4].NeedsWorkersStopped = true;
    return TStepSequence(std::move(steps));
}

TCloseQuery CloseQueryForPage(int page) {
    const TPageRow* row = PageRow(page);
    // A page without a row closes with no question.
    return row ? row->SaveQuery : TCloseQuery::None;
}

// ---- TReportPageFiles -------------------------------------------------------------

std::string TReportPageFiles::NewPageFile() {
    std::string name = folder_.CreateTempFile("raport", ".tmp");
    files_.push_back(name);
    return name;
}

// betweenFiles also runs after a failed deletion. It must not call NewPageFile, since growing
// files_ would invalidate the loop over it.
int TReportPageFiles::DeleteOwn(const std::function<void()>& betweenFiles) {
    int deleted = 0;
    for (const auto& f : files_) {
        if (DeleteFile(f)) ++deleted;
        if (betweenFiles) betweenFiles();
    }
    // Names whose deletion failed are dropped too, so a second call does not retry them.
    files_.clear();
    return deleted;
}

}  // namespace qmx
