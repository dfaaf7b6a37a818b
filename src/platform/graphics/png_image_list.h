// Image list keeping PNG pictures with full alpha. The collection of PNG
// pictures is the content; the entries of the plain image list it derives
// from (the native list) are always made from it, filtered for the disabled
// look when EnabledImages is off. Drawing uses the PNG pictures themselves.
//
// Stream form: Height, Width, PngImages (a collection of items with Name,
// Background and "PngImage.Data", the raw PNG file bytes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/colors.h"
#include "platform/components/component.h"
#include "platform/graphics/imglist.h"
#include "platform/graphics/png_blend.h"

namespace qmx {

class TBitmap;
class TCanvas;
class TGraphic;
class TIcon;
class TPngImageCollectionItem;
class TPngImageList;

// The published "PngImage" of an item: streams its picture as PNG bytes
// under "Data".
class TPngImageData : public TPersistent {
    QMX_DECLARE_CLASS(TPngImageData)
public:
    explicit TPngImageData(TPngImageCollectionItem& item) : item_(item) {}
    void DefineProperties(TFiler& filer) override;

private:
    TPngImageCollectionItem& item_;
};

class TPngImageCollectionItem : public TCollectionItem {
    QMX_DECLARE_CLASS(TPngImageCollectionItem)
public:
    explicit TPngImageCollectionItem(TCollection* collection);
    ~TPngImageCollectionItem() override;

    // 32-bit with alpha (afDefined); nullptr when the item has no picture.
    TBitmap* PngImage() const { return png_.get(); }
    // Copies the picture (nullptr removes it) and reports the change.
    void SetPngImage(const TBitmap* image);
    TColor GetBackground() const { return background_; }
    void SetBackground(TColor value);
    std::string Name;

    std::string GetDisplayName() const override;
    // Copies picture, background and name of another item.
    void Assign(const TPersistent& source) override;

    // Picture ↔ PNG file bytes (empty for no picture).
    std::string PngBytes() const;
    void SetPngBytes(const std::string& bytes);

private:
    friend class TPngImageList;
    TPngImageData* DataObject() const { return data_.get(); }
    std::unique_ptr<TBitmap> png_;
    std::unique_ptr<TPngImageData> data_;
    TColor background_ = clBtnFace;
};

class TPngImageCollectionItems : public TCollection {
    QMX_DECLARE_CLASS(TPngImageCollectionItems)
public:
    explicit TPngImageCollectionItems(TPngImageList* owner);
    TPngImageCollectionItem* Add() { return static_cast<TPngImageCollectionItem*>(TCollection::Add()); }
    TPngImageCollectionItem* Insert(int index) {
        return static_cast<TPngImageCollectionItem*>(TCollection::Insert(index));
    }
    // nullptr outside 0 .. Count() - 1.
    TPngImageCollectionItem* GetItem(int index) const;

protected:
    void Update(TCollectionItem* item) override;

private:
    TPngImageList* list_;
};

class TPngImageList : public TImageList {
    QMX_DECLARE_CLASS(TPngImageList)
public:
    explicit TPngImageList(TComponent* owner);
    ~TPngImageList() override;

    // Filter the native list with PngOptions when off; drawing with
    // Enabled = true is never filtered.
    bool GetEnabledImages() const { return enabledImages_; }
    void SetEnabledImages(bool value);
    // TPngOption bits applied when drawing disabled.
    unsigned GetPngOptions() const { return pngOptions_; }
    void SetPngOptions(unsigned value);
    TPngImageCollectionItems& PngImages() { return *images_; }
    const TPngImageCollectionItems& PngImages() const { return *images_; }
    void SetPngImages(const TPngImageCollectionItems& value);
    int Count() const override { return images_->Count(); }

    // Index of the new item, -1 for no picture.
    int AddPngImage(const TBitmap* image, TColor background = clNone);
    // Nothing for no picture; the index is clamped to 0 .. Count().
    void InsertPngImage(int index, const TBitmap* image, TColor background = clNone);

    // The image-list operations on PNG pictures, with background clNone for
    // new items: Add takes the mask as the alpha plane (BitmapsToPng, so
    // white is opaque; no mask keeps the picture's own alpha), AddIcon an
    // icon's alpha, AddImage and AddImages the pictures of any image list,
    // the masked versions alpha 0 at the mask colour. No picture does
    // nothing (-1); Delete and Move ignore an index out of range; Replace
    // needs an existing item (EListError otherwise) and keeps its background.
    int Add(const TBitmap* image, const TBitmap* mask = nullptr) override;
    int AddIcon(const TIcon* icon) override;
    int AddImage(const TImageList* source, int index) override;
    void AddImages(const TImageList* source) override;
    int AddMasked(const TBitmap* image, TColor maskColor) override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const TBitmap* image, const TBitmap* mask = nullptr) override;
    void InsertIcon(int index, const TIcon* icon) override;
    void InsertMasked(int index, const TBitmap* image, TColor maskColor) override;
    void Move(int curIndex, int newIndex) override;
    void Replace(int index, const TBitmap* image, const TBitmap* mask = nullptr) override;
    void ReplaceIcon(int index, const TIcon* icon) override;
    void ReplaceMasked(int index, const TBitmap* image, TColor maskColor) override;

    // An update bracket: while open, changes that would make the native list
    // again from the pictures leave it as it is; the operations above still
    // keep it in step item by item. EndPngUpdate(true) makes it again once
    // the last bracket closes.
    void BeginPngUpdate() { ++updateLock_; }
    void EndPngUpdate(bool rebuild = true);
    // The native list again from the pictures (nothing while a bracket is
    // open), then the change notification.
    virtual void RebuildNativeList();

    // Draws item `index` into (x, y, Width, Height): as it is when enabled,
    // through the PngOptions filters when not; nothing for a missing item.
    // Partly transparent pixels are blended over what the canvas holds
    // (over the item's background where the canvas cannot be read).
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const override;

    void Assign(const TPersistent& source) override;
    // Sent after every change of the images or how they draw.
    std::function<void(TPngImageList& sender)> OnChange;

private:
    // Puts a new item holding a copy of the picture at the index (Count() adds).
    int InsertItem(int index, const TBitmap& image, TColor background);
    friend class TPngImageCollectionItems;
    void ImagesChanged();
    void Change();
    // The native entry of an item: its picture, filtered when the list is
    // drawn disabled; blank without a picture, so the indexes stay in step.
    TEntry EntryOf(const TPngImageCollectionItem& item) const;
    // Runs `work` inside a bracket that is closed without a rebuild.
    template <class F>
    auto Locked(F&& work);

    std::unique_ptr<TPngImageCollectionItems> images_;
    bool enabledImages_ = true;
    unsigned pngOptions_ = pngBlendOnDisabled;
    int updateLock_ = 0;
};

// Conversions into PNG pictures: 32-bit bitmaps whose alpha is defined.

// A copy of any graphic: a bitmap with defined alpha as it is; a transparent
// bitmap with alpha 0 at its transparent colour; an icon with its alpha;
// anything else drawn, opaque.
std::unique_ptr<TBitmap> GraphicToPng(const TGraphic& graphic);
// The colour bitmap with the low byte of each mask pixel's colour (its red)
// as alpha, or that byte's complement with invert; mask pixels beyond the
// mask count as white. Without a mask the colour bitmap's own alpha.
std::unique_ptr<TBitmap> BitmapsToPng(const TBitmap& colour, const TBitmap* mask, bool invert);
// Alpha 0 where the pixel is the mask colour, 255 elsewhere.
std::unique_ptr<TBitmap> MaskedBitmapToPng(const TBitmap& bitmap, TColor maskColor);
// Fills target from image `index` of a list: a PNG list's picture as it is;
// another list's entry with alpha 255 where its mask is black (alpha of at
// least one half) and 0 elsewhere. Target unchanged when there is no image.
void PngFromImageList(TBitmap& target, const TImageList& list, int index);
// An icon of the picture with its alpha; the background is not needed for
// icons that carry alpha.
std::unique_ptr<TIcon> PngToIcon(const TBitmap& image, TColor background);

}  // namespace qmx
