/*
 * Calculates a series' points from its sources and adds them to the target series. AddPoints is
 * the way in: CalculateFromSource either combines several sources point by point or passes a
 * single one to RunCalculation, which treats it whole or period by period. The values come from
 * the virtual CalculateRange and CalculateAcrossSources. A changed setting travels the other way,
 * through Recompute to the target, which then refreshes itself. target_ ties function and series
 * together, and both destruction and a change of target have to undo that tie on the series' side
 * too.
 */
#include "charts/engine/functions.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotFunction, TComponent)
    .Float("Period", &TPlotFunction::GetPeriod, &TPlotFunction::SetPeriod)
        .Stored([](const TPlotFunction&) { return true; })
    .Enum("PeriodAlign", &TPlotFunction::GetPeriodAlign, &TPlotFunction::SetPeriodAlign).Default(paCenter)
    .Enum("PeriodStyle", &TPlotFunction::GetPeriodStyle, &TPlotFunction::SetPeriodStyle).Default(psNumPoints)
QMX_END_CLASS()
// clang-format on

const TFunctionClass TPlotFunction::Class = FunctionClassOf<TPlotFunction>();

TPlotFunction::TPlotFunction(TComponent* owner) : TComponent(owner) {}

TPlotFunction::~TPlotFunction() {
    // The series may hold another function by now, and that one must not be dropped because this
    // one dies.
    if (target_ && target_->FunctionComponent() == this) target_->ForgetFunction();
}

void TPlotFunction::SetPeriod(double v) {
    if (v < 0) throw ChartException("Function Period should be >= 0");
    if (v == period_) return;
    period_ = v;
    Recompute();
}

void TPlotFunction::SetPeriodAlign(TFunctionPeriodAlign v) {
    if (v == periodAlign_) return;
    periodAlign_ = v;
    Recompute();
}

void TPlotFunction::SetPeriodStyle(TFunctionPeriodStyle v) {
    if (v == periodStyle_) return;
    periodStyle_ = v;
    Recompute();
}

void TPlotFunction::SetParentSeries(TChartSeries* series) {
    if (series == target_) return;
    if (target_ && target_->FunctionComponent() == this) target_->ForgetFunction();
    // Cleared before the attach, since AttachFunction is what sets it again through BindTarget;
    // with a null series the function simply stays without a target.
    target_ = nullptr;
    if (series) series->AttachFunction(this);
}

TComponent* TPlotFunction::GetParentComponent() const { return target_; }

void TPlotFunction::SetParentComponent(TComponent* parent) {
    // A parent that is null or no series leaves the present target as it is.
    if (auto* series = dynamic_cast<TChartSeries*>(parent)) SetParentSeries(series);
}

void TPlotFunction::ResumeRecalc() {
    if (!updating_) return;
    updating_ = false;
    Recompute();
}

void TPlotFunction::Recompute() {
    if (!updating_ && target_) target_->CheckDataSource();
}

void TPlotFunction::Assign(const TPersistent& source) {
    if (const auto* f = dynamic_cast<const TPlotFunction*>(&source)) {
        // Copies the fields directly, so nothing is recalculated; the target and the suspended
        // state stay those of this function.
        period_ = f->period_;
        periodStyle_ = f->periodStyle_;
        periodAlign_ = f->periodAlign_;
        return;
    }
    TComponent::Assign(source);
}

TChartValueList& TPlotFunction::SourceValueList(const TChartSeries& source) const {
    const std::string name = target_ ? target_->MandatoryList().GetValueSource() : std::string();
    if (name.empty()) return source.MandatoryList();
    return source.ValueListByName(name);
}

double TPlotFunction::CalculateRange(TChartSeries&, int, int) { return 0; }

double TPlotFunction::CalculateAcrossSources(const std::vector<TChartSeries*>&, int) { return 0; }

void TPlotFunction::AddFunctionPoint(bool sourceYMandatory, double value, double position) {
    if (!target_) return;
    if (sourceYMandatory) target_->AddPointXY(position, value);
    else target_->AddPointXY(value, position);
}

void TPlotFunction::AddCalculatedPoint(TChartSeries& source, int first, int last, double position) {
    AddFunctionPoint(source.YIsMandatory(), CalculateRange(source, first, last), position);
}

void TPlotFunction::CalculateWhole(TChartSeries& source, TChartValueList& xList) {
    if (!target_) return;
    const double v = CalculateRange(source, -1, -1);
    if (target_->SinglePointAllowed) {
        // The one point sits halfway along the source: a smallest value of 10 and a range of 20
        // put it at 20.
        const double middle = xList.SmallestValue() + xList.GetRange() / 2;
        if (target_->YIsMandatory()) target_->AddPointXY(middle, v);
        else target_->AddPointXY(v, middle);
        return;
    }
    // Line-like series need two points: a flat segment over the source.
    AddFunctionPoint(source.YIsMandatory(), v, xList.SmallestValue());
    AddFunctionPoint(source.YIsMandatory(), v, xList.LargestValue());
}

void TPlotFunction::ComputePerPeriod(TChartSeries& source, TChartValueList& xList) {
    // Both lists are read by the same index, so the shorter one sets the limit.
    const int n = std::min(source.PointCount(), xList.Count());
    if (n <= 0) return;
    const auto x = xList.Values();
    const bool yMandatory = source.YIsMandatory();
    const int step = DateTimeStepIndex(period_);
    const TChartAxis* axis = target_ ? target_->HorizAxisRef() : nullptr;
    // Whole calendar steps vary in length, as months do, so they are stepped by date instead of by
    // adding period_. This needs a target whose horizontal axis shows exact dates.
    const bool calendar =
        axis && axis->ShowsDateTime && axis->GetExactDateTime() && step >= dtHalfMonth && step <= dtOneYear;
    // A period that rounds below one point counts as one point; earlier
    // versions read before the first point and never moved on.
    double perGroup = std::nearbyint(period_);
    // Written as a negation so that a NaN period, which fails each comparison, also becomes 1.
    if (!(perGroup >= 1)) perGroup = 1;
    // The cap keeps the cast to int in range and still leaves an oversized group incomplete: with
    // 5 points a huge period becomes 6, the group would end at index 5, and nothing is added.
    perGroup = std::min(perGroup, static_cast<double>(n) + 1);

    auto place = [this](double first, double last) {
        switch (periodAlign_) {
            case paFirst: return first;
            case paLast: return last;
            default: return (first + last) / 2;
        }
    };

    double start = x[0];
    int s = 0;
    while (s <= n - 1) {
        if (periodStyle_ == psNumPoints) {
            // Ten points with a period of 4 give the groups 0..3 and 4..7; the next would end at
            // 11, so points 8 and 9 are left out.
            const int e = s + static_cast<int>(perGroup) - 1;
            if (e >= n) break;  // an incomplete last group adds nothing
            AddCalculatedPoint(source, s, e, place(x[static_cast<size_t>(s)], x[static_cast<size_t>(e)]));
            s = e + 1;
            continue;
        }
        const double first = start;
        double next = start;
        if (calendar) IncDecDateTimeStep(true, true, next, step, period_);
        else next = start + period_;
        // A start that no longer grows (a period lost in the rounding of a
        // large X) would add empty periods for ever.
        if (!(next > start)) break;
        start = next;
        // Just short of the next period's start, so a period from 0 to 10 ends at 9.99 and its
        // centre is 4.995.
        const double last = start - period_ * 0.001;
        int e = s;
        while (e < n - 1 && x[static_cast<size_t>(e) + 1] < start) ++e;
        const double position = place(first, last);
        // A period without points adds a 0 and keeps s where it is. For X values 0, 1 and 25 and a
        // period of 10, the first period takes points 0 and 1, the second adds 0, and the third
        // takes the point at 25.
        if (x[static_cast<size_t>(s)] < start) {
            AddCalculatedPoint(source, s, e, position);
            s = e + 1;
        } else {
            AddFunctionPoint(yMandatory, 0, position);
        }
    }
}

void TPlotFunction::RunCalculation(TChartSeries& source, TChartValueList& xList) {
    if (period_ != 0) ComputePerPeriod(source, xList);
    else CalculateWhole(source, xList);
}

void TPlotFunction::CalculateFromSource(TChartSeries& source) {
    if (!target_) return;
    const TDataSourcesList& list = target_->DataSources();
    if (list.Count() > 1) {
        std::vector<TChartSeries*> sources;
        for (int i = 0; i < list.Count(); ++i)
            if (auto* s = dynamic_cast<TChartSeries*>(list[i])) sources.push_back(s);
        // The longest source supplies the positions, labels and orientation; on a tie the source
        // passed in is kept.
        TChartSeries* longest = &source;
        for (TChartSeries* s : sources)
            if (s->PointCount() > longest->PointCount()) longest = s;
        const auto x = longest->OtherValueList().Values();
        for (int i = 0; i < longest->PointCount(); ++i) {
            // The index can lie past the end of a shorter source, so an override has to check the
            // count of each one before reading.
            const double v = CalculateAcrossSources(sources, i);
            const std::string label = longest->GetPointLabel(i);
            if (longest->YIsMandatory()) target_->AddPointXY(x[static_cast<size_t>(i)], v, label);
            else target_->AddPointXY(v, x[static_cast<size_t>(i)], label);
        }
        return;
    }
    if (source.PointCount() > 0) RunCalculation(source, source.OtherValueList());
}

void TPlotFunction::AddPoints(TChartSeries* source) {
    if (updating_ || !source) return;
    CalculateFromSource(*source);
}

void TPlotFunction::SetupGalleryPreview(ISeriesParentChart& chart) {
    const std::vector<TChartSeries*>& list = chart.SeriesList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetupAsGalleryThumbnail(true, static_cast<int>(i));
}

}  // namespace qmx
