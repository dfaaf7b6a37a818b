// The straightness page's ".dt4" file and its text export: the header's
// variant text carries the method (and the pitch/yaw angle unit), the
// deviations are stored in thousandths of the base unit, and the export is
// a tab-separated table of the shown line in the ANSI code page with CR LF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/straightness_run.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// "1", "2", "3" for angular, Wollaston, 3D; pitch/yaw "40" (arc seconds),
// "41" (µrad), "4" (degrees).
std::string StraightnessVariant(uint8_t method, int angleUnit);
// The method (and for '4' the angle unit) a variant gives: '1'..'4' set the
// method, anything else leaves both alone. After '4' a second character '0'
// gives arc seconds, any other µrad, and none (the variant "4") degrees.
void ApplyStraightnessVariant(std::string_view variant, uint8_t& method, int& angleUnit);

enum class TStraightnessFileRead {
    Read,
    Refused,  // unreadable or damaged
    AnglesIntoLine,  // a pitch/yaw file offered as a line of a flatness-family run
    OtherOptics,  // a line measured with optics other than the flatness-family run's lines
    NoHorizontal,  // a horizontal line asked of a file whose optics measured none
};

// Whether a line measured with the method holds horizontal deviations:
// only the 3D optics measure them; the others leave them zero.
bool StraightnessMethodHoldsHorizontal(uint8_t method);

// Reads a straightness file as one line of another measurement (a
// flatness-family run, the squareness of two files): its points as stored
// (deviations in thousandths) and the method its variant names (method
// stays as given for a file that names none). The context's header takes
// the file's. Refused: unreadable, or another page's file; AnglesIntoLine:
// a pitch/yaw file, whose values are angles, not heights.
TStraightnessFileRead ReadStraightnessLine(const std::string& fileName, TMeasurementFileContext& ctx, TPunkt& points,
                                           uint8_t& method);

// Reads fileName into the run: in line mode only the cycle lineCycle is
// replaced, otherwise the whole run becomes that one line (cycle 0). The raw
// list is the file's order, CurrentCycles sorted. False when the file is
// rejected: the run is untouched. The reference line runs through the end
// points again. A run of its own becomes the file's: method and unit come
// from the header's variant and DataSaved is set. In line mode the file is
// one line taken into a flatness-family run: the run keeps its method and
// unit, and holds what no file of its own holds yet (DataSaved cleared); a
// pitch/yaw file, whose values are angles, is refused there, and so is a
// line measured by another method than the run's lines (OtherOptics, with
// method set to the file's): its components are not the run's, and the run's
// file records one method for all its lines. The run's
// header (its variant too) stays the run's while any line holds points;
// into a run without any the file's header is applied.
TStraightnessFileRead LoadStraightnessFile(const std::string& fileName, TStraightnessRun& run, bool lineMode,
                                           int lineCycle, TMeasurementFileContext& ctx, uint8_t& method,
                                           int& angleUnit);
// Writes cycle of the run with the variant of method and unit. A run of its
// own is saved by it: the variant is set in the context's header and, on
// success, DataSaved. In line mode the file is a copy of one line of a
// flatness-family run, which only its own file saves: header and DataSaved
// stay as they are.
bool SaveStraightnessFile(const std::string& fileName, TStraightnessRun& run, bool lineMode, int cycle, uint8_t method,
                          int angleUnit, TMeasurementFileContext& ctx);

// The export's lines (without line ends), texts by text(key).
std::vector<std::string> StraightnessExportLines(const TNaglowekPliku& header, const TPunkt& points,
                                                 const TUnitSettings& units,
                                                 const std::function<std::string(std::string_view)>& text,
                                                 const TFormatSettings& fs = LocaleFormatSettings());
// The lines in the code page, each ended by CR LF. The Greek mu of "μrad",
// which the code page lacks, is written as the micro sign.
std::string StraightnessExportBytes(const std::vector<std::string>& lines,
                                    std::string_view codePage = kDefaultAnsiCodePage);
// Writes the bytes; false on any input/output error.
bool WriteStraightnessExport(const std::string& fileName, const std::string& bytes);

}  // namespace qmx
