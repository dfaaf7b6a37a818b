// The page printer: the output side of a report. While a report is
// generated it supplies the current page's canvas and the conversion from
// report units (0.1 mm) to device pixels, and either records every page as a
// metafile in its page list or draws the pages straight onto a print job. A
// finished set of pages is previewed, printed in a range (through the
// printer settings), saved as a ".BRP" page file or loaded from one.
// Progress and new pages are posted to an attached progress target; print
// requests and the end of a preview go back to the report window.
//
// Window thread. A report creates one page printer per run and frees it; a
// bare page printer (no report) prints and loads page files on its own. The
// engine context outlives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_pages.h"
#include "reports/engine/rp_printer_settings.h"

namespace qmx {

class TCustomForm;

enum class TRpPrinterStatus : uint8_t { Idle = 0, Generating = 1, Ready = 2 };
enum class TRpDestination : uint8_t { Pages = 0, PrintJob = 1 };

// What a report hands its page printer at creation.
struct TRpPrinterOptions {
    bool UseStandardprinter = false;
    int MemoryLimit = TRpStream::kDefaultMemoryLimit;
};

class TRpPrinter {
public:
    explicit TRpPrinter(TRpEngine& engine, TRpPrinterOptions options = {});
    ~TRpPrinter();
    TRpPrinter(const TRpPrinter&) = delete;
    TRpPrinter& operator=(const TRpPrinter&) = delete;

    TRpEngine& Engine() const { return engine_; }
    // The application printer with UseStandardprinter, else one of its own;
    // nullptr when the system has no printer.
    TPrinter* Printer() const { return printer_; }
    TPrinterSettings& PrinterSettings() { return settings_; }
    TRpPageList& PageList() { return *pageList_; }
    TRpStream* Stream() const { return pageList_->Stream(); }
    bool PrintersAvailable() const { return printersAvailable_; }

    // Back to idle: a running generation is cancelled (a direct job aborted),
    // the page image dropped.
    void Cleanup();

    // ---- forwarded to the printer settings ----
    int GetCopies() const { return settings_.GetCopies(); }
    void SetCopies(int v) { settings_.SetCopies(v); }
    TPrinterOrientation GetOrientation() const { return settings_.GetOrientation(); }
    void SetOrientation(TPrinterOrientation v) { settings_.SetOrientation(v); }
    TRpPaperSize GetPaperSize() const { return settings_.GetPaperSize(); }
    void SetPaperSize(TRpPaperSize v) { settings_.SetPaperSize(v); }
    int GetPaperWidth() const { return settings_.GetPaperWidth(); }
    void SetPaperWidth(int v) { settings_.SetPaperWidth(v); }
    int GetPaperLength() const { return settings_.GetPaperLength(); }
    void SetPaperLength(int v) { settings_.SetPaperLength(v); }
    void SetOutputBin(TRpBin v) { settings_.SetOutputBin(v); }
    void SetDuplex(bool v) { settings_.SetDuplex(v); }
    void SetExtendedDuplex(int v) { settings_.ExtendedDuplex = v; }
    void SetUseCustomBinCode(bool v) { settings_.UseCustomBinCode = v; }
    void SetCustomBinCode(int v) { settings_.CustomBinCode = v; }
    void SetUseCustomPaperCode(bool v) { settings_.UseCustomPaperCode = v; }
    void SetCustomPaperCode(int v) { settings_.CustomPaperCode = v; }
    void SetPrintQuality(int v) { settings_.PrintQuality = v; }
    void SetCollate(int v) { settings_.Collate = v; }
    void SetColorOption(int v) { settings_.ColorOption = v; }
    bool GetPrintMetaFile() const { return settings_.PrintMetaFile; }
    void SetPrintMetaFile(bool v) { settings_.PrintMetaFile = v; }
    bool GetUseStandardPrinter() const { return settings_.UseStandardprinter; }
    void SetUseStandardPrinter(bool v) { settings_.UseStandardprinter = v; }
    void SetOnApplySettings(TRpPrinterEvent e) { settings_.OnApplySettings = std::move(e); }
    void SetOnGetSettings(TRpPrinterEvent e) { settings_.OnGetSettings = std::move(e); }
    void SetDestination(TRpDestination v) { destination_ = v; }
    TRpDestination GetDestination() const { return destination_; }
    void SetCompression(bool v) { pageList_->SetCompression(v); }

    // Selects printer i of the list (not with the standard printer, not -1)
    // with its driver's default device mode and reads its settings.
    void SetPrinterIndex(int i);
    // The page as oriented, 0.1 mm.
    int GetPageWidth() const;
    int GetPageLength() const;

    // ---- report units (0.1 mm) to device pixels ----
    int XPos(double x) const;
    int YPos(double y) const;
    int XSize(double w) const;
    int YSize(double h) const;
    double XFactor() const { return xFactor_; }
    double YFactor() const { return yFactor_; }
    int XOffset() const { return xOffset_; }
    int YOffset() const { return yOffset_; }

    // ---- generation ----
    // ERpError "RpPrinter not ready" unless idle.
    void BeginDoc();
    // ERpError "Illegal call to NewPage" unless generating; EPrinter when
    // the print system refuses the job a direct page starts.
    void NewPage();
    void EndDoc();
    void AbortDoc();
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    void SetAvailablePages(int n);
    void SetProgress(int p);
    int GetProgress() const { return progress_; }
    int AvailablePages() const { return availablePages_; }
    // The current page's canvas; nullptr outside a page.
    TCanvas* GetCanvas() const { return canvas_; }

    // ---- the pages ----
    TRpPrinterStatus Status() const { return status_; }
    int PageCount() const { return pageCount_; }
    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int n);
    // A new metafile of page n while generating or ready; none outside 1..PageCount.
    std::unique_ptr<TMetafile> GetPage(int n);
    // Loads a page file; a file that does not load leaves the held pages.
    void Load(const std::string& fileName);
    // Saves the held pages when ready; otherwise nothing happens.
    void Save(const std::string& fileName);
    void Preview();
    void PreviewModal();
    // Prints the held pages FirstPage..LastPage (open ends: all), each at the
    // size it was recorded at, or asks the report window to print when the
    // pages are the report's own. EPrinter when the print system refuses the
    // job (no AfterPrintEvent then).
    void Print();
    void PrintSetup();
    void PreviewFinished(TCustomForm* previewForm);
    void SetShowingPreview(bool b);
    bool ShowingPreview() const { return showingPreview_; }

    int FirstPage = 0;  // 0: open
    int LastPage = 0;
    std::string Title;
    bool Prepared = false;
    // Print shows the progress form (the report's ShowProgress).
    bool ShowProgress = false;
    IRpProgressTarget* ProgressWindow = nullptr;
    IRpReportWindow* ReportWindow = nullptr;
    TCustomForm* PreviewForm = nullptr;
    std::function<void(TRpPrinter& sender)> OnPreview;
    std::function<void()> OnPrintSetup;
    std::function<void()> OnExportToFilter;
    std::function<void(TRpPrinter& sender)> AfterPrintEvent;
    std::function<void(TRpPrinter& sender)> AfterPreviewEvent;

    // Expires with the page printer (posts made before are dropped).
    std::weak_ptr<void> Token() const { return alive_; }

private:
    bool InRange(int page) const;
    // Ends the open page: into the page list, onto the printer or dropped.
    void CloseOpenPage();
    void StartMetafilePage();
    void DropMetafilePage();
    void SetScreenFactors();
    void SetPrinterFactors(double minimumY);
    int ToTenths(int devicePixels, int ppi) const;
    void PostToProgressWindow(std::function<void(IRpProgressTarget&)> fn);
    void PrintHeldPages();

    TRpEngine& engine_;
    std::unique_ptr<TPrinter> ownPrinter_;
    TPrinter* printer_ = nullptr;
    TPrinterSettings settings_;
    std::unique_ptr<TRpPageList> pageList_;
    bool printersAvailable_ = false;
    TRpPrinterStatus status_ = TRpPrinterStatus::Idle;
    TRpDestination destination_ = TRpDestination::Pages;
    int pageCount_ = 0;
    int pageNumber_ = 0;
    int availablePages_ = 0;
    int progress_ = 0;
    int xOffset_ = 0, yOffset_ = 0;
    double xFactor_ = 96.0 / 254.0, yFactor_ = 96.0 / 254.0;
    TCanvas* canvas_ = nullptr;
    // The device recorded pages measure text on (the engine's kind); made
    // with the first page and kept, and outlives the metafile canvases.
    std::unique_ptr<TCanvas> referenceCanvas_;
    std::unique_ptr<TMetafile> pageMetafile_;
    std::unique_ptr<TMetafileCanvas> metafileCanvas_;
    bool cancelled_ = false;
    // The print system refused this run's job: its end announces no print.
    bool jobRefused_ = false;
    bool showingPreview_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace qmx
