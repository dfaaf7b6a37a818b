// Printer settings of the report engine: the paper and bin tables,
// TPrinterSettings (one printer's device mode read into plain fields and
// written back before a job), the report's published TBandRepPrinterSettings,
// the current printer's paper for new reports and the export-filter library.
//
// Window thread. A TPrinterSettings belongs to one page printer and describes
// a printer object it does not own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/printers.h"

namespace qmx {

// ---- papers -------------------------------------------------------------------------
// The index is the system paper code, except Custom (code 256).
enum class TRpPaperSize : int {
    Default,
    Letter,
    LetterSmall,
    Tabloid,
    Ledger,
    Legal,
    Statement,
    Executive,
    A3,
    A4,
    A4Small,
    A5,
    B4,
    B5,
    Folio,
    Quarto,
    rp10X14,
    rp11X17,
    Note,
    Env9,
    Env10,
    Env11,
    Env12,
    Env14,
    CSheet,
    DSheet,
    ESheet,
    EnvDL,
    EnvC5,
    EnvC3,
    EnvC4,
    EnvC6,
    EnvC65,
    EnvB4,
    EnvB5,
    EnvB6,
    EnvItaly,
    EnvMonarch,
    EnvPersonal,
    FanfoldUSStd,
    FanfoldGerStd,
    FanfoldGerLegal,
    B4ISO,
    PostcardJap,
    rp9X11,
    rp10X11,
    rp15X11,
    EnvInvite,
    Reserved1,
    Reserved2,
    LetterExtra,
    LegalExtra,
    TabloidExtra,
    A4Extra,
    LetterTrans,
    A4Trans,
    LetterExtraTrans,
    SuperASuperAA4,
    SuperBSuperBA3,
    LetterPlus,
    A4Plus,
    A5Trans,
    B5Trans,
    A3Extra,
    A5Extra,
    B5Extra,
    A2,
    A3Trans,
    A3ExtraTrans,
    Custom
};
inline constexpr int kRpPaperSizeCount = 70;

// The system paper code of a paper.
int PaperCode(TRpPaperSize paper);
// Width and length in mm as the paper table gives them; 0 x 0 for Default
// and Custom, which take the printer's physical page.
double PaperWidthMM(TRpPaperSize paper);
double PaperLengthMM(TRpPaperSize paper);
// The same in 0.1 mm, rounded.
int PaperWidthTenths(TRpPaperSize paper);
int PaperLengthTenths(TRpPaperSize paper);
// The first paper (of all 70) whose system code is code.
std::optional<TRpPaperSize> PaperOfCode(int code);
// The paper of the table entries Letter..ESheet closest to a page of whole
// millimetres: the least |width - table width| + |length - table length|
// with the table sizes truncated; the first entry on ties.
TRpPaperSize GuessPaperSize(int widthMM, int lengthMM);

// ---- bins ---------------------------------------------------------------------------
enum class TRpBin : int {
    First,
    Upper,
    Lower,
    Middle,
    Manual,
    Envelope,
    EnvManual,
    Auto,
    Tractor,
    SmallFormat,
    LargeFormat,
    LargeCapacity,
    Cassette,
    Last
};
inline constexpr int kRpBinCount = 14;

// The system bin code (First and Upper share 1, Cassette and Last 14).
int BinCode(TRpBin bin);
// The first bin whose code is code.
std::optional<TRpBin> BinOfCode(int code);

// ---- TPrinterSettings ---------------------------------------------------------------
class TPrinterSettings;
// Fired with the device mode just obtained (before it is read) or just
// filled (before it goes to the printer); setting cancel stops the step.
using TRpPrinterEvent = std::function<void(TPrinterSettings& sender, bool& cancel, TDeviceMode& dm)>;

class TPrinterSettings {
public:
    TPrinterSettings() = default;
    TPrinterSettings(const TPrinterSettings&) = delete;
    TPrinterSettings& operator=(const TPrinterSettings&) = delete;

    // Binds a printer object (not owned; nullptr unbinds) and, when the
    // system has printers, reads its settings.
    void SetPrinter(TPrinter* printer);
    TPrinter* Printer() const { return printer_; }

    // Reads the bound printer's device mode and capabilities. The same
    // printer read twice in a row is read once. Driver errors are swallowed:
    // one while reading unbinds the printer.
    void ReadSettings();
    // Writes the fields into the bound printer's device mode.
    void ApplySettings();
    // Gives the bound printer its driver's default device mode again (after
    // another printer was selected).
    void RebindDevice();

    // Names of the printer as the platform reports them at the last read.
    const std::string& Device() const { return device_; }
    const std::string& Driver() const { return driver_; }
    const std::string& Port() const { return port_; }
    // The device mode obtained at the last read (none: no printer, or the
    // driver failed).
    const std::optional<TDeviceMode>& DeviceMode() const { return dm_; }
    int LastPrinterIndex() const { return lastPrinterIndex_; }

    // ---- setters that ask the driver first: an unsupported change is ignored ----
    int GetCopies() const { return copies_; }
    void SetCopies(int v);
    TPrinterOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation v);
    bool GetDuplex() const { return duplex_; }
    void SetDuplex(bool v);
    TRpBin GetOutputBin() const { return outputBin_; }
    void SetOutputBin(TRpBin v);
    // A paper the driver offers, or Default.
    TRpPaperSize GetPaperSize() const { return paperSize_; }
    void SetPaperSize(TRpPaperSize v);

    // ---- stored as given ----
    // 0.1 mm; the table's size unless the paper is Default or Custom.
    int GetPaperWidth() const;
    void SetPaperWidth(int v) { paperWidth_ = v; }
    int GetPaperLength() const;
    void SetPaperLength(int v) { paperLength_ = v; }
    int ExtendedDuplex = 0;  // a system duplex code to use instead (0: none)
    bool UseCustomBinCode = false;
    int CustomBinCode = 0;
    bool UseCustomPaperCode = false;
    int CustomPaperCode = 0;
    int PrintQuality = 0;  // read from the device mode, never written back
    int Collate = 0;
    int ColorOption = 0;  // read from the device mode, never written back
    bool UseStandardprinter = false;
    bool PrintMetaFile = false;
    int MemoryLimit = 250000;
    TRpPrinterEvent OnGetSettings;
    TRpPrinterEvent OnApplySettings;

    // ---- read from the printer ----
    int PixelsPerInchX() const { return ppiX_; }
    int PixelsPerInchY() const { return ppiY_; }
    int OffsetX() const { return offsetX_; }  // 0.1 mm
    int OffsetY() const { return offsetY_; }
    bool PaperSupported(TRpPaperSize paper) const;

private:
    bool Supports(uint32_t field) const { return dm_ && dm_->Has(field); }

    TPrinter* printer_ = nullptr;
    std::string device_, driver_, port_;
    std::optional<TDeviceMode> dm_;
    int lastPrinterIndex_ = -1;
    int copies_ = 1;
    bool duplex_ = false;
    TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
    TRpBin outputBin_ = TRpBin::First;
    TRpPaperSize paperSize_ = TRpPaperSize::A4;
    int paperWidth_ = 0, paperLength_ = 0;
    int ppiX_ = 0, ppiY_ = 0;
    int offsetX_ = 0, offsetY_ = 0;
    std::array<bool, kRpPaperSizeCount> supported_{};
};

// The report's printer options, copied onto the page printer when a report
// runs. PrintQuality is streamed with 600 as its default value.
struct TBandRepPrinterSettings {
    int Copies = 1;
    TRpBin OutputBin = TRpBin::Auto;
    bool Duplex = false;
    int FirstPage = 0;  // 0: open
    int LastPage = 0;
    bool UseStandardprinter = false;
    bool UseCustomBinCode = false;
    int CustomBinCode = 0;
    int ExtendedDuplex = 0;
    bool UseCustomPaperCode = false;
    int CustomPaperCode = 0;
    bool PrintMetaFile = false;
    int MemoryLimit = 250000;
    int PrintQuality = 0;
    int Collate = 0;
    int ColorOption = 0;
    // Not published; a report uses its page setup's paper and orientation.
    int PrinterIndex = -1;
    std::string Title;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    TRpPaperSize PaperSize = TRpPaperSize::Letter;
};

// The paper of the application printer's device mode; Default when it has
// none or the driver fails. New reports take it.
TRpPaperSize GetCurrentPaperSize(TPrinters& printers);

// ---- export filters -------------------------------------------------------------------
// The filters the preview's save dialog offers besides page files. Nothing
// registers one in this system.
class TRpExportFilterLibrary {
public:
    struct TEntry {
        std::string Description;
        std::string Extension;  // without the dot
    };
    void Add(TEntry entry) { entries_.push_back(std::move(entry)); }
    const std::vector<TEntry>& Entries() const { return entries_; }
    // The entry for an extension (letter case ignored), or nullptr.
    const TEntry* Find(const std::string& extension) const;
    // "BandReport file (*.BRP)|*.BRP", then "|description (*.ext)|*.ext" per entry.
    std::string FilterText() const;

private:
    std::vector<TEntry> entries_;
};

}  // namespace qmx
