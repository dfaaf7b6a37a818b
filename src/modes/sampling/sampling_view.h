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

// Records every call as text ("FinishVelocityMeasurement") in order, except
// the per-sample bar positions, live points and message processing, which it
// counts (keeping the last); the finish operations also run OnFinish (a test
// or the program clears the run flag there). At most KeepCalls calls are
// kept, the oldest going first.
class TRecordingSamplingView final : public IVelocitySamplingView,
                                     public IStraightnessSamplingView,
                                     public IFftSamplingView,
                                     public IDynamicSamplingView {
public:
    std::vector<std::string> Calls;
    int BarPosition = -1;  // last position of a bar
    int BarPositionCount = 0;
    int SamplesShown = 0;  // velocity samples and live FFT points
    int ProcessMessagesCount = 0;
    size_t KeepCalls = SIZE_MAX;
    std::vector<TLiveFFTPoint> LivePoints;
    TFFTChartData LastFftCharts;
    TDynamicChartData LastDynamicChart;
    std::function<void()> OnFinish;

    void ShowFormattedError(std::string_view key, int arg) override {
        Record("Error(" + std::string(key) + "," + std::to_string(arg) + ")");
    }
    void DefaultBeep() override { Record("Beep"); }
    void ProcessMessages() override { ++ProcessMessagesCount; }

    void VelocitySampleShown(int) override { ++SamplesShown; }
    void FinishVelocityMeasurement() override { Finish("FinishVelocityMeasurement"); }

    void ShowStraightnessMessage(std::string_view key, int arg) override {
        Record("Message(" + std::string(key) + "," + std::to_string(arg) + ")");
    }
    void SetTimeBar(int maximum, int position) override {
        Record("TimeBar(" + std::to_string(maximum) + "," + std::to_string(position) + ")");
    }
    void SetTimeBarPosition(int position) override { Position(position); }
    void SetTimeBarVisible(bool visible) override { Record(visible ? "ShowTimeBar" : "HideTimeBar"); }
    void SetAcceptButtonVisible(bool visible) override { Record(visible ? "ShowAcceptButton" : "HideAcceptButton"); }
    void SetAveragingLabelVisible(bool visible) override {
        Record(visible ? "ShowAveragingLabel" : "HideAveragingLabel");
    }
    void StraightnessPointShown(int cycle, int point) override {
        Record("PointShown(" + std::to_string(cycle) + "," + std::to_string(point) + ")");
    }
    void FinishStraightnessMeasurement() override { Finish("FinishStraightnessMeasurement"); }

    void SetCountBarMaximum(int maximum) override { Record("CountBar(" + std::to_string(maximum) + ")"); }
    void SetCountBarPosition(int position) override { Position(position); }
    void FftSampleShown(const TLiveFFTPoint& point) override {
        ++SamplesShown;
        LivePoints.push_back(point);
    }
    void FftChartsRedrawn(const TFFTChartData& charts) override {
        Record("FftChartsRedrawn");
        LastFftCharts = charts;
    }
    void FinishFFTMeasurement() override { Finish("FinishFFTMeasurement"); }

    void DynamicChartRedrawn(const TDynamicChartData& chart) override {
        Record("DynamicChartRedrawn");
        LastDynamicChart = chart;
    }
    void FinishDynamicMeasurement() override { Finish("FinishDynamicMeasurement"); }

    int Count(std::string_view call) const {
        int n = 0;
        for (const auto& c : Calls) n += c == call;
        return n;
    }
    int CountPrefix(std::string_view prefix) const {
        int n = 0;
        for (const auto& c : Calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    void Record(std::string call) {
        if (KeepCalls == 0) return;
        if (Calls.size() >= KeepCalls) Calls.erase(Calls.begin(), Calls.begin() + long(Calls.size() - KeepCalls + 1));
        Calls.push_back(std::move(call));
    }
    void Position(int position) {
        BarPosition = position;
        ++BarPositionCount;
    }
    void Finish(const char* name) {
        Record(name);
        if (OnFinish) OnFinish();
    }
};

}  // namespace qmx
