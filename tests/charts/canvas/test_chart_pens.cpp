/*
 * Checks that chart pens, brushes and 3D view options keep their defaults, survive a stream round
 * trip, report changes and reach a drawing device as the expected settings. The streaming tests
 * put the objects into a small component, because a component is what the stream writes and reads,
 * and compare either the object text or a second component read back. The notification tests count
 * callback calls. The device tests share a fixture that attaches the plot canvas to a recording
 * canvas, so a selection can be read back from the recorder's pen, brush or call log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/canvas/canvas.h"
#include "charts/canvas/chart_pens_p.h"
#include "platform/graphics/colors.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "test_util/object_text.h"

namespace qmx {

// A component owning the drawing objects as a chart element would.
class TPenHolder : public TComponent {
    QMX_DECLARE_CLASS(TPenHolder)
public:
    explicit TPenHolder(TComponent* owner) : TComponent(owner) {}
    // The members are held by value and the class table below hands out their addresses, so the
    // stream reads into these existing objects and does not replace them.
    TChartPen Pen;
    TDottedGrayPen Grid;
    TChartHiddenPen Outline;
    TChartBrush Brush;
    TView3DOptions View;
};

// clang-format off
QMX_BEGIN_CLASS(TPenHolder, TComponent)
    .Obj("Pen", [](const TPenHolder& h) { return const_cast<TChartPen*>(&h.Pen); })
    .Obj("Grid", [](const TPenHolder& h) { return const_cast<TDottedGrayPen*>(&h.Grid); })
    .Obj("Outline", [](const TPenHolder& h) { return const_cast<TChartHiddenPen*>(&h.Outline); })
    .Obj("Brush", [](const TPenHolder& h) { return const_cast<TChartBrush*>(&h.Brush); })
    .Obj("View3DOptions", [](const TPenHolder& h) { return const_cast<TView3DOptions*>(&h.View); })
QMX_END_CLASS()
// clang-format on

namespace {

// Writes the holder to memory and builds a second one from those bytes. The static cast holds
// because the registry knows just this one class, and the caller owns the result.
std::unique_ptr<TPenHolder> RoundTrip(TPenHolder& h) {
    TMemoryStream m;
    WriteComponentToStream(h, m);
    // Writing leaves the position at the end, so without the rewind the reader would find no data.
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TPenHolder>();
    return std::unique_ptr<TPenHolder>(static_cast<TPenHolder*>(ReadComponentFromStream(m, reg)));
}

// A property equal to its default is left out of the stream. The variants have defaults of their
// own: a gray dotted grid pen and a hidden outline pen count as unchanged.
TEST(ChartPens, DefaultsWriteNothingButTheVariantsDefaults) {
    TPenHolder h(nullptr);
    h.SetName("H");
    const std::string text = test::ObjectTextOf(h);
    // Sub-object properties appear as owner name, dot, property, so a missing prefix proves that
    // none of them was written.
    EXPECT_EQ(text.find("Pen."), std::string::npos) << text;
    EXPECT_EQ(text.find("Grid."), std::string::npos) << text;
    EXPECT_EQ(text.find("Outline.Visible"), std::string::npos) << text;
    EXPECT_EQ(text.find("Brush."), std::string::npos) << text;
    EXPECT_EQ(text.find("View3DOptions."), std::string::npos) << text;
    EXPECT_EQ(h.Grid.GetColor(), 0x808080);
    EXPECT_EQ(h.Grid.GetStyle(), psDot);
    EXPECT_FALSE(h.Outline.GetVisible());
    EXPECT_EQ(h.Brush.GetColor(), 0x20000000);
    EXPECT_EQ(h.Brush.GetBackColor(), 0x1FFFFFFF);
}

TEST(ChartPens, StreamRoundTripKeepsEveryChangedValue) {
    TPenHolder h(nullptr);
    h.SetName("H");
    // The values must differ from the defaults. A default would be left out of the stream, and the
    // fresh object would show it anyway, which would prove nothing.
    h.Pen.SetColor(0x0000FF);
    h.Pen.SetWidth(3);
    h.Pen.SetEndStyle(esFlat);
    h.Pen.SetSmallDots(true);
    h.Pen.SetSmallSpace(2);
    h.Pen.SetVisible(false);
    h.Outline.SetVisible(true);
    // Solid is a change here, since this pen starts out dotted.
    h.Grid.SetStyle(psSolid);
    h.Brush.SetBackColor(0x00FF00);
    h.Brush.SetStyle(bsCross);
    h.View.SetOrthogonal(false);
    h.View.SetElevation(330);
    h.View.SetRotation(310);
    h.View.SetPerspective(0);
    h.View.SetZoom(70);
    const std::string text = test::ObjectTextOf(h);
    EXPECT_NE(text.find("View3DOptions.Orthogonal = False"), std::string::npos) << text;
    EXPECT_NE(text.find("View3DOptions.Elevation = 330"), std::string::npos) << text;
    EXPECT_NE(text.find("Pen.EndStyle = esFlat"), std::string::npos) << text;
    EXPECT_NE(text.find("Outline.Visible = True"), std::string::npos) << text;
    // The platform pen's properties come first.
    EXPECT_LT(text.find("Pen.Color"), text.find("Pen.EndStyle")) << text;

    auto r = RoundTrip(h);
    EXPECT_EQ(r->Pen.GetColor(), 0x0000FF);
    EXPECT_EQ(r->Pen.GetWidth(), 3);
    EXPECT_EQ(r->Pen.GetEndStyle(), esFlat);
    EXPECT_TRUE(r->Pen.GetSmallDots());
    EXPECT_EQ(r->Pen.GetSmallSpace(), 2);
    EXPECT_FALSE(r->Pen.GetVisible());
    EXPECT_TRUE(r->Outline.GetVisible());
    EXPECT_EQ(r->Grid.GetStyle(), psSolid);
    EXPECT_EQ(r->Brush.GetBackColor(), 0x00FF00);
    EXPECT_EQ(r->Brush.GetStyle(), bsCross);
    EXPECT_FALSE(r->View.GetOrthogonal());
    EXPECT_EQ(r->View.GetElevation(), 330);
    EXPECT_EQ(r->View.GetRotation(), 310);
    EXPECT_EQ(r->View.GetPerspective(), 0);
    EXPECT_EQ(r->View.GetZoom(), 70);
}

TEST(ChartPens, NotificationOnlyOnChange) {
    int n = 0;
    TChartPen p([&](TObject&) { ++n; });
    // These three calls set what the pen already has, so the count must stay at zero.
    p.SetVisible(true);
    p.SetSmallDots(false);
    p.SetEndStyle(esRound);
    EXPECT_EQ(n, 0);
    p.SetSmallSpace(4);
    EXPECT_EQ(n, 1);
    int b = 0;
    TChartBrush br([&](TObject&) { ++b; });
    // The back colour starts as clNone, so this is no change either.
    br.SetBackColor(clNone);
    EXPECT_EQ(b, 0);
    br.SetImage(nullptr);  // always notifies
    EXPECT_EQ(b, 1);
}

TEST(View3DOptions, PerspectiveCapRoundingAndOrthoRatio) {
    TView3DOptions v;
    v.SetPerspective(150);
    // Only the upper end is limited: 150 becomes 100, while -5 stays as given.
    EXPECT_EQ(v.GetPerspective(), 100);
    v.SetPerspective(-5);
    EXPECT_EQ(v.GetPerspective(), -5);
    TView3DOptions src;
    src.SetRotationF(310.5);
    v.Assign(src);
    // The integer getter rounds halves to the even neighbour: 310.5 gives 310 and 311.5 gives 312.
    EXPECT_EQ(v.GetRotation(), 310);
    src.SetRotationF(311.5);
    v.Assign(src);
    EXPECT_EQ(v.GetRotation(), 312);
    const struct {
        int angle;
        bool ortho;
        double ratio;
    } cases[] = {{45, true, 1.0}, {135, true, 1.0}, {0, true, 0.0}, {60, false, 1.0}};
    // The ratio follows the size of the angle's tangent without its sign, so 45 and 135 degrees
    // both give 1 and 0 gives 0. Without orthogonal view it is 1 whatever the angle.
    for (const auto& c : cases) {
        v.SetOrthogonal(c.ortho);
        v.SetOrthoAngle(c.angle);
        EXPECT_NEAR(v.CalcOrthoRatio(), c.ratio, 1e-12) << c.angle;
    }
}

TEST(View3DOptions, HandlersAndRepaint) {
    int repaints = 0, zoomSeen = -1;
    std::vector<bool> offsets;
    TView3DOptions v([&] { ++repaints; });
    v.OnZoomChanging = [&](int z) { zoomSeen = z; };
    v.OnOffsetChanged = [&](bool h) { offsets.push_back(h); };
    v.SetZoomF(72.5);
    // The handler gets an integer, and 72.5 rounds to the even 72.
    EXPECT_EQ(zoomSeen, 72);
    v.SetHorizOffset(10);
    v.SetVertOffset(5);
    v.SetVertOffset(5);
    // The flag is true for the horizontal offset and false for the vertical one. The repeated
    // vertical value reports nothing.
    EXPECT_EQ(offsets, (std::vector<bool>{true, false}));
    // One repaint each for the zoom, the horizontal offset and the first vertical offset.
    EXPECT_EQ(repaints, 3);
}

// ---- selection on the device ----
struct SelectFixture : ::testing::Test {
    TRecordingCanvas rec;
    TPlotCanvas3D canvas;
    void SetUp() override {
        canvas.AttachCanvas(&rec);
        canvas.ResetDrawingState();
        // Drops the calls made while attaching, so a test sees only its own.
        rec.Clear();
    }
};

TEST_F(SelectFixture, InvisiblePenOnlyClearsTheStyle) {
    rec.Pen().SetColor(0x123456);
    rec.Pen().SetWidth(3);
    TChartPen p;
    p.SetColor(0xFF);
    p.Hide();
    canvas.SelectPen(p);
    // Only the style changes. Colour and width keep the values set directly on the device pen, not
    // those of the hidden pen.
    EXPECT_EQ(rec.Pen().GetStyle(), psClear);
    EXPECT_EQ(rec.Pen().GetColor(), 0x123456);
    EXPECT_EQ(rec.Pen().GetWidth(), 3);
}

TEST_F(SelectFixture, WidePenBecomesGeometricWithEndStyle) {
    TChartPen p;
    p.SetWidth(4);
    p.SetEndStyle(esSquare);
    p.SetStyle(psDash);
    canvas.SelectPenWithColor(p, 0x0000FF);
    canvas.Line(0, 0, 10, 0);
    const auto pens = rec.Recorder().Calls("SelectPen");
    ASSERT_FALSE(pens.empty());
    // PS_GEOMETRIC + psDash + square end / bevel join = 0x11101.
    const std::string last = pens.back();
    EXPECT_NE(last.find("4"), std::string::npos) << last;
    EXPECT_EQ(ChartPenGdiStyle(p), 0x11101u);
}

TEST(ChartPens, DottedPenStyles) {
    const TLogPen alt = CreateDottedGdiPen(0xFF, 0);
    // A small space of 0 picks the alternate-pixel cosmetic style, which needs no dash table.
    EXPECT_EQ(alt.Style, PS_COSMETIC | PS_ALTERNATE);
    const TLogPen user = CreateDottedGdiPen(0xFF, 2);
    EXPECT_EQ(user.Style, 0x10007u);
    // The user style holds a dash of length 0 and a gap one larger than the small space: 2 gives
    // 3.
    EXPECT_EQ(user.UserStyle, (std::vector<uint32_t>{0, 3}));
}

TEST_F(SelectFixture, SelectBrushPaintsWithBackColorAndWithColorTheGivenOne) {
    TChartBrush b;
    b.SetColor(0x00FF00);
    b.SetBackColor(0xFF0000);
    canvas.SelectBrush(b);
    // The two colours trade places: the back colour fills the device brush and the brush's own
    // colour becomes the text background behind it.
    EXPECT_EQ(rec.Brush().GetColor(), 0xFF0000);
    EXPECT_EQ(canvas.GetBackMode(), kBackModeOpaque);
    EXPECT_EQ(canvas.GetBackColor(), 0x00FF00);
    canvas.SelectBrushWithColor(b, 0x0000FF);
    EXPECT_EQ(rec.Brush().GetColor(), 0x0000FF);
    b.SetColor(clNone);
    canvas.SelectBrushWithColor(b, 0x0000FF);
    // Without a brush colour there is nothing to put behind the pattern, so the background turns
    // transparent.
    EXPECT_EQ(canvas.GetBackMode(), kBackModeTransparent);
}

TEST_F(SelectFixture, DarkerBrushOnHatchChangesBackground) {
    rec.Brush().SetColor(0x808080);
    rec.Brush().SetStyle(bsCross);
    canvas.SetDarkerBrushColor(0xFFFFFF, 64);
    EXPECT_EQ(rec.Brush().GetColor(), 0x808080);
    // White less 64 per channel is 255 - 64 = 191, or BF in hex. The hatch lines keep their gray.
    EXPECT_EQ(canvas.GetBackColor(), 0xBFBFBF);
}

}  // namespace
}  // namespace qmx
