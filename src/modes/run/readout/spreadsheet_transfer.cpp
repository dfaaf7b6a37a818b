/*
 * Passes button clicks and timer ticks on to the exporter and keeps no record of its own of which
 * sheet is active: the button's state decides that at each tick.
 */
#include "modes/run/readout/spreadsheet_transfer.h"

namespace qmx {

std::string_view TSpreadsheetTransfer::AppName(TSheetApplication application) {
    return application == TSheetApplication::Excel ? kExcelAppName : kCalcAppName;
}

void TSpreadsheetTransfer::ButtonClick(TSheetApplication application) {
    // Released: no further rows; the open sheet stays as it is.
    if (view_.ButtonDown(application)) {
        const bool started =
            application == TSheetApplication::Excel ? export_.StartExcelExport() : export_.StartCalcExport();
        if (!started) {
            view_.ReleaseButton(application);
            view_.ShowError(OleErrorText(language_, "ErrOleStart", AppName(application)));
        }
    }
    view_.BringMainWindowToFront();
}

void TSpreadsheetTransfer::Trigger() {
    view_.EnableRowTimer(true);
    view_.DefaultBeep();
}

void TSpreadsheetTransfer::RowTimerTick() {
    for (TSheetApplication application : {TSheetApplication::Excel, TSheetApplication::Calc}) {
        if (!view_.ButtonDown(application)) continue;
        const bool added = application == TSheetApplication::Excel ? export_.AddExcelRow() : export_.AddCalcRow();
        if (!added) {
            view_.ReleaseButton(application);
            view_.ShowError(OleErrorText(language_, "ErrOleDod", AppName(application)));
        }
        // Excel is asked first and the loop ends at the first button found down, so one tick
        // appends at most one row.
        break;
    }
    // Makes the timer one-shot; left enabled, it would append a further row at every interval.
    view_.EnableRowTimer(false);
}

}  // namespace qmx
