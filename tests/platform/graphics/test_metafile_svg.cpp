// The SVG form of a metafile, as the clipboard and picture export use it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/graphics/memory_clipboard.h"
#include "test_util/gui_test_env.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_svg.h"

namespace qmx {
namespace {

class MetafileSvg : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(MetafileSvg, HoldsTheTextsAndShapesAtTheirPlaces) {
    TMetafile mf;
    mf.SetWidth(200);
    mf.SetHeight(100);
    {
        TMetafileCanvas c(mf);
        c.Brush().SetColor(RGB(0, 0, 255));
        c.Rectangle(10, 20, 60, 70);
        c.Brush().SetStyle(bsClear);
        c.TextOut(80, 30, "Pozycjonowanie \xC5\x82\xC4\x85");  // "łą"
    }
    const std::string svg = MetafileToSvg(mf);
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 200 100\""), std::string::npos) << svg.substr(0, 400);
    // Text drawn with its advances comes out glyph by glyph, each at its x.
    std::string text;
    static const std::regex glyph(">([^<]*)</text>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), glyph), end; it != end; ++it) text += (*it)[1].str();
    EXPECT_NE(text.find("Pozycjonowanie \xC5\x82\xC4\x85"), std::string::npos) << text;
    EXPECT_NE(svg.find("x=\"80\" y=\"40\""), std::string::npos);
    // The blue rectangle as a filled shape.
    EXPECT_NE(svg.find("#0000ff"), std::string::npos);

    // Through the clipboard stand-in as the chart copy does it.
    TMemoryClipboard clipboard;
    clipboard.SetMetafile(svg);
    EXPECT_EQ(clipboard.GetMetafile(), svg);
}

TEST_F(MetafileSvg, EmptyMetafileGivesNothing) {
    TMetafile mf;
    EXPECT_TRUE(MetafileToSvg(mf).empty());
}

}  // namespace
}  // namespace qmx
