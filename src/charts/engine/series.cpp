/*
 * Keeps the points of a chart series in parallel value lists, with optional colours, labels,
 * visuals and mark positions that use the same point index. Points enter one by one through
 * AddPointXY or in runs through AddPointsXY, and the X list decides where each one goes. Changes
 * travel to linked series through NotifyDependents, which is silent while updateCount_ is above
 * zero; the outermost EndPointUpdate then sends one full refresh instead. Joining a chart gives
 * the series a colour and its axes, and leaving drops both axis references. Custom axis indexes
 * read before there is a chart wait until the series has one.
 */
#include "charts/engine/series.h"

#include <algorithm>
#include <utility>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/functions.h"
#include "charts/engine/labels_list_p.h"
#include "charts/engine/series_source_p.h"
#include "charts/engine/value_list_owner_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartSeries, TComponent)
    .Bool("Active", &TChartSeries::GetActive, &TChartSeries::SetActive).Default(true)
    .Obj("Brush", &TChartSeries::Brush)
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(false)
    .Str("ColorSource", &TChartSeries::GetColorSource, &TChartSeries::SetColorSource)
    .Int("Cursor", &TChartSeries::GetCursor, &TChartSeries::SetCursor).Default(crDefault).Idents(CursorPropertyType())
    .Obj("DataSource", &TChartSeries::GetDataSource, &TChartSeries::SetDataSource)
        .Stored([](const TChartSeries& s) { return s.DataSources().Count() == 1; })
    .Int("Depth", &TChartSeries::GetDepth, &TChartSeries::SetDepth).Default(-1)
    .Enum("HorizAxis", &TChartSeries::GetHorizAxis, &TChartSeries::SetHorizAxis).Default(aBottomAxis)
    .Obj("Marks", &TChartSeries::Marks)
    .Str("PercentFormat", &TChartSeries::GetPercentFormat, &TChartSeries::SetPercentFormat)
        .Stored(&TChartSeries::PercentFormatStored)
    .Int("SeriesColor", &TChartSeries::GetStoredSeriesColor, &TChartSeries::SetSeriesColor)
        .Default(clDefault).Idents(ColorPropertyType())
    .Bool("ShowInEditor", &TChartSeries::GetShowInEditor, &TChartSeries::SetShowInEditor).Default(true)
    .Bool("ShowInLegend", &TChartSeries::GetShowInLegend, &TChartSeries::SetShowInLegend).Default(true)
    .Str("Title", &TChartSeries::GetTitle, &TChartSeries::SetTitle)
    .Str("ValueFormat", &TChartSeries::GetValueFormat, &TChartSeries::SetValueFormat)
        .Stored(&TChartSeries::ValueFormatStored)
    .Enum("VertAxis", &TChartSeries::GetVertAxis, &TChartSeries::SetVertAxis).Default(aLeftAxis)
    .Str("XLabelsSource", &TChartSeries::GetXLabelsSource, &TChartSeries::SetXLabelsSource)
    .Obj("XValues", &TChartSeries::XValues)
    .Obj("YValues", &TChartSeries::YValues)
    .Event("AfterDrawValues", &TChartSeries::AfterDrawValues)
    .Event("BeforeDrawValues", &TChartSeries::BeforeDrawValues)
    .Event("OnAfterAdd", &TChartSeries::OnAfterAdd)
    .Event("OnBeforeAdd", &TChartSeries::OnBeforeAdd)
    .Event("OnClearValues", &TChartSeries::OnClearValues)
    .Event("OnClick", &TChartSeries::OnClick)
    .Event("OnDblClick", &TChartSeries::OnDblClick)
    .Event("OnGetMarkText", &TChartSeries::OnGetMarkText)
    .Event("OnMouseEnter", &TChartSeries::OnMouseEnter)
    .Event("OnMouseLeave", &TChartSeries::OnMouseLeave)
QMX_END_CLASS()
// clang-format on

// What the value lists ask of their series, handed to the series' virtuals.
class TChartSeries::ValueListLink final : public IChartValueListOwner {
public:
    explicit ValueListLink(TChartSeries& series) : series_(series) {}
    void NotifyDependents(TDependentsNotify code, int index) override { series_.NotifyDependents(code, index); }
    void SwapValueIndex(int a, int b) override { series_.SwapValueIndex(a, b); }
    void Repaint() override { series_.Repaint(); }
    void CheckDataSource() override { series_.CheckDataSource(); }
    IDialogService* LoadDialogs() override { return series_.LoadDialogs(); }

private:
    // The series owns this link through valueListLink_, so the reference stays valid for as long
    // as the link exists.
    TChartSeries& series_;
};

TChartSeries::TChartSeries(TComponent* owner)
    : TComponent(owner),
      valueListLink_(std::make_unique<ValueListLink>(*this)),
      labels_(std::make_unique<TLabelsList>()) {
    pen_ = std::make_unique<TChartPen>([this](TObject&) { StyleChanged(); });
    brush_ = std::make_unique<TChartBrush>([this](TObject&) { StyleChanged(); });
    // X must be added first and Y second: the loops over extra lists start at index 2 and count on
    // these two being at 0 and 1. Both lists are given the raw pointer of the link, which is why
    // the link is made before them.
    xValues_ = &lists_.Add(std::make_unique<TChartValueList>(valueListLink_.get(), "X"));
    // X is the ordered list, so a point added with a smaller X goes in before the larger ones
    // rather than at the end.
    xValues_->SetOrder(loAscending);
    yValues_ = &lists_.Add(std::make_unique<TChartValueList>(valueListLink_.get(), "Y"));
    mandatory_ = yValues_;
    other_ = xValues_;
    marks_ = std::make_unique<TSeriesMarks>(*this);
}

TChartSeries::~TChartSeries() {
    // Set before anything else, so that the ClearPoints call below neither raises OnClearValues
    // nor repaints for a series that is going away.
    destroying_ = true;
    // The member is emptied before the function is deleted, because ClearPoints calls function_
    // whenever it is not null.
    if (TPlotFunction* f = std::exchange(function_, nullptr)) {
        f->BindTarget(nullptr);
        delete f;
    }
    // Dependants and sources forget this series first, so clearing tells
    // nobody and nothing keeps a pointer to it.
    Unlink();
    ClearPoints();
    SetParentChart(nullptr);
}

// Cuts the links in both directions: first this series as a dependant of its sources, then as a
// source of its dependants. The sources it owns are deleted on the way.
void TChartSeries::Unlink() {
    // The loop runs over a copy because RemoveLinkedSeries erases from this series' own
    // sourceSeries_.
    for (TChartSeries* source : std::vector<TChartSeries*>(sourceSeries_)) source->RemoveLinkedSeries(*this);
    for (int i = 0; i < dataSources_.Count(); ++i) {
        TComponent* c = dataSources_[i];
        if (dynamic_cast<TChartSeries*>(c)) continue;
        c->RemoveFreeNotification(this);
        // The source component is released only while it still points to this series; one that has
        // been given to another series keeps that one.
        if (auto* component = dynamic_cast<TPlotSeriesSource*>(c); component && component->GetSeries() == this)
            component->AdoptSeries(nullptr);
    }
    // Owned sources are gathered first and deleted after DropAll, so dataSources_ holds no pointer
    // to a component while it is being deleted.
    std::vector<TComponent*> owned;
    for (int i = 0; i < dataSources_.Count(); ++i)
        if (dataSources_[i]->Owner() == this) owned.push_back(dataSources_[i]);
    dataSources_.DropAll();
    for (TComponent* c : owned) delete c;
    // The dependants drop this series from their sources.
    for (TChartSeries* dependant : std::vector<TChartSeries*>(linkedSeries_)) {
        // This erases from linkedSeries_, which is why the loop walks a copy of it.
        RemoveLinkedSeries(*dependant);
        dependant->dataSources_.Remove(this);
    }
}

// The new list lands at index 2 or later. AddPointXY fills it from its PendingValue, so a caller
// sets that value on the list before adding the point.
TChartValueList& TChartSeries::AddValueList(const std::string& name) {
    return lists_.Add(std::make_unique<TChartValueList>(valueListLink_.get(), name));
}

// Exchanges the roles of the two lists: X then carries the values and Y the positions. Only the
// pointers and the flag change; the points and the order of the lists stay as they are.
void TChartSeries::SetHorizontalLayout() {
    mandatory_ = xValues_;
    other_ = yValues_;
    yIsMandatory_ = false;
}

// Looks through the extra lists only, ignoring case. Any other name, "X" and "Y" included, gives
// the mandatory list, so the caller gets a usable list for an unknown name too.
TChartValueList& TChartSeries::ValueListByName(const std::string& name) const {
    const std::string wanted = UpperCase(name);
    for (int i = 2; i < lists_.Count(); ++i)
        if (UpperCase(lists_[i].GetName()) == wanted) return lists_[i];
    return *mandatory_;
}

// ---- the chart ----------------------------------------------------------------------------
void TChartSeries::SetParentChart(ISeriesParentChart* chart) {
    if (chart == parentChart_) return;
    if (parentChart_) {
        // The old chart is told while parentChart_ still points to it; Removed then clears the
        // pointer.
        parentChart_->RemoveSeries(*this);
        Removed();
    }
    marks_->SetParent(chart ? chart->ChartPanel() : nullptr);
    if (!chart) return;
    // Set before Added, which uses the pointer without a test. AddSeries comes last, so the free
    // colour is asked for before the series is handed to the chart.
    parentChart_ = chart;
    Added();
    chart->AddSeries(*this);
}

// ---- the chart as the stream parent ----
TComponent* TChartSeries::GetParentComponent() const { return parentChart_ ? parentChart_->ChartPanel() : nullptr; }

// A parent that is not a chart is ignored and leaves the present chart in place.
void TChartSeries::SetParentComponent(TComponent* parent) {
    if (auto* chart = dynamic_cast<ISeriesParentChart*>(parent)) SetParentChart(chart);
}
// ---- end of the stream parent ----

void TChartSeries::Added() {
    // Only a series without a colour of its own takes one from the chart.
    if (seriesColor_ == clDefault) {
        SetDefaultColor(parentChart_->FreeSeriesColor());
        // SetSeriesColor returns early for a default colour and sends no event, so the event is
        // sent here.
        parentChart_->BroadcastSeriesEvent(*this, TChartSeriesEvent::ColorChanged);
    }
    ResolveAxes();
    ApplyPendingCustomAxes();
    CheckDataSource();
}

void TChartSeries::Removed() {
    // The cursor goes back to the saved one only if the chart is still showing this series'
    // cursor. It has to happen before parentChart_ is cleared.
    if (parentChart_ && cursor_ != crDefault && parentChart_->GetChartCursor() == cursor_)
        parentChart_->SetChartCursor(parentChart_->GetSavedCursor());
    // Only the notification links are cut. The entries in dataSources_ stay, and Added calls
    // CheckDataSource when the series joins a chart again.
    for (TChartSeries* source : std::vector<TChartSeries*>(sourceSeries_)) source->RemoveLinkedSeries(*this);
    parentChart_ = nullptr;
    // The old chart's axes must not be reached any more.
    horizAxisRef_ = vertAxisRef_ = nullptr;
}

void TChartSeries::Repaint() {
    if (parentChart_) parentChart_->Invalidate();
}

void TChartSeries::StyleChanged() { Repaint(); }

// True when one class is the other or derives from it, in either direction. Two classes that
// merely share a base are not the same kind.
bool TChartSeries::IsSameKind(const TChartSeries& other) const {
    return InheritsFrom(other.ClassInfo()) || other.InheritsFrom(ClassInfo());
}

void TChartSeries::GetHorizMargins(int& left, int& right) { left = right = 0; }
void TChartSeries::GetVertMargins(int& top, int& bottom) { top = bottom = 0; }

void TChartSeries::SetPen(const TChartPen* v) {
    if (v) pen_->Assign(*v);
}

void TChartSeries::SetBrush(const TChartBrush* v) {
    if (v) brush_->Assign(*v);
}

// This setter and the four after it repaint only on a real change, so setting the same value again
// costs no redraw.
void TChartSeries::SetBooleanField(bool& field, bool v) {
    if (field == v) return;
    field = v;
    Repaint();
}

void TChartSeries::SetColorField(TColor& field, TColor v) {
    if (field == v) return;
    field = v;
    Repaint();
}

void TChartSeries::SetIntegerField(int& field, int v) {
    if (field == v) return;
    field = v;
    Repaint();
}

void TChartSeries::SetDoubleField(double& field, double v) {
    // NaN is unequal to itself, so setting NaN over NaN counts as a change and repaints.
    if (field == v) return;
    field = v;
    Repaint();
}

void TChartSeries::SetStringField(std::string& field, const std::string& v) {
    if (field == v) return;
    field = v;
    Repaint();
}

// ---- axes ---------------------------------------------------------------------------------
void TChartSeries::SetHorizAxis(THorizAxis v) {
    // Outside reading, choosing a standard axis forgets the custom one. While reading the pointer
    // is kept, whatever order the stored properties arrive in.
    if (v != aCustomHorizAxis && !IsLoading()) customHorizAxis_ = nullptr;
    horizAxis_ = v;
    ResolveAxes();
    Repaint();
}

void TChartSeries::SetVertAxis(TVertAxis v) {
    if (v != aCustomVertAxis && !IsLoading()) customVertAxis_ = nullptr;
    vertAxis_ = v;
    ResolveAxes();
    Repaint();
}

// Sets the axis and the axis kind together, so the two agree; null returns the series to the
// bottom axis.
void TChartSeries::SetCustomHorizAxis(TChartAxis* axis) {
    customHorizAxis_ = axis;
    horizAxis_ = axis ? aCustomHorizAxis : aBottomAxis;
    ResolveAxes();
    Repaint();
}

void TChartSeries::SetCustomVertAxis(TChartAxis* axis) {
    customVertAxis_ = axis;
    vertAxis_ = axis ? aCustomVertAxis : aLeftAxis;
    ResolveAxes();
    Repaint();
}

// Turns the axis kinds into the axis objects the other methods compare against. It must run after
// any change of kind, custom axis or chart. Kinds without a single axis of their own fall back to
// bottom and left: "both" does, and so does "custom" while no custom axis is set.
void TChartSeries::ResolveAxes() {
    if (!parentChart_) {
        horizAxisRef_ = vertAxisRef_ = nullptr;
        return;
    }
    if (horizAxis_ == aTopAxis) horizAxisRef_ = &parentChart_->TopAxis();
    else if (horizAxis_ == aCustomHorizAxis && customHorizAxis_) horizAxisRef_ = customHorizAxis_;
    else horizAxisRef_ = &parentChart_->BottomAxis();
    if (vertAxis_ == aRightAxis) vertAxisRef_ = &parentChart_->RightAxis();
    else if (vertAxis_ == aCustomVertAxis && customVertAxis_) vertAxisRef_ = customVertAxis_;
    else vertAxisRef_ = &parentChart_->LeftAxis();
}

bool TChartSeries::UsesAxis(const TChartAxis& axis) const {
    if (!UsesAxes()) return false;
    // The reference holds only the bottom axis for a series on both, so that case is tested by
    // kind and not by pointer.
    if (axis.GetHorizontal()) return horizAxis_ == aBothHorizAxis || &axis == horizAxisRef_;
    return vertAxis_ == aBothVertAxis || &axis == vertAxisRef_;
}

// Differs from UsesAxis in two ways: the caller gives the direction instead of the axis, and
// UsesAxes is not asked.
bool TChartSeries::AttachedAlong(const TChartAxis& axis, bool alongX) const {
    if (alongX) return horizAxis_ == aBothHorizAxis || &axis == horizAxisRef_;
    return vertAxis_ == aBothVertAxis || &axis == vertAxisRef_;
}

// Null means the series is not attached to this axis, so callers must test the result.
TChartValueList* TChartSeries::ValueListOfAxis(const TChartAxis& axis) const {
    if (!UsesAxis(axis)) return nullptr;
    return axis.GetHorizontal() ? xValues_ : yValues_;
}

// The custom axes are stored as their index in the chart's collection. A
// series may be read before its chart reference is fixed up, so an index
// read without a chart waits for Loaded, or for the chart the series joins
// later. An index the chart does not have is a reading error while reading
// (the series keeps the standard axis); one found when the series joins a
// chart after reading is dropped.
int TChartSeries::CustomAxisIndex(const TChartAxis* axis) const {
    // The result -1 also tells DefineProperties not to store the axis, so a series without a chart
    // writes no custom axis.
    if (!axis || !parentChart_) return -1;
    for (int i = 0; i < parentChart_->CustomAxisCount(); ++i)
        if (&parentChart_->CustomAxisAt(i) == axis) return i;
    return -1;
}

void TChartSeries::ApplyCustomAxisIndex(int index, bool horizontal) {
    // Without a chart the count is 0 and any index is refused. With two custom axes, 0 and 1 pass
    // and 2 throws.
    const int count = parentChart_ ? parentChart_->CustomAxisCount() : 0;
    if (index < 0 || index >= count)
        throw EReadError(Format("Custom axis index %d out of range (the chart has %d custom axes)", {index, count}));
    if (horizontal) SetCustomHorizAxis(&parentChart_->CustomAxisAt(index));
    else SetCustomVertAxis(&parentChart_->CustomAxisAt(index));
}

void TChartSeries::ReadCustomAxis(TReader& reader, bool horizontal) {
    const int index = reader.ReadInteger();
    if (parentChart_) {
        ApplyCustomAxisIndex(index, horizontal);
        return;
    }
    // Without a chart only the lower bound can be tested; the upper one is checked when the index
    // is applied. A negative index must not be kept, as -1 stands for nothing pending.
    if (index < 0) throw EReadError(Format("Custom axis index %d out of range", {index}));
    (horizontal ? pendingCustomHorizAxis_ : pendingCustomVertAxis_) = index;
}

void TChartSeries::WriteCustomAxis(TWriter& writer, bool horizontal) const {
    writer.WriteInteger(CustomAxisIndex(horizontal ? customHorizAxis_ : customVertAxis_));
}

void TChartSeries::Loaded() {
    TComponent::Loaded();
    // The names must be resolved before CheckDataSource, so that the refresh works with the
    // sources they stand for.
    ResolveDataSourceNames();
    CheckDataSource();
    if (!parentChart_) return;
    // Both indexes are taken out before either is applied, so an exception from the first leaves
    // no stale index to be applied later. A series without a chart returns above and keeps them
    // for ApplyPendingCustomAxes.
    const int horiz = std::exchange(pendingCustomHorizAxis_, -1);
    const int vert = std::exchange(pendingCustomVertAxis_, -1);
    if (horiz >= 0) ApplyCustomAxisIndex(horiz, true);
    if (vert >= 0) ApplyCustomAxisIndex(vert, false);
}

// Needs parentChart_, which SetParentChart has set by the time Added calls this. The pending
// indexes are used up whether they fit or not, so joining another chart later does not try them
// again.
void TChartSeries::ApplyPendingCustomAxes() {
    const int horiz = std::exchange(pendingCustomHorizAxis_, -1);
    const int vert = std::exchange(pendingCustomVertAxis_, -1);
    const int count = parentChart_->CustomAxisCount();
    if (horiz >= 0 && horiz < count) SetCustomHorizAxis(&parentChart_->CustomAxisAt(horiz));
    if (vert >= 0 && vert < count) SetCustomVertAxis(&parentChart_->CustomAxisAt(vert));
}

IDialogService* TChartSeries::LoadDialogs() { return parentChart_ ? parentChart_->LoadDialogs() : nullptr; }

void TChartSeries::CheckDataSource() {
    // Inside an update bracket, or without a chart, nothing is refreshed.
    if (updateCount_ == 0 && parentChart_) parentChart_->RefreshSeriesSource(*this);
}

// ---- settings -----------------------------------------------------------------------------
void TChartSeries::SetActive(bool v) {
    if (active_ == v) return;
    active_ = v;
    // Repaints without looking at active_, unlike the point methods, because hiding a series has
    // to redraw the chart as well.
    Repaint();
    if (parentChart_) parentChart_->BroadcastSeriesEvent(*this, TChartSeriesEvent::ActiveChanged);
}

void TChartSeries::SetXLabelsSource(const std::string& v) {
    if (v == xLabelsSource_) return;
    xLabelsSource_ = v;
    CheckDataSource();
}

void TChartSeries::SetColorSource(const std::string& v) {
    if (v == colorSource_) return;
    colorSource_ = v;
    CheckDataSource();
}

void TChartSeries::SetTitle(const std::string& v) {
    if (title_ == v) return;
    title_ = v;
    Repaint();
    if (parentChart_) parentChart_->BroadcastSeriesEvent(*this, TChartSeriesEvent::TitleChanged);
}

void TChartSeries::SetColorEachPoint(bool v) {
    if (colorEachPoint_ == v) return;
    colorEachPoint_ = v;
    Repaint();
}

void TChartSeries::SetSeriesColor(TColor color) {
    // The chart's choice stays a default: not stored, so it is chosen again.
    if (seriesColor_ == clDefault && color == defaultColor_) return;
    // The repaint depends on a real change, but the event below goes out even when the same
    // explicit colour is set again.
    if (seriesColor_ != color) {
        seriesColor_ = color;
        Repaint();
    }
    defaultColor_ = seriesColor_;
    if (parentChart_) parentChart_->BroadcastSeriesEvent(*this, TChartSeriesEvent::ColorChanged);
}

// defaultColor_ has to be set first: SetSeriesColor then finds that the colour equals the default
// and leaves seriesColor_ at clDefault, so the choice is not stored as the user's own.
void TChartSeries::SetDefaultColor(TColor color) {
    defaultColor_ = color;
    SetSeriesColor(color);
}

// ---- adding -------------------------------------------------------------------------------
int TChartSeries::AddPointXY(double x, double y, const std::string& label, TColor color) {
    // The values are parked in PendingValue before OnBeforeAdd runs, so the handler can read and
    // change them. The extra lists' pending values are set by the caller beforehand.
    xValues_->PendingValue = x;
    yValues_->PendingValue = y;
    // A handler that returns false stops the addition before any list has changed; the caller gets
    // -1.
    if (OnBeforeAdd && !OnBeforeAdd(*this)) return -1;
    // The X list picks the index and the rest follow it. With X values 1 and 3 in ascending order,
    // adding 2 gives index 1, and the Y value, the extra values, the colour and the label go in at
    // 1 too.
    const int index = xValues_->AddValueSorted();
    yValues_->InsertValue(index, yValues_->PendingValue);
    for (int i = 2; i < lists_.Count(); ++i) lists_[i].InsertValue(index, lists_[i].PendingValue);
    if (colorList_) {
        // Once a colour list exists, even clDefault is inserted; otherwise the colours of later
        // points would slip by one.
        colorList_->insert(colorList_->begin() + index, color);
    } else if (color != clDefault) {
        // The list is made only when a first colour needs it. PointCount already includes the new
        // point, so a coloured fifth point creates five entries, four of them clDefault.
        colorList_ = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount()), clDefault);
        (*colorList_)[static_cast<size_t>(index)] = color;
    }
    // An empty label is stored too once there are labels, so that those after the index move along
    // with their points.
    if (!label.empty() || !labels_->Empty()) labels_->InsertLabel(index, label);
    // Within an update bracket this is skipped whole, so OnAfterAdd is not raised there either.
    if (updateCount_ == 0) NotifyValueAdded(index);
    return index;
}

// The stride counts doubles, not bytes: with stride 2, point 3 is read from x[6] and y[6]. The
// result matches adding the points singly.
void TChartSeries::AddPointsXY(const double* x, const double* y, size_t stride, int n) {
    int done = 0;
    while (done < n) {
        const size_t at = static_cast<size_t>(done) * stride;
        // The points AddPointXY would append one by one, X and Y in one pass.
        const int index = PointCount();
        // Whole runs are taken only inside an update bracket and without OnBeforeAdd, because this
        // path asks no handler and notifies nobody.
        const int run = updateCount_ > 0 && !OnBeforeAdd
            ? TChartValueList::AppendValuePairs(*xValues_, *yValues_, x + at, y + at, stride, n - done)
            : 0;
        // A run of 0 means the next point cannot be appended in bulk. It goes through AddPointXY
        // alone, and the loop then tries a run again from the point after it.
        if (run == 0) {
            AddPointXY(x[at], y[at]);
            ++done;
            continue;
        }
        // A stride of 0 repeats the one pending value for the whole run, just as single additions
        // would.
        for (int i = 2; i < lists_.Count(); ++i) lists_[i].AppendValues(&lists_[i].PendingValue, 0, run);
        // Leaves the pending values at the last point added, as AddPointXY does. With stride 2 and
        // a run of 3 from the start, that is x[4].
        xValues_->PendingValue = x[at + static_cast<size_t>(run - 1) * stride];
        yValues_->PendingValue = y[at + static_cast<size_t>(run - 1) * stride];
        // Colours and labels that already exist get plain entries for the run, so their indexes
        // keep matching the points.
        if (colorList_) colorList_->insert(colorList_->begin() + index, static_cast<size_t>(run), clDefault);
        if (!labels_->Empty())
            for (int i = 0; i < run; ++i) labels_->InsertLabel(index + i, {});
        done += run;
    }
}

// The missing coordinate is the number of points so far. With three points, AddValue(7) adds (3,
// 7), or (7, 3) after SetHorizontalLayout.
int TChartSeries::AddValue(double value, const std::string& label, TColor color) {
    if (yIsMandatory_) return AddPointXY(xValues_->Count(), value, label, color);
    return AddPointXY(value, yValues_->Count(), label, color);
}

// Takes X as the value whatever the layout is; AddY does the same for Y.
int TChartSeries::AddX(double value, const std::string& label, TColor color) {
    return AddPointXY(value, xValues_->Count(), label, color);
}

int TChartSeries::AddY(double value, const std::string& label, TColor color) {
    return AddPointXY(xValues_->Count(), value, label, color);
}

// The clNone colour is what marks the point as null; it is a stored colour, so PointColor returns
// it ahead of any other choice.
int TChartSeries::AddNullPoint(const std::string& label) { return AddValue(NullValue, label, clNone); }

// Keeps the given coordinates, so the point holds its place among the others although it is null.
int TChartSeries::AddNullPointXY(double x, double y, const std::string& label) {
    return AddPointXY(x, y, label, clNone);
}

void TChartSeries::NotifyValueAdded(int index) {
    // The handler runs before the dependants are told, so a change it makes to the point is in
    // place when they copy it.
    if (OnAfterAdd) OnAfterAdd(*this, index);
    NotifyDependents(TDependentsNotify::PointAdded, index);
    if (active_) Repaint();
}

// ---- labels and colours -------------------------------------------------------------------
std::string TChartSeries::GetPointLabel(int index) const { return labels_->GetLabel(index); }

int TChartSeries::LabelCount() const { return labels_->Count(); }

void TChartSeries::SetPointLabel(int index, const std::string& text) {
    // A label beyond the points would move onto later points as they arrive.
    if (index < 0 || index >= PointCount())
        throw ChartException("Series label: ValueIndex " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(PointCount() - 1) + ").");
    labels_->SetLabel(index, text);
    Repaint();
}

TColor TChartSeries::GetStoredPointColor(int index) const {
    // The list may be absent or shorter than the points; both cases read as clDefault.
    if (colorList_ && index >= 0 && index < static_cast<int>(colorList_->size()))
        return (*colorList_)[static_cast<size_t>(index)];
    return clDefault;
}

void TChartSeries::SetStoredPointColor(int index, TColor color) {
    if (index < 0 || index >= PointCount())
        throw ChartException("Series colour: ValueIndex " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(PointCount() - 1) + ").");
    // Without a list each point already reads as clDefault, so there is nothing to store.
    if (!colorList_ && color == clDefault) return;
    if (!colorList_) colorList_ = std::make_unique<std::vector<TColor>>();
    // Grows a new or short list to the full point count, which makes the write below valid for any
    // index that passed the check.
    if (static_cast<int>(colorList_->size()) < PointCount())
        colorList_->resize(static_cast<size_t>(PointCount()), clDefault);
    (*colorList_)[static_cast<size_t>(index)] = color;
    Repaint();
}

// The order of choice is the point's own colour, then the series colour unless each point is
// coloured separately, then the chart's palette, and the built-in palette when there is no chart.
TColor TChartSeries::PointColor(int index) const {
    const TColor stored = GetStoredPointColor(index);
    if (stored != clDefault) return stored;
    if (!colorEachPoint_) return GetSeriesColor();
    if (parentChart_) return parentChart_->PaletteColorFor(index);
    const auto palette = BuiltInPalette();
    // The index wraps round: in a palette of 8, point 10 would take entry 2. A negative index
    // counts as 0.
    return palette[static_cast<size_t>(std::max(index, 0)) % palette.size()];
}

// ---- deleting -----------------------------------------------------------------------------
void TChartSeries::RaiseDeleteIndex(int index) const {
    throw ChartException(Format("Series Delete: ValueIndex %d out of bounds (0 to %d).", {index, PointCount() - 1}));
}

void TChartSeries::DeletePoint(int index) {
    if (index < 0 || index >= PointCount()) RaiseDeleteIndex(index);
    // The index must leave the lists, colours, labels, visuals and marks together; skipping one
    // would shift its entries against the remaining points.
    for (int i = 0; i < lists_.Count(); ++i) lists_[i].DeleteValue(index);
    if (colorList_ && index < static_cast<int>(colorList_->size())) colorList_->erase(colorList_->begin() + index);
    labels_->DeleteLabels(index, 1);
    visuals_.DeleteItems(index, 1);
    marks_->DeletePoints(index, 1);
    NotifyDependents(TDependentsNotify::PointDeleted, index);
    if (active_) Repaint();
}

void TChartSeries::DeletePoints(int start, int quantity, bool removeGap) {
    // A negative start throws, but a start past the last point is ignored, unlike in DeletePoint.
    if (start < 0) RaiseDeleteIndex(start);
    if (start >= PointCount()) return;
    // Cuts the range to the points there are: of 10 points, start 8 and quantity 5 delete 2.
    // Subtracting from the count also avoids the overflow that start + quantity could meet with a
    // huge quantity.
    quantity = std::min(quantity, PointCount() - start);
    if (quantity <= 0) return;
    for (int i = 0; i < lists_.Count(); ++i) lists_[i].DeleteRange(start, quantity);
    if (colorList_) {
        const int size = static_cast<int>(colorList_->size());
        // The colour list may end before or inside the range, so only the part it holds is erased.
        if (start < size)
            colorList_->erase(colorList_->begin() + start, colorList_->begin() + std::min(size, start + quantity));
        // An empty list is dropped, which returns the series to having no point colours at all.
        if (colorList_->empty()) colorList_.reset();
    }
    labels_->DeleteLabels(start, quantity);
    visuals_.DeleteItems(start, quantity);
    marks_->DeletePoints(start, quantity);
    // A range has no single index, so dependants are told once with -1 instead of once for each
    // point.
    NotifyDependents(TDependentsNotify::PointDeleted, -1);
    if (active_) Repaint();
    // Renumbers the positions so that no hole remains: 0, 1, 2, 3, 4 without points 1 and 2 leaves
    // 0, 3, 4, which becomes 0, 1, 2.
    if (removeGap) other_->FillWithIndices();
}

// Drops the data without raising an event, telling dependants or repainting; ClearPoints adds
// those steps.
void TChartSeries::ClearPointData() {
    for (int i = 0; i < lists_.Count(); ++i) lists_[i].ClearAll();
    colorList_.reset();
    labels_->Clear();
    marks_->ClearPositionsAndItems();
}

void TChartSeries::ClearPoints() {
    FirstVisibleIndex = -1;
    LastVisibleIndex = -1;
    ClearPointData();
    // Raised after the data is gone, so the handler sees an empty series and may add points to it.
    if (OnClearValues && !destroying_) OnClearValues(*this);
    NotifyDependents(TDependentsNotify::Cleared, 0);
    if (function_) function_->ClearHook();
    if (active_ && !destroying_) Repaint();
}

// ---- updates and dependants ---------------------------------------------------------------
void TChartSeries::EndPointUpdate() {
    // A surplus call is ignored, so the count cannot go below zero. In nested brackets only the
    // outermost end notifies.
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0) NotifyDataChanged();
}

void TChartSeries::NotifyDataChanged() {
    NotifyDependents(TDependentsNotify::DataReplaced, 0);
    if (parentChart_) parentChart_->BroadcastSeriesEvent(*this, TChartSeriesEvent::DataChanged);
    // The points a bracket held back are drawn: a picture painted while it
    // was open (after a clear, say) would stay on screen otherwise.
    if (active_) Repaint();
}

void TChartSeries::NotifyDependents(TDependentsNotify code, int index) {
    // Changes made within a bracket are not queued; the DataReplaced notice at its end stands in
    // for them.
    if (updateCount_ > 0 || linkedSeries_.empty()) return;
    // A dependant may unlink itself (or others) while it follows.
    for (TChartSeries* d : std::vector<TChartSeries*>(linkedSeries_)) {
        // The copy may name a series that an earlier step has unlinked or even deleted, so each
        // pointer is looked up in the live list before it is used.
        if (std::find(linkedSeries_.begin(), linkedSeries_.end(), d) == linkedSeries_.end()) continue;
        const int events = d->sourceEvents_;
        switch (code) {
            case TDependentsNotify::Cleared:
                if (events & static_cast<int>(TSourceEvent::Clear)) d->ClearPoints();
                break;
            // A dependant with a function recalculates on full refreshes only.
            case TDependentsNotify::PointAdded:
                if ((events & static_cast<int>(TSourceEvent::Add)) && !d->function_) d->CopyPoint(*this, index);
                break;
            case TDependentsNotify::PointDeleted:
                if ((events & static_cast<int>(TSourceEvent::Delete)) && !d->function_)
                    d->SourcePointDeleted(*this, index);
                break;
            // This case does not look at the dependant's event flags, so a full refresh reaches
            // each linked series. It is also the refresh that a dependant with a function waits
            // for.
            case TDependentsNotify::DataReplaced: d->CopyAllPointsOf(*this); break;
            case TDependentsNotify::ValueChanged:
                // One changed value makes the dependant copy all points again, not just the
                // changed one.
                if (events & static_cast<int>(TSourceEvent::ValueChanged)) d->CopyAllPointsOf(*this);
                break;
        }
    }
}

// Each link is recorded on both sides, here and in the dependant's sourceSeries_. A second call
// for the same pair adds nothing, so one removal is enough.
void TChartSeries::AddLinkedSeries(TChartSeries& dependant) {
    if (std::find(linkedSeries_.begin(), linkedSeries_.end(), &dependant) != linkedSeries_.end()) return;
    linkedSeries_.push_back(&dependant);
    dependant.sourceSeries_.push_back(this);
}

// Clears both sides of the link and does nothing if there is none. Callers that loop over either
// list must walk a copy.
void TChartSeries::RemoveLinkedSeries(TChartSeries& dependant) {
    std::erase(linkedSeries_, &dependant);
    std::erase(dependant.sourceSeries_, this);
}

// ---- the "Data" stream ---------------------------------------------------------------------
void TChartSeries::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    filer.DefineProperty(
        "Identifier", [this](TReader& r) { identifier_ = r.ReadString(); },
        [this](TWriter& w) { w.WriteString(identifier_); }, !identifier_.empty());
    filer.DefineProperty(
        "Style", [this](TReader& r) { SetStyleFlags(r.ReadInteger()); },
        [this](TWriter& w) { w.WriteInteger(styleFlags_); }, styleFlags_ != 0);
    // Labels follow the reader's ANSI code page, so data from a system with
    // another one reads as that one wrote it; written in the platform's.
    const auto* reader = dynamic_cast<const TReader*>(&filer);
    // The filer is a TReader only while reading. The name is copied as a string and captured by
    // value, so the read callback does not depend on this local variable.
    std::string codePage = reader ? reader->CodePage : std::string(kDefaultAnsiCodePage);
    // SaveDataForced has the data written regardless of the other two conditions; otherwise the
    // series needs points of its own and DontSaveData must be off.
    filer.DefineBinaryProperty(
        "Data", [this, codePage](TStream& s) { ReadData(s, codePage); }, [this](TStream& s) { WriteData(s); },
        SaveDataForced || (HasOwnPoints && !DontSaveData));
    // Several sources are stored by name and found when reading ends; one
    // is the published DataSource.
    filer.DefineProperty(
        "DataSources",
        [this](TReader& r) {
            // The names replace any left from an earlier read; Loaded turns them into sources,
            // since the named components may not have been read yet.
            dataSourceNames_.clear();
            r.ReadListBegin();
            while (!r.EndOfList()) dataSourceNames_.push_back(r.ReadString());
            r.ReadListEnd();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (int i = 0; i < dataSources_.Count(); ++i) w.WriteString(dataSources_[i]->GetName());
            w.WriteListEnd();
        },
        dataSources_.Count() > 1);
    filer.DefineProperty(
        "CustomHorizAxis", [this](TReader& r) { ReadCustomAxis(r, true); },
        [this](TWriter& w) { WriteCustomAxis(w, true); }, CustomAxisIndex(customHorizAxis_) >= 0);
    filer.DefineProperty(
        "CustomVertAxis", [this](TReader& r) { ReadCustomAxis(r, false); },
        [this](TWriter& w) { WriteCustomAxis(w, false); }, CustomAxisIndex(customVertAxis_) >= 0);
}

void TChartSeries::WriteData(TStream& stream, std::string_view codePage) { WriteSeriesData(*this, stream, codePage); }

void TChartSeries::ReadData(TStream& stream, std::string_view codePage) { ReadSeriesData(*this, stream, codePage); }

bool TChartSeries::HasCustomMarkPositions() const { return marks_->Positions().ExistCustom(); }

TStoredMarkPosition TChartSeries::StoredMarkPosition(int index) {
    TSeriesMarkPosition p;
    // A point without a stored position goes through StorePosition, so the caller gets a record in
    // either case.
    if (const TSeriesMarkPosition* stored = marks_->Positions().GetPosition(index)) p = *stored;
    else marks_->StorePosition(index, p);
    // The values are matched by place, not by name, so their order must follow the members of
    // TStoredMarkPosition.
    return {p.ArrowStart.X, p.ArrowStart.Y, p.ArrowStartFixed, p.ArrowEnd.X, p.ArrowEnd.Y,
            p.Custom,       p.Height,       p.TopLeft.X,       p.TopLeft.Y,  p.Width};
}

// Appends without an index, so records must arrive in point order, beginning with point 0.
void TChartSeries::AppendMarkPosition(const TStoredMarkPosition& s) {
    TSeriesMarkPosition p;
    p.ArrowStart = {s.ArrowStartX, s.ArrowStartY};
    p.ArrowStartFixed = s.ArrowStartFixed;
    p.ArrowEnd = {s.ArrowEndX, s.ArrowEndY};
    p.Custom = s.Custom;
    p.Height = s.Height;
    p.TopLeft = {s.TopLeftX, s.TopLeftY};
    p.Width = s.Width;
    marks_->Positions().Append(p);
}

// ---- sorting support ----------------------------------------------------------------------
void TChartSeries::SwapValueIndex(int a, int b) {
    // Sorting moves values by pairs through this method, so the extra lists, colours, labels and
    // visuals have to follow or they would end up with other points. Both indexes must be valid.
    for (int i = 0; i < lists_.Count(); ++i) lists_[i].Exchange(a, b);
    if (colorList_) {
        // A short colour list is grown to reach the larger index before the swap: for 2 and 6 it
        // needs 7 entries, and the new ones read as clDefault.
        const int need = std::max(a, b) + 1;
        if (static_cast<int>(colorList_->size()) < need) colorList_->resize(static_cast<size_t>(need), clDefault);
        std::swap((*colorList_)[static_cast<size_t>(a)], (*colorList_)[static_cast<size_t>(b)]);
    }
    if (!labels_->Empty()) labels_->Exchange(a, b);
    if (!visuals_.Empty()) visuals_.Exchange(a, b);
}

}  // namespace qmx
