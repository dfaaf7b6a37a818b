/*
 * Checks the blend, grey, disabled-look and colour-mask filters on tiny pictures held as
 * 0xAARRGGBB vectors, without a list or a canvas. Blending and greying change the image passed in,
 * so the cases build a fresh image and read the result from it. DisabledPngImage returns a new
 * image instead, and its source is checked afterwards. The expected values are worked out by hand
 * and depend on rounding halves to even.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/png_blend.h"

namespace qmx {
namespace {

// Leaves the colour type and transparency at their defaults, which the blend treats as a picture
// with alpha. Tests of other kinds must set these fields themselves.
TPngPixels Rgba(std::vector<uint32_t> px) {
    TPngPixels im;
    im.Width = static_cast<int>(px.size());
    im.Height = 1;
    im.Pixels = std::move(px);
    return im;
}

TEST(PngBlend, AlphaScaledByAmount) {
    struct Case {
        uint8_t Amount, Alpha, Result;
    };
    // round(alpha / 256 × (amount + 1)), ties to even: 127.5 → 128, 49.8 → 50.
    for (const Case& c : {Case{127, 255, 128}, Case{127, 100, 50}, Case{127, 0, 0}, Case{255, 255, 255},
                          Case{0, 255, 1}, Case{0, 128, 0}, Case{127, 1, 0}, Case{63, 2, 0}, Case{127, 3, 2}}) {
        // Without the casts a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.Amount) << " " << int(c.Alpha));
        // The widening comes before the shift, since a promoted int would overflow at 255 << 24.
        TPngPixels im = Rgba({uint32_t(c.Alpha) << 24 | 0x123456});
        BlendPngImage(im, c.Amount);
        EXPECT_EQ(im.Pixels[0] >> 24, c.Result);
        EXPECT_EQ(im.Pixels[0] & 0xFFFFFF, 0x123456u);  // colour kept
    }
}

TEST(PngBlend, ImagesWithoutAlpha) {
    // RGB: opaque alpha added, then blended.
    TPngPixels rgb = Rgba({0x00FF0000, 0x0000FF00});
    rgb.ColourType = TPngColourType::RGB;
    rgb.Transparency = TPngTransparency::None;
    BlendPngImage(rgb, 127);
    EXPECT_EQ(rgb.ColourType, TPngColourType::RGBAlpha);
    // Opaque alpha goes through the scaling: 255 × 128 / 256 = 127.5, rounded to 128 = 0x80.
    EXPECT_EQ(rgb.Pixels, (std::vector<uint32_t>{0x80FF0000, 0x8000FF00}));

    // Palette transparent by one colour: RGB with alpha amount, 0 on that colour.
    TPngPixels pal;
    pal.Width = 3;
    pal.Height = 1;
    pal.ColourType = TPngColourType::Palette;
    pal.Transparency = TPngTransparency::SingleColour;
    pal.TransparentColour = 0x00FF00;
    pal.Palette = {0xFF0000, 0x00FF00};
    pal.Indices = {0, 1, 0};
    BlendPngImage(pal, 127);
    EXPECT_EQ(pal.ColourType, TPngColourType::RGBAlpha);
    // Here the alpha is the amount itself, 127 = 0x7F, not the 128 that scaling an opaque pixel
    // gives.
    EXPECT_EQ(pal.Pixels, (std::vector<uint32_t>{0x7FFF0000, 0x0000FF00, 0x7FFF0000}));
}

TEST(PngGray, TowardGreyByAmount) {
    struct Case {
        uint32_t In;
        uint8_t Amount;
        uint32_t Out;
    };
    for (const Case& c : {
             // 0.3 × 255 = 76.5 → 76 (ties to even) in every channel.
             Case{0xFFFF0000, 255, 0xFF4C4C4C}, Case{0x80FFFFFF, 255, 0x80FFFFFF},  // white stays white, alpha kept
             Case{0xFF00FF00, 255, 0xFF969696},  // 0.59 × 255 = 150.45
             // Amount 0: the colour scaled by 255/256 plus grey/256.
             Case{0xFFFF0000, 0, 0xFFFE0000},  // round(254.00) + round(0.297)
         }) {
        SCOPED_TRACE(testing::Message() << std::hex << c.In);
        TPngPixels im = Rgba({c.In});
        GrayPngImage(im, c.Amount);
        EXPECT_EQ(im.Pixels[0], c.Out);
    }
    TPngPixels grey = Rgba({0xFFFF0000});
    // The pixel stays red under a grey type, so a conversion would show.
    grey.ColourType = TPngColourType::GreyAlpha;
    GrayPngImage(grey, 255);
    EXPECT_EQ(grey.Pixels[0], 0xFFFF0000u);  // grey images are left alone

    TPngPixels pal;
    pal.Width = 1;
    pal.Height = 1;
    pal.ColourType = TPngColourType::Palette;
    pal.Palette = {0xFF0000};
    pal.Indices = {0};
    GrayPngImage(pal, 255);
    // A palette picture is greyed in its palette entries: 76 = 0x4C.
    EXPECT_EQ(pal.Palette[0], 0x4C4C4Cu);
}

TEST(PngDisabled, BlendThenGrey) {
    const TPngPixels red = Rgba({0xFFFF0000});
    EXPECT_EQ(DisabledPngImage(red, 0).Pixels[0], 0xFFFF0000u);
    EXPECT_EQ(DisabledPngImage(red, pngBlendOnDisabled).Pixels[0], 0x80FF0000u);
    EXPECT_EQ(DisabledPngImage(red, pngBlendOnDisabled | pngGrayscaleOnDisabled).Pixels[0], 0x804C4C4Cu);
    EXPECT_EQ(red.Pixels[0], 0xFFFF0000u);  // the source image is untouched
}

TEST(PngMasked, MaskColourBecomesTransparent) {
    const TPngPixels all = MaskedBitmapToPng(2, 2, {0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF}, 0xFF00FF);
    for (uint32_t p : all.Pixels) EXPECT_EQ(p >> 24, 0u);
    const TPngPixels some = MaskedBitmapToPng(2, 1, {0xFF00FF, 0x102030}, 0xFF00FF);
    // The masked pixel loses its alpha but keeps its colour bits.
    EXPECT_EQ(some.Pixels, (std::vector<uint32_t>{0x00FF00FF, 0xFF102030}));
}

}  // namespace
}  // namespace qmx
