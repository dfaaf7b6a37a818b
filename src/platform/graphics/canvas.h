// Canvas: the drawing surface every picture, control, chart and report page
// draws on, with the device-context model the drawing code was written for.
//
// A TCanvas owns the pen, brush and font settings objects and the pen
// position; it realises them into device objects (TLogPen, TLogBrush,
// TLogFont, colours resolved to RGB) when they changed, and forwards every
// call with its logical arguments to an ICanvasDevice. A device is a device
// context: it keeps its attributes (raster operation, background, text
// alignment, mapping, clip region, path, save stack) and draws. Targets:
// the QImage bitmap device (CreateImageDevice), the printer page, the
// metafile recorder and the test recording device; the latter two simply
// record what they are handed.
//
// Pixel conventions of the bitmap device (pinned by the conformance tests):
// filled shapes and FillRect exclude the right and bottom edge; LineTo
// excludes its end pixel; arcs, pies and chords run counter-clockwise from
// the start radial to the end radial (unless the arc direction is
// clockwise); dotted and alternate pens step pixel by pixel along the line.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"

namespace qmx {

// ---- device objects ---------------------------------------------------------
// Pen as the device takes it (cosmetic or geometric, caps, joins, user dashes).
struct TLogPen {
    uint32_t Style = PS_SOLID;  // PS_* incl. type, cap and join bits
    int Width = 1;  // logical units for geometric pens; 0/1 one pixel
    TColor Color = kColorBlack;  // resolved RGB
    std::vector<uint32_t> UserStyle;  // dash, gap, ... for PS_USERSTYLE
    bool operator==(const TLogPen&) const = default;
};

struct TLogBrush {
    TBrushStyle Style = bsSolid;  // bsClear is the null brush
    TColor Color = kColorWhite;  // resolved RGB
    const TGraphic* Pattern = nullptr;  // pattern brush (not owned)
    bool operator==(const TLogBrush&) const = default;
};

struct TLogFont {
    int Height = -11;  // <0 character height, >0 cell height, logical units
    int Width = 0;
    int Escapement = 0;  // tenths of a degree, counter-clockwise
    int Orientation = 0;
    int Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = DEFAULT_CHARSET;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = DEFAULT_QUALITY;
    uint8_t PitchAndFamily = 0;
    std::string FaceName;  // as requested; the device substitutes families
    bool operator==(const TLogFont&) const = default;
};

struct TTextMetric {
    int Height = 0;
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

// A pixel buffer: rows top-down, 32 bits 0xAARRGGBB per pixel (alpha ignored
// by the opaque drawing operations), Stride in bytes.
struct TDibView {
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    const uint8_t* Bits = nullptr;
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(Bits + static_cast<size_t>(y) * Stride);
    }
};

// Region in device units (value type; copies share nothing visible).
class TRegion {
public:
    TRegion();  // empty
    ~TRegion();
    TRegion(const TRegion&);
    TRegion& operator=(const TRegion&);
    TRegion(TRegion&&) noexcept;
    TRegion& operator=(TRegion&&) noexcept;

    static TRegion FromRect(const TRect& r);
    static TRegion FromEllipse(const TRect& r);
    static TRegion FromRoundRect(const TRect& r, int w, int h);
    static TRegion FromPolygon(std::span<const TPoint> pts, int fillMode = ALTERNATE);
    static TRegion FromRects(std::span<const TRect> rects);
    // RGN_AND/OR/XOR/DIFF/COPY; returns the complexity of the result.
    static TRegion Combine(const TRegion& a, const TRegion& b, int mode);

    bool IsEmpty() const;
    bool Contains(int x, int y) const;
    TRect BoundingRect() const;
    std::vector<TRect> Rects() const;  // disjoint bands
    int Complexity() const;  // NULLREGION/SIMPLEREGION/COMPLEXREGION
    void Offset(int dx, int dy);
    bool operator==(const TRegion& o) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Window/viewport mapping (shared arithmetic of all devices).
struct TMapping {
    int Mode = MM_TEXT;
    TPoint WindowOrg, ViewportOrg;
    TSize WindowExt{1, 1}, ViewportExt{1, 1};
    double ScaleX() const { return static_cast<double>(ViewportExt.cx) / WindowExt.cx; }
    double ScaleY() const { return static_cast<double>(ViewportExt.cy) / WindowExt.cy; }
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    bool IsIdentity() const { return WindowOrg == TPoint{} && ViewportOrg == TPoint{} && WindowExt == ViewportExt; }
    // Sets the mode; fixed modes take their extents from the device resolution.
    void SetMode(int mode, int dpiX, int dpiY);
    void SetWindowExt(TSize e);
    void SetViewportExt(TSize e);
};

// The device context each target implements. Coordinates are logical.
class ICanvasDevice {
public:
    virtual ~ICanvasDevice() = default;

    // Device capabilities.
    virtual int PixelsPerInchX() const { return 96; }
    virtual int PixelsPerInchY() const { return 96; }
    virtual TSize DeviceSize() const = 0;  // pixels

    // Objects and attributes (colours already RGB).
    virtual void SelectPen(const TLogPen& pen) = 0;
    virtual void SelectBrush(const TLogBrush& brush) = 0;
    virtual void SelectFont(const TLogFont& font) = 0;
    virtual void SetROP2(int rop2) = 0;
    virtual void SetBkMode(int mode) = 0;
    virtual void SetBkColor(TColor color) = 0;
    virtual void SetTextColor(TColor color) = 0;
    virtual void SetTextAlign(unsigned flags) = 0;
    virtual void SetTextCharacterExtra(int extra) = 0;
    virtual void SetArcDirection(int dir) = 0;
    virtual void SetPolyFillMode(int mode) = 0;
    virtual void SetMiterLimit(double limit) = 0;
    virtual int GetROP2() const = 0;
    virtual int GetBkMode() const = 0;
    virtual unsigned GetTextAlign() const = 0;
    virtual int GetArcDirection() const = 0;

    // Mapping.
    virtual void SetMapMode(int mode) = 0;
    virtual void SetWindowOrg(int x, int y) = 0;
    virtual void SetWindowExt(int cx, int cy) = 0;
    virtual void SetViewportOrg(int x, int y) = 0;
    virtual void SetViewportExt(int cx, int cy) = 0;
    virtual const TMapping& Mapping() const = 0;

    // Saved states: SaveDC returns the new depth; RestoreDC(-1) the last one.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int saved) = 0;

    // Clipping (regions in device units, rectangles logical).
    virtual int SelectClipRgn(const TRegion* region, int mode = RGN_COPY) = 0;  // null: no clip
    virtual int ExcludeClipRect(const TRect& r) = 0;
    virtual int IntersectClipRect(const TRect& r) = 0;
    virtual bool GetClipRgn(TRegion& out) const = 0;  // false: no clip region

    // Paths.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    virtual void AbortPath() = 0;
    virtual void CloseFigure() = 0;
    virtual void StrokePath() = 0;
    virtual void FillPath() = 0;
    virtual void StrokeAndFillPath() = 0;
    virtual void WidenPath() = 0;
    virtual void FlattenPath() = 0;
    virtual int SelectClipPath(int mode) = 0;
    virtual TRegion PathToRegion() = 0;

    // Drawing.
    virtual void MoveTo(int x, int y) = 0;
    virtual TPoint GetCurrentPosition() const = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(std::span<const TPoint> pts) = 0;
    virtual void PolylineTo(std::span<const TPoint> pts) = 0;
    virtual void Polygon(std::span<const TPoint> pts) = 0;
    virtual void PolyPolygon(std::span<const TPoint> pts, std::span<const int> counts) = 0;
    virtual void PolyBezier(std::span<const TPoint> pts) = 0;
    virtual void PolyBezierTo(std::span<const TPoint> pts) = 0;
    virtual void Rectangle(const TRect& r) = 0;
    virtual void RoundRect(const TRect& r, int w, int h) = 0;
    virtual void Ellipse(const TRect& r) = 0;
    virtual void Arc(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void ArcTo(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void Pie(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void Chord(const TRect& r, TPoint start, TPoint end) = 0;
    virtual void FillRect(const TRect& r, const TLogBrush& brush) = 0;
    virtual void FrameRect(const TRect& r, const TLogBrush& brush) = 0;
    virtual void FillRgn(const TRegion& rgn, const TLogBrush& brush) = 0;
    // Text as UTF-8; dx: advance of each character (UTF-16 units) or empty.
    virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                            std::span<const int> dx) = 0;
    virtual TSize GetTextExtent(std::string_view text) = 0;
    // widths[i]: GetTextExtent(text.substr(0, ends[i])).cx for ascending
    // byte offsets ends; a device may measure them all in one go.
    virtual void GetPrefixExtents(std::string_view text, std::span<const size_t> ends, std::span<int> widths) {
        for (size_t i = 0; i < ends.size() && i < widths.size(); ++i)
            widths[i] = GetTextExtent(text.substr(0, ends[i])).cx;
    }
    virtual TTextMetric GetTextMetrics() = 0;
    virtual void SetPixel(int x, int y, TColor color) = 0;
    virtual TColor GetPixel(int x, int y) const = 0;  // CLR_INVALID outside / unsupported

    // Block transfers (rop: ternary raster operation).
    virtual void PatBlt(const TRect& r, uint32_t rop) = 0;
    virtual void StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) = 0;
    virtual void StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) = 0;

    // The device's pixels when it has any (bitmap devices).
    virtual bool GetDib(TDibView& out) const { return false; }
    // The device keeps the calls, in logical units, to be played later at
    // any size (a metafile being recorded).
    virtual bool RecordsDrawing() const { return false; }

    // The recolourable stock brush and pen: solid, in a colour the device
    // context keeps. TCanvas calls SetDC...Color only while the stock object
    // is selected. By default each colour is a plain solid brush or pen, which
    // is what a recorded picture keeps.
    virtual void SelectDCBrush(TColor color) { SelectBrush(TLogBrush{bsSolid, color, nullptr}); }
    virtual void SetDCBrushColor(TColor color) { SelectBrush(TLogBrush{bsSolid, color, nullptr}); }
    virtual void SelectDCPen(TColor color) { SelectPen(TLogPen{PS_SOLID, 1, color, {}}); }
    virtual void SetDCPenColor(TColor color) { SelectPen(TLogPen{PS_SOLID, 1, color, {}}); }
};

// Bitmap device over an off-screen image of width x height pixels filled
// with white; alpha: 32-bit pixels keep an alpha channel.
// pixelsPerInch: the resolution the device reports (fonts sized in points follow it).
std::unique_ptr<ICanvasDevice> CreateImageDevice(int width, int height, bool alpha = false, int pixelsPerInch = 96);

class TCanvas : public TPersistent {
    QMX_DECLARE_CLASS(TCanvas)
public:
    explicit TCanvas(ICanvasDevice* device = nullptr);  // not owned
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    ICanvasDevice* Device() const { return device_; }
    void SetDevice(ICanvasDevice* device);  // forgets the realised objects
    bool HandleAllocated() const { return device_ != nullptr; }

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFont& Font() const { return font_; }
    void SetPen(const TPen& p) { pen_.Assign(p); }
    void SetBrush(const TBrush& b) { brush_.Assign(b); }
    void SetFont(const TFont& f) { font_.Assign(f); }
    // A device pen made by ExtCreatePen-like means; replaces the realisation
    // of Pen until Pen changes.
    void SetExtPen(const TLogPen& pen);
    // Font description with escapement, quality etc.; replaces the
    // realisation of Font until Font changes.
    void SetLogFont(const TLogFont& font);
    TLogFont LogFontOf(const TFont& font) const;

    TPoint GetPenPos() const;
    void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }

    // Drawing with the current pen and brush.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> pts);
    void Polygon(std::span<const TPoint> pts);
    void PolyBezier(std::span<const TPoint> pts);
    void PolyBezierTo(std::span<const TPoint> pts);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillRect(const TRect& r);  // with Brush, no outline
    void FrameRect(const TRect& r);  // 1-pixel frame with Brush
    void FillRgn(const TRegion& rgn);

    // Text with Font, the device text alignment and background mode.
    void TextOut(int x, int y, std::string_view text);
    void TextRect(const TRect& r, int x, int y, std::string_view text);  // clipped, opaque per brush
    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                    std::span<const int> dx = {});
    TSize TextExtent(std::string_view text);
    int TextWidth(std::string_view text) { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) { return TextExtent(text).cy; }
    TTextMetric TextMetrics();

    // The recolourable solid brush and pen ("DC brush", "DC pen"):
    // SelectDCBrush selects the stock brush in the DC brush colour (white at
    // first); SetDCBrushColor changes that colour without a new brush and
    // answers the previous one. The pen likewise (black at first, one pixel).
    // A change of Brush or Pen, or ReselectBrush/ReselectPen, selects the
    // settings objects again.
    void SelectDCBrush();
    void SelectDCPen();
    TColor SetDCBrushColor(TColor color);
    TColor SetDCPenColor(TColor color);
    TColor GetDCBrushColor() const { return dcBrushColor_; }
    TColor GetDCPenColor() const { return dcPenColor_; }
    bool DCBrushSelected() const { return dcBrush_; }
    bool DCPenSelected() const { return dcPen_; }
    void ReselectBrush() {
        brushDirty_ = true;
        dcBrush_ = false;
    }
    void ReselectPen() {
        penDirty_ = true;
        dcPen_ = false;
    }

    // Device capabilities: HORZSIZE/VERTSIZE (millimetres, from the pixels
    // and the pixels per inch), HORZRES/VERTRES (pixels), LOGPIXELSX/Y; 0 for
    // other indexes or without a device.
    int GetDeviceCaps(int index) const;

    // Pictures and pixels.
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    void CopyRect(const TRect& dst, const TCanvas& src, const TRect& srcRect);  // with CopyMode
    uint32_t CopyMode = SRCCOPY;
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    void BitBlt(int x, int y, int w, int h, const TCanvas& src, int sx, int sy, uint32_t rop);
    void PatBlt(int x, int y, int w, int h, uint32_t rop);
    void StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop = SRCCOPY);

    // Device attributes.
    void SetROP2(int rop2);
    void SetBkMode(int mode);
    void SetBkColor(TColor color);
    void SetTextColor(TColor color);
    void SetTextAlign(unsigned flags);
    unsigned GetTextAlign() const;
    void SetTextCharacterExtra(int extra);
    void SetArcDirection(int dir);
    void SetPolyFillMode(int mode);
    void SetMiterLimit(double limit);

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(int x, int y);
    void SetWindowExt(int cx, int cy);
    void SetViewportOrg(int x, int y);
    void SetViewportExt(int cx, int cy);
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;

    // State and clipping.
    int SaveDC();
    bool RestoreDC(int saved);
    int SelectClipRgn(const TRegion* region, int mode = RGN_COPY);
    int ExcludeClipRect(const TRect& r);
    int IntersectClipRect(const TRect& r);
    bool GetClipRgn(TRegion& out) const;
    TRect ClipRect() const;  // logical bounds of the clip (whole device without one)

    // Paths.
    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    void StrokePath();
    void FillPath();
    void StrokeAndFillPath();
    void WidenPath();
    void FlattenPath();
    int SelectClipPath(int mode);
    TRegion PathToRegion();

    TEvent<void(TObject&)> OnChange;  // after drawing calls
    TEvent<void(TObject&)> OnChanging;  // before drawing calls

private:
    void RealizePen();
    void RealizeBrush();
    void RealizeFont();
    void Prepare(bool pen, bool brush, bool font);
    void Changing() {
        if (OnChanging) OnChanging(*this);
    }
    void Changed() {
        if (OnChange) OnChange(*this);
    }
    void FlushPenPos() const;

    ICanvasDevice* device_ = nullptr;
    // Pen move after TextOut, made when the position is next used.
    mutable bool penPending_ = false;
    std::string penText_;
    TPoint penTextAt_;
    TPen pen_;
    TBrush brush_;
    TFont font_;
    bool penDirty_ = true, brushDirty_ = true, fontDirty_ = true;
    bool extPen_ = false, extFont_ = false;
    bool dcBrush_ = false, dcPen_ = false;
    TColor dcBrushColor_ = kColorWhite, dcPenColor_ = kColorBlack;
    TLogPen logPen_;
    TLogFont logFont_;
};

// A canvas drawing on its own off-screen image (tests, bitmaps).
class TImageCanvas : public TCanvas {
public:
    TImageCanvas(int width, int height, bool alpha = false, int pixelsPerInch = 96);
    ~TImageCanvas() override;
    int Width() const;
    int Height() const;
    TDibView Dib() const;
    // Number of pixels of the given RGB colour.
    int CountPixels(TColor color) const;

private:
    std::unique_ptr<ICanvasDevice> owned_;
};

}  // namespace qmx
