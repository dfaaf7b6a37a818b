/*
 * Checks shadows, gradients, blending and HTML text by what they send to a recording canvas, by
 * the pixels they leave, or by the font they leave selected. Most drawing tests share a fixture
 * that wires the effects into a library and puts an unbuffered 3D canvas on the recorder. Tests
 * that record several drawings clear the recorder between them, so that earlier calls cannot
 * satisfy a later check. A small component further down carries a shadow, an emboss and a gradient
 * through a stream and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "charts/canvas/effects.h"
#include "charts/canvas/effects/shadows_gradients_p.h"
#include "charts/canvas/effects/blending_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

// Gives each test a fresh library, recorder and canvas. The canvas holds pointers to the other
// two, so it is declared last and destroyed first. SetUp ends by clearing the recorder, so tests
// count only the calls they cause themselves.
struct EffectsCanvas : ::testing::Test {
    TChartCanvasLibrary lib;
    TRecordingCanvas rec;
    std::unique_ptr<TPlotCanvas3D> canvas;
    void SetUp() override {
        InstallChartEffects(lib);
        canvas = std::make_unique<TPlotCanvas3D>(&lib);
        canvas->SetBufferedDisplay(false);
        canvas->InitProjection(&rec, nullptr, 0xFFFFFF, false, TRect{0, 0, 400, 400});
        canvas->ResetDrawingState();
        rec.Clear();
    }
};

TEST_F(EffectsCanvas, PlainShadowDrawsOnlyTheTwoStrips) {
    TPlotShadow s;
    s.SetSmooth(false);
    s.SetSize(3);
    s.DrawRect(*canvas, TRect{10, 10, 50, 30});
    const auto r = rec.Recorder().Calls("Rectangle");
    ASSERT_EQ(r.size(), 2u);
    // The lower strip starts at the rectangle's bottom edge 30 and is moved right by the size, 10
    // + 3 = 13. The right strip starts at the right edge 50 and at 10 + 3 = 13 from the top. Both
    // end at 34, which is 30 + 3 + 1.
    EXPECT_NE(r[0].find("(13,30,53,34)"), std::string::npos) << r[0];
    EXPECT_NE(r[1].find("(50,13,54,34)"), std::string::npos) << r[1];
}

TEST_F(EffectsCanvas, ShadowOfZeroSizeOrNoColourDrawsNothing) {
    TPlotShadow s;
    s.SetSmooth(false);
    // The size has not been set yet, so this first call covers the default of zero. The second one
    // has a size but no colour.
    s.DrawRect(*canvas, TRect{10, 10, 50, 30});
    s.SetSize(3);
    s.SetColor(clNone);
    s.DrawRect(*canvas, TRect{10, 10, 50, 30});
    EXPECT_TRUE(rec.Recorder().Calls("Rectangle").empty());
}

TEST(EffectsShadow, BlurBaseAndKernel) {
    EXPECT_NEAR(TPlotShadow::BlurBase(0), 1.818, 1e-12);
    EXPECT_NEAR(TPlotShadow::BlurBase(100), 1.828, 1e-12);
    const auto k = TPlotShadow::BlurKernel(2, 1.818);
    // Radius 2 gives 2 * 2 + 1 = 5 integer weights, equal on both sides of a centre of 100000.
    // Radius 0 leaves only the centre weight.
    ASSERT_EQ(k.size(), 5u);
    EXPECT_EQ(k[2], 100000);
    EXPECT_EQ(k[0], k[4]);
    EXPECT_EQ(TPlotShadow::BlurKernel(0, 1.818), std::vector<int>{100000});
}

TEST_F(EffectsCanvas, LinearGradientBands) {
    TGradientFill f;
    FillGradientBands(*canvas, TRect{0, 0, 10, 300}, f);
    // 300 rows are enough for one band per colour step, 256 in all. A rectangle one row high gets
    // no band at all.
    EXPECT_EQ(rec.Recorder().Calls("PatBlt").size(), 256u);
    rec.Clear();
    FillGradientBands(*canvas, TRect{0, 0, 10, 1}, f);
    EXPECT_TRUE(rec.Recorder().Calls("PatBlt").empty());
    // Colour 1 (start, white) at the bottom, colour 2 (end, yellow) at the top.
    EXPECT_EQ(GradientStepColor(0xFFFFFF, 0x00FFFF, 0, 255, 50), 0xFFFFFF);
    EXPECT_EQ(GradientStepColor(0xFFFFFF, 0x00FFFF, 255, 255, 50), 0x00FFFF);
    // Moving the balance by one from the middle value 50 already changes the colour of a step
    // between the two ends.
    EXPECT_NE(GradientStepColor(0, 0xFFFFFF, 100, 255, 49), GradientStepColor(0, 0xFFFFFF, 100, 255, 50));
}

TEST(EffectsGradient, MidColorAndSubGradientAssignment) {
    TPlotGradient g;
    g.SetMidColor(0x123456);
    // Setting clNone later takes the middle colour away again, so the colour value itself serves
    // as the switch.
    EXPECT_TRUE(g.HasMiddleColor());
    g.SetMidColor(clNone);
    EXPECT_EQ(g.GetMidColor(), clNone);
    TPlotGradient a;
    // A fresh gradient has no sub-gradient, as the last check shows, so GetSubGradient makes one
    // on demand. Use HasSubGradient to ask without creating it.
    a.GetSubGradient()->SetTransparency(70);
    a.GetSubGradient()->SetStartColor(0x0000FF);
    TPlotGradient b;
    b.Assign(a);
    ASSERT_TRUE(b.HasSubGradient());
    EXPECT_EQ(b.GetSubGradient()->GetTransparency(), 70);
    EXPECT_EQ(b.GetSubGradient()->GetStartColor(), 0x0000FF);
    // Assigning from a gradient without a sub-gradient must also remove the one the target already
    // had.
    b.Assign(TPlotGradient{});
    EXPECT_FALSE(b.HasSubGradient());
}

TEST(EffectsBlend, FallbackMixNumbers) {
    TBitmap back(1, 1, pf24bit), target(1, 1, pf24bit);
    back.SetPixel(0, 0, 0x000000);
    target.SetPixel(0, 0, 0xFFFFFF);
    BlendBitmaps(back, target, 0, 0, 50);
    // Half of white over black is 127.5. Red comes out as 127 and the other two channels as 128,
    // so the rounding differs by channel and is pinned here.
    EXPECT_EQ(target.GetPixel(0, 0), RGB(127, 128, 128));
    target.SetPixel(0, 0, 0x102030);
    BlendBitmaps(back, target, 0, 0, 100);
    // At 100 the target keeps its own colour and nothing of the black background shows through.
    EXPECT_EQ(target.GetPixel(0, 0), 0x102030);
}

// A device that loses its state when the blend re-formats its bitmap, as a
// device context does when its bitmap is replaced, gets the chart font and
// the text alignment back; when the alignment survived, the font the drawing
// left stays.
TEST(EffectsBlend, FinishRestoresChartFontAndAlignmentLostByTheDevice) {
    const struct {
        bool deviceLosesState;
        const char* font;
        int size;
    } cases[] = {{true, "Arial", 10}, {false, "Courier New", 30}};
    for (const auto& k : cases) {
        TChartCanvasLibrary lib;
        InstallChartEffects(lib);
        TPlotCanvas3D c(&lib);
        // With no destination canvas the drawing stays in the canvas's own buffer bitmap, which
        // the test hooks and reads below.
        c.InitProjection(nullptr, nullptr, 0xFFFFFF, false, TRect{0, 0, 60, 40});
        c.ResetDrawingState();
        TPlotFont font({}, &lib);
        font.SetName("Arial");
        font.SetSize(10);
        c.SelectFont(font);
        c.SetTextAlign(TA_RIGHT | TA_BOTTOM);
        {
            // The blend is finished by the guard's destructor at the end of this block, so the
            // checks after it see the restored state.
            TBlendGuard blend(c, TRect{0, 0, 60, 40}, 50);
            c.Brush().SetColor(0);
            c.FillRect(TRect{0, 0, 60, 40});
            c.Font().SetName("Courier New");
            c.Font().SetSize(30);
            // Set last, after the drawing, so that it fires when the finishing blend changes the
            // bitmap. Resetting the alignment plays the part of the lost device state, and the
            // changed alignment is what shows the loss.
            if (k.deviceLosesState) c.BufferBitmap()->OnChange = [&](TObject&) { c.SetTextAlign(TA_LEFT | TA_TOP); };
        }
        EXPECT_EQ(c.GetTextAlign(), unsigned{TA_RIGHT | TA_BOTTOM}) << k.deviceLosesState;
        EXPECT_EQ(c.Font().GetName(), k.font) << k.deviceLosesState;
        EXPECT_EQ(c.Font().GetSize(), k.size) << k.deviceLosesState;
        EXPECT_EQ(GetRValue(c.BufferBitmap()->GetPixel(5, 5)), 127);  // the blend itself happened
    }
}

TEST_F(EffectsCanvas, HtmlLayoutWithFixedMetrics) {
    const int lh = TRecordingDevice::kCharHeight;
    // The width is that of the widest line, one character of 7. The height is two lines plus 2 for
    // the whole text, not 2 per line: the second line below is drawn exactly one line height down.
    EXPECT_EQ(MeasureHtmlText(*canvas, "A<BR>B"), (TSize{7, 2 * lh + 2}));
    DrawHtmlText(*canvas, 5, 5, "A<BR>B");
    const auto t = rec.Recorder().Calls("ExtTextOut");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[1].find(" 5 " + std::to_string(5 + lh)), std::string::npos) << t[1];
    rec.Clear();
    DrawHtmlText(*canvas, 0, 0, "x&lt;y &LT;");
    // Entities are matched by case: the small one becomes a less-than sign, while the one in
    // capitals is written as it stands.
    EXPECT_NE(rec.Text().find("\"x<y &LT;\""), std::string::npos) << rec.Text();
}

TEST_F(EffectsCanvas, MalformedHtmlIsWrittenLiterally) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Each text has one fault: a tag that is never closed, a face without quotes, a size that is
    // no number, a colour with too few digits, an unknown weight. The tag must appear as text,
    // brackets included, and nothing may be thrown.
    const Case cases[] = {
        {"a<B unclosed", "\"<B unclosed\""},
        {"<FONT FACE=Arial>x", "\"<FONT FACE=Arial>\""},
        {"<FONT SIZE=big>x", "\"<FONT SIZE=big>\""},
        {"<FONT COLOR=#F0>x", "\"<FONT COLOR=#F0>\""},
        {"<FONT WEIGHT=HEAVY>x", "\"<FONT WEIGHT=HEAVY>\""},
    };
    for (const auto& c : cases) {
        rec.Clear();
        EXPECT_NO_THROW(DrawHtmlText(*canvas, 0, 0, c.text));
        EXPECT_NE(rec.Text().find(c.written), std::string::npos) << c.text << "\n" << rec.Text();
    }
}

TEST_F(EffectsCanvas, HtmlFontTagsAndStacks) {
    canvas->Font().SetSize(8);
    DrawHtmlText(*canvas, 0, 0, "<FONT COLOR=#FF0000 SIZE=+2>x");
    // HTML writes red first, while a TColor holds red in its lowest byte, so #FF0000 becomes
    // 0x0000FF. The size is relative: 8 + 2 = 10. Both stay on the canvas font after the call.
    EXPECT_EQ(canvas->Font().GetColor(), 0x0000FF);
    EXPECT_EQ(canvas->Font().GetSize(), 10);
    DrawHtmlText(*canvas, 0, 0, "<B>x</>y");
    EXPECT_FALSE(canvas->Font().GetStyle().Contains(fsBold));
    canvas->Font().SetSize(8);
    // The short closing tag ends only the innermost tag. The heading's size goes back to 8, while
    // the bold opened before it remains.
    DrawHtmlText(*canvas, 0, 0, "<B><H1>x</>");
    EXPECT_EQ(canvas->Font().GetSize(), 8);
    EXPECT_TRUE(canvas->Font().GetStyle().Contains(fsBold));
    rec.Clear();
    // A fresh call: nothing left on the stacks by the earlier text.
    DrawHtmlText(*canvas, 0, 0, "</>z");
    // With nothing open the closing tag does nothing, and the bold left on the font by the
    // previous call stays.
    EXPECT_TRUE(canvas->Font().GetStyle().Contains(fsBold));
}

TEST_F(EffectsCanvas, HtmlImageDrawsAPlaceholderAndLoadsNothing) {
    DrawHtmlText(*canvas, 3, 4, "<IMG SRC=x.bmp WIDTH=20>a");
    const auto r = rec.Recorder().Calls("Rectangle");
    ASSERT_EQ(r.size(), 1u);
    // The box starts at the text position, 3 + 20 = 23 wide as given. With no height in the tag it
    // is 40 high, 4 + 40 = 44.
    EXPECT_NE(r[0].find("(3,4,23,44)"), std::string::npos) << r[0];
    const auto t = rec.Recorder().Calls("ExtTextOut");
    ASSERT_EQ(t.size(), 1u);
    // The image takes no room in the line: the text after it starts at the same point.
    EXPECT_NE(t[0].find(" 3 4 "), std::string::npos) << t[0];
}

// Exists only to be streamed. Its class table below publishes the three members through getters
// alone, so reading fills the objects already in the component and does not replace them.
class TShadowHolder : public TComponent {
    QMX_DECLARE_CLASS(TShadowHolder)
public:
    explicit TShadowHolder(TComponent* owner) : TComponent(owner) {}
    TPlotShadow Shadow;
    TPlotEmboss Emboss;
    TPlotGradient Gradient;
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TShadowHolder, TComponent)
    .Obj("Emboss", [](const TShadowHolder& h) { return &h.Emboss; })
    .Obj("Gradient", [](const TShadowHolder& h) { return &h.Gradient; })
    .Obj("Shadow", [](const TShadowHolder& h) { return &h.Shadow; })
QMX_END_CLASS()
// clang-format on

namespace {

TEST(EffectsStream, ShadowEmbossGradientRoundTrip) {
    TShadowHolder a(nullptr);
    a.SetName("H");
    // Writes the untouched component first. Settings still at their defaults must not be stored,
    // so neither the shadow nor the gradient may show up in this text.
    const std::string plain = [&] {
        TMemoryStream s;
        WriteComponentToStream(a, s);
        return ObjectBinaryToText(s.DataString());
    }();
    EXPECT_EQ(plain.find("Shadow."), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Gradient."), std::string::npos) << plain;
    a.Shadow.SetSize(4);
    a.Shadow.SetTransparency(30);
    a.Emboss.SetVisible(true);
    a.Gradient.SetVisible(true);
    a.Gradient.SetDirection(gdRadial);
    a.Gradient.SetMidColor(0x00FF00);
    a.Gradient.GetSubGradient()->SetTransparency(20);
    a.Gradient.SetAngle(100000);  // stored as it is
    TMemoryStream s;
    WriteComponentToStream(a, s);
    TClassRegistry reg;
    reg.Register<TShadowHolder>();
    TShadowHolder b(nullptr);
    // Writing left the position at the end of the stream, so it has to go back before reading.
    s.SetPosition(0);
    ReadComponentFromStream(s, reg, &b);
    // SetSize was given one number and stands for both directions, so both must come back as 4.
    EXPECT_EQ(b.Shadow.GetHorizSize(), 4);
    EXPECT_EQ(b.Shadow.GetVertSize(), 4);
    EXPECT_EQ(b.Shadow.GetTransparency(), 30);
    EXPECT_TRUE(b.Emboss.GetVisible());
    EXPECT_TRUE(b.Gradient.GetVisible());
    EXPECT_EQ(b.Gradient.GetDirection(), gdRadial);
    EXPECT_EQ(b.Gradient.GetMidColor(), 0x00FF00);
    EXPECT_EQ(b.Gradient.GetAngle(), 100000);
    ASSERT_TRUE(b.Gradient.HasSubGradient());
    EXPECT_EQ(b.Gradient.GetSubGradient()->GetTransparency(), 20);
}

}  // namespace
}  // namespace qmx
