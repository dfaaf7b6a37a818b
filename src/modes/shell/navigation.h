// Moving between the main window's pages without the window: the file
// named on the command line, re-entering the current page, the service
// page, what a mode button of the menu page sets up, the window caption of
// a measuring page and the pages' "&Menu" buttons back to the menu page.
// Window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/mode_operations.h"
#include "link/head_startup.h"

namespace qmx {

struct TMainFields;
struct TMainState;
struct TModeGlobals;

// The file named on the command line: presses its mode's button on the
// main-menu page, then runs that page's reader with the full name. False
// when the name is no measurement file or the reader failed.
bool OpenMeasurementFileOnPage(IModeOperations& ops, TMeasurementFileMode mode, const std::string& fullPath);

// Runs the entry of the current page again (after the rotary link or the
// readout's status bar is clicked); other pages nothing. Ask
// MayReenterCurrentMode first: the entry clears or restarts what it finds.
void ReenterCurrentMode(IModeOperations& ops, int page, bool rotaryMode);

// Whether the current page may be entered again (a lamp of the state bar,
// the laser switched on, the rotary link button). The entry starts the
// page afresh, so it is a way out of what the page holds: a run open is
// asked for first (confirmLeave, which finishes it as its Stop does when
// left; it answers true unasked with no run open), then, where the entry
// clears or restarts the run (positioning, velocity, straightness), the
// mode's question whether to save its data. False: the operator kept them,
// and the page, its run and its lamps stay as they were. Pages no entry
// runs on answer true unasked.
// A positioning run measured for an MPS axis is its set's: after the run
// open is asked for, returnToMPSSet takes it to the set as the page's own
// Back does (the MPS page shown) and the answer is false, nothing more to
// enter; no positioning run of its own is asked for or started.
bool MayReenterCurrentMode(IModeOperations& ops, const TMainState& state, int page,
                           const std::function<bool()>& confirmLeave, const std::function<void()>& returnToMPSSet = {});

// The page the service page opens from, remembered for its back button;
// returns the page to show (12). The service page takes the measuring
// page's readings away: a run open there is asked for first (confirmLeave,
// which finishes it as its Stop does when left); kept, the current page
// stays and is returned.
int OpenServicePage(TMainFields& fields, int currentPage, const std::function<bool()>& confirmLeave = {});

// The page whose run, questions and files count while a page is shown:
// that page, or under the service page the page it was opened from.
int PageHoldingRun(int shownPage, int pageBeforeService);

// The save question closing the program asks over the page shown: that of
// the page holding the run (a flatness line's: its map's). Under the
// multi-axis mode the readout, the road to an axis, holds the set.
TCloseQuery CloseQueryOfProgram(int shownPage, const TMainState& state);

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

// Enters a page of the start-up's "--page=N" the one way the menus enter
// it, so that it is set up as after a click: a page of a mode button by
// that button; the result pages of a mode (positioning report and table,
// straightness 3D and table) by their mode's button, then their own entry.
// False for the pages no mode enters (intro, menu, service): the caller
// shows them as they are.
bool EnterPageAsTheMenusDo(IModeOperations& ops, int page);

// ---- mode buttons, captions and the way back to the menu page ----------------

// What a mode button sets before its page shows, as the page's own button
// does: the measured quantity (MeasurementKind), the rotary mode, the
// straightness method of pitch/yaw and of the flatness map, the flatness
// page's mode and line mode with its first line, and no run in progress;
// the held run's record starts afresh with that kind (a fresh run).
// Clearing the mode's data and forgetting the file name are the page's.
void SetUpModeButton(TMainState& state, TModeButton button);

// The window caption of a page after the program's name and " - ": the
// mode's caption key, on the positioning and straightness measuring pages
// " - ", "InfoMetPom", ": " and the method, on the result pages " - " and
// the file part of fileName ("untitled" when empty). The rotary variant of
// the positioning pages has its own key, "CapRotary". The velocity, FFT and
// dynamic pages are measuring pages until their results show (results):
// then they name the file too. Empty for the pages that are no
// measurement's (the caller leaves the caption alone). heldMethod: the
// method of the run the page holds (the positioning run's, the straightness
// line's optics), named instead of the next run's from the mode switches.
std::string ModePageCaption(int page, const TModeGlobals& modes, const std::string& fileName,
                            const std::function<std::string(const char*)>& text, bool results = false,
                            std::optional<uint8_t> heldMethod = std::nullopt);

// The whole window caption of a page of the measurement family: the
// program's name ("CapKalvimorZNR" for a second-line head, else
// "CapKalvimor"), then " - " and ModePageCaption. Empty for the pages that
// are no measurement's (the caller leaves the caption alone).
std::string FamilyPageCaption(int page, const TModeGlobals& modes, bool znrHead, const std::string& fileName,
                              const std::function<std::string(const char*)>& text, bool results = false,
                              std::optional<uint8_t> heldMethod = std::nullopt);

// A caption that names the file before (its file part, "untitled" for
// none) as its last part names the file after instead; any other caption
// stays as it is. After a save or an open the caption follows the file.
std::string CaptionFollowingFile(const std::string& caption, const std::string& before, const std::string& after);

// Whether a caption's last part names the file (its file part, "untitled"
// for none): a page showing its results, whose caption a language switch
// draws again in the same form.
bool CaptionNamesFile(const std::string& caption, const std::string& fileName);

// The "&Menu" button of each measuring page, by its page.
struct TPageMenuButton {
    int Page;
    std::string_view Name;
};
std::span<const TPageMenuButton> PageMenuButtons();

// The "&Menu" button of a measuring page: a run open and the mode's unsaved
// data are asked about first (confirmLeave, which finishes a run the
// operator leaves, then the mode's save question; the readout asks only
// about its recorder's recording), then what the page's button clears is cleared (the rotary
// mode, the flatness page's mode, the circularity mode). True: show the
// menu page. A page without the button answers false.
bool LeaveForMenu(int page, TModeGlobals& modes, IModeOperations& ops, const std::function<bool()>& confirmLeave);

}  // namespace qmx
