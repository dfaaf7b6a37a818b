// Transparency by saving the background of a rectangle before drawing and
// mixing it back afterwards.
#pragma once

#include <memory>

#include "charts/canvas/canvas.h"

namespace qmx {

class TBitmap;

// Mixes the saved background into the target at (x, y): each channel c of
// the target becomes c + (b - c) * (100 - percent) div 100 (a pure white
// target pixel first gets red 254).
void BlendBitmaps(TBitmap& background, TBitmap& target, int x, int y, int percent);

class TPlotBlend : public IPlotBlend {
public:
    TPlotBlend(TPlotCanvas& canvas, const TRect& r);
    ~TPlotBlend() override;
    void SetRectangle(const TRect& r) override;
    void Finish(int transparency) override;
    bool Valid() const { return valid_; }
    const TRect& Rectangle() const { return rect_; }
    TBitmap* SavedBackground() const override { return saved_.get(); }

private:
    TPlotCanvas& canvas_;
    TRect rect_{};
    std::unique_ptr<TBitmap> saved_;
    bool valid_ = false;
};

}  // namespace qmx
