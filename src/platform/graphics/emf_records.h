// Enhanced-metafile records: type numbers, the logical objects they carry,
// a record writer and a bounds-checked record reader. Private to the
// metafile implementation (metafile.cpp, emf_player.cpp, wmf.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qmx::emf {

// Record types.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPPERFLAGS = 16,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_EXTFLOODFILL = 53,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_MASKBLT = 78,
    EMR_PLGBLT = 79,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_SETICMMODE = 98,
    EMR_ALPHABLEND = 114,
    EMR_SETLAYOUT = 115,
    EMR_TRANSPARENTBLT = 116,
    EMR_GRADIENTFILL = 118,
};

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kStockObject = 0x80000000u;
// Stock object indices (ored with kStockObject in SELECTOBJECT).
enum : uint32_t {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19,
};

// Pen styles and flags.
enum : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x000,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0x0000,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0x00000,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000,
};
enum : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6 };
enum : uint32_t { TRANSPARENT = 1, OPAQUE = 2 };
enum : uint32_t { ALTERNATE = 1, WINDING = 2 };
enum : uint32_t {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8
};
enum : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : uint32_t { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4 };
enum : uint32_t { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000 };
enum : uint32_t { TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24 };
enum : uint32_t { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    PATCOPY = 0x00F00021,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
    DSTINVERT = 0x00550009,
    PATINVERT = 0x005A0049,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046
};
enum : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct PointL {
    int32_t x = 0, y = 0;
};
struct RectL {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct XForm {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct LogPen {
    uint32_t style = PS_SOLID;  // style | end cap | join | type
    int32_t width = 0;  // logical units; 0 = one device pixel
    uint32_t color = 0;  // COLORREF 0x00BBGGRR
    uint32_t brushStyle = BS_SOLID;
    uint32_t hatch = 0;
    std::vector<uint32_t> dashes;  // PS_USERSTYLE entries
    bool cosmetic = false;  // extended cosmetic pen: always one device pixel wide
    bool operator==(const LogPen&) const = default;
};

struct LogBrush {
    uint32_t style = BS_SOLID;
    uint32_t color = 0;
    uint32_t hatch = 0;
    bool operator==(const LogBrush&) const = default;
};

struct LogFont {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 1, outPrecision = 0, clipPrecision = 0, quality = 0,
            pitchAndFamily = 0;
    std::u16string faceName;  // at most 31 code units
    bool operator==(const LogFont&) const = default;
};

// b - a without overflow, limited to the 32-bit range (frame sizes of untrusted headers).
inline int32_t Span(int32_t a, int32_t b) {
    int64_t d = static_cast<int64_t>(b) - a;
    return static_cast<int32_t>(d < INT32_MIN ? INT32_MIN : d > INT32_MAX ? INT32_MAX : d);
}
// a + b limited to the 32-bit range.
inline int32_t SatAdd(int32_t a, int32_t b) {
    int64_t d = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(d < INT32_MIN ? INT32_MIN : d > INT32_MAX ? INT32_MAX : d);
}

// ---- little-endian byte helpers -------------------------------------------
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline float GetF32(const uint8_t* p) {
    uint32_t u = GetU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A record's bytes with checked field access: reads outside the record give
// std::nullopt / false instead of touching other memory.
class RecordView {
public:
    RecordView(uint32_t type, const uint8_t* data, size_t size) : type_(type), data_(data), size_(size) {}
    uint32_t Type() const { return type_; }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    // Offset + count*elem inside the record, with overflow checks.
    bool HasArray(size_t offset, uint64_t count, size_t elem) const {
        if (offset > size_) return false;
        return count <= (size_ - offset) / elem;
    }
    uint32_t U32(size_t off) const { return Has(off, 4) ? GetU32(data_ + off) : 0; }
    int32_t I32(size_t off) const { return Has(off, 4) ? GetI32(data_ + off) : 0; }
    int16_t I16(size_t off) const { return Has(off, 2) ? GetI16(data_ + off) : 0; }
    float F32(size_t off) const { return Has(off, 4) ? GetF32(data_ + off) : 0.0f; }
    PointL Point(size_t off) const { return {I32(off), I32(off + 4)}; }
    RectL Rect(size_t off) const { return {I32(off), I32(off + 4), I32(off + 8), I32(off + 12)}; }

private:
    uint32_t type_;
    const uint8_t* data_;
    size_t size_;
};

// The header fields the player and TMetafile use.
struct Header {
    RectL bounds;  // device units, inclusive
    RectL frame;  // 0.01 mm, inclusive
    uint32_t bytes = 0;  // whole metafile size
    uint32_t records = 0;
    uint16_t handles = 0;
    int32_t deviceCx = 0, deviceCy = 0;  // reference device, pixels
    int32_t millimetersCx = 0, millimetersCy = 0;
    int32_t micrometersCx = 0, micrometersCy = 0;  // 0 when the header is short
    std::u16string description;
};

// Checks the header and the record chain of an EMF image: every record has
// a size that is a multiple of 4, at least 8, and lies inside the image; the
// first is a header with the signature; the walk stops at EMR_EOF or at the
// end of the image. Returns the number of bytes the metafile occupies (the
// header's nBytes when consistent, else up to the end of the last valid
// record) or 0 when the image is not an EMF.
size_t ValidateEmf(const uint8_t* data, size_t size, Header* header);

// Calls f(RecordView) for each record of a validated image until f answers false.
template <class F>
void ForEachRecord(const uint8_t* data, size_t size, F&& f) {
    size_t pos = 0;
    while (pos + 8 <= size) {
        uint32_t type = GetU32(data + pos);
        uint32_t len = GetU32(data + pos + 4);
        if (len < 8 || (len & 3) || len > size - pos) return;
        if (!f(RecordView(type, data + pos, len))) return;
        if (type == EMR_EOF) return;
        pos += len;
    }
}

// Appends records to a byte image.
class RecordWriter {
public:
    std::vector<uint8_t>& Bytes() { return b_; }
    uint32_t Count() const { return count_; }
    // Begins a record; returns its start offset. End() patches the size.
    size_t Begin(uint32_t type) {
        size_t start = b_.size();
        U32(type);
        U32(0);
        ++count_;
        return start;
    }
    void End(size_t start) {
        while ((b_.size() - start) & 3) b_.push_back(0);
        PutU32(start + 4, static_cast<uint32_t>(b_.size() - start));
    }
    void U8(uint8_t v) { b_.push_back(v); }
    void U16(uint16_t v) {
        b_.push_back(v & 0xFF);
        b_.push_back(v >> 8);
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Point(PointL p) {
        I32(p.x);
        I32(p.y);
    }
    void Rect(const RectL& r) {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }
    void Raw(const void* p, size_t n) {
        auto c = static_cast<const uint8_t*>(p);
        b_.insert(b_.end(), c, c + n);
    }
    void Zero(size_t n) { b_.insert(b_.end(), n, 0); }
    void PutU32(size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) b_[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void PutI32(size_t off, int32_t v) { PutU32(off, static_cast<uint32_t>(v)); }

    // Simple records.
    void Empty(uint32_t type) { End(Begin(type)); }
    void OneU32(uint32_t type, uint32_t v) {
        size_t s = Begin(type);
        U32(v);
        End(s);
    }
    void TwoI32(uint32_t type, int32_t a, int32_t b) {
        size_t s = Begin(type);
        I32(a);
        I32(b);
        End(s);
    }
    void RectRec(uint32_t type, const RectL& r) {
        size_t s = Begin(type);
        Rect(r);
        End(s);
    }

    void LogFontW(const LogFont& f) {
        I32(f.height);
        I32(f.width);
        I32(f.escapement);
        I32(f.orientation);
        I32(f.weight);
        U8(f.italic);
        U8(f.underline);
        U8(f.strikeOut);
        U8(f.charSet);
        U8(f.outPrecision);
        U8(f.clipPrecision);
        U8(f.quality);
        U8(f.pitchAndFamily);
        for (size_t i = 0; i < 32; ++i) U16(i < f.faceName.size() && i < 31 ? f.faceName[i] : 0);
    }

private:
    std::vector<uint8_t> b_;
    uint32_t count_ = 0;
};

// Reads a LOGFONTW (92 bytes) at off; false when the record is too short.
bool ReadLogFont(const RecordView& r, size_t off, LogFont& f);

// A decoded device-independent bitmap: 32-bit 0xAARRGGBB pixels, top-down.
struct DecodedDib {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// Decodes the BITMAPINFO at [bmiOff, bmiOff+bmiSize) and the bits at
// [bitsOff, bitsOff+bitsSize) of the record; every size, count and offset is
// checked. Returns false for formats it does not read or malformed data.
bool DecodeDib(const RecordView& r, uint32_t bmiOff, uint32_t bmiSize, uint32_t bitsOff, uint32_t bitsSize,
               uint32_t usage, DecodedDib& out);

// Largest bitmap the player decodes, in pixels (larger ones are skipped).
constexpr uint64_t kMaxDibPixels = 64ull * 1024 * 1024;

}  // namespace qmx::emf
