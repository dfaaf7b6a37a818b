// How the FFT and dynamic pages read, write and export their runs' files,
// ask to save and print, and start, stop and leave their runs: the same
// steps around each page's own reader, writers, head start, results view and
// charts.
#pragma once

#include <functional>
#include <string>

#include "modes/run/common/head_start.h"
#include "modes/run/common/run_cut.h"
#include "modes/run/common/page_family.h"
#include "modes/run/common/sampled_page_view.h"
#include "modes/run/common/sampled_run_files.h"

namespace qmx::sampled_page_files {

// Reads through the page context's file context; a read file goes to the
// recent list, counts as saved and is announced, a refused one is told.
template <class Context, class Read>
bool ReadRunFile(Context& ctx, const std::string& fileName, Read read) {
    bool ok = false;
    if (ctx.FileContext) {
        TSampledFileContext fc = ctx.FileContext();
        ok = read(ctx.Run, fileName, fc);
    }
    if (ok) {
        if (ctx.AddRecentFile) ctx.AddRecentFile(fileName);
        ctx.DataSaved = true;
        if (ctx.FileRead) ctx.FileRead();
    } else {
        ctx.Boxes.ShowErrorText("ErrBladOdczPlikDane");
    }
    return ok;
}

// Writes the run's file (recent list, saved) or, as text, its export; a
// failure of either is told.
template <class Context, class Write, class Export>
bool WriteRunFile(Context& ctx, const std::string& fileName, bool asText, Write write, Export exportText) {
    bool ok = false;
    if (asText) {
        ok = ctx.ExportContext && exportText(ctx.Run, fileName, ctx.ExportContext());
    } else if (ctx.FileContext) {
        TSampledFileContext fc = ctx.FileContext();
        ok = write(ctx.Run, fileName, fc);
        if (ok) {
            if (ctx.AddRecentFile) ctx.AddRecentFile(fileName);
            ctx.DataSaved = true;
        }
    }
    if (!ok) ctx.Boxes.ShowErrorText("ErrBladZapPlikDane");
    return ok;
}

// Reads the file and shows its results; a refused file leaves the page as
// the operator saw it.
template <class Context, class Read>
bool ReadRunFileAndShow(Context& ctx, ISampledPageView& view, const std::string& fileName, Read read,
                        const std::function<void()>& showResults) {
    if (!ReadRunFile(ctx, fileName, read)) return false;
    view.MeasuringBarReset();
    showResults();
    return true;
}

template <class Context, class Write, class Export>
bool WriteRunFileAndShow(Context& ctx, const std::string& fileName, bool asText, Write write, Export exportText,
                         const std::function<void()>& showResults) {
    const bool ok = WriteRunFile(ctx, fileName, asText, write, exportText);
    showResults();
    return ok;
}

// The question before an unsaved run goes; "yes" saves through the view.
template <class Context>
bool QuerySaveRunOf(const Context& ctx, ISampledPageView& view) {
    return QuerySaveRun(ctx.Run.HasData(), ctx.DataSaved, ctx.Boxes, [&view] { return view.SaveDialog(); });
}

// A chart-only report of the page through print (the page's charts).
template <class Context>
void ChartReportOutput(const Context& ctx, ISampledPageView& view, TReportOutput output,
                       std::function<bool(TReportOutput)> print) {
    TReportOutputSteps steps;
    steps.EnableButton = [&view](bool enabled) { view.EnablePrintButtons(enabled); };
    steps.Call = std::move(print);
    steps.MeasuringBarReset = [&view] { view.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::ChartOnly, steps, ctx.Boxes);
}

// The run flag of the modes, then the window's controls.
template <class Context>
void SetRunning(Context& ctx, bool running) {
    ctx.Modes.Run.Set(running);
    if (ctx.RunningChanged) ctx.RunningChanged(running);
}

// A page entered from the main menu or "Nowy": no run held or going, no file.
template <class Context>
void StartAfresh(Context& ctx, ISampledPageView& view) {
    ctx.Run.Clear();
    SetRunning(ctx, false);
    view.SetFileName("");
}

// Start and Stop are one button: a run going finishes; otherwise, once the
// unsaved run may go, a new one starts: cleared, running, the page's own
// preparation, then the page entered again (its head start).
template <class Context>
void StartOrFinish(Context& ctx, ISampledPageView& view, const std::function<void()>& finish,
                   const std::function<void()>& prepare, const std::function<void()>& enter) {
    // A run cut by the acquisition still reads Stop: it finishes.
    if (ctx.Modes.Run.Open()) {
        finish();
        return;
    }
    // Asked before the save question: nothing goes for a run that cannot be.
    if (const std::string_view refused = MeasuringStartRefusalKey(ctx.Link); !refused.empty()) {
        ctx.Boxes.ShowErrorText(refused);
        return;
    }
    if (!QuerySaveRunOf(ctx, view)) return;
    ctx.Run.Clear();
    SetRunning(ctx, true);
    prepare();
    enter();
}

// The waiting state while the head starts: the display and Start hidden
// (the ready step shows them), the count at naught, Start reading Start, the
// waiting dots, the measuring bar off the chart and the units in force.
inline void ShowHeadStarting(ISampledPageView& view) {
    view.ShowDisplayPanel(false);
    view.ShowStartButton(false);
    view.SetCountBarPosition(0);
    view.SetStartCaption(view.Text("InfoStartBut"));
    view.SetMessage("...", true);
    view.AttachMeasuringBar(false);
    view.ApplyUnitsAndPrecision();
}

// The head start's ready step: the display and Start shown; while a run
// goes Start reads Stop and the run is not saved.
inline void ShowHeadReady(ISampledPageView& view, bool running, bool& dataSaved) {
    view.SetMessage("", false);
    view.ShowDisplayPanel(true);
    view.ShowStartButton(true);
    if (running) {
        view.SetStartCaption(view.Text("InfoStopBut"));
        dataSaved = false;
    }
}

// After the head start: why it did not settle, then the menus and status.
inline void HeadStartEnded(ISampledPageView& view, const THeadStartResult& r) {
    if (r.Outcome != THeadStartOutcome::Stable) view.SetMessage(view.Text(r.MessageKey), true);
    view.UpdateMenus();
    view.UpdateStatusInfo();
}

// The head start from the link test on, the device state cleared first and
// the run flag and the head's resolution as they stand then. Its ready step
// shows the display and Start before the page's own step (given the run
// flag); at the end why it did not settle.
template <class Context>
THeadStartResult ContinueHeadStart(Context& ctx, ISampledPageView& view, THeadStartSequence& sequence,
                                   const std::function<void(int step, bool running)>& pageStep = {}) {
    ctx.Link.ClearDeviceState();
    const bool running = ctx.Modes.Run.Running();
    THeadStartRun run;
    run.Running = running;
    if (ctx.Resolution) run.Resolution = ctx.Resolution();
    const THeadStartResult r = sequence.Continue(run, [&](int step) {
        if (step == psReady) ShowHeadReady(view, running, ctx.DataSaved);
        if (pageStep) pageStep(step, running);
    });
    HeadStartEnded(view, r);
    return r;
}

// "Menu": past the leave and save questions the run and the page's charts
// (clearCharts) go and the main menu shows.
template <class Context>
void LeaveToMainMenu(Context& ctx, ISampledPageView& view, const std::function<void()>& clearCharts) {
    if (!view.ConfirmLeaveMeasurement() || !QuerySaveRunOf(ctx, view)) return;
    ctx.Run.Clear();
    clearCharts();
    view.ShowMainMenu();
}

}  // namespace qmx::sampled_page_files
