// A plain image list: pictures of one size kept by index (button glyphs).
#pragma once

#include <memory>
#include <vector>

#include "platform/components/component.h"

namespace qmx {

class TBitmap;
class TCanvas;

class TImageList : public TComponent {
    QMX_DECLARE_CLASS(TImageList)
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;
    int GetWidth() const { return width_; }
    void SetWidth(int value);   // clears the list when it changes
    int GetHeight() const { return height_; }
    void SetHeight(int value);  // clears the list when it changes
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a copy of the picture cut or padded to the list's size; returns
    // its index.
    int Add(const TBitmap& image);
    void Delete(int index);  // EListError out of range
    void Clear();
    // Draws the picture with its top-left corner at (x, y); an index out of
    // range draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    // Copies the picture into bitmap; false for an index out of range.
    bool GetBitmap(int index, TBitmap& bitmap) const;

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<std::unique_ptr<TBitmap>> images_;
};

}  // namespace qmx
