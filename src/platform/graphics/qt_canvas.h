// Private: the canvas device over a QPainter, for the platform's Qt code
// (bitmaps, printers, clipboard). Never included outside src/platform.
#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/canvas.h"

namespace qmx {

struct TRegion::Impl {
    QRegion Region;
};

// Draws on a QImage (pixel-exact conventions, raster operations) or on any
// other paint device such as a printer page (raster operations other than
// copy are approximated by Qt's composition modes there).
class TQtCanvasDevice : public ICanvasDevice {
public:
    // Image target (not owned; must outlive the device).
    explicit TQtCanvasDevice(QImage* image);
    // Any paint device with the given resolution.
    TQtCanvasDevice(QPaintDevice* device, int dpiX, int dpiY);
    ~TQtCanvasDevice() override;

    QImage* Image() const { return image_; }
    QPainter& Painter();
    // Ends painting (before the target is read or resized); the next call restarts it.
    void EndPaint();
    // Off: every ellipse and polygon goes through the painter (the same
    // pixels, more slowly).
    void SetShapeSprites(bool on) { spritesOff_ = !on; }
    // Shapes the painter has filled, and looks made into sprites, so far.
    size_t PainterFills() const { return painterFills_; }
    size_t SpritesMade() const { return spritesMade_; }

    int PixelsPerInchX() const override { return dpiX_; }
    int PixelsPerInchY() const override { return dpiY_; }
    TSize DeviceSize() const override;

    void SelectPen(const TLogPen& pen) override;
    void SelectBrush(const TLogBrush& brush) override;
    void SelectFont(const TLogFont& font) override;
    void SelectDCBrush(TColor color) override;
    void SetDCBrushColor(TColor color) override;
    void SelectDCPen(TColor color) override;
    void SetDCPenColor(TColor color) override;
    void SetROP2(int rop2) override;
    void SetBkMode(int mode) override { s_.BkMode = mode; }
    void SetBkColor(TColor color) override { s_.BkColor = color; }
    void SetTextColor(TColor color) override { s_.TextColor = color; }
    void SetTextAlign(unsigned flags) override { s_.TextAlign = flags; }
    void SetTextCharacterExtra(int extra) override {
        s_.CharExtra = extra;
        fontDirty_ = true;
    }
    void SetArcDirection(int dir) override {
        if (dir == AD_CLOCKWISE || dir == AD_COUNTERCLOCKWISE) s_.ArcDirection = dir;
    }
    void SetPolyFillMode(int mode) override {
        if (mode == ALTERNATE || mode == WINDING) s_.PolyFillMode = mode;
    }
    void SetMiterLimit(double limit) override {
        s_.MiterLimit = limit;
        penDirty_ = true;
    }
    int GetROP2() const override { return s_.Rop2; }
    int GetBkMode() const override { return s_.BkMode; }
    unsigned GetTextAlign() const override { return s_.TextAlign; }
    int GetArcDirection() const override { return s_.ArcDirection; }

    void SetMapMode(int mode) override;
    void SetWindowOrg(int x, int y) override { s_.Map.WindowOrg = {x, y}; }
    void SetWindowExt(int cx, int cy) override {
        s_.Map.SetWindowExt({cx, cy});
        penDirty_ = fontDirty_ = true;
    }
    void SetViewportOrg(int x, int y) override { s_.Map.ViewportOrg = {x, y}; }
    void SetViewportExt(int cx, int cy) override {
        s_.Map.SetViewportExt({cx, cy});
        penDirty_ = fontDirty_ = true;
    }
    const TMapping& Mapping() const override { return s_.Map; }

    int SaveDC() override;
    bool RestoreDC(int saved) override;

    int SelectClipRgn(const TRegion* region, int mode) override;
    int ExcludeClipRect(const TRect& r) override;
    int IntersectClipRect(const TRect& r) override;
    bool GetClipRgn(TRegion& out) const override;

    void BeginPath() override;
    void EndPath() override;
    void AbortPath() override;
    void CloseFigure() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;
    void WidenPath() override;
    void FlattenPath() override;
    int SelectClipPath(int mode) override;
    TRegion PathToRegion() override;

    void MoveTo(int x, int y) override;
    TPoint GetCurrentPosition() const override { return s_.CurPos; }
    void LineTo(int x, int y) override;
    void Polyline(std::span<const TPoint> pts) override;
    void PolylineTo(std::span<const TPoint> pts) override;
    void Polygon(std::span<const TPoint> pts) override;
    void PolyPolygon(std::span<const TPoint> pts, std::span<const int> counts) override;
    void PolyBezier(std::span<const TPoint> pts) override;
    void PolyBezierTo(std::span<const TPoint> pts) override;
    void Rectangle(const TRect& r) override;
    void RoundRect(const TRect& r, int w, int h) override;
    void Ellipse(const TRect& r) override;
    void Arc(const TRect& r, TPoint start, TPoint end) override;
    void ArcTo(const TRect& r, TPoint start, TPoint end) override;
    void Pie(const TRect& r, TPoint start, TPoint end) override;
    void Chord(const TRect& r, TPoint start, TPoint end) override;
    void FillRect(const TRect& r, const TLogBrush& brush) override;
    void FrameRect(const TRect& r, const TLogBrush& brush) override;
    void FillRgn(const TRegion& rgn, const TLogBrush& brush) override;
    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                    std::span<const int> dx) override;
    TSize GetTextExtent(std::string_view text) override;
    void GetPrefixExtents(std::string_view text, std::span<const size_t> ends, std::span<int> widths) override;
    TTextMetric GetTextMetrics() override;
    void SetPixel(int x, int y, TColor color) override;
    TColor GetPixel(int x, int y) const override;
    void PatBlt(const TRect& r, uint32_t rop) override;
    void StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) override;
    void StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) override;
    bool GetDib(TDibView& out) const override;

private:
    struct State {
        TLogPen Pen;
        TLogBrush Brush;
        TLogFont Font;
        int Rop2 = R2_COPYPEN;
        int BkMode = OPAQUE;
        TColor BkColor = kColorWhite;
        TColor TextColor = kColorBlack;
        unsigned TextAlign = 0;
        int CharExtra = 0;
        int ArcDirection = AD_COUNTERCLOCKWISE;
        int PolyFillMode = ALTERNATE;
        double MiterLimit = 10;
        TMapping Map;
        std::optional<QRegion> Clip;  // device pixels
        TPoint CurPos;
    };

    QPointF Dev(TPoint p) const;
    QPoint DevI(TPoint p) const;
    QRect DevRect(const TRect& r) const;  // normalised, exclusive right/bottom in QRect(x,y,w,h)
    bool Cosmetic() const;  // 1-pixel pen walked by hand
    bool PenNull() const { return (s_.Pen.Style & PS_STYLE_MASK) == PS_NULL; }
    void ApplyPen();
    void ApplyFont();
    void ApplyClip();
    void ApplyComposition(int rop2);
    QBrush MakeBrush(const TLogBrush& b) const;
    // insideClip: every pixel of the shape lies inside the clip region.
    void FillPath(const QPainterPath& path, const TLogBrush& b, bool insideClip = false);
    void StrokeQPath(const QPainterPath& path, bool curve = false);
    void DrawShape(const QPainterPath& outline, const QPainterPath& fill, bool closed);
    // Excludes b; clipped to the image and the clip region (to the region's
    // bounds alone when the line lies inside it).
    void WalkLine(QPoint a, QPoint b, bool insideClip = false);
    QPainter& PainterInsideClip();  // the painter clipped to the image alone
    // A whole picture stretched onto d in copy mode, pixel by pixel as the
    // painter's nearest-pixel stretch; false where that is not sure (the
    // painter then draws it).
    bool StretchPixels(const QRect& d, const QImage& src);
    // Wide solid pens with round ends and joins in copy mode on a bitmap:
    // each piece filled as the pixels whose centres lie within half the pen
    // width of it, row by row, clipped like WalkLine.
    struct TRoundPen {
        QRect Box;  // the image within the clip's bounds
        const QRegion* Region = nullptr;  // the clip when it has more than one rectangle
        uint32_t Color = 0;
        double Radius = 0;
        uint32_t* Bits = nullptr;
        qsizetype Stride = 0;  // pixels
    };
    // Pointers of a chart series are thousands of ellipses or small polygons
    // of one size and look: each look is rasterised once (through the
    // painter, as drawn directly) and its pixels copied, where it lies
    // wholly in the clip.
    struct TSpriteSpan {
        int Dy = 0, Dx = 0, Length = 0;  // from the shape's top left
        size_t At = 0;  // first pixel in Pixels
    };
    struct TShapeSprite {
        int Width = 0, Height = 0;
        // A polygon's corners from the shape's top left; none: an ellipse.
        std::array<QPoint, 8> Corners{};
        int CornerCount = 0;
        int FillMode = ALTERNATE;
        TLogPen Pen;
        TLogBrush Brush;
        double ScaleX = 1;
        QRect Bounds;  // the pixels set, from the shape's top left
        std::vector<TSpriteSpan> Spans;
        std::vector<uint32_t> Pixels;
    };
    bool SpriteDrawable(const QRect& d) const;
    bool PolygonFromSprite(std::span<const TPoint> pts);
    // The sprite of the look, made by `draw` on a device of its own the
    // first time; the shape's top left lies at `at` on this device.
    const TShapeSprite& ShapeSprite(TShapeSprite look, QPoint at, const std::function<void(TQtCanvasDevice&)>& draw);
    bool PasteSprite(const TShapeSprite& sprite, QPoint at);
    bool RoundPenFilled() const;
    bool BeginRoundPen(TRoundPen& pen);  // false: nothing to draw
    void FillRoundPiece(const TRoundPen& pen, QPointF a, QPointF b);
    void PutPixel(uint32_t& px, uint32_t rgb) const;  // with the raster operation
    bool InClip(int x, int y) const;
    QPainterPath ArcPath(const TRect& r, TPoint start, TPoint end, int kind, QPointF* startPt, QPointF* endPt) const;
    uint32_t PatternPixel(const TLogBrush& b, int x, int y) const;
    void BlitPixels(const QRect& dst, const QImage* src, const QRect& srcRect, uint32_t rop, const TLogBrush& brush);
    QPainterPath& PathTarget();

    QPaintDevice* target_;
    QImage* image_;
    int dpiX_, dpiY_;
    std::unique_ptr<QPainter> painter_;
    State s_;
    std::vector<State> saved_;
    bool penDirty_ = true, fontDirty_ = true, clipDirty_ = true;
    bool wideClip_ = false;  // the painter clips to the image though a region is selected
    int stylePos_ = 0;  // position in the cosmetic dash pattern, carried along a polyline
    // Where the last clipped line found its band of the clip region: the
    // next line (the next cell of a chart) mostly starts close by, so the
    // search for its band starts there (any start gives the same band).
    size_t bandHint_ = 0;
    std::vector<TShapeSprite> shapeSprites_;  // the last few looks
    size_t nextSprite_ = 0;  // the entry replaced next once they are all used
    bool spritesOff_ = false;  // the device rasterising a sprite draws directly
    size_t spritesMade_ = 0;
    size_t painterFills_ = 0;
    // Path being recorded (device coordinates) and whether one is complete.
    bool inPath_ = false;
    bool pathDone_ = false;
    QPainterPath path_;
    QFont qfont_;
    // The installed family standing in for the face asked for last: the
    // font database lists every family at each look-up, and a chart asks
    // for the same face label after label.
    std::string standInFace_;
    bool standInFixed_ = false;
    bool standInKnown_ = false;
    QString standInFamily_;
    std::optional<QFontMetrics> metrics_;
    bool fontSet_ = false;  // qfont_ is the painter's font
    // Widths in pixels of the texts measured in a font (a list measures the
    // same fields row after row, and text is measured again to be placed),
    // kept for the last few fonts: a chart goes back and forth between the
    // fonts of its axis labels, titles and marks.
    struct TTextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using TTextWidths = std::unordered_map<std::string, int, TTextHash, std::equal_to<>>;
    struct TFontWidths {
        QFont Font;
        TTextWidths Widths;
    };
    std::array<TFontWidths, 4> fontWidths_;
    size_t widthsAt_ = 0;  // the entry of qfont_
    size_t widthsNext_ = 0;  // the entry a new font takes
    // The width of text (s: the same text converted, when at hand).
    int TextWidthPx(std::string_view text, const QString* s = nullptr);
    // Shaped widths (1/64 pixel) of single characters and of character
    // pairs, per font, from which the widths of a text's prefixes add up.
    struct TAdvances {
        std::unordered_map<char16_t, int64_t> Single;
        std::unordered_map<uint32_t, int64_t> Pair;
    };
    TAdvances& FontAdvances();
    std::optional<QFontMetricsF> metricsF_;
    std::unordered_map<std::string, TAdvances> advances_;
    TAdvances* fontAdvances_ = nullptr;  // those of qfont_, once asked for
    // Pictures drawn on a device that is no image (a printer, a PDF file),
    // kept by their pixels: the same picture again (a logo on every page)
    // is drawn from the same image, which a PDF then embeds once.
    const QImage& KeptPicture(const QImage& picture);
    struct TKeptPicture {
        size_t Hash = 0;
        QImage Image;
    };
    std::vector<TKeptPicture> keptPictures_;
};

}  // namespace qmx
