#include "modes/pages/fft/fft_chart_step.h"

#include <algorithm>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

std::unique_ptr<TFastLineSeries> NewLine(TCustomAxisPanel& chart, TColor color) {
    auto s = std::make_unique<TFastLineSeries>(nullptr);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    return s;
}

// Windows of 2^21 samples: the points replace the last window's in the room
// it left and are announced once instead of one repaint request each.
void Refill(TFastLineSeries& series, const std::vector<TXYPoint>& points) {
    static_assert(sizeof(TXYPoint) == 2 * sizeof(double));
    if (points.empty()) series.ClearPoints();
    else RefillPointsXY(series, &points[0].X, &points[0].Y, 2, static_cast<int>(points.size()));
    series.Repaint();
}

// A pass is a closed curve of some 800 points in its series' colour: with
// the point marks on, their black outlines would cover the curve.
std::unique_ptr<TPolarSeries> NewPolar(TCustomAxisPanel& chart, TColor color) {
    auto s = std::make_unique<TPolarSeries>(nullptr);
    s->Pointer().SetVisible(false);
    s->SetSeriesColor(color);
    chart.AttachSeries(*s);
    return s;
}

void RefillPolar(TPolarSeries& series, const std::vector<TPolarPoint>& points) {
    series.ClearPoints();
    for (const TPolarPoint& p : points) series.AddPolar(p.Angle, p.Radius);
}

// The polar chart's radius range.
constexpr double kPolarRange = 0.25;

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
    if (!data.HasSpectrumSeries) {
        spectrum_->ClearPoints();
    } else {
        const std::vector<TXYPoint>& points = data.Spectrum;
        const bool nulls =
            data.LogY && std::any_of(points.begin(), points.end(), [](const TXYPoint& p) { return p.Y <= 0; });
        if (!nulls) {
            Refill(*spectrum_, points);
        } else {
            spectrum_->ClearPoints();
            spectrum_->BeginPointUpdate();
            for (const TXYPoint& p : points) {
                if (p.Y <= 0) spectrum_->AddNullPointXY(p.X, p.Y);
                else spectrum_->AddPointXY(p.X, p.Y);
            }
            spectrum_->EndPointUpdate();
        }
        spectrum_->Repaint();
    }
}

TCircularityChartStep::TCircularityChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& polarChart,
                                             TFastLineSeries& zeroLine)
    : time_(timeChart),
      polar_(polarChart),
      zeroLine_(zeroLine),
      forwardErrors_(NewLine(timeChart, clRed)),
      backwardErrors_(NewLine(timeChart, clBlue)),
      ideal_(NewPolar(polarChart, clGray)),
      forward_(NewPolar(polarChart, clRed)),
      backward_(NewPolar(polarChart, clBlue)) {}

TCircularityChartStep::~TCircularityChartStep() {
    time_.RemoveSeries(*forwardErrors_);
    time_.RemoveSeries(*backwardErrors_);
    polar_.RemoveSeries(*forward_);
    polar_.RemoveSeries(*backward_);
    polar_.RemoveSeries(*ideal_);
}

bool TCircularityChartStep::Fill(const TCircularityResult& result) {
    if (result.Status == TCircularityStatus::NoData) return false;
    Clear();
    if (result.Status != TCircularityStatus::Done) return false;
    Refill(*forwardErrors_, result.ForwardErrors);
    Refill(*backwardErrors_, result.BackwardErrors);
    Refill(zeroLine_, result.ZeroLine);
    return FillPolar(result);
}

bool TCircularityChartStep::FillPolar(const TCircularityResult& result) {
    if (result.Status != TCircularityStatus::Done) return false;
    RefillPolar(*forward_, result.PolarForward);
    RefillPolar(*backward_, result.PolarBackward);
    RefillPolar(*ideal_, result.PolarIdeal);
    for (TChartAxis* a : {&polar_.LeftAxis(), &polar_.RightAxis(), &polar_.TopAxis(), &polar_.BottomAxis()}) {
        a->SetAutomatic(false);
        a->SetMaximum(kPolarRange);
        a->SetMinimum(0);
    }
    return true;
}

void TCircularityChartStep::Clear() {
    forwardErrors_->ClearPoints();
    backwardErrors_->ClearPoints();
    zeroLine_.ClearPoints();
    forward_->ClearPoints();
    backward_->ClearPoints();
    ideal_->ClearPoints();
}

void TFFTChartStep::Clear() {
    blue_->ClearPoints();
    red_->ClearPoints();
    grey_->ClearPoints();
    spectrum_->ClearPoints();
}

}  // namespace qmx
