// The PNG image list's pixel filters on plain pixel buffers: the half
// transparent and grey "disabled" looks, and the alpha made from a mask
// colour. Decoding and encoding stay with the picture classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmx {

// Colour types of a PNG header.
enum class TPngColourType : uint8_t { Grey = 0, RGB = 2, Palette = 3, GreyAlpha = 4, RGBAlpha = 6 };
enum class TPngTransparency : uint8_t { None, SingleColour, Partial };

struct TPngPixels {
    int Width = 0, Height = 0;
    TPngColourType ColourType = TPngColourType::RGBAlpha;
    TPngTransparency Transparency = TPngTransparency::Partial;
    uint32_t TransparentColour = 0;  // 0xRRGGBB, with SingleColour
    // 0xAARRGGBB per pixel, rows top down; for palette images the palette
    // index is in Indices and Pixels is unused.
    std::vector<uint32_t> Pixels;
    std::vector<uint32_t> Palette;  // 0x00RRGGBB
    std::vector<uint8_t> Indices;

    bool HasAlpha() const { return ColourType == TPngColourType::GreyAlpha || ColourType == TPngColourType::RGBAlpha; }
    // Colour of pixel i, 0xRRGGBB.
    uint32_t Colour(size_t i) const;
};

enum TPngOption : unsigned { pngBlendOnDisabled = 1, pngGrayscaleOnDisabled = 2 };

// Makes the image transparent by amount (0..255): alpha becomes
// round(alpha / 256 × (amount + 1)), ties to even; images without alpha get
// it (palette and grey images become RGB with alpha amount).
void BlendPngImage(TPngPixels& image, uint8_t amount);
// Moves the colours toward grey by amount; 255 is pure grey. Grey images are
// left alone; palette images change their palette.
void GrayPngImage(TPngPixels& image, uint8_t amount);
// The copy drawn for a disabled look: blend 127, then grey 255, as chosen.
TPngPixels DisabledPngImage(const TPngPixels& image, unsigned options);
// RGB with alpha from a bitmap (0x00RRGGBB pixels): alpha 0 where the pixel is
// the mask colour, 255 elsewhere.
TPngPixels MaskedBitmapToPng(int width, int height, const std::vector<uint32_t>& pixels, uint32_t maskColour);

}  // namespace qmx
