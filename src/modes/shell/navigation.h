// Moving between the main window's pages without the window: the file
// named on the command line, re-entering the current page, and the
// service page.
#pragma once

#include <string>

#include "link/head_startup.h"

namespace qmx {

class IModeOperations;
struct TMainFields;

// The file named on the command line: presses its mode's button on the
// main-menu page, then runs that page's reader with the full name. False
// when the name is no measurement file or the reader failed.
bool OpenMeasurementFileOnPage(IModeOperations& ops, TMeasurementFileMode mode, const std::string& fullPath);

// Runs the entry of the current page again (after the rotary link or the
// readout's status bar is clicked); other pages nothing.
void ReenterCurrentMode(IModeOperations& ops, int page, bool rotaryMode);

// The page the service page opens from, remembered for its back button;
// returns the page to show (12).
int OpenServicePage(TMainFields& fields, int currentPage);

// Pages the menus open only through the service code (the service page).
bool IsGuardedPage(int page);

// Where the start-up ends when the command line asks for a page
// ("--page=N", a view aid): a page of the notebook is shown, unless the
// menus guard it; then the menu page shows and the service code is asked
// for, which opens the page as it does from the menus. No page asked for,
// or none of the notebook: the menu page.
struct TStartPage {
    int Page = 1;
    bool AskServiceCode = false;
    bool operator==(const TStartPage&) const = default;
};
TStartPage StartPageAfterStartup(int requested);

}  // namespace qmx
