/*
 * Turns a report run into pages, either recorded as metafiles in a page list or drawn straight
 * onto a printer, and later shows, saves or prints the recorded ones. BeginDoc needs status Idle
 * and moves it to Generating, NewPage closes one page and opens the next, and EndDoc or AbortDoc
 * leads to Ready; Cleanup goes back to Idle. Layout is in 0.1 mm, and the factors and offsets turn
 * it into pixels of whatever canvas_ points to. Progress reaches its window through the engine's
 * dispatcher, not by direct calls.
 */
#include "reports/engine/rp_printer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/controls/forms.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_progress_form_p.h"

namespace qmx {

namespace {

// Whole pixels from fractional ones: to the nearest, ties to even.
int Nearest(double v) { return static_cast<int>(Round(v)); }

}  // namespace

TRpPrinter::TRpPrinter(TRpEngine& engine, TRpPrinterOptions options)
    : engine_(engine), pageList_(std::make_unique<TRpPageList>()) {
    printersAvailable_ = engine_.Printers().Available();
    settings_.UseStandardprinter = options.UseStandardprinter;
    settings_.MemoryLimit = options.MemoryLimit;
    // Without printers printer_ stays null, so code that touches the device has to test it first.
    if (printersAvailable_) {
        if (options.UseStandardprinter) {
            printer_ = &engine_.Printers().Printer();
        } else {
            // ownPrinter_ holds the private printer; printer_ merely points to it or to the
            // engine's shared one.
            ownPrinter_ = engine_.Printers().NewPrinter();
            printer_ = ownPrinter_.get();
        }
        settings_.SetPrinter(printer_);
        xOffset_ = settings_.OffsetX();
        yOffset_ = settings_.OffsetY();
    }
}

TRpPrinter::~TRpPrinter() {
    try {
        if (status_ != TRpPrinterStatus::Idle) Cleanup();
    } catch (...) {
        // Nothing may leave a destructor; the pages go with it anyway.
    }
}

// Brings the object back to Idle, which BeginDoc demands, and gives up the held pages. Only a run
// still generating is cancelled first.
void TRpPrinter::Cleanup() {
    if (status_ == TRpPrinterStatus::Generating) {
        Cancel();
        // A direct job of a run that never ends must not keep the printer busy.
        if (destination_ == TRpDestination::PrintJob && printer_ && printer_->Printing()) printer_->Abort();
    }
    DropMetafilePage();
    canvas_ = nullptr;
    pageList_->TakeStream();
    pageList_->Clear();
    status_ = TRpPrinterStatus::Idle;
}

void TRpPrinter::SetPrinterIndex(int i) {
    if (!printer_) return;
    try {
        printer_->Refresh();
        // The shared standard printer is not switched from here, and -1 or the current index means
        // no change.
        if (!printer_->HasPrinter() || settings_.UseStandardprinter || i == -1 || i == printer_->PrinterIndex()) return;
        printer_->SetPrinterIndex(i);
    } catch (const EPrinter&) {
        return;
    }
    // Reached only after the printer has changed: the settings must be bound to the new device
    // before they are read from it.
    settings_.RebindDevice();
    settings_.ReadSettings();
}

// Paper is held upright, and landscape swaps the sides: A4 at 2100 by 2970 tenths gives a page
// width of 2970.
int TRpPrinter::GetPageWidth() const {
    return settings_.GetOrientation() == TPrinterOrientation::poLandscape ? settings_.GetPaperLength()
                                                                          : settings_.GetPaperWidth();
}

int TRpPrinter::GetPageLength() const {
    return settings_.GetOrientation() == TPrinterOrientation::poLandscape ? settings_.GetPaperWidth()
                                                                          : settings_.GetPaperLength();
}

// A printer's pixel 0 lies at the edge of its printable area, so the unprintable margin comes off
// first. At 300 pixels per inch with an offset of 40, x = 100 gives 60 * 300 / 254, pixel 71.
// Sizes take no offset: a width of 100 gives 118.
int TRpPrinter::XPos(double x) const { return Nearest((x - xOffset_) * xFactor_); }
int TRpPrinter::YPos(double y) const { return Nearest((y - yOffset_) * yFactor_); }
int TRpPrinter::XSize(double w) const { return Nearest(w * xFactor_); }
int TRpPrinter::YSize(double h) const { return Nearest(h * yFactor_); }

// 100 pixels at 600 per inch give 42 tenths. A resolution of zero or less answers 0 instead of
// dividing by it.
int TRpPrinter::ToTenths(int devicePixels, int ppi) const { return ppi > 0 ? Nearest(devicePixels * 254.0 / ppi) : 0; }

void TRpPrinter::SetScreenFactors() { xFactor_ = yFactor_ = engine_.ScreenPixelsPerInch / 254.0; }

void TRpPrinter::SetPrinterFactors(double minimumY) {
    xFactor_ = printer_->PixelsPerInchX() / 254.0;
    yFactor_ = printer_->PixelsPerInchY() / 254.0;
    // Below 0.1, that is under 25.4 pixels per inch, the device's resolution is not used: x falls
    // back to 96 per inch and y to the caller's minimum.
    if (xFactor_ < 0.1) xFactor_ = 96.0 / 254.0;
    if (yFactor_ < 0.1) yFactor_ = minimumY;
}

// ---- generation ----------------------------------------------------------------------

void TRpPrinter::BeginDoc() {
    // Refused before anything changes, so a running job is left alone.
    if (status_ != TRpPrinterStatus::Idle) throw ERpError("RpPrinter not ready");
    DropMetafilePage();
    availablePages_ = 0;
    cancelled_ = false;
    jobRefused_ = false;
    // A print job without a printer still runs: its pages are recorded and dropped instead of
    // drawn on paper.
    const bool job = destination_ == TRpDestination::PrintJob && printer_;
    // The settings go to the device first, since the margins read next can depend on the paper and
    // orientation chosen.
    if (job) settings_.ApplySettings();
    xOffset_ = job ? ToTenths(printer_->PhysicalOffsetX(), printer_->PixelsPerInchX()) : 0;
    yOffset_ = job ? ToTenths(printer_->PhysicalOffsetY(), printer_->PixelsPerInchY()) : 0;
    pageNumber_ = 0;
    pageCount_ = 0;
    status_ = TRpPrinterStatus::Generating;
    if (destination_ == TRpDestination::Pages) {
        pageList_->SetStream(std::make_unique<TRpStream>(settings_.MemoryLimit, engine_.TempFolder()));
        pageList_->Clear();
        SetScreenFactors();
    } else if (printer_) {
        // Gives layout usable factors before the first page; NewPage sets them again for each
        // sheet drawn on the printer.
        SetPrinterFactors(96.0 / 254.0);
    }
}

// A limit below 1 is open: 0 to 3 takes pages 1 to 3, and 2 to 0 takes everything from page 2 on.
bool TRpPrinter::InRange(int page) const {
    return (FirstPage < 1 || page >= FirstPage) && (LastPage < 1 || page <= LastPage);
}

void TRpPrinter::DropMetafilePage() {
    // canvas_ may point to the printer's canvas instead, which must stay. The metafile canvas goes
    // before the metafile it draws into.
    if (canvas_ && canvas_ == metafileCanvas_.get()) canvas_ = nullptr;
    metafileCanvas_.reset();
    pageMetafile_.reset();
}

// The page is recorded at screen resolution: at 96 pixels per inch, A4 becomes 794 by 1123 pixels.
void TRpPrinter::StartMetafilePage() {
    SetScreenFactors();
    pageMetafile_ = std::make_unique<TMetafile>();
    pageMetafile_->PixelsPerInch = engine_.ScreenPixelsPerInch;
    pageMetafile_->SetWidth(XSize(GetPageWidth()));
    pageMetafile_->SetHeight(YSize(GetPageLength()));
    // The reference canvas is made once and kept for later pages.
    if (!referenceCanvas_) referenceCanvas_ = engine_.NewReferenceCanvas();
    metafileCanvas_ = std::make_unique<TMetafileCanvas>(*pageMetafile_, referenceCanvas_->Device());
    canvas_ = metafileCanvas_.get();
}

void TRpPrinter::CloseOpenPage() {
    if (pageNumber_ <= 0) return;
    if (destination_ == TRpDestination::Pages) {
        metafileCanvas_.reset();  // completes the metafile
        canvas_ = nullptr;
        if (pageMetafile_) pageList_->AddPage(*pageMetafile_);
        pageMetafile_.reset();
    } else if (InRange(pageCount_) && printer_) {
        // pageCount_ still names the page being closed, as NewPage raises it afterwards. No sheet
        // is started after LastPage, so a range of 2 to 3 feeds once, after page 2, and leaves no
        // blank sheet behind.
        if (printer_->Printing() && pageCount_ != LastPage) printer_->NewPage();
        canvas_ = nullptr;
    } else {
        DropMetafilePage();
    }
}

void TRpPrinter::NewPage() {
    if (status_ != TRpPrinterStatus::Generating) throw ERpError("Illegal call to NewPage");
    if (pageNumber_ > 0) {
        CloseOpenPage();
        // Only closed pages count as available: while page 3 is being drawn, the window is told 2.
        SetAvailablePages(availablePages_ + 1);
    }
    ++pageCount_;
    ++pageNumber_;
    // Pages outside the range are still laid out, on a metafile that is later dropped, so page
    // numbers come out the same as in a full run.
    if (destination_ == TRpDestination::Pages || !printer_ || !InRange(pageCount_)) {
        StartMetafilePage();
        return;
    }
    // The job starts with the first page inside the range; a run that never reaches the range
    // starts none.
    if (!printer_->Printing()) {
        printer_->Title = Title;
        if (!printer_->BeginDoc()) {
            // Nothing of this run reaches paper: it must not pass for printed.
            jobRefused_ = true;
            throw PrintJobRefused(*printer_);
        }
    }
    canvas_ = &printer_->Canvas();
    // A skipped page before this one has left the screen factors in place, so the printer's must
    // be set again.
    SetPrinterFactors(1.0);
}

void TRpPrinter::EndDoc() {
    // A run that is not generating, such as one already aborted, is left as it is.
    if (status_ != TRpPrinterStatus::Generating) return;
    if (destination_ == TRpDestination::PrintJob) {
        DropMetafilePage();
        canvas_ = nullptr;
        if (printer_ && printer_->Printing()) printer_->EndDoc();
    } else if (pageNumber_ > 0) {
        CloseOpenPage();
    }
    status_ = TRpPrinterStatus::Ready;
    // Counts the last page, which no further NewPage has closed.
    SetAvailablePages(availablePages_ + 1);
    engine_.ProcessMessages();
    if (destination_ == TRpDestination::Pages) {
        pageList_->Finish();
    } else if (AfterPrintEvent && !jobRefused_) {
        AfterPrintEvent(*this);
    }
}

// A direct job is thrown away, but a recorded run keeps its half-drawn page as the last one. The
// status becomes Ready, not Idle, so the pages can still be read until Cleanup.
void TRpPrinter::AbortDoc() {
    if (destination_ == TRpDestination::PrintJob) {
        DropMetafilePage();
        canvas_ = nullptr;
        if (printer_ && printer_->Printing()) printer_->Abort();
    } else if (pageNumber_ > 0 && pageMetafile_) {
        metafileCanvas_.reset();
        canvas_ = nullptr;
        pageList_->AddPage(*pageMetafile_);
        pageMetafile_.reset();
    }
    status_ = TRpPrinterStatus::Ready;
}

void TRpPrinter::PostToProgressWindow(std::function<void(IRpProgressTarget&)> fn) {
    IRpProgressTarget* target = ProgressWindow;
    if (!target) return;
    std::weak_ptr<void> targetToken = target->TargetToken();
    if (targetToken.expired()) return;
    std::weak_ptr<void> printerToken = alive_;
    // The call runs later, when the window or this printer may be gone. The raw target is
    // therefore used only if both tokens can still be locked.
    engine_.Dispatcher().Post([target, targetToken, printerToken, fn = std::move(fn)] {
        const auto targetAlive = targetToken.lock();
        const auto printerAlive = printerToken.lock();
        if (targetAlive && printerAlive) fn(*target);
    });
}

void TRpPrinter::SetAvailablePages(int n) {
    availablePages_ = n;
    PostToProgressWindow([n](IRpProgressTarget& t) { t.PagesAvailable(n); });
}

void TRpPrinter::SetProgress(int p) {
    progress_ = p;
    PostToProgressWindow([p](IRpProgressTarget& t) { t.ProgressChanged(p); });
}

// ---- the pages -------------------------------------------------------------------------

void TRpPrinter::SetPageNumber(int n) {
    if (pageNumber_ >= 1 && pageNumber_ <= pageCount_) pageNumber_ = n;
}

// Pages count from 1 and the caller owns the copy it gets. Callers have to expect null.
std::unique_ptr<TMetafile> TRpPrinter::GetPage(int n) {
    if (status_ == TRpPrinterStatus::Idle || n < 1 || n > pageCount_) return nullptr;
    return pageList_->GetPage(n);
}

void TRpPrinter::Load(const std::string& fileName) {
    // The file is checked whole before the held pages go.
    auto list = std::make_unique<TRpPageList>();
    list->LoadFromFile(fileName);
    // Also cancels a run that is still generating.
    if (status_ != TRpPrinterStatus::Idle) Cleanup();
    pageList_ = std::move(list);
    pageCount_ = pageList_->PageCount();
    SetScreenFactors();
    status_ = TRpPrinterStatus::Ready;
    if (pageCount_ > 0) {
        // The paper from the first page's frame, in whole millimetres.
        if (const std::unique_ptr<TMetafile> first = pageList_->GetPage(1)) {
            // The frame is in 0.01 mm, so 29700 by 21000 becomes 297 by 210. As that is wider than
            // long, the orientation is landscape and the sides are swapped to 210 by 297 before
            // the paper size is looked up.
            int width = first->GetMMWidth() / 100;
            int length = first->GetMMHeight() / 100;
            if (length < width) {
                SetOrientation(TPrinterOrientation::poLandscape);
                std::swap(width, length);
            } else {
                SetOrientation(TPrinterOrientation::poPortrait);
            }
            SetPaperSize(GuessPaperSize(width, length));
        }
    }
    OnPrintSetup = nullptr;
    OnExportToFilter = nullptr;
    // Prepared makes Print send these pages itself instead of asking a report window to print.
    Prepared = true;
    engine_.PageFileLoaded = true;
}

void TRpPrinter::Save(const std::string& fileName) {
    // In any other status nothing is written.
    if (status_ == TRpPrinterStatus::Ready) pageList_->SaveToFile(fileName);
}

void TRpPrinter::Preview() {
    // A handler takes the place of the engine's preview altogether.
    if (OnPreview) {
        OnPreview(*this);
        return;
    }
    if (!engine_.PreviewInterfaceClass) return;
    std::unique_ptr<IRpPreviewInterface> preview = engine_.PreviewInterfaceClass(nullptr);
    PreviewForm = preview->Show(*this);
}

// Makes the same choice as Preview, but hands the engine's application to the interface and keeps
// no form in PreviewForm.
void TRpPrinter::PreviewModal() {
    if (OnPreview) {
        OnPreview(*this);
        return;
    }
    if (!engine_.PreviewInterfaceClass) return;
    std::unique_ptr<IRpPreviewInterface> preview = engine_.PreviewInterfaceClass(engine_.Application());
    preview->ShowModal(*this);
}

void TRpPrinter::SetShowingPreview(bool b) {
    // The flag is written on the way out, even when a handler throws, so Cancel and
    // AfterPreviewEvent still run with the old value.
    struct TSet {
        TRpPrinter& printer;
        bool value;
        ~TSet() { printer.showingPreview_ = value; }
    } set{*this, b};
    // Only the change from showing to not showing cancels a run and raises the event; a second
    // close does neither.
    if (showingPreview_ && !b) {
        if (status_ == TRpPrinterStatus::Generating) Cancel();
        if (AfterPreviewEvent) AfterPreviewEvent(*this);
    }
}

void TRpPrinter::PreviewFinished(TCustomForm*) {
    // Comes first, so that a run still generating is cancelled before the report hears that its
    // preview has closed.
    SetShowingPreview(false);
    if (ReportWindow && !ReportWindow->ReportToken().expired()) ReportWindow->PreviewClosed(*this);
}

void TRpPrinter::PrintSetup() {
    if (OnPrintSetup) OnPrintSetup();
}

void TRpPrinter::Print() {
    if (ReportWindow && !Prepared && !settings_.PrintMetaFile && status_ == TRpPrinterStatus::Ready) {
        // The pages are the report's own: it prints itself.
        IRpReportWindow* report = ReportWindow;
        // The request is posted, so Print returns before the report starts. The token keeps the
        // posted call from reaching a report that has been destroyed in between.
        std::weak_ptr<void> token = report->ReportToken();
        if (!token.expired())
            engine_.Dispatcher().Post([report, token] {
                if (const auto alive = token.lock()) report->PrintRequested();
            });
        return;
    }
    if (status_ != TRpPrinterStatus::Ready || !printersAvailable_ || !printer_) return;
    PrintHeldPages();
}

void TRpPrinter::PrintHeldPages() {
    // Open ends take the whole list; a range past the last page prints what
    // exists, not blank sheets.
    const int first = std::max(1, FirstPage > 0 ? FirstPage : 1);
    // With 5 pages, a range of 0 to 9 prints 1 to 5, while a range starting at 7 prints nothing.
    const int last = std::min(pageCount_, LastPage > 0 ? LastPage : pageCount_);
    if (first > last) return;
    // A cancel ends the print it came in; the next print of these pages runs whole.
    cancelled_ = false;

    TPrinter& printer = *printer_;
    // "Print to file (PDF)" without a file yet asks for one; cancelled, nothing is printed.
    if (printer.AsksFile() && printer.PdfFile().empty() && !printer.Printing() &&
        !ChoosePdfFile(printer, engine_.Dialogs()))
        return;
    printer.Title = Title;
    // A job still open on this printer is given up first, so that settings and BeginDoc meet an
    // idle device.
    if (printer.Printing()) printer.Abort();
    settings_.ApplySettings();
    if (!printer.BeginDoc()) throw PrintJobRefused(printer);

    // The progress form lives for this print; the previous progress target
    // comes back however the print ends.
    std::unique_ptr<TRpProgressForm> form;
    // Now is called by hand before AfterPrintEvent and again by the destructor. The second call is
    // harmless, as the form is gone by then and the same target is stored once more.
    struct TRestore {
        TRpPrinter& printer;
        IRpProgressTarget* previous;
        std::unique_ptr<TRpProgressForm>& form;
        void Now() {
            printer.ProgressWindow = previous;
            if (form) form->Hide();
            form.reset();
        }
        ~TRestore() {
            try {
                Now();
            } catch (...) {}
        }
    } restore{*this, ProgressWindow, form};

    try {
        if (ShowProgress && engine_.Application()) {
            form = std::make_unique<TRpProgressForm>(engine_.Application());
            form->RpPrinter = this;
            form->Show();
            ProgressWindow = form.get();
        }
        // Local factors, so the printer's resolution does not replace the ones held for the
        // recorded pages.
        const double xf = printer.PixelsPerInchX() / 254.0;
        const double yf = printer.PixelsPerInchY() / 254.0;
        const int ox = ToTenths(printer.PhysicalOffsetX(), printer.PixelsPerInchX());
        const int oy = ToTenths(printer.PhysicalOffsetY(), printer.PixelsPerInchY());
        // Each page at the size it was recorded at (its frame), as a print
        // job of the same run draws it: the paper held now may differ, as
        // may the report's when the printer refused that paper.
        auto target = [&](const TMetafile& page) {
            double width = page.GetMMWidth() / 10.0;
            double length = page.GetMMHeight() / 10.0;
            if (width <= 0 || length <= 0) {
                width = GetPageWidth();
                length = GetPageLength();
            }
            // The rectangle covers the whole paper, so its corner lies before the printable area.
            // A width of 2100 at 600 pixels per inch with a margin of 42 tenths runs from -99 to
            // 4861.
            return Rect(-Nearest(ox * xf), -Nearest(oy * yf), Nearest((width - ox) * xf), Nearest((length - oy) * yf));
        };
        // The pages go once and the device makes the copies; a device that
        // makes none (a PDF file) gets each copy sent.
        std::vector<int> sequence;
        const TDeviceMode dm = printer.GetDeviceMode();
        const int copies = printer.MakesCopies() ? 1 : std::max<int>(1, dm.Copies);
        const bool collate = dm.Collate != DMCOLLATE_FALSE;
        // Two copies of pages 1 and 2 go out as 1, 2, 1, 2 when collated and as 1, 1, 2, 2
        // otherwise.
        for (int a = 0; a < (collate ? copies : last - first + 1); ++a)
            for (int b = 0; b < (collate ? last - first + 1 : copies); ++b)
                sequence.push_back(first + (collate ? b : a));
        const int count = static_cast<int>(sequence.size());
        for (int n = 0; n < count; ++n) {
            const int i = sequence[static_cast<size_t>(n)];
            // Lets a click on cancel come through; cancelled_ is tested after the page has been
            // drawn.
            engine_.ProcessMessages();
            if (form) SetProgress(Nearest(100.0 * (n + 1) / count));
            SetPageNumber(i);
            if (const std::unique_ptr<TMetafile> page = GetPage(i)) printer.Canvas().StretchDraw(target(*page), *page);
            // Feeds between sheets only, so no blank one follows the last.
            if (n < count - 1) printer.NewPage();
            if (cancelled_) {
                printer.Abort();
                break;
            }
        }
    } catch (...) {
        // A page that cannot be drawn fails the job: no half document.
        if (printer.Printing()) printer.Abort();
        // While the exception passes on, TRestore closes the form and puts the earlier progress
        // target back.
        throw;
    }
    restore.Now();
    if (AfterPrintEvent) AfterPrintEvent(*this);
    // The event above runs while the job is still open. A cancelled job has already been aborted
    // and must not be ended again.
    if (printer.Printing()) printer.EndDoc();
}

}  // namespace qmx
