// A plain image list: pictures of one size kept by index (button glyphs).
//
// Each entry is a 32-bit picture with alpha at the list's size, the colour
// and the mask of one image in one: 0 where the image is transparent. The
// fourteen operations that change the list are virtual, so a derived list
// (the PNG image list) reached through a plain image-list reference runs its
// own versions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/colors.h"
#include "platform/components/component.h"

namespace qmx {

class TBitmap;
class TCanvas;
class TIcon;

class TImageList : public TComponent {
    QMX_DECLARE_CLASS(TImageList)
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;
    int GetWidth() const { return width_; }
    void SetWidth(int value);  // clears the list when it changes
    int GetHeight() const { return height_; }
    void SetHeight(int value);  // clears the list when it changes
    virtual int Count() const { return NativeCount(); }

    // The operations that change the list. Pictures are cut or padded to the
    // list's size, icons stretched to it. Add and Insert take a mask whose
    // white pixels are transparent (nullptr: opaque); the masked versions
    // make transparent every pixel of the mask colour. The add operations
    // return the new index. An index out of range (an index beyond the end
    // for Insert) raises EListError; a missing picture does nothing (-1).
    virtual int Add(const TBitmap* image, const TBitmap* mask = nullptr);
    virtual int AddIcon(const TIcon* icon);
    // Copies image `index` of another list (-1 when it has none).
    virtual int AddImage(const TImageList* source, int index);
    virtual void AddImages(const TImageList* source);
    virtual int AddMasked(const TBitmap* image, TColor maskColor);
    virtual void Clear();
    virtual void Delete(int index);
    virtual void Insert(int index, const TBitmap* image, const TBitmap* mask = nullptr);
    virtual void InsertIcon(int index, const TIcon* icon);
    virtual void InsertMasked(int index, const TBitmap* image, TColor maskColor);
    virtual void Move(int curIndex, int newIndex);
    virtual void Replace(int index, const TBitmap* image, const TBitmap* mask = nullptr);
    virtual void ReplaceIcon(int index, const TIcon* icon);
    virtual void ReplaceMasked(int index, const TBitmap* image, TColor maskColor);

    // Draws the picture with its top-left corner at (x, y), blended over what
    // the canvas holds; an index out of range draws nothing.
    virtual void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // The colour of the entry (24 bits); false for an index out of range.
    bool GetBitmap(int index, TBitmap& bitmap) const;
    // The entry as an icon (colour with alpha); false for an index out of range.
    bool GetIcon(int index, TIcon& icon) const;

    void Assign(const TPersistent& source) override;

protected:
    // The entries themselves, for a derived list that keeps its own content
    // beside them. Entries are 0xAARRGGBB rows, top-down, at the list's size.
    using TEntry = std::vector<uint32_t>;
    int NativeCount() const { return static_cast<int>(entries_.size()); }
    void NativeInsert(int index, TEntry entry);  // index clamped to 0 .. NativeCount()
    void NativeReplace(int index, TEntry entry);
    void NativeDelete(int index);
    void NativeMove(int curIndex, int newIndex);
    void NativeClear() { entries_.clear(); }
    const TEntry* NativeEntry(int index) const;
    // Entries made from pictures: cut or padded; an icon or ARGB picture
    // stretched (nearest pixel); a blank one fully transparent.
    TEntry EntryFromBitmap(const TBitmap& image, const std::vector<uint8_t>& alpha) const;
    TEntry EntryFromArgb(int width, int height, const std::vector<uint32_t>& argb) const;
    TEntry BlankEntry() const { return TEntry(static_cast<size_t>(width_) * height_, 0); }
    // Pixels over the canvas at (x, y): fully opaque ones replace it, partly
    // transparent ones are blended over it (over `fallback` where the canvas
    // cannot be read).
    static void BlendOnto(TCanvas& canvas, int x, int y, int width, int height, const std::vector<uint32_t>& argb,
                          TColor fallback);

private:
    void CheckIndex(int index, int limit) const;
    // The alpha of a picture under a mask bitmap (white transparent) or a
    // mask colour.
    static std::vector<uint8_t> AlphaOfMask(const TBitmap& image, const TBitmap* mask);
    static std::vector<uint8_t> AlphaOfColor(const TBitmap& image, TColor maskColor);

    int width_ = 16;
    int height_ = 16;
    std::vector<TEntry> entries_;
};

}  // namespace qmx
