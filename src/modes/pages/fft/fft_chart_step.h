// The FFT page's chart step: the evaluation's time and spectrum data copied
// into the time chart (blue, red and grey fast lines) and the spectrum chart
// (red, logarithmic axes on request). The series are made once and refilled
// on every redraw: a continuous run redraws once a window, and new series per
// redraw would pile up by the tens of thousands over a long run. A zero or
// negative amplitude on a logarithmic amplitude axis goes in as a null point,
// so it draws nothing. Window thread only.
#pragma once

#include <memory>

#include "evaluation/fft_page.h"

namespace qmx {

class TCustomAxisPanel;
class TFastLineSeries;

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

}  // namespace qmx
