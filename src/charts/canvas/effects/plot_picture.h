// Chart pictures with image filters: the filter base with its optional
// region, the ordered filter list, the picture that applies the list to a
// 24-bit copy of its graphic whenever it is drawn (stored in chart forms
// through the stream-only property "FilterItems"), the 3 x 3 convolution
// and the blur built on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/component.h"
#include "platform/graphics/picture.h"

namespace qmx {

class TBitmap;
class TPlotFilter;
class TFilterClassList;

// What a filter asks of the chart editor's form creator to build its page:
// controls bound to its published properties.
class TFormCreator {
public:
    virtual ~TFormCreator() = default;
    // Scroll bar bounds; the filter may change them later.
    struct ScrollRange {
        int Min = 0;
        int Max = 0;
    };
    virtual void AddCheckBox(std::string_view prop, std::string_view caption, std::function<void()> onClick = {}) = 0;
    virtual void AddColor(std::string_view prop, std::string_view caption) = 0;
    virtual void AddCombo(std::string_view prop) = 0;
    virtual void AddInteger(std::string_view prop, std::string_view caption, int min, int max) = 0;
    virtual ScrollRange* AddScroll(std::string_view prop, int min, int max) = 0;
};

class TFilterRegion : public TPersistent {
    QMX_DECLARE_CLASS(TFilterRegion)
public:
    void Assign(const TPersistent& source) override;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TPlotFilter : public TCollectionItem {
    QMX_DECLARE_CLASS(TPlotFilter)
public:
    explicit TPlotFilter(TCollection* collection);
    ~TPlotFilter() override;

    // Changes the pixels inside the inclusive rectangle (the base builds the
    // row table only).
    virtual void Apply(TBitmap& bitmap, const TRect& r);
    virtual void CreateEditor(TFormCreator& creator, std::function<void(TPlotFilter&)> changed);
    virtual std::string Description() const;
    void Assign(const TPersistent& source) override;

    // The region (or the whole bitmap) limited to the bitmap, then Apply.
    void ApplyToBitmap(TBitmap& bitmap);
    // A filter of the class applied once to the whole bitmap.
    static void ApplyTo(const TClassInfo& filterClass, TBitmap& bitmap);

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    TFilterRegion* GetRegion() const;  // created on first read
    void SetRegion(TFilterRegion* r);
    bool HasRegion() const { return region_ != nullptr; }

    bool RegionAllowed = true;
    bool RowTableKept = false;
    std::vector<uint8_t*> Lines;

protected:
    // Owner notification after a property change.
    void PropertyChanged();
    std::function<void(TPlotFilter&)> editorChanged_;

private:
    bool enabled_ = true;
    mutable std::unique_ptr<TFilterRegion> region_;
};

class TFilterItems : public TCollection {
    QMX_DECLARE_CLASS(TFilterItems)
public:
    explicit TFilterItems(TPersistent* owner = nullptr);
    TPlotFilter* GetItem(int index) const { return ItemAs<TPlotFilter>(index); }
    // A filter of that class created inside the collection.
    TPlotFilter* Add(const TClassInfo& filterClass);
    template <class F>
    F* Add() {
        return static_cast<F*>(Add(F::StaticClassInfo()));
    }
    void ApplyToBitmap(TBitmap& bitmap);
    void Assign(const TPersistent& source) override;
    bool ChangedFlag = false;

    // The "FilterItems" stream form; the reader creates only classes of the
    // list (the standard catalogue when none is given).
    void WriteItems(TWriter& writer) const;
    void ReadItems(TReader& reader, const TFilterClassList* classes);

protected:
    void Update(TCollectionItem* item) override;
};

class TPlotPicture : public TPicture {
    QMX_DECLARE_CLASS(TPlotPicture)
public:
    TPlotPicture();
    ~TPlotPicture() override;

    TFilterItems* GetFilters() const;  // created on first read
    void SetFilters(TFilterItems* f);
    bool HasFilters() const { return filters_ && filters_->Count() > 0; }
    // The graphic after the enabled filters (recomputed on each call), or the
    // graphic itself without filters.
    const TGraphic* FilteredGraphic();
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    void NotifyChange() {
        if (OnChange) OnChange(*this);
    }

    // Filter classes "FilterItems" may name (nullptr: the standard catalogue).
    const TFilterClassList* FilterClasses = nullptr;

private:
    mutable std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBitmap> filtered_;
};

class TConvolveFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TConvolveFilter)
public:
    explicit TConvolveFilter(TCollection* collection);
    void Apply(TBitmap& bitmap, const TRect& r) override;
    // above-left, above, above-right, left, centre, right, below-left, below, below-right
    float Weights[9] = {};
    float InvTotal = 1.0f / 9.0f;
};

class TBlurFilter : public TConvolveFilter {
    QMX_DECLARE_CLASS(TBlurFilter)
public:
    explicit TBlurFilter(TCollection* collection);
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& creator, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Blur"; }
    int GetAmount() const { return amount_; }
    void SetAmount(int v);
    int GetSteps() const { return steps_; }
    void SetSteps(int v);

private:
    int amount_ = 1;
    int steps_ = 1;
};

// Builds the row table of a 24-bit bitmap (switching its format first).
void BuildRowTable(TBitmap& bitmap, std::vector<uint8_t*>& lines);

}  // namespace qmx
