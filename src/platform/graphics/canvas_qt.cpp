#include <QBitmap>
#include <QFontMetrics>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/graphics/fonts.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

uint32_t ToArgb(TColor c) {
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
        static_cast<uint32_t>(GetBValue(c));
}
TColor FromArgb(uint32_t p) {
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}
QColor QCol(TColor c) { return QColor::fromRgb(ToArgb(c)); }

// Binary raster operation on pen P and destination D (RGB bits).
inline uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
    switch (rop) {
        case R2_BLACK: return 0;
        case R2_NOTMERGEPEN: return ~(p | d);
        case R2_MASKNOTPEN: return ~p & d;
        case R2_NOTCOPYPEN: return ~p;
        case R2_MASKPENNOT: return p & ~d;
        case R2_NOT: return ~d;
        case R2_XORPEN: return p ^ d;
        case R2_NOTMASKPEN: return ~(p & d);
        case R2_MASKPEN: return p & d;
        case R2_NOTXORPEN: return ~(p ^ d);
        case R2_NOP: return d;
        case R2_MERGENOTPEN: return ~p | d;
        case R2_COPYPEN: return p;
        case R2_MERGEPENNOT: return p | ~d;
        case R2_MERGEPEN: return p | d;
        case R2_WHITE: return 0xFFFFFFFF;
        default: return p;
    }
}

// Ternary raster operation: bit i of the code byte is the result for
// pattern/source/destination bits (P<<2 | S<<1 | D) == i.
inline uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) {
        case SRCCOPY: return s;
        case PATCOPY: return p;
        case BLACKNESS: return 0;
        case WHITENESS: return 0xFFFFFFFF;
        case DSTINVERT: return ~d;
        case PATINVERT: return p ^ d;
        case SRCINVERT: return s ^ d;
        case SRCAND: return s & d;
        case SRCPAINT: return s | d;
        default: break;
    }
    const unsigned code = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

bool RopUsesSource(uint32_t rop) {
    const unsigned c = (rop >> 16) & 0xFF;
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// Cosmetic dash patterns (on, off, ...) in pixels.
std::span<const int> CosmeticPattern(uint32_t style) {
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {3, 3};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    static constexpr int kAlternate[] = {1, 1};
    switch (style & PS_STYLE_MASK) {
        case PS_DASH: return kDash;
        case PS_DOT: return kDot;
        case PS_DASHDOT: return kDashDot;
        case PS_DASHDOTDOT: return kDashDotDot;
        case PS_ALTERNATE: return kAlternate;
        default: return {};
    }
}

// Hatch bit of an 8x8 pattern aligned to the device origin.
bool HatchBit(TBrushStyle s, int x, int y) {
    x &= 7;
    y &= 7;
    switch (s) {
        case bsHorizontal: return y == 0;
        case bsVertical: return x == 0;
        case bsFDiagonal: return x == y;
        case bsBDiagonal: return x + y == 7;
        case bsCross: return x == 0 || y == 0;
        case bsDiagCross: return x == y || x + y == 7;
        default: return true;
    }
}

QString FamilyFor(const TLogFont& lf) {
    // The requested name stays what the drawing code sees; the device draws
    // with the installed stand-in.
    const std::string family = ResolveFontFamily(lf.FaceName, (lf.PitchAndFamily & 3) == FIXED_PITCH);
    return QString::fromStdString(family);
}

// Runs of painted (non-transparent) pixels of each row.
QRegion MaskToRegion(const QImage& mask) {
    std::vector<QRect> rects;
    for (int y = 0; y < mask.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && !(row[x] >> 24)) ++x;
            const int start = x;
            while (x < mask.width() && (row[x] >> 24)) ++x;
            if (x > start) rects.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion r;
    r.setRects(rects.data(), static_cast<int>(rects.size()));
    return r;
}

QImage* AsImage(QPaintDevice* d) { return d && d->devType() == QInternal::Image ? static_cast<QImage*>(d) : nullptr; }

class TOwnedImageDevice : public TQtCanvasDevice {
public:
    TOwnedImageDevice(std::unique_ptr<QImage> img, int ppi)
        : TQtCanvasDevice(img.get(), ppi, ppi), img_(std::move(img)) {}
    ~TOwnedImageDevice() override { EndPaint(); }

private:
    std::unique_ptr<QImage> img_;
};

}  // namespace

// ---- region -----------------------------------------------------------------------
TRegion::TRegion() : impl_(std::make_unique<Impl>()) {}
TRegion::~TRegion() = default;
TRegion::TRegion(const TRegion& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
TRegion& TRegion::operator=(const TRegion& o) {
    *impl_ = *o.impl_;
    return *this;
}
TRegion::TRegion(TRegion&& o) noexcept : impl_(std::make_unique<Impl>()) { std::swap(impl_, o.impl_); }
TRegion& TRegion::operator=(TRegion&& o) noexcept {
    std::swap(impl_, o.impl_);
    return *this;
}
TRegion TRegion::FromRect(const TRect& r) {
    TRegion g;
    const int l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
    g.impl_->Region = QRegion(l, t, std::abs(r.Width()), std::abs(r.Height()));
    return g;
}
TRegion TRegion::FromEllipse(const TRect& r) {
    // Pixel centres inside the ellipse inscribed in [l, r) x [t, b).
    TRegion g;
    QPainterPath p;
    p.addEllipse(QRectF(r.Left, r.Top, r.Width(), r.Height()));
    g.impl_->Region = QRegion(p.toFillPolygon().toPolygon(), Qt::OddEvenFill);
    return g;
}
TRegion TRegion::FromRoundRect(const TRect& r, int w, int h) {
    TRegion g;
    QPainterPath p;
    p.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), w / 2.0, h / 2.0);
    g.impl_->Region = QRegion(p.toFillPolygon().toPolygon(), Qt::OddEvenFill);
    return g;
}
TRegion TRegion::FromPolygon(std::span<const TPoint> pts, int fillMode) {
    TRegion g;
    QPolygon poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const TPoint& p : pts) poly << QPoint(p.X, p.Y);
    g.impl_->Region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return g;
}
TRegion TRegion::FromRects(std::span<const TRect> rects) {
    TRegion g;
    for (const TRect& r : rects) g.impl_->Region += QRect(r.Left, r.Top, r.Width(), r.Height());
    return g;
}
TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
    TRegion g;
    switch (mode) {
        case RGN_AND: g.impl_->Region = a.impl_->Region.intersected(b.impl_->Region); break;
        case RGN_OR: g.impl_->Region = a.impl_->Region.united(b.impl_->Region); break;
        case RGN_XOR: g.impl_->Region = a.impl_->Region.xored(b.impl_->Region); break;
        case RGN_DIFF: g.impl_->Region = a.impl_->Region.subtracted(b.impl_->Region); break;
        default: g.impl_->Region = a.impl_->Region; break;
    }
    return g;
}
bool TRegion::IsEmpty() const { return impl_->Region.isEmpty(); }
bool TRegion::Contains(int x, int y) const { return impl_->Region.contains(QPoint(x, y)); }
TRect TRegion::BoundingRect() const {
    const QRect r = impl_->Region.boundingRect();
    return r.isEmpty() ? TRect{} : TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
std::vector<TRect> TRegion::Rects() const {
    std::vector<TRect> out;
    for (const QRect& r : impl_->Region) out.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    return out;
}
int TRegion::Complexity() const {
    const int n = impl_->Region.rectCount();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}
void TRegion::Offset(int dx, int dy) { impl_->Region.translate(dx, dy); }
bool TRegion::operator==(const TRegion& o) const { return impl_->Region == o.impl_->Region; }

// ---- device -----------------------------------------------------------------------
std::unique_ptr<ICanvasDevice> CreateImageDevice(int width, int height, bool alpha, int pixelsPerInch) {
    auto img = std::make_unique<QImage>(std::max(width, 0), std::max(height, 0),
                                        alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img->fill(alpha ? 0x00000000u : 0xFFFFFFFFu);
    if (alpha) img->fill(0xFFFFFFFFu);
    if (pixelsPerInch <= 0) pixelsPerInch = 96;
    const int dotsPerMeter = static_cast<int>(std::lround(pixelsPerInch / 0.0254));
    img->setDotsPerMeterX(dotsPerMeter);
    img->setDotsPerMeterY(dotsPerMeter);
    return std::make_unique<TOwnedImageDevice>(std::move(img), pixelsPerInch);
}

TQtCanvasDevice::TQtCanvasDevice(QImage* image) : target_(image), image_(image), dpiX_(96), dpiY_(96) {}
TQtCanvasDevice::TQtCanvasDevice(QPaintDevice* device, int dpiX, int dpiY)
    : target_(device), image_(AsImage(device)), dpiX_(dpiX), dpiY_(dpiY) {}
TQtCanvasDevice::~TQtCanvasDevice() { EndPaint(); }

QPainter& TQtCanvasDevice::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(target_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        penDirty_ = clipDirty_ = true;
        fontSet_ = false;
    }
    if (clipDirty_ || wideClip_) ApplyClip();
    return *painter_;
}

// A clip region of many rectangles (a rotated 3D box's) makes the raster
// painter clip every span of a fill against it. A shape whose pixels all lie
// within one rectangle of the region in every row sets the same pixels under
// the image's own clip, which the painter keeps until another drawing needs
// the region back.
QPainter& TQtCanvasDevice::PainterInsideClip() {
    if (!image_ || !s_.Clip) return Painter();
    if (!painter_) Painter();
    if (clipDirty_ || !wideClip_) {
        painter_->setClipRegion(QRegion(0, 0, image_->width(), image_->height()), Qt::ReplaceClip);
        clipDirty_ = false;
        wideClip_ = true;
    }
    return *painter_;
}

void TQtCanvasDevice::EndPaint() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

TSize TQtCanvasDevice::DeviceSize() const { return {target_->width(), target_->height()}; }

void TQtCanvasDevice::SelectPen(const TLogPen& pen) {
    s_.Pen = pen;
    penDirty_ = true;
    stylePos_ = 0;
}
void TQtCanvasDevice::SelectBrush(const TLogBrush& brush) { s_.Brush = brush; }
// The stock objects only change the colour of the selected brush or pen.
void TQtCanvasDevice::SelectDCBrush(TColor color) { s_.Brush = TLogBrush{bsSolid, color, nullptr}; }
void TQtCanvasDevice::SetDCBrushColor(TColor color) { s_.Brush.Color = color; }
void TQtCanvasDevice::SelectDCPen(TColor color) {
    s_.Pen = TLogPen{PS_SOLID, 1, color, {}};
    penDirty_ = true;
    stylePos_ = 0;
}
void TQtCanvasDevice::SetDCPenColor(TColor color) {
    s_.Pen.Color = color;
    penDirty_ = true;
}
void TQtCanvasDevice::SelectFont(const TLogFont& font) {
    if (!(font == s_.Font)) {
        s_.Font = font;
        fontDirty_ = true;
    }
}
void TQtCanvasDevice::SetROP2(int rop2) {
    if (rop2 >= R2_BLACK && rop2 <= R2_WHITE) s_.Rop2 = rop2;
}

void TQtCanvasDevice::SetMapMode(int mode) {
    s_.Map.SetMode(mode, dpiX_, dpiY_);
    penDirty_ = fontDirty_ = true;
}

int TQtCanvasDevice::SaveDC() {
    saved_.push_back(s_);
    return static_cast<int>(saved_.size());
}

bool TQtCanvasDevice::RestoreDC(int saved) {
    const int n = static_cast<int>(saved_.size());
    const int target = saved < 0 ? n + saved + 1 : saved;  // -1: the last saved
    if (target < 1 || target > n) return false;
    s_ = saved_[target - 1];
    saved_.resize(target - 1);
    penDirty_ = fontDirty_ = clipDirty_ = true;
    return true;
}

// ---- coordinates ----
QPointF TQtCanvasDevice::Dev(TPoint p) const {
    const TPoint d = s_.Map.LPtoDP(p);
    return QPointF(d.X, d.Y);
}
QPoint TQtCanvasDevice::DevI(TPoint p) const {
    const TPoint d = s_.Map.LPtoDP(p);
    return QPoint(d.X, d.Y);
}
QRect TQtCanvasDevice::DevRect(const TRect& r) const {
    const QPoint a = DevI({r.Left, r.Top}), b = DevI({r.Right, r.Bottom});
    const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y());
    return QRect(l, t, std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

// ---- clipping ----
void TQtCanvasDevice::ApplyClip() {
    clipDirty_ = false;
    wideClip_ = false;
    if (!painter_) return;
    if (s_.Clip) {
        painter_->setClipRegion(*s_.Clip, Qt::ReplaceClip);
    } else if (image_) {
        // On bitmaps clipping stays switched on (the whole image when no
        // region is selected): a region set after clipping was switched off
        // and the image drawn on is ignored by the raster engine.
        painter_->setClipRegion(QRegion(0, 0, image_->width(), image_->height()), Qt::ReplaceClip);
    } else {
        painter_->setClipping(false);
    }
}

int TQtCanvasDevice::SelectClipRgn(const TRegion* region, int mode) {
    clipDirty_ = true;
    if (!region) {
        if (mode == RGN_COPY) {
            s_.Clip.reset();
            return SIMPLEREGION;
        }
        return RGN_ERROR;
    }
    const QRegion& r = region->impl().Region;
    const QRegion whole(0, 0, target_->width(), target_->height());
    const QRegion cur = s_.Clip ? *s_.Clip : whole;
    switch (mode) {
        case RGN_AND: s_.Clip = cur.intersected(r); break;
        case RGN_OR: s_.Clip = s_.Clip ? cur.united(r) : whole; break;
        case RGN_XOR: s_.Clip = cur.xored(r); break;
        case RGN_DIFF: s_.Clip = cur.subtracted(r); break;
        default: s_.Clip = r; break;
    }
    const int n = s_.Clip->rectCount();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int TQtCanvasDevice::ExcludeClipRect(const TRect& r) {
    TRegion g;
    g.impl().Region = QRegion(DevRect(r));
    return SelectClipRgn(&g, RGN_DIFF);
}

int TQtCanvasDevice::IntersectClipRect(const TRect& r) {
    TRegion g;
    g.impl().Region = QRegion(DevRect(r));
    return SelectClipRgn(&g, RGN_AND);
}

bool TQtCanvasDevice::GetClipRgn(TRegion& out) const {
    if (!s_.Clip) return false;
    out.impl().Region = *s_.Clip;
    return true;
}

bool TQtCanvasDevice::InClip(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return false;
    return !s_.Clip || s_.Clip->contains(QPoint(x, y));
}

// ---- pen, brush, font ----
bool TQtCanvasDevice::Cosmetic() const {
    if (!image_) return false;
    const uint32_t style = s_.Pen.Style & PS_STYLE_MASK;
    if (style == PS_NULL || style == PS_USERSTYLE) return false;
    if ((s_.Pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC) {
        const double w = s_.Pen.Width * std::abs(s_.Map.ScaleX());
        return std::lround(w) <= 1 && style == PS_SOLID;
    }
    // Pens of plain creation wider than one unit are wide lines.
    return s_.Pen.Width <= 1 || std::lround(s_.Pen.Width * std::abs(s_.Map.ScaleX())) <= 1;
}

void TQtCanvasDevice::ApplyPen() {
    penDirty_ = false;
    QPainter& p = *painter_;
    if (PenNull()) {
        p.setPen(Qt::NoPen);
        return;
    }
    const bool geometric = (s_.Pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC;
    double w = geometric || s_.Pen.Width > 1 ? s_.Pen.Width * std::abs(s_.Map.ScaleX()) : 0;
    if (w <= 1) w = 0;
    QPen pen(QCol(s_.Pen.Color), w);
    if (geometric) {
        switch (s_.Pen.Style & PS_ENDCAP_MASK) {
            case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
            case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
            default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (s_.Pen.Style & PS_JOIN_MASK) {
            case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
            case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
            default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
        pen.setMiterLimit(s_.MiterLimit);
    } else if (w == 0) {
        // One-pixel lines leave out their last pixel.
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    const uint32_t style = s_.Pen.Style & PS_STYLE_MASK;
    const double unit = w > 0 ? w : 1;
    QList<qreal> dashes;
    if (style == PS_USERSTYLE) {
        for (uint32_t v : s_.Pen.UserStyle) dashes << std::max(v * std::abs(s_.Map.ScaleX()) / unit, 0.0);
    } else if (style != PS_SOLID && style != PS_INSIDEFRAME) {
        for (int v : CosmeticPattern(s_.Pen.Style)) dashes << v / unit;
    }
    if (dashes.size() % 2) dashes << dashes.back();
    if (!dashes.empty()) pen.setDashPattern(dashes);
    p.setPen(pen);
}

void TQtCanvasDevice::ApplyFont() {
    fontDirty_ = false;
    const TLogFont& lf = s_.Font;
    const bool fixed = (lf.PitchAndFamily & 3) == FIXED_PITCH;
    if (!standInKnown_ || standInFixed_ != fixed || standInFace_ != lf.FaceName) {
        standInFamily_ = FamilyFor(lf);
        standInFace_ = lf.FaceName;
        standInFixed_ = fixed;
        standInKnown_ = true;
    }
    QFont f(standInFamily_);
    const double scale = std::abs(s_.Map.ScaleY());
    int h = std::lround(std::abs(lf.Height) * scale);
    if (h == 0) h = std::lround(12.0 * dpiY_ / 72 * 0.75);  // default 12-pixel-ish font
    if (lf.Height > 0) {
        // Cell height: scale the em so ascent + descent match.
        QFont probe = f;
        probe.setPixelSize(100);
        const QFontMetricsF m(probe);
        h = std::max(1, static_cast<int>(std::lround(h * 100.0 / (m.ascent() + m.descent()))));
    }
    f.setPixelSize(std::max(h, 1));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.Weight == 0 ? 400 : lf.Weight, 100, 900)));
    f.setItalic(lf.Italic);
    f.setUnderline(lf.Underline);
    f.setStrikeOut(lf.StrikeOut);
    if (lf.Width > 0) {
        QFontMetricsF m(f);
        const double ave = m.averageCharWidth();
        if (ave > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.Width * scale / ave)), 1, 4000));
    }
    if (s_.CharExtra != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, s_.CharExtra * std::abs(s_.Map.ScaleX()));
    if (lf.Quality == NONANTIALIASED_QUALITY || lf.Quality == DRAFT_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    qfont_ = f;
    metrics_.emplace(qfont_);
    metricsF_.emplace(qfont_);
    fontAdvances_ = nullptr;
    // An equal font measures alike: its widths are taken up again.
    const auto same = std::find_if(fontWidths_.begin(), fontWidths_.end(),
                                   [&](const TFontWidths& e) { return e.Font == qfont_; });
    if (same != fontWidths_.end()) {
        widthsAt_ = static_cast<size_t>(same - fontWidths_.begin());
    } else {
        widthsAt_ = widthsNext_;
        widthsNext_ = (widthsNext_ + 1) % fontWidths_.size();
        fontWidths_[widthsAt_].Font = qfont_;
        fontWidths_[widthsAt_].Widths.clear();
    }
    fontSet_ = false;
}

void TQtCanvasDevice::ApplyComposition(int rop2) {
    static constexpr QPainter::CompositionMode kModes[] = {
        QPainter::CompositionMode_SourceOver,  // unused 0
        QPainter::RasterOp_ClearDestination,  // R2_BLACK
        QPainter::RasterOp_NotSourceAndNotDestination,  // R2_NOTMERGEPEN
        QPainter::RasterOp_NotSourceAndDestination,  // R2_MASKNOTPEN
        QPainter::RasterOp_NotSource,  // R2_NOTCOPYPEN
        QPainter::RasterOp_SourceAndNotDestination,  // R2_MASKPENNOT
        QPainter::RasterOp_NotDestination,  // R2_NOT
        QPainter::RasterOp_SourceXorDestination,  // R2_XORPEN
        QPainter::RasterOp_NotSourceOrNotDestination,  // R2_NOTMASKPEN
        QPainter::RasterOp_SourceAndDestination,  // R2_MASKPEN
        QPainter::RasterOp_NotSourceXorDestination,  // R2_NOTXORPEN
        QPainter::CompositionMode_Destination,  // R2_NOP
        QPainter::RasterOp_NotSourceOrDestination,  // R2_MERGENOTPEN
        QPainter::CompositionMode_SourceOver,  // R2_COPYPEN
        QPainter::RasterOp_SourceOrNotDestination,  // R2_MERGEPENNOT
        QPainter::RasterOp_SourceOrDestination,  // R2_MERGEPEN
        QPainter::RasterOp_SetDestination,  // R2_WHITE
    };
    QPainter::CompositionMode m = kModes[std::clamp(rop2, 1, 16)];
    if (painter_->compositionMode() != m) painter_->setCompositionMode(m);
}

QBrush TQtCanvasDevice::MakeBrush(const TLogBrush& b) const {
    if (b.Style == bsClear && !b.Pattern) return Qt::NoBrush;
    if (b.Pattern) {
        // Pattern pictures that have pixels tile from the device origin.
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (b.Pattern->ToArgb32(px, w, h) && w > 0 && h > 0 && px.size() >= static_cast<size_t>(w) * h) {
            QImage tile(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                std::memcpy(tile.scanLine(y), px.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
            return QBrush(tile);
        }
        return QBrush(QCol(b.Color));
    }
    if (b.Style == bsSolid) return QBrush(QCol(b.Color));
    // Hatch: pattern lines in the brush colour, gaps in the background colour or left alone.
    QImage tile(8, 8, QImage::Format_ARGB32);
    const uint32_t fg = ToArgb(b.Color);
    const uint32_t bg = s_.BkMode == OPAQUE ? ToArgb(s_.BkColor) : 0u;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, HatchBit(b.Style, x, y) ? fg : bg);
    return QBrush(tile);
}

uint32_t TQtCanvasDevice::PatternPixel(const TLogBrush& b, int x, int y) const {
    if (b.Style == bsSolid || b.Style == bsClear || b.Pattern) return ToArgb(b.Color);
    return HatchBit(b.Style, x, y) ? ToArgb(b.Color) : ToArgb(s_.BkColor);
}

// ---- pixel walking ----
void TQtCanvasDevice::PutPixel(uint32_t& px, uint32_t rgb) const {
    if (s_.Rop2 == R2_COPYPEN) px = rgb;
    else
        px =
            (Rop2(s_.Rop2, rgb, px) & 0x00FFFFFFu) | (px & 0xFF000000u) | (image_->hasAlphaChannel() ? 0 : 0xFF000000u);
}

namespace {

// Rounded up, b > 0.
template <class T>
int64_t CeilDiv(T a, int64_t b) {
    return static_cast<int64_t>(a >= 0 ? (a + b - 1) / b : -((-a) / b));
}

// A region keeps its rectangles in bands from top to bottom (the bottoms
// never decrease), each band's rectangles from left to right. A clip of a
// rotated 3D box has one band per row; a line moves at most one row a step,
// so the cursor keeps the band of the row and searches for another only
// when the row leaves it, instead of once for every pixel.
class TBandCursor {
public:
    TBandCursor(const QRegion& region, size_t& hint) : begin_(region.begin()), end_(region.end()), hint_(hint) {}
    bool Contains(int x, int y) {
        if (y < top_ || y > bottom_) Seek(y);
        for (const QRect* it = from_; it != to_; ++it)
            if (x >= it->left() && x <= it->right()) return true;
        return false;
    }

    // Whether one rectangle of the region holds columns l..r in every row
    // t..b: then every pixel of a line within that box is in the region.
    bool ContainsBox(int l, int t, int r, int b) {
        for (int y = t; y <= b; y = bottom_ + 1) {
            if (y < top_ || y > bottom_) Seek(y);
            const QRect* it = from_;
            while (it != to_ && !(l >= it->left() && r <= it->right())) ++it;
            if (it == to_ || bottom_ >= b) return it != to_;
        }
        return true;
    }

private:
    void Seek(int y) {
        // A line steps one row at a time: the band next to the last one is
        // tried first (when it starts or ends right there), else searched.
        if (from_) {
            if (y - 1 == bottom_ && to_ != end_ && to_->top() == y) {
                Band(to_);
                return;
            }
            if (y + 1 == top_ && from_ != begin_ && (from_ - 1)->bottom() == y) {
                const QRect* it = from_ - 1;
                while (it != begin_ && (it - 1)->top() == it->top()) --it;
                Band(it);
                return;
            }
        }
        const QRect* it = FirstReaching(y);
        if (it == end_ || it->top() > y) {
            // A gap between bands (or past either end): no rectangle.
            from_ = to_ = it;
            top_ = it == begin_ ? INT_MIN : (it - 1)->bottom() + 1;
            bottom_ = it == end_ ? INT_MAX : it->top() - 1;
            return;
        }
        Band(it);
    }

    // The first rectangle whose band reaches y (bands never overlap, so
    // the bottoms never decrease): from the hint in steps doubling towards
    // y, then halving between the last two.
    const QRect* FirstReaching(int y) {
        const auto above = [y](const QRect& r) { return r.bottom() < y; };
        const size_t n = static_cast<size_t>(end_ - begin_);
        if (n == 0) return end_;
        const QRect* at = begin_ + std::min(hint_, n - 1);
        const QRect* from;  // the answer lies in [from, to], to == end_ for none
        const QRect* to;
        size_t step = 1;
        if (above(*at)) {
            from = at + 1;
            for (;;) {
                if (static_cast<size_t>(end_ - at) <= step) {
                    to = end_;
                    break;
                }
                if (!above(at[step])) {
                    to = at + step;
                    break;
                }
                at += step;
                from = at + 1;
                step *= 2;
            }
        } else {
            to = at;
            for (;;) {
                if (static_cast<size_t>(at - begin_) < step) {
                    from = begin_;
                    break;
                }
                if (above(*(at - step))) {
                    from = at - step + 1;
                    break;
                }
                at -= step;
                to = at;
                step *= 2;
            }
        }
        const QRect* it = std::partition_point(from, to == end_ ? end_ : to + 1, above);
        hint_ = static_cast<size_t>(it - begin_);
        return it;
    }

    // The band whose first rectangle is it.
    void Band(const QRect* it) {
        from_ = it;
        to_ = it;
        while (to_ != end_ && to_->top() == it->top()) ++to_;
        top_ = it->top();
        bottom_ = it->bottom();
    }

    const QRect* begin_;
    const QRect* end_;
    const QRect* from_ = nullptr;
    const QRect* to_ = nullptr;
    size_t& hint_;
    int top_ = 1;
    int bottom_ = 0;  // empty until the first look-up
};

}  // namespace

// One-pixel lines, end pixel left out. Step i (0 <= i < steps) sets the
// pixel i along the major axis and floor((2·i·m + M) / (2·M)) along the
// minor one (M, m the two extents), which is the classic integer walk. The
// steps whose pixel lies in the clip box are found first and only they are
// walked, so a line far outside the box costs nothing; the dash phase still
// advances by the whole line.
void TQtCanvasDevice::WalkLine(QPoint a, QPoint b, bool insideClip) {
    const int64_t dx = int64_t{b.x()} - a.x(), dy = int64_t{b.y()} - a.y();
    const int64_t adx = std::abs(dx), ady = std::abs(dy);
    const int64_t steps = std::max(adx, ady);
    if (steps == 0) return;
    const std::span<const int> pattern = CosmeticPattern(s_.Pen.Style);
    int period = 0;
    for (int v : pattern) period += v;
    int phase = 0;
    if (period) {
        phase = stylePos_ % period;
        stylePos_ = static_cast<int>((stylePos_ + steps) % period);
    }

    // Clip box: the image, within the bounds of the clip region; a region
    // of more than one rectangle is asked pixel by pixel.
    QRect box(0, 0, image_->width(), image_->height());
    const QRegion* region = nullptr;
    if (s_.Clip) {
        box &= s_.Clip->boundingRect();
        if (!insideClip && s_.Clip->rectCount() > 1) region = &*s_.Clip;
    }
    if (box.isEmpty()) return;

    const bool xMajor = adx >= ady;
    const int64_t M = xMajor ? adx : ady, m = xMajor ? ady : adx;
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1, sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t aMaj = xMajor ? a.x() : a.y(), aMin = xMajor ? a.y() : a.x();
    const int64_t loMaj = xMajor ? box.left() : box.top(), hiMaj = xMajor ? box.right() : box.bottom();
    const int64_t loMin = xMajor ? box.top() : box.left(), hiMin = xMajor ? box.bottom() : box.right();
    int64_t i0 = 0, i1 = steps - 1;
    if (sMaj > 0) {
        i0 = std::max(i0, loMaj - aMaj);
        i1 = std::min(i1, hiMaj - aMaj);
    } else {
        i0 = std::max(i0, aMaj - hiMaj);
        i1 = std::min(i1, aMaj - loMaj);
    }
    // Minor offsets allowed by the box, and the steps that reach them. Plain
    // 64-bit products unless the line is longer than a billion pixels.
    const int64_t kLo = sMin > 0 ? loMin - aMin : aMin - hiMin;
    const int64_t kHi = sMin > 0 ? hiMin - aMin : aMin - loMin;
    constexpr int64_t kSmall = int64_t{1} << 30;
    const bool small = M < kSmall && std::abs(kLo) < kSmall && std::abs(kHi) < kSmall;
    if (kLo > 0 || kHi < m) {
        if (m == 0) return;  // the line runs along a side of the box, outside it
        if (kLo > 0) {
            i0 = std::max(
                i0, small ? CeilDiv((2 * kLo - 1) * M, 2 * m) : CeilDiv(static_cast<__int128>(2 * kLo - 1) * M, 2 * m));
        }
        if (kHi < m) {
            i1 = std::min(
                i1,
                (small ? CeilDiv((2 * kHi + 1) * M, 2 * m) : CeilDiv(static_cast<__int128>(2 * kHi + 1) * M, 2 * m)) -
                    1);
        }
    }
    if (i0 > i1) return;

    // Walk state at step i0: the minor offset and the remainder r of 2·i0·m + M over 2·M.
    int64_t minor0 = 0, r = M;
    if (i0 > 0) {
        if (small) {
            const int64_t q = 2 * i0 * m + M;
            minor0 = q / (2 * M);
            r = q % (2 * M);
        } else {
            const __int128 q = static_cast<__int128>(2 * i0) * m + M;
            minor0 = static_cast<int64_t>(q / (2 * M));
            r = static_cast<int64_t>(q % (2 * M));
        }
    }
    int x = static_cast<int>(xMajor ? aMaj + sMaj * i0 : aMin + sMin * minor0);
    int y = static_cast<int>(xMajor ? aMin + sMin * minor0 : aMaj + sMaj * i0);
    const int64_t n = i1 - i0 + 1;
    const uint32_t color = ToArgb(s_.Pen.Color);
    // Pixels are written straight into the image; the raster painter paints in place too.
    uint32_t* bits = reinterpret_cast<uint32_t*>(image_->bits());
    const qsizetype stride = image_->bytesPerLine() / 4;
    qsizetype at = y * stride + x;
    const qsizetype stepMaj = xMajor ? sMaj : sMaj * stride, stepMin = xMajor ? sMin * stride : sMin;
    const int64_t twoM = 2 * M, twoMinor = 2 * m;
    std::optional<TBandCursor> bands;
    if (region) {
        // The walk moves monotonically in both directions, so its pixels lie
        // in the box of its first and last: a box inside the region needs no
        // test pixel by pixel (most lines of a rotated 3D box's clip).
        int64_t minor1 = 0;
        if (small) minor1 = (2 * i1 * m + M) / (2 * M);
        else minor1 = static_cast<int64_t>((static_cast<__int128>(2 * i1) * m + M) / (2 * M));
        const int xe = static_cast<int>(xMajor ? aMaj + sMaj * i1 : aMin + sMin * minor1);
        const int ye = static_cast<int>(xMajor ? aMin + sMin * minor1 : aMaj + sMaj * i1);
        bands.emplace(*region, bandHint_);
        if (bands->ContainsBox(std::min(x, xe), std::min(y, ye), std::max(x, xe), std::max(y, ye))) {
            region = nullptr;
            bands.reset();
        }
    }
    if (!period && s_.Rop2 == R2_COPYPEN && !region) {
        for (int64_t i = 0; i < n; ++i) {
            bits[at] = color;
            at += stepMaj;
            r += twoMinor;
            if (r >= twoM) {
                r -= twoM;
                at += stepMin;
            }
        }
        return;
    }
    const int dxMaj = xMajor ? sMaj : 0, dyMaj = xMajor ? 0 : sMaj;
    const int dxMin = xMajor ? 0 : sMin, dyMin = xMajor ? sMin : 0;
    if (!period && s_.Rop2 == R2_COPYPEN) {
        // Solid in a clip of several rectangles (a rotated 3D box).
        for (int64_t i = 0; i < n; ++i) {
            if (bands->Contains(x, y)) bits[at] = color;
            at += stepMaj;
            x += dxMaj;
            y += dyMaj;
            r += twoMinor;
            if (r >= twoM) {
                r -= twoM;
                at += stepMin;
                x += dxMin;
                y += dyMin;
            }
        }
        return;
    }
    if (period && s_.Rop2 == R2_COPYPEN && !region) {
        // Styled in a plain clip (dotted grid lines): the pattern's runs in
        // turn, each drawn or stepped over whole.
        const int64_t start = (phase + i0) % period;
        size_t k = 0;
        int64_t seen = pattern[0];
        while (seen <= start) seen += pattern[++k];
        int64_t left = seen - start;
        for (int64_t i = 0; i < n;) {
            const int64_t len = std::min(left, n - i);
            if (m == 0) {
                // Along a row or a column: the run is a span.
                if (k % 2 == 0)
                    for (int64_t j = 0; j < len; ++j) bits[at + j * stepMaj] = color;
                at += len * stepMaj;
            } else {
                for (int64_t j = 0; j < len; ++j) {
                    if (k % 2 == 0) bits[at] = color;
                    at += stepMaj;
                    r += twoMinor;
                    if (r >= twoM) {
                        r -= twoM;
                        at += stepMin;
                    }
                }
            }
            i += len;
            if (++k == pattern.size()) k = 0;
            left = pattern[k];
        }
        return;
    }
    // Dash pattern as on/off per phase.
    bool on[32] = {};
    for (size_t k = 0, p = 0; k < pattern.size(); ++k)
        for (int j = 0; j < pattern[k]; ++j) on[p++] = (k % 2) == 0;
    if (period) phase = static_cast<int>((phase + i0) % period);
    for (int64_t i = 0; i < n; ++i) {
        bool draw = true;
        if (period) {
            draw = on[phase];
            if (++phase == period) phase = 0;
        }
        if (draw && (!bands || bands->Contains(x, y))) PutPixel(bits[at], color);
        at += stepMaj;
        x += dxMaj;
        y += dyMaj;
        r += twoMinor;
        if (r >= twoM) {
            r -= twoM;
            at += stepMin;
            x += dxMin;
            y += dyMin;
        }
    }
}

// ---- wide round pens ----
// The painter's stroker builds an outline of curves for every piece of a
// wide line and fills it; for the solid round pens of chart lines, drawn
// piece by piece by the thousand, the pen's shape is filled directly: a
// pixel belongs to a piece when its centre lies within half the pen width
// of the piece (the piece swept by a disc, which gives round ends and,
// where pieces meet, round joins). Overlapping pieces of one colour in copy
// mode need no union.
bool TQtCanvasDevice::RoundPenFilled() const {
    if (!image_ || inPath_ || s_.Rop2 != R2_COPYPEN || PenNull() || Cosmetic()) return false;
    if ((s_.Pen.Style & PS_STYLE_MASK) != PS_SOLID) return false;
    if ((s_.Pen.Style & PS_TYPE_MASK) == PS_GEOMETRIC &&
        ((s_.Pen.Style & PS_ENDCAP_MASK) != PS_ENDCAP_ROUND || (s_.Pen.Style & PS_JOIN_MASK) != PS_JOIN_ROUND))
        return false;
    return true;
}

namespace {

// ceil of a value well within the int range, without a library call.
inline int CeilSmall(double v) {
    const int i = static_cast<int>(v);
    return i + (i < v);
}

}  // namespace

bool TQtCanvasDevice::BeginRoundPen(TRoundPen& pen) {
    pen.Radius = s_.Pen.Width * std::abs(s_.Map.ScaleX()) / 2;
    pen.Box = QRect(0, 0, image_->width(), image_->height());
    pen.Region = nullptr;
    if (s_.Clip) {
        pen.Box &= s_.Clip->boundingRect();
        if (s_.Clip->rectCount() > 1) pen.Region = &*s_.Clip;
    }
    if (pen.Box.isEmpty() || !(pen.Radius > 0)) return false;
    pen.Color = ToArgb(s_.Pen.Color);
    // Pixels are written straight into the image, as WalkLine does.
    pen.Bits = reinterpret_cast<uint32_t*>(image_->bits());
    pen.Stride = image_->bytesPerLine() / 4;
    return true;
}

// Row by row (pixel centres at +0.5), the centres within the radius of the
// piece: those of the discs at its ends and those of the band between them,
// whose bounds move along the row by a fixed step per row. A span takes the
// centres in [lo, hi).
void TQtCanvasDevice::FillRoundPiece(const TRoundPen& pen, QPointF a, QPointF b) {
    const double r = pen.Radius, r2 = r * r;
    const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    const double dx = bx - ax, dy = by - ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A piece of no length leaves no mark, as the painter's stroke of it.
    if (!(len > 0)) return;
    const QRect& box = pen.Box;
    // Rows limited to the box before the conversion: a pen may be wider
    // than the int range allows.
    const double firstRow = std::ceil(std::min(ay, by) - r - 0.5);
    const double lastRow = std::ceil(std::max(ay, by) + r - 0.5) - 1;
    if (!(firstRow <= box.bottom() && lastRow >= box.top())) return;
    const int top = static_cast<int>(std::max<double>(box.top(), firstRow));
    const int bottom = static_cast<int>(std::min<double>(box.bottom(), lastRow));
    if (top > bottom) return;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Along the piece: 0 <= ux (x - ax) + uy py <= len; across it:
    // -r <= ux py - uy (x - ax) <= r, with py = yc - ay. Where a slope is
    // not 0 each gives x between two bounds c + k py.
    const double ux = dx / len, uy = dy / len;
    double alongLo = 0, alongHi = 0, alongK = 0, acrossLo = 0, acrossHi = 0, acrossK = 0;
    if (ux != 0) {
        alongLo = ax + std::min(0.0, len / ux);
        alongHi = ax + std::max(0.0, len / ux);
        alongK = -uy / ux;
    }
    if (uy != 0) {
        acrossLo = ax + std::min(r / uy, -r / uy);
        acrossHi = ax + std::max(r / uy, -r / uy);
        acrossK = ux / uy;
    }
    const double left = box.left(), right = box.right();
    const QRect* regionEnd = pen.Region ? pen.Region->end() : nullptr;
    const QRect* band = nullptr;
    for (int y = top; y <= bottom; ++y) {
        const double yc = y + 0.5;
        double lo = kInf, hi = -kInf;
        const double pa = yc - ay, pb = yc - by;
        if (pa * pa <= r2) {
            const double w = std::sqrt(r2 - pa * pa);
            lo = ax - w;
            hi = ax + w;
        }
        if (pb * pb <= r2) {
            const double w = std::sqrt(r2 - pb * pb);
            lo = std::min(lo, bx - w);
            hi = std::max(hi, bx + w);
        }
        double l = -kInf, h = kInf;
        if (ux != 0) {
            l = alongLo + alongK * pa;
            h = alongHi + alongK * pa;
        } else if (uy * pa < 0 || uy * pa > len) {
            l = kInf;
        }
        if (uy != 0) {
            l = std::max(l, acrossLo + acrossK * pa);
            h = std::min(h, acrossHi + acrossK * pa);
        } else if (std::abs(ux * pa) > r) {
            l = kInf;
        }
        if (l <= h) {
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
        if (!(lo <= hi)) continue;
        // Within a pixel or two of the box, the conversions stay small.
        lo = std::clamp(lo, left - 1, right + 2);
        hi = std::clamp(hi, left - 1, right + 2);
        const int x0 = std::max(CeilSmall(lo - 0.5), box.left());
        const int x1 = std::min(CeilSmall(hi - 0.5) - 1, box.right());
        if (x0 > x1) continue;
        uint32_t* row = pen.Bits + static_cast<qsizetype>(y) * pen.Stride;
        if (!pen.Region) {
            std::fill(row + x0, row + x1 + 1, pen.Color);
            continue;
        }
        // The rectangles of the band of y (see TBandCursor): the rows go
        // down, so the band of the first is searched for and the others
        // follow it.
        if (!band) {
            band = std::lower_bound(pen.Region->begin(), regionEnd, y,
                                    [](const QRect& rc, int v) { return rc.bottom() < v; });
        }
        while (band != regionEnd && band->bottom() < y) ++band;
        for (const QRect* it = band; it != regionEnd && it->top() <= y; ++it) {
            const int s = std::max(x0, it->left()), e = std::min(x1, it->right());
            if (s <= e) std::fill(row + s, row + e + 1, pen.Color);
        }
    }
}

// ---- shape drawing through the painter ----
void TQtCanvasDevice::StrokeQPath(const QPainterPath& path, bool curve) {
    if (PenNull() || s_.Rop2 == R2_NOP) return;
    QPainter& p = Painter();
    if (penDirty_) ApplyPen();
    ApplyComposition(s_.Rop2);
    p.setBrush(Qt::NoBrush);
    // One-pixel curves: the stroker takes the pixel a coordinate falls in, so
    // pixel centres go on the integer coordinates to reach both bounds.
    if (curve && p.pen().widthF() <= 1) p.drawPath(path.translated(0.5, 0.5));
    else p.drawPath(path);
}

void TQtCanvasDevice::FillPath(const QPainterPath& path, const TLogBrush& b, bool insideClip) {
    if (b.Style == bsClear && !b.Pattern) return;
    ++painterFills_;
    QPainter& p = insideClip ? PainterInsideClip() : Painter();
    ApplyComposition(s_.Rop2);
    p.fillPath(path, MakeBrush(b));
}

// Closed shapes: fill (the interior up to but excluding the right and bottom
// edge of the outline) then outline; inside a path both only add to it.
void TQtCanvasDevice::DrawShape(const QPainterPath& outline, const QPainterPath& fill, bool closed) {
    if (inPath_) {
        PathTarget().addPath(outline);
        return;
    }
    if (closed) FillPath(fill, s_.Brush);
    StrokeQPath(outline, true);
}

QPainterPath& TQtCanvasDevice::PathTarget() { return path_; }

// ---- drawing calls ----
void TQtCanvasDevice::MoveTo(int x, int y) {
    s_.CurPos = {x, y};
    stylePos_ = 0;
    if (inPath_) path_.moveTo(Dev({x, y}));
}

void TQtCanvasDevice::LineTo(int x, int y) {
    const TPoint from = s_.CurPos;
    s_.CurPos = {x, y};
    if (inPath_) {
        if (path_.elementCount() == 0) path_.moveTo(Dev(from));
        path_.lineTo(Dev({x, y}));
        return;
    }
    if (PenNull()) return;
    if (Cosmetic()) {
        WalkLine(DevI(from), DevI({x, y}));
        return;
    }
    if (RoundPenFilled()) {
        TRoundPen pen;
        if (BeginRoundPen(pen)) FillRoundPiece(pen, Dev(from), Dev({x, y}));
        return;
    }
    QPainterPath p(Dev(from));
    p.lineTo(Dev({x, y}));
    StrokeQPath(p);
}

void TQtCanvasDevice::Polyline(std::span<const TPoint> pts) {
    if (pts.size() < 2) return;
    const TPoint keep = s_.CurPos;
    if (RoundPenFilled()) {
        TRoundPen pen;
        if (BeginRoundPen(pen))
            for (size_t i = 1; i < pts.size(); ++i) FillRoundPiece(pen, Dev(pts[i - 1]), Dev(pts[i]));
        return;
    }
    if (inPath_ || !Cosmetic()) {
        QPainterPath p(Dev(pts[0]));
        for (size_t i = 1; i < pts.size(); ++i) p.lineTo(Dev(pts[i]));
        if (inPath_) path_.addPath(p);
        else StrokeQPath(p);
        return;
    }
    stylePos_ = 0;
    for (size_t i = 1; i < pts.size(); ++i) WalkLine(DevI(pts[i - 1]), DevI(pts[i]));
    s_.CurPos = keep;  // Polyline leaves the current position alone
}

void TQtCanvasDevice::PolylineTo(std::span<const TPoint> pts) {
    for (const TPoint& p : pts) LineTo(p.X, p.Y);
}

void TQtCanvasDevice::Polygon(std::span<const TPoint> pts) {
    if (pts.size() < 2) return;
    if (PolygonFromSprite(pts)) return;
    QPolygonF poly;
    for (const TPoint& p : pts) poly << Dev(p);
    QPainterPath path;
    path.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    if (inPath_) {
        path_.addPath(path);
        return;
    }
    const bool cosmetic = !PenNull() && Cosmetic();
    // Filled pixels have their centres inside the outline and one-pixel
    // outlines run between its corners: a shape whose corners' box, one
    // pixel wider all round, lies inside the clip region needs no clipping
    // to it (the cells of a clipped 3D surface, mostly).
    bool inside = false;
    if (s_.Clip && image_ && s_.Clip->rectCount() > 1 && (PenNull() || cosmetic)) {
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (const TPoint& q : pts) {
            const QPoint d = DevI(q);
            l = std::min(l, d.x());
            t = std::min(t, d.y());
            r = std::max(r, d.x());
            b = std::max(b, d.y());
        }
        TBandCursor bands(*s_.Clip, bandHint_);
        inside = l > INT_MIN + 1 && t > INT_MIN + 1 && r < INT_MAX - 1 && b < INT_MAX - 1 &&
                 bands.ContainsBox(l - 1, t - 1, r + 1, b + 1);
    }
    FillPath(path, s_.Brush, inside);
    if (PenNull()) return;
    if (cosmetic) {
        stylePos_ = 0;
        for (size_t i = 0; i < pts.size(); ++i) WalkLine(DevI(pts[i]), DevI(pts[(i + 1) % pts.size()]), inside);
    } else {
        StrokeQPath(path);
    }
}

void TQtCanvasDevice::PolyPolygon(std::span<const TPoint> pts, std::span<const int> counts) {
    QPainterPath path;
    path.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    size_t at = 0;
    for (int n : counts) {
        if (n < 0 || at + static_cast<size_t>(n) > pts.size()) break;
        QPolygonF poly;
        for (int i = 0; i < n; ++i) poly << Dev(pts[at + i]);
        path.addPolygon(poly);
        path.closeSubpath();
        at += static_cast<size_t>(n);
    }
    if (inPath_) {
        path_.addPath(path);
        return;
    }
    FillPath(path, s_.Brush);
    StrokeQPath(path);
}

void TQtCanvasDevice::PolyBezier(std::span<const TPoint> pts) {
    if (pts.size() < 4) return;
    QPainterPath p(Dev(pts[0]));
    for (size_t i = 1; i + 2 < pts.size(); i += 3) p.cubicTo(Dev(pts[i]), Dev(pts[i + 1]), Dev(pts[i + 2]));
    if (inPath_) path_.addPath(p);
    else StrokeQPath(p, true);
}

void TQtCanvasDevice::PolyBezierTo(std::span<const TPoint> pts) {
    if (pts.size() < 3) return;
    QPainterPath p(Dev(s_.CurPos));
    size_t i = 0;
    for (; i + 2 < pts.size(); i += 3) p.cubicTo(Dev(pts[i]), Dev(pts[i + 1]), Dev(pts[i + 2]));
    s_.CurPos = pts[i - 1];
    if (inPath_) path_.connectPath(p);
    else StrokeQPath(p, true);
}

void TQtCanvasDevice::Rectangle(const TRect& r) {
    const QRect d = DevRect(r);
    if (inPath_) {
        path_.addRect(QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1));
        return;
    }
    if (d.width() <= 0 || d.height() <= 0) return;
    const bool pen = !PenNull();
    // With an outline the interior is [l, r) x [t, b) under the pen; without, one smaller.
    QPainterPath fill;
    fill.addRect(pen ? QRectF(d) : QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1));
    FillPath(fill, s_.Brush);
    if (!pen) return;
    if (Cosmetic()) {
        const int l = d.left(), t = d.top(), rr = d.left() + d.width() - 1, b = d.top() + d.height() - 1;
        stylePos_ = 0;
        WalkLine({l, t}, {rr, t});
        WalkLine({rr, t}, {rr, b});
        WalkLine({rr, b}, {l, b});
        WalkLine({l, b}, {l, t});
        return;
    }
    QPainterPath outline;
    double inset = 0;
    if ((s_.Pen.Style & PS_STYLE_MASK) == PS_INSIDEFRAME) inset = s_.Pen.Width * std::abs(s_.Map.ScaleX()) / 2.0;
    outline.addRect(QRectF(d.x() + inset, d.y() + inset, d.width() - 1 - 2 * inset, d.height() - 1 - 2 * inset));
    StrokeQPath(outline);
}

void TQtCanvasDevice::RoundRect(const TRect& r, int w, int h) {
    const QRect d = DevRect(r);
    const double rw = std::abs(w * s_.Map.ScaleX()) / 2.0, rh = std::abs(h * s_.Map.ScaleY()) / 2.0;
    QPainterPath outline, fill;
    outline.addRoundedRect(QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1), rw, rh);
    fill = outline;
    DrawShape(outline, fill, true);
}

void TQtCanvasDevice::Ellipse(const TRect& r) {
    const QRect d = DevRect(r);
    if (SpriteDrawable(d)) {
        TShapeSprite look;
        look.Width = d.width();
        look.Height = d.height();
        if (PasteSprite(ShapeSprite(std::move(look), d.topLeft(), [&r](TQtCanvasDevice& dev) { dev.Ellipse(r); }),
                        d.topLeft()))
            return;
    }
    QPainterPath outline;
    outline.addEllipse(QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1));
    DrawShape(outline, outline, true);
}

// A marker of a few corners (a series' triangles, diamonds, hexagons) as a
// sprite, like the ellipses: its look is its corners from its box's top left.
bool TQtCanvasDevice::PolygonFromSprite(std::span<const TPoint> pts) {
    TShapeSprite look;
    if (pts.size() > look.Corners.size()) return false;
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
    for (const TPoint& q : pts) {
        const QPoint d = DevI(q);
        look.Corners[static_cast<size_t>(look.CornerCount++)] = d;
        l = std::min<int64_t>(l, d.x());
        t = std::min<int64_t>(t, d.y());
        r = std::max<int64_t>(r, d.x());
        b = std::max<int64_t>(b, d.y());
    }
    if (r - l >= 64 || b - t >= 64) return false;
    const QRect box(QPoint(static_cast<int>(l), static_cast<int>(t)), QPoint(static_cast<int>(r), static_cast<int>(b)));
    if (!SpriteDrawable(box)) return false;
    for (int i = 0; i < look.CornerCount; ++i) look.Corners[static_cast<size_t>(i)] -= box.topLeft();
    look.Width = box.width();
    look.Height = box.height();
    const TShapeSprite& sprite =
        ShapeSprite(std::move(look), box.topLeft(), [pts](TQtCanvasDevice& dev) { dev.Polygon(pts); });
    return PasteSprite(sprite, box.topLeft());
}

// Copy mode, a solid or no outline and a solid or no fill, on a 32-bit
// image: the shape sets its pixels to opaque colours whatever lies below, so
// the same pixels copied give the same picture. Markers only: a large shape
// is drawn once anyway.
bool TQtCanvasDevice::SpriteDrawable(const QRect& d) const {
    constexpr int kMaxSprite = 64;
    if (spritesOff_ || !image_ || inPath_ || image_->depth() != 32 || s_.Rop2 != R2_COPYPEN) return false;
    if (d.width() <= 0 || d.height() <= 0 || d.width() > kMaxSprite || d.height() > kMaxSprite) return false;
    if (s_.Brush.Pattern || (s_.Brush.Style != bsSolid && s_.Brush.Style != bsClear)) return false;
    const uint32_t penStyle = s_.Pen.Style & PS_STYLE_MASK;
    if (penStyle != PS_NULL && penStyle != PS_SOLID) return false;
    return std::abs(s_.Pen.Width * s_.Map.ScaleX()) <= kMaxSprite;
}

// False where the sprite's pixels do not lie wholly in the image and the
// clip region: the shape is then drawn directly.
bool TQtCanvasDevice::PasteSprite(const TShapeSprite& sprite, QPoint at) {
    if (sprite.Spans.empty()) return true;
    const QRect box = sprite.Bounds.translated(at);
    if (!image_->rect().contains(box)) return false;
    if (s_.Clip) {
        if (s_.Clip->rectCount() == 1) {
            if (!s_.Clip->boundingRect().contains(box)) return false;
        } else {
            TBandCursor bands(*s_.Clip, bandHint_);
            if (!bands.ContainsBox(box.left(), box.top(), box.right(), box.bottom())) return false;
        }
    }
    // Pixels are written straight into the image; the raster painter paints in place too.
    uint32_t* bits = reinterpret_cast<uint32_t*>(image_->bits());
    const qsizetype stride = image_->bytesPerLine() / 4;
    for (const TSpriteSpan& span : sprite.Spans) {
        uint32_t* row = bits + static_cast<qsizetype>(at.y() + span.Dy) * stride + at.x() + span.Dx;
        std::copy_n(sprite.Pixels.data() + span.At, span.Length, row);
    }
    return true;
}

const TQtCanvasDevice::TShapeSprite& TQtCanvasDevice::ShapeSprite(TShapeSprite look, QPoint at,
                                                                   const std::function<void(TQtCanvasDevice&)>& draw) {
    look.Pen = s_.Pen;
    look.Brush = s_.Brush;
    look.ScaleX = s_.Map.ScaleX();
    look.FillMode = s_.PolyFillMode;
    for (const TShapeSprite& e : shapeSprites_)
        if (e.Width == look.Width && e.Height == look.Height && e.CornerCount == look.CornerCount &&
            e.Corners == look.Corners && e.ScaleX == look.ScaleX && e.FillMode == look.FillMode && e.Pen == look.Pen &&
            e.Brush == look.Brush)
            return e;
    TShapeSprite& sprite = look;
    ++spritesMade_;
    // Drawn by a device of its own, in the same state but unclipped and
    // moved by whole pixels, on two backgrounds: a pixel the shape sets
    // reads the same on both.
    const int margin = static_cast<int>(std::ceil(std::abs(s_.Pen.Width * sprite.ScaleX))) + 2;
    const QSize size(sprite.Width + 2 * margin, sprite.Height + 2 * margin);
    auto render = [&](Qt::GlobalColor background) {
        QImage img(size, image_->format());
        img.fill(background);
        TQtCanvasDevice dev(&img);
        dev.spritesOff_ = true;
        dev.s_ = s_;
        dev.s_.Clip.reset();
        dev.s_.Map.ViewportOrg.X += margin - at.x();
        dev.s_.Map.ViewportOrg.Y += margin - at.y();
        draw(dev);
        dev.EndPaint();
        painterFills_ += dev.painterFills_;
        return img;
    };
    const QImage dark = render(Qt::black), light = render(Qt::white);
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < size.height(); ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(dark.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(light.constScanLine(y));
        for (int x = 0; x < size.width();) {
            if (a[x] != b[x]) {
                ++x;
                continue;
            }
            const int from = x;
            TSpriteSpan span{y - margin, x - margin, 0, sprite.Pixels.size()};
            for (; x < size.width() && a[x] == b[x]; ++x) sprite.Pixels.push_back(a[x]);
            span.Length = x - from;
            sprite.Spans.push_back(span);
            left = std::min(left, span.Dx);
            right = std::max(right, span.Dx + span.Length - 1);
            top = std::min(top, span.Dy);
            bottom = std::max(bottom, span.Dy);
        }
    }
    if (!sprite.Spans.empty()) sprite.Bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    constexpr size_t kLooks = 8;
    if (shapeSprites_.size() < kLooks) {
        shapeSprites_.push_back(std::move(sprite));
        return shapeSprites_.back();
    }
    TShapeSprite& slot = shapeSprites_[nextSprite_];
    nextSprite_ = (nextSprite_ + 1) % kLooks;
    slot = std::move(sprite);
    return slot;
}

// kind: 0 arc, 1 pie, 2 chord. The radials go from the centre of the
// bounding box through the given points; the arc runs counter-clockwise
// (on screen) from start to end unless the direction is clockwise.
QPainterPath TQtCanvasDevice::ArcPath(const TRect& r, TPoint start, TPoint end, int kind, QPointF* startPt,
                                      QPointF* endPt) const {
    const QRect d = DevRect(r);
    const QRectF box(d.x(), d.y(), d.width() - 1, d.height() - 1);
    const QPointF c = box.center();
    const double a = box.width() / 2, b = box.height() / 2;
    const QPointF ps = Dev(start), pe = Dev(end);
    // Parametric angles of the points where the radials cross the ellipse (y up).
    auto param = [&](QPointF p) {
        const double dx = p.x() - c.x(), dy = c.y() - p.y();
        if (a <= 0 || b <= 0) return std::atan2(dy, dx);
        return std::atan2(dy / b, dx / a);
    };
    double t0 = param(ps) * 180 / std::numbers::pi, t1 = param(pe) * 180 / std::numbers::pi;
    // In device space a flipped y axis (fixed mapping modes) turns the direction around.
    bool ccw = s_.ArcDirection == AD_COUNTERCLOCKWISE;
    if ((s_.Map.ScaleX() < 0) != (s_.Map.ScaleY() < 0)) ccw = !ccw;
    double sweep = t1 - t0;
    if (ccw) {
        while (sweep <= 0) sweep += 360;
        while (sweep > 360) sweep -= 360;
    } else {
        while (sweep >= 0) sweep -= 360;
        while (sweep < -360) sweep += 360;
    }
    QPainterPath p;
    p.arcMoveTo(box, t0);
    if (startPt) *startPt = p.currentPosition();
    p.arcTo(box, t0, sweep);
    if (endPt) *endPt = p.currentPosition();
    if (kind == 1) {
        p.lineTo(c);
        p.closeSubpath();
    } else if (kind == 2) {
        p.closeSubpath();
    }
    return p;
}

void TQtCanvasDevice::Arc(const TRect& r, TPoint start, TPoint end) {
    const QPainterPath p = ArcPath(r, start, end, 0, nullptr, nullptr);
    if (inPath_) path_.addPath(p);
    else StrokeQPath(p, true);
}

void TQtCanvasDevice::ArcTo(const TRect& r, TPoint start, TPoint end) {
    QPointF s, e;
    QPainterPath arc = ArcPath(r, start, end, 0, &s, &e);
    QPainterPath p(Dev(s_.CurPos));
    p.lineTo(s);
    p.connectPath(arc);
    s_.CurPos = s_.Map.DPtoLP({static_cast<int>(std::lround(e.x())), static_cast<int>(std::lround(e.y()))});
    if (inPath_) path_.connectPath(p);
    else StrokeQPath(p, true);
}

void TQtCanvasDevice::Pie(const TRect& r, TPoint start, TPoint end) {
    const QPainterPath p = ArcPath(r, start, end, 1, nullptr, nullptr);
    DrawShape(p, p, true);
}

void TQtCanvasDevice::Chord(const TRect& r, TPoint start, TPoint end) {
    const QPainterPath p = ArcPath(r, start, end, 2, nullptr, nullptr);
    DrawShape(p, p, true);
}

void TQtCanvasDevice::FillRect(const TRect& r, const TLogBrush& brush) {
    const QRect d = DevRect(r);
    if (d.isEmpty() || (brush.Style == bsClear && !brush.Pattern)) return;
    QPainter& p = Painter();
    // Fill rectangles ignore the pen's raster operation.
    ApplyComposition(R2_COPYPEN);
    p.fillRect(d, MakeBrush(brush));
}

void TQtCanvasDevice::FrameRect(const TRect& r, const TLogBrush& brush) {
    const QRect d = DevRect(r);
    if (d.isEmpty()) return;
    const int l = d.left(), t = d.top(), w = d.width(), h = d.height();
    QPainter& p = Painter();
    ApplyComposition(R2_COPYPEN);
    const QBrush b = MakeBrush(brush);
    p.fillRect(QRect(l, t, w, 1), b);
    p.fillRect(QRect(l, t + h - 1, w, 1), b);
    p.fillRect(QRect(l, t, 1, h), b);
    p.fillRect(QRect(l + w - 1, t, 1, h), b);
}

void TQtCanvasDevice::FillRgn(const TRegion& rgn, const TLogBrush& brush) {
    QPainter& p = Painter();
    ApplyComposition(R2_COPYPEN);
    const QBrush b = MakeBrush(brush);
    for (const QRect& r : rgn.impl().Region) p.fillRect(r, b);
}

// ---- text ----
void TQtCanvasDevice::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                                 std::span<const int> dx) {
    QPainter& p = Painter();
    if (fontDirty_) ApplyFont();
    if (!fontSet_) {
        p.setFont(qfont_);
        fontSet_ = true;
    }
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics& m = *metrics_;
    const bool useCp = s_.TextAlign & TA_UPDATECP;
    QPointF ref = useCp ? Dev(s_.CurPos) : Dev({x, y});
    // Advances: given per character, or the font's (with the character extra in it).
    double width = 0;
    std::vector<double> adv;
    if (!dx.empty()) {
        adv.resize(s.size());
        const double sx = std::abs(s_.Map.ScaleX());
        for (qsizetype i = 0; i < s.size(); ++i) adv[i] = (i < static_cast<qsizetype>(dx.size()) ? dx[i] : 0) * sx;
        for (double v : adv) width += v;
    } else if ((s_.TextAlign & (TA_HORZ_MASK | TA_UPDATECP)) || s_.BkMode == OPAQUE) {
        // Measured only when the placement or the background needs it.
        width = TextWidthPx(text, &s);
    }
    const double angle = s_.Font.Escapement / 10.0;  // counter-clockwise degrees
    double ox = 0, oy = 0;  // offset of the baseline start from the reference point, in text space
    switch (s_.TextAlign & TA_HORZ_MASK) {
        case TA_RIGHT: ox = -width; break;
        case TA_CENTER: ox = -width / 2; break;
        default: break;
    }
    switch (s_.TextAlign & TA_VERT_MASK) {
        case TA_BASELINE: break;
        case TA_BOTTOM: oy = -m.descent(); break;
        default: oy = m.ascent(); break;
    }
    // Inside a path bracket the letters' outlines join the path; nothing is drawn.
    if (inPath_ && angle == 0 && adv.empty()) {
        path_.addText(ref + QPointF(ox, oy), qfont_, s);
        return;
    }
    // On a printer a clip that holds the whole text changes nothing; left
    // out, the page needs no saved state, clip path and pen and font set
    // again per label. Images keep it (pixels exactly as before).
    bool clipped = rect && (options & ETO_CLIPPED);
    if (clipped && !image_ && angle == 0) {
        if (width == 0 && adv.empty()) width = TextWidthPx(text, &s);
        const QRectF box(ref.x() + ox, ref.y() + oy - m.ascent(), width, m.ascent() + m.descent());
        if (QRectF(DevRect(*rect)).contains(box)) clipped = false;
    }
    if (rect) {
        const QRect rc = DevRect(*rect);
        if (options & ETO_OPAQUE) {
            ApplyComposition(R2_COPYPEN);
            p.fillRect(rc, QCol(s_.BkColor));
        }
        if (clipped) {
            p.save();
            p.setClipRect(rc, s_.Clip ? Qt::IntersectClip : Qt::ReplaceClip);
        }
    }
    ApplyComposition(R2_COPYPEN);
    const bool rotated = angle != 0;
    if (rotated) {
        QTransform tr;
        tr.translate(ref.x(), ref.y());
        tr.rotate(-angle);
        p.setTransform(tr, false);
    } else {
        ox += ref.x();
        oy += ref.y();
    }
    if (s_.BkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
        p.fillRect(QRectF(ox, oy - m.ascent(), width, m.height()), QCol(s_.BkColor));
    const QColor tc = QCol(s_.TextColor);
    if (penDirty_ || p.pen().color() != tc || p.pen().style() != Qt::SolidLine) {
        p.setPen(tc);
        penDirty_ = true;  // the shape pen must be set again before the next outline
    }
    if (adv.empty()) {
        p.drawText(QPointF(ox, oy), s);
    } else {
        double cx = ox;
        for (qsizetype i = 0; i < s.size(); ++i) {
            p.drawText(QPointF(cx, oy), QString(s[i]));
            cx += adv[i];
        }
    }
    if (rotated) p.resetTransform();
    if (clipped) {
        p.restore();
        penDirty_ = true;
        fontSet_ = false;
    }
    if (useCp) {
        const double rad = angle * std::numbers::pi / 180;
        const double along = rotated ? ox + width : ox - ref.x() + width;
        const double ex = ref.x() + along * std::cos(rad);
        const double ey = ref.y() - along * std::sin(rad);
        // Only left-aligned text advances the position to its end; others keep the reference.
        if ((s_.TextAlign & TA_HORZ_MASK) == TA_LEFT)
            s_.CurPos = s_.Map.DPtoLP({static_cast<int>(std::lround(ex)), static_cast<int>(std::lround(ey))});
    }
}

int TQtCanvasDevice::TextWidthPx(std::string_view text, const QString* s) {
    TTextWidths& widths = fontWidths_[widthsAt_].Widths;
    if (const auto it = widths.find(text); it != widths.end()) return it->second;
    const int w = s ? metrics_->horizontalAdvance(*s)
                    : metrics_->horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Bounded: a chart's changing numbers would otherwise pile up.
    constexpr size_t kMaxWidths = 1024;
    if (widths.size() >= kMaxWidths) widths.clear();
    widths.emplace(text, w);
    return w;
}

TSize TQtCanvasDevice::GetTextExtent(std::string_view text) {
    if (fontDirty_) ApplyFont();
    const QFontMetrics& m = *metrics_;
    const int w = TextWidthPx(text);
    const double sx = std::abs(s_.Map.ScaleX()), sy = std::abs(s_.Map.ScaleY());
    return {static_cast<int>(std::lround(w / sx)), static_cast<int>(std::lround(m.height() / sy))};
}

TQtCanvasDevice::TAdvances& TQtCanvasDevice::FontAdvances() {
    if (!fontAdvances_) {
        const QFont& f = qfont_;
        const std::string key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                    .arg(f.family())
                                    .arg(f.pixelSize())
                                    .arg(static_cast<int>(f.weight()))
                                    .arg(f.italic() ? 1 : 0)
                                    .arg(f.stretch())
                                    .arg(f.letterSpacing())
                                    .arg(static_cast<int>(f.styleStrategy()))
                                    .arg(static_cast<int>(f.hintingPreference()))
                                    .toStdString();
        if (advances_.size() >= 64 && !advances_.contains(key)) advances_.clear();
        fontAdvances_ = &advances_[key];
        if (fontAdvances_->Pair.size() >= 16384) fontAdvances_->Pair.clear();
    }
    return *fontAdvances_;
}

// A text shaped as a whole is as wide as its characters shaped in pairs:
// without kerning a character's advance depends on its neighbours only
// through ligatures, which the pairs hold. So the prefixes' widths add up
// from cached pairs and single characters, at the cost of shaping the whole
// text once to confirm the sum; any text where it does not hold is measured
// prefix by prefix.
void TQtCanvasDevice::GetPrefixExtents(std::string_view text, std::span<const size_t> ends, std::span<int> widths) {
    if (fontDirty_) ApplyFont();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const size_t n = ends.size();
    bool plain = n >= 3 && static_cast<size_t>(s.size()) == n && widths.size() >= n && IsValidUtf8(text);
    for (size_t i = 0, end = 0; plain && i < n; ++i) {
        const char16_t c = s[static_cast<qsizetype>(i)].unicode();
        // One end per character of the first plane; controls (among them
        // the separator that cuts a measured text) go the long way.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000)) plain = false;
        end += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (end != ends[i]) plain = false;
    }
    if (!plain) {
        ICanvasDevice::GetPrefixExtents(text, ends, widths);
        return;
    }
    const QFontMetricsF& m = *metricsF_;
    const auto shaped = [&](const QString& t) { return std::llround(m.horizontalAdvance(t) * 64); };
    TAdvances& a = FontAdvances();
    const auto single = [&](char16_t c) {
        auto [it, added] = a.Single.try_emplace(c, 0);
        if (added) it->second = shaped(QString(QChar(c)));
        return it->second;
    };
    const auto pair = [&](char16_t c, char16_t d) {
        auto [it, added] = a.Pair.try_emplace((static_cast<uint32_t>(c) << 16) | d, 0);
        const QChar two[2] = {QChar(c), QChar(d)};
        if (added) it->second = shaped(QString(two, 2));
        return it->second;
    };
    std::vector<int64_t> w(n);
    int64_t run = 0;  // the characters before i as they stand before their neighbours
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[static_cast<qsizetype>(i)].unicode();
        w[i] = run + single(c);
        if (i + 1 < n) {
            const char16_t d = s[static_cast<qsizetype>(i + 1)].unicode();
            run += pair(c, d) - single(d);
        }
    }
    if (w[n - 1] != shaped(s)) {
        ICanvasDevice::GetPrefixExtents(text, ends, widths);
        return;
    }
    const double sx = std::abs(s_.Map.ScaleX());
    for (size_t i = 0; i < n; ++i) {
        // Whole pixels as the integer metrics round a shaped width (half up).
        const int px = static_cast<int>((w[i] + 32) >> 6);
        widths[i] = static_cast<int>(std::lround(px / sx));
    }
}

TTextMetric TQtCanvasDevice::GetTextMetrics() {
    if (fontDirty_) ApplyFont();
    const QFontMetrics& m = *metrics_;
    TTextMetric t;
    t.Ascent = m.ascent();
    t.Descent = m.descent();
    t.Height = m.height();
    t.InternalLeading = std::max(0, t.Height - qfont_.pixelSize());
    t.ExternalLeading = std::max(0, m.leading());
    t.AveCharWidth = m.averageCharWidth();
    t.MaxCharWidth = m.maxWidth();
    return t;
}

// ---- pixels and blocks ----
void TQtCanvasDevice::SetPixel(int x, int y, TColor color) {
    const QPoint d = DevI({x, y});
    if (!image_) {
        QPainter& p = Painter();
        ApplyComposition(R2_COPYPEN);
        p.fillRect(QRect(d, QSize(1, 1)), QCol(color));
        return;
    }
    if (!InClip(d.x(), d.y())) return;
    reinterpret_cast<uint32_t*>(image_->scanLine(d.y()))[d.x()] = ToArgb(color);
}

TColor TQtCanvasDevice::GetPixel(int x, int y) const {
    if (!image_) return CLR_INVALID;
    const QPoint d = DevI({x, y});
    if (d.x() < 0 || d.y() < 0 || d.x() >= image_->width() || d.y() >= image_->height()) return CLR_INVALID;
    const auto* row = reinterpret_cast<const uint32_t*>(image_->constScanLine(d.y()));
    return FromArgb(row[d.x()]);
}

void TQtCanvasDevice::BlitPixels(const QRect& dst, const QImage* src, const QRect& srcRect, uint32_t rop,
                                 const TLogBrush& brush) {
    const bool alpha = image_->hasAlphaChannel();
    // A pattern picture tiles from the device origin, as in MakeBrush.
    std::vector<uint32_t> tile;
    int tw = 0, th = 0;
    if (brush.Pattern &&
        !(brush.Pattern->ToArgb32(tile, tw, th) && tw > 0 && th > 0 && tile.size() >= static_cast<size_t>(tw) * th))
        tile.clear();
    for (int y = 0; y < dst.height(); ++y) {
        const int dy = dst.top() + y;
        if (dy < 0 || dy >= image_->height()) continue;
        auto* row = reinterpret_cast<uint32_t*>(image_->scanLine(dy));
        const uint32_t* srow = nullptr;
        if (src) {
            const int sy = srcRect.top() + static_cast<int>(static_cast<int64_t>(y) * srcRect.height() / dst.height());
            if (sy < 0 || sy >= src->height()) continue;
            srow = reinterpret_cast<const uint32_t*>(src->constScanLine(sy));
        }
        for (int x = 0; x < dst.width(); ++x) {
            const int dx = dst.left() + x;
            if (!InClip(dx, dy)) continue;
            uint32_t s = 0;
            if (srow) {
                const int sx =
                    srcRect.left() + static_cast<int>(static_cast<int64_t>(x) * srcRect.width() / dst.width());
                if (sx < 0 || sx >= src->width()) continue;
                s = srow[sx];
            }
            const uint32_t pat =
                tile.empty() ? PatternPixel(brush, dx, dy) : tile[static_cast<size_t>(dy % th) * tw + dx % tw];
            const uint32_t r = Rop3(rop, pat, s, row[dx]) & 0x00FFFFFFu;
            row[dx] = r | (alpha ? (srow ? (s & 0xFF000000u) : 0xFF000000u) : 0xFF000000u);
        }
    }
}

void TQtCanvasDevice::PatBlt(const TRect& r, uint32_t rop) {
    const QRect d = DevRect(r);
    if (d.isEmpty()) return;
    if (rop == PATCOPY || !image_) {
        QPainter& p = Painter();
        ApplyComposition(R2_COPYPEN);
        p.fillRect(d,
                   rop == BLACKNESS       ? QBrush(Qt::black)
                       : rop == WHITENESS ? QBrush(Qt::white)
                                          : MakeBrush(s_.Brush));
        return;
    }
    BlitPixels(d, nullptr, {}, rop, s_.Brush);
}

void TQtCanvasDevice::StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) {
    TDibView dib;
    if (!src.GetDib(dib)) {
        if (!RopUsesSource(rop)) PatBlt(dst, rop);
        return;
    }
    // The source rectangle is in the source's logical units.
    const TMapping& sm = src.Mapping();
    const TPoint a = sm.LPtoDP({srcRect.Left, srcRect.Top}), b = sm.LPtoDP({srcRect.Right, srcRect.Bottom});
    StretchDIBits(dst, TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}, dib, rop);
}

const QImage& TQtCanvasDevice::KeptPicture(const QImage& picture) {
    constexpr size_t kKept = 16;  // a report's distinct pictures per job, about
    const QImage image = picture.format() == QImage::Format_RGB32 ? picture
                                                                 : picture.convertToFormat(QImage::Format_RGB32);
    const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
    size_t hash = std::hash<int>{}(image.width()) ^ (std::hash<int>{}(image.height()) << 1);
    for (int y = 0; y < image.height(); ++y)
        hash = hash * 1099511628211ull ^
            std::hash<std::string_view>{}(
                   std::string_view(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    for (const TKeptPicture& kept : keptPictures_) {
        if (kept.Hash != hash || kept.Image.size() != image.size()) continue;
        bool same = true;
        for (int y = 0; same && y < image.height(); ++y)
            same = std::memcmp(kept.Image.constScanLine(y), image.constScanLine(y), rowBytes) == 0;
        if (same) return kept.Image;
    }
    if (keptPictures_.size() == kKept) keptPictures_.erase(keptPictures_.begin());
    // A copy of its own: the caller's pixels go with the record drawn.
    keptPictures_.push_back({hash, image.copy()});
    return keptPictures_.back().Image;
}

void TQtCanvasDevice::StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) {
    if (!dib.Bits || dib.Width <= 0 || dib.Height <= 0) return;
    const QImage src(dib.Bits, dib.Width, dib.Height, dib.Stride, QImage::Format_RGB32);
    const QRect s(srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height());
    // A flipped destination mirrors the picture.
    const QPoint a = DevI({dst.Left, dst.Top}), b = DevI({dst.Right, dst.Bottom});
    const QRect d(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    if (d.isEmpty() || s.isEmpty()) return;
    const bool mirrorX = (b.x() < a.x()) != (srcRect.Width() < 0), mirrorY = (b.y() < a.y()) != (srcRect.Height() < 0);
    // The whole picture is drawn from the caller's pixels as they are.
    QImage part = s.normalized() == src.rect() ? src : src.copy(s.normalized());
    if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
    if (rop == SRCCOPY && image_ && !mirrorX && !mirrorY && s.normalized() == src.rect() && StretchPixels(d, src))
        return;
    if (rop == SRCCOPY || !image_) {
        QPainter& p = Painter();
        ApplyComposition(R2_COPYPEN);
        p.drawImage(d, image_ ? part : KeptPicture(part));
        return;
    }
    // Same-size copy when possible, otherwise nearest-neighbour through the pixel pass.
    BlitPixels(d, &part, part.rect(), rop, s_.Brush);
}

// The painter's stretch steps through the source in 16.16 fixed point from
// the centre of the first pixel drawn; the same steps here, a source row
// met again for the next row copied whole, leave the same pixels without
// a composition per pixel (a colour grid's map is a million nodes).
bool TQtCanvasDevice::StretchPixels(const QRect& d, const QImage& src) {
    if (image_->format() != QImage::Format_RGB32 || src.format() != QImage::Format_RGB32) return false;
    if (painter_ && !painter_->worldTransform().isIdentity()) return false;
    if (d.width() > 0x7FFF || d.height() > 0x7FFF || src.width() <= 0 || src.height() <= 0) return false;
    QRect box(0, 0, image_->width(), image_->height());
    if (s_.Clip) {
        if (s_.Clip->rectCount() > 1) return false;
        box &= s_.Clip->boundingRect();
    }
    const double sx = static_cast<double>(d.width()) / src.width();
    const double sy = static_cast<double>(d.height()) / src.height();
    const int ix = static_cast<int>(0x10000 / sx), iy = static_cast<int>(0x10000 / sy);
    const int tx1 = std::max(d.left(), box.left()), tx2 = std::min(d.left() + d.width(), box.left() + box.width());
    const int ty1 = std::max(d.top(), box.top()), ty2 = std::min(d.top() + d.height(), box.top() + box.height());
    if (tx1 >= tx2 || ty1 >= ty2) return true;
    const int64_t basex = static_cast<int64_t>(std::ceil((tx1 + 0.5 - d.left()) * ix)) - 1;
    const int64_t basey = static_cast<int64_t>(std::ceil((ty1 + 0.5 - d.top()) * iy)) - 1;
    const int w = tx2 - tx1, h = ty2 - ty1;
    // Steps that would leave the picture: the painter's own bounds apply.
    if (basex < 0 || basey < 0 || ((basex + int64_t{ix} * (w - 1)) >> 16) >= src.width() ||
        ((basey + int64_t{iy} * (h - 1)) >> 16) >= src.height())
        return false;
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = static_cast<int>((basex + int64_t{ix} * x) >> 16);
    const qsizetype dstStride = image_->bytesPerLine();
    uchar* bits = image_->bits();
    int lastRow = -1;
    const uint32_t* lastOut = nullptr;
    for (int y = 0; y < h; ++y) {
        const int row = static_cast<int>((basey + int64_t{iy} * y) >> 16);
        auto* out = reinterpret_cast<uint32_t*>(bits + (ty1 + y) * dstStride) + tx1;
        if (row == lastRow) {
            std::memcpy(out, lastOut, static_cast<size_t>(w) * 4);
        } else {
            const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(row));
            for (int x = 0; x < w; ++x) out[x] = in[columns[static_cast<size_t>(x)]];
            lastRow = row;
        }
        lastOut = out;
    }
    return true;
}

bool TQtCanvasDevice::GetDib(TDibView& out) const {
    if (!image_) return false;
    if (painter_) const_cast<TQtCanvasDevice*>(this)->EndPaint();  // flush pending painting
    out.Width = image_->width();
    out.Height = image_->height();
    out.Stride = static_cast<int>(image_->bytesPerLine());
    out.Bits = image_->constBits();
    return true;
}

// ---- paths ----
void TQtCanvasDevice::BeginPath() {
    path_ = QPainterPath();
    path_.moveTo(Dev(s_.CurPos));
    inPath_ = true;
    pathDone_ = false;
}
void TQtCanvasDevice::EndPath() {
    if (!inPath_) return;
    inPath_ = false;
    pathDone_ = true;
    path_.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}
void TQtCanvasDevice::AbortPath() {
    inPath_ = pathDone_ = false;
    path_ = QPainterPath();
}
void TQtCanvasDevice::CloseFigure() {
    if (inPath_) path_.closeSubpath();
}
void TQtCanvasDevice::StrokePath() {
    if (!pathDone_) return;
    StrokeQPath(path_);
    AbortPath();
}
void TQtCanvasDevice::FillPath() {
    if (!pathDone_) return;
    path_.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    FillPath(path_, s_.Brush);
    AbortPath();
}
void TQtCanvasDevice::StrokeAndFillPath() {
    if (!pathDone_) return;
    path_.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    FillPath(path_, s_.Brush);
    StrokeQPath(path_);
    AbortPath();
}
void TQtCanvasDevice::WidenPath() {
    if (!pathDone_) return;
    QPainterPathStroker st;
    st.setWidth(std::max(1.0, s_.Pen.Width * std::abs(s_.Map.ScaleX())));
    switch (s_.Pen.Style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: st.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: st.setCapStyle(Qt::FlatCap); break;
        default: st.setCapStyle(Qt::RoundCap); break;
    }
    switch (s_.Pen.Style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: st.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: st.setJoinStyle(Qt::MiterJoin); break;
        default: st.setJoinStyle(Qt::RoundJoin); break;
    }
    st.setMiterLimit(s_.MiterLimit);
    path_ = st.createStroke(path_).simplified();
    path_.setFillRule(Qt::WindingFill);
}
void TQtCanvasDevice::FlattenPath() {
    if (!pathDone_) return;
    QPainterPath flat;
    for (const QPolygonF& poly : path_.toSubpathPolygons()) flat.addPolygon(poly);
    flat.setFillRule(path_.fillRule());
    path_ = flat;
}
TRegion TQtCanvasDevice::PathToRegion() {
    TRegion g;
    if (!pathDone_) return g;
    path_.setFillRule(s_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // Pixel centres inside the path, as for filled polygons.
    QImage mask(target_->width(), target_->height(), QImage::Format_ARGB32);
    mask.fill(0u);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing, false);
        mp.fillPath(path_, Qt::black);
    }
    g.impl().Region = MaskToRegion(mask);
    AbortPath();
    return g;
}
int TQtCanvasDevice::SelectClipPath(int mode) {
    if (!pathDone_) return RGN_ERROR;
    const TRegion g = PathToRegion();
    return SelectClipRgn(&g, mode);
}

}  // namespace qmx
