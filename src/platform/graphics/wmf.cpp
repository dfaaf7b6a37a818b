// Plain metafiles (WMF): the picture is always kept as EMF; the plain form
// is converted on saving and loading. Coordinates of the plain form are
// 16-bit logical units; texts are 8-bit in the ANSI code page.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/graphics/emf_records.h"
#include "platform/rtl/encoding.h"
#include "platform/graphics/metafile.h"

namespace qmx {

namespace {

using namespace emf;  // NOLINT: record constants of this file's two formats

// Converts pictures between EMF and the plain metafile form, record by record, in both directions.
// EmfToWmf checks the EMF, then appends one plain record for each EMF record it can express,
// through a WmfWriter that tracks record sizes and object slots; the two headers are completed
// last, when the totals are known. WmfToEmf reads the optional placeable header, writes a blank
// EMF header, translates the records in order and then patches that header. Both directions must
// agree on the parameter order and on the lowest-free-slot numbering, because plain create records
// do not say which slot they fill.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHDIB = 0x0F43,
};

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
// throw the point to the other side of the picture.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// ---- EMF -> WMF ------------------------------------------------------------------------------

class WmfWriter {
public:
    // All bytes written so far, starting with the META header, so offsets into it are file offsets
    // less the placeable header.
    std::vector<uint8_t> b;
    // Largest record in 16-bit words, as the META header wants it. It starts at 3, the size of a
    // record without parameters (4 bytes of size, 2 of function).
    uint32_t maxRecord = 3;
    // High-water mark of the slot table, not the number of live objects: a reader sizes its handle
    // table from it.
    uint16_t maxObjects = 0;

    // Opens a record with a size of zero and returns its offset for End. An offset stays good when
    // the vector reallocates, a pointer would not. Records cannot nest, since End counts
    // everything from s to the end of the buffer.
    size_t Begin(uint16_t fn) {
        size_t s = b.size();
        U32(0);
        U16(fn);
        return s;
    }
    // Sizes are counted in 16-bit words, so an odd byte count is padded first; then the size left
    // open by Begin is patched in, low byte first. A record with one parameter has 8 bytes and
    // gets size 4.
    void End(size_t s) {
        if ((b.size() - s) & 1) b.push_back(0);
        uint32_t words = static_cast<uint32_t>((b.size() - s) / 2);
        for (int i = 0; i < 4; ++i) b[s + i] = static_cast<uint8_t>(words >> (8 * i));
        maxRecord = std::max(maxRecord, words);
    }
    void U16(uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    }
    void I16(int32_t v) { U16(static_cast<uint16_t>(Clamp16(v))); }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Writes a record made of 16-bit parameters only. They go out in the order given, so callers
    // list them in the plain form's order, which is mostly the reverse of the EMF's: y before x,
    // bottom before right, top and left.
    void Simple(uint16_t fn, std::initializer_list<int32_t> words) {
        size_t s = Begin(fn);
        for (int32_t w : words) I16(w);
        End(s);
    }
    // Only the three colour bytes are kept; the top byte of an EMF colour is cleared.
    void Color(uint16_t fn, uint32_t c) {
        size_t s = Begin(fn);
        U32(c & 0xFFFFFF);
        End(s);
    }

    // Object slots: a new object takes the lowest free slot.
    std::vector<bool> slots;
    // With slots used, free, used, the result is 1; with none free the table grows by one. Call it
    // exactly once per create record and in the same order, or the numbers drift from those a
    // reader assigns while playing the file.
    uint16_t NewSlot() {
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i]) {
                slots[i] = true;
                return static_cast<uint16_t>(i);
            }
        slots.push_back(true);
        maxObjects = static_cast<uint16_t>(std::min<size_t>(slots.size(), 0xFFFF));
        return static_cast<uint16_t>(slots.size() - 1);
    }
    // Frees the slot and writes the delete record together, so that this table and the reader's
    // stay in step. A slot that is unknown or already free writes nothing.
    void FreeSlot(uint16_t s) {
        if (s < slots.size() && slots[s]) {
            slots[s] = false;
            Simple(META_DELETEOBJECT, {s});
        }
    }
};

// The width is stored as a point whose y is unused, hence the zero word between width and colour.
// WmfToEmf therefore finds the colour at word 3.
void WritePen(WmfWriter& w, uint32_t style, int32_t width, uint32_t color) {
    size_t s = w.Begin(META_CREATEPENINDIRECT);
    w.U16(static_cast<uint16_t>(style & 0xFFFF));
    w.I16(width);
    w.I16(0);
    w.U32(color & 0xFFFFFF);
    w.End(s);
}
void WriteBrush(WmfWriter& w, uint32_t style, uint32_t color, uint32_t hatch) {
    size_t s = w.Begin(META_CREATEBRUSHINDIRECT);
    w.U16(static_cast<uint16_t>(style));
    w.U32(color & 0xFFFFFF);
    w.U16(static_cast<uint16_t>(hatch));
    w.End(s);
}
// Five words, eight single bytes and a face name of exactly 32 bytes: cut or zero-filled to 31 in
// the ANSI code page, plus a terminating zero. The reader relies on these places, with the byte
// fields from offset 10 and the face from offset 18.
void WriteFont(WmfWriter& w, const LogFont& f) {
    size_t s = w.Begin(META_CREATEFONTINDIRECT);
    w.I16(f.height);
    w.I16(f.width);
    w.I16(f.escapement);
    w.I16(f.orientation);
    w.I16(f.weight);
    w.b.insert(
        w.b.end(),
        {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily});
    std::string face = Utf8ToAnsi(Utf16ToUtf8(f.faceName));
    face.resize(31, '\0');
    w.b.insert(w.b.end(), face.begin(), face.end());
    w.b.push_back(0);
    w.End(s);
}

}  // namespace

// Returns the plain picture with a placeable header in front, or an empty vector when the EMF does
// not validate. Records without a case in the switch are left out, and so are records too short
// for their fields where a check finds them so; the rest of the picture is still converted.
std::vector<uint8_t> EmfToWmf(const uint8_t* data, size_t size, int inch) {
    Header h;
    size_t n = ValidateEmf(data, size, &h);
    if (!n) return {};
    // Logical units of the plain picture: the EMF's own (pixels at 96 dpi).
    const int units = inch > 0 ? inch : 96;
    // The frame is in 0.01 mm, 2540 to the inch, so a frame 25400 wide gives 960 pixels at 96 dpi.
    // WmfToEmf does the reverse sum for its frame.
    const int32_t wPx = MulDiv(Span(h.frame.left, h.frame.right), 96, 2540);
    const int32_t hPx = MulDiv(Span(h.frame.top, h.frame.bottom), 96, 2540);
    WmfWriter w;
    w.b.resize(18);  // the META header, filled in at the end
    w.Simple(META_SETWINDOWORG, {0, 0});
    // Height comes before width. At least 1 each, because a zero window extent cannot be scaled to
    // anything. A window extent in the EMF's own records follows later and then takes over.
    w.Simple(META_SETWINDOWEXT, {std::max(1, hPx), std::max(1, wPx)});
    // EMF handles are chosen by the file, while plain slots follow from the order of creation, so
    // each handle must be looked up to select or delete its object.
    std::map<uint32_t, uint16_t> slotOf;  // EMF handle -> WMF slot
    uint16_t stockSlot[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // pen, brush, font made for stock selections
    bool first = true;
    ForEachRecord(data, n, [&](const RecordView& r) {
        // The first record is the EMF header. It was read above and has no counterpart among the
        // plain records.
        if (first) {
            first = false;
            return true;
        }
        const uint32_t t = r.Type();
        switch (t) {
            case EMR_EOF: return false;
            // EMF stores x at offset 8 and y at 12; the plain form wants y first. The point (10,
            // 20) is written as 20, 10, and the same swap applies to origins and extents.
            case EMR_MOVETOEX: w.Simple(META_MOVETO, {r.I32(12), r.I32(8)}); break;
            case EMR_LINETO: w.Simple(META_LINETO, {r.I32(12), r.I32(8)}); break;
            case EMR_SETWINDOWORGEX: w.Simple(META_SETWINDOWORG, {r.I32(12), r.I32(8)}); break;
            case EMR_SETWINDOWEXTEX: w.Simple(META_SETWINDOWEXT, {r.I32(12), r.I32(8)}); break;
            case EMR_SETVIEWPORTORGEX: w.Simple(META_SETVIEWPORTORG, {r.I32(12), r.I32(8)}); break;
            case EMR_SETVIEWPORTEXTEX: w.Simple(META_SETVIEWPORTEXT, {r.I32(12), r.I32(8)}); break;
            case EMR_SETMAPMODE: w.Simple(META_SETMAPMODE, {static_cast<int32_t>(r.U32(8))}); break;
            case EMR_SETBKMODE: w.Simple(META_SETBKMODE, {static_cast<int32_t>(r.U32(8))}); break;
            case EMR_SETROP2: w.Simple(META_SETROP2, {static_cast<int32_t>(r.U32(8))}); break;
            case EMR_SETPOLYFILLMODE: w.Simple(META_SETPOLYFILLMODE, {static_cast<int32_t>(r.U32(8))}); break;
            case EMR_SETTEXTALIGN: w.Simple(META_SETTEXTALIGN, {static_cast<int32_t>(r.U32(8) & 0xFFFF)}); break;
            case EMR_SETTEXTCOLOR: w.Color(META_SETTEXTCOLOR, r.U32(8)); break;
            case EMR_SETBKCOLOR: w.Color(META_SETBKCOLOR, r.U32(8)); break;
            case EMR_SAVEDC: w.Simple(META_SAVEDC, {}); break;
            case EMR_RESTOREDC: w.Simple(META_RESTOREDC, {r.I32(8)}); break;
            case EMR_RECTANGLE:
            case EMR_ELLIPSE:
            case EMR_INTERSECTCLIPRECT:
            case EMR_EXCLUDECLIPRECT: {
                // The rectangle occupies bytes 8 to 23, so a record shorter than 24 bytes is
                // dropped whole rather than drawn from missing coordinates.
                if (!r.Has(0, 24)) break;
                RectL b = r.Rect(8);
                uint16_t fn = t == EMR_RECTANGLE ? META_RECTANGLE
                    : t == EMR_ELLIPSE           ? META_ELLIPSE
                    : t == EMR_INTERSECTCLIPRECT ? META_INTERSECTCLIPRECT
                                                 : META_EXCLUDECLIPRECT;
                w.Simple(fn, {b.bottom, b.right, b.top, b.left});
                break;
            }
            case EMR_ROUNDRECT: {
                if (!r.Has(0, 32)) break;
                RectL b = r.Rect(8);
                // The corner ellipse leads, height before width, followed by the box in reverse
                // order.
                w.Simple(META_ROUNDRECT, {r.I32(28), r.I32(24), b.bottom, b.right, b.top, b.left});
                break;
            }
            case EMR_ARC:
            case EMR_PIE:
            case EMR_CHORD: {
                if (!r.Has(0, 40)) break;
                RectL b = r.Rect(8);
                uint16_t fn = t == EMR_ARC ? META_ARC : t == EMR_PIE ? META_PIE : META_CHORD;
                // Reversed as a whole: end point, start point, then the box, each with y before x.
                // The EMF has the start at offset 24 and the end at 32.
                w.Simple(fn, {r.I32(36), r.I32(32), r.I32(28), r.I32(24), b.bottom, b.right, b.top, b.left});
                break;
            }
            case EMR_SETPIXELV: {
                size_t s = w.Begin(META_SETPIXEL);
                w.U32(r.U32(16) & 0xFFFFFF);
                w.I16(r.I32(12));
                w.I16(r.I32(8));
                w.End(s);
                break;
            }
            case EMR_POLYLINE16:
            case EMR_POLYGON16:
            case EMR_POLYLINE:
            case EMR_POLYGON: {
                // The 16-bit variants take 4 bytes a point and the others 8. Both come out as
                // 16-bit points, x before y here, with 32-bit coordinates clamped.
                bool small = t == EMR_POLYLINE16 || t == EMR_POLYGON16;
                uint32_t cnt = r.U32(24);
                // The count comes from the file, so it is checked against the record's real length
                // before the loop reads by it. More than 32767 points are refused, not cut short,
                // so a figure is drawn whole or not at all.
                if (!r.HasArray(28, cnt, small ? 4 : 8) || cnt > 0x7FFF) break;
                size_t s = w.Begin(t == EMR_POLYLINE16 || t == EMR_POLYLINE ? META_POLYLINE : META_POLYGON);
                w.U16(static_cast<uint16_t>(cnt));
                for (uint32_t i = 0; i < cnt; ++i) {
                    w.I16(small ? r.I16(28 + 4 * i) : r.I32(28 + 8 * i));
                    w.I16(small ? r.I16(30 + 4 * i) : r.I32(32 + 8 * i));
                }
                w.End(s);
                break;
            }
            case EMR_POLYPOLYGON16:
            case EMR_POLYPOLYGON: {
                bool small = t == EMR_POLYPOLYGON16;
                uint32_t np = r.U32(24), total = r.U32(28);
                // Two arrays follow each other: np point counts from offset 32, then all points
                // from po. The first has to fit before po means anything; with np = 3 the points
                // start at 44.
                if (!r.HasArray(32, np, 4) || np > 0x7FFF || total > 0x7FFF) break;
                size_t po = 32 + 4 * static_cast<size_t>(np);
                if (!r.HasArray(po, total, small ? 4 : 8)) break;
                size_t s = w.Begin(META_POLYPOLYGON);
                w.U16(static_cast<uint16_t>(np));
                for (uint32_t i = 0; i < np; ++i)
                    w.U16(static_cast<uint16_t>(std::min<uint32_t>(r.U32(32 + 4 * i), 0x7FFF)));
                for (uint32_t i = 0; i < total; ++i) {
                    w.I16(small ? r.I16(po + 4 * i) : r.I32(po + 8 * i));
                    w.I16(small ? r.I16(po + 4 * i + 2) : r.I32(po + 8 * i + 4));
                }
                w.End(s);
                break;
            }
            case EMR_CREATEPEN:
            case EMR_EXTCREATEPEN:
            case EMR_CREATEBRUSHINDIRECT:
            case EMR_EXTCREATEFONTINDIRECTW: {
                uint32_t ih = r.U32(8);
                // A handle still in use keeps its first object; a second create for it is ignored
                // until EMR_DELETEOBJECT removes the entry.
                if (slotOf.count(ih)) break;
                if (t == EMR_CREATEPEN) {
                    if (!r.Has(0, 28)) break;
                    // The low four bits hold the line style; the other style bits are dropped
                    // here.
                    WritePen(w, r.U32(12) & 0xF, r.I32(16), r.U32(24));
                } else if (t == EMR_EXTCREATEPEN) {
                    if (!r.Has(0, 52)) break;
                    uint32_t st = r.U32(28) & 0xF;
                    // The user-defined and alternate dash styles are written as dotted, so such a
                    // line stays visibly broken.
                    WritePen(w, st == emf::PS_USERSTYLE || st == emf::PS_ALTERNATE ? emf::PS_DOT : st, r.I32(32),
                             r.U32(40));
                } else if (t == EMR_CREATEBRUSHINDIRECT) {
                    if (!r.Has(0, 24)) break;
                    WriteBrush(w, r.U32(12), r.U32(16), r.U32(20));
                } else {
                    LogFont f;
                    if (!ReadLogFont(r, 12, f)) break;
                    WriteFont(w, f);
                }
                // Taken only after the create record has been written. A record that failed its
                // length check leaves no slot and no map entry, and a later select of that handle
                // writes nothing.
                slotOf[ih] = w.NewSlot();
                break;
            }
            case EMR_SELECTOBJECT: {
                uint32_t ih = r.U32(8);
                // Stock objects have no counterpart in the plain form, so an equal pen or brush is
                // created on the spot and selected. Stock numbers above NULL_PEN, the fonts among
                // them, write nothing and leave the current selection as it is.
                if (ih & kStockObject) {
                    uint32_t stock = ih & ~kStockObject;
                    int kind;
                    if (stock <= NULL_BRUSH) {
                        kind = 1;
                        WriteBrush(w, stock == NULL_BRUSH ? BS_NULL : BS_SOLID,
                                   stock == WHITE_BRUSH        ? 0xFFFFFF
                                       : stock == LTGRAY_BRUSH ? 0xC0C0C0
                                       : stock == GRAY_BRUSH   ? 0x808080
                                       : stock == DKGRAY_BRUSH ? 0x404040
                                                               : 0,
                                   0);
                    } else if (stock <= NULL_PEN) {
                        kind = 0;
                        WritePen(w, stock == NULL_PEN ? emf::PS_NULL : emf::PS_SOLID, 0,
                                 stock == WHITE_PEN ? 0xFFFFFF : 0);
                    } else break;
                    uint16_t slot = w.NewSlot();
                    w.Simple(META_SELECTOBJECT, {slot});
                    if (stockSlot[kind] != 0xFFFF) w.FreeSlot(stockSlot[kind]);
                    stockSlot[kind] = slot;
                    break;
                }
                auto it = slotOf.find(ih);
                if (it != slotOf.end()) w.Simple(META_SELECTOBJECT, {it->second});
                break;
            }
            case EMR_DELETEOBJECT: {
                auto it = slotOf.find(r.U32(8));
                if (it == slotOf.end()) break;
                // Frees the slot for the next create record, and forgetting the handle lets the
                // EMF define it again with another object.
                w.FreeSlot(it->second);
                slotOf.erase(it);
                break;
            }
            case EMR_BITBLT: {
                // Offset 88 holds the size of the bitmap header, so zero means the record carries
                // no source picture.
                if (!r.Has(0, 100) || r.U32(88) != 0) break;  // only pattern fills
                size_t s = w.Begin(META_PATBLT);
                w.U32(r.U32(40));
                w.I16(r.I32(36));
                w.I16(r.I32(32));
                w.I16(r.I32(28));
                w.I16(r.I32(24));
                w.End(s);
                break;
            }
            case EMR_STRETCHDIBITS: {
                if (!r.Has(0, 80)) break;
                uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
                // Both parts must lie inside the record. The sum is taken in 64 bits so that two
                // large sizes cannot wrap around and pass the limit.
                if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits) || cbBmi + uint64_t(cbBits) > 0x1FFFFFF0) break;
                size_t s = w.Begin(META_STRETCHDIB);
                w.U32(r.U32(68));
                w.U16(static_cast<uint16_t>(r.U32(64)));
                w.I16(r.I32(44));
                w.I16(r.I32(40));
                w.I16(r.I32(36));
                w.I16(r.I32(32));
                w.I16(r.I32(76));
                w.I16(r.I32(72));
                w.I16(r.I32(28));
                w.I16(r.I32(24));
                // The plain form has no offsets: header with colour table and pixel bits are laid
                // end to end. A reader finds the start of the bits by computing the header's
                // length, as WmfToEmf does.
                w.b.insert(w.b.end(), r.Data() + offBmi, r.Data() + offBmi + cbBmi);
                w.b.insert(w.b.end(), r.Data() + offBits, r.Data() + offBits + cbBits);
                w.End(s);
                break;
            }
            case EMR_EXTTEXTOUTW: {
                if (!r.Has(0, 76)) break;
                uint32_t cnt = r.U32(44), offStr = r.U32(48), opts = r.U32(52), offDx = r.U32(72);
                if (!r.HasArray(offStr, cnt, 2) || cnt > 0x7FFF) break;
                std::u16string u;
                for (uint32_t i = 0; i < cnt; ++i)
                    u.push_back(static_cast<char16_t>(GetU16(r.Data() + offStr + 2 * i)));
                std::string a = Utf8ToAnsi(Utf16ToUtf8(u));
                // The plain advances go one per byte of text, the EMF's one per UTF-16 unit. If
                // the conversion changed the count, they are left out and the player spaces the
                // text by its font.
                if (a.size() != cnt) offDx = 0;  // advances no longer match the characters
                size_t s = w.Begin(META_EXTTEXTOUT);
                w.I16(r.I32(40));
                w.I16(r.I32(36));
                w.U16(static_cast<uint16_t>(a.size()));
                // The rectangle is present only when one of these two flags is set; a reader
                // decides from the flags where the text begins. Unlike the shapes, it is stored
                // left, top, right, bottom.
                bool rect = opts & (emf::ETO_OPAQUE | emf::ETO_CLIPPED);
                w.U16(static_cast<uint16_t>(opts & (emf::ETO_OPAQUE | emf::ETO_CLIPPED)));
                if (rect) {
                    RectL rc = r.Rect(56);
                    w.I16(rc.left);
                    w.I16(rc.top);
                    w.I16(rc.right);
                    w.I16(rc.bottom);
                }
                w.b.insert(w.b.end(), a.begin(), a.end());
                // Pads the text to a whole word so that the advances start aligned: 5 characters
                // take 6 bytes.
                if (a.size() & 1) w.b.push_back(0);
                if (offDx && r.HasArray(offDx, cnt, 4))
                    for (uint32_t i = 0; i < cnt; ++i) w.I16(r.I32(offDx + 4 * i));
                w.End(s);
                break;
            }
            default: break;
        }
        return true;
    });
    w.Simple(META_EOF, {});
    // META header: type 1 (memory), header words 9, version 0x0300.
    std::vector<uint8_t>& b = w.b;
    auto put16 = [&](size_t off, uint16_t v) {
        b[off] = v & 0xFF;
        b[off + 1] = v >> 8;
    };
    put16(0, 1);
    put16(2, 9);
    put16(4, 0x0300);
    // Counts the META header and all records in words, but not the 22 bytes of the placeable
    // header, which is put in front only afterwards.
    uint32_t words = static_cast<uint32_t>(b.size() / 2);
    put16(6, words & 0xFFFF);
    put16(8, words >> 16);
    put16(10, w.maxObjects);
    put16(12, w.maxRecord & 0xFFFF);
    put16(14, w.maxRecord >> 16);
    put16(16, 0);
    // Placeable header: bounding box in logical units at `units` per inch.
    std::vector<uint8_t> p(22);
    auto p16 = [&](size_t off, uint16_t v) {
        p[off] = v & 0xFF;
        p[off + 1] = v >> 8;
    };
    // The two halves of the key 0x9AC6CDD7, low word first; WmfToEmf recognises a placeable file
    // by it.
    p16(0, 0xCDD7);
    p16(2, 0x9AC6);
    p16(4, 0);
    p16(6, 0);
    p16(8, 0);
    // A picture 960 pixels wide at 192 units per inch gets a box 1920 units wide. The box is
    // 16-bit and saturates at 32767.
    p16(10, static_cast<uint16_t>(Clamp16(MulDiv(wPx, units, 96))));
    p16(12, static_cast<uint16_t>(Clamp16(MulDiv(hPx, units, 96))));
    p16(14, static_cast<uint16_t>(units));
    uint16_t sum = 0;
    // The checksum is the exclusive-or of the ten words before it, so every field above must be in
    // place first.
    for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    p16(20, sum);
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// ---- WMF -> EMF ------------------------------------------------------------------------------

std::vector<uint8_t> WmfToEmf(const uint8_t* data, size_t size) {
    // Returns an empty vector when the header is unusable. Damage further on only ends the
    // reading: what was converted up to there is still returned as a complete EMF.
    if (!data || size < 18) return {};
    size_t pos = 0;
    bool placeable = GetU32(data) == 0x9AC6CDD7u;
    RectL box{0, 0, 0, 0};
    int inch = 96;
    if (placeable) {
        if (size < 22 + 18) return {};
        box = {GetI16(data + 6), GetI16(data + 8), GetI16(data + 10), GetI16(data + 12)};
        inch = GetU16(data + 14);
        // The value is unsigned, so this catches zero, which would otherwise be a divisor below.
        if (inch <= 0) inch = 96;
        pos = 22;
    }
    uint16_t type = GetU16(data + pos), hdrWords = GetU16(data + pos + 2);
    // Type 1 is a metafile from memory, 2 one from disk; the header is 9 words, the 18 bytes
    // skipped next.
    if ((type != 1 && type != 2) || hdrWords != 9) return {};
    pos += 18;
    RecordWriter w;
    // Reserves the header as zeros, because its size, record count and handle count are known only
    // after the last record. The PutI32 and PutU32 calls at the end fill it in place.
    size_t hs = w.Begin(EMR_HEADER);
    w.Zero(100);
    w.End(hs);
    // Picture size in 96-dpi pixels; the logical window maps onto it.
    int32_t bw = Span(box.left, box.right), bh = Span(box.top, box.bottom);
    // A box 1440 units wide at 1440 per inch gives 96 pixels. The size is made positive here,
    // while the window extent below keeps its sign, so a mirrored box still plays mirrored.
    int32_t wPx = placeable && bw ? std::abs(MulDiv(bw, 96, inch)) : 0;
    int32_t hPx = placeable && bh ? std::abs(MulDiv(bh, 96, inch)) : 0;
    // The mapping has to precede the drawing records, as it applies only to what follows it.
    w.OneU32(EMR_SETMAPMODE, emf::MM_ANISOTROPIC);
    if (placeable && bw && bh) {
        w.TwoI32(EMR_SETWINDOWORGEX, box.left, box.top);
        w.TwoI32(EMR_SETWINDOWEXTEX, bw, bh);
        w.TwoI32(EMR_SETVIEWPORTEXTEX, std::max(1, wPx), std::max(1, hPx));
    }
    std::vector<bool> slots;  // WMF slot -> EMF handle slot + 1
    // The first non-zero window width met and the height beside it; they serve as the picture size
    // when there is no placeable box.
    int32_t extX = 0, extY = 0;
    while (pos + 6 <= size) {
        uint64_t words = GetU32(data + pos);
        uint16_t fn = GetU16(data + pos + 4);
        // A record holds at least its own size and function (3 words) and may not run past the
        // data. In 64 bits the doubling cannot overflow, so a wild size ends the loop instead of
        // moving pos backwards.
        if (words < 3 || words * 2 > size - pos) break;
        const uint8_t* p = data + pos + 6;
        const size_t np = static_cast<size_t>(words * 2 - 6);
        // Moves on before the record is looked at, so a case may break out at any point and the
        // loop still continues with the next record.
        pos += static_cast<size_t>(words * 2);
        // Parameter words are numbered from 0 after the function code. A word beyond the record's
        // end reads as 0, so the simple cases need no length checks of their own.
        auto s16 = [&](size_t i) -> int32_t { return 2 * i + 2 <= np ? GetI16(p + 2 * i) : 0; };
        auto u16 = [&](size_t i) -> uint32_t { return 2 * i + 2 <= np ? GetU16(p + 2 * i) : 0; };
        auto u32 = [&](size_t i) -> uint32_t { return u16(i) | (u16(i + 1) << 16); };
        // Replays the numbering of the plain form: lowest free slot first. The EMF handle is one
        // higher, since handle 0 stands for the metafile itself; with slots used, free, used the
        // result is 2. Zero means the table is full, and the create record is then dropped.
        auto newSlot = [&]() -> uint32_t {
            for (size_t i = 0; i < slots.size(); ++i)
                if (!slots[i]) {
                    slots[i] = true;
                    return static_cast<uint32_t>(i + 1);
                }
            if (slots.size() >= 0xFFFE) return 0;
            slots.push_back(true);
            return static_cast<uint32_t>(slots.size());
        };
        if (fn == META_EOF) break;
        switch (fn) {
            case META_SAVEDC: w.Empty(EMR_SAVEDC); break;
            case META_RESTOREDC: w.OneU32(EMR_RESTOREDC, static_cast<uint32_t>(s16(0))); break;
            case META_SETBKMODE: w.OneU32(EMR_SETBKMODE, u16(0)); break;
            case META_SETROP2: w.OneU32(EMR_SETROP2, u16(0)); break;
            case META_SETPOLYFILLMODE: w.OneU32(EMR_SETPOLYFILLMODE, u16(0)); break;
            case META_SETTEXTALIGN: w.OneU32(EMR_SETTEXTALIGN, u16(0)); break;
            case META_SETBKCOLOR: w.OneU32(EMR_SETBKCOLOR, u32(0) & 0xFFFFFF); break;
            case META_SETTEXTCOLOR: w.OneU32(EMR_SETTEXTCOLOR, u32(0) & 0xFFFFFF); break;
            case META_SETWINDOWORG: w.TwoI32(EMR_SETWINDOWORGEX, s16(1), s16(0)); break;
            case META_SETWINDOWEXT:
                w.TwoI32(EMR_SETWINDOWEXTEX, s16(1), s16(0));
                if (!extX) {
                    extX = s16(1);
                    extY = s16(0);
                }
                break;
            case META_SETMAPMODE:
            case META_SETVIEWPORTORG:
            case META_SETVIEWPORTEXT: break;  // the picture keeps its own mapping onto the frame
            case META_MOVETO: w.TwoI32(EMR_MOVETOEX, s16(1), s16(0)); break;
            case META_LINETO: w.TwoI32(EMR_LINETO, s16(1), s16(0)); break;
            case META_RECTANGLE:
            case META_ELLIPSE:
            case META_INTERSECTCLIPRECT:
            case META_EXCLUDECLIPRECT:
                // The words come as bottom, right, top, left and are turned round for the EMF
                // rectangle.
                w.RectRec(fn == META_RECTANGLE               ? EMR_RECTANGLE
                              : fn == META_ELLIPSE           ? EMR_ELLIPSE
                              : fn == META_INTERSECTCLIPRECT ? EMR_INTERSECTCLIPRECT
                                                             : EMR_EXCLUDECLIPRECT,
                          {s16(3), s16(2), s16(1), s16(0)});
                break;
            case META_ROUNDRECT: {
                size_t s = w.Begin(EMR_ROUNDRECT);
                w.Rect({s16(5), s16(4), s16(3), s16(2)});
                w.I32(s16(1));
                w.I32(s16(0));
                w.End(s);
                break;
            }
            case META_ARC:
            case META_PIE:
            case META_CHORD: {
                size_t s = w.Begin(fn == META_ARC ? EMR_ARC : fn == META_PIE ? EMR_PIE : EMR_CHORD);
                // Box from words 7 down to 4, then start point and end point, each x before y as
                // the EMF has them.
                w.Rect({s16(7), s16(6), s16(5), s16(4)});
                w.I32(s16(3));
                w.I32(s16(2));
                w.I32(s16(1));
                w.I32(s16(0));
                w.End(s);
                break;
            }
            case META_SETPIXEL: {
                size_t s = w.Begin(EMR_SETPIXELV);
                w.I32(s16(3));
                w.I32(s16(2));
                w.U32(u32(0) & 0xFFFFFF);
                w.End(s);
                break;
            }
            case META_POLYLINE:
            case META_POLYGON: {
                uint32_t cnt = u16(0);
                // The count word and 4 bytes a point must fit in the record; otherwise the figure
                // is skipped.
                if (2 + 4 * static_cast<size_t>(cnt) > np) break;
                size_t s = w.Begin(fn == META_POLYLINE ? EMR_POLYLINE16 : EMR_POLYGON16);
                // Left 0 and right -1 is the EMF notation for empty bounds; the drawn extent is
                // not worked out here.
                w.Rect({0, 0, -1, -1});
                w.U32(cnt);
                // Both formats store these points as 16-bit x, y pairs, so they are copied without
                // conversion.
                w.Raw(p + 2, 4 * static_cast<size_t>(cnt));
                w.End(s);
                break;
            }
            case META_POLYPOLYGON: {
                uint32_t nPolys = u16(0);
                if (2 + 2 * static_cast<size_t>(nPolys) > np) break;
                // Summed in 64 bits because the counts come from the file: the byte length 4 *
                // total can pass 32 bits, and the check below has to see its true value.
                uint64_t total = 0;
                for (uint32_t i = 0; i < nPolys; ++i) total += u16(1 + i);
                size_t po = 2 + 2 * static_cast<size_t>(nPolys);
                if (po + 4 * total > np) break;
                size_t s = w.Begin(EMR_POLYPOLYGON16);
                w.Rect({0, 0, -1, -1});
                w.U32(nPolys);
                w.U32(static_cast<uint32_t>(total));
                for (uint32_t i = 0; i < nPolys; ++i) w.U32(u16(1 + i));
                w.Raw(p + po, static_cast<size_t>(4 * total));
                w.End(s);
                break;
            }
            case META_CREATEPENINDIRECT: {
                uint32_t h = newSlot();
                if (!h) break;
                size_t s = w.Begin(EMR_CREATEPEN);
                w.U32(h);
                w.U32(u16(0));
                w.I32(s16(1));
                w.I32(0);
                w.U32(u32(3) & 0xFFFFFF);
                w.End(s);
                break;
            }
            case META_CREATEBRUSHINDIRECT: {
                uint32_t h = newSlot();
                if (!h) break;
                size_t s = w.Begin(EMR_CREATEBRUSHINDIRECT);
                w.U32(h);
                w.U32(u16(0));
                w.U32(u32(1) & 0xFFFFFF);
                w.U32(u16(3));
                w.End(s);
                break;
            }
            case META_CREATEFONTINDIRECT: {
                uint32_t h = newSlot();
                if (!h) break;
                LogFont f;
                f.height = s16(0);
                f.width = s16(1);
                f.escapement = s16(2);
                f.orientation = s16(3);
                f.weight = s16(4);
                // A shorter record has no complete block of byte fields, so only the sizes and the
                // weight are taken and the rest keeps the defaults of LogFont.
                if (np >= 18) {
                    f.italic = p[10];
                    f.underline = p[11];
                    f.strikeOut = p[12];
                    f.charSet = p[13];
                    f.outPrecision = p[14];
                    f.clipPrecision = p[15];
                    f.quality = p[16];
                    f.pitchAndFamily = p[17];
                    std::string face;
                    for (size_t i = 18; i < np && i < 18 + 32 && p[i]; ++i) face.push_back(static_cast<char>(p[i]));
                    f.faceName = Utf8ToUtf16(AnsiToUtf8(face));
                    // An EMF face name has 32 UTF-16 units including the terminating zero.
                    if (f.faceName.size() > 31) f.faceName.resize(31);
                }
                size_t s = w.Begin(EMR_EXTCREATEFONTINDIRECTW);
                w.U32(h);
                w.LogFontW(f);
                w.End(s);
                break;
            }
            // Slot to handle, with the same offset of one as newSlot.
            case META_SELECTOBJECT: w.OneU32(EMR_SELECTOBJECT, u16(0) + 1); break;
            case META_DELETEOBJECT: {
                uint32_t i = u16(0);
                // Deleting a slot that is free or was never filled is ignored, so the numbering of
                // later objects is not disturbed.
                if (i < slots.size() && slots[i]) {
                    slots[i] = false;
                    w.OneU32(EMR_DELETEOBJECT, i + 1);
                }
                break;
            }
            case META_PATBLT: {
                size_t s = w.Begin(EMR_BITBLT);
                w.Rect({0, 0, -1, -1});
                w.I32(s16(5));
                w.I32(s16(4));
                w.I32(s16(3));
                w.I32(s16(2));
                w.U32(u32(0));
                w.I32(0);
                w.I32(0);
                // The identity matrix for the source, followed by zeros for colour, usage and the
                // bitmap's offsets and sizes: a fill without a picture. EmfToWmf turns such a
                // record back into META_PATBLT.
                w.F32(1);
                w.F32(0);
                w.F32(0);
                w.F32(1);
                w.F32(0);
                w.F32(0);
                w.Zero(24);
                w.End(s);
                break;
            }
            case META_STRETCHDIB: {
                // 22 bytes of parameters plus 12 for the smallest bitmap header.
                if (np < 22 + 12) break;
                const uint8_t* dib = p + 22;
                size_t dibSize = np - 22;
                uint32_t hdr = GetU32(dib);
                if (hdr < 12 || hdr > dibSize) break;
                // Header plus colour table: what lies before the bits.
                uint32_t bpp = hdr == 12 ? GetU16(dib + 10) : GetU16(dib + 14);
                uint32_t clr = hdr >= 40 ? GetU32(dib + 32) : 0;
                uint32_t comp = hdr >= 40 ? GetU32(dib + 16) : 0;
                // A colour count of zero, or one not below the maximum, means the full table. At 8
                // bits with count 0 that is 256 entries, at 4 bits with count 10 it is 10; above 8
                // bits no table is counted.
                uint64_t palN = bpp <= 8 ? (clr && clr < (1u << bpp) ? clr : (1u << bpp)) : 0;
                // Entries take 3 bytes after the 12-byte header and 4 otherwise. Three colour
                // masks follow a 40-byte header when the bits use bit fields. An 8-bit picture
                // with a full table gives 40 + 1024 = 1064, a 16-bit one with masks 40 + 12 = 52.
                uint64_t bmi = hdr + palN * (hdr == 12 ? 3 : 4) + (comp == BI_BITFIELDS && hdr == 40 ? 12 : 0);
                if (bmi > dibSize) break;
                // Words: rop (2), usage, src height, src width, y src, x src,
                // dest height, dest width, y dest, x dest; then the DIB.
                const uint32_t fixed = 80;
                size_t s = w.Begin(EMR_STRETCHDIBITS);
                w.Rect({0, 0, -1, -1});
                w.I32(s16(10));
                w.I32(s16(9));
                w.I32(s16(6));
                w.I32(s16(5));
                w.I32(s16(4));
                w.I32(s16(3));
                w.U32(fixed);
                w.U32(static_cast<uint32_t>(bmi));
                w.U32(fixed + static_cast<uint32_t>(bmi));
                w.U32(static_cast<uint32_t>(dibSize - bmi));
                w.U32(u16(2));
                w.U32(u32(0));
                w.I32(s16(8));
                w.I32(s16(7));
                // Header and bits are copied in one piece, which is why the bits' offset is simply
                // the fixed part plus bmi: 80 + 1064 = 1144 for the full 8-bit table.
                w.Raw(dib, dibSize);
                w.End(s);
                break;
            }
            case META_EXTTEXTOUT: {
                int32_t y = s16(0), x = s16(1);
                uint32_t cnt = u16(2), opts = u16(3);
                size_t off = 8;
                RectL rc{0, 0, -1, -1};
                if (opts & (emf::ETO_OPAQUE | emf::ETO_CLIPPED)) {
                    if (np < 16) break;
                    rc = {s16(4), s16(5), s16(6), s16(7)};
                    off = 16;
                }
                if (off + cnt > np) break;
                std::string a(reinterpret_cast<const char*>(p + off), cnt);
                std::u16string u = Utf8ToUtf16(AnsiToUtf8(a));
                // The advances start after the text rounded up to an even length: 5 characters at
                // offset 8 put them at 14.
                size_t dxOff = off + ((cnt + 1) & ~1u);
                // Advances are optional and used only if all of them are present and the
                // conversion gave exactly one UTF-16 unit per byte; otherwise they would belong to
                // the wrong characters.
                bool hasDx = u.size() == cnt && dxOff + 2 * static_cast<size_t>(cnt) <= np;
                const uint32_t n = static_cast<uint32_t>(u.size());
                // The text in bytes, rounded up to 4: 3 characters take 6 bytes and fill 8, so the
                // advances start at 76 + 8 = 84. The padding written after the text must agree
                // with this figure.
                const uint32_t strBytes = (2 * n + 3) & ~3u;
                size_t s = w.Begin(EMR_EXTTEXTOUTW);
                w.Rect({0, 0, -1, -1});
                w.U32(1);
                w.F32(0);
                w.F32(0);
                w.I32(x);
                w.I32(y);
                w.U32(n);
                w.U32(76);
                w.U32(opts);
                w.Rect(rc);
                w.U32(hasDx ? 76 + strBytes : 0);
                for (char16_t c : u) w.U16(c);
                while ((w.Bytes().size() - s) & 3) w.U8(0);
                if (hasDx)
                    for (uint32_t i = 0; i < n; ++i) w.I32(GetI16(p + dxOff + 2 * i));
                w.End(s);
                break;
            }
            default: break;
        }
    }
    // Written even if the input had no end record. It holds no palette entries, and its last field
    // repeats the record's size of 20 bytes, so the record can be found from the end of the file.
    size_t e = w.Begin(EMR_EOF);
    w.U32(0);
    w.U32(16);
    w.U32(20);
    w.End(e);
    // Without a placeable box the first window extent serves as the size in pixels, or 1000 where
    // there is none.
    if (!placeable) {
        wPx = extX ? std::abs(extX) : 1000;
        hPx = extY ? std::abs(extY) : 1000;
    }
    const int32_t mmW = MulDiv(std::max(1, wPx), 2540, 96), mmH = MulDiv(std::max(1, hPx), 2540, 96);
    w.PutI32(8, 0);
    w.PutI32(12, 0);
    // The bounds are in pixels and inclusive, the frame in 0.01 mm: 96 pixels give bounds 0 to 95
    // and a frame 2540 wide.
    w.PutI32(16, std::max(1, wPx) - 1);
    w.PutI32(20, std::max(1, hPx) - 1);
    w.PutI32(24, 0);
    w.PutI32(28, 0);
    w.PutI32(32, mmW);
    w.PutI32(36, mmH);
    w.PutU32(40, kEmfSignature);
    w.PutU32(44, 0x10000);
    // Size and record count are taken after the end record, so that they include it.
    w.PutU32(48, static_cast<uint32_t>(w.Bytes().size()));
    w.PutU32(52, w.Count());
    // One more than the slots ever used, for the reserved handle 0. newSlot stops at 0xFFFE slots,
    // so the sum fits in 16 bits and the upper half of this field stays zero.
    w.PutU32(56, static_cast<uint32_t>(slots.size() + 1));
    // The reference device in pixels, then in millimetres, then in micrometres. 1920 pixels over
    // 508 mm (20 inches) make 96 dpi, and so do 1440 over 381 mm; this has to match the 96 used
    // for the frame, or players would scale the picture.
    w.PutI32(72, 1920);
    w.PutI32(76, 1440);
    w.PutI32(80, 508);
    w.PutI32(84, 381);
    w.PutI32(100, 508000);
    w.PutI32(104, 381000);
    return std::move(w.Bytes());
}

}  // namespace qmx
