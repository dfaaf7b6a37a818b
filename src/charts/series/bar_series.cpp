// The bar series' settings, the layout of the bars of one kind on a chart,
// their places along both axes, the stacks and the extents the axes take.
#include "charts/series/bar_series.h"

#include <algorithm>
#include <cmath>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustomBarSeries, TChartSeries)
    .Bool("AutoBarSize", &TCustomBarSeries::GetAutoBarSize, &TCustomBarSeries::SetAutoBarSize).Default(false)
    .Bool("AutoMarkPosition", &TCustomBarSeries::GetAutoMarkPosition, &TCustomBarSeries::SetAutoMarkPosition)
        .Default(true)
    .Obj("BarBrush", &TCustomBarSeries::BarBrush, &TCustomBarSeries::SetBarBrush)
    .Obj("BarPen", &TCustomBarSeries::BarPen, &TChartSeries::SetPen)
    .Enum("BarRound", &TCustomBarSeries::GetBarRound, &TCustomBarSeries::SetBarRound).Default(brNone)
    .Enum("BarStyle", &TCustomBarSeries::GetBarStyle, &TCustomBarSeries::SetBarStyle).Default(bsRectangle)
    .Int("BarWidthPercent", &TCustomBarSeries::GetBarWidthPercent, &TCustomBarSeries::SetBarWidthPercent).Default(70)
    .Int("BevelSize", &TCustomBarSeries::GetBevelSize, &TCustomBarSeries::SetBevelSize).Default(1)
    .Bool("Dark3D", &TCustomBarSeries::GetDark3D, &TCustomBarSeries::SetDark3D).Default(true)
    .Int("DarkPen", &TCustomBarSeries::GetDarkPen, &TCustomBarSeries::SetDarkPen).Default(0)
    .Int("DepthPercent", &TCustomBarSeries::GetDepthPercent, &TCustomBarSeries::SetDepthPercent).Default(100)
    .Obj("Emboss", &TCustomBarSeries::Emboss, &TCustomBarSeries::SetEmboss)
    .Obj("Gradient", &TCustomBarSeries::Gradient, &TCustomBarSeries::SetGradient)
        .Stored(&TCustomBarSeries::GradientStored)
    .Bool("GradientRelative", &TCustomBarSeries::GetGradientRelative, &TCustomBarSeries::SetGradientRelative)
        .Default(false)
    .Bool("MarksOnBar", &TCustomBarSeries::GetMarksOnBar, &TCustomBarSeries::SetMarksOnBar).Default(false)
    .Enum("MarksLocation", &TCustomBarSeries::GetMarksLocation, &TCustomBarSeries::SetMarksLocation).Default(mlEnd)
    .Enum("MultiBar", &TCustomBarSeries::GetMultiBar, &TCustomBarSeries::SetMultiBar).Default(mbSide)
    .Int("OffsetPercent", &TCustomBarSeries::GetOffsetPercent, &TCustomBarSeries::SetOffsetPercent).Default(0)
    .Obj("Shadow", &TCustomBarSeries::Shadow, &TCustomBarSeries::SetShadow)
    .Bool("SideMargins", &TCustomBarSeries::GetSideMargins, &TCustomBarSeries::SetSideMargins).Default(true)
    .Int("StackGroup", &TCustomBarSeries::GetStackGroup, &TCustomBarSeries::SetStackGroup).Default(0)
    .Obj("TickLines", &TCustomBarSeries::TickLines, &TCustomBarSeries::SetTickLines)
    .Int("Transparency", &TCustomBarSeries::GetTransparency, &TCustomBarSeries::SetTransparency).Default(0)
    .Bool("UseYOrigin", &TCustomBarSeries::GetUseYOrigin, &TCustomBarSeries::SetUseYOrigin).Default(true)
    .Float("YOrigin", &TCustomBarSeries::GetYOrigin, &TCustomBarSeries::SetYOrigin).Default(0)
    .Event("OnGetBarStyle", &TCustomBarSeries::OnGetBarStyle)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TBarSeries, TCustomBarSeries)
    .Int("CustomBarWidth", &TCustomBarSeries::GetCustomBarWidth, &TCustomBarSeries::SetCustomBarWidth).Default(0)
QMX_END_CLASS()

QMX_BEGIN_CLASS(THorizBarSeries, TCustomBarSeries)
    .Int("CustomBarHeight", &THorizBarSeries::GetCustomBarHeight, &THorizBarSeries::SetCustomBarHeight).Default(0)
QMX_END_CLASS()
// clang-format on

namespace {

// Applied to both the default length and the current length of the marks' callout, so a new bar
// series starts with the two in agreement.
constexpr int kCalloutLength = 20;

// Null for a series that is not a bar series; the chart's list can hold other types, so callers
// test the result before reading bar fields.
const TCustomBarSeries* AsBar(const TChartSeries* s) { return dynamic_cast<const TCustomBarSeries*>(s); }

}  // namespace

// One repaint handler is handed to the emboss, the shadow and the tick lines, so an edit inside
// such a part redraws the series without going through a setter here. The handler captures this,
// so the parts must not outlive the series.
TCustomBarSeries::TCustomBarSeries(TComponent* owner) : TChartSeries(owner) {
    auto changed = [this](TObject&) { Repaint(); };
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    shadow_ = std::make_unique<TPlotShadow>(changed);
    emboss_->SetDefaults(false, 0x808080, 1);
    shadow_->SetDefaults(false, 0x808080, 1);
    tickLines_ = std::make_unique<TChartHiddenPen>(changed);
    // Gradient() casts the brush's gradient to TPlotGradient by reference, which throws
    // std::bad_cast for any other class. The factory therefore has to be in place before the first
    // call, and the derived constructors already call Gradient() in their bodies.
    Brush().SetGradientFactory([](TChangeHandler h) { return std::make_unique<TPlotGradient>(std::move(h)); });
    MandatoryList().SetName("Bar");
    Marks().SetVisible(true);
    Marks().GetCallout()->LengthDefault = kCalloutLength;
    Marks().GetCallout()->SetLength(kCalloutLength);
}

TCustomBarSeries::~TCustomBarSeries() = default;

// Bar settings are taken from a bar series only; any other source goes straight to the base
// Assign. The fields are written directly instead of through the setters, so a copied MultiBar or
// SideMargins is not pushed to the other bar series of the chart.
void TCustomBarSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCustomBarSeries*>(&source)) {
        autoMarkPosition_ = s->autoMarkPosition_;
        barWidthPercent_ = s->barWidthPercent_;
        barRound_ = s->barRound_;
        barStyle_ = s->barStyle_;
        bevelSize_ = s->bevelSize_;
        customBarWidth_ = s->customBarWidth_;
        dark3D_ = s->dark3D_;
        darkPen_ = s->darkPen_;
        depthPercent_ = s->depthPercent_;
        gradientRelative_ = s->gradientRelative_;
        multiBar_ = s->multiBar_;
        offsetPercent_ = s->offsetPercent_;
        yOrigin_ = s->yOrigin_;
        emboss_->Assign(*s->emboss_);
        shadow_->Assign(*s->shadow_);
        sideMargins_ = s->sideMargins_;
        stackGroup_ = s->stackGroup_;
        tickLines_->Assign(*s->tickLines_);
        transparency_ = s->transparency_;
        useYOrigin_ = s->useYOrigin_;
        // When the source's brush has no gradient, this series keeps its own as it stands.
        if (s->Brush().GradientIfAny()) Gradient().Assign(s->Gradient());
    }
    TChartSeries::Assign(source);
}

// Copies the content into the part this series already owns and ignores null, so references to the
// part stay valid. SetShadow and SetTickLines work the same way.
void TCustomBarSeries::SetEmboss(const TPlotEmboss* v) {
    if (v) emboss_->Assign(*v);
}
void TCustomBarSeries::SetShadow(const TPlotShadow* v) {
    if (v) shadow_->Assign(*v);
}
void TCustomBarSeries::SetTickLines(const TChartPen* v) {
    if (v) tickLines_->Assign(*v);
}
// Const, yet it returns a changeable object: the gradient belongs to the brush, not to a field of
// the series.
TPlotGradient& TCustomBarSeries::Gradient() const { return dynamic_cast<TPlotGradient&>(*Brush().GetGradient()); }
// A null pointer, or an object that is not an ICanvasGradient, reaches the brush as null.
void TCustomBarSeries::SetGradient(const TPersistent* v) {
    Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v));
}

// ---- MultiBar and SideMargins for the whole kind ---------------------------------------------
void TCustomBarSeries::SetMultiBar(TMultiBar v) {
    // An unchanged value ends here, which spares the walk over the chart's series and the repaint.
    if (multiBar_ == v) return;
    multiBar_ = v;
    PropagateMultiBar();
}

// There is no test for an unchanged value here, so each call passes the setting on and repaints.
void TCustomBarSeries::SetSideMargins(bool v) {
    sideMargins_ = v;
    PropagateMultiBar();
}

// Bars of one kind share a layout, since each series works out its place from its own copy of
// MultiBar and SideMargins. Writing the fields of the others directly keeps this from running
// again for each of them.
void TCustomBarSeries::PropagateMultiBar() {
    // Self-stacked points all stand in one category and are all visible (see
    // CalcVisiblePointRange), so a search by category value does not apply to them. The flag must
    // follow MultiBar wherever the mode is set for the chart's bars.
    SearchVisibleRange = multiBar_ != mbSelfStack;
    if (ISeriesParentChart* chart = ParentChart()) {
        for (TChartSeries* s : chart->SeriesList()) {
            // Only series whose class is this one or derives from it are reached; that is also
            // what makes the static_cast below valid.
            if (s == this || !s->InheritsFrom(ClassInfo())) continue;
            auto* b = static_cast<TCustomBarSeries*>(s);
            b->multiBar_ = multiBar_;
            b->sideMargins_ = sideMargins_;
            b->SearchVisibleRange = multiBar_ != mbSelfStack;
        }
    }
    Repaint();
}

// A series joining a chart adopts the layout of the first other series of exactly its class,
// rather than imposing its own. Without such a series it keeps the settings it came with.
void TCustomBarSeries::Added() {
    TChartSeries::Added();
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    for (TChartSeries* s : chart->SeriesList()) {
        if (s == this) continue;
        if (&s->ClassInfo() == &ClassInfo()) {
            const auto* b = static_cast<const TCustomBarSeries*>(s);
            multiBar_ = b->multiBar_;
            sideMargins_ = b->sideMargins_;
            SearchVisibleRange = multiBar_ != mbSelfStack;
            break;
        }
    }
}

// ---- layout ----------------------------------------------------------------------------------
void TCustomBarSeries::BeforeChartDraw() {
    // Counts the chart's series afresh before each drawing. CalcBarWidth, BarMargin and
    // CategoryPosition read the results, so they depend on this having run since the series or
    // their points last changed.
    barOrder_ = 1;
    previousPointCount_ = 0;
    numBars_ = 0;
    // -1 stands for "nothing counted yet"; BarWidthFor answers 0 while the number is not positive.
    maxBarPoints_ = -1;
    std::vector<int> groups;
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    bool reached = false;
    int kindCount = 0;
    for (TChartSeries* s : chart->SeriesList()) {
        if (!s->GetActive()) continue;
        if (s == this) reached = true;
        const int n = s->PointCount();
        if (!IsSameKind(*s)) {
            // Series of other kinds take no bar place, but those with a mandatory Y still widen
            // the slot count, so the bars leave room for their points.
            if (s->YIsMandatory()) maxBarPoints_ = std::max(maxBarPoints_, n);
            continue;
        }
        ++kindCount;
        // The slot count follows the longest series, plus one slot for the side margins: 6 points
        // give 7 slots. An empty series adds no margin slot.
        if (maxBarPoints_ == -1 || maxBarPoints_ < n) {
            maxBarPoints_ = n;
            if (sideMargins_ && n > 0) ++maxBarPoints_;
        }
        switch (multiBar_) {
            case mbNone:
            case mbSelfStack: numBars_ = 1; break;
            case mbStacked:
            // Series with the same StackGroup stand on one another and need one bar between them,
            // so only the first series of each group raises numBars_.
            case mbStacked100: {
                const TCustomBarSeries* b = AsBar(s);
                const int group = b ? b->stackGroup_ : 0;
                if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
                    groups.push_back(group);
                    ++numBars_;
                    if (!reached) ++barOrder_;
                }
                break;
            }
            // Each active series of the kind has a bar of its own, and barOrder_ ends as one more
            // than the number of them before this series.
            case mbSide:
            case mbSideAll:
                ++numBars_;
                if (!reached) ++barOrder_;
                break;
        }
        // Points of the same kind's earlier active series; mbSideAll places this series' points
        // behind them.
        if (!reached) previousPointCount_ += n;
    }
    // The place is that of the group, not of the series, so the value counted in the loop is
    // replaced. With groups 0, 1, 0 the third series leaves the loop with barOrder_ 3, but its
    // group is the first found and the result is 1. A series that is not active may have no entry
    // and gets 1.
    if (multiBar_ == mbStacked || multiBar_ == mbStacked100) {
        const auto it = std::find(groups.begin(), groups.end(), stackGroup_);
        barOrder_ = it == groups.end() ? 1 : static_cast<int>(it - groups.begin()) + 1;
    }
    // A page size, when set, takes the place of the counted slots, so bar widths depend on the
    // points of one page and not on the length of the series.
    const int perPage = chart->GetMaxPointsPerPage();
    // Self-stacked series stand one per category: their slots are the series
    // (with the side margin's slot), not the one bar of a category, which
    // would give a lone series a bar and margins wider than the axis.
    if (multiBar_ == mbSelfStack) maxBarPoints_ = perPage != 0 ? perPage : kindCount + (sideMargins_ ? 1 : 0);
    else if (perPage > 0) maxBarPoints_ = perPage;
}

// A custom width wins over everything, even with nothing counted. Otherwise the axis is cut into
// slots, the percentage taken of one slot and the result shared among the bars of a category: 700
// pixels, 7 slots, 70 percent and 2 bars give 100, 70, 35 and finally 36. With AutoBarSize the
// slots come from the axis range plus 2 instead of the point count.
int TCustomBarSeries::BarWidthFor(int axisPixels, double axisRange) const {
    if (customBarWidth_ != 0) return customBarWidth_;
    if (maxBarPoints_ <= 0 || numBars_ <= 0) return 0;
    const int slot = autoBarSize_ ? RoundHalfEven(axisPixels / (axisRange + 2)) : axisPixels / maxBarPoints_;
    int w = RoundHalfEven(barWidthPercent_ * 0.01 * slot) / numBars_;
    // An odd width is raised to the next even one so that half a bar, barWidth_ >> 1, is a whole
    // number of pixels. A width of 0 stays 0.
    if (w > 0 && w % 2 == 1) ++w;
    return w;
}

// Without a category axis the width is 0 unless a custom one is set. The result depends on the
// axis's current scale and pixel size, so it has to be computed again after either changes.
void TCustomBarSeries::CalcBarWidth() {
    const TChartAxis* axis = CategoryAxis();
    barWidth_ = axis ? BarWidthFor(axis->PixelSize, axis->ScaleMaximum - axis->ScaleMinimum) : BarWidthFor(0, 0);
}

// Room at each end of the category axis: the full group of bars, or half of it without side
// margins. Three bars of 20 pixels give 60 or 30. With mbSideAll a category holds a single bar, so
// one width is enough.
int TCustomBarSeries::BarMargin() const {
    int m = multiBar_ == mbSideAll ? barWidth_ : barWidth_ * numBars_;
    if (!sideMargins_) m /= 2;
    return m;
}

// The width is computed first because BarMargin reads barWidth_. The margins are added to what the
// caller already holds, not stored over it.
void TCustomBarSeries::AddCategoryMargins(int& low, int& high) {
    CalcBarWidth();
    low += BarMargin();
    high += BarMargin();
}

// Pixels a mark needs beyond the end of its bar: its extent, the callout and the frame pen on both
// sides. It is 0 without points, without visible marks or without a panel to measure on, and
// callers take 0 as "no margin".
int TCustomBarSeries::MarkSpace() {
    if (PointCount() == 0 || !Marks().GetVisible()) return 0;
    TCustomPlotPanel* panel = Marks().GetParent();
    if (!panel) return 0;
    // Selected before MarkExtent is asked, as text measured on a canvas depends on its current
    // font.
    panel->Canvas3D().SelectFont(Marks().Font());
    int space = MarkExtent() + Marks().GetCallout()->GetLength();
    if (Marks().Pen().GetVisible()) space += 2 * Marks().Pen().GetWidth();
    return space;
}

// ---- positions -------------------------------------------------------------------------------
int TCustomBarSeries::SeriesIndexInChart() const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return 0;
    const auto& list = chart->SeriesList();
    // The position counts every series in the chart's list, inactive ones and other types
    // included.
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The near edge of the bar along the category axis, not its centre: left for vertical bars, top
// for horizontal ones. ScreenPosOfPoint adds the half width where the middle is wanted.
int TCustomBarSeries::CategoryPosition(int index) const {
    const int half = barWidth_ >> 1;
    int p;
    switch (multiBar_) {
        // Categories are numbered through all series of the kind: after a first series of 4
        // points, point 0 of the second stands at category 4.
        case mbSideAll: p = CategoryPixelOf(index + previousPointCount_) - half; break;
        // All points of a self-stacked series share one category, the position of the series in
        // the chart.
        case mbSelfStack: p = CategoryPixelOf(SeriesIndexInChart()) - half; break;
        default:
            p = CategoryPixelOf(OtherValueList().GetValueAt(index));
            // With mbNone the bars of different series cover each other, each centred on its
            // category. Otherwise the group is centred as a whole: for 3 bars of 20 pixels, orders
            // 1, 2 and 3 start at -30, -10 and +10 from the category. Stacked series of one group
            // have the same barOrder_ and so the same place.
            if (multiBar_ == mbNone) p -= half;
            else p += RoundHalfEven((barOrder_ - numBars_ * 0.5 - 1) * barWidth_);
            break;
    }
    // The shift is a percentage of the bar's width, not of the slot: 50 percent of a 20 pixel bar
    // moves it by 10.
    if (offsetPercent_ != 0) p += RoundHalfEven(offsetPercent_ * barWidth_ * 0.01);
    return p;
}

// The value at which the bar of a point begins. For stacks it sums the values of the same sign at
// this index, within the same group, from the series before this one, or from the whole stack when
// wholeStack is set. With 3, -2 and 4 in three series, the third begins at 3 with a whole stack of
// 7, and the second begins at 0. Zero counts with the positive values.
double TCustomBarSeries::StackOriginValue(int index, bool wholeStack) const {
    switch (multiBar_) {
        case mbStacked:
        case mbStacked100: {
            const double v = MandatoryValueAt(index);
            double sum = 0;
            ISeriesParentChart* chart = ParentChart();
            if (!chart) return 0;
            for (const TChartSeries* s : chart->SeriesList()) {
                // Stopping at this series leaves out its own value and those stacked after it.
                if (!wholeStack && s == this) break;
                const TCustomBarSeries* b = AsBar(s);
                // The PointCount test must come before the read below, which uses Values() without
                // an index check; series may differ in length.
                if (!b || !s->GetActive() || !IsSameKind(*s) || s->PointCount() <= index ||
                    b->stackGroup_ != stackGroup_)
                    continue;
                const double w = s->MandatoryList().Values()[static_cast<size_t>(index)];
                if (v >= 0 ? w > 0 : w < 0) sum += w;
            }
            return sum;
        }
        // The stack is made of the series' own points, so a bar begins at the sum of the points
        // before it; wholeStack has no effect in this mode.
        case mbSelfStack: {
            double sum = 0;
            const auto& values = MandatoryList().Values();
            for (int k = 0; k < index; ++k) sum += values[static_cast<size_t>(k)];
            return sum;
        }
        default: return yOrigin_;
    }
}

int TCustomBarSeries::OriginPosition(int index) const {
    switch (multiBar_) {
        case mbStacked:
        case mbSelfStack: return ValuePixelOf(StackOriginValue(index, false));
        // Converts to a share of the whole stack: with 1 and 3 in two series the second bar begins
        // at 1 * 100 / 4 = 25. A total of 0 has no shares, and pixel 0 is returned without
        // dividing.
        case mbStacked100: {
            const double t = StackOriginValue(index, true);
            return t == 0 ? 0 : ValuePixelOf(StackOriginValue(index, false) * 100 / t);
        }
        default: {
            // Without UseYOrigin the bar starts at an end of the axis instead of at a value, so
            // its length then depends on the axis's scale.
            if (useYOrigin_) return ValuePixelOf(yOrigin_);
            const TChartAxis* axis = ValueAxis();
            if (!axis) return 0;
            return Vertical() ? axis->PixelEnd : axis->PixelStart;
        }
    }
}

// The end is the bar's origin plus its own value. For values of one sign in one group this is the
// same sum StackOriginValue gives the next series, so the bars meet without a gap. The scaling for
// mbStacked100 must stay the same as in OriginPosition.
int TCustomBarSeries::ValueEndPosition(int index) const {
    const double v = MandatoryValueAt(index);
    switch (multiBar_) {
        case mbStacked:
        case mbSelfStack: return ValuePixelOf(StackOriginValue(index, false) + v);
        case mbStacked100: {
            const double t = StackOriginValue(index, true);
            return t == 0 ? 0 : ValuePixelOf((StackOriginValue(index, false) + v) * 100 / t);
        }
        default: return ValuePixelOf(v);
    }
}

int TCustomBarSeries::ScreenXOfPoint(int index) const {
    return Vertical() ? CategoryPosition(index) : ValueEndPosition(index);
}
int TCustomBarSeries::ScreenYOfPoint(int index) const {
    return Vertical() ? ValueEndPosition(index) : CategoryPosition(index);
}

// The point's position is a corner of its bar; half the width moves it to the middle along the
// category axis and leaves the value axis alone.
void TCustomBarSeries::ScreenPosOfPoint(int index, int& x, int& y) const {
    TChartSeries::ScreenPosOfPoint(index, x, y);
    (Vertical() ? x : y) += barWidth_ >> 1;
}

// The box of a bar in pixels, not normalised: depending on the value and the axis direction, Top
// can lie below Bottom and Left beyond Right. Callers that need an ordered rectangle pass it
// through NormalizeRect, as PointInChartRect does.
TRect TCustomBarSeries::CalcBarBounds(int index) const {
    const TChartPen& pen = BarPen();
    const int w = pen.GetVisible() ? std::max(1, pen.GetWidth()) : 0;
    const int penWidth = pen.GetVisible() ? pen.GetWidth() : 0;
    const TChartAxis* axis = CategoryAxis();
    const bool inverted = axis && axis->GetInverted();
    // When this is false the far edge comes from the neighbouring point's CategoryPosition rather
    // than from barWidth_, so it follows the rounding of that position. The point at the end,
    // which has no such neighbour, falls back on barWidth_.
    const bool separate = barWidthPercent_ != 100 || customBarWidth_ != 0 || multiBar_ == mbSelfStack;
    const int last = PointCount() - 1;
    TRect r;
    if (Vertical()) {
        r.Left = CategoryPosition(index);
        if (separate) r.Right = r.Left + barWidth_ + 1;
        else if (!inverted)
            r.Right = index < last ? CategoryPosition(index + 1) + 1 - w / 2 : r.Left + barWidth_ + 1 - w / 2;
        else r.Right = index > 0 ? CategoryPosition(index - 1) : r.Left + barWidth_ + w;
        r.Top = ValueEndPosition(index);
        r.Bottom = OriginPosition(index);
        // Without an outline the box grows by one pixel to cover the edge the pen would have
        // drawn. Along the value axis the pixel goes to whichever edge is lower on the screen, as
        // the two may be swapped.
        if (!pen.GetVisible()) {
            (r.Top > r.Bottom ? r.Top : r.Bottom) += 1;
            ++r.Right;
        }
    } else {
        r.Top = CategoryPosition(index);
        // Pixels run downwards while categories on an upright axis run upwards, so the neighbour
        // below a bar is the previous point, and the next one on an inverted axis: the reverse of
        // the vertical case.
        if (separate) r.Bottom = r.Top + barWidth_ - 1;
        else if (!inverted) r.Bottom = index > 0 ? CategoryPosition(index - 1) : r.Top + barWidth_ - penWidth;
        else r.Bottom = index < last ? CategoryPosition(index + 1) : r.Top + barWidth_ - penWidth;
        r.Left = OriginPosition(index);
        r.Right = ValueEndPosition(index);
        if (!pen.GetVisible()) {
            if (r.Left < r.Right) {
                ++r.Right;
            } else {
                ++r.Left;
                --r.Right;
            }
            ++r.Bottom;
        }
    }
    return r;
}

// Indexes into the chart's series list for drawing one point's stack, from included and to
// excluded, both cut to the list. Series below the origin come first in reverse order, then the
// others in list order: values 5, -1, 2, -3 with origin 0 give 3, 1, 0, 2. Inactive series and
// those without this point are left out.
std::vector<int> TCustomBarSeries::StackedSeriesOrder(int from, int to, int point) const {
    std::vector<int> below, others;
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return {};
    const auto& list = chart->SeriesList();
    for (int k = std::max(0, from); k < std::min(to, static_cast<int>(list.size())); ++k) {
        const TChartSeries* s = list[static_cast<size_t>(k)];
        if (!s->GetActive() || s->PointCount() <= point) continue;
        (s->MandatoryValueAt(point) < yOrigin_ ? below : others).push_back(k);
    }
    std::vector<int> order(below.rbegin(), below.rend());
    order.insert(order.end(), others.begin(), others.end());
    return order;
}

// ---- extremes --------------------------------------------------------------------------------
double TCustomBarSeries::StackedMaxValue() const {
    double r = MandatoryList().LargestValue();
    if (multiBar_ == mbStacked100) {
        r = 100;
    } else if (multiBar_ == mbSelfStack) {
        r = 0;
        for (double v : MandatoryList().Values()) r += v;
    } else if (multiBar_ == mbStacked) {
        // The top of each stacked bar is its origin plus its value, so the result covers the stack
        // up to this series and not the series above it.
        for (int i = 0; i < PointCount(); ++i) r = std::max(r, StackOriginValue(i, false) + MandatoryValueAt(i));
    }
    // The origin is made part of the extent, so an axis fitted to it also shows where the bars
    // begin: values 5 to 9 with origin 0 get a minimum of 0 in StackedMinValue, and values all
    // below the origin get the origin as maximum here.
    if (useYOrigin_ && r < yOrigin_) r = yOrigin_;
    return r;
}

double TCustomBarSeries::StackedMinValue() const {
    double r = MandatoryList().SmallestValue();
    if (multiBar_ == mbStacked100) {
        r = 0;
    } else if (multiBar_ == mbSelfStack) {
        // The running sum: each point's end is the sum up to it.
        double sum = 0;
        for (double v : MandatoryList().Values()) r = std::min(r, sum += v);
    } else if (multiBar_ == mbStacked) {
        // Negative values stack apart from positive ones, so -2 standing on -3 lowers the minimum
        // to -5.
        for (int i = 0; i < PointCount(); ++i) r = std::min(r, StackOriginValue(i, false) + MandatoryValueAt(i));
    }
    if (useYOrigin_ && r > yOrigin_) r = yOrigin_;
    return r;
}

// ---- depth -----------------------------------------------------------------------------------
void TCustomBarSeries::AssignZOrder() {
    // Bars that share a category layout also share one depth place, that of the first active
    // series of the kind before this one. That series must have its place already, since it is
    // read here. The first of the kind, and every series with mbNone, takes the base's place.
    ISeriesParentChart* chart = ParentChart();
    if (chart && multiBar_ != mbNone) {
        for (TChartSeries* s : chart->SeriesList()) {
            if (s == this) break;
            if (s->GetActive() && IsSameKind(*s)) {
                ZOrderIndex = s->EffectiveZOrder();
                return;
            }
        }
    }
    TChartSeries::AssignZOrder();
}

// Narrows the depth range the base has just set, equally from front and back. With 50 percent and
// a range of 0 to 20, 50 * 20 * 0.005 cuts 5 at each side, leaving 5 to 15 with the middle at 10;
// the factor is half a percent because the cut is made twice. A DepthPercent of 0 keeps the base's
// range.
void TCustomBarSeries::ComputeDepthRange() {
    TChartSeries::ComputeDepthRange();
    if (depthPercent_ == 0) return;
    const int d = RoundHalfEven((100 - depthPercent_) * (DepthEnd() - DepthStart()) * 0.005);
    // Both ends are read before SetDepthRange replaces them.
    const int start = DepthStart() + d, end = DepthEnd() - d;
    SetDepthRange(start, (start + end) / 2, end);
    Marks().ZPosition = (start + end) / 2;
}

// ---- visible points --------------------------------------------------------------------------
void TCustomBarSeries::CalcVisiblePointRange() {
    // First and last point to draw, -1 and -1 when the series is empty. Apart from the two special
    // cases, the base's range by category value is only a start and is then widened for the
    // thickness of the bars.
    const int count = PointCount();
    // Each bar rests on the sum of the points before it, and all share one category, so the full
    // series is taken.
    if (multiBar_ == mbSelfStack) {
        FirstVisibleIndex = count > 0 ? 0 : -1;
        LastVisibleIndex = count - 1;
        return;
    }
    ISeriesParentChart* chart = ParentChart();
    // Pages are counted from 1, so page 3 shows point 2. A series too short for the page shows
    // nothing, although others in the chart may.
    if (chart && chart->GetMaxPointsPerPage() == 1) {
        const int page = chart->CurrentPage() - 1;
        FirstVisibleIndex = LastVisibleIndex = page < count ? page : -1;
        return;
    }
    // A bar has width, so it can reach into the plot while its category value lies outside the
    // axis range. The loops below therefore step outwards from both ends as long as the next bar
    // still touches the plot.
    TChartSeries::CalcVisiblePointRange();
    if (FirstVisibleIndex < 0) return;
    const auto& x = OtherValueList().Values();
    while (LastVisibleIndex < count - 1 && PointInChartRect(LastVisibleIndex + 1)) ++LastVisibleIndex;
    // Points with the same category value as the last visible one are taken in as well, so that a
    // group of equal values is not cut in two. The bound is tested first, since x is read
    // unchecked.
    while (LastVisibleIndex < count - 1 &&
           x[static_cast<size_t>(LastVisibleIndex + 1)] == x[static_cast<size_t>(LastVisibleIndex)])
        ++LastVisibleIndex;
    while (FirstVisibleIndex > 0 && PointInChartRect(FirstVisibleIndex - 1)) --FirstVisibleIndex;
    // The same for equal values ahead of the first visible point.
    while (FirstVisibleIndex > 0 &&
           x[static_cast<size_t>(FirstVisibleIndex - 1)] == x[static_cast<size_t>(FirstVisibleIndex)])
        --FirstVisibleIndex;
}

// Tests whether the bar's box overlaps the plot; the comparisons include the borders, so a bar
// that only touches the edge counts. The box is normalised first because CalcBarBounds may return
// swapped edges.
bool TCustomBarSeries::PointInChartRect(int index) const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return false;
    const TRect b = NormalizeRect(CalcBarBounds(index));
    const TRect r = chart->GetPlotRect();
    return b.Left <= r.Right && b.Right >= r.Left && b.Top <= r.Bottom && b.Bottom >= r.Top;
}

// An inverted category axis reverses the drawing order. Self-stacked bars are exempt.
bool TCustomBarSeries::SeriesDrawnForward() const {
    if (multiBar_ == mbSelfStack) return true;
    const TChartAxis* axis = CategoryAxis();
    return !(axis && axis->GetInverted());
}

// ---- samples and gallery ---------------------------------------------------------------------
int TCustomBarSeries::SamplePointCount() const {
    ISeriesParentChart* chart = ParentChart();
    // Takes the point count of the first other bar series that has points, so that sample bars
    // stand in the same categories and stacks come out complete; 6 when there is none.
    if (!chart || chart->SeriesList().size() <= 1) return 6;
    for (const TChartSeries* s : chart->SeriesList())
        if (s != this && AsBar(s) && s->PointCount() > 0) return s->PointCount();
    return 6;
}

void TCustomBarSeries::AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) {
    bool otherHasX = false;
    if (ISeriesParentChart* chart = ParentChart())
        for (const TChartSeries* s : chart->SeriesList())
            if (s != this && IsSameKind(*s) && SeriesNeedsXValues(*s)) otherHasX = true;
    // X values are generated only if another series of this kind uses them and the caller did not
    // ask for the mandatory values alone; otherwise the samples go by their index.
    TChartSeries::AddRandomSamples(random, count, otherHasX ? onlyMandatory : true);
}

void TCustomBarSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TChartSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    barWidthPercent_ = 85;
    barStyle_ = bsRectGradient;
    Gradient().SetVisible(true);
    // Through the setter, unlike the fields around it, so other bar series of the same chart
    // follow and the series repaints.
    SetMultiBar(mbNone);
    darkPen_ = 130;
}

// The order of the names is the numbering ApplyGallerySubType switches on, with "Colors" as 1. A
// name added or moved here needs the same change there.
void TCustomBarSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TChartSeries::AddGallerySubTypes(add);
    for (const char* name : {"Colors", "Pyramid", "Ellipse", "Inv. Pyramid", "Gradient"}) add(name);
    if (OffersStacking())
        for (const char* name : {"Stack", "Stack 100%", "Self Stacked"}) add(name);
    add("Sides");
    add("Side All");
}

// Numbers 1 to 5 change only the look of this series. The higher ones are arrangements of several
// series and show nothing with one, so a lone series first gets a companion.
void TCustomBarSeries::ApplyGallerySubType(int n) {
    switch (n) {
        case 0: return;
        case 1: SetColorEachPoint(true); return;
        case 2: SetBarStyle(bsPyramid); return;
        case 3: SetBarStyle(bsEllipse); return;
        case 4: SetBarStyle(bsInvPyramid); return;
        case 5: SetBarStyle(bsRectGradient); return;
        default: break;
    }
    auto* chart = dynamic_cast<TCustomAxisPanel*>(ParentChart());
    if (chart && chart->SeriesList().size() == 1) {
        // Used only when the chart has no engine context to supply a generator. It is declared
        // outside the choice because the reference below may bind to it.
        TChartRandom own;
        const auto* full = dynamic_cast<const TCustomChart*>(chart);
        TChartRandom& random = full && full->EngineContext() ? full->EngineContext()->Random() : own;
        FillSampleValues(random, 2);
        TChartSeries& second = CreateNewSeries(chart->Owner(), chart, &ClassInfo());
        second.SetTitle("");
        second.FillSampleValues(random, 2);
        second.Marks().SetVisible(false);
        if (auto* b = dynamic_cast<TCustomBarSeries*>(&second)) {
            b->SetBarWidthPercent(barWidthPercent_);
            // The number is passed on before the shift below, since the call makes that shift
            // itself. The chart then holds two series, so the call does not create a third.
            b->ApplyGallerySubType(n);
        }
        Marks().SetVisible(false);
    }
    // Without the three stacking entries "Sides" is entry 6 and "Side All" 7; adding 3 brings them
    // to 9 and 10, so one switch serves both lists.
    if (!OffersStacking()) n += 3;
    switch (n) {
        case 6: SetMultiBar(mbStacked); break;
        case 7: SetMultiBar(mbStacked100); break;
        case 8: SetMultiBar(mbSelfStack); break;
        case 9: SetMultiBar(mbSide); break;
        case 10: SetMultiBar(mbSideAll); break;
        default: break;
    }
}

// ---- the vertical bars -----------------------------------------------------------------------
TBarSeries::TBarSeries(TComponent* owner) : TCustomBarSeries(owner) {
    // The default is changed along with the direction, so that top to bottom counts as the
    // unchanged state for vertical bars.
    Gradient().DefaultDirection = gdTopBottom;
    Gradient().SetDirection(gdTopBottom);
}

void TBarSeries::GetHorizMargins(int& left, int& right) {
    TChartSeries::GetHorizMargins(left, right);
    AddCategoryMargins(left, right);
}

// Makes room for the marks at the ends of the bars: above for bars rising from the origin, below
// for those falling from it, exchanged on an inverted axis. With origin 0, values 2 to 5 widen
// only the top, -5 to -2 only the bottom, and -3 to 5 both. Without UseYOrigin every bar counts as
// rising.
void TBarSeries::GetVertMargins(int& top, int& bottom) {
    TChartSeries::GetVertMargins(top, bottom);
    const int space = MarkSpace();
    if (space <= 0) return;
    const int s = space + 1;
    const bool inverted = VertAxisRef() && VertAxisRef()->GetInverted();
    const double smallest = MandatoryList().SmallestValue(), largest = MandatoryList().LargestValue();
    if (GetUseYOrigin() && smallest < GetYOrigin()) (inverted ? top : bottom) += s;
    if (!(GetUseYOrigin() && largest <= GetYOrigin())) (inverted ? bottom : top) += s;
}

// The axis has to span the places the bars really take, not the X values. With mbSideAll, 3 points
// behind 4 earlier ones end at 6; a self-stacked series takes the single place of its index, which
// is then both largest and smallest.
double TBarSeries::LargestXValue() const {
    if (GetMultiBar() == mbSideAll) return PointCount() + PreviousPointCount() - 1;
    if (GetMultiBar() == mbSelfStack) return SeriesIndexInChart();
    return TChartSeries::LargestXValue();
}
double TBarSeries::SmallestXValue() const {
    if (GetMultiBar() == mbSelfStack) return SeriesIndexInChart();
    return TChartSeries::SmallestXValue();
}
double TBarSeries::LargestYValue() const { return StackedMaxValue(); }
double TBarSeries::SmallestYValue() const { return StackedMinValue(); }

// With mbSideAll no two bars stand in the same category, and the series keep separate depth
// places.
bool TBarSeries::SharesZOrder() const { return GetMultiBar() != mbSideAll && TChartSeries::SharesZOrder(); }

// ---- the horizontal bars ---------------------------------------------------------------------
THorizBarSeries::THorizBarSeries(TComponent* owner) : TCustomBarSeries(owner) {
    // The base constructor named the mandatory list "Bar" while that was still the Y list. The
    // name is put back before SetHorizontalLayout makes X the mandatory list, which is then named
    // "Bar" below.
    YValues().SetName("Y");
    SetHorizontalLayout();
    // X now holds the bar lengths, which must stay in the order they were added, while Y holds the
    // categories and takes over the ascending order.
    XValues().SetOrder(loNone);
    YValues().SetOrder(loAscending);
    MandatoryList().SetName("Bar");
    Gradient().DefaultDirection = gdLeftRight;
    Gradient().SetDirection(gdLeftRight);
}

void THorizBarSeries::GetVertMargins(int& top, int& bottom) {
    TChartSeries::GetVertMargins(top, bottom);
    AddCategoryMargins(top, bottom);
}

void THorizBarSeries::GetHorizMargins(int& left, int& right) {
    TChartSeries::GetHorizMargins(left, right);
    int s = MarkSpace();
    // The extra pixel is added only when there are marks; otherwise s stays 0 and the additions
    // below change nothing.
    if (s > 0) ++s;
    const bool inverted = HorizAxisRef() && HorizAxisRef()->GetInverted();
    const double smallest = MandatoryList().SmallestValue(), largest = MandatoryList().LargestValue();
    if (GetUseYOrigin() && smallest < GetYOrigin()) left += s;
    if (!(GetUseYOrigin() && largest <= GetYOrigin())) (inverted ? left : right) += s;
}

// The bars lie along X, so X takes the stacked extents and Y the category places, the reverse of
// TBarSeries.
double THorizBarSeries::LargestXValue() const { return StackedMaxValue(); }
double THorizBarSeries::SmallestXValue() const { return StackedMinValue(); }
double THorizBarSeries::LargestYValue() const {
    if (GetMultiBar() == mbSideAll) return PointCount() + PreviousPointCount() - 1;
    if (GetMultiBar() == mbSelfStack) return SeriesIndexInChart();
    return TChartSeries::LargestYValue();
}
double THorizBarSeries::SmallestYValue() const {
    if (GetMultiBar() == mbSelfStack) return SeriesIndexInChart();
    return TChartSeries::SmallestYValue();
}

// ---- registration ----------------------------------------------------------------------------
void RegisterBarSeriesTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    // Finding the vertical bars is taken as proof that both types are registered, so a repeated
    // call adds nothing.
    if (types.Find(&TBarSeries::StaticClassInfo())) return;
    const TChartTextRef standard{TChartTextGroup::GalleryPages, "Standard"};
    // Places 2 and 3 of the standard types, after the line.
    const int at = std::min(1, types.Count());
    types.InsertSeriesType(at, &TBarSeries::StaticClassInfo(), nullptr, {TChartTextGroup::SeriesTypes, "Bar"}, standard,
                           2, 0);
    // Placed directly behind the vertical bars; with an empty type list the two stand at 0 and 1.
    types.InsertSeriesType(at + 1, &THorizBarSeries::StaticClassInfo(), nullptr,
                           {TChartTextGroup::SeriesTypes, "Horizontal\rBar"}, standard, 2, 0);
}

void UnregisterBarSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().UnregisterSeriesType(&TBarSeries::StaticClassInfo());
    context.SeriesTypes().UnregisterSeriesType(&THorizBarSeries::StaticClassInfo());
}

}  // namespace qmx
