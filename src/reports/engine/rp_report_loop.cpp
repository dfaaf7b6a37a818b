// The report's page machinery and band list: where the generation loop
// prints bands, begins and ends pages and columns, and the order bands print
// in. The loops themselves are the controllers' (rp_controller.cpp); band
// printing is the bands' (rp_bands.cpp).
#include <algorithm>
#include <cstdint>

#include "platform/rtl/value_scope.h"
#include "reports/engine/rp_controller.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_shapes.h"

namespace qmx {

// ---- the loop ----------------------------------------------------------------------------

void TCustomBandRep::ExecuteController() {
    if (Controller) Controller->Execute();
}

// The handler is copied at the start of each run, so one assigned after the controller was made
// still drives the loop. A controller of another type runs without it.
void TBandRep::ExecuteController() {
    if (auto* controller = dynamic_cast<TRpController*>(Controller.get())) controller->OnNeedData = OnNeedData;
    TCustomBandRep::ExecuteController();
}

void TCustomBandRep::SetControllerBands() {}

// Runs at the head of RebuildBandList. FindBand gives nullptr for a missing type, so a band that
// left the list is also cleared from the controller rather than left dangling there.
void TBandRep::SetControllerBands() {
    auto* controller = dynamic_cast<TRpController*>(Controller.get());
    if (!controller) return;
    controller->SetDetailBand(FindBand(rbDetail));
    controller->SetHeaderBand(FindBand(rbTitle));
    controller->SetFooterBand(FindBand(rbSummary));
}

void TCustomBandRep::AddNotifyClient(TRpPrintable* client) {
    if (Controller) Controller->AddNotifyClient(client);
}

// ---- page machinery ---------------------------------------------------------------------------

namespace {
// The page's bottom edge (0.1 mm) as the page printer holds the paper: in
// landscape its paper width. The space check takes a custom paper's length
// even in landscape, as earlier versions do (a custom size is applied as
// oriented); a band aligned to the bottom does not make that exception.
enum class TCustomPaper { Length, AsOriented };
// A landscape page on 2100 x 2970 paper ends at 2100. A custom 1000 x 1500 paper in landscape ends
// at 1500 for Length and at 1000 for AsOriented. Before a page printer exists the page setup's
// length answers for both.
double PaperBottom(const TCustomBandRep& report, TCustomPaper custom) {
    const TRpPrinter* printer = report.RpPrinter();
    if (!printer) return report.Page().GetLength();
    const bool landscape = report.Page().GetOrientation() == TPrinterOrientation::poLandscape;
    const bool isCustom = printer->GetPaperSize() == TRpPaperSize::Custom;
    if (landscape && !(custom == TCustomPaper::Length && isCustom)) return printer->GetPaperWidth();
    return printer->GetPaperLength();
}
}  // namespace

// 0 outside a run or before the first page. With a 2970 page, bottom margin 100, footer reserve
// 150 and CurrentY 2000 it gives 720. The result is negative once CurrentY has passed into the
// reserve.
int TCustomBandRep::SpaceLeft() const {
    if (Available || CurrentY == -1) return 0;
    return RpNearest(PaperBottom(*this, TCustomPaper::Length) - Page().GetBottomMargin() - PageFooterHeight - CurrentY);
}

void TCustomBandRep::PrintBand(TRpCustomBand* band) {
    if (!band) return;
    if (band->AlignToBottom) {
        // No footer will follow the summary in this case, so its reserve is given up and the band
        // can sit directly on the bottom margin.
        if (band->GetBandType() == rbSummary && !Options.Contains(LastPageFooter)) PageFooterHeight = 0;
        const int bottom = RpNearest(PaperBottom(*this, TCustomPaper::AsOriented));
        const double height = band->Size().NativeHeight();
        const double reserve = Page().GetBottomMargin() + PageFooterHeight;
        // Moves the band down only if it fits: bottom 2970, height 200 and reserve 250 put
        // CurrentY at 2520, provided it was not below that already. Otherwise the band prints from
        // where CurrentY stands.
        if (bottom - CurrentY >= RpNearest(height + reserve))
            CurrentY = bottom - RpNearest(height) - RpNearest(reserve);
    }
    band->Print();
}

void TCustomBandRep::NewPage() {
    // From OnNeedData only: outside a run there is no page to close or begin.
    if (Available || !RpPrinter()) throw ERpError("Illegal call to NewPage");
    // Must come before the count goes up, so the old page's footer still sees its own number. On
    // the first page PageNumber is 0 and this does nothing.
    EndPage();
    ++PageNumber;
    if (PageNumberVariable) TRpEvEnvironment::SetIntegerValue(PageNumberVariable, PageNumber);
    // With RenderToCanvas off only page 1 is begun on the page printer; later pages are still
    // counted and run through the bands.
    if (RenderToCanvas || PageNumber == 1) RpPrinter()->NewPage();
    const TRpPage& page = Page();
    CurrentY = RpNearest(page.GetTopMargin());
    if (OnStartPage && !IsDesigning()) OnStartPage(*this);
    TRpPrinter& printer = *RpPrinter();
    TCanvas* canvas = printer.GetCanvas();
    // Background colour first, then the image, then the bands: each layer paints over the one
    // before.
    if (canvas && RenderToCanvas && BackgroundColor != clWhite)
        RpFillSolid(*canvas, BackgroundColor,
                    TRect{0, 0, RpNearest(page.GetWidth() * printer.XFactor()),
                          RpNearest(page.GetLength() * printer.YFactor())});
    if (canvas && RenderToCanvas && BackgroundImage && BackgroundImage->Picture().GetGraphic()) {
        const TRpPrintableSize& s = BackgroundImage->Size();
        const int left = printer.XPos(s.GetLeft());
        const int top = printer.YPos(s.GetTop());
        canvas->StretchDraw(TRect{left, top, left + RpNearest(s.GetWidth() * printer.XFactor()),
                                  top + RpNearest(s.GetHeight() * printer.YFactor())},
                            *BackgroundImage->Picture().GetGraphic());
    }
    if (PageNumber > 1 || Options.Contains(FirstPageHeader)) {
        TValueScope<bool> top(PlacingPageTop, true);
        PrintBand(FindBand(rbPageHeader));
    }
    // Taken after the page header has printed, so later columns on this page start below it.
    ColumnTop = CurrentY;
    CurrentColumn = 1;
    // The title has not printed yet at this point. Its height is added ahead so that the further
    // columns of page 1 start under it: a header ending at 300 and a title of 200 give 500.
    if (PageNumber == 1)
        if (TRpCustomBand* title = FindBand(rbTitle)) ColumnTop += RpNearest(title->Size().NativeHeight());
}

void TCustomBandRep::EndPage() {
    if (PageNumber <= 0) return;
    const TRpPage& page = Page();
    // Jumps to the top of the footer reserve, however far the bands got: 2970 long, margin 100 and
    // reserve 150 give 2720.
    CurrentY = RpNearest(page.GetLength() - page.GetBottomMargin() - PageFooterHeight);
    CurrentX = RpNearest(page.GetLeftMargin());
    if (!(FinalPage && !Options.Contains(LastPageFooter))) PrintBand(FindBand(rbPageFooter));
    // Controls placed on the report itself print on every page where they stand.
    for (int i = 0; i < ControlCount(); ++i) {
        auto* printable = dynamic_cast<TRpPrintable*>(Controls(i));
        // The background image is left out because NewPage already drew it beneath the bands;
        // printing it here would cover them.
        if (printable && printable != static_cast<TRpPrintable*>(BackgroundImage)) printable->Print(0, 0);
    }
    TRpPrinter* printer = RpPrinter();
    if (TCanvas* canvas = printer ? printer->GetCanvas() : nullptr; canvas && RenderToCanvas)
        Frame().PaintIt(*canvas,
                        TRect{printer->XPos(page.GetLeftMargin()), printer->YPos(page.GetTopMargin()),
                              printer->XPos(page.GetWidth() - page.GetRightMargin()),
                              printer->YPos(page.GetLength() - page.GetBottomMargin())},
                        printer->XFactor(), printer->YFactor());
    if (OnEndPage && !IsDesigning()) OnEndPage(*this);
}

void TCustomBandRep::NewColumn() {
    const TRpPage& page = Page();
    const int columns = page.GetColumns();
    if (CurrentColumn >= columns) {
        CurrentColumn = 1;
        // NewPage does not set CurrentX itself, and its EndPage leaves it alone while no page has
        // been begun.
        CurrentX = RpNearest(page.GetLeftMargin());
        NewPage();
    } else {
        int64_t width;
        if (TRpCustomBand* detail = FindBand(rbDetail)) {
            width = RpNearest(detail->Size().NativeWidth());
        } else {
            // Used without a detail band: width 2100, margins of 100, column space 50 and 3
            // columns give (1900 - 100) / 3 = 600. This branch needs CurrentColumn below columns,
            // so the divisor is at least 2. The 64-bit product cannot overflow.
            width = (int64_t{RpNearest(page.GetWidth() - (page.GetLeftMargin() + page.GetRightMargin()))} -
                     int64_t{RpNearest(page.GetColumnSpace())} * (columns - 1)) /
                columns;
        }
        CurrentX += static_cast<int>(width) + RpNearest(page.GetColumnSpace());
        CurrentY = ColumnTop;
        ++CurrentColumn;
    }
    if (ColumnNumberVariable) TRpEvEnvironment::SetIntegerValue(ColumnNumberVariable, CurrentColumn);
    // Tested after the move, so it sees the new column and page. Group headers follow the column
    // header, which has to stand above them.
    if (!(CurrentColumn == 1 && PageNumber == 1)) {
        {
            TValueScope<bool> top(PlacingPageTop, true);
            PrintBand(FindBand(rbColumnHeader));
        }
        if (Controller) Controller->ReprintGroupHeaders();
    }
}

void TCustomBandRep::ForceNewPage() {
    if (Available) return;
    // A fresh page absorbs one request, so a break asked for at its top leaves no empty page. The
    // flag is used up, and the next request does break.
    if (PageFresh) {
        PageFresh = false;
        return;
    }
    // A page break passes through the remaining columns.
    do {
        // From column 2 of 3 this runs twice: to column 3, then to column 1 of the next page. The
        // test comes last because a single-column report is already in column 1 when it starts.
        NewColumn();
    } while (CurrentColumn != 1);
}

void TCustomBandRep::ForceNewColumn() {
    if (Available) return;
    // In column 1 the first request only marks the column as started; the next one moves on. In
    // later columns every request moves.
    if (ColumnStarted || CurrentColumn > 1) NewColumn();
    else ColumnStarted = true;
}

double TCustomBandRep::PageFooterReserve() const {
    double sum = 0;
    for (auto* band : BandList) {
        if (band->GetBandType() != rbPageFooter || !band->GetEnabled()) continue;
        sum += band->Size().NativeHeight();
        // A child chain cannot loop (links back are refused), but a damaged
        // stream could make one: stop at the list's length.
        size_t guard = BandList.size();
        for (TRpCustomBand* child = band->ChildBand(); child && guard > 0; child = child->ChildBand(), --guard)
            sum += child->Size().NativeHeight();
    }
    return sum;
}

// ---- band list ------------------------------------------------------------------------------

void TCustomBandRep::AddBand(TRpCustomBand* band) {
    if (!band || band->IsDestroying()) return;
    if (std::find(BandList.begin(), BandList.end(), band) == BandList.end()) BandList.push_back(band);
    // Also runs for a band already listed, whose place in the order may have changed. During
    // loading the rebuild returns at once and bands simply collect in the order they were added.
    RebuildBandList();
}

void TCustomBandRep::RemoveBand(TRpCustomBand* band) {
    auto it = std::find(BandList.begin(), BandList.end(), band);
    if (it == BandList.end()) return;
    BandList.erase(it);
    // The rebuild follows the erase, so FindBand can no longer hand the removed band to the
    // controller.
    if (!IsDestroying()) RebuildBandList();
}

void TCustomBandRep::AddBandWithChildren(std::vector<TRpCustomBand*>& list, TRpCustomBand* band) {
    for (size_t guard = BandList.size() + 1; band && guard > 0; band = band->ChildBand(), --guard) {
        // A band already listed ends the walk, which keeps the list free of duplicates and also
        // stops a chain that loops back.
        if (band->IsDestroying() || std::find(list.begin(), list.end(), band) != list.end()) return;
        list.push_back(band);
    }
}

void TCustomBandRep::RebuildBandList() {
    if (IsLoading() || IsDestroying()) return;
    // The controller gets its bands while BandList still has the old order, and must have them
    // before BuildLists and AddBands are asked for the loop's bands. BandList is replaced only at
    // the end, since every step here reads it.
    SetControllerBands();
    if (Controller) Controller->BuildLists();
    std::vector<TRpCustomBand*> list;
    auto addAll = [&](TRpBandType type) {
        for (auto* band : BandList)
            if (band->GetBandType() == type) AddBandWithChildren(list, band);
    };
    addAll(rbPageHeader);
    if (Bands().GetHasTitle()) addAll(rbTitle);
    addAll(rbColumnHeader);
    if (Controller) {
        std::vector<TRpCustomBand*> loop;
        Controller->AddBands(loop);
        for (auto* band : loop) AddBandWithChildren(list, band);
    }
    addAll(rbPageFooter);
    // Picks up whatever no earlier step placed, so a band outside the loop stays in the list,
    // after the page footers. Bands already placed are skipped.
    for (auto* band : BandList) AddBandWithChildren(list, band);
    BandList = std::move(list);
    LayoutBands();
}

// The first match in list order wins, enabled or not. Callers may pass the nullptr of a missing
// type straight to PrintBand.
TRpCustomBand* TCustomBandRep::FindBand(TRpBandType type) const {
    for (auto* band : BandList)
        if (band->GetBandType() == type) return band;
    return nullptr;
}

}  // namespace qmx
