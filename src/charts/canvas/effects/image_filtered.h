// A picture control that shows its picture through a list of image filters,
// keeping the filtered bitmap until the picture or a filter changes.
#pragma once

#include <memory>

#include "charts/canvas/effects/plot_picture.h"
#include "platform/controls/extctrls.h"

namespace qmx {

class TBitmap;
class TFilterClassList;

class TImageFiltered : public TImage {
    QMX_DECLARE_CLASS(TImageFiltered)
public:
    explicit TImageFiltered(TComponent* owner);
    ~TImageFiltered() override;

    TFilterItems* GetFilters() const { return filters_.get(); }
    // Copies the list and drops the filtered bitmap.
    void SetFilters(TFilterItems* f);
    // The picture after the enabled filters (nullptr without a graphic);
    // rebuilt only after a change of the picture or of a filter.
    TBitmap* FilteredBitmap();
    void Paint() override;
    void DefineProperties(TFiler& filer) override;

    // Filter classes "FilterItems" may name (nullptr: the standard catalogue).
    const TFilterClassList* FilterClasses = nullptr;

private:
    std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBitmap> cache_;
    TEvent<void(TObject&)> previousChange_;
    bool busy_ = false;
};

}  // namespace qmx
