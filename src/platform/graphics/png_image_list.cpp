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

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

}  // namespace

// ---- TPngImageData ---------------------------------------------------------------
QMX_BEGIN_CLASS(TPngImageData, TPersistent)
QMX_END_CLASS()

void TPngImageData::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
            std::string bytes(static_cast<size_t>(std::max<int64_t>(s.Remaining(), 0)), '\0');
            bytes.resize(s.Read(bytes.data(), bytes.size()));
            item_.SetPngBytes(bytes);
        },
        [this](TStream& s) { s.WriteBytes(item_.PngBytes()); }, item_.PngImage() != nullptr);
}

// ---- TPngImageCollectionItem -------------------------------------------------------
QMX_BEGIN_CLASS(TPngImageCollectionItem, TCollectionItem)
    .Obj("PngImage", [](const TPngImageCollectionItem& i) { return i.DataObject(); })
    .Str("Name", &TPngImageCollectionItem::Name)
    .Int("Background", &TPngImageCollectionItem::GetBackground, &TPngImageCollectionItem::SetBackground)
        .Default(clBtnFace).Idents(ColorPropertyType())
QMX_END_CLASS()

TPngImageCollectionItem::TPngImageCollectionItem(TCollection* collection)
    : TCollectionItem(collection), data_(std::make_unique<TPngImageData>(*this)) {
    Name = "PngImage" + std::to_string(Index());
}

TPngImageCollectionItem::~TPngImageCollectionItem() = default;

void TPngImageCollectionItem::SetPngImage(const TBitmap* image) {
    png_ = image ? CopyAsAlphaBitmap(*image) : nullptr;
    Changed(false);
}

void TPngImageCollectionItem::SetBackground(TColor value) {
    if (value == background_) return;
    background_ = value;
    Changed(false);
}

std::string TPngImageCollectionItem::GetDisplayName() const {
    return Name.empty() ? TCollectionItem::GetDisplayName() : Name;
}

void TPngImageCollectionItem::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TPngImageCollectionItem*>(&source)) {
        png_ = other->png_ ? CopyAsAlphaBitmap(*other->png_) : nullptr;
        background_ = other->background_;
        Name = other->Name;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

std::string TPngImageCollectionItem::PngBytes() const {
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
        s.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromPngStream(s);  // EInvalidGraphic on damaged data; the item keeps its picture
        png_ = CopyAsAlphaBitmap(loaded);
    }
    Changed(false);
}

// ---- TPngImageCollectionItems ------------------------------------------------------
QMX_BEGIN_CLASS(TPngImageCollectionItems, TCollection)
QMX_END_CLASS()

TPngImageCollectionItems::TPngImageCollectionItems(TPngImageList* owner)
    : TCollection(TPngImageCollectionItem::StaticClassInfo(), owner), list_(owner) {
    SetPropName("PngImages");
}

TPngImageCollectionItem* TPngImageCollectionItems::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return ItemAs<TPngImageCollectionItem>(index);
}

void TPngImageCollectionItems::Update(TCollectionItem* item) {
    TCollection::Update(item);
    if (list_) list_->Change();
}

// ---- TPngImageList ---------------------------------------------------------------
QMX_BEGIN_CLASS(TPngImageList, TComponent)
    .Int("Height", &TPngImageList::GetHeight, &TPngImageList::SetHeight).Default(16)
    .Int("Width", &TPngImageList::GetWidth, &TPngImageList::SetWidth).Default(16)
    .Bool("EnabledImages", &TPngImageList::GetEnabledImages, &TPngImageList::SetEnabledImages).Default(true)
    .SetOf("PngOptions", kPngOptionType, &TPngImageList::GetPngOptions, &TPngImageList::SetPngOptions)
        .Default(static_cast<int64_t>(pngBlendOnDisabled))
    .Obj("PngImages", [](const TPngImageList& l) { return &l.PngImages(); })
QMX_END_CLASS()

TPngImageList::TPngImageList(TComponent* owner)
    : TComponent(owner), images_(std::make_unique<TPngImageCollectionItems>(this)) {}

TPngImageList::~TPngImageList() {
    OnChange = nullptr;  // the items go without telling anyone
    images_.reset();
}

void TPngImageList::Change() {
    if (OnChange) OnChange(*this);
}

void TPngImageList::SetWidth(int value) {
    value = std::max(value, 1);
    if (value == width_) return;
    width_ = value;
    Clear();
}

void TPngImageList::SetHeight(int value) {
    value = std::max(value, 1);
    if (value == height_) return;
    height_ = value;
    Clear();
}

void TPngImageList::SetEnabledImages(bool value) {
    if (value == enabledImages_) return;
    enabledImages_ = value;
    Change();
}

void TPngImageList::SetPngOptions(unsigned value) {
    value &= kPngOptionMask;
    if (value == pngOptions_) return;
    pngOptions_ = value;
    Change();
}

void TPngImageList::SetPngImages(const TPngImageCollectionItems& value) {
    if (&value == images_.get()) return;
    images_->Assign(value);
}

int TPngImageList::AddPngImage(const TBitmap* image, TColor background) {
    if (!image) return -1;
    images_->BeginUpdate();
    TPngImageCollectionItem* item = nullptr;
    try {
        item = images_->Add();
        item->SetPngImage(image);
        item->SetBackground(background);
    } catch (...) {
        delete item;
        images_->EndUpdate();
        throw;
    }
    images_->EndUpdate();
    return item->Index();
}

void TPngImageList::InsertPngImage(int index, const TBitmap* image, TColor background) {
    if (!image) return;
    index = std::clamp(index, 0, Count());
    images_->BeginUpdate();
    TPngImageCollectionItem* item = nullptr;
    try {
        item = images_->Insert(index);
        item->SetPngImage(image);
        item->SetBackground(background);
    } catch (...) {
        delete item;
        images_->EndUpdate();
        throw;
    }
    images_->EndUpdate();
}

void TPngImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    images_->Delete(index);
    Change();
}

void TPngImageList::Move(int curIndex, int newIndex) {
    if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count()) return;
    images_->Items(curIndex)->SetIndex(newIndex);
}

void TPngImageList::Replace(int index, const TBitmap* image) {
    if (!image) return;
    if (TPngImageCollectionItem* item = images_->GetItem(index)) item->SetPngImage(image);
}

void TPngImageList::Clear() {
    const bool had = Count() > 0;
    images_->Clear();
    if (had) Change();
}

void TPngImageList::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TPngImageList*>(&source)) {
        width_ = other->width_;
        height_ = other->height_;
        enabledImages_ = other->enabledImages_;
        pngOptions_ = other->pngOptions_;
        images_->Assign(other->PngImages());
        Change();
        return;
    }
    TComponent::Assign(source);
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
    if (!enabled && pngOptions_ != 0) image = DisabledPngImage(image, pngOptions_);

    // Into the list's cell, nearest pixel when the picture has another size,
    // blended over the canvas (or the item's background where it has none).
    const TColor bg = item->GetBackground() == clNone ? kColorWhite : ColorToRGB(item->GetBackground());
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    for (int row = 0; row < height_; ++row) {
        const int sy = static_cast<int>(static_cast<int64_t>(row) * image.Height / height_);
        for (int col = 0; col < width_; ++col) {
            const int sx = static_cast<int>(static_cast<int64_t>(col) * image.Width / width_);
            const uint32_t s = image.Pixels[static_cast<size_t>(sy) * image.Width + sx];
            TColor d = canvas.GetPixel(x + col, y + row);
            if (d == static_cast<TColor>(CLR_INVALID)) d = bg;
            const unsigned a = s >> 24;
            auto mix = [a](unsigned src, unsigned dst) { return (src * a + dst * (255 - a) + 127) / 255; };
            const unsigned r = mix(Channel(s, 16), GetRValue(d));
            const unsigned g = mix(Channel(s, 8), GetGValue(d));
            const unsigned b = mix(Channel(s, 0), GetBValue(d));
            out[static_cast<size_t>(row) * width_ + col] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    TDibView view{width_, height_, width_ * 4, reinterpret_cast<const uint8_t*>(out.data())};
    canvas.StretchDIBits(Rect(x, y, x + width_, y + height_), Rect(0, 0, width_, height_), view, SRCCOPY);
}

}  // namespace qmx
