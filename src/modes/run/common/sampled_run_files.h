// The files of the FFT (".dt7") and dynamic (".dt10") pages and their text
// exports. A read goes through a file context bound to a scratch header: the
// file is checked whole before the run, CurrentHeader and the recent list
// change, so a refused file leaves everything as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/sample_scaling.h"
#include "evaluation/sampled_runs.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// What reading and writing change besides the run.
struct TSampledFileContext {
    TNaglowekPliku& CurrentHeader;
    // Takes a file's header into CurrentHeader (the header services'
    // ApplyFileHeader).
    std::function<void(const TNaglowekPliku&)> ApplyHeader;
    std::string CodePage{kDefaultAnsiCodePage};
};

// The variant an FFT (or circularity) file is written with: no dynamic rate
// and no straightness method.
inline constexpr std::string_view kFFTFileVariant = "0";
// The first cycle's points under the current header, with kFFTFileVariant.
// False on any failure.
bool WriteFFTFile(const TFFTRun& run, const std::string& fileName, TSampledFileContext& ctx);
// Whether a points file's variant may be an FFT file's: not a dynamic run's
// rate nor a straightness method other than the angular one.
bool IsFFTFileVariant(std::string_view variant);
// Replaces the run (three cycles, the points in the first) and applies the
// header only when the whole file was read and is an FFT file.
bool ReadFFTFile(TFFTRun& run, const std::string& fileName, TSampledFileContext& ctx);

// The variant is the run's rate, plus 1 when the run was taken in fast mode
// (by the run, not by the head connected now).
bool WriteDynamicFile(const TDynamicRun& run, const std::string& fileName, TSampledFileContext& ctx);
// Refuses a file whose variant is no rate of the table; the run, its rate
// and mode and CurrentHeader stay as they were then.
bool ReadDynamicFile(TDynamicRun& run, const std::string& fileName, TSampledFileContext& ctx);

// The text exports: the header block's lines, the column line, one line per
// sample; CRLF lines in the ANSI code page. Text looks up language texts.
struct TSampledExportContext {
    std::vector<std::string> HeaderLines;  // the text exports' header block
    std::function<std::string(std::string_view)> Text;
    TUnitSettings Units;
    int DistanceUnit = 0;  // ReadoutDistanceUnit
    int VelocityUnit = 0;  // ReadoutVelocityUnit
    // The FFT page measures circularity: a sample's Xa is the return pass's
    // reading (a distance), and there is no acceleration.
    bool Circularity = false;
    // The dynamic run's conversion, as its chart is drawn.
    TSampleScalingContext DynamicScaling;
    TFormatSettings Format = LocaleFormatSettings();
    std::string CodePage{kDefaultAnsiCodePage};
};
// Time i / the record's rate (s) with two decimals, distance, velocity and acceleration;
// in circularity the first pass's and the return pass's readings, both in
// the distance unit.
bool WriteFFTExport(const TFFTRun& run, const std::string& fileName, const TSampledExportContext& ctx);
// Time i / rate with two decimals, the distance as the distance chart draws
// it (DynamicScaling: resolution, optics type, the head line; in its distance
// unit, named in the column's title) with 20 significant digits and 12
// decimals, a trailing tab (the "InfoPrzy" column has no values).
bool WriteDynamicExport(const TDynamicRun& run, const std::string& fileName, const TSampledExportContext& ctx);

}  // namespace qmx
