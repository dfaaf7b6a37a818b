/*
 * Translates between the engine's papers and bins and the system's codes, and carries one
 * printer's device mode into plain fields and back. Binding a printer reads its mode, resolution,
 * page size and offered papers. Setters such as the one for copies check changes against that
 * reading, so they have no effect until a read has succeeded. Applying then writes the fields over
 * a freshly fetched device mode. The translations rest on tables indexed by enum value, so enum
 * and table order must stay in step.
 */
#include "reports/engine/rp_printer_settings.h"

#include <cmath>
#include <cstdlib>

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

struct TPaperMM {
    double Width;
    double Length;
};

// Width x length in mm per TRpPaperSize, in enum order.
constexpr TPaperMM kPaperTable[kRpPaperSizeCount] = {
    {0, 0},  // Default
    {215.9, 279.4}, {215.9, 279.4},  {279.4, 431.8},  // Letter, LetterSmall, Tabloid
    {431.8, 279.4}, {215.9, 355.6},  {139.7, 215.9},  // Ledger, Legal, Statement
    {190.5, 254},   {297, 420},      {210, 297},  // Executive, A3, A4
    {210, 297},     {148, 210},      {250, 354},  // A4Small, A5, B4
    {182, 257},     {215.9, 330.2},  {215, 275},  // B5, Folio, Quarto
    {254, 355.6},   {279.4, 431.8},  {215.9, 279.4},  // rp10X14, rp11X17, Note
    {98.43, 225.4}, {104.8, 241.3},  {114.3, 263.5},  // Env9, Env10, Env11
    {120.7, 279.4}, {127, 292.1},    {431.8, 558.8},  // Env12, Env14, CSheet
    {558.8, 863.6}, {863.6, 1117.6}, {110, 220},  // DSheet, ESheet, EnvDL
    {162, 229},     {324, 458},      {229, 324},  // EnvC5, EnvC3, EnvC4
    {114, 162},     {114, 229},      {250, 353},  // EnvC6, EnvC65, EnvB4
    {176, 250},     {176, 125},      {110, 230},  // EnvB5, EnvB6, EnvItaly
    {98.43, 190.5}, {92.01, 165.1},  {377.8, 279.4},  // EnvMonarch, EnvPersonal, FanfoldUSStd
    {215.9, 304.8}, {215.9, 330.2},  {250, 353},  // FanfoldGerStd, FanfoldGerLegal, B4ISO
    {100, 148},     {228.6, 279.4},  {254, 279.4},  // PostcardJap, rp9X11, rp10X11
    {381, 279.4},   {220, 220},      {100, 100},  // rp15X11, EnvInvite, Reserved1
    {100, 100},     {241.3, 304.8},  {241.3, 381},  // Reserved2, LetterExtra, LegalExtra
    {296.9, 457.2}, {236, 322},      {279.4, 215.9},  // TabloidExtra, A4Extra, LetterTrans
    {297, 210},     {304.8, 241.3},  {227, 356},  // A4Trans, LetterExtraTrans, SuperASuperAA4
    {305, 487},     {215.9, 322.3},  {210, 330},  // SuperBSuperBA3, LetterPlus, A4Plus
    {210, 148},     {257, 182},      {322, 445},  // A5Trans, B5Trans, A3Extra
    {174, 235},     {201, 276},      {420, 594},  // A5Extra, B5Extra, A2
    {420, 297},     {445, 322},  // A3Trans, A3ExtraTrans
    {0, 0},  // Custom
};
// These pin the enum positions the code relies on: the table's last row, the match between index
// and system code up to 68, and the end of the range GuessPaperSize searches. They do not check
// the order of the table rows.
static_assert(static_cast<int>(TRpPaperSize::Custom) == kRpPaperSizeCount - 1);
static_assert(static_cast<int>(TRpPaperSize::A3ExtraTrans) == 68);
static_assert(static_cast<int>(TRpPaperSize::ESheet) == 26);

// In TRpBin order. Two codes appear twice, so the reverse lookup in BinOfCode yields First and
// Cassette, never Upper or Last.
constexpr int kBinCodes[kRpBinCount] = {
    DMBIN_UPPER, DMBIN_UPPER,   DMBIN_LOWER,    DMBIN_MIDDLE,   DMBIN_MANUAL,        DMBIN_ENVELOPE, DMBIN_ENVMANUAL,
    DMBIN_AUTO,  DMBIN_TRACTOR, DMBIN_SMALLFMT, DMBIN_LARGEFMT, DMBIN_LARGECAPACITY, DMBIN_CASSETTE, DMBIN_CASSETTE,
};
static_assert(static_cast<int>(TRpBin::Last) == kRpBinCount - 1);

int Index(TRpPaperSize paper) { return static_cast<int>(paper); }

// Default and Custom have 0 x 0 rows, so the size getters must use the stored width and length for
// them.
bool HasTableSize(TRpPaperSize paper) { return paper != TRpPaperSize::Default && paper != TRpPaperSize::Custom; }

// Device units to 0.1 mm, rounded.
int DeviceToTenths(int pixels, int ppi) { return ppi > 0 ? static_cast<int>(std::nearbyint(pixels * 254.0 / ppi)) : 0; }

}  // namespace

// Custom sits at index 69, which the system assigns to a different paper, so it has to be
// translated instead of passed on as its index.
int PaperCode(TRpPaperSize paper) { return paper == TRpPaperSize::Custom ? DMPAPER_USER : Index(paper); }

double PaperWidthMM(TRpPaperSize paper) { return kPaperTable[Index(paper)].Width; }
double PaperLengthMM(TRpPaperSize paper) { return kPaperTable[Index(paper)].Length; }
// Env9's 98.43 mm gives 984.3 and becomes 984.
int PaperWidthTenths(TRpPaperSize paper) { return static_cast<int>(std::nearbyint(PaperWidthMM(paper) * 10.0)); }
int PaperLengthTenths(TRpPaperSize paper) { return static_cast<int>(std::nearbyint(PaperLengthMM(paper) * 10.0)); }

// Code 0 finds Default and 256 finds Custom; 69 finds nothing, because Custom is compared by its
// translated code.
std::optional<TRpPaperSize> PaperOfCode(int code) {
    for (int i = 0; i < kRpPaperSizeCount; ++i)
        if (PaperCode(static_cast<TRpPaperSize>(i)) == code) return static_cast<TRpPaperSize>(i);
    return std::nullopt;
}

// The sides are compared as given, without trying the page turned. For 216 x 279, Letter truncates
// to 215 x 279 and scores 1; LetterSmall scores the same but does not replace it. A4 is the answer
// when no entry comes closer than 32000.
TRpPaperSize GuessPaperSize(int widthMM, int lengthMM) {
    TRpPaperSize best = TRpPaperSize::A4;
    int bestDistance = 32000;
    for (int i = Index(TRpPaperSize::Letter); i <= Index(TRpPaperSize::ESheet); ++i) {
        const int w = static_cast<int>(kPaperTable[i].Width);
        const int l = static_cast<int>(kPaperTable[i].Length);
        const int distance = std::abs(w - widthMM) + std::abs(l - lengthMM);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<TRpPaperSize>(i);
        }
    }
    return best;
}

int BinCode(TRpBin bin) { return kBinCodes[static_cast<int>(bin)]; }

std::optional<TRpBin> BinOfCode(int code) {
    for (int i = 0; i < kRpBinCount; ++i)
        if (kBinCodes[i] == code) return static_cast<TRpBin>(i);
    return std::nullopt;
}

// ---- TPrinterSettings -------------------------------------------------------------------

void TPrinterSettings::SetPrinter(TPrinter* printer) {
    printer_ = printer;
    if (printer_ && printer_->HasPrinter()) ReadSettings();
}

// Works in two stages: names and device mode are refreshed on each call, the remaining fields only
// when the printer index differs from the last completed read.
void TPrinterSettings::ReadSettings() {
    if (!printer_) return;
    TDeviceMode dm;
    int index = -1;
    try {
        device_ = printer_->DeviceName();
        driver_ = printer_->DriverName();
        port_ = printer_->PortName();
        dm = printer_->GetDeviceMode();
        index = printer_->PrinterIndex();
    } catch (const std::exception&) {
        // Without a device mode Supports answers false, so the setters that depend on it ignore
        // changes.
        dm_.reset();
        return;
    }
    dm_ = dm;
    // Leaving here keeps values set since the last read; reading on would overwrite them with the
    // driver's.
    if (index == lastPrinterIndex_) return;
    bool cancel = false;
    // The handler works on the local copy. Its edits reach dm_ and the fields only if it does not
    // cancel; after a cancel the index is not recorded, so the next read asks again.
    if (OnGetSettings) OnGetSettings(*this, cancel, dm);
    if (cancel) return;
    dm_ = dm;
    try {
        ppiX_ = printer_->PixelsPerInchX();
        ppiY_ = printer_->PixelsPerInchY();
        copies_ = dm.Has(DM_COPIES) ? dm.Copies : 1;
        outputBin_ = TRpBin::First;
        if (dm.Has(DM_DEFAULTSOURCE))
            if (const auto bin = BinOfCode(dm.DefaultSource)) outputBin_ = *bin;
        if (dm.Has(DM_DUPLEX)) {
            duplex_ = dm.Duplex != DMDUP_SIMPLEX;
            ExtendedDuplex = dm.Duplex;
        }
        // Needs the resolution read just above; a resolution of 0 gives an offset of 0.
        offsetX_ = DeviceToTenths(printer_->PhysicalOffsetX(), ppiX_);
        offsetY_ = DeviceToTenths(printer_->PhysicalOffsetY(), ppiY_);
        paperSize_ = TRpPaperSize::Default;
        if (dm.Has(DM_PAPERSIZE))
            if (const auto paper = PaperOfCode(dm.PaperSize)) paperSize_ = *paper;
        // The physical page, used while the paper is Default or Custom: 4960 pixels at 600 per
        // inch are 2099.7, stored as 2100.
        paperWidth_ = DeviceToTenths(printer_->PhysicalWidth(), ppiX_);
        paperLength_ = DeviceToTenths(printer_->PhysicalHeight(), ppiY_);
        // Cleared first so that papers of the previous printer do not linger. Codes without a
        // table entry are passed over.
        supported_.fill(false);
        for (int code : printer_->SupportedPapers())
            for (int i = 1; i < kRpPaperSizeCount; ++i)
                if (PaperCode(static_cast<TRpPaperSize>(i)) == code) {
                    supported_[static_cast<size_t>(i)] = true;
                    break;
                }
        PrintQuality = dm.PrintQuality;
        Collate = dm.Collate;
        ColorOption = dm.Color;
        // Recorded last, so a read that fails midway does not count as done.
        lastPrinterIndex_ = index;
    } catch (const std::exception&) {
        // The page printer goes on with what it has.
        printer_ = nullptr;
    }
}

void TPrinterSettings::ApplySettings() {
    if (!printer_) return;
    TDeviceMode dm;
    try {
        // Starting from the printer's current mode keeps the members not filled in below.
        dm = printer_->GetDeviceMode();
    } catch (const std::exception&) {
        return;
    }
    dm.PaperLength = static_cast<int16_t>(GetPaperLength());
    dm.PaperWidth = static_cast<int16_t>(GetPaperWidth());
    uint32_t set = DM_PAPERLENGTH | DM_PAPERWIDTH;
    // With Default the driver's own paper choice stays, and a custom paper code is not used
    // either.
    if (dm.Has(DM_PAPERSIZE) && paperSize_ != TRpPaperSize::Default) {
        dm.PaperSize = static_cast<int16_t>(UseCustomPaperCode ? CustomPaperCode : PaperCode(paperSize_));
        set |= DM_PAPERSIZE;
    }
    dm.Copies = static_cast<int16_t>(copies_);
    set |= DM_COPIES;
    if (dm.Has(DM_DUPLEX)) {
        // A nonzero ExtendedDuplex takes precedence over duplex_.
        dm.Duplex = static_cast<int16_t>(ExtendedDuplex != 0 ? ExtendedDuplex
                                             : duplex_       ? DMDUP_HORIZONTAL
                                                             : DMDUP_SIMPLEX);
        set |= DM_DUPLEX;
    }
    dm.DefaultSource = static_cast<int16_t>(UseCustomBinCode ? CustomBinCode : BinCode(outputBin_));
    set |= DM_DEFAULTSOURCE;
    dm.Orientation = orientation_ == TPrinterOrientation::poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    set |= DM_ORIENTATION;
    if (dm.Has(DM_COLLATE)) {
        dm.Collate = static_cast<int16_t>(Collate);
        set |= DM_COLLATE;
    }
    bool cancel = false;
    // Runs before the filled members are flagged in Fields. Flags the handler adds are kept, but
    // clearing one of those collected in set has no effect, as it is merged in afterwards.
    if (OnApplySettings) OnApplySettings(*this, cancel, dm);
    if (cancel) return;
    // The whole device mode goes back; the printer takes the members it supports.
    dm.Fields |= set;
    try {
        printer_->SetDeviceMode(dm);
    } catch (const std::exception&) {}
}

void TPrinterSettings::RebindDevice() {
    if (!printer_) return;
    try {
        printer_->ResetDeviceMode();
    } catch (const std::exception&) {}
}

void TPrinterSettings::SetCopies(int v) {
    if (Supports(DM_COPIES)) copies_ = v;
}

void TPrinterSettings::SetOrientation(TPrinterOrientation v) {
    if (Supports(DM_ORIENTATION)) orientation_ = v;
}

void TPrinterSettings::SetDuplex(bool v) {
    if (Supports(DM_DUPLEX)) duplex_ = v;
}

void TPrinterSettings::SetOutputBin(TRpBin v) {
    if (Supports(DM_DEFAULTSOURCE)) outputBin_ = v;
}

void TPrinterSettings::SetPaperSize(TRpPaperSize v) {
    // Default needs its own test because PaperSupported rejects index 0.
    if (v == TRpPaperSize::Default || PaperSupported(v)) paperSize_ = v;
}

bool TPrinterSettings::PaperSupported(TRpPaperSize paper) const {
    const int i = Index(paper);
    // The range test comes first to keep an out-of-range enum value from indexing the array.
    return i >= 1 && i < kRpPaperSizeCount && supported_[static_cast<size_t>(i)];
}

int TPrinterSettings::GetPaperWidth() const {
    // A width given to SetPaperWidth is kept but shows only while the paper is Default or Custom.
    return HasTableSize(paperSize_) ? PaperWidthTenths(paperSize_) : paperWidth_;
}

int TPrinterSettings::GetPaperLength() const {
    return HasTableSize(paperSize_) ? PaperLengthTenths(paperSize_) : paperLength_;
}

TRpPaperSize GetCurrentPaperSize(TPrinters& printers) {
    try {
        if (!printers.Available()) return TRpPaperSize::Default;
        const TDeviceMode dm = printers.Printer().GetDeviceMode();
        if (!dm.Has(DM_PAPERSIZE)) return TRpPaperSize::Default;
        return PaperOfCode(dm.PaperSize).value_or(TRpPaperSize::Default);
    } catch (const std::exception&) {
        return TRpPaperSize::Default;
    }
}

// ---- TRpExportFilterLibrary -----------------------------------------------------------------

const TRpExportFilterLibrary::TEntry* TRpExportFilterLibrary::Find(const std::string& extension) const {
    // The first match wins if an extension was added twice. The pointer refers into entries_, so a
    // later Add may invalidate it.
    for (const TEntry& e : entries_)
        if (SameText(e.Extension, extension)) return &e;
    return nullptr;
}

std::string TRpExportFilterLibrary::FilterText() const {
    std::string text = std::string("BandReport file") + " (*." + "BRP" + ")|*." + "BRP";
    // Descriptions and extensions go in unescaped; a "|" inside one would shift the pairs of label
    // and pattern after it.
    for (const TEntry& e : entries_) text += "|" + e.Description + " (*." + e.Extension + ")|*." + e.Extension;
    return text;
}

}  // namespace qmx
