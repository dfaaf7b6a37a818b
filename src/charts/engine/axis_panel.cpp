/*
 * Holds a chart's series and axes together and runs its drawing pass. The axes query the chart
 * through a Link object, whose answers come from the series list and the panel's fields.
 * PaintChartInto sets the order: depth slots are assigned, axes take their ranges from
 * SeriesExtremeForAxis and their room from the plot rectangle, series margins shift the ranges,
 * and then walls, axes and series are painted. Later steps read what earlier ones stored, such as
 * LastDepthSlot, PlotRect and DrawnVisible. Around that stand the upkeep of the series list,
 * palette colours, data sources and the printing of pages.
 */
#include "charts/engine/chart.h"

#include <algorithm>
#include <set>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/engine/series_marks_p.h"
#include "charts/engine/series_source_p.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustomAxisPanel, TCustomPlotPanelExtended)
    .Int("Chart3DPercent", &TCustomAxisPanel::GetChart3DPercent, &TCustomAxisPanel::SetChart3DPercent).Default(15)
    .Bool("AxisBehind", &TCustomAxisPanel::GetAxisBehind, &TCustomAxisPanel::SetAxisBehind).Default(true)
    .Bool("AxisVisible", &TCustomAxisPanel::GetAxisVisible, &TCustomAxisPanel::SetAxisVisible).Default(true)
    .Bool("ClipPoints", &TCustomAxisPanel::GetClipPoints, &TCustomAxisPanel::SetClipPoints).Default(true)
    .Bool("View3DWalls", &TCustomAxisPanel::GetView3DWalls, &TCustomAxisPanel::SetView3DWalls).Default(true)
    .Obj("BottomAxis", &TCustomAxisPanel::BottomAxis)
    .Obj("CustomAxes", &TCustomAxisPanel::CustomAxes, &TCustomAxisPanel::SetCustomAxes)
        .Stored([](const TCustomAxisPanel& p) { return p.CustomAxisCount() > 0; })
    .Obj("DepthAxis", &TCustomAxisPanel::DepthAxis)
    .Obj("DepthTopAxis", &TCustomAxisPanel::DepthTopAxis)
    .Obj("LeftAxis", &TCustomAxisPanel::LeftAxis)
    .Obj("Pages", &TCustomAxisPanel::Pages)
    .Obj("RightAxis", &TCustomAxisPanel::RightAxis)
    .Obj("SeriesGroups", &TCustomAxisPanel::SeriesGroups)
        .Stored([](const TCustomAxisPanel& p) { return p.SeriesGroups().Count() > 0; })
    .Obj("TopAxis", &TCustomAxisPanel::TopAxis)
QMX_END_CLASS()
// clang-format on

// What the axes ask of their chart. A separate object, so that the panel's
// own PlotRect and DepthPixels fields keep their names.
class TCustomAxisPanel::Link : public IAxisPanel {
public:
    explicit Link(TCustomAxisPanel& p) : p_(p) {}
    void Invalidate() override { p_.Invalidate(); }
    bool ReadingAxes() const override { return p_.IsLoading() || p_.ComponentState().Contains(csReading); }
    double SeriesExtremeForAxis(const TChartAxis& axis, bool largest) const override {
        // The two methods state the question in opposite ways, largest here and minimum there,
        // hence the negation.
        return p_.SeriesExtremeForAxis(axis, !largest, axis.GetHorizontal());
    }
    bool AnySeriesHasFewPoints(const TChartAxis& axis, int n) const override {
        // One active series with n points or fewer is enough, however long the others are; a
        // series whose points run across the axis doesn't count.
        for (const TChartSeries* s : p_.SeriesList()) {
            if (!s->GetActive() || !s->UsesAxis(axis)) continue;
            // The X values run along a horizontal axis of a vertical series
            // and along a vertical axis of a horizontal one.
            if (axis.GetHorizontal() == s->YIsMandatory() && s->PointCount() <= n) return true;
        }
        return false;
    }
    bool IsDateTimeAxis(const TChartAxis& axis) const override {
        // The first active series with a value list on this axis decides, and later series are not
        // asked.
        for (const TChartSeries* s : p_.SeriesList()) {
            if (!s->GetActive()) continue;
            if (const TChartValueList* list = s->ValueListOfAxis(axis)) return list->GetDateTime();
        }
        return false;
    }
    TRect PlotRect() const override { return p_.PlotRect; }
    int DepthPixels() const override { return p_.DepthPixels; }
    bool FastAxisCalculation() const override { return p_.axes_ && p_.axes_->FastCalc(); }

    TCustomPlotPanel* ShapePanel() override { return &p_; }
    TCanvas3D* AxisCanvas() override { return &p_.Canvas3D(); }
    bool View3D() const override { return p_.GetView3D(); }
    bool FrontalView() const override {
        const TView3DOptions& v = p_.View3DOptions();
        return v.GetOrthogonal() || v.Rotation() == 360;
    }
    bool AxisBehind() const override { return p_.axisBehind_; }
    int WallSizeAtAxis(const TChartAxis* axis) const override { return axis ? p_.WallSizeAtAxis(*axis) : 0; }
    TChartAxis* StandardAxis(TStandardAxis which) const override {
        switch (which) {
            case TStandardAxis::Bottom: return p_.bottom_.get();
            case TStandardAxis::Top: return p_.top_.get();
            case TStandardAxis::Left: return p_.left_.get();
            case TStandardAxis::Right: return p_.right_.get();
            case TStandardAxis::Depth: return p_.depth_.get();
            case TStandardAxis::DepthTop: return p_.depthTop_.get();
        }
        return nullptr;
    }
    int MultiLineTextWidth(std::string_view text, int& lines, bool html) override {
        return p_.MultiLineTextWidth(std::string(text), lines, html);
    }
    bool HasGetAxisLabel() const override { return static_cast<bool>(p_.OnGetAxisLabel); }
    void GetAxisLabel(TChartAxis& axis, TChartSeries* series, int index, std::string& text) override {
        if (p_.OnGetAxisLabel) p_.OnGetAxisLabel(axis, series, index, text);
    }
    bool HasGetNextAxisLabel() const override { return static_cast<bool>(p_.OnGetNextAxisLabel); }
    void GetNextAxisLabel(TChartAxis& axis, int labelIndex, double& value, bool& stop) override {
        if (p_.OnGetNextAxisLabel) p_.OnGetNextAxisLabel(axis, labelIndex, value, stop);
    }
    std::vector<TChartSeries*> AllSeries() const override { return p_.SeriesList(); }
    std::vector<TChartSeries*> ActiveSeriesOnAxis(const TChartAxis& axis) const override {
        std::vector<TChartSeries*> out;
        for (TChartSeries* s : p_.SeriesList())
            if (s->GetActive() && s->UsesAxis(axis)) out.push_back(s);
        return out;
    }
    int CountActiveSeries() const override { return p_.CountActiveSeries(); }
    bool SeriesVisibleRange(TChartSeries& series, int& first, int& last) override {
        // Computes the range afresh before reading it, so the caller needs no earlier drawing
        // step. An index of -1 stands for no visible points and gives False.
        series.CalcVisiblePointRange();
        first = series.FirstVisibleIndex;
        last = series.LastVisibleIndex;
        return first != -1;
    }
    std::string SeriesMarkText(TChartSeries& series, int index) override { return BuildMarkText(series, index); }
    bool SeriesHasZValues(const TChartSeries& s) const override { return s.HasZValues; }
    double SeriesZExtreme(const TChartSeries& s, bool largest) const override {
        // Without Z values both extremes are 0, so a depth axis sees no spread in such a series.
        return s.HasZValues ? (largest ? s.LargestZValue() : s.SmallestZValue()) : 0;
    }
    std::string DepthSlotTitle(int slot) const override {
        // The slot is counted down over active series shown in the legend. If the second of four
        // series is inactive, slot 1 names the third. A slot past the last one gives an empty
        // title.
        for (const TChartSeries* s : p_.SeriesList()) {
            if (!s->GetActive() || !s->GetShowInLegend()) continue;
            if (slot-- == 0) return s->GetTitle();
        }
        return {};
    }
    int WidestMark() override { return p_.WidestMark(); }
    int WidestSeriesLabel() override { return p_.WidestSeriesLabel(); }

private:
    TCustomAxisPanel& p_;
};

namespace {

// The hidden helper series some series types make for themselves.
bool IsInternalSeries(const TChartSeries& series) { return series.Internal; }

// A canvas group open for the scope.
// Closes a canvas group opened elsewhere when the scope ends.
class TEntityEnd {
public:
    TEntityEnd(TCanvas3D& c, bool on) : c_(c), on_(on) {}
    ~TEntityEnd() {
        // The flag is False on canvases without entities, where no group was begun and none may be
        // ended.
        if (on_) c_.EndEntity();
    }
    TEntityEnd(const TEntityEnd&) = delete;
    TEntityEnd& operator=(const TEntityEnd&) = delete;

private:
    TCanvas3D& c_;
    bool on_;
};

}  // namespace

// The clip on the chart box of one step of the pass, removed when the step
// ends however it ends.
class TBoxClip {
public:
    TBoxClip() = default;
    ~TBoxClip() { Remove(); }
    TBoxClip(const TBoxClip&) = delete;
    TBoxClip& operator=(const TBoxClip&) = delete;
    void Set(TCustomPlotPanel& p) {
        // A second call while a clip is set does nothing. DrawSlotOfSeries relies on this when it
        // calls Set once per member, since Remove takes away a single clip.
        if (c_ || !p.CanDrawSmoothEffects()) return;
        TRect r = p.PlotRect;
        // The clip is one pixel larger at the top and at the bottom: a box from 50 to 200 clips at
        // 49 and 201.
        --r.Top;
        ++r.Bottom;
        p.Canvas3D().ClipToCube(r, 0, p.DepthPixels);
        c_ = &p.Canvas3D();
    }
    void Remove() {
        if (!c_) return;
        TCanvas3D* c = c_;
        // Cleared before the call, so the destructor after an explicit Remove, or after a
        // RemoveClip that throws, doesn't remove a clip that belongs to someone else.
        c_ = nullptr;
        c->RemoveClip();
    }

private:
    TCanvas3D* c_ = nullptr;
};

// ---- construction ------------------------------------------------------------------------
TCustomAxisPanel::TCustomAxisPanel(TComponent* owner, const TChartCanvasLibrary* library)
    : TCustomPlotPanelExtended(owner, library), link_(std::make_unique<Link>(*this)) {
    // The setters below run on a half-built chart. Repainting stays off until the constructor
    // ends, and the scope then puts the earlier value back.
    TValueScope repaintEnabled(RepaintEnabled, false);
    auto axis = [this](bool horizontal, bool otherSide, const char* name) {
        auto a = std::make_unique<TChartAxis>(link_.get(), horizontal);
        a->SetOtherSide(otherSide);
        a->EntityName = name;
        return a;
    };
    bottom_ = axis(true, false, "Bottom");
    top_ = axis(true, true, "Top");
    top_->SetZPosition(100);
    top_->Grid().SetDefaultZ(100);
    left_ = axis(false, false, "Left");
    left_->Title().SetDefaultAngle(90);
    right_ = axis(false, true, "Right");
    right_->SetZPosition(100);
    right_->Grid().SetDefaultZ(100);
    right_->Title().SetDefaultAngle(270);
    depth_ = std::make_unique<TChartDepthAxis>(link_.get());
    depthTop_ = std::make_unique<TChartDepthAxis>(link_.get());
    for (auto* d : {depth_.get(), depthTop_.get()}) {
        d->SetVisible(false);
        d->IsDepth = true;
    }
    depth_->SetOtherSide(true);
    depthTop_->SetOtherSide(false);
    depth_->EntityName = "Depth";
    depthTop_->EntityName = "DepthTop";
    // Each depth axis knows the other through a plain pointer; both belong to this panel.
    depth_->Partner = depthTop_.get();
    depthTop_->Partner = depth_.get();
    seriesList_ = std::make_unique<TChartSeriesList>(this);
    tools_ = std::make_unique<TChartTools>(this);
    animations_ = std::make_unique<TChartAnimations>(this);
    axes_ = std::make_unique<TChartAxes>(*this);
    // This order is a contract. LayoutAxes lets the first five axes take room, which leaves out
    // the depth-top axis, and SyncCustomAxesList treats the first six as fixed. Inserting or
    // moving an axis here means changing both.
    for (TChartAxis* a : {static_cast<TChartAxis*>(bottom_.get()), top_.get(), left_.get(), right_.get(),
                          static_cast<TChartAxis*>(depth_.get()), static_cast<TChartAxis*>(depthTop_.get())})
        axes_->AddShared(*a);
    customAxes_ = std::make_unique<TChartCustomAxes>(this, link_.get());
    // Connected after the six standard axes are in the list, because SyncCustomAxesList rebuilds
    // what follows them.
    customAxes_->OnAxesChanged = [this] { SyncCustomAxesList(); };
    customAxes_->OnAxisRemoving = [this](TChartAxis& a) { CustomAxisRemoving(a); };
    pages_ = std::make_unique<TChartPage>(this);
}

TCustomAxisPanel::~TCustomAxisPanel() {
    // Set first, so that removing custom axes on the way down asks for no repaint. The series go
    // next, while the axes they refer to still exist.
    IncludeState(csDestroying);
    FreeSeriesOfClass(nullptr);
    // While the axes list they leave is there.
    customAxes_.reset();
}

IAxisPanel& TCustomAxisPanel::AxisLink() { return *link_; }

TChartAxis& TCustomAxisPanel::AddCustomAxis(bool horizontal) {
    TChartAxis& axis = customAxes_->AddAxis();
    axis.SetHorizontal(horizontal);
    return axis;
}

void TCustomAxisPanel::RemoveCustomAxis(TChartAxis& axis) {
    // Deletes only axes from this chart's own collection; a standard axis or one of another chart
    // is left alone.
    if (axis.Collection() == customAxes_.get()) delete &axis;
}

void TCustomAxisPanel::SetCustomAxes(const TChartCustomAxes* v) {
    if (v) customAxes_->Assign(*v);
}

void TCustomAxisPanel::SyncCustomAxesList() {
    constexpr int kStandardAxes = 6;
    // Goes backwards because each removal shifts the entries behind it. The custom axes are then
    // added again in the order of their collection.
    for (int i = axes_->Count() - 1; i >= kStandardAxes; --i) axes_->Remove(axes_->GetAxis(i));
    // An item still being made is no axis yet; it joins when it is.
    for (int i = 0; i < customAxes_->Count(); ++i)
        if (auto* a = dynamic_cast<TChartAxis*>(customAxes_->Items(i))) axes_->AddShared(*a);
    if (!IsDestroying()) Invalidate();
}

void TCustomAxisPanel::CustomAxisRemoving(TChartAxis& axis) {
    // The series must let go of the axis before it disappears, or they would keep a pointer to
    // freed memory. A null custom axis takes its place.
    for (TChartSeries* s : std::vector<TChartSeries*>(SeriesList())) {
        if (s->GetCustomHorizAxis() == &axis) s->SetCustomHorizAxis(nullptr);
        if (s->GetCustomVertAxis() == &axis) s->SetCustomVertAxis(nullptr);
    }
    axes_->Remove(axis);
    if (!IsDestroying()) Invalidate();
}

void TCustomAxisPanel::SetChart3DPercent(int v) {
    // Both ends are allowed, and a refused value leaves the field as it was.
    if (v < 1 || v > 100) throw Exception("3D effect percent must be between 1 and 100");
    ChangeIntegerField(chart3DPercent_, v);
}

// ---- series list -------------------------------------------------------------------------
int TCustomAxisPanel::IndexOfSeries(const TChartSeries& s) const { return seriesList_->IndexOf(&s); }

void TCustomAxisPanel::AddSeries(TChartSeries& series) {
    // Adding a series twice has no effect. This also matters for the detour through
    // SetParentChart, which can bring the same series here again.
    if (IndexOfSeries(series) >= 0) return;
    // The series joins through its ParentChart, which calls back here once
    // it has been told.
    if (series.ParentChart() != this) {
        series.SetParentChart(this);
        return;
    }
    // The series is in the list before anyone hears of it, so listeners and the OnAddSeries
    // handler can already find it by index.
    seriesList_->Add(&series);
    AnnounceSeries(&series, TChartSeriesEvent::Added);
    if (OnAddSeries) OnAddSeries(series);
    Invalidate();
}

void TCustomAxisPanel::RemoveSeries(TChartSeries& series) { RemoveSeriesAt(IndexOfSeries(series)); }

void TCustomAxisPanel::RemoveSeriesAt(int index) {
    // RemoveSeries passes on -1 for a series that isn't in the list, and that ends here without
    // effect.
    if (index < 0 || index >= NumberOfSeries()) return;
    TChartSeries& s = *seriesList_->Get(index);
    // The order is the reverse of adding: listeners are told while the series still has its index.
    // The object itself outlives its place in the list, since OnRemoveSeries receives it
    // afterwards.
    AnnounceSeries(&s, TChartSeriesEvent::Removed);
    s.Removed();
    seriesList_->Delete(index);
    if (OnRemoveSeries) OnRemoveSeries(s);
    Invalidate();
}

TChartSeries& TCustomAxisPanel::AttachSeries(TChartSeries& series) {
    series.SetParentChart(this);
    return series;
}

TChartSeries& TCustomAxisPanel::AttachNewSeriesOfClass(const TClassInfo& cls) {
    auto* s = dynamic_cast<TChartSeries*>(cls.CreateInstance(Owner()));
    // A class that yields no series, or no object at all, ends in this exception, before anything
    // is attached.
    if (!s) throw ChartException("Not a series class: " + cls.Name());
    return AttachSeries(*s);
}

void TCustomAxisPanel::FreeSeriesOfClass(const TClassInfo* cls) {
    // Works on a copy, since detaching a series changes the list being walked. A null class
    // matches every series, which is how the destructor empties the chart.
    for (TChartSeries* s : std::vector<TChartSeries*>(SeriesList())) {
        if (cls && !s->InheritsFrom(*cls)) continue;
        // Detached before it is deleted, so the chart drops its pointer while the series is still
        // whole.
        s->SetParentChart(nullptr);
        delete s;
    }
}

void TCustomAxisPanel::ExchangeSeries(int i, int j) {
    const int n = NumberOfSeries();
    // An index out of range, such as the -1 that ExchangeSeriesObjects passes for a foreign
    // series, makes the exchange a no-op.
    if (i < 0 || j < 0 || i >= n || j >= n) return;
    // An internal series hands its place on to the next real series.
    auto real = [&](int k) {
        // From an internal series at 2 with a real one at 3, the result is 3. If no real series
        // follows, the index itself is returned.
        for (int m = k; m < n; ++m)
            if (!IsInternalSeries(*SeriesAt(m))) return m;
        return k;
    };
    i = real(i);
    j = real(j);
    TChartSeries* a = SeriesAt(i);
    TChartSeries* b = SeriesAt(j);
    seriesList_->Exchange(i, j);
    // Keeps the owner's component order in step with the list. Both indexes are read before either
    // is set, because the first move shifts the components in between. With different owners there
    // is no common order to exchange.
    if (a->Owner() && a->Owner() == b->Owner()) {
        const int ia = a->ComponentIndex(), ib = b->ComponentIndex();
        a->SetComponentIndex(ib);
        b->SetComponentIndex(ia);
    }
    const int group = SeriesGroups().GroupOfSeries(a);
    // The order inside a group follows too, but only if both series are members of the group that
    // holds the first one.
    if (group >= 0) {
        TCustomSeriesList& members = SeriesGroups().GetGroup(group).Series();
        const int ga = members.IndexOf(a), gb = members.IndexOf(b);
        if (gb >= 0) members.Exchange(ga, gb);
    }
    // No single series is named, as the event concerns two of them.
    AnnounceSeries(nullptr, TChartSeriesEvent::Exchanged);
    Invalidate();
}

void TCustomAxisPanel::ExchangeSeriesObjects(TChartSeries& a, TChartSeries& b) {
    ExchangeSeries(IndexOfSeries(a), IndexOfSeries(b));
}

int TCustomAxisPanel::CountActiveSeries() const {
    const auto& list = SeriesList();
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](auto* s) { return s->GetActive(); }));
}

int TCustomAxisPanel::MaxPointCount() const {
    int m = 0;
    for (const TChartSeries* s : SeriesList())
        if (s->GetActive()) m = std::max(m, s->XValues().Count());
    return m;
}

TChartSeries* TCustomAxisPanel::NthLegendSeries(int n, bool onlyActive) const {
    for (TChartSeries* s : SeriesList()) {
        // Series hidden from the legend don't use up a number, so n counts visible entries from 0.
        // A negative n or one past the last entry gives null.
        if (!s->GetShowInLegend() || (onlyActive && !s->GetActive())) continue;
        if (n-- == 0) return s;
    }
    return nullptr;
}

std::string TCustomAxisPanel::NthLegendSeriesTitle(int n, bool onlyActive) const {
    const TChartSeries* s = NthLegendSeries(n, onlyActive);
    return s ? SeriesTitleOrName(*s) : std::string();
}

bool TCustomAxisPanel::CheckMouseOverSeries(int x, int y) {
    bool any = false;
    // Goes on after a hit, so each active series gets its CheckMouseOver call, starting with the
    // last in the list.
    for (int i = NumberOfSeries() - 1; i >= 0; --i) {
        TChartSeries* s = SeriesAt(i);
        if (s->GetActive() && s->CheckMouseOver(x, y)) any = true;
    }
    return any;
}

void TCustomAxisPanel::AnnounceSeries(TChartSeries* series, TChartSeriesEvent code) {
    TPlotSeriesEvent e(this, code, series);
    BroadcastEvent(e);
}

void TCustomAxisPanel::NotifyTools(TChartToolEvent code) {
    tools_->NotifyTools(code);
    animations_->NotifyTools(code);
}

// ---- axes and values ---------------------------------------------------------------------
TChartSeries* TCustomAxisPanel::FirstSeriesOnAxis(const TChartAxis& axis) const {
    TChartSeries* inactive = nullptr;
    for (TChartSeries* s : SeriesList()) {
        if (!s->UsesAxis(axis)) continue;
        // The first active series wins wherever it stands; the first inactive one is kept as a
        // fallback for an axis that has no active series.
        if (s->GetActive()) return s;
        if (!inactive) inactive = s;
    }
    return inactive;
}

TChartSeries* TCustomAxisPanel::LongestSeriesOnAxis(const TChartAxis& axis) const {
    const bool anyActive = !NoActiveSeriesOnAxis(axis);
    TChartSeries* best = nullptr;
    for (TChartSeries* s : SeriesList()) {
        if (!s->UsesAxis(axis) || (anyActive && !s->GetActive())) continue;
        // The strict comparison leaves a tie to the earlier series. Inactive series compete only
        // when the axis has no active one.
        if (!best || s->XValues().Count() > best->XValues().Count()) best = s;
    }
    return best;
}

bool TCustomAxisPanel::NoActiveSeriesOnAxis(const TChartAxis& axis) const {
    const auto& list = SeriesList();
    return std::none_of(list.begin(), list.end(),
                        [&](const TChartSeries* s) { return s->GetActive() && s->UsesAxis(axis); });
}

bool TCustomAxisPanel::AxisShownBySeries(const TChartAxis& axis) const {
    bool anyActive = false;
    for (const TChartSeries* s : SeriesList()) {
        if (!s->GetActive()) continue;
        anyActive = true;
        // The list order counts: an active series that needs no axes hides the axis, unless a
        // series before it already uses the axis and has returned True.
        if (!s->UsesAxes()) return false;
        if (s->UsesAxis(axis)) return true;
    }
    // A chart without active series shows its axes. If there are active series and all of them use
    // other axes, this one is hidden.
    return !anyActive;
}

bool TCustomAxisPanel::AxisDrawable(const TChartAxis& axis) const {
    if (!axisVisible_ || !axis.GetVisible()) return false;
    // Depth axes don't depend on the series; they need the 3D view instead.
    return axis.IsDepth ? GetView3D() : AxisShownBySeries(axis);
}

double TCustomAxisPanel::SeriesExtremeForAxis(const TChartAxis& axis, bool isMinimum, bool alongX) const {
    // Taken separates no value yet from a real 0, so the first value is accepted whatever its
    // sign. If nothing is taken, the result is 0.
    bool taken = false;
    double result = 0;
    auto take = [&](double v) {
        if (!taken || (isMinimum ? v < result : v > result)) result = v;
        taken = true;
    };
    if (axis.IsDepth) {
        // The automatic style counts as resolved for this pass: value labels
        // as soon as a series has Z values of its own.
        if (axis.EffectiveLabelStyle() != talValue) return isMinimum ? -0.5 : LastDepthSlot + 0.5;
        // Value labels: the series' Z extremes, from 0.
        result = 0;
        // Marks the 0 as taken, so it takes part in the comparison: Z values from 3 to 8 give a
        // scale from 0 to 8.
        taken = true;
        for (const TChartSeries* s : SeriesList())
            if (s->GetActive()) take(isMinimum ? s->SmallestZValue() : s->LargestZValue());
        return result;
    }
    const TChartSeries* first = FirstSeriesOnAxis(axis);
    // True when the requested direction is the one the points are spread along: X for a series
    // with mandatory Y values, Y for the others. An axis without series is treated like the first
    // kind.
    const bool alongPoints = (!first || first->YIsMandatory()) ? alongX : !alongX;
    const int m = pages_->GetMaxPointsPerPage();
    // With paging, the axis along the points shows the current page of the longest series, and
    // shorter series have no say in it.
    if (m > 0 && alongPoints) {
        TChartSeries* longest = LongestSeriesOnAxis(axis);
        if (!longest || longest->PointCount() == 0) return 0;
        // The points of the current page (the visible range along the
        // axis would depend on the range being computed here).
        int f = -1, l = -1;
        longest->PageIndexRange(f, l);
        if (f < 0 || l < f) return 0;
        const auto& v = (alongX ? longest->XValues() : longest->YValues()).Values();
        // Reads the first value of the page instead of searching for the smallest, which presumes
        // values in ascending order; the other end does the same with the last value.
        if (isMinimum) return v[static_cast<size_t>(f)];
        double last = v[static_cast<size_t>(l)];
        const int cnt = l - f + 1;
        if (!pages_->GetScaleLastPage() && cnt < m) {
            const double a = v[static_cast<size_t>(f)];
            // A short last page keeps the scale of the full pages.
            last = a == last ? a + static_cast<double>(m) / cnt : a + m * (last - a) / cnt;
        }
        return last;
    }
    const bool anyActive = !NoActiveSeriesOnAxis(axis);
    for (const TChartSeries* s : SeriesList()) {
        // Inactive series are considered only while the axis has no active one, so an axis keeps a
        // range when its series are all switched off.
        if (anyActive && !s->GetActive()) continue;
        if (s->PointCount() == 0) continue;
        // Attached along: the "both" choice or the resolved axis of that direction.
        if (alongX ? !(s->GetHorizAxis() == aBothHorizAxis || s->HorizAxisRef() == &axis)
                   : !(s->GetVertAxis() == aBothVertAxis || s->VertAxisRef() == &axis))
            continue;
        const TChartValueList& list = alongX ? s->XValues() : s->YValues();
        if (m > 0 && pages_->GetAutoScale()) {
            // Pages count from 1: page 3 with 10 points per page starts at index 20. A series that
            // ends before that adds nothing, and a shorter one is read up to its last point.
            const int from = (pages_->GetCurrent() - 1) * m;
            const int count = s->PointCount();
            if (from >= count) continue;
            const auto& v = list.Values();
            for (int i = from; i < std::min(from + m, count); ++i) take(v[static_cast<size_t>(i)]);
        } else if (alongX) {
            // The series' own extremes: its type may widen them (stacked
            // sums, an area's origin).
            take(isMinimum ? s->SmallestXValue() : s->LargestXValue());
        } else {
            take(isMinimum ? s->SmallestYValue() : s->LargestYValue());
        }
    }
    return taken ? result : 0;
}

int TCustomAxisPanel::WidestMark() {
    int w = 0;
    for (TChartSeries* s : SeriesList())
        if (s->GetActive()) w = std::max(w, s->MaxMarkWidth());
    return w;
}

int TCustomAxisPanel::WidestSeriesLabel() {
    int w = 0;
    for (const TChartSeries* s : SeriesList())
        for (int i = 0; i < s->PointCount(); ++i) {
            const std::string label = s->GetPointLabel(i);
            if (label.empty()) continue;
            int lines = 0;
            w = std::max(w, MultiLineTextWidth(label, lines));
        }
    return w;
}

int TCustomAxisPanel::MultiLineTextWidth(const std::string& text, int& lines, bool html) const {
    return MultiLineTextWidthOn(Canvas3D(), text, lines, html);
}

int TCustomAxisPanel::MultiLineTextWidthOn(TCanvas3D& canvas, std::string_view text, int& lines, bool html) {
    lines = 0;
    int widest = 0;
    size_t start = 0;
    // An empty text has 0 lines, "ab\rc" has 2, and a '\r' at the very end opens no further line.
    // Two breaks in a row count an empty line. Callers use the count for heights, so it has to
    // follow the same rule as the drawing.
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const int w = html ? MeasureHtmlText(canvas, piece).cx : canvas.TextWidth(piece);
        widest = std::max(widest, w);
        ++lines;
        start = end + 1;
    }
    return widest;
}

bool TCustomAxisPanel::FaceVisible(int z) {
    // On a true 3D canvas the answer is False, so DrawAxes leaves out no axis and the order in
    // DrawActiveSeries depends on the depth axis alone.
    if (Canvas3D().IsTrue3DCanvas()) return false;
    const TFourPoints p = Canvas3D().ProjectRectCorners(PlotRect, z);
    return !IsBackFacePoints(p.P);
}

// ---- colours -----------------------------------------------------------------------------
int TCustomAxisPanel::PaletteLength() const {
    // The chart's own palette comes first, then the panel unit's, then the built-in one.
    // PaletteColorFor must keep this order, or the length would belong to a different table.
    if (!Palette.empty()) return static_cast<int>(Palette.size());
    if (panelUnit_ && !panelUnit_->Palette().empty()) return static_cast<int>(panelUnit_->Palette().size());
    return static_cast<int>(BuiltInPalette().size());
}

TColor TCustomAxisPanel::PaletteColorFor(int n) const {
    // Negative numbers count as 0 and large ones wrap round: with 5 colours, number 7 gives the
    // colour at index 2.
    n = std::max(0, n);
    if (!Palette.empty()) return Palette[static_cast<size_t>(n) % Palette.size()];
    if (panelUnit_ && !panelUnit_->Palette().empty()) return panelUnit_->PaletteColor(n);
    const auto table = BuiltInPalette();
    return table[static_cast<size_t>(n) % table.size()];
}

TColor TCustomAxisPanel::FreePaletteColor(bool forSeries, TChartSeries* series) {
    TColor c = PaletteColorFor(0);
    for (int i = 0; i < PaletteLength(); ++i) {
        c = PaletteColorFor(i);
        if (ColorIsUnused(c, forSeries, series)) return c;
    }
    // With every colour in use, the last one of the palette is handed out again rather than
    // failing.
    return c;
}

TColor TCustomAxisPanel::FreeSeriesColor() const {
    return const_cast<TCustomAxisPanel*>(this)->FreePaletteColor(true, nullptr);
}

void TCustomAxisPanel::ApplyDefaultColors() {
    // Series are coloured one after the other, and a colour that was set explicitly is left alone.
    for (TChartSeries* s : SeriesList())
        if (s->GetStoredSeriesColor() == clDefault) s->SetSeriesColor(FreePaletteColor(true, s));
}

// ---- data sources ------------------------------------------------------------------------
void TCustomAxisPanel::CheckOtherSeries(TChartSeries& dest, TChartSeries* source) {
    if (!source) return;
    // Source would feed dest: circular when dest already feeds source,
    // directly or through the series that follow it.
    std::set<const TChartSeries*> seen;
    // A work list of series still to visit, starting at dest and growing by the series that follow
    // each one.
    std::vector<const TChartSeries*> todo{&dest};
    while (!todo.empty()) {
        const TChartSeries* s = todo.back();
        todo.pop_back();
        // A series reached by two routes is expanded once, which also ends the search if the links
        // already form a loop.
        if (!seen.insert(s).second) continue;
        for (const TChartSeries* d : s->LinkedSeries()) {
            // If B already follows A, making A follow B finds B among the series linked to A and
            // throws. Through C the same link is found one step later.
            if (d == source) throw ChartException("Circular Series dependences are not allowed");
            todo.push_back(d);
        }
    }
}

bool TCustomAxisPanel::IsValidDataSource(TChartSeries& series, TComponent& source) {
    return ISeriesParentChart::IsValidDataSource(series, source);
}

void TCustomAxisPanel::DataSourceRemoved(TChartSeries& series, TComponent& source) {
    ISeriesParentChart::DataSourceRemoved(series, source);
}

void TCustomAxisPanel::RefreshSeriesSource(TChartSeries& series) {
    // A series read from a stream is refreshed once reading ends.
    if (series.IsLoading()) return;
    TComponent* source = series.GetDataSource();
    // The kinds of source are tried in turn: another series is copied point by point, and a source
    // component refreshes itself. With no source at all, only a function that needs none can fill
    // the series.
    if (auto* from = dynamic_cast<TChartSeries*>(source)) {
        series.CopyAllPointsOf(*from);
    } else if (auto* component = dynamic_cast<TPlotSeriesSource*>(source)) {
        component->Refresh();
    } else if (!source && series.FunctionComponent() && series.FunctionComponent()->NoSourceRequired) {
        // Clearing and refilling share one point update, and the function is called with a null
        // source.
        series.BeginPointUpdate();
        series.ClearPoints();
        series.FunctionComponent()->AddPoints(nullptr);
        series.EndPointUpdate();
    }
}

// ---- paging and printing -----------------------------------------------------------------
void TCustomAxisPanel::PrintPages(int fromPage, int toPage) {
    TPrinters* printers = Options().Printers;
    if (!printers) return;
    TPrinter& printer = printers->Printer();
    if (!GetName().empty()) printer.Title = GetName();
    // Thrown before the page is touched, so there is nothing to put back and no document to close.
    if (!printer.BeginDoc()) throw PrintJobRefused(printer);
    const int saved = pages_->GetCurrent();
    try {
        // 0 leaves an end open, so PrintPages(0, 0) prints from page 1 to the last one.
        if (toPage == 0) toPage = pages_->PageCount();
        if (fromPage == 0) fromPage = 1;
        const TRect rect = CalcPrinterRect();
        try {
            for (int page = fromPage; page <= toPage; ++page) {
                pages_->SetCurrent(page);
                PrintIntoPrinterRect(rect);
                // New pages are started between the printed ones, not after the last: pages 2 to 4
                // start two.
                if (page != toPage) printer.NewPage();
            }
        } catch (...) {
            // The chart returns to the page it showed before the error reaches the outer handler,
            // which deals with the printer alone.
            pages_->SetCurrent(saved);
            throw;
        }
        pages_->SetCurrent(saved);
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        // If the printer still counts as printing after Abort, the document is closed, so the next
        // job can begin one.
        if (printer.Printing()) printer.EndDoc();
        throw;
    }
}

// ---- the drawing pass --------------------------------------------------------------------
void TCustomAxisPanel::InternalDraw(const TRect& r) { PaintChartInto(r); }

void TCustomAxisPanel::PaintChartInto(const TRect& r) {
    TCanvas3D& c = Canvas3D();
    auto* gdi = dynamic_cast<TPlotCanvas3D*>(&c);
    // The depth on entry is the mark to unwind to on failure. Clips set by a caller lie below it
    // and must survive. Other canvas types report no depth and skip that step.
    const int clipDepth = gdi ? gdi->ClipDepth() : 0;
    const bool savedRepaint = RepaintEnabled;
    // The pass itself changes the chart, and with repainting on those changes could ask for yet
    // another paint.
    RepaintEnabled = false;
    try {
        const TView3DOptions& v = View3DOptions();
        ViewedFromLeft = GetView3D() && (v.GetOrthogonal() ? v.GetOrthoAngle() > 90 : v.Rotation() < 180);
        const bool true3D = c.IsTrue3DCanvas();
        if (!true3D) DrawPanel(r);
        NotifyTools(TChartToolEvent::BeforeDraw);
        FireBeforeDrawChart();
        // Works on a copy, so a series that changes the list in BeforeChartDraw doesn't upset the
        // loop.
        for (TChartSeries* s : std::vector<TChartSeries*>(SeriesList()))
            if (s->GetActive()) s->BeforeChartDraw();
        DrawLegendAndTitles(true);
        // Has to precede LayoutAxes, because the range of a depth axis with slot titles is built
        // from LastDepthSlot.
        AssignDepthSlots();
        FitChartRectToWalls();
        // The rectangle before the axes take their room; the panel of a true 3D canvas is drawn
        // with it.
        const TRect plotCopy = PlotRect;
        LayoutAxes();
        for (TChartSeries* s : SeriesList())
            if (s->GetActive()) s->ComputeDepthRange();
        // Margins are given in pixels, so they can be turned into values only once the layout has
        // settled the plot rectangle.
        for (TChartAxis* a : AxesVector()) ApplyAxisOffsets(*a);
        c.CalcProjectionCenter(DepthPixels, PassBounds, PlotRect);
        if (true3D) {
            const TRect laidOut = PlotRect;
            PlotRect = plotCopy;
            // Puts the laid-out rectangle back even if DrawPanel throws; walls, axes and series
            // below depend on it.
            struct Back {
                TRect& field;
                TRect value;
                ~Back() { field = value; }
            } back{PlotRect, laidOut};
            DrawPanel(r);
        }
        DrawAllWalls();
        // The axes are drawn once per pass, here below the series or further down on top of them.
        if (axisBehind_) {
            NotifyTools(TChartToolEvent::BeforeDrawAxes);
            DrawAxes();
        }
        NotifyTools(TChartToolEvent::BeforeDrawSeries);
        FireBeforeDrawSeries();
        DrawActiveSeries();
        NotifyTools(TChartToolEvent::AfterDrawSeries);
        if (!axisBehind_) {
            NotifyTools(TChartToolEvent::BeforeDrawAxes);
            DrawAxes();
        }
        if (!true3D) DrawLegendAndTitles(false);
        if (Zoom().Dragging) DrawZoomRectangle();
        NotifyTools(TChartToolEvent::AfterDraw);
        c.ResetDrawingState();
        FireAfterDraw();
    } catch (...) {
        // Whatever the failing step left open goes: clips (the box clips
        // close themselves on the way out), the drawing state, and the
        // chart repaints again on later changes.
        if (gdi)
            while (gdi->ClipDepth() > clipDepth) gdi->RemoveClip();
        c.ResetDrawingState();
        RepaintEnabled = savedRepaint;
        throw;
    }
    RepaintEnabled = savedRepaint;
}

void TCustomAxisPanel::LayoutAxes() {
    for (TChartAxis* a : AxesVector()) {
        // Decided once per pass and read again by DrawAxes. The ranges of all axes are taken
        // before any room is reserved, since the labels to be measured depend on them.
        a->DrawnVisible = AxisDrawable(*a);
        a->TakeRangeFromSeries();
    }
    // A first placement in the full rectangle, so the axes have pixel positions to measure with.
    // The call at the end repeats it for the rectangle that is left.
    for (TChartAxis* a : AxesVector()) a->PlaceInChartRect();
    TRect r = PlotRect;
    const std::vector<TChartAxis*> axes = AxesVector();
    for (size_t i = 0; i < axes.size(); ++i) {
        TChartAxis* a = axes[i];
        if (!a->DrawnVisible) continue;
        // The first five axes take their room; the depth-top and custom
        // axes only find their positions.
        TRect copy = r;
        a->ReserveSpace(copy, i < 5);
        // Keeps the overlap of the room so far and the room this axis leaves: if the left axis
        // needs 40 pixels, a box from 0 to 400 becomes 40 to 400 for the next one.
        const TRect both{std::max(r.Left, copy.Left), std::max(r.Top, copy.Top), std::min(r.Right, copy.Right),
                         std::min(r.Bottom, copy.Bottom)};
        // An axis that would leave no width or height is not allowed to shrink the box, so the
        // plot area never collapses through it.
        if (both.Left < both.Right && both.Top < both.Bottom) r = both;
    }
    // A fixed rectangle stays as it was set, although the axes have still worked out their
    // positions.
    if (!FixedPlotRect) {
        PlotRect = r;
        UpdateChartRectMetrics();
    }
    for (TChartAxis* a : AxesVector()) a->PlaceInChartRect();
}

void TCustomAxisPanel::ApplyAxisOffsets(TChartAxis& axis) {
    // The first series margin asked for an end whose own offset is 0 and
    // automatic offsets it in this drawing; the axis' properties are left
    // alone, so a margin that depends on the chart's size follows it.
    axis.SeriesMinimumOffset = 0;
    axis.SeriesMaximumOffset = 0;
    for (TChartSeries* s : SeriesList()) {
        if (!s->GetActive() || !s->UsesAxis(axis)) continue;
        int low = 0, high = 0;
        if (axis.GetHorizontal()) {
            s->GetHorizMargins(low, high);
        } else {
            int top = 0, bottom = 0;
            s->GetVertMargins(top, bottom);
            // The low end of a vertical axis lies at the bottom, so the bottom margin belongs to
            // the minimum.
            low = bottom;
            high = top;
        }
        if (axis.SeriesMinimumOffset == 0 && axis.GetMinimumOffset() == 0 && axis.GetAutomaticMinimum())
            axis.SeriesMinimumOffset = low;
        if (axis.SeriesMaximumOffset == 0 && axis.GetMaximumOffset() == 0 && axis.GetAutomaticMaximum())
            axis.SeriesMaximumOffset = high;
    }
    // Offsets come before rounding, so the rounding sees the range that the margins have already
    // widened.
    axis.ApplyPixelOffsets(axis.OffsetRect());
    axis.RoundRangeEnds();
    // Labels moved by an offset push the title out by the label band.
    if ((axis.DrawnMinimumOffset() != 0 || axis.DrawnMaximumOffset() != 0) && axis.GetLabels()) {
        // The sign points away from the plot in pixels, where y grows downwards: +1 for the bottom
        // and right axes, -1 for the top and left ones.
        const int outward = axis.GetHorizontal() ? (axis.GetOtherSide() ? -1 : 1) : (axis.GetOtherSide() ? 1 : -1);
        axis.TitleBandPos = axis.LabelBandPos + outward * axis.LabelBandSize();
    }
}

void TCustomAxisPanel::AssignDepthSlots() {
    LastDepthSlot = 0;
    const bool ordered = SeriesDepthOrder && GetView3D();
    if (ordered) {
        // -1 stands for no slot taken yet. It stays so when nothing is active, and
        // ComputeDepthSizes then still counts one slot.
        LastDepthSlot = -1;
        for (TChartSeries* s : SeriesList())
            if (s->GetActive() && !IsInternalSeries(*s)) s->AssignZOrder();
    }
    // An inverted depth axis keeps the order as assigned. Otherwise the slots are mirrored: with a
    // last slot of 2, the orders 0, 1 and 2 become 2, 1 and 0.
    if (depth_->GetInverted()) return;
    // The first series of the list lies at the back.
    for (TChartSeries* s : SeriesList())
        if (s->GetActive() && !IsInternalSeries(*s))
            s->ZOrderIndex = ordered ? LastDepthSlot - s->EffectiveZOrder() : 0;
}

void TCustomAxisPanel::ComputeDepthSizes() {
    if (!GetView3D()) {
        // In the flat view all four sizes have to be 0, or drawing would go on shifting by the
        // depth of an earlier 3D view.
        SlotDepthPixels = SlotDepthRise = DepthPixels = DepthRise = 0;
        return;
    }
    const int slots = SeriesDepthOrder ? std::max(1, LastDepthSlot + 1) : 1;
    // The percentage is taken as thousandths of the plot width per slot: 15 percent of 400 pixels
    // gives 6, or 12 when the view is not orthogonal.
    double q = chart3DPercent_ * 0.001;
    if (!View3DOptions().GetOrthogonal()) q *= 2;
    SlotDepthPixels = RoundHalfEven(PlotWidth * q);
    const double t = View3DOptions().CalcOrthoRatio();
    // For a steep angle the depth is reduced and the rise keeps its size: 6 pixels at a ratio of 2
    // become 3 in depth and 6 in rise.
    if (t > 1) SlotDepthPixels = RoundHalfEven(SlotDepthPixels / t);
    SlotDepthRise = RoundHalfEven(SlotDepthPixels * t);
    // Totals are multiples of the rounded slot size, so the slots fill the depth exactly; three
    // slots of 6 pixels make 18.
    DepthRise = SlotDepthRise * slots;
    DepthPixels = SlotDepthPixels * slots;
}

void TCustomAxisPanel::DrawAxes() {
    if (!axisVisible_) return;
    TEntityScope group(Canvas3D(), "Axes", nullptr, Canvas3D().SupportsEntities);
    FireBeforeDrawAxes();
    for (TChartAxis* a : AxesVector()) {
        // LayoutAxes has set this flag earlier in the same pass; a change of visibility since then
        // shows in the next one.
        if (!a->DrawnVisible) continue;
        // A visible bottom face draws the bottom axis with the walls.
        if (a == bottom_.get() && FaceVisible(0)) continue;
        a->Draw(true);
    }
}

void TCustomAxisPanel::DrawActiveSeries() {
    TEntityScope group(Canvas3D(), "Series", nullptr, Canvas3D().SupportsEntities);
    // A copy, because handlers fired while a series is drawn may change the list.
    const std::vector<TChartSeries*> list(SeriesList());
    // Series have to be painted from back to front. The first in the list normally lies at the
    // back and goes first; an inverted depth axis or a view from behind each reverse that, and
    // both together cancel out.
    if (depth_->GetInverted() != FaceVisible(DepthPixels)) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->GetActive()) DrawOneSeries(**it);
    } else {
        for (TChartSeries* s : list)
            if (s->GetActive()) DrawOneSeries(*s);
    }
}

void TCustomAxisPanel::DrawOneSeries(TChartSeries& s) {
    if (GetView3D() && !Canvas3D().IsTrue3DCanvas() && s.SharesZOrder()) {
        // The first series of a shared slot draws for all its members; for the others this method
        // does nothing.
        if (s.FirstInDepthSlot()) DrawSlotOfSeries(s);
        return;
    }
    s.CalcVisiblePointRange();
    // Without visible points the series is passed over entirely, its events and marks included.
    if (s.FirstVisibleIndex == -1) return;
    const bool entity = Canvas3D().SupportsEntities;
    if (entity) s.BeginCanvasEntity();
    // Ends the group that BeginCanvasEntity opened, also when a handler or the drawing throws. It
    // has to stay in this scope, so that the marks still fall inside the group.
    TEntityEnd end(Canvas3D(), entity);
    s.FireBeforeDrawValues();
    {
        // The inner scope removes the clip before the marks are drawn; marks may reach over the
        // box and have a clip setting of their own.
        TBoxClip clip;
        if (s.UsesAxes() && clipPoints_) clip.Set(*this);
        s.DrawVisiblePoints();
    }
    DrawMarksOf(s);
    s.FireAfterDrawValues();
}

void TCustomAxisPanel::DrawSlotOfSeries(TChartSeries& s) {
    const int start = IndexOfSeries(s);
    const int slot = s.EffectiveZOrder();
    std::vector<TChartSeries*> members;
    // Starting at this series is enough, since it is the first of its slot.
    for (int i = start; i < NumberOfSeries(); ++i) {
        TChartSeries* t = SeriesAt(i);
        if (t->GetActive() && t->EffectiveZOrder() == slot) members.push_back(t);
    }
    int first = -1, last = -1;
    TBoxClip clip;
    for (TChartSeries* t : members) {
        t->CalcVisiblePointRange();
        if (t->FirstVisibleIndex == -1) continue;
        // Builds the union of the members' visible ranges: 2 to 6 and 4 to 9 give 2 to 9. Members
        // with nothing visible don't widen it.
        first = first == -1 ? t->FirstVisibleIndex : std::min(first, t->FirstVisibleIndex);
        last = std::max(last, t->LastVisibleIndex);
        t->FireBeforeDrawValues();
        if (clipPoints_) clip.Set(*this);
    }
    if (first != -1 && first <= last) {
        const bool upward = s.ValuesDrawnForward();
        const int n = NumberOfSeries();
        for (int k = 0; k <= last - first; ++k) {
            // The members are drawn point by point and not series by series, so that at each index
            // their points overlap in the same order.
            const int p = upward ? first + k : last - k;
            // The first series decides the order of members at each point. Past its last point it
            // can't be asked, and list order applies.
            const bool forward = p >= s.PointCount() || s.SeriesDrawnForward();
            for (int m = 0; m < n - start; ++m) {
                TChartSeries* t = SeriesAt(forward ? start + m : n - 1 - m);
                // Members can differ in length, and the shorter ones have no point at the higher
                // indexes of the shared range.
                if (t->GetActive() && t->EffectiveZOrder() == slot && t->PointCount() > p) t->DrawPoint(p);
            }
        }
    }
    // Removed by hand, because the marks of all members follow in the same scope.
    clip.Remove();
    for (TChartSeries* t : members) {
        if (t->FirstVisibleIndex == -1) continue;
        DrawMarksOf(*t);
        t->FireAfterDrawValues();
    }
}

void TCustomAxisPanel::DrawMarksOf(TChartSeries& s) {
    if (s.PointCount() == 0 || !s.Marks().GetVisible()) return;
    TBoxClip clip;
    // Independent of clipPoints_: a mark may leave the box while the points are cut at it, or the
    // other way round.
    if (s.Marks().Clip) clip.Set(*this);
    TEntityScope group(Canvas3D(), "Marks", nullptr, Canvas3D().SupportsEntities);
    s.DrawAllMarks();
}

void TCustomAxisPanel::FireAfterDraw() {
    if (OnAfterDraw) OnAfterDraw(*this);
}
void TCustomAxisPanel::FireBeforeDrawAxes() {
    if (OnBeforeDrawAxes) OnBeforeDrawAxes(*this);
}
void TCustomAxisPanel::FireBeforeDrawChart() {
    if (OnBeforeDrawChart) OnBeforeDrawChart(*this);
}
void TCustomAxisPanel::FireBeforeDrawSeries() {
    if (OnBeforeDrawSeries) OnBeforeDrawSeries(*this);
}

// ---- components and streams --------------------------------------------------------------
void TCustomAxisPanel::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TCustomAxisPanel*>(&source)) {
        // Written to the fields directly, without the setters and their checks. The series are not
        // copied here, and a source of another type goes straight to the base class.
        chart3DPercent_ = p->chart3DPercent_;
        axisBehind_ = p->axisBehind_;
        axisVisible_ = p->axisVisible_;
        clipPoints_ = p->clipPoints_;
        view3DWalls_ = p->view3DWalls_;
        Palette = p->Palette;
        bottom_->Assign(*p->bottom_);
        top_->Assign(*p->top_);
        left_->Assign(*p->left_);
        right_->Assign(*p->right_);
        depth_->Assign(*p->depth_);
        depthTop_->Assign(*p->depthTop_);
        customAxes_->Assign(*p->customAxes_);
        pages_->Assign(*p->pages_);
    }
    TCustomPlotPanelExtended::Assign(source);
}

void TCustomAxisPanel::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TCustomPlotPanelExtended::GetChildren(proc, root);
    // The series follow the children reported by the base class, in list order, from a copy that
    // the callback can't disturb.
    for (TChartSeries* s : std::vector<TChartSeries*>(SeriesList())) proc(s);
}

void TCustomAxisPanel::DefineProperties(TFiler& filer) {
    // The names below have a reader and no writer, so they are accepted on loading, passed on to
    // the pages object and not stored again.
    TCustomPlotPanelExtended::DefineProperties(filer);
    // Older files kept the paging settings on the chart.
    filer.DefineProperty(
        "MaxPointsPerPage", [this](TReader& r) { pages_->SetMaxPointsPerPage(r.ReadInteger()); }, nullptr, false);
    filer.DefineProperty(
        "Page", [this](TReader& r) { pages_->SetCurrent(r.ReadInteger()); }, nullptr, false);
    filer.DefineProperty(
        "ScaleLastPage", [this](TReader& r) { pages_->SetScaleLastPage(r.ReadBoolean()); }, nullptr, false);
}

void TCustomAxisPanel::MouseLeave() {
    TCustomPlotPanelExtended::MouseLeave();
    NotifyTools(TChartToolEvent::MouseLeave);
}

void TCustomAxisPanel::Loaded() {
    TCustomPlotPanelExtended::Loaded();
    // Group members can be matched only when all the series of the stream exist, which is the case
    // once loading has ended.
    seriesList_->ResolveGroupMembers();
}

std::vector<TChartAxis*> TCustomAxisPanel::AxesVector() const {
    std::vector<TChartAxis*> v;
    // The result is a snapshot in list order, standard axes first, so the index used in LayoutAxes
    // tells which kind an axis is.
    v.reserve(static_cast<size_t>(axes_->Count()));
    for (int i = 0; i < axes_->Count(); ++i) v.push_back(&axes_->GetAxis(i));
    return v;
}

}  // namespace qmx
