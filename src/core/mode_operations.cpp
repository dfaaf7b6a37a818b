/*
 * Finds, through the page table, the page that answers a request and hands the request to that
 * page's face. The virtual Face supplies the page objects, and no state is kept here.
 */
#include "core/mode_operations.h"

#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "core/page_table.h"

namespace qmx {

// The names are literals, so each view ends in its terminator.
const char* ModeButtonName(TModeButton button) { return kModeButtonNames[static_cast<size_t>(button)].data(); }

// A button listed in no row leads back to the menu page.
int ModeButtonPage(TModeButton button) {
    for (const TPageRow& row : PageTable())
        for (TModeButton b : row.Buttons)
            if (b == button) return row.Page;
    return pgMenu;
}

// A mode that no page answers for has nothing to ask, so the caller may go on.
bool IModeOperations::QuerySave(TCloseQuery mode) const {
    const int page = SaveQuestionPage(mode);
    return page < 0 ? true : Face(page).QuerySave();
}

// A flatness line shown on a straightness page is redirected first; the family step then turns a
// report or table into its measuring page. A page without a row keeps its own number.
IMeasurementMode& IModeOperations::RunFace(int page, bool flatnessLineMode, int flatnessPageMode) const {
    const int runPage = RunPageOf(page, flatnessLineMode, flatnessPageMode);
    const TPageRow* row = PageRow(runPage);
    return Face(row ? row->Family : runPage);
}

bool IModeOperations::RunHeld() const {
    // Views share their family's run, so asking the measuring pages is enough.
    for (const TPageRow& row : PageTable())
        if (row.Page == row.Family && Face(row.Page).HasData()) return true;
    return false;
}

void IModeOperations::ReportOutput(int page, TReportOutput output) const {
    if (PageHasReport(page)) Face(page).ReportOutput(output);
}

}  // namespace qmx
