// STAND-IN for the chart legend (see chart_legend_stub.h); deleted when the
// legend lands.
#include "charts/engine/chart_legend_stub.h"

#include "charts/engine/chart.h"

namespace qmx {

// The defaults for alignment, style and text style equal the member initialisers in the class, so
// change both together.
QMX_BEGIN_CLASS(TChartLegend, TPlotCustomShapePosition)
    .Enum("Alignment", &TChartLegend::GetAlignment, &TChartLegend::SetAlignment).Default(laRight)
    .Enum("LegendStyle", &TChartLegend::GetLegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto)
    .Enum("TextStyle", &TChartLegend::GetTextStyle, &TChartLegend::SetTextStyle).Default(ltsLeftValue)
    .Bool("Visible", &TChartLegend::GetVisible, &TChartLegend::SetVisible).Default(true)
QMX_END_CLASS()

TChartLegend::TChartLegend(TCustomChart* chart) : TPlotCustomShapePosition(chart), chart_(chart) {}

// Copies the fields directly and leaves the base class to handle the rest, also for a source of
// another type. The chart pointer is not copied, so the legend stays with its own chart.
void TChartLegend::Assign(const TPersistent& source) {
    if (const auto* l = dynamic_cast<const TChartLegend*>(&source)) {
        alignment_ = l->alignment_;
        textStyle_ = l->textStyle_;
        legendStyle_ = l->legendStyle_;
    }
    TPlotCustomShapePosition::Assign(source);
}

// Like the other setters, it calls Changed only for a new value.
void TChartLegend::SetAlignment(TLegendAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    Changed();
}
void TChartLegend::SetTextStyle(TLegendTextStyle v) {
    if (textStyle_ == v) return;
    textStyle_ = v;
    Changed();
}
void TChartLegend::SetLegendStyle(TLegendStyle v) {
    if (legendStyle_ == v) return;
    legendStyle_ = v;
    Changed();
}

bool TChartLegend::ShouldDraw() const { return GetVisible() && chart_ && chart_->CountActiveSeries() > 0; }

// Automatic means series names for two or more active series, otherwise the values of one.
TLegendStyle TChartLegend::CurrentStyle() const {
    if (legendStyle_ != lsAuto) return legendStyle_;
    return chart_ && chart_->CountActiveSeries() > 1 ? lsSeries : lsValues;
}

// Any style other than lsSeries takes its texts from the first legend series, and the text is
// empty if there is none.
std::string TChartLegend::ItemText(int index) const {
    if (!chart_) return {};
    if (CurrentStyle() == lsSeries) return chart_->NthLegendSeriesTitle(index, true);
    TChartSeries* s = chart_->NthLegendSeries(0, true);
    return s ? chart_->LegendTextOf(*s, index) : std::string();
}

}  // namespace qmx
