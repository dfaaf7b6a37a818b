// The main window's menu bar without the window: the menus and their items
// in order, each with its visible, enabled and checked state. UpdateMenus
// sets them for a page from the mode switches; the window copies its real
// menu's states in before and the model's states out after, so an item a
// page does not name keeps what it had.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_state.h"
#include "core/recent_files.h"

namespace qmx {

struct TMenuEntry {
    std::string Name;
    std::string Caption;
    std::string Hint;  // a recent-file item: the full file name
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    // Items of one radio group (non-zero) within a menu exclude each other.
    int RadioGroup = 0;
    // The operator's choice checks it or takes the check off.
    bool Toggles = false;
    std::string ShortCut;  // "Ctrl+O"; empty: none
    std::vector<TMenuEntry> Items;

    // An item named "N…" whose caption is "-".
    bool IsSeparator() const;
};

class TMainMenuModel {
public:
    // The menus as designed: every top-level item hidden, the items below
    // them shown and enabled, the printer-settings item hidden, automatic
    // acceptance and automatic targets checked, and the four recent-file
    // items after PlikListaMenuItem.
    static TMainMenuModel Design();

    std::vector<TMenuEntry> Menus;

    // nullptr when there is no such item (top-level or below).
    TMenuEntry* Find(std::string_view name);
    const TMenuEntry* Find(std::string_view name) const;
    TMenuEntry& Item(std::string_view name);  // std::out_of_range when missing
    const TMenuEntry& Item(std::string_view name) const;
    // Checks an item; the other items of its radio group are unchecked.
    void Check(std::string_view name, bool checked = true);
    // Every entry, top-level first then its items, in order.
    void ForEach(const std::function<void(TMenuEntry&)>& f);
};

// The name of the recent-file item at place i (0..3).
std::string RecentFileItemName(int place);

// What the menu depends on besides the page.
struct TMenuInputs {
    int Page = pgIntro;
    bool Running = false;  // R: a run is open (going, or cut and not finished yet)
    bool HasData = false;  // D: the current mode has data to write (IMeasurementMode::Writable)
    bool RotaryMode = false;  // the link's: the next reading's axis kind
    bool RotaryRun = false;  // the held run's record's axis kind
    uint8_t PositioningMethod = 0;
    uint8_t StraightnessMethod = 0;
    uint8_t FlatnessPageMode = 0;
    bool CircularityMode = false;
};

// The inputs of the main window's state; D is what the page shown says of
// its own run (each page keeps its points where it measures them).
TMenuInputs MenuInputsOf(const TMainState& state, bool pageHasData);

// The recent-file list a page shows; none for pages without a File menu.
std::optional<TRecentList> RecentListOfPage(const TMenuInputs& in);

// Sets the menu for the page. processMessages runs first on the pages that
// hide everything (may be empty). The recent-file items and their separator
// follow recent's list for the page.
void UpdateMenus(TMainMenuModel& menu, const TMenuInputs& in, const TRecentFiles& recent,
                 const std::function<void()>& processMessages = {});

}  // namespace qmx
