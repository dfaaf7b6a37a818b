/*
 * Supplies report forms with texts and page file names, and chooses which cycles a report table
 * shows and how its lines are numbered. The table sources are worked out from the current page and
 * the flatness mode, where mode 3 means no flatness measurement.
 */
#include "reports/forms/report_context.h"

#include "core/language.h"
#include "core/main_pages.h"
#include "core/startup_sequence.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

// Defined here, where TBitmap is complete: the header only declares it, and the unique_ptr members
// need the full type to delete it.
TChartPagePictures::TChartPagePictures() = default;
TChartPagePictures::~TChartPagePictures() = default;

TReportContext::TReportContext(TReportServices services) : services_(std::move(services)) {}
TReportContext::~TReportContext() = default;

std::string TReportContext::Text(const std::string& key) const {
    return services_.Language ? services_.Language->GetLanguageText(key) : std::string();
}

// The naming function goes before the page files; with neither set it throws, so no caller gets an
// empty name.
std::string TReportContext::NewPageFile() {
    if (services_.NewPageFile) return services_.NewPageFile();
    if (!services_.PageFiles) throw std::runtime_error("No report page files");
    return services_.PageFiles->NewPageFile();
}

TTableSource PointTableSource(const TReportContext& context) {
    TTableSource s;
    s.Cycles = context.CurrentCycles();
    s.ReportCycles = context.ReportCycles();
    s.BackwardMeasured = context.BackwardMeasured();
    s.Axis = context.Numbering.PositioningTableAxis;
    const bool flatnessFamily = context.FlatnessPageMode() != 3;
    s.CountCyclesFromOne = flatnessFamily;
    // Page 7 in mode 3 keeps the default first cycle; in other modes it starts at the selected
    // one.
    if (context.ProgramMode() == 7 && flatnessFamily) s.FirstCycle = context.StraightnessSelectedCycle();
    return s;
}

TTableSource StraightnessTableSource(const TReportContext& context) {
    TTableSource s;
    s.Cycles = context.StraightnessCycles();
    if (context.FlatnessPageMode() == 3) {
        s.CycleHeaders = false;  // a straightness run's rows run on
        return s;
    }
    // The flatness family's lines under their numbers, from 1: the hub's
    // report every line it evaluated, a line's pages the line they show.
    s.CountCyclesFromOne = true;
    if (context.ProgramMode() != pgFlatness) {
        s.FirstCycle = context.StraightnessSelectedCycle();
        s.OnlyFirstCycle = true;
    }
    return s;
}

bool ReportTableIsStraightness(int page) {
    return page == pgStraightness || page == pgStraightness3D || page == pgStraightnessTable || page == pgFlatness;
}

}  // namespace qmx
