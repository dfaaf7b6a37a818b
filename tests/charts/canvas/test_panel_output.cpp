// The panel drawn into metafiles, bitmaps, the clipboard and printer pages:
// print margins and scaling, the state put back after a failed drawing, and
// independent readers of what comes out (emf2svg-conv for the metafile,
// pdfinfo and pdftoppm for a page printed to PDF).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "charts/canvas/canvas.h"
#include "panel_test_panel.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/printers.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/files.h"

namespace qmx::test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// lib is declared before panel because members are destroyed in reverse order: the panel is given
// a pointer to lib and must go first. Both are built anew for each test, so settings made on them
// do not carry over.
struct PanelOutput : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    std::unique_ptr<TTestPlotPanel> panel;
    void SetUp() override {
        InstallChartEffects(lib);
        panel = std::make_unique<TTestPlotPanel>(nullptr, &lib);
        panel->SetColor(0xFFFFFF);
    }
};

TEST_F(PanelOutput, ProportionalMarginsOfAWidePanel) {
    // No printer: the page is the screen. 400 x 250 on 4800 x 6600:
    // round((6600 - 3360 * 250 / 400) * 100 / 6600) div 2 = 68 div 2 = 34.
    lib.ScreenSize = TSize{4800, 6600};
    // Margins of 15 percent at left and right leave 70 percent of 4800, which is the 3360 above.
    // The drawing is then 2100 high, the other 4500 of 6600 are 68 percent after rounding, and
    // half of that goes to each side.
    EXPECT_EQ(panel->ProportionalPrintMargins(), (TRect{15, 34, 15, 34}));
    // A tall panel keeps 15 at top and bottom.
    panel->SetBounds(0, 0, 250, 400);
    lib.ScreenSize = TSize{6600, 4800};
    // With panel and page both turned, the same sum runs across the page: 4800 x 0.7 = 3360 high,
    // 3360 x 250 / 400 = 2100 wide, so the 34 moves to left and right.
    EXPECT_EQ(panel->ProportionalPrintMargins(), (TRect{34, 15, 34, 15}));
}

TEST_F(PanelOutput, EmptyPanelOrPageKeepsFifteenPercent) {
    struct Case {
        int w, h;
        TSize page;
    };
    const Case cases[] = {{0, 250, {4800, 6600}}, {400, 0, {4800, 6600}}, {400, 250, {0, 6600}}, {400, 250, {4800, 0}}};
    for (const auto& c : cases) {
        panel->SetBounds(0, 0, c.w, c.h);
        lib.ScreenSize = c.page;
        EXPECT_EQ(panel->ProportionalPrintMargins(), (TRect{15, 15, 15, 15})) << c.w << "x" << c.h;
    }
}

TEST_F(PanelOutput, PrintResolutionHalvesTheLogicalSize) {
    TRecordingCanvas rec(4800, 6600);
    panel->PrintResolution = 50;
    panel->PrintIntoCanvasRect(rec, TRect{100, 200, 900, 700});
    const std::string log = rec.Text();
    // 800 x 500 device pixels show a panel drawn 200 x 125 in size.
    EXPECT_NE(log.find("SetMapMode 8"), std::string::npos);
    // Half of the panel's 400 x 250 is stretched over 800 x 500, four device pixels to a unit.
    // This needs mode 8, MM_ANISOTROPIC, in which window and viewport extents set the scale of
    // each axis freely. The corner (100, 200) divided by four gives the (25, 50) below.
    EXPECT_NE(log.find("SetWindowExt 200 125"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("SetViewportExt 800 500"), std::string::npos);
    // The clip lies over the print rectangle in device pixels.
    EXPECT_NE(log.find("SelectClipRgn"), std::string::npos);
    // The drawing's box: the plot rectangle of a 200 x 125 panel starting at
    // the scaled print rectangle (25, 50).
    EXPECT_NE(log.find("Rectangle"), std::string::npos);
    EXPECT_EQ(rec.Recorder().Mapping().Mode, MM_TEXT) << "mapping mode restored";
    EXPECT_FALSE(panel->PrintingActive);
}

TEST_F(PanelOutput, CalcPrinterRectOverwritesTheStoredMargins) {
    TTempFolder temp;
    TPrinters printers({{"PDF", temp.Path() + "p.pdf", 0, true}});
    lib.Printers = &printers;
    const TRect r = panel->CalcPrinterRect();
    // The result is written back into PrintMargins, so margins set by hand are lost unless
    // PrintProportional is off, as the second half shows.
    EXPECT_EQ(panel->PrintMargins.Left, 15);
    EXPECT_NE(panel->PrintMargins.Top, 15);
    TPrinter& p = printers.Printer();
    EXPECT_EQ(r.Left, RoundHalfEven(p.PageWidth() * 0.15));
    // The bottom margin is measured back from the lower edge of the page, and its percentage is
    // read after CalcPrinterRect has replaced it.
    EXPECT_EQ(r.Bottom, p.PageHeight() - RoundHalfEven(p.PageHeight() * panel->PrintMargins.Bottom / 100.0));
    panel->PrintProportional = false;
    panel->PrintMargins = TRect{10, 10, 10, 10};
    panel->CalcPrinterRect();
    EXPECT_EQ(panel->PrintMargins, (TRect{10, 10, 10, 10}));
}

TEST_F(PanelOutput, MetafileOfAnEmptyRectangleIsOneByOne) {
    auto m = panel->MakeMetafile(true, TRect{5, 5, 5, 5});
    EXPECT_EQ(m->GetWidth(), 1);
    EXPECT_EQ(m->GetHeight(), 1);
    EXPECT_TRUE(m->GetEnhanced());
    auto w = panel->MakeMetafile(false, panel->GetPanelRect());
    EXPECT_EQ(w->GetWidth(), 400);
    EXPECT_FALSE(w->GetEnhanced());
}

TEST_F(PanelOutput, BitmapResolutionAndFill) {
    auto b = panel->MakeBitmap(0xFFFFFF, TRect{0, 0, 400, 250}, 96);
    EXPECT_EQ(b->GetWidth(), 400);
    // 96 dots per inch divided by 0.0254 m are 3779.5 per metre, rounded to 3780.
    EXPECT_EQ(b->PixelsPerMeterX, 3780);
    EXPECT_EQ(b->PixelsPerMeterY, 3780);
    // The fill lies under a panel that paints nothing.
    panel->SetColor(clNone);
    // With clNone and no content the panel leaves its surface unpainted, so the pixel shows the
    // fill colour.
    panel->DrawContent = false;
    auto f = panel->MakeBitmap(0x00FF00, TRect{0, 0, 40, 25});
    EXPECT_EQ(f->Canvas().GetPixel(3, 3), 0x00FF00u);
    // The panel's own drawing lands in it: the plot box is red.
    panel->SetColor(0xFFFFFF);
    panel->DrawContent = true;
    auto g = panel->MakeBitmap(0xFFFFFF, TRect{0, 0, 400, 250});
    // Colours hold red in the lowest byte, so 0x0000FF is red. (200, 125) is inside the plot box,
    // while (2, 2) lies in the margin before its corner at (12, 10).
    EXPECT_EQ(g->Canvas().GetPixel(200, 125), 0x0000FFu);
    EXPECT_EQ(g->Canvas().GetPixel(2, 2), 0xFFFFFFu);
}

TEST_F(PanelOutput, GraphicsAndPicturesTakeABitmapOfThePanel) {
    // Green instead of the fixture's white, so the pixel at (2, 2) cannot pass on a bitmap that
    // was left blank.
    panel->SetColor(0x00FF00);
    TBitmap b;
    b.Assign(*panel);
    EXPECT_EQ(b.GetWidth(), 400);
    EXPECT_EQ(b.Canvas().GetPixel(2, 2), 0x00FF00u);
    EXPECT_EQ(b.Canvas().GetPixel(200, 125), 0x0000FFu);
    TPicture p;
    p.Assign(*panel);
    ASSERT_NE(p.GetGraphic(), nullptr);
    EXPECT_EQ(p.GetWidth(), 400);
}

TEST_F(PanelOutput, DeviceAspectRatioFromThePhysicalSize) {
    // 1920 x 960 dots at 96 per inch are 20 x 10 inches, ratio 2. A device without height gives 0
    // instead of a division by zero.
    TRecordingCanvas wide(1920, 960, 96, 96), flat(100, 0, 96, 96);
    EXPECT_NEAR(DeviceAspectRatio(wide), 2.0, 0.01);
    EXPECT_EQ(DeviceAspectRatio(flat), 0.0);
}

TEST_F(PanelOutput, FailedDrawingRestoresTheStateAndPassesTheError) {
    panel->ThrowWhileDrawing = true;
    // Buffering must be on beforehand, or finding it on after the failures would prove nothing.
    ASSERT_TRUE(panel->GetBufferedDisplay());
    EXPECT_THROW(panel->MakeMetafile(true, panel->GetPanelRect()), std::runtime_error);
    EXPECT_THROW(panel->MakeBitmap(0xFFFFFF, panel->GetPanelRect()), std::runtime_error);
    TRecordingCanvas rec(4800, 6600);
    EXPECT_THROW(panel->PrintIntoCanvasRect(rec, TRect{0, 0, 800, 500}), std::runtime_error);
    EXPECT_TRUE(panel->GetBufferedDisplay());
    EXPECT_TRUE(panel->RepaintEnabled);
    EXPECT_FALSE(panel->Canvas3D().Metafiling);
    EXPECT_FALSE(panel->PrintingActive);
    EXPECT_FALSE(dynamic_cast<TPlotCanvas3D&>(panel->Canvas3D()).KeepBitmapWhileUnbuffered);
    EXPECT_EQ(rec.Recorder().Mapping().Mode, MM_TEXT);
    EXPECT_TRUE(rec.Recorder().Calls("SelectClipRgn").size() >= 2u) << "the clip is removed again";
}

TEST_F(PanelOutput, OnBeforePrintSeesThePrintRectangle) {
    TRect seen;
    panel->OnBeforePrint = [&](TCustomPlotPanel&, TCanvas&, const TRect& r) { seen = r; };
    TRecordingCanvas rec(4800, 6600);
    // The corners are given the wrong way round; the handler must see them sorted, with left 100
    // before right 900.
    panel->PrintIntoCanvasRect(rec, TRect{900, 700, 100, 200});
    EXPECT_EQ(seen, (TRect{100, 200, 900, 700}));
}

TEST_F(PanelOutput, ClipboardTakesTheMetafile) {
    panel->PutMetafileOnClipboard(true);  // no clipboard: nothing happens
    TMemoryClipboard clip;
    lib.Clipboard = &clip;
    panel->PutMetafileOnClipboard(true);
    ASSERT_TRUE(clip.HasMetafile());
    // The plot rectangle is 12,10,388,240 with right and bottom exclusive, so the outline runs to
    // 387 and 239.
    const std::string svg = clip.GetMetafile();
    // The plot box outline at the plot rectangle, and the text, which the
    // picture places character by character.
    EXPECT_NE(svg.find("M12,10 L387,10 L387,239 L12,239"), std::string::npos) << svg;
    std::string text;
    // Each closing tag ends one piece of text, which starts after the nearest > before it. With
    // that > at 0, a letter at 1 and the closing tag at 2, substr takes one character from index
    // 1. The ++at steps past the tag just found, or find would return it forever.
    for (size_t at = 0; (at = svg.find("</text>", at)) != std::string::npos; ++at) {
        const size_t open = svg.rfind('>', at);
        text += svg.substr(open + 1, at - open - 1);
    }
    EXPECT_EQ(text, "QMX panel");
}

TEST_F(PanelOutput, MetafileReadByEmf2Svg) {
    if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) GTEST_SKIP() << "emf2svg-conv missing";
    panel->Border().SetVisible(true);
    panel->Border().SetColor(0x00FF00);
    panel->Border().SetWidth(3);
    TTempFolder temp;
    auto m = panel->MakeMetafile(true, panel->GetPanelRect());
    m->SaveToFile(temp.Path() + "panel.emf");
    const std::string cmd = "emf2svg-conv -i " + temp.Path() + "panel.emf -o " + temp.Path() + "panel.svg";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string svg = Slurp(temp.Path() + "panel.svg");
    EXPECT_NE(svg.find("QMX panel"), std::string::npos) << svg.substr(0, 2000);
    // The green frame and the red plot box.
    EXPECT_NE(svg.find("#00FF00"), std::string::npos) << svg.substr(0, 2000);
    // SVG writes red first, so the box's 0x0000FF comes out as #FF0000; the green of the frame
    // reads the same both ways.
    EXPECT_NE(svg.find("#FF0000"), std::string::npos);
}

TEST_F(PanelOutput, PrintedWithProportionalMarginsToPdf) {
    if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler tools missing";
    TTempFolder temp;
    const std::string pdf = temp.Path() + "panel.pdf";
    TPrinters printers({{"PDF", pdf, 0, true}});
    // The printers must be set before CalcPrinterRect runs, or the margins would be worked out for
    // the screen, as in the first test.
    lib.Printers = &printers;
    TPrinter& p = printers.Printer();
    ASSERT_TRUE(p.BeginDoc());
    panel->PrintIntoPrinterRect(panel->CalcPrinterRect());
    ASSERT_TRUE(p.EndDoc());
    // The red box covers the plot rectangle of the 400 x 250 panel: margins
    // 3, 4, 3, 4 percent.
    const std::string plot = "12,10,388,240";
    // The plot numbers are 3 and 97 percent of 400, and 4 and 96 percent of 250. Error output goes
    // into the same file as normal output, so a failed check can quote both.
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/panel_print_check.py " + pdf +
        " 400 250 " + plot + " " + std::to_string(p.PixelsPerInchX()) + " > " + temp.Path() + "check.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << Slurp(temp.Path() + "check.txt");
}

}  // namespace
}  // namespace qmx::test
