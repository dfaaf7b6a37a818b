// The dynamic page's chart step: TDynamicChartData copied into DynamicChart
// (the blue value series and the grey zero line) with its axis formats. The
// two series are made once and refilled on every redraw. Window thread only.
#pragma once

#include <memory>

#include "evaluation/dynamic_measurement.h"

namespace qmx {

class TCustomAxisPanel;
class TFastLineSeries;

class TDynamicChartStep {
public:
    explicit TDynamicChartStep(TCustomAxisPanel& chart);
    ~TDynamicChartStep();
    TDynamicChartStep(const TDynamicChartStep&) = delete;
    TDynamicChartStep& operator=(const TDynamicChartStep&) = delete;

    void Fill(const TDynamicChartData& data);
    void Clear();

    TFastLineSeries& Values() const { return *values_; }
    TFastLineSeries& ZeroLine() const { return *zero_; }

private:
    TCustomAxisPanel& chart_;
    std::unique_ptr<TFastLineSeries> values_, zero_;
};

}  // namespace qmx
