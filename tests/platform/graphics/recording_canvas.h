// A canvas device that draws nothing and writes down every call it gets,
// one text line per call with its arguments, so drawing code can be checked
// by what it asks for. Text metrics are fixed and need no installed font:
// every character is 7 x 13 pixels (ascent 10, descent 3), plus the
// inter-character spacing.
//
// Line format: the call's name, then its arguments separated by blanks;
// points "x,y", rectangles "(l,t,r,b)", colours "$BBGGRR" in hexadecimal,
// texts in double quotes, lists joined by commas ("-" when absent);
// bitmaps as their size and a checksum of their pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"

namespace qmx {

class TRecordingDevice : public ICanvasDevice {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kCharHeight = 13;
    static constexpr int kAscent = 10;
    static constexpr int kDescent = 3;

    explicit TRecordingDevice(int width = 1000, int height = 1000, int dpiX = 96, int dpiY = 96);
    ~TRecordingDevice() override;

    const std::vector<std::string>& Log() const { return log_; }
    // The log as one text, a line per call.
    std::string Text() const;
    void Clear() { log_.clear(); }
    // Lines that begin with the given call name.
    std::vector<std::string> Calls(std::string_view name) const;
    // When false the queries (extents, metrics, getters) are not logged.
    bool LogQueries = true;

    int PixelsPerInchX() const override { return dpiX_; }
    int PixelsPerInchY() const override { return dpiY_; }
    TSize DeviceSize() const override { return {width_, height_}; }

    void SelectPen(const TLogPen& pen) override;
    void SelectBrush(const TLogBrush& brush) override;
    void SelectFont(const TLogFont& font) override;
    void SelectDCBrush(TColor color) override;
    void SetDCBrushColor(TColor color) override;
    void SelectDCPen(TColor color) override;
    void SetDCPenColor(TColor color) override;
    void SetROP2(int rop2) override;
    void SetBkMode(int mode) override;
    void SetBkColor(TColor color) override;
    void SetTextColor(TColor color) override;
    void SetTextAlign(unsigned flags) override;
    void SetTextCharacterExtra(int extra) override;
    void SetArcDirection(int dir) override;
    void SetPolyFillMode(int mode) override;
    void SetMiterLimit(double limit) override;
    int GetROP2() const override { return state_.rop2; }
    int GetBkMode() const override { return state_.bkMode; }
    unsigned GetTextAlign() const override { return state_.textAlign; }
    int GetArcDirection() const override { return state_.arcDirection; }

    void SetMapMode(int mode) override;
    void SetWindowOrg(int x, int y) override;
    void SetWindowExt(int cx, int cy) override;
    void SetViewportOrg(int x, int y) override;
    void SetViewportExt(int cx, int cy) override;
    const TMapping& Mapping() const override { return state_.mapping; }

    int SaveDC() override;
    bool RestoreDC(int saved) override;

    int SelectClipRgn(const TRegion* region, int mode = RGN_COPY) override;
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
    TPoint GetCurrentPosition() const override { return state_.pos; }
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
    TTextMetric GetTextMetrics() override;
    void SetPixel(int x, int y, TColor color) override;
    TColor GetPixel(int x, int y) const override;

    void PatBlt(const TRect& r, uint32_t rop) override;
    void StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) override;
    void StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) override;

private:
    struct State {
        int rop2 = R2_COPYPEN;
        int bkMode = OPAQUE;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int arcDirection = AD_COUNTERCLOCKWISE;
        int charExtra = 0;
        TMapping mapping;
        TPoint pos;
        bool hasClip = false;
        TRegion clip;
    };
    void Add(std::string line) const;
    void AddQuery(std::string line) const;
    int Clip(const TRegion& r, int mode);
    TSize GetTextExtentQuiet(std::string_view text) const;

    int width_, height_, dpiX_, dpiY_;
    State state_;
    std::vector<State> saved_;
    bool inPath_ = false;
    mutable std::vector<std::string> log_;
};

// A canvas on its own recording device.
class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int width = 1000, int height = 1000, int dpiX = 96, int dpiY = 96);
    ~TRecordingCanvas() override;
    TRecordingDevice& Recorder() { return *device_; }
    const std::vector<std::string>& Log() const { return device_->Log(); }
    std::string Text() const { return device_->Text(); }
    void Clear() { device_->Clear(); }

private:
    std::unique_ptr<TRecordingDevice> device_;
};

}  // namespace qmx
