// Image list keeping PNG pictures with full alpha. Controls draw from it
// directly (Draw), so there is no second list of icons to keep in step; the
// disabled look is made on demand by the pixel filters of png_blend.h.
//
// Stream form: Height, Width, PngImages (a collection of items with Name,
// Background and "PngImage.Data", the raw PNG file bytes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/colors.h"
#include "platform/components/component.h"
#include "platform/graphics/png_blend.h"

namespace qmx {

class TBitmap;
class TCanvas;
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

class TPngImageList : public TComponent {
    QMX_DECLARE_CLASS(TPngImageList)
public:
    explicit TPngImageList(TComponent* owner);
    ~TPngImageList() override;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // A different size removes every image.
    void SetWidth(int value);
    void SetHeight(int value);
    // Kept for stored forms; drawing with Enabled = true is never filtered.
    bool GetEnabledImages() const { return enabledImages_; }
    void SetEnabledImages(bool value);
    // TPngOption bits applied when drawing disabled.
    unsigned GetPngOptions() const { return pngOptions_; }
    void SetPngOptions(unsigned value);
    TPngImageCollectionItems& PngImages() { return *images_; }
    const TPngImageCollectionItems& PngImages() const { return *images_; }
    void SetPngImages(const TPngImageCollectionItems& value);
    int Count() const { return images_->Count(); }

    // Index of the new item, -1 for no picture.
    int AddPngImage(const TBitmap* image, TColor background = clNone);
    // Nothing for no picture; the index is clamped to 0 .. Count().
    void InsertPngImage(int index, const TBitmap* image, TColor background = clNone);
    // Out-of-range indexes do nothing.
    void Delete(int index);
    void Move(int curIndex, int newIndex);
    void Replace(int index, const TBitmap* image);
    void Clear();

    // Draws item `index` into (x, y, Width, Height): as it is when enabled,
    // through the PngOptions filters when not; nothing for a missing item.
    // Partly transparent pixels are blended over what the canvas holds
    // (over the item's background where the canvas cannot be read).
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

    void Assign(const TPersistent& source) override;
    // Sent after every change of the images or how they draw.
    std::function<void(TPngImageList& sender)> OnChange;

private:
    friend class TPngImageCollectionItems;
    void Change();

    std::unique_ptr<TPngImageCollectionItems> images_;
    int width_ = 16, height_ = 16;
    bool enabledImages_ = true;
    unsigned pngOptions_ = pngBlendOnDisabled;
};

}  // namespace qmx
