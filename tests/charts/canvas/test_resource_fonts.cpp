/*
 * Checks the resolution fields written into a saved bitmap stream, and the life of embedded fonts
 * from loading to removal. The font test passes its own loader, adder and remover as lambdas, so
 * it can follow the handles without installing a font.
 */
#include <gtest/gtest.h>

#include "charts/canvas/panel.h"
#include "charts/canvas/resource_fonts_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

uint32_t U32At(TMemoryStream& m, int64_t off) {
    uint8_t b[4] = {};
    m.SetPosition(off);
    m.Read(b, 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

TEST(BitmapResolution, PixelsPerMetreWrittenInFull) {
    const struct {
        int dpi;
        // Dots per inch divided by 0.0254 and rounded: 96 gives 3779.53, so 3780. The 94488 for
        // 2400 dpi does not fit in 16 bits, so it shows that the upper bytes are written too.
        uint32_t ppm;
    } cases[] = {{96, 3780}, {300, 11811}, {2400, 94488}};
    for (const auto& c : cases) {
        TMemoryStream raw;
        TBitmap src(4, 3, pf24bit);
        src.SaveToStream(raw);
        ASSERT_TRUE(SetBitmapStreamResolution(raw, c.dpi));
        // In a BMP file the horizontal resolution is at byte 38 and the vertical at 42.
        EXPECT_EQ(U32At(raw, 38), c.ppm) << c.dpi;
        EXPECT_EQ(U32At(raw, 42), c.ppm) << c.dpi;
    }
}

TEST(ResourceFonts, RegistrationAndHook) {
    TResourceFonts fonts;
    fonts.AddEmbeddedFonts([](const std::string&) { return std::vector<uint8_t>{1, 2, 3}; }, nullptr);
    EXPECT_FALSE(fonts.HasFontNamesHook());
    std::vector<std::string> names;
    fonts.AddFontNames(names);
    EXPECT_TRUE(names.empty());

    int next = 7;
    fonts.AddEmbeddedFonts(
        [](const std::string& n) { return n == "PLOTLEDFONT" ? std::vector<uint8_t>{} : std::vector<uint8_t>{1}; },
        [&](const std::vector<uint8_t>&) { return static_cast<intptr_t>(next++); });
    EXPECT_EQ(fonts.Fonts()[0].Handle, 7);
    EXPECT_EQ(fonts.Fonts()[1].Handle, 0);  // missing resource
    fonts.AddFontNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Elektra", "DS-Digital"}));
    std::vector<intptr_t> removed;
    fonts.RemoveEmbeddedFonts([&](intptr_t h) { removed.push_back(h); });
    // The entry with handle 0 was not installed, so only 7 reaches the remover.
    EXPECT_EQ(removed, (std::vector<intptr_t>{7}));
    EXPECT_FALSE(fonts.HasFontNamesHook());
}

}  // namespace
}  // namespace qmx
