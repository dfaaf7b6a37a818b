/*
 * Filters plain pixel buffers for the disabled look and turns a mask colour into alpha. Blending
 * lowers alpha and may change the buffer's layout to RGB with alpha, while greying keeps the
 * layout and rewrites palette or pixels in place. The disabled look works on a copy and runs the
 * two in a fixed order.
 */
#include "platform/graphics/png_blend.h"

#include <cmath>

#include "platform/rtl/sysutils.h"

namespace qmx {

uint32_t TPngPixels::Colour(size_t i) const {
    if (ColourType == TPngColourType::Palette) {
        // A missing index counts as 0 and so takes palette entry 0; a missing palette entry or
        // pixel gives black.
        const uint8_t index = i < Indices.size() ? Indices[i] : 0;
        return index < Palette.size() ? Palette[index] & 0xFFFFFF : 0;
    }
    return i < Pixels.size() ? Pixels[i] & 0xFFFFFF : 0;
}

namespace {

uint8_t Byte(int64_t v) { return static_cast<uint8_t>(v); }  // taken as a byte, as stored

bool IsTransparentPixel(const TPngPixels& im, size_t i) {
    return im.Transparency == TPngTransparency::SingleColour && im.Colour(i) == (im.TransparentColour & 0xFFFFFF);
}

uint32_t WithAlpha(uint32_t rgb, uint8_t a) { return (uint32_t(a) << 24) | (rgb & 0xFFFFFF); }

uint32_t GrayColour(uint32_t c, uint8_t amount) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    const uint8_t grey = Byte(Round(0.3 * r + 0.59 * g + 0.11 * b));
    // At amount 255 the first term vanishes and the second is the grey itself: 0xC86400 has grey
    // 60 + 59 = 119 and becomes 0x777777.
    auto channel = [&](int v) { return Byte(Round(v / 256.0 * (255 - amount)) + Round(grey / 256.0 * (amount + 1))); };
    return (c & 0xFF000000u) | uint32_t(channel(r)) << 16 | uint32_t(channel(g)) << 8 | channel(b);
}

}  // namespace

void BlendPngImage(TPngPixels& image, uint8_t amount) {
    const size_t n = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    if (!image.HasAlpha()) {
        if (image.ColourType == TPngColourType::Grey || image.ColourType == TPngColourType::Palette) {
            std::vector<uint32_t> px(n);
            for (size_t i = 0; i < n; ++i)
                px[i] = WithAlpha(image.Colour(i), IsTransparentPixel(image, i) ? 0 : amount);
            // The new pixels replace the old only now, because Colour reads the old layout, chosen
            // by ColourType, until the loop ends.
            image.Pixels = std::move(px);
            image.Palette.clear();
            image.Indices.clear();
            image.ColourType = TPngColourType::RGBAlpha;
            image.Transparency = TPngTransparency::Partial;
            return;
        }
        // RGB: an opaque alpha channel is added, then blended below.
        image.Pixels.resize(n);
        for (size_t i = 0; i < n; ++i) image.Pixels[i] = WithAlpha(image.Pixels[i], 255);
        image.ColourType = TPngColourType::RGBAlpha;
    }
    for (size_t i = 0; i < n && i < image.Pixels.size(); ++i) {
        uint8_t a = 0;
        // At amount 127 an opaque 255 gives 127.5 and becomes 128; amount 255 leaves alpha as it
        // was.
        if (!IsTransparentPixel(image, i)) a = Byte(Round((image.Pixels[i] >> 24) / 256.0 * (amount + 1)));
        image.Pixels[i] = WithAlpha(image.Pixels[i], a);
    }
    // The key colour now lives in the alpha channel, so a later pass must not match it again.
    if (image.Transparency == TPngTransparency::SingleColour) image.Transparency = TPngTransparency::Partial;
}

void GrayPngImage(TPngPixels& image, uint8_t amount) {
    switch (image.ColourType) {
        case TPngColourType::Grey:
        case TPngColourType::GreyAlpha: return;
        case TPngColourType::Palette:
            for (uint32_t& c : image.Palette) c = GrayColour(c, amount) & 0xFFFFFF;
            return;
        case TPngColourType::RGB:
        case TPngColourType::RGBAlpha:
            for (uint32_t& c : image.Pixels) c = GrayColour(c, amount);
            return;
    }
}

TPngPixels DisabledPngImage(const TPngPixels& image, unsigned options) {
    TPngPixels copy = image;
    // Blending goes first because it compares pixels with the transparent colour, which greying
    // would have changed.
    if (options & pngBlendOnDisabled) BlendPngImage(copy, 127);
    if (options & pngGrayscaleOnDisabled) GrayPngImage(copy, 255);
    return copy;
}

TPngPixels MaskedBitmapToPng(int width, int height, const std::vector<uint32_t>& pixels, uint32_t maskColour) {
    TPngPixels out;
    out.Width = width;
    out.Height = height;
    out.ColourType = TPngColourType::RGBAlpha;
    out.Transparency = TPngTransparency::Partial;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    out.Pixels.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Pixels beyond the end of the buffer count as black, and so turn transparent when the
        // mask colour is black.
        const uint32_t c = i < pixels.size() ? pixels[i] & 0xFFFFFF : 0;
        out.Pixels[i] = WithAlpha(c, c == (maskColour & 0xFFFFFF) ? 0 : 255);
    }
    return out;
}

}  // namespace qmx
