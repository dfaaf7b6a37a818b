// The measurement pages of the main notebook, each listed once: the mode
// buttons that lead to it, whose save question it answers, the file kinds
// it reads and writes (dialog texts, extension, folder, recent-files list),
// whether it exports a text table and prints a report, and how it is
// entered again. The main window, the File menu, the recent files, the
// command line and "--page" read these rows instead of asking page by page;
// the page's face (core/measurement_mode.h) does the work. Constant data,
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "core/recent_files.h"
#include "core/startup_sequence.h"

namespace qmx {

// One kind of measurement file. The file's reader and writer are the face
// of Page.
struct TModeFileRow {
    std::string_view DialogKey;  // its text: description "(...)" and filter, "%s" twice for the extension
    std::string_view NameKey;  // the first part of a proposed file name
    std::string_view Extension;  // without the dot
    int FolderIndex = 0;  // into TMainFields::ModeFolders
    int Page = pgIntro;  // the page whose face reads and writes it
    TModeButton Button = TModeButton::Readout;  // sets the mode up before a file of the command line is read
    TRecentList Recent = TRecentList::Positioning;
};

// Which of a page's file kinds is in force.
enum class TFileVariant : uint8_t {
    Single,  // the one kind
    ByRotaryMode,  // linear, rotary
    ByFlatnessPageMode,  // map, parallelism, squareness
};

// How the page's entry runs again (the rotary link or a status bar clicked,
// the end of the service page).
enum class TReentry : uint8_t {
    None,
    ModeButton,  // its family's mode button, as from the menu page
    Enter,  // its entry, computed afresh
    EnterShown,  // its entry, showing what it holds
    FreshRun,  // re-applied with force: cleared data, as after a change of method
};

struct TPageRow {
    int Page = pgIntro;
    // The measuring page of the family (positioning, straightness): its
    // buttons set the family up, its face holds the run and its files.
    int Family = pgIntro;
    // The mode buttons of the menu page that lead here (on the family's row).
    std::span<const TModeButton> Buttons;
    TCloseQuery SaveQuery = TCloseQuery::None;
    std::span<const TModeFileRow> Files;  // by Variant; empty: no files
    TFileVariant Variant = TFileVariant::Single;
    bool ExportsText = false;  // File/Export writes the linear kind's text table
    bool HasReport = false;  // File/Print and File/Print preview
    TReentry Reentry = TReentry::None;
};

// Every measurement page, by page number.
std::span<const TPageRow> PageTable();
// The row of a page; nullptr for the pages that hold no measurement (intro,
// menu, service, the empty page 13).
const TPageRow* PageRow(int page);

// The file kind in force on a page; none on pages without files.
std::optional<TModeFileRow> FileRowForPage(int page, bool rotaryMode, int flatnessPageMode);
// The kind a page exports as a text table: the positioning pages always take
// the linear kind, also for a rotary run; the MPS page exports nothing.
std::optional<TModeFileRow> ExportRowForPage(int page, int flatnessPageMode);
// The kind of a file name's extension (any case); none for other files.
std::optional<TModeFileRow> FileRowOfExtension(std::string_view fileName);
// Whether the page has a report to print or preview.
bool PageHasReport(int page);
// The page whose face answers a mode's save question (-1 for None).
int SaveQuestionPage(TCloseQuery mode);
// The family mode button of a page in force (rotary or linear positioning).
std::optional<TModeButton> FamilyButton(int page, bool rotaryMode);

// The flatness-family run a page shows: its flatness page mode (0 map,
// 1 parallelism, 2 squareness) on the flatness page and on the straightness
// pages in line mode, where they measure one of its lines; -1 elsewhere.
int FlatnessRunShown(int page, bool flatnessLineMode, int flatnessPageMode);
// The page whose run a page shows, whose file is that run's and whose save
// question answers for it: the flatness page for the line of a flatness-family
// run, else the page itself.
int RunPageOf(int page, bool flatnessLineMode, int flatnessPageMode);
// The page whose entry starts the head for the run a page shows: the
// positioning report and table show the positioning page's run, the
// straightness chart and table pages the straightness page's; every other
// page its own. Their Next, Repeat or New find the head as that page left it.
int MeasuringPageOf(int page);
// The straightness method a run measures with when `chosen` is asked for:
// the flatness map always measures angular, parallelism and squareness keep
// Wollaston optics and take anything else in 3D, a straightness run of its
// own (flatnessRun -1) the method chosen.
uint8_t StraightnessMethodOfRun(int flatnessRun, uint8_t chosen);

}  // namespace qmx
