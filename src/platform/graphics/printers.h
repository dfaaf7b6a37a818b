// Printers and print jobs. The report engine and the charts speak in the
// classic device-mode terms (numeric paper, bin and duplex codes, device
// pixels); those stay the currency here and are turned into the print
// system's own notions only inside printers.cpp.
//
// The application owns one TPrinters (the system's printer list and the
// application-wide printer) and passes it to whoever prints. Without any
// printer every job operation does nothing and says so. The system's list
// always ends with "Print to file (PDF)", so a machine without a print system
// still prints: that entry writes a PDF file the operator chooses for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/device_mode.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TCanvas;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// Physical size of a paper code in 0.1 mm, portrait (width <= length for
// most codes; the "transverse" papers are listed as they are fed). False
// for codes outside the paper list (including DMPAPER_USER).
bool PaperCodeSize(int code, int& width, int& length);
// The paper code whose size is the given one (±1 mm), lowest code first;
// DMPAPER_USER when none matches.
int PaperCodeForSize(int width, int length);

// One entry of a printer list. A non-empty PdfFile makes it a printer that
// writes each job into that PDF file (report files, tests); MarginMm is then
// its unprintable border on every side.
//
// A PDF printer may declare what a driver would report, so that tests meet
// the printers the report engine was written for: the device-mode members it
// supports (unset: all but duplex), the paper codes and bins it offers
// (empty: the whole paper list, every bin) and the copy count its default
// device mode holds (a driver that keeps its own count).
//
// AsksFile makes it the "Print to file (PDF)" entry: a PDF printer whose file
// the operator chooses (ChoosePdfFile); PdfFile is then unused.
struct TPrinterEntry {
    std::string Name;
    std::string PdfFile;
    double MarginMm = 0;
    bool IsDefault = false;
    std::optional<uint32_t> Fields;
    std::vector<int> Papers;
    std::vector<int> Bins;
    int DriverCopies = 1;
    bool AsksFile = false;
};

class TPrinters;
class IDialogService;
struct TPrintChoice;

// What printing to a PDF file shows and proposes, in the operator's language:
// the list entry, the line saying the machine has no system printer, and the
// save dialog's folder and file name. The application gives it from its
// language texts, settings and current measurement.
struct TPrintToFile {
    std::string EntryName = "Print to file (PDF)";
    std::string NoPrinterNotice = "No system printer is installed: print to a PDF file.";
    std::string Folder;
    std::string FileName;
};

enum class TPrinterOrientation { poPortrait, poLandscape };

// One printer object: a selected printer of the list with its device mode,
// capabilities and print job. The page canvas draws in device pixels with
// (0,0) at the printable area's top-left corner.
class TPrinter {
public:
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // ---- selection ----
    // Names of the printers in the list (empty: no printer).
    std::vector<std::string> Printers() const;
    // Re-reads the list from its source (system list only; a fixed list stays).
    void Refresh();
    // Selected printer; -1 selects the default (the getter then answers its
    // index, or -1 when the list is empty). Selecting another printer starts
    // from that printer's default device mode. Raises EPrinter for an index
    // outside the list or while printing.
    int PrinterIndex() const;
    void SetPrinterIndex(int index);
    bool HasPrinter() const;  // the list is not empty
    // Name of the selected printer (device), its driver and port as far as the
    // print system tells them. EPrinter without a printer.
    std::string DeviceName() const;
    std::string DriverName() const;
    std::string PortName() const;
    // The selected printer is the "Print to file (PDF)" entry.
    bool AsksFile() const;
    // The file that entry writes its next job into (empty: none chosen yet,
    // and BeginDoc answers false). One for all printer objects of the
    // service: the job may run on another object than the dialog's. It serves
    // one job: forgotten once that job ends or is dropped, so each print
    // asks for its own file.
    std::string PdfFile() const;
    void SetPdfFile(const std::string& fileName);
    // A print dialog's offer: the program's own printers of the list (listed
    // after the system's) and, without any system printer, the line saying so.
    void OfferOwnPrinters(TPrintChoice& choice) const;
    // The printer service this object lists.
    const TPrinters& Owner() const;

    // ---- device mode ----
    // Current device mode; Fields lists what the printer supports. EPrinter
    // without a printer.
    TDeviceMode GetDeviceMode() const;
    // Takes the members flagged in dm.Fields that the printer supports; the
    // others keep their values. While printing the change applies from the
    // next page on. EPrinter without a printer.
    void SetDeviceMode(const TDeviceMode& dm);
    // Back to the selected printer's default device mode.
    void ResetDeviceMode();
    // Convenience over the device mode.
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation o);
    int Copies() const;
    void SetCopies(int n);
    // The number of copies the printer makes of one job's pages by itself:
    // a print queue makes Copies(); a PDF file makes none, so the job holds
    // its copies (each set of pages in order when collated).
    bool MakesCopies() const;

    // ---- capabilities (EPrinter without a printer) ----
    // Paper codes and bins the printer offers.
    std::vector<int> SupportedPapers() const;
    std::vector<int> SupportedBins() const;
    std::vector<int> SupportedResolutions() const;
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // Whole sheet in device pixels, as oriented.
    int PhysicalWidth() const;
    int PhysicalHeight() const;
    // Left and top unprintable border in device pixels.
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    // Printable area in device pixels (the page canvas' extent).
    int PageWidth() const;
    int PageHeight() const;

    // ---- print job ----
    std::string Title;
    // Starts a job on the selected printer; false (and nothing happens) when
    // there is no printer or the print system refuses. EPrinter when a job is
    // already running.
    bool BeginDoc();
    // Finishes the page and starts the next sheet; false when not printing.
    bool NewPage();
    // Finishes the job; false when not printing. A PDF file is written
    // beside its target and put in place only when whole: EPrinter, naming
    // the file, when it could not be (a full disk), the old file kept.
    bool EndDoc();
    // Drops the job (a PDF target keeps what it held); false when not printing.
    bool Abort();
    bool Printing() const;
    bool Aborted() const;
    // Page being drawn, 1-based; 0 outside a job.
    int PageNumber() const;
    // Page canvas of the running job; its font sizes in points count at the
    // printer's resolution from BeginDoc on. Outside a job (or without a
    // printer) a canvas whose drawing goes nowhere, so callers need no
    // special case.
    TCanvas& Canvas();

private:
    friend class TPrinters;
    struct Impl;
    explicit TPrinter(const TPrinters& owner);
    std::unique_ptr<Impl> d_;
};

// Asks for the file of the "Print to file (PDF)" entry when it is the
// selected printer: a save dialog in the proposed folder with the proposed
// name. True when the printer may print (another printer, or a file chosen);
// false when the operator cancelled, and the printer then keeps no file, so
// nothing can be printed by mistake.
bool ChoosePdfFile(TPrinter& printer, IDialogService& dialogs);

// The error for a job the print system refused (BeginDoc answered false),
// naming the printer: callers raise it rather than carry on as if printed.
EPrinter PrintJobRefused(const TPrinter& printer);

// The application's printer service: the printer list and the
// application-wide printer. Owned by the application, passed in.
class TPrinters {
public:
    // No printer at all.
    TPrinters();
    // A fixed list (tests inject PDF printers this way).
    explicit TPrinters(std::vector<TPrinterEntry> entries);
    // The system's printers (CUPS), re-read on Refresh, then the
    // "Print to file (PDF)" entry.
    static std::unique_ptr<TPrinters> System();
    ~TPrinters();
    TPrinters(const TPrinters&) = delete;
    TPrinters& operator=(const TPrinters&) = delete;

    // The current list, re-read from the system when it is the system's.
    std::vector<TPrinterEntry> List() const;
    bool Available() const { return !List().empty(); }
    // Index of the default printer; -1 when the list is empty.
    int DefaultIndex() const;
    // The application-wide printer.
    TPrinter& Printer();
    // A printer object of its own on the same list (freed by the caller,
    // before this service).
    std::unique_ptr<TPrinter> NewPrinter() const;

    // Printing to a PDF file as the application words and proposes it now
    // (unset: the defaults of TPrintToFile).
    std::function<TPrintToFile()> PrintToFile;
    TPrintToFile PrintToFileNow() const { return PrintToFile ? PrintToFile() : TPrintToFile{}; }

private:
    // The file entry named as PrintToFile words it.
    std::vector<TPrinterEntry> WithFileEntryName(std::vector<TPrinterEntry> list) const;

    friend class TPrinter;
    bool system_ = false;
    // The file "Print to file (PDF)" writes (chosen by the operator).
    mutable std::string pdfFile_;
    std::vector<TPrinterEntry> fixed_;
    std::unique_ptr<TPrinter> printer_;
};

}  // namespace qmx
