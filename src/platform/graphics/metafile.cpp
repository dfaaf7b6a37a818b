// Metafile picture, the recording device behind TMetafileCanvas, and the
// bridge from the EMF player to a canvas device.
#include "platform/graphics/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/dib24_p.h"
#include "platform/graphics/emf_player.h"
#include "platform/graphics/emf_records.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

namespace {

// Reference surface of recorded pictures: 20 x 15 inches (508 x 381 mm),
// whose pixel size follows the recording reference's density (1920 x 1440 px
// at 96 pixels per inch), so that a picture recorded in that density's
// pixels plays back at its millimetre size.
constexpr int kRefInches[2] = {20, 15};

// The picture's description (program, picture name, two terminators).
std::u16string Description() { return std::u16string(u"QMX\0Picture\0\0", 13); }
// The same 20 x 15 inches at 25.4 mm each. Finish writes pixels from one array and millimetres
// from the other, and their ratio is the density a player sees (1920 px over 508 mm is 96 per
// inch), so the two must change together.
constexpr int kRefMm[2] = {508, 381};

// Copies the edges as they are, with Right and Bottom still exclusive. Callers that write the
// inclusive bounds of a record subtract 1 themselves.
emf::RectL ToRectL(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

uint32_t RGBOf(TColor c) { return static_cast<uint32_t>(c) & 0xFFFFFF; }

// UTF-16 units of valid UTF-8 text; starts[k] is the unit where its k-th
// character begins and ends[k] the byte offset after it. Decoded here
// rather than through a converter per text, as every text recorded passes.
void DecodeUtf8(std::string_view text, std::u16string& u, std::vector<size_t>& starts, std::vector<size_t>& ends) {
    // Trusts the lead byte for the length of a character and reads its continuation bytes without
    // a bounds check, so the text must have passed IsValidUtf8 first. The bytes E2 82 AC give 2,
    // then 130, then 0x20AC.
    for (size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        starts.push_back(u.size());
        // Above U+FFFF a character takes two units but still one entry in starts: U+1F600 leaves
        // 0xF600 after the subtraction and becomes D83D DE00. ExtTextOut relies on this, as it
        // puts the advance on the first unit and leaves the second at zero.
        if (cp >= 0x10000) {
            u.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            u.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            u.push_back(static_cast<char16_t>(cp));
        }
        i += n;
        ends.push_back(i);
    }
}

// The face field of a LOGFONT has 32 UTF-16 units, so 31 leave room for the terminator. The cut is
// made after the conversion because the limit counts units, not UTF-8 bytes.
std::u16string FaceUtf16(const std::string& name) {
    std::u16string f = Utf8ToUtf16(name);
    if (f.size() > 31) f.resize(31);
    return f;
}

}  // namespace

// ---- recording device -------------------------------------------------------------------

class TMetafileDevice : public ICanvasDevice, public IDib24Device {
public:
    // The reference supplies the density and all text measurements. Without one, a 1 x 1 image
    // device is made and owned here. A reference passed in is only borrowed and must outlive this
    // device, because the destructor still calls it.
    TMetafileDevice(ICanvasDevice* reference, TSize size) : size_(size) {
        if (!reference) {
            ownedRef_ = CreateImageDevice(1, 1);
            reference = ownedRef_.get();
        }
        ref_ = reference;
        // SelectFont and SetTextAlign are forwarded to the reference and change its state. This
        // save lets the destructor hand it back as it was.
        ref_->SaveDC();
        refSaved_ = true;
        // Header first; patched when the picture is finished.
        size_t s = w_.Begin(emf::EMR_HEADER);
        // With the 8 bytes of type and size, the 100 zeros make up the fixed 108-byte header. The
        // description therefore starts at offset 108, which Finish writes into the header as its
        // position.
        w_.Zero(100);
        // The description after the fixed header, in place from the start:
        // inserted at the end it would move every record after it.
        for (char16_t c : Description()) w_.U16(static_cast<uint16_t>(c));
        w_.End(s);
        handles_.push_back(true);  // index 0 is reserved
    }
    // Announces that the next StretchDIBits call may carry 24-bit rows. The pointer is only
    // compared with that call's Bits, and the call clears it whether or not it matches, so it must
    // be announced again for each image.
    void ExpectDib24(const uint8_t* rows) override { dib24_ = rows; }
    bool RecordsDrawing() const override { return true; }
    ~TMetafileDevice() override {
        if (refSaved_) ref_->RestoreDC(-1);
    }

    // Completes the image: EOF record and the header.
    std::vector<uint8_t> Finish(int mmWidth, int mmHeight) {
        // The EOF record is 20 bytes: type and size, no palette entries, their offset of 16, and
        // the record's own size again as the last field.
        size_t s = w_.Begin(emf::EMR_EOF);
        w_.U32(0);
        w_.U32(16);
        w_.U32(20);
        w_.End(s);
        // Bound to the writer's own buffer, which is moved out at the end. The patches and the
        // final size and count must come before that move, and Finish can run only once for a
        // device.
        std::vector<uint8_t>& b = w_.Bytes();
        // Bounds are inclusive, so a right edge of -1 with a left edge of 0 stands for a picture
        // in which nothing was drawn.
        emf::RectL bounds = hasBounds_ ? bounds_ : emf::RectL{0, 0, -1, -1};
        const int ppiX = DensityX(), ppiY = DensityY();
        emf::RectL frame;
        // A size set on the metafile wins and puts the frame at the origin. Otherwise the frame
        // follows the drawing: inclusive bounds of 0 to 95 at 96 pixels per inch give (95 + 1) *
        // 2540 / 96 = 2540, one inch in 0.01 mm. With neither, a minimal 1 x 1 frame is written.
        if (mmWidth > 0 && mmHeight > 0) {
            frame = {0, 0, mmWidth, mmHeight};
        } else if (hasBounds_) {
            // Frame from the drawing's bounds in 0.01 mm.
            frame = {MulDiv(bounds_.left, 2540, ppiX), MulDiv(bounds_.top, 2540, ppiY),
                     MulDiv(bounds_.right + 1, 2540, ppiX), MulDiv(bounds_.bottom + 1, 2540, ppiY)};
        } else {
            frame = {0, 0, 1, 1};
        }
        const std::u16string desc = Description();
        // Header fields (offsets from the record start).
        auto put = [&](size_t off, int32_t v) { w_.PutI32(off, v); };
        put(8, bounds.left);
        put(12, bounds.top);
        put(16, bounds.right);
        put(20, bounds.bottom);
        put(24, frame.left);
        put(28, frame.top);
        put(32, frame.right);
        put(36, frame.bottom);
        w_.PutU32(40, emf::kEmfSignature);
        w_.PutU32(44, 0x10000);
        // The table never shrinks and freed slots are reused, so its size is the largest number of
        // handles in use at once, plus the reserved index 0. The header field has 16 bits, and the
        // cap keeps the 16 reserved bits after it zero.
        w_.PutU32(56, static_cast<uint32_t>(std::min<size_t>(handles_.size(), 0xFFFF)));
        put(72, kRefInches[0] * ppiX);
        put(76, kRefInches[1] * ppiY);
        put(80, kRefMm[0]);
        put(84, kRefMm[1]);
        // The reference size once more in micrometres, in the last two fields of the 108-byte
        // header. It must agree with the millimetre pair written just above.
        put(100, kRefMm[0] * 1000);
        put(104, kRefMm[1] * 1000);
        // The description follows the fixed header inside the header record.
        const size_t descBytes = (2 * desc.size() + 3) & ~size_t{3};
        // The 13 units of the description take 26 bytes, rounded up to 28 so that the next record
        // starts on a 4-byte boundary. The header record is then 108 + 28 = 136 bytes long.
        w_.PutU32(4, static_cast<uint32_t>(108 + descBytes));
        // Counted in UTF-16 units, not bytes, and with the terminators included: 13.
        w_.PutU32(60, static_cast<uint32_t>(desc.size()));
        w_.PutU32(64, 108);
        w_.PutU32(48, static_cast<uint32_t>(b.size()));
        w_.PutU32(52, w_.Count());
        return std::move(b);
    }

    // -- capabilities
    int PixelsPerInchX() const override { return ref_->PixelsPerInchX(); }
    int PixelsPerInchY() const override { return ref_->PixelsPerInchY(); }
    // The metafile's size in pixels if it had one when recording began, otherwise the whole
    // reference surface. CombineClip uses it as the starting area when there is no clip yet.
    TSize DeviceSize() const override {
        if (size_.cx > 0 && size_.cy > 0) return size_;
        return {kRefInches[0] * DensityX(), kRefInches[1] * DensityY()};
    }
    // The recording's pixels per inch: the reference's, 96 when it has none.
    int DensityX() const { return ref_->PixelsPerInchX() > 0 ? ref_->PixelsPerInchX() : 96; }
    int DensityY() const { return ref_->PixelsPerInchY() > 0 ? ref_->PixelsPerInchY() : 96; }

    // -- objects and attributes
    void SelectPen(const TLogPen& pen) override {
        // A repeated selection writes nothing. The havePen_ flag is needed because pen_ starts
        // with default values: without it, a first pen equal to those defaults would never be
        // recorded.
        if (havePen_ && pen == pen_) return;
        pen_ = pen;
        havePen_ = true;
        // A null pen is a stock object, so it takes no handle and needs no create record.
        if ((pen.Style & PS_STYLE_MASK) == PS_NULL) {
            SelectStock(emf::NULL_PEN, penHandle_);
            return;
        }
        uint32_t h = NewHandle();
        // Plain pens (any width) fit the simple record; caps, joins, user
        // dashes and alternate dots need the extended one.
        const uint32_t base = pen.Style & PS_STYLE_MASK;
        const bool ext = (pen.Style & ~PS_STYLE_MASK) != 0 || base > PS_INSIDEFRAME;
        if (!ext) {
            size_t s = w_.Begin(emf::EMR_CREATEPEN);
            w_.U32(h);
            w_.U32(pen.Style);
            w_.I32(pen.Width);
            // The simple pen record stores its width as a point whose y part is unused.
            w_.I32(0);
            w_.U32(RGBOf(pen.Color));
            w_.End(s);
        } else {
            size_t s = w_.Begin(emf::EMR_EXTCREATEPEN);
            const auto& dashes = base == PS_USERSTYLE ? pen.UserStyle : std::vector<uint32_t>{};
            w_.U32(h);
            // The fixed part of this record is 52 bytes, followed by 4 bytes for each dash. Both
            // bitmap offsets point to the end of the record with a size of zero, as there is no
            // pattern bitmap. Two dashes give an offset of 60.
            w_.U32(52 + 4 * static_cast<uint32_t>(dashes.size()));
            w_.U32(0);
            w_.U32(52 + 4 * static_cast<uint32_t>(dashes.size()));
            w_.U32(0);
            w_.U32(pen.Style);
            w_.I32(std::max(pen.Width, 1));
            w_.U32(emf::BS_SOLID);
            w_.U32(RGBOf(pen.Color));
            w_.U32(0);
            w_.U32(static_cast<uint32_t>(dashes.size()));
            for (uint32_t d : dashes) w_.U32(d);
            w_.End(s);
        }
        SelectCreated(h, penHandle_);
    }
    void SelectBrush(const TLogBrush& brush) override {
        if (haveBrush_ && brush == brush_) return;
        brush_ = brush;
        haveBrush_ = true;
        if (brush.Style == bsClear) {
            SelectStock(emf::NULL_BRUSH, brushHandle_);
            return;
        }
        // The new brush is created before the old one is released, so the two have different
        // handles while both exist.
        uint32_t h = NewHandle();
        WriteBrush(h, brush);
        SelectCreated(h, brushHandle_);
    }
    void SelectFont(const TLogFont& font) override {
        // Forwarded even when the font is unchanged and no record is written, because the
        // reference must have this font selected for the advances and extents to be right.
        ref_->SelectFont(font);
        if (haveFont_ && font == font_) return;
        font_ = font;
        haveFont_ = true;
        uint32_t h = NewHandle();
        emf::LogFont f;
        f.height = font.Height;
        f.width = font.Width;
        f.escapement = font.Escapement;
        f.orientation = font.Orientation;
        f.weight = font.Weight;
        f.italic = font.Italic;
        f.underline = font.Underline;
        f.strikeOut = font.StrikeOut;
        f.charSet = font.CharSet;
        f.outPrecision = font.OutPrecision;
        f.clipPrecision = font.ClipPrecision;
        f.quality = font.Quality;
        f.pitchAndFamily = font.PitchAndFamily;
        f.faceName = FaceUtf16(font.FaceName);
        size_t s = w_.Begin(emf::EMR_EXTCREATEFONTINDIRECTW);
        w_.U32(h);
        // The zero fill that follows counts on this writing exactly 92 bytes: five 32-bit values,
        // eight single bytes and a 64-byte face name.
        w_.LogFontW(f);
        // The panose part of the extended description: full name, style,
        // version, style size, match, reserved, vendor, culture, panose.
        w_.Zero(320 - 92);
        w_.End(s);
        SelectCreated(h, fontHandle_);
    }
    void SetROP2(int rop2) override {
        rop2_ = rop2;
        w_.OneU32(emf::EMR_SETROP2, static_cast<uint32_t>(rop2));
    }
    void SetBkMode(int mode) override {
        bkMode_ = mode;
        w_.OneU32(emf::EMR_SETBKMODE, static_cast<uint32_t>(mode));
    }
    void SetBkColor(TColor color) override { w_.OneU32(emf::EMR_SETBKCOLOR, RGBOf(color)); }
    void SetTextColor(TColor color) override { w_.OneU32(emf::EMR_SETTEXTCOLOR, RGBOf(color)); }
    void SetTextAlign(unsigned flags) override {
        textAlign_ = flags;
        ref_->SetTextAlign(flags);
        w_.OneU32(emf::EMR_SETTEXTALIGN, flags);
    }
    // No record of its own: the spacing goes into the advances of each text.
    void SetTextCharacterExtra(int extra) override { charExtra_ = extra; }
    // Other values are dropped without a record, so GetArcDirection returns one of the two known
    // directions.
    void SetArcDirection(int dir) override {
        if (dir != AD_CLOCKWISE && dir != AD_COUNTERCLOCKWISE) return;
        arcDir_ = dir;
        w_.OneU32(emf::EMR_SETARCDIRECTION, static_cast<uint32_t>(dir));
    }
    void SetPolyFillMode(int mode) override { w_.OneU32(emf::EMR_SETPOLYFILLMODE, static_cast<uint32_t>(mode)); }
    // The record holds an integer, so a limit of 2.5 is stored as 2. The clamp comes before the
    // cast because converting a negative or too large double to an unsigned integer is undefined.
    void SetMiterLimit(double limit) override {
        w_.OneU32(emf::EMR_SETMITERLIMIT, static_cast<uint32_t>(std::clamp(limit, 0.0, 1e6)));
    }
    int GetROP2() const override { return rop2_; }
    int GetBkMode() const override { return bkMode_; }
    unsigned GetTextAlign() const override { return textAlign_; }
    int GetArcDirection() const override { return arcDir_; }

    // -- mapping
    void SetMapMode(int mode) override {
        // An unknown mode changes neither the picture nor map_. The two must stay in step: map_
        // mirrors the mapping the player will have at this point, and the bounds of the records
        // are computed with it.
        if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
        map_.SetMode(mode, 96, 96);
        w_.OneU32(emf::EMR_SETMAPMODE, static_cast<uint32_t>(mode));
    }
    void SetWindowOrg(int x, int y) override {
        map_.WindowOrg = {x, y};
        w_.TwoI32(emf::EMR_SETWINDOWORGEX, x, y);
    }
    void SetWindowExt(int cx, int cy) override {
        map_.SetWindowExt({cx, cy});
        w_.TwoI32(emf::EMR_SETWINDOWEXTEX, cx, cy);
    }
    void SetViewportOrg(int x, int y) override {
        map_.ViewportOrg = {x, y};
        w_.TwoI32(emf::EMR_SETVIEWPORTORGEX, x, y);
    }
    void SetViewportExt(int cx, int cy) override {
        map_.SetViewportExt({cx, cy});
        w_.TwoI32(emf::EMR_SETVIEWPORTEXTEX, cx, cy);
    }
    const TMapping& Mapping() const override { return map_; }

    // -- saved states
    int SaveDC() override {
        w_.Empty(emf::EMR_SAVEDC);
        // The values are listed in the order in which Saved declares its fields; a new field has
        // to be added at the same place in both, and in RestoreDC.
        saved_.push_back({map_, clip_, hasClip_, rop2_, bkMode_, textAlign_, arcDir_, charExtra_, cur_, pen_, brush_,
                          font_, havePen_, haveBrush_, haveFont_, penHandle_, brushHandle_, fontHandle_});
        // Objects selected in a saved state come back with it: keep them alive.
        for (uint32_t h : {penHandle_, brushHandle_, fontHandle_})
            if (h) pinned_.push_back(h);
        // The depth counts from 1, so the number returned can be passed to RestoreDC to drop this
        // state and any saved after it.
        return static_cast<int>(saved_.size());
    }
    // A negative argument counts back from the newest state and a positive one is a depth. With
    // three states saved, -1 picks index 2 and 2 picks index 1. Zero and anything out of range
    // fail without a record.
    bool RestoreDC(int saved) override {
        int n = static_cast<int>(saved_.size());
        int idx = saved < 0 ? n + saved : saved - 1;
        if (idx < 0 || idx >= n) return false;
        w_.OneU32(emf::EMR_RESTOREDC, static_cast<uint32_t>(saved));
        // A copy, because the resize below destroys the element. The restore record is written
        // before any handle is released, since until it is played the objects of the abandoned
        // state are still selected.
        const Saved s = saved_[static_cast<size_t>(idx)];
        // Unpin the handles of every state dropped, then free what is no
        // longer selected anywhere.
        for (int k = n - 1; k >= idx; --k) {
            // Takes out one pin per handle and state. A pen selected across two nested saves is
            // pinned twice, so dropping the inner state still leaves it protected for the outer
            // one.
            const Saved& d = saved_[static_cast<size_t>(k)];
            for (uint32_t h : {d.penHandle, d.brushHandle, d.fontHandle}) {
                if (!h) continue;
                auto it = std::find(pinned_.begin(), pinned_.end(), h);
                if (it != pinned_.end()) pinned_.erase(it);
            }
        }
        saved_.resize(static_cast<size_t>(idx));
        const uint32_t cur[3] = {penHandle_, brushHandle_, fontHandle_};
        const uint32_t back[3] = {s.penHandle, s.brushHandle, s.fontHandle};
        // Deletes what was selected after the save and is not coming back. If pen 1 was saved and
        // pen 4 selected since, 4 is deleted and 1 returns. Release still spares a handle that an
        // outer saved state has pinned.
        for (int k = 0; k < 3; ++k)
            if (cur[k] != back[k] && cur[k] != back[0] && cur[k] != back[1] && cur[k] != back[2]) Release(cur[k]);
        map_ = s.map;
        clip_ = s.clip;
        hasClip_ = s.hasClip;
        rop2_ = s.rop2;
        bkMode_ = s.bkMode;
        textAlign_ = s.textAlign;
        arcDir_ = s.arcDir;
        charExtra_ = s.charExtra;
        cur_ = s.cur;
        pen_ = s.pen;
        brush_ = s.brush;
        font_ = s.font;
        havePen_ = s.havePen;
        haveBrush_ = s.haveBrush;
        haveFont_ = s.haveFont;
        penHandle_ = s.penHandle;
        brushHandle_ = s.brushHandle;
        fontHandle_ = s.fontHandle;
        // The reference is saved only once, in the constructor, and not with each state. Its
        // alignment and font are therefore put back by hand, or later text would be measured with
        // those of the dropped state.
        ref_->SetTextAlign(textAlign_);
        if (haveFont_) ref_->SelectFont(font_);
        return true;
    }

    // -- clipping
    int SelectClipRgn(const TRegion* region, int mode) override {
        // No region with RGN_COPY removes the clip and is recorded with a region size of zero.
        // With another mode there is nothing to combine, so the call fails and writes nothing.
        if (!region) {
            if (mode != RGN_COPY) return RGN_ERROR;
            size_t s = w_.Begin(emf::EMR_EXTSELECTCLIPRGN);
            w_.U32(0);
            w_.U32(RGN_COPY);
            w_.End(s);
            hasClip_ = false;
            clip_ = TRegion();
            return SIMPLEREGION;
        }
        // The region goes into both the record and clip_ without conversion, as clip regions are
        // in device units.
        WriteRegionRecord(emf::EMR_EXTSELECTCLIPRGN, *region, static_cast<uint32_t>(mode), 0);
        CombineClip(*region, mode);
        return hasClip_ ? clip_.Complexity() : SIMPLEREGION;
    }
    int ExcludeClipRect(const TRect& r) override {
        w_.RectRec(emf::EMR_EXCLUDECLIPRECT, ToRectL(r));
        // The record keeps the logical rectangle for the player to map, while clip_ is in device
        // units, so the rectangle is converted for it here.
        CombineClip(TRegion::FromRect(ToDevice(r)), RGN_DIFF);
        return clip_.Complexity();
    }
    int IntersectClipRect(const TRect& r) override {
        w_.RectRec(emf::EMR_INTERSECTCLIPRECT, ToRectL(r));
        CombineClip(TRegion::FromRect(ToDevice(r)), RGN_AND);
        return clip_.Complexity();
    }
    bool GetClipRgn(TRegion& out) const override {
        if (!hasClip_) return false;
        out = clip_;
        return true;
    }

    // -- paths
    void BeginPath() override { w_.Empty(emf::EMR_BEGINPATH); }
    void EndPath() override { w_.Empty(emf::EMR_ENDPATH); }
    void AbortPath() override { w_.Empty(emf::EMR_ABORTPATH); }
    void CloseFigure() override { w_.Empty(emf::EMR_CLOSEFIGURE); }
    void StrokePath() override { PathDraw(emf::EMR_STROKEPATH); }
    void FillPath() override { PathDraw(emf::EMR_FILLPATH); }
    void StrokeAndFillPath() override { PathDraw(emf::EMR_STROKEANDFILLPATH); }
    void WidenPath() override { w_.Empty(emf::EMR_WIDENPATH); }
    void FlattenPath() override { w_.Empty(emf::EMR_FLATTENPATH); }
    int SelectClipPath(int mode) override {
        w_.OneU32(emf::EMR_SELECTCLIPPATH, static_cast<uint32_t>(mode));
        return SIMPLEREGION;
    }
    // Path calls are only written as records and no geometry is kept, so there is no outline to
    // turn into a region and the result is empty.
    TRegion PathToRegion() override { return TRegion(); }

    // -- drawing
    void MoveTo(int x, int y) override {
        // Moving draws nothing, so the bounds stay as they are. They grow when LineTo adds both
        // ends of its line.
        cur_ = {x, y};
        w_.TwoI32(emf::EMR_MOVETOEX, x, y);
    }
    TPoint GetCurrentPosition() const override { return cur_; }
    void LineTo(int x, int y) override {
        // Must run before cur_ is overwritten, as the old position is the start of the line.
        AddBounds({cur_, {x, y}});
        cur_ = {x, y};
        w_.TwoI32(emf::EMR_LINETO, x, y);
    }
    void Polyline(std::span<const TPoint> pts) override { Poly(emf::EMR_POLYLINE16, emf::EMR_POLYLINE, pts); }
    void PolylineTo(std::span<const TPoint> pts) override {
        Poly(emf::EMR_POLYLINETO16, emf::EMR_POLYLINETO, pts);
        if (!pts.empty()) cur_ = pts.back();
    }
    void Polygon(std::span<const TPoint> pts) override { Poly(emf::EMR_POLYGON16, emf::EMR_POLYGON, pts); }
    // The bounds are taken from the control points. A Bezier curve stays inside their hull, so the
    // box can be larger than the curve but does not cut it.
    void PolyBezier(std::span<const TPoint> pts) override { Poly(emf::EMR_POLYBEZIER16, emf::EMR_POLYBEZIER, pts); }
    void PolyBezierTo(std::span<const TPoint> pts) override {
        Poly(emf::EMR_POLYBEZIERTO16, emf::EMR_POLYBEZIERTO, pts);
        if (!pts.empty()) cur_ = pts.back();
    }
    void PolyPolygon(std::span<const TPoint> pts, std::span<const int> counts) override {
        size_t total = 0;
        // Negative counts are taken as zero, here and again where the counts are written: 3, -1, 4
        // is recorded as 3, 0, 4 with a total of 7.
        for (int c : counts) total += static_cast<size_t>(std::max(c, 0));
        total = std::min(total, pts.size());
        auto used = pts.first(total);
        bool small = Fits16(used);
        size_t s = w_.Begin(small ? emf::EMR_POLYPOLYGON16 : emf::EMR_POLYPOLYGON);
        w_.Rect(Bounds(used));
        w_.U32(static_cast<uint32_t>(counts.size()));
        w_.U32(static_cast<uint32_t>(total));
        for (int c : counts) w_.U32(static_cast<uint32_t>(std::max(c, 0)));
        WritePoints(used, small);
        w_.End(s);
        AddBounds(used);
    }
    void Rectangle(const TRect& r) override { Box(emf::EMR_RECTANGLE, r); }
    void RoundRect(const TRect& r, int w, int h) override {
        size_t s = w_.Begin(emf::EMR_ROUNDRECT);
        w_.Rect(ToRectL(r));
        w_.I32(w);
        w_.I32(h);
        w_.End(s);
        AddRect(r);
    }
    void Ellipse(const TRect& r) override { Box(emf::EMR_ELLIPSE, r); }
    void Arc(const TRect& r, TPoint a, TPoint b) override { Radial(emf::EMR_ARC, r, a, b); }
    void ArcTo(const TRect& r, TPoint a, TPoint b) override { Radial(emf::EMR_ARCTO, r, a, b); }
    void Pie(const TRect& r, TPoint a, TPoint b) override { Radial(emf::EMR_PIE, r, a, b); }
    void Chord(const TRect& r, TPoint a, TPoint b) override { Radial(emf::EMR_CHORD, r, a, b); }
    void FillRect(const TRect& r, const TLogBrush& brush) override {
        // Filling is a pattern blit with the brush selected for the moment, so no outline is drawn
        // and the pen has no part in it.
        WithBrush(brush, [&] { Blt(r, PATCOPY); });
    }
    void FrameRect(const TRect& r, const TLogBrush& brush) override {
        if (r.IsEmpty()) return;
        WithBrush(brush, [&] {
            // The side strips leave out the rows of the top and bottom ones, so no pixel is
            // painted twice. For 0,0,10,5 the strips are 0,0,10,1 and 0,4,10,5, then 0,1,1,4 and
            // 9,1,10,4.
            Blt({r.Left, r.Top, r.Right, r.Top + 1}, PATCOPY);
            Blt({r.Left, r.Bottom - 1, r.Right, r.Bottom}, PATCOPY);
            Blt({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, PATCOPY);
            Blt({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, PATCOPY);
        });
    }
    void FillRgn(const TRegion& rgn, const TLogBrush& brush) override {
        // The record names its brush by handle, so the brush is created, used and deleted without
        // being selected, and the current brush stays in place.
        uint32_t h = NewHandle();
        WriteBrush(h, brush);
        WriteRegionRecord(emf::EMR_FILLRGN, rgn, 0, h);
        w_.OneU32(emf::EMR_DELETEOBJECT, h);
        handles_[h] = false;
        TRect b = rgn.BoundingRect();
        AddDeviceBounds({b.Left, b.Top, b.Right - 1, b.Bottom - 1});
    }
    void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text,
                    std::span<const int> dx) override {
        // Decides how advances are measured. Valid text is decoded here and measured in a single
        // call. Other text goes through the converter, since DecodeUtf8 would misread it, and is
        // measured prefix by prefix.
        const bool valid = IsValidUtf8(text);
        std::u16string u;
        std::vector<size_t> starts, ends;
        if (valid) DecodeUtf8(text, u, starts, ends);
        else u = Utf8ToUtf16(text);
        // One advance for each UTF-16 unit. They start at zero, so the second half of a surrogate
        // pair keeps zero when the advances are measured below.
        std::vector<int32_t> adv(u.size(), 0);
        // The caller's advances are indexed by UTF-16 unit, not by byte or character. An array
        // shorter than the text is ignored altogether and the natural advances are used instead.
        if (dx.size() >= u.size()) {
            for (size_t i = 0; i < u.size(); ++i) adv[i] = dx[i];
        } else if (valid) {
            // The natural advances: the extents of every growing prefix, so
            // that rounding does not drift, measured on the reference device.
            std::vector<int> ext(ends.size());
            ref_->GetPrefixExtents(text, ends, ext);
            int prev = 0;
            for (size_t k = 0; k < ext.size(); ++k) {
                // Prefix extents of 7, 13 and 20 give advances of 7, 6 and 7, which add up to
                // exactly the measured width of the whole text.
                adv[starts[k]] = ext[k] - prev;
                prev = ext[k];
            }
        } else {
            // The natural advances, measured on the reference device from the
            // cumulative extents so that rounding does not drift.
            int prev = 0;
            std::string prefix;
            size_t i = 0;
            while (i < u.size()) {
                // A surrogate pair is appended to the prefix as a whole, as half of one cannot be
                // converted to UTF-8. A lone surrogate is taken as one unit.
                size_t n = (u[i] >= 0xD800 && u[i] < 0xDC00 && i + 1 < u.size()) ? 2 : 1;
                prefix += Utf16ToUtf8(u.substr(i, n));
                int ext = ref_->GetTextExtent(prefix).cx;
                adv[i] = ext - prev;
                prev = ext;
                i += n;
            }
        }
        // Added per UTF-16 unit, to the caller's advances as well as to measured ones.
        // GetTextExtent multiplies by the same unit count, so its widths agree with what is
        // recorded.
        for (int32_t& a : adv) a += charExtra_;
        const uint32_t n = static_cast<uint32_t>(u.size());
        // The fixed part of the record is 76 bytes and the string follows it, padded to 4 bytes so
        // that the advances are aligned. Three units take 6 bytes, padded to 8, and the advances
        // start at 84.
        const uint32_t offString = 76;
        const uint32_t strBytes = (2 * n + 3) & ~3u;
        const uint32_t offDx = offString + strBytes;
        int total = 0;
        for (int32_t a : adv) total += a;
        TSize ext = {total, ref_->GetTextMetrics().Height};
        TRect tb = TextBox(x, y, ext);
        size_t s = w_.Begin(emf::EMR_EXTTEXTOUTW);
        TRect dev = ToDevice(tb);
        w_.Rect({dev.Left, dev.Top, dev.Right - 1, dev.Bottom - 1});
        w_.U32(1);  // GM_COMPATIBLE
        w_.F32(0);
        w_.F32(0);
        w_.I32(x);
        w_.I32(y);
        w_.U32(n);
        w_.U32(offString);
        w_.U32(options);
        w_.Rect(rect ? ToRectL(*rect) : emf::RectL{0, 0, -1, -1});
        w_.U32(n ? offDx : 0);
        for (char16_t c : u) w_.U16(c);
        while ((w_.Bytes().size() - s) & 3) w_.U8(0);
        for (int32_t a : adv) w_.I32(a);
        w_.End(s);
        AddRect(tb);
        // An opaque rectangle is painted even where it reaches beyond the text, so it widens the
        // picture's bounds too. One used only for clipping paints nothing and is left out.
        if (rect && (options & ETO_OPAQUE)) AddRect(*rect);
        if (textAlign_ & TA_UPDATECP) cur_.X += total;
    }
    TSize GetTextExtent(std::string_view text) override {
        TSize e = ref_->GetTextExtent(text);
        // The reference never learns of the extra spacing, because SetTextCharacterExtra does not
        // forward it. It is added here, once per UTF-16 unit.
        if (charExtra_) e.cx += charExtra_ * static_cast<int>(Utf8ToUtf16(text).size());
        return e;
    }
    TTextMetric GetTextMetrics() override { return ref_->GetTextMetrics(); }
    void SetPixel(int x, int y, TColor color) override {
        size_t s = w_.Begin(emf::EMR_SETPIXELV);
        w_.I32(x);
        w_.I32(y);
        w_.U32(RGBOf(color));
        w_.End(s);
        AddBounds({{x, y}});
    }
    // A recording has no pixels to read back.
    TColor GetPixel(int, int) const override { return CLR_INVALID; }

    void PatBlt(const TRect& r, uint32_t rop) override { Blt(r, rop); }
    void StretchBlt(const TRect& dst, const ICanvasDevice& src, const TRect& srcRect, uint32_t rop) override {
        TDibView dib;
        // The record carries the pixels themselves, so the source has to offer them as a DIB. If
        // it cannot, nothing is recorded.
        if (src.GetDib(dib)) StretchDIBits(dst, srcRect, dib, rop);
    }
    void StretchDIBits(const TRect& dst, const TRect& srcRect, const TDibView& dib, uint32_t rop) override {
        const bool rows24 = dib24_ && dib24_ == dib.Bits;
        // Cleared before the early return as well, so that a pointer announced for this call
        // cannot match a later image that happens to use the same address.
        dib24_ = nullptr;
        if (dib.Width <= 0 || dib.Height <= 0 || !dib.Bits) return;
        // 24-bit top-down DIB of the whole image (the source rectangle picks the part).
        const uint32_t stride = (static_cast<uint32_t>(dib.Width) * 3 + 3) & ~3u;
        // The stride is rounded up to 4 bytes as DIB rows require: 5 pixels take 15 bytes, padded
        // to 16, and 3 such rows take 48.
        const uint32_t bitsSize = stride * static_cast<uint32_t>(dib.Height);
        size_t s = w_.Begin(emf::EMR_STRETCHDIBITS);
        TRect dev = ToDevice(dst);
        w_.Rect({std::min(dev.Left, dev.Right), std::min(dev.Top, dev.Bottom), std::max(dev.Left, dev.Right) - 1,
                 std::max(dev.Top, dev.Bottom) - 1});
        w_.I32(dst.Left);
        w_.I32(dst.Top);
        // Source rows count from the bottom of a bottom-up image.
        w_.I32(srcRect.Left);
        // A source rectangle whose bottom is 30 in an image of 100 rows starts at row 70 when
        // counted from the lower edge.
        w_.I32(dib.Height - srcRect.Bottom);
        w_.I32(srcRect.Width());
        w_.I32(srcRect.Height());
        // The fixed part of the record is 80 bytes. The 40-byte bitmap header follows at once, so
        // the pixels begin at 120. These offsets must follow any change to the fields written
        // here.
        w_.U32(80);
        w_.U32(40);
        w_.U32(120);
        w_.U32(bitsSize);
        w_.U32(emf::DIB_RGB_COLORS);
        w_.U32(rop);
        w_.I32(dst.Width());
        w_.I32(dst.Height());
        // BITMAPINFOHEADER, bottom-up.
        w_.U32(40);
        w_.I32(dib.Width);
        // A positive height marks the rows as bottom-up, which matches the order in which both
        // loops below write them.
        w_.I32(dib.Height);
        w_.U16(1);
        w_.U16(24);
        w_.U32(emf::BI_RGB);
        w_.U32(bitsSize);
        // Pixels per metre: 96 per inch divided by 0.0254 is about 3780.
        w_.I32(3780);
        w_.I32(3780);
        w_.U32(0);
        w_.U32(0);
        // The pixels in one piece (row padding stays zero): a page-sized
        // picture is millions of bytes.
        std::vector<uint8_t>& bytes = w_.Bytes();
        // Kept as an offset rather than a pointer, because the reserve and resize below can move
        // the buffer.
        const size_t at = bytes.size();
        // Room for the rest of a page too: the picture is not moved again
        // when the records after it arrive.
        if (bytes.capacity() < at + bitsSize + 4) bytes.reserve(at + bitsSize + (at + bitsSize) / 8 + 65536);
        if (rows24) {
            // 24-bit rows as they are, the padding of each row zero.
            const size_t used = static_cast<size_t>(dib.Width) * 3;
            const uint8_t zeros[4] = {};
            // The source is top-down, so its last row is written first. Five pixels copy 15 bytes
            // and add one zero to reach the stride of 16. The padding is at most 3 bytes, which
            // zeros covers.
            for (int y = dib.Height - 1; y >= 0; --y) {
                const uint8_t* row = dib.Bits + static_cast<size_t>(y) * static_cast<size_t>(dib.Stride);
                bytes.insert(bytes.end(), row, row + used);
                bytes.insert(bytes.end(), zeros, zeros + (stride - used));
            }
            w_.End(s);
            AddRect(dst);
            return;
        }
        // The resize fills the new bytes with zero, so the row padding needs no further writing.
        bytes.resize(at + bitsSize);
        uint8_t* out = bytes.data() + at;
        for (int y = dib.Height - 1; y >= 0; --y, out += stride) {
            const uint32_t* row = dib.Row(y);
            for (int x = 0; x < dib.Width; ++x) {
                // 24-bit DIB pixels are stored blue, green, red, and blue is the low byte of the
                // source value: 0x112233 becomes 33 22 11. The top byte is dropped.
                out[3 * x] = static_cast<uint8_t>(row[x]);
                out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
                out[3 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
            }
        }
        w_.End(s);
        AddRect(dst);
    }

private:
    // One SaveDC level: the attributes, shadow mapping, clip and selected handles. SaveDC fills it
    // as an aggregate, so the order of the fields matters.
    struct Saved {
        TMapping map;
        TRegion clip;
        bool hasClip;
        int rop2, bkMode;
        unsigned textAlign;
        int arcDir, charExtra;
        TPoint cur;
        TLogPen pen;
        TLogBrush brush;
        TLogFont font;
        bool havePen, haveBrush, haveFont;
        uint32_t penHandle, brushHandle, fontHandle;
    };

    // Takes the lowest free index from 1 up and extends the table only when all are in use.
    // Records refer to objects by these numbers, so a slot may be reused only after the delete
    // record of its object has been written.
    uint32_t NewHandle() {
        for (uint32_t i = 1; i < handles_.size(); ++i)
            if (!handles_[i]) {
                handles_[i] = true;
                return i;
            }
        handles_.push_back(true);
        return static_cast<uint32_t>(handles_.size() - 1);
    }
    // Selects a new object and deletes the one it replaces.
    void SelectCreated(uint32_t h, uint32_t& current) {
        // The new object is selected before the old one is deleted, so no delete record names an
        // object that is still selected.
        w_.OneU32(emf::EMR_SELECTOBJECT, h);
        Release(current);
        current = h;
    }
    void SelectStock(uint32_t stock, uint32_t& current) {
        w_.OneU32(emf::EMR_SELECTOBJECT, emf::kStockObject | stock);
        Release(current);
        // Zero means that a stock object, or nothing yet, is selected. Release ignores zero, so
        // stock objects never get a delete record.
        current = 0;
    }
    void Release(uint32_t h) {
        // Makes the call harmless for stock objects and for handles already freed, so callers can
        // pass whatever was selected before.
        if (h == 0 || h >= handles_.size() || !handles_[h]) return;
        // Objects still selected in a saved state stay alive until the end.
        for (uint32_t k : pinned_)
            if (k == h) return;
        w_.OneU32(emf::EMR_DELETEOBJECT, h);
        handles_[h] = false;
    }
    void WriteBrush(uint32_t h, const TLogBrush& brush) {
        size_t s = w_.Begin(emf::EMR_CREATEBRUSHINDIRECT);
        w_.U32(h);
        // A brush with a pattern is recorded as a solid one in its colour, since this record has
        // no room for a bitmap. Other styles become a hatch index counted from bsHorizontal, which
        // DevicePlayTarget::SetBrush adds back.
        if (brush.Style == bsClear) {
            w_.U32(emf::BS_NULL);
            w_.U32(0);
            w_.U32(0);
        } else if (brush.Style == bsSolid || brush.Pattern) {
            w_.U32(emf::BS_SOLID);
            w_.U32(RGBOf(brush.Color));
            w_.U32(0);
        } else {
            w_.U32(emf::BS_HATCHED);
            w_.U32(RGBOf(brush.Color));
            w_.U32(static_cast<uint32_t>(brush.Style - bsHorizontal));
        }
        w_.End(s);
    }
    template <class F>
    void WithBrush(const TLogBrush& brush, F&& draw) {
        // If the wanted brush is already selected, the drawing needs no records around it.
        const bool same = haveBrush_ && brush == brush_;
        if (same) {
            draw();
            return;
        }
        // The temporary brush lives only in the records: brush_, haveBrush_ and brushHandle_ are
        // not touched. That is why the old selection must be written back, or SelectBrush would go
        // on skipping a brush that is no longer selected. If none was ever chosen, this is the
        // white brush a fresh device context starts with.
        uint32_t h = NewHandle();
        WriteBrush(h, brush);
        w_.OneU32(emf::EMR_SELECTOBJECT, h);
        draw();
        // Back to the selected brush, then drop the temporary one.
        w_.OneU32(emf::EMR_SELECTOBJECT,
                  brushHandle_ ? brushHandle_
                               : emf::kStockObject |
                          (haveBrush_ && brush_.Style == bsClear ? emf::NULL_BRUSH : emf::WHITE_BRUSH));
        w_.OneU32(emf::EMR_DELETEOBJECT, h);
        handles_[h] = false;
    }
    // Writes a BITBLT record without a source bitmap. The source transform is the identity, and
    // the background colour, colour usage, offsets and sizes are zero. The bounds are inclusive
    // device units, while the destination stays logical.
    void Blt(const TRect& r, uint32_t rop) {
        size_t s = w_.Begin(emf::EMR_BITBLT);
        TRect dev = ToDevice(r);
        w_.Rect({dev.Left, dev.Top, dev.Right - 1, dev.Bottom - 1});
        w_.I32(r.Left);
        w_.I32(r.Top);
        w_.I32(r.Width());
        w_.I32(r.Height());
        w_.U32(rop);
        w_.I32(0);
        w_.I32(0);
        w_.F32(1);
        w_.F32(0);
        w_.F32(0);
        w_.F32(1);
        w_.F32(0);
        w_.F32(0);
        w_.U32(0);
        w_.U32(0);
        w_.U32(0);
        w_.U32(0);
        w_.U32(0);
        w_.U32(0);
        w_.End(s);
        AddRect(r);
    }
    void WriteRegionRecord(uint32_t type, const TRegion& rgn, uint32_t mode, uint32_t brush) {
        std::vector<TRect> rects = rgn.Rects();
        TRect b = rgn.BoundingRect();
        // A 32-byte region header, then 16 bytes for each rectangle: two rectangles give 64. Fill
        // and clip records differ only in the fields before this block, so mode matters only for
        // clipping and brush only for filling.
        const uint32_t cb = 32 + 16 * static_cast<uint32_t>(rects.size());
        size_t s = w_.Begin(type);
        if (type == emf::EMR_FILLRGN) {
            w_.Rect({b.Left, b.Top, b.Right - 1, b.Bottom - 1});
            w_.U32(cb);
            w_.U32(brush);
        } else {
            w_.U32(cb);
            w_.U32(mode);
        }
        w_.U32(32);
        w_.U32(1);
        w_.U32(static_cast<uint32_t>(rects.size()));
        w_.U32(16 * static_cast<uint32_t>(rects.size()));
        w_.Rect(ToRectL(b));
        for (const TRect& r : rects) w_.Rect(ToRectL(r));
        w_.End(s);
    }
    void CombineClip(const TRegion& rgn, int mode) {
        if (mode == RGN_COPY) {
            clip_ = rgn;
            hasClip_ = true;
            return;
        }
        // No clip means that everything is visible. Intersecting with that is the region itself,
        // whatever the device size. Other modes need a real area to work on: excluding a rectangle
        // starts from the full device rectangle and cuts it out.
        if (!hasClip_) {
            if (mode == RGN_AND) {
                clip_ = rgn;
                hasClip_ = true;
                return;
            }
            TSize d = DeviceSize();
            clip_ = TRegion::FromRect({0, 0, d.cx, d.cy});
        }
        clip_ = TRegion::Combine(clip_, rgn, mode);
        hasClip_ = true;
    }
    void PathDraw(uint32_t type) {
        size_t s = w_.Begin(type);
        // The bounds in the record are left empty. The calls that built the path have already
        // added their points to bounds_, so the header still covers the figure.
        w_.Rect({0, 0, -1, -1});
        w_.End(s);
    }

    // A single coordinate outside the 16-bit range puts the whole record in the 32-bit form, as
    // one record cannot mix the two. An empty list counts as fitting.
    static bool Fits16(std::span<const TPoint> pts) {
        for (const TPoint& p : pts)
            if (p.X < -32768 || p.X > 32767 || p.Y < -32768 || p.Y > 32767) return false;
        return true;
    }
    void WritePoints(std::span<const TPoint> pts, bool small) {
        for (const TPoint& p : pts) {
            if (small) {
                w_.I16(static_cast<int16_t>(p.X));
                w_.I16(static_cast<int16_t>(p.Y));
            } else {
                w_.I32(p.X);
                w_.I32(p.Y);
            }
        }
    }
    // Maps each point before comparing, because the mapping can flip an axis and swap smallest and
    // largest. The result is in inclusive device units, and empty for no points.
    emf::RectL Bounds(std::span<const TPoint> pts) const {
        if (pts.empty()) return {0, 0, -1, -1};
        emf::RectL b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const TPoint& p : pts) {
            TPoint d = map_.LPtoDP(p);
            b.left = std::min(b.left, d.X);
            b.top = std::min(b.top, d.Y);
            b.right = std::max(b.right, d.X);
            b.bottom = std::max(b.bottom, d.Y);
        }
        return b;
    }
    void Poly(uint32_t type16, uint32_t type32, std::span<const TPoint> pts) {
        bool small = Fits16(pts);
        size_t s = w_.Begin(small ? type16 : type32);
        w_.Rect(Bounds(pts));
        w_.U32(static_cast<uint32_t>(pts.size()));
        WritePoints(pts, small);
        w_.End(s);
        // The record's own bounds cover just the points. The widening by the pen is applied only
        // to the bounds of the whole picture.
        AddBounds(pts);
    }
    void Box(uint32_t type, const TRect& r) {
        w_.RectRec(type, ToRectL(r));
        AddRect(r);
    }
    void Radial(uint32_t type, const TRect& r, TPoint a, TPoint b) {
        size_t s = w_.Begin(type);
        w_.Rect(ToRectL(r));
        w_.I32(a.X);
        w_.I32(a.Y);
        w_.I32(b.X);
        w_.I32(b.Y);
        w_.End(s);
        AddRect(r);
    }
    TRect ToDevice(const TRect& r) const {
        TPoint a = map_.LPtoDP({r.Left, r.Top}), b = map_.LPtoDP({r.Right, r.Bottom});
        // The corners are put in order again after mapping: where logical y grows upwards, Top
        // maps below Bottom.
        return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    }
    // Estimates the box of a text in logical units, for the bounds only. The record itself keeps
    // the given point and alignment.
    TRect TextBox(int x, int y, TSize ext) const {
        int left = x;
        // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The combined
        // values must be compared in full and first, or centred text would be taken for
        // right-aligned.
        if ((textAlign_ & TA_CENTER) == TA_CENTER) left = x - ext.cx / 2;
        else if (textAlign_ & TA_RIGHT) left = x - ext.cx;
        int top = y;
        // Takes the ascent as four fifths of the height: a baseline at 100 with a height of 20
        // puts the top at 84.
        if ((textAlign_ & TA_BASELINE) == TA_BASELINE) top = y - ext.cy * 4 / 5;
        else if (textAlign_ & TA_BOTTOM) top = y - ext.cy;
        return {left, top, left + ext.cx, top + ext.cy};
    }
    void AddDeviceBounds(const emf::RectL& r) {
        if (r.right < r.left || r.bottom < r.top) return;
        // The first rectangle replaces the initial bounds instead of being merged with them, or
        // every picture would be stretched to wherever those initial values lie.
        if (!hasBounds_) {
            bounds_ = r;
            hasBounds_ = true;
            return;
        }
        bounds_.left = std::min(bounds_.left, r.left);
        bounds_.top = std::min(bounds_.top, r.top);
        bounds_.right = std::max(bounds_.right, r.right);
        bounds_.bottom = std::max(bounds_.bottom, r.bottom);
    }
    void AddRect(const TRect& r) {
        TRect d = ToDevice(r);
        // Turns exclusive right and bottom edges into inclusive ones. The maximum keeps a
        // rectangle of no width or height as a single pixel line, where AddDeviceBounds would
        // otherwise drop it.
        AddDeviceBounds({d.Left, d.Top, std::max(d.Left, d.Right - 1), std::max(d.Top, d.Bottom - 1)});
    }
    void AddBounds(std::initializer_list<TPoint> pts) { AddBounds(std::span<const TPoint>(pts.begin(), pts.size())); }
    void AddBounds(std::span<const TPoint> pts) {
        if (pts.empty()) return;
        emf::RectL b = Bounds(pts);
        // A pen is centred on its line, so half its width lies outside the points: a width of 5
        // adds 2 on each side, and widths of 0 and 1 add nothing.
        int half = std::max(pen_.Width, 1) / 2;
        AddDeviceBounds({b.left - half, b.top - half, b.right + half, b.bottom + half});
    }

    emf::RecordWriter w_;
    const uint8_t* dib24_ = nullptr;  // rows announced by ExpectDib24
    std::unique_ptr<ICanvasDevice> ownedRef_;
    ICanvasDevice* ref_ = nullptr;
    bool refSaved_ = false;
    TSize size_;
    // True marks a handle in use. Its index is the object number in the records, and index 0 is
    // never given out.
    std::vector<bool> handles_;
    // Handles held by saved states, listed once for each state that holds them, so that duplicates
    // work as a count.
    std::vector<uint32_t> pinned_;
    uint32_t penHandle_ = 0, brushHandle_ = 0, fontHandle_ = 0;
    TLogPen pen_;
    TLogBrush brush_;
    TLogFont font_;
    bool havePen_ = false, haveBrush_ = false, haveFont_ = false;
    TMapping map_;
    TRegion clip_;
    bool hasClip_ = false;
    // The values a fresh device context starts with, so the getters are right before any record
    // has been written.
    int rop2_ = R2_COPYPEN, bkMode_ = OPAQUE, arcDir_ = AD_COUNTERCLOCKWISE, charExtra_ = 0;
    unsigned textAlign_ = 0;
    TPoint cur_;
    std::vector<Saved> saved_;
    // In inclusive device units, and meaningful only when hasBounds_ is set.
    emf::RectL bounds_;
    bool hasBounds_ = false;
};

// ---- player bridge ----------------------------------------------------------------------

namespace {

// Turns the player's calls into calls on a canvas device, converting its structures, UTF-16 text
// and 32-bit lists. It borrows the device and leaves saving and restoring its state to
// PlayEnhMetafile.
class DevicePlayTarget : public emf::PlayTarget {
public:
    // The clip must be read before playback changes it, because SetClip goes back to it each time.
    explicit DevicePlayTarget(ICanvasDevice& d) : d_(d) { hadClip_ = d_.GetClipRgn(startClip_); }

    void SetPen(const emf::LogPen& p) override {
        TLogPen pen;
        pen.Style = p.style;
        pen.Width = p.width;
        pen.Color = static_cast<TColor>(p.color);
        pen.UserStyle = p.dashes;
        // A user style without dashes describes no pattern. Clearing the style bits leaves
        // PS_SOLID, which is zero, and keeps the cap, join and type bits.
        if ((pen.Style & PS_STYLE_MASK) == PS_USERSTYLE && pen.UserStyle.empty()) pen.Style &= ~PS_STYLE_MASK;
        d_.SelectPen(pen);
    }
    void SetBrush(const emf::LogBrush& b) override {
        TLogBrush brush;
        brush.Color = static_cast<TColor>(b.color);
        // Only the six standard hatches, 0 to 5, have a matching brush style. Any other style or
        // hatch is drawn as a solid brush in the same colour.
        if (b.style == emf::BS_NULL) brush.Style = bsClear;
        else if (b.style == emf::BS_HATCHED && b.hatch <= 5)
            brush.Style = static_cast<TBrushStyle>(bsHorizontal + b.hatch);
        else brush.Style = bsSolid;
        d_.SelectBrush(brush);
    }
    void SetFont(const emf::LogFont& f) override {
        TLogFont font;
        font.Height = f.height;
        font.Width = f.width;
        font.Escapement = f.escapement;
        font.Orientation = f.orientation;
        font.Weight = f.weight;
        font.Italic = f.italic;
        font.Underline = f.underline;
        font.StrikeOut = f.strikeOut;
        font.CharSet = f.charSet;
        font.OutPrecision = f.outPrecision;
        font.ClipPrecision = f.clipPrecision;
        font.Quality = f.quality;
        font.PitchAndFamily = f.pitchAndFamily;
        font.FaceName = Utf16ToUtf8(f.faceName);
        d_.SelectFont(font);
    }
    // The player places every text itself, so the device never uses its current position.
    void SetTextAlign(uint32_t a) override { d_.SetTextAlign(a & (TA_CENTER | TA_BASELINE | TA_RTLREADING)); }
    void SetBkMode(uint32_t m) override {
        if (m == TRANSPARENT || m == OPAQUE) d_.SetBkMode(static_cast<int>(m));
    }
    void SetTextColor(uint32_t c) override { d_.SetTextColor(static_cast<TColor>(c)); }
    void SetBkColor(uint32_t c) override { d_.SetBkColor(static_cast<TColor>(c)); }
    void SetRop2(uint32_t r) override { d_.SetROP2(static_cast<int>(r)); }
    void SetPolyFillMode(uint32_t m) override {
        if (m == ALTERNATE || m == WINDING) d_.SetPolyFillMode(static_cast<int>(m));
    }
    void SetArcDirection(uint32_t dir) override { d_.SetArcDirection(static_cast<int>(dir)); }
    void SetClip(const std::vector<emf::RectL>* rects) override {
        // A new clip replaces the previous one, so the starting clip is put back first and the
        // rectangles are then intersected with it. The picture can therefore narrow the caller's
        // clip but not draw outside it. A null list means the starting clip alone.
        d_.SelectClipRgn(hadClip_ ? &startClip_ : nullptr, RGN_COPY);
        if (!rects) return;
        // Target logical units to device units.
        std::vector<TRect> dev;
        const TMapping& m = d_.Mapping();
        for (const emf::RectL& r : *rects) {
            TPoint a = m.LPtoDP({r.left, r.top}), b = m.LPtoDP({r.right, r.bottom});
            dev.push_back({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)});
        }
        TRegion rgn = TRegion::FromRects(dev);
        d_.SelectClipRgn(&rgn, RGN_AND);
    }
    void MoveTo(emf::PointL p) override { d_.MoveTo(p.x, p.y); }
    void LineTo(emf::PointL p) override { d_.LineTo(p.x, p.y); }
    void Polyline(const std::vector<emf::PointL>& pts) override { d_.Polyline(Pts(pts)); }
    void Polygon(const std::vector<emf::PointL>& pts) override { d_.Polygon(Pts(pts)); }
    void PolyPolygon(const std::vector<emf::PointL>& pts, const std::vector<uint32_t>& counts) override {
        std::vector<int> c(counts.begin(), counts.end());
        d_.PolyPolygon(Pts(pts), c);
    }
    void Rectangle(const emf::RectL& r) override { d_.Rectangle(R(r)); }
    void RoundRect(const emf::RectL& r, int32_t w, int32_t h) override { d_.RoundRect(R(r), w, h); }
    void Ellipse(const emf::RectL& r) override { d_.Ellipse(R(r)); }
    void ArcShape(uint32_t type, const emf::RectL& r, emf::PointL a, emf::PointL b) override {
        TPoint s{a.x, a.y}, e{b.x, b.y};
        // Types other than pie and chord, EMR_ARCTO included, are drawn as a plain arc.
        if (type == emf::EMR_PIE) d_.Pie(R(r), s, e);
        else if (type == emf::EMR_CHORD) d_.Chord(R(r), s, e);
        else d_.Arc(R(r), s, e);
    }
    void TextOut(emf::PointL p, const std::u16string& text, uint32_t options, const emf::RectL* rect,
                 const std::vector<int32_t>& dx) override {
        // A local copy, so that the pointer handed to the device stays valid for the whole call.
        // Without a rectangle the device gets null, not an empty one.
        TRect rc = rect ? R(*rect) : TRect{};
        std::vector<int> adv(dx.begin(), dx.end());
        d_.ExtTextOut(p.x, p.y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &rc : nullptr, Utf16ToUtf8(text), adv);
    }
    void PatBlt(const emf::RectL& r, uint32_t rop) override { d_.PatBlt(R(r), rop); }
    void StretchBits(const emf::RectL& dst, const emf::DecodedDib& dib, const emf::RectL& src, uint32_t rop) override {
        TDibView v;
        v.Width = dib.width;
        v.Height = dib.height;
        // The decoded pixels take 4 bytes each with no row padding. The view only borrows them, so
        // it must not be used after this call.
        v.Stride = dib.width * 4;
        v.Bits = reinterpret_cast<const uint8_t*>(dib.pixels.data());
        d_.StretchDIBits(R(dst), R(src), v, rop);
    }
    void SetPixel(emf::PointL p, uint32_t color) override { d_.SetPixel(p.x, p.y, static_cast<TColor>(color)); }

private:
    static TRect R(const emf::RectL& r) { return {r.left, r.top, r.right, r.bottom}; }
    // Returns a temporary that lives until the end of the calling expression, which is long enough
    // for the spans the device methods take.
    static std::vector<TPoint> Pts(const std::vector<emf::PointL>& pts) {
        std::vector<TPoint> out;
        out.reserve(pts.size());
        for (const emf::PointL& p : pts) out.push_back({p.x, p.y});
        return out;
    }
    ICanvasDevice& d_;
    TRegion startClip_;
    bool hadClip_ = false;
};

}  // namespace

bool PlayEnhMetafile(ICanvasDevice& device, const uint8_t* data, size_t size, const TRect& rect) {
    // Checked before the device is touched, so a refused picture leaves its state unchanged.
    if (!emf::ValidateEmf(data, size, nullptr)) return false;
    // Restoring to this depth rather than by -1 also drops states that were saved during playback
    // and not restored.
    const int depth = device.SaveDC();
    const TPoint pos = device.GetCurrentPosition();
    bool ok;
    {
        DevicePlayTarget target(device);
        ok = emf::PlayEmf(data, size, target, ToRectL(rect));
    }
    device.RestoreDC(depth);
    // The current position is put back explicitly, so the caller finds it unchanged without
    // relying on the device to keep it in its saved state.
    device.MoveTo(pos.X, pos.Y);
    return ok;
}

// ---- TMetafile -----------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMetafile, TGraphic)
QMX_END_CLASS()
// clang-format on

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Drops the picture and its size. The save format and Inch stay as they were.
void TMetafile::Clear() {
    emf_.clear();
    mmWidth_ = mmHeight_ = 0;
    Changed();
}

// Sizes are kept in 0.01 mm, 2540 to the inch: a stored width of 5080 is two inches, or twice
// PixelsPerInch.
int TMetafile::GetWidth() const { return MulDiv(mmWidth_, PixelsPerInch, 2540); }
int TMetafile::GetHeight() const { return MulDiv(mmHeight_, PixelsPerInch, 2540); }
void TMetafile::SetWidth(int pixels) { SetMMWidth(MulDiv(pixels, 2540, PixelsPerInch)); }
void TMetafile::SetHeight(int pixels) { SetMMHeight(MulDiv(pixels, 2540, PixelsPerInch)); }
// Changes the stored size only; the frame in the header of emf_ stays as it is. TMetafileCanvas
// hands this size to Finish, which makes it the frame of the new picture.
void TMetafile::SetMMWidth(int v) {
    if (v != mmWidth_) {
        mmWidth_ = v;
        Changed();
    }
}
void TMetafile::SetMMHeight(int v) {
    if (v != mmHeight_) {
        mmHeight_ = v;
        Changed();
    }
}
// Chooses the format SaveToStream writes. In memory the picture is an EMF in both cases.
void TMetafile::SetEnhanced(bool v) {
    if (v != enhanced_) {
        enhanced_ = v;
        Changed();
    }
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
    ICanvasDevice* d = canvas.Device();
    if (!d || emf_.empty()) return;
    canvas.SaveDC();  // realises the canvas's objects; restored with them below
    PlayEnhMetafile(*d, emf_.data(), emf_.size(), rect);
    canvas.RestoreDC(-1);
}

void TMetafile::Assign(const TPersistent& source) {
    if (auto m = dynamic_cast<const TMetafile*>(&source)) {
        emf_ = m->emf_;
        mmWidth_ = m->mmWidth_;
        mmHeight_ = m->mmHeight_;
        enhanced_ = m->enhanced_;
        Inch = m->Inch;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::Adopt(std::vector<uint8_t> emf) {
    emf::Header h;
    // Validation comes before any member is changed, so when the exception is thrown the previous
    // picture is still whole. The length it returns cuts off any bytes after the end of the
    // picture.
    size_t n = emf::ValidateEmf(emf.data(), emf.size(), &h);
    if (!n) throw EInvalidGraphic("Invalid metafile");
    emf.resize(n);
    emf_ = std::move(emf);
    // The frame in the header replaces any size set earlier, so the size always describes the
    // picture just taken over.
    mmWidth_ = emf::Span(h.frame.left, h.frame.right);
    mmHeight_ = emf::Span(h.frame.top, h.frame.bottom);
    Changed();
}

void TMetafile::SetBytes(const uint8_t* data, size_t size) {
    Adopt(std::vector<uint8_t>(data, data + size));
    // Set after Adopt, so that data it rejects leaves the format unchanged.
    enhanced_ = true;
}

void TMetafile::SaveToStream(TStream& stream) const {
    if (enhanced_) {
        stream.WriteBuffer(emf_.data(), emf_.size());
    } else {
        // The WMF is made anew from the EMF at each save, so there is no second copy to keep in
        // step.
        std::vector<uint8_t> w = WmfBytes();
        stream.WriteBuffer(w.data(), w.size());
    }
}

void TMetafile::LoadFromStream(TStream& stream) {
    // Needed to measure what is left of the stream from the start of the picture, and to return
    // there for a WMF.
    const int64_t start = stream.GetPosition();
    uint8_t head[88];
    // 88 bytes are the smallest EMF header, and also enough for both WMF headers. A short WMF can
    // be smaller than that, so a partial read is not yet an error.
    size_t got = stream.Read(head, sizeof head);
    if (got >= 4 && emf::GetU32(head) == emf::EMR_HEADER) {
        if (got < 88 || emf::GetU32(head + 40) != emf::kEmfSignature) throw EInvalidGraphic("Invalid metafile");
        uint32_t total = emf::GetU32(head + 48);
        // The size comes from the data itself. It is checked against what the stream still holds
        // before a buffer of that size is allocated.
        if (total < 88 || static_cast<int64_t>(total) > stream.GetSize() - start)
            throw EInvalidGraphic("Invalid metafile");
        std::vector<uint8_t> buf(total);
        std::memcpy(buf.data(), head, 88);
        // The header is already in the buffer, so only the rest is read and the stream ends up
        // just after the picture.
        stream.ReadBuffer(buf.data() + 88, total - 88);
        Adopt(std::move(buf));
        enhanced_ = true;
        return;
    }
    // A WMF: its size comes from the header (words), after an optional placeable header.
    if (got < 18) throw EInvalidGraphic("Invalid metafile");
    // A placeable header is 22 bytes long and is recognised by its key. The standard header behind
    // it has 18 bytes, the minimum checked here and above.
    size_t metaStart = emf::GetU32(head) == 0x9AC6CDD7u ? 22 : 0;
    if (got < metaStart + 18) throw EInvalidGraphic("Invalid metafile");
    // The standard header gives the size in 16-bit words, itself included, so 9 is the smallest
    // valid value. With a placeable header, 100 words make 22 + 200 = 222 bytes. The 64-bit type
    // keeps the doubling from overflowing.
    uint64_t words = emf::GetU32(head + metaStart + 6);
    uint64_t total = metaStart + words * 2;
    if (words < 9 || static_cast<int64_t>(total) > stream.GetSize() - start) throw EInvalidGraphic("Invalid metafile");
    std::vector<uint8_t> buf(static_cast<size_t>(total));
    // The first read may have gone past the end of a small WMF, so the picture is read again from
    // its start. This leaves the stream just behind it.
    stream.SetPosition(start);
    stream.ReadBuffer(buf.data(), buf.size());
    std::vector<uint8_t> e = WmfToEmf(buf.data(), buf.size());
    if (e.empty()) throw EInvalidGraphic("Invalid metafile");
    // The units per inch stand at offset 14 of the placeable header, after the key, a handle and
    // the bounding box. Without that header Inch keeps its value.
    if (metaStart) Inch = emf::GetU16(buf.data() + 14);
    Adopt(std::move(e));
    // Remembers the format the picture came in, so that saving writes a WMF again.
    enhanced_ = false;
}

void TMetafile::SaveToFile(const std::string& fileName) const {
    TMemoryStream m;
    // The picture is built in memory first. If the conversion to WMF throws, the file has not been
    // touched.
    SaveToStream(m);
    m.SaveToFile(fileName);
}

void TMetafile::LoadFromFile(const std::string& fileName) {
    TMemoryStream m;
    m.LoadFromFile(fileName);
    LoadFromStream(m);
}

std::vector<uint8_t> TMetafile::WmfBytes() const {
    // An empty picture gives an empty result and is not passed to the converter.
    if (emf_.empty()) return {};
    return EmfToWmf(emf_.data(), emf_.size(), Inch);
}

void TMetafile::EnumRecords(const std::function<bool(uint32_t, const uint8_t*, size_t)>& f) const {
    emf::ForEachRecord(emf_.data(), emf_.size(),
                       [&](const emf::RecordView& r) { return f(r.Type(), r.Data(), r.Size()); });
}

// ---- TMetafileCanvas -------------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, ICanvasDevice* reference)
    : metafile_(metafile),
      device_(std::make_unique<TMetafileDevice>(reference, TSize{metafile.GetWidth(), metafile.GetHeight()})) {
    // Drawing on the canvas now goes to the recorder. The picture's size was read once when the
    // recorder was made, so setting it later does not change DeviceSize.
    SetDevice(device_.get());
}

TMetafileCanvas::~TMetafileCanvas() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the metafile keeps its previous picture.
    }
}

void TMetafileCanvas::Close() {
    if (closed_) return;
    // Set before the work starts. If Finish or Adopt throws, the destructor's call to Close
    // returns at once instead of finishing a buffer that may already have been moved away.
    closed_ = true;
    // Detaches the canvas first, so that nothing more can be recorded once the picture is being
    // completed.
    SetDevice(nullptr);
    // The size in force now becomes the frame, and Adopt reads it back from there. If none was
    // set, the frame comes from the drawing's bounds and the metafile takes its size from those.
    std::vector<uint8_t> bytes = device_->Finish(metafile_.GetMMWidth(), metafile_.GetMMHeight());
    const bool enhanced = metafile_.GetEnhanced();
    metafile_.Adopt(std::move(bytes));
    metafile_.SetEnhanced(enhanced);
}

}  // namespace qmx
