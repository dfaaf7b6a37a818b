#include "modes/run/flatness/flatness_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/ansi_text_file.h"
#include "evaluation/flatness_map.h"
#include "evaluation/straightness.h"
#include "modes/run/positioning/positioning_export.h"
#include "modes/run/straightness/straightness_files.h"

namespace qmx {

namespace {

constexpr double kStoredPerBase = 1000;  // µm per mm

bool ToInt(std::string_view s, int& out) {
    int64_t v = 0;
    if (!TryStrToInt(Trim(std::string(s)), v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Read values are divided, not multiplied by the inexact 1/1000: a file
// read and saved again then holds the very values it was read with.
void Scale(TCykl& cycles, double factor, bool divide) {
    for (TCyklItem& c : cycles)
        for (TPunktItem& p : c.Punkt) {
            p.Xa = divide ? p.Xa / factor : p.Xa * factor;
            p.Xr = divide ? p.Xr / factor : p.Xr * factor;
        }
}

void PadLines(TCykl& cycles) {
    while (cycles.Count() < kFlatnessLineCount) cycles.Add();
}

}  // namespace

std::string FlatnessTrailer(const TFlatnessLayout& layout) {
    char text[96];
    std::snprintf(text, sizeof text, "methode: %d; axis number (h/v): %d / %d", layout.Method, layout.HorizontalLines,
                  layout.VerticalLines);
    return text;
}

TFlatnessLayout ParseFlatnessTrailer(std::string_view trailer) {
    const TFlatnessLayout failed{-1, -1, -1};
    TFlatnessLayout r;
    std::string_view s = trailer;
    const size_t colon = s.find(':');
    const size_t semicolon = s.find(';');
    if (colon == std::string_view::npos || semicolon == std::string_view::npos || semicolon < colon) return failed;
    if (!ToInt(s.substr(colon + 1, semicolon - colon - 1), r.Method)) return failed;
    s.remove_prefix(semicolon + 1);
    const size_t next = s.find(':');
    if (next == std::string_view::npos) return failed;
    s.remove_prefix(next + 1);
    const size_t slash = s.find('/');
    if (slash == std::string_view::npos) return failed;
    if (!ToInt(s.substr(0, slash), r.HorizontalLines)) return failed;
    if (!ToInt(s.substr(slash + 1), r.VerticalLines)) return failed;
    return r;
}

TFlatnessLayout ValidFlatnessLayout(const TFlatnessLayout& read) {
    const auto count = [](int n) { return n >= 3 && n <= 8 ? n : 3; };
    return {read.Method == 0 || read.Method == 1 ? read.Method : 0, count(read.HorizontalLines),
            count(read.VerticalLines)};
}

namespace {

constexpr char kLinesMark = 'F';

}  // namespace

std::string FlatnessLinesVariant(uint8_t linesMethod) {
    return StraightnessVariant(linesMethod, 0).substr(0, 1) + kLinesMark;
}

int RecordedLinesMethod(std::string_view variant) {
    if (variant.size() != 2 || variant[1] != kLinesMark) return -1;
    for (const uint8_t m : {smAngular, smWollaston, sm3D})
        if (FlatnessLinesVariant(m) == variant) return m;
    return -1;
}

bool SaveFlatnessFile(const std::string& fileName, TFlatnessRun& run, const TFlatnessLayout& layout,
                      uint8_t linesMethod, const TMeasurementFileContext& ctx) {
    TCykl copy;
    copy.Assign(run.Lines.CurrentCycles);
    Scale(copy, kStoredPerBase, false);
    // The file's header records the optics; the program's header stays as
    // it is, whether the file is written or not.
    TNaglowekPliku header = ctx.CurrentHeader;
    header.Wariant = FlatnessLinesVariant(linesMethod);
    const TMeasurementFileContext written{header,          ctx.Positioning3D, ctx.AngleUnit, ctx.ProgramMode,
                                          ctx.RotaryMode,  ctx.ApplyHeader,   ctx.Progress,  ctx.CodePage};
    if (!ZapiszCykle(copy, fileName, FlatnessTrailer(layout), written)) return false;
    run.SetSaved(true);
    return true;
}

bool LoadFlatnessFile(const std::string& fileName, TFlatnessRun& run, TMeasurementFileContext& ctx,
                      TFlatnessLayout& layout, int& linesMethod) {
    TCykl read;
    std::string trailer;
    // The variant of the header read: the header is taken in only once the
    // whole file has read.
    std::string variant;
    TMeasurementFileContext reading = ctx;
    reading.ApplyHeader = [&variant, &ctx](const TNaglowekPliku& h) {
        variant = h.Wariant;
        if (ctx.ApplyHeader) ctx.ApplyHeader(h);
    };
    // Files with the older header carry no trailer and take the defaults.
    TFlatnessLayout found{-1, -1, -1};
    // The trailer alone places the lines on the plate: a file cut inside it,
    // or one whose text does not give the method and both counts, would have
    // its lines drawn where they were not measured, so it is refused. The
    // trailer ends the file: bytes after it belong to no file of the family.
    const auto wholeTrailer = [&found](std::string_view text, int64_t bytesAfter) {
        found = ParseFlatnessTrailer(text);
        return bytesAfter == static_cast<int64_t>(kTrailerSize) && !(found == TFlatnessLayout{-1, -1, -1});
    };
    if (!WczytajCykle(read, fileName, true, trailer, reading, wholeTrailer)) {
        read.Clear();
        found = {-1, -1, -1};
        if (!ReadOldFlatnessFile(read, fileName, found.Method, found.HorizontalLines, found.VerticalLines, reading))
            return false;
    }
    Scale(read, kStoredPerBase, true);
    // Old layouts and other writers may hold fewer lines; every line index
    // the page offers must exist.
    PadLines(read);
    TStraightnessRun& lines = run.Lines;
    lines.CurrentCycles.Assign(read);
    lines.StraightnessRawCycles.Assign(read);
    SortCyclesByPosition(lines.CurrentCycles);
    PadLines(lines.StraightnessCycles);
    run.SetSaved(true);
    layout = ValidFlatnessLayout(found);
    linesMethod = RecordedLinesMethod(variant);
    return true;
}

std::vector<std::string> FlatnessExportLines(const TNaglowekPliku& header, const TCykl& lines,
                                             const TFlatnessExportSettings& settings, const TUnitSettings& units,
                                             const std::function<std::string(std::string_view)>& text,
                                             const TFormatSettings& fs) {
    std::vector<std::string> out;
    const TFlatnessLayout& layout = settings.Layout;
    const bool twoLines = settings.PageMode == 1 || settings.PageMode == 2;
    const bool grid = !twoLines && layout.Method == fmGrid;
    // Parallelism and squareness lie on their two lines whatever the map's
    // layout: they are headed with the optics they were measured by.
    if (twoLines) out.push_back(text("InfoMetPom") + ": " + text(settings.Method == sm3D ? "Info3D" : "InfoWoll"));
    else out.push_back(text("InfoMetPom") + ": " + text(grid ? "InfoSiat" : "InfoKoper"));
    if (grid) {
        out.push_back(text("InfoLiczOsPoz") + ": " + std::to_string(layout.HorizontalLines));
        out.push_back(text("InfoLiczOsPion") + ": " + std::to_string(layout.VerticalLines));
    }
    for (std::string& line : ExportHeaderLines(header, text)) out.push_back(std::move(line));

    // The lines of the layout, and any further line that holds points.
    const int laid = twoLines ? 2 : grid ? layout.HorizontalLines + layout.VerticalLines : 8;
    int count = 0;
    for (int n = 0; n < lines.Count(); ++n)
        if (n < laid || lines[n].Punkt.Count() > 0) count = n + 1;
    // The 3D optics measure the horizontal deviation too: every line of a
    // two-line run in 3D, and a 3D line taken from its file into any run,
    // whose horizontal values the other methods (which store 0) lack. Each
    // line then takes three columns.
    std::vector<bool> hasHorizontal(static_cast<size_t>(count), false);
    for (int n = 0; n < count; ++n) {
        const TPunkt& points = lines[n].Punkt;
        hasHorizontal[static_cast<size_t>(n)] = (twoLines && settings.Method == sm3D) ||
            std::any_of(points.begin(), points.end(), [](const TPunktItem& p) { return p.Xr != 0; });
    }
    const bool horizontal = std::find(hasHorizontal.begin(), hasHorizontal.end(), true) != hasHorizontal.end();
    const int columns = horizontal ? 3 : 2;
    const int position = IndeksJednostki(units, false);
    const int deviation = IndeksJednostki(units, true);
    const std::string ps(kUnitNames[static_cast<size_t>(position)]);
    const std::string ds(kUnitNames[static_cast<size_t>(deviation)]);
    std::string numbers = text("InfoNrCykl") + "\t";
    std::string titles = text("InfoNr") + "\t";
    int rows = 0;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            numbers += std::string(static_cast<size_t>(columns), '\t');
            titles += "\t\t";
        }
        numbers += std::to_string(n + 1) + "\t";
        titles += text("InfoDyst") + " [" + ps + "]\tHv [" + ds + "]";
        if (horizontal) titles += "\tHh [" + ds + "]";
        rows = std::max(rows, lines[n].Punkt.Count());
    }
    out.push_back(numbers);
    out.push_back(titles);
    for (int r = 0; r < rows; ++r) {
        std::string row = std::to_string(r) + ".\t";
        for (int n = 0; n < count; ++n) {
            if (n > 0) row += "\t\t";
            const TPunkt& points = lines[n].Punkt;
            if (r < points.Count()) {
                row += FormatMeasuredInUnit(units, position, points[r].Dystans, fs) + "\t" +
                    FormatMeasuredInUnit(units, deviation, points[r].Xa, fs);
                if (horizontal)
                    row += "\t" +
                        (hasHorizontal[static_cast<size_t>(n)] ? FormatMeasuredInUnit(units, deviation, points[r].Xr, fs)
                                                               : std::string("--"));
            } else {
                row += horizontal ? "--\t--\t--" : "--\t--";
            }
        }
        out.push_back(row);
    }
    return out;
}

bool WriteFlatnessExport(const std::string& fileName, const std::vector<std::string>& lines,
                         std::string_view codePage) {
    return SaveBytesAtomically(fileName, AnsiTextBytes(lines, codePage));
}

}  // namespace qmx
