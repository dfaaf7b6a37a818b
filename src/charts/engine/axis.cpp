/*
 * Turns the values of a chart axis into pixels and back, and works out the step and the values of
 * its labels. The settings minimum_ and maximum_ stay apart from the working range in ScaleMinimum
 * and ScaleMaximum: TakeRangeFromSeries fills the working range, PlaceInChartRect sets the pixel
 * ends, and both finish through RecalcScale, which derives the factors the pixel functions
 * multiply by. Rounding the range ends needs a label step, and that step needs PixelSize, so an
 * axis without pixels keeps its ends unrounded. The pixel functions are reached through two member
 * pointers, which BindPixelFunctions must set again when the depth flag or the logarithmic setting
 * changes. Custom axes report to their collection, whose callbacks fire only for fully built axes.
 */
#include "charts/engine/chart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/axis_items_p.h"
#include "charts/engine/axis_p.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartAxis, TCollectionItem)
    .Bool("Automatic", &TChartAxis::GetAutomatic, &TChartAxis::SetAutomatic).Default(true)
    .Bool("AutomaticMaximum", &TChartAxis::GetAutomaticMaximum, &TChartAxis::SetAutomaticMaximum).Default(true)
    .Bool("AutomaticMinimum", &TChartAxis::GetAutomaticMinimum, &TChartAxis::SetAutomaticMinimum).Default(true)
    .Str("AxisValuesFormat", &TChartAxis::GetAxisValuesFormat, &TChartAxis::SetAxisValuesFormat)
        .Stored([](const TChartAxis& a) { return a.GetAxisValuesFormat() != "#,##0.###"; })
    .Str("DateTimeFormat", &TChartAxis::GetDateTimeFormat, &TChartAxis::SetDateTimeFormat)
    .Bool("ExactDateTime", &TChartAxis::GetExactDateTime, &TChartAxis::SetExactDateTime).Default(true)
    .Float("Increment", &TChartAxis::GetIncrement, &TChartAxis::SetIncrement)
    .Bool("Inverted", &TChartAxis::GetInverted, &TChartAxis::SetInverted).Default(false)
    .Bool("Horizontal", &TChartAxis::GetHorizontal, &TChartAxis::SetHorizontal)
        .Stored([](const TChartAxis& a) { return a.IsCustom(); })
    .Bool("OtherSide", &TChartAxis::GetOtherSide, &TChartAxis::SetOtherSide).Default(false)
    .Bool("LabelsAlternate", &TChartAxis::GetLabelsAlternate, &TChartAxis::SetLabelsAlternate).Default(false)
    .Int("LabelsSeparation", &TChartAxis::GetLabelsSeparation, &TChartAxis::SetLabelsSeparation).Default(10)
    .Bool("Logarithmic", &TChartAxis::GetLogarithmic, &TChartAxis::SetLogarithmic).Default(false)
    .Float("LogarithmicBase", &TChartAxis::GetLogarithmicBase, &TChartAxis::SetLogarithmicBase).Default(10)
    .Float("Maximum", &TChartAxis::GetMaximum, &TChartAxis::SetMaximum)
        .Stored([](const TChartAxis& a) { return !a.GetAutomatic() && !a.GetAutomaticMaximum(); })
    .Int("MaximumOffset", &TChartAxis::GetMaximumOffset, &TChartAxis::SetMaximumOffset).Default(0)
    .Bool("MaximumRound", &TChartAxis::GetMaximumRound, &TChartAxis::SetMaximumRound).Default(false)
    .Float("Minimum", &TChartAxis::GetMinimum, &TChartAxis::SetMinimum)
        .Stored([](const TChartAxis& a) { return !a.GetAutomatic() && !a.GetAutomaticMinimum(); })
    .Int("MinimumOffset", &TChartAxis::GetMinimumOffset, &TChartAxis::SetMinimumOffset).Default(0)
    .Bool("MinimumRound", &TChartAxis::GetMinimumRound, &TChartAxis::SetMinimumRound).Default(false)
    .Float("StartPosition", &TChartAxis::GetStartPosition, &TChartAxis::SetStartPosition).Default(0)
    .Float("EndPosition", &TChartAxis::GetEndPosition, &TChartAxis::SetEndPosition).Default(100)
    .Bool("RoundFirstLabel", &TChartAxis::GetRoundFirstLabel, &TChartAxis::SetRoundFirstLabel).Default(true)
    .Float("ZPosition", &TChartAxis::GetZPosition, &TChartAxis::SetZPosition)
        .Stored([](const TChartAxis& a) {
            // A depth axis does not store its position. On the other side 100 counts as the
            // default; otherwise positions up to 0.011 do, so 0.01 is left out and 0.02 is stored.
            if (a.IsDepth) return false;
            if (a.GetOtherSide()) return a.GetZPosition() != 100;
            return a.GetZPosition() > 0.011;
        })
    .Obj("Axis", &TChartAxis::AxisPen, &TChartAxis::SetAxisPen)
    .Obj("Grid", &TChartAxis::Grid, &TChartAxis::SetGrid)
    .Bool("GridCentered", &TChartAxis::GetGridCentered, &TChartAxis::SetGridCentered).Default(false)
    .Bool("Labels", &TChartAxis::GetLabels, &TChartAxis::SetLabels).Default(true)
    .Enum("LabelsAlign", &TChartAxis::GetLabelsAlign, &TChartAxis::SetLabelsAlign).Default(alDefault)
    .Int("LabelsAngle", &TChartAxis::GetLabelsAngle, &TChartAxis::SetLabelsAngle).Default(0)
    .Bool("LabelsExponent", &TChartAxis::GetLabelsExponent, &TChartAxis::SetLabelsExponent).Default(false)
    .Obj("LabelsFont", &TChartAxis::LabelsFont, &TChartAxis::SetLabelsFont)
    .Bool("LabelsMultiLine", &TChartAxis::GetLabelsMultiLine, &TChartAxis::SetLabelsMultiLine).Default(false)
    .Bool("LabelsOnAxis", &TChartAxis::GetLabelsOnAxis, &TChartAxis::SetLabelsOnAxis).Default(true)
    .Int("LabelsSize", &TChartAxis::GetLabelsSize, &TChartAxis::SetLabelsSize).Default(0)
    .Enum("LabelStyle", &TChartAxis::GetLabelStyle, &TChartAxis::SetLabelStyle).Default(talAuto)
    .Bool("LabelsBehind", &TChartAxis::GetLabelsBehind, &TChartAxis::SetLabelsBehind).Default(false)
    .Obj("MinorGrid", &TChartAxis::MinorGrid, &TChartAxis::SetMinorGrid)
    .Int("MinorTickCount", &TChartAxis::GetMinorTickCount, &TChartAxis::SetMinorTickCount).Default(3)
    .Int("MinorTickLength", &TChartAxis::GetMinorTickLength, &TChartAxis::SetMinorTickLength).Default(2)
    .Obj("MinorTicks", &TChartAxis::MinorTicks, &TChartAxis::SetMinorTicks)
    .Float("PositionPercent", &TChartAxis::GetPositionPercent, &TChartAxis::SetPositionPercent).Default(0)
    .Enum("PositionUnits", &TChartAxis::GetPositionUnits, &TChartAxis::SetPositionUnits).Default(muPercent)
    .Bool("UsePartnerAxis", &TChartAxis::UsePartnerAxis).Default(false)
    .Int("TickInnerLength", &TChartAxis::GetTickInnerLength, &TChartAxis::SetTickInnerLength).Default(0)
    .Int("TickLength", &TChartAxis::GetTickLength, &TChartAxis::SetTickLength).Default(4)
    .Obj("Ticks", &TChartAxis::Ticks, &TChartAxis::SetTicks)
    .Obj("TicksInner", &TChartAxis::TicksInner, &TChartAxis::SetTicksInner)
    .Bool("TickOnLabelsOnly", &TChartAxis::GetTickOnLabelsOnly, &TChartAxis::SetTickOnLabelsOnly).Default(true)
    .Obj("Title", &TChartAxis::Title, &TChartAxis::SetTitle)
    .Int("TitleSize", &TChartAxis::GetTitleSize, &TChartAxis::SetTitleSize).Default(0)
    .Bool("Visible", &TChartAxis::GetVisible, &TChartAxis::SetVisible)
        .Stored([](const TChartAxis& a) { return a.GetVisible() != !a.IsDepth; })
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TChartDepthAxis, TChartAxis)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TChartCustomAxes, TCollection)
QMX_END_CLASS()
// clang-format on

// ---- free functions --------------------------------------------------------------------
double NextNiceStep(double x) {
    // Only positive finite steps have a next one; anything else restarts the
    // series at 1 instead of recursing without end.
    if (!(x > 0) || std::isinf(x)) return 1;
    // Scales the step into the range from 1 to 10, picks 2, 5 or 10 there, and scales back on
    // return. For example 30 becomes 3, which gives 5 and so 50; 0.3 becomes 3 and gives 0.5.
    if (x >= 10) return NextNiceStep(x * 0.1) * 10;
    if (x < 1) return NextNiceStep(x * 10) * 0.1;
    // The limits are strict, so a step already in the series moves on to the next one: 1 gives 2,
    // 2 gives 5 and 5 gives 10. The search loops rely on this to make progress.
    if (x < 2) return 2;
    if (x < 5) return 5;
    return 10;
}

// Rounds to int without leaving its range, since converting a double too large for int is
// undefined. NaN gives 0, and infinities give the nearest int limit. In the default rounding mode
// halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int SaturatedRound(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::nearbyint(x));
}

namespace {

// The sum is formed in 64 bits, where two ints cannot overflow, and then limited. INT_MAX + 1
// therefore stays INT_MAX instead of wrapping to a negative pixel.
int SaturatedAdd(int a, int b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int>(std::clamp<int64_t>(s, INT_MIN, INT_MAX));
}

// Round() of a ratio that fits an int: the label count of a step.
bool FitsInt32(double r) { return std::fabs(r) < 2147483647.0; }

}  // namespace

// ---- construction and settings ---------------------------------------------------------
TChartAxis::TChartAxis(IAxisPanel* panel, bool horizontal, bool custom)
    : TCollectionItem(nullptr), panel_(panel), custom_(custom), horizontal_(horizontal) {
    // IsDepth is still unset for a depth axis at this point, so TChartDepthAxis binds again in its
    // own constructor.
    BindPixelFunctions();
    CreateParts();
}

namespace {
// Gives null for a null collection or one of another type; the axis then lives without a panel,
// and the code below tests for that.
TChartCustomAxes* AsCustomAxes(TCollection* collection) { return dynamic_cast<TChartCustomAxes*>(collection); }
}  // namespace

// The constructor for items of a collection: the axis counts as custom and starts out vertical.
// Its panel is the one the custom axes collection holds.
TChartAxis::TChartAxis(TCollection* collection)
    : TCollectionItem(collection),
      panel_(AsCustomAxes(collection) ? AsCustomAxes(collection)->Panel() : nullptr),
      custom_(true),
      horizontal_(false) {
    BindPixelFunctions();
    CreateParts();
    // The base put the item into the collection before the axis was whole;
    // the chart takes it into its axes list only now.
    if (auto* axes = AsCustomAxes(Collection()); axes && axes->OnAxesChanged) axes->OnAxesChanged();
}

TChartAxis::~TChartAxis() {
    // Series drawn against the axis and the chart's axes list let go of it
    // while it is still whole.
    if (auto* axes = AsCustomAxes(Collection()); axes && axes->OnAxisRemoving) axes->OnAxisRemoving(*this);
}

// ---- custom axes -------------------------------------------------------------------------
TChartCustomAxes::TChartCustomAxes(TPersistent* chart, IAxisPanel* panel)
    : TCollection(TChartAxis::StaticClassInfo(), chart), panel_(panel) {}

// A null item stands for a change of the collection as a whole. A change inside a single item goes
// to the base class and does not rebuild the chart's axes list.
void TChartCustomAxes::Update(TCollectionItem* item) {
    TCollection::Update(item);
    // Items are added before they are axes and removed after: only whole
    // axes count (see TChartAxis' constructor and destructor).
    if (!item && OnAxesChanged) OnAxesChanged();
}

// The pens and ticks share one handler that ends in Repaint, so quiet_ can silence them together.
// The handler captures this, so the parts must not outlive the axis. The title and the items get
// the shape panel instead, which is null without a panel.
void TChartAxis::CreateParts() {
    TChangeHandler changed = [this](TObject&) { Repaint(); };
    TCustomPlotPanel* shapes = panel_ ? panel_->ShapePanel() : nullptr;
    axisPen_ = std::make_unique<TChartAxisPen>(changed);
    grid_ = std::make_unique<TAxisGridPen>(changed);
    minorGrid_ = std::make_unique<TChartHiddenPen>(changed);
    ticks_ = std::make_unique<TTicks>(changed);
    ticksInner_ = std::make_unique<TTicks>(changed);
    minorTicks_ = std::make_unique<TTicks>(changed);
    title_ = std::make_unique<TChartAxisTitle>(shapes, 0);
    items_ = std::make_unique<TAxisItems>(*this, shapes);
}

bool TChartAxis::GetLabels() const { return items_->LabelFormat().GetVisible(); }

TPlotFont& TChartAxis::LabelsFont() const { return items_->LabelFormat().Font(); }

// The flag lives in the items' label format and not in the axis, so an equal value returns early
// here to save the repaint.
void TChartAxis::SetLabels(bool v) {
    if (GetLabels() == v) return;
    items_->LabelFormat().SetVisible(v);
    Repaint();
}

// Copies the source into the owned part, so the caller keeps its own object. Null leaves the part
// as it is. The setters for the pens, ticks and title below follow the same rule.
void TChartAxis::SetLabelsFont(const TPlotFont* v) {
    if (v) LabelsFont().Assign(*v);
}
void TChartAxis::SetAxisPen(const TChartAxisPen* v) {
    if (v) axisPen_->Assign(*v);
}
void TChartAxis::SetGrid(const TAxisGridPen* v) {
    if (v) grid_->Assign(*v);
}
void TChartAxis::SetMinorGrid(const TChartHiddenPen* v) {
    if (v) minorGrid_->Assign(*v);
}
void TChartAxis::SetTicks(const TTicks* v) {
    if (v) ticks_->Assign(*v);
}
void TChartAxis::SetTicksInner(const TTicks* v) {
    if (v) ticksInner_->Assign(*v);
}
void TChartAxis::SetMinorTicks(const TTicks* v) {
    if (v) minorTicks_->Assign(*v);
}
void TChartAxis::SetTitle(const TChartAxisTitle* v) {
    if (v) title_->Assign(*v);
}

// Does nothing without a panel or while quiet_ is set, as it is during Assign.
void TChartAxis::Repaint() {
    if (panel_ && !quiet_) panel_->Invalidate();
}

// Outside reading, the flag is handed to both ends. During reading the ends keep their own values,
// because they are stored as separate properties and would otherwise be overwritten.
void TChartAxis::SetAutomatic(bool v) {
    ChangeField(automatic_, v);
    if (!Reading()) {
        automaticMinimum_ = v;
        automaticMaximum_ = v;
    }
}

// Keeps automatic_ true only when both ends are. With both ends off, turning on the maximum leaves
// automatic_ false until the minimum is turned on too.
void TChartAxis::SetAutomaticMaximum(bool v) {
    ChangeField(automaticMaximum_, v);
    if (!v) automatic_ = false;
    else if (automaticMinimum_) automatic_ = true;
}

void TChartAxis::SetAutomaticMinimum(bool v) {
    ChangeField(automaticMinimum_, v);
    if (!v) automatic_ = false;
    else if (automaticMaximum_) automatic_ = true;
}

// An increment of 0 means that the label step is worked out from the range and the space
// available.
void TChartAxis::SetIncrement(double v) {
    // NaN would make every step search and label run meaningless: refused too.
    if (!(v >= 0)) throw AxisException("Axis increment must be >= 0");
    ChangeField(increment_, v);
}

void TChartAxis::SetHorizontal(bool v) {
    ChangeField(horizontal_, v);
    BindPixelFunctions();
}

// With 0 the label width gets no extra margin in LabelStepForWidth, and NumericLabelStep skips its
// search for a larger step.
void TChartAxis::SetLabelsSeparation(int v) {
    if (v < 0) throw AxisException("Labels Separation % must be greater than 0");
    ChangeField(labelsSeparation_, v);
}

// The checks run when a linear axis with a panel is switched over, and they throw before
// logarithmic_ changes, so a refused axis stays linear.
void TChartAxis::SetLogarithmic(bool v) {
    if (v && !logarithmic_ && panel_) {
        if (panel_->IsDateTimeAxis(*this)) throw AxisException("DateTime Axis cannot be Logarithmic");
        // An automatic range may be out of date, so it is fetched again before its sign is tested.
        TakeRangeFromSeries();
        if (ScaleMinimum < 0 || ScaleMaximum < 0)
            throw AxisException("Logarithmic Axis Min and Max values should be >= 0");
    }
    ChangeField(logarithmic_, v);
    BindPixelFunctions();
    // Must follow the change of the field: RecalcScale fills the Ln values only while logarithmic_
    // is set.
    RecalcScale();
}

void TChartAxis::SetLogarithmicBase(double v) {
    // NaN fails every comparison: refuse it with the rest.
    if (v == 1 || !(v > 0)) throw AxisException("Axis Logarithmic Base should be <> 1 and > 0");
    ChangeField(logarithmicBase_, v);
}

// The order check is skipped while reading, since the other end may not have been read yet. A
// stored range of 200 to 300 would fail if its minimum were read while maximum_ was still 100.
void TChartAxis::SetMaximum(double v) {
    if (!Reading() && v < minimum_) throw AxisException("Axis Maximum Value must be >= Minimum");
    ChangeField(maximum_, v);
}

void TChartAxis::SetMinimum(double v) {
    if (!Reading() && v > maximum_) throw AxisException("Axis Minimum Value must be <= Maximum");
    ChangeField(minimum_, v);
}

// Copies the settings straight into the fields, past the setters with their checks and repaints.
// The working range and the pixel ends are not copied. A source that is not an axis is left to the
// base class.
void TChartAxis::Assign(const TPersistent& source) {
    const auto* o = dynamic_cast<const TChartAxis*>(&source);
    if (!o) {
        TPersistent::Assign(source);
        return;
    }
    labelsSeparation_ = o->labelsSeparation_;
    labelsAlternate_ = o->labelsAlternate_;
    axisValuesFormat_ = o->axisValuesFormat_;
    increment_ = o->increment_;
    maximum_ = o->maximum_;
    maximumOffset_ = o->maximumOffset_;
    maximumRound_ = o->maximumRound_;
    minimum_ = o->minimum_;
    minimumOffset_ = o->minimumOffset_;
    minimumRound_ = o->minimumRound_;
    automatic_ = o->automatic_;
    automaticMaximum_ = o->automaticMaximum_;
    automaticMinimum_ = o->automaticMinimum_;
    dateTimeFormat_ = o->dateTimeFormat_;
    logarithmic_ = o->logarithmic_;
    logarithmicBase_ = o->logarithmicBase_;
    inverted_ = o->inverted_;
    exactDateTime_ = o->exactDateTime_;
    roundFirstLabel_ = o->roundFirstLabel_;
    IsDepth = o->IsDepth;
    startPosition_ = o->startPosition_;
    endPosition_ = o->endPosition_;
    horizontal_ = o->horizontal_;
    otherSide_ = o->otherSide_;
    // The owned parts tell their changes; Assign repaints nothing.
    const bool wasQuiet = quiet_;
    // Without this the assigned pens and ticks would repaint the chart one by one through their
    // change handler.
    quiet_ = true;
    // Puts quiet_ back on leaving the function, also when the Assign of a part throws; otherwise
    // the axis would stay silent from then on.
    struct TQuietBack {
        bool& q;
        bool v;
        ~TQuietBack() { q = v; }
    } quietBack{quiet_, wasQuiet};
    axisPen_->Assign(*o->axisPen_);
    items_->CopyFrom(*o->items_);
    labelsAlign_ = o->labelsAlign_;
    labelsAngle_ = o->labelsAngle_;
    labelsExponent_ = o->labelsExponent_;
    labelsMultiLine_ = o->labelsMultiLine_;
    labelsSize_ = o->labelsSize_;
    labelStyle_ = o->labelStyle_;
    labelsOnAxis_ = o->labelsOnAxis_;
    ticks_->Assign(*o->ticks_);
    ticksInner_->Assign(*o->ticksInner_);
    titleSize_ = o->titleSize_;
    grid_->Assign(*o->grid_);  // GridCentered with it
    minorTicks_->Assign(*o->minorTicks_);
    minorGrid_->Assign(*o->minorGrid_);
    tickLength_ = o->tickLength_;
    minorTickLength_ = o->minorTickLength_;
    minorTickCount_ = o->minorTickCount_;
    tickInnerLength_ = o->tickInnerLength_;
    title_->Assign(*o->title_);
    tickOnLabelsOnly_ = o->tickOnLabelsOnly_;
    positionPercent_ = o->positionPercent_;
    positionUnits_ = o->positionUnits_;
    visible_ = o->visible_;
    // Comes last because the choice depends on IsDepth and logarithmic_, both copied above.
    BindPixelFunctions();
}

// The base constructor bound the pixel functions before IsDepth was set, so they are bound again
// here. Hidden is the default state of a depth axis, as the storing rule of Visible expects.
TChartDepthAxis::TChartDepthAxis(IAxisPanel* panel) : TChartAxis(panel, false) {
    IsDepth = true;
    SetVisible(false);
    SetOtherSide(true);
    BindPixelFunctions();
}

// The partner follows through SetInvertedQuiet. A plain SetInverted on a partner that points back
// to this axis could return here without end.
void TChartDepthAxis::SetInverted(bool v) {
    TChartAxis::SetInverted(v);
    if (Partner) Partner->SetInvertedQuiet(v);
}

// ---- range -------------------------------------------------------------------------------
void TChartAxis::FixRange(double a, double b) {
    // The three flags go off first, since TakeRangeFromSeries would replace an automatic end with
    // the series' extreme.
    automatic_ = false;
    automaticMinimum_ = false;
    automaticMaximum_ = false;
    // The ends may come in either order.
    minimum_ = std::min(a, b);
    maximum_ = std::max(a, b);
    // Keeps the fixed range from being empty: for 5 and 5 the maximum becomes 5.0000000001.
    if (maximum_ - minimum_ < 1e-10) maximum_ = minimum_ + 1e-10;
    Repaint();
}

// Asks the panel for the ends that are automatic, keeps the fixed ones, and then copies both to
// the working range. Rounding afterwards changes the copy alone, so minimum_ and maximum_ keep the
// exact extremes. RecalcScale must come before RoundRangeEnds, which reads RangeIsZero and the
// scale range.
void TChartAxis::TakeRangeFromSeries() {
    if (panel_) {
        if (automatic_ || automaticMaximum_) maximum_ = panel_->SeriesExtremeForAxis(*this, true);
        if (automatic_ || automaticMinimum_) minimum_ = panel_->SeriesExtremeForAxis(*this, false);
    }
    ScaleMaximum = maximum_;
    ScaleMinimum = minimum_;
    RecalcScale();
    RoundRangeEnds();
}

// Moves both ends by the same amount and makes the range fixed.
void TChartAxis::ShiftRange(double offset, bool checkLimits) {
    if (checkLimits) {
        if (!panel_ || offset == 0) return;
        // With limits on, the axis moves up only while series values lie above the maximum. With a
        // maximum of 10 and a highest value of 8, a shift of 2 is refused; with a highest value of
        // 15 it is made. The next line mirrors this for the minimum.
        if (offset > 0 && !(panel_->SeriesExtremeForAxis(*this, true) > maximum_)) return;
        if (offset < 0 && !(panel_->SeriesExtremeForAxis(*this, false) < minimum_)) return;
    }
    automatic_ = automaticMaximum_ = automaticMinimum_ = false;
    maximum_ += offset;
    minimum_ += offset;
    Repaint();
}

// Moves automatic ends outwards to a multiple of the label step; fixed ends stay where they were
// set.
void TChartAxis::RoundRangeEnds() {
    if (PixelSize == 0 || RangeIsZero) return;
    bool handled = false;
    double s = 0;
    bool haveStep = false;
    if (maximumRound_ && (automatic_ || automaticMaximum_)) {
        s = LabelStepForAxis();
        haveStep = true;
        // With a step of 20, a maximum of 93 becomes 100; below, a minimum of 7 becomes 0.
        if (s != 0) ScaleMaximum = s * std::ceil(ScaleMaximum / s);
        handled = true;
    }
    if (minimumRound_ && (automatic_ || automaticMinimum_)) {
        // Uses the step found for the maximum when there is one. A new search would see the
        // already moved maximum and might choose another step.
        if (!haveStep) s = LabelStepForAxis();
        if (s != 0) ScaleMinimum = s * std::floor(ScaleMinimum / s);
        handled = true;
    }
    if (handled) RecalcScale();
}

// Derives the factors from the working range and PixelSize, and must run after either of them
// changes. An empty range gives a factor of 0 instead of a division by zero, and the pixel
// functions then answer with the centre.
void TChartAxis::RecalcScale() {
    ScaleRange = ScaleMaximum - ScaleMinimum;
    RangeIsZero = ScaleRange == 0;
    ScalePerUnit = RangeIsZero ? 0 : PixelSize / ScaleRange;
    if (logarithmic_) {
        // An end at or below 0 has no logarithm and takes 0, the logarithm of 1. A range of 0 to
        // 1000 is therefore drawn as if it began at 1.
        LnMinimum = ScaleMinimum > 0 ? std::log(ScaleMinimum) : 0;
        LnMaximum = ScaleMaximum > 0 ? std::log(ScaleMaximum) : 0;
        LnRange = LnMaximum - LnMinimum;
        ScalePerLnUnit = LnRange == 0 ? 0 : PixelSize / LnRange;
    }
    if (panel_) {
        // The Z position is a percentage of the chart's depth, or of the plot height for a depth
        // axis: 50 with a depth of 30 pixels gives 15.
        const double depth = IsDepth ? panel_->PlotRect().Height() : panel_->DepthPixels();
        DepthPos = SaturatedRound(zPosition_ * depth * 0.01);
    }
}

// Start and end positions are percentages of the plot's size along the axis. With an origin of 40,
// a size of 400 and positions 10 and 90, the axis runs from pixel 80 to 400. A depth axis measures
// from 0 along the depth. Without a panel the pixel ends stay as they are.
void TChartAxis::PlaceInChartRect() {
    if (panel_) {
        if (IsDepth) {
            const double d = panel_->DepthPixels();
            PixelStart = SaturatedRound(d * 0.01 * startPosition_);
            PixelEnd = SaturatedRound(d * 0.01 * endPosition_);
        } else {
            const TRect r = panel_->PlotRect();
            const int origin = horizontal_ ? r.Left : r.Top;
            const double size = horizontal_ ? r.Width() : r.Height();
            PixelStart = SaturatedAdd(origin, SaturatedRound(size * 0.01 * startPosition_));
            PixelEnd = SaturatedAdd(origin, SaturatedRound(size * 0.01 * endPosition_));
        }
    }
    PixelSize = SaturatedAdd(PixelEnd, -PixelStart);
    // Adds in 64 bits, so the sum of two large ends cannot overflow.
    PixelCenter = static_cast<int>((static_cast<int64_t>(PixelStart) + PixelEnd) / 2);
    RecalcScale();
}

// Places the offsets on the sides where the range ends are drawn: minimum at the left or bottom,
// maximum at the right or top, swapped on an inverted axis.
TRect TChartAxis::OffsetRect() const {
    TRect r;
    int low = DrawnMinimumOffset(), high = DrawnMaximumOffset();
    if (inverted_) std::swap(low, high);
    if (horizontal_) {
        r.Left = low;
        r.Right = high;
    } else {
        r.Bottom = low;
        r.Top = high;
    }
    return r;
}

// Widens the working range so that its old ends move inwards by the offsets. Take a horizontal
// range of 0 to 100 on pixels 100 to 300 with offsets of 10: the ends shrink to 110 and 290, and
// reading the values at 100 and 300 gives about -5.56 and 105.56. With that range on the full
// axis, 0 falls on pixel 110.
void TChartAxis::ApplyPixelOffsets(const TRect& offsets) {
    const int a = horizontal_ ? offsets.Left : offsets.Top;
    const int b = horizontal_ ? offsets.Right : offsets.Bottom;
    const int oldStart = PixelStart, oldEnd = PixelEnd;
    PixelStart = SaturatedAdd(PixelStart, a);
    PixelEnd = SaturatedAdd(PixelEnd, -b);
    PixelSize = SaturatedAdd(PixelEnd, -PixelStart);
    // These reads combine the shrunken pixel ends with the old range, so RecalcScale must not run
    // with new range values before both are done.
    const double v1 = ScreenToValue(oldStart);
    const double v2 = ScreenToValue(oldEnd);
    PixelStart = oldStart;
    PixelEnd = oldEnd;
    PlaceInChartRect();
    ScaleMinimum = v1;
    ScaleMaximum = v2;
    // The start pixel holds the larger value on an upright vertical axis and on an inverted
    // horizontal one.
    if (ScaleMinimum > ScaleMaximum) std::swap(ScaleMinimum, ScaleMaximum);
    RecalcScale();
}

// ---- value to pixel ------------------------------------------------------------------------
void TChartAxis::BindPixelFunctions() {
    // Depth comes before logarithmic, and logarithmic before the fast variant. Both directions are
    // bound together, whichever one the axis has.
    if (IsDepth) {
        horiz_ = vert_ = &TChartAxis::DepthPixelOf;
    } else if (logarithmic_) {
        horiz_ = &TChartAxis::LogHorizPixelOf;
        vert_ = &TChartAxis::LogVertPixelOf;
    } else if (panel_ && panel_->FastAxisCalculation()) {
        horiz_ = &TChartAxis::FastHorizPixelOf;
        vert_ = &TChartAxis::FastVertPixelOf;
    } else {
        horiz_ = &TChartAxis::LinearHorizPixelOf;
        vert_ = &TChartAxis::LinearVertPixelOf;
    }
}

// The pixel of the minimum end along this axis' direction: where NaN goes.
int TChartAxis::MinEndPixel() const {
    // Screen pixels grow downwards, so on an upright vertical axis the minimum lies at PixelEnd,
    // the bottom.
    if (horizontal_) return inverted_ ? PixelEnd : PixelStart;
    return inverted_ ? PixelStart : PixelEnd;
}

// Counts from the minimum, or from the maximum when inverted. For a range of 0 to 10 over 50
// pixels, 3 gives 15, and 35 when inverted.
int TChartAxis::DepthPixelOf(double x) const {
    if (RangeIsZero) return PixelCenter;
    if (std::isnan(x)) return inverted_ ? PixelSize : 0;
    return SaturatedRound(inverted_ ? ScalePerUnit * (ScaleMaximum - x) : (x - ScaleMinimum) * ScalePerUnit);
}

int TChartAxis::LinearHorizPixelOf(double x) const {
    if (RangeIsZero) return PixelCenter;
    if (std::isnan(x)) return inverted_ ? PixelEnd : PixelStart;
    // For a range of 0 to 10 on pixels 100 to 300, 2.5 lies 50 pixels from the minimum: pixel 150,
    // or 250 when inverted.
    const double d = (x - ScaleMinimum) * ScalePerUnit;
    double p = inverted_ ? PixelEnd - d : PixelStart + d;
    // NaN again only from ∞ × 0 or ∞ − ∞; the start then.
    if (std::isnan(p)) return inverted_ ? PixelEnd : PixelStart;
    // Limits the result while it is still a double, because the cast to int is undefined for
    // values outside its range. Infinite values end up at the limit.
    p = std::clamp(p, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit));
    return static_cast<int>(std::nearbyint(p));
}

// The mirror of LinearHorizPixelOf, counting up from the bottom. With 0 to 10 between a top of 20
// and a bottom of 220, 2.5 gives pixel 170, or 70 when inverted.
int TChartAxis::LinearVertPixelOf(double x) const {
    if (RangeIsZero) return PixelCenter;
    if (std::isnan(x)) return inverted_ ? PixelStart : PixelEnd;
    const double d = (x - ScaleMinimum) * ScalePerUnit;
    double p = inverted_ ? PixelStart + d : PixelEnd - d;
    if (std::isnan(p)) return inverted_ ? PixelStart : PixelEnd;
    p = std::clamp(p, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit));
    return static_cast<int>(std::nearbyint(p));
}

// Rounds the distance and then adds integers, while the linear version rounds the finished
// position. The two can differ by a pixel: from a start of 101, a distance of 2.5 gives 103 here
// and 104 there.
int TChartAxis::FastHorizPixelOf(double x) const {
    if (RangeIsZero) return PixelCenter;
    if (std::isnan(x)) return inverted_ ? PixelEnd : PixelStart;
    const int d = SaturatedRound((x - ScaleMinimum) * ScalePerUnit);
    // INT_MIN has no positive counterpart in int, so its negation is replaced by INT_MAX.
    return inverted_ ? SaturatedAdd(PixelEnd, d == INT_MIN ? INT_MAX : -d) : SaturatedAdd(PixelStart, d);
}

int TChartAxis::FastVertPixelOf(double x) const {
    if (RangeIsZero) return PixelCenter;
    if (std::isnan(x)) return inverted_ ? PixelStart : PixelEnd;
    const int d = SaturatedRound((x - ScaleMinimum) * ScalePerUnit);
    return inverted_ ? SaturatedAdd(PixelStart, d) : SaturatedAdd(PixelEnd, d == INT_MIN ? INT_MAX : -d);
}

int TChartAxis::LogHorizPixelOf(double x) const {
    if (LnRange == 0) return PixelCenter;
    // Zero and negative values have no logarithm and are drawn at the minimum end.
    if (!(x > 0)) return inverted_ ? PixelEnd : PixelStart;  // also NaN
    const double l = std::log(x);
    // Equal factors take equal distances. For 1 to 1000 over 300 pixels, 10 lies 100 pixels from
    // the start, or 200 when inverted.
    return SaturatedAdd(
        PixelStart, SaturatedRound(inverted_ ? ScalePerLnUnit * (LnMaximum - l) : ScalePerLnUnit * (l - LnMinimum)));
}

int TChartAxis::LogVertPixelOf(double x) const {
    if (LnRange == 0) return PixelCenter;
    if (!(x > 0)) return inverted_ ? PixelStart : PixelEnd;
    const double l = std::log(x);
    // The distance is taken from the end that lies at the bottom: the minimum, or the maximum when
    // inverted. That is why the result is subtracted from PixelEnd in both cases.
    const int d = SaturatedRound(inverted_ ? ScalePerLnUnit * (LnMaximum - l) : (l - LnMinimum) * ScalePerLnUnit);
    return SaturatedAdd(PixelEnd, d == INT_MIN ? INT_MAX : -d);
}

// ---- pixel to value ------------------------------------------------------------------------
double TChartAxis::ScreenToValue(int pixel) const {
    // The distance in pixels from the start, or back from the end when inverted. It is taken as a
    // double, so far apart ints cannot overflow.
    const double t = inverted_ ? static_cast<double>(PixelEnd) - pixel : static_cast<double>(pixel) - PixelStart;
    if (logarithmic_) {
        // The two ends give the range ends exactly.
        const bool maxAtStart = horizontal_ == inverted_;
        // A logarithm followed by its exponential may miss the original value in the last digits,
        // so the two ends skip that path.
        if (pixel == PixelStart) return maxAtStart ? ScaleMaximum : ScaleMinimum;
        if (pixel == PixelEnd) return maxAtStart ? ScaleMinimum : ScaleMaximum;
        if (LnRange == 0 || PixelSize == 0) return ScaleMinimum;
        const double l = t * LnRange / PixelSize;
        return horizontal_ ? std::exp(LnMinimum + l) : std::exp(LnMaximum - l);
    }
    if (PixelSize < 1) return 0;
    // The inverse of the linear pixel functions. With 0 to 10 between a top of 20 and a bottom of
    // 220, pixel 170 is 150 from the start, which makes 7.5, and 10 - 7.5 gives back 2.5. The
    // vertical case subtracts because the start is the top.
    const double d = t * ScaleRange / PixelSize;
    return horizontal_ ? ScaleMinimum + d : ScaleMaximum - d;
}

// The length of a step and not a position. On a logarithmic axis x is a factor: for 1 to 1000 over
// 300 pixels, a factor of 10 spans 100 pixels.
int TChartAxis::SpanInPixels(double x) const {
    if (!(x > 0)) return 0;
    if (logarithmic_) return LnRange != 0 ? SaturatedRound(std::log(x) * ScalePerLnUnit) : 0;
    return ScaleRange != 0 ? SaturatedRound(x * ScalePerUnit) : 0;
}

// ---- label steps -----------------------------------------------------------------------------
double TChartAxis::NearestLogPower(double x) const {
    // Rounds the exponent and not the value, so with base 10 the number 30 gives 10, while 40
    // already gives 100. x must be greater than 0.
    return std::pow(logarithmicBase_, std::nearbyint(std::log(x) / std::log(logarithmicBase_)));
}

double TChartAxis::GrowStep(double s) const {
    if (!logarithmic_) return NextNiceStep(s);
    // A step that cannot grow by a factor restarts at 1; a base below 1
    // grows by its inverse instead of shrinking for ever.
    if (!(s > 0)) return 1;
    // Every power of the base is a valid logarithmic step: 10 follows 1 with base 10, and a base
    // of 0.5 doubles the step.
    return logarithmicBase_ > 1 ? s * logarithmicBase_ : s / logarithmicBase_;
}

// Finds a step that gives about n labels at most. A set increment is the starting point and may
// still grow. For a range of 100 and n = 4 the start is 100 / 5 = 20; that makes 5 labels, so the
// step grows to 50, which makes 2.
double TChartAxis::NumericLabelStep(int n) const {
    double s;
    if (increment_ > 0) {
        s = increment_;
    } else if (ScaleRange == 0) {
        s = 1;
    } else {
        s = std::fabs(ScaleRange) / (n + 1.0);
        if (logarithmic_) s = NearestLogPower(s);
        // When the panel reports a series with few points, the step does not start below 1.
        if (ScaleRange >= 1.1 && panel_ && panel_->AnySeriesHasFewPoints(*this, n)) s = std::max(s, 1.0);
    }
    if (labelsSeparation_ > 0) {
        // Starts above n, so a ratio too large for an int keeps the search going until a real
        // count is known.
        int64_t cnt = static_cast<int64_t>(n) + 1;
        for (;;) {
            const double r = ScaleRange / s;
            if (FitsInt32(r)) {
                cnt = static_cast<int64_t>(std::nearbyint(r));
                if (cnt > n) s = GrowStep(s);
            } else {
                s = GrowStep(s);
            }
            // Ends once the labels fit, or when the step exceeds the range or overflows, since
            // growing it further could not help.
            if (cnt <= n || s > ScaleRange || std::isinf(s)) break;
        }
    }
    // An overflowed step falls back to the whole range. The lower limit keeps the result above 0
    // for the callers that divide by it.
    return std::isinf(s) ? ScaleRange : std::max(s, 1e-12);
}

// Steps are in days. The search starts at the increment, but not below a microsecond, and grows
// until at most n steps fit into the range.
double TChartAxis::DateTimeLabelStep(int n) const {
    const double microsecond = DateTimeStep(dtOneMicroSecond);
    double s = std::max(increment_, microsecond);
    // Starts with no more than a million steps, so a long range with a tiny increment does not
    // climb through all the small units.
    if (ScaleRange / s > 1000000) s = ScaleRange / 1000000;
    for (;;) {
        const double r = ScaleRange / s;
        // NaN and ±∞ give no count: stop rather than loop.
        if (!std::isfinite(r) || std::nearbyint(r) <= n) break;
        // From a year on the step doubles; from a second up to a year it follows the date-time
        // steps; below that it follows the 1-2-5 series. For 3650 days, a start of 365 and n = 3,
        // it goes 365, 730, 1460, where 2.5 steps round to 2.
        if (s >= 365) s *= 2;
        else if (s >= DateTimeStep(dtOneSecond)) s = NextLargerDateTimeStep(s);
        else s = NextNiceStep(s);
    }
    return std::max(s, microsecond);
}

double TChartAxis::ComputeLabelStep(int n) const {
    // No room for even one label gives the smallest step, without a search.
    if (n < 1) return ShowsDateTime ? DateTimeStep(dtOneMicroSecond) : 1e-12;
    return ShowsDateTime ? DateTimeLabelStep(n) : NumericLabelStep(n);
}

double TChartAxis::LabelStepForWidth(int width) const {
    int n = 1;
    if (width > 0 && PixelSize > 0) {
        // Widens the label by the separation percentage: 40 pixels with 10 percent make 44, so an
        // axis of 440 pixels has room for 10. Without a width or an axis size, room for one label
        // is assumed.
        const double e = labelsSeparation_ <= 0 ? width : width + std::nearbyint(labelsSeparation_ * 0.01 * width);
        n = SaturatedRound(PixelSize / e);
    }
    return ComputeLabelStep(n);
}

// Measures sample labels at both ends and in the middle, and lets the widest one set the step.
// Called by RoundRangeEnds while the range is being settled.
double TChartAxis::LabelStepForAxis() {
    double a = ScaleMinimum, b = ScaleMaximum;
    if (roundFirstLabel_ && increment_ != 0) {
        // Measures values that can really appear as labels: with an increment of 5 and a range of
        // 12 to 48, the samples are 10 and 45.
        double q = ScaleMinimum / increment_;
        // Larger quotients stay as they are; a double of that size has no fraction left to round.
        if (std::fabs(q) <= 9223372036854775808.0) q = std::nearbyint(q);
        a = q * increment_;
        b = std::trunc(ScaleMaximum / increment_) * increment_;
    }
    double m = (a + b) * 0.5;
    // The middle sample gets decimals when the range allows; a bounded loop,
    // since halving an integral value reaches a fraction within 1100 rounds.
    for (int i = 0; i < 2100 && m != 0 && std::isfinite(m) && m == std::trunc(m); ++i) m *= 0.5;
    int w = 0;
    if (panel_) {
        // The samples are measured in the labels' font, whatever the caller
        // had selected.
        if (TCanvas3D* c = Canvas()) c->SelectFont(LabelsFont());
        w = std::max(
            {LabelExtentAlong(horizontal_, a), LabelExtentAlong(horizontal_, b), LabelExtentAlong(horizontal_, m)});
        // The neighbours of the ends can be wider than the ends: with 0, 10 and an increment of
        // 0.25, they are 0.25 and 9.75.
        if (increment_ != 0)
            w = std::max(
                {w, LabelExtentAlong(horizontal_, b - increment_), LabelExtentAlong(horizontal_, a + increment_)});
    }
    double s = LabelStepForWidth(w);
    if (!labelsAlternate_ && increment_ == 0 && s >= 2) {
        // Steps of 2 and more come from the 1-2-5 series started at 1.
        increment_ = 1;
        // increment_ is borrowed for the nested call and must return to 0 whether or not measuring
        // throws. Otherwise the axis would keep a fixed increment of 1.
        try {
            // Nests just once, because the inner call sees an increment other than 0.
            s = LabelStepForAxis();
        } catch (...) {
            increment_ = 0;
            throw;
        }
        increment_ = 0;
    }
    // Alternating labels leave room for twice as many, so a step of 50 becomes 25. A logarithmic
    // axis goes back by one power of its base.
    if (labelsAlternate_) s = logarithmic_ ? s / logarithmicBase_ : s * 0.5;
    return s;
}

// ---- label values ------------------------------------------------------------------------------
int TChartAxis::DateTimeStepIndexFor(double step) const {
    // Exact calendar steps need a date axis, the ExactDateTime setting and an increment that
    // matches a known step. The loop below then moves on to the first step at least as long as the
    // given one, and stops at a year.
    if (!ShowsDateTime || !exactDateTime_ || increment_ == 0) return kNoDateTimeStep;
    int k = DateTimeStepIndex(increment_);
    if (k == kNoDateTimeStep) return k;
    while (k < dtOneYear && step > DateTimeStep(k)) ++k;
    return k;
}

// Lists the label values from the top of the range down. For 0 to 95 with a step of 20, it starts
// at 80 and gives 80, 60, 40, 20 and 0.
std::vector<double> TChartAxis::LinearLabelValues(double s) const {
    std::vector<double> values;
    const int k = DateTimeStepIndexFor(s);
    // The step must be positive, except for the steps from half a month to a year, which move by
    // the calendar.
    if (!((s > 0 || (k >= dtHalfMonth && k <= dtOneYear)) && ScaleMaximum >= ScaleMinimum)) return values;
    // Also refuses a NaN ratio.
    if (!(std::fabs(ScaleRange / s) < kMaxLabels)) return values;
    const bool calendar = exactDateTime_ && ShowsDateTime && k >= dtHalfMonth && k <= dtOneYear;
    // Months and years differ in length, so calendar steps go through the date routine; the others
    // subtract a fixed amount.
    auto stepDown = [&](double& f) {
        if (calendar) IncDecDateTimeStep(true, false, f, k, s);
        else f -= s;
    };
    double f;
    // Chooses the first label: a rounded date, the exact maximum, or the multiple of the step
    // found by truncating. Ends that print alike use the maximum, since rounding could leave the
    // narrow range.
    if (ShowsDateTime && exactDateTime_ && k >= dtOneDay && k <= dtOneYear) f = RoundDateToStep(k, ScaleMaximum);
    else if (!roundFirstLabel_ || FloatToStr(ScaleMinimum) == FloatToStr(ScaleMaximum)) f = ScaleMaximum;
    else f = std::trunc(ScaleMaximum / s) * s;
    // Truncation goes towards zero, which is upwards for negative values: a maximum of -15 with a
    // step of 10 gives -10, and one step down brings it to -20.
    for (int i = 0; f > ScaleMaximum && i < kMaxLabels; ++i) stepDown(f);
    // One label is enough when the range is almost empty or a step would not change the printed
    // text.
    if (RangeIsZero || std::fabs(ScaleMaximum - ScaleMinimum) < 1e-10 || FloatToStr(f) == FloatToStr(f - s)) {
        values.push_back(f);
        return values;
    }
    // Repeated subtraction gathers rounding errors, so the limit lies slightly below the minimum,
    // at -1e-12 for a minimum of 0. Without it the lowest label could be lost.
    const double low = ScaleMinimum >= 0 ? (ScaleMinimum - 1e-12) / (1 + 1e-12) : ScaleMinimum;
    while (f >= low && static_cast<int>(values.size()) < kMaxLabels) {
        values.push_back(f);
        const double before = f;
        stepDown(f);
        if (!(f < before)) break;  // a step lost in the value's precision
    }
    return values;
}

// Lists the values upwards from the power of the base nearest to the minimum. A minimum of 0 or
// less is replaced in ScaleMinimum itself, so the call can change the axis. An empty range returns
// before start is written.
std::vector<double> TChartAxis::LogarithmicLabelValues(double* start) {
    std::vector<double> values;
    if (ScaleMinimum == ScaleMaximum) return values;
    double t;
    if (ScaleMinimum > 0) {
        t = NearestLogPower(ScaleMinimum);
    } else {
        ScaleMinimum = ScaleMinimum == 0 ? 0.1 : NearestLogPower(1e-10);
        t = ScaleMinimum;
    }
    if (start) *start = t;
    const double b = logarithmicBase_;
    // A base of 1 or less would never climb to the maximum. The caller still gets the start value
    // set above.
    if (!(b > 1)) return values;
    // Both runs stop at kMaxLabels steps and when a step no longer moves
    // the value: a base close to 1 or a huge one would otherwise run for
    // ever.
    auto run = [&](auto next) {
        double v = t;
        for (int i = 0; v <= ScaleMaximum && i < kMaxLabels; ++i) {
            // The nearest power can lie below the range: a minimum of 3 starts at 1, which is
            // passed over, and 10 is the first label.
            if (v >= ScaleMinimum) values.push_back(v);
            const double w = next(v);
            if (!(w > v)) break;
            v = w;
        }
    };
    // For 1 to 1000 with base 10 this gives 1, 10, 100 and 1000.
    run([b](double v) { return v * b; });
    // A range between two powers holds none of them, so even steps of the next lower power are
    // used. For 2 to 8 with base 10, t is 1 and d is 0.1, which gives labels 0.1 apart.
    if (values.empty()) {
        const double d = std::pow(b, std::log(t) / std::log(b) - 1);
        run([d](double v) { return v + d; });
    }
    return values;
}

}  // namespace qmx
