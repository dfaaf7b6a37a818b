/*
 * Shows the pages of a page printer in a scroll box, with zooming and clickable links. TRpPreview
 * chooses the page and the zoom, while the TRpPreviewImage inside it holds the page's metafile,
 * paints it and tests the mouse against the link areas. Both keep the printer as a raw pointer
 * beside a weak token, and read it through RpPrinter, which gives null once the token has expired.
 * The printer's notices arrive through PagesAvailable and ProgressChanged. A page that was not
 * ready when requested is loaded once it becomes available.
 */
#include "reports/engine/preview/rp_preview.h"

#include <cmath>

#include "platform/graphics/colors.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// US Letter in millimetres, taken as pixels when no page printer sizes the page.
constexpr double kLetterWidth = 215.9;
constexpr double kLetterLength = 279.4;

}  // namespace

// Draws white paper, the page, a black outline and a two-pixel shadow, in that order, so the
// outline lies over the page picture. For a 100 by 50 area at 0,0 the outline runs to 97,47 and
// the shadow strips start at x 98 and y 48. Without a page, only design mode draws the empty
// sheet.
void PaintPageImage(const TMetafile* page, TCanvas& canvas, const TRect& r, bool design) {
    const int L = r.Left, T = r.Top, W = r.Right - r.Left, H = r.Bottom - r.Top;
    if (!page && !design) return;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(clWhite);
    canvas.Pen().SetWidth(1);
    canvas.Rectangle(L + 1, T + 1, L + W - 3, T + H - 3);
    if (page) canvas.StretchDraw(r, *page);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    const TPoint outline[] = {{L, T}, {L, T + H - 3}, {L + W - 3, T + H - 3}, {L + W - 3, T}, {L, T}};
    canvas.Polyline(outline);
    canvas.Brush().SetColor(clBlack);
    canvas.Rectangle(L + W - 2, T + 2, r.Right, r.Bottom);
    canvas.Rectangle(L + 2, T + H - 2, r.Right, r.Bottom);
}

// ---- TRpPreviewImage -------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpPreviewImage, TGraphicControl)
QMX_END_CLASS()
// clang-format on

TRpPreviewImage::TRpPreviewImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 50); }

TRpPreviewImage::~TRpPreviewImage() = default;

// The pointer is handed out only while the token lives, so callers must fetch it anew and test for
// null.
TRpPrinter* TRpPreviewImage::RpPrinter() const { return printerToken_.expired() ? nullptr : printer_; }

void TRpPreviewImage::SetRpPrinter(TRpPrinter* printer) {
    printer_ = printer;
    printerToken_ = printer ? printer->Token() : std::weak_ptr<void>();
}

// The number is kept even when no picture is obtained, because UpdateImage later uses it to try
// again. The old picture is dropped first, so it cannot remain under a new number.
void TRpPreviewImage::LoadPage(int n) {
    PageNumber = n;
    metafile_.reset();
    if (TRpPrinter* p = RpPrinter()) metafile_ = p->GetPage(n);
    Repaint();
}

void TRpPreviewImage::Paint() {
    // The peer's painter clips the replay to the exposed area.
    PaintPageImage(metafile_.get(), Canvas(), TRect{0, 0, GetWidth(), GetHeight()}, false);
}

// The event fires only when the state changes, not on each mouse move. Its kind is 0 on entering a
// link and 1 on leaving; DoMouseDown sends 2.
void TRpPreviewImage::SetOverLink(bool v) {
    if (v == overLink_) return;
    overLink_ = v;
    bool handled = false;
    if (OnHyperlink && RpPrinter()) {
        // The page printer is the sender; it is no TObject here, so the image stands in.
        OnHyperlink(*this, v ? 0 : 1, v ? LinkText : std::string(), handled);
    }
}

// Link areas are compared at 100 percent scale, so the mouse position is scaled back first: x 150
// at zoom 200 becomes 75. Area edges count as inside, and the first matching area wins. LinkText
// must be set before SetOverLink, which passes it to the handler.
void TRpPreviewImage::DoMouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseMove(shift, x, y);
    if (Zoom <= 0) return;
    const int px = RoundEven(static_cast<double>(x) / Zoom * 100);
    const int py = RoundEven(static_cast<double>(y) / Zoom * 100);
    for (const TRpLinkArea& a : LinkAreas) {
        if (px >= a.Area.Left && px <= a.Area.Right && py >= a.Area.Top && py <= a.Area.Bottom) {
            LinkText = a.Link;
            SetCursor(crHandPoint);
            SetOverLink(true);
            return;
        }
    }
    SetCursor(crDefault);
    SetOverLink(false);
}

void TRpPreviewImage::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseDown(button, shift, x, y);
    if (!overLink_) return;
    bool handled = false;
    if (OnHyperlink) OnHyperlink(*this, 2, LinkText, handled);
    // The engine opens the link unless a handler has set handled.
    if (!handled)
        if (TRpPrinter* p = RpPrinter()) p->Engine().OpenHyperlink(*p, LinkText);
}

// ---- TRpPreview ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpPreview, TScrollBox)
    .Int("PageNumber", &TRpPreview::GetPageNumber, &TRpPreview::SetPageNumber).Default(1)
    .Int("Zoom", &TRpPreview::GetZoom, &TRpPreview::SetZoom).Default(100)
QMX_END_CLASS()
// clang-format on

TRpPreview::TRpPreview(TComponent* owner) : TScrollBox(owner) {
    PreviewImage = new TRpPreviewImage(this);
    PreviewImage->SetParent(this);
    PreviewImage->SetBounds(0, 0, 100, 50);
    SetTracking(true);
    SetBounds(GetLeft(), GetTop(), 250, 250);
    OnEnter = [this](TObject&) { ReapplyZoomState(); };
}

// A living printer must be detached here, or its ProgressWindow would keep pointing at the
// destroyed preview.
TRpPreview::~TRpPreview() {
    if (RpPrinter()) AttachPrinter(nullptr);
}

TRpPrinter* TRpPreview::RpPrinter() const { return printerToken_.expired() ? nullptr : printer_; }

// Releases the old printer only if it still reports to this preview, so another window that has
// taken it over is left alone. The mouse handlers are copied to the image at this point; ones
// assigned later reach the page at the next call.
void TRpPreview::AttachPrinter(TRpPrinter* printer) {
    if (TRpPrinter* q = RpPrinter(); q && q->ProgressWindow == this) {
        q->SetShowingPreview(false);
        q->ProgressWindow = nullptr;
    }
    printer_ = printer;
    printerToken_ = printer ? printer->Token() : std::weak_ptr<void>();
    PreviewImage->SetRpPrinter(printer);
    if (printer) {
        printer->ProgressWindow = this;
        printer->SetShowingPreview(true);
    }
    SetPageNumber(1);
    // SetPageNumber returns early when page 1 already has a picture, which may come from the
    // previous printer. This load replaces that picture, or clears it when printer is null.
    PreviewImage->LoadPage(1);
    Invalidate();
    // Mouse and drag events on the page reach the control's handlers.
    PreviewImage->OnClick = OnClick;
    PreviewImage->OnDblClick = OnDblClick;
    PreviewImage->OnMouseDown = OnMouseDown;
    PreviewImage->OnMouseMove = OnMouseMove;
    PreviewImage->OnMouseUp = OnMouseUp;
}

// Numbers outside the printer's page count are ignored. Asking for the current page again reloads
// it only if its picture is missing.
void TRpPreview::SetPageNumber(int n) {
    TRpPrinter* p = RpPrinter();
    if (n == pageNumber_ && PreviewImage->Metafile()) return;
    if (n <= 0 || !p || n > p->PageCount()) return;
    PreviewImage->LoadPage(n);
    pageNumber_ = n;
    ScrollTo(HorzPosition(), 0);
    ScrollTo(0, 0);
}

// Values outside 2 to 2000 leave zoom and state unchanged. A valid value ends fit or width mode,
// so the methods for those modes must set ZoomState after calling this.
void TRpPreview::SetZoom(int z) {
    if (z < 2 || z > 2000) return;
    ZoomState = TRpZoomState::rpZoomOther;
    zoom_ = z;
    UpdateZoom();
}

// Sizes the image for the zoom, four pixels larger than the page, and centres it along a side
// where it is smaller than the control. Without a printer, zoom 100 gives 220 by 283; in a 250 by
// 250 control that puts it at left 15, top 0.
void TRpPreview::UpdateZoom() {
    int w, h;
    if (TRpPrinter* p = RpPrinter()) {
        w = p->XSize(p->GetPageWidth() / 100.0 * zoom_) + 4;
        h = p->YSize(p->GetPageLength() / 100.0 * zoom_) + 4;
    } else {
        w = RoundEven(kLetterWidth / 100 * zoom_) + 4;
        h = RoundEven(kLetterLength / 100 * zoom_) + 4;
    }
    const int cw = GetWidth(), ch = GetHeight();
    const int left = w < cw ? (cw - w) / 2 : 0;
    const int top = h < ch ? (ch - h) / 2 : 0;
    PreviewImage->SetBounds(left, top, w, h);
    ScrollTo(0, 0);
    PreviewImage->Zoom = zoom_;
}

// Takes the smaller of the two ratios, at 95 percent to leave a margin. Without a printer, a 250
// by 250 control gives 110 for the width and 85 for the height, so the zoom becomes 85. A page
// size of zero gives 0, which SetZoom ignores.
void TRpPreview::ZoomToFit() {
    int a, b;
    if (TRpPrinter* p = RpPrinter()) {
        const int pw = p->XSize(p->GetPageWidth()), ph = p->YSize(p->GetPageLength());
        a = pw > 0 ? RoundEven(static_cast<double>(GetWidth()) / pw * 95) : 0;
        b = ph > 0 ? RoundEven(static_cast<double>(GetHeight()) / ph * 95) : 0;
    } else {
        a = RoundEven(GetWidth() / kLetterWidth * 95);
        b = RoundEven(GetHeight() / kLetterLength * 95);
    }
    SetZoom(a < b ? a : b);
    // Needed when SetZoom rejected the value, since it then returns without laying out the image.
    UpdateZoom();
    ZoomState = TRpZoomState::rpZoomToFit;
}

// Height is not considered, so the page may need vertical scrolling. With a printer the factor is
// 90: a page 500 pixels wide in a 250 pixel control gets zoom 45.
void TRpPreview::ZoomToWidth() {
    if (TRpPrinter* p = RpPrinter()) {
        const int pw = p->XSize(p->GetPageWidth());
        if (pw > 0) SetZoom(RoundEven(static_cast<double>(GetWidth()) / pw * 90));
    } else {
        SetZoom(RoundEven(GetWidth() / kLetterWidth * 95));
    }
    UpdateZoom();
    ZoomState = TRpZoomState::rpZoomToWidth;
}

// In the other state the zoom stays as it is and the image is only centred again for the new size.
void TRpPreview::ReapplyZoomState() {
    if (ZoomState == TRpZoomState::rpZoomToFit) ZoomToFit();
    else if (ZoomState == TRpZoomState::rpZoomToWidth) ZoomToWidth();
    UpdateZoom();
}

void TRpPreview::Resize() {
    TScrollBox::Resize();
    ReapplyZoomState();
}

// Acts only while the wanted page has no picture and the printer has produced that many pages, so
// repeated notices do not reload it.
void TRpPreview::UpdateImage() {
    TRpPrinter* p = RpPrinter();
    if (!PreviewImage || PreviewImage->Metafile() || !p || p->AvailablePages() < PreviewImage->PageNumber) return;
    if (auto* report = dynamic_cast<TCustomBandRep*>(p->ReportWindow);
        report && report->PrevInitialZoom == static_cast<int>(TRpZoomState::rpZoomToWidth))
        ZoomToWidth();
    PreviewImage->LoadPage(PreviewImage->PageNumber);
}

void TRpPreview::PagesAvailable(int pages) {
    // Only the low 16 bits carry the page number: 65537 is read as page 1.
    const int n = pages & 0xFFFF;
    if (n == pageNumber_) UpdateImage();
    if (OnPageAvailable) OnPageAvailable(*this, n);
}

void TRpPreview::ProgressChanged(int percent) {
    if (OnProgressUpdate) OnProgressUpdate(*this, percent & 0xFFFF);
}

}  // namespace qmx
