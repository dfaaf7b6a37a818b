/*
 * Stores equally sized pictures as 32-bit pixel arrays with alpha, and converts bitmaps, masks and
 * icons to and from that form. The public operations check their arguments, build an entry with
 * EntryFromBitmap or EntryFromArgb and pass it to the Native functions, which alone edit the
 * vector apart from Assign. An entry's row layout depends on the current width and height, so
 * changing either one empties the list. Drawing looks the entry up and hands it to BlendOnto,
 * which mixes partly transparent pixels itself and then uses raster operations to leave fully
 * transparent ones untouched.
 */
#include "platform/graphics/imglist.h"

#include <algorithm>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TImageList, TComponent)
    .Int("Height", &TImageList::GetHeight, &TImageList::SetHeight).Default(16)
    .Int("Width", &TImageList::GetWidth, &TImageList::SetWidth).Default(16)
QMX_END_CLASS()
// clang-format on

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() = default;

void TImageList::SetWidth(int value) {
    // Sizes below 1 are raised to 1, which also keeps the division by width_ in EntryFromArgb
    // valid.
    value = std::max(1, value);
    if (value == width_) return;
    width_ = value;
    // Existing entries were laid out for the old width and would be indexed wrongly. Clear is
    // virtual, so a derived list drops its own content too.
    Clear();
}

void TImageList::SetHeight(int value) {
    value = std::max(1, value);
    if (value == height_) return;
    height_ = value;
    Clear();
}

// The limit is exclusive. Insert operations pass the count plus one, so an index equal to the
// count is accepted and appends.
void TImageList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// ---- entries ----------------------------------------------------------------------

void TImageList::NativeInsert(int index, TEntry entry) {
    // Clamps where the other Native functions throw, so public inserts must call CheckIndex first
    // if a bad index is to raise. The entry's length is not checked here; it must be width_ *
    // height_, as drawing reads that many pixels.
    index = std::clamp(index, 0, NativeCount());
    entries_.insert(entries_.begin() + index, std::move(entry));
}

void TImageList::NativeReplace(int index, TEntry entry) {
    CheckIndex(index, NativeCount());
    entries_[static_cast<size_t>(index)] = std::move(entry);
}

void TImageList::NativeDelete(int index) {
    CheckIndex(index, NativeCount());
    entries_.erase(entries_.begin() + index);
}

void TImageList::NativeMove(int curIndex, int newIndex) {
    // Both indexes are checked before anything is touched, so a throw leaves the list as it was.
    CheckIndex(curIndex, NativeCount());
    CheckIndex(newIndex, NativeCount());
    TEntry moved = std::move(entries_[static_cast<size_t>(curIndex)]);
    entries_.erase(entries_.begin() + curIndex);
    // newIndex is the position after the removal: moving 0 to 2 in A, B, C gives B, C, A.
    entries_.insert(entries_.begin() + newIndex, std::move(moved));
}

// Returns nullptr for a bad index instead of throwing, which lets drawing and reading fail
// quietly. The pointer is good only until the list next changes.
const TImageList::TEntry* TImageList::NativeEntry(int index) const {
    if (index < 0 || index >= NativeCount()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

// Expects one alpha value per pixel of the image, in the image's own row width. A smaller image
// sits at the top left and the rest of the entry stays transparent; a larger one loses its right
// and bottom parts.
TImageList::TEntry TImageList::EntryFromBitmap(const TBitmap& image, const std::vector<uint8_t>& alpha) const {
    TEntry e = BlankEntry();
    const std::vector<uint32_t> px = image.ToArgb();
    const int w = std::min(width_, image.GetWidth()), h = std::min(height_, image.GetHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t s = static_cast<size_t>(y) * image.GetWidth() + x;
            // Source and target rows differ in length, hence the two index formulas. Any alpha in
            // the bitmap's own pixels is dropped in favour of the computed one.
            e[static_cast<size_t>(y) * width_ + x] = (uint32_t{alpha[s]} << 24) | (px[s] & 0xFFFFFFu);
        }
    return e;
}

TImageList::TEntry TImageList::EntryFromArgb(int width, int height, const std::vector<uint32_t>& argb) const {
    // Unusable dimensions or too few pixels give a blank entry, so the sampling below never reads
    // outside argb.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return BlankEntry();
    TEntry e(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        // Rounds down, so the result stays below the source height: from 24 rows to 16, row 15
        // reads row 22. The 64-bit product avoids overflow.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * height / height_);
        for (int x = 0; x < width_; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * width / width_);
            e[static_cast<size_t>(y) * width_ + x] = argb[static_cast<size_t>(sy) * width + sx];
        }
    }
    return e;
}

// Every mask pixel that is not black makes its image pixel transparent, not just pure white. The
// result has the image's size; where the mask is smaller, the uncovered pixels stay opaque.
std::vector<uint8_t> TImageList::AlphaOfMask(const TBitmap& image, const TBitmap* mask) {
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * h, 255);
    if (!mask) return alpha;
    const std::vector<uint32_t> m = mask->ToArgb();
    for (int y = 0; y < std::min(h, mask->GetHeight()); ++y)
        for (int x = 0; x < std::min(w, mask->GetWidth()); ++x)
            if ((m[static_cast<size_t>(y) * mask->GetWidth() + x] & 0xFFFFFFu) != 0)
                alpha[static_cast<size_t>(y) * w + x] = 0;
    return alpha;
}

std::vector<uint8_t> TImageList::AlphaOfColor(const TBitmap& image, TColor maskColor) {
    const std::vector<uint32_t> px = image.ToArgb();
    // System colours must be resolved first, since they hold an index rather than a colour. Red
    // and blue then swap places to match the pixels: 0x0000FF becomes 0xFF0000.
    const uint32_t key = static_cast<uint32_t>(ColorToRGB(maskColor));
    // TColor is 0x00BBGGRR, the pixels 0xAARRGGBB.
    const uint32_t keyArgb = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    std::vector<uint8_t> alpha(px.size());
    for (size_t i = 0; i < px.size(); ++i) alpha[i] = (px[i] & 0xFFFFFFu) == keyArgb ? 0 : 255;
    return alpha;
}

// ---- the operations that change the list ------------------------------------------

int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (!image) return -1;
    NativeInsert(NativeCount(), EntryFromBitmap(*image, AlphaOfMask(*image, mask)));
    return NativeCount() - 1;
}

int TImageList::AddIcon(const TIcon* icon) {
    if (!icon || !icon->Image()) return -1;
    const TBitmap& im = *icon->Image();
    NativeInsert(NativeCount(), EntryFromArgb(im.GetWidth(), im.GetHeight(), im.ToArgb()));
    return NativeCount() - 1;
}

// Copies through a temporary icon, so alpha travels with the colour and AddIcon stretches the
// picture if the two lists differ in size.
int TImageList::AddImage(const TImageList* source, int index) {
    TIcon icon;
    if (!source || !source->GetIcon(index, icon)) return -1;
    return AddIcon(&icon);
}

void TImageList::AddImages(const TImageList* source) {
    // Adding a list to itself is refused: Count() would grow with each added image and the loop
    // would not end.
    if (!source || source == this) return;
    for (int i = 0; i < source->Count(); ++i) AddImage(source, i);
}

int TImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    if (!image) return -1;
    NativeInsert(NativeCount(), EntryFromBitmap(*image, AlphaOfColor(*image, maskColor)));
    return NativeCount() - 1;
}

void TImageList::Clear() { NativeClear(); }

void TImageList::Delete(int index) { NativeDelete(index); }

void TImageList::Insert(int index, const TBitmap* image, const TBitmap* mask) {
    if (!image) return;
    // Needed because NativeInsert would silently clamp a bad index. A null image returns before
    // this check, so it never raises.
    CheckIndex(index, NativeCount() + 1);
    NativeInsert(index, EntryFromBitmap(*image, AlphaOfMask(*image, mask)));
}

void TImageList::InsertIcon(int index, const TIcon* icon) {
    if (!icon || !icon->Image()) return;
    CheckIndex(index, NativeCount() + 1);
    const TBitmap& im = *icon->Image();
    NativeInsert(index, EntryFromArgb(im.GetWidth(), im.GetHeight(), im.ToArgb()));
}

void TImageList::InsertMasked(int index, const TBitmap* image, TColor maskColor) {
    if (!image) return;
    CheckIndex(index, NativeCount() + 1);
    NativeInsert(index, EntryFromBitmap(*image, AlphaOfColor(*image, maskColor)));
}

void TImageList::Move(int curIndex, int newIndex) { NativeMove(curIndex, newIndex); }

void TImageList::Replace(int index, const TBitmap* image, const TBitmap* mask) {
    if (!image) return;
    // The entry is built before NativeReplace checks the index, so a bad index raises with the
    // list unchanged.
    NativeReplace(index, EntryFromBitmap(*image, AlphaOfMask(*image, mask)));
}

void TImageList::ReplaceIcon(int index, const TIcon* icon) {
    if (!icon || !icon->Image()) return;
    const TBitmap& im = *icon->Image();
    NativeReplace(index, EntryFromArgb(im.GetWidth(), im.GetHeight(), im.ToArgb()));
}

void TImageList::ReplaceMasked(int index, const TBitmap* image, TColor maskColor) {
    if (!image) return;
    NativeReplace(index, EntryFromBitmap(*image, AlphaOfColor(*image, maskColor)));
}

// ---- reading and drawing ----------------------------------------------------------

void TImageList::BlendOnto(TCanvas& canvas, int x, int y, int width, int height, const std::vector<uint32_t>& argb,
                           TColor fallback) {
    // Needs width * height pixels in argb. The canvas is read in this first pass, before any
    // transfer alters it.
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    const TColor bg = fallback == clNone ? kColorWhite : static_cast<TColor>(ColorToRGB(fallback));
    bool anyOpaque = false;
    std::vector<bool> keep(out.size(), false);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const size_t i = static_cast<size_t>(row) * width + col;
            const uint32_t s = argb[i];
            const unsigned a = s >> 24;
            if (a == 0) {
                keep[i] = true;
                continue;
            }
            anyOpaque = true;
            if (a == 255) {
                out[i] = s;
                continue;
            }
            // Only partly transparent pixels cost a canvas read. Where it fails, the fallback
            // colour stands in, white for clNone.
            TColor d = canvas.GetPixel(x + col, y + row);
            if (d == CLR_INVALID) d = bg;
            // Adding 127 rounds to the nearest value: source 200 over 100 at alpha 128 is (25600 +
            // 12700 + 127) / 255 = 150.
            auto mix = [a](unsigned src, unsigned dst) { return (src * a + dst * (255 - a) + 127) / 255; };
            const unsigned r = mix((s >> 16) & 0xFF, GetRValue(d));
            const unsigned g = mix((s >> 8) & 0xFF, GetGValue(d));
            const unsigned b = mix(s & 0xFF, GetBValue(d));
            out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    // A wholly transparent picture needs no transfer.
    if (!anyOpaque) return;
    // Transparent pixels keep the canvas: black in the picture, white in the
    // mask, so the inverting draw restores what was there.
    std::vector<uint32_t> mask(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        mask[i] = keep[i] ? 0xFFFFFFFFu : 0xFF000000u;
        if (keep[i]) out[i] = 0xFF000000u;
    }
    const TRect cell = Rect(x, y, x + width, y + height), src = Rect(0, 0, width, height);
    TDibView v{width, height, width * 4, reinterpret_cast<const uint8_t*>(out.data())};
    TDibView m{width, height, width * 4, reinterpret_cast<const uint8_t*>(mask.data())};
    // The order matters. For a drawn pixel, canvas 0x5A and picture 0x3C give 0x66, the black mask
    // turns that to 0, and the last step leaves 0x3C. For a kept pixel, picture 0 and mask 0xFF
    // leave 0x5A throughout.
    canvas.StretchDIBits(cell, src, v, SRCINVERT);
    canvas.StretchDIBits(cell, src, m, SRCAND);
    canvas.StretchDIBits(cell, src, v, SRCINVERT);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool) const {
    const TEntry* e = NativeEntry(index);
    if (!e) return;
    BlendOnto(canvas, x, y, width_, height_, *e, clNone);
}

bool TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    const TEntry* e = NativeEntry(index);
    if (!e) return false;
    // Converted through a 24-bit bitmap, so transparency is lost. On failure the caller's bitmap
    // is left alone.
    TBitmap colour(0, 0, pf24bit);
    colour.FromArgb(width_, height_, *e);
    bitmap.Assign(colour);
    return true;
}

bool TImageList::GetIcon(int index, TIcon& icon) const {
    const TEntry* e = NativeEntry(index);
    if (!e) return false;
    // Uses 32 bits with alpha declared, because AddImage relies on this icon to carry transparency
    // to another list.
    TBitmap image(0, 0, pf32bit);
    image.AlphaFormat = afDefined;
    image.FromArgb(width_, height_, *e);
    icon.SetImage(image);
    return true;
}

void TImageList::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TImageList*>(&source)) {
        if (other == this) return;
        // Size and entries are copied together, without SetWidth or SetHeight, since those would
        // call Clear. No virtual operation runs, so a derived list must copy whatever it keeps
        // beside the entries itself.
        width_ = other->width_;
        height_ = other->height_;
        entries_ = other->entries_;
        return;
    }
    TComponent::Assign(source);
}

}  // namespace qmx
