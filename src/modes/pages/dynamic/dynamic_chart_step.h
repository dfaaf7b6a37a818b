// The dynamic page's chart step: TDynamicChartData copied into DynamicChart
// (the blue value series and the grey zero line) with its axis formats. The
// two series are made once and refilled on every redraw; they are followed
// (the chart editor may delete them or change their type) and freed with
// the step. Window thread only.
#pragma once

#include "evaluation/dynamic_measurement.h"
#include "charts/engine/followed_series.h"

namespace qmx {

class TCustomAxisPanel;

class TDynamicChartStep {
public:
    explicit TDynamicChartStep(TCustomAxisPanel& chart);
    ~TDynamicChartStep();
    TDynamicChartStep(const TDynamicChartStep&) = delete;
    TDynamicChartStep& operator=(const TDynamicChartStep&) = delete;

    void Fill(const TDynamicChartData& data);
    void Clear();

    const TFollowedSeries& Values() const { return values_; }
    const TFollowedSeries& ZeroLine() const { return zero_; }

private:
    TCustomAxisPanel& chart_;
    TOwnedFollowedSeries values_, zero_;
};

}  // namespace qmx
