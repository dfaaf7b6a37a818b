// A sampling view for tests: records every call as text
// ("FinishVelocityMeasurement") in order, except the per-sample bar
// positions, live points and message processing, which it counts (keeping
// the last); the finish operations also run OnFinish (a test clears the run
// flag there). At most KeepCalls calls are kept, the oldest going first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modes/sampling/sampling_view.h"

namespace qmx {

// Turns the callbacks of four sampling interfaces into public state that a test reads directly.
// Text-recorded calls pass through Record into one shared list, so their relative order across the
// interfaces can be compared as a whole. Calls that carry a result also store a copy of it, which
// the next such call overwrites. The finish calls go through Finish, which runs the test's
// callback synchronously, inside the call that reported the end. Nothing resets itself: a test
// that reuses the object for several runs clears what it compares.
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
    // Limits Calls alone; LivePoints keeps growing whatever is set here. The default is never
    // reached, and 0 turns the text record off while counters, stored results and OnFinish still
    // work.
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
    // Shares BarPosition and BarPositionCount with SetCountBarPosition, so the two bars can't be
    // told apart afterwards.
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
    void CirclePassShown(const TCircularityResult& result) override {
        Record("CirclePassShown");
        LastCirclePass = result;
    }

    void DynamicChartRedrawn(const TDynamicChartData& chart) override {
        Record("DynamicChartRedrawn");
        LastDynamicChart = chart;
    }
    void FinishDynamicMeasurement() override { Finish("FinishDynamicMeasurement"); }

    TCircularityResult LastCirclePass;

    // Compares the whole text, arguments included: "CountBar(34)" is not found by
    // Count("CountBar"), but is by CountPrefix("CountBar").
    int Count(std::string_view call) const {
        int n = 0;
        for (const auto& c : Calls) n += c == call;
        return n;
    }
    int CountPrefix(std::string_view prefix) const {
        int n = 0;
        // A call shorter than the prefix compares unequal, and an empty prefix matches every call.
        for (const auto& c : Calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    void Record(std::string call) {
        // With a limit of 0 the erase below would reach one past the end.
        if (KeepCalls == 0) return;
        // Makes room for the new call, also after KeepCalls was lowered: with 5 calls and a limit
        // of 3 it drops 5 - 3 + 1 = 3, and the push brings the list back to 3.
        if (Calls.size() >= KeepCalls) Calls.erase(Calls.begin(), Calls.begin() + long(Calls.size() - KeepCalls + 1));
        Calls.push_back(std::move(call));
    }
    void Position(int position) {
        BarPosition = position;
        ++BarPositionCount;
    }
    void Finish(const char* name) {
        // Recorded first, so OnFinish already finds the finish in Calls.
        Record(name);
        if (OnFinish) OnFinish();
    }
};

}  // namespace qmx
