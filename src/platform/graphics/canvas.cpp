/*
 * Turns drawing calls with logical coordinates into calls on a device context, sending pen, brush
 * and font settings over as late as possible. A settings change marks its object dirty; each
 * drawing call then raises the changing event, has Prepare realise the dirty objects it needs,
 * calls the device and raises the changed event. Without a device, drawing does nothing and
 * queries give neutral answers. The pen move after text is also deferred, so code that depends on
 * the current position flushes it first. The mapping arithmetic at the top converts between
 * logical and device points, and the image canvas at the end owns its device.
 */
#include "platform/graphics/canvas.h"

#include <cmath>

#include "platform/graphics/colors.h"

namespace qmx {

// ---- mapping --------------------------------------------------------------------
namespace {
// Halves go away from zero on both sides, so mirrored coordinates stay mirrored: 2.5 gives 3 and
// -2.5 gives -3, where adding 0.5 and flooring would give -2.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
}  // namespace

// Text mode skips the extents and moves by the origins alone. Otherwise the distance from the
// window origin is scaled, rounded, and the viewport origin added: with MM_LOMETRIC at 96 dpi the
// scale is 96/254, so (254, 254) becomes (96, -96) with zero origins.
TPoint TMapping::LPtoDP(TPoint p) const {
    if (Mode == MM_TEXT) return {p.X - WindowOrg.X + ViewportOrg.X, p.Y - WindowOrg.Y + ViewportOrg.Y};
    return {RoundHalfAway((p.X - WindowOrg.X) * ScaleX()) + ViewportOrg.X,
            RoundHalfAway((p.Y - WindowOrg.Y) * ScaleY()) + ViewportOrg.Y};
}

// Inverse of LPtoDP: the origins swap roles and the scale divides. Both directions round, so a
// round trip can differ by the rounding when one device pixel spans several logical units.
TPoint TMapping::DPtoLP(TPoint p) const {
    if (Mode == MM_TEXT) return {p.X - ViewportOrg.X + WindowOrg.X, p.Y - ViewportOrg.Y + WindowOrg.Y};
    return {RoundHalfAway((p.X - ViewportOrg.X) / ScaleX()) + WindowOrg.X,
            RoundHalfAway((p.Y - ViewportOrg.Y) / ScaleY()) + WindowOrg.Y};
}

// An unknown mode leaves the mapping as it was. The origins are kept in every case; only the mode
// and the extents change.
void TMapping::SetMode(int mode, int dpiX, int dpiY) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    Mode = mode;
    // Logical units per inch of the fixed modes; y grows upwards in them.
    double unitsPerInch = 0;
    switch (mode) {
        case MM_LOMETRIC: unitsPerInch = 254; break;
        case MM_HIMETRIC: unitsPerInch = 2540; break;
        case MM_LOENGLISH: unitsPerInch = 100; break;
        case MM_HIENGLISH: unitsPerInch = 1000; break;
        case MM_TWIPS: unitsPerInch = 1440; break;
        default: break;
    }
    if (mode == MM_TEXT) {
        // Equal extents are needed here although LPtoDP ignores them in text mode, because
        // IsIdentity compares the extents without looking at the mode.
        WindowExt = ViewportExt = {1, 1};
    } else if (unitsPerInch > 0) {
        // Extents as exact integer ratios: window units per inch to device pixels per inch.
        WindowExt = {static_cast<int>(unitsPerInch), static_cast<int>(unitsPerInch)};
        // The negative height turns the y axis upwards. MM_LOENGLISH at 96 dpi gets window 100 ×
        // 100 and viewport 96 × -96, so 100 units are one inch.
        ViewportExt = {dpiX, -dpiY};
    } else if (mode == MM_ISOTROPIC && (WindowExt == TSize{1, 1})) {
        // Isotropic and anisotropic start from the previous extents (1:1 from text mode).
    }
    // Mode is already set, so the call passes its own mode check and evens out the inherited
    // extents at once. MM_ANISOTROPIC keeps them as they are.
    if (mode == MM_ISOTROPIC) SetViewportExt(ViewportExt);
}

// Ignored outside the two scalable modes, whose extents are the only ones a caller may choose. A
// zero extent is refused because ScaleX and ScaleY divide by it.
void TMapping::SetWindowExt(TSize e) {
    if (Mode != MM_ISOTROPIC && Mode != MM_ANISOTROPIC) return;
    if (e.cx == 0 || e.cy == 0) return;
    WindowExt = e;
    // The refit starts from the stored viewport extent, which may already have been shrunk, and
    // cannot enlarge it, so set the window first. Window 200 × 100 and then viewport 200 × 100
    // keeps 200 × 100; the other order, starting from a 1 × 1 window, shrinks the viewport to 100
    // × 100 and then to 100 × 50.
    if (Mode == MM_ISOTROPIC) SetViewportExt(ViewportExt);
}

void TMapping::SetViewportExt(TSize e) {
    if (Mode != MM_ISOTROPIC && Mode != MM_ANISOTROPIC) return;
    if (e.cx == 0 || e.cy == 0) return;
    ViewportExt = e;
    if (Mode == MM_ISOTROPIC) {
        // Same scale on both axes: the smaller one wins, signs kept.
        const double sx = std::abs(static_cast<double>(ViewportExt.cx) / WindowExt.cx);
        // Absolute values keep axis directions out of the comparison. With window 100 × 100 and
        // viewport 200 × -100 the scales are 2 and 1, so the width shrinks to 100 and the result
        // is 100 × -100.
        const double sy = std::abs(static_cast<double>(ViewportExt.cy) / WindowExt.cy);
        if (sx < sy) {
            const int v = RoundHalfAway(std::abs(WindowExt.cy) * sx);
            // The two sign factors together give back the sign the viewport extent had, whatever
            // the sign of the window extent.
            ViewportExt.cy = (ViewportExt.cy * WindowExt.cy < 0 ? -1 : 1) * v * (WindowExt.cy < 0 ? -1 : 1);
        } else if (sy < sx) {
            const int v = RoundHalfAway(std::abs(WindowExt.cx) * sy);
            ViewportExt.cx = (ViewportExt.cx * WindowExt.cx < 0 ? -1 : 1) * v * (WindowExt.cx < 0 ? -1 : 1);
        }
    }
}

// ---- canvas ---------------------------------------------------------------------
namespace {
// A font is meant in points: on a device of another resolution (a printer
// page after the screen) the pixel height is derived again from the size.
void AdoptDeviceResolution(TFont& font, const ICanvasDevice* device) {
    if (!device) return;
    const int ppi = device->PixelsPerInchY();
    if (ppi <= 0 || ppi == font.PixelsPerInch) return;
    // The point size must be read before PixelsPerInch changes; it is the quantity to preserve,
    // and SetSize then applies it at the new resolution.
    const int size = font.GetSize();
    font.PixelsPerInch = ppi;
    font.SetSize(size);
}
}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TCanvas, TPersistent)
QMX_END_CLASS()
// clang-format on

TCanvas::TCanvas(ICanvasDevice* device) : device_(device) {
    // Any change of Pen takes precedence over an extended pen or the stock DC pen. Nothing is sent
    // to the device here; the dirty flag makes the next Prepare do it, so several changes in a row
    // cost one selection.
    pen_.OnChange = [this](TObject&) {
        penDirty_ = true;
        extPen_ = false;
        dcPen_ = false;
    };
    brush_.OnChange = [this](TObject&) {
        brushDirty_ = true;
        dcBrush_ = false;
    };
    // A change of Font likewise drops a font description given through SetLogFont.
    font_.OnChange = [this](TObject&) {
        fontDirty_ = true;
        extFont_ = false;
    };
    AdoptDeviceResolution(font_, device_);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetDevice(ICanvasDevice* device) {
    device_ = device;
    // The pending move belongs to text drawn on the previous device and must not be measured on or
    // applied to the new one.
    penPending_ = false;
    penDirty_ = brushDirty_ = fontDirty_ = true;
    // The new device starts with the settings objects rather than the stock ones; the DC colours
    // themselves are kept for a later selection.
    dcBrush_ = dcPen_ = false;
    AdoptDeviceResolution(font_, device_);
}

void TCanvas::SelectDCBrush() {
    dcBrush_ = true;
    // Clearing the flag keeps the next Prepare from putting Brush back over the stock brush. A
    // later change of Brush sets it again.
    brushDirty_ = false;
    if (device_) device_->SelectDCBrush(dcBrushColor_);
}

void TCanvas::SelectDCPen() {
    dcPen_ = true;
    penDirty_ = false;
    if (device_) device_->SelectDCPen(dcPenColor_);
}

TColor TCanvas::SetDCBrushColor(TColor color) {
    const TColor old = dcBrushColor_;
    dcBrushColor_ = ColorToRGB(color);
    // While the stock brush is not selected the colour is just remembered, and SelectDCBrush
    // passes it on later. The comparison uses the resolved colour, so setting the same colour
    // twice costs no device call.
    if (dcBrush_ && device_ && dcBrushColor_ != old) device_->SetDCBrushColor(dcBrushColor_);
    return old;
}

TColor TCanvas::SetDCPenColor(TColor color) {
    const TColor old = dcPenColor_;
    dcPenColor_ = ColorToRGB(color);
    if (dcPen_ && device_ && dcPenColor_ != old) device_->SetDCPenColor(dcPenColor_);
    return old;
}

int TCanvas::GetDeviceCaps(int index) const {
    if (!device_) return 0;
    const TSize size = device_->DeviceSize();
    const int dpiX = device_->PixelsPerInchX(), dpiY = device_->PixelsPerInchY();
    switch (index) {
        // Millimetres are pixels × 25.4 / dpi; both factors are multiplied by 10 to stay in
        // integers. 960 pixels at 96 dpi give 960 × 254 / 960 = 254.
        case HORZSIZE: return dpiX > 0 ? MulDiv(size.cx, 254, dpiX * 10) : 0;
        case VERTSIZE: return dpiY > 0 ? MulDiv(size.cy, 254, dpiY * 10) : 0;
        case HORZRES: return size.cx;
        case VERTRES: return size.cy;
        case LOGPIXELSX: return dpiX;
        case LOGPIXELSY: return dpiY;
        default: return 0;
    }
}

// Stays in force until the OnChange handler of Pen clears extPen_. The raster operation still
// comes from Pen's mode when the pen is realised.
void TCanvas::SetExtPen(const TLogPen& pen) {
    logPen_ = pen;
    extPen_ = true;
    penDirty_ = true;
}

void TCanvas::SetLogFont(const TLogFont& font) {
    logFont_ = font;
    extFont_ = true;
    fontDirty_ = true;
}

TLogFont TCanvas::LogFontOf(const TFont& f) const {
    TLogFont lf;
    const int ppi = device_ ? device_->PixelsPerInchY() : 96;
    // A font already at the device resolution keeps its height, including a positive cell height.
    // Otherwise a negative character height is computed from points, 72 to the inch: 12 points at
    // 600 dpi give -100.
    lf.Height = f.PixelsPerInch == ppi ? f.GetHeight() : -MulDiv(f.GetSize(), ppi, 72);
    lf.Escapement = lf.Orientation = f.GetOrientation();
    const TFontStyles s = f.GetStyle();
    lf.Weight = s.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.Italic = s.Contains(fsItalic);
    lf.Underline = s.Contains(fsUnderline);
    lf.StrikeOut = s.Contains(fsStrikeOut);
    lf.CharSet = f.GetCharset();
    lf.PitchAndFamily = f.GetPitch() == fpFixed ? FIXED_PITCH
        : f.GetPitch() == fpVariable            ? VARIABLE_PITCH
                                                : DEFAULT_PITCH;
    lf.FaceName = f.GetName();
    return lf;
}

void TCanvas::RealizePen() {
    if (!extPen_) {
        // Starting from a fresh TLogPen removes dashes and style bits left by an earlier extended
        // pen.
        logPen_ = TLogPen{};
        // The enum value is passed on as a PS_* style without a table, so the two numberings must
        // agree.
        logPen_.Style = static_cast<uint32_t>(pen_.GetStyle());
        logPen_.Width = pen_.GetWidth();
        logPen_.Color = ColorToRGB(pen_.GetColor());
    }
    device_->SelectPen(logPen_);
    device_->SetROP2(PenModeToROP2(pen_.GetMode()));
    penDirty_ = false;
}

void TCanvas::RealizeBrush() {
    TLogBrush b;
    b.Style = brush_.GetStyle();
    b.Color = ColorToRGB(brush_.GetColor());
    // The pattern is passed as a pointer without ownership, so the picture must stay alive while
    // the device may use it.
    b.Pattern = brush_.GetBitmap();
    device_->SelectBrush(b);
    // The brush also decides the background colour and mode, which is why text calls prepare it.
    if (b.Style == bsSolid) {
        device_->SetBkColor(b.Color);
        device_->SetBkMode(OPAQUE);
    } else {
        // Hatches leave their gaps; the complement keeps hatch and gap distinguishable.
        device_->SetBkColor(~b.Color & 0xFFFFFF);
        // Every style but bsSolid ends up here, bsClear included. For red, 0x0000FF, the
        // complement set above is 0xFFFF00.
        device_->SetBkMode(TRANSPARENT);
    }
    brushDirty_ = false;
}

void TCanvas::RealizeFont() {
    if (!extFont_) logFont_ = LogFontOf(font_);
    device_->SelectFont(logFont_);
    // The text colour is taken from Font even when the description came from SetLogFont, since
    // TLogFont has no colour.
    device_->SetTextColor(ColorToRGB(font_.GetColor()));
    fontDirty_ = false;
}

// Sends just the objects that the call needs and that changed since they were last realised. The
// Realize methods use device_ unchecked, so callers test it first.
void TCanvas::Prepare(bool pen, bool brush, bool font) {
    if (pen && penDirty_) RealizePen();
    if (brush && brushDirty_) RealizeBrush();
    if (font && fontDirty_) RealizeFont();
}

// Changing runs before Prepare so that settings altered by an OnChanging handler still apply to
// this call. The return leaves the enclosing method, so the macro fits void methods only, and
// without a device no event is raised.
#define QMX_CANVAS_DRAW(pen, brush, font, call) \
    do {                                        \
        if (!device_) return;                   \
        Changing();                             \
        Prepare(pen, brush, font);              \
        device_->call;                          \
        Changed();                              \
    } while (0)

// Performs the move that TextOut postponed: text 35 units wide drawn at (10, 20) puts the pen at
// (45, 20). A pending move implies a device, because TextOut sets it with one and SetDevice clears
// it. The cast is needed because Prepare updates the dirty flags.
void TCanvas::FlushPenPos() const {
    if (!penPending_) return;
    penPending_ = false;
    auto* self = const_cast<TCanvas*>(this);
    self->Prepare(false, false, true);
    device_->MoveTo(penTextAt_.X + device_->GetTextExtent(penText_).cx, penTextAt_.Y);
}

TPoint TCanvas::GetPenPos() const {
    if (!device_) return {};
    FlushPenPos();
    return device_->GetCurrentPosition();
}
void TCanvas::MoveTo(int x, int y) {
    // An absolute move replaces the postponed one, so the text need not be measured.
    penPending_ = false;
    if (device_) device_->MoveTo(x, y);
}
void TCanvas::LineTo(int x, int y) {
    // The line starts at the current position, so a postponed move has to reach the device first.
    // Polyline and the closed shapes take all their points from the arguments and skip this.
    if (device_) FlushPenPos();
    QMX_CANVAS_DRAW(true, true, false, LineTo(x, y));
}
void TCanvas::Polyline(std::span<const TPoint> pts) { QMX_CANVAS_DRAW(true, true, false, Polyline(pts)); }
void TCanvas::Polygon(std::span<const TPoint> pts) { QMX_CANVAS_DRAW(true, true, false, Polygon(pts)); }
void TCanvas::PolyBezier(std::span<const TPoint> pts) { QMX_CANVAS_DRAW(true, true, false, PolyBezier(pts)); }
void TCanvas::PolyBezierTo(std::span<const TPoint> pts) {
    if (device_) FlushPenPos();
    QMX_CANVAS_DRAW(true, true, false, PolyBezierTo(pts));
}
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    QMX_CANVAS_DRAW(true, true, false, Rectangle(TRect{x1, y1, x2, y2}));
}
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    QMX_CANVAS_DRAW(true, true, false, RoundRect(TRect{x1, y1, x2, y2}, w, h));
}
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QMX_CANVAS_DRAW(true, true, false, Ellipse(TRect{x1, y1, x2, y2}));
}
void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    QMX_CANVAS_DRAW(true, true, false, Arc(TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4}));
}
void TCanvas::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (device_) FlushPenPos();
    QMX_CANVAS_DRAW(true, true, false, ArcTo(TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4}));
}
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    QMX_CANVAS_DRAW(true, true, false, Pie(TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4}));
}
void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    QMX_CANVAS_DRAW(true, true, false, Chord(TRect{x1, y1, x2, y2}, TPoint{x3, y3}, TPoint{x4, y4}));
}
void TCanvas::FillRect(const TRect& r) {
    if (!device_) return;
    Changing();
    Prepare(false, true, false);
    // The brush is built from the Brush settings and handed over directly, so the fill uses Brush
    // even while the stock DC brush is selected. Prepare is still needed for the background colour
    // and mode.
    TLogBrush b{brush_.GetStyle(), ColorToRGB(brush_.GetColor()), brush_.GetBitmap()};
    device_->FillRect(r, b);
    Changed();
}
void TCanvas::FrameRect(const TRect& r) {
    if (!device_) return;
    Changing();
    Prepare(false, true, false);
    TLogBrush b{brush_.GetStyle(), ColorToRGB(brush_.GetColor()), brush_.GetBitmap()};
    device_->FrameRect(r, b);
    Changed();
}
void TCanvas::FillRgn(const TRegion& rgn) {
    if (!device_) return;
    Changing();
    Prepare(false, true, false);
    TLogBrush b{brush_.GetStyle(), ColorToRGB(brush_.GetColor()), brush_.GetBitmap()};
    device_->FillRgn(rgn, b);
    Changed();
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    if (!device_) return;
    Changing();
    Prepare(false, true, true);
    const bool updateCp = device_->GetTextAlign() & TA_UPDATECP;
    // With TA_UPDATECP the device starts the text at its current position and advances it itself,
    // so an earlier postponed move must be made before drawing.
    if (updateCp) FlushPenPos();
    device_->ExtTextOut(x, y, 0, nullptr, text, {});
    // Without TA_UPDATECP the pen moves to the end of the text, as drawing code
    // expects; measured only when something uses the position.
    if (!updateCp) {
        // The text is copied because the view may be gone when the move is finally made. An older
        // pending move is simply overwritten.
        penText_.assign(text);
        penTextAt_ = {x, y};
        penPending_ = true;
    }
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
    if (!device_) return;
    Changing();
    Prepare(false, true, true);
    unsigned options = ETO_CLIPPED;
    // Opaque output fills the rectangle with the background colour; a clear brush leaves what is
    // behind the text visible.
    if (brush_.GetStyle() != bsClear) options |= ETO_OPAQUE;
    device_->ExtTextOut(x, y, options, &r, text, {});
    Changed();
}

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                         std::span<const int> dx) {
    // The device may be in TA_UPDATECP mode and start from the current position. Unlike TextOut,
    // this call does not postpone a pen move of its own.
    if (device_) FlushPenPos();
    QMX_CANVAS_DRAW(false, true, true, ExtTextOut(x, y, options, rect, text, dx));
}

TSize TCanvas::TextExtent(std::string_view text) {
    if (!device_) return {};
    Prepare(false, false, true);
    return device_->GetTextExtent(text);
}

TTextMetric TCanvas::TextMetrics() {
    if (!device_) return {};
    Prepare(false, false, true);
    return device_->GetTextMetrics();
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    if (!device_ || graphic.Empty()) return;
    Changing();
    // The picture draws through this same canvas, so its calls can raise the change events again
    // inside this pair.
    graphic.Draw(*this, Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) {
    if (!device_ || graphic.Empty()) return;
    Changing();
    graphic.Draw(*this, r);
    Changed();
}

void TCanvas::CopyRect(const TRect& dst, const TCanvas& src, const TRect& srcRect) {
    if (!device_ || !src.device_) return;
    Changing();
    // The raster operation may combine the brush with the source, so the brush has to be current
    // even for a copy.
    Prepare(false, true, false);
    device_->StretchBlt(dst, *src.device_, srcRect, CopyMode);
    Changed();
}

TColor TCanvas::GetPixel(int x, int y) const { return device_ ? device_->GetPixel(x, y) : CLR_INVALID; }
void TCanvas::SetPixel(int x, int y, TColor color) {
    if (!device_) return;
    Changing();
    device_->SetPixel(x, y, ColorToRGB(color));
    Changed();
}

void TCanvas::BitBlt(int x, int y, int w, int h, const TCanvas& src, int sx, int sy, uint32_t rop) {
    if (!device_ || !src.device_) return;
    Changing();
    Prepare(false, true, false);
    // Both rectangles have the same size, so the stretching call copies without scaling.
    device_->StretchBlt(Bounds(x, y, w, h), *src.device_, Bounds(sx, sy, w, h), rop);
    Changed();
}

void TCanvas::PatBlt(int x, int y, int w, int h, uint32_t rop) {
    QMX_CANVAS_DRAW(false, true, false, PatBlt(Bounds(x, y, w, h), rop));
}

void TCanvas::StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) {
    QMX_CANVAS_DRAW(false, true, false, StretchDIBits(dst, srcRect, dib, rop));
}

void TCanvas::SetROP2(int rop2) {
    if (device_) {
        // RealizePen sets the raster operation from Pen's mode. Realising a dirty pen first keeps
        // the next drawing call from overwriting the value set here, which then lasts until the
        // pen is realised again.
        Prepare(true, false, false);
        device_->SetROP2(rop2);
    }
}
void TCanvas::SetBkMode(int mode) {
    if (device_) {
        // As with SetROP2, a dirty brush goes first because RealizeBrush sets the background mode
        // and colour. SetBkColor does the same, and SetTextColor does it with the font.
        Prepare(false, true, false);
        device_->SetBkMode(mode);
    }
}
void TCanvas::SetBkColor(TColor color) {
    if (device_) {
        Prepare(false, true, false);
        device_->SetBkColor(ColorToRGB(color));
    }
}
void TCanvas::SetTextColor(TColor color) {
    if (device_) {
        Prepare(false, false, true);
        device_->SetTextColor(ColorToRGB(color));
    }
}
void TCanvas::SetTextAlign(unsigned flags) {
    if (device_) device_->SetTextAlign(flags);
}
unsigned TCanvas::GetTextAlign() const { return device_ ? device_->GetTextAlign() : 0; }
void TCanvas::SetTextCharacterExtra(int extra) {
    if (device_) device_->SetTextCharacterExtra(extra);
}
void TCanvas::SetArcDirection(int dir) {
    if (device_) device_->SetArcDirection(dir);
}
void TCanvas::SetPolyFillMode(int mode) {
    if (device_) device_->SetPolyFillMode(mode);
}
void TCanvas::SetMiterLimit(double limit) {
    if (device_) device_->SetMiterLimit(limit);
}

void TCanvas::SetMapMode(int mode) {
    if (device_) device_->SetMapMode(mode);
}
void TCanvas::SetWindowOrg(int x, int y) {
    if (device_) device_->SetWindowOrg(x, y);
}
void TCanvas::SetWindowExt(int cx, int cy) {
    if (device_) device_->SetWindowExt(cx, cy);
}
void TCanvas::SetViewportOrg(int x, int y) {
    if (device_) device_->SetViewportOrg(x, y);
}
void TCanvas::SetViewportExt(int cx, int cy) {
    if (device_) device_->SetViewportExt(cx, cy);
}
TPoint TCanvas::LPtoDP(TPoint p) const { return device_ ? device_->Mapping().LPtoDP(p) : p; }
TPoint TCanvas::DPtoLP(TPoint p) const { return device_ ? device_->Mapping().DPtoLP(p) : p; }

int TCanvas::SaveDC() {
    if (!device_) return 0;
    // The saved state must hold the objects and position as the canvas sees them.
    FlushPenPos();
    Prepare(true, true, true);
    return device_->SaveDC();
}
bool TCanvas::RestoreDC(int saved) {
    if (!device_) return false;
    const bool ok = device_->RestoreDC(saved);
    // The restored state brings its own position, so a move postponed since the save must not
    // override it. If the restore fails, the pending move stays.
    if (ok) penPending_ = false;
    // The device's selected objects went back; realise ours again on next use.
    penDirty_ = brushDirty_ = fontDirty_ = true;
    return ok;
}
int TCanvas::SelectClipRgn(const TRegion* region, int mode) {
    return device_ ? device_->SelectClipRgn(region, mode) : RGN_ERROR;
}
int TCanvas::ExcludeClipRect(const TRect& r) { return device_ ? device_->ExcludeClipRect(r) : RGN_ERROR; }
int TCanvas::IntersectClipRect(const TRect& r) { return device_ ? device_->IntersectClipRect(r) : RGN_ERROR; }
bool TCanvas::GetClipRgn(TRegion& out) const { return device_ && device_->GetClipRgn(out); }

TRect TCanvas::ClipRect() const {
    if (!device_) return {};
    TRegion rgn;
    TRect r;
    if (device_->GetClipRgn(rgn)) r = rgn.BoundingRect();
    else r = TRect{0, 0, device_->DeviceSize().cx, device_->DeviceSize().cy};
    const TPoint a = DPtoLP({r.Left, r.Top});
    const TPoint b = DPtoLP({r.Right, r.Bottom});
    // Where the y axis points upwards the device's top edge maps to the larger y, so the corners
    // are sorted again. With MM_LOENGLISH at 96 dpi, device (0, 0)-(96, 96) becomes (0,
    // -100)-(100, 0).
    return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

void TCanvas::BeginPath() {
    if (!device_) return;
    // A figure may start at the current position, so the position must be right before the path
    // begins.
    FlushPenPos();
    device_->BeginPath();
}
void TCanvas::EndPath() {
    if (device_) device_->EndPath();
}
void TCanvas::AbortPath() {
    if (device_) device_->AbortPath();
}
void TCanvas::CloseFigure() {
    if (device_) device_->CloseFigure();
}
void TCanvas::StrokePath() { QMX_CANVAS_DRAW(true, false, false, StrokePath()); }
void TCanvas::FillPath() { QMX_CANVAS_DRAW(false, true, false, FillPath()); }
void TCanvas::StrokeAndFillPath() { QMX_CANVAS_DRAW(true, true, false, StrokeAndFillPath()); }
void TCanvas::WidenPath() {
    if (device_) {
        // Widening replaces the path by the outline the pen would draw, so the pen must be
        // current. Nothing is drawn yet, hence no change events.
        Prepare(true, false, false);
        device_->WidenPath();
    }
}
void TCanvas::FlattenPath() {
    if (device_) device_->FlattenPath();
}
int TCanvas::SelectClipPath(int mode) { return device_ ? device_->SelectClipPath(mode) : RGN_ERROR; }
TRegion TCanvas::PathToRegion() { return device_ ? device_->PathToRegion() : TRegion{}; }

#undef QMX_CANVAS_DRAW

// ---- image canvas -------------------------------------------------------------------
TImageCanvas::TImageCanvas(int width, int height, bool alpha, int pixelsPerInch)
    : owned_(CreateImageDevice(width, height, alpha, pixelsPerInch)) {
    // The base class is constructed before owned_ exists, so it starts without a device and is
    // connected here; this also adapts the font to the image's resolution.
    SetDevice(owned_.get());
}
// Disconnects the base first: owned_ is destroyed before the TCanvas part, which would otherwise
// hold a dangling pointer.
TImageCanvas::~TImageCanvas() { SetDevice(nullptr); }
int TImageCanvas::Width() const { return owned_->DeviceSize().cx; }
int TImageCanvas::Height() const { return owned_->DeviceSize().cy; }
// The view does not own its pixels and must not be used after the canvas is gone.
TDibView TImageCanvas::Dib() const {
    TDibView d;
    owned_->GetDib(d);
    return d;
}
int TImageCanvas::CountPixels(TColor color) const {
    const TDibView d = Dib();
    // Colours are 0x00BBGGRR but pixels 0xAARRGGBB, so red and blue change places: red 0x0000FF
    // becomes 0xFFFF0000. Alpha is forced to 255 here and in the loop, so it does not affect the
    // count.
    const uint32_t want = 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
        (static_cast<uint32_t>(GetGValue(color)) << 8) | static_cast<uint32_t>(GetBValue(color));
    int n = 0;
    for (int y = 0; y < d.Height; ++y) {
        const uint32_t* row = d.Row(y);
        for (int x = 0; x < d.Width; ++x) n += (row[x] | 0xFF000000u) == want;
    }
    return n;
}

}  // namespace qmx
