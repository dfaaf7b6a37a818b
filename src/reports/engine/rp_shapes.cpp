/*
 * Draws pen-and-brush shapes and pictures by two routes: Print puts them on the page canvas, from
 * positions in 0.1 mm that the printer turns into page pixels, and Paint puts them in the window,
 * in client pixels. DrawShape serves both routes for shapes, which differ in the coordinates they
 * pass. Pen, brush and picture are owned objects that callers can edit in place, so their OnChange
 * handlers bring such edits back to the control. For pictures, the setters all end in
 * PictureChanged, which keeps size and opacity in step.
 */
#include "reports/engine/rp_shapes.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "reports/engine/rp_printer.h"

namespace qmx {

// ---- shape ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpShape, TRpPrintable)
    .Enum("Shape", &TRpShape::GetShape, &TRpShape::SetShape).Default(rpsRectangle)
    .Obj("Pen", [](const TRpShape& s) { return &s.Pen(); },
         [](TRpShape& s, TPen* v) {
             // A null pen leaves the current one in place, since Pen() returns a reference and
             // needs an object behind it.
             if (v) s.SetPen(*v);
         })
    .Obj("Brush", [](const TRpShape& s) { return &s.Brush(); },
         [](TRpShape& s, TBrush* v) {
             if (v) s.SetBrush(*v);
         })
    .Float("RoundFactor", &TRpShape::GetRoundFactor, &TRpShape::SetRoundFactor, TFloatType::ftSingle)
    .Int("VertAdjust", &TRpShape::VertAdjust).Default(0)
QMX_END_CLASS()
// clang-format on

TRpShape::TRpShape(TComponent* owner)
    : TRpPrintable(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // Callers can edit the pen through Pen() without passing SetPen, so the repaint hangs on the
    // pen's own event.
    pen_->OnChange = [this](TObject&) { Invalidate(); };
    brush_->OnChange = [this](TObject&) { Invalidate(); };
    SetBounds(GetLeft(), GetTop(), 65, 65);
}

TRpShape::~TRpShape() = default;

void TRpShape::SetShape(TRpShapeType v) {
    if (shape_ == v) return;
    shape_ = v;
    Invalidate();
}

// Copies into the owned pen rather than replacing it, so references from Pen() stay good.
// SetPen(Pen()) would copy the pen onto itself and is skipped.
void TRpShape::SetPen(const TPen& pen) {
    if (&pen != pen_.get()) pen_->Assign(pen);
}

void TRpShape::SetBrush(const TBrush& brush) {
    if (&brush != brush_.get()) brush_->Assign(brush);
}

void TRpShape::SetRoundFactor(float v) {
    if (roundFactor_ == v) return;
    roundFactor_ = v;
    Invalidate();
}

// The product is cut towards zero: a width of 65 with a factor of 0.25 gives 16.25, hence 16. The
// initial factor 0 gives square corners.
int TRpShape::CornerDiameter() const {
    return static_cast<int>(std::trunc(GetWidth() * static_cast<double>(roundFactor_)));
}

namespace {

// Draws shape in the box left, top, right, bottom; midX and midY are the
// centre lines, lastX and lastY the right and lower lines.
void DrawShape(TCanvas& canvas, TRpShapeType shape, int left, int top, int right, int bottom, int midX, int midY,
               int lastX, int lastY, int corner) {
    // LineTo draws from the current position, so MoveTo has to come first.
    auto line = [&canvas](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    switch (shape) {
        case rpsRectangle: canvas.Rectangle(left, top, right, bottom); break;
        case rpsCircle: canvas.Ellipse(left, top, right, bottom); break;
        case rpsVertLine: line(midX, top, midX, bottom); break;
        case rpsHorLine: line(left, midY, right, midY); break;
        case rpsTopAndBottom:
            line(left, top, right, top);
            // On screen, bottom lies one row past the client area, where a line would not show.
            // lastY is the last visible row: 64 for a height of 65.
            line(left, lastY, right, lastY);
            break;
        case rpsRightAndLeft:
            line(left, top, left, bottom);
            line(lastX, top, lastX, bottom);
            break;
        case rpsRoundRect: canvas.RoundRect(left, top, right, bottom, corner, corner); break;
        // The name gives the side of the lower end: this line falls from top right to bottom left.
        case rpsLeftDiagonal: line(right, top, left, bottom); break;
        case rpsRightDiagonal: line(left, top, right, bottom); break;
    }
}

}  // namespace

void TRpShape::Print(int offsetX, int offsetY) {
    if (!RenderingToCanvas() || !IsEnabled() || !ParentPrinter()) return;
    TRpPrinter& p = *ParentPrinter();
    TCanvas* canvas = p.GetCanvas();
    if (!canvas) return;
    canvas->SetBrush(*brush_);
    canvas->SetPen(*pen_);
    const double X = offsetX + Size().GetLeft(), Y = offsetY + Size().GetTop();
    const double W = Size().GetWidth(), H = Size().GetHeight();
    const TRect box = PrintedBox(p, offsetX, offsetY);
    // The centre is found in 0.1 mm and then converted: a W of 101 gives 50 after truncation. On
    // paper the box edges double as the last lines, without the step back of one pixel that Paint
    // makes.
    DrawShape(*canvas, shape_, box.Left, box.Top, box.Right, box.Bottom, p.XPos(X + std::trunc(W / 2)),
              p.YPos(Y + std::trunc(H / 2)), box.Right, box.Bottom, CornerDiameter());
}

void TRpShape::Paint() {
    if (Printing()) return;
    PaintBase(true);
    TCanvas& canvas = Canvas();
    canvas.SetBrush(*brush_);
    canvas.SetPen(*pen_);
    const int w = ClientWidth(), h = ClientHeight();
    // For a client area of 65 by 65 the centre lines lie at 32 and the last lines at 64.
    DrawShape(canvas, shape_, 0, 0, w, h, w / 2, h / 2, w - 1, h - 1, CornerDiameter());
}

// ---- image ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpImage, TRpPrintable)
    .Obj("Picture", [](const TRpImage& i) { return &i.Picture(); },
         [](TRpImage& i, TPicture* v) {
             if (v) i.SetPicture(*v);
         })
    .Bool("AutoSize", &TRpImage::GetAutoSize, &TRpImage::SetAutoSize).Default(false)
    .Bool("Center", &TRpImage::GetCenter, &TRpImage::SetCenter).Default(false)
    .Bool("Stretch", &TRpImage::GetStretch, &TRpImage::SetStretch).Default(false)
    .Bool("Visible", &TRpImage::GetVisible, &TRpImage::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TRpImage::TRpImage(TComponent* owner) : TRpPrintable(owner), picture_(std::make_unique<TPicture>()) {
    // Loading or editing the picture in place must also refit the control and work out opaque_
    // again, not just repaint.
    picture_->OnChange = [this](TObject&) { PictureChanged(); };
    SetBounds(GetLeft(), GetTop(), 105, 105);
}

TRpImage::~TRpImage() = default;

void TRpImage::SetPicture(const TPicture& picture) {
    if (&picture != picture_.get()) picture_->Assign(picture);
    PictureChanged();
}

// There is no test for an unchanged value, so setting true again refits a control that was resized
// by hand.
void TRpImage::SetAutoSize(bool v) {
    autoSize_ = v;
    PictureChanged();
}

void TRpImage::SetCenter(bool v) {
    if (center_ == v) return;
    center_ = v;
    PictureChanged();
}

void TRpImage::SetStretch(bool v) {
    if (stretch_ == v) return;
    stretch_ = v;
    PictureChanged();
}

void TRpImage::PictureChanged() {
    const int w = picture_->GetWidth(), h = picture_->GetHeight();
    // An empty picture has no size to take over, so the control keeps its bounds.
    if (autoSize_ && w > 0 && h > 0) SetBounds(GetLeft(), GetTop(), w, h);
    // Must follow SetBounds, as it compares with the control's new size. A 200 by 100 bitmap does
    // not cover a control of 105 by 105, but does once AutoSize has fitted the control to it.
    opaque_ = dynamic_cast<const TBitmap*>(picture_->GetGraphic()) != nullptr && w >= GetWidth() && h >= GetHeight();
    Invalidate();
}

// Needs a parent printer, which Print has checked before it calls this.
TRect TRpImage::PrintedPictureRect(double x, double y, double w, double h) const {
    const TRpPrinter& p = *ParentPrinter();
    TRect r{p.XPos(x), p.YPos(y), p.XPos(x + w), p.YPos(y + h)};
    if (stretch_) return r;
    const double ppi = p.Engine().ScreenPixelsPerInch;
    // Screen pixels become inches, then 0.1 mm, then page pixels: 192 pixels at 96 per inch are 2
    // inches or 508 units, which an XFactor of 2 turns into 1016.
    const int naturalW = RpNearest(picture_->GetWidth() / ppi * 254 * p.XFactor());
    const int naturalH = RpNearest(picture_->GetHeight() / ppi * 254 * p.YFactor());
    r.Right = r.Left + naturalW;
    r.Bottom = r.Top + naturalH;
    if (center_) {
        // The shift is negative for a picture larger than the control, which then overhangs both
        // sides alike: 400 against 500 gives -50.
        const int dx = (p.XSize(w) - naturalW) / 2, dy = (p.YSize(h) - naturalH) / 2;
        r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
    return r;
}

void TRpImage::Print(int offsetX, int offsetY) {
    if (!IsEnabled()) return;
    TRpPrinter* printer = ParentPrinter();
    TCanvas* canvas = printer ? printer->GetCanvas() : nullptr;
    const TGraphic* graphic = picture_->GetGraphic();
    if (RenderingToCanvas() && canvas && graphic && !graphic->Empty()) {
        const TRpPrinter& p = *printer;
        const double X = offsetX + Size().GetLeft(), Y = offsetY + Size().GetTop();
        const double W = Size().GetWidth(), H = Size().GetHeight();
        const TRect target = PrintedPictureRect(X, Y, W, H);
        if (stretch_) {
            canvas->StretchDraw(target, *graphic);
        } else {
            // At natural size the picture can overhang the control, so it is cut to the printed
            // box. The clip is removed afterwards, or it would also cut whatever is drawn next on
            // the same canvas.
            canvas->IntersectClipRect(PrintedBox(p, offsetX, offsetY));
            canvas->StretchDraw(target, *graphic);
            canvas->SelectClipRgn(nullptr);
        }
    }
    // Reached without a picture or canvas too; just a disabled control skips the base class.
    TRpPrintable::Print(offsetX, offsetY);
}

void TRpImage::Paint() {
    if (Printing()) return;
    TCanvas& canvas = Canvas();
    // Drawn before the test for an empty picture, so the control can be seen in the designer while
    // it has none.
    if (IsDesigning()) {
        canvas.Pen().SetStyle(psDash);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
    }
    const TGraphic* graphic = picture_->GetGraphic();
    if (!graphic || graphic->Empty()) return;
    // The client area already follows the zoom; the picture's own pixels
    // are scaled to it, and centred by the scaled size.
    TRect r = ClientRect();
    if (!stretch_) {
        const double zoom = Size().GetZoom();
        int pw = graphic->GetWidth(), ph = graphic->GetHeight();
        // Zoom is a percentage and the result is cut to whole pixels: 33 pixels at 150 give 49.
        if (zoom != 100) {
            pw = static_cast<int>(pw * zoom / 100);
            ph = static_cast<int>(ph * zoom / 100);
        }
        const int left = center_ ? (ClientWidth() - pw) / 2 : 0;
        const int top = center_ ? (ClientHeight() - ph) / 2 : 0;
        r = TRect{left, top, left + pw, top + ph};
    }
    canvas.StretchDraw(r, *graphic);
}

}  // namespace qmx
