/*
 * Checks a chart font in four ways: what the component stream stores for it, which defaults it
 * takes, how its effect objects come and go, and what it draws. The streaming tests put the font
 * in a small component and look at the property names in its object text. The drawing tests select
 * a font into a 3D canvas and search the calls logged by a recording canvas. The last tests use
 * the canvas's own off-screen bitmap and read pixels, because gradients, blurred shadows and
 * blends are judged by their colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/canvas/effects/plot_font_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

// The stream functions take a component, so the font is tested as the published sub-object of this
// minimal one. It adds nothing else, which keeps the font's properties easy to find in the text.
class TFontHolder : public TComponent {
    QMX_DECLARE_CLASS(TFontHolder)
public:
    explicit TFontHolder(TComponent* owner) : TComponent(owner) {}
    TPlotFont Font;
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TFontHolder, TComponent)
    .Obj("Font", [](const TFontHolder& h) { return &h.Font; })
QMX_END_CLASS()
// clang-format on

namespace {

std::string ObjectText(TFontHolder& h) {
    TMemoryStream s;
    WriteComponentToStream(h, s);
    return ObjectBinaryToText(s.DataString());
}

// Lines of the object text that name a property of the font, in order.
std::vector<std::string> FontLines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    // Cuts out the name between "Font." and the following space or equals sign, so
    // "Font.Emboss.Visible = True" gives Emboss.Visible. The 5 is the length of "Font.". The
    // search goes on from the end of the name, so a line is taken once.
    while ((p = text.find("Font.", p)) != std::string::npos) {
        const size_t e = text.find_first_of(" =", p);
        out.push_back(text.substr(p + 5, e - p - 5));
        p = e;
    }
    return out;
}

TEST(PlotFontStream, NewFontWritesNothingAndSizeNineWritesHeight) {
    TFontHolder h(nullptr);
    h.SetName("H");
    EXPECT_TRUE(FontLines(ObjectText(h)).empty()) << ObjectText(h);
    EXPECT_EQ(h.Font.GetName(), "Arial");
    EXPECT_EQ(h.Font.GetSize(), 8);
    EXPECT_EQ(h.Font.GetColor(), kColorBlack);
    EXPECT_EQ(h.Font.GetQuality(), fqBest);
    // The size is stored through Height: moving from the default 8 to 9 writes that one property
    // and nothing called Size.
    h.Font.SetSize(9);
    EXPECT_EQ(FontLines(ObjectText(h)), std::vector<std::string>{"Height"});
    // Name compares case-sensitively with the default.
    h.Font.SetSize(8);
    // The size is back at its default, so only the name can be written, and it differs from Arial
    // in case alone.
    h.Font.SetName("arial");
    EXPECT_EQ(FontLines(ObjectText(h)), std::vector<std::string>{"Name"});
}

TEST(PlotFontStream, PlatformPropertiesFirstThenEffectsAndRoundTrip) {
    TFontHolder a(nullptr);
    a.SetName("H");
    // The setters are not called in the order expected in the text. MidColor, for instance, is set
    // after Visible and Outline but written before them, so the order must come from the property
    // declarations.
    a.Font.SetCharset(EASTEUROPE_CHARSET);
    a.Font.SetColor(0x0000FF);
    a.Font.SetSize(12);
    a.Font.SetName("Courier New");
    a.Font.SetStyle(TFontStyles{fsBold, fsItalic});
    a.Font.GetEmboss()->SetVisible(true);
    a.Font.GetGradient()->SetVisible(true);
    a.Font.GetGradient()->SetOutline(true);
    a.Font.GetGradient()->SetMidColor(0x00FF00);
    a.Font.SetInterCharSize(2);
    a.Font.GetOutLine()->SetVisible(true);
    a.Font.GetOutLine()->SetColor(0x123456);
    a.Font.SetQuality(fqNormal);
    // One call sets both directions, and the stream holds them as HorizSize and VertSize. The
    // shadow's Visible is missing from the expected list because a shadow is visible by default,
    // while an emboss is not.
    a.Font.GetShadow()->SetSize(3);
    a.Font.GetShadow()->SetSmoothBlur(2);

    const std::vector<std::string> expected = {"Charset",
                                               "Color",
                                               "Height",
                                               "Name",
                                               "Style",
                                               "Emboss.Visible",
                                               "Gradient.MidColor",
                                               "Gradient.Visible",
                                               "Gradient.Outline",
                                               "InterCharSize",
                                               "OutLine.Color",
                                               "OutLine.Visible",
                                               "Quality",
                                               "Shadow.HorizSize",
                                               "Shadow.SmoothBlur",
                                               "Shadow.VertSize"};
    EXPECT_EQ(FontLines(ObjectText(a)), expected) << ObjectText(a);

    TMemoryStream s;
    WriteComponentToStream(a, s);
    TClassRegistry reg;
    reg.Register<TFontHolder>();
    TFontHolder b(nullptr);
    // Writing leaves the position at the end of the stream, so it has to be rewound before the
    // same stream is read.
    s.SetPosition(0);
    ReadComponentFromStream(s, reg, &b);
    EXPECT_EQ(b.Font.GetCharset(), EASTEUROPE_CHARSET);
    EXPECT_EQ(b.Font.GetColor(), 0x0000FF);
    EXPECT_EQ(b.Font.GetSize(), 12);
    EXPECT_EQ(b.Font.GetName(), "Courier New");
    EXPECT_TRUE(b.Font.GetStyle() == (TFontStyles{fsBold, fsItalic}));
    EXPECT_TRUE(b.Font.GetEmboss()->GetVisible());
    EXPECT_TRUE(b.Font.GetGradient()->GetVisible());
    EXPECT_TRUE(b.Font.GetGradient()->GetOutline());
    EXPECT_EQ(b.Font.GetGradient()->GetMidColor(), 0x00FF00);
    EXPECT_EQ(b.Font.GetInterCharSize(), 2);
    EXPECT_TRUE(b.Font.GetOutLine()->GetVisible());
    EXPECT_EQ(b.Font.GetOutLine()->GetColor(), 0x123456);
    EXPECT_EQ(b.Font.GetQuality(), fqNormal);
    EXPECT_EQ(b.Font.GetShadow()->GetHorizSize(), 3);
    EXPECT_EQ(b.Font.GetShadow()->GetVertSize(), 3);
    EXPECT_EQ(b.Font.GetShadow()->GetSmoothBlur(), 2);
    // Comparing the whole text also covers properties without a getter check above, and shows that
    // reading marks no extra property as changed.
    EXPECT_EQ(ObjectText(b), ObjectText(a));
}

TEST(PlotFontStream, OwnerDefaultsDecideColorAndStyle) {
    TFontHolder h(nullptr);
    h.SetName("H");
    // Only the defaults move here, while the font stays black and plain. Both properties now
    // differ from their defaults and are written, and setting the font to the same values below
    // empties the list again.
    h.Font.DefaultColor = 0x808080;
    h.Font.DefaultStyle = TFontStyles{fsBold};
    EXPECT_EQ(FontLines(ObjectText(h)), (std::vector<std::string>{"Color", "Style"}));
    h.Font.SetColor(0x808080);
    h.Font.SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(FontLines(ObjectText(h)).empty());
}

TEST(PlotFontDefaults, LibraryDefaultFontFromTheTextCatalogue) {
    TChartTexts texts;
    // The catalogue has to be filled before the default font is looked up in it.
    texts.AssignChartTexts();
    TChartCanvasLibrary lib;
    InitDefaultChartFont(lib, &texts, 0x09);
    EXPECT_EQ(lib.DefaultFontName, "Arial");
    EXPECT_EQ(lib.DefaultFontSize, 8);
    // The library still holds Arial and 8 from the first call, so the second one must replace both
    // the size and the name.
    InitDefaultChartFont(lib, &texts, kLangJapanese);
    EXPECT_EQ(lib.DefaultFontSize, 9);
    EXPECT_EQ(lib.DefaultFontName,
              "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");

    // A font made under other defaults takes them and writes neither.
    lib.DefaultFontName = "Tahoma";
    lib.DefaultFontSize = 10;
    // The font gets no change handler, only the library whose defaults it should take.
    TPlotFont f({}, &lib);
    EXPECT_EQ(f.GetName(), "Tahoma");
    EXPECT_EQ(f.GetSize(), 10);
    const TPropInfo* name = GetPropInfo(f, "Name");
    const TPropInfo* height = GetPropInfo(f, "Height");
    // The lookup returns a pointer that may be null, so the test stops here before using either
    // one.
    ASSERT_TRUE(name && height);
    EXPECT_FALSE(name->IsStored(f));
    EXPECT_FALSE(height->IsStored(f));
    // Arial is the default of a font made without this library. Here the default is Tahoma, so
    // Arial counts as changed and would be written.
    f.SetName("Arial");
    EXPECT_TRUE(name->IsStored(f));
}

TEST(PlotFontObjects, CreatedOnReadFreedByNilAndAssign) {
    int changes = 0;
    // The handler counts notifications. The counter is declared first because the font refers to
    // it for as long as it lives.
    TPlotFont a([&](TObject&) { ++changes; });
    EXPECT_FALSE(a.HasShadow());
    TTextCopyEffect e;
    // This overload only reports whether there is a shadow to draw. The next call, without an
    // argument, is the one that creates the object.
    EXPECT_FALSE(a.GetShadow(e));
    TPlotShadow* s = a.GetShadow();
    EXPECT_TRUE(s->GetVisible());
    EXPECT_EQ(s->GetSize(), 0);
    EXPECT_EQ(s->GetColor(), 0xC0C0C0);
    EXPECT_FALSE(a.GetEmboss()->GetVisible());
    EXPECT_FALSE(a.GetGradient()->GetVisible());
    EXPECT_FALSE(a.GetOutLine()->GetVisible());
    // Creating the four sub-objects by reading them is not a change, so nothing has been reported
    // so far.
    EXPECT_EQ(changes, 0);

    // Sub-objects notify the font's owner.
    s->SetHorizSize(2);
    a.GetEmboss()->SetVisible(true);
    a.GetOutLine()->SetWidth(3);
    a.GetGradient()->SetStartColor(0x0000FF);
    a.SetInterCharSize(1);
    a.SetInterCharSize(1);
    a.SetQuality(fqDefault);
    // The seven calls above give six notifications, because the second SetInterCharSize(1) sets
    // the value already held and reports nothing.
    EXPECT_EQ(changes, 6);

    // Passing null frees the shadow. After this, a has a gradient, an emboss and an outline but no
    // shadow, which is the state the Assign below depends on.
    a.SetShadow(nullptr);
    EXPECT_FALSE(a.HasShadow());

    // A source whose gradient was never read frees the target's.
    TPlotFont b;
    b.GetGradient()->SetVisible(true);
    b.GetShadow()->SetSize(5);
    b.Assign(a);
    EXPECT_TRUE(b.HasGradient());  // a's gradient was read above
    // The target's visible gradient takes the source's hidden state, while its shadow is removed
    // because the source has none.
    EXPECT_FALSE(b.GetGradient()->GetVisible());
    EXPECT_FALSE(b.HasShadow());
    EXPECT_EQ(b.GetQuality(), fqDefault);
    EXPECT_EQ(b.GetInterCharSize(), 1);
    EXPECT_TRUE(b.GetEmboss()->GetVisible());
    EXPECT_EQ(b.GetOutLine()->GetWidth(), 3);

    // A font whose sub-objects were never asked for has none, so assigning it frees those of b and
    // brings the quality back to its default.
    TPlotFont fresh;
    b.Assign(fresh);
    EXPECT_FALSE(b.HasGradient());
    EXPECT_FALSE(b.HasEmboss());
    EXPECT_FALSE(b.HasOutLine());
    EXPECT_EQ(b.GetQuality(), fqBest);
}

// ---- drawing through the chart canvas -------------------------------------------------
struct FontCanvas : ::testing::Test {
    // The library and the recording canvas are declared before the chart canvas that receives
    // their addresses, so they are destroyed after it.
    TChartCanvasLibrary lib;
    TRecordingCanvas rec;
    std::unique_ptr<TPlotCanvas3D> canvas;
    TPlotFont font;
    void SetUp() override {
        // Has to come before the canvas is created with the library, so that the effects are in
        // place for it.
        InstallChartEffects(lib);
        canvas = std::make_unique<TPlotCanvas3D>(&lib);
        // Without the off-screen buffer the drawing calls go to the recording canvas, where the
        // tests look for them.
        canvas->SetBufferedDisplay(false);
        canvas->InitProjection(&rec, nullptr, 0xFFFFFF, false, TRect{0, 0, 400, 400});
        canvas->ResetDrawingState();
        // Drops the calls made while setting up, so the log starts with what the test draws.
        rec.Clear();
    }
    std::vector<std::string> Texts() { return rec.Recorder().Calls("ExtTextOut"); }
};

TEST_F(FontCanvas, FreshShadowDrawsNothingAndKeepsTheWidth) {
    canvas->SelectFont(font);
    const int w = canvas->TextWidth("Abc");
    // Called only because reading creates the shadow. It is visible but has size 0, so it must
    // neither widen the text nor cause a second text call.
    font.GetShadow();
    EXPECT_EQ(canvas->TextWidth("Abc"), w);
    rec.Clear();
    canvas->TextOut(10, 20, "Abc");
    const auto t = Texts();
    ASSERT_EQ(t.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(t[0].rfind("ExtTextOut 10 20 ", 0), 0u) << t[0];
}

// A shadow copy is shifted by its size and an emboss copy against it. With sizes 3,2 the shadow at
// 10,20 goes to 13,22, and with 2,2 the emboss copy goes to 8,18. For a shadow of -3 the copy
// stays at 10 and the text moves to 13 instead. The width grows by the size without its sign, so
// -3 adds 3.
TEST_F(FontCanvas, ShadowAndEmbossOffsets) {
    struct Case {
        bool emboss;
        int h, v;
        const char* copy;  // where the copy is written
        const char* text;  // where the text follows
        int extraWidth;
    };
    const Case cases[] = {
        {false, 3, 2, "ExtTextOut 13 22 ", "ExtTextOut 10 20 ", 3},
        {false, -3, 0, "ExtTextOut 10 20 ", "ExtTextOut 13 20 ", 3},
        {true, 2, 2, "ExtTextOut 8 18 ", "ExtTextOut 10 20 ", 2},
        {true, -3, 0, "ExtTextOut 10 20 ", "ExtTextOut 7 20 ", 3},
    };
    for (const Case& c : cases) {
        TPlotFont f;
        TPlotShadow* s = c.emboss ? static_cast<TPlotShadow*>(f.GetEmboss()) : f.GetShadow();
        // Needed for the emboss, which starts hidden; a shadow is visible from the start.
        s->SetVisible(true);
        s->SetColor(0x00FF00);
        s->SetHorizSize(c.h);
        s->SetVertSize(c.v);
        canvas->SelectFont(f);
        EXPECT_EQ(canvas->TextWidth("Ab"), 2 * TRecordingDevice::kCharWidth + c.extraWidth) << c.copy;
        rec.Clear();
        canvas->TextOut(10, 20, "Ab");
        const auto t = Texts();
        // The copy must come first so that the text is drawn over it, which is why the two calls
        // are checked by position.
        ASSERT_EQ(t.size(), 2u) << c.copy;
        EXPECT_EQ(t[0].rfind(c.copy, 0), 0u) << t[0];
        EXPECT_EQ(t[1].rfind(c.text, 0), 0u) << t[1];
        // The copy is written in the shadow's colour.
        const std::string log = rec.Text();
        EXPECT_NE(log.find("SetTextColor $00FF00"), std::string::npos) << log;
    }
}

TEST_F(FontCanvas, SelectingAppliesZoomSpacingAndQuality) {
    canvas->FontZoom = 150;
    font.SetInterCharSize(2);
    canvas->SelectFont(font);
    // The zoom is in percent: the font's size 8 at 150 gives 12 on the canvas.
    EXPECT_EQ(canvas->Font().GetSize(), 12);
    EXPECT_EQ(canvas->SelectedFont(), &font);
    // Selecting links both ways: the canvas knows the font and the font knows its canvas.
    EXPECT_EQ(font.OwnerCanvas(), canvas.get());
    EXPECT_EQ(rec.Recorder().Calls("SetTextCharacterExtra").back(), "SetTextCharacterExtra 2");

    // Best quality writes through an antialiased copy of the font; default
    // quality makes no extra font.
    rec.Clear();
    canvas->TextOut(0, 0, "A");
    auto fonts = rec.Recorder().Calls("SelectFont");
    ASSERT_FALSE(fonts.empty());
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                            [](const std::string& s) { return s.find("quality=4") != std::string::npos; }));
    font.SetQuality(fqDefault);
    // Selected again so that the canvas takes up the new quality. The log is cleared afterwards,
    // so only font changes made by TextOut itself are looked at.
    canvas->SelectFont(font);
    rec.Clear();
    canvas->TextOut(0, 0, "A");
    fonts = rec.Recorder().Calls("SelectFont");
    // The list may be empty, since writing with default quality needs no font of its own.
    for (const auto& f : fonts) EXPECT_EQ(f.find("quality=4"), std::string::npos) << f;
}

TEST_F(FontCanvas, OutlineStrokesThePathAndNoColourOnlyStrokes) {
    font.GetOutLine()->SetVisible(true);
    font.GetOutLine()->SetColor(0x0000FF);
    canvas->SelectFont(font);
    canvas->TextOut(5, 5, "Q");
    std::string log = rec.Text();
    EXPECT_NE(log.find("BeginPath"), std::string::npos);
    EXPECT_NE(log.find("StrokeAndFillPath"), std::string::npos) << log;

    font.SetColor(clNone);
    canvas->SelectFont(font);
    // The first text left StrokeAndFillPath in the log, which would make the check for its absence
    // fail.
    rec.Clear();
    canvas->TextOut(5, 5, "Q");
    log = rec.Text();
    EXPECT_EQ(log.find("StrokeAndFillPath"), std::string::npos) << log;
    // The name StrokeAndFillPath does not contain StrokePath, so this finds only a call that
    // strokes without filling.
    EXPECT_NE(log.find("StrokePath"), std::string::npos) << log;
}

TEST_F(FontCanvas, GradientFillsTheLettersClippedToTheirPath) {
    font.GetGradient()->SetVisible(true);
    font.GetGradient()->SetStartColor(0x0000FF);
    font.GetGradient()->SetEndColor(0xFF0000);
    canvas->SelectFont(font);
    canvas->TextOut(10, 10, "Wide");
    std::string log = rec.Text();
    const size_t clip = log.find("SelectClipPath");
    ASSERT_NE(clip, std::string::npos) << log;
    // Bands of the gradient over the text rectangle, after the clip.
    EXPECT_NE(log.find("PatBlt", clip), std::string::npos) << log;
    // The clip to the letters must be taken off again after the text, or later drawing would be
    // cut to their shape.
    EXPECT_EQ(canvas->ClipDepth(), 0);

    // With the gradient on the outline the path is widened and not stroked.
    font.GetGradient()->SetOutline(true);
    canvas->SelectFont(font);
    rec.Clear();
    canvas->TextOut(10, 10, "Wide");
    log = rec.Text();
    EXPECT_NE(log.find("WidenPath"), std::string::npos) << log;
    EXPECT_EQ(log.find("StrokePath"), std::string::npos) << log;
    EXPECT_EQ(log.find("StrokeAndFillPath"), std::string::npos) << log;
}

TEST_F(FontCanvas, PictureFillsTheTextRectangle) {
    TBitmap pic(4, 4, pf24bit);
    // The picture is only 4 x 4 pixels, so it has to be stretched to cover the text.
    font.GetPicture()->SetGraphic(&pic);
    EXPECT_TRUE(font.HasPicture());
    canvas->SelectFont(font);
    canvas->TextOut(10, 10, "Ab");
    const std::string log = rec.Text();
    const size_t clip = log.find("SelectClipPath");
    ASSERT_NE(clip, std::string::npos) << log;
    // Stretched over the text rectangle: 2 characters wide, one line high.
    const std::string rect = "(10,10," + std::to_string(10 + 2 * TRecordingDevice::kCharWidth) + "," +
        std::to_string(10 + TRecordingDevice::kCharHeight) + ")";
    const auto blts = rec.Recorder().Calls("StretchDIBits");
    ASSERT_FALSE(blts.empty()) << log;
    EXPECT_NE(blts[0].find(rect), std::string::npos) << blts[0];
}

// ---- the three-colour gradient ----------------------------------------------------------
struct Rgb {
    // Whole ints instead of bytes, so two channel values can be added without overflow. Named
    // members let the check below receive a channel as a pointer to member.
    int r, g, b;
};

Rgb PixelOf(const TBitmap& bmp, int x, int y) {
    const TColor c = bmp.GetPixel(x, y);
    return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Fills 40 x 200 (or 200 x 40) with start red, middle green, end blue and
// returns the colours along the gradient's axis, top to bottom / left to right.
std::vector<Rgb> ThreeColourRun(TGradientDirection dir) {
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TPlotCanvas3D c(&lib);
    TRecordingCanvas window;
    // The long side of 200 pixels always lies along the gradient, so each direction gives a run of
    // the same length.
    const bool vertical = dir == gdTopBottom || dir == gdBottomTop;
    const TRect area = vertical ? TRect{0, 0, 40, 200} : TRect{0, 0, 200, 40};
    c.InitProjection(&window, nullptr, 0xFFFFFF, false, area);
    c.ResetDrawingState();
    ICanvasGradient* g = c.GetGradient();
    // The canvas hands out only its gradient interface, while the three colours are set on the
    // concrete class.
    auto* pg = dynamic_cast<TPlotGradient*>(g);
    EXPECT_NE(pg, nullptr);
    // A function that returns a value cannot use ASSERT. The empty run ends the check instead,
    // because the caller first asks for 200 entries.
    if (!pg) return {};
    pg->SetVisible(true);
    pg->SetDirection(dir);
    pg->SetStartColor(RGB(255, 0, 0));
    pg->SetMidColor(RGB(0, 255, 0));
    pg->SetEndColor(RGB(0, 0, 255));
    c.FillRect(area);
    std::vector<Rgb> out;
    const TBitmap& bmp = *c.BufferBitmap();
    // Samples along the middle of the 40 pixel side, at position 20, away from the edges.
    for (int i = 0; i < 200; ++i) out.push_back(vertical ? PixelOf(bmp, 20, i) : PixelOf(bmp, i, 20));
    return out;
}

// True when the run goes from `from` through `mid` to `to`: in the first
// half `from`'s channel falls and `mid`'s rises, in the second `mid`'s falls
// and `to`'s rises, never backwards.
void ExpectMonotoneThrough(const std::vector<Rgb>& run, int Rgb::*from, int Rgb::*mid, int Rgb::*to, const char* what) {
    ASSERT_EQ(run.size(), 200u);
    EXPECT_GT(run.front().*from, 200) << what;
    // With 200 pixels the centre lies between 99 and 100, so the middle colour is judged on both
    // together: a sum over 400 means more than 200 on average.
    EXPECT_GT(run[100].*mid + run[99].*mid, 400) << what;
    EXPECT_GT(run.back().*to, 200) << what;
    // Equal neighbours are allowed, since whole-number channels may repeat from one pixel to the
    // next. The final colour must be absent from this half, and the first colour from the other.
    // Pixels 99 and 100 are not compared, as the peak may fall on either.
    for (int i = 1; i < 100; ++i) {
        EXPECT_LE(run[i].*from, run[i - 1].*from) << what << " at " << i;
        EXPECT_GE(run[i].*mid, run[i - 1].*mid) << what << " at " << i;
        EXPECT_EQ(run[i].*to, 0) << what << " at " << i;
    }
    for (int i = 101; i < 200; ++i) {
        EXPECT_LE(run[i].*mid, run[i - 1].*mid) << what << " at " << i;
        EXPECT_GE(run[i].*to, run[i - 1].*to) << what << " at " << i;
        EXPECT_EQ(run[i].*from, 0) << what << " at " << i;
    }
}

TEST(ChartGradient, ThreeColoursRunMonotonicallyInOrder) {
    // Top-bottom and left-right read end, middle, start; the reversed
    // directions start, middle, end.
    ExpectMonotoneThrough(ThreeColourRun(gdTopBottom), &Rgb::b, &Rgb::g, &Rgb::r, "top-bottom");
    ExpectMonotoneThrough(ThreeColourRun(gdLeftRight), &Rgb::b, &Rgb::g, &Rgb::r, "left-right");
    ExpectMonotoneThrough(ThreeColourRun(gdBottomTop), &Rgb::r, &Rgb::g, &Rgb::b, "bottom-top");
    ExpectMonotoneThrough(ThreeColourRun(gdRightLeft), &Rgb::r, &Rgb::g, &Rgb::b, "right-left");
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// Smooth shadows and blends write the off-screen bitmap's pixels; what the
// canvas draws afterwards must still reach the bitmap.
TEST(ChartBuffer, DrawingAfterPixelEffectsReachesTheBitmap) {
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TPlotCanvas3D c(&lib);
    // There is no target canvas here, so the result is examined in the buffer bitmap alone.
    c.InitProjection(nullptr, nullptr, 0xFFFFFF, false, TRect{0, 0, 120, 80});
    c.ResetDrawingState();
    c.FillRect(TRect{0, 0, 120, 80});
    TPlotShadow s;
    s.SetSize(6);
    s.SetColor(RGB(80, 80, 80));
    s.DrawRect(c, TRect{10, 10, 60, 40});
    const TBitmap& bmp = *c.BufferBitmap();
    // The shadow of size 6 reaches to about 66 beyond the rectangle's right edge at 60, so x 63
    // lies in that strip. Blurring makes its exact colour uncertain, so the test asks only that it
    // is no longer white.
    EXPECT_NE(bmp.GetPixel(63, 30), RGB(255, 255, 255));  // the blurred strip
    c.Brush().SetColor(RGB(0, 0, 255));
    c.Rectangle(70, 10, 110, 40);
    EXPECT_EQ(bmp.GetPixel(90, 25), RGB(0, 0, 255));
    {
        // The blend lasts as long as this guard and is finished when the guard is destroyed at the
        // closing brace, so the pixel is read only after the block.
        TBlendGuard blend(c, TRect{0, 50, 120, 80}, 50);
        c.Brush().SetColor(RGB(0, 0, 0));
        c.FillRect(TRect{0, 50, 120, 80});
    }
    // Black laid at 50 percent over white leaves half of 255, which is 127 in whole numbers.
    EXPECT_EQ(GetRValue(bmp.GetPixel(5, 60)), 127);
    c.Brush().SetColor(RGB(0, 255, 0));
    // Drawn after the blend has written pixels directly, inside the area it covered. Plain green
    // shows that the canvas still draws into the same bitmap and that no blending remains.
    c.FillRect(TRect{0, 60, 10, 70});
    EXPECT_EQ(bmp.GetPixel(5, 65), RGB(0, 255, 0));
}

}  // namespace
}  // namespace qmx
