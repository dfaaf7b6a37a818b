// Printers and print jobs. The report engine and the charts speak in the
// classic device-mode terms (numeric paper, bin and duplex codes, device
// pixels); those stay the currency here and are turned into the print
// system's own notions only inside printers.cpp.
//
// The application owns one TPrinters (the system's printer list and the
// application-wide printer) and passes it to whoever prints. Without any
// printer every job operation does nothing and says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace qmx {

class TCanvas;

class EPrinter : public Exception { public: using Exception::Exception; };

// ---- device-mode codes ------------------------------------------------------
// Field flags: which members of a TDeviceMode the printer supports / carry a value.
constexpr uint32_t DM_ORIENTATION = 0x00000001;
constexpr uint32_t DM_PAPERSIZE = 0x00000002;
constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
constexpr uint32_t DM_COPIES = 0x00000100;
constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
constexpr uint32_t DM_COLOR = 0x00000800;
constexpr uint32_t DM_DUPLEX = 0x00001000;
constexpr uint32_t DM_YRESOLUTION = 0x00002000;
constexpr uint32_t DM_COLLATE = 0x00008000;

constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;

// Paper codes 1..68 are the classic paper list; 256 is a user-defined size.
constexpr int16_t DMPAPER_LETTER = 1;
constexpr int16_t DMPAPER_LETTERSMALL = 2;
constexpr int16_t DMPAPER_TABLOID = 3;
constexpr int16_t DMPAPER_LEDGER = 4;
constexpr int16_t DMPAPER_LEGAL = 5;
constexpr int16_t DMPAPER_STATEMENT = 6;
constexpr int16_t DMPAPER_EXECUTIVE = 7;
constexpr int16_t DMPAPER_A3 = 8;
constexpr int16_t DMPAPER_A4 = 9;
constexpr int16_t DMPAPER_A4SMALL = 10;
constexpr int16_t DMPAPER_A5 = 11;
constexpr int16_t DMPAPER_B4 = 12;
constexpr int16_t DMPAPER_B5 = 13;
constexpr int16_t DMPAPER_FOLIO = 14;
constexpr int16_t DMPAPER_ENV_10 = 20;
constexpr int16_t DMPAPER_ENV_DL = 27;
constexpr int16_t DMPAPER_ENV_C5 = 28;
constexpr int16_t DMPAPER_A2 = 66;
constexpr int16_t DMPAPER_LAST = 68;
constexpr int16_t DMPAPER_USER = 256;

// Paper sources.
constexpr int16_t DMBIN_UPPER = 1;
constexpr int16_t DMBIN_ONLYONE = 1;
constexpr int16_t DMBIN_LOWER = 2;
constexpr int16_t DMBIN_MIDDLE = 3;
constexpr int16_t DMBIN_MANUAL = 4;
constexpr int16_t DMBIN_ENVELOPE = 5;
constexpr int16_t DMBIN_ENVMANUAL = 6;
constexpr int16_t DMBIN_AUTO = 7;
constexpr int16_t DMBIN_TRACTOR = 8;
constexpr int16_t DMBIN_SMALLFMT = 9;
constexpr int16_t DMBIN_LARGEFMT = 10;
constexpr int16_t DMBIN_LARGECAPACITY = 11;
constexpr int16_t DMBIN_CASSETTE = 14;
constexpr int16_t DMBIN_FORMSOURCE = 15;

constexpr int16_t DMDUP_SIMPLEX = 1;
constexpr int16_t DMDUP_VERTICAL = 2;    // long edge
constexpr int16_t DMDUP_HORIZONTAL = 3;  // short edge

constexpr int16_t DMCOLOR_MONOCHROME = 1;
constexpr int16_t DMCOLOR_COLOR = 2;

constexpr int16_t DMCOLLATE_FALSE = 0;
constexpr int16_t DMCOLLATE_TRUE = 1;

// The device mode of a printer. Lengths in 0.1 mm; PrintQuality and
// YResolution in dots per inch.
struct TDeviceMode {
    uint32_t Fields = 0;
    int16_t Orientation = DMORIENT_PORTRAIT;
    int16_t PaperSize = DMPAPER_A4;
    int16_t PaperLength = 0;
    int16_t PaperWidth = 0;
    int16_t Copies = 1;
    int16_t DefaultSource = DMBIN_AUTO;
    int16_t PrintQuality = 0;
    int16_t Color = DMCOLOR_COLOR;
    int16_t Duplex = DMDUP_SIMPLEX;
    int16_t YResolution = 0;
    int16_t Collate = DMCOLLATE_FALSE;

    bool Has(uint32_t field) const { return (Fields & field) != 0; }
    bool operator==(const TDeviceMode&) const = default;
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
struct TPrinterEntry {
    std::string Name;
    std::string PdfFile;
    double MarginMm = 0;
    bool IsDefault = false;
};

class TPrinters;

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
    // Finishes the job; false when not printing.
    bool EndDoc();
    // Drops the job (a PDF target file is removed); false when not printing.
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

// The application's printer service: the printer list and the
// application-wide printer. Owned by the application, passed in.
class TPrinters {
public:
    // No printer at all.
    TPrinters();
    // A fixed list (tests inject PDF printers this way).
    explicit TPrinters(std::vector<TPrinterEntry> entries);
    // The system's printers (CUPS), re-read on Refresh.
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

private:
    bool system_ = false;
    std::vector<TPrinterEntry> fixed_;
    std::unique_ptr<TPrinter> printer_;
};

}  // namespace qmx
