/*
 * Keeps bitmaps as packed top-down rows and, once a canvas is asked for, also as a 32-bit QImage
 * that the canvas paints on. Flags record which copy is newer, and the rows are pushed to the
 * image or pulled back from it when the other side is needed. Conversions between formats go
 * through 0xAARRGGBB pixels, one row at a time. The BMP, PNG and JPEG readers fill a temporary
 * bitmap and swap it in at the end, so a failed load leaves the target's pixels as they were. JPEG
 * and icon objects keep their encoded bytes beside a decoded bitmap.
 */
#include "platform/graphics/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "platform/graphics/colors.h"
#include "platform/graphics/dib24_p.h"
#include "platform/graphics/qt_canvas.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TBitmap, TGraphic)
QMX_END_CLASS()
// clang-format on

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t QuadToArgb(const TRGBQuad& q) { return 0xFF000000u | (q.Red << 16) | (q.Green << 8) | q.Blue; }
TRGBQuad Quad(uint8_t r, uint8_t g, uint8_t b) { return TRGBQuad{b, g, r, 0}; }
// A TColor has red in its low byte, an ARGB pixel has blue there, so the two ends are exchanged:
// 0x0000FF becomes 0xFFFF0000.
uint32_t ColorToArgb(TColor c) {
    const int32_t rgb = ColorToRGB(c);
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
TColor ArgbToColor(uint32_t p) { return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)); }

// Depths other than 1, 4 and 8 get an empty palette.
std::vector<TRGBQuad> DefaultPalette(int bits) {
    std::vector<TRGBQuad> p;
    if (bits == 1) {
        p = {Quad(0, 0, 0), Quad(255, 255, 255)};
    } else if (bits == 4) {
        p = {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
             Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
             Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
             Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
    } else if (bits == 8) {
        // Halftone: the 20 static colours at both ends, a 6×6×6 cube and greys.
        p = {Quad(0, 0, 0),     Quad(128, 0, 0),   Quad(0, 128, 0),     Quad(128, 128, 0),   Quad(0, 0, 128),
             Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192), Quad(192, 220, 192), Quad(166, 202, 240)};
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(Quad(r * 51, g * 51, b * 51));
        // 10 fixed colours and 216 cube entries make 226; greys from 11 to 220 fill up to 246, and
        // the 10 of the tail complete 256.
        for (int i = 1; p.size() < 246; ++i) p.push_back(Quad(i * 11, i * 11, i * 11));
        const TRGBQuad tail[] = {Quad(255, 251, 240), Quad(160, 160, 164), Quad(128, 128, 128), Quad(255, 0, 0),
                                 Quad(0, 255, 0),     Quad(255, 255, 0),   Quad(0, 0, 255),     Quad(255, 0, 255),
                                 Quad(0, 255, 255),   Quad(255, 255, 255)};
        p.insert(p.end(), std::begin(tail), std::end(tail));
    }
    return p;
}

// Nearest palette entry (squared RGB distance, first on ties), cached per colour.
class TNearest {
public:
    explicit TNearest(const std::vector<TRGBQuad>& pal) : pal_(pal) {}
    int operator()(uint32_t argb) {
        // Alpha takes no part in the match, so pixels differing just in alpha share a cache entry.
        const uint32_t key = argb & 0xFFFFFF;
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        const int r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
        int best = 0, bestD = INT32_MAX;
        for (size_t i = 0; i < pal_.size(); ++i) {
            const int dr = r - pal_[i].Red, dg = g - pal_[i].Green, db = b - pal_[i].Blue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = static_cast<int>(i);
            }
        }
        cache_.emplace(key, best);
        return best;
    }

private:
    // Held by reference: the palette must outlive this object and stay unchanged while it is used,
    // or the cached indexes would be stale.
    const std::vector<TRGBQuad>& pal_;
    std::unordered_map<uint32_t, int> cache_;
};

// The top bits are repeated at the bottom so that full scale stays full: 31 gives 248 | 7 = 255,
// and 16 gives 132.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
// Scales back with rounding, so an expanded value returns to its origin: 132 * 31 + 127 = 4219,
// divided by 255 is 16.
unsigned To5(unsigned v) { return (v * 31 + 127) / 255; }
unsigned To6(unsigned v) { return (v * 63 + 127) / 255; }

// One row of a format as 0xAARRGGBB.
void DecodeRow(const uint8_t* row, int width, int bits, const std::vector<TRGBQuad>& pal, bool alpha, uint32_t* out) {
    auto idx = [&](unsigned i) { return i < pal.size() ? QuadToArgb(pal[i]) : 0xFF000000u; };
    // The common true-colour rows without a choice per pixel.
    if (bits == 24) {
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Blue, green, red and the next pixel's first byte read as one
            // word are already the pixel in the low three bytes; a row is
            // drawn whole at every stretch of the bitmap.
            for (; x + 1 < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + 3 * x, sizeof v);
                out[x] = 0xFF000000u | (v & 0xFFFFFFu);
            }
        }
        // The last pixel is read byte by byte, since a four-byte read there would pass the end of
        // its data: at width 4 it would touch bytes 9 to 12 of a 12-byte row. On big-endian
        // machines this loop does the whole row.
        for (; x < width; ++x) out[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        return;
    }
    if (bits == 32) {
        // Blue, green, red, fourth byte: the pixel as a little-endian word.
        if constexpr (std::endian::native == std::endian::little) {
            if (alpha) {
                std::memcpy(out, row, static_cast<size_t>(width) * 4);
            } else {
                for (int x = 0; x < width; ++x) {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, sizeof v);
                    out[x] = 0xFF000000u | (v & 0xFFFFFFu);
                }
            }
            return;
        }
    }
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        switch (bits) {
            // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted right by 5.
            case 1: p = idx((row[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: p = idx((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
            case 8: p = idx(row[x]); break;
            case 15: {
                // Low byte first; the top bit of a 15-bit pixel is ignored.
                const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
                p = 0xFF000000u | (Expand5((w >> 10) & 31) << 16) | (Expand5((w >> 5) & 31) << 8) | Expand5(w & 31);
                break;
            }
            case 16: {
                const unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
                p = 0xFF000000u | (Expand5((w >> 11) & 31) << 16) | (Expand6((w >> 5) & 63) << 8) | Expand5(w & 31);
                break;
            }
            case 24: p = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
            default: {
                const uint8_t* q = row + 4 * x;
                p = (static_cast<uint32_t>(alpha ? q[3] : 0xFF) << 24) | (q[2] << 16) | (q[1] << 8) | q[0];
                break;
            }
        }
        out[x] = p;
    }
}

// Writes from column 0 of the given row. The nearest pointer is used at 1, 4 and 8 bits and may be
// null at other depths. At 32 bits the alpha byte is copied as it is, so callers that want it zero
// clear it afterwards.
void EncodeRow(const uint32_t* in, int width, int bits, TNearest* nearest, uint8_t* row) {
    if (bits == 24) {
        // The common case of drawn pages, without a choice per pixel.
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            row[3 * x] = static_cast<uint8_t>(p);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        switch (bits) {
            case 1: {
                // One bit is set or cleared and the others in the byte are kept, so pixels beyond
                // the width survive.
                const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
                if ((*nearest)(p)) row[x >> 3] |= m;
                else row[x >> 3] &= static_cast<uint8_t>(~m);
                break;
            }
            case 4: {
                const int i = (*nearest)(p);
                uint8_t& byte = row[x >> 1];
                // An even x is the high half of the byte, an odd x the low half; the other half is
                // kept.
                byte =
                    (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | i) : static_cast<uint8_t>((byte & 0x0F) | (i << 4));
                break;
            }
            case 8: row[x] = static_cast<uint8_t>((*nearest)(p)); break;
            case 15: {
                const unsigned w = (To5(r) << 10) | (To5(g) << 5) | To5(b);
                row[2 * x] = static_cast<uint8_t>(w);
                row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
                break;
            }
            case 16: {
                const unsigned w = (To5(r) << 11) | (To6(g) << 5) | To5(b);
                row[2 * x] = static_cast<uint8_t>(w);
                row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
                break;
            }
            case 24:
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
                break;
            default: std::memcpy(row + 4 * x, &p, 4); break;  // little-endian: B G R A
        }
    }
}

// Zero sizes pass. The side limits are tested before the product, which therefore cannot overflow
// 64 bits, and they keep the stride of a 32-bit row below 2^29 bytes, within an int.
void CheckDimensions(int64_t w, int64_t h) {
    if (w < 0 || h < 0 || w > 0x7FFFFFF || h > 0x7FFFFFF || w * h > kMaxBitmapPixels)
        throw EInvalidGraphic("Bitmap dimensions out of range");
}

}  // namespace

// Formats without a case, pfDevice among them, count as 32 bits.
int PixelFormatBits(TPixelFormat pf) {
    switch (pf) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit: return 15;
        case pf16bit: return 16;
        case pf24bit: return 24;
        default: return 32;
    }
}

// Rows are padded to whole 32-bit words, and 15-bit pixels take 16 bits: 5 pixels of 24 bits are
// 120 bits, which gives 16 bytes. The sum is done in 64 bits so that a wide row does not overflow.
int BytesPerScanline(int width, int bitsPerPixel) {
    const int bits = bitsPerPixel == 15 ? 16 : bitsPerPixel;
    return static_cast<int>(((static_cast<int64_t>(width) * bits + 31) / 32) * 4);
}

// ---- drawing surface ---------------------------------------------------------------
struct TBitmap::Surface {
    QImage Image;
    // Paints into Image through a pointer. It is declared after Image so that it is destroyed
    // first.
    std::unique_ptr<TQtCanvasDevice> Device;
};

TBitmap::TBitmap() = default;
// The format and palette are set before SetSize, which encodes the first white row with them.
TBitmap::TBitmap(int width, int height, TPixelFormat pf) {
    pf_ = pf;
    if (pf_ == pf1bit || pf_ == pf4bit || pf_ == pf8bit) palette_ = DefaultPalette(PixelFormatBits(pf_));
    SetSize(width, height);
}
// Painting must end while the image it goes to still exists.
TBitmap::~TBitmap() {
    if (surface_ && surface_->Device) surface_->Device->EndPaint();
}

// Sets size and format and replaces the rows without keeping any pixels. It does not touch
// deviceNewer_, so callers pull the drawn pixels before it or clear that flag. With oneRow a
// single row stands for all of them until MaterializeRows copies it out.
void TBitmap::Allocate(int w, int h, TPixelFormat pf, uint8_t fill, bool oneRow) {
    CheckDimensions(w, h);
    width_ = w;
    height_ = h;
    pf_ = pf;
    stride_ = BytesPerScanline(w, PixelFormatBits(pf));
    rowsDeferred_ = oneRow && h > 1;
    bits_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(rowsDeferred_ ? 1 : h), fill);
    rowsAlike_ = false;
    drawnValid_ = false;
    // A palette that fits the new depth is kept: 16 colours stay at 8 bits, 200 colours at 4 bits
    // give way to the default. True colour has none.
    if (pf == pf1bit || pf == pf4bit || pf == pf8bit) {
        if (palette_.empty() || palette_.size() > (1u << PixelFormatBits(pf)))
            palette_ = DefaultPalette(PixelFormatBits(pf));
    } else {
        palette_.clear();
    }
    rowsNewer_ = true;
}

// Must run before anything addresses a row beyond the first in bits_, because deferred rows have
// storage for one row alone. It changes the storage and not the picture, which is why const
// methods may call it.
void TBitmap::MaterializeRows() const {
    if (!rowsDeferred_) return;
    rowsDeferred_ = false;
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(stride_) * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) rows.insert(rows.end(), bits_.begin(), bits_.begin() + stride_);
    bits_.swap(rows);
}

// Brings what was drawn on the canvas back into the rows, encoded in the bitmap's own format; does
// nothing unless the image is the newer copy. Indexed formats take the nearest palette entry, so a
// drawn colour missing from the palette changes here. Methods that read or replace rows call it
// first.
void TBitmap::PullFromDevice() const {
    if (!deviceNewer_ || !surface_ || !surface_->Device) return;
    MaterializeRows();
    surface_->Device->EndPaint();
    deviceNewer_ = false;
    // The drawing may have made the rows differ and outdated the decoded copy.
    rowsAlike_ = false;
    drawnValid_ = false;
    const QImage& img = surface_->Image;
    TNearest nearest(palette_);
    const int bits = PixelFormatBits(pf_);
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    const size_t deviceRowBytes = static_cast<size_t>(std::min(width_, img.width())) * 4;
    for (int y = 0; y < height_ && y < img.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        if (bits == 24) {
            // A drawn row equal to the one above (blank margins, plain
            // backgrounds) takes that row's encoded pixels.
            uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
            // Rows are taken from the top, so the encoded row above is already finished when it is
            // copied.
            if (y > 0 && std::memcmp(src, img.constScanLine(y - 1), deviceRowBytes) == 0)
                std::memcpy(row, row - stride_, deviceRowBytes / 4 * 3);
            else EncodeRow(src, std::min(width_, img.width()), bits, &nearest, row);
            continue;
        }
        if (bits == 32 && !alpha && std::endian::native == std::endian::little) {
            // The fourth byte 0, as below, without a choice per pixel.
            uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
            const int n = std::min(width_, img.width());
            for (int x = 0; x < n; ++x) {
                const uint32_t v = src[x] & 0xFFFFFFu;
                std::memcpy(row + 4 * x, &v, sizeof v);
            }
            for (int x = n; x < width_; ++x) row[4 * x + 3] = 0;
            continue;
        }
        if (alpha) {
            std::memcpy(bits_.data() + static_cast<size_t>(y) * stride_, src, static_cast<size_t>(width_) * 4);
        } else {
            EncodeRow(src, std::min(width_, img.width()), bits, &nearest,
                      bits_.data() + static_cast<size_t>(y) * stride_);
            if (bits == 32)  // the unused fourth byte stays 0, as GDI leaves it
                for (int x = 0; x < width_; ++x) bits_[static_cast<size_t>(y) * stride_ + 4 * x + 3] = 0;
        }
    }
}

// Decodes the rows into the image, the opposite way to PullFromDevice. The image is rebuilt when
// its size or format no longer fits, and the painter is stopped first because it refers to that
// image.
void TBitmap::PushToDevice() {
    rowsNewer_ = false;
    if (!surface_ || !surface_->Device) return;
    surface_->Device->EndPaint();
    QImage& img = surface_->Image;
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    const QImage::Format fmt = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // An empty bitmap still gets an image of one pixel, so that the device has something valid to
    // paint on.
    const int w = std::max(1, width_), h = std::max(1, height_);
    if (img.width() != w || img.height() != h || img.format() != fmt) {
        img = QImage(w, h, fmt);
        // The rows below cover every pixel of a bitmap that has any.
        if (width_ == 0 || height_ == 0) img.fill(kWhite);
    }
    // A row equal to the one above it (most rows of a bitmap just made, or
    // of a chart's plain background) takes that row's decoded pixels.
    const size_t rowBytes = static_cast<size_t>(BytesPerScanline(width_, PixelFormatBits(pf_)));
    const uint8_t* above = nullptr;
    if (height_ > 0) PullFromDevice();  // what the device drew last wins, as a read of the rows would have it
    // Tested after the pull, which clears the flag when drawn pixels arrive. This path reads the
    // first row alone, so deferred rows need not be copied out.
    if (rowsAlike_ && height_ > 0 && width_ > 0) {
        // One row decoded; a plain one (a new bitmap's white) fills the
        // image, any other is copied down.
        auto* first = reinterpret_cast<uint32_t*>(img.scanLine(0));
        DecodeRow(bits_.data(), width_, PixelFormatBits(pf_), palette_, alpha, first);
        if (std::all_of(first, first + width_, [&](uint32_t p) { return p == first[0]; })) {
            img.fill(first[0]);
        } else {
            for (int y = 1; y < height_; ++y)
                std::memcpy(img.scanLine(y), first, static_cast<size_t>(width_) * 4);
        }
        rowsNewer_ = false;
        return;
    }
    MaterializeRows();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
        auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
        // Comparing packed bytes is cheaper than decoding them. The first row has nothing above it
        // and is decoded.
        if (above && std::memcmp(row, above, rowBytes) == 0)
            std::memcpy(out, img.constScanLine(y - 1), static_cast<size_t>(width_) * 4);
        else DecodeRow(row, width_, PixelFormatBits(pf_), palette_, alpha, out);
        above = row;
    }
    rowsNewer_ = false;
}

// Creates the image, device and canvas on first use, then makes sure the image is up to date
// before handing out the canvas. Callers may keep the reference: the OnChanging handler pushes
// rows written in between before the next drawing.
TCanvas& TBitmap::Canvas() {
    if (!surface_) {
        surface_ = std::make_unique<Surface>();
        surface_->Device = std::make_unique<TQtCanvasDevice>(&surface_->Image);
        // The new image is empty, so the rows have to be pushed whatever was done before.
        rowsNewer_ = true;
    }
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(surface_->Device.get());
        // Rows written since the last drawing go to the image first.
        canvas_->OnChanging = [this](TObject&) {
            if (rowsNewer_) PushToDevice();
            deviceNewer_ = true;
        };
        canvas_->OnChange = [this](TObject&) { Changed(); };
    }
    if (rowsNewer_) PushToDevice();
    // Set even if the caller draws nothing, since later drawing cannot be ruled out; the cost is
    // one pull at the next read.
    deviceNewer_ = true;
    return *canvas_;
}

// To be called after rows are rewritten: the image must be refreshed, rows may differ from each
// other, and the decoded copy is out of date.
void TBitmap::Modified() {
    rowsNewer_ = true;
    rowsAlike_ = false;
    drawnValid_ = false;
    Changed();
}

// Resizes and keeps the overlapping part at the top left, with new area white. A bitmap without
// pixels takes a shorter way that stores one white row.
void TBitmap::SetSize(int w, int h) {
    // A bitmap whose rows were not allocated yet goes on even if the size matches.
    if (w == width_ && h == height_ && !bits_.empty()) return;
    w = std::max(w, 0);
    h = std::max(h, 0);
    PullFromDevice();
    const std::vector<uint32_t> old = ToArgb();
    const int ow = width_, oh = height_;
    if (old.empty()) {
        // Nothing to keep: every row is the same white row, encoded once
        // (a bitmap made for each picture of a chart comes this way). Where
        // that row is all 0xFF bytes, padding included (true colour without
        // a fourth byte), the rows are allocated so and not written twice.
        const int bits = PixelFormatBits(pf_);
        const int stride = BytesPerScanline(w, bits);
        // True at 24 bits and width 4, which fills 12 bytes with 0xFF. False at width 5, where a
        // padding byte is 0, and at 15 bits, where white is 0x7FFF.
        bool allFF = bits >= 15 && bits != 32 && w > 0 && h > 0;
        if (allFF) {
            std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
            const std::vector<uint32_t> white(static_cast<size_t>(w), kWhite);
            EncodeRow(white.data(), w, bits, nullptr, row.data());
            allFF = std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0xFF; });
        }
        Allocate(w, h, pf_, allFF ? 0xFF : 0, true);
        deviceNewer_ = false;
        if (w > 0 && h > 0 && !allFF) {
            const std::vector<uint32_t> white(static_cast<size_t>(w), kWhite);
            TNearest nearest(palette_);
            uint8_t* first = bits_.data();
            EncodeRow(white.data(), w, bits, &nearest, first);
            if (bits == 32 && !(pf_ == pf32bit && AlphaFormat == afDefined))
                for (int x = 0; x < w; ++x) first[4 * x + 3] = 0;
        }
        Modified();
        // Set after Modified, which clears it. PushToDevice then decodes one row in place of all.
        rowsAlike_ = true;
        return;
    }
    // The old pixels are already in a separate vector, so the rows may be thrown away here.
    Allocate(w, h, pf_);
    // Overlap kept, new pixels white.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, kWhite);
    // Copied row by row because the old and new widths differ.
    for (int y = 0; y < std::min(h, oh); ++y)
        std::copy_n(old.begin() + static_cast<ptrdiff_t>(y) * ow, std::min(w, ow),
                    px.begin() + static_cast<ptrdiff_t>(y) * w);
    FromArgb(w, h, px);
}

// Converts by way of ARGB: pixels are read in the old format before Allocate changes it, then
// encoded in the new one. Colours can be lost on the way to fewer bits.
void TBitmap::SetPixelFormat(TPixelFormat pf) {
    if (pf == pfCustom) throw EInvalidGraphicOperation("Unsupported pixel format");
    if (pf == pf_) return;
    PullFromDevice();
    const std::vector<uint32_t> px = ToArgb();
    // Makes Allocate install the default palette of the new depth and not keep one that happens to
    // fit.
    palette_.clear();
    Allocate(width_, height_, pf);
    FromArgb(width_, height_, px);
}

void TBitmap::SetMonochrome(bool mono) {
    if (mono == GetMonochrome()) return;
    if (mono) {
        PullFromDevice();
        const std::vector<uint32_t> px = ToArgb();
        // Set explicitly because Allocate would keep an existing two-colour palette. Each pixel
        // then becomes black or white, whichever is nearer: grey 128 becomes white.
        palette_ = DefaultPalette(1);
        Allocate(width_, height_, pf1bit);
        FromArgb(width_, height_, px);
    } else {
        // Going back to colour gives a 32-bit bitmap and drops the palette; the colours lost
        // earlier do not return.
        SetPixelFormat(pfDevice);
    }
}

// For writing. The flags are set before the caller has written anything, so the pointer must be
// used before the next drawing or decoding, and fetched again afterwards. Changed is not called;
// that is left to the caller.
uint8_t* TBitmap::ScanLine(int row) {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
    PullFromDevice();
    MaterializeRows();
    rowsNewer_ = true;
    rowsAlike_ = false;
    drawnValid_ = false;
    return bits_.data() + static_cast<size_t>(row) * stride_;
}

// For reading: drawn pixels are pulled, but the flags stay, so the decoded copy remains usable.
const uint8_t* TBitmap::ScanLine(int row) const {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
    PullFromDevice();
    MaterializeRows();
    return bits_.data() + static_cast<size_t>(row) * stride_;
}

// The stored indexes stay and take on the new colours. True-colour formats ignore the call.
void TBitmap::SetPalette(std::span<const TRGBQuad> palette) {
    const int bits = PixelFormatBits(pf_);
    if (bits > 8) return;
    if (palette.empty() || palette.size() > (1u << bits)) throw EInvalidGraphicOperation("Invalid palette size");
    // Pixels drawn earlier must be matched against the old palette before it is replaced.
    PullFromDevice();
    palette_.assign(palette.begin(), palette.end());
    Modified();
}

// Decodes the row from column 0 up to x, because DecodeRow cannot start inside a packed byte.
// Alpha is left out, and a position outside the bitmap gives CLR_INVALID.
TColor TBitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    std::vector<uint32_t> tmp(static_cast<size_t>(x) + 1);
    DecodeRow(ScanLine(y), x + 1, PixelFormatBits(pf_), palette_, false, tmp.data());
    return ArgbToColor(tmp[static_cast<size_t>(x)]);
}

// Positions outside the bitmap are ignored. At indexed depths the nearest palette colour is
// stored, not necessarily the one asked for.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const int bits = PixelFormatBits(pf_);
    uint8_t* row = ScanLine(y);
    TNearest nearest(palette_);
    const uint32_t p = ColorToArgb(color);
    // EncodeRow works from column 0; shift the row pointer to x for byte formats.
    if (bits >= 8) {
        const int bpp = bits == 15 ? 2 : bits / 8;
        EncodeRow(&p, 1, bits, &nearest, row + static_cast<size_t>(x) * bpp);
    } else {
        // Pixels of 1 and 4 bits share bytes, so the row up to x is decoded, changed and encoded
        // again.
        std::vector<uint32_t> px(static_cast<size_t>(x) + 1);
        DecodeRow(row, x + 1, bits, palette_, false, px.data());
        px[static_cast<size_t>(x)] = p;
        EncodeRow(px.data(), x + 1, bits, &nearest, row);
    }
    // Modified is not needed: ScanLine has already set the flags.
    Changed();
}

// All pixels top-down without padding, width_ to a row. A bitmap with a zero side gives an empty
// vector, which SetSize takes as nothing to keep. Alpha is opaque unless the bitmap is 32-bit with
// afDefined.
std::vector<uint32_t> TBitmap::ToArgb() const {
    std::vector<uint32_t> px(static_cast<size_t>(width_) * height_);
    if (px.empty()) return px;
    PullFromDevice();
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    for (int y = 0; y < height_; ++y)
        DecodeRow(RowToRead(y), width_, PixelFormatBits(pf_), palette_, alpha, px.data() + static_cast<size_t>(y) * width_);
    return px;
}

// On false the output arguments are left as they were.
bool TBitmap::ToArgb32(std::vector<uint32_t>& argb, int& width, int& height) const {
    if (Empty()) return false;
    argb = ToArgb();
    width = width_;
    height = height_;
    return true;
}

// Replaces the pixels, keeping the pixel format, and the palette where it fits. Both checks come
// before any change. Extra entries in argb are ignored.
void TBitmap::FromArgb(int width, int height, std::span<const uint32_t> argb) {
    CheckDimensions(width, height);
    if (argb.size() < static_cast<size_t>(width) * height) throw EInvalidGraphicOperation("Too few pixels");
    // The size comparison also catches deferred rows, where bits_ holds one row and the loop below
    // would write past it.
    if (width != width_ || height != height_ || bits_.size() != static_cast<size_t>(stride_) * height)
        Allocate(width, height, pf_);
    // Everything is overwritten, so pixels still waiting in the image must not be pulled over the
    // new ones.
    deviceNewer_ = false;
    TNearest nearest(palette_);
    const int bits = PixelFormatBits(pf_);
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
        EncodeRow(argb.data() + static_cast<size_t>(y) * width, width, bits, &nearest, row);
        if (bits == 32 && !alpha)
            for (int x = 0; x < width; ++x) row[4 * x + 3] = 0;
    }
    Modified();
}

// The readers end with this: they fill a temporary and exchange it. Transparency settings and
// IgnorePalette are not exchanged, so a loaded bitmap keeps its own.
void TBitmap::Swap(TBitmap& o) {
    // Surfaces and canvases stay with their bitmaps, since the canvas handlers hold this pointer.
    // Drawn pixels therefore have to be in the rows before the exchange.
    PullFromDevice();
    o.PullFromDevice();
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    std::swap(pf_, o.pf_);
    std::swap(stride_, o.stride_);
    std::swap(bits_, o.bits_);
    std::swap(rowsDeferred_, o.rowsDeferred_);
    std::swap(palette_, o.palette_);
    std::swap(PixelsPerMeterX, o.PixelsPerMeterX);
    std::swap(PixelsPerMeterY, o.PixelsPerMeterY);
    std::swap(AlphaFormat, o.AlphaFormat);
    // Both images now show the other bitmap's pixels and must be pushed again.
    Modified();
    o.Modified();
}

// Without a fixed colour, the bottom left pixel decides.
TColor TBitmap::GetTransparentColor() const {
    if (TransparentMode == tmFixed) return transparentColor_;
    if (Empty()) return 0;
    return GetPixel(0, height_ - 1);
}

// clDefault returns to taking the colour from the bitmap.
void TBitmap::SetTransparentColor(TColor c) {
    transparentColor_ = c;
    TransparentMode = c == clDefault ? tmAuto : tmFixed;
}

void TBitmap::Assign(const TPersistent& source) {
    if (const auto* b = dynamic_cast<const TBitmap*>(&source)) {
        if (b == this) return;
        // The copy below takes rows, so anything drawn on the source must be there first.
        b->PullFromDevice();
        width_ = b->width_;
        height_ = b->height_;
        pf_ = b->pf_;
        stride_ = b->stride_;
        bits_ = b->bits_;
        // Copied along with bits_, since a single stored row means all of them while this is set.
        rowsDeferred_ = b->rowsDeferred_;
        palette_ = b->palette_;
        PixelsPerMeterX = b->PixelsPerMeterX;
        PixelsPerMeterY = b->PixelsPerMeterY;
        IgnorePalette = b->IgnorePalette;
        AlphaFormat = b->AlphaFormat;
        TransparentMode = b->TransparentMode;
        transparentColor_ = b->transparentColor_;
        Transparent = b->Transparent;
        // Whatever had been drawn on this bitmap is dropped, not pulled over the copied rows.
        deviceNewer_ = false;
        Modified();
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
        // Any other picture is drawn onto a white bitmap of its size.
        palette_.clear();
        Allocate(g->GetWidth(), g->GetHeight(), pf24bit);
        std::vector<uint32_t> white(static_cast<size_t>(width_) * height_, kWhite);
        // Fills the new rows and clears deviceNewer_, so old drawing cannot come back; StretchDraw
        // then paints over the white.
        FromArgb(width_, height_, white);
        if (!g->Empty()) Canvas().StretchDraw(Rect(0, 0, width_, height_), *g);
        return;
    }
    TGraphic::Assign(source);
}

// As ToArgb, kept: a map or a picture drawn at every repaint is decoded
// once, and again only after its rows have changed.
const uint32_t* TBitmap::DrawnPixels() const {
    PullFromDevice();
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    // AlphaFormat is a plain member that can change without a call, so the cache also remembers
    // the setting it was decoded with. The pointer is good until the rows change and are decoded
    // again.
    if (drawnValid_ && drawnAlpha_ == alpha) return drawn_.data();
    // Not cleared first: every pixel is written.
    drawn_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        DecodeRow(RowToRead(y), width_, PixelFormatBits(pf_), palette_, alpha, drawn_.data() + static_cast<size_t>(y) * width_);
    drawnValid_ = true;
    drawnAlpha_ = alpha;
    return drawn_.data();
}

// Three ways: 24-bit rows go straight to a device that takes them, other opaque bitmaps go as
// decoded 32-bit pixels, and transparent ones are combined with the target through a mask.
void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    if (pf_ == pf24bit && !Transparent) {
        // A device that keeps 24-bit rows takes them as they are.
        if (auto* rows24 = dynamic_cast<IDib24Device*>(canvas.Device())) {
            PullFromDevice();
            MaterializeRows();
            struct TWithdraw {
                IDib24Device* Device;
                // A destructor, so that the device forgets the pointer even when StretchDIBits
                // throws.
                ~TWithdraw() { Device->ExpectDib24(nullptr); }
            } withdraw{rows24};
            rows24->ExpectDib24(bits_.data());
            canvas.StretchDIBits(rect, Rect(0, 0, width_, height_), TDibView{width_, height_, stride_, bits_.data()},
                                 SRCCOPY);
            return;
        }
    }
    const size_t count = static_cast<size_t>(width_) * height_;
    const uint32_t* px = DrawnPixels();
    TDibView v{width_, height_, width_ * 4, reinterpret_cast<const uint8_t*>(px)};
    const TRect src = Rect(0, 0, width_, height_);
    if (!Transparent) {
        canvas.StretchDIBits(rect, src, v, SRCCOPY);
        return;
    }
    // Transparent colour: destination kept where the mask is white.
    const uint32_t key = ColorToArgb(GetTransparentColor()) & 0xFFFFFF;
    std::vector<uint32_t> mask(count);
    for (size_t i = 0; i < count; ++i) mask[i] = (px[i] & 0xFFFFFF) == key ? kWhite : 0xFF000000u;
    TDibView m{width_, height_, width_ * 4, reinterpret_cast<const uint8_t*>(mask.data())};
    // XOR, AND, XOR with the same rectangles. For target 0xF0 and source 0x3C the first step gives
    // 0xCC. Under white it stays and the last step gives 0xF0 again; under black it becomes 0 and
    // the last step gives 0x3C. All three steps are needed, in this order.
    canvas.StretchDIBits(rect, src, v, SRCINVERT);
    canvas.StretchDIBits(rect, src, m, SRCAND);
    canvas.StretchDIBits(rect, src, v, SRCINVERT);
}

// ---- BMP ---------------------------------------------------------------------------
namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A short read is an error, so callers can use the whole buffer afterwards.
void ReadExact(TStream& s, void* buf, size_t n) {
    if (s.Read(buf, n) != n) throw EInvalidGraphic("Bitmap image is not valid");
}

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Run-length data into top-down palette indexes (one byte per pixel).
void DecodeRle(const uint8_t* d, size_t n, int w, int h, bool four, std::vector<uint8_t>& idx) {
    // Pixels that the data skips or leaves out keep index 0.
    idx.assign(static_cast<size_t>(w) * h, 0);
    int x = 0, y = 0;  // y counts from the bottom
    size_t i = 0;
    auto put = [&](uint8_t v) {
        // Writes outside the picture are dropped, but x still moves on, so a literal run may pass
        // the right edge without harm.
        if (x < w && y < h) idx[static_cast<size_t>(h - 1 - y) * w + x] = v;
        ++x;
    };
    while (i + 1 < n && y < h) {
        const uint8_t count = d[i], code = d[i + 1];
        i += 2;
        if (count > 0) {
            // A 4-bit run alternates its two halves, high first: count 5 with code 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int k = 0; k < count && x < w; ++k) put(four ? ((k & 1) ? (code & 0xF) : (code >> 4)) : code);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) break;
        else if (code == 2) {
            // A jump: the next two bytes move right and up, leaving the pixels between at 0.
            if (i + 1 >= n) break;
            x += d[i];
            y += d[i + 1];
            i += 2;
        } else {
            // Literal pixels, one per byte, or two per byte at 4 bits: code 5 then takes 3 bytes.
            const size_t bytes = four ? (code + 1) / 2 : code;
            if (i + bytes > n) break;
            for (int k = 0; k < code; ++k) {
                const uint8_t b = d[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
            }
            // Literal data is padded to an even length, so 3 bytes advance the position by 4.
            i += (bytes + 1) & ~size_t{1};
        }
    }
}

// Scales the bits under a colour mask to 0..255. For 0x7E0 Shift is 5 and Max is 63, so a field of
// 32 gives 32 * 255 / 63 = 129.
struct TMask {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    explicit TMask(uint32_t m) : Mask(m) {
        if (m) {
            Shift = std::countr_zero(m);
            Max = m >> Shift;
        }
    }
    // An empty mask has Max 0 and gives 0, which also avoids dividing by zero.
    uint8_t Get(uint32_t v) const { return Max ? static_cast<uint8_t>(((v & Mask) >> Shift) * 255 / Max) : 0; }
};

}  // namespace

// Reads headers, masks, palette and pixels in the order they are stored, checking sizes before
// memory is taken for them. Rows whose layout matches one of the bitmap formats are copied;
// run-length data and unusual masks are converted. The result goes into bmp by Swap at the very
// end.
void ReadBmp(TStream& s, TBitmap& bmp) {
    // The pixel offset counts from here, so a BMP may sit in the middle of a stream.
    const int64_t start = s.GetPosition();
    uint8_t fh[14];
    ReadExact(s, fh, 14);
    if (fh[0] != 'B' || fh[1] != 'M') Invalid();
    const uint32_t offBits = U32(fh + 10);
    uint8_t hs[4];
    ReadExact(s, hs, 4);
    const uint32_t hdrSize = U32(hs);
    // 12 is the old core header. The upper limit bounds the allocation below.
    if (hdrSize != 12 && (hdrSize < 40 || hdrSize > 1024)) Invalid();
    std::vector<uint8_t> hdr(hdrSize);
    std::memcpy(hdr.data(), hs, 4);
    ReadExact(s, hdr.data() + 4, hdrSize - 4);

    int64_t w, h;
    int bpp;
    uint32_t comp = BI_RGB, clrUsed = 0;
    int32_t ppmX = 0, ppmY = 0;
    bool topDown = false;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool core = hdrSize == 12;
    if (core) {
        w = U16(hdr.data() + 4);
        h = U16(hdr.data() + 6);
        bpp = U16(hdr.data() + 10);
    } else {
        w = static_cast<int32_t>(U32(hdr.data() + 4));
        const int32_t hh = static_cast<int32_t>(U32(hdr.data() + 8));
        if (hh == INT32_MIN) Invalid();
        // A negative height means the rows are stored from the top.
        topDown = hh < 0;
        h = topDown ? -static_cast<int64_t>(hh) : hh;
        bpp = U16(hdr.data() + 14);
        comp = U32(hdr.data() + 16);
        ppmX = static_cast<int32_t>(U32(hdr.data() + 24));
        ppmY = static_cast<int32_t>(U32(hdr.data() + 28));
        clrUsed = U32(hdr.data() + 32);
        // Longer headers contain the masks: 52 bytes have room for three, 56 for the alpha mask
        // too.
        if (hdrSize >= 52)
            for (int k = 0; k < (hdrSize >= 56 ? 4 : 3); ++k) masks[k] = U32(hdr.data() + 40 + 4 * k);
    }
    if (U16(hdr.data() + (core ? 8 : 12)) != 1) Invalid();  // planes
    if (w <= 0 || h <= 0) Invalid();
    CheckDimensions(w, h);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid();
    if (core && (bpp == 16 || bpp == 32)) Invalid();
    switch (comp) {
        case BI_RGB: break;
        case BI_RLE8:
            if (bpp != 8 || topDown) Invalid();
            break;
        case BI_RLE4:
            if (bpp != 4 || topDown) Invalid();
            break;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            if (bpp != 16 && bpp != 32) Invalid();
            // After a 40-byte header the masks follow as separate data and must be read before the
            // palette or pixels.
            if (hdrSize == 40) {
                uint8_t m[16];
                const int n = comp == BI_ALPHABITFIELDS ? 4 : 3;
                ReadExact(s, m, static_cast<size_t>(4 * n));
                for (int k = 0; k < n; ++k) masks[k] = U32(m + 4 * k);
            }
            break;
        default: Invalid();
    }

    std::vector<TRGBQuad> palette;
    if (bpp <= 8) {
        const uint32_t maxColors = 1u << bpp;
        // A count up to 256 is tolerated at any depth and cut to what the depth allows: 200
        // colours at 4 bits become 16, while 300 are refused.
        if (clrUsed > 256 && clrUsed > maxColors) Invalid();
        // Zero stands for a full palette.
        const uint32_t n = clrUsed == 0 ? maxColors : std::min(clrUsed, maxColors);
        // Core files have no fourth byte in their palette entries.
        const size_t entry = core ? 3 : 4;
        std::vector<uint8_t> raw(n * entry);
        ReadExact(s, raw.data(), raw.size());
        palette.resize(n);
        for (uint32_t k = 0; k < n; ++k)
            palette[k] = TRGBQuad{raw[k * entry], raw[k * entry + 1], raw[k * entry + 2], 0};
    }

    // Pixel data from the offset the file header names (or right here).
    const int64_t here = s.GetPosition();
    if (offBits != 0) {
        // An offset inside the headers cannot be right.
        if (offBits < 14 + hdrSize) Invalid();
        // Seeks just when there is a gap or overlap.
        if (start + offBits != here) s.SetPosition(start + offBits);
    }
    const int64_t avail = s.GetSize() - s.GetPosition();
    const int fileStride = BytesPerScanline(static_cast<int>(w), bpp);

    TPixelFormat pf;
    // Stays true while file rows have the same byte layout as the bitmap's own.
    bool rawCopy = true;
    const TMask mr(masks[0]), mg(masks[1]), mb(masks[2]), ma(masks[3]);
    switch (bpp) {
        case 1: pf = pf1bit; break;
        case 4: pf = pf4bit; break;
        case 8: pf = pf8bit; break;
        case 16:
            // Without masks, 16-bit pixels are 5-5-5, the same as pf15bit.
            if (comp == BI_RGB || (masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F)) pf = pf15bit;
            else if (masks[0] == 0xF800 && masks[1] == 0x7E0 && masks[2] == 0x1F) pf = pf16bit;
            else {
                // Other 16-bit layouts have no format here and are converted to 24 bits.
                pf = pf24bit;
                rawCopy = false;
            }
            break;
        case 24: pf = pf24bit; break;
        default:
            pf = pf32bit;
            if (comp != BI_RGB && !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) rawCopy = false;
            break;
    }

    std::vector<uint8_t> data;
    if (comp == BI_RLE8 || comp == BI_RLE4) {
        const uint32_t sizeImage = core ? 0 : U32(hdr.data() + 20);
        // Run-length data has no size of its own to compute, so the header must give it, within
        // what the stream holds.
        if (sizeImage == 0 || sizeImage > avail) Invalid();
        // Runs expand at most 255 pixels per 2 bytes; larger claims come
        // from damaged headers and would only allocate.
        if (w * h > static_cast<int64_t>(sizeImage) * 256) Invalid();
        data.resize(sizeImage);
        ReadExact(s, data.data(), sizeImage);
        std::vector<uint8_t> idx;
        DecodeRle(data.data(), data.size(), static_cast<int>(w), static_cast<int>(h), comp == BI_RLE4, idx);
        // Stored as 8-bit indexes; 4-bit files go back to 4 bits.
        std::vector<uint32_t> px(idx.size());
        for (size_t k = 0; k < idx.size(); ++k)
            px[k] = idx[k] < palette.size() ? QuadToArgb(palette[idx[k]]) : 0xFF000000u;
        TBitmap tmp(0, 0, pf);
        // The palette goes in first: Allocate keeps it, and FromArgb matches colours against it.
        tmp.SetPalette(palette);
        tmp.FromArgb(static_cast<int>(w), static_cast<int>(h), px);
        // Rewrite the indexes exactly (nearest colour could pick an earlier duplicate).
        for (int y = 0; y < h; ++y) {
            uint8_t* row = tmp.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const uint8_t v = idx[static_cast<size_t>(y) * w + x];
                if (bpp == 8) row[x] = v;
                else
                    row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0xF))
                                          : static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
            }
        }
        tmp.PixelsPerMeterX = ppmX;
        tmp.PixelsPerMeterY = ppmY;
        bmp.Swap(tmp);
        return;
    }

    // Checked before the buffer is sized, so a large claim in the header fails without allocating.
    const int64_t need = static_cast<int64_t>(fileStride) * h;
    if (need > avail) Invalid();
    data.resize(static_cast<size_t>(need));
    ReadExact(s, data.data(), data.size());

    TBitmap tmp(0, 0, pf);
    // Set before SetSize, which looks for white in it.
    if (!palette.empty()) tmp.SetPalette(palette);
    if (rawCopy) {
        tmp.SetSize(static_cast<int>(w), static_cast<int>(h));
        for (int y = 0; y < h; ++y) {
            // Bitmap rows run from the top, file rows usually from the bottom: with h = 10, row 0
            // comes from file row 9. The strides agree, as 15 and 16 bits are padded alike.
            const int64_t fileRow = topDown ? y : h - 1 - y;
            std::memcpy(tmp.ScanLine(y), data.data() + fileRow * fileStride, static_cast<size_t>(fileStride));
        }
        if (pf == pf32bit && comp == BI_ALPHABITFIELDS) tmp.AlphaFormat = afDefined;
    } else {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = data.data() + (topDown ? y : h - 1 - y) * fileStride;
            for (int x = 0; x < w; ++x) {
                const uint32_t v = bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                // Without an alpha mask the pixels are opaque.
                const uint8_t a = masks[3] ? ma.Get(v) : 0xFF;
                px[static_cast<size_t>(y) * w + x] =
                    (static_cast<uint32_t>(a) << 24) | (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
            }
        }
        // Must precede FromArgb, which zeroes the fourth byte unless alpha is defined.
        if (masks[3] && pf == pf32bit) tmp.AlphaFormat = afDefined;
        tmp.FromArgb(static_cast<int>(w), static_cast<int>(h), px);
    }
    tmp.PixelsPerMeterX = ppmX;
    tmp.PixelsPerMeterY = ppmY;
    bmp.Swap(tmp);
}

// Writes a 40-byte header, masks where needed, the palette, then the rows from the bottom up. The
// rows already have the file's padding, so they are copied whole.
void WriteBmp(TStream& s, const TBitmap& bmp) {
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    const int bits = bmp.BitsPerPixel();
    const int fileBits = bits == 15 ? 16 : bits;
    const uint32_t stride = static_cast<uint32_t>(BytesPerScanline(w, bits));
    const auto& pal = bmp.GetPalette();
    // Uncompressed 16-bit data would be read as 5-5-5, so 5-6-5 has to state its masks. 15 bits
    // need none.
    const bool masks = bits == 16;
    // With 256 colours this is 14 + 40 + 1024 = 1078; at 16 bits it is 66.
    const uint32_t offBits = 14 + 40 + (masks ? 12 : 0) + static_cast<uint32_t>(pal.size()) * 4;
    const uint32_t sizeImage = stride * static_cast<uint32_t>(h);
    // The whole file in one buffer of its final size, written in one go.
    std::vector<uint8_t> out(static_cast<size_t>(offBits) + sizeImage);
    uint8_t* p = out.data();
    auto put16 = [&p](uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p += 2;
    };
    auto put32 = [&p](uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
        p += 4;
    };
    *p++ = 'B';
    *p++ = 'M';
    put32(offBits + sizeImage);
    put32(0);
    put32(offBits);
    put32(40);
    put32(static_cast<uint32_t>(w));
    put32(static_cast<uint32_t>(h));
    put16(1);
    put16(static_cast<uint16_t>(fileBits));
    put32(masks ? BI_BITFIELDS : BI_RGB);
    put32(sizeImage);
    put32(static_cast<uint32_t>(bmp.PixelsPerMeterX));
    put32(static_cast<uint32_t>(bmp.PixelsPerMeterY));
    // The real number of colours, so a palette shorter than the depth allows is read back at its
    // length.
    put32(static_cast<uint32_t>(pal.size()));
    put32(0);
    if (masks) {
        put32(0xF800);
        put32(0x07E0);
        put32(0x001F);
    }
    for (const auto& q : pal) {
        *p++ = q.Blue;
        *p++ = q.Green;
        *p++ = q.Red;
        *p++ = 0;
    }
    for (int y = h - 1; y >= 0; --y) {
        std::memcpy(p, bmp.ScanLine(y), stride);
        p += stride;
    }
    s.WriteBuffer(out.data(), out.size());
}

void TBitmap::LoadFromStream(TStream& s) { ReadBmp(s, *this); }

void TBitmap::SaveToStream(TStream& s) const { WriteBmp(s, *this); }

void TBitmap::LoadFromFile(const std::string& path) {
    TFileStream f(path, TFileMode::fmOpenRead);
    LoadFromStream(f);
}

void TBitmap::SaveToFile(const std::string& path) const {
    // Encoded into memory, then written through a temporary file: a failure
    // anywhere leaves the old file as it was.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(path);
}

// ---- PNG ---------------------------------------------------------------------------
void TBitmap::LoadFromPngStream(TStream& s) {
    // The rest of the stream is taken as the PNG, so nothing may follow it.
    const int64_t n = s.GetSize() - s.GetPosition();
    if (n <= 0 || n > (int64_t{1} << 30)) throw EInvalidGraphic("PNG image is not valid");
    QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
    ReadExact(s, bytes.data(), static_cast<size_t>(n));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "png");
    // The size comes from the header, which lets the limit be checked before the pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) throw EInvalidGraphic("PNG image is not valid");
    CheckDimensions(size.width(), size.height());
    QImage img;
    if (!reader.read(&img) || img.isNull()) throw EInvalidGraphic("PNG image is not valid");
    const bool alpha = img.hasAlphaChannel();
    // Both formats hold 0xAARRGGBB words, so the rows can be copied directly into px.
    img = img.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    TBitmap tmp(0, 0, alpha ? pf32bit : pf24bit);
    // Set before FromArgb, which would otherwise clear the alpha bytes.
    tmp.AlphaFormat = alpha ? afDefined : afIgnored;
    std::vector<uint32_t> px(static_cast<size_t>(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * img.width(), img.constScanLine(y),
                    static_cast<size_t>(img.width()) * 4);
    tmp.FromArgb(img.width(), img.height(), px);
    tmp.PixelsPerMeterX = img.dotsPerMeterX();
    tmp.PixelsPerMeterY = img.dotsPerMeterY();
    Swap(tmp);
}

void TBitmap::SavePngToStream(TStream& s) const {
    const bool alpha = pf_ == pf32bit && AlphaFormat == afDefined;
    const std::vector<uint32_t> px = ToArgb();
    // A QImage with a zero side cannot be saved, so an empty bitmap is written with at least one
    // white pixel.
    QImage img(std::max(width_, 1), std::max(height_, 1), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(kWhite);
    for (int y = 0; y < height_; ++y)
        std::memcpy(img.scanLine(y), px.data() + static_cast<size_t>(y) * width_, static_cast<size_t>(width_) * 4);
    if (PixelsPerMeterX > 0) img.setDotsPerMeterX(PixelsPerMeterX);
    if (PixelsPerMeterY > 0) img.setDotsPerMeterY(PixelsPerMeterY);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "PNG")) throw EInvalidGraphicOperation("Cannot write PNG image");
    s.WriteBuffer(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// ---- JPEG --------------------------------------------------------------------------
namespace {

struct TJpegError {
    // Has to be the first member: libjpeg knows this part alone, and JpegErrorExit casts its
    // address back to the whole struct.
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this does not return. It jumps back to the setjmp in RunDecode or
// RunEncode, which then return false.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->Message);
    std::longjmp(e->Jump, 1);
}
// Keeps libjpeg's warnings and traces off the error output.
void JpegSilent(j_common_ptr, int) {}

// State that must survive a long jump lives in one heap object reached
// through a pointer that is never changed after setjmp.
struct TJpegDecode {
    jpeg_decompress_struct Info{};
    TJpegError Err{};
    std::vector<uint32_t> Pixels;
    std::vector<uint8_t> Row;
    int Width = 0, Height = 0;
    // Tells DecodeJpeg whether Info was set up and has to be destroyed.
    bool Created = false;
};

// Returns false on any failure and leaves releasing to DecodeJpeg. The buffers belong to d and not
// to this function, because a long jump skips the destructors of locals.
bool RunDecode(TJpegDecode* d, const uint8_t* data, size_t size) {
    d->Info.err = jpeg_std_error(&d->Err.Mgr);
    d->Err.Mgr.error_exit = JpegErrorExit;
    d->Err.Mgr.emit_message = JpegSilent;
    // Must be in place before the first libjpeg call that can fail.
    if (setjmp(d->Err.Jump)) return false;
    jpeg_create_decompress(&d->Info);
    d->Created = true;
    jpeg_mem_src(&d->Info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d->Info, TRUE) != JPEG_HEADER_OK) return false;
    const int64_t w = d->Info.image_width, h = d->Info.image_height;
    if (w <= 0 || h <= 0 || w * h > kMaxBitmapPixels) return false;
    // Even a flat picture needs some bytes per 8 x 8 block; a header claiming
    // far more pixels than the data can hold is damaged.
    if (w * h > static_cast<int64_t>(size) * 4096) return false;
    // libjpeg does not turn CMYK into RGB, so such pictures come out with four components and are
    // converted in the loop below.
    d->Info.out_color_space =
        d->Info.jpeg_color_space == JCS_CMYK || d->Info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d->Info);
    const int comps = d->Info.output_components;
    if ((comps != 3 && comps != 4) || d->Info.output_width != w || d->Info.output_height != h) return false;
    d->Width = static_cast<int>(w);
    d->Height = static_cast<int>(h);
    d->Pixels.resize(static_cast<size_t>(w * h));
    d->Row.resize(static_cast<size_t>(w) * comps);
    while (d->Info.output_scanline < d->Info.output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = static_cast<int>(d->Info.output_scanline);
        JSAMPROW row = d->Row.data();
        if (jpeg_read_scanlines(&d->Info, &row, 1) != 1) return false;
        uint32_t* out = d->Pixels.data() + static_cast<size_t>(y) * d->Width;
        for (int x = 0; x < d->Width; ++x) {
            const uint8_t* p = d->Row.data() + static_cast<size_t>(x) * comps;
            unsigned r = p[0], g = p[1], b = p[2];
            if (comps == 4) {  // inverted CMYK as the usual writers store it
                const unsigned k = p[3];
                // Inverted values mean that 255 is no ink, so colour and black simply multiply:
                // 200 with k = 128 gives 100.
                r = r * k / 255;
                g = g * k / 255;
                b = b * k / 255;
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&d->Info);
    return true;
}

struct TJpegEncode {
    jpeg_compress_struct Info{};
    TJpegError Err{};
    // Allocated by libjpeg with malloc; EncodeJpeg releases it with free.
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
    std::vector<uint8_t> Row;
    bool Created = false;
};

// Works like RunDecode: errors jump back and give false, and EncodeJpeg cleans up. Alpha is
// ignored.
bool RunEncode(TJpegEncode* e, const std::vector<uint32_t>& px, int w, int h, int quality, bool gray) {
    e->Info.err = jpeg_std_error(&e->Err.Mgr);
    e->Err.Mgr.error_exit = JpegErrorExit;
    if (setjmp(e->Err.Jump)) return false;
    jpeg_create_compress(&e->Info);
    e->Created = true;
    jpeg_mem_dest(&e->Info, &e->Out, &e->OutSize);
    e->Info.image_width = static_cast<JDIMENSION>(w);
    e->Info.image_height = static_cast<JDIMENSION>(h);
    e->Info.input_components = gray ? 1 : 3;
    e->Info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&e->Info);
    jpeg_set_quality(&e->Info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&e->Info, TRUE);
    // Sized for three bytes per pixel; grey output fills the first third.
    e->Row.resize(static_cast<size_t>(w) * 3);
    while (e->Info.next_scanline < e->Info.image_height) {
        const uint32_t* in = px.data() + static_cast<size_t>(e->Info.next_scanline) * w;
        for (int x = 0; x < w; ++x) {
            const unsigned r = (in[x] >> 16) & 0xFF, g = (in[x] >> 8) & 0xFF, b = in[x] & 0xFF;
            // The weights add up to 1000 and 500 rounds to nearest, so white stays 255 and pure
            // red gives 76.
            if (gray) e->Row[x] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
            else {
                e->Row[3 * x] = r;
                e->Row[3 * x + 1] = g;
                e->Row[3 * x + 2] = b;
            }
        }
        JSAMPROW row = e->Row.data();
        jpeg_write_scanlines(&e->Info, &row, 1);
    }
    jpeg_finish_compress(&e->Info);
    return true;
}

}  // namespace

// Checks the two start bytes, then decodes to a 24-bit bitmap. On failure out is not touched.
void DecodeJpeg(const uint8_t* data, size_t size, TBitmap& out) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) throw EInvalidGraphic("JPEG image is not valid");
    auto d = std::make_unique<TJpegDecode>();
    const bool ok = RunDecode(d.get(), data, size);
    // Done before the throw, so the library's memory is released on both paths.
    if (d->Created) jpeg_destroy_decompress(&d->Info);
    if (!ok) throw EInvalidGraphic("JPEG image is not valid");
    TBitmap tmp(0, 0, pf24bit);
    tmp.FromArgb(d->Width, d->Height, d->Pixels);
    out.Swap(tmp);
}

std::string EncodeJpeg(const TBitmap& bmp, int quality, bool grayscale) {
    if (bmp.Empty()) throw EInvalidGraphicOperation("Cannot compress an empty image");
    const std::vector<uint32_t> px = bmp.ToArgb();
    auto e = std::make_unique<TJpegEncode>();
    const bool ok = RunEncode(e.get(), px, bmp.GetWidth(), bmp.GetHeight(), quality, grayscale);
    if (e->Created) jpeg_destroy_compress(&e->Info);
    std::string out;
    if (ok && e->Out) out.assign(reinterpret_cast<const char*>(e->Out), e->OutSize);
    // Freed on failure as well; a null pointer is fine here.
    std::free(e->Out);
    if (!ok) throw EInvalidGraphicOperation("Cannot compress JPEG image");
    return out;
}

// clang-format off
QMX_BEGIN_CLASS(TJPEGImage, TGraphic)
QMX_END_CLASS()
// clang-format on

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Decodes before any member changes, so an unreadable picture leaves the object as it was. The
// compressed bytes are kept for saving.
void TJPEGImage::LoadFromStream(TStream& s) {
    const int64_t n = s.GetSize() - s.GetPosition();
    if (n <= 0 || n > (int64_t{1} << 30)) throw EInvalidGraphic("JPEG image is not valid");
    std::string data(static_cast<size_t>(n), '\0');
    ReadExact(s, data.data(), data.size());
    auto bmp = std::make_unique<TBitmap>();
    DecodeJpeg(reinterpret_cast<const uint8_t*>(data.data()), data.size(), *bmp);
    data_ = std::move(data);
    width_ = bmp->GetWidth();
    height_ = bmp->GetHeight();
    bitmap_ = std::move(bmp);
    Changed();
}

// Writes the stored bytes again without recompressing, so saving costs no quality.
void TJPEGImage::SaveToStream(TStream& s) const {
    if (!data_.empty()) s.WriteBuffer(data_.data(), data_.size());
}

// Decodes on first use after Compress or Assign has dropped the bitmap. The reference is good
// until the picture changes again.
const TBitmap& TJPEGImage::Bitmap() const {
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        if (!data_.empty()) DecodeJpeg(reinterpret_cast<const uint8_t*>(data_.data()), data_.size(), *bitmap_);
    }
    return *bitmap_;
}

void TJPEGImage::Compress(const TBitmap& source) {
    data_ = EncodeJpeg(source, CompressionQuality, Grayscale);
    width_ = source.GetWidth();
    height_ = source.GetHeight();
    // Dropped so that Bitmap shows the compressed result and not the source.
    bitmap_.reset();
    Changed();
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!Empty()) Bitmap().Draw(canvas, rect);
}

// Another JPEG is copied as bytes and decoded when needed; a bitmap is compressed with this
// object's own settings.
void TJPEGImage::Assign(const TPersistent& source) {
    if (const auto* j = dynamic_cast<const TJPEGImage*>(&source)) {
        if (j == this) return;
        data_ = j->data_;
        width_ = j->width_;
        height_ = j->height_;
        CompressionQuality = j->CompressionQuality;
        Grayscale = j->Grayscale;
        bitmap_.reset();
        Changed();
        return;
    }
    if (const auto* b = dynamic_cast<const TBitmap*>(&source)) {
        Compress(*b);
        return;
    }
    TGraphic::Assign(source);
}

// ---- icons -------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TIcon, TGraphic)
QMX_END_CLASS()
// clang-format on

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

int TIcon::GetWidth() const { return image_ ? image_->GetWidth() : 0; }
int TIcon::GetHeight() const { return image_ ? image_->GetHeight() : 0; }

namespace {

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic("Icon image is not valid"); }

// One icon image: a PNG, or a DIB of double height (colour rows, then the
// 1-bit AND mask) without file header.
std::unique_ptr<TBitmap> DecodeIconImage(const uint8_t* d, size_t n) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto img = std::make_unique<TBitmap>();
    if (n >= 8 && std::memcmp(d, kPng, 8) == 0) {
        TMemoryStream m(std::string_view(reinterpret_cast<const char*>(d), n));
        img->LoadFromPngStream(m);
        // A PNG without alpha was loaded as 24 bits. With afIgnored its pixels read as opaque, so
        // TIcon::Draw paints all of them.
        if (img->GetPixelFormat() != pf32bit) {
            img->SetPixelFormat(pf32bit);
            img->AlphaFormat = afIgnored;
        }
        return img;
    }
    if (n < 40 || U32(d) != 40) InvalidIcon();
    const int32_t w = static_cast<int32_t>(U32(d + 4)), h2 = static_cast<int32_t>(U32(d + 8));
    const int bpp = U16(d + 14);
    // The stored height covers both parts, so it must be even: 64 means a picture 32 high.
    if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || (h2 & 1)) InvalidIcon();
    const int h = h2 / 2;
    // Rebuild a BMP file of the colour part and let the BMP reader check it.
    const uint32_t colors = bpp <= 8 ? (U32(d + 32) ? std::min<uint32_t>(U32(d + 32), 1u << bpp) : (1u << bpp)) : 0;
    const size_t paletteBytes = static_cast<size_t>(colors) * 4;
    const size_t xorBytes = static_cast<size_t>(BytesPerScanline(w, bpp)) * h;
    const size_t andStride = static_cast<size_t>(BytesPerScanline(w, 1));
    // The colour part must be complete, as it is copied from the data below.
    if (40 + paletteBytes + xorBytes > n) InvalidIcon();
    std::string file(14, '\0');
    std::string info(reinterpret_cast<const char*>(d), 40);
    // Halved to leave the mask out. At most 1024, so two bytes are enough.
    info[8] = static_cast<char>(h & 0xFF);
    info[9] = static_cast<char>((h >> 8) & 0xFF);
    info[10] = info[11] = 0;
    info[16] = info[17] = info[18] = info[19] = 0;  // uncompressed
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t off = 14 + 40 + static_cast<uint32_t>(paletteBytes);
    // The offset to the pixels. The file size field stays 0, which ReadBmp does not look at.
    for (int k = 0; k < 4; ++k) file[10 + k] = static_cast<char>((off >> (8 * k)) & 0xFF);
    file += info;
    file.append(reinterpret_cast<const char*>(d + 40), paletteBytes + xorBytes);
    TMemoryStream m(file);
    TBitmap colour;
    ReadBmp(m, colour);
    std::vector<uint32_t> px = colour.ToArgb();
    if (bpp == 32) {
        // The stored fourth bytes are alpha when any of them is set.
        const uint8_t* rows = d + 40 + paletteBytes;
        const size_t stride = static_cast<size_t>(BytesPerScanline(w, 32));
        // With all fourth bytes zero the picture would be invisible, so they are then taken as
        // unused and the AND mask decides.
        bool any = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) any |= rows[(h - 1 - y) * stride + 4 * x + 3] != 0;
        if (any)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px[static_cast<size_t>(y) * w + x] = (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) |
                        (static_cast<uint32_t>(rows[(h - 1 - y) * stride + 4 * x + 3]) << 24);
        // Real alpha replaces the mask.
        if (any) goto done;
    }
    // A missing or cut-off mask is tolerated; the pixels then stay opaque.
    if (40 + paletteBytes + xorBytes + andStride * h <= n) {
        const uint8_t* mask = d + 40 + paletteBytes + xorBytes;
        // Mask rows run from the bottom, and a set bit makes the pixel transparent by clearing its
        // alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((mask[(h - 1 - y) * andStride + (x >> 3)] >> (7 - (x & 7))) & 1)
                    px[static_cast<size_t>(y) * w + x] &= 0x00FFFFFFu;
    }
done:
    img = std::make_unique<TBitmap>(0, 0, pf32bit);
    // Needed before FromArgb so that the alpha just worked out is kept.
    img->AlphaFormat = afDefined;
    img->FromArgb(w, h, px);
    return img;
}

}  // namespace

// Reads the whole file, picks one directory entry and decodes that alone. Members change after
// decoding has succeeded.
void TIcon::LoadFromStream(TStream& s) {
    const int64_t n = s.GetSize() - s.GetPosition();
    if (n < 6 || n > (int64_t{1} << 26)) InvalidIcon();
    std::string data(static_cast<size_t>(n), '\0');
    ReadExact(s, data.data(), data.size());
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    // The reserved word must be 0 and the type 1, an icon.
    if (U16(d) != 0 || U16(d + 2) != 1) InvalidIcon();
    const int count = U16(d + 4);
    if (count == 0 || 6 + static_cast<size_t>(count) * 16 > data.size()) InvalidIcon();
    // The largest image, then the deepest colour.
    int best = -1;
    int64_t bestKey = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = d + 6 + 16 * i;
        // One byte cannot hold 256, so 0 stands for it.
        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        const uint32_t size = U32(e + 8), off = U32(e + 12);
        // Entries pointing into the directory or past the end are passed over. Subtracting avoids
        // the overflow that off + size could have.
        if (off < 6 + static_cast<uint32_t>(count) * 16 || off > data.size() || size > data.size() - off) continue;
        // Area counts before depth: 32 x 32 at 32 bits gives 65568, 48 x 48 at 4 bits gives 147460
        // and wins. On equal keys the earlier entry stays.
        const int64_t key = static_cast<int64_t>(w) * h * 64 + U16(e + 6);
        if (key > bestKey) {
            bestKey = key;
            best = i;
        }
    }
    if (best < 0) InvalidIcon();
    const uint8_t* e = d + 6 + 16 * best;
    auto img = DecodeIconImage(d + U32(e + 12), U32(e + 8));
    // Moved after decoding, since d points into this string.
    data_ = std::move(data);
    image_ = std::move(img);
    Changed();
}

// The stored file goes out unchanged, with all its images and not just the one shown.
void TIcon::SaveToStream(TStream& s) const {
    if (!data_.empty()) s.WriteBuffer(data_.data(), data_.size());
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
    if (!image_) return;
    // Pixels with alpha below one half are left out, as the icon's mask does.
    const int w = image_->GetWidth(), h = image_->GetHeight();
    std::vector<uint32_t> px = image_->ToArgb();
    std::vector<uint32_t> mask(px.size());
    // White keeps the target and black lets the icon through, so alpha 127 is left out and 128 is
    // drawn in full.
    for (size_t i = 0; i < px.size(); ++i) mask[i] = (px[i] >> 24) < 128 ? kWhite : 0xFF000000u;
    TDibView v{w, h, w * 4, reinterpret_cast<const uint8_t*>(px.data())};
    TDibView m{w, h, w * 4, reinterpret_cast<const uint8_t*>(mask.data())};
    const TRect src = Rect(0, 0, w, h);
    // The same three steps as for a transparent bitmap in TBitmap::Draw.
    canvas.StretchDIBits(rect, src, v, SRCINVERT);
    canvas.StretchDIBits(rect, src, m, SRCAND);
    canvas.StretchDIBits(rect, src, v, SRCINVERT);
}

// Takes a copy of the image and builds the matching icon file at once, so SaveToStream has bytes
// to write. An empty image clears the icon.
void TIcon::SetImage(const TBitmap& image) {
    if (image.Empty()) {
        data_.clear();
        image_.reset();
        Changed();
        return;
    }
    auto img = std::make_unique<TBitmap>(0, 0, pf32bit);
    img->AlphaFormat = afDefined;
    // ToArgb gives opaque pixels unless the source defines alpha, so a plain bitmap becomes a full
    // rectangle.
    img->FromArgb(image.GetWidth(), image.GetHeight(), image.ToArgb());
    // The file form: one image, stored as PNG.
    TMemoryStream png;
    img->SavePngToStream(png);
    const std::string pngData = png.DataString();
    auto put16 = [](std::string& d, unsigned v) {
        d += static_cast<char>(v & 0xFF);
        d += static_cast<char>((v >> 8) & 0xFF);
    };
    // Low word first, which together with put16 makes the bytes little-endian.
    auto put32 = [&](std::string& d, uint32_t v) {
        put16(d, v & 0xFFFF);
        put16(d, v >> 16);
    };
    std::string data;
    put16(data, 0);
    put16(data, 1);  // icon
    put16(data, 1);  // one image
    // 256 and above are written as 0, the directory's way of saying 256.
    data += static_cast<char>(img->GetWidth() >= 256 ? 0 : img->GetWidth());
    data += static_cast<char>(img->GetHeight() >= 256 ? 0 : img->GetHeight());
    data += '\0';  // no palette
    data += '\0';
    put16(data, 1);  // planes
    put16(data, 32);  // bits per pixel
    put32(data, static_cast<uint32_t>(pngData.size()));
    // The PNG starts right after the 6-byte header and the one 16-byte entry.
    put32(data, 6 + 16);
    data += pngData;
    data_ = std::move(data);
    image_ = std::move(img);
    Changed();
}

void TIcon::Assign(const TPersistent& source) {
    if (const auto* i = dynamic_cast<const TIcon*>(&source)) {
        if (i == this) return;
        data_ = i->data_;
        image_.reset();
        // The bitmap is copied, not shared, so the two icons stay independent.
        if (i->image_) {
            image_ = std::make_unique<TBitmap>();
            image_->Assign(*i->image_);
        }
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

}  // namespace qmx
