// Bitmaps: every pixel format written as BMP and read back, checked against
// an independent Python reader/writer (tests/platform/bmp_oracle.py); PNG and
// JPEG round trips; damaged files rejected cleanly; rows and canvas mixed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/streams.h"
#include "test_util/failing_writes.h"
#include "test_util/run_command.h"

using namespace qmx;
namespace fs = std::filesystem;

namespace {

// A non-zero exit is recorded as a non-fatal failure naming the command, and the output is still
// returned, so a caller goes on to parse whatever the command printed.
std::string RunCommand(const std::string& cmd) {
    const auto r = qmx::test::RunCommand(cmd);
    EXPECT_EQ(r.ExitCode, 0) << cmd;
    return r.Out;
}

// The start of a command line: callers append a verb (read or write), then the file and the other
// arguments, separated by spaces.
std::string Oracle() { return std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/bmp_oracle.py"; }

// Owns a fresh directory for as long as the object lives and removes it with everything in it.
// Keep it a local and don't copy it: the copy's destructor would remove the directory while the
// original still uses it.
struct TempDir {
    fs::path Path;
    TempDir() {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/qmx_bitmap_XXXXXX";
        Path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(Path); }
};

// The colour as six upper-case hex digits, the form in which the oracle takes and prints pixels.
// The mask drops alpha and so keeps the text at six characters plus the terminator, within the
// 8-byte buffer.
std::string Hex(uint32_t argb) {
    char b[8];
    std::snprintf(b, sizeof b, "%06X", argb & 0xFFFFFF);
    return b;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// 5 x 3 pixels from colours every format holds exactly.
std::vector<uint32_t> Fixture(TPixelFormat pf) {
    // One bit per pixel can show only black and white. The other formats get colours whose
    // channels are 0 or 255, which survive even a 5-bit channel: 255 is stored as 31 and widens
    // back to 255. Alpha is 0xFF throughout, so comparisons with formats that carry none mask the
    // top byte.
    std::vector<uint32_t> c;
    if (pf == pf1bit) c = {0x000000, 0xFFFFFF};
    else c = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    std::vector<uint32_t> px;
    for (int i = 0; i < 15; ++i) px.push_back(0xFF000000u | c[(i * 7 + i / 5) % c.size()]);
    return px;
}

const TPixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};

}  // namespace

// Takes each format through SaveToFile, the oracle and LoadFromFile in turn. The oracle comes in
// between because a layout mistake made alike by our writer and our reader would cancel out in a
// plain round trip.
TEST(Bitmap, EachPixelFormatWritesABmpThePythonReaderAgreesWith) {
    TempDir dir;
    for (TPixelFormat pf : kFormats) {
        SCOPED_TRACE(PixelFormatBits(pf));
        // The bitmap starts empty: FromArgb gives it its size and must keep the pixel format
        // chosen here.
        TBitmap bmp(0, 0, pf);
        const auto px = Fixture(pf);
        bmp.FromArgb(5, 3, px);
        // Two different resolutions, so that exchanged axes would show.
        bmp.PixelsPerMeterX = 3780;
        bmp.PixelsPerMeterY = 11811;
        const fs::path file = dir.Path / "out.bmp";
        bmp.SaveToFile(file.string());

        std::istringstream lines(RunCommand(Oracle() + " read " + file.string()));
        int w, h, bpp, comp, topdown, ppmx, ppmy, npal;
        // The order must match what the oracle's read verb prints: eight integers first, then one
        // hex word for each pixel.
        lines >> w >> h >> bpp >> comp >> topdown >> ppmx >> ppmy >> npal;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        // 5-5-5 pixels still take up a 16-bit word, so a BMP header has no depth of 15 to give.
        EXPECT_EQ(bpp, pf == pf15bit ? 16 : PixelFormatBits(pf));
        // A plain 16-bit BMP means 5-6-5 to no reader: the default is 5-5-5. So pf16bit must be
        // written with explicit channel masks, compression 3, and this is also what lets the
        // reader tell the two formats apart again.
        EXPECT_EQ(comp, pf == pf16bit ? 3 : 0);
        EXPECT_EQ(topdown, 0);
        EXPECT_EQ(ppmx, 3780);
        EXPECT_EQ(ppmy, 11811);
        // The indexed formats write their full table, 2 to the power of the depth, and the
        // true-colour ones write none.
        EXPECT_EQ(npal, pf == pf1bit ? 2 : pf == pf4bit ? 16 : pf == pf8bit ? 256 : 0);
        for (int i = 0; i < 15; ++i) {
            std::string got;
            lines >> got;
            EXPECT_EQ(got, Hex(px[i])) << "pixel " << i;
        }

        // Our reader gives the same format, pixels and bytes back.
        TBitmap back;
        back.LoadFromFile(file.string());
        EXPECT_EQ(back.GetPixelFormat(), pf);
        EXPECT_EQ(back.PixelsPerMeterX, 3780);
        const auto again = back.ToArgb();
        // Stops here on a wrong count, since the loop below indexes both vectors by the size of
        // px.
        ASSERT_EQ(again.size(), px.size());
        for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(again[i] & 0xFFFFFF, px[i] & 0xFFFFFF) << i;
        // Comparing whole files also covers what isn't checked one by one above, such as the
        // vertical resolution and the palette order.
        back.SaveToFile((dir.Path / "again.bmp").string());
        EXPECT_EQ(ReadFile(dir.Path / "again.bmp"), ReadFile(file));
    }
}

// The opposite direction: the oracle writes and our reader must understand it, including top-down
// files, which the test above never produces.
TEST(Bitmap, ReadsBmpsWrittenByThePythonWriterBothRowOrders) {
    TempDir dir;
    const std::string cols[] = {"000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "808080"};
    for (int bpp : {1, 4, 8, 15, 16, 24, 32})
        for (int topdown : {0, 1}) {
            SCOPED_TRACE(std::to_string(bpp) + (topdown ? " top-down" : " bottom-up"));
            std::string args;
            std::vector<std::string> expect;
            for (int i = 0; i < 4 * 3; ++i) {
                // The 16-bit depths leave out the last colour, 808080, because it doesn't survive
                // narrow channels: 0x80 becomes 16 in five bits and widens back to 0x84. With five
                // colours the index comes down to i / 4, so the rows are black, white and red, and
                // a wrong row order shows.
                std::string c = bpp == 1 ? cols[i % 2] : cols[(i * 5 + i / 4) % ((bpp == 15 || bpp == 16) ? 5 : 6)];
                expect.push_back(c);
                args += " " + c;
            }
            const fs::path file = dir.Path / "py.bmp";
            // The arguments are positional: file, depth, row order flag, width, height, then the
            // colours from the top row down.
            RunCommand(Oracle() + " write " + file.string() + " " + std::to_string(bpp) + " " +
                       std::to_string(topdown) + " 4 3" + args);
            TBitmap bmp;
            bmp.LoadFromFile(file.string());
            // The size has to be right before going on, because the loop below reads 12 pixels
            // from px without checking its length.
            ASSERT_EQ(bmp.GetWidth(), 4);
            ASSERT_EQ(bmp.GetHeight(), 3);
            EXPECT_EQ(bmp.PixelsPerMeterX, 2835);
            const auto px = bmp.ToArgb();
            for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(Hex(px[i]), expect[i]) << i;
        }
}

TEST(Bitmap, ScanLinesHaveTheDibRowLayout) {
    TBitmap bmp(3, 2, pf24bit);
    // Rows are padded to a multiple of four bytes: 3 pixels of 3 bytes are 9, rounded up to 12.
    EXPECT_EQ(bmp.RowBytes(), 12);
    bmp.SetPixel(1, 0, clRed);
    // Pixel 1 starts at byte 3, after the three bytes of pixel 0.
    const uint8_t* row = bmp.ScanLine(0);
    EXPECT_EQ(row[3], 0x00);  // blue, green, red
    EXPECT_EQ(row[4], 0x00);
    EXPECT_EQ(row[5], 0xFF);
    // A new row is already all 0xFF, so this write changes nothing and the pixel must still read
    // white. Only clearing the green and red bytes next turns it blue.
    bmp.ScanLine(1)[0] = 0xFF;  // blue byte of (0, 1)
    EXPECT_EQ(ColorToRGB(bmp.GetPixel(0, 1)), 0xFFFFFF);
    bmp.ScanLine(1)[1] = 0;
    bmp.ScanLine(1)[2] = 0;
    EXPECT_EQ(bmp.GetPixel(0, 1), clBlue);
    // Rows run from 0 to height - 1. Asking for a row outside them throws, whereas GetPixel
    // outside the bitmap answers CLR_INVALID.
    EXPECT_THROW(bmp.ScanLine(2), EInvalidGraphicOperation);

    // The widths make the bit count round up in most cases: 33 pixels of 1 bit need two 32-bit
    // units, 8 bytes; 9 of 4 bits are 36 bits, also 8; 5 of 24 bits are 120 bits, 16 bytes. Two
    // pixels of 16 bits and three of 32 fill their units exactly, so nothing may be added there.
    struct Case {
        TPixelFormat pf;
        int width;
        int bytes;
    } cases[] = {{pf1bit, 33, 8}, {pf4bit, 9, 8},   {pf8bit, 5, 8},  {pf15bit, 3, 8},
                 {pf16bit, 2, 4}, {pf24bit, 5, 16}, {pf32bit, 3, 12}};
    for (const auto& c : cases) EXPECT_EQ(TBitmap(c.width, 1, c.pf).RowBytes(), c.bytes) << c.pf;
}

TEST(Bitmap, NewPixelsAreWhiteAndResizingKeepsTheOverlap) {
    TBitmap bmp(2, 2, pf24bit);
    EXPECT_EQ(bmp.GetPixel(1, 1), clWhite);
    bmp.SetPixel(1, 1, clGreen);
    // Grows both ways, so row length and row count change together: (1, 1) has to be carried over
    // to its new place and (2, 3) lies wholly in the added area.
    bmp.SetSize(3, 4);
    EXPECT_EQ(bmp.GetPixel(1, 1), clGreen);
    EXPECT_EQ(bmp.GetPixel(2, 3), clWhite);
    EXPECT_EQ(bmp.GetPixel(3, 0), CLR_INVALID);
}

TEST(Bitmap, FormatConversionPicksTheNearestPaletteEntry) {
    TBitmap bmp(2, 1, pf24bit);
    bmp.SetPixel(0, 0, 0x202020);  // dark: black
    bmp.SetPixel(1, 0, 0xE0E0E0);  // light: white
    // Goes from 24 bits to a two-entry palette. Grey 0x20 is 32 steps from black and 223 from
    // white; 0xE0 is 31 from white.
    bmp.SetMonochrome(true);
    EXPECT_EQ(bmp.GetPixelFormat(), pf1bit);
    EXPECT_EQ(bmp.GetPixel(0, 0), clBlack);
    EXPECT_EQ(bmp.GetPixel(1, 0), clWhite);
    // Pixel 0 is the top bit and holds index 0, black; pixel 1 is the next bit and holds index 1,
    // white. That makes 0100 0000.
    EXPECT_EQ(bmp.ScanLine(0)[0], 0x40);  // bits 0 1, most significant first

    TBitmap c(1, 1, pf24bit);
    // A TColor keeps red in its lowest byte, so 0x0000F0 is red 240 and not blue. It is 15 away
    // from full red but 112 from the dark red, 128, of the 16 colours.
    c.SetPixel(0, 0, 0x0000F0);  // nearly red
    c.SetPixelFormat(pf4bit);
    EXPECT_EQ(c.GetPixel(0, 0), clRed);
    // With two pixels to a byte the left one is in the high four bits.
    EXPECT_EQ(c.ScanLine(0)[0] >> 4, 9);  // entry 9 of the 16-colour table
}

// Drawings and hand-written rows are two ways into the same pixels. This alternates between them
// and checks that neither loses what the other put in.
TEST(Bitmap, CanvasDrawingAndRowsStayInStep) {
    TBitmap bmp(10, 10, pf24bit);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(bmp.GetPixel(4, 4), clRed);
    EXPECT_EQ(bmp.GetPixel(5, 5), clWhite);  // right and bottom edge excluded
    // A row written by hand is what the next drawing sees.
    uint8_t* row = bmp.ScanLine(9);
    row[0] = 0xFF;
    row[1] = 0;
    row[2] = 0;  // blue at (0, 9)
    // The canvas is asked for again after the row was written; that is the order tested here, not
    // a reference kept from before the write.
    TCanvas& c = bmp.Canvas();
    EXPECT_EQ(c.GetPixel(0, 9), clBlue);
    c.Brush().SetColor(clLime);
    c.FillRect(Rect(8, 8, 10, 10));
    EXPECT_EQ(bmp.GetPixel(9, 9), clLime);
    // The later drawing must not bring back an older state of row 9, which held white at this
    // pixel.
    EXPECT_EQ(bmp.GetPixel(0, 9), clBlue);

    // Drawing a bitmap onto another canvas copies its pixels.
    TBitmap dst(10, 10, pf32bit);
    dst.Canvas().Draw(0, 0, bmp);
    EXPECT_EQ(dst.GetPixel(4, 4), clRed);
    EXPECT_EQ(dst.GetPixel(0, 9), clBlue);

    // Transparent: the bottom-left colour (blue) leaves the destination.
    TBitmap under(10, 10, pf24bit);
    // Yellow occurs nowhere in bmp, so a yellow pixel afterwards can only be one that the drawing
    // left alone.
    under.Canvas().Brush().SetColor(clYellow);
    under.Canvas().FillRect(Rect(0, 0, 10, 10));
    bmp.Transparent = true;
    under.Canvas().Draw(0, 0, bmp);
    EXPECT_EQ(under.GetPixel(0, 9), clYellow);
    EXPECT_EQ(under.GetPixel(4, 4), clRed);
}

TEST(Bitmap, PngRoundTripIsExact) {
    TBitmap bmp(0, 0, pf24bit);
    std::vector<uint32_t> px(7 * 5);
    // Each pixel gets its own colour, so a shifted or swapped one shows. The largest, 34 *
    // 0x050311 = 0xAA6842, stays within 24 bits and never reaches the alpha byte.
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x050311);
    bmp.FromArgb(7, 5, px);
    TMemoryStream m;
    bmp.SavePngToStream(m);
    ASSERT_GT(m.GetSize(), 8);
    // A PNG starts with the byte 0x89, skipped here, and then these three letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()) + 1, 3), "PNG");
    // Saving leaves the stream positioned after the data, so it must be rewound before it is read.
    m.SetPosition(0);
    TBitmap back;
    back.LoadFromPngStream(m);
    EXPECT_EQ(back.GetPixelFormat(), pf24bit);
    // Compares the top byte too: pixels without alpha must come back as opaque, 0xFF.
    EXPECT_EQ(back.ToArgb(), px);

    // Alpha survives when the bitmap declares it.
    TBitmap a(0, 0, pf32bit);
    a.AlphaFormat = afDefined;
    // Half transparent, fully transparent, opaque and mostly transparent. Below, the alpha of the
    // first and the whole value of the opaque one are compared.
    const std::vector<uint32_t> apx = {0x80FF0000u, 0x00000000u, 0xFF00FF00u, 0x40102030u};
    a.FromArgb(2, 2, apx);
    TMemoryStream am;
    a.SavePngToStream(am);
    am.SetPosition(0);
    TBitmap aback;
    aback.LoadFromPngStream(am);
    EXPECT_EQ(aback.GetPixelFormat(), pf32bit);
    EXPECT_EQ(aback.AlphaFormat, afDefined);
    EXPECT_EQ(aback.ToArgb()[0] >> 24, 0x80u);
    EXPECT_EQ(aback.ToArgb()[2], 0xFF00FF00u);
}

// JPEG is lossy, so the check is on the largest channel error. The picture is a smooth gradient,
// red growing by 8 per column up to 248 and green by 16 per row up to 240, with blue constant;
// neither runs over into the next channel.
TEST(Bitmap, JpegRoundTripWithinTolerance) {
    TBitmap bmp(0, 0, pf24bit);
    std::vector<uint32_t> px(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) px[y * 32 + x] = 0xFF000000u | ((x * 8) << 16) | ((y * 16) << 8) | 0x80;
    bmp.FromArgb(32, 16, px);
    for (int quality : {95, 50}) {
        TJPEGImage jpg;
        // Set before Assign, so that the quality is in place whenever the bitmap is compressed.
        jpg.CompressionQuality = quality;
        jpg.Assign(bmp);
        ASSERT_FALSE(jpg.Data().empty());
        // A JPEG stream begins with a marker, and markers start with 0xFF.
        EXPECT_EQ(static_cast<uint8_t>(jpg.Data()[0]), 0xFF);
        TMemoryStream m;
        jpg.SaveToStream(m);
        m.SetPosition(0);
        TJPEGImage back;
        back.LoadFromStream(m);
        ASSERT_EQ(back.GetWidth(), 32);
        ASSERT_EQ(back.GetHeight(), 16);
        const auto got = back.Bitmap().ToArgb();
        // The largest difference over all pixels in blue, green and red; the shifts 0, 8 and 16
        // leave alpha out.
        int worst = 0;
        for (size_t i = 0; i < px.size(); ++i)
            for (int sh : {0, 8, 16})
                worst = std::max(
                    worst, std::abs(static_cast<int>((got[i] >> sh) & 0xFF) - static_cast<int>((px[i] >> sh) & 0xFF)));
        // Smooth gradients survive high quality almost unchanged.
        EXPECT_LE(worst, quality == 95 ? 8 : 24) << quality;
    }
    // A lower quality gives a smaller file.
    EXPECT_LT(EncodeJpeg(bmp, 20).size(), EncodeJpeg(bmp, 95).size());
}

namespace {

// A small, intact 8-bit file for the damage cases to start from. Three pixels make a 4-byte row,
// so the file ends in pixel data plus one padding byte.
std::string ValidBmp() {
    TBitmap bmp(0, 0, pf8bit);
    bmp.FromArgb(3, 2, Fixture(pf8bit));
    TMemoryStream m;
    bmp.SaveToStream(m);
    return m.DataString();
}

// Overwrites four bytes in place, lowest first as BMP headers store them: 40 becomes 28 00 00 00
// in hex. The string must already reach to off + 4, as nothing here makes it longer.
void Put32(std::string& s, size_t off, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[off + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

TEST(Bitmap, DamagedFilesAreRejectedCleanly) {
    // Loaded undamaged first: if the intact file were refused too, the rejections below would
    // prove nothing.
    const std::string good = ValidBmp();
    {
        TMemoryStream m(good);
        TBitmap ok;
        ASSERT_NO_THROW(ok.LoadFromStream(m));
    }
    // Each case spoils a fresh copy in one respect. The offsets are the BMP header's: 10 start of
    // pixels, 14 header size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30 compression,
    // 46 number of palette entries.
    struct Case {
        const char* what;
        // Several values aim at the reader's arithmetic: height 0x80000000 has no positive
        // counterpart in 32 bits, and an offset of 0x7FFFFFF0 overflows if a size is added to it.
        // Others are valid alone but clash with the rest: compression 2 is for 4-bit pixels while
        // this file has 8, and 1000 rows are far more than the data holds.
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"empty", [](std::string& s) { s.clear(); }},
        {"magic", [](std::string& s) { s[0] = 'X'; }},
        {"truncated header", [](std::string& s) { s.resize(30); }},
        {"truncated pixels", [](std::string& s) { s.resize(s.size() - 3); }},
        {"header size", [](std::string& s) { Put32(s, 14, 20); }},
        {"huge header size", [](std::string& s) { Put32(s, 14, 0x7FFFFFFF); }},
        {"zero width", [](std::string& s) { Put32(s, 18, 0); }},
        {"negative width", [](std::string& s) { Put32(s, 18, 0xFFFFFFFF); }},
        {"huge dimensions",
         [](std::string& s) {
             // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can count, so a wrapped
             // product could pass for a small picture.
             Put32(s, 18, 100000);
             Put32(s, 22, 100000);
         }},
        {"most negative height", [](std::string& s) { Put32(s, 22, 0x80000000u); }},
        {"tall", [](std::string& s) { Put32(s, 22, 1000); }},
        {"bits per pixel", [](std::string& s) { s[28] = 2; }},
        {"compression", [](std::string& s) { Put32(s, 30, 4); }},
        {"rle with wrong depth", [](std::string& s) { Put32(s, 30, 2); }},
        {"palette count", [](std::string& s) { Put32(s, 46, 0x40000000); }},
        {"pixel offset inside header", [](std::string& s) { Put32(s, 10, 20); }},
        {"pixel offset past the end", [](std::string& s) { Put32(s, 10, 0x7FFFFFF0); }},
        {"planes", [](std::string& s) { s[26] = 3; }},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        c.damage(bad);
        TMemoryStream m(bad);
        TBitmap bmp;
        // Only EInvalidGraphic will do. Another exception, such as running out of memory on a huge
        // size, fails the case.
        EXPECT_THROW(bmp.LoadFromStream(m), EInvalidGraphic) << c.what;
    }

    // One input has the right PNG signature and nonsense after it, the other not even the
    // signature. The explicit length, 17, takes in the literal's final zero byte.
    for (const std::string& bad : {std::string("\x89PNG\r\n\x1a\n garbage", 17), std::string("nothing")}) {
        TMemoryStream m(bad);
        TBitmap bmp;
        EXPECT_THROW(bmp.LoadFromPngStream(m), EInvalidGraphic);
    }

    TBitmap src(0, 0, pf24bit);
    src.FromArgb(16, 16, std::vector<uint32_t>(256, 0xFF336699u));
    const std::string jpg = EncodeJpeg(src, 80);
    // Nothing at all, the two-byte start marker alone, a few header bytes, and half the file.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{20}, jpg.size() / 2}) {
        TMemoryStream m(jpg.substr(0, cut));
        TJPEGImage j;
        EXPECT_THROW(j.LoadFromStream(m), EInvalidGraphic) << cut;
    }
    std::string huge = jpg;  // frame header claiming 65000 x 65000
    const size_t sof = huge.find("\xFF\xC0");
    // FF C0 opens a baseline frame header. If the encoder wrote another kind of frame there would
    // be nothing to patch, so the test stops.
    ASSERT_NE(sof, std::string::npos);
    // After the marker come a two-byte length and one byte of precision, so height is at 5 and 6
    // and width at 7 and 8, high byte first. 0xFDE8 is 65000.
    huge[sof + 5] = huge[sof + 7] = static_cast<char>(0xFD);
    huge[sof + 6] = huge[sof + 8] = static_cast<char>(0xE8);
    TMemoryStream hm(huge);
    TJPEGImage hj;
    EXPECT_THROW(hj.LoadFromStream(hm), EInvalidGraphic);
}

// Builds the file by hand, since the tests above save no compressed BMP. In the data, 2 1 means
// two pixels of index 1; 0 0 ends a row; 0 4 says four literal indexes follow, an even count and
// so without a padding byte; 0 1 ends the picture.
TEST(Bitmap, RunLengthBmpIsDecoded) {
    // 4 x 2, 8-bit RLE: bottom row two runs, top row absolute mode.
    std::string rle = {2, 1, 2, 2, 0, 0, 0, 4, 0, 1, 2, 1, 0, 0, 0, 1};
    std::string pal;
    for (uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u}) {
        // Palette entries are stored as blue, green, red and a zero byte, while c is written as
        // RRGGBB.
        pal += static_cast<char>(c & 0xFF);
        pal += static_cast<char>((c >> 8) & 0xFF);
        pal += static_cast<char>(c >> 16);
        pal += '\0';
    }
    // 14 bytes of file header and 40 of information header. Fields not set below stay 0.
    std::string f(54, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, static_cast<uint32_t>(54 + pal.size() + rle.size()));
    // Pixels start right after the palette: 54 + 3 * 4 = 66. This must agree with the order in
    // which the parts are joined below.
    Put32(f, 10, static_cast<uint32_t>(54 + pal.size()));
    Put32(f, 14, 40);
    Put32(f, 18, 4);
    Put32(f, 22, 2);
    f[26] = 1;
    f[28] = 8;
    Put32(f, 30, 1);
    Put32(f, 34, static_cast<uint32_t>(rle.size()));
    // Without a count an 8-bit file is taken to have 256 entries, and the reader would look for
    // palette data where the runs are.
    Put32(f, 46, 3);
    f += pal + rle;
    TMemoryStream m(f);
    TBitmap bmp;
    bmp.LoadFromStream(m);
    EXPECT_EQ(bmp.GetPixelFormat(), pf8bit);
    const auto px = bmp.ToArgb();
    // ToArgb lists the top row first although the file stores the bottom row first, so the
    // absolute row, second in the data, is expected first.
    const uint32_t want[] = {0x000000, 0xFF0000, 0x00FF00, 0xFF0000,  // top: absolute 0 1 2 1
                             0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00};  // bottom: runs 1 1 2 2
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px[i] & 0xFFFFFF, want[i]) << i;
}

// Rows written by hand reach the drawing side whole: rows equal to the one
// above (which take its decoded pixels) and rows differing from it only in
// their last pixel or only in the unused fourth byte, in the true-colour
// formats and a palette one. The expected colours are worked out here from
// the DIB row layout. After a drawing, the rows read back keep their pixels
// with the fourth byte of 32-bit pixels 0.
TEST(Bitmap, RowsWrittenByHandReachTheCanvasWhole) {
    // Seven pixels leave padding in the 24, 16 and 8-bit rows (21 bytes become 24, 14 become 16, 7
    // become 8) and none in the 32-bit ones. Six rows fit the pattern below once.
    constexpr int W = 7, H = 6;
    struct Case {
        TPixelFormat Pf;
        TAlphaFormat Alpha;
    } cases[] = {
        {pf24bit, afIgnored}, {pf32bit, afIgnored}, {pf32bit, afDefined}, {pf16bit, afIgnored}, {pf8bit, afIgnored}};
    // Row pattern: 0 base, 1 = 0, 2 last pixel changed, 3 = 2, 4 = 3 but the
    // fourth byte of each 32-bit pixel set, 5 base again.
    for (const Case& c : cases) {
        // Alpha is part of the number because pf32bit occurs twice.
        SCOPED_TRACE(c.Pf * 10 + c.Alpha);
        TBitmap bmp(W, H, c.Pf);
        bmp.AlphaFormat = c.Alpha;
        const int bytes = bmp.RowBytes();
        // The first byte of the last pixel (blue, or the low byte of a word).
        const int lastPixel = (W - 1) * (c.Pf == pf8bit ? 1 : c.Pf == pf16bit ? 2 : c.Pf == pf24bit ? 3 : 4);
        // Depends on the position in the row and not on the row, so untouched rows are equal. The
        // cast wraps: byte 7 is 270 - 256 = 14.
        auto base = [&](int x) { return static_cast<uint8_t>(x * 37 + 11); };
        for (int y = 0; y < H; ++y) {
            uint8_t* row = bmp.ScanLine(y);
            // Fills the padding too; whatever it holds must not affect the pixels.
            for (int i = 0; i < bytes; ++i) row[i] = base(i);
            // XOR with a non-zero value is sure to change the byte, so rows 2 to 4 differ from the
            // base whatever it holds there.
            if (y >= 2 && y <= 4) row[lastPixel] ^= 0x5A;
            if (y == 4 && c.Pf == pf32bit)
                for (int x = 0; x < W; ++x) row[4 * x + 3] = 0x80;
        }
        // The colours from the bytes, by the format's layout.
        std::vector<std::vector<TColor>> expected(H, std::vector<TColor>(W));
        std::vector<std::vector<uint8_t>> saved(H);
        for (int y = 0; y < H; ++y) {
            // Read through the const bitmap, as only a look at the bytes is wanted here, not a row
            // to write to. The copy in saved is kept because the drawing below may change the
            // rows.
            const uint8_t* row = std::as_const(bmp).ScanLine(y);
            saved[static_cast<size_t>(y)].assign(row, row + bytes);
            for (int x = 0; x < W; ++x) {
                unsigned r = 0, g = 0, b = 0;
                if (c.Pf == pf24bit || c.Pf == pf32bit) {
                    const uint8_t* p = row + (c.Pf == pf24bit ? 3 : 4) * x;
                    b = p[0], g = p[1], r = p[2];
                } else if (c.Pf == pf16bit) {
                    // The low byte comes first; red is the top five bits, green the middle six,
                    // blue the low five.
                    const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
                    r = (w >> 11) & 31, g = (w >> 5) & 63, b = w & 31;
                    // The top bits are repeated below to fill eight: 31 becomes 248 + 7 = 255 and
                    // 16 becomes 128 + 4 = 132, so full stays full and zero stays zero.
                    r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
                } else {
                    const TRGBQuad q = bmp.GetPalette()[row[x]];
                    r = q.Red, g = q.Green, b = q.Blue;
                }
                expected[static_cast<size_t>(y)][static_cast<size_t>(x)] =
                    static_cast<TColor>(r | (g << 8) | (b << 16));
            }
        }
        // Asked for only now, after the rows are complete, so it has to be made up from them.
        TCanvas& canvas = bmp.Canvas();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(ColorToRGB(canvas.GetPixel(x, y)), expected[static_cast<size_t>(y)][static_cast<size_t>(x)])
                    << x << ", " << y;
        // The read-back after a drawing is checked for 32 bits with alpha ignored only.
        if (c.Pf != pf32bit || c.Alpha != afIgnored) continue;
        // A drawing in the last row only; the other rows read back as they
        // were, the fourth byte 0.
        canvas.Brush().SetColor(clRed);
        canvas.FillRect(Rect(0, H - 1, 1, H));
        for (int y = 0; y < H - 1; ++y) {
            const uint8_t* row = std::as_const(bmp).ScanLine(y);
            for (int i = 0; i < bytes; ++i) {
                // The fourth bytes were not 0 before: byte 3 was 3 * 37 + 11 = 122. The other
                // three must be exactly as saved.
                const uint8_t want = i % 4 == 3 ? 0 : saved[static_cast<size_t>(y)][static_cast<size_t>(i)];
                EXPECT_EQ(row[i], want) << "row " << y << " byte " << i;
            }
        }
        EXPECT_EQ(bmp.GetPixel(0, H - 1), clRed);
    }
}

// A bitmap just sized holds the same white row throughout, which its canvas
// takes whole; whatever changes its rows or how they read before the canvas
// is first asked for is what the canvas shows.
TEST(Bitmap, ANewBitmapsCanvasShowsWhatTheRowsHoldWhenFirstAskedFor) {
    constexpr int W = 6, H = 4;
    const TRGBQuad red{0, 0, 255, 0};  // blue, green, red
    // Change works on a bitmap just sized. The three pixels then tell a change of the whole
    // picture from one confined to a row or pixel.
    struct Case {
        const char* Name;
        TPixelFormat Pf;
        std::function<void(TBitmap&)> Change;
        TColor At22;  // expected at (2, 2)
        TColor At00;  // expected at (0, 0)
        TColor AtCorner;  // expected at (W - 1, H - 1)
    } cases[] = {
        {"just sized, 24 bits", pf24bit, [](TBitmap&) {}, clWhite, clWhite, clWhite},
        {"just sized, 32 bits", pf32bit, [](TBitmap&) {}, clWhite, clWhite, clWhite},
        {"just sized, 8 bits", pf8bit, [](TBitmap&) {}, clWhite, clWhite, clWhite},
        {"a pixel set", pf24bit, [](TBitmap& b) { b.SetPixel(2, 2, clBlue); }, clBlue, clWhite, clWhite},
        {"a row written", pf24bit,
         [](TBitmap& b) {
             uint8_t* row = b.ScanLine(2);
             for (int i = 0; i < 3 * W; i += 3) row[i] = 0xFF, row[i + 1] = 0, row[i + 2] = 0;
         },
         clBlue, clWhite, clWhite},
        {"the first row written", pf24bit,
         [](TBitmap& b) {
             uint8_t* row = b.ScanLine(0);
             for (int i = 0; i < 3 * W; ++i) row[i] = 0;
         },
         clWhite, clBlack, clWhite},
        {"the palette's white entry replaced", pf8bit,
         [&](TBitmap& b) {
             // The rows hold the index of white and are not touched; only the table changes, yet
             // the whole picture must turn red.
             std::vector<TRGBQuad> pal(b.GetPalette().begin(), b.GetPalette().end());
             for (TRGBQuad& q : pal)
                 if (q.Red == 255 && q.Green == 255 && q.Blue == 255) q = red;
             b.SetPalette(pal);
         },
         clRed, clRed, clRed},
        {"pixels put in", pf24bit,
         [](TBitmap& b) {
             std::vector<uint32_t> px(W * H, 0xFF000000u);  // black
             b.FromArgb(W, H, px);
         },
         clBlack, clBlack, clBlack},
        {"another bitmap's pixels taken", pf24bit,
         [](TBitmap& b) {
             // other is gone when the lambda returns, so b must hold pixels that outlive it.
             TBitmap other(W, H, pf24bit);
             other.SetPixel(2, 2, clLime);
             b.Assign(other);
         },
         clLime, clWhite, clWhite},
        {"swapped with a drawn one", pf24bit,
         [](TBitmap& b) {
             // What was drawn on other, through its canvas and perhaps not yet in its rows, must
             // come over with the swap.
             TBitmap other(W, H, pf24bit);
             other.Canvas().Brush().SetColor(clYellow);
             other.Canvas().FillRect(Rect(0, 0, W, H));
             b.Swap(other);
         },
         clYellow, clYellow, clYellow},
        {"made larger after a drawing", pf24bit,
         [](TBitmap& b) {
             // Here the canvas already exists when the size changes. The drawn pixel must survive,
             // and (5, 3), once the corner, is now inside and still white.
             b.Canvas().Brush().SetColor(clRed);
             b.Canvas().FillRect(Rect(0, 0, 1, 1));
             b.SetSize(W + 2, H + 2);
         },
         clWhite, clRed, clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bmp(W, H, c.Pf);
        c.Change(bmp);
        TCanvas& canvas = bmp.Canvas();
        EXPECT_EQ(ColorToRGB(canvas.GetPixel(2, 2)), c.At22);
        EXPECT_EQ(ColorToRGB(canvas.GetPixel(0, 0)), c.At00);
        EXPECT_EQ(ColorToRGB(canvas.GetPixel(W - 1, H - 1)), c.AtCorner);
    }
}

// The rows of a bitmap just sized are white in the DIB layout of its
// format, padding bytes 0, whether or not the row needs padding.
TEST(Bitmap, ANewBitmapsRowsAreWhiteInItsFormatsLayout) {
    struct Case {
        TPixelFormat Pf;
        int Width;
        // White is not all ones in every format: 5-5-5 leaves the top bit of the word clear,
        // 0x7FFF, stored as FF 7F, and 32-bit pixels have a fourth byte of 0.
        std::vector<uint8_t> Row;
    } cases[] = {
        {pf24bit, 4, std::vector<uint8_t>(12, 0xFF)},
        {pf24bit, 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}},
        {pf16bit, 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {pf16bit, 3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {pf15bit, 2, {0xFF, 0x7F, 0xFF, 0x7F}},
        {pf32bit, 2, {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pf * 100 + c.Width);
        // Const, so the rows are read without ever having been written to or drawn on.
        const TBitmap bmp(c.Width, 3, c.Pf);
        // The comparison below reads c.Row.size() bytes from the row, so the length is settled
        // first.
        ASSERT_EQ(bmp.RowBytes(), static_cast<int>(c.Row.size()));
        for (int y = 0; y < 3; ++y) {
            const uint8_t* row = bmp.ScanLine(y);
            EXPECT_EQ(std::vector<uint8_t>(row, row + c.Row.size()), c.Row) << "row " << y;
        }
    }
}

// A bitmap drawn again after its rows have changed, in any way, draws them
// as they are now, not as they were at its last drawing. The expected
// colours are the ones the case put in, worked out here.
TEST(Bitmap, ABitmapDrawnAgainShowsItsRowsAsTheyAreNow) {
    constexpr int W = 4, H = 3;
    // Colours every format used here holds exactly (the VGA colours).
    const TColor grid[H][W] = {{clRed, clLime, clBlue, clBlack},
                               {clYellow, clAqua, clFuchsia, clWhite},
                               {clMaroon, clGreen, clNavy, clGray}};
    using Colors = std::vector<TColor>;  // W x H, rows top-down
    // A fresh copy of the starting colours for a case to edit. Pixel (x, y) is at y * W + x.
    auto start = [&] {
        Colors c;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) c.push_back(grid[y][x]);
        return c;
    };
    // Swaps the byte order: a TColor has red lowest, ARGB has blue lowest. clRed, 0x0000FF,
    // becomes 0xFFFF0000.
    auto argbOf = [](const Colors& c) {
        std::vector<uint32_t> px;
        for (TColor v : c) px.push_back(0xFF000000u | (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v));
        return px;
    };
    struct Case {
        const char* Name;
        TPixelFormat Pf;
        // Changes the bitmap; answers the colours it then holds, by row.
        std::function<Colors(TBitmap&)> Change;
    };
    const Case cases[] = {
        {"a row written", pf24bit,
         [&](TBitmap& b) {
             uint8_t* row = b.ScanLine(1);
             for (int x = 0; x < W; ++x) row[3 * x] = 0xFF, row[3 * x + 1] = 0, row[3 * x + 2] = 0;
             Colors c = start();
             for (int x = 0; x < W; ++x) c[W + x] = clBlue;
             return c;
         }},
        {"a pixel set", pf24bit,
         [&](TBitmap& b) {
             b.SetPixel(3, 2, clYellow);
             Colors c = start();
             c[2 * W + 3] = clYellow;
             return c;
         }},
        {"pixels put in", pf24bit,
         [&](TBitmap& b) {
             Colors c(W * H, clGreen);
             b.FromArgb(W, H, argbOf(c));
             return c;
         }},
        {"drawn on through its canvas", pf24bit,
         [&](TBitmap& b) {
             b.Canvas().Brush().SetColor(clFuchsia);
             b.Canvas().FillRect(Rect(0, 0, 2, 2));
             Colors c = start();
             // The 2 x 2 square is at indexes 0, 1, 4 and 5 in rows of four.
             c[0] = c[1] = c[W] = c[W + 1] = clFuchsia;
             return c;
         }},
        {"another's pixels taken", pf24bit,
         [&](TBitmap& b) {
             TBitmap other(W, H, pf24bit);
             Colors c(W * H, clNavy);
             other.FromArgb(W, H, argbOf(c));
             b.Assign(other);
             return c;
         }},
        {"swapped with another", pf24bit,
         [&](TBitmap& b) {
             TBitmap other(W, H, pf24bit);
             Colors c(W * H, clMaroon);
             other.FromArgb(W, H, argbOf(c));
             b.Swap(other);
             return c;
         }},
        {"made larger", pf24bit,
         [&](TBitmap& b) {
             // The target keeps H rows, so the added one falls outside it and the colours to be
             // seen are the original ones.
             b.SetSize(W, H + 1);  // the new row white; drawn from the top
             return start();
         }},
        {"read from a file", pf24bit,
         [&](TBitmap& b) {
             TBitmap other(W, H, pf24bit);
             Colors c(W * H, clAqua);
             other.FromArgb(W, H, argbOf(c));
             TMemoryStream s;
             other.SaveToStream(s);
             s.SetPosition(0);
             b.LoadFromStream(s);
             return c;
         }},
        {"a palette entry replaced", pf8bit,
         [&](TBitmap& b) {
             // Every pixel showing red takes the entry's new colour.
             std::vector<TRGBQuad> pal(b.GetPalette().begin(), b.GetPalette().end());
             // The initialisers are in the order blue, green, red, so this turns red into lime.
             // The pixels keep their index and no row is written.
             for (TRGBQuad& q : pal)
                 if (q == TRGBQuad{0, 0, 255, 0}) q = TRGBQuad{0, 255, 0, 0};
             b.SetPalette(pal);
             Colors c = start();
             for (TColor& v : c)
                 if (v == clRed) v = clLime;
             return c;
         }},
        {"its format changed", pf24bit,
         [&](TBitmap& b) {
             // The colours are in the 8-bit palette exactly, so the conversion alone alters
             // nothing visible; the pixel set afterwards is what must show.
             b.SetPixelFormat(pf8bit);
             b.SetPixel(0, 0, clWhite);
             Colors c = start();
             c[0] = clWhite;
             return c;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TBitmap bmp(W, H, k.Pf);
        bmp.FromArgb(W, H, argbOf(start()));
        // Drawn twice unchanged, then changed and drawn again.
        for (int round = 0; round < 2; ++round) {
            // These drawings come before the change so that anything kept from an earlier drawing
            // exists by then and would show up as stale.
            TBitmap target(W, H, pf32bit);
            target.Canvas().Draw(0, 0, bmp);
            ASSERT_EQ(ColorToRGB(target.GetPixel(1, 2)), grid[2][1]);
        }
        const Colors now = k.Change(bmp);
        TBitmap target(W, H, pf32bit);
        target.Canvas().Draw(0, 0, bmp);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(ColorToRGB(target.GetPixel(x, y)), now[static_cast<size_t>(y * W + x)]) << x << ", " << y;
    }
}

// A transparent bitmap drawn again with another transparent colour leaves
// the destination where that colour is, and shows the rest.
TEST(Bitmap, ATransparentBitmapDrawnAgainKeepsOutItsCurrentColour) {
    TBitmap bmp(3, 1, pf24bit);
    const std::vector<uint32_t> px = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};  // red, lime, blue
    bmp.FromArgb(3, 1, px);
    bmp.Transparent = true;
    bmp.SetTransparentColor(clRed);
    const TColor first[] = {clYellow, clLime, clBlue};
    const TColor second[] = {clRed, clYellow, clBlue};
    // Two passes over the same pixels: red is left out in the first, lime in the second, where red
    // must show again.
    for (const TColor* want : {first, second}) {
        TBitmap under(3, 1, pf24bit);
        under.Canvas().Brush().SetColor(clYellow);
        under.Canvas().FillRect(Rect(0, 0, 3, 1));
        under.Canvas().Draw(0, 0, bmp);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(under.GetPixel(x, 0), want[x]) << x;
        // Changed only after the checks, and without writing a pixel, so the second drawing has
        // just the new colour to go by.
        bmp.SetTransparentColor(clLime);
    }
}

// A bitmap just sized reads white in every row whichever way its rows are
// reached: read, copied, exchanged, written to a file, drawn, or after a
// drawing or a write in one row only (the other rows stay white).
TEST(Bitmap, ANewBitmapsRowsAreAllThereWhicheverWayTheyAreRead) {
    constexpr int W = 5, H = 4;
    for (TPixelFormat pf : {pf24bit, pf32bit, pf16bit, pf8bit}) {
        SCOPED_TRACE(pf);
        // Passing -1 as skipRow checks all rows; otherwise the row the case changed itself is left
        // out.
        auto allWhite = [&](const TBitmap& b, int skipRow, const char* what) {
            for (int y = 0; y < b.GetHeight(); ++y)
                for (int x = 0; x < b.GetWidth(); ++x)
                    if (y != skipRow) EXPECT_EQ(ColorToRGB(b.GetPixel(x, y)), clWhite) << what << " " << x << ", " << y;
        };
        {
            const TBitmap b(W, H, pf);
            const std::vector<uint32_t> px = b.ToArgb();
            ASSERT_EQ(px.size(), static_cast<size_t>(W * H));
            for (uint32_t p : px) EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
        }
        {
            TBitmap b(W, H, pf), copy;
            copy.Assign(b);
            allWhite(copy, -1, "copied");
            // A different size, so that the width check shows the dimensions were exchanged along
            // with the pixels.
            TBitmap other(2, 2, pf);
            other.Swap(b);
            EXPECT_EQ(other.GetWidth(), W);
            allWhite(other, -1, "exchanged");
        }
        {
            TBitmap b(W, H, pf);
            TMemoryStream s;
            b.SaveToStream(s);
            s.SetPosition(0);
            TBitmap back;
            back.LoadFromStream(s);
            EXPECT_EQ(back.GetHeight(), H);
            allWhite(back, -1, "file");
        }
        {
            TBitmap b(W, H, pf), target(W, H, pf32bit);
            // Painted black first: a new target is white itself and would pass even if nothing
            // were drawn.
            target.Canvas().Brush().SetColor(clBlack);
            target.Canvas().FillRect(Rect(0, 0, W, H));
            target.Canvas().Draw(0, 0, b);
            allWhite(target, -1, "drawn");
        }
        {
            TBitmap b(W, H, pf);
            b.Canvas().Brush().SetColor(clBlack);
            // The bottom edge is excluded, so this covers row 1 alone.
            b.Canvas().FillRect(Rect(0, 1, W, 2));
            allWhite(b, 1, "after a drawing");
            EXPECT_EQ(b.GetPixel(2, 1), clBlack);
        }
        {
            TBitmap b(W, H, pf);
            uint8_t* row = b.ScanLine(H - 1);
            std::fill(row, row + b.RowBytes(), uint8_t{0});
            allWhite(b, H - 1, "after a row written");
            EXPECT_EQ(b.GetPixel(0, H - 1), clBlack);  // zero bytes: black, or the palette's first entry, black
        }
    }
}

// Saved over an old file: written, the file holds what SaveToStream writes;
// failing partway (the disk full), the save raises and the old file stays
// byte for byte. Either way no temporary file is left beside it.
TEST(Bitmap, AFailedSaveRaisesAndLeavesTheOldFile) {
    // 20016 bytes that are no BMP, so a partly overwritten or shortened file can't be mistaken for
    // the old one.
    const std::string old = "earlier picture " + std::string(20000, '#');
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "disk full" : "written");
        TempDir dir;
        const fs::path file = dir.Path / "logo.bmp";
        // The temporary stream closes at the end of the statement, so the old file is complete
        // before the save.
        std::ofstream(file, std::ios::binary) << old;
        TBitmap bmp(0, 0, pf24bit);
        std::vector<uint32_t> px(200 * 100);
        // Varied pixels, 200 * 3 * 100 = 60000 bytes of them, well above the limit of 8192 below,
        // so the save can't finish under it.
        for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        bmp.FromArgb(200, 100, px);
        TMemoryStream whole;
        bmp.SaveToStream(whole);
        if (fails) {
            // Raised is the only accepted outcome: a save that returned normally would reach the
            // true and be reported as something else.
            EXPECT_EQ(test::RunWithFileSizeLimit(8192,
                                                 [&] {
                                                     bmp.SaveToFile(file.string());
                                                     return true;
                                                 }),
                      test::TLimitedWrite::Raised);
            EXPECT_EQ(ReadFile(file), old);
        } else {
            bmp.SaveToFile(file.string());
            EXPECT_EQ(ReadFile(file), whole.DataString());
        }
        // Lists the whole directory, so a leftover temporary file shows under whatever name it
        // has.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"logo.bmp"});
    }
}
