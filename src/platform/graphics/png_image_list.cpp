/*
 * Keeps a list of alpha bitmaps in two parallel forms: collection items holding the original
 * pictures, and the inherited native entries made from them, with the disabled look applied if
 * chosen. A change to an item reaches the list through the collection's Update and rebuilds all
 * native entries, unless the update lock is held. The list's own editing methods take that lock,
 * change the item and the matching native entry, then notify once. Other graphics are first turned
 * into alpha bitmaps by the conversion functions at the end, and drawing works from the items
 * rather than the native entries.
 */
#include "platform/graphics/png_image_list.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

constexpr std::string_view kPngOptionNames[] = {"pngBlendOnDisabled", "pngGrayscaleOnDisabled"};
constexpr TEnumType kPngOptionType{"TPngOption", kPngOptionNames};
constexpr unsigned kPngOptionMask = pngBlendOnDisabled | pngGrayscaleOnDisabled;

// A picture as the list keeps it: 32 bits with a defined alpha channel, so
// every picture filters and draws the same way.
std::unique_ptr<TBitmap> CopyAsAlphaBitmap(const TBitmap& image) {
    auto out = std::make_unique<TBitmap>(0, 0, pf32bit);
    out->AlphaFormat = afDefined;
    const std::vector<uint32_t> px = image.ToArgb();
    out->FromArgb(image.GetWidth(), image.GetHeight(), px);
    return out;
}

}  // namespace

// ---- TPngImageData ---------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPngImageData, TPersistent)
QMX_END_CLASS()
// clang-format on

void TPngImageData::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    // The last argument lets the property be written only when the item holds a picture.
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
            // A negative remainder is raised to 0, since as an unsigned size it would ask for an
            // enormous string.
            std::string bytes(static_cast<size_t>(std::max<int64_t>(s.Remaining(), 0)), '\0');
            // Cut to what was really read, so a short read leaves no trailing zeros in the PNG
            // data.
            bytes.resize(s.Read(bytes.data(), bytes.size()));
            item_.SetPngBytes(bytes);
        },
        [this](TStream& s) { s.WriteBytes(item_.PngBytes()); }, item_.PngImage() != nullptr);
}

// ---- TPngImageCollectionItem -------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPngImageCollectionItem, TCollectionItem)
    .Obj("PngImage", [](const TPngImageCollectionItem& i) { return i.DataObject(); })
    .Str("Name", &TPngImageCollectionItem::Name)
    .Int("Background", &TPngImageCollectionItem::GetBackground, &TPngImageCollectionItem::SetBackground)
        .Default(clBtnFace).Idents(ColorPropertyType())
QMX_END_CLASS()
// clang-format on

TPngImageCollectionItem::TPngImageCollectionItem(TCollection* collection)
    : TCollectionItem(collection), data_(std::make_unique<TPngImageData>(*this)) {
    // The number is the index at construction. Later moves and deletions do not rename items, so
    // names can repeat.
    Name = "PngImage" + std::to_string(Index());
}

TPngImageCollectionItem::~TPngImageCollectionItem() = default;

void TPngImageCollectionItem::SetPngImage(const TBitmap* image) {
    // The copy is finished before the old picture goes, so a caller may pass the item's own
    // picture, and the caller keeps ownership of what it passed.
    png_ = image ? CopyAsAlphaBitmap(*image) : nullptr;
    Changed(false);
}

void TPngImageCollectionItem::SetBackground(TColor value) {
    // Without this test, setting the same colour would still rebuild the whole native list.
    if (value == background_) return;
    background_ = value;
    Changed(false);
}

std::string TPngImageCollectionItem::GetDisplayName() const {
    return Name.empty() ? TCollectionItem::GetDisplayName() : Name;
}

void TPngImageCollectionItem::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TPngImageCollectionItem*>(&source)) {
        // Fields are set directly, not through the setters, so that copying an item reports one
        // change instead of several.
        png_ = other->png_ ? CopyAsAlphaBitmap(*other->png_) : nullptr;
        background_ = other->background_;
        Name = other->Name;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

std::string TPngImageCollectionItem::PngBytes() const {
    // No picture and an empty one both give an empty string, which SetPngBytes reads back as no
    // picture.
    if (!png_ || png_->Empty()) return {};
    TMemoryStream s;
    png_->SavePngToStream(s);
    return s.DataString();
}

void TPngImageCollectionItem::SetPngBytes(const std::string& bytes) {
    if (bytes.empty()) {
        png_.reset();
    } else {
        TMemoryStream s;
        s.WriteBytes(bytes);
        // Writing leaves the position at the end; the loader reads from the current position, so
        // it must go back to the start.
        s.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromPngStream(s);  // EInvalidGraphic on damaged data; the item keeps its picture
        png_ = CopyAsAlphaBitmap(loaded);
    }
    Changed(false);
}

// ---- TPngImageCollectionItems ------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPngImageCollectionItems, TCollection)
QMX_END_CLASS()
// clang-format on

TPngImageCollectionItems::TPngImageCollectionItems(TPngImageList* owner)
    : TCollection(TPngImageCollectionItem::StaticClassInfo(), owner), list_(owner) {
    SetPropName("PngImages");
}

TPngImageCollectionItem* TPngImageCollectionItems::GetItem(int index) const {
    // Callers rely on nullptr for a bad index: Draw then paints nothing, and the Replace methods
    // turn it into an exception.
    if (index < 0 || index >= Count()) return nullptr;
    return ItemAs<TPngImageCollectionItem>(index);
}

void TPngImageCollectionItems::Update(TCollectionItem* item) {
    TCollection::Update(item);
    // This is how edits made directly on the collection or its items reach the native list.
    if (list_) list_->ImagesChanged();
}

// ---- TPngImageList ---------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPngImageList, TImageList)
    .Bool("EnabledImages", &TPngImageList::GetEnabledImages, &TPngImageList::SetEnabledImages).Default(true)
    .SetOf("PngOptions", kPngOptionType, &TPngImageList::GetPngOptions, &TPngImageList::SetPngOptions)
        .Default(static_cast<int64_t>(pngBlendOnDisabled))
    .Obj("PngImages", [](const TPngImageList& l) { return &l.PngImages(); })
QMX_END_CLASS()
// clang-format on

TPngImageList::TPngImageList(TComponent* owner)
    : TImageList(owner), images_(std::make_unique<TPngImageCollectionItems>(this)) {}

TPngImageList::~TPngImageList() {
    OnChange = nullptr;  // the items go without telling anyone
    // Raised and never lowered: images_ is already null while reset destroys the collection, so a
    // rebuild set off by a departing item would use a null pointer.
    ++updateLock_;
    images_.reset();
}

template <class F>
auto TPngImageList::Locked(F&& work) {
    // Holds back rebuilds while work runs. The guard lowers the lock on return and on an exception
    // alike, but asks for no rebuild, so work has to bring the native list up to date and call
    // Change itself.
    BeginPngUpdate();
    struct Release {
        TPngImageList& list;
        ~Release() { list.EndPngUpdate(false); }
    } release{*this};
    return work();
}

void TPngImageList::Change() {
    if (OnChange) OnChange(*this);
}

void TPngImageList::ImagesChanged() { RebuildNativeList(); }

void TPngImageList::EndPngUpdate(bool rebuild) {
    if (updateLock_ > 0) --updateLock_;
    // Locks nest, and only the call that brings the count to 0 can rebuild. AddImages holds 1,
    // each insertion goes to 2 and back to 1, and the final call rebuilds once.
    if (rebuild && updateLock_ == 0) RebuildNativeList();
}

TImageList::TEntry TPngImageList::EntryOf(const TPngImageCollectionItem& item) const {
    const TBitmap* png = item.PngImage();
    // An item without a picture still gets an entry, so that native index i keeps belonging to
    // item i.
    if (!png || png->Empty()) return BlankEntry();
    std::vector<uint32_t> px = png->ToArgb();
    if (!enabledImages_ && pngOptions_ != 0) {
        // Colour type and transparency keep their defaults, RGB with partial alpha, which fits the
        // ARGB pixels of a stored picture.
        TPngPixels image;
        image.Width = png->GetWidth();
        image.Height = png->GetHeight();
        image.Pixels = std::move(px);
        px = DisabledPngImage(image, pngOptions_).Pixels;
    }
    return EntryFromArgb(png->GetWidth(), png->GetHeight(), px);
}

void TPngImageList::RebuildNativeList() {
    // A skipped rebuild is not remembered. Whoever holds the lock must update the entries or
    // finish with EndPngUpdate(true).
    if (updateLock_ > 0) return;
    NativeClear();
    for (int i = 0; i < images_->Count(); ++i) NativeInsert(i, EntryOf(*images_->GetItem(i)));
    Change();
}

void TPngImageList::SetEnabledImages(bool value) {
    if (value == enabledImages_) return;
    enabledImages_ = value;
    RebuildNativeList();
}

void TPngImageList::SetPngOptions(unsigned value) {
    // Unknown bits go before the comparison, so a value that differs only in them causes no
    // rebuild.
    value &= kPngOptionMask;
    if (value == pngOptions_) return;
    pngOptions_ = value;
    RebuildNativeList();
}

void TPngImageList::SetPngImages(const TPngImageCollectionItems& value) {
    if (&value == images_.get()) return;
    images_->Assign(value);
}

int TPngImageList::AddPngImage(const TBitmap* image, TColor background) {
    if (!image) return -1;
    return InsertItem(Count(), *image, background);
}

void TPngImageList::InsertPngImage(int index, const TBitmap* image, TColor background) {
    if (!image) return;
    // An index out of range is moved to the nearest end: -3 inserts first, and one past the count
    // appends.
    InsertItem(std::clamp(index, 0, Count()), *image, background);
}

int TPngImageList::InsertItem(int index, const TBitmap& image, TColor background) {
    return Locked([&] {
        TPngImageCollectionItem* item = nullptr;
        {
            // Groups the insertion and both setters into one collection update. It ends with this
            // block, while the list's lock is still held, so that no full rebuild follows.
            images_->BeginUpdate();
            struct EndUpdate {
                TPngImageCollectionItems& items;
                ~EndUpdate() { items.EndUpdate(); }
            } endUpdate{*images_};
            item = index == Count() ? images_->Add() : images_->Insert(index);
            try {
                item->SetPngImage(&image);
                item->SetBackground(background);
            } catch (...) {
                // Rethrowing then lets the two guards end the collection update and release the
                // lock.
                delete item;  // a half-made item leaves the collection
                throw;
            }
        }
        // Only the new entry is made. It goes in at the item's own index, which keeps both lists
        // in the same order.
        NativeInsert(item->Index(), EntryOf(*item));
        Change();
        return item->Index();
    });
}

int TPngImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (!image) return -1;
    // The temporary bitmap lives until the end of the full expression, so the pointer stays valid
    // while AddPngImage copies from it.
    return AddPngImage(BitmapsToPng(*image, mask, false).get(), clNone);
}

int TPngImageList::AddIcon(const TIcon* icon) {
    if (!icon || icon->Empty()) return -1;
    return AddPngImage(GraphicToPng(*icon).get(), clNone);
}

int TPngImageList::AddImage(const TImageList* source, int index) {
    if (!source) return -1;
    TBitmap png;
    // Leaves png empty when the source has no picture at that index, which becomes -1 below.
    PngFromImageList(png, *source, index);
    return png.Empty() ? -1 : AddPngImage(&png, clNone);
}

void TPngImageList::AddImages(const TImageList* source) {
    if (!source) return;
    BeginPngUpdate();
    try {
        // Counted first: the source may be this list.
        const int n = source->Count();
        // New pictures go to the end, so when the source is this list the first n indexes still
        // name the original pictures. Each addition calls Change itself; the lock holds back
        // rebuilds, not notifications.
        for (int i = 0; i < n; ++i) AddImage(source, i);
    } catch (...) {
        // Pictures added before the failure stay, and the rebuild makes the native list match
        // them.
        EndPngUpdate(true);
        throw;
    }
    EndPngUpdate(true);
}

int TPngImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    if (!image) return -1;
    return AddPngImage(MaskedBitmapToPng(*image, maskColor).get(), clNone);
}

void TPngImageList::Clear() {
    Locked([&] {
        // Under the lock, emptying the collection causes no rebuild, so listeners hear of it once,
        // after both lists are empty.
        images_->Clear();
        NativeClear();
        Change();
    });
}

void TPngImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    Locked([&] {
        images_->Delete(index);
        // The native list can be shorter than the collection when items were added directly under
        // an outer lock; the rebuild at its end then catches up.
        if (index < NativeCount()) NativeDelete(index);
        Change();
    });
}

void TPngImageList::Insert(int index, const TBitmap* image, const TBitmap* mask) {
    if (!image) return;
    InsertPngImage(index, BitmapsToPng(*image, mask, false).get(), clNone);
}

void TPngImageList::InsertIcon(int index, const TIcon* icon) {
    if (!icon || icon->Empty()) return;
    InsertPngImage(index, GraphicToPng(*icon).get(), clNone);
}

void TPngImageList::InsertMasked(int index, const TBitmap* image, TColor maskColor) {
    if (!image) return;
    InsertPngImage(index, MaskedBitmapToPng(*image, maskColor).get(), clNone);
}

void TPngImageList::Move(int curIndex, int newIndex) {
    // Bad indexes and a move onto itself are ignored without a notification.
    if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() || curIndex == newIndex) return;
    Locked([&] {
        images_->Items(curIndex)->SetIndex(newIndex);
        // The same move is applied to the native entries, so their pictures need not be filtered
        // again.
        if (curIndex < NativeCount() && newIndex < NativeCount()) NativeMove(curIndex, newIndex);
        Change();
    });
}

namespace {

// The item that Replace works on; EListError when there is none.
TPngImageCollectionItem& ItemToReplace(const TPngImageCollectionItems& images, int index) {
    TPngImageCollectionItem* item = images.GetItem(index);
    // Replacing raises an error for a bad index, whereas Delete ignores it and the insertions
    // clamp it.
    if (!item) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *item;
}

}  // namespace

void TPngImageList::Replace(int index, const TBitmap* image, const TBitmap* mask) {
    if (!image) return;
    TPngImageCollectionItem& item = ItemToReplace(*images_, index);
    // Converted before the lock and before the item is touched, so a failed conversion leaves the
    // list as it was. The item keeps its background and name.
    const std::unique_ptr<TBitmap> png = BitmapsToPng(*image, mask, false);
    Locked([&] {
        item.SetPngImage(png.get());
        if (index < NativeCount()) NativeReplace(index, EntryOf(item));
        Change();
    });
}

void TPngImageList::ReplaceIcon(int index, const TIcon* icon) {
    // Tested before the index, so an empty icon is ignored even when the index is out of range.
    if (!icon || icon->Empty()) return;
    TPngImageCollectionItem& item = ItemToReplace(*images_, index);
    const std::unique_ptr<TBitmap> png = GraphicToPng(*icon);
    Locked([&] {
        item.SetPngImage(png.get());
        if (index < NativeCount()) NativeReplace(index, EntryOf(item));
        Change();
    });
}

void TPngImageList::ReplaceMasked(int index, const TBitmap* image, TColor maskColor) {
    if (!image) return;
    TPngImageCollectionItem& item = ItemToReplace(*images_, index);
    const std::unique_ptr<TBitmap> png = MaskedBitmapToPng(*image, maskColor);
    Locked([&] {
        // Setting the picture would normally rebuild everything; under the lock only this item's
        // entry is remade below.
        item.SetPngImage(png.get());
        if (index < NativeCount()) NativeReplace(index, EntryOf(item));
        Change();
    });
}

void TPngImageList::Assign(const TPersistent& source) {
    if (&source == this) return;
    // This kind must be tested first, because a TPngImageList also passes the cast to TImageList
    // below.
    if (auto* other = dynamic_cast<const TPngImageList*>(&source)) {
        Locked([&] {
            TImageList::Assign(source);
            // Set directly because the rebuild after the block applies both settings to all the
            // pictures at once.
            enabledImages_ = other->enabledImages_;
            pngOptions_ = other->pngOptions_;
            images_->Assign(other->PngImages());
        });
        // Must come after the lock is released, since a rebuild inside the block would be skipped.
        RebuildNativeList();
        return;
    }
    if (auto* plain = dynamic_cast<const TImageList*>(&source)) {
        // Its size, and its images as PNG pictures, so both lists stay one.
        Locked([&] {
            TImageList::Assign(source);
            images_->Clear();
            // The base Assign may have brought native entries along; they go first, because
            // AddImage below inserts an entry for each picture.
            NativeClear();
            // A source index that yields no picture is skipped, and the pictures after it move
            // down by one.
            for (int i = 0; i < plain->Count(); ++i) AddImage(plain, i);
        });
        Change();
        return;
    }
    TImageList::Assign(source);
}

void TPngImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    const TPngImageCollectionItem* item = images_->GetItem(index);
    if (!item || !item->PngImage() || item->PngImage()->Empty()) return;
    const TBitmap& bmp = *item->PngImage();

    TPngPixels image;
    image.Width = bmp.GetWidth();
    image.Height = bmp.GetHeight();
    image.ColourType = TPngColourType::RGBAlpha;
    image.Transparency = TPngTransparency::Partial;
    image.Pixels = bmp.ToArgb();
    // The look follows the argument of this call, not the EnabledImages property, which affects
    // only the native entries.
    if (!enabled && pngOptions_ != 0) image = DisabledPngImage(image, pngOptions_);

    // Into the list's cell, nearest pixel when the picture has another size,
    // blended over the canvas (or the item's background where it has none).
    BlendOnto(canvas, x, y, GetWidth(), GetHeight(), EntryFromArgb(image.Width, image.Height, image.Pixels),
              item->GetBackground());
}

// ---- conversions ------------------------------------------------------------------

namespace {

std::unique_ptr<TBitmap> PngOf(int width, int height, const std::vector<uint32_t>& argb) {
    auto out = std::make_unique<TBitmap>(0, 0, pf32bit);
    out->AlphaFormat = afDefined;
    out->FromArgb(width, height, argb);
    return out;
}

// TColor (0x00BBGGRR) as a pixel colour (0xRRGGBB).
uint32_t PixelColour(TColor c) {
    // ColorToRGB first turns system colours into real ones. Then red and blue change places:
    // 0x00112233 becomes 0x332211.
    const uint32_t v = static_cast<uint32_t>(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

}  // namespace

std::unique_ptr<TBitmap> GraphicToPng(const TGraphic& graphic) {
    const int w = graphic.GetWidth(), h = graphic.GetHeight();
    if (const auto* b = dynamic_cast<const TBitmap*>(&graphic)) {
        std::vector<uint32_t> px = b->ToArgb();
        // A defined alpha channel is taken as it is, and the bitmap's transparent colour is then
        // not consulted.
        if (b->GetPixelFormat() == pf32bit && b->AlphaFormat == afDefined) return PngOf(w, h, px);
        if (b->Transparent && !b->Empty()) {
            // Pixels of the transparent colour get alpha 0 but keep their colour; the others keep
            // the alpha that ToArgb gave.
            const uint32_t key = PixelColour(b->GetTransparentColor());
            for (uint32_t& p : px)
                if ((p & 0xFFFFFFu) == key) p &= 0xFFFFFFu;
        }
        return PngOf(w, h, px);
    }
    if (const auto* icon = dynamic_cast<const TIcon*>(&graphic)) {
        // An icon without an image becomes a picture of size 0 by 0, which the list treats as
        // blank.
        if (!icon->Image()) return PngOf(0, 0, {});
        return PngOf(w, h, icon->Image()->ToArgb());
    }
    // Anything else drawn onto an opaque picture of its size.
    TBitmap canvas(w, h, pf24bit);
    // An empty graphic is not drawn, and the canvas is converted as it was created.
    if (!graphic.Empty()) graphic.Draw(canvas.Canvas(), Rect(0, 0, w, h));
    return PngOf(w, h, canvas.ToArgb());
}

std::unique_ptr<TBitmap> BitmapsToPng(const TBitmap& colour, const TBitmap* mask, bool invert) {
    const int w = colour.GetWidth(), h = colour.GetHeight();
    std::vector<uint32_t> px = colour.ToArgb();
    // Without a mask the alpha from ToArgb stays, and invert has no effect.
    if (!mask) return PngOf(w, h, px);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor m = mask->GetPixel(x, y);
            // Alpha is the mask's red value, so red 200 gives alpha 200, or 55 when inverted.
            // Where the mask is smaller than the picture, GetPixel gives CLR_INVALID and the pixel
            // counts as 255, which inversion turns into 0.
            uint8_t a = m == CLR_INVALID ? 255 : GetRValue(m);
            if (invert) a = static_cast<uint8_t>(255 - a);
            uint32_t& p = px[static_cast<size_t>(y) * w + x];
            p = (uint32_t{a} << 24) | (p & 0xFFFFFFu);
        }
    return PngOf(w, h, px);
}

std::unique_ptr<TBitmap> MaskedBitmapToPng(const TBitmap& bitmap, TColor maskColor) {
    // Picks the pixel buffer overload by its four arguments. Alpha comes from the mask colour
    // alone, so any alpha the bitmap had is dropped.
    const TPngPixels p =
        MaskedBitmapToPng(bitmap.GetWidth(), bitmap.GetHeight(), bitmap.ToArgb(), PixelColour(maskColor));
    return PngOf(p.Width, p.Height, p.Pixels);
}

void PngFromImageList(TBitmap& target, const TImageList& list, int index) {
    if (const auto* png = dynamic_cast<const TPngImageList*>(&list)) {
        const TPngImageCollectionItem* item = png->PngImages().GetItem(index);
        // Here and below the target is left untouched when there is no picture, so callers pass an
        // empty bitmap and test it afterwards.
        if (!item || !item->PngImage()) return;
        target.Assign(*item->PngImage());
        return;
    }
    TIcon icon;
    if (!list.GetIcon(index, icon) || !icon.Image()) return;
    const TBitmap& im = *icon.Image();
    std::vector<uint32_t> px = im.ToArgb();
    // Pictures from a plain list get all-or-nothing alpha: 128 becomes 255 and 127 becomes 0, with
    // the colour kept either way.
    for (uint32_t& p : px) p = ((p >> 24) >= 128 ? 0xFF000000u : 0u) | (p & 0xFFFFFFu);
    target.Assign(*PngOf(im.GetWidth(), im.GetHeight(), px));
}

std::unique_ptr<TIcon> PngToIcon(const TBitmap& image, TColor) {
    auto icon = std::make_unique<TIcon>();
    // Going through GraphicToPng gives the icon a 32-bit image with defined alpha, even when the
    // bitmap marks transparency only by a colour.
    icon->SetImage(*GraphicToPng(image));
    return icon;
}

}  // namespace qmx
