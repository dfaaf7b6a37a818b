// Panels, zoom settings, back images and text boxes through the binary
// component stream: round trips, defaults left out, names of older versions
// read, and malformed old values refused whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "panel_test_panel.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Fixture for tests that write and read the test panel. The registry is new for each test and
// knows only TTestPlotPanel, the class that ReadText names in the header it builds.
struct PanelStreams : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TClassRegistry registry;
    void SetUp() override { registry.Register<TTestPlotPanel>(); }

    static std::string Binary(TComponent& c) {
        TMemoryStream s;
        WriteComponentToStream(c, s);
        return s.DataString();
    }
    // Goes through the binary form first, so the text shows what the component stream holds rather
    // than a separate description of the object.
    static std::string Text(TComponent& c) { return ObjectBinaryToText(Binary(c)); }
    // A panel read from object text (throws what reading throws).
    void ReadText(TTestPlotPanel& into, const std::string& body) {
        // The closing line is appended straight after body, so each property line passed in must
        // bring its own line break. An empty body gives a bare object that sets nothing.
        const std::string text = "object P: TTestPlotPanel\n" + body + "end\n";
        TMemoryStream s(ObjectTextToBinary(text));
        // Fills the caller's panel instead of making a new one, so a test can still look at it
        // after a read that threw.
        ReadComponentFromStream(s, registry, &into);
    }
};

// Moves the panel away from its defaults so that its settings really reach the stream, for example
// margins 10, 20, 10, 20 against the default of 15 on each side. The round trip and the converter
// test share this state, so a setting added here is covered by both.
void Configure(TTestPlotPanel& p) {
    p.SetName("P");
    p.SetMargin(0, 7);
    p.SetMarginUnits(muPixels);
    p.SetBorderRound(8);
    p.Border().SetVisible(true);
    p.Border().SetWidth(2);
    p.Shadow().SetVisible(true);
    p.Shadow().SetSize(4);
    p.Emboss().SetColor(0x00FF00);
    p.SetView3D(false);
    p.View3DOptions().SetRotation(20);
    p.PrintResolution = 25;
    p.PrintMargins = TRect{10, 20, 10, 20};
    p.SetBevelInner(bvLowered);
    p.AllowPanning = pmHorizontal;
    p.ScrollMouseButton = mbMiddle;
    p.Zoom().Allow = false;
    p.Zoom().Direction = tzdVertical;
    p.Zoom().GetPen()->SetColor(0x0000FF);
    p.Zoom().GetBrush()->SetStyle(bsSolid);
    // This bitmap ends with the function, while the panel is streamed only later. The tests
    // therefore rely on the back image keeping its own pixels after Assign.
    TBitmap bmp(3, 2, pf24bit);
    bmp.Canvas().Brush().SetColor(0x102030);
    bmp.Canvas().FillRect(TRect{0, 0, 3, 2});
    p.GetBackImage()->Assign(bmp);
    p.GetBackImage()->SetMode(pbmTile);
    p.GetBackImage()->SetLeft(3);
    p.GetGradient()->SetVisible(true);
    p.GetGradient()->SetStartColor(0x00FFFF);
    p.Shape().SetShapeStyle(fosEllipse);
    p.Shape().SetBevel(bvRaised);
    p.Shape().SetTransparent(true);
    p.Shape().SetColor(0x445566);
    p.Shape().GetShadow()->SetSize(5);
}

// Writes a, reads the bytes into b and writes b again. Equal bytes alone would also result if a
// setting were left out of both streams, so the getters below check the values on b itself.
TEST_F(PanelStreams, RoundTripKeepsEverySetting) {
    TTestPlotPanel a(nullptr);
    Configure(a);
    const std::string first = Binary(a);
    TTestPlotPanel b(nullptr);
    TMemoryStream s(first);
    ReadComponentFromStream(s, registry, &b);
    // The bytes are compared, but the object text of b is printed on a mismatch because it can be
    // read.
    EXPECT_EQ(Binary(b), first) << Text(b);
    EXPECT_EQ(b.GetMargin(0), 7);
    EXPECT_EQ(b.GetMarginUnits(), muPixels);
    EXPECT_EQ(b.GetBorderRound(), 8);
    EXPECT_TRUE(b.Border().GetVisible());
    EXPECT_EQ(b.Shadow().GetHorizSize(), 4);
    EXPECT_FALSE(b.GetView3D());
    EXPECT_EQ(b.PrintMargins, (TRect{10, 20, 10, 20}));
    EXPECT_EQ(b.AllowPanning, pmHorizontal);
    EXPECT_FALSE(b.Zoom().Allow);
    EXPECT_EQ(b.Zoom().GetPen()->GetColor(), 0x0000FFu);
    // Asked before the test itself calls GetBackImage on b, so the answer reflects the read and
    // not that later call.
    ASSERT_TRUE(b.HasBackImage());
    EXPECT_EQ(b.GetBackImage()->GetMode(), pbmTile);
    EXPECT_EQ(b.GetBackImage()->GetLeft(), 3);
    EXPECT_TRUE(b.GetGradient()->GetVisible());
    EXPECT_EQ(b.Shape().GetShapeStyle(), fosEllipse);
    EXPECT_TRUE(b.Shape().GetTransparent());
    EXPECT_EQ(b.Shape().GetShadow()->GetVertSize(), 5);
    // Reading must leave repainting switched on. The test of malformed values checks the same
    // after a read that throws.
    EXPECT_TRUE(b.RepaintEnabled);
}

TEST_F(PanelStreams, DefaultsAreNotWritten) {
    TTestPlotPanel a(nullptr);
    a.SetName("P");
    const std::string text = Text(a);
    // The search matches any part of the text. The space after View3D therefore limits that entry
    // to the property itself and keeps longer names beginning the same way from matching, while
    // Gradient or Transparent also catches nested names.
    for (const char* name :
         {"PrintMargins", "Transparent", "MarginLeft", "BorderRound", "BufferedDisplay", "View3D ", "Zoom.Allow",
          "BackImage", "Gradient", "AllowPanning", "Shape.Color", "Border.EndStyle", "Alignment", "BorderStyle"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << " in\n" << text;
    // One side off its default is enough to write the list, and then all four numbers appear,
    // including the three that are still 15.
    a.PrintMargins = TRect{15, 15, 15, 16};
    EXPECT_NE(Text(a).find("PrintMargins = (\n    15\n    15\n    15\n    16)"), std::string::npos) << Text(a);
    // A box whose class default is transparent writes the opaque state.
    a.PrintMargins = TRect{15, 15, 15, 15};
    // Only the default changes here and the box stays opaque. The same state was left out of the
    // text above, so the decision to write it must compare with TransparentDefault and not with a
    // fixed value.
    a.Shape().TransparentDefault = true;
    EXPECT_NE(Text(a).find("Shape.Transparent = False"), std::string::npos) << Text(a);
}

// Each old name has to end up in the member that holds the setting now: BorderStyle in the
// border's visibility, AllowZoom and the two animation names in the zoom object, and the shadow
// names in the box's shadow object.
TEST_F(PanelStreams, OlderNamesAreRead) {
    TTestPlotPanel p(nullptr);
    ReadText(p,
             "  BorderStyle = bsSingle\n"
             "  AllowZoom = False\n"
             "  AnimatedZoom = True\n"
             "  AnimatedZoomSteps = 3\n"
             "  PrintMargins = (\n    1\n    2\n    3\n    4)\n"
             "  Shape.ShadowColor = clRed\n"
             "  Shape.ShadowSize = 7\n");
    EXPECT_TRUE(p.Border().GetVisible());
    EXPECT_FALSE(p.Zoom().Allow);
    EXPECT_TRUE(p.Zoom().Animated);
    EXPECT_EQ(p.Zoom().AnimatedSteps, 3);
    EXPECT_EQ(p.PrintMargins, (TRect{1, 2, 3, 4}));
    // A TColor keeps red in its lowest byte, so clRed is 0x0000FF and not 0xFF0000.
    EXPECT_EQ(p.Shape().GetShadow()->GetColor(), 0x0000FFu);
    // The old stream has a single shadow size, which must set both directions: 7 becomes 7 across
    // and 7 down.
    EXPECT_EQ(p.Shape().GetShadow()->GetHorizSize(), 7);
    EXPECT_EQ(p.Shape().GetShadow()->GetVertSize(), 7);

    // A second panel takes the other spellings: bsNone, and a colour given as a number, where 255
    // is the same 0x0000FF as clRed above.
    TTestPlotPanel q(nullptr);
    ReadText(q, "  BorderStyle = bsNone\n  Shape.ShadowColor = 255\n");
    // The border of a new panel is hidden already, so this shows that bsNone is accepted and does
    // not switch the border on.
    EXPECT_FALSE(q.Border().GetVisible());
    EXPECT_EQ(q.Shape().GetShadow()->GetColor(), 0x0000FFu);
}

TEST_F(PanelStreams, MalformedOldValuesAreReadingErrorsAndChangeNothing) {
    // The bodies cover a list that is too short or too long, a wrong element type, a single number
    // in place of a list, numbers or quoted strings in place of identifiers, an unknown colour
    // name, and a colour name in place of a size.
    const char* bad[] = {
        "  PrintMargins = (\n    1\n    2\n    3)\n",
        "  PrintMargins = (\n    1\n    2\n    3\n    4\n    5)\n",
        "  PrintMargins = (\n    1\n    'x'\n    3\n    4)\n",
        "  PrintMargins = 4\n",
        "  BorderStyle = 1\n",
        "  BorderStyle = 'bsSingle'\n",
        "  Shape.ShadowColor = 'clRed'\n",
        "  Shape.ShadowColor = clNoSuchColour\n",
        "  Shape.ShadowSize = clRed\n",
    };
    for (const char* body : bad) {
        // A new panel for each body keeps one failed read from hiding the effect of the next. The
        // values expected below are those of an untouched panel.
        TTestPlotPanel p(nullptr);
        EXPECT_ANY_THROW(ReadText(p, body)) << body;
        // In the list with 'x' the first number is valid and comes before the bad one. Margins of
        // 15 on every side show that nothing is stored until the whole list has been accepted.
        EXPECT_EQ(p.PrintMargins, (TRect{15, 15, 15, 15})) << body;
        EXPECT_FALSE(p.Border().GetVisible()) << body;
        EXPECT_EQ(p.Shape().GetShadow()->GetColor(), 0u) << body;
        EXPECT_EQ(p.Shape().GetShadow()->GetHorizSize(), 3) << body;
        EXPECT_TRUE(p.RepaintEnabled) << "restored after a failed read: " << body;
    }
}

// The Free Pascal runtime's converter reads our stream with the same
// property names as our own object text.
TEST_F(PanelStreams, FreePascalReadsTheStreamWithTheSameNames) {
    if (std::string(QMX_FPC).empty()) GTEST_SKIP() << "fpc not installed";
    TTempFolder temp;
    // The -FE option below sends the executable to the temporary folder, which is why it is
    // expected at this path. File names are appended directly, so Path() has to end with a
    // separator.
    const std::string exe = temp.Path() + "objtext";
    const std::string cmd = std::string(QMX_FPC) + " -O1 -v0 -FE" + temp.Path() + " " + QMX_SOURCE_DIR +
        "/tests/platform/components/fpc/objtext.pas > " + temp.Path() + "fpc.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << temp.Path() << "fpc.log";
    TTestPlotPanel a(nullptr);
    Configure(a);
    const std::string in = temp.Path() + "panel.bin", out = temp.Path() + "panel.txt";
    // The output stream is a temporary that closes at the end of this statement, so the file is
    // complete before the converter is started on it.
    std::ofstream(in, std::ios::binary) << Binary(a);
    ASSERT_EQ(std::system((exe + " b2t " + in + " " + out).c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    std::stringstream fpc;
    fpc << f.rdbuf();
    // Takes the part of a line before the first " = " without its indentation, so "  BorderRound =
    // 8" gives BorderRound. The object header, list elements and the closing line have no such
    // sign and are skipped. Values are not compared.
    auto names = [](const std::string& text) {
        std::vector<std::string> n;
        std::istringstream s(text);
        for (std::string line; std::getline(s, line);) {
            const auto eq = line.find(" = ");
            if (eq == std::string::npos) continue;
            const auto start = line.find_first_not_of(' ');
            n.push_back(line.substr(start, eq - start));
        }
        return n;
    };
    // The lists are compared as vectors, so the order of the names counts as well as their
    // presence.
    const auto ours = names(Text(a));
    EXPECT_EQ(names(fpc.str()), ours) << fpc.str();
    // Two empty lists would also be equal. Finding known names shows that the comparison above had
    // something to compare.
    for (const char* n : {"PrintMargins", "BackImage.Mode", "Zoom.Pen.Color", "Shape.ShapeStyle", "BorderRound"})
        EXPECT_NE(std::find(ours.begin(), ours.end(), n), ours.end()) << n;
}

}  // namespace
}  // namespace qmx::test
