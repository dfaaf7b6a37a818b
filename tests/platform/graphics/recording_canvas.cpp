/*
 * Turns canvas calls into text: small formatting helpers build one line from the arguments, and
 * Add or AddQuery appends it to log_. Beside the log, state_ holds the values that later calls
 * read back, such as the mapping, the clip, the current position and the text spacing. SaveDC and
 * RestoreDC copy that state to and from a stack. Pens, brushes, fonts and colours leave nothing
 * but their log line. TRecordingCanvas owns such a device and attaches it to the canvas base for
 * as long as it lives.
 */
#include "platform/graphics/recording_canvas.h"

#include <algorithm>
#include <cstdio>

namespace qmx {

namespace {

// Taking long long lets int, unsigned and bool arguments share one helper without loss; a bool
// comes out as 1 or 0. A double would lose its fraction here, which is why SetMiterLimit formats
// its own.
std::string Num(long long v) { return std::to_string(v); }

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%X", v);
    return buf;
}

// Six digits is a minimum, not a limit: 255 gives $0000FF, while a value with its top byte set
// prints all eight digits. Sixteen bytes hold the longest result, ten with the dollar sign and the
// terminator.
std::string Color(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%06X", static_cast<uint32_t>(c));
    return buf;
}

std::string Pt(TPoint p) { return Num(p.X) + "," + Num(p.Y); }

std::string Rc(const TRect& r) {
    return "(" + Num(r.Left) + "," + Num(r.Top) + "," + Num(r.Right) + "," + Num(r.Bottom) + ")";
}

// An empty list becomes "-", so the field keeps its place in the line. Points are parted by
// blanks, since the comma already stands inside each one: "1,2 3,4".
std::string Pts(std::span<const TPoint> pts) {
    if (pts.empty()) return "-";
    std::string s;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i) s += ' ';
        s += Pt(pts[i]);
    }
    return s;
}

std::string Ints(std::span<const int> v) {
    if (v.empty()) return "-";
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ',';
        s += Num(v[i]);
    }
    return s;
}

// Escapes quotes, backslashes and line breaks so that a text can't end its field early or split
// one call over two log lines. Other bytes, UTF-8 sequences included, pass through unchanged.
std::string Quoted(std::string_view t) {
    std::string s = "\"";
    for (char c : t) {
        // The backslash goes in first, then the character itself is added at the end of the loop
        // body; the line-break cases skip that last step because they replace the character.
        if (c == '"' || c == '\\') s += '\\';
        if (c == '\n') {
            s += "\\n";
            continue;
        }
        if (c == '\r') {
            s += "\\r";
            continue;
        }
        s += c;
    }
    return s + "\"";
}

// A pattern is noted only by its presence, so two brushes that differ just in pattern content give
// the same text.
std::string Brush(const TLogBrush& b) {
    return "style=" + Num(b.Style) + " color=" + Color(b.Color) + (b.Pattern ? " pattern" : "");
}

// Lists the region's rectangles in the order Rects() returns them, so the text depends on how the
// region is split as well as on the area it covers.
std::string RegionText(const TRegion& r) {
    const auto rects = r.Rects();
    if (rects.empty()) return "-";
    std::string s;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i) s += ' ';
        s += Rc(rects[i]);
    }
    return s;
}

// UTF-16 units of a UTF-8 text (the unit the character advances count in).
int Utf16Units(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // Lead bytes from 0xF0 up start a four-byte sequence, which takes a surrogate pair in
        // UTF-16. A text of one ASCII letter, one three-byte character and one four-byte character
        // counts 1 + 1 + 2 = 4.
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

}  // namespace

TRecordingDevice::TRecordingDevice(int width, int height, int dpiX, int dpiY)
    : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY) {}

TRecordingDevice::~TRecordingDevice() = default;

std::string TRecordingDevice::Text() const {
    std::string s;
    for (const auto& l : log_) {
        s += l;
        s += '\n';
    }
    return s;
}

// A match must be followed by a blank or the end of the line, so asking for "Arc" does not also
// return the "ArcTo" lines. The lines come back as copies in call order and stay valid after
// Clear().
std::vector<std::string> TRecordingDevice::Calls(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& l : log_)
        if (l.size() >= name.size() && l.compare(0, name.size(), name) == 0 &&
            (l.size() == name.size() || l[name.size()] == ' '))
            out.push_back(l);
    return out;
}

// Const because const queries such as GetPixel log too; log_ is mutable for the same reason.
void TRecordingDevice::Add(std::string line) const { log_.push_back(std::move(line)); }

void TRecordingDevice::AddQuery(std::string line) const {
    if (LogQueries) log_.push_back(std::move(line));
}

// ---- objects and attributes ----
void TRecordingDevice::SelectPen(const TLogPen& pen) {
    std::string s = "SelectPen style=" + Hex(pen.Style) + " width=" + Num(pen.Width) + " color=" + Color(pen.Color);
    // The user field appears only when there are dash lengths, for example " user=4,2", so other
    // pens have a shorter line.
    if (!pen.UserStyle.empty()) {
        s += " user=";
        for (size_t i = 0; i < pen.UserStyle.size(); ++i) s += (i ? "," : "") + Num(pen.UserStyle[i]);
    }
    Add(std::move(s));
}

void TRecordingDevice::SelectBrush(const TLogBrush& brush) { Add("SelectBrush " + Brush(brush)); }
void TRecordingDevice::SelectDCBrush(TColor color) { Add("SelectDCBrush color=" + Color(color)); }
void TRecordingDevice::SetDCBrushColor(TColor color) { Add("SetDCBrushColor " + Color(color)); }
void TRecordingDevice::SelectDCPen(TColor color) { Add("SelectDCPen color=" + Color(color)); }
void TRecordingDevice::SetDCPenColor(TColor color) { Add("SetDCPenColor " + Color(color)); }

void TRecordingDevice::SelectFont(const TLogFont& f) {
    Add("SelectFont " + Quoted(f.FaceName) + " height=" + Num(f.Height) + " width=" + Num(f.Width) +
        " esc=" + Num(f.Escapement) + " orient=" + Num(f.Orientation) + " weight=" + Num(f.Weight) +
        " italic=" + Num(f.Italic) + " underline=" + Num(f.Underline) + " strike=" + Num(f.StrikeOut) +
        " charset=" + Num(f.CharSet) + " quality=" + Num(f.Quality) + " pitch=" + Num(f.PitchAndFamily));
}

void TRecordingDevice::SetROP2(int rop2) {
    state_.rop2 = rop2;
    Add("SetROP2 " + Num(rop2));
}
void TRecordingDevice::SetBkMode(int mode) {
    state_.bkMode = mode;
    Add("SetBkMode " + Num(mode));
}
void TRecordingDevice::SetBkColor(TColor color) { Add("SetBkColor " + Color(color)); }
void TRecordingDevice::SetTextColor(TColor color) { Add("SetTextColor " + Color(color)); }
void TRecordingDevice::SetTextAlign(unsigned flags) {
    state_.textAlign = flags;
    Add("SetTextAlign " + Num(flags));
}
void TRecordingDevice::SetTextCharacterExtra(int extra) {
    state_.charExtra = extra;
    Add("SetTextCharacterExtra " + Num(extra));
}
void TRecordingDevice::SetArcDirection(int dir) {
    state_.arcDirection = dir;
    Add("SetArcDirection " + Num(dir));
}
void TRecordingDevice::SetPolyFillMode(int mode) { Add("SetPolyFillMode " + Num(mode)); }
void TRecordingDevice::SetMiterLimit(double limit) {
    char buf[32];
    // %g drops trailing zeros: 10.0 is logged as 10 and 2.5 as 2.5.
    std::snprintf(buf, sizeof buf, "%g", limit);
    Add(std::string("SetMiterLimit ") + buf);
}

// ---- mapping ----
void TRecordingDevice::SetMapMode(int mode) {
    // The mapping is kept up to date for Mapping() and for the clip rectangles, which DeviceRect
    // converts. Drawing coordinates are logged just as the caller passed them.
    state_.mapping.SetMode(mode, dpiX_, dpiY_);
    Add("SetMapMode " + Num(mode));
}
void TRecordingDevice::SetWindowOrg(int x, int y) {
    state_.mapping.WindowOrg = {x, y};
    Add("SetWindowOrg " + Num(x) + " " + Num(y));
}
void TRecordingDevice::SetWindowExt(int cx, int cy) {
    state_.mapping.SetWindowExt({cx, cy});
    Add("SetWindowExt " + Num(cx) + " " + Num(cy));
}
void TRecordingDevice::SetViewportOrg(int x, int y) {
    state_.mapping.ViewportOrg = {x, y};
    Add("SetViewportOrg " + Num(x) + " " + Num(y));
}
void TRecordingDevice::SetViewportExt(int cx, int cy) {
    state_.mapping.SetViewportExt({cx, cy});
    Add("SetViewportExt " + Num(cx) + " " + Num(cy));
}

// ---- saved states ----
int TRecordingDevice::SaveDC() {
    saved_.push_back(state_);
    const int depth = static_cast<int>(saved_.size());
    Add("SaveDC -> " + Num(depth));
    return depth;
}

bool TRecordingDevice::RestoreDC(int saved) {
    const int depth = static_cast<int>(saved_.size());
    // Negative: relative to the current depth; positive: that saved state.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    // With three saved states, -1 gives target 3 and -3 gives target 1. Zero, -4 and 4 fall
    // outside 1 to 3: the call fails, changes no state and is still logged with result 0.
    const bool ok = target >= 1 && target <= depth;
    if (ok) {
        state_ = saved_[target - 1];
        // Drops the restored entry and those saved after it, so each saved state can be restored
        // once. Going back to 1 from depth 3 empties the stack.
        saved_.resize(target - 1);
    }
    Add("RestoreDC " + Num(saved) + " -> " + Num(ok));
    return ok;
}

// ---- clipping ----
int TRecordingDevice::Clip(const TRegion& r, int mode) {
    if (mode == RGN_COPY || !state_.hasClip) {
        const TRegion base = state_.hasClip ? state_.clip : TRegion::FromRect(Rect(0, 0, width_, height_));
        state_.clip = mode == RGN_COPY ? r : TRegion::Combine(base, r, mode);
    } else {
        state_.clip = TRegion::Combine(state_.clip, r, mode);
    }
    // Set even when the result is empty: an empty clip is still a clip, and differs from having
    // none.
    state_.hasClip = true;
    return state_.clip.Complexity();
}

int TRecordingDevice::SelectClipRgn(const TRegion* region, int mode) {
    int result;
    // A null region removes the clip whatever the mode. Its line shows "-" as an empty region's
    // does, but the empty region goes through Clip and leaves hasClip set.
    if (!region) {
        state_.hasClip = false;
        state_.clip = TRegion();
        result = SIMPLEREGION;
        Add("SelectClipRgn - " + Num(mode) + " -> " + Num(result));
        return result;
    }
    result = Clip(*region, mode);
    Add("SelectClipRgn " + RegionText(*region) + " " + Num(mode) + " -> " + Num(result));
    return result;
}

namespace {
// Maps two opposite corners and sorts them, because a mapping with a reversed axis swaps the
// edges; the result keeps left <= right and top <= bottom.
TRect DeviceRect(const TMapping& m, const TRect& r) {
    const TPoint a = m.LPtoDP({r.Left, r.Top});
    const TPoint b = m.LPtoDP({r.Right, r.Bottom});
    return Rect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}
}  // namespace

int TRecordingDevice::ExcludeClipRect(const TRect& r) {
    const int result = Clip(TRegion::FromRect(DeviceRect(state_.mapping, r)), RGN_DIFF);
    // The log shows the caller's logical rectangle, not the device rectangle that was cut from the
    // clip.
    Add("ExcludeClipRect " + Rc(r) + " -> " + Num(result));
    return result;
}

int TRecordingDevice::IntersectClipRect(const TRect& r) {
    const int result = Clip(TRegion::FromRect(DeviceRect(state_.mapping, r)), RGN_AND);
    Add("IntersectClipRect " + Rc(r) + " -> " + Num(result));
    return result;
}

bool TRecordingDevice::GetClipRgn(TRegion& out) const {
    // Without a clip, out is left untouched and the caller must go by the return value. The log
    // says "none" then, against "-" for an empty clip.
    if (state_.hasClip) out = state_.clip;
    AddQuery("GetClipRgn -> " + (state_.hasClip ? RegionText(state_.clip) : std::string("none")));
    return state_.hasClip;
}

// ---- paths ----
void TRecordingDevice::BeginPath() {
    inPath_ = true;
    Add("BeginPath");
}
void TRecordingDevice::EndPath() {
    inPath_ = false;
    Add("EndPath");
}
void TRecordingDevice::AbortPath() {
    inPath_ = false;
    Add("AbortPath");
}
void TRecordingDevice::CloseFigure() { Add("CloseFigure"); }
void TRecordingDevice::StrokePath() { Add("StrokePath"); }
void TRecordingDevice::FillPath() { Add("FillPath"); }
void TRecordingDevice::StrokeAndFillPath() { Add("StrokeAndFillPath"); }
void TRecordingDevice::WidenPath() { Add("WidenPath"); }
void TRecordingDevice::FlattenPath() { Add("FlattenPath"); }
// Path calls are logged without collecting geometry, so the result is a constant and the clip in
// state_ stays as it was.
int TRecordingDevice::SelectClipPath(int mode) {
    Add("SelectClipPath " + Num(mode));
    return SIMPLEREGION;
}
TRegion TRecordingDevice::PathToRegion() {
    Add("PathToRegion");
    return TRegion();
}

// ---- drawing ----
void TRecordingDevice::MoveTo(int x, int y) {
    state_.pos = {x, y};
    Add("MoveTo " + Num(x) + " " + Num(y));
}
void TRecordingDevice::LineTo(int x, int y) {
    state_.pos = {x, y};
    Add("LineTo " + Num(x) + " " + Num(y));
}
void TRecordingDevice::Polyline(std::span<const TPoint> pts) { Add("Polyline " + Pts(pts)); }
void TRecordingDevice::PolylineTo(std::span<const TPoint> pts) {
    // The current position moves to the last point; an empty list leaves it alone, and the check
    // also keeps back() from being called on an empty span.
    if (!pts.empty()) state_.pos = pts.back();
    Add("PolylineTo " + Pts(pts));
}
void TRecordingDevice::Polygon(std::span<const TPoint> pts) { Add("Polygon " + Pts(pts)); }
void TRecordingDevice::PolyPolygon(std::span<const TPoint> pts, std::span<const int> counts) {
    // The counts come first, so "3,4" ahead of seven points tells where the first polygon ends.
    Add("PolyPolygon " + Ints(counts) + " " + Pts(pts));
}
void TRecordingDevice::PolyBezier(std::span<const TPoint> pts) { Add("PolyBezier " + Pts(pts)); }
void TRecordingDevice::PolyBezierTo(std::span<const TPoint> pts) {
    if (!pts.empty()) state_.pos = pts.back();
    Add("PolyBezierTo " + Pts(pts));
}
void TRecordingDevice::Rectangle(const TRect& r) { Add("Rectangle " + Rc(r)); }
void TRecordingDevice::RoundRect(const TRect& r, int w, int h) {
    Add("RoundRect " + Rc(r) + " " + Num(w) + " " + Num(h));
}
void TRecordingDevice::Ellipse(const TRect& r) { Add("Ellipse " + Rc(r)); }
void TRecordingDevice::Arc(const TRect& r, TPoint s, TPoint e) { Add("Arc " + Rc(r) + " " + Pt(s) + " " + Pt(e)); }
void TRecordingDevice::ArcTo(const TRect& r, TPoint s, TPoint e) { Add("ArcTo " + Rc(r) + " " + Pt(s) + " " + Pt(e)); }
void TRecordingDevice::Pie(const TRect& r, TPoint s, TPoint e) { Add("Pie " + Rc(r) + " " + Pt(s) + " " + Pt(e)); }
void TRecordingDevice::Chord(const TRect& r, TPoint s, TPoint e) { Add("Chord " + Rc(r) + " " + Pt(s) + " " + Pt(e)); }
void TRecordingDevice::FillRect(const TRect& r, const TLogBrush& b) { Add("FillRect " + Rc(r) + " " + Brush(b)); }
void TRecordingDevice::FrameRect(const TRect& r, const TLogBrush& b) { Add("FrameRect " + Rc(r) + " " + Brush(b)); }
void TRecordingDevice::FillRgn(const TRegion& rgn, const TLogBrush& b) {
    Add("FillRgn " + RegionText(rgn) + " " + Brush(b));
}

void TRecordingDevice::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                                  std::span<const int> dx) {
    // With TA_UPDATECP the position advances by the text's width: "abc" with no extra spacing
    // moves X by 21. The quiet variant keeps a GetTextExtent line that the caller never asked for
    // out of the log.
    if (state_.textAlign & TA_UPDATECP) state_.pos.X += GetTextExtentQuiet(text).cx;
    Add("ExtTextOut " + Num(x) + " " + Num(y) + " " + Num(options) + " " + (rect ? Rc(*rect) : std::string("-")) + " " +
        Quoted(text) + " " + Ints(dx));
}

// The spacing is added to every UTF-16 unit, the last included: two units with an extra of 2 are 2
// * (7 + 2) = 18 wide. A text's line breaks count as units too and don't add height.
TSize TRecordingDevice::GetTextExtentQuiet(std::string_view text) const {
    const int n = Utf16Units(text);
    return {n * (kCharWidth + state_.charExtra), kCharHeight};
}

TSize TRecordingDevice::GetTextExtent(std::string_view text) {
    const TSize s = GetTextExtentQuiet(text);
    AddQuery("GetTextExtent " + Quoted(text) + " -> " + Num(s.cx) + " " + Num(s.cy));
    return s;
}

TTextMetric TRecordingDevice::GetTextMetrics() {
    TTextMetric tm;
    tm.Height = kCharHeight;
    tm.Ascent = kAscent;
    tm.Descent = kDescent;
    tm.AveCharWidth = kCharWidth;
    tm.MaxCharWidth = kCharWidth;
    AddQuery("GetTextMetrics");
    return tm;
}

void TRecordingDevice::SetPixel(int x, int y, TColor color) {
    Add("SetPixel " + Num(x) + " " + Num(y) + " " + Color(color));
}

TColor TRecordingDevice::GetPixel(int x, int y) const {
    AddQuery("GetPixel " + Num(x) + " " + Num(y));
    // No pixels are stored, so SetPixel has no effect on what is returned here.
    return CLR_INVALID;
}

void TRecordingDevice::PatBlt(const TRect& r, uint32_t rop) { Add("PatBlt " + Rc(r) + " " + Hex(rop)); }

void TRecordingDevice::StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) {
    // Only the source's size is logged, so two sources of equal size can't be told apart by this
    // line.
    const TSize s = src.DeviceSize();
    Add("StretchBlt " + Rc(dst) + " " + Num(s.cx) + "x" + Num(s.cy) + " " + Rc(srcRect) + " " + Hex(rop));
}

void TRecordingDevice::StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) {
    // FNV-1a over the visible pixels, so tests can tell pictures apart.
    uint32_t h = 2166136261u;
    // Covers the full Width x Height whatever srcRect selects. With null Bits the checksum stays
    // at its starting value and is logged as $811C9DC5.
    if (dib.Bits)
        for (int y = 0; y < dib.Height; ++y)
            for (int x = 0; x < dib.Width; ++x) {
                // The mask leaves out the top byte, so pixels that differ only there give the same
                // checksum. A whole pixel is mixed in per step, so the number won't match a
                // checksum taken byte by byte.
                h ^= dib.Row(y)[x] & 0xFFFFFFu;
                h *= 16777619u;
            }
    Add("StretchDIBits " + Rc(dst) + " " + Num(dib.Width) + "x" + Num(dib.Height) + " " + Hex(h) + " " + Rc(srcRect) +
        " " + Hex(rop));
}

// ---- TRecordingCanvas ----
TRecordingCanvas::TRecordingCanvas(int width, int height, int dpiX, int dpiY)
    : device_(std::make_unique<TRecordingDevice>(width, height, dpiX, dpiY)) {
    // The base class is constructed before device_ exists, so the device can be attached only here
    // in the body.
    SetDevice(device_.get());
}

// Members are destroyed before the base destructor runs; detaching first keeps the base from
// holding a pointer to a deleted device.
TRecordingCanvas::~TRecordingCanvas() { SetDevice(nullptr); }

}  // namespace qmx
