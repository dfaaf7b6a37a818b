// The flatness-family files (".dt5" flatness map, ".dt8" parallelism, ".dt6"
// squareness): a cycles file of the lines with the deviations in thousandths
// of the base unit and a trailer text carrying the flatness method and the
// grid's line counts; older files without the trailer are read through the
// old flatness layout. The header's variant records the straightness method
// the lines were measured with. The text export is a tab-separated table of
// all lines in the ANSI code page with CR LF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/flatness_run.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// The method and the grid's line counts a file carries (the settings
// FlatnessMethod, FlatnessHorizontalLines and FlatnessVerticalLines).
struct TFlatnessLayout {
    int Method = 0;
    int HorizontalLines = 3;
    int VerticalLines = 3;
    bool operator==(const TFlatnessLayout&) const = default;
};

// "methode: %d; axis number (h/v): %d / %d".
std::string FlatnessTrailer(const TFlatnessLayout& layout);
// Method, h and v of a trailer; all three -1 when any does not convert.
TFlatnessLayout ParseFlatnessTrailer(std::string_view trailer);
// A method other than 0 or 1 becomes 0, a count outside 3..8 becomes 3.
TFlatnessLayout ValidFlatnessLayout(const TFlatnessLayout& read);

// The header's variant of a family file: the straightness file's variant of
// the lines' method ("1" angular, "2" Wollaston, "3" 3D) followed by "F".
// Files of earlier versions carry whatever variant the header held when they
// were written (a straightness file's "2" read before, a positioning "1"),
// which says nothing about their lines: the mark tells a recorded method from
// these. Readers of the family's layout take no variant, so the file reads
// there as before.
std::string FlatnessLinesVariant(uint8_t linesMethod);
// The straightness method a family file's variant records, or -1 when it
// records none.
int RecordedLinesMethod(std::string_view variant);

// Writes the run's lines (CurrentCycles) with the layout's trailer; the
// header as the context holds it, its variant recording linesMethod (the
// context's header itself is not changed). On success the run is saved.
bool SaveFlatnessFile(const std::string& fileName, TFlatnessRun& run, const TFlatnessLayout& layout,
                      uint8_t linesMethod, const TMeasurementFileContext& ctx);
// Reads a cycles file (header applied), or else an old flatness file, into
// the run's lines: CurrentCycles sorted by position, StraightnessRawCycles in
// the file's order, each padded to sixteen lines, the run saved; layout gets
// the file's method and counts, made valid (the defaults for lines after the
// older header, which end the file). A current-layout file must end in its
// whole trailer with the method and both counts. linesMethod gets the
// straightness method the file records, -1 for none (an older file, one of
// the old layout). False when neither reads: the run, the layout, the
// method and the current header are untouched.
bool LoadFlatnessFile(const std::string& fileName, TFlatnessRun& run, TMeasurementFileContext& ctx,
                      TFlatnessLayout& layout, int& linesMethod);

// What an export is headed with: the run's own settings.
struct TFlatnessExportSettings {
    TFlatnessLayout Layout;  // the map's method and grid counts
    int PageMode = 0;  // FlatnessPageMode: 0 flatness map, 1 parallelism, 2 squareness
    int Method = 0;  // StraightnessMethod of the lines: 1 Wollaston, 2 3D optics
};

// The export's lines (without line ends), texts by text(key): the method (a
// map's layout with the grid's counts; for parallelism and squareness the
// optics), the header block, then each line's position and vertical
// deviation side by side, "--" where a line is shorter. When a line holds
// horizontal deviations (each line of a two-line run in 3D optics, and on
// any page a line holding a horizontal value other than 0, as a 3D line
// taken from its file does) every line takes a horizontal column, "--" in
// it for a line without them. The lines of the layout are exported, and
// every further line holding points.
std::vector<std::string> FlatnessExportLines(const TNaglowekPliku& header, const TCykl& lines,
                                             const TFlatnessExportSettings& settings, const TUnitSettings& units,
                                             const std::function<std::string(std::string_view)>& text,
                                             const TFormatSettings& fs = LocaleFormatSettings());
// Writes the lines in the code page, each ended by CR LF; false on any
// input/output error.
bool WriteFlatnessExport(const std::string& fileName, const std::vector<std::string>& lines,
                         std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
