// Off-screen bitmaps with the pixel formats of device-independent bitmaps,
// their BMP, PNG and JPEG file forms, and icons.
//
// Pixels are kept in the row layout of a DIB: each row holds the pixels in
// the format's packing (1 and 4 bits most significant first, 8-bit palette
// indexes, 5-5-5 and 5-6-5 words, blue-green-red triples, blue-green-red-
// alpha quads) padded to a multiple of 4 bytes; ScanLine(y) is row y counted
// from the top. Drawing goes through Canvas(), an image device of the canvas
// layer; pixels move between the rows and the device when one is used after
// the other, so ScanLine and Canvas can be mixed freely (a row pointer stays
// valid until the size or the pixel format changes).
//
// Untrusted files are checked before anything is allocated: dimensions,
// header and palette sizes, pixel data against the file length, and an
// upper bound of kMaxBitmapPixels pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/metafile.h"  // EInvalidGraphic, shared by every picture reader
#include "platform/rtl/streams.h"

namespace qmx {
class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

// Largest image the readers accept (width × height).
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
QMX_ENUM_NAMES(TPixelFormat, "pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit",
               "pfCustom")

enum TTransparentMode { tmAuto, tmFixed };
QMX_ENUM_NAMES(TTransparentMode, "tmAuto", "tmFixed")

// Whether the fourth byte of 32-bit pixels is an alpha value (PNG, icons).
enum TAlphaFormat { afIgnored, afDefined };

struct TRGBQuad {
    uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};

// Bits per pixel of a format (pfDevice is kept as 32 bits).
int PixelFormatBits(TPixelFormat pf);
// Bytes of one DIB row.
int BytesPerScanline(int width, int bitsPerPixel);

class TBitmap : public TGraphic {
    QMX_DECLARE_CLASS(TBitmap)
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat pf = pfDevice);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // TGraphic
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void Assign(const TPersistent& source) override;
    bool ToArgb32(std::vector<uint32_t>& argb, int& width, int& height) const override;

    // Resizing keeps the overlapping pixels; new pixels are white.
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    void SetSize(int w, int h);

    TPixelFormat GetPixelFormat() const { return pf_; }
    // Converts the content; palette formats take their default palette
    // (black and white, the 16 VGA colours, a 256-colour halftone palette)
    // and each pixel the nearest entry.
    void SetPixelFormat(TPixelFormat pf);
    bool GetMonochrome() const { return pf_ == pf1bit; }
    // On: one bit per pixel, black and white; off: back to pfDevice.
    void SetMonochrome(bool mono);
    int BitsPerPixel() const { return PixelFormatBits(pf_); }

    uint8_t* ScanLine(int row);
    const uint8_t* ScanLine(int row) const;
    int RowBytes() const { return stride_; }

    // Colour table of the palette formats (empty otherwise).
    const std::vector<TRGBQuad>& GetPalette() const { return palette_; }
    // Replaces the colour table (at most 2^bits entries); pixel indexes stay.
    void SetPalette(std::span<const TRGBQuad> palette);

    // Colour of a pixel as 0x00BBGGRR (palette resolved); CLR_INVALID outside.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    TCanvas& Canvas();

    // Resolution written to and read from BMP files (0: unknown).
    int PixelsPerMeterX = 0;
    int PixelsPerMeterY = 0;
    bool IgnorePalette = false;
    TAlphaFormat AlphaFormat = afIgnored;
    TTransparentMode TransparentMode = tmAuto;
    // With tmAuto the colour of the bottom-left pixel.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor c);

    // BMP file form (file header + info header + palette + rows).
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;
    void LoadFromFile(const std::string& path);
    // Through a temporary file: on any failure the error passes on and an
    // existing file stays as it was.
    void SaveToFile(const std::string& path) const;
    // PNG through the image library.
    void LoadFromPngStream(TStream& s);
    void SavePngToStream(TStream& s) const;

    // Pixels as 0xAARRGGBB, rows top-down, width × height entries; alpha is
    // 255 unless AlphaFormat is afDefined.
    std::vector<uint32_t> ToArgb() const;
    // Takes the pixels (0xAARRGGBB, top-down) in the current pixel format.
    void FromArgb(int width, int height, std::span<const uint32_t> argb);

    // Exchanges the whole content (pixels, format, palette, resolution).
    void Swap(TBitmap& other);

private:
    // Rows of fill bytes (0, or 0xFF where that is the white row); with
    // oneRow only the first is kept until a row is needed (MaterializeRows).
    void Allocate(int w, int h, TPixelFormat pf, uint8_t fill = 0, bool oneRow = false);
    void MaterializeRows() const;
    // Row y to read (the first one while the rows are deferred).
    const uint8_t* RowToRead(int y) const {
        return bits_.data() + (rowsDeferred_ ? 0 : static_cast<size_t>(y) * static_cast<size_t>(stride_));
    }
    void PullFromDevice() const;
    void PushToDevice();
    void Modified();

    int width_ = 0, height_ = 0;
    TPixelFormat pf_ = pfDevice;
    int stride_ = 0;
    mutable std::vector<uint8_t> bits_;
    std::vector<TRGBQuad> palette_;
    TColor transparentColor_ = 0;

    // The drawing side: a 32-bit image and its canvas device.
    struct Surface;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<TCanvas> canvas_;
    mutable bool deviceNewer_ = false;  // canvas drew since the rows were read
    bool rowsNewer_ = false;  // rows changed since the device was filled
    // Every row holds the same bytes as the first (a bitmap just sized from
    // nothing): the device then takes one decoded row for all.
    mutable bool rowsAlike_ = false;
    // Only the first row is allocated, and every row is that one: a bitmap
    // sized from nothing and then only drawn on (a chart's picture) never
    // needs its rows, as its canvas starts from one decoded row.
    mutable bool rowsDeferred_ = false;

    // The rows as drawn (0xAARRGGBB), kept between drawings of a picture
    // drawn again and again unchanged; valid until the rows change.
    mutable std::vector<uint32_t> drawn_;
    mutable bool drawnValid_ = false;
    mutable bool drawnAlpha_ = false;
    const uint32_t* DrawnPixels() const;
};

// Reads any BMP the readers support into bmp (a convenience for tests and
// pictures); throws EInvalidGraphic on damaged or unsupported data.
void ReadBmp(TStream& s, TBitmap& bmp);
// Writes bmp in the BMP form the platform writes.
void WriteBmp(TStream& s, const TBitmap& bmp);

// JPEG pictures: the compressed data plus a bitmap decoded on demand.
class TJPEGImage : public TGraphic {
    QMX_DECLARE_CLASS(TJPEGImage)
public:
    TJPEGImage();
    ~TJPEGImage() override;

    bool Empty() const override { return data_.empty() && !bitmap_; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // From another JPEG or a bitmap (compressed with the current settings).
    void Assign(const TPersistent& source) override;

    // 1..100; used when a bitmap is compressed.
    int CompressionQuality = 90;
    bool Grayscale = false;

    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;
    // The decoded picture (24 bits per pixel).
    const TBitmap& Bitmap() const;
    const std::string& Data() const { return data_; }
    // Compresses the bitmap into this picture.
    void Compress(const TBitmap& source);

private:
    std::string data_;
    int width_ = 0, height_ = 0;
    mutable std::unique_ptr<TBitmap> bitmap_;
};

// Decodes JPEG data into a 24-bit bitmap; EInvalidGraphic when damaged.
void DecodeJpeg(const uint8_t* data, size_t size, TBitmap& out);
// Encodes a bitmap as JPEG at quality 1..100.
std::string EncodeJpeg(const TBitmap& bmp, int quality, bool grayscale = false);

// Icons (.ico): the largest image of the file, drawn with its mask.
class TIcon : public TGraphic {
    QMX_DECLARE_CLASS(TIcon)
public:
    TIcon();
    ~TIcon() override;

    bool Empty() const override { return !image_; }
    int GetWidth() const override;
    int GetHeight() const override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void Assign(const TPersistent& source) override;

    void LoadFromStream(TStream& s);
    // Writes the icon file as it was loaded.
    void SaveToStream(TStream& s) const;
    // The chosen image as a 32-bit bitmap with alpha (transparent pixels 0).
    const TBitmap* Image() const { return image_.get(); }
    // Makes the icon of one picture: its pixels with their alpha (alpha 255
    // unless the picture defines it); an empty picture empties the icon.
    void SetImage(const TBitmap& image);

private:
    std::string data_;
    std::unique_ptr<TBitmap> image_;
};

}  // namespace qmx
