#include "platform/graphics/imglist.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {

QMX_BEGIN_CLASS(TImageList, TComponent)
    .Int("Width", &TImageList::GetWidth, &TImageList::SetWidth).Default(16)
    .Int("Height", &TImageList::GetHeight, &TImageList::SetHeight).Default(16)
QMX_END_CLASS()

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() = default;

void TImageList::SetWidth(int value) {
    value = std::max(1, value);
    if (value == width_) return;
    width_ = value;
    Clear();
}

void TImageList::SetHeight(int value) {
    value = std::max(1, value);
    if (value == height_) return;
    height_ = value;
    Clear();
}

int TImageList::Add(const TBitmap& image) {
    auto copy = std::make_unique<TBitmap>(width_, height_, pf24bit);
    copy->Canvas().Draw(0, 0, image);
    images_.push_back(std::move(copy));
    return Count() - 1;
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    images_.erase(images_.begin() + index);
}

void TImageList::Clear() { images_.clear(); }

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    canvas.Draw(x, y, *images_[static_cast<size_t>(index)]);
}

bool TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    if (index < 0 || index >= Count()) return false;
    bitmap.Assign(*images_[static_cast<size_t>(index)]);
    return true;
}

}  // namespace qmx
