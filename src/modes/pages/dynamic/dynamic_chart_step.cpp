#include "modes/pages/dynamic/dynamic_chart_step.h"

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "modes/pages/common/chart_step.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {
std::unique_ptr<TFastLineSeries> NewLine(TCustomAxisPanel& chart, TColor color) {
    auto s = std::make_unique<TFastLineSeries>(nullptr);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    return s;
}
}  // namespace

TDynamicChartStep::TDynamicChartStep(TCustomAxisPanel& chart)
    : chart_(chart), values_(NewLine(chart, clBlue)), zero_(NewLine(chart, clGray)) {}

TDynamicChartStep::~TDynamicChartStep() {
    chart_.RemoveSeries(*values_);
    chart_.RemoveSeries(*zero_);
}

void TDynamicChartStep::Fill(const TDynamicChartData& data) {
    // Millions of samples: they replace the last drawing's in the room it
    // left and are announced once instead of one repaint request each.
    static_assert(sizeof(TDynamicPoint) == 2 * sizeof(double));
    const std::vector<TDynamicPoint>& v = data.Values;
    if (data.HasValueSeries && !v.empty()) RefillPointsXY(*values_, &v[0].X, &v[0].Y, 2, static_cast<int>(v.size()));
    else values_->ClearPoints();
    if (data.HasValueSeries) values_->Repaint();
    zero_->ClearPoints();
    for (const TDynamicPoint& p : data.ZeroLine) zero_->AddPointXY(p.X, p.Y);
    ApplyAxisFormat(chart_.BottomAxis(), data.BottomAxis);
    ApplyAxisFormat(chart_.LeftAxis(), data.LeftAxis);
}

void TDynamicChartStep::Clear() {
    values_->ClearPoints();
    zero_->ClearPoints();
}

}  // namespace qmx
