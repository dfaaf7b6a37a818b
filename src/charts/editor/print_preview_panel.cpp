/*
 * Draws a page preview with charts inside their print margins, lets the mouse drag those margins,
 * and prints the charts. InternalDraw turns the page size into paper_ and the first panel's
 * percent margins into marginsRect_, both in pixels. The mouse handlers hit-test and drag against
 * these two rectangles, so a drawing must come before them. A drag writes its result back to the
 * first panel as whole percentages, and the next drawing rebuilds marginsRect_ from those. Print
 * shares the printer, the orientation and the bitmap path with the preview but takes its
 * rectangles from the printer.
 */
#include "charts/editor/print_preview_panel_p.h"

#include <algorithm>
#include <cstdlib>

#include "charts/canvas/effects.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- geometry ---------------------------------------------------------------------------------
TRect PreviewPaperRect(int w, int h, int pw, int ph) {
    TRect r;
    // Cross-multiplied form of pw / ph < w / h, in 64 bits so large printer pages cannot overflow.
    // In a 432 x 312 client a 2100 x 2970 page gives 655200 < 1283040, so the height decides: top
    // 31, height 312 - 62 = 250, width about 177 and left (432 - 177) / 2 = 127.
    if (static_cast<int64_t>(pw) * h < static_cast<int64_t>(ph) * w) {
        r.Top = RoundHalfEven(h / 10.0);
        const int height = h - RoundHalfEven(h / 5.0);
        r.Bottom = r.Top + height;
        const int width = ph <= 0 ? w : MulDiv(pw, height, ph);
        r.Left = (w - width) / 2;
        r.Right = r.Left + width;
    } else {
        r.Left = RoundHalfEven(w / 10.0);
        const int width = w - RoundHalfEven(w / 5.0);
        r.Right = r.Left + width;
        // A 0 x 0 page lands in this branch, because 0 < 0 is false; the guard then takes the full
        // client height instead of dividing by zero.
        const int height = pw <= 0 ? h : MulDiv(ph, width, pw);
        r.Top = (h - height) / 2;
        r.Bottom = r.Top + height;
    }
    return r;
}

TRect PreviewMarginsRect(const TRect& paper, const TRect& percent) {
    const int pw = paper.Right - paper.Left, ph = paper.Bottom - paper.Top;
    return TRect{paper.Left + MulDiv(percent.Left, pw, 100), paper.Top + MulDiv(percent.Top, ph, 100),
                 paper.Right - MulDiv(percent.Right, pw, 100), paper.Bottom - MulDiv(percent.Bottom, ph, 100)};
}

TRect PreviewMarginPercents(const TRect& paper, const TRect& m) {
    // The doubles make the divisions below real ones, so 31 pixels of 200 give 15.5 and round to
    // 16, the even neighbour. Empty paper has no percentages and yields zeros.
    const double pw = paper.Right - paper.Left, ph = paper.Bottom - paper.Top;
    if (pw <= 0 || ph <= 0) return TRect{};
    return TRect{RoundHalfEven((m.Left - paper.Left) * 100 / pw), RoundHalfEven((m.Top - paper.Top) * 100 / ph),
                 RoundHalfEven((paper.Right - m.Right) * 100 / pw),
                 RoundHalfEven((paper.Bottom - m.Bottom) * 100 / ph)};
}

TPreviewPart PreviewHitTest(const TRect& m, int x, int y, bool allowResize, bool allowMove) {
    auto near = [](int a, int b) { return std::abs(a - b) < 5; };
    const bool l = near(x, m.Left), r = near(x, m.Right), t = near(y, m.Top), b = near(y, m.Bottom);
    using P = TPreviewPart;
    if (allowResize) {
        // Corners go before edges because a point near a corner is also near two edges. On a
        // rectangle so narrow that both sides are near, the left one wins.
        if (l && t) return P::TopLeft;
        if (l && b) return P::BottomLeft;
        if (r && t) return P::TopRight;
        if (r && b) return P::BottomRight;
        if (l) return P::Left;
        if (r) return P::Right;
        if (b) return P::Bottom;
        if (t) return P::Top;
    }
    if (allowMove && x >= m.Left && x <= m.Right && y >= m.Top && y <= m.Bottom) return P::Move;
    return P::None;
}

TCursor PreviewPartCursor(TPreviewPart part) {
    switch (part) {
        case TPreviewPart::TopLeft:
        case TPreviewPart::BottomRight: return crSizeNWSE;
        case TPreviewPart::BottomLeft:
        case TPreviewPart::TopRight: return crSizeNESW;
        case TPreviewPart::Left:
        case TPreviewPart::Right: return crHSplit;
        case TPreviewPart::Top:
        case TPreviewPart::Bottom: return crVSplit;
        case TPreviewPart::Move: return crPlotHand;
        case TPreviewPart::None: break;
    }
    return crDefault;
}

namespace {
// Each edge moves only within the paper and short of the opposite line.
bool PreviewLeftOk(const TRect& p, const TRect& m, int x) { return p.Left <= x && x < m.Right; }
bool PreviewTopOk(const TRect& p, const TRect& m, int y) { return p.Top <= y && y < m.Bottom; }
bool PreviewRightOk(const TRect& p, const TRect& m, int x) { return x <= p.Right && m.Left < x; }
bool PreviewBottomOk(const TRect& p, const TRect& m, int y) { return y <= p.Bottom && m.Top < y; }
}  // namespace

TRect PreviewDragStep(const TPreviewDrag& d, const TRect& p, const TRect& m, int x, int y) {
    TRect r = m;
    using P = TPreviewPart;
    switch (d.Part) {
        case P::Left:
            if (PreviewLeftOk(p, m, x)) r.Left = x;
            break;
        case P::Top:
            if (PreviewTopOk(p, m, y)) r.Top = y;
            break;
        case P::Right:
            if (PreviewRightOk(p, m, x)) r.Right = x;
            break;
        case P::Bottom:
            if (PreviewBottomOk(p, m, y)) r.Bottom = y;
            break;
        case P::TopLeft:
            // A corner moves both of its lines or neither; one coordinate out of range holds the
            // other back too.
            if (PreviewLeftOk(p, m, x) && PreviewTopOk(p, m, y)) r.Left = x, r.Top = y;
            break;
        case P::BottomLeft:
            if (PreviewLeftOk(p, m, x) && PreviewBottomOk(p, m, y)) r.Left = x, r.Bottom = y;
            break;
        case P::TopRight:
            if (PreviewRightOk(p, m, x) && PreviewTopOk(p, m, y)) r.Right = x, r.Top = y;
            break;
        case P::BottomRight:
            if (PreviewRightOk(p, m, x) && PreviewBottomOk(p, m, y)) r.Right = x, r.Bottom = y;
            break;
        case P::Move: {
            // The move is reckoned from the rectangle and point of the press, not from m, so held
            // or refused steps do not add up over a drag.
            const TRect& o = d.PressMargins;
            // With paper from x 100 to 300, pressed margins 130 to 270 and a press at 200, a mouse
            // at 150 asks for 80; left is held at 100 and right follows to 270 + 100 - 130 = 240.
            const int left = std::max(p.Left, x + o.Left - d.Press.X);
            const int top = std::max(p.Top, y + o.Top - d.Press.Y);
            const int right = std::min(p.Right, o.Right + left - o.Left);
            const int bottom = std::min(p.Bottom, o.Bottom + top - o.Top);
            if (IsXYInRect(left, top, p) && IsXYInRect(right, bottom, p)) r = TRect{left, top, right, bottom};
            break;
        }
        case P::None: break;
    }
    return r;
}

void DrawPreviewMarginLines(TCanvas& c, const TChartPen& pen, const TRect& paper, const TRect& m) {
    c.Pen().Assign(pen);
    c.Pen().SetMode(pmNotXor);
    c.Brush().SetStyle(bsClear);
    // The left and top lines lie one pixel before the rectangle, the right and bottom ones on its
    // exclusive edge, so the four frame the chart area without covering it. Starting one pixel
    // inside the paper spares its outline.
    c.MoveTo(m.Left - 1, paper.Top + 1);
    c.LineTo(m.Left - 1, paper.Bottom);
    c.MoveTo(m.Right, paper.Top + 1);
    c.LineTo(m.Right, paper.Bottom);
    c.MoveTo(paper.Left + 1, m.Top - 1);
    c.LineTo(paper.Right, m.Top - 1);
    c.MoveTo(paper.Left + 1, m.Bottom);
    c.LineTo(paper.Right, m.Bottom);
    // If the pen stayed in not-xor mode, later drawing on this canvas would combine with the
    // pixels below it.
    c.Pen().SetMode(pmCopy);
}

// ---- TPreviewChartPen, TPlotPanelsList ----------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPreviewChartPen, TChartPen)
    .Enum("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psDot)
    .Bool("SmallDots", &TChartPen::GetSmallDots, &TChartPen::SetSmallDots).Default(true)
QMX_END_CLASS()
// clang-format on

TPreviewChartPen::TPreviewChartPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    // The handler is set aside while the defaults go in, so they are not reported as changes to an
    // owner still being built; the preview's handler would invalidate a half-made panel.
    auto h = std::move(OnChange);
    SetStyle(psDot);
    SetSmallDots(true);
    OnChange = std::move(h);
}

int TPlotPanelsList::IndexOf(const TCustomPlotPanel* panel) const {
    const auto it = std::find(items_.begin(), items_.end(), panel);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Drops each entry equal to the pointer, so a panel added twice is gone after one call; a pointer
// not listed changes nothing.
void TPlotPanelsList::Remove(const TCustomPlotPanel* panel) { std::erase(items_, panel); }

// ---- TPlotPreviewPanel --------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotPreviewPanel, TCustomPlotPanelExtended)
    .Bool("AllowResize", &TPlotPreviewPanel::AllowResize).Default(true)
    .Bool("AllowMove", &TPlotPreviewPanel::AllowMove).Default(true)
    .Bool("AsBitmap", &TPlotPreviewPanel::GetAsBitmap, &TPlotPreviewPanel::SetAsBitmap).Default(false)
    .Bool("DragImage", &TPlotPreviewPanel::DragImage).Default(false)
    .Bool("ShowImage", &TPlotPreviewPanel::GetShowImage, &TPlotPreviewPanel::SetShowImage).Default(true)
    .Bool("SmoothBitmap", &TPlotPreviewPanel::GetSmoothBitmap, &TPlotPreviewPanel::SetSmoothBitmap).Default(true)
    .Int("PaperColor", &TPlotPreviewPanel::GetPaperColor, &TPlotPreviewPanel::SetPaperColor).Default(0xFFFFFF)
    .Enum("Orientation", &TPlotPreviewPanel::GetOrientation, &TPlotPreviewPanel::SetOrientation).Default(ppoDefault)
QMX_END_CLASS()
// clang-format on

TPlotPreviewPanel::TPlotPreviewPanel(TComponent* owner, const TChartCanvasLibrary* library)
    : TCustomPlotPanelExtended(owner, library),
      margins_(std::make_unique<TPreviewChartPen>([this](TObject&) { Invalidate(); })),
      paperShadow_(std::make_unique<TPlotShadow>([this](TObject&) { Invalidate(); })) {
    paperShadow_->SetDefaults(true, 0x808080, 4);
    SetView3D(false);
    SetBounds(GetLeft(), GetTop(), 432, 312);
}

TPlotPreviewPanel::~TPlotPreviewPanel() {
    // The panels are not owned and may live on, so the registration made in SetPanel is taken
    // back; otherwise they would notify a destroyed preview when freed.
    for (int i = 0; i < panels_.Count(); ++i) panels_.Items(i)->RemoveFreeNotification(this);
}

void TPlotPreviewPanel::SetOrientation(TPlotPreviewPanelOrientation v) {
    if (orientation_ == v) return;
    orientation_ = v;
    Invalidate();
}

void TPlotPreviewPanel::SetMargins(const TPreviewChartPen* v) {
    if (v) margins_->Assign(*v);
}

void TPlotPreviewPanel::SetPaperShadow(const TPlotShadow* v) {
    if (v) paperShadow_->Assign(*v);
}

// Replaces the first panel and keeps the others behind it. AsBitmap is set anew here, so a caller
// with its own wish must call SetAsBitmap afterwards. The preview itself is refused, since drawing
// it would start its own drawing again.
void TPlotPreviewPanel::SetPanel(TCustomPlotPanel* panel) {
    TCustomPlotPanel* current = GetPanel();
    if (panel == current || panel == this) return;
    if (current) {
        panels_.Remove(current);
        current->RemoveFreeNotification(this);
    }
    if (panel && panels_.IndexOf(panel) < 0) {
        // The shown panel comes first.
        TPlotPanelsList rest = panels_;
        panels_ = TPlotPanelsList();
        panels_.Add(panel);
        for (int i = 0; i < rest.Count(); ++i) panels_.Add(rest.Items(i));
        panel->FreeNotification(this);
    }
    // A true 3D canvas cannot draw into a metafile.
    SetAsBitmap(panel && panel->Canvas3D().IsTrue3DCanvas());
    Invalidate();
}

void TPlotPreviewPanel::Notification(TComponent* component, TOperation operation) {
    TCustomPlotPanelExtended::Notification(component, operation);
    if (operation != opRemove) return;
    // A panel being freed is only a component by now: compare addresses.
    for (int i = 0; i < panels_.Count(); ++i) {
        TCustomPlotPanel* p = panels_.Items(i);
        if (static_cast<TComponent*>(p) == component) {
            // Remove has shifted the entries and dropped all equal ones, so the loop must not go
            // on.
            panels_.Remove(p);
            Invalidate();
            return;
        }
    }
}

// A printer given by SetPrinter wins; otherwise one is made and kept, from this panel's list or,
// failing that, the first chart's. While neither has a list nothing is stored, so a later call
// tries again.
TPrinter* TPlotPreviewPanel::Printer() {
    if (printer_) return printer_;
    if (!ownPrinter_) {
        TPrinters* printers = Options().Printers;
        if (!printers && GetPanel()) printers = GetPanel()->Options().Printers;
        if (printers) ownPrinter_ = printers->NewPrinter();
    }
    return ownPrinter_.get();
}

TSize TPlotPreviewPanel::ScreenSize() const {
    return GetPanel() ? GetPanel()->Options().ScreenSize : Options().ScreenSize;
}

// ppoDefault matches neither test and leaves the printer's orientation as it is.
void TPlotPreviewPanel::ApplyOrientation(TPrinter& p) {
    if (orientation_ == ppoPortrait) p.SetOrientation(TPrinterOrientation::poPortrait);
    else if (orientation_ == ppoLandscape) p.SetOrientation(TPrinterOrientation::poLandscape);
}

TSize TPlotPreviewPanel::PageSize() {
    TPrinter* p = Printer();
    if (p && p->HasPrinter()) {
        try {
            // Orientation goes first because it decides which side of the page is the width read
            // next.
            ApplyOrientation(*p);
            return TSize{p->PageWidth(), p->PageHeight()};
        } catch (const EPrinter&) {
            // A printer that cannot tell its page is previewed as the screen.
        }
    }
    return ScreenSize();
}

TRect TPlotPreviewPanel::PanelMarginsRect(TCustomPlotPanel* panel) {
    if (!panel) return PreviewMarginsRect(paper_, TRect{15, 15, 15, 15});
    TPrinter* p = Printer();
    // Proportional margins are recomputed and stored in the panel, so measuring also changes its
    // PrintMargins. That is why a drag must switch PrintProportional off, or the next drawing
    // would overwrite what was dragged.
    if (panel->PrintProportional && p && p->HasPrinter()) panel->PrintMargins = panel->ProportionalPrintMarginsFor(p);
    return PreviewMarginsRect(paper_, panel->PrintMargins);
}

std::unique_ptr<TBitmap> TPlotPreviewPanel::ChartBitmap(TCustomPlotPanel& panel) {
    TRect size{0, 0, 0, 0};
    TRect target = panel.GetPanelRect();
    const TPrintScale s = panel.ScalePrintRect(target, panel.GetPanelRect());
    size.Right = std::max(1, s.LogicalWidth);
    size.Bottom = std::max(1, s.LogicalHeight);
    // The panel counts as printing while the bitmap is made; the scope puts the former value back
    // even on an exception, and so nests inside the one InternalDraw opens.
    TValueScope<bool> printing(panel.PrintingActive, true);
    return panel.MakeBitmap(paperColor_, size, 0, pf24bit);
}

void TPlotPreviewPanel::InternalDraw(const TRect& r) {
    DrawPanel(r);
    const TRect client = GetPanelRect();
    const TSize page = PageSize();
    paper_ = PreviewPaperRect(client.Right - client.Left, client.Bottom - client.Top, page.cx, page.cy);
    paper_.Left += client.Left, paper_.Right += client.Left;
    paper_.Top += client.Top, paper_.Bottom += client.Top;
    // A handler may change the paper here, before the sheet, the margins and the charts are
    // derived from it.
    if (OnGetPaperRect) OnGetPaperRect(*this, paper_);

    TCanvas3D& c = Canvas3D();
    TCanvas& rc = *c.ReferenceCanvas();
    rc.Pen().SetStyle(psSolid);
    rc.Pen().SetColor(0);
    rc.Pen().SetWidth(1);
    rc.Pen().SetMode(pmCopy);
    rc.Brush().SetStyle(bsSolid);
    rc.Brush().SetColor(paperColor_);
    rc.Rectangle(paper_);
    paperShadow_->DrawRect(c, paper_);

    // The lines follow the first panel's margins.
    marginsRect_ = PanelMarginsRect(GetPanel());
    for (int i = 0; i < panels_.Count(); ++i) {
        TCustomPlotPanel& panel = *panels_.Items(i);
        const TRect m = PanelMarginsRect(&panel);
        TValueScope<bool> printing(panel.PrintingActive, true);
        c.ClipToRect(panel.CanDrawSmoothEffects() ? m : paper_);
        // The destructor takes the clip off at the end of each pass, also on the continue below or
        // when drawing throws, so clips do not pile up.
        struct Unclip {
            TCanvas3D& c;
            ~Unclip() { c.RemoveClip(); }
        } unclip{c};
        if (!showImage_) continue;
        if (asBitmap_) {
            std::unique_ptr<TBitmap> bmp = ChartBitmap(panel);
            // Resampling is kept for targets of at least 2 x 2 pixels; margins dragged tighter
            // fall back to a plain stretch.
            if (smoothBitmap_ && m.Right - m.Left > 1 && m.Bottom - m.Top > 1) {
                TBitmap fitted;
                fitted.SetPixelFormat(pf24bit);
                fitted.SetSize(m.Right - m.Left, m.Bottom - m.Top);
                ResampleBitmapQuality(*bmp, fitted, false);
                rc.Draw(m.Left, m.Top, fitted);
            } else {
                rc.StretchDraw(m, *bmp);
            }
        } else {
            TRect size = panel.GetPanelRect();
            const TPrintScale s = panel.ScalePrintRect(size, panel.GetPanelRect());
            auto meta =
                panel.MakeMetafile(true, TRect{0, 0, std::max(1, s.LogicalWidth), std::max(1, s.LogicalHeight)});
            rc.StretchDraw(m, *meta);
        }
    }
    // Comes after the loop, with the clips off, so the lines cross the whole sheet on top of the
    // charts. They stay on the image, and the first toggle of a drag counts on that to erase them.
    if (margins_->GetVisible()) DrawPreviewMarginLines(rc, *margins_, paper_, marginsRect_);
    if (OnAfterDraw) OnAfterDraw(*this);
}

void TPlotPreviewPanel::ToggleWindowLines() {
    // Erasing works only while paper_ and marginsRect_ still hold what the lines were last drawn
    // with.
    if (margins_->GetVisible()) DrawPreviewMarginLines(WindowCanvas(), *margins_, paper_, marginsRect_);
}

void TPlotPreviewPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomPlotPanelExtended::DoMouseDown(button, shift, x, y);
    drag_.Part = PreviewHitTest(marginsRect_, x, y, AllowResize, AllowMove);
    if (drag_.Part == TPreviewPart::Move) {
        drag_.Press = TPoint{x, y};
        drag_.PressMargins = marginsRect_;
    }
}

void TPlotPreviewPanel::DoMouseMove(TShiftState shift, int x, int y) {
    TCustomPlotPanelExtended::DoMouseMove(shift, x, y);
    // Off the paper neither cursor nor margins change, but a drag stays on and resumes when the
    // mouse comes back.
    if (!IsXYInRect(x, y, paper_)) return;
    if (drag_.Part == TPreviewPart::None) {
        SetCursor(PreviewPartCursor(PreviewHitTest(marginsRect_, x, y, AllowResize, AllowMove)));
        return;
    }
    // The old lines go before marginsRect_ changes and the new ones are drawn after it, so each
    // draw and its erase use the same rectangle.
    if (!DragImage) ToggleWindowLines();
    marginsRect_ = PreviewDragStep(drag_, paper_, marginsRect_, x, y);
    if (TCustomPlotPanel* panel = GetPanel()) {
        panel->PrintProportional = false;
        // Whole percentages are coarser than pixels: 31 pixels of 200 are stored as 16 percent, so
        // the next drawing places the line at 32.
        panel->PrintMargins = PreviewMarginPercents(paper_, marginsRect_);
        if (OnChangeMargins) OnChangeMargins(*this, true, panel->PrintMargins);
    }
    if (DragImage) Invalidate();
    else ToggleWindowLines();
}

void TPlotPreviewPanel::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomPlotPanelExtended::DoMouseUp(button, shift, x, y);
    drag_ = TPreviewDrag{};
    // The charts follow the lines now.
    if (!DragImage) Invalidate();
}

void TPlotPreviewPanel::Print() {
    if (panels_.Empty()) return;
    TPrinter* p = Printer();
    // Nothing printed is said, never passed over.
    if (!p || !p->HasPrinter()) throw EPrinter("There is no default printer currently selected");
    TScreen* screen = nullptr;
    if (TApplication* app = ApplicationOf(this)) screen = &app->Screen();
    struct CursorBack {
        TScreen* s;
        ~CursorBack() {
            if (s) s->SetCursor(crDefault);
        }
    } cursorBack{screen};
    if (screen) screen->SetCursor(crHourGlass);
    ApplyOrientation(*p);
    // GetPanel is not null here, as an empty list has returned above. With neither a title nor a
    // name the printer's Title is left alone.
    if (!Title.empty()) p->Title = Title;
    else if (!GetPanel()->GetName().empty()) p->Title = GetPanel()->GetName();
    // A refused job is an error, not a silent nothing.
    if (!p->BeginDoc()) throw PrintJobRefused(*p);
    try {
        for (int i = 0; i < panels_.Count(); ++i) {
            TCustomPlotPanel& panel = *panels_.Items(i);
            const TRect r = panel.CalcPrinterRectFor(*p);
            if (asBitmap_) {
                auto bmp = ChartBitmap(panel);
                p->Canvas().StretchDraw(r, *bmp);
            } else {
                panel.PrintIntoCanvasRect(p->Canvas(), r);
            }
        }
        if (OnAfterDraw) OnAfterDraw(*this);
        p->EndDoc();
    } catch (...) {
        // A failed chart or OnAfterDraw handler cancels the job; EndDoc closes it if the printer
        // still counts as printing, and the first error goes on to the caller.
        p->Abort();
        if (p->Printing()) p->EndDoc();
        throw;
    }
}

}  // namespace qmx
