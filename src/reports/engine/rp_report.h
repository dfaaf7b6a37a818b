// The banded report: a panel holding bands of printable controls that turns
// its design into pages on a page printer. Prepare records the pages for the
// caller to save or preview, Preview records them while a preview shows them,
// Print sends them straight to a print job, PrinterSetup asks the operator
// for printer, copies, orientation and page range (its outcome in Tag: 1
// cancelled, 0 accepted).
//
// Every run makes a fresh page printer and drives the generation loop once
// (CreateReport); the whole run works in tenths of a millimetre (Native).
// The report owns the page printer of its last recording run: it frees it
// when a new run starts unless a preview still shows it (the preview's close
// frees it then) or a caller took it with TakePrinter.
//
// TCustomBandRep carries the run; TBandRep adds the master data loop over
// its title, detail and summary bands, driven by DataSet or OnNeedData.
//
// Window thread only. The engine context outlives every report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/strings.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_controller.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_page.h"
#include "reports/engine/rp_panel.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_printer_settings.h"
#include "reports/engine/rp_units.h"

namespace qmx {

class TDataSet;
class TRpImage;
class TRpPrintable;
class TRpProgressForm;

// A component that hands the report engine to the reports created inside it
// (a form read from a stream): a report made with only an owner asks its
// owner chain.
class IRpEngineHost {
public:
    virtual ~IRpEngineHost() = default;
    virtual TRpEngine& ReportEngine() const = 0;
};

enum TBandReportOption : uint8_t { FirstPageHeader, LastPageFooter, Compression };
QMX_ENUM_NAMES(TBandReportOption, "FirstPageHeader", "LastPageFooter", "Compression")
using TBandReportOptions = TSet<TBandReportOption>;

// The report's printer options as stored in form files (the published
// PrinterSettings and the last accepted dialog's DialogSettings).
class TRpReportPrinterSettings : public TPersistent {
    QMX_DECLARE_CLASS(TRpReportPrinterSettings)
public:
    TRpReportPrinterSettings() = default;
    void Assign(const TPersistent& source) override;
    TBandRepPrinterSettings Values;
};

// (Sender, var PrintReport): false skips the whole run.
using TRpReportBeforePrintEvent = TEvent<void(TObject& sender, bool& printReport)>;
// Sender is the report.
using TRpAfterPrintEvent = TEvent<void(TObject& sender)>;
using TRpAfterPreviewEvent = TEvent<void(TObject& sender)>;
using TRpNotifyEvent = TEvent<void(TObject& sender)>;
// Handed to the page printer's settings (see TPrinterSettings).
using TRpPrinterSettingsEvent = TEvent<void(TPrinterSettings& sender, bool& cancel, TDeviceMode& devMode)>;

class TCustomBandRep : public TRpBasePanel, public IRpReportWindow {
    QMX_DECLARE_CLASS(TCustomBandRep)
public:
    // The engine from the owner chain (IRpEngineHost); EInvalidOperation
    // "No report engine" without one.
    explicit TCustomBandRep(TComponent* owner);
    TCustomBandRep(TComponent* owner, TRpEngine& engine);
    ~TCustomBandRep() override;

    TRpEngine& Engine() const { return *engine_; }

    // ==== published ====
    TBandRepBands& Bands() const { return *bands_; }
    TStrings& Description() const { return *description_; }
    void SetDescription(const TStrings& lines);
    TRpEvEnvironment& Functions() const { return *functions_; }
    TBandReportOptions Options{FirstPageHeader, LastPageFooter};
    TRpPage& Page() const { return *page_; }
    TRpReportPrinterSettings& PrinterSettingsObject() const { return *printerSettings_; }
    TBandRepPrinterSettings& PrinterSettings() const { return printerSettings_->Values; }
    bool GetPrintIfEmpty() const;
    virtual void SetPrintIfEmpty(bool value);
    std::string ReportTitle;
    bool ShowProgress = true;
    bool SnapToGrid = true;
    // Through the page setup; also every band's and control's size holder.
    TRpUnit GetUnits() const;
    virtual void SetUnits(TRpUnit value);
    // 1..300; other values are ignored.
    void SetZoom(int value) override;
    TColor BackgroundColor = clWhite;
    std::string BackImageControl;
    int PagesInPreview = 0;  // 0: unlimited
    // Read as 500 when 0 or less.
    int GetPreviewWidth() const { return previewWidth_ > 0 ? previewWidth_ : 500; }
    void SetPreviewWidth(int v) { previewWidth_ = v; }
    int GetPreviewHeight() const { return previewHeight_ > 0 ? previewHeight_ : 500; }
    void SetPreviewHeight(int v) { previewHeight_ = v; }
    int PreviewLeft = 0;
    int PreviewTop = 0;
    int PrevFormStyle = 0;
    int PreviewInitialState = 0;
    int PrevInitialZoom = 0;
    int PreviewDefaultSaveType = 0;
    bool PrevShowThumbs = true;
    bool PrevShowSearch = true;
    bool StartNewPageInComposite = false;
    // Kept for stored forms; a threaded preview still generates on the
    // window thread.
    bool CreateInBGThread = false;
    TRpReportBeforePrintEvent BeforePrint;
    TRpAfterPrintEvent AfterPrint;
    TRpAfterPreviewEvent AfterPreview;
    TRpOnNeedDataEvent OnNeedData;
    TRpNotifyEvent OnStartPage;
    TRpNotifyEvent OnEndPage;
    TNotifyEvent OnPreview;
    TNotifyEvent OnPrevXEvent;
    TNotifyEvent OnStandPrevEvent;
    TRpPrinterSettingsEvent OnGetPrinterSettings;
    TRpPrinterSettingsEvent OnApplyPrinterSettings;

    // ==== run state ====
    // No run in progress; a run clears it and sets it again on every exit.
    bool Available = true;
    bool Cancelled = false;
    // The page printer of the current or last run (nullptr: none).
    TRpPrinter* RpPrinter() const { return rpPrinter_; }
    // Hands the page printer of the last run to the caller, who frees it;
    // the report forgets it.
    std::unique_ptr<TRpPrinter> TakePrinter();
    std::unique_ptr<TRpCustomController> Controller;
    // Every band on the report in print order.
    std::vector<TRpCustomBand*> BandList;
    int CurrentX = 0;  // 0.1 mm
    int CurrentY = -1;  // -1: no page begun
    int ColumnTop = 0;
    int CurrentColumn = 1;
    int PageNumber = 0;
    double PageFooterHeight = 0;  // 0.1 mm
    bool PageFresh = false;
    bool ColumnStarted = false;
    bool FinalPage = false;
    TRpImage* BackgroundImage = nullptr;
    // Every dataset of the report's form, for expressions during a run.
    std::unique_ptr<TRpDataSetList> DataSets;
    TRpEvElement* PageNumberVariable = nullptr;
    TRpEvElement* ColumnNumberVariable = nullptr;
    TRpEvElement* ReportTitleVariable = nullptr;
    // Every choice of the last accepted print dialog.
    TBandRepPrinterSettings& DialogSettings() const { return dialogSettings_->Values; }
    // Page 1 shown on the design surface after pages became available.
    std::unique_ptr<TMetafile> DesignPage;
    // A band or printable moved or was resized: the page image no longer
    // shows the layout. Drops it and repaints once until the next paint;
    // nothing while a run is generating.
    void DropDesignPage();
    // Text measurement of the text controls: the engine's reference device.
    TCanvas* MeasureDC = nullptr;
    // No export filter exists: never attached, every run is the final pass.
    bool Exporting = false;
    bool RenderToCanvas = true;
    // A band that ran out of room is moving to a new page or column; its
    // ForceNewPage is ignored meanwhile.
    bool BandOverflow = false;
    // The run continues pages of an existing page printer.
    bool ComposingReport = false;

    // ==== run operations ====
    // Records every page into a new page printer; the caller saves or
    // previews them through RpPrinter() or takes it.
    void Prepare();
    // Shows the preview and generates into it; returns when it closes.
    void Preview();
    // As Preview, the generation posted to the window thread to run once
    // the preview is up (Modal: the modal preview).
    void PreviewInThread(bool modal);
    // Generates straight to the printer; the page printer of the last
    // recording run stays the report's.
    void Print();
    // The print dialog; Tag 1 cancelled, 0 accepted.
    void PrinterSetup();
    // The single generation routine. Compose continues pages on the
    // existing page printer instead of starting them.
    virtual void CreateReport(bool compose);
    // A new page printer for a run (only while Available).
    bool CreatePrinter();
    void ApplyPrinterSettings();

    // Text measurement on MeasureDC with font (0 when measuring fails):
    // the height of "A"; the width of text plus 1.
    int TextHeight(const TFont& font, const std::string& text);
    int TextWidth(const TFont& font, const std::string& text);
    // The master loop's current record number.
    int DetailNumber() const;
    // A TRpBand of type owned by the report's owner (the report without
    // one), parented to the report, named after its type's short name and
    // the smallest free number.
    TRpBand* CreateStandardBand(TRpBandType type);

    // ==== window messages ====
    // 1025: pages available (page 1 goes onto the design surface).
    void FirstPageMessage(int pages);
    // 1026 (IRpReportWindow): the preview asks the report to print.
    void PrintRequested() override;
    // 1028 (IRpReportWindow): cancels a run in progress, else frees printer.
    void PreviewClosed(TRpPrinter& printer) override;
    std::weak_ptr<void> ReportToken() const override { return alive_; }

    // ==== generation loop (rp_report_loop.cpp) ====
    // Runs the master loop (TBandRep: copies OnNeedData into its controller).
    virtual void ExecuteController();
    // The single entry for printing a band (nullptr: nothing).
    void PrintBand(TRpCustomBand* band);
    // 0.1 mm left on the page above the page-footer reserve.
    int SpaceLeft() const;
    // Closes the current page and begins the next.
    void NewPage();
    void NewColumn();
    void EndPage();
    void ForceNewPage();
    void ForceNewColumn();
    // TBandRep: the controller's detail, header and footer bands.
    virtual void SetControllerBands();
    virtual void AddNotifyClient(TRpPrintable* client);
    // Band list: add once, remove, rebuild in print order.
    void AddBand(TRpCustomBand* band);
    void RemoveBand(TRpCustomBand* band);
    void RebuildBandList();
    void AddBandWithChildren(std::vector<TRpCustomBand*>& list, TRpCustomBand* band);
    TRpCustomBand* FindBand(TRpBandType type) const;
    // Sum of the enabled page-footer bands' heights and their child chains.
    double PageFooterReserve() const;
    // Set while a page or column just begun gets its page header or column
    // header (and their child bands).
    bool PlacingPageTop = false;
    // ==== end of generation loop ====

    // ==== the design panel's questions ====
    TRpPage* LayoutPage() const override { return page_.get(); }
    std::vector<TRpBasePanel*> LayoutBandList() const override;
    void PageOrientationChanged(TPrinterOrientation o) override;
    void PageRulerChanged() override;

    // The design surface: background, the design page image, the ruler,
    // margins and column ticks in the engine's design colour set.
    void Paint() override;

protected:
    // The creation steps (run by the constructors; TBandRep then replaces
    // the controller by its TRpController).
    void CreateNew();
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    static TRpEngine& EngineOf(TComponent* owner);
    // A drop repainted the report and no paint came since.
    bool designDropPending_ = false;
    // A page printer for a run of this report (not yet its current one).
    std::unique_ptr<TRpPrinter> NewRunPrinter();
    // Wiring of a recording run; false when no page printer could be made.
    bool WireRecordingRun();
    // A new page printer becomes the current one; the previous one is freed
    // unless shown in a preview (then it waits for its close) or taken.
    void AdoptPrinter(std::unique_ptr<TRpPrinter> printer);
    // Frees a page printer the report holds (current or shown).
    void FreePrinter(TRpPrinter* printer);
    // Prepares or unprepares every printable on the report and in its
    // panels, at any depth.
    void ForEachPrintable(const std::function<void(TRpPrintable&)>& fn);
    void CollectDataSets();

    TRpEngine* engine_;
    std::unique_ptr<TBandRepBands> bands_;
    std::unique_ptr<TStringList> description_;
    std::unique_ptr<TRpEvEnvironment> functions_;
    std::unique_ptr<TRpPage> page_;
    std::unique_ptr<TRpReportPrinterSettings> printerSettings_;
    std::unique_ptr<TRpReportPrinterSettings> dialogSettings_;
    int previewWidth_ = 0;
    int previewHeight_ = 0;
    TRpPrinter* rpPrinter_ = nullptr;
    // The report's page printers: the current one and those still shown in
    // a preview.
    std::vector<std::unique_ptr<TRpPrinter>> printers_;
    std::unique_ptr<TRpProgressForm> progressForm_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    friend class TRpCreateReportThread;
};

class TBandRep : public TCustomBandRep {
    QMX_DECLARE_CLASS(TBandRep)
public:
    explicit TBandRep(TComponent* owner);
    TBandRep(TComponent* owner, TRpEngine& engine);
    ~TBandRep() override;

    // The master loop walks it; unassigned: OnNeedData drives the loop.
    TDataSet* GetDataSet() const;
    void SetDataSet(TDataSet* value);

    // ==== generation loop (rp_report_loop.cpp) ====
    void ExecuteController() override;
    void SetControllerBands() override;
    // ==== end of generation loop ====

private:
    // The master loop becomes a TRpController over this report.
    void UseMasterLoop();
};

// The generation of PreviewInThread: posted to the window thread, where it
// runs CreateReport(false) once the preview is up, pumping the queue once
// per record like Preview; it frees the page printer of a cancelled run and
// drops itself when done. A report gone before the post runs is skipped.
class TRpCreateReportThread {
public:
    static void Start(TCustomBandRep& report);
};

}  // namespace qmx
