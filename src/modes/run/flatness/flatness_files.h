// The flatness-family files (".dt5" flatness map, ".dt8" parallelism, ".dt6"
// squareness): a cycles file of the lines with the deviations in thousandths
// of the base unit and a trailer text carrying the flatness method and the
// grid's line counts; older files without the trailer are read through the
// old flatness layout. The text export is a tab-separated table of all lines
// in the ANSI code page with CR LF.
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

// Writes the run's lines (CurrentCycles) with the layout's trailer; the
// header as the context holds it. On success the run is saved.
bool SaveFlatnessFile(const std::string& fileName, TFlatnessRun& run, const TFlatnessLayout& layout,
                      const TMeasurementFileContext& ctx);
// Reads a cycles file (header applied), or else an old flatness file, into
// the run's lines: CurrentCycles sorted by position, StraightnessRawCycles in
// the file's order, each padded to sixteen lines, the run saved; layout gets
// the file's method and counts, made valid (the defaults for lines after the
// older header, which end the file). A current-layout file must end in its
// whole trailer with the method and both counts. False when neither reads:
// the run, the layout and the current header are untouched.
bool LoadFlatnessFile(const std::string& fileName, TFlatnessRun& run, TMeasurementFileContext& ctx,
                      TFlatnessLayout& layout);

// What an export is headed with: the run's own settings.
struct TFlatnessExportSettings {
    TFlatnessLayout Layout;  // the map's method and grid counts
    int PageMode = 0;  // FlatnessPageMode: 0 flatness map, 1 parallelism, 2 squareness
    int Method = 0;  // StraightnessMethod of the lines: 1 Wollaston, 2 3D optics
};

// The export's lines (without line ends), texts by text(key): the method (a
// map's layout with the grid's counts; for parallelism and squareness the
// optics), the header block, then each line's position and vertical
// deviation side by side, with the horizontal deviation too for lines of
// the 3D optics, "--" where a line is shorter. The lines of the layout are
// exported, and every further line holding points.
std::vector<std::string> FlatnessExportLines(const TNaglowekPliku& header, const TCykl& lines,
                                             const TFlatnessExportSettings& settings, const TUnitSettings& units,
                                             const std::function<std::string(std::string_view)>& text,
                                             const TFormatSettings& fs = LocaleFormatSettings());
// Writes the lines in the code page, each ended by CR LF; false on any
// input/output error.
bool WriteFlatnessExport(const std::string& fileName, const std::vector<std::string>& lines,
                         std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
