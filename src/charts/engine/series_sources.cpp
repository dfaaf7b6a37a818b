// The series' data sources and function, copying points from a source,
// assigning a series from another, sorting and random sample values.
#include <algorithm>
#include <cmath>
#include <set>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/labels_list_p.h"
#include "charts/engine/series.h"
#include "charts/engine/series_source_p.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- what the chart decides ---------------------------------------------------------------
bool ISeriesParentChart::IsValidDataSource(TChartSeries& series, TComponent& source) {
    // The series judges first, which settles sources that are series themselves; a series source
    // is then asked whether it can serve this chart's panel.
    if (series.IsValidSourceOf(source)) return true;
    auto* component = dynamic_cast<TPlotSeriesSource*>(&source);
    return component && component->Available(ChartPanel());
}

namespace {

// Example: A reads from B and B from C. Adding A as a source of C starts with A, finds B in its
// list, then finds C in B's list and throws. Only lists are searched, so source being dest itself
// is not noticed here; IsValidSourceOf refuses that case.
void CheckCircularSources(const TChartSeries& dest, const TChartSeries* source) {
    if (!source) return;
    // Walks what source takes its points from, and what those take theirs
    // from: dest among them would feed itself.
    std::set<const TChartSeries*> seen;
    std::vector<const TChartSeries*> todo{source};
    while (!todo.empty()) {
        const TChartSeries* s = todo.back();
        todo.pop_back();
        // A series reached by two routes is walked once. Sources resolved from a stream are added
        // without this check, so a ring that does not include dest may exist, and the walk would
        // never end without the set.
        if (!seen.insert(s).second) continue;
        const TDataSourcesList& list = s->DataSources();
        for (int i = 0; i < list.Count(); ++i) {
            if (list[i] == &dest) throw ChartException("Circular Series dependences are not allowed");
            if (const auto* next = dynamic_cast<const TChartSeries*>(list[i])) todo.push_back(next);
        }
    }
}

}  // namespace

void ISeriesParentChart::CheckOtherSeries(TChartSeries& dest, TChartSeries* source) {
    CheckCircularSources(dest, source);
}

void ISeriesParentChart::DataSourceRemoved(TChartSeries& series, TComponent& source) {
    auto* component = dynamic_cast<TPlotSeriesSource*>(&source);
    // SetSeries(nullptr) calls RemoveDataSource on the series again. By then the source is no
    // longer bound, so the nested call fails this test and the recursion stops after one round.
    if (component && component->GetSeries() == &series && series.GetDataSource() == &source)
        component->SetSeries(nullptr);
}

// ---- data sources -------------------------------------------------------------------------
bool TChartSeries::IsValidSourceOf(const TComponent& source) const {
    const auto* series = dynamic_cast<const TChartSeries*>(&source);
    return series && series != this && FunctionAcceptsSource(source);
}

bool TChartSeries::FunctionAcceptsSource(const TComponent& source) const {
    // A function only has a say about sources that are series; other components pass.
    if (!function_) return true;
    const auto* series = dynamic_cast<const TChartSeries*>(&source);
    return !series || function_->IsValidSource(*series);
}

void TChartSeries::SetDataSource(TComponent* source) {
    if (!source) {
        // Removing the current source empties the whole list, not just its first entry.
        if (TComponent* current = GetDataSource()) RemoveDataSource(current);
        return;
    }
    AddDataSource(source, true);
}

// Gives the index of the new entry, or -1 for a null source and for one already listed. The
// validity, duplicate and circularity tests all come before the list is cleared, so a refused
// source leaves the present ones in place.
int TChartSeries::AddDataSource(TComponent* source, bool replace) {
    if (!source) return -1;
    auto* series = dynamic_cast<TChartSeries*>(source);
    // A stream names sources that were checked when it was written; while
    // it is read the series may not know its chart yet.
    if (!IsLoading() && !source->IsLoading()) {
        // With a chart both series and series sources can pass; without one only IsValidSourceOf
        // is asked, which accepts nothing but another series.
        if (parentChart_) {
            if (!parentChart_->IsValidDataSource(*this, *source)) {
                const std::string name = source->GetName().empty() ? source->ClassName() : source->GetName();
                throw ChartException(Format("No valid DataSource: %s", {name}));
            }
        } else if (!IsValidSourceOf(*source)) {
            throw ChartException("No ParentChart to validate DataSource");
        }
    }
    // Holds for replace as well: with A and B listed, adding B returns -1 and both stay.
    if (dataSources_.IndexOf(source) >= 0) return -1;
    if (series) {
        if (parentChart_) parentChart_->CheckOtherSeries(*this, series);
        else CheckCircularSources(*this, series);
    }
    // While the series is read from a stream replace is ignored, so sources that arrive one after
    // another add up instead of each pushing out the one before.
    if (replace && !IsLoading()) dataSources_.Clear();
    const int index = InternalAddDataSource(source);
    CheckDataSource();
    return index;
}

// Adds without any checks, for callers that have made them or rely on sources accepted earlier. A
// series is linked so that this one hears of its changes; any other component is watched for its
// removal, and a series source is also bound to this series, being taken from another one if
// needed.
int TChartSeries::InternalAddDataSource(TComponent* source) {
    if (!source) return -1;
    const int index = dataSources_.Add(source);
    HasOwnPoints = false;
    if (auto* series = dynamic_cast<TChartSeries*>(source)) {
        series->AddLinkedSeries(*this);
        return index;
    }
    source->FreeNotification(this);
    auto* component = dynamic_cast<TPlotSeriesSource*>(source);
    TChartSeries* old = component ? component->GetSeries() : nullptr;
    if (component && old && old != this) {
        // Order matters here. The state is noted before Close resets it, and Close runs while the
        // source is still bound to the old series, so it is that series' points that are cleared.
        // Ownership moves along if the old series owned the source, which would otherwise be freed
        // with it. Open comes last, so that Load fills this series.
        const bool active = component->GetActive();
        component->Close();
        if (component->Owner() == old) {
            old->RemoveComponent(component);
            InsertComponent(component);
        }
        old->dataSources_.RemoveSilently(component);
        component->AdoptSeries(this);
        if (active) component->Open();
    } else if (component && !old) {
        component->AdoptSeries(this);
    }
    return index;
}

void TChartSeries::RemoveDataSource(TComponent* source) {
    if (destroying_ || !source) return;
    auto* component = dynamic_cast<TPlotSeriesSource*>(source);
    // A series source still bound to this series keeps hearing of it.
    if (!dynamic_cast<TChartSeries*>(source) && !(component && component->GetSeries() == this))
        source->RemoveFreeNotification(this);
    // The chart may have the source let go of the series, which re-enters this method and empties
    // the list. The current source is therefore read afresh on the next line instead of being kept
    // from here.
    if (parentChart_ && GetDataSource()) parentChart_->DataSourceRemoved(*this, *source);
    if (source == GetDataSource()) dataSources_.Clear();
    CheckDataSource();
}

void TChartSeries::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove || !component || destroying_) return;
    // Only addresses are compared: the component is being freed.
    if (static_cast<TComponent*>(function_) == component) {
        // Only the pointer is dropped: the function is already being destroyed, and AttachFunction
        // would delete it a second time.
        function_ = nullptr;
        return;
    }
    if (dataSources_.IndexOf(component) < 0) return;
    // The current source going takes the others along, as removing it does.
    if (component == GetDataSource()) RemoveDataSource(component);
    else dataSources_.Remove(component);
}

void TChartSeries::ResolveDataSourceNames() {
    if (dataSourceNames_.empty()) return;
    // The names are taken out first, so a second call finds none and keeps the resolved sources. A
    // name the owner does not know is skipped without an error, and without an owner the list just
    // ends up empty.
    const std::vector<std::string> names = std::move(dataSourceNames_);
    dataSourceNames_.clear();
    dataSources_.DropAll();
    for (const std::string& name : names)
        if (TComponent* c = Owner() ? Owner()->FindComponent(name) : nullptr) InternalAddDataSource(c);
}

// ---- the function -------------------------------------------------------------------------
void TChartSeries::AttachFunction(TPlotFunction* function) {
    if (function == function_) return;
    // function_ is null before the old function is deleted, so the removal notice sent by its
    // destruction matches nothing in Notification. Attaching the same function again has returned
    // above, otherwise it would be deleted and then used.
    if (TPlotFunction* old = std::exchange(function_, nullptr)) {
        old->BindTarget(nullptr);
        delete old;
    }
    function_ = function;
    if (!function) return;
    function->BindTarget(this);
    HasOwnPoints = false;
    function->FreeNotification(this);
    CheckDataSource();
}

// Lets the function go without deleting it, unlike AttachFunction, and leaves the calculated
// points as they are.
void TChartSeries::ForgetFunction() {
    if (!function_) return;
    function_->RemoveFreeNotification(this);
    function_ = nullptr;
}

void TChartSeries::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TComponent::GetChildren(proc, root);
    // The function is reported only when root owns it, so that it is not handed out under a root
    // it does not belong to.
    if (function_ && function_->Owner() == root) proc(function_);
}

// ---- copying ------------------------------------------------------------------------------
int TChartSeries::CopyPointValues(TChartSeries& source, int index) {
    double x = source.XValues().GetValueAt(index);
    double y = source.YValues().GetValueAt(index);
    // When just one of the two series has Y as its mandatory value the pair is turned round: a
    // source point (3, 10) arrives as (10, 3).
    if (source.YIsMandatory() != yIsMandatory_) std::swap(x, y);
    // The X list decides the position, which need not be the end; the other lists must insert at
    // the same index to keep each point together.
    const int at = xValues_->AddValue(x);
    yValues_->InsertValue(at, y);
    // Extra lists that the source lacks get 0.0, so every list still has one value per point.
    for (int k = 2; k < lists_.Count(); ++k)
        lists_[k].InsertValue(at, k < source.lists_.Count() ? source.lists_[k].GetValueAt(index) : 0.0);
    return at;
}

void TChartSeries::CopyPoint(TChartSeries& source, int index) {
    const int at = CopyPointValues(source, index);
    // The colour list may be shorter than the points; a point beyond its end counts as clDefault.
    const bool sourceColor = source.colorList_ && index < static_cast<int>(source.colorList_->size());
    const TColor color = sourceColor ? (*source.colorList_)[static_cast<size_t>(index)] : clDefault;
    // Example: with 2 colours stored and the point placed at 4, the list is padded to 4 entries
    // and the insertion makes it 5, the new colour at index 4.
    if (colorList_) {
        // The colours stay aligned with the points.
        if (static_cast<int>(colorList_->size()) < at) colorList_->resize(static_cast<size_t>(at), clDefault);
        colorList_->insert(colorList_->begin() + at, color);
    } else if (sourceColor) {
        // Created only once a source point brings a colour. The point is already in the value
        // lists, so PointCount() includes it and index at is within the new list.
        colorList_ = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount()), clDefault);
        (*colorList_)[static_cast<size_t>(at)] = color;
    }
    labels_->InsertLabel(at, source.GetPointLabel(index));
    // Inside a BeginPointUpdate block the single notice is left out.
    if (updateCount_ == 0) NotifyValueAdded(at);
}

void TChartSeries::CopyAllPointsOf(TChartSeries& source) {
    BeginPointUpdate();
    try {
        ClearPoints();
        // A function calculates the points itself, so the date-time flags are carried over here.
        // Without one the points are copied singly. The old points are gone before either, so a
        // source that cannot be copied leaves the series empty.
        if (function_) {
            xValues_->SetDateTime(source.XValues().GetDateTime());
            yValues_->SetDateTime(source.YValues().GetDateTime());
            function_->AddPoints(&source);
        } else if (CanCopyFrom(source)) {
            for (int i = 0; i < source.PointCount(); ++i) CopyPoint(source, i);
        }
    } catch (...) {
        // Every BeginPointUpdate needs its end on the failing path too, or updateCount_ would stay
        // raised and CopyPoint would stop announcing points.
        EndPointUpdate();
        throw;
    }
    EndPointUpdate();
}

void TChartSeries::SourcePointDeleted(TChartSeries& source, int index) {
    // A range went (-1): everything is copied again rather than raising on
    // the index.
    if (index < 0 || index >= PointCount()) CopyAllPointsOf(source);
    else DeletePoint(index);
}

bool TChartSeries::CanCopyFrom(const TComponent& source) const {
    return &source != this && dynamic_cast<const TChartSeries*>(&source) != nullptr;
}

// ---- assigning ----------------------------------------------------------------------------
void TChartSeries::Assign(const TPersistent& source) {
    const auto* from = dynamic_cast<const TChartSeries*>(&source);
    if (!from) {
        TComponent::Assign(source);
        return;
    }
    // Assigning a series to itself would clear its points before they could be copied.
    if (from == this) return;
    TChartSeries& s = const_cast<TChartSeries&>(*from);
    SetActive(s.active_);
    brush_->Assign(*s.brush_);
    pen_->Assign(*s.pen_);
    Tag = s.Tag;
    SetShowInLegend(s.showInLegend_);
    SetTitle(s.title_);
    styleFlags_ = s.styleFlags_;
    identifier_ = s.identifier_;
    AssignFormat(s);
    // The source's function object itself is given this series as its parent; no copy is made, so
    // the source is changed by the assignment.
    if (s.function_ && !function_) s.function_->SetParentSeries(this);
    HasOwnPoints = s.HasOwnPoints;
    if (s.dataSources_.Empty() || s.HasOwnPoints) {
        // Own points are copied in any case. Points that are not the source's own, such as sample
        // values, are copied only when it has no data sources and is not being designed.
        if (s.HasOwnPoints || !s.IsDesigning()) {
            BeginPointUpdate();
            try {
                ClearPoints();
                for (int i = 0; i < s.PointCount(); ++i) CopyPoint(s, i);
            } catch (...) {
                EndPointUpdate();
                throw;
            }
            EndPointUpdate();
        }
    } else {
        for (int i = 0; i < s.dataSources_.Count(); ++i) InternalAddDataSource(s.dataSources_[i]);
    }
    CheckDataSource();
}

void TChartSeries::AssignFormat(const TChartSeries& s) {
    SetDataSource(nullptr);
    // Follows the swap in CopyPointValues: if the two series differ in their mandatory axis, the
    // order, date-time flag and value source of the source's Y list go to the X list here, and the
    // reverse.
    const bool crossed = s.yIsMandatory_ != yIsMandatory_;
    const TChartValueList& sx = crossed ? *s.yValues_ : *s.xValues_;
    const TChartValueList& sy = crossed ? *s.xValues_ : *s.yValues_;
    for (auto [to, from] : {std::pair{xValues_, &sx}, std::pair{yValues_, &sy}}) {
        to->SetOrder(from->GetOrder());
        to->SetDateTime(from->GetDateTime());
        to->SetValueSource(from->GetValueSource());
    }
    xLabelsSource_ = s.xLabelsSource_;
    colorSource_ = s.colorSource_;
    for (int k = 2; k < std::min(lists_.Count(), s.lists_.Count()); ++k) lists_[k].Assign(s.lists_[k]);
    marks_->Assign(*s.marks_);
    seriesColor_ = s.seriesColor_;
    SetDefaultColor(s.defaultColor_);
    SetColorEachPoint(s.colorEachPoint_);
    ValueFormat = s.ValueFormat;
    PercentFormat = s.PercentFormat;
    // A custom axis belongs to its chart: taken only on the same chart.
    const bool sameChart = parentChart_ && parentChart_ == s.parentChart_;
    customHorizAxis_ = sameChart ? s.customHorizAxis_ : nullptr;
    customVertAxis_ = sameChart ? s.customVertAxis_ : nullptr;
    horizAxis_ = s.horizAxis_;
    vertAxis_ = s.vertAxis_;
    sourceEvents_ = s.sourceEvents_;
    cursor_ = s.cursor_;
    depth_ = s.depth_;
    // The axis fields above are written directly, not through setters, so this has to come after
    // all of them.
    ResolveAxes();
    Repaint();
}

// ---- sorting ------------------------------------------------------------------------------
void TChartSeries::SortByOrder() {
    bool sorted = false;
    if (mandatory_->GetOrder() != loNone) {
        mandatory_->Sort();
        // Sorting gives the points a new sequence, so the other list is numbered afresh, unless
        // its values come from a named source. If that list has an order of its own, its sort
        // below runs last and decides the final sequence.
        if (other_->GetValueSource().empty()) other_->FillWithIndices();
        sorted = true;
    }
    if (other_->GetOrder() != loNone) {
        other_->Sort();
        sorted = true;
    }
    if (sorted) Repaint();
}

int TChartSeries::CompareLabels(int a, int b, TChartListOrder order) const {
    // Labels are compared character by character, not as numbers: "10" comes before "9".
    // Descending turns the sign, and equal labels give 0 both ways.
    const int c = GetPointLabel(a).compare(GetPointLabel(b));
    const int sign = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return order == loDescending ? -sign : sign;
}

void TChartSeries::SortByLabelText(TChartListOrder order) {
    if (order == loNone) return;
    SortWithCallbacks(
        0, PointCount() - 1, [this, order](int a, int b) { return CompareLabels(a, b, order); },
        [this](int a, int b) { SwapValueIndex(a, b); });
    // The points have changed places, so the other values are numbered in the new sequence; unlike
    // in SortByOrder, a named value source does not prevent it.
    other_->FillWithIndices();
    Repaint();
}

// ---- sample values ------------------------------------------------------------------------
void TChartSeries::FillSampleValues(TChartRandom& random, int count) {
    if (count < 0) throw ChartException("FillSampleValues NumValues must be > 0");
    if (count == 0) count = DefaultSampleCount > 0 ? DefaultSampleCount : SamplePointCount();
    // Cleared before the bounds are worked out, so this series' former points no longer count
    // among those that set the range of the samples.
    ClearPoints();
    random.SetSeed(static_cast<uint32_t>(random.Next(7774444)));
    BeginPointUpdate();
    try {
        AddRandomSamples(random, count, false);
        SortByOrder();
    } catch (...) {
        EndPointUpdate();
        throw;
    }
    EndPointUpdate();
    // Sample values do not count as the series' own, which is what Assign goes by when it decides
    // on copying.
    HasOwnPoints = false;
}

TChartSeries::TSampleBounds TChartSeries::RandomSampleBounds(int count) const {
    // The fallback range: for 5 points X runs from 0 to 4, a step of 1, and Y from 0 to 1000. It
    // stays in use when the parent is not an axis panel, an axis is missing or no active series
    // has points.
    double minX = 0, maxX = count - 1, minY = 0, maxY = 1000;
    auto* chart = dynamic_cast<TCustomAxisPanel*>(parentChart_);
    bool fromChart = false;
    if (chart && HorizAxisRef() && VertAxisRef())
        for (const TChartSeries* s : chart->SeriesList())
            if (s->GetActive() && s->PointCount() > 0) fromChart = true;
    if (fromChart) {
        minY = chart->SmallestYOnAxis(*VertAxisRef());
        maxY = chart->LargestYOnAxis(*VertAxisRef());
        minX = chart->SmallestXOnAxis(*HorizAxisRef());
        maxX = chart->LargestXOnAxis(*HorizAxisRef());
        // A range of no width is opened up: 0 to 0 becomes 0 to 1000, and 5 to 5 becomes 5 to 10.
        if (maxY == minY) maxY = minY == 0 ? 1000 : 2 * minY;
        if (maxX == minX) maxX = minX == 0 ? count - 1 : 2 * minX;
        // MinX and StepX describe the value that advances evenly, MinY and DifY the random one.
        // For a series whose mandatory value is X these lie on the opposite axes, hence the swap.
        if (!yIsMandatory_) {
            std::swap(minX, minY);
            std::swap(maxX, maxY);
        }
    } else if (xValues_->GetDateTime()) {
        // Dates start at midnight today and go up by one day per point, since a date value counts
        // days.
        minX = std::floor(Now());
        maxX = minX + count - 1;
    }
    TSampleBounds b;
    b.MinX = minX;
    b.StepX = maxX - minX;
    // A single point has no step to divide by.
    if (count > 1) b.StepX /= count - 1;
    b.MinY = minY;
    b.DifY = std::clamp(maxY - minY, -2147483647.0, 2147483647.0);
    return b;
}

void TChartSeries::AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) {
    const TSampleBounds b = RandomSampleBounds(count);
    const double difY = b.DifY;
    // The starting level: with MinY 0, DifY 1000 and a draw of 50 it is 500.
    double y = b.MinY + difY * random.Next(100) / 100;
    double x = b.MinX;
    for (int i = 0; i < count; ++i) {
        const double d = difY / 4;
        // Each value moves from the one before by at most about an eighth of the range. With DifY
        // 1000, d is 250, so from 500 a draw of 80 gives 500 + 200 - 125 = 575 and a draw of 0
        // gives 375. A negative result is mirrored: 50 - 125 becomes 75.
        y = std::fabs(y + d * random.Next(100) / 100 - d / 2);
        if (onlyMandatory) {
            AddValue(y);
        } else {
            // The random value goes to the mandatory axis and the evenly advancing x to the other
            // one, matching the swap in RandomSampleBounds.
            if (yIsMandatory_) AddPointXY(x, y);
            else AddPointXY(y, x);
            x += b.StepX;
        }
    }
}

}  // namespace qmx
