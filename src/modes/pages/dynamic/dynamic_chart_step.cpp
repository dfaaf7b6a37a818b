#include "modes/pages/dynamic/dynamic_chart_step.h"

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "modes/pages/common/chart_step.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {
// Named, so that a replacement of another type is found again.
void NewLine(TOwnedFollowedSeries& slot, TCustomAxisPanel& chart, const char* name, TColor color) {
    auto* s = new TFastLineSeries(nullptr);
    s->SetName(name);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    slot.Follow(*s);
}
}  // namespace

TDynamicChartStep::TDynamicChartStep(TCustomAxisPanel& chart) : chart_(chart) {
    NewLine(values_, chart, "DynamicPomiarLineSeries", clBlue);
    NewLine(zero_, chart, "DynamicLiniaZeraLineSeries", clGray);
}

// The followers free the series they hold, which leave the chart.
TDynamicChartStep::~TDynamicChartStep() = default;

void TDynamicChartStep::Fill(const TDynamicChartData& data) {
    // Millions of samples: they replace the last drawing's in the room it
    // left and are announced once instead of one repaint request each.
    static_assert(sizeof(TDynamicPoint) == 2 * sizeof(double));
    const std::vector<TDynamicPoint>& v = data.Values;
    if (TChartSeries* values = values_.Get()) {
        if (data.HasValueSeries && !v.empty()) RefillPointsXY(*values, &v[0].X, &v[0].Y, 2, static_cast<int>(v.size()));
        else values->ClearPoints();
        if (data.HasValueSeries) values->Repaint();
    }
    zero_.ClearPoints();
    for (const TDynamicPoint& p : data.ZeroLine) zero_.AddPointXY(p.X, p.Y);
    ApplyAxisFormat(chart_.BottomAxis(), data.BottomAxis);
    ApplyAxisFormat(chart_.LeftAxis(), data.LeftAxis);
}

void TDynamicChartStep::Clear() {
    values_.ClearPoints();
    zero_.ClearPoints();
}

}  // namespace qmx
