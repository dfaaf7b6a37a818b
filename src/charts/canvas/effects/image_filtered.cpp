/*
 * Shows a picture through a list of filters while leaving the picture itself unchanged.
 * FilteredBitmap copies the graphic, runs the filters on the copy and keeps the result until the
 * picture or the filters change. Paint stretches that cached bitmap into place, and the filter
 * items are streamed with the component.
 */
#include "charts/canvas/panel.h"
#include "charts/canvas/effects/resampling_p.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/components/component_stream.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TImageFiltered, TImage)
    .Obj("Filters", &TImageFiltered::GetFilters, &TImageFiltered::SetFilters).NotStored()
QMX_END_CLASS()
// clang-format on

TImageFiltered::TImageFiltered(TComponent* owner) : TImage(owner), filters_(std::make_unique<TFilterItems>(this)) {
    // The handler found here is kept, called after the cache is dropped, and put back by the
    // destructor, because the lambda captures this.
    previousChange_ = Picture().OnChange;
    Picture().OnChange = [this](TObject& sender) {
        // Building the cache reads the picture; that is no change.
        if (busy_) return;
        cache_.reset();
        if (previousChange_) previousChange_(sender);
    };
}

TImageFiltered::~TImageFiltered() { Picture().OnChange = previousChange_; }

void TImageFiltered::SetFilters(TFilterItems* f) {
    if (f) filters_->Assign(*f);
    else filters_->Clear();
    cache_.reset();
    Invalidate();
}

TBitmap* TImageFiltered::FilteredBitmap() {
    if (filters_->ChangedFlag) {
        cache_.reset();
        filters_->ChangedFlag = false;
    }
    const TGraphic* g = Picture().GetGraphic();
    if (!cache_ && g && !g->Empty()) {
        // A picture too large for the effects gives no bitmap, and Paint then draws no image.
        if (!EffectBitmapFits(g->GetWidth(), g->GetHeight())) return nullptr;
        busy_ = true;
        // Clears the flag on every way out, including an exception from a filter; otherwise later
        // picture changes would be ignored.
        struct Done {
            bool& b;
            ~Done() { b = false; }
        } done{busy_};
        auto bmp = std::make_unique<TBitmap>();
        bmp->Assign(*g);
        filters_->ApplyToBitmap(*bmp);
        // Stored only after all filters have run, so a failure leaves no half-filtered cache.
        cache_ = std::move(bmp);
    }
    return cache_.get();
}

void TImageFiltered::Paint() {
    TCanvas& c = TGraphicControl::Canvas();
    if (TBitmap* b = FilteredBitmap()) c.StretchDraw(DestRect(), *b);
    if (IsDesigning()) {
        c.Pen().SetStyle(psDash);
        c.Pen().SetColor(kColorBlack);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(0, 0, GetWidth(), GetHeight());
    }
}

void TImageFiltered::DefineProperties(TFiler& filer) {
    TImage::DefineProperties(filer);
    filer.DefineProperty(
        "FilterItems",
        [this](TReader& r) {
            filters_->ReadItems(r, FilterClasses);
            cache_.reset();
        },
        [this](TWriter& w) { filters_->WriteItems(w); }, filters_->Count() > 0);
}

}  // namespace qmx
