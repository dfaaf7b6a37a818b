// The FFT page's chart step: the evaluation's time and spectrum data copied
// into the time chart (blue, red and grey fast lines) and the spectrum chart
// (red, logarithmic axes on request). The series are made once and refilled
// on every redraw: a continuous run redraws once a window, and new series per
// redraw would pile up by the tens of thousands over a long run. A zero or
// negative amplitude on a logarithmic amplitude axis goes in as a null point,
// so it draws nothing. Window thread only.
#pragma once

#include <memory>

#include "evaluation/circularity.h"
#include "evaluation/fft_page.h"

namespace qmx {

class TCustomAxisPanel;
class TFastLineSeries;
class TPolarSeries;

class TFFTChartStep {
public:
    TFFTChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& spectrumChart);
    ~TFFTChartStep();
    TFFTChartStep(const TFFTChartStep&) = delete;
    TFFTChartStep& operator=(const TFFTChartStep&) = delete;

    void Fill(const TFFTChartData& data);
    // Every series emptied ("&Menu").
    void Clear();

    TFastLineSeries& TimeSeries() const { return *blue_; }
    TFastLineSeries& TimeSeries2() const { return *red_; }
    TFastLineSeries& ZeroLine() const { return *grey_; }
    TFastLineSeries& Spectrum() const { return *spectrum_; }

private:
    TCustomAxisPanel& time_;
    TCustomAxisPanel& spectrumChart_;
    std::unique_ptr<TFastLineSeries> blue_, red_, grey_, spectrum_;
};

// The circularity view: the deviations of both passes on the time chart
// (CyrkulacjaBladwPrzod red, CyrkulacjaBladwTyl blue), the return pass on
// the time chart's zero-line series, and the polar chart's forward, backward
// and ideal series with its four axes fixed to 0 … 0.25. Made once, refilled
// on every drawing; a window without a circle empties every series and
// answers false (the window shows "ErrBrakOkregu").
class TCircularityChartStep {
public:
    TCircularityChartStep(TCustomAxisPanel& timeChart, TCustomAxisPanel& polarChart, TFastLineSeries& zeroLine);
    ~TCircularityChartStep();
    TCircularityChartStep(const TCircularityChartStep&) = delete;
    TCircularityChartStep& operator=(const TCircularityChartStep&) = delete;

    // False when nothing was drawn (no data, no circle).
    bool Fill(const TCircularityResult& result);
    // Only the polar chart (the outward pass while the return is recorded):
    // the time chart keeps the live readings.
    bool FillPolar(const TCircularityResult& result);
    void Clear();

    TFastLineSeries& ForwardErrors() const { return *forwardErrors_; }
    TFastLineSeries& BackwardErrors() const { return *backwardErrors_; }
    TPolarSeries& Forward() const { return *forward_; }
    TPolarSeries& Backward() const { return *backward_; }
    TPolarSeries& Ideal() const { return *ideal_; }

private:
    TCustomAxisPanel& time_;
    TCustomAxisPanel& polar_;
    TFastLineSeries& zeroLine_;
    std::unique_ptr<TFastLineSeries> forwardErrors_, backwardErrors_;
    // The ideal circle first, so that both passes are drawn over it.
    std::unique_ptr<TPolarSeries> ideal_, forward_, backward_;
};

}  // namespace qmx
