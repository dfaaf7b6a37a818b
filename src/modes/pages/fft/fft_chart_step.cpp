#include "modes/pages/fft/fft_chart_step.h"

#include "charts/engine/axis.h"
#include "charts/engine/axis_panel.h"
#include "charts/engine/series-types/series_fastline.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

std::unique_ptr<TFastLineSeries> NewLine(TCustomAxisPanel& chart, TColor color) {
    auto s = std::make_unique<TFastLineSeries>(nullptr);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    return s;
}

void Refill(TFastLineSeries& series, const std::vector<TXYPoint>& points) {
    series.ClearPoints();
    for (const TXYPoint& p : points) series.AddPointXY(p.X, p.Y);
}

}  // namespace

TFFTChartStep::TFFTChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& spectrumChart)
    : time_(timeChart),
      spectrumChart_(spectrumChart),
      blue_(NewLine(timeChart, clBlue)),
      red_(NewLine(timeChart, clRed)),
      grey_(NewLine(timeChart, clGray)),
      spectrum_(NewLine(spectrumChart, clRed)) {}

TFFTChartStep::~TFFTChartStep() {
    time_.RemoveSeries(*blue_);
    time_.RemoveSeries(*red_);
    time_.RemoveSeries(*grey_);
    spectrumChart_.RemoveSeries(*spectrum_);
}

void TFFTChartStep::Fill(const TFFTChartData& data) {
    Refill(*blue_, data.HasTimeSeries ? data.TimeSeries : std::vector<TXYPoint>{});
    Refill(*red_, data.HasTimeSeries ? data.TimeSeries2 : std::vector<TXYPoint>{});
    Refill(*grey_, data.ZeroLine);
    spectrumChart_.BottomAxis().SetLogarithmic(data.LogX);
    spectrumChart_.LeftAxis().SetLogarithmic(data.LogY);
    spectrum_->ClearPoints();
    if (data.HasSpectrumSeries)
        for (const TXYPoint& p : data.Spectrum) {
            if (data.LogY && p.Y <= 0) spectrum_->AddNullPointXY(p.X, p.Y);
            else spectrum_->AddPointXY(p.X, p.Y);
        }
}

void TFFTChartStep::Clear() {
    blue_->ClearPoints();
    red_->ClearPoints();
    grey_->ClearPoints();
    spectrum_->ClearPoints();
}

}  // namespace qmx
