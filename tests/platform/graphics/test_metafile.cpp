// Metafiles: a drawing recorded through a metafile canvas replays onto a
// bitmap exactly as the same drawing made directly; an independent EMF
// reader (emf2svg-conv) finds its shapes and texts; an EMF written from the
// published record layouts by a Python script plays back; malformed input
// never crashes the player; file forms round-trip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_player.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Direct and replay canvases are made at this size as well as the metafile, so a replay into the
// full rectangle maps one recorded unit to one pixel and no scaling can hide or cause a
// difference.
constexpr int kWMetafile = 240, kHMetafile = 160;

// A scratch directory that lives as long as the object. Removal happens in the destructor, so a
// test left early by a failed ASSERT still cleans up after itself.
class TempDirMetafile {
public:
    TempDirMetafile() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/qmx_metafile_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDirMetafile() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which the caller has to check for before searching the text.
std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// std::system returns a wait status, not an exit code. This unpacks the code, and gives -1 when
// the command did not exit normally, so a comparison with 0 fails in that case too.
int ShellMetafile(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A 6 x 4 picture with distinct colours per pixel.
std::vector<uint32_t> SmallImage() {
    // Pixels are stored row by row, so (x, y) is at y * 6 + x. The steps keep each channel within
    // a byte: (2, 1) has red 80, green 60 and blue 160, giving 0xFF503CA0, and the extremes are
    // red 200, green 180 and blue 100.
    std::vector<uint32_t> px(6 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) px[y * 6 + x] = 0xFF000000u | ((x * 40) << 16) | ((y * 60) << 8) | (200 - x * 20);
    return px;
}

// Lines, shapes, a clip and a bitmap.
void DrawShapes(TCanvas& c) {
    // The calls below are also the source of the record types that RecordsAreStandardEmf looks
    // for. Dropping one of them, such as the chord or the region fill, can make that test fail
    // even though the replay comparison still passes.
    c.Brush().SetColor(RGB(250, 250, 240));
    c.FillRect(Rect(0, 0, kWMetafile, kHMetafile));
    c.Pen().SetColor(RGB(200, 0, 0));
    c.MoveTo(5, 5);
    c.LineTo(120, 40);
    c.Pen().SetWidth(3);
    c.Pen().SetColor(RGB(0, 120, 0));
    const TPoint zig[] = {{10, 60}, {30, 45}, {50, 60}, {70, 45}, {90, 60}};
    c.Polyline(zig);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psDash);
    c.MoveTo(5, 150);
    c.LineTo(230, 150);
    // An extended pen is set on the canvas directly instead of through Pen(), which brings an
    // EMR_EXTCREATEPEN record into the recording beside the plain EMR_CREATEPEN ones.
    TLogPen ext;
    ext.Style = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER;
    ext.Width = 4;
    ext.Color = RGB(90, 60, 30);
    c.SetExtPen(ext);
    c.MoveTo(100, 75);
    c.LineTo(125, 75);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(RGB(0, 0, 160));
    c.Brush().SetColor(RGB(255, 220, 0));
    c.Rectangle(130, 10, 180, 40);
    c.RoundRect(185, 10, 235, 40, 12, 12);
    c.Brush().SetStyle(bsDiagCross);
    c.Brush().SetColor(RGB(0, 0, 255));
    c.Ellipse(130, 50, 200, 90);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(RGB(0, 200, 200));
    c.Pie(10, 80, 70, 140, 70, 110, 40, 80);
    c.Chord(80, 80, 130, 130, 130, 105, 80, 105);
    c.Arc(140, 95, 200, 145, 200, 120, 140, 120);
    const TPoint tri[] = {{205, 60}, {235, 140}, {175, 140}};
    c.Brush().SetColor(RGB(180, 90, 20));
    c.Polygon(tri);
    // Clipped drawing inside a saved state.
    c.SaveDC();
    // The rectangle drawn next spans 0 to 100 in both directions, but only the part inside
    // (20,20)-(60,40) may appear. A replay that lost the clip would paint over the lines drawn
    // earlier.
    c.IntersectClipRect(Rect(20, 20, 60, 40));
    c.Brush().SetColor(RGB(120, 0, 120));
    c.Pen().SetStyle(psClear);
    c.Rectangle(0, 0, 100, 100);
    // -1 names the most recently saved state. Restoring it lifts the clip; otherwise the bitmap at
    // (96, 50) and the region near the bottom edge would lie wholly outside it and vanish.
    c.RestoreDC(-1);
    c.Pen().SetStyle(psSolid);
    // Bitmap, stretched 4x.
    std::vector<uint32_t> px = SmallImage();
    TDibView dib{6, 4, 24, reinterpret_cast<const uint8_t*>(px.data())};
    c.StretchDIBits(Rect(96, 50, 120, 66), Rect(0, 0, 6, 4), dib);
    c.SetPixel(3, 3, RGB(1, 2, 3));
    // A region filled with a brush of its own.
    const TRect parts[] = {Rect(200, 145, 210, 155), Rect(215, 145, 225, 158)};
    // The two rectangles are apart and differ in height (10 and 13), so filling the region's
    // bounding box instead of its parts would show up as extra pixels.
    TRegion rgn = TRegion::FromRects(parts);
    c.Brush().SetColor(RGB(40, 40, 200));
    c.FillRgn(rgn);
}

// Covers three ways of placing and backing a text: from its top left without a background, from
// the right end of its baseline, and on a filled yellow background. The spacing in y keeps the
// three apart, so their pixels do not mix when differences are counted.
void DrawTexts(TCanvas& c) {
    c.Font().SetName("Arial");
    c.Font().SetSize(12);
    c.Font().SetColor(RGB(0, 0, 0));
    c.SetBkMode(TRANSPARENT);
    c.TextOut(10, 10, "Hello metafile");
    c.Font().SetStyle(TFontStyles{fsBold});
    c.Font().SetColor(RGB(160, 0, 0));
    c.SetTextAlign(TA_RIGHT | TA_BASELINE);
    c.TextOut(230, 80, "Right 42");
    // The alignment stays in force until changed, so it is put back here; otherwise the last text
    // would end at x = 10 and run off the left edge.
    c.SetTextAlign(TA_LEFT | TA_TOP);
    c.SetBkMode(OPAQUE);
    c.SetBkColor(RGB(255, 255, 0));
    c.Font().SetStyle(TFontStyles{});
    c.TextOut(10, 110, "Opaque");
}

// Compares row by row and ignores the top byte of each pixel, which is not part of the colour. On
// the first mismatch it writes position and both colours to where, if given. A difference in size
// also answers false, but leaves where as it was.
bool SamePixels(const TImageCanvas& a, const TImageCanvas& b, std::string* where = nullptr) {
    TDibView da = a.Dib(), db = b.Dib();
    if (da.Width != db.Width || da.Height != db.Height) return false;
    for (int y = 0; y < da.Height; ++y)
        for (int x = 0; x < da.Width; ++x)
            if ((da.Row(y)[x] & 0xFFFFFF) != (db.Row(y)[x] & 0xFFFFFF)) {
                if (where) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "first difference at (%d,%d): %06X vs %06X", x, y,
                                  da.Row(y)[x] & 0xFFFFFF, db.Row(y)[x] & 0xFFFFFF);
                    *where = buf;
                }
                return false;
            }
    return true;
}

// Takes a plain function pointer, so callers pass either a function or a lambda without captures,
// turned into a pointer by a unary plus. The size is set before the canvas is made.
std::unique_ptr<TMetafile> RecordPtr(void (*draw)(TCanvas&), int w = kWMetafile, int h = kHMetafile) {
    auto mf = std::make_unique<TMetafile>();
    mf->SetWidth(w);
    mf->SetHeight(h);
    {
        // The canvas lives in a scope of its own so that it is destroyed, and the recording ended,
        // before the metafile reaches the caller and its bytes are read.
        TMetafileCanvas mc(*mf);
        draw(mc);
    }
    return mf;
}

// Lists the type of each record in file order, header and end record included, which is why the
// length of the result can be compared with the record count in the header. The callback returns
// true to be given the next record.
std::vector<uint32_t> RecordTypes(const TMetafile& mf) {
    std::vector<uint32_t> types;
    mf.EnumRecords([&](uint32_t t, const uint8_t*, size_t) {
        types.push_back(t);
        return true;
    });
    return types;
}

class MetafileTest : public ::testing::Test {
protected:
    // gtest calls this once, before the first test of the suite, so the session exists before any
    // canvas or font is made.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

// ---- replay against direct drawing --------------------------------------------------------

TEST_F(MetafileTest, ReplayOfShapesIsPixelIdenticalToDirectDrawing) {
    TImageCanvas direct(kWMetafile, kHMetafile);
    DrawShapes(direct);
    // The same function draws on both sides, so any differing pixel comes from recording or
    // playback and not from the drawing itself.
    auto mf_ptr = RecordPtr(DrawShapes);
    TMetafile& mf = *mf_ptr;
    ASSERT_FALSE(mf.Empty());
    EXPECT_EQ(mf.GetWidth(), kWMetafile);
    EXPECT_EQ(mf.GetHeight(), kHMetafile);
    TImageCanvas replay(kWMetafile, kHMetafile);
    replay.StretchDraw(Rect(0, 0, kWMetafile, kHMetafile), mf);
    std::string where;
    EXPECT_TRUE(SamePixels(direct, replay, &where)) << where;
}

TEST_F(MetafileTest, ReplayAtAnOffsetShiftsTheDrawing) {
    auto draw = [](TCanvas& c) {
        c.Brush().SetColor(RGB(0, 0, 255));
        c.Pen().SetColor(RGB(255, 0, 0));
        c.Rectangle(2, 3, 20, 12);
        c.Ellipse(22, 2, 40, 20);
    };
    TImageCanvas direct(80, 60);
    // A window origin of (-30, -25) adds (30, 25) to each coordinate: the rectangle corner (2, 3)
    // lands at (32, 28), just where Draw at (30, 25) has to put it.
    direct.SetWindowOrg(-30, -25);
    draw(direct);
    auto mf_ptr = RecordPtr(+draw, 40, 30);
    TMetafile& mf = *mf_ptr;
    TImageCanvas replay(80, 60);
    replay.Draw(30, 25, mf);
    std::string where;
    EXPECT_TRUE(SamePixels(direct, replay, &where)) << where;
}

TEST_F(MetafileTest, StretchedReplayScalesCoordinates) {
    auto draw = [](TCanvas& c) {
        c.Brush().SetColor(RGB(0, 160, 0));
        c.Pen().SetStyle(psClear);
        c.Rectangle(10, 10, 30, 20);
        c.Brush().SetColor(RGB(0, 0, 200));
        c.FillRect(Rect(40, 5, 50, 25));
    };
    auto mf_ptr = RecordPtr(+draw, 60, 30);
    TMetafile& mf = *mf_ptr;
    TImageCanvas img(120, 60);
    img.StretchDraw(Rect(0, 0, 120, 60), mf);
    // The metafile is 60 x 30 and the target 120 x 60, so lengths double. The filled rectangle
    // (40,5)-(50,25) is 10 x 20 units and must cover 20 x 40 pixels, from (80, 10) up to and
    // including (99, 49).
    EXPECT_EQ(img.CountPixels(RGB(0, 0, 200)), 20 * 40);
    EXPECT_EQ(img.GetPixel(80, 10), RGB(0, 0, 200));
    EXPECT_EQ(img.GetPixel(99, 49), RGB(0, 0, 200));
    // The right edge is exclusive: logical x = 50 becomes pixel 100, the first one left white.
    EXPECT_EQ(img.GetPixel(100, 49), RGB(255, 255, 255));
    // The null-pen rectangle covers 19 x 9 logical pixels at twice the size.
    EXPECT_EQ(img.GetPixel(20, 20), RGB(0, 160, 0));
    EXPECT_EQ(img.GetPixel(19, 20), RGB(255, 255, 255));
}

// Text: recorded texts carry integer advances measured on the reference
// device, so a glyph may land one pixel beside where the direct layout (with
// fractional advances) puts it. Tolerance: every pixel that differs has a
// pixel of its colour within one pixel horizontally in the other image, and
// at most a fifth of the ink differs.
TEST_F(MetafileTest, ReplayOfTextsMatchesWithinOnePixel) {
    TImageCanvas direct(kWMetafile, kHMetafile);
    DrawTexts(direct);
    auto mf_ptr = RecordPtr(DrawTexts);
    TMetafile& mf = *mf_ptr;
    TImageCanvas replay(kWMetafile, kHMetafile);
    replay.StretchDraw(Rect(0, 0, kWMetafile, kHMetafile), mf);
    TDibView a = direct.Dib(), b = replay.Dib();
    // A column outside the image answers 0xFFFFFFFF. Masked pixels never exceed 0xFFFFFF, so a
    // neighbour beyond the edge cannot match by accident. Rows need no such check, as only x is
    // ever shifted.
    auto px = [](const TDibView& v, int x, int y) {
        if (x < 0 || x >= v.Width) return 0xFFFFFFFFu;
        return v.Row(y)[x] & 0xFFFFFF;
    };
    int ink = 0, differ = 0, unexplained = 0;
    for (int y = 0; y < kHMetafile; ++y)
        for (int x = 0; x < kWMetafile; ++x) {
            uint32_t pa = px(a, x, y), pb = px(b, x, y);
            // Ink is counted in the direct drawing alone, where each pixel that is not white
            // belongs to a text or its background.
            if (pa != 0xFFFFFF) ++ink;
            if (pa == pb) continue;
            ++differ;
            // Both directions must hold. If a stem is at x = 10 in the direct image and at 11 in
            // the replay, then at x = 10 the replay's white is found beside it in the direct
            // image, and the stem's colour is found at 11 in the replay. A stroke missing from one
            // side has no such partner and counts as unexplained.
            bool nearA = px(a, x - 1, y) == pb || px(a, x + 1, y) == pb;
            bool nearB = px(b, x - 1, y) == pa || px(b, x + 1, y) == pa;
            if (!nearA || !nearB) ++unexplained;
        }
    // Two blank images would pass the remaining checks, so a minimum amount of ink is asked for
    // first.
    EXPECT_GT(ink, 200);
    EXPECT_LE(differ, ink / 5) << differ << " of " << ink;
    EXPECT_EQ(unexplained, 0);
}

// ---- the records written --------------------------------------------------------------------

TEST_F(MetafileTest, RecordsAreStandardEmf) {
    auto mf_ptr = RecordPtr(+[](TCanvas& c) {
        DrawShapes(c);
        DrawTexts(c);
    });
    TMetafile& mf = *mf_ptr;
    const std::vector<uint8_t>& b = mf.Bytes();
    // The reads below go by fixed header offsets, so a buffer shorter than the 108-byte header has
    // to end the test here instead of being read past its end.
    ASSERT_GE(b.size(), 108u);
    EXPECT_EQ(emf::GetU32(b.data()), emf::EMR_HEADER);
    EXPECT_EQ(emf::GetU32(b.data() + 40), emf::kEmfSignature);
    EXPECT_EQ(emf::GetU32(b.data() + 48), b.size());  // nBytes
    std::vector<uint32_t> types = RecordTypes(mf);
    EXPECT_EQ(emf::GetU32(b.data() + 52), types.size());  // nRecords
    EXPECT_EQ(types.back(), emf::EMR_EOF);
    // Frame: the metafile size in 0.01 mm.
    EXPECT_EQ(emf::GetI32(b.data() + 32), mf.GetMMWidth());
    EXPECT_EQ(emf::GetI32(b.data() + 36), mf.GetMMHeight());
    // Each type must occur at least once; neither order nor number matters. The list matches what
    // DrawShapes and DrawTexts draw between them.
    for (uint32_t t : {emf::EMR_MOVETOEX,
                       emf::EMR_LINETO,
                       emf::EMR_POLYLINE16,
                       emf::EMR_POLYGON16,
                       emf::EMR_RECTANGLE,
                       emf::EMR_ROUNDRECT,
                       emf::EMR_ELLIPSE,
                       emf::EMR_PIE,
                       emf::EMR_CHORD,
                       emf::EMR_ARC,
                       emf::EMR_CREATEPEN,
                       emf::EMR_EXTCREATEPEN,
                       emf::EMR_CREATEBRUSHINDIRECT,
                       emf::EMR_EXTCREATEFONTINDIRECTW,
                       emf::EMR_SELECTOBJECT,
                       emf::EMR_DELETEOBJECT,
                       emf::EMR_EXTTEXTOUTW,
                       emf::EMR_SETTEXTALIGN,
                       emf::EMR_SETBKMODE,
                       emf::EMR_SETBKCOLOR,
                       emf::EMR_SAVEDC,
                       emf::EMR_RESTOREDC,
                       emf::EMR_INTERSECTCLIPRECT,
                       emf::EMR_STRETCHDIBITS,
                       emf::EMR_BITBLT,
                       emf::EMR_SETPIXELV,
                       emf::EMR_FILLRGN})
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << "record type " << t;
    // Every object handle used is below nHandles.
    const uint32_t handles = emf::GetU16(b.data() + 56);
    mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t) {
        if (t == emf::EMR_SELECTOBJECT || t == emf::EMR_DELETEOBJECT || t == emf::EMR_CREATEPEN ||
            t == emf::EMR_CREATEBRUSHINDIRECT || t == emf::EMR_EXTCREATEFONTINDIRECTW) {
            // In all five record kinds the handle is the first field after the type and size
            // words, hence offset 8 for each of them.
            uint32_t h = emf::GetU32(r + 8);
            // Stock objects carry a flag in the handle and have no slot in the table, so the limit
            // does not apply to them. Slot 0 is reserved for the metafile itself, so the highest
            // ordinary handle is nHandles - 1.
            if (!(h & emf::kStockObject)) {
                EXPECT_LT(h, handles) << "record " << t;
            }
        }
        return true;
    });
}

TEST_F(MetafileTest, TextRecordHoldsTheStringAndAdvances) {
    auto mf_ptr = RecordPtr(+[](TCanvas& c) {
        c.Font().SetName("Arial");
        c.Font().SetHeight(-20);
        c.SetTextCharacterExtra(3);
        // The last letter is two bytes in UTF-8 but a single UTF-16 unit, 0x0105. The record
        // therefore has to count three characters, not four, and the third one starts 4 bytes into
        // the string.
        c.TextOut(7, 9, "Wq\xC4\x85");  // "Wqą"
    });
    TMetafile& mf = *mf_ptr;
    int found = 0;
    mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t size) {
        if (t != emf::EMR_EXTTEXTOUTW) return true;
        ++found;
        EXPECT_EQ(emf::GetI32(r + 36), 7);
        EXPECT_EQ(emf::GetI32(r + 40), 9);
        // nChars is at offset 44 and offString at 48, with the advance array found through offDx
        // at 72. Both offsets count from the start of the record, so each array is checked against
        // the record size before it is read.
        uint32_t n = emf::GetU32(r + 44), offString = emf::GetU32(r + 48), offDx = emf::GetU32(r + 72);
        EXPECT_EQ(n, 3u);
        EXPECT_LE(offString + 2 * n, size);
        EXPECT_EQ(emf::GetU16(r + offString), u'W');
        EXPECT_EQ(emf::GetU16(r + offString + 4), 0x0105);
        EXPECT_LE(offDx + 4 * n, size);
        // Advances include the extra spacing; the sum is the text width.
        int sum = 0;
        for (uint32_t i = 0; i < n; ++i) {
            // The extra spacing of 3 is part of each advance, so a value of 3 or less would mean a
            // glyph without any width of its own.
            EXPECT_GT(emf::GetI32(r + offDx + 4 * i), 3);
            sum += emf::GetI32(r + offDx + 4 * i);
        }
        // The comparison canvas has the same font but no extra spacing; the three characters
        // account for the 9 added to its text width.
        TImageCanvas ref(10, 10);
        ref.Font().SetName("Arial");
        ref.Font().SetHeight(-20);
        EXPECT_EQ(sum, ref.TextWidth("Wq\xC4\x85") + 9);
        return true;
    });
    // The checks above run only inside the callback. Without this count a metafile with no text
    // record at all would pass.
    EXPECT_EQ(found, 1);
}

// The advances as earlier versions measured them: the extent of every
// growing prefix (one UTF-16 unit, or a surrogate pair, more each time) on
// the reference device, plus the extra spacing.
std::vector<int32_t> PrefixAdvances(ICanvasDevice& ref, const std::string& text, int extra) {
    // Works in UTF-16 units because the record stores one advance per unit. Each advance is the
    // growth of the prefix's extent: if the prefixes measure 9 and then 17, the advances are 9 and
    // 8 before the extra spacing is added. Measuring whole prefixes lets rounding and pair effects
    // fall where the device puts them.
    const std::u16string u = Utf8ToUtf16(text);
    std::vector<int32_t> adv(u.size(), 0);
    int prev = 0;
    std::string prefix;
    for (size_t i = 0; i < u.size();) {
        // A high surrogate is taken together with the unit after it, because half a pair cannot be
        // converted to UTF-8. The whole width goes to the first unit and the second keeps its
        // initial 0. At the end of the text a lone high surrogate counts as one unit.
        const size_t n = (u[i] >= 0xD800 && u[i] < 0xDC00 && i + 1 < u.size()) ? 2 : 1;
        prefix += Utf16ToUtf8(u.substr(i, n));
        const int ext = ref.GetTextExtent(prefix).cx;
        adv[i] = ext - prev;
        prev = ext;
        i += n;
    }
    // The extra spacing goes to each unit, the second half of a surrogate pair included, so that
    // half ends up with exactly extra.
    for (int32_t& a : adv) a += extra;
    return adv;
}

TEST_F(MetafileTest, TextAdvancesAreTheExtentsOfEveryPrefix) {
    struct TFontCase {
        const char* Name;
        int Height;
        bool Bold, Italic;
        int Extra;
    };
    // Negative heights ask for the em size and positive ones for the cell height. The last two
    // rows add a wide and a negative extra spacing, so the sum has to work in both directions.
    const TFontCase fonts[] = {
        {"Arial", -13, false, false, 0},          {"Arial", 10, true, false, 0},
        {"Times New Roman", -17, false, true, 0}, {"Courier New", -11, false, false, 0},
        {"DejaVu Sans", -40, false, false, 2},    {"Arial", -7, false, false, -1},
    };
    // The strings aim at places where a one-pass measurement could drift from the prefix extents:
    // pairs that fonts like to kern, letter groups that may form ligatures, outer spaces, letters
    // outside ASCII, a surrogate pair, control characters and bytes that are not valid UTF-8.
    const std::string texts[] = {
        "",
        "A",
        "AV",
        "To",
        "AVATAR Tower",
        "  leading and trailing  ",
        "Wq\xC4\x85",
        "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84",  // "Zażółć gęślą jaźń"
        "\xC5\x81\xC3\x93\xC5\x9A\xC5\xB9",
        "fi ffi fl office waffle",
        "-399.875",
        "Punkt 45",
        "Strona 12",
        "a\xF0\x9F\x98\x80"
        "b",  // a surrogate pair in the middle
        "tab\there",
        "\xFF"
        "bad\xC3",
        "x\xC2\x9Cy",
        "1111111111 WWWWWWWWWW iiiiiiiiii",
    };
    // One reference device serves both the metafile canvas and PrefixAdvances, so the two sides
    // measure with the same realised font.
    auto ref = CreateImageDevice(1, 1);
    std::vector<std::vector<int32_t>> expected;
    TMetafile mf;
    mf.SetWidth(400);
    mf.SetHeight(300);
    {
        TMetafileCanvas c(mf, ref.get());
        for (const TFontCase& f : fonts) {
            c.Font().SetName(f.Name);
            c.Font().SetHeight(f.Height);
            TFontStyles style;
            if (f.Bold) style.Include(fsBold);
            if (f.Italic) style.Include(fsItalic);
            c.Font().SetStyle(style);
            c.SetTextCharacterExtra(f.Extra);
            for (const std::string& t : texts) {
                // The text has to be drawn before the expectation is computed, and before the next
                // font is set: drawing is what puts the current font on the reference device that
                // PrefixAdvances then measures.
                c.TextOut(5, 5, t);
                // The canvas realised its font on the reference as it drew.
                expected.push_back(PrefixAdvances(*ref, t, f.Extra));
            }
        }
    }
    size_t k = 0;
    mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t size) {
        if (t != emf::EMR_EXTTEXTOUTW) return true;
        // Returning false ends the enumeration, so an unexpected extra record is reported once and
        // expected is never indexed past its end.
        if (k >= expected.size()) {
            ADD_FAILURE() << "more texts than drawn";
            return false;
        }
        const uint32_t n = emf::GetU32(r + 44), offDx = emf::GetU32(r + 72);
        std::vector<int32_t> dx;
        // The size condition keeps a wrong count or offset from reading outside the record; the
        // list then comes out short and the comparison below reports it.
        for (uint32_t i = 0; i < n && offDx + 4 * i + 4 <= size; ++i) dx.push_back(emf::GetI32(r + offDx + 4 * i));
        // Texts were drawn font by font, so the running number splits into font and text. With 18
        // texts, k = 20 is the second font (20 / 18 = 1) and the third text (20 % 18 = 2), \"AV\".
        const TFontCase& f = fonts[k / std::size(texts)];
        EXPECT_EQ(dx, expected[k]) << f.Name << " " << f.Height << " extra " << f.Extra << ": \""
                                   << texts[k % std::size(texts)] << "\"";
        ++k;
        return true;
    });
    // Fails if any draw left no record. The empty string counts as well: it too has to produce a
    // text record, with no advances.
    EXPECT_EQ(k, expected.size());
}

TEST_F(MetafileTest, ClearPenAndBrushSelectStockObjects) {
    auto mf_ptr = RecordPtr(+[](TCanvas& c) {
        c.Pen().SetStyle(psClear);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(1, 1, 5, 5);
    });
    TMetafile& mf = *mf_ptr;
    std::vector<uint32_t> selected;
    mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t) {
        // A stock object is selected by its number combined with the stock flag, so the raw handle
        // value is enough to recognise it.
        if (t == emf::EMR_SELECTOBJECT) selected.push_back(emf::GetU32(r + 8));
        return true;
    });
    EXPECT_NE(std::find(selected.begin(), selected.end(), emf::kStockObject | emf::NULL_PEN), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), emf::kStockObject | emf::NULL_BRUSH), selected.end());
}

// ---- the independent reader ---------------------------------------------------------------

TEST_F(MetafileTest, IndependentReaderFindsShapesAndTexts) {
    // The converter is an optional tool. Where the shell cannot find it, the test is reported as
    // skipped and not as failed.
    if (ShellMetafile("command -v emf2svg-conv >/dev/null 2>&1") != 0) GTEST_SKIP() << "emf2svg-conv missing";
    auto mf_ptr = RecordPtr(+[](TCanvas& c) {
        c.Pen().SetColor(RGB(255, 0, 0));
        c.Brush().SetColor(RGB(0, 0, 255));
        c.Rectangle(20, 30, 120, 80);
        c.Brush().SetColor(RGB(0, 255, 0));
        c.Ellipse(130, 20, 190, 60);
        c.MoveTo(10, 140);
        c.LineTo(200, 150);
        c.Font().SetName("Arial");
        c.Font().SetSize(14);
        c.TextOut(15, 100, "Report page 7");
        c.TextOut(120, 120, "Zeta");
    });
    TMetafile& mf = *mf_ptr;
    TempDirMetafile dir;
    mf.SaveToFile(dir / "pic.emf");
    // An assertion and not an expectation, since without a converted file none of the searches
    // below would mean anything.
    ASSERT_EQ(ShellMetafile("emf2svg-conv -i '" + (dir / "pic.emf") + "' -o '" + (dir / "pic.svg") + "' >/dev/null 2>&1"), 0);
    std::string svg = ReadText(dir / "pic.svg");
    ASSERT_FALSE(svg.empty());
    EXPECT_NE(svg.find("Report page 7"), std::string::npos) << svg;
    EXPECT_NE(svg.find("Zeta"), std::string::npos);
    // Shapes: the rectangle's corners in a path, fills in our colours, the ellipse.
    EXPECT_NE(svg.find("#0000FF"), std::string::npos) << svg;
    EXPECT_NE(svg.find("#00FF00"), std::string::npos);
    EXPECT_NE(svg.find("#FF0000"), std::string::npos);
    // The reader may write 20 or 20.000, so a tail of zeros is allowed after each number. Corners
    // (20,30) and (120,80) have to come out as width 100 and height 50, with the blue fill on the
    // same element.
    EXPECT_TRUE(std::regex_search(
        svg,
        std::regex(R"(<rect x="20(\.0+)?" y="30(\.0+)?" width="100(\.0+)?" height="50(\.0+)?"[^>]*fill="#0000FF")")))
        << svg;
    // The box (130,20)-(190,60) has its centre at ((130 + 190) / 2, (20 + 60) / 2) = (160, 40),
    // which is how SVG describes an ellipse.
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"(<ellipse[^>]*cx="160(\.0+)?"[^>]*cy="40(\.0+)?")"))) << svg;
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"(M\s*10(\.0+)?,140(\.0+)?\s+L\s*200(\.0+)?,150)"))) << svg;
}

// ---- a file written by another tool ---------------------------------------------------------

TEST_F(MetafileTest, PlaysAnEmfWrittenFromThePublishedLayouts) {
    TempDirMetafile dir;
    const std::string script = std::string(QMX_TEST_DIR) + "/emf_fixtures/make_emf.py";
    // The interpreter and the test directory come from macros set by the build. If the script
    // cannot run, the test stops here instead of loading a file that does not exist.
    ASSERT_EQ(ShellMetafile(std::string(QMX_PYTHON) + " '" + script + "' '" + (dir / "fixture.emf") + "'"), 0);
    TMetafile mf;
    mf.LoadFromFile(dir / "fixture.emf");
    ASSERT_FALSE(mf.Empty());
    EXPECT_TRUE(mf.GetEnhanced());
    EXPECT_EQ(mf.GetWidth(), 200);
    EXPECT_EQ(mf.GetHeight(), 100);
    TImageCanvas img(200, 100);
    img.StretchDraw(Rect(0, 0, 200, 100), mf);
    // Page mapping (window extent 100 x 50 on a 200 x 100 viewport): the
    // rectangle (5,5)-(45,25) fills red inside a black 2-pixel frame.
    EXPECT_EQ(img.GetPixel(30, 30), RGB(255, 0, 0));
    // The mapping doubles coordinates, so the logical corner (5, 5) is at device (10, 10), on the
    // frame, while x = 7 lies to the left of the frame and stays white.
    EXPECT_EQ(img.GetPixel(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(img.GetPixel(7, 30), RGB(255, 255, 255));
    // 32-bit polygon (green triangle) and 16-bit polyline (blue).
    EXPECT_EQ(img.GetPixel(130, 40), RGB(0, 255, 0));
    EXPECT_EQ(img.GetPixel(100, 90), RGB(0, 0, 255));
    // 2 x 2 bitmap stretched to 20 x 20 device pixels at (160, 60).
    EXPECT_EQ(img.GetPixel(165, 65), RGB(255, 255, 0));
    EXPECT_EQ(img.GetPixel(175, 65), RGB(0, 255, 255));
    EXPECT_EQ(img.GetPixel(165, 75), RGB(255, 0, 255));
    EXPECT_EQ(img.GetPixel(175, 75), RGB(10, 20, 30));
    // A world transform moves the last rectangle by (10, 60) logical units
    // and the clip keeps only its left half.
    EXPECT_EQ(img.GetPixel(25, 80), RGB(128, 0, 128));
    EXPECT_EQ(img.GetPixel(35, 80), RGB(255, 255, 255));
    // The text record drew something dark near its reference point.
    int dark = 0;
    // The exact glyph pixels depend on the font, so black pixels are counted in the area around
    // the text, and more than 20 of them are taken as proof that it was drawn.
    for (int y = 40; y < 70; ++y)
        for (int x = 10; x < 90; ++x)
            if ((img.GetPixel(x, y) & 0xFFFFFF) == 0) ++dark;
    EXPECT_GT(dark, 20);
    // The page-text search reads the string from nChars and offString.
    bool text = false;
    mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t) {
        if (t == emf::EMR_EXTTEXTOUTW && emf::GetU32(r + 44) == 5 && emf::GetU16(r + emf::GetU32(r + 48)) == u'P')
            text = true;
        return true;
    });
    EXPECT_TRUE(text);
}

// ---- files and streams ------------------------------------------------------------------------

TEST_F(MetafileTest, LoadConsumesExactlyTheMetafileBytes) {
    auto mf_ptr = RecordPtr(DrawShapes);
    TMetafile& mf = *mf_ptr;
    TMemoryStream s;
    // The metafile is placed between two marker words. Loading starts at offset 4 and must stop
    // right behind the last metafile byte, so that whatever follows in the same stream, here
    // 0x12345678, is still read correctly.
    s.WriteUInt32(0xDEADBEEF);
    mf.SaveToStream(s);
    s.WriteUInt32(0x12345678);
    s.SetPosition(4);
    TMetafile back;
    back.LoadFromStream(s);
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(4 + mf.Bytes().size()));
    EXPECT_EQ(s.ReadUInt32(), 0x12345678u);
    EXPECT_EQ(back.Bytes(), mf.Bytes());
    EXPECT_EQ(back.GetMMWidth(), mf.GetMMWidth());
    EXPECT_EQ(back.GetWidth(), kWMetafile);
}

TEST_F(MetafileTest, InvalidStreamsRaise) {
    // The last case looks like an EMF at first: type 1 and a header size of 0x6C = 108, which its
    // 8 + 100 bytes fill exactly, but the signature at offset 40 is zero. Its length is passed
    // explicitly because the literal contains zero bytes, at which a plain C string would end.
    const std::vector<std::string> cases = {
        std::string(), std::string("hello world, not a picture at all......"),
        std::string("\x01\x00\x00\x00\x6C\x00\x00\x00", 8) + std::string(100, '\0'),  // header without signature
    };
    for (const std::string& c : cases) {
        TMemoryStream s(c);
        TMetafile mf;
        EXPECT_THROW(mf.LoadFromStream(s), EInvalidGraphic) << c.size();
    }
    // nBytes larger than the stream.
    auto mf_ptr = RecordPtr(DrawShapes);
    TMetafile& mf = *mf_ptr;
    std::string bytes(mf.Bytes().begin(), mf.Bytes().end());
    // The header still states the full length at offset 48, while the stream now ends 10 bytes
    // earlier.
    TMemoryStream cut(bytes.substr(0, bytes.size() - 10));
    TMetafile m2;
    EXPECT_THROW(m2.LoadFromStream(cut), EInvalidGraphic);
}

TEST_F(MetafileTest, SizesInPixelsAndHundredthsOfAMillimetre) {
    TMetafile mf;
    mf.SetWidth(200);
    mf.SetHeight(96);
    EXPECT_EQ(mf.GetMMWidth(), 5292);  // 200 px at 96 dpi = 52.92 mm
    EXPECT_EQ(mf.GetMMHeight(), 2540);
    // 200 pixels are 5291.67 hundredths of a millimetre, rounded to 5292. The width must still
    // read as 200 and not drift through that rounding.
    EXPECT_EQ(mf.GetWidth(), 200);
    // A metafile of an empty drawing area still has a frame.
    TMetafile empty;
    { TMetafileCanvas c(empty); }
    // Nothing was drawn and no size was set, yet opening and closing the canvas alone makes the
    // metafile non-empty.
    EXPECT_FALSE(empty.Empty());
    EXPECT_GE(empty.GetMMWidth(), 1);
}

// ---- the plain form --------------------------------------------------------------------------

TEST_F(MetafileTest, PlainFormRoundTripsThroughPlaceableWmf) {
    auto draw = [](TCanvas& c) {
        c.Brush().SetColor(RGB(250, 250, 240));
        c.FillRect(Rect(0, 0, 120, 80));
        c.Pen().SetColor(RGB(200, 0, 0));
        c.Brush().SetColor(RGB(0, 0, 255));
        c.Rectangle(5, 5, 50, 30);
        c.Brush().SetStyle(bsCross);
        c.Ellipse(60, 5, 110, 40);
        c.Brush().SetStyle(bsSolid);
        c.Pen().SetStyle(psClear);
        c.Brush().SetColor(RGB(0, 150, 0));
        const TPoint tri[] = {{10, 70}, {40, 40}, {70, 70}};
        c.Polygon(tri);
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(RGB(0, 0, 0));
        c.MoveTo(75, 45);
        c.LineTo(115, 75);
        c.Pie(80, 40, 118, 78, 118, 59, 99, 40);
        c.Font().SetName("Arial");
        c.TextOut(8, 32, "Plain");
    };
    auto mf_ptr = RecordPtr(+draw, 120, 80);
    TMetafile& mf = *mf_ptr;
    // This switch chooses the format SaveToStream writes: the placeable WMF now, and the EMF again
    // once it is set back to true at the end of the test.
    mf.SetEnhanced(false);
    TMemoryStream s;
    mf.SaveToStream(s);
    const std::string w = s.DataString();
    ASSERT_GT(w.size(), 40u);
    EXPECT_EQ(emf::GetU32(reinterpret_cast<const uint8_t*>(w.data())), 0x9AC6CDD7u);
    // The checksum of the placeable header is the exclusive or of its first ten 16-bit words,
    // stored as the eleventh at offset 20.
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= emf::GetU16(reinterpret_cast<const uint8_t*>(w.data()) + 2 * i);
    EXPECT_EQ(emf::GetU16(reinterpret_cast<const uint8_t*>(w.data()) + 20), sum);  // checksum
    EXPECT_EQ(emf::GetU16(reinterpret_cast<const uint8_t*>(w.data()) + 10), 120);  // box right
    EXPECT_EQ(emf::GetU16(reinterpret_cast<const uint8_t*>(w.data()) + 14), 96);  // units per inch
    // The META header's size in words is the whole file after the placeable header.
    EXPECT_EQ(emf::GetU32(reinterpret_cast<const uint8_t*>(w.data()) + 22 + 6) * 2, w.size() - 22);
    // A foreign word behind the picture shows that loading ends at the WMF's own length and does
    // not swallow the rest of the stream.
    s.WriteUInt32(0xCAFEF00D);
    s.SetPosition(0);
    TMetafile back;
    back.LoadFromStream(s);
    EXPECT_FALSE(back.GetEnhanced());
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(w.size()));
    EXPECT_EQ(back.GetWidth(), 120);
    EXPECT_EQ(back.GetHeight(), 80);
    TImageCanvas direct(120, 80), replay(120, 80);
    draw(direct);
    replay.StretchDraw(Rect(0, 0, 120, 80), back);
    // Shapes identical; the text only checked as a record.
    TImageCanvas directShapes(120, 80);
    std::string where;
    int differ = 0;
    // The box x 8 to 49, y 32 to 51 holds the word drawn at (8, 32), whose glyphs may land a
    // little differently after the round trip. Differences there are left out; everywhere else not
    // one pixel may differ.
    TDibView a = direct.Dib(), b = replay.Dib();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if ((a.Row(y)[x] & 0xFFFFFF) != (b.Row(y)[x] & 0xFFFFFF) && !(x >= 8 && x < 50 && y >= 32 && y < 52))
                ++differ;
    EXPECT_EQ(differ, 0);
    bool text = false;
    // After loading, the WMF is enumerated as EMF records, so its text is found as EMR_EXTTEXTOUTW
    // with five characters beginning with P.
    back.EnumRecords([&](uint32_t t, const uint8_t* r, size_t) {
        if (t == emf::EMR_EXTTEXTOUTW && emf::GetU32(r + 44) == 5 && emf::GetU16(r + emf::GetU32(r + 48)) == u'P')
            text = true;
        return true;
    });
    EXPECT_TRUE(text);
    // Saved enhanced again, it is an EMF.
    back.SetEnhanced(true);
    TMemoryStream e;
    back.SaveToStream(e);
    EXPECT_EQ(e.DataString().substr(40, 4), " EMF");
}

// ---- untrusted input ------------------------------------------------------------------------

class NullTarget : public emf::PlayTarget {
public:
    // Setting state draws nothing, so these calls leave the counters alone. MoveTo, LineTo and
    // SetPixel are not counted either, so a case made of those would report 0.
    void SetPen(const emf::LogPen&) override {}
    void SetBrush(const emf::LogBrush&) override {}
    void SetFont(const emf::LogFont&) override {}
    void SetTextAlign(uint32_t) override {}
    void SetBkMode(uint32_t) override {}
    void SetTextColor(uint32_t) override {}
    void SetBkColor(uint32_t) override {}
    void SetRop2(uint32_t) override {}
    void SetPolyFillMode(uint32_t) override {}
    void SetArcDirection(uint32_t) override {}
    void SetClip(const std::vector<emf::RectL>*) override {}
    void MoveTo(emf::PointL) override {}
    void LineTo(emf::PointL) override {}
    void Polyline(const std::vector<emf::PointL>& p) override { points += p.size(); }
    void Polygon(const std::vector<emf::PointL>& p) override { points += p.size(); }
    void PolyPolygon(const std::vector<emf::PointL>& p, const std::vector<uint32_t>&) override { points += p.size(); }
    void Rectangle(const emf::RectL&) override { ++shapes; }
    void RoundRect(const emf::RectL&, int32_t, int32_t) override { ++shapes; }
    void Ellipse(const emf::RectL&) override { ++shapes; }
    void ArcShape(uint32_t, const emf::RectL&, emf::PointL, emf::PointL) override { ++shapes; }
    void TextOut(emf::PointL, const std::u16string& t, uint32_t, const emf::RectL*,
                 const std::vector<int32_t>&) override {
        texts.push_back(t);
    }
    void PatBlt(const emf::RectL&, uint32_t) override { ++shapes; }
    void StretchBits(const emf::RectL&, const emf::DecodedDib& d, const emf::RectL&, uint32_t) override {
        // Counts decoded pixels and not calls, so a bitmap that decodes to nothing adds 0.
        bitmaps += d.pixels.size();
    }
    void SetPixel(emf::PointL, uint32_t) override {}
    // The tests add these up with the number of texts and compare the sum with what a case is
    // expected to draw.
    size_t points = 0, shapes = 0, bitmaps = 0;
    std::vector<std::u16string> texts;
};

// Builds a minimal EMF around the given body records.
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& body) {
    // Writes header, body and end record in that order. The fields describe a 96 dpi device: 1920
    // pixels on 508 mm, and a frame of 2646 hundredths of a millimetre for 100 pixels. The record
    // count stays 0 and playback has to work all the same.
    emf::RecordWriter w;
    size_t s = w.Begin(emf::EMR_HEADER);
    w.Rect({0, 0, 99, 99});
    w.Rect({0, 0, 2646, 2646});
    w.U32(emf::kEmfSignature);
    w.U32(0x10000);
    w.U32(0);
    w.U32(0);
    // A table of four handles, which makes the object indices 4000 and 70000 used below far out of
    // range.
    w.U16(4);
    w.U16(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.I32(1920);
    w.I32(1440);
    w.I32(508);
    w.I32(381);
    w.End(s);
    w.Raw(body.data(), body.size());
    // The end record is 20 bytes long: type, size, no palette entries, their offset 16, and its
    // own size repeated as the last word.
    size_t e = w.Begin(emf::EMR_EOF);
    w.U32(0);
    w.U32(16);
    w.U32(20);
    w.End(e);
    // The total length is known only once the last record is written, so it is patched into the
    // header field at offset 48 afterwards.
    w.PutU32(48, static_cast<uint32_t>(w.Bytes().size()));
    return w.Bytes();
}

TEST_F(MetafileTest, MalformedRecordsAreSkipped) {
    // Begin and End supply the type and size words, so the first word of a list is at offset 8 of
    // the record and word i at 8 + 4 * i.
    auto rec = [](uint32_t type, std::vector<uint32_t> words) {
        emf::RecordWriter w;
        size_t s = w.Begin(type);
        for (uint32_t v : words) w.U32(v);
        w.End(s);
        return w.Bytes();
    };
    // drawn: what still draws (a text whose advances lie outside keeps its text).
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        size_t drawn = 0;
    };
    // Each body breaks one field. A count of 0x40000000 points of 8 bytes wraps to 0 in 32-bit
    // arithmetic, and polygon counts 2 + 2 exceed their stated total of 3. The words 0x7F800000
    // and 0x7FC00000 are infinity and not-a-number as floats. In the one case that draws, the text
    // at offset 76 lies inside the 80-byte record and only its advances are out of reach.
    const std::vector<Case> cases = {
        {"count beyond record", rec(emf::EMR_POLYLINE16, {0, 0, 10, 10, 0xFFFFFFFF, 0x00010001})},
        {"count overflows 32 bits", rec(emf::EMR_POLYLINE, {0, 0, 10, 10, 0x40000000, 1, 2})},
        {"polypolygon sums beyond total", rec(emf::EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 3, 2, 2, 1, 1, 1})},
        {"polypolygon huge poly count", rec(emf::EMR_POLYPOLYGON16, {0, 0, 0, 0, 0x7FFFFFFF, 3, 1, 1})},
        {"object index out of range", rec(emf::EMR_SELECTOBJECT, {4000})},
        {"create beyond handle table", rec(emf::EMR_CREATEPEN, {70000, 0, 1, 0, 0})},
        {"text offset past the end",
         rec(emf::EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1000, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0})},
        {"text dx past the end",
         rec(emf::EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 76, 0, 0, 0, 0, 0, 0xFFFFFFFC, 0x41}), 1},
        {"dib header past the end",
         rec(emf::EMR_STRETCHDIBITS, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0xFFFFFFF0, 40, 80, 4, 0, 0xCC0020, 1, 1})},
        {"dib of absurd size",
         rec(emf::EMR_STRETCHDIBITS,
             {0,        0,  0,  0,  0,      0,      0,          0, 100000, 100000, 80, 40, 120, 4, 0,
              0xCC0020, 10, 10, 40, 100000, 100000, 0x00180001, 0, 0,      0,      0,  0,  0,   0})},
        {"restore without save", rec(emf::EMR_RESTOREDC, {static_cast<uint32_t>(-5)})},
        {"region count past the end", rec(emf::EMR_EXTSELECTCLIPRGN, {48, 1, 32, 1, 0x10000000, 0, 0, 0, 0, 0})},
        {"non-finite world transform", rec(emf::EMR_SETWORLDTRANSFORM, {0x7F800000, 0, 0, 0x7FC00000, 0, 0})},
        {"font record too short", rec(emf::EMR_EXTCREATEFONTINDIRECTW, {1, 12})},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> img = Wrap(c.body);
        NullTarget t;
        // Playback must answer true: a bad record is passed over and the player goes on to the end
        // record instead of giving up on the whole picture.
        EXPECT_TRUE(emf::PlayEmf(img.data(), img.size(), t, {0, 0, 100, 100})) << c.name;
        EXPECT_EQ(t.points + t.shapes + t.bitmaps + t.texts.size(), c.drawn) << c.name;
        // And onto a real bitmap device.
        TImageCanvas canvas(50, 50);
        // Runs the same bytes through the player's real drawing path, where bad sizes or
        // coordinates would reach the device. Only the result is checked, not the pixels.
        EXPECT_TRUE(PlayEnhMetafile(*canvas.Device(), img.data(), img.size(), Rect(0, 0, 50, 50))) << c.name;
    }
}

TEST_F(MetafileTest, BrokenChainsAndMutationsNeverCrash) {
    auto mf_ptr = RecordPtr(+[](TCanvas& c) {
        DrawShapes(c);
        DrawTexts(c);
    });
    TMetafile& mf = *mf_ptr;
    const std::vector<uint8_t>& good = mf.Bytes();
    // The fixed seed gives the same 300 variants on each run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = good;
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // Damage starts behind the 108-byte header, so the picture is still recognised as an
            // EMF and the player gets as far as the damaged records.
            size_t at = 108 + rng() % (b.size() - 108);
            switch (rng() % 3) {
                // The three kinds are a random byte, the largest byte, and a zero in the lowest
                // byte of an aligned word. Hitting sizes, counts and offsets, the last two tend to
                // make them huge or far too small.
                case 0: b[at] = static_cast<uint8_t>(rng()); break;
                case 1: b[at] = 0xFF; break;
                default: b[at & ~size_t(3)] = 0; break;
            }
        }
        // Every seventh round also cuts the data at a random place, which may be in the middle of
        // a record and leaves the header's length larger than the buffer.
        if (round % 7 == 0) b.resize(108 + rng() % (b.size() - 108));
        NullTarget t;
        // The answer is ignored on purpose, as damaged data may be played or refused. What matters
        // is that the call returns.
        emf::PlayEmf(b.data(), b.size(), t, {0, 0, kWMetafile, kHMetafile});
        TMetafile m;
        try {
            // Refusal by EInvalidGraphic is an accepted outcome and ends the round; any other
            // exception escapes and fails the test. What is accepted has to be drawable.
            m.SetBytes(b.data(), b.size());
        } catch (const EInvalidGraphic&) {
            continue;
        }
        TImageCanvas canvas(kWMetafile / 2, kHMetafile / 2);
        canvas.StretchDraw(Rect(0, 0, kWMetafile / 2, kHMetafile / 2), m);
    }
    // Not an EMF at all.
    NullTarget t;
    // The first record claims a length of 8 bytes, too short for a header, and the rest is zero,
    // so no signature is found.
    const uint8_t junk[100] = {1, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_FALSE(emf::PlayEmf(junk, sizeof junk, t, {0, 0, 1, 1}));
    EXPECT_FALSE(emf::PlayEmf(nullptr, 0, t, {0, 0, 1, 1}));
}

// A 24-bit picture is recorded with its rows as they are; the record holds
// what the EMF layout says: a 24-bit bottom-up DIB at offset 120 of the
// record, rows padded to 4 bytes with zeros, and the same record bytes as
// the same pixels drawn from a 32-bit picture. The header keeps its
// description ("QMX", "Picture") right after the fixed header.
TEST_F(MetafileTest, TwentyFourBitPicturesAreRecordedAsTheirRows) {
    static constexpr int W = 5, H = 3;  // 15 bytes a row, padded to 16
    // Builds the same pixels in the format asked for. The factors keep the channels within a byte
    // and distinct, so swapped channels, rows or columns show: (4, 2) has red 201, green 142 and
    // blue 45.
    auto picture = [](TPixelFormat pf) {
        auto b = std::make_unique<TBitmap>(W, H, pf);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                b->SetPixel(x, y,
                            static_cast<TColor>((x * 50 + 1) | ((y * 70 + 2) << 8) | ((x * 9 + y * 3 + 3) << 16)));
        return b;
    };
    auto record = [](const TBitmap& bmp) {
        TMetafile mf;
        mf.SetWidth(40);
        mf.SetHeight(30);
        {
            TMetafileCanvas mc(mf);
            // The target is twice the picture's size, but the record keeps the source rows
            // unscaled, so the expected byte counts follow from W and H alone.
            mc.StretchDraw(TRect{2, 3, 2 + 2 * W, 3 + 2 * H}, bmp);
        }
        return mf.Bytes();
    };
    // Loads the bytes anew and copies out the bitmap record. The copy is needed because the
    // metafile is gone when the lambda returns; with no such record the result is empty, which the
    // ASSERT below catches.
    auto dibRecord = [](const std::vector<uint8_t>& bytes) {
        TMetafile mf;
        mf.SetBytes(bytes.data(), bytes.size());
        std::vector<uint8_t> out;
        mf.EnumRecords([&](uint32_t t, const uint8_t* r, size_t n) {
            if (t == emf::EMR_STRETCHDIBITS) out.assign(r, r + n);
            return true;
        });
        return out;
    };
    const auto b24 = picture(pf24bit);
    const auto b32 = picture(pf32bit);
    const std::vector<uint8_t> with24 = record(*b24);
    const std::vector<uint8_t> r = dibRecord(with24);
    ASSERT_FALSE(r.empty());
    // The record is compared first, so a failure there points at the bitmap; the comparison of
    // whole files after it also covers header and surrounding records.
    EXPECT_EQ(r, dibRecord(record(*b32)));
    EXPECT_EQ(with24, record(*b32));
    // 120 is the 80-byte fixed part of the record plus the 40-byte bitmap header. The reads in the
    // loop rely on this value, so it is asserted.
    ASSERT_EQ(emf::GetU32(r.data() + 56), 120u);  // offBitsSrc
    ASSERT_EQ(emf::GetU32(r.data() + 60), 16u * H);  // cbBitsSrc
    ASSERT_GE(r.size(), 120u + 16u * H);
    EXPECT_EQ(emf::GetU16(r.data() + 80 + 14), 24);  // biBitCount
    for (int y = 0; y < H; ++y) {
        // The last picture row is stored first: y = 0 is at 120 + 16 * 2 = 152 and y = 2 at 120.
        // Within a pixel the order is blue, green, red.
        const uint8_t* row = r.data() + 120 + 16 * (H - 1 - y);  // bottom-up
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(row[3 * x], x * 9 + y * 3 + 3) << x << ", " << y;  // blue
            EXPECT_EQ(row[3 * x + 1], y * 70 + 2);
            EXPECT_EQ(row[3 * x + 2], x * 50 + 1);  // red
        }
        EXPECT_EQ(row[15], 0);  // padding
    }
    // The header: description of 13 characters at 108, the record 136 bytes.
    EXPECT_EQ(emf::GetU32(with24.data() + 4), 136u);
    // The count covers QMX, a zero, Picture and two closing zeros: 3 + 1 + 7 + 2 = 13. From offset
    // 108 these take 26 bytes and end at 134, padded to the record size of 136.
    EXPECT_EQ(emf::GetU32(with24.data() + 60), 13u);
    EXPECT_EQ(emf::GetU32(with24.data() + 64), 108u);
    // The array has one more element, the literal's own terminator, which the loop to 13 leaves
    // out.
    const char16_t desc[] = u"QMX\0Picture\0\0";
    for (int i = 0; i < 13; ++i) EXPECT_EQ(emf::GetU16(with24.data() + 108 + 2 * i), desc[i]) << i;
    EXPECT_EQ(emf::GetU32(with24.data() + 48), with24.size());
}

}  // namespace
}  // namespace qmx
