// How the FFT and dynamic pages read, write and export their runs' files,
// ask to save and print: the same steps around each page's own reader,
// writers, results view and charts.
#pragma once

#include <functional>
#include <string>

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

// Reads the file, then shows the results whatever the read gave.
template <class Context, class Read>
bool ReadRunFileAndShow(Context& ctx, ISampledPageView& view, const std::string& fileName, Read read,
                        const std::function<void()>& showResults) {
    const bool ok = ReadRunFile(ctx, fileName, read);
    view.MeasuringBarReset();
    showResults();
    return ok;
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

}  // namespace qmx::sampled_page_files
