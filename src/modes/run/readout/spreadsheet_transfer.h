// The readout page's side of the spreadsheet transfer: the two toggle
// buttons that start a sheet in the workbook application or the office
// suite, the trigger that arms the one-shot 100 ms timer with a beep, and
// the timer's tick that appends one row to the sheet of the button that is
// down. A failed start or append releases the button and names the
// application in "ErrOleStart" / "ErrOleDod". The sheet itself (start,
// header, rows) is TSpreadsheetExport's.
//
// Window thread only: the trigger comes from the signal thread through its
// synchronized call. The window implements ISpreadsheetTransferView over
// LinioweExcelSpeedButton, LinioweCalcSpeedButton and DodajWartoscOleTimer.
#pragma once

#include <string>
#include <string_view>

#include "exports/spreadsheet_export.h"

namespace qmx {

enum class TSheetApplication { Excel, Calc };

class ISpreadsheetTransferView {
public:
    virtual ~ISpreadsheetTransferView() = default;
    virtual bool ButtonDown(TSheetApplication application) const = 0;
    virtual void ReleaseButton(TSheetApplication application) = 0;
    // A message box with the error icon and the caption "ErrInfo".
    virtual void ShowError(const std::string& text) = 0;
    virtual void BringMainWindowToFront() = 0;
    virtual void DefaultBeep() = 0;
    // DodajWartoscOleTimer (re-enabling a running timer does not restart it).
    virtual void EnableRowTimer(bool enabled) = 0;
};

class TSpreadsheetTransfer {
public:
    TSpreadsheetTransfer(TSpreadsheetExport& exporter, TLanguageLookup language, ISpreadsheetTransferView& view)
        : export_(exporter), language_(std::move(language)), view_(view) {}

    // LinioweExcelSpeedButtonClick / the Calc button's click: the button's
    // state is already the new one.
    void ButtonClick(TSheetApplication application);
    // TOdczytSygnaluThread.ReadoutTrigger on the readout and service pages.
    void Trigger();
    // DodajWartoscOleTimerTimer: one row for the button that is down.
    void RowTimerTick();

private:
    static std::string_view AppName(TSheetApplication application);

    TSpreadsheetExport& export_;
    TLanguageLookup language_;
    ISpreadsheetTransferView& view_;
};

}  // namespace qmx
