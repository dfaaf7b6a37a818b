/*
 * Samples a B-spline laid over one source series and puts the samples into the parent series in
 * place of its points. A setter that really changes its value calls Recompute, while Assign writes
 * the fields directly and hands the rest to the base. The calculation feeds the source points to
 * the spline as position and value, then swaps the two on output when the target's values run
 * along X.
 */
#include "charts/series/smoothing_function_p.h"

#include <algorithm>

#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/series/bspline_p.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSmoothingFunction, TPlotFunction)
    .Int("Factor", &TSmoothingFunction::GetFactor, &TSmoothingFunction::SetFactor).Default(4)
    .Bool("Interpolate", &TSmoothingFunction::GetInterpolate, &TSmoothingFunction::SetInterpolate).Default(true)
QMX_END_CLASS()
// clang-format on

const TFunctionClass TSmoothingFunction::Class = FunctionClassOf<TSmoothingFunction>();

TSmoothingFunction::TSmoothingFunction(TComponent* owner) : TPlotFunction(owner) {
    AcceptsPeriod = false;
    SingleSource = true;
    StorePeriod(1);
}

void TSmoothingFunction::SetInterpolate(bool v) {
    if (v == interpolate_) return;
    interpolate_ = v;
    Recompute();
}

void TSmoothingFunction::SetFactor(int v) {
    v = std::max(1, v);
    if (v == factor_) return;
    factor_ = v;
    Recompute();
}

void TSmoothingFunction::Assign(const TPersistent& source) {
    if (const auto* f = dynamic_cast<const TSmoothingFunction*>(&source)) {
        interpolate_ = f->interpolate_;
        factor_ = f->factor_;
    }
    TPlotFunction::Assign(source);
}

void TSmoothingFunction::CalculateFromSource(TChartSeries& source) {
    TChartSeries* target = ParentSeries();
    if (!target) return;
    target->ClearPoints();
    if (!target->HasZValues && !target->IsLoading()) {
        const bool sameOrientation = target->YIsMandatory() == source.YIsMandatory();
        // Set right after clearing, so the curve points that follow are added under the new
        // orders.
        target->OtherValueList().SetOrder(sameOrientation ? loAscending : loNone);
        target->MandatoryList().SetOrder(sameOrientation ? loNone : loAscending);
        target->SearchVisibleRange = sameOrientation;
    }
    const int n = source.PointCount();
    if (n == 0) return;
    TBSpline spline;
    const auto values = SourceValueList(source).Values();
    const auto positions = (target->YIsMandatory() ? source.XValues() : source.YValues()).Values();
    for (int i = 0; i < n; ++i) spline.AddPoint(positions[static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
    spline.SetInterpolating(interpolate_);
    // The product is formed in long long so that a large Factor meets the cap instead of
    // overflowing int; 10 points at Factor 4 ask for 40 pieces.
    spline.SetSampleCount(
        static_cast<int>(std::min<long long>(static_cast<long long>(n) * factor_, TBSpline::kMaxSampleCount)));
    const int pieces = spline.SampleCount();
    // Includes k == pieces, so the parameter reaches 1 and 40 pieces give 41 points.
    for (int k = 0; k <= pieces; ++k) {
        const TSplinePoint p = spline.PointAt(static_cast<double>(k) / pieces);
        if (target->YIsMandatory()) target->AddPointXY(p.X, p.Y);
        else target->AddPointXY(p.Y, p.X);
    }
}

}  // namespace qmx
