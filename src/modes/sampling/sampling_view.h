// What the sampling handlers of the velocity, straightness, FFT and dynamic
// pages do to their pages: bars, the accept button, messages, the live
// charts and the pages' finish operations. Each page implements its view;
// until the pages exist the program and the tests use the recording
// stand-in below. All of it runs on the window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/circularity.h"
#include "evaluation/dynamic_measurement.h"
#include "evaluation/fft_page.h"

namespace qmx {

// What every sampling page offers.
class ISamplingPage {
public:
    virtual ~ISamplingPage() = default;
    // An error box under "ErrInfo" with the error icon: the text of key
    // formatted with arg.
    virtual void ShowFormattedError(std::string_view key, int arg) = 0;
    virtual void DefaultBeep() = 0;
    // Lets the window system run pending messages.
    virtual void ProcessMessages() = 0;
};

class IVelocitySamplingView : public virtual ISamplingPage {
public:
    // Sample index has been added to the measurement's view (chart, table,
    // mean); the page copies it into its chart.
    virtual void VelocitySampleShown(int index) = 0;
    // Ends the run: MeasurementRunning cleared, controls enabled, header
    // stamped, result shown.
    virtual void FinishVelocityMeasurement() = 0;
};

class IStraightnessSamplingView : public virtual ISamplingPage {
public:
    // The message labels of both straightness charts: the text of key
    // formatted with arg.
    virtual void ShowStraightnessMessage(std::string_view key, int arg) = 0;
    // ProstoliniowoscPomiarCzasProgressBar.
    virtual void SetTimeBar(int maximum, int position) = 0;
    virtual void SetTimeBarPosition(int position) = 0;
    virtual void SetTimeBarVisible(bool visible) = 0;
    // ProstoliniowoscPomiarZaliczenieButton.
    virtual void SetAcceptButtonVisible(bool visible) = 0;
    // ProstoliniowoscUserdnianieProgressBarLabel (the side readings are
    // being averaged).
    virtual void SetAveragingLabelVisible(bool visible) = 0;
    // Point of cycle has been added to the measurement's views and the
    // titles set; the page copies them into its charts and table.
    virtual void StraightnessPointShown(int cycle, int point) = 0;
    virtual void FinishStraightnessMeasurement() = 0;
};

class IFftSamplingView : public virtual ISamplingPage {
public:
    // FFTWyswietlaczLiczbaDaneGradientProgressBar: range 0 .. maximum, position.
    virtual void SetCountBarMaximum(int maximum) = 0;
    virtual void SetCountBarPosition(int position) = 0;
    // A circularity sample drawn live.
    virtual void FftSampleShown(const TLiveFFTPoint& point) = 0;
    // The outward circularity pass has ended: its circle, evaluated while
    // the return pass is being recorded.
    virtual void CirclePassShown(const TCircularityResult& result) { (void)result; }
    virtual void FftChartsRedrawn(const TFFTChartData& charts) = 0;
    // Ends the run and sends the head's stop commands.
    virtual void FinishFFTMeasurement() = 0;
};

class IDynamicSamplingView : public virtual ISamplingPage {
public:
    // DynamicWyswietlaczLiczbaDaneGradientProgressBar: range 0 .. maximum, position.
    virtual void SetCountBarMaximum(int maximum) = 0;
    virtual void SetCountBarPosition(int position) = 0;
    virtual void DynamicChartRedrawn(const TDynamicChartData& chart) = 0;
    // Ends the run and sends the head's stop commands.
    virtual void FinishDynamicMeasurement() = 0;
};

// What the sampling shows while a page has no window of its own: nothing,
// except that a run's finish still ends the run (OnFinish, with the finish
// operation's name).
class TPagelessSamplingView final : public IVelocitySamplingView,
                                    public IStraightnessSamplingView,
                                    public IFftSamplingView,
                                    public IDynamicSamplingView {
public:
    std::function<void(std::string_view finish)> OnFinish;

    void ShowFormattedError(std::string_view, int) override {}
    void DefaultBeep() override {}
    void ProcessMessages() override {}
    void VelocitySampleShown(int) override {}
    void FinishVelocityMeasurement() override { Finish("FinishVelocityMeasurement"); }
    void ShowStraightnessMessage(std::string_view, int) override {}
    void SetTimeBar(int, int) override {}
    void SetTimeBarPosition(int) override {}
    void SetTimeBarVisible(bool) override {}
    void SetAcceptButtonVisible(bool) override {}
    void SetAveragingLabelVisible(bool) override {}
    void StraightnessPointShown(int, int) override {}
    void FinishStraightnessMeasurement() override { Finish("FinishStraightnessMeasurement"); }
    void SetCountBarMaximum(int) override {}
    void SetCountBarPosition(int) override {}
    void FftSampleShown(const TLiveFFTPoint&) override {}
    void FftChartsRedrawn(const TFFTChartData&) override {}
    void FinishFFTMeasurement() override { Finish("FinishFFTMeasurement"); }
    void DynamicChartRedrawn(const TDynamicChartData&) override {}
    void FinishDynamicMeasurement() override { Finish("FinishDynamicMeasurement"); }

private:
    void Finish(std::string_view name) {
        if (OnFinish) OnFinish(name);
    }
};

}  // namespace qmx
