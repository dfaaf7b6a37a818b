// The chart panel's layout, frame, background, back image, zoom band, text
// boxes and listeners, checked on the recording canvas against the numbers
// worked out by hand from the panel's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/canvas/panel/plot_panel_p.h"
#include "panel_test_panel.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx::test {

// clang-format off
QMX_BEGIN_CLASS(TTestPlotPanel, TCustomPlotPanelExtended)
    .Obj("Shape", &TTestPlotPanel::Shape, &TTestPlotPanel::SetShape)
QMX_END_CLASS()
// clang-format on

namespace {

// A part matches anywhere inside a line, so callers can pass just a rectangle or a colour without
// the rest of the recorded call. An empty list gives false, so EXPECT_TRUE on it also fails when
// the call was never recorded.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The library is declared before the panel because the panel is built on its address: members are
// destroyed in reverse order, so the panel goes first. Tests that loop over cases call SetUp again
// for a fresh panel, but the library and the recorder are kept, so a flag set on the library
// carries over to later cases.
struct PanelCanvas : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    std::unique_ptr<TTestPlotPanel> panel;
    TRecordingCanvas rec{400, 250};
    // Buffering, content and smoothing are turned off so that the recorder gets the plain calls of
    // the panel itself. On a repeated call the new panel is made before the assignment destroys
    // the old one, so pointers taken from the old panel are dead afterwards.
    void SetUp() override {
        InstallChartEffects(lib);
        panel = std::make_unique<TTestPlotPanel>(nullptr, &lib);
        panel->SetBufferedDisplay(false);
        panel->DrawContent = false;
        panel->Shadow().SetSmooth(false);
        panel->Emboss().SetSmooth(false);
    }
    // One drawing pass onto the recorder.
    void Pass(const TRect& r = TRect{0, 0, 400, 250}) {
        rec.Clear();
        panel->Draw(&rec, r);
    }
    // The canvas prepared for drawing outside a pass.
    void Prepare() {
        // Tests that call a single drawing method skip Draw, so the canvas has to be pointed at
        // the recorder here. Colour and view options are read at this moment, which is why the
        // tests set up the panel before they call Prepare.
        panel->Canvas3D().InitProjection(&rec, &panel->View3DOptions(), panel->GetColor(), false,
                                         TRect{0, 0, 400, 250});
        panel->Canvas3D().ResetDrawingState();
        // Cleared last, so whatever the preparation recorded is dropped and index 0 of a call list
        // belongs to the method under test.
        rec.Clear();
    }
};

// ---- window image ------------------------------------------------------------------------------
// A chart's window image is as large as the chart: a chart made, set up and
// never drawn holds none; the first drawing makes it and draws through it.
TEST(PanelWindowImage, MadeOnFirstDrawingOnly) {
    // This test has no fixture, so it starts the GUI session itself before a panel is made.
    EnsureGuiSession();
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TTestPlotPanel panel(nullptr, &lib);
    panel.SetBounds(0, 0, 800, 600);
    // The setting is made while there is no window image, so it has to be held elsewhere until the
    // first drawing. It is read back both before and after the image exists.
    panel.SetMonochrome(true);
    panel.SetBufferedDisplay(false);
    panel.SetColor(clRed);
    panel.Invalidate();
    EXPECT_FALSE(panel.WindowImageMade());
    EXPECT_TRUE(panel.GetMonochrome());

    TRecordingCanvas rec{800, 600};
    panel.Draw(&rec, TRect{0, 0, 800, 600});
    EXPECT_TRUE(panel.WindowImageMade());
    // The addresses are compared: a drawing asked for on the caller's canvas still goes through
    // the panel's own window canvas.
    EXPECT_EQ(panel.Canvas3D().ReferenceCanvas(), &panel.WindowCanvas());
    EXPECT_TRUE(panel.GetMonochrome());
}

// ---- plot rectangle ---------------------------------------------------------------------------
TEST_F(PanelCanvas, PlotRectFromMarginsFrameShadowAndEmboss) {
    // The setups are lambdas without captures, which convert to the plain function pointer. Each
    // one changes only what its row names, on top of the zero-sized shadow set in the loop.
    struct Case {
        const char* what;
        void (*setup)(TTestPlotPanel&);
        TRect expected;
    };
    // Worked on 400 x 250: 3 % of the width is 12 and 4 % of the height is 10, giving 12, 10, 388,
    // 240. A shadow or emboss of 3 counts twice: the shadow shrinks the far side, 388 - 6 = 382,
    // while the emboss widens the near side, 12 - 6 = 6. The sign of the size picks the side.
    const Case cases[] = {
        {"margins 3 4 3 4 percent", [](TTestPlotPanel&) {}, {12, 10, 388, 240}},
        {"shadow 3,3 takes 6 right and bottom",
         [](TTestPlotPanel& p) { p.Shadow().SetHorizSize(3), p.Shadow().SetVertSize(3); },
         {12, 10, 382, 234}},
        {"shadow -3,-3 moves left and top",
         [](TTestPlotPanel& p) { p.Shadow().SetHorizSize(-3), p.Shadow().SetVertSize(-3); },
         {18, 16, 388, 240}},
        {"emboss 3,3 moves left and top out",
         [](TTestPlotPanel& p) {
             p.Emboss().SetVisible(true);
             p.Emboss().SetHorizSize(3), p.Emboss().SetVertSize(3);
         },
         {6, 4, 388, 240}},
        {"emboss -3,-3 moves right and bottom out",
         [](TTestPlotPanel& p) {
             p.Emboss().SetVisible(true);
             p.Emboss().SetHorizSize(-3), p.Emboss().SetVertSize(-3);
         },
         {12, 10, 394, 246}},
        {"pixel margins",
         [](TTestPlotPanel& p) {
             // After the switch the margin numbers are pixels. Margins that a row leaves alone
             // keep their number, so in the two rows with only left and right set, the default 4
             // gives top 4 and bottom 250 - 4 = 246.
             p.SetMarginUnits(muPixels);
             for (int i = 0; i < 4; ++i) p.SetMargin(i, 5);
         },
         {5, 5, 395, 245}},
        {"border pen 2, bevel 1 outer, border width 3",
         [](TTestPlotPanel& p) {
             // Pen 2, bevel 1 and border width 3 add up to 6 on each side. Against the first row
             // that is 12 + 6 = 18 and 10 + 6 = 16 on the near sides, 388 - 6 = 382 and 240 - 6 =
             // 234 on the far ones.
             p.Border().SetVisible(true);
             p.Border().SetWidth(2);
             p.SetBevelOuter(bvRaised);
             p.SetBevelWidth(1);
             p.SetBorderWidth(3);
         },
         {18, 16, 382, 234}},
        {"Right equal to Left gets Left + the control width",
         [](TTestPlotPanel& p) {
             // Index 0 is the left margin and 2 the right one. Both edges land on 200, since 400 -
             // 200 = 200, and the empty width is replaced by the whole control width: 200 + 400 =
             // 600.
             p.SetMarginUnits(muPixels);
             p.SetMargin(0, 200), p.SetMargin(2, 200);
         },
         {200, 4, 600, 246}},
        {"Right below Left gets Left + 1",
         [](TTestPlotPanel& p) {
             // Here the right edge would be 400 - 250 = 150, left of 250, so the width becomes a
             // single pixel and Right is 251.
             p.SetMarginUnits(muPixels);
             p.SetMargin(0, 250), p.SetMargin(2, 250);
         },
         {250, 4, 251, 246}},
    };
    for (const auto& c : cases) {
        // The setups would add up on a shared panel, so every case starts from a new one.
        SetUp();
        // The shadow is visible but has no size, so it takes nothing away unless the row gives it
        // one.
        panel->Shadow().SetVisible(true);
        panel->Shadow().SetHorizSize(0);
        panel->Shadow().SetVertSize(0);
        c.setup(*panel);
        Pass();
        const TRect expected = c.expected;
        EXPECT_EQ(panel->PlotRect, expected) << c.what;
        // Right is exclusive here: the width is the plain difference, 388 - 12 = 376 in the first
        // row. The centre is an integer division, so 250 and 251 give 250.
        EXPECT_EQ(panel->PlotWidth, expected.Right - expected.Left) << c.what;
        EXPECT_EQ(panel->PlotXCenter, (expected.Left + expected.Right) / 2) << c.what;
    }
}

TEST_F(PanelCanvas, FixedPlotRectKeepsTheRectangleButRecomputesItsMetrics) {
    // With the flag set, a pass must not work the rectangle out again. The visible shadow of 5 is
    // there to show this, as it would otherwise take 10 off the right and bottom. The metrics
    // still follow the given rectangle: 50 - 1 = 49, 61 - 2 = 59, and the centres truncate, 51 / 2
    // = 25 and 63 / 2 = 31.
    panel->FixedPlotRect = true;
    panel->PlotRect = TRect{1, 2, 50, 61};
    panel->Shadow().SetVisible(true);
    panel->Shadow().SetSize(5);
    Pass();
    EXPECT_EQ(panel->PlotRect, (TRect{1, 2, 50, 61}));
    EXPECT_EQ(panel->PlotWidth, 49);
    EXPECT_EQ(panel->PlotHeight, 59);
    EXPECT_EQ(panel->PlotXCenter, 25);
    EXPECT_EQ(panel->PlotYCenter, 31);
}

// ---- frame and bevels -------------------------------------------------------------------------
TEST_F(PanelCanvas, BorderPenInsetsByWidth) {
    // For the square frames, width 2 has 1 extra pixel, half of it rounds to 1 at the top-left and
    // 0 at the bottom-right, giving (1,1,400,250). Width 4 has 3 extra, split into 2 and 1, giving
    // (2,2,399,249).
    struct Case {
        int width;
        bool smallDots;
        int round;
        std::string frame;  // the recorded frame call
        std::string bevel;  // the rounded bevel drawn inside it (round > 0), or ""
    };
    // Frame rectangle (0,0,400,250). Width w: the pen's extra w-1 moves the
    // top-left in by ceil and the bottom-right by floor of half of it.
    const Case cases[] = {
        {1, false, 0, "Rectangle (0,0,400,250)", ""},
        {2, false, 0, "Rectangle (1,1,400,250)", ""},
        {3, false, 0, "Rectangle (1,1,399,249)", ""},
        {4, false, 0, "Rectangle (2,2,399,249)", ""},
        {1, true, 0, "Rectangle (0,0,400,250)", ""},
        // Rounded: the frame loses a pixel right and bottom; the bevel lies
        // one more pixel inside what the frame left (w, not w + 1).
        {1, false, 10, "RoundRect (0,0,399,249) 10 10", "RoundRect (1,1,398,248) 10 10"},
        {3, false, 10, "RoundRect (1,1,398,248) 10 10", "RoundRect (3,3,396,246) 10 10"},
    };
    for (const auto& c : cases) {
        SetUp();
        panel->Border().SetVisible(true);
        panel->Border().SetWidth(c.width);
        panel->Border().SetSmallDots(c.smallDots);
        panel->SetBorderRound(c.round);
        // Only the rounded rows ask for a bevel. It is recorded as a RoundRect like the frame, so
        // one call list holds both, the frame first.
        if (c.round > 0) panel->SetBevelOuter(bvRaised);
        Prepare();
        panel->DrawFrameAndBevels(TRect{0, 0, 400, 250});
        const auto shapes = rec.Recorder().Calls(c.round ? "RoundRect" : "Rectangle");
        ASSERT_FALSE(shapes.empty()) << c.width;
        EXPECT_EQ(shapes[0], c.frame) << "width " << c.width << " dots " << c.smallDots;
        if (!c.bevel.empty()) {
            ASSERT_EQ(shapes.size(), 2u);
            EXPECT_EQ(shapes[1], c.bevel);
        }
    }
}

TEST_F(PanelCanvas, BevelColoursAndWidths) {
    const std::string shadow = "$" + std::string("808080"), hi = "$FFFFFF";
    struct Case {
        TPanelBevel kind;
        TColor topLeft, bottomRight;
    };
    // Raised: light top-left, dark bottom-right; lowered the other way;
    // space: light on both sides, as earlier versions drew it.
    const Case cases[] = {{bvRaised, clBtnHighlight, clBtnShadow},
                          {bvLowered, clBtnShadow, clBtnHighlight},
                          {bvSpace, clBtnHighlight, clBtnHighlight}};
    for (const auto& c : cases) {
        SetUp();
        panel->SetBevelOuter(c.kind);
        panel->SetBevelWidth(2);
        Prepare();
        panel->DrawFrameAndBevels(TRect{0, 0, 400, 250});
        const auto lines = rec.Recorder().Calls("Polyline");
        ASSERT_EQ(lines.size(), 4u) << "two rings of two strokes";
        const auto pens = rec.Recorder().Calls("SelectPen");
        // Button colours are system colours, so they are resolved to RGB first, then masked to 24
        // bits and written as six upper-case hex digits, the form the recorder uses for a pen.
        auto colourOf = [](TColor c) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(ColorToRGB(c)) & 0xFFFFFFu);
            return std::string(buf);
        };
        EXPECT_TRUE(Has(pens, "color=" + colourOf(c.topLeft))) << static_cast<int>(c.kind);
        EXPECT_TRUE(Has(pens, "color=" + colourOf(c.bottomRight))) << static_cast<int>(c.kind);
        // Equal sides must not leave a dark stroke behind, which the two checks above would not
        // notice.
        if (c.topLeft == c.bottomRight) EXPECT_FALSE(Has(pens, "color=" + colourOf(clBtnShadow)));
        // Second ring one pixel inside the first.
        EXPECT_EQ(lines[0], "Polyline 0,249 0,0 399,0");
        EXPECT_EQ(lines[2], "Polyline 1,248 1,1 398,1");
    }
}

TEST_F(PanelCanvas, NoBevelsWhilePrintingUnlessAllowed) {
    panel->SetBevelOuter(bvRaised);
    panel->PrintingActive = true;
    Prepare();
    panel->DrawFrameAndBevels(TRect{0, 0, 400, 250});
    EXPECT_TRUE(rec.Recorder().Calls("Polyline").empty());
    // The recorder is not cleared between the two drawings. The first one left no Polyline, so
    // both strokes counted below, one ring, come from the second.
    lib.PanelFillWhilePrinting = true;
    panel->DrawFrameAndBevels(TRect{0, 0, 400, 250});
    EXPECT_EQ(rec.Recorder().Calls("Polyline").size(), 2u);
}

// ---- background -------------------------------------------------------------------------------
TEST_F(PanelCanvas, DrawPanelCutsTwiceTheShadowPlusOneAndGivesOneBack) {
    // The sign picks the side for each direction on its own. With -3 the left edge is 7 - 1 = 6;
    // with 3 and -2 the right edge is 400 - 7 + 1 = 394, while the top is 5 - 1 = 4 and the bottom
    // stays at 250.
    struct Case {
        int h, v;
        TRect background;  // the panel fill after the shadow
    };
    // 400 x 250: h = 3 cuts 7 from the right and gives 1 back: right 394.
    const Case cases[] = {{3, 3, {0, 0, 394, 244}}, {-3, -3, {6, 6, 400, 250}}, {3, -2, {0, 4, 394, 250}}};
    for (const auto& c : cases) {
        SetUp();
        panel->SetColor(0x00FF00);
        panel->Shadow().SetVisible(true);
        panel->Shadow().SetColor(0x000080);
        panel->Shadow().SetHorizSize(c.h);
        panel->Shadow().SetVertSize(c.v);
        Prepare();
        panel->DrawPanel(TRect{0, 0, 400, 250});
        const auto fills = rec.Recorder().Calls("FillRect");
        // The shadow may add fills of its own in between, so only the first and the last are
        // pinned down.
        ASSERT_GE(fills.size(), 2u);
        // First the whole rectangle in the background colour, last the panel
        // in its own colour over what the shadow left.
        EXPECT_NE(fills.front().find("(0,0,400,250)"), std::string::npos) << fills.front();
        char want[64];
        std::snprintf(want, sizeof want, "(%d,%d,%d,%d)", c.background.Left, c.background.Top, c.background.Right,
                      c.background.Bottom);
        EXPECT_NE(fills.back().find(want), std::string::npos) << c.h << "," << c.v << ": " << fills.back();
        // The colour is checked along with the rectangle so that a shadow fill in $000080 cannot
        // pass for the panel.
        EXPECT_NE(fills.back().find("$00FF00"), std::string::npos) << fills.back();
    }
}

TEST_F(PanelCanvas, ClNonePanelFillsNothing) {
    panel->SetColor(clNone);
    Prepare();
    // A solid fill can reach the canvas as FillRect or as PatBlt, so both lists have to stay
    // empty.
    panel->FillPanelBackground(TRect{0, 0, 400, 250});
    EXPECT_TRUE(rec.Recorder().Calls("FillRect").empty());
    EXPECT_TRUE(rec.Recorder().Calls("PatBlt").empty());
}

// ---- back image -------------------------------------------------------------------------------
struct BackImageCanvas : PanelCanvas {
    // Gives the panel a back image of one plain colour. The local bitmap is gone when this
    // returns, so the image has to hold on to what it needs through Assign. It must run after any
    // repeated SetUp, which replaces the panel.
    void Picture(int w, int h) {
        TBitmap bmp(w, h, pf24bit);
        bmp.Canvas().Brush().SetColor(0x336699);
        bmp.Canvas().FillRect(TRect{0, 0, w, h});
        panel->GetBackImage()->Assign(bmp);
    }
    // Collects picture output whichever of the two calls was used, in drawing order. Each entry
    // keeps its destination rectangle, which the tests look for.
    std::vector<std::string> Draws() {
        std::vector<std::string> out;
        for (const auto& l : rec.Log())
            if (l.starts_with("StretchDIBits") || l.starts_with("StretchBlt")) out.push_back(l);
        return out;
    }
};

TEST_F(BackImageCanvas, CentredLargerImageOverhangsEquallyAndIsClipped) {
    Picture(500, 300);
    panel->SetBackImageMode(pbmCenter);
    Prepare();
    DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{0, 0, 400, 250}, 0);
    const auto d = Draws();
    ASSERT_EQ(d.size(), 1u);
    // 100 and 50 pixels too big: 50 and 25 on each side.
    EXPECT_NE(d[0].find("(-50,-25,450,275)"), std::string::npos) << d[0];
    // The picture is sent whole, overhang included, so a clip region is what keeps it inside the
    // rectangle.
    EXPECT_FALSE(rec.Recorder().Calls("SelectClipRgn").empty());
}

TEST_F(BackImageCanvas, ModesPlaceThePicture) {
    struct Case {
        TPlotBackImageMode mode;
        int w, h;
        size_t draws;
        const char* first;
    };
    // Worked in the rectangle (10,20,260,170), 250 x 150. The custom picture starts at 10 + 5 and
    // 20 + 7 and keeps its 40 x 30. The centred one leaves 200 and 100 free, half on each side, so
    // it starts at 110, 70. Of the tiles only the first, at the corner, is compared.
    const Case cases[] = {
        {pbmStretch, 40, 30, 1, "(10,20,260,170)"},
        {pbmTile, 100, 100, 6, "(10,20,110,120)"},  // 250 x 150: 3 columns, 2 rows
        {pbmCustom, 40, 30, 1, "(15,27,55,57)"},  // Left 5, Top 7
        {pbmCenter, 50, 50, 1, "(110,70,160,120)"},  // smaller: shrinks by 100 and 50 each side
    };
    for (const auto& c : cases) {
        SetUp();
        Picture(c.w, c.h);
        panel->GetBackImage()->SetMode(c.mode);
        // The offsets are set for every mode, yet only the custom row shows them; stretch, tile
        // and centre have to ignore them.
        panel->GetBackImage()->SetLeft(5);
        panel->GetBackImage()->SetTop(7);
        Prepare();
        DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{10, 20, 260, 170}, 0);
        const auto d = Draws();
        ASSERT_EQ(d.size(), c.draws) << static_cast<int>(c.mode);
        EXPECT_NE(d[0].find(c.first), std::string::npos) << static_cast<int>(c.mode) << ": " << d[0];
    }
}

TEST_F(BackImageCanvas, TileOfAnEmptyPictureDrawsNothing) {
    // The height is 0, so stepping down by the height of the picture would never reach the bottom
    // of the rectangle. The tile mode has to leave before that.
    Picture(10, 0);
    panel->GetBackImage()->SetMode(pbmTile);
    Prepare();
    DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{0, 0, 100, 100}, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(BackImageCanvas, ClippingOnlyWhenAllowed) {
    Picture(40, 30);
    panel->GetBackImage()->SetMode(pbmCustom);
    Prepare();
    panel->Canvas3D().Metafiling = true;
    lib.PanelClipWhileMetafiling = false;
    DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{0, 0, 100, 100}, 0);
    EXPECT_TRUE(rec.Recorder().Calls("SelectClipRgn").empty());
    // The log still holds the first drawing, which selected no clip region, so one found now can
    // only come from the second.
    lib.PanelClipWhileMetafiling = true;
    DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{0, 0, 100, 100}, 0);
    EXPECT_FALSE(rec.Recorder().Calls("SelectClipRgn").empty());
}

TEST_F(BackImageCanvas, StretchOnARotatedPlaneMapsEveryPixel) {
    Picture(4, 3);
    panel->View3DOptions().SetOrthogonal(false);
    panel->View3DOptions().SetRotationF(30);
    // Prepare passes false for 3D, so the projection is set up by hand with true and the rotated
    // view takes effect.
    panel->Canvas3D().InitProjection(&rec, &panel->View3DOptions(), 0xFFFFFF, true, TRect{0, 0, 400, 250});
    rec.Clear();
    DrawBackImageInRect(*panel->GetBackImage(), *panel, TRect{10, 10, 90, 70}, 20);
    // The picture has 4 x 3 = 12 pixels and each becomes a polygon of its own. No bitmap call may
    // be mixed in, as the line below checks.
    EXPECT_EQ(rec.Recorder().Calls("Polygon").size(), 12u);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(PanelCanvas, BackImageTranspWithoutAnImageCreatesNothing) {
    panel->SetBackImageTransp(true);
    // Asked through HasBackImageObject, because GetBackImage hands out an image even on a fresh
    // panel, as Picture relies on. With no image there is nothing to hold the value, so the getter
    // below stays false although true was set.
    EXPECT_FALSE(panel->HasBackImageObject());
    EXPECT_FALSE(panel->GetBackImageTransp());
}

// ---- zoom band --------------------------------------------------------------------------------
TEST_F(PanelCanvas, ZoomRectangleInvertsAgainstThePanelColour) {
    // For red, 0x0000FF, white minus the colour is 0xFFFF00, and white xor that is 0x0000FF again.
    // With the white zoom pen the result is therefore the panel colour itself in all three rows.
    struct Case {
        TColor panelColor;
        std::string pen;
    };
    // Pen white xor (white - panel colour).
    const Case cases[] = {{0x000000, "color=$000000"}, {0xFFFFFF, "color=$FFFFFF"}, {0x0000FF, "color=$0000FF"}};
    for (const auto& c : cases) {
        SetUp();
        panel->SetColor(c.panelColor);
        panel->Zoom().Start(10, 20);
        // The far corner is written straight into the zoom, with no mouse events, so the band runs
        // from the start point 10, 20 to 110, 90.
        panel->Zoom().DragX = 110;
        panel->Zoom().DragY = 90;
        Prepare();
        panel->DrawZoomRectangle();
        EXPECT_TRUE(Has(rec.Recorder().Calls("SelectPen"), c.pen)) << rec.Text();
        // With not-xor a second drawing of the same band gives back the pixels below it, so the
        // band can be removed without a repaint.
        EXPECT_TRUE(Has(rec.Recorder().Calls("SetROP2"), "SetROP2 10"));  // not-xor
        EXPECT_TRUE(Has(rec.Recorder().Calls("Rectangle"), "(10,20,110,90)"));
        EXPECT_TRUE(Has(rec.Recorder().Calls("SetBkMode"), "SetBkMode 1"));  // transparent
    }
}

TEST(PlotZoom, AssignLeavesMinimumPixelsUpLeftAndHistory) {
    // b gets values that differ from those a starts with, so a field that was copied by mistake
    // would show. The three fields left out keep the values of a: 16, false and false.
    TPlotZoom a, b;
    b.Allow = false;
    b.AnimatedSteps = 3;
    b.MinimumPixels = 40;
    b.UpLeftZooms = true;
    b.SetHistory(true);
    b.GetPen()->SetColor(0x123456);
    a.Assign(b);
    EXPECT_FALSE(a.Allow);
    EXPECT_EQ(a.AnimatedSteps, 3);
    EXPECT_EQ(a.GetPen()->GetColor(), 0x123456u);
    EXPECT_EQ(a.MinimumPixels, 16);
    EXPECT_FALSE(a.UpLeftZooms);
    EXPECT_FALSE(a.GetHistory());
}

TEST(PlotZoom, HistoryOffEmptiesTheSnapshots) {
    TPlotZoom z;
    z.SetHistory(true);
    z.Snapshots().Add({{0, 1}});
    z.HistoryCount = 1;
    // Setting the value it already has must not touch the stored snapshots; only switching it off
    // clears them and brings HistoryCount back to 0.
    z.SetHistory(true);
    EXPECT_EQ(z.Snapshots().Count(), 1);
    z.SetHistory(false);
    EXPECT_EQ(z.Snapshots().Count(), 0);
    EXPECT_EQ(z.HistoryCount, 0);
}

// ---- text shapes ------------------------------------------------------------------------------
struct ShapeCanvas : PanelCanvas {
    // Declared in the derived fixture, so it is destroyed before the panel it was made on.
    std::unique_ptr<TPlotShape> shape;
    // The base runs first, as the shape needs the panel, and Prepare runs last so that the log
    // starts empty. Calling only the base version again would replace the panel and leave the
    // shape pointing at the old one.
    void SetUp() override {
        PanelCanvas::SetUp();
        shape = std::make_unique<TPlotShape>(panel.get());
        shape->GetShadow()->SetSmooth(false);
        shape->GetShadow()->SetVisible(true);
        shape->GetShadow()->SetSize(3);
        Prepare();
    }
};

TEST_F(ShapeCanvas, TransparentDrawsNothingNotEvenTheShadow) {
    shape->SetTransparent(true);
    shape->DrawRect(TRect{10, 10, 60, 40}, 0, 0);
    EXPECT_TRUE(rec.Log().empty()) << rec.Text();
}

TEST_F(ShapeCanvas, ClearBrushDrawsNoShadow) {
    shape->Brush().SetStyle(bsClear);
    shape->DrawRect(TRect{10, 10, 60, 40}, 0, 0);
    // The whole list is compared, not just searched, so one extra rectangle for the shadow would
    // fail.
    EXPECT_EQ(rec.Recorder().Calls("Rectangle"), std::vector<std::string>{"Rectangle (10,10,60,40)"});
}

TEST_F(ShapeCanvas, RotatedBoxIsAFourPointPolygonWithoutBevel) {
    shape->SetBevel(bvRaised);
    // The shadow is off so that the box is the only polygon drawn.
    shape->GetShadow()->SetVisible(false);
    shape->DrawRect(TRect{0, 0, 10, 10}, 90, 0);
    const auto polys = rec.Recorder().Calls("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0], "Polygon 0,10 0,0 10,0 10,10");
    EXPECT_TRUE(rec.Recorder().Calls("Polyline").empty());
    // The same shape is drawn again without an angle. Its four strokes show that the bevel was set
    // all along and that the angle alone suppressed it.
    rec.Clear();
    shape->DrawRect(TRect{0, 0, 10, 10}, 0, 0);
    EXPECT_EQ(rec.Recorder().Calls("Polyline").size(), 4u);  // the bevel, 2 pixels wide
}

TEST(TextShapes, RotateRectCornersAndSizes) {
    // The turn is counter-clockwise on screen around the centre 5, 5. The points keep the order
    // top-left, top-right, bottom-right, bottom-left of the unturned box, so the first, 0, 0, ends
    // at 0, 10.
    const TFourPoints p = RotateRectCorners(TRect{0, 0, 10, 10}, 90);
    EXPECT_EQ(p.P[0], (TPoint{0, 10}));
    EXPECT_EQ(p.P[1], (TPoint{0, 0}));
    EXPECT_EQ(p.P[2], (TPoint{10, 0}));
    EXPECT_EQ(p.P[3], (TPoint{10, 10}));
    TPlotShape s;
    s.BoxBounds = TRect{10, 10, 20, 20};
    // The box counts both edges, 20 - 10 + 1 = 11, unlike the plot rectangle. Setting height 5
    // therefore puts the bottom at 10 + 5 - 1 = 14.
    EXPECT_EQ(s.GetWidth(), 11);
    EXPECT_EQ(s.GetHeight(), 11);
    s.SetHeight(5);
    EXPECT_EQ(s.BoxBounds.Bottom, 14);
}

TEST_F(ShapeCanvas, SeeThroughBoxGetsASolidShadowCopy) {
    // The shadow size is 3 and the pen 1 wide, so the copy moves by 4: 10, 10, 60, 40 becomes 14,
    // 14, 64, 44.
    shape->SetTransparency(50);
    shape->DrawRect(TRect{10, 10, 60, 40}, 0, 0);
    // The plain shadow strips, then the solid copy moved by size + pen width.
    EXPECT_TRUE(Has(rec.Recorder().Calls("Rectangle"), "Rectangle (14,14,64,44)")) << rec.Text();
}

TEST_F(PanelCanvas, SeeThroughBoxFiltersWhatShowsThrough) {
    // White under a 50 % white box: white; with an inverting filter on the
    // box's empty picture the black of the inverted ground mixes in.
    auto boxOver = [&](bool filter) {
        // This test needs blended pixels, so it draws on a real bitmap in place of the recorder.
        // The bitmap dies with each call, so the projection has to be set up again before anything
        // else is drawn on this canvas.
        TBitmap target(100, 60, pf24bit);
        panel->Canvas3D().InitProjection(&target.Canvas(), nullptr, 0xFFFFFF, false, TRect{0, 0, 100, 60});
        panel->Canvas3D().ResetDrawingState();
        TPlotShape s(panel.get());
        s.GetShadow()->SetVisible(false);
        s.SetTransparency(50);
        if (filter) s.GetPicture()->GetFilters()->Add<TInvertFilter>();
        s.DrawRect(TRect{10, 10, 90, 50}, 0, 0);
        // The centre of the box, far from its border, so only the mix of fill and ground is read.
        return target.Canvas().GetPixel(50, 30);
    };
    // Red is the lowest byte of a colour, so 0xFFFFFE is white with red at 254.
    EXPECT_EQ(boxOver(false), 0xFFFFFEu);  // the mixer's pure white gets red 254
    const TColor mixed = boxOver(true);
    // The inverted white ground is black, and half of it with half white lies near 127.5. Red and
    // green are checked apart, with 2 to spare for rounding.
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 128, 2);
}

TEST_F(ShapeCanvas, WithoutParentSettersOnlyStore) {
    // Made without a panel, apart from the fixture's own shape, so the setters have no chart to
    // repaint.
    TPlotShape s;
    s.SetVisible(false);
    s.SetColor(0x123456);
    s.SetTransparent(true);
    EXPECT_FALSE(s.GetVisible());
    EXPECT_EQ(s.GetColor(), 0x123456u);
    EXPECT_TRUE(s.GetTransparent());
    s.DrawRect(TRect{0, 0, 5, 5}, 0, 0);  // no panel: nowhere to draw, no fault
}

// ---- listeners and mouse ----------------------------------------------------------------------
struct Recorder : IPanelEventListener {
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    std::vector<std::string>* log;
    std::string name;
    std::function<void(const TPlotEvent&)> action;
    // The name goes into the log before the action runs, so a listener that stops the round or
    // removes itself is still recorded. Without an action it only logs.
    void PlotEvent(const TPlotEvent& e) override {
        log->push_back(name);
        if (action) action(e);
    }
};

TEST_F(PanelCanvas, ListenersHearInOrderAndStopMouseEndsTheRound) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    EXPECT_EQ(panel->MouseEventsMade(), 0);
    panel->DoMouseMove({}, 5, 5);
    EXPECT_EQ(panel->MouseEventsMade(), 0) << "no listener, no event object";
    panel->ListenerList.AddListener(&a);
    panel->ListenerList.AddListener(&b);
    panel->ListenerList.AddListener(&c);
    panel->DoMouseDown(mbLeft, {}, 1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    // The flag is raised in the middle of the round: b itself has been called, c after it no
    // longer is.
    b.action = [&](const TPlotEvent&) { panel->StopMouse = true; };
    panel->DoMouseUp(mbLeft, {}, 1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    // StopMouse stops mouse events only.
    panel->BroadcastEventClass<TPlotView3DEvent>();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PanelCanvas, AListenerRemovedDuringDeliveryIsNotCalledAgain) {
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    // The first listener removes itself and the next one while the round is still running. The
    // removed b must not be called, and c must not be skipped because the entries before it are
    // gone.
    a.action = [&](const TPlotEvent&) {
        panel->RemoveListener(&a);
        panel->RemoveListener(&b);
    };
    panel->ListenerList.AddListener(&a);
    panel->ListenerList.AddListener(&b);
    panel->ListenerList.AddListener(&c);
    // Switching the view is what sends the event; any broadcast would do. Afterwards only c is
    // left in the list.
    panel->SetView3D(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(panel->ListenerList.Count(), 1);
}

TEST_F(PanelCanvas, MouseLeaveRestoresTheCursorAndStopsAPanDrag) {
    std::vector<std::string> log;
    Recorder a{&log, "a"};
    // Each event logs the name, and one of the right type adds a second entry. The exact log at
    // the end thus proves that a single event was sent and that it was the leave event.
    a.action = [&](const TPlotEvent& e) {
        if (dynamic_cast<const TMouseLeaveEvent*>(&e)) log.push_back("leave");
    };
    panel->ListenerList.AddListener(&a);
    panel->SavedCursor = crCross;
    // The cursor differs from the saved one, so getting crCross back shows that MouseLeave
    // restored it.
    panel->SetCursor(crHandPoint);
    panel->PanDrag().Start(3, 4);
    panel->MouseLeave();
    EXPECT_EQ(panel->GetCursor(), crCross);
    EXPECT_FALSE(panel->PanDrag().Dragging);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "leave"}));
}

TEST_F(PanelCanvas, DoubleClickStoppedByTheHandlerEndsQuietly) {
    panel->OnDblClick = [&](TObject&) { panel->StopMouse = true; };
    // The stop must not reach the caller as an exception, and the flag has to be still set
    // afterwards.
    EXPECT_NO_THROW(panel->DblClick());
    EXPECT_TRUE(panel->StopMouse);
}

TEST_F(PanelCanvas, ChangeFieldsRepaintOnlyOnChange) {
    Pass();
    // ImageDirty is reached through the concrete canvas type, so the cast has to succeed before
    // anything else can be checked.
    auto* c = dynamic_cast<TPlotCanvas3D*>(&panel->Canvas3D());
    ASSERT_NE(c, nullptr);
    panel->SetBufferedDisplay(true);
    // Drawing with the buffer on leaves a clean image, the starting point for the checks. It is
    // repeated after the change to 4, or the last check would see the old dirty state.
    panel->DrawClient();
    EXPECT_FALSE(c->ImageDirty());
    int same = 3;
    // The field is passed by reference and compared with the new value first: 3 over 3 leaves the
    // image clean, 4 over 3 stores the value and marks it dirty.
    panel->ChangeIntegerField(same, 3);
    EXPECT_FALSE(c->ImageDirty());
    panel->ChangeIntegerField(same, 4);
    EXPECT_TRUE(c->ImageDirty());
    EXPECT_EQ(same, 4);
    panel->DrawClient();
    // With repainting disabled even a real change, 4 to 5, must not mark the image.
    panel->RepaintEnabled = false;
    panel->ChangeIntegerField(same, 5);
    EXPECT_FALSE(c->ImageDirty());
}

}  // namespace
}  // namespace qmx::test
