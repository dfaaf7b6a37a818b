// The FFT page's chart step: the evaluation's time and spectrum data copied
// into the time chart (blue, red and grey fast lines) and the spectrum chart
// (red, logarithmic axes on request). The series are made once and refilled
// on every redraw: a continuous run redraws once a window, and new series per
// redraw would pile up by the tens of thousands over a long run. A zero or
// negative amplitude on a logarithmic amplitude axis goes in as a null point,
// so it draws nothing. The series are followed (the chart editor may delete
// them or change their type) and freed with the step. Window thread only.
#pragma once

#include "evaluation/circularity.h"
#include "evaluation/fft_page.h"
#include "charts/engine/followed_series.h"

namespace qmx {

class TCustomAxisPanel;

class TFFTChartStep {
public:
    TFFTChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& spectrumChart);
    ~TFFTChartStep();
    TFFTChartStep(const TFFTChartStep&) = delete;
    TFFTChartStep& operator=(const TFFTChartStep&) = delete;

    void Fill(const TFFTChartData& data);
    // Every series emptied ("&Menu").
    void Clear();

    const TFollowedSeries& TimeSeries() const { return blue_; }
    const TFollowedSeries& TimeSeries2() const { return red_; }
    const TFollowedSeries& ZeroLine() const { return grey_; }
    const TFollowedSeries& Spectrum() const { return spectrum_; }

private:
    TCustomAxisPanel& spectrumChart_;
    TOwnedFollowedSeries blue_, red_, grey_, spectrum_;
};

// The circularity view: the deviations of both passes on the time chart
// (CyrkulacjaBladwPrzod red, CyrkulacjaBladwTyl blue), the return pass on
// the time chart's zero-line series, and the polar chart's forward, backward
// and ideal series with its four axes fixed to 0 … 0.25. Made once, refilled
// on every drawing; a window without a circle empties every series and
// answers false (the window shows "ErrBrakOkregu").
class TCircularityChartStep {
public:
    TCircularityChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& polarChart, const TFollowedSeries& zeroLine);
    ~TCircularityChartStep();
    TCircularityChartStep(const TCircularityChartStep&) = delete;
    TCircularityChartStep& operator=(const TCircularityChartStep&) = delete;

    // False when nothing was drawn (no data, no circle).
    bool Fill(const TCircularityResult& result);
    // Only the polar chart (the outward pass while the return is recorded):
    // the time chart keeps the live readings.
    bool FillPolar(const TCircularityResult& result);
    void Clear();

    const TFollowedSeries& ForwardErrors() const { return forwardErrors_; }
    const TFollowedSeries& BackwardErrors() const { return backwardErrors_; }
    const TFollowedSeries& Forward() const { return forward_; }
    const TFollowedSeries& Backward() const { return backward_; }
    const TFollowedSeries& Ideal() const { return ideal_; }

private:
    TCustomAxisPanel& polar_;
    const TFollowedSeries& zeroLine_;
    TOwnedFollowedSeries forwardErrors_, backwardErrors_;
    // The ideal circle first, so that both passes are drawn over it.
    TOwnedFollowedSeries ideal_, forward_, backward_;
};

}  // namespace qmx
