// What a measurement page asks of the main window that holds it. The window
// implements it; a page never includes the application's headers, and pages
// never include each other's. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qmx {

// While samples come in, a page has its status bar's count refreshed at most
// this often (ms): a few times a second reads as counting.
inline constexpr uint64_t kRunStatusRefreshMs = 200;

class TComponent;
class TObject;
class TImage;
class TStatusBar;
class TCustomChart;
class TMainState;
class IDialogService;
class TLanguage;
class IModeReports;
struct TNaglowekPliku;

class IPageHost {
public:
    virtual ~IPageHost() = default;

    // The window's shared state (modes, fields, collections, settings).
    virtual TMainState& State() = 0;
    // The owner of the page's controls (the main window).
    virtual TComponent& ControlOwner() = 0;
    // The language text of a key in force.
    virtual std::string Text(std::string_view key) const = 0;
    // The language in force and the dialogs (message boxes, file dialogs).
    virtual const TLanguage& Language() const = 0;
    virtual IDialogService& Dialogs() = 0;
    // The report forms' calls.
    virtual IModeReports& Reports() = 0;
    // The check mark of a main-menu item, by its menu entry's name (false:
    // unchecked or no such entry).
    virtual bool MenuChecked(std::string_view item) const = 0;
    // The information status bar the window keeps on a page (nullptr: none).
    virtual TStatusBar* InfoStatusBar(int page) = 0;

    // ---- the window ----
    // The one way the program mode changes (pages: core/main_pages.h's pg…).
    virtual void SetProgramMode(int page) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The family's caption of a page (navigation.h's FamilyPageCaption with
    // the head line and the current file name).
    virtual void ShowPageCaption(int page) = 0;
    // The texts a page window makes from language keys itself (legend
    // entries, list lines): `show` makes them again whenever the operator
    // changes the language. One per window; nullptr removes it (the
    // window's destructor).
    virtual void SetLanguageTexts(const void* window, std::function<void()> show) = 0;
    // The same for a page's results view, which names the file.
    virtual void ShowResultsCaption(int page) = 0;
    virtual void UpdateMenus() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void ApplyUnitsAndPrecision() = 0;
    // Enters the page in force again (status-bar clicks, the configuration).
    virtual void ReenterCurrentMode() = 0;
    // The run flag, the window's and the acquisition's copy together.
    virtual void SetMeasurementRunning(bool running) = 0;
    // Leaving a running measurement: false when the operator stays.
    virtual bool ConfirmLeaveMeasurement() = 0;
    // File/Open; the report page's add-file button passes itself.
    virtual void OtworzMenuItemClick(TObject* sender) = 0;
    // File/Save As, as the save questions run it; true when the page's file
    // was written now (not after a cancelled dialog or a failed write).
    virtual bool SaveRun() = 0;

    // ---- results ----
    // Date, time and meteo into the current header; only when this session
    // measured into the run (a file read alone keeps its header).
    virtual void StampMeasurementHeader() = 0;
    // The header of a file the page has read whole into the current header
    // (its texts, in the temperature unit in force; not the variant).
    virtual void ApplyFileHeader(const TNaglowekPliku& fromFile) = 0;
    virtual void AttachMeasuringBar(TCustomChart& chart, bool moveOnly) = 0;
    virtual void DetachMeasuringBar(TCustomChart& chart) = 0;
    // The current chart's measuring bar drawn again after a dialog or report.
    virtual void MeasuringBarReset() = 0;

    // ---- pictures ----
    virtual void LoadPicture(TImage& image, const std::string& name) = 0;
};

}  // namespace qmx
