#include "modes/run/straightness/straightness_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "core/ansi_text_file.h"
#include "core/deviation_table.h"
#include "core/measurement_file.h"
#include "evaluation/sampled_runs.h"
#include "evaluation/straightness.h"
#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

constexpr double kStoredPerBase = 1000;  // µm per mm, thousandths of an arc second

// A points file whose variant names another kind of run is another page's:
// a dynamic run's rate, an FFT run's "0" (a positioning run's too) or a
// rotary run's two digits. Other variants leave the page's method, as
// earlier versions read them.
bool IsStraightnessVariant(std::string_view variant) {
    return !ParseDynamicVariant(variant) && variant != "0" && !IsRotaryPositioningVariant(variant);
}

}  // namespace

std::string StraightnessVariant(uint8_t method, int angleUnit) {
    switch (method) {
        case smAngular: return "1";
        case smWollaston: return "2";
        case sm3D: return "3";
        case smPitchYaw: return angleUnit == 0 ? "40" : angleUnit == 1 ? "41" : "4";
        default: return "1";
    }
}

void ApplyStraightnessVariant(std::string_view variant, uint8_t& method, int& angleUnit) {
    if (variant.empty() || variant[0] < '1' || variant[0] > '4') return;
    method = static_cast<uint8_t>(variant[0] - '1');
    if (method != smPitchYaw) return;
    // The writer leaves the byte after "4" zero: a degrees file carries no
    // unit character.
    if (variant.size() < 2) angleUnit = 2;
    else angleUnit = variant[1] == '0' ? 0 : 1;
}

bool StraightnessMethodHoldsHorizontal(uint8_t method) { return method == sm3D; }

TStraightnessFileRead ReadStraightnessLine(const std::string& fileName, TMeasurementFileContext& ctx, TPunkt& points,
                                           uint8_t& method) {
    ctx.AcceptsVariant = IsStraightnessVariant;
    if (!WczytajPunkty(points, fileName, true, ctx)) return TStraightnessFileRead::Refused;
    // A file of an earlier version that names no method keeps the one given.
    int unit = ctx.AngleUnit;
    ApplyStraightnessVariant(ctx.CurrentHeader.Wariant, method, unit);
    return method == smPitchYaw ? TStraightnessFileRead::AnglesIntoLine : TStraightnessFileRead::Read;
}

TStraightnessFileRead LoadStraightnessFile(const std::string& fileName, TStraightnessRun& run, bool lineMode,
                                           int lineCycle, TMeasurementFileContext& ctx, uint8_t& method,
                                           int& angleUnit) {
    TMeasurementFileContext own = ctx;
    own.AcceptsVariant = IsStraightnessVariant;
    TPunkt read;
    if (lineMode) {
        // The line is read aside, header and variant included: the run's
        // header and variant are the run's.
        TNaglowekPliku header = ctx.CurrentHeader;
        bool positioning3D = ctx.Positioning3D;
        int unit = ctx.AngleUnit;
        std::optional<TNaglowekPliku> fileHeader;
        TMeasurementFileContext aside{header,
                                      positioning3D,
                                      unit,
                                      ctx.ProgramMode,
                                      ctx.RotaryMode,
                                      [&fileHeader](const TNaglowekPliku& h) { fileHeader = h; },
                                      ctx.Progress,
                                      ctx.CodePage,
                                      IsStraightnessVariant};
        // A file of an earlier version that names no method is read as the
        // run's line.
        uint8_t fileMethod = method;
        const TStraightnessFileRead line = ReadStraightnessLine(fileName, aside, read, fileMethod);
        if (line != TStraightnessFileRead::Read) return line;
        // A Wollaston or angular line holds no horizontal component, and a 3D
        // line would be recorded under optics it was not measured with.
        if (fileMethod != method) {
            method = fileMethod;
            return TStraightnessFileRead::OtherOptics;
        }
        // Lines measured or taken before, whose date, operator, machine and
        // conditions the header states, keep it; a run without any takes the
        // file's, as reading a whole file does.
        const bool holdsLine = std::any_of(run.CurrentCycles.begin(), run.CurrentCycles.end(),
                                           [](const TCyklItem& c) { return c.Punkt.Count() > 0; });
        if (!holdsLine && fileHeader && ctx.ApplyHeader) ctx.ApplyHeader(*fileHeader);
    } else {
        if (!WczytajPunkty(read, fileName, true, own)) return TStraightnessFileRead::Refused;
        ApplyStraightnessVariant(ctx.CurrentHeader.Wariant, method, angleUnit);
        run.Method = method;
    }
    int cycle = 0;
    if (lineMode) {
        cycle = lineCycle < 0 ? 0 : lineCycle;
        for (TCykl* c : {&run.CurrentCycles, &run.StraightnessCycles, &run.StraightnessRawCycles}) {
            while (c->Count() <= cycle) c->Add();
            (*c)[cycle].Punkt.Clear();
        }
    } else {
        for (TCykl* c : {&run.CurrentCycles, &run.StraightnessCycles, &run.StraightnessRawCycles}) {
            c->Clear();
            c->Add();
        }
    }
    TPunkt& points = run.CurrentCycles[cycle].Punkt;
    for (const TPunktItem& p : read) points.Add() = {p.Dystans, p.Xa / kStoredPerBase, p.Xr / kStoredPerBase};
    // A line taken into a map changes the map, which its own file does not
    // hold yet.
    run.DataSaved = !lineMode;
    run.StraightnessRawCycles.Assign(run.CurrentCycles);
    SortCyclesByPosition(run.CurrentCycles);
    // Reference points chosen on the line shown before belong to it, not to
    // the file's line.
    run.ResetReference();
    return TStraightnessFileRead::Read;
}

bool SaveStraightnessFile(const std::string& fileName, TStraightnessRun& run, bool lineMode, int cycle, uint8_t method,
                          int angleUnit, TMeasurementFileContext& ctx) {
    if (cycle < 0 || cycle >= run.CurrentCycles.Count()) return false;
    TPunkt copy;
    for (const TPunktItem& p : run.CurrentCycles[cycle].Punkt)
        copy.Add() = {p.Dystans, p.Xa * kStoredPerBase, p.Xr * kStoredPerBase};
    if (!lineMode) {
        ctx.CurrentHeader.Wariant = StraightnessVariant(method, angleUnit);
        if (!ZapiszPunkty(copy, fileName, ctx)) return false;
        run.DataSaved = true;
        return true;
    }
    // One line of a map: the map's header and saved state stay its own.
    TNaglowekPliku header = ctx.CurrentHeader;
    header.Wariant = StraightnessVariant(method, angleUnit);
    TMeasurementFileContext lineCtx{header, ctx.Positioning3D, ctx.AngleUnit};
    lineCtx.ProgramMode = ctx.ProgramMode;
    lineCtx.RotaryMode = ctx.RotaryMode;
    lineCtx.ApplyHeader = ctx.ApplyHeader;
    lineCtx.Progress = ctx.Progress;
    lineCtx.CodePage = ctx.CodePage;
    return ZapiszPunkty(copy, fileName, lineCtx);
}

std::vector<std::string> StraightnessExportLines(const TNaglowekPliku& h, const TPunkt& points,
                                                 const TUnitSettings& units,
                                                 const std::function<std::string(std::string_view)>& text,
                                                 const TFormatSettings& fs) {
    std::vector<std::string> lines = ExportHeaderLines(h, text);
    // Stations are lengths even where the deviations are angles (pitch and
    // yaw), in the unit the page's table shows them.
    const int position = DeviationTablePositionUnit(units);
    const int deviation = IndeksJednostki(units, true);
    const std::string ps(kUnitNames[static_cast<size_t>(position)]);
    const std::string ds(kUnitNames[static_cast<size_t>(deviation)]);
    lines.push_back(text("InfoNr") + "\t" + text("InfoDyst") + " [ " + ps + "]\tHv [" + ds + "]\tHh [" + ds + "]");
    for (int i = 0; i < points.Count(); ++i) {
        const TPunktItem& p = points[i];
        lines.push_back(std::to_string(i) + ".\t" + FormatMeasuredInUnit(units, position, p.Dystans, fs) + "\t" +
                        FormatMeasuredInUnit(units, deviation, p.Xa, fs) + "\t" +
                        FormatMeasuredInUnit(units, deviation, p.Xr, fs));
    }
    return lines;
}

std::string StraightnessExportBytes(const std::vector<std::string>& lines, std::string_view codePage) {
    // Greek mu has no place in the code page; the micro sign has.
    std::vector<std::string> shown = lines;
    for (std::string& line : shown)
        for (size_t at; (at = line.find("\u03BC")) != std::string::npos;) line.replace(at, 2, "\u00B5");
    return AnsiTextBytes(shown, codePage);
}

bool WriteStraightnessExport(const std::string& fileName, const std::string& bytes) {
    return SaveBytesAtomically(fileName, bytes);
}

}  // namespace qmx
