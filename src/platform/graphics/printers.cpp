/*
 * Offers the printers of the print system and printers that write PDF files through one interface
 * built on QPrinter, with paper, bins and other settings expressed as DM codes in a device mode.
 * TPrinters makes the list of entries; a TPrinter takes a copy of that list, and selecting an
 * entry builds a fresh QPrinter for it. The settings methods read and write that QPrinter, mostly
 * through GetDeviceMode and SetDeviceMode. A job runs from BeginDoc over NewPage to EndDoc or
 * Abort, and for that time the canvas paints on the printer instead of an idle image. The file
 * name chosen for printing to a file is held by the TPrinters object, so its printers share it.
 */
#include "platform/graphics/printers.h"

#include <cstdlib>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/streams.h"

namespace qmx {

// ---- paper table ------------------------------------------------------------------
namespace {

struct PaperEntry {
    int16_t code;
    int16_t width;  // 0.1 mm
    int16_t length;  // 0.1 mm
};

// Codes 1..68 in order; 48 and 49 are reserved codes without a real paper.
constexpr PaperEntry kPapers[] = {
    {1, 2159, 2794},  {2, 2159, 2794},   {3, 2794, 4318},  {4, 4318, 2794},  {5, 2159, 3556},  {6, 1397, 2159},
    {7, 1905, 2540},  {8, 2970, 4200},   {9, 2100, 2970},  {10, 2100, 2970}, {11, 1480, 2100}, {12, 2500, 3540},
    {13, 1820, 2570}, {14, 2159, 3302},  {15, 2150, 2750}, {16, 2540, 3556}, {17, 2794, 4318}, {18, 2159, 2794},
    {19, 984, 2254},  {20, 1048, 2413},  {21, 1143, 2635}, {22, 1207, 2794}, {23, 1270, 2921}, {24, 4318, 5588},
    {25, 5588, 8636}, {26, 8636, 11176}, {27, 1100, 2200}, {28, 1620, 2290}, {29, 3240, 4580}, {30, 2290, 3240},
    {31, 1140, 1620}, {32, 1140, 2290},  {33, 2500, 3530}, {34, 1760, 2500}, {35, 1760, 1250}, {36, 1100, 2300},
    {37, 984, 1905},  {38, 920, 1651},   {39, 3778, 2794}, {40, 2159, 3048}, {41, 2159, 3302}, {42, 2500, 3530},
    {43, 1000, 1480}, {44, 2286, 2794},  {45, 2540, 2794}, {46, 3810, 2794}, {47, 2200, 2200}, {48, 1000, 1000},
    {49, 1000, 1000}, {50, 2413, 3048},  {51, 2413, 3810}, {52, 2969, 4572}, {53, 2360, 3220}, {54, 2794, 2159},
    {55, 2970, 2100}, {56, 3048, 2413},  {57, 2270, 3560}, {58, 3050, 4870}, {59, 2159, 3223}, {60, 2100, 3300},
    {61, 2100, 1480}, {62, 2570, 1820},  {63, 3220, 4450}, {64, 1740, 2350}, {65, 2010, 2760}, {66, 4200, 5940},
    {67, 4200, 2970}, {68, 4450, 3220},
};

// These two codes hold a placeholder size in the table, so searches by size and the list of papers
// pass over them.
bool IsReservedPaper(int code) { return code == 48 || code == 49; }

struct BinEntry {
    int16_t code;
    QPrinter::PaperSource source;
};

constexpr BinEntry kBins[] = {
    {DMBIN_ONLYONE, QPrinter::OnlyOne},
    {DMBIN_LOWER, QPrinter::Lower},
    {DMBIN_MIDDLE, QPrinter::Middle},
    {DMBIN_MANUAL, QPrinter::Manual},
    {DMBIN_ENVELOPE, QPrinter::Envelope},
    {DMBIN_ENVMANUAL, QPrinter::EnvelopeManual},
    {DMBIN_AUTO, QPrinter::Auto},
    {DMBIN_TRACTOR, QPrinter::Tractor},
    {DMBIN_SMALLFMT, QPrinter::SmallFormat},
    {DMBIN_LARGEFMT, QPrinter::LargeFormat},
    {DMBIN_LARGECAPACITY, QPrinter::LargeCapacity},
    {DMBIN_CASSETTE, QPrinter::Cassette},
    {DMBIN_FORMSOURCE, QPrinter::FormSource},
};

// On false `out` is left untouched, so a caller must test the result before using it.
bool BinToSource(int code, QPrinter::PaperSource& out) {
    for (const auto& b : kBins)
        if (b.code == code) {
            out = b.source;
            return true;
        }
    return false;
}

// The first row with the source wins; a source that has no row reads back as DMBIN_AUTO.
int SourceToBin(QPrinter::PaperSource s) {
    for (const auto& b : kBins)
        if (b.source == s) return b.code;
    return DMBIN_AUTO;
}

// Rounds to the nearest tenth instead of cutting off: 209.97 mm gives 2100, not 2099.
int Tenths(double mm) { return static_cast<int>(std::lround(mm * 10.0)); }

// Paper code and size (0.1 mm) to the print system's page size. The code's
// standard size keeps its name (so the printer gets a named medium); a
// width/length that differs from it by more than 1 mm makes a custom size.
QPageSize ToPageSize(int code, int width, int length) {
    int cw = 0, cl = 0;
    const bool known = PaperCodeSize(code, cw, cl);
    // One missing length discards the other too: the code's standard size is used whole, or A4
    // when the code is not in the table.
    if (width <= 0 || length <= 0) {
        if (!known) return QPageSize(QPageSize::A4);
        width = cw;
        length = cl;
    }
    // Width and length are compared in the table's own order, without swapping. Code 9 (2100 x
    // 2970) asked for as 2970 x 2100 differs by 870 and becomes a custom size.
    if (known && std::abs(width - cw) <= 10 && std::abs(length - cl) <= 10) {
        const QPageSize::PageSizeId id = QPageSize::id(code);
        if (id != QPageSize::Custom) {
            // The named size is used only if Qt's idea of it also lies within 1 mm of the table;
            // otherwise the lengths asked for decide.
            const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
            if (std::abs(Tenths(mm.width()) - cw) <= 10 && std::abs(Tenths(mm.height()) - cl) <= 10)
                return QPageSize(id);
        }
    }
    // ExactMatch keeps Qt from snapping the custom size to a standard one that is merely close.
    return QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The print system's page size back to a paper code and size in 0.1 mm.
void FromPageSize(const QPageSize& ps, int& code, int& width, int& length) {
    // Width and length are filled in whatever happens to the code, which may end up as
    // DMPAPER_USER.
    const QSizeF mm = ps.size(QPageSize::Millimeter);
    width = Tenths(mm.width());
    length = Tenths(mm.height());
    const int wid = ps.windowsId();
    int cw = 0, cl = 0;
    // Qt's own code counts only when the table gives it the same size within 1 mm; otherwise the
    // code is searched for by size.
    if (wid >= 1 && wid <= DMPAPER_LAST && PaperCodeSize(wid, cw, cl) && std::abs(cw - width) <= 10 &&
        std::abs(cl - length) <= 10) {
        code = wid;
        return;
    }
    code = PaperCodeForSize(width, length);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// On false the outputs keep their values. The reserved codes 48 and 49 succeed here with their
// placeholder size.
bool PaperCodeSize(int code, int& width, int& length) {
    if (code < 1 || code > DMPAPER_LAST) return false;
    // The row is found by position, so the table must stay in code order without gaps: code 9
    // reads row 8, 2100 x 2970.
    width = kPapers[code - 1].width;
    length = kPapers[code - 1].length;
    return true;
}

// Where several codes share a size the first row wins: 2159 x 2794 gives 1, although 2 and 18 have
// it too. The exact pass matters for 2500 x 3530: it gives 33, while the tolerant pass alone would
// stop at 12 (2500 x 3540).
int PaperCodeForSize(int width, int length) {
    // Exact sizes first: some papers differ from others by less than a millimetre.
    for (const auto& p : kPapers)
        if (!IsReservedPaper(p.code) && p.width == width && p.length == length) return p.code;
    // Allows 1 mm each way, so 2100 x 2975 still gives code 9.
    for (const auto& p : kPapers)
        if (!IsReservedPaper(p.code) && std::abs(p.width - width) <= 10 && std::abs(p.length - length) <= 10)
            return p.code;
    return DMPAPER_USER;
}

// ---- TPrinter ------------------------------------------------------------------------
namespace {
constexpr int kPdfResolution = 600;
// The choices SupportedResolutions lists for a PDF entry. SetDeviceMode does not compare with them
// and takes a positive value as it is.
constexpr int kPdfResolutions[] = {72, 150, 300, 600, 1200};
// Device-mode members a PDF target honours (no duplex, no paper source sent
// anywhere, but kept like a driver keeps them).
// Whether a PDF file was written to its end: a writer cut short (a full
// disk) leaves no end-of-file marker in its last bytes.
bool PdfWrittenWhole(const std::string& fileName) {
    // Opened at its end, so that the read position is the file size.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 16) return false;
    // Only the last 64 bytes are read, or the whole file if it is shorter: a file of 1000 bytes is
    // read from 936. The marker may be followed by line ends, so it is searched for and not
    // expected at the very end.
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string last(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    if (!in.read(last.data(), tail)) return false;
    return last.find("%%EOF") != std::string::npos;
}

// DM_DUPLEX is absent, so a PDF entry has duplex only when its own Fields declare it.
constexpr uint32_t kPdfFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
    DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_COLLATE;
}  // namespace

// The whole state of a TPrinter: the copied list, the selected entry with its QPrinter, and the
// running job. `owner` is a plain pointer, so the TPrinters object must outlive the printer.
struct TPrinter::Impl {
    const TPrinters* owner = nullptr;
    std::vector<TPrinterEntry> list;
    int index = -1;  // selected entry, -1 none
    TPrinterEntry entry;
    QPrinterInfo info;  // system printers
    // Null means that no printer is selected. It is declared before pageDevice so that the device,
    // which paints on it, is destroyed first.
    std::unique_ptr<QPrinter> qp;
    // DM_ bits the selected printer honours: GetDeviceMode reports them and SetDeviceMode ignores
    // the others.
    uint32_t fields = 0;
    // Paper code last set and the page size it made: papers of (nearly) the
    // same size read back as the code that was asked for.
    int paperCode = 0;
    QPageSize paperMade;
    // A PDF printer that declares duplex keeps the code as a driver does
    // (the PDF writer has no notion of it).
    int16_t pdfDuplex = DMDUP_SIMPLEX;
    // Job.
    bool printing = false;
    // Stays set after Abort until the next BeginDoc clears it.
    bool aborted = false;
    // 0 outside a job; BeginDoc sets it to 1.
    int page = 0;
    // The PDF being written beside its target, put in place by EndDoc.
    std::unique_ptr<TAtomicFileStream> pdfOut;
    std::unique_ptr<TQtCanvasDevice> pageDevice;  // paints on qp while printing
    TCanvas canvas;  // on pageDevice while printing, else on idleDevice
    std::unique_ptr<ICanvasDevice> idleDevice;

    bool IsPdf() const { return !entry.PdfFile.empty() || entry.AsksFile; }
    // For an entry that asks, the name is read from the owner each time, because it can be chosen
    // or cleared after the entry was selected. It is empty until a file is chosen.
    std::string OutputFile() const { return entry.AsksFile ? owner->pdfFile_ : entry.PdfFile; }

    // Guards the methods that need a QPrinter; those that can answer without one test `qp`
    // themselves.
    void Require() const {
        if (!qp) throw EPrinter("There is no default printer currently selected");
    }

    // Starts from nothing, so settings made on the previous selection are lost, even if the same
    // entry is selected again. An index outside the list leaves no printer. It does not check for
    // a running job: the callers must do that, since replacing `qp` would pull the printer from
    // under the page device.
    void Select(int i) {
        index = i;
        qp.reset();
        fields = 0;
        paperCode = 0;
        paperMade = QPageSize();
        pdfDuplex = DMDUP_SIMPLEX;
        if (i < 0 || i >= static_cast<int>(list.size())) return;
        entry = list[i];
        if (IsPdf()) {
            qp = std::make_unique<QPrinter>(QPrinter::HighResolution);
            qp->setOutputFormat(QPrinter::PdfFormat);
            qp->setOutputFileName(Q(OutputFile()));
            qp->setResolution(kPdfResolution);
            // The canvas origin is then the corner of the paintable area, which is what PageWidth
            // and PageHeight measure.
            qp->setFullPage(false);
            qp->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(entry.MarginMm, entry.MarginMm, entry.MarginMm, entry.MarginMm),
                                          QPageLayout::Millimeter));
            // Fields given by the entry replace the default set as a whole; they are not added to
            // it.
            fields = entry.Fields.value_or(kPdfFields);
            if (entry.DriverCopies > 1) qp->setCopyCount(entry.DriverCopies);
        } else {
            info = QPrinterInfo::printerInfo(Q(entry.Name));
            qp = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            qp->setFullPage(false);
            // The paper source is not passed on to the spooler, so it is not offered.
            fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                DM_YRESOLUTION | DM_COLLATE;
            // A printer reporting a single mode leaves nothing to choose, so the field is not
            // offered; the same goes for colour below.
            if (info.supportedDuplexModes().size() > 1) fields |= DM_DUPLEX;
            if (info.supportedColorModes().size() > 1) fields |= DM_COLOR;
        }
    }

    // The first entry marked as default, else the first of the list, else -1 for an empty list.
    int DefaultIndex() const {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].IsDefault) return static_cast<int>(i);
        return list.empty() ? -1 : 0;
    }

    // Both rectangles are in pixels at the current resolution and follow the orientation, so they
    // change with either setting.
    QRect FullRect() const { return qp->pageLayout().fullRectPixels(qp->resolution()); }
    QRect PaintRect() const { return qp->pageLayout().paintRectPixels(qp->resolution()); }

    // The canvas keeps font point sizes across the change of resolution.
    void SwitchCanvas(ICanvasDevice* device) { canvas.SetDevice(device); }

    // Shared end of EndDoc and Abort. The canvas must leave the page device before that device is
    // ended and destroyed, or it would be left pointing at a dead one.
    void EndJob() {
        SwitchCanvas(idleDevice.get());
        if (pageDevice) pageDevice->EndPaint();
        pageDevice.reset();
        printing = false;
        page = 0;
        // A file chosen serves the one print it was chosen for: the next
        // print asks again rather than writing over this one.
        if (entry.AsksFile) owner->pdfFile_.clear();
    }
};

// The list is a snapshot, renewed only by Refresh. The owner is set before Select, which reads the
// chosen file name through it.
TPrinter::TPrinter(const TPrinters& owner) : d_(std::make_unique<Impl>()) {
    d_->owner = &owner;
    d_->idleDevice = CreateImageDevice(1, 1);
    d_->canvas.SetDevice(d_->idleDevice.get());
    d_->list = owner.List();
    d_->Select(d_->DefaultIndex());
}

// A job still open is dropped, not finished: a PDF never reaches its target.
TPrinter::~TPrinter() {
    if (d_->printing) Abort();
}

std::vector<std::string> TPrinter::Printers() const {
    std::vector<std::string> names;
    for (const auto& e : d_->list) names.push_back(e.Name);
    return names;
}

// Looks for the selected printer by name, so if it only moved in the list it keeps its QPrinter
// and settings and just gets a new index. If it is gone, the default is selected with fresh
// settings. During a job nothing changes.
void TPrinter::Refresh() {
    if (d_->printing) return;
    const std::string current = d_->qp ? d_->entry.Name : std::string();
    d_->list = d_->owner->List();
    for (size_t i = 0; i < d_->list.size(); ++i)
        if (d_->qp && d_->list[i].Name == current) {
            d_->index = static_cast<int>(i);
            return;
        }
    d_->Select(d_->DefaultIndex());
}

int TPrinter::PrinterIndex() const { return d_->qp ? d_->index : -1; }

// -1 stands for the default entry. With an empty list that remains -1, which passes the range
// check and leaves no printer selected without an exception.
void TPrinter::SetPrinterIndex(int index) {
    if (d_->printing) throw EPrinter("Printing in progress");
    if (index == -1) index = d_->DefaultIndex();
    if (index < -1 || index >= static_cast<int>(d_->list.size())) throw EPrinter("Printer selected is not valid");
    d_->Select(index);
}

bool TPrinter::HasPrinter() const { return !d_->list.empty(); }

const TPrinters& TPrinter::Owner() const { return *d_->owner; }

std::string TPrinter::DeviceName() const {
    d_->Require();
    return d_->entry.Name;
}

std::string TPrinter::DriverName() const {
    d_->Require();
    if (d_->IsPdf()) return "PDF";
    const std::string model = d_->info.makeAndModel().toStdString();
    return model.empty() ? std::string("CUPS") : model;
}

// For a PDF entry this is the target file, empty while an asking entry has no choice yet.
std::string TPrinter::PortName() const {
    d_->Require();
    if (d_->IsPdf()) return d_->OutputFile();
    return d_->info.location().toStdString();
}

bool TPrinter::AsksFile() const { return d_->qp && d_->entry.AsksFile; }

std::string TPrinter::PdfFile() const { return d_->owner->pdfFile_; }

void TPrinter::SetPdfFile(const std::string& fileName) {
    if (d_->printing) throw EPrinter("Printing in progress");
    // Kept even if the selected entry does not ask for a file; an asking entry selected later
    // picks it up.
    d_->owner->pdfFile_ = fileName;
    if (AsksFile()) d_->qp->setOutputFileName(Q(fileName));
}

// Appends to OwnPrinters without clearing it. The notice is filled only when the list has no
// printer of the print system.
void TPrinter::OfferOwnPrinters(TPrintChoice& choice) const {
    bool systemPrinter = false;
    for (const TPrinterEntry& e : d_->list) {
        if (e.AsksFile || !e.PdfFile.empty()) choice.OwnPrinters.push_back(e.Name);
        else systemPrinter = true;
    }
    choice.Notice = systemPrinter ? std::string() : d_->owner->PrintToFileNow().NoPrinterNotice;
}

// True at once for a printer that needs no choice, so it can be called before every job.
bool ChoosePdfFile(TPrinter& printer, IDialogService& dialogs) {
    if (!printer.AsksFile()) return true;
    const TPrintToFile offer = printer.Owner().PrintToFileNow();
    TFileDialogOptions o;
    o.Title = offer.EntryName;
    o.InitialDir = offer.Folder;
    o.FileName = offer.FileName;
    o.Filter = "PDF (*.pdf)|*.pdf";
    o.DefaultExt = "pdf";
    o.OverwritePrompt = true;
    const TFileDialogResult chosen = dialogs.SaveFile(o);
    // Cancelling stores an empty name, which also discards an earlier choice: BeginDoc then
    // refuses the job.
    printer.SetPdfFile(chosen.Ok ? chosen.FileName : std::string());
    return chosen.Ok && !chosen.FileName.empty();
}

TDeviceMode TPrinter::GetDeviceMode() const {
    d_->Require();
    const QPrinter& p = *d_->qp;
    TDeviceMode dm;
    dm.Fields = d_->fields;
    const QPageLayout layout = p.pageLayout();
    dm.Orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    int code = 0, w = 0, l = 0;
    FromPageSize(layout.pageSize(), code, w, l);
    // Code 2 has the size of code 1, so the size alone would read back as 1. While the page size
    // is still the one made for the code last set, that code is reported.
    if (d_->paperCode != 0 && layout.pageSize().isEquivalentTo(d_->paperMade)) code = d_->paperCode;
    dm.PaperSize = static_cast<int16_t>(code);
    dm.PaperWidth = static_cast<int16_t>(w);
    dm.PaperLength = static_cast<int16_t>(l);
    dm.Copies = static_cast<int16_t>(std::max(1, p.copyCount()));
    dm.DefaultSource = static_cast<int16_t>(SourceToBin(p.paperSource()));
    dm.PrintQuality = static_cast<int16_t>(p.resolution());
    // QPrinter has one resolution for both directions.
    dm.YResolution = dm.PrintQuality;
    dm.Color = p.colorMode() == QPrinter::Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    if (dm.Has(DM_DUPLEX) && d_->IsPdf()) {
        dm.Duplex = d_->pdfDuplex;
    } else if (dm.Has(DM_DUPLEX)) {
        switch (p.duplex()) {
            case QPrinter::DuplexLongSide: dm.Duplex = DMDUP_VERTICAL; break;
            case QPrinter::DuplexShortSide: dm.Duplex = DMDUP_HORIZONTAL; break;
            default: dm.Duplex = DMDUP_SIMPLEX; break;
        }
    }
    dm.Collate = p.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return dm;
}

// Applies only the fields that the caller marked and the printer honours; the rest are ignored
// without an error.
void TPrinter::SetDeviceMode(const TDeviceMode& dm) {
    d_->Require();
    QPrinter& p = *d_->qp;
    const uint32_t f = dm.Fields & d_->fields;
    QPageLayout layout = p.pageLayout();
    if (f & (DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH)) {
        // Starts from the current paper, so a lone width or length changes just that side.
        int code = 0, w = 0, l = 0;
        FromPageSize(layout.pageSize(), code, w, l);
        const bool newCode = (f & DM_PAPERSIZE) && dm.PaperSize != code;
        if (f & DM_PAPERSIZE) code = dm.PaperSize;
        int cw = 0, cl = 0;
        // A new paper code brings its own size unless explicit lengths override it.
        if (newCode && PaperCodeSize(code, cw, cl)) {
            w = cw;
            l = cl;
        }
        // With A4 set, code 8 and width 2500 give first 2970 x 4200, then 2500 x 4200. That is too
        // far from code 8's size, so ToPageSize makes a custom size.
        if ((f & DM_PAPERWIDTH) && dm.PaperWidth > 0) w = dm.PaperWidth;
        if ((f & DM_PAPERLENGTH) && dm.PaperLength > 0) l = dm.PaperLength;
        // A code outside the table is accepted as long as both lengths are positive.
        if (PaperCodeSize(code, cw, cl) || (w > 0 && l > 0)) {
            const QPageSize made = ToPageSize(code, w, l);
            layout.setPageSize(made);
            d_->paperCode = code;
            d_->paperMade = made;
        }
    }
    if (f & DM_ORIENTATION)
        layout.setOrientation(dm.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Paper and orientation were changed on a copy and reach the printer together.
    p.setPageLayout(layout);
    if ((f & DM_COPIES) && dm.Copies >= 1) p.setCopyCount(dm.Copies);
    QPrinter::PaperSource src;
    if ((f & DM_DEFAULTSOURCE) && BinToSource(dm.DefaultSource, src)) p.setPaperSource(src);
    // The resolution fixes the page canvas' pixels; a running job keeps its own.
    if ((f & DM_PRINTQUALITY) && dm.PrintQuality > 0 && !d_->printing) p.setResolution(dm.PrintQuality);
    // Any value other than DMCOLOR_MONOCHROME counts as colour.
    if (f & DM_COLOR) p.setColorMode(dm.Color == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if ((f & DM_DUPLEX) && d_->IsPdf()) {
        d_->pdfDuplex = dm.Duplex;
    } else if (f & DM_DUPLEX) {
        switch (dm.Duplex) {
            case DMDUP_VERTICAL: p.setDuplex(QPrinter::DuplexLongSide); break;
            case DMDUP_HORIZONTAL: p.setDuplex(QPrinter::DuplexShortSide); break;
            default: p.setDuplex(QPrinter::DuplexNone); break;
        }
    }
    if (f & DM_COLLATE) p.setCollateCopies(dm.Collate != DMCOLLATE_FALSE);
}

// Selecting the same entry again builds a new QPrinter, which is what brings the defaults back.
void TPrinter::ResetDeviceMode() {
    d_->Require();
    if (d_->printing) throw EPrinter("Printing in progress");
    d_->Select(d_->index);
}

TPrinterOrientation TPrinter::Orientation() const {
    return GetDeviceMode().Orientation == DMORIENT_LANDSCAPE ? TPrinterOrientation::poLandscape
                                                             : TPrinterOrientation::poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation o) {
    TDeviceMode dm;
    dm.Fields = DM_ORIENTATION;
    dm.Orientation = o == TPrinterOrientation::poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    SetDeviceMode(dm);
}

int TPrinter::Copies() const { return GetDeviceMode().Copies; }

// Decided by the kind of entry alone, not by the count Copies reports, which a PDF entry holds as
// well.
bool TPrinter::MakesCopies() const { return !d_->IsPdf(); }

void TPrinter::SetCopies(int n) {
    TDeviceMode dm;
    dm.Fields = DM_COPIES;
    // Clamped to what the 16-bit field can hold: 0 becomes 1 and 40000 becomes 32767.
    dm.Copies = static_cast<int16_t>(std::clamp(n, 1, 32767));
    SetDeviceMode(dm);
}

// A PDF entry gives its own list unchanged, or else the whole table without the reserved codes.
// For a system printer, sizes that match no code are left out and codes met twice are listed once.
std::vector<int> TPrinter::SupportedPapers() const {
    d_->Require();
    std::vector<int> codes;
    if (d_->IsPdf()) {
        if (!d_->entry.Papers.empty()) return d_->entry.Papers;
        for (const auto& p : kPapers)
            if (!IsReservedPaper(p.code)) codes.push_back(p.code);
        return codes;
    }
    for (const QPageSize& ps : d_->info.supportedPageSizes()) {
        int code = 0, w = 0, l = 0;
        FromPageSize(ps, code, w, l);
        if (code != DMPAPER_USER && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<int> TPrinter::SupportedBins() const {
    d_->Require();
    std::vector<int> bins;
    // Empty for system printers, since Select does not give them this field.
    if (!(d_->fields & DM_DEFAULTSOURCE)) return bins;
    if (d_->IsPdf() && !d_->entry.Bins.empty()) return d_->entry.Bins;
    for (const auto& b : kBins)
        if (std::find(bins.begin(), bins.end(), b.code) == bins.end()) bins.push_back(b.code);
    return bins;
}

std::vector<int> TPrinter::SupportedResolutions() const {
    d_->Require();
    std::vector<int> r;
    if (d_->IsPdf()) return std::vector<int>(std::begin(kPdfResolutions), std::end(kPdfResolutions));
    for (int v : d_->info.supportedResolutions()) r.push_back(v);
    // A printer that reports no resolutions offers its current one, so the result is not empty.
    if (r.empty()) r.push_back(d_->qp->resolution());
    return r;
}

int TPrinter::PixelsPerInchX() const {
    d_->Require();
    return d_->qp->resolution();
}
int TPrinter::PixelsPerInchY() const {
    d_->Require();
    return d_->qp->resolution();
}
// Physical sizes cover the whole sheet, PageWidth and PageHeight only the paintable area, and the
// offsets lead from the sheet's corner to that area. A left margin of 25.4 mm at 600 dots per inch
// gives an offset of about 600.
int TPrinter::PhysicalWidth() const {
    d_->Require();
    return d_->FullRect().width();
}
int TPrinter::PhysicalHeight() const {
    d_->Require();
    return d_->FullRect().height();
}
int TPrinter::PhysicalOffsetX() const {
    d_->Require();
    return d_->PaintRect().left();
}
int TPrinter::PhysicalOffsetY() const {
    d_->Require();
    return d_->PaintRect().top();
}
int TPrinter::PageWidth() const {
    d_->Require();
    return d_->PaintRect().width();
}
int TPrinter::PageHeight() const {
    d_->Require();
    return d_->PaintRect().height();
}

// Throws only when a job is already running. Other refusals return false, and PrintJobRefused can
// then put the reason into words.
bool TPrinter::BeginDoc() {
    if (d_->printing) throw EPrinter("Printing in progress");
    d_->aborted = false;
    if (!d_->qp) return false;
    // The file entry prints only into a file the operator chose.
    if (d_->IsPdf() && d_->OutputFile().empty()) return false;
    if (d_->IsPdf()) {
        // Written beside the chosen file, which keeps what it holds until
        // the new one is whole.
        try {
            d_->pdfOut = std::make_unique<TAtomicFileStream>(d_->OutputFile());
        } catch (const std::exception&) {
            return false;
        }
        // Qt writes the file itself, so it is pointed at the temporary name. The name is set again
        // for each job.
        d_->qp->setOutputFileName(Q(d_->pdfOut->TempName()));
    }
    d_->qp->setDocName(Q(Title));
    auto device = std::make_unique<TQtCanvasDevice>(d_->qp.get(), d_->qp->resolution(), d_->qp->resolution());
    // Painting on the printer is what starts the job.
    if (!device->Painter().isActive()) {
        d_->pdfOut.reset();
        return false;
    }
    // The job state changes only now that painting has started, so a refused start leaves the
    // canvas on its idle device.
    d_->pageDevice = std::move(device);
    d_->SwitchCanvas(d_->pageDevice.get());
    d_->printing = true;
    d_->page = 1;
    return true;
}

bool TPrinter::NewPage() {
    if (!d_->printing) return false;
    // The page number rises only if the printer really began a new page.
    if (!d_->qp->newPage()) return false;
    ++d_->page;
    return true;
}

bool TPrinter::EndDoc() {
    if (!d_->printing) return false;
    // Moved into a local so that the temporary file outlives EndJob and is let go on every way
    // out, including the exception below.
    const std::unique_ptr<TAtomicFileStream> pdf = std::move(d_->pdfOut);
    // Read before EndJob, which clears the chosen name; the error message would otherwise have no
    // file to name.
    const std::string target = pdf ? d_->OutputFile() : std::string();
    d_->EndJob();  // the PDF writer finishes its file
    if (pdf) {
        // Put in place only whole; otherwise the temporary goes and the
        // chosen file keeps what it held.
        bool placed = PdfWrittenWhole(pdf->TempName());
        if (placed) {
            try {
                pdf->Commit();
            } catch (const std::exception&) {
                placed = false;
            }
        }
        // The job is already closed here, so the printer can start another one after the
        // exception.
        if (!placed) throw EPrinter("The file \"" + target + "\" could not be written");
    }
    return true;
}

bool TPrinter::Abort() {
    if (!d_->printing) return false;
    // The print system drops a spooled job; a PDF goes with its temporary
    // file, the chosen file keeping what it held.
    d_->qp->abort();
    // Painting ends before the stream holding the temporary file is released.
    d_->EndJob();
    d_->pdfOut.reset();
    d_->aborted = true;
    return true;
}

bool TPrinter::Printing() const { return d_->printing; }
bool TPrinter::Aborted() const { return d_->aborted; }
int TPrinter::PageNumber() const { return d_->page; }
// The same canvas object serves in and out of a job; only its device changes, so a reference stays
// valid for the printer's lifetime.
TCanvas& TPrinter::Canvas() { return d_->canvas; }

// Returns the exception for the caller to throw. The missing printer is tested first because
// DeviceName itself throws without one.
EPrinter PrintJobRefused(const TPrinter& printer) {
    if (printer.PrinterIndex() < 0) return EPrinter("There is no default printer currently selected");
    if (printer.AsksFile() && printer.PdfFile().empty())
        return EPrinter("No file was chosen for \"" + printer.DeviceName() + "\"");
    return EPrinter("The printer \"" + printer.DeviceName() + "\" refused the print job");
}

// ---- TPrinters -----------------------------------------------------------------------
TPrinters::TPrinters() = default;

// Such a list does not consult the print system: List returns just these entries.
TPrinters::TPrinters(std::vector<TPrinterEntry> entries) : fixed_(std::move(entries)) {}

std::unique_ptr<TPrinters> TPrinters::System() {
    auto p = std::make_unique<TPrinters>();
    p->system_ = true;
    // QMX_PDF_PRINTER="name=file.pdf" adds a printer writing PDF files (runs
    // on machines without a print system).
    if (const char* env = std::getenv("QMX_PDF_PRINTER")) {
        const std::string setting = env;
        const size_t eq = setting.find('=');
        // Splits at the first equals sign and needs text on both sides: "Test=a=b.pdf" gives the
        // name Test and the file a=b.pdf, while "=a.pdf" and "Test=" are ignored.
        if (eq != std::string::npos && eq > 0 && eq + 1 < setting.size()) {
            TPrinterEntry e;
            e.Name = setting.substr(0, eq);
            e.PdfFile = setting.substr(eq + 1);
            p->fixed_.push_back(std::move(e));
        }
    }
    return p;
}

TPrinters::~TPrinters() = default;

// Builds the list anew on each call, so printers added or removed since show up.
std::vector<TPrinterEntry> TPrinters::List() const {
    if (!system_) return WithFileEntryName(fixed_);
    std::vector<TPrinterEntry> list;
    const QString def = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        TPrinterEntry e;
        e.Name = name.toStdString();
        e.IsDefault = name == def;
        list.push_back(std::move(e));
    }
    for (TPrinterEntry e : fixed_) {
        // Becomes the default only if the print system names none and nothing precedes it in the
        // list, so at most one added entry is marked.
        e.IsDefault = def.isEmpty() && list.empty();
        list.push_back(std::move(e));
    }
    // The entry that asks for a file always comes last, and is the default only when it is alone.
    // Its name is filled in by WithFileEntryName.
    TPrinterEntry file;
    file.AsksFile = true;
    file.IsDefault = def.isEmpty() && list.empty();
    list.push_back(std::move(file));
    return WithFileEntryName(std::move(list));
}

// The name is fetched on each call, so it follows what PrintToFileNow currently returns.
std::vector<TPrinterEntry> TPrinters::WithFileEntryName(std::vector<TPrinterEntry> list) const {
    for (TPrinterEntry& e : list)
        if (e.AsksFile) e.Name = PrintToFileNow().EntryName;
    return list;
}

// Same rule as the printer's own default, but on a fresh list, so the index may not fit a TPrinter
// that has not been refreshed.
int TPrinters::DefaultIndex() const {
    const auto list = List();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].IsDefault) return static_cast<int>(i);
    return list.empty() ? -1 : 0;
}

// Made on first use and then kept, so later calls share its selection and settings.
TPrinter& TPrinters::Printer() {
    if (!printer_) printer_.reset(new TPrinter(*this));
    return *printer_;
}

// An independent printer with its own selection and settings, owned by the caller. It must not
// outlive this object, to which it keeps a pointer.
std::unique_ptr<TPrinter> TPrinters::NewPrinter() const { return std::unique_ptr<TPrinter>(new TPrinter(*this)); }

}  // namespace qmx
