/*
 * Runs a list of image filters over a copy of a picture's graphic and stores that list in the form
 * stream. FilteredGraphic copies the graphic into a bitmap, the list hands this bitmap to its
 * enabled filters in order, and ApplyToBitmap limits the region before it calls the virtual Apply.
 * Filters work through Lines, a table of row pointers into the 24-bit pixels, which must be
 * rebuilt whenever the bitmap or its pixel buffer changes. Blur fills in the weights of the 3 x 3
 * convolution and repeats it, building the table once for all passes.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/effects/resampling_p.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/components/component_stream.h"

namespace qmx {

// ---- region -------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFilterRegion, TPersistent)
    .Int("Height", &TFilterRegion::Height).Default(0)
    .Int("Left", &TFilterRegion::Left).Default(0)
    .Int("Top", &TFilterRegion::Top).Default(0)
    .Int("Width", &TFilterRegion::Width).Default(0)
QMX_END_CLASS()
// clang-format on

void TFilterRegion::Assign(const TPersistent& source) {
    if (const auto* r = dynamic_cast<const TFilterRegion*>(&source)) {
        Left = r->Left;
        Top = r->Top;
        Width = r->Width;
        Height = r->Height;
        return;
    }
    TPersistent::Assign(source);
}

// ---- filter base ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotFilter, TCollectionItem)
    .Bool("Enabled", &TPlotFilter::GetEnabled, &TPlotFilter::SetEnabled).Default(true)
    .Obj("Region", &TPlotFilter::GetRegion, &TPlotFilter::SetRegion)
QMX_END_CLASS()
// clang-format on

TPlotFilter::TPlotFilter(TCollection* collection) : TCollectionItem(collection) {}
TPlotFilter::~TPlotFilter() = default;

namespace {
// Builds the row table of a 24-bit bitmap (switching its format first).
void BuildRowTable(TBitmap& bitmap, std::vector<uint8_t*>& lines) {
    // Cleared first, so that an empty bitmap leaves an empty table, which the convolution takes as
    // nothing to do.
    lines.clear();
    if (bitmap.Empty()) return;
    // The format has to change before the row pointers are taken, because the conversion replaces
    // the pixel data they point into. From here on a pixel is 3 bytes wide.
    if (bitmap.GetPixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
    const int h = bitmap.GetHeight();
    lines.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) lines[static_cast<size_t>(y)] = bitmap.ScanLine(y);
}
}  // namespace

void TPlotFilter::Apply(TBitmap& bitmap, const TRect&) {
    // A derived filter that runs several passes over one bitmap sets RowTableKept after building
    // the table itself; otherwise Lines is refilled here on each call.
    if (!RowTableKept) BuildRowTable(bitmap, Lines);
}

void TPlotFilter::CreateEditor(TFormCreator&, std::function<void(TPlotFilter&)> changed) {
    editorChanged_ = std::move(changed);
}

std::string TPlotFilter::Description() const { return ClassName(); }

void TPlotFilter::Assign(const TPersistent& source) {
    if (const auto* f = dynamic_cast<const TPlotFilter*>(&source)) {
        enabled_ = f->enabled_;
        // Hands over the raw pointer, so a source without a region removes the region here instead
        // of creating an all-zero one. Neither this nor the line above calls PropertyChanged.
        SetRegion(f->region_.get());
        return;
    }
    TCollectionItem::Assign(source);
}

void TPlotFilter::SetEnabled(bool v) {
    if (v != enabled_) {
        enabled_ = v;
        PropertyChanged();
    }
}

TFilterRegion* TPlotFilter::GetRegion() const {
    // A new region is all zeros, which ApplyToBitmap treats as the whole bitmap, so merely reading
    // the property does not change the result.
    if (!region_) region_ = std::make_unique<TFilterRegion>();
    return region_.get();
}

void TPlotFilter::SetRegion(TFilterRegion* r) {
    if (!r) region_.reset();
    else GetRegion()->Assign(*r);
}

void TPlotFilter::PropertyChanged() { Changed(false); }

void TPlotFilter::ApplyToBitmap(TBitmap& bitmap) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    TRect r{0, 0, w - 1, h - 1};
    if (region_) {
        r.Left = region_->Left;
        r.Top = region_->Top;
        // Right and Bottom are inclusive, and a Width or Height of 0 means up to the bitmap's
        // edge. On a bitmap 100 wide, Left 20 with Width 0 gives 20..99. Left 120 with Width 0
        // gives Right 120, which is cut to 99 below, so the rectangle ends up empty.
        r.Right = region_->Width != 0 ? std::min(w - 1, region_->Width + r.Left) : std::max(r.Left, w - 1);
        r.Bottom = region_->Height != 0 ? std::min(h - 1, region_->Height + r.Top) : std::max(r.Top, h - 1);
    }
    // Limited after the far edges are computed, so a negative Left still counts towards them: Left
    // -10 with Width 30 gives Right 20, and then Left becomes 0.
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, w - 1);
    r.Bottom = std::min(r.Bottom, h - 1);
    // Also catches an empty bitmap, whose Right or Bottom is -1, so Apply does not see an empty
    // rectangle.
    if (r.Right < r.Left || r.Bottom < r.Top) return;
    Apply(bitmap, r);
}

void TPlotFilter::ApplyTo(const TClassInfo& filterClass, TBitmap& bitmap) {
    // The instance belongs to no collection and is deleted on return. It has its class's default
    // settings and normally no region, hence the whole bitmap; a class that is not a filter leaves
    // the bitmap unchanged.
    std::unique_ptr<TObject> obj(filterClass.CreateInstance(nullptr));
    if (auto* f = dynamic_cast<TPlotFilter*>(obj.get())) f->ApplyToBitmap(bitmap);
}

// ---- filter list --------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFilterItems, TCollection)
QMX_END_CLASS()
// clang-format on

TFilterItems::TFilterItems(TPersistent* owner) : TCollection(TPlotFilter::StaticClassInfo(), owner) {}

TPlotFilter* TFilterItems::Add(const TClassInfo& filterClass) {
    // Checked before anything is created, so a wrong class leaves the list as it was.
    if (!filterClass.InheritsFrom(TPlotFilter::StaticClassInfo()))
        throw EInvalidOperation("Not a filter class: " + filterClass.Name());
    TObject* obj = filterClass.CreateInstance(this);
    auto* f = dynamic_cast<TPlotFilter*>(obj);
    if (!f) {
        delete obj;
        throw EInvalidOperation("Not a filter class: " + filterClass.Name());
    }
    // Covers a class whose factory did not attach the new item to this collection.
    if (f->Collection() != this) f->SetCollection(this);
    return f;
}

// The order of the list matters: each enabled filter works on the pixels the previous one left
// behind.
void TFilterItems::ApplyToBitmap(TBitmap& bitmap) {
    for (int i = 0; i < Count(); ++i) {
        TPlotFilter* f = GetItem(i);
        if (f->GetEnabled()) f->ApplyToBitmap(bitmap);
    }
}

void TFilterItems::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TFilterItems*>(&source)) {
        Clear();
        BeginUpdate();
        // Ends the update on leaving the scope, also when creating or copying an item throws, so
        // the collection is not left locked.
        struct End {
            TFilterItems& c;
            ~End() { c.EndUpdate(); }
        } end{*this};
        // Each item is created from the source item's own class, then its virtual Assign copies
        // that class's settings. Copying through the base class alone would lose the kind of
        // filter.
        for (int i = 0; i < s->Count(); ++i) Add(s->GetItem(i)->ClassInfo())->Assign(*s->GetItem(i));
        return;
    }
    TCollection::Assign(source);
}

void TFilterItems::Update(TCollectionItem* item) {
    // Set before the base class is told, so code reached from there already finds the flag raised.
    ChangedFlag = true;
    TCollection::Update(item);
}

// Writes the collection marker, then one list per filter holding the key "ItemClass", the class
// name and the properties, and a closing list end. ReadItems expects exactly this order, so the
// two must change together.
void TFilterItems::WriteItems(TWriter& writer) const {
    writer.WriteValue(TValueType::vaCollection);
    for (int i = 0; i < Count(); ++i) {
        const TPlotFilter* f = GetItem(i);
        writer.WriteListBegin();
        writer.WriteStr("ItemClass");
        writer.WriteString(f->ClassName());
        {
            // Property names without the owner's path prefix.
            TWriter plain(writer.Stream());
            plain.WriteProperties(*f);
        }
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

void TFilterItems::ReadItems(TReader& reader, const TFilterClassList* classes) {
    const TFilterClassList& list = classes ? *classes : TFilterClassList::Standard();
    BeginUpdate();
    struct End {
        TFilterItems& c;
        ~End() { c.EndUpdate(); }
    } end{*this};
    reader.CheckValue(TValueType::vaCollection);
    // Existing filters are dropped only when the stream holds at least one item; an empty stored
    // list leaves them in place.
    if (!reader.EndOfList()) Clear();
    while (!reader.EndOfList()) {
        const TValueType t = reader.NextValue();
        // An item may be preceded by an integer, which is read and ignored; WriteItems writes
        // none.
        if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32) reader.ReadInteger();
        reader.ReadListBegin();
        const std::string key = reader.ReadStr();
        // The class name must come first, because the filter has to exist before its properties
        // can be read into it.
        if (key != "ItemClass") throw EReadError("Invalid property value");
        const std::string name = reader.ReadString();
        // Only registered filter classes, never a general lookup by name.
        const TClassInfo* cls = list.Find(name);
        if (!cls) throw EClassNotFound("Class " + name + " not found");
        TPlotFilter* f = Add(*cls);
        while (!reader.EndOfList()) reader.ReadProperty(*f);
        reader.ReadListEnd();
    }
    reader.ReadListEnd();
}

// ---- picture -----------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotPicture, TPicture)
    .Obj("Filters", &TPlotPicture::GetFilters, &TPlotPicture::SetFilters).NotStored()
QMX_END_CLASS()
// clang-format on

TPlotPicture::TPlotPicture() = default;
// Defined here because the header only forward-declares TBitmap, which unique_ptr must know
// completely in order to delete filtered_.
TPlotPicture::~TPlotPicture() = default;

TFilterItems* TPlotPicture::GetFilters() const {
    if (!filters_) filters_ = std::make_unique<TFilterItems>(const_cast<TPlotPicture*>(this));
    return filters_.get();
}

void TPlotPicture::SetFilters(TFilterItems* f) {
    if (!f) filters_.reset();
    else GetFilters()->Assign(*f);
}

const TGraphic* TPlotPicture::FilteredGraphic() {
    const TGraphic* g = GetGraphic();
    // HasFilters counts disabled filters too, so a list of only disabled ones still takes the path
    // through the copy.
    if (!g || g->Empty() || !HasFilters()) return g;
    // A graphic too large for an effect bitmap is returned unfiltered instead of failing the draw.
    if (!EffectBitmapFits(g->GetWidth(), g->GetHeight())) return g;
    if (!filtered_) filtered_ = std::make_unique<TBitmap>();
    // Copied afresh on each call, so the original stays unchanged and the filters do not pile up
    // from draw to draw. The bitmap object is reused and remains owned by the picture; the next
    // call overwrites what an earlier result points to.
    filtered_->Assign(*g);
    filters_->ApplyToBitmap(*filtered_);
    return filtered_.get();
}

void TPlotPicture::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TPlotPicture*>(&source)) SetFilters(p->filters_.get());
    TPicture::Assign(source);
}

void TPlotPicture::DefineProperties(TFiler& filer) {
    TPicture::DefineProperties(filer);
    // The writer uses filters_ directly, which relies on HasFilters() allowing the write only when
    // the list exists. The reader goes through GetFilters() because a freshly loaded picture may
    // have no list yet.
    filer.DefineProperty(
        "FilterItems", [this](TReader& r) { GetFilters()->ReadItems(r, FilterClasses); },
        [this](TWriter& w) { filters_->WriteItems(w); }, HasFilters());
}

// ---- convolution ---------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TConvolveFilter, TPlotFilter)
QMX_END_CLASS()
// clang-format on

TConvolveFilter::TConvolveFilter(TCollection* collection) : TPlotFilter(collection) {}

void TConvolveFilter::Apply(TBitmap& bitmap, const TRect& rect) {
    TPlotFilter::Apply(bitmap, rect);
    if (Lines.empty()) return;
    float total = 0;
    for (float w : Weights) total += w;
    // Weights summing to 0 would divide by zero: such a kernel is used as is.
    if (total == 0.0f) total = 1.0f;
    // Scaling by the sum keeps the brightness: nine weights of 1 give 1/9, so an area of one
    // colour stays that colour.
    InvTotal = 1.0f / total;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    TRect r = rect;
    r.Top = std::max(r.Top, 0);
    r.Left = std::max(r.Left, 0);
    r.Bottom = std::min(r.Bottom, h - 1);
    r.Right = std::min(r.Right, w - 1);
    // The kernel needs a neighbour on every side, so at least 3 columns and 3 rows are required; a
    // difference of 2 between inclusive edges is exactly 3.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) return;
    // Width of the interior without the two edge columns: Left 0 and Right 9 leave columns 1 to 8,
    // so iw is 8.
    const int iw = r.Right - r.Left - 1;
    // Results are collected here first because each pixel needs its neighbours' old values;
    // writing straight into the rows would feed changed pixels into the next sums.
    std::vector<uint8_t> work(static_cast<size_t>(iw) * (r.Bottom - r.Top - 1) * 3);
    const double inv = InvTotal;
    for (int y = r.Top + 1; y <= r.Bottom - 1; ++y) {
        const uint8_t* rows[3] = {Lines[static_cast<size_t>(y - 1)], Lines[static_cast<size_t>(y)],
                                  Lines[static_cast<size_t>(y + 1)]};
        uint8_t* out = work.data() + static_cast<size_t>(y - r.Top - 1) * iw * 3;
        for (int x = r.Left + 1; x <= r.Right - 1; ++x) {
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                // k / 3 picks the row and k % 3 the column: k = 5 gives row 1, column 2, the pixel
                // to the right of x. Each of the 3 colour bytes is summed separately.
                for (int k = 0; k < 9; ++k) s += static_cast<double>(Weights[k]) * rows[k / 3][(x - 1 + k % 3) * 3 + c];
                const int v = RoundHalfEven(s * inv);
                // Negative weights or a sum set to 1 can push the result outside a byte, and the
                // cast alone would wrap it around.
                out[(x - r.Left - 1) * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    // Only the interior is copied back, so the outermost pixels of the rectangle keep their old
    // values.
    for (int y = r.Top + 1; y <= r.Bottom - 1; ++y)
        std::copy_n(work.data() + static_cast<size_t>(y - r.Top - 1) * iw * 3, iw * 3,
                    Lines[static_cast<size_t>(y)] + (r.Left + 1) * 3);
}

// clang-format off
QMX_BEGIN_CLASS(TBlurFilter, TConvolveFilter)
    .Int("Amount", &TBlurFilter::GetAmount, &TBlurFilter::SetAmount).Default(1)
    .Int("Steps", &TBlurFilter::GetSteps, &TBlurFilter::SetSteps).Default(1)
QMX_END_CLASS()
// clang-format on

TBlurFilter::TBlurFilter(TCollection* collection) : TConvolveFilter(collection) {}

void TBlurFilter::SetAmount(int v) {
    if (v != amount_) {
        amount_ = v;
        PropertyChanged();
    }
}
void TBlurFilter::SetSteps(int v) {
    if (v != steps_) {
        steps_ = v;
        PropertyChanged();
    }
}

void TBlurFilter::Apply(TBitmap& bitmap, const TRect& r) {
    for (float& w : Weights) w = 1;
    // Amount is the weight of the centre pixel, so a larger value blurs less: 1 gives a plain
    // average of nine, while 10 makes the sum 18 and the centre counts for 10/18.
    Weights[4] = static_cast<float>(amount_);
    BuildRowTable(bitmap, Lines);
    // Lets the passes below share the table just built. The guard resets the flag even on an
    // exception; left set, it would make the next Apply use row pointers of an earlier bitmap.
    RowTableKept = true;
    struct Keep {
        bool& k;
        ~Keep() { k = false; }
    } keep{RowTableKept};
    // Steps read from a file may be huge: the work per draw is capped.
    const int steps = std::min(steps_, 100);
    // Each pass blurs the result of the one before. With Steps at 0 or below the loop does not run
    // and the colours stay as they are.
    for (int i = 0; i < steps; ++i) TConvolveFilter::Apply(bitmap, r);
}

void TBlurFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    // These bounds hold for the editor's scroll bars only; SetSteps and SetAmount accept any
    // integer.
    c.AddScroll("Steps", 1, 20);
    c.AddScroll("Amount", 0, 50);
}

}  // namespace qmx
