// How the FFT and dynamic pages read, write and export their runs' files:
// the same steps around each page's own reader and writers.
#pragma once

#include <string>

#include "modes/run/sampled_run_files.h"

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

}  // namespace qmx::sampled_page_files
