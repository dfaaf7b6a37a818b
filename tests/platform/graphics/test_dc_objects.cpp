// The recolourable solid brush and pen: drawing with them is pixel-identical
// to drawing with a plain brush and pen of each colour, on the bitmap device
// and through a metafile, whose records keep a plain solid brush or pen per
// colour (an independent reader, emf2svg-conv, sees the colours); the
// recording device writes the calls down. And the device size in
// millimetres from pixels and resolution.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

constexpr int kW = 120, kH = 90;

// Twelve cells of a 4 x 3 grid, each its own colour, as a picture mapped
// cell by cell onto a plane is drawn; then four lines in four colours.
const TColor kCells[12] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(255, 255, 0),
                           RGB(0, 255, 255), RGB(255, 0, 255), RGB(10, 20, 30),    RGB(200, 100, 50),
                           RGB(255, 0, 0),   RGB(1, 2, 3),     RGB(128, 128, 128), RGB(0, 0, 0)};
const TColor kLines[4] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 200), RGB(90, 90, 0)};

std::vector<TPoint> Cell(int i) {
    const int x = 5 + (i % 4) * 27, y = 5 + (i / 4) * 25;
    // A skewed quadrilateral, as after projection.
    return {{x, y}, {x + 26, y + 2}, {x + 24, y + 24}, {x - 1, y + 22}};
}

void DrawPlain(TCanvas& c) {
    c.Pen().SetStyle(psClear);
    for (int i = 0; i < 12; ++i) {
        c.Brush().SetColor(kCells[i]);
        const auto pts = Cell(i);
        c.Polygon(pts);
    }
    c.Pen().SetStyle(psSolid);
    for (int i = 0; i < 4; ++i) {
        c.Pen().SetColor(kLines[i]);
        c.MoveTo(2, 80 + i * 2);
        c.LineTo(115, 60 + i * 7);
    }
    c.Brush().SetColor(RGB(40, 50, 60));
    c.Rectangle(100, 2, 118, 12);
}

void DrawWithDCObjects(TCanvas& c) {
    c.Pen().SetStyle(psClear);
    c.SelectDCBrush();
    for (int i = 0; i < 12; ++i) {
        c.SetDCBrushColor(kCells[i]);
        const auto pts = Cell(i);
        c.Polygon(pts);
    }
    c.SelectDCPen();
    for (int i = 0; i < 4; ++i) {
        c.SetDCPenColor(kLines[i]);
        c.MoveTo(2, 80 + i * 2);
        c.LineTo(115, 60 + i * 7);
    }
    // A change of the settings objects selects them again.
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(kLines[3]);
    c.Brush().SetColor(RGB(40, 50, 60));
    c.Rectangle(100, 2, 118, 12);
}

std::string FirstDifference(const TImageCanvas& a, const TImageCanvas& b) {
    const TDibView da = a.Dib(), db = b.Dib();
    for (int y = 0; y < da.Height; ++y)
        for (int x = 0; x < da.Width; ++x)
            if ((da.Row(y)[x] & 0xFFFFFF) != (db.Row(y)[x] & 0xFFFFFF)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "(%d,%d): %06X vs %06X", x, y, da.Row(y)[x] & 0xFFFFFF,
                              db.Row(y)[x] & 0xFFFFFF);
                return buf;
            }
    return {};
}

int Shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::unique_ptr<TMetafile> Record(void (*draw)(TCanvas&)) {
    auto mf = std::make_unique<TMetafile>();
    mf->SetWidth(kW);
    mf->SetHeight(kH);
    {
        TMetafileCanvas mc(*mf);
        draw(mc);
    }
    return mf;
}

class DCObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(DCObjectsTest, DrawingWithTheRecolourableBrushAndPenIsPixelIdentical) {
    TImageCanvas plain(kW, kH), dc(kW, kH);
    DrawPlain(plain);
    DrawWithDCObjects(dc);
    EXPECT_EQ(FirstDifference(plain, dc), "");
    // The drawing is really there (not two blank images).
    EXPECT_EQ(dc.GetPixel(5 + 13, 5 + 12), kCells[0]);
    EXPECT_EQ(dc.GetPixel(5 + 27 + 13, 5 + 12), kCells[1]);
}

TEST_F(DCObjectsTest, ColoursAnswerThePreviousOneAndStartWhiteAndBlack) {
    TImageCanvas c(4, 4);
    EXPECT_EQ(c.GetDCBrushColor(), RGB(255, 255, 255));
    EXPECT_EQ(c.GetDCPenColor(), RGB(0, 0, 0));
    EXPECT_EQ(c.SetDCBrushColor(RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(c.SetDCBrushColor(RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(c.SetDCPenColor(RGB(7, 8, 9)), RGB(0, 0, 0));
    // Without the stock brush selected, its colour changes nothing drawn.
    c.Brush().SetColor(RGB(200, 0, 0));
    c.FillRect(Rect(0, 0, 4, 4));
    c.Pen().SetStyle(psClear);
    c.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(c.GetPixel(1, 1), RGB(200, 0, 0));
    EXPECT_FALSE(c.DCBrushSelected());
    c.SelectDCBrush();
    EXPECT_TRUE(c.DCBrushSelected());
    c.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(c.GetPixel(1, 1), RGB(4, 5, 6));
    c.Brush().SetColor(RGB(0, 0, 90));
    EXPECT_FALSE(c.DCBrushSelected());
}

TEST_F(DCObjectsTest, RecordingDeviceWritesTheCallsDown) {
    TRecordingDevice dev;
    TCanvas c(&dev);
    c.SelectDCBrush();
    c.SetDCBrushColor(RGB(0x11, 0x22, 0x33));
    c.SetDCBrushColor(RGB(0x11, 0x22, 0x33));  // unchanged: no call
    c.SelectDCPen();
    c.SetDCPenColor(RGB(0xAA, 0, 0));
    EXPECT_EQ(dev.Calls("SelectDCBrush"), std::vector<std::string>{"SelectDCBrush color=$FFFFFF"});
    EXPECT_EQ(dev.Calls("SetDCBrushColor"), std::vector<std::string>{"SetDCBrushColor $332211"});
    EXPECT_EQ(dev.Calls("SelectDCPen"), std::vector<std::string>{"SelectDCPen color=$000000"});
    EXPECT_EQ(dev.Calls("SetDCPenColor"), std::vector<std::string>{"SetDCPenColor $0000AA"});
}

TEST_F(DCObjectsTest, MetafileKeepsAPlainBrushAndPenPerColour) {
    auto mf = Record(DrawWithDCObjects);
    std::vector<uint32_t> brushColours, penColours;
    mf->EnumRecords([&](uint32_t t, const uint8_t* r, size_t) {
        if (t == emf::EMR_CREATEBRUSHINDIRECT) {
            EXPECT_EQ(emf::GetU32(r + 12), uint32_t{emf::BS_SOLID});
            brushColours.push_back(emf::GetU32(r + 16));
        }
        if (t == emf::EMR_CREATEPEN) {
            EXPECT_EQ(emf::GetU32(r + 12) & PS_STYLE_MASK, uint32_t{PS_SOLID});
            penColours.push_back(emf::GetU32(r + 24));
        }
        return true;
    });
    // The stock objects start white and black; the settings pen selected
    // again equals the last recoloured one, so it needs no record.
    std::vector<uint32_t> wantBrushes{0xFFFFFF}, wantPens{0x000000};
    for (TColor c : kCells) wantBrushes.push_back(static_cast<uint32_t>(c));
    wantBrushes.push_back(RGB(40, 50, 60));
    for (TColor c : kLines) wantPens.push_back(static_cast<uint32_t>(c));
    EXPECT_EQ(brushColours, wantBrushes);
    EXPECT_EQ(penColours, wantPens);

    // Played back, the picture is the plain drawing.
    TImageCanvas plain(kW, kH), replay(kW, kH);
    DrawPlain(plain);
    replay.StretchDraw(Rect(0, 0, kW, kH), *mf);
    EXPECT_EQ(FirstDifference(plain, replay), "");
}

TEST_F(DCObjectsTest, IndependentReaderSeesTheColours) {
    if (Shell("command -v emf2svg-conv >/dev/null 2>&1") != 0) GTEST_SKIP() << "emf2svg-conv missing";
    auto mf = Record(DrawWithDCObjects);
    char tmpl[] = "/tmp/qmx_dcobjects_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    mf->SaveToFile(dir + "/pic.emf");
    ASSERT_EQ(Shell("emf2svg-conv -i '" + dir + "/pic.emf' -o '" + dir + "/pic.svg' >/dev/null 2>&1"), 0);
    std::ifstream in(dir + "/pic.svg");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string svg = ss.str();
    Shell("rm -rf '" + dir + "'");
    for (const char* colour : {"#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#C86432", "#28323C"})
        EXPECT_NE(svg.find(colour), std::string::npos) << colour;
    // Lines keep their pen colours too.
    EXPECT_NE(svg.find("#008000"), std::string::npos);
    EXPECT_NE(svg.find("#0000C8"), std::string::npos);
}

// Millimetres = pixels / pixels per inch * 25.4, rounded: a US letter page
// at 600 dpi is 215.9 x 279.4 mm, an A4 page at 300 dpi (2480 x 3508) is
// 210.0 x 297.0 mm, the 96 dpi reference surface of metafiles 508 x 381 mm.
TEST_F(DCObjectsTest, DeviceSizeInMillimetresFromPixelsAndResolution) {
    struct Case {
        int w, h, dpiX, dpiY, mmW, mmH;
    };
    const Case cases[] = {{5100, 6600, 600, 600, 216, 279},
                          {2480, 3508, 300, 300, 210, 297},
                          {1920, 1080, 96, 96, 508, 286},
                          {1000, 1000, 100, 200, 254, 127}};
    for (const Case& k : cases) {
        TRecordingDevice dev(k.w, k.h, k.dpiX, k.dpiY);
        TCanvas c(&dev);
        EXPECT_EQ(c.GetDeviceCaps(HORZSIZE), k.mmW) << k.w;
        EXPECT_EQ(c.GetDeviceCaps(VERTSIZE), k.mmH) << k.h;
        EXPECT_EQ(c.GetDeviceCaps(HORZRES), k.w);
        EXPECT_EQ(c.GetDeviceCaps(VERTRES), k.h);
        EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSX), k.dpiX);
        EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSY), k.dpiY);
    }
    TMetafile mf;
    TMetafileCanvas mc(mf);
    EXPECT_EQ(mc.GetDeviceCaps(HORZSIZE), 508);
    EXPECT_EQ(mc.GetDeviceCaps(VERTSIZE), 381);
    TCanvas none;
    EXPECT_EQ(none.GetDeviceCaps(HORZSIZE), 0);
    TRecordingDevice zero(100, 100, 0, 0);
    TCanvas z(&zero);
    EXPECT_EQ(z.GetDeviceCaps(HORZSIZE), 0);
}

}  // namespace
}  // namespace qmx
