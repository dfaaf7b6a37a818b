// The report engine's context: what every page printer, preview and report
// of one program shares — the printers, the dialog service, the window
// thread's dispatcher, the temporary folder, whether a page file was loaded,
// the preview-interface factory, the hyperlink sources and the export-filter
// library — and the seams through which a page printer talks to the windows
// attached to it.
//
// The application owns one TRpEngine (tests make their own) and passes it to
// every page printer. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_printer_settings.h"
#include "reports/engine/rp_units.h"

namespace qmx {

class TApplication;
class TCanvas;
class TComponent;
class TCustomForm;
class TRpPrinter;
class TRpXMLPreviewInterface;

// A window that shows a page printer's progress: a preview control or the
// progress form. The page printer posts to it through the dispatcher; a post
// that arrives after the target (or the page printer) is gone is dropped.
class IRpProgressTarget {
public:
    virtual ~IRpProgressTarget() = default;
    // The progress percentage changed (the target reads the page printer's).
    virtual void ProgressChanged(int percent) = 0;
    // pages pages can be shown.
    virtual void PagesAvailable(int pages) = 0;
    // Expires when the target goes.
    virtual std::weak_ptr<void> TargetToken() const = 0;
};

// The report control behind a page printer.
class IRpReportWindow {
public:
    virtual ~IRpReportWindow() = default;
    // The held pages are to be printed by the report itself (posted).
    virtual void PrintRequested() = 0;
    // The preview on printer's pages closed (called at once); the report
    // may free printer.
    virtual void PreviewClosed(TRpPrinter& printer) = 0;
    // Expires when the report goes.
    virtual std::weak_ptr<void> ReportToken() const = 0;
};

// A preview window kind: shows a page printer's pages.
class IRpPreviewInterface {
public:
    virtual ~IRpPreviewInterface() = default;
    // Opens a preview and returns its window (nullptr: none to keep).
    virtual TCustomForm* Show(TRpPrinter& printer) = 0;
    virtual void ShowModal(TRpPrinter& printer) = 0;
};
// Makes the preview interface (owner nullptr for a modeless preview, the
// application for a modal one).
using TRpPreviewInterfaceFactory = std::function<std::unique_ptr<IRpPreviewInterface>(TComponent* owner)>;

// The engine's preview until the program installs the standard preview
// window: shows nothing.
TRpPreviewInterfaceFactory NoPreviewFactory();

// A source of internal links: a link beginning with Prefix is handed to
// Handler with the rest of the link after the prefix.
struct TRpHyperlinkSource {
    std::string Prefix;
    std::function<void(TRpPrinter& printer, const std::string& rest)> Handler;
};

struct TRpEngineServices {
    TPrinters& Printers;
    IDialogService& Dialogs;
    IDispatcher& Dispatcher;
    TTempFolder& TempFolder;
    // Owner of the progress form; nullptr: page printers show no progress form.
    TApplication* Application = nullptr;
    // Lets the window thread's queue run once; default: the application's.
    std::function<void()> ProcessMessages;
    // Expressions: the clock of TIME, DATE and the start time (nullptr: the
    // system clock), the locale of their texts and numbers, and the
    // application title (the variable APPNAME).
    IClock* Clock = nullptr;
    TFormatSettings FormatSettings = LocaleFormatSettings();
    std::string AppName;

    // ---- report layout ----
    // Makes the reference device reports measure text on and page
    // recordings are made for (MeasureDC). Unset: a small image canvas at
    // the screen's resolution (the application's screen, 96 without one).
    // Layout tests give a TRecordingCanvas (fixed 7 x 13-pixel characters).
    std::function<std::unique_ptr<TCanvas>()> MeasureDevice;
    // The system measures in inches; unset: the locale's measurement setting.
    std::optional<bool> Imperial;
    // Colours the screen shows (negative: unlimited); unset: the screen's.
    std::optional<int64_t> ScreenColors;
    // The program's start (AppStartTime, AppStartDate) when the engine is
    // made later; unset: the engine's making.
    std::optional<TDateTime> StartTime;
};

class TRpEngine {
public:
    // registry: the program's one class registry (outlives the engine);
    // reports read from streams create their classes from it.
    TRpEngine(TClassRegistry& registry, TRpEngineServices services);
    ~TRpEngine();
    TRpEngine(const TRpEngine&) = delete;
    TRpEngine& operator=(const TRpEngine&) = delete;

    TPrinters& Printers() const { return services_.Printers; }
    IDialogService& Dialogs() const { return services_.Dialogs; }
    IDispatcher& Dispatcher() const { return services_.Dispatcher; }
    TTempFolder& TempFolder() const { return services_.TempFolder; }
    TApplication* Application() const { return services_.Application; }
    void ProcessMessages() const;

    // A page file was loaded into a page printer since the last report was
    // created: previews print the held pages.
    bool PageFileLoaded = false;
    // The preview window kind; none at first.
    TRpPreviewInterfaceFactory PreviewInterfaceClass;
    TRpExportFilterLibrary& ExportFilters() { return exportFilters_; }

    // ---- XML report documents ----
    // The viewer kind for XML report documents (owner: the application);
    // unset until a viewer is registered. Nothing in the program opens one.
    std::function<std::unique_ptr<TRpXMLPreviewInterface>(TComponent* owner)> XMLPreviewInterfaceClass;
    // ---- end of XML report documents ----

    // Pixels per inch of the screen pages are recorded for.
    int ScreenPixelsPerInch = 96;
    // ---- report layout (chosen once when the engine starts) ----
    TClassRegistry& Registry() const { return registry_; }
    // The reference device of layout: text extents and pixel sizes of
    // reports are measured on it. Made on first use.
    TCanvas& MeasureDC();
    // A fresh reference device of the same kind, for a page recording: it
    // selects its own fonts, which must not change MeasureDC's.
    std::unique_ptr<TCanvas> NewReferenceCanvas() const;
    // The system measures in inches: new reports start in Inches on Letter paper.
    bool Imperial() const { return imperial_; }
    // What a new size holder starts with: ScreenPixelsPerInch and Inches or MM.
    TRpUnitDefaults UnitDefaults() const;
    // The design surface's colours for the screen's colour count.
    const TRpDesignColors& DesignColors() const { return designColors_; }

    // What every expression of the program shares: the function library,
    // the global environment, the argument separator.
    TRpExprContext& Expressions() { return *expressions_; }

    // ---- hyperlinks of preview pages ----
    void RegisterHyperlinkSource(TRpHyperlinkSource source);
    const std::vector<TRpHyperlinkSource>& HyperlinkSources() const { return hyperlinkSources_; }
    // "EXT:" + address (any letter case) opens the address; "INT:" + link goes
    // to the sources only; any other link goes to the sources and, when none
    // takes it, is opened as an address.
    void OpenHyperlink(TRpPrinter& printer, const std::string& link);
    // Opens an address outside the program; default: the platform's, which
    // opens http and https addresses only.
    std::function<bool(const std::string& address)> OpenAddress;

private:
    TClassRegistry& registry_;
    bool imperial_ = false;
    TRpDesignColors designColors_;
    std::unique_ptr<TCanvas> measureDC_;

    // True when a source took the link.
    bool OfferToSources(TRpPrinter& printer, const std::string& link);

    TRpEngineServices services_;
    std::unique_ptr<IClock> ownClock_;
    std::unique_ptr<TRpExprContext> expressions_;
    TRpExportFilterLibrary exportFilters_;
    std::vector<TRpHyperlinkSource> hyperlinkSources_;
};

}  // namespace qmx
