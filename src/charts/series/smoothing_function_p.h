// The smoothing function: replaces the points of its series by a B-spline
// curve through (or near) the points of its one source series, Factor curve
// pieces per source point, at most TBSpline::kMaxSampleCount. Smoothed line
// and area series attach one (through the engine context's factory); the
// gallery offers it as "Smoothing". Window thread only.
#pragma once

#include <string>

#include "charts/engine/functions.h"

namespace qmx {

class TSmoothingFunction : public TPlotFunction {
    QMX_DECLARE_CLASS(TSmoothingFunction)
public:
    // Interpolate on, Factor 4, no period (Period 1 stored), one source.
    explicit TSmoothingFunction(TComponent* owner);

    static const TFunctionClass Class;
    const TFunctionClass& FunctionClass() const override { return Class; }

    // The curve passes through the source points; else it only approaches
    // the inner ones.
    bool GetInterpolate() const { return interpolate_; }
    void SetInterpolate(bool v);
    // Curve pieces per source point; values below 1 are stored as 1.
    int GetFactor() const { return factor_; }
    void SetFactor(int v);

    // Factor and Interpolate with the base settings, without recalculating.
    void Assign(const TPersistent& source) override;

    std::string EditorClassName() const override { return "TSmoothFuncEditor"; }
    // The target's points become the curve: pieces + 1 points, the first
    // and last at the first and last source point.
    void CalculateFromSource(TChartSeries& source) override;

private:
    bool interpolate_ = true;
    int factor_ = 4;
};

}  // namespace qmx
