// Enhanced-metafile reader and player. Input is untrusted (page files,
// clipboard, files of other programs): every size, count, offset and object
// index is checked before use; what does not fit is skipped.
#include "platform/graphics/emf_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <variant>

namespace qmx::emf {

// ---- header and records -------------------------------------------------------------

size_t ValidateEmf(const uint8_t* data, size_t size, Header* header) {
    // Tests the fixed header, then walks the record chain. The result is the usable length in
    // bytes, or 0 when the header doesn't hold. header is written only on success and may be null
    // if the caller needs just the length. The null and size tests come first because the reads
    // below rely on 88 bytes being there.
    if (!data || size < 88) return 0;
    if (GetU32(data) != EMR_HEADER) return 0;
    uint32_t hsize = GetU32(data + 4);
    // The header record must lie inside the data and be at least 88 bytes long, so fields below
    // that offset can be read without further tests.
    if (hsize < 88 || (hsize & 3) || hsize > size) return 0;
    if (GetU32(data + 40) != kEmfSignature) return 0;
    RecordView h(EMR_HEADER, data, hsize);
    Header hd;
    hd.bounds = h.Rect(8);
    hd.frame = h.Rect(24);
    hd.bytes = h.U32(48);
    hd.records = h.U32(52);
    hd.handles = static_cast<uint16_t>(h.U32(56) & 0xFFFF);
    hd.deviceCx = h.I32(72);
    hd.deviceCy = h.I32(76);
    hd.millimetersCx = h.I32(80);
    hd.millimetersCy = h.I32(84);
    // The micrometre fields exist only in headers of 108 bytes or more. PxPerMm uses them when
    // they are positive and otherwise falls back to millimetres.
    if (hsize >= 108) {
        hd.micrometersCx = h.I32(100);
        hd.micrometersCy = h.I32(104);
    }
    uint32_t nDesc = h.U32(60), offDesc = h.U32(64);
    // The description has to lie inside the header record, behind its first 88 bytes. One that
    // doesn't fit is left out, and the metafile still counts as valid.
    if (nDesc && offDesc >= 88 && h.HasArray(offDesc, nDesc, 2)) {
        for (uint32_t i = 0; i < nDesc; ++i)
            hd.description.push_back(static_cast<char16_t>(GetU16(data + offDesc + 2 * i)));
    }
    // Walk the chain to find where the metafile really ends.
    size_t pos = 0, end = 0;
    // The first record is the header tested above, so end is at least hsize after one step. A
    // length that is below 8, not a multiple of 4 or beyond the data ends the walk behind the last
    // whole record. With size 300 and stated lengths 108, 40 and 200, the third exceeds the 152
    // bytes left, so end is 148. The minimum of 8 also guarantees that pos advances.
    while (pos + 8 <= size) {
        uint32_t type = GetU32(data + pos);
        uint32_t len = GetU32(data + pos + 4);
        if (len < 8 || (len & 3) || len > size - pos) break;
        pos += len;
        end = pos;
        if (type == EMR_EOF) break;
    }
    // The size stated in the header can only shorten the result. A value past the last whole
    // record, or smaller than the header, is ignored.
    if (hd.bytes >= hsize && hd.bytes <= end) end = hd.bytes;
    if (header) *header = std::move(hd);
    return end;
}

bool ReadLogFont(const RecordView& r, size_t off, LogFont& f) {
    // The font description is 28 bytes of fields followed by 32 UTF-16 units of face name, 92
    // bytes in all. If they don't fit in the record, f stays untouched.
    if (!r.Has(off, 92)) return false;
    const uint8_t* p = r.Data() + off;
    f.height = GetI32(p);
    f.width = GetI32(p + 4);
    f.escapement = GetI32(p + 8);
    f.orientation = GetI32(p + 12);
    f.weight = GetI32(p + 16);
    f.italic = p[20];
    f.underline = p[21];
    f.strikeOut = p[22];
    f.charSet = p[23];
    f.outPrecision = p[24];
    f.clipPrecision = p[25];
    f.quality = p[26];
    f.pitchAndFamily = p[27];
    f.faceName.clear();
    // A name that fills all 32 units has no terminating zero, so the count bounds the loop as
    // well.
    for (int i = 0; i < 32; ++i) {
        char16_t c = static_cast<char16_t>(GetU16(p + 28 + 2 * i));
        if (!c) break;
        f.faceName.push_back(c);
    }
    return true;
}

// ---- bitmaps -------------------------------------------------------------------------

namespace {

// Counts the zero bits below the lowest set bit: 0x03E0 gives 5. Without the early return, a zero
// mask would loop for ever.
int MaskShift(uint32_t m) {
    int s = 0;
    if (!m) return 0;
    while (!(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}
int MaskBits(uint32_t m) {
    int n = 0;
    while (m) {
        n += m & 1;
        m >>= 1;
    }
    return n;
}
// Brings one masked channel to 0..255. Narrow channels are scaled with rounding, so that full
// intensity reaches 255: with 5 bits, 31 gives (31 * 255 + 15) / 31 = 255 and 16 gives 132.
// Channels wider than 8 bits keep their top 8. A zero mask gives 0.
uint32_t Channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    uint32_t x = (v & mask) >> MaskShift(mask);
    int bits = MaskBits(mask);
    if (bits >= 8) return x >> (bits - 8);
    return bits ? (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1) : 0;
}

}  // namespace

bool DecodeDib(const RecordView& r, uint32_t bmiOff, uint32_t bmiSize, uint32_t bitsOff, uint32_t bitsSize,
               uint32_t usage, DecodedDib& out) {
    // Decodes a bitmap stored inside the record into top-down pixels with red in bits 16 to 23 and
    // blue in the low byte. The checks all come before the first write to out, so a false result
    // leaves it unchanged.
    if (!r.Has(bmiOff, bmiSize) || !r.Has(bitsOff, bitsSize) || bmiSize < 12) return false;
    const uint8_t* bmi = r.Data() + bmiOff;
    uint32_t hdr = GetU32(bmi);
    if (hdr > bmiSize) return false;
    int64_t width, height;
    uint32_t bpp, compression = BI_RGB, clrUsed = 0;
    size_t palEntry;
    // Two header families are read: the 12-byte one with 16-bit sizes and 3-byte palette entries,
    // and those from 40 bytes up with 32-bit sizes and 4-byte entries. Other sizes are refused.
    if (hdr == 12) {
        width = GetU16(bmi + 4);
        height = GetI16(bmi + 6);
        bpp = GetU16(bmi + 10);
        palEntry = 3;
    } else if (hdr >= 40) {
        width = GetI32(bmi + 4);
        height = GetI32(bmi + 8);
        bpp = GetU16(bmi + 14);
        compression = GetU32(bmi + 16);
        clrUsed = GetU32(bmi + 32);
        palEntry = 4;
    } else {
        return false;
    }
    // A negative height marks rows stored from the top down. The sizes are int64_t, so negating
    // the smallest 32-bit height can't overflow. The pixel limit that follows bounds the
    // allocation further down, since both sizes come from the file.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxDibPixels)
        return false;
    if (compression != BI_RGB && compression != BI_BITFIELDS) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) return false;
    // Entries the table doesn't supply stay 0, and with 256 slots an 8-bit index can't leave the
    // array. A colour count of 0 stands for a full table, and a count too large for the depth is
    // cut: 4 bits allow 16 entries.
    std::array<uint32_t, 256> pal{};
    if (bpp <= 8) {
        uint32_t n = clrUsed ? clrUsed : (1u << bpp);
        if (n > (1u << bpp)) n = 1u << bpp;
        for (uint32_t i = 0; i < n; ++i) {
            size_t off = hdr + i * (usage == DIB_PAL_COLORS ? 2 : palEntry);
            if (usage == DIB_PAL_COLORS) {
                // No logical palette on the target: the index becomes a grey level.
                if (off + 2 > bmiSize) break;
                uint32_t g = GetU16(bmi + off) & 0xFF;
                pal[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
            } else {
                if (off + 3 > bmiSize) break;
                pal[i] = 0xFF000000u | (uint32_t(bmi[off + 2]) << 16) | (uint32_t(bmi[off + 1]) << 8) | bmi[off];
            }
        }
    }
    // Default layouts are 5-5-5 for 16 bits and one byte per channel for 32 bits.
    uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    if (bpp == 32) {
        rm = 0xFF0000;
        gm = 0xFF00;
        bm = 0xFF;
    }
    // The record's own masks replace the defaults. They follow a 40-byte header directly and are
    // part of headers from 52 bytes up, so both cases read them at offset 40.
    if (compression == BI_BITFIELDS) {
        size_t moff = hdr >= 52 ? 40 : hdr;
        if (moff + 12 > bmiSize) return false;
        rm = GetU32(bmi + moff);
        gm = GetU32(bmi + moff + 4);
        bm = GetU32(bmi + moff + 8);
    }
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits make 72 bits, hence 12 bytes.
    // Comparing all rows with bitsSize here is what lets the pixel loop read without a test per
    // pixel.
    uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    if (stride * static_cast<uint64_t>(height) > bitsSize) return false;
    const uint8_t* bits = r.Data() + bitsOff;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.assign(static_cast<size_t>(width * height), 0);
    for (int64_t y = 0; y < height; ++y) {
        // The output is top-down either way; for a bottom-up bitmap, output row 0 comes from the
        // last stored row.
        const uint8_t* row = bits + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        uint32_t* dst = out.pixels.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t c;
            switch (bpp) {
                // Packed pixels start at the high end of a byte: with 1 bit, x = 0 is bit 7; with
                // 4 bits, even x is the upper half.
                case 1: c = pal[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: c = pal[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
                case 8: c = pal[row[x]]; break;
                case 16: {
                    uint32_t v = GetU16(row + 2 * x);
                    c = 0xFF000000u | (Channel(v, rm) << 16) | (Channel(v, gm) << 8) | Channel(v, bm);
                    break;
                }
                case 24:
                    c = 0xFF000000u | (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x];
                    break;
                default: {
                    uint32_t v = GetU32(row + 4 * x);
                    c = 0xFF000000u | (Channel(v, rm) << 16) | (Channel(v, gm) << 8) | Channel(v, bm);
                    break;
                }
            }
            dst[x] = c;
        }
    }
    return true;
}

// ---- player ---------------------------------------------------------------------------

namespace {

struct DPoint {
    double x = 0, y = 0;
};

// Coordinates stay in double through all transforms and are rounded only on their way to the
// target, so chained transforms don't pile up rounding errors.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    DPoint Map(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    // True for shear as well as rotation. Boxes then stop being axis-parallel, and the shape code
    // switches to polygons. The tolerance absorbs rounding noise from multiplied matrices.
    bool Rotated() const { return std::abs(b) > 1e-12 || std::abs(c) > 1e-12; }
    double Det() const { return a * d - b * c; }
};

// Order matters: the result applies first, then then. Doubling followed by a shift of 5 takes x =
// 3 to 11, while the shift followed by doubling takes it to 16.
Affine Multiply(const Affine& first, const Affine& then) {
    Affine r;
    r.a = then.a * first.a + then.c * first.b;
    r.b = then.b * first.a + then.d * first.b;
    r.c = then.a * first.c + then.c * first.d;
    r.d = then.b * first.c + then.d * first.d;
    r.e = then.a * first.e + then.c * first.f + then.e;
    r.f = then.b * first.e + then.d * first.f + then.f;
    return r;
}

// With coordinates held to 2^27 either way, the sum or difference of two of them still fits
// int32_t.
constexpr double kCoordLimit = 1 << 27;

// NaN and infinity become 0 and far values are clamped before the conversion, because an
// out-of-range double has no defined integer result. Halves round away from zero.
int32_t ToInt(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -kCoordLimit, kCoordLimit);
    return static_cast<int32_t>(std::lround(v));
}
PointL ToPoint(DPoint p) { return {ToInt(p.x), ToInt(p.y)}; }

using Object = std::variant<std::monostate, LogPen, LogBrush, LogFont>;

// One subpath. Its points are already in target coordinates, mapped with the transform in force
// when they were added, so a later transform change doesn't move them.
struct Figure {
    std::vector<DPoint> pts;
    bool closed = false;
};

// Device-context state saved by SAVEDC.
struct State {
    // EMR_SAVEDC copies this struct whole and EMR_RESTOREDC brings it back. Pen, font and cur are
    // kept in the file's logical units, unlike clip. The object table and the path live in Player
    // instead, so a restore leaves them alone.
    XForm world;
    uint32_t mapMode = MM_TEXT;
    PointL winOrg, winExt{1, 1}, vpOrg, vpExt{1, 1};
    LogPen pen;
    LogBrush brush;
    LogFont font;
    uint32_t textAlign = 0, bkMode = OPAQUE, textColor = 0, bkColor = 0xFFFFFF, rop2 = 13, polyFill = ALTERNATE,
             arcDir = AD_COUNTERCLOCKWISE;
    // When set, an empty clip list lets nothing through; when not set, there is no limit, whatever
    // clip holds.
    bool clipped = false;
    std::vector<RectL> clip;  // target pixels, disjoint
    DPoint cur;  // logical
};

// Caps on growth driven by file content. Combine and SubtractAll cut their lists to the first,
// EMR_SAVEDC ignores saves beyond the second, and PathLine and PathFigure drop points beyond the
// third.
constexpr size_t kMaxClipRects = 4096;
constexpr size_t kMaxSaveDepth = 1024;
constexpr size_t kMaxPathPoints = 1 << 20;

// Rectangles that don't overlap give a result with right <= left or bottom <= top, so callers have
// to pass it through EmptyRect before use.
RectL Intersect(const RectL& a, const RectL& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool EmptyRect(const RectL& r) { return r.right <= r.left || r.bottom <= r.top; }

// a minus b as disjoint rectangles.
void Subtract(const RectL& a, const RectL& b, std::vector<RectL>& out) {
    // The strips above and below the overlap take the full width of a, and those at its sides only
    // the overlap's height, so no pixel is listed twice. Taking {2,3,5,7} from {0,0,10,10} gives
    // {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {5,3,10,7}.
    RectL i = Intersect(a, b);
    if (EmptyRect(i)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Runs the remainder of a through one rectangle of b after the other. One step can split a
// rectangle into four, so the list is cut after each step and not only at the end.
std::vector<RectL> SubtractAll(const std::vector<RectL>& a, const std::vector<RectL>& b) {
    std::vector<RectL> cur = a;
    for (const RectL& r : b) {
        std::vector<RectL> next;
        for (const RectL& x : cur) Subtract(x, r, next);
        cur.swap(next);
        if (cur.size() > kMaxClipRects) cur.resize(kMaxClipRects);
    }
    return cur;
}

// Combines two rectangle lists by region mode. OR appends only the part of b outside a, and XOR
// joins the two differences, so disjoint inputs give a disjoint result. An unlisted mode acts as a
// copy of b.
std::vector<RectL> Combine(const std::vector<RectL>& a, const std::vector<RectL>& b, uint32_t mode) {
    std::vector<RectL> out;
    switch (mode) {
        case RGN_AND:
            for (const RectL& x : a)
                for (const RectL& y : b) {
                    RectL i = Intersect(x, y);
                    if (!EmptyRect(i) && out.size() < kMaxClipRects) out.push_back(i);
                }
            return out;
        case RGN_OR:
            out = a;
            for (const RectL& r : SubtractAll(b, a)) out.push_back(r);
            break;
        case RGN_XOR:
            out = SubtractAll(a, b);
            for (const RectL& r : SubtractAll(b, a)) out.push_back(r);
            break;
        case RGN_DIFF: out = SubtractAll(a, b); break;
        default: out = b; break;
    }
    if (out.size() > kMaxClipRects) out.resize(kMaxClipRects);
    return out;
}

class Player {
public:
    // Works out play_, the fixed mapping from the reference device's pixels to dest, then the
    // first full transform. t and h are kept by reference and must outlive the player.
    Player(PlayTarget& t, const Header& h, const RectL& dest) : t_(t), h_(h) {
        objects_.resize(std::max<size_t>(h.handles, 1));
        // Reference device pixels per 0.01 mm.
        pxPerMmX_ = PxPerMm(h.deviceCx, h.millimetersCx, h.micrometersCx);
        // Both factors are pixels per millimetre. The frame is stored in hundredths of a
        // millimetre, hence the division by 100 below.
        pxPerMmY_ = PxPerMm(h.deviceCy, h.millimetersCy, h.micrometersCy);
        double fl = h.frame.left * pxPerMmX_ / 100.0, ft = h.frame.top * pxPerMmY_ / 100.0;
        double fw = (static_cast<double>(h.frame.right) - h.frame.left) * pxPerMmX_ / 100.0;
        double fh = (static_cast<double>(h.frame.bottom) - h.frame.top) * pxPerMmY_ / 100.0;
        // Without a usable frame the bounds stand in. They are inclusive device pixels, so 0..99
        // is 100 pixels wide, which is why 1 is added.
        if (!(fw > 0) || !(fh > 0)) {
            fl = h.bounds.left;
            ft = h.bounds.top;
            fw = static_cast<double>(h.bounds.right) - h.bounds.left + 1;
            fh = static_cast<double>(h.bounds.bottom) - h.bounds.top + 1;
        }
        if (!(fw > 0)) fw = 1;
        if (!(fh > 0)) fh = 1;
        // Our own pictures map 1:1 when the frame is a whole number of pixels.
        fl = SnapPixel(fl);
        ft = SnapPixel(ft);
        fw = SnapPixel(fw);
        fh = SnapPixel(fh);
        // Scales the frame to dest and shifts its top left corner onto that of dest. A frame from
        // 10 to 110 and a dest from 50 to 250 give a = 2 and e = 50 - 20 = 30, so 10 lands on 50
        // and 110 on 250.
        play_.a = (static_cast<double>(dest.right) - dest.left) / fw;
        play_.d = (static_cast<double>(dest.bottom) - dest.top) / fh;
        play_.e = dest.left - fl * play_.a;
        play_.f = dest.top - ft * play_.d;
        UpdateTransform();
    }

    void Start() {
        // Sets the target to the defaults the records assume. This has to precede the first
        // Record, since the target may still carry settings from earlier drawing.
        t_.SetPen(Scaled(s_.pen));
        t_.SetBrush(s_.brush);
        t_.SetFont(Scaled(s_.font));
        t_.SetTextAlign(0);
        t_.SetBkMode(OPAQUE);
        t_.SetTextColor(0);
        t_.SetBkColor(0xFFFFFF);
        t_.SetRop2(13);
        t_.SetPolyFillMode(ALTERNATE);
        t_.SetArcDirection(AD_COUNTERCLOCKWISE);
        t_.SetClip(nullptr);
    }

    void Record(const RecordView& r);

private:
    // Micrometres are preferred as the finer measure: 1920 pixels on 508000 micrometres give about
    // 3.78. Without usable sizes, 96 pixels per inch are assumed.
    static double PxPerMm(int32_t px, int32_t mm, int32_t um) {
        if (px > 0 && um > 0) return px * 1000.0 / um;
        if (px > 0 && mm > 0) return static_cast<double>(px) / mm;
        return 96.0 / 25.4;
    }
    // Frames are stored in whole hundredths of a millimetre, so pixel sizes come back slightly
    // off: 2646 units at 96 pixels per inch make 100.006. Snapping that to 100 gives a scale of
    // exactly 1 on a dest 100 pixels wide.
    static double SnapPixel(double v) {
        double r = std::round(v);
        return std::abs(v - r) < 0.05 ? r : v;
    }

    // ---- transform
    void UpdateTransform() {
        // Rebuilds xf_ from the world transform, the mapping mode with its origins and extents,
        // and play_. It has to run after a change to any of these, because mapping, pen and font
        // scaling and ArcDir read only xf_.
        Affine world{s_.world.m11, s_.world.m12, s_.world.m21, s_.world.m22, s_.world.dx, s_.world.dy};
        double sx = 1, sy = 1;
        double unit = 0;  // millimetres per logical unit for the fixed modes
        switch (s_.mapMode) {
            case MM_LOMETRIC: unit = 0.1; break;
            case MM_HIMETRIC: unit = 0.01; break;
            case MM_LOENGLISH: unit = 0.254; break;
            case MM_HIENGLISH: unit = 0.0254; break;
            case MM_TWIPS: unit = 25.4 / 1440; break;
            case MM_ISOTROPIC:
            case MM_ANISOTROPIC:
                sx = s_.winExt.x ? static_cast<double>(s_.vpExt.x) / s_.winExt.x : 1;
                sy = s_.winExt.y ? static_cast<double>(s_.vpExt.y) / s_.winExt.y : 1;
                // Both axes take the smaller scale, and each keeps its own sign: 2 and -3 become 2
                // and -2.
                if (s_.mapMode == MM_ISOTROPIC) {
                    double m = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(m, sx);
                    sy = std::copysign(m, sy);
                }
                break;
            default: break;
        }
        // In the fixed modes y grows upwards, hence the negative sign. With MM_LOENGLISH at 96
        // pixels per inch, one unit is 0.254 mm or 0.96 pixels, so y = -100 lies 96 pixels below
        // the origin.
        if (unit > 0) {
            sx = unit * pxPerMmX_;
            sy = -unit * pxPerMmY_;
        }
        // Written out, this is (x - winOrg) * scale + vpOrg. With window origin 100, scale 2 and
        // viewport origin 10, the offset is -190 and x = 150 maps to 110.
        Affine page{sx, 0, 0, sy, s_.vpOrg.x - s_.winOrg.x * sx, s_.vpOrg.y - s_.winOrg.y * sy};
        // Logical points pass the world transform first, then the page mapping, then play_.
        xf_ = Multiply(Multiply(world, page), play_);
        // Extreme factors from the file can overflow the products. Falling back to play_ keeps
        // infinities and NaN of that origin out of later drawing.
        if (!std::isfinite(xf_.a) || !std::isfinite(xf_.b) || !std::isfinite(xf_.c) || !std::isfinite(xf_.d) ||
            !std::isfinite(xf_.e) || !std::isfinite(xf_.f))
            xf_ = play_;
    }
    DPoint Map(double x, double y) const { return xf_.Map(x, y); }
    PointL MapPt(double x, double y) const { return ToPoint(Map(x, y)); }
    // A negative scale swaps the corners, so they are sorted again and the target gets left <=
    // right and top <= bottom.
    RectL MapRect(const RectL& r) const {
        PointL a = MapPt(r.left, r.top), b = MapPt(r.right, r.bottom);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    RectL MapDeviceRect(const RectL& r) const {  // region data: reference device units
        PointL a = ToPoint(play_.Map(r.left, r.top)), b = ToPoint(play_.Map(r.right, r.bottom));
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // The length of a logical unit vector after mapping, which stays right under rotation, where
    // xf_.a alone would shrink towards 0.
    double ScaleX() const { return std::hypot(xf_.a, xf_.b); }
    double ScaleY() const { return std::hypot(xf_.c, xf_.d); }

    LogPen Scaled(LogPen p) const {
        // Widths are logical units (0: one pixel), except for cosmetic extended pens.
        if (p.width > 0 && !p.cosmetic) {
            // Pens have a single width, so the two axis scales are averaged: width 3 with scales 2
            // and 4 becomes 9. The minimum of 1 keeps a thin pen from turning into width 0.
            double w = p.width * (ScaleX() + ScaleY()) / 2;
            p.width = std::max(1, ToInt(w));
        }
        // A dash or gap that rounded to 0 would vanish, so each keeps at least one pixel.
        for (uint32_t& d : p.dashes) d = static_cast<uint32_t>(std::max(1, ToInt(d * ScaleX())));
        return p;
    }
    // The sign of the height is kept because it tells character height (negative) from cell
    // height. A height or width of 0 asks for a default size and passes through unscaled; other
    // values stay at least 1 in size.
    LogFont Scaled(LogFont f) const {
        double sy = ScaleY();
        if (f.height) f.height = (f.height < 0 ? -1 : 1) * std::max(1, ToInt(std::abs(f.height) * sy));
        if (f.width) f.width = std::max(1, ToInt(std::abs(f.width) * ScaleX()));
        if (xf_.Rotated()) {
            // Font angles are tenths of a degree, so a quarter turn counter-clockwise adds 900.
            // xf_.b is negated because y grows downwards on the target.
            double ang = std::atan2(-xf_.b, xf_.a) * 1800.0 / M_PI;  // counter-clockwise on screen
            f.escapement += ToInt(ang);
            f.orientation += ToInt(ang);
        }
        return f;
    }

    // ---- state pushes
    void PushPen() { t_.SetPen(Scaled(s_.pen)); }
    void PushFont() { t_.SetFont(Scaled(s_.font)); }
    // Sends the restored drawing settings to the target after EMR_RESTOREDC. xf_ must be up to
    // date by then, as the scaled pen and font and the arc direction depend on it.
    void PushAll() {
        PushPen();
        t_.SetBrush(s_.brush);
        PushFont();
        t_.SetTextAlign(s_.textAlign);
        t_.SetBkMode(s_.bkMode);
        t_.SetTextColor(s_.textColor);
        t_.SetBkColor(s_.bkColor);
        t_.SetRop2(s_.rop2);
        t_.SetPolyFillMode(s_.polyFill);
        t_.SetArcDirection(ArcDir());
        PushClip();
    }
    // Null lifts the clip, whereas a pointer to an empty list is a clip that lets nothing through.
    void PushClip() { t_.SetClip(s_.clipped ? &s_.clip : nullptr); }
    // A transform with a negative determinant mirrors the picture and thereby reverses the sense
    // of arcs, so the direction is swapped for the target. s_.arcDir itself stays as the file set
    // it.
    uint32_t ArcDir() const {
        bool flip = xf_.Det() < 0;
        return (s_.arcDir == AD_CLOCKWISE) != flip ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
    }
    // Besides the transform itself, the pen width, the font size and the arc direction depend on
    // xf_, so they are sent again. The clip isn't, since it is already in target pixels.
    void TransformChanged() {
        UpdateTransform();
        PushPen();
        PushFont();
        t_.SetArcDirection(ArcDir());
    }

    // Merges a region in target pixels into the current clip by region mode and sends the result
    // to the target.
    void ClipWith(const std::vector<RectL>& rgn, uint32_t mode) {
        if (mode == RGN_COPY) {
            s_.clipped = true;
            s_.clip = rgn;
        } else {
            if (!s_.clipped) {
                // No clip means everything: AND/COPY take the new region, the
                // others are taken against a very large rectangle.
                if (mode == RGN_AND) {
                    s_.clip = rgn;
                    s_.clipped = true;
                    PushClip();
                    return;
                }
                // This rectangle reaches to 2^28, beyond the 2^27 to which ToInt holds
                // coordinates, so it covers any mapped shape.
                s_.clip = {RectL{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28}};
            }
            s_.clip = Combine(s_.clip, rgn, mode);
            s_.clipped = true;
        }
        PushClip();
    }

    // ---- path
    void PathMove(DPoint p) {
        // Starts a new figure, unless the last one is still without points and can be used.
        if (path_.empty() || !path_.back().pts.empty()) path_.push_back({});
        path_.back().pts.push_back(p);
    }
    // Adds a mapped point to the open figure. Without any figure the line begins at s_.cur, so
    // callers must update s_.cur only after this call, or the first segment would collapse to a
    // point.
    void PathLine(DPoint p) {
        if (pathPoints_ >= kMaxPathPoints) return;
        if (path_.empty()) path_.push_back({{Map(s_.cur.x, s_.cur.y)}, false});
        else if (path_.back().closed) path_.push_back({{path_.back().pts.front()}, false});
        path_.back().pts.push_back(p);
        ++pathPoints_;
    }
    // Adds a finished figure whole or, if it would pass the limit, not at all, so no shape ends up
    // cut short.
    void PathFigure(std::vector<DPoint> pts, bool closed) {
        if (pathPoints_ + pts.size() > kMaxPathPoints) return;
        pathPoints_ += pts.size();
        path_.push_back({std::move(pts), closed});
    }
    // Polyline doesn't close its shape, so the first point of a closed figure is repeated at the
    // end. Figures of a single point draw nothing.
    void StrokePath() {
        for (const Figure& f : path_) {
            std::vector<PointL> pts;
            for (DPoint p : f.pts) pts.push_back(ToPoint(p));
            if (f.closed && !pts.empty()) pts.push_back(pts.front());
            if (pts.size() >= 2) t_.Polyline(pts);
        }
    }
    // All figures go out in one call, so the polygon fill mode applies to them together and an
    // inner figure can form a hole. Open figures are filled as if closed.
    void FillPath() {
        std::vector<PointL> pts;
        std::vector<uint32_t> counts;
        for (const Figure& f : path_) {
            if (f.pts.size() < 2) continue;
            for (DPoint p : f.pts) pts.push_back(ToPoint(p));
            counts.push_back(static_cast<uint32_t>(f.pts.size()));
        }
        if (counts.empty()) return;
        // Filling must not draw an outline, so a null pen is set for this one call. PushPen then
        // brings back the selected pen, which StrokePath needs when it runs next.
        LogPen none;
        none.style = PS_NULL;
        t_.SetPen(none);
        t_.PolyPolygon(pts, counts);
        PushPen();
    }

    // Ellipse outline as a polygon (rotated transforms and paths).
    std::vector<DPoint> EllipsePoints(const RectL& r, double a0 = 0, double sweep = 2 * M_PI) const {
        // Gives 65 points for 64 equal steps of the angle, already mapped to the target; over a
        // full turn the last repeats the first. Angles run counter-clockwise from the right, and
        // the sine is subtracted because logical y is taken to grow downwards.
        double cx = (static_cast<double>(r.left) + r.right) / 2, cy = (static_cast<double>(r.top) + r.bottom) / 2;
        double rx = (static_cast<double>(r.right) - r.left) / 2, ry = (static_cast<double>(r.bottom) - r.top) / 2;
        int n = 64;
        std::vector<DPoint> pts;
        for (int i = 0; i <= n; ++i) {
            double t = a0 + sweep * i / n;
            pts.push_back(Map(cx + rx * std::cos(t), cy - ry * std::sin(t)));
        }
        return pts;
    }

    // Appends 16 points of a cubic curve and leaves out p0, which the caller already has in out.
    // At i = 16, u is 0 and the point is exactly p3, so joined curves meet without a gap.
    static void Bezier(std::vector<DPoint>& out, DPoint p0, DPoint p1, DPoint p2, DPoint p3) {
        const int n = 16;
        for (int i = 1; i <= n; ++i) {
            double t = static_cast<double>(i) / n, u = 1 - t;
            out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                           u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    }

    // Points of a POLY* record: 16- or 32-bit, at off, count n (checked).
    bool ReadPoints(const RecordView& r, size_t off, uint32_t n, bool small, std::vector<DPoint>& out) const {
        // The array is checked against the record before reserve, so a huge count in a short
        // record costs no memory. On failure out stays as it was.
        size_t es = small ? 4 : 8;
        if (!r.HasArray(off, n, es)) return false;
        out.clear();
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            double x = small ? r.I16(off + i * es) : r.I32(off + i * es);
            double y = small ? r.I16(off + i * es + 2) : r.I32(off + i * es + 4);
            out.push_back({x, y});
        }
        return true;
    }
    // For direct drawing: points are rounded to whole pixels.
    std::vector<PointL> MapPoints(const std::vector<DPoint>& in) const {
        std::vector<PointL> out;
        out.reserve(in.size());
        for (DPoint p : in) out.push_back(MapPt(p.x, p.y));
        return out;
    }
    // For paths: points keep their fractions, and StrokePath and FillPath round them later.
    std::vector<DPoint> MapD(const std::vector<DPoint>& in) const {
        std::vector<DPoint> out;
        out.reserve(in.size());
        for (DPoint p : in) out.push_back(Map(p.x, p.y));
        return out;
    }

    void PolyRecord(const RecordView& r, uint32_t type, bool small);
    void PolyPolyRecord(const RecordView& r, bool polygon, bool small);
    void ShapeRecord(const RecordView& r);
    void TextRecord(const RecordView& r, bool wide);
    void BltRecord(const RecordView& r);
    void CreateObject(const RecordView& r);
    void SelectObject(uint32_t index);
    std::vector<RectL> ReadRegion(const RecordView& r, size_t off, uint32_t cb) const;

    PlayTarget& t_;
    const Header& h_;
    double pxPerMmX_ = 1, pxPerMmY_ = 1;
    // play_ is fixed by the constructor; xf_ is derived by UpdateTransform and isn't part of
    // State, so a restore has to recompute it.
    Affine play_, xf_;
    State s_;
    std::vector<State> saved_;
    // Indexed by the handle numbers used in the records. Slot 0 can't be created or selected, and
    // deleted slots hold monostate.
    std::vector<Object> objects_;
    // True between EMR_BEGINPATH and EMR_ENDPATH. Shapes then go into path_ and not to the target;
    // the path stays there after the end, until a record uses or clears it.
    bool inPath_ = false;
    std::vector<Figure> path_;
    // Running total over all figures for the kMaxPathPoints test; it must be reset together with
    // path_.
    size_t pathPoints_ = 0;
};

// Handles the single-figure records. The 16-bit kinds arrive under the type of their 32-bit twin,
// so only small tells them apart. The count is at 24, behind the bounds, and the points follow at
// 28.
void Player::PolyRecord(const RecordView& r, uint32_t type, bool small) {
    uint32_t n = r.U32(24);
    std::vector<DPoint> pts;
    if (!ReadPoints(r, 28, n, small, pts)) return;
    bool to = type == EMR_POLYLINETO || type == EMR_POLYBEZIERTO;
    bool bez = type == EMR_POLYBEZIER || type == EMR_POLYBEZIERTO;
    // Curves are flattened in logical units and then treated like lines. The plain kind takes its
    // start from the first point, the other from the current position. Seven points make a start
    // and two curves, hence 1 + 2 * 16 = 33 points. Points left over after the last full group of
    // three are ignored.
    if (bez) {
        std::vector<DPoint> flat;
        size_t i = 0;
        DPoint start;
        if (to) start = s_.cur;
        else if (!pts.empty()) {
            start = pts[0];
            i = 1;
        } else return;
        flat.push_back(start);
        for (; i + 2 < pts.size(); i += 3) {
            Bezier(flat, flat.back(), pts[i], pts[i + 1], pts[i + 2]);
            if (flat.size() > kMaxPathPoints) break;
        }
        pts.swap(flat);
        // The start was needed only for the first curve. The code for the continuing kinds below
        // supplies the current position itself, so keeping it would double the point.
        if (to) pts.erase(pts.begin());
    }
    if (pts.empty()) return;
    if (type == EMR_POLYGON) {
        if (inPath_) PathFigure(MapD(pts), true);
        else if (pts.size() >= 2) t_.Polygon(MapPoints(pts));
        return;
    }
    if (to) {
        if (inPath_) {
            for (DPoint p : pts) PathLine(Map(p.x, p.y));
        } else {
            // The line starts at the current position. The target's own position is moved to the
            // end afterwards, because a following EMR_LINETO draws from there.
            std::vector<DPoint> all{s_.cur};
            all.insert(all.end(), pts.begin(), pts.end());
            t_.Polyline(MapPoints(all));
            t_.MoveTo(MapPt(pts.back().x, pts.back().y));
        }
        s_.cur = pts.back();
        return;
    }
    if (inPath_) PathFigure(MapD(pts), false);
    else if (pts.size() >= 2) t_.Polyline(MapPoints(pts));
}

void Player::PolyPolyRecord(const RecordView& r, bool polygon, bool small) {
    // The layout is the number of figures at 24, the total of points at 28, the counts from 32 on,
    // and the points straight behind the counts.
    uint32_t nPolys = r.U32(24), total = r.U32(28);
    if (!r.HasArray(32, nPolys, 4)) return;
    size_t ptsOff = 32 + static_cast<size_t>(nPolys) * 4;
    std::vector<DPoint> pts;
    if (!ReadPoints(r, ptsOff, total, small, pts)) return;
    std::vector<uint32_t> counts;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < nPolys; ++i) {
        uint32_t c = r.U32(32 + i * 4);
        sum += c;
        // Counts that claim more points than were read drop the whole record, so the slices below
        // can't run past pts. The 64-bit sum can't wrap before this test catches it.
        if (sum > total) return;
        counts.push_back(c);
    }
    if (inPath_) {
        // k is the index of each figure's first point: counts 4 and 3 take points 0 to 3 and 4 to
        // 6.
        size_t k = 0;
        for (uint32_t c : counts) {
            PathFigure(MapD({pts.begin() + k, pts.begin() + k + c}), polygon);
            k += c;
        }
        return;
    }
    if (polygon) {
        // Points not covered by the counts are cut off, so that the points and counts passed on
        // agree.
        std::vector<DPoint> used(pts.begin(), pts.begin() + static_cast<ptrdiff_t>(sum));
        t_.PolyPolygon(MapPoints(used), counts);
    } else {
        size_t k = 0;
        for (uint32_t c : counts) {
            if (c >= 2) t_.Polyline(MapPoints({pts.begin() + k, pts.begin() + k + c}));
            k += c;
        }
    }
}

void Player::ShapeRecord(const RecordView& r) {
    uint32_t type = r.Type();
    // The box ends at 24. A rounded rectangle adds its corner size up to 32, and the arc kinds two
    // radial points up to 40.
    size_t need = type == EMR_ROUNDRECT ? 32 : (type == EMR_RECTANGLE || type == EMR_ELLIPSE ? 24 : 40);
    if (!r.Has(0, need)) return;
    RectL box = r.Rect(8);
    bool rotated = xf_.Rotated();
    // Under rotation the box becomes a four-point polygon, because Rectangle and RoundRect can
    // only draw axis-parallel. A rotated rounded rectangle is drawn with square corners.
    if (type == EMR_RECTANGLE || (type == EMR_ROUNDRECT && rotated)) {
        std::vector<DPoint> pts{{double(box.left), double(box.top)},
                                {double(box.right), double(box.top)},
                                {double(box.right), double(box.bottom)},
                                {double(box.left), double(box.bottom)}};
        if (inPath_) PathFigure(MapD(pts), true);
        else if (rotated) t_.Polygon(MapPoints(pts));
        else t_.Rectangle(MapRect(box));
        return;
    }
    if (type == EMR_ROUNDRECT) {
        if (inPath_) {
            PathFigure(MapD({{double(box.left), double(box.top)},
                             {double(box.right), double(box.top)},
                             {double(box.right), double(box.bottom)},
                             {double(box.left), double(box.bottom)}}),
                       true);
            return;
        }
        PointL c = r.Point(24);
        // Rotation was handled above, so xf_.a and xf_.d alone are the axis scales here; a
        // mirrored axis makes them negative, hence the absolute values.
        t_.RoundRect(MapRect(box), ToInt(std::abs(c.x * xf_.a)), ToInt(std::abs(c.y * xf_.d)));
        return;
    }
    if (type == EMR_ELLIPSE) {
        if (inPath_) PathFigure(EllipsePoints(box), true);
        if (!inPath_ && rotated) {
            std::vector<PointL> pts;
            for (DPoint p : EllipsePoints(box)) pts.push_back(ToPoint(p));
            t_.Polygon(pts);
        } else if (!inPath_) {
            t_.Ellipse(MapRect(box));
        }
        return;
    }
    // Arc, chord, pie, arc-to: radial points.
    PointL st = r.Point(24), en = r.Point(32);
    double cx = (static_cast<double>(box.left) + box.right) / 2, cy = (static_cast<double>(box.top) + box.bottom) / 2;
    // Only the direction from the centre to each radial point counts, not its distance. y is
    // negated so that angles grow counter-clockwise.
    double a0 = std::atan2(-(st.y - cy), st.x - cx), a1 = std::atan2(-(en.y - cy), en.x - cx);
    double sweep = a1 - a0;
    // The sweep is brought to the sign of the arc direction. From 0 to a quarter turn it is a
    // quarter counter-clockwise, and minus three quarters clockwise. Equal angles give a full
    // turn. The unflipped s_.arcDir is right here, since these points pass through xf_, which does
    // any mirroring itself.
    if (s_.arcDir == AD_CLOCKWISE) {
        if (sweep >= 0) sweep -= 2 * M_PI;
    } else if (sweep <= 0) sweep += 2 * M_PI;
    std::vector<DPoint> arc = EllipsePoints(box, a0, sweep);
    if (type == EMR_ARCTO) {
        if (inPath_) {
            PathLine(arc.front());
            for (DPoint p : arc) PathLine(p);
        } else {
            std::vector<PointL> pts{MapPt(s_.cur.x, s_.cur.y)};
            for (DPoint p : arc) pts.push_back(ToPoint(p));
            t_.Polyline(pts);
            t_.MoveTo(pts.back());
        }
        // The new position is the arc's end in logical units.
        double rx = (static_cast<double>(box.right) - box.left) / 2,
               ry = (static_cast<double>(box.bottom) - box.top) / 2;
        // Kept in logical units like every other current position, so it is computed again from
        // the box and not taken from the mapped points.
        s_.cur = {cx + rx * std::cos(a0 + sweep), cy - ry * std::sin(a0 + sweep)};
        return;
    }
    if (inPath_) {
        // A pie runs through its centre, so that comes first. Pie and chord are closed figures, a
        // plain arc stays open.
        if (type == EMR_PIE) arc.insert(arc.begin(), Map(cx, cy));
        PathFigure(arc, type != EMR_ARC);
        return;
    }
    if (rotated) {
        std::vector<PointL> pts;
        if (type == EMR_PIE) pts.push_back(MapPt(cx, cy));
        for (DPoint p : arc) pts.push_back(ToPoint(p));
        if (type == EMR_ARC) t_.Polyline(pts);
        else t_.Polygon(pts);
        return;
    }
    // Without rotation the target draws the arc itself from the box and radial points, using the
    // direction last sent through SetArcDirection.
    t_.ArcShape(type, MapRect(box), MapPt(st.x, st.y), MapPt(en.x, en.y));
}

void Player::TextRecord(const RecordView& r, bool wide) {
    // EMREXTTEXTOUT: bounds 8, graphics mode 24, scales 28/32, EMRTEXT at 36.
    if (!r.Has(0, 76)) return;
    PointL ref = r.Point(36);
    uint32_t n = r.U32(44), offString = r.U32(48), options = r.U32(52);
    RectL rcl = r.Rect(56);
    uint32_t offDx = r.U32(72);
    // The string is checked before the reserve, so n can't ask for more memory than the record
    // backs. Narrow text is widened byte by byte to the code unit of the same value, without a
    // code page.
    if (!r.HasArray(offString, n, wide ? 2 : 1)) return;
    std::u16string text;
    text.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        text.push_back(wide ? static_cast<char16_t>(GetU16(r.Data() + offString + 2 * i))
                            : static_cast<char16_t>(r.Data()[offString + i]));
    std::vector<int32_t> dx;
    // With ETO_PDY the array holds pairs of x and y advances, so entries are 8 bytes apart and
    // only the x part is read.
    size_t step = (options & ETO_PDY) ? 8 : 4;
    if (offDx && n && r.HasArray(offDx, n, step)) {
        // Scale cumulative positions so rounding does not drift.
        double sum = 0;
        int32_t prev = 0;
        for (uint32_t i = 0; i < n; ++i) {
            sum += r.I32(offDx + i * step);
            // Each advance is the difference of two rounded positions. Three advances of 3 at
            // scale 0.5 reach 2, 3 and 5, so dx is 2, 1, 2 and sums to 5; rounding each alone
            // would give 6.
            int32_t pos = ToInt(sum * ScaleX());
            dx.push_back(pos - prev);
            prev = pos;
        }
    }
    DPoint at{double(ref.x), double(ref.y)};
    // With TA_UPDATECP the text starts at the current position and the record's reference point is
    // ignored.
    if (s_.textAlign & TA_UPDATECP) at = s_.cur;
    bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) && rcl.right > rcl.left && rcl.bottom > rcl.top;
    RectL mapped = hasRect ? MapRect(rcl) : RectL{};
    // Text inside a path adds nothing to it and isn't drawn.
    if (inPath_) return;
    // ETO_PDY is removed because dx now holds a single value per character.
    t_.TextOut(MapPt(at.x, at.y), text, options & ~ETO_PDY, hasRect ? &mapped : nullptr, dx);
    if ((s_.textAlign & TA_UPDATECP) && !dx.empty()) {
        double adv = 0;
        // The advance is summed from the unscaled values, since s_.cur is in logical units. A
        // filled dx shows that the array was already checked.
        for (uint32_t i = 0; i < n; ++i) adv += r.I32(offDx + i * step);
        s_.cur.x += adv;
    }
}

void Player::BltRecord(const RecordView& r) {
    // Reads the four bitmap records into one common form of target and source rectangle, raster
    // operation and bitmap location, then draws them the same way. SatAdd forms the far edges, as
    // position plus size can exceed 32 bits. Negative sizes are kept at first, because they mean
    // mirroring.
    uint32_t type = r.Type();
    RectL dst;
    RectL src;
    uint32_t rop = SRCCOPY, offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, usage = 0;
    bool hasSrcRect = true;
    if (type == EMR_STRETCHDIBITS) {
        if (!r.Has(0, 80)) return;
        int32_t xd = r.I32(24), yd = r.I32(28), xs = r.I32(32), ys = r.I32(36), cxs = r.I32(40), cys = r.I32(44);
        offBmi = r.U32(48);
        cbBmi = r.U32(52);
        offBits = r.U32(56);
        cbBits = r.U32(60);
        usage = r.U32(64);
        rop = r.U32(68);
        int32_t cxd = r.I32(72), cyd = r.I32(76);
        dst = {xd, yd, SatAdd(xd, cxd), SatAdd(yd, cyd)};
        src = {xs, ys, SatAdd(xs, cxs), SatAdd(ys, cys)};
    } else if (type == EMR_SETDIBITSTODEVICE) {
        if (!r.Has(0, 76)) return;
        int32_t xd = r.I32(24), yd = r.I32(28), xs = r.I32(32), ys = r.I32(36), cx = r.I32(40), cy = r.I32(44);
        offBmi = r.U32(48);
        cbBmi = r.U32(52);
        offBits = r.U32(56);
        cbBits = r.U32(60);
        usage = r.U32(64);
        // This record has a single size for source and target and no raster operation, so rop
        // stays SRCCOPY.
        dst = {xd, yd, SatAdd(xd, cx), SatAdd(yd, cy)};
        src = {xs, ys, SatAdd(xs, cx), SatAdd(ys, cy)};
    } else {  // BITBLT, STRETCHBLT
        if (!r.Has(0, 100)) return;
        int32_t xd = r.I32(24), yd = r.I32(28), cxd = r.I32(32), cyd = r.I32(36);
        rop = r.U32(40);
        int32_t xs = r.I32(44), ys = r.I32(48);
        usage = r.U32(80);
        offBmi = r.U32(84);
        cbBmi = r.U32(88);
        offBits = r.U32(92);
        cbBits = r.U32(96);
        int32_t cxs = cxd, cys = cyd;
        if (type == EMR_STRETCHBLT) {
            if (!r.Has(0, 108)) return;
            cxs = r.I32(100);
            cys = r.I32(104);
        }
        dst = {xd, yd, SatAdd(xd, cxd), SatAdd(yd, cyd)};
        src = {xs, ys, SatAdd(xs, cxs), SatAdd(ys, cys)};
        // Without a bitmap the record only fills its target with the brush, through PatBlt.
        hasSrcRect = cbBmi != 0;
    }
    // a and b stay unsorted, because their order shows further down whether the target is
    // mirrored; d is the sorted rectangle for drawing.
    PointL a = MapPt(dst.left, dst.top), b = MapPt(dst.right, dst.bottom);
    RectL d{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!hasSrcRect) {
        if (!inPath_) t_.PatBlt(d, rop);
        return;
    }
    DecodedDib dib;
    if (!DecodeDib(r, offBmi, cbBmi, offBits, cbBits, usage, dib)) return;
    // Bottom-up images count source rows from the bottom.
    bool bottomUp = cbBmi >= 12 &&
        (GetU32(r.Data() + offBmi) == 12 ? GetI16(r.Data() + offBmi + 6) > 0 : GetI32(r.Data() + offBmi + 8) > 0);
    if (type == EMR_STRETCHDIBITS || type == EMR_SETDIBITSTODEVICE) {
        // DecodeDib delivers rows from the top, so the source rectangle is converted. In an image
        // 100 rows high, 20 rows from row 10 at the bottom become rows 70 to 90. The clamp keeps
        // far values within int32_t.
        if (bottomUp) {
            int64_t h = src.bottom - static_cast<int64_t>(src.top);
            int64_t top = dib.height - static_cast<int64_t>(src.top) - h;
            src.top = static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
            src.bottom = static_cast<int32_t>(std::clamp<int64_t>(top + h, INT32_MIN / 2, INT32_MAX / 2));
        }
    }
    // Mirrored destinations flip the image.
    bool flipX = (b.x < a.x) != (src.right < src.left), flipY = (b.y < a.y) != (src.bottom < src.top);
    RectL s{std::min(src.left, src.right), std::min(src.top, src.bottom), std::max(src.left, src.right),
            std::max(src.top, src.bottom)};
    // Keeps the source rectangle inside the decoded pixels; if nothing is left, the record draws
    // nothing.
    s = Intersect(s, {0, 0, dib.width, dib.height});
    if (EmptyRect(s) || EmptyRect(d)) return;
    if (flipX || flipY) {
        std::vector<uint32_t> px(dib.pixels.size());
        for (int32_t y = 0; y < dib.height; ++y)
            for (int32_t x = 0; x < dib.width; ++x)
                px[static_cast<size_t>(y) * dib.width + x] =
                    dib.pixels[static_cast<size_t>(flipY ? dib.height - 1 - y : y) * dib.width +
                               (flipX ? dib.width - 1 - x : x)];
        dib.pixels.swap(px);
        // The whole image was flipped, so the source rectangle moves to its mirrored place: in a
        // width of 10, columns 2 to 5 become 5 to 8.
        if (flipX) s = {dib.width - s.right, s.top, dib.width - s.left, s.bottom};
        if (flipY) s = {s.left, dib.height - s.bottom, s.right, dib.height - s.top};
    }
    if (!inPath_) t_.StretchBits(d, dib, s, rop);
}

void Player::CreateObject(const RecordView& r) {
    uint32_t ih = r.U32(8);
    // Slots are limited to the handle count from the header. Handle 0 is reserved in the format,
    // and a larger index is ignored instead of growing the table.
    if (ih == 0 || ih >= objects_.size()) return;
    Object o;
    switch (r.Type()) {
        case EMR_CREATEPEN: {
            if (!r.Has(0, 28)) return;
            LogPen p;
            p.style = r.U32(12);
            p.width = r.I32(16);
            p.color = r.U32(24) & 0xFFFFFF;
            o = p;
            break;
        }
        case EMR_EXTCREATEPEN: {
            if (!r.Has(0, 52)) return;
            LogPen p;
            p.style = r.U32(28);
            p.width = r.I32(32);
            p.brushStyle = r.U32(36);
            p.color = r.U32(40) & 0xFFFFFF;
            p.hatch = r.U32(44);
            p.cosmetic = (p.style & PS_TYPE_MASK) == PS_COSMETIC;
            uint32_t n = r.U32(48);
            // Up to 16 dash lengths are taken; with more, or with an array that doesn't fit, the
            // pen gets none.
            if (n && r.HasArray(52, n, 4) && n <= 16)
                for (uint32_t i = 0; i < n; ++i) p.dashes.push_back(r.U32(52 + 4 * i));
            // A pen with a null brush draws nothing, so only its line style is switched to PS_NULL
            // and the other style bits stay.
            if (p.brushStyle == BS_NULL) p.style = (p.style & ~PS_STYLE_MASK) | PS_NULL;
            o = p;
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            if (!r.Has(0, 24)) return;
            LogBrush b;
            b.style = r.U32(12);
            b.color = r.U32(16) & 0xFFFFFF;
            b.hatch = r.U32(20);
            // Brush kinds the player doesn't reproduce become solid in the record's colour.
            if (b.style != BS_SOLID && b.style != BS_NULL && b.style != BS_HATCHED) b.style = BS_SOLID;
            o = b;
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            // Pattern brushes: the pattern's first pixel as a solid colour.
            if (!r.Has(0, 32)) return;
            LogBrush b;
            DecodedDib dib;
            if (DecodeDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), r.U32(12), dib) && !dib.pixels.empty()) {
                uint32_t c = dib.pixels[0];
                // Decoded pixels have red in bits 16 to 23, while brush colours have it in the low
                // byte, so red and blue change places. If the pattern can't be decoded, the brush
                // keeps its defaults.
                b.color = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
            }
            o = b;
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            LogFont f;
            if (!ReadLogFont(r, 12, f)) return;
            o = f;
            break;
        }
        default: return;
    }
    // Replaces whatever the slot held. Selected tools are copies in s_, so the current drawing
    // doesn't change.
    objects_[ih] = std::move(o);
}

void Player::SelectObject(uint32_t index) {
    // The top-bit flag marks stock objects, which have no slot in the table. Pens and fonts return
    // from inside the switch; only brushes reach the code behind it.
    if (index & kStockObject) {
        uint32_t stock = index & ~kStockObject;
        LogBrush b;
        LogPen p;
        switch (stock) {
            case WHITE_BRUSH: b.color = 0xFFFFFF; break;
            case LTGRAY_BRUSH: b.color = 0xC0C0C0; break;
            case GRAY_BRUSH: b.color = 0x808080; break;
            case DKGRAY_BRUSH: b.color = 0x404040; break;
            case BLACK_BRUSH: b.color = 0; break;
            case NULL_BRUSH: b.style = BS_NULL; break;
            case DC_BRUSH: b.color = 0xFFFFFF; break;
            case WHITE_PEN:
                p.color = 0xFFFFFF;
                s_.pen = p;
                PushPen();
                return;
            case BLACK_PEN:
            case DC_PEN:
                s_.pen = p;
                PushPen();
                return;
            case NULL_PEN:
                p.style = PS_NULL;
                s_.pen = p;
                PushPen();
                return;
            case OEM_FIXED_FONT:
            case ANSI_FIXED_FONT:
            case ANSI_VAR_FONT:
            case SYSTEM_FONT:
            case DEVICE_DEFAULT_FONT:
            case SYSTEM_FIXED_FONT:
            case DEFAULT_GUI_FONT: {
                LogFont f;
                f.height = -11;
                f.faceName = stock == DEFAULT_GUI_FONT || stock == ANSI_VAR_FONT ? u"MS Sans Serif" : u"Courier New";
                s_.font = f;
                PushFont();
                return;
            }
            default: return;
        }
        s_.brush = b;
        t_.SetBrush(b);
        return;
    }
    // Selecting copies the object into s_, so it stays in use even if its slot is deleted or
    // refilled. An empty slot holds monostate, matches no branch and changes nothing.
    if (index == 0 || index >= objects_.size()) return;
    const Object& o = objects_[index];
    if (auto p = std::get_if<LogPen>(&o)) {
        s_.pen = *p;
        PushPen();
    } else if (auto b = std::get_if<LogBrush>(&o)) {
        s_.brush = *b;
        t_.SetBrush(*b);
    } else if (auto f = std::get_if<LogFont>(&o)) {
        s_.font = *f;
        PushFont();
    }
}

std::vector<RectL> Player::ReadRegion(const RecordView& r, size_t off, uint32_t cb) const {
    std::vector<RectL> out;
    // A region is a 32-byte header with the rectangle count at offset 8, then 16 bytes per
    // rectangle. cb is tested against 32 first, because cb - 32 below is unsigned and would wrap.
    if (cb < 32 || !r.Has(off, cb)) return out;
    uint32_t n = r.U32(off + 8);
    if (!r.HasArray(off + 32, n, 16) || static_cast<uint64_t>(n) * 16 > cb - 32) return out;
    for (uint32_t i = 0; i < n && out.size() < kMaxClipRects; ++i) {
        RectL d = MapDeviceRect(r.Rect(off + 32 + 16 * i));
        if (!EmptyRect(d)) out.push_back(d);
    }
    return out;
}

void Player::Record(const RecordView& r) {
    // Carries out one record: it updates s_, sends the matching setting to the target, or draws.
    // Records that are too short or hold unusable values are skipped and leave the state as it
    // was.
    const uint32_t type = r.Type();
    switch (type) {
        case EMR_POLYBEZIER:
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYBEZIERTO:
        case EMR_POLYLINETO: PolyRecord(r, type, false); break;
        case EMR_POLYBEZIER16: PolyRecord(r, EMR_POLYBEZIER, true); break;
        case EMR_POLYGON16: PolyRecord(r, EMR_POLYGON, true); break;
        case EMR_POLYLINE16: PolyRecord(r, EMR_POLYLINE, true); break;
        case EMR_POLYBEZIERTO16: PolyRecord(r, EMR_POLYBEZIERTO, true); break;
        case EMR_POLYLINETO16: PolyRecord(r, EMR_POLYLINETO, true); break;
        case EMR_POLYPOLYLINE: PolyPolyRecord(r, false, false); break;
        case EMR_POLYPOLYGON: PolyPolyRecord(r, true, false); break;
        case EMR_POLYPOLYLINE16: PolyPolyRecord(r, false, true); break;
        case EMR_POLYPOLYGON16: PolyPolyRecord(r, true, true); break;
        case EMR_SETWINDOWEXTEX:
        case EMR_SETWINDOWORGEX:
        case EMR_SETVIEWPORTEXTEX:
        case EMR_SETVIEWPORTORGEX: {
            if (!r.Has(0, 16)) return;
            PointL p = r.Point(8);
            if (type == EMR_SETWINDOWEXTEX) {
                // An extent of 0 is ignored, because UpdateTransform divides by the window extent
                // and a viewport extent of 0 would flatten the picture.
                if (p.x && p.y) s_.winExt = p;
            } else if (type == EMR_SETVIEWPORTEXTEX) {
                if (p.x && p.y) s_.vpExt = p;
            } else if (type == EMR_SETWINDOWORGEX) s_.winOrg = p;
            else s_.vpOrg = p;
            TransformChanged();
            break;
        }
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX: {
            if (!r.Has(0, 24)) return;
            int32_t xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
            if (!xd || !yd) return;
            PointL& e = type == EMR_SCALEVIEWPORTEXTEX ? s_.vpExt : s_.winExt;
            // Multiplies in 64 bits before dividing, so 100 scaled by 3/2 gives 150 and large
            // extents don't overflow. Results that are 0 or don't fit are dropped.
            int64_t nx = static_cast<int64_t>(e.x) * xn / xd, ny = static_cast<int64_t>(e.y) * yn / yd;
            if (nx && ny && std::abs(nx) < INT32_MAX && std::abs(ny) < INT32_MAX) {
                e = {static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
                TransformChanged();
            }
            break;
        }
        case EMR_SETMAPMODE:
            if (r.Has(0, 12) && r.U32(8) >= MM_TEXT && r.U32(8) <= MM_ANISOTROPIC) {
                s_.mapMode = r.U32(8);
                TransformChanged();
            }
            break;
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            if (!r.Has(0, 32)) return;
            XForm x{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
            // Non-finite or huge factors would spoil every later coordinate, so such a record is
            // ignored.
            for (float v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy})
                if (!std::isfinite(v) || std::abs(v) > 1e9f) return;
            uint32_t mode = type == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32(32);
            if (type == EMR_MODIFYWORLDTRANSFORM && !r.Has(0, 36)) return;
            auto mul = [](const XForm& a, const XForm& b) {  // a then b
                return XForm{a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
                             a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
                             a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
            };
            switch (mode) {
                case MWT_IDENTITY: s_.world = XForm{}; break;
                // Left multiplication applies the new matrix before the existing world transform,
                // right multiplication after it.
                case MWT_LEFTMULTIPLY: s_.world = mul(x, s_.world); break;
                case MWT_RIGHTMULTIPLY: s_.world = mul(s_.world, x); break;
                case MWT_SET: s_.world = x; break;
                default: return;
            }
            TransformChanged();
            break;
        }
        case EMR_SETBKMODE:
            s_.bkMode = r.U32(8);
            t_.SetBkMode(s_.bkMode);
            break;
        case EMR_SETPOLYFILLMODE:
            s_.polyFill = r.U32(8);
            t_.SetPolyFillMode(s_.polyFill);
            break;
        case EMR_SETROP2:
            if (r.U32(8) >= 1 && r.U32(8) <= 16) {
                s_.rop2 = r.U32(8);
                t_.SetRop2(s_.rop2);
            }
            break;
        case EMR_SETTEXTALIGN:
            s_.textAlign = r.U32(8);
            t_.SetTextAlign(s_.textAlign);
            break;
        case EMR_SETTEXTCOLOR:
            s_.textColor = r.U32(8) & 0xFFFFFF;
            t_.SetTextColor(s_.textColor);
            break;
        case EMR_SETBKCOLOR:
            s_.bkColor = r.U32(8) & 0xFFFFFF;
            t_.SetBkColor(s_.bkColor);
            break;
        case EMR_SETARCDIRECTION:
            if (r.U32(8) == AD_CLOCKWISE || r.U32(8) == AD_COUNTERCLOCKWISE) {
                s_.arcDir = r.U32(8);
                t_.SetArcDirection(ArcDir());
            }
            break;
        case EMR_MOVETOEX: {
            if (!r.Has(0, 16)) return;
            PointL p = r.Point(8);
            s_.cur = {double(p.x), double(p.y)};
            if (inPath_) PathMove(Map(p.x, p.y));
            else t_.MoveTo(MapPt(p.x, p.y));
            break;
        }
        case EMR_LINETO: {
            if (!r.Has(0, 16)) return;
            PointL p = r.Point(8);
            if (inPath_) PathLine(Map(p.x, p.y));
            else t_.LineTo(MapPt(p.x, p.y));
            s_.cur = {double(p.x), double(p.y)};
            break;
        }
        case EMR_SETPIXELV:
            if (r.Has(0, 20) && !inPath_) t_.SetPixel(MapPt(r.I32(8), r.I32(12)), r.U32(16) & 0xFFFFFF);
            break;
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_ROUNDRECT:
        case EMR_ARC:
        case EMR_CHORD:
        case EMR_PIE:
        case EMR_ARCTO: ShapeRecord(r); break;
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT: {
            if (!r.Has(0, 24)) return;
            RectL c = MapRect(r.Rect(8));
            ClipWith({c}, type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        }
        case EMR_EXTSELECTCLIPRGN: {
            if (!r.Has(0, 16)) return;
            uint32_t cb = r.U32(8), mode = r.U32(12);
            if (mode < RGN_AND || mode > RGN_COPY) return;
            // Copying with no region data is how a metafile removes its clip.
            if (mode == RGN_COPY && cb == 0) {
                s_.clipped = false;
                s_.clip.clear();
                PushClip();
                return;
            }
            if (cb < 32 || !r.Has(16, cb)) return;
            ClipWith(ReadRegion(r, 16, cb), mode);
            break;
        }
        case EMR_OFFSETCLIPRGN: {
            if (!r.Has(0, 16) || !s_.clipped) return;
            // The offset is a distance, so the mapped origin is subtracted; otherwise the
            // translation in xf_ would be added to the clip.
            DPoint o0 = Map(0, 0), o1 = Map(r.I32(8), r.I32(12));
            int32_t dx = ToInt(o1.x - o0.x), dy = ToInt(o1.y - o0.y);
            for (RectL& c : s_.clip) {
                c.left = ToInt(double(c.left) + dx);
                c.right = ToInt(double(c.right) + dx);
                c.top = ToInt(double(c.top) + dy);
                c.bottom = ToInt(double(c.bottom) + dy);
            }
            PushClip();
            break;
        }
        case EMR_SAVEDC:
            if (saved_.size() < kMaxSaveDepth) saved_.push_back(s_);
            break;
        case EMR_RESTOREDC: {
            // Negative numbers count back from the latest save, positive ones from the first. With
            // three saves, -1 picks index 2 and 1 picks index 0. The negation is done in 64 bits,
            // because the smallest int32_t has no positive twin.
            int32_t rel = r.I32(8);
            size_t idx;
            if (rel < 0) {
                if (static_cast<uint64_t>(-static_cast<int64_t>(rel)) > saved_.size()) return;
                idx = saved_.size() - static_cast<size_t>(-static_cast<int64_t>(rel));
            } else {
                if (rel == 0 || static_cast<size_t>(rel) > saved_.size()) return;
                idx = static_cast<size_t>(rel) - 1;
            }
            s_ = saved_[idx];
            // Drops the restored state and all later saves, so the next relative restore counts
            // from the one before.
            saved_.resize(idx);
            // Must come before PushAll, which scales the pen and font with xf_.
            UpdateTransform();
            PushAll();
            break;
        }
        case EMR_FILLRGN: {
            // Bounds 8, region size 24, brush 28, region data 32 (device units).
            if (!r.Has(0, 32) || inPath_) return;
            uint32_t ih = r.U32(28);
            LogBrush b;
            if (ih & kStockObject) {
                uint32_t st = ih & ~kStockObject;
                // The stock brushes from WHITE_BRUSH to BLACK_BRUSH are numbered 0 to 4, which
                // lets them index kGrey.
                if (st > BLACK_BRUSH) return;
                static constexpr uint32_t kGrey[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
                b.color = kGrey[st];
            } else if (ih < objects_.size() && std::holds_alternative<LogBrush>(objects_[ih])) {
                b = std::get<LogBrush>(objects_[ih]);
            } else {
                return;
            }
            std::vector<RectL> rects = ReadRegion(r, 32, r.U32(24));
            if (rects.empty()) return;
            t_.SetBrush(b);
            for (const RectL& c : rects) t_.PatBlt(c, PATCOPY);
            // The region's brush is used only for this record, so the selected one is set again.
            t_.SetBrush(s_.brush);
            break;
        }
        case EMR_SELECTOBJECT: SelectObject(r.U32(8)); break;
        case EMR_DELETEOBJECT: {
            uint32_t ih = r.U32(8);
            // Only the slot is emptied; indexes of the other objects don't shift, and a selected
            // copy stays in use.
            if (ih && ih < objects_.size()) objects_[ih] = std::monostate{};
            break;
        }
        case EMR_CREATEPEN:
        case EMR_EXTCREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_EXTCREATEFONTINDIRECTW: CreateObject(r); break;
        case EMR_EXTTEXTOUTW: TextRecord(r, true); break;
        case EMR_EXTTEXTOUTA: TextRecord(r, false); break;
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_STRETCHDIBITS:
        case EMR_SETDIBITSTODEVICE: BltRecord(r); break;
        case EMR_BEGINPATH:
            inPath_ = true;
            path_.clear();
            pathPoints_ = 0;
            break;
        case EMR_ENDPATH: inPath_ = false; break;
        case EMR_ABORTPATH:
            inPath_ = false;
            path_.clear();
            pathPoints_ = 0;
            break;
        case EMR_CLOSEFIGURE:
            // Only marks the figure. The closing line is added by StrokePath, and the next
            // PathLine opens a new figure.
            if (!path_.empty()) path_.back().closed = true;
            break;
        case EMR_FILLPATH:
            // A path can be painted only once EMR_ENDPATH has finished it, and painting uses it
            // up.
            if (!inPath_) {
                FillPath();
                path_.clear();
                pathPoints_ = 0;
            }
            break;
        case EMR_STROKEPATH:
            if (!inPath_) {
                StrokePath();
                path_.clear();
                pathPoints_ = 0;
            }
            break;
        case EMR_STROKEANDFILLPATH:
            if (!inPath_) {
                // The filling goes first, so that it doesn't cover the inner half of the outline.
                FillPath();
                StrokePath();
                path_.clear();
                pathPoints_ = 0;
            }
            break;
        case EMR_SELECTCLIPPATH: {
            if (inPath_ || path_.empty()) return;
            // The clip takes the path's bounding box.
            double l = 1e18, t = 1e18, rr = -1e18, b = -1e18;
            for (const Figure& f : path_)
                for (DPoint p : f.pts) {
                    l = std::min(l, p.x);
                    t = std::min(t, p.y);
                    rr = std::max(rr, p.x);
                    b = std::max(b, p.y);
                }
            uint32_t mode = r.U32(8);
            // An unknown mode is treated as a copy, so the path's box replaces the clip.
            if (mode < RGN_AND || mode > RGN_COPY) mode = RGN_COPY;
            // With no points at all the starting extremes remain and rr is below l, so the clip
            // isn't touched.
            if (rr >= l) ClipWith({RectL{ToInt(l), ToInt(t), ToInt(rr), ToInt(b)}}, mode);
            path_.clear();
            pathPoints_ = 0;
            break;
        }
        default: break;  // palettes, comments, colour management and the rest draw nothing here
    }
}

}  // namespace

bool PlayEmf(const uint8_t* data, size_t size, PlayTarget& target, const RectL& dest) {
    Header h;
    // n is the length of whole, checked records, so bytes behind them are not played. On failure
    // nothing has been sent to the target.
    size_t n = ValidateEmf(data, size, &h);
    if (!n) return false;
    // Player keeps a reference to h, so h must live as long as p.
    Player p(target, h, dest);
    p.Start();
    bool first = true;
    ForEachRecord(data, n, [&](const RecordView& r) {
        // ValidateEmf has already read the header record, so the first one is passed over.
        if (first) {
            first = false;
            return true;
        }  // the header
        if (r.Type() == EMR_EOF) return false;
        p.Record(r);
        return true;
    });
    return true;
}

}  // namespace qmx::emf
