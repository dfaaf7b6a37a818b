// A positioning page that writes down what the detection asks of it: every
// call as text ("ShowTargetValue(3)") in order, with hooks for the run
// control a test or replay acts on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/positioning_view.h"

namespace qmx {

// Turns calls on the three page interfaces into text lines in one shared list, so a test can check
// both what was asked and in which order across the parts. Parts() hands out this same object for
// each role, so the view must outlive whoever keeps those pointers. The run control calls record
// themselves first and then run their hook, if one is set. The averaging bar steps are the
// exception: they only raise a counter.
class TRecordingPositioningView : public IPositioningIndicators,
                                  public IPositioningRunControl,
                                  public IPositioningLiveChart {
public:
    std::vector<std::string> Calls;
    bool SignMinus = false;  // toggled by the sign clicks
    int AveragingBarSteps = 0;

    // Hooks may stay empty, in which case the call is just recorded. They are where a replay
    // zeroes its offset, adds a cycle or stops the run.
    std::function<void()> OnZeroCounter;
    std::function<void()> OnCycleEnded;
    std::function<void()> OnFinish;

    // All three parts of the page.
    TPositioningPageParts Parts() { return {this, this, this}; }

    void ShowTargetValue(int n) override { Record("ShowTargetValue(" + std::to_string(n) + ")"); }
    void DrawTargetPictogram(bool left) override {
        Record(left ? "DrawTargetPictogram(left)" : "DrawTargetPictogram(right)");
    }
    void SetLabelVisible(TPositioningLabel label, bool visible) override {
        // Indexed by the label's numeric value, so the order must match TPositioningLabel.
        // Together with the prefix this gives names such as "ShowInWindowLabel".
        static constexpr const char* kNames[] = {"Searching", "InWindow", "Accepted"};
        Record(std::string(visible ? "Show" : "Hide") + kNames[static_cast<int>(label)] + "Label");
    }
    void ShowAveragingBar(int maximum, int position) override {
        Record("ShowAveragingBar(" + std::to_string(maximum) + "," + std::to_string(position) + ")");
    }
    void StepAveragingBarDown() override { ++AveragingBarSteps; }  // counted, not listed: one per tick
    void HideAveragingBar() override { Record("HideAveragingBar"); }
    void SetAcceptState(bool enabled, bool visible) override {
        Record(std::string("AcceptButton(") + (enabled ? "enabled," : "disabled,") +
               (visible ? "visible)" : "hidden)"));
    }
    void SetZeroVisible(bool visible) override { Record(visible ? "ShowZeroButton" : "HideZeroButton"); }
    void AnnounceAcceptedPoint() override { Record("Beep"); }
    void ShowFormattedError(std::string_view key, int arg) override {
        Record("Error(" + std::string(key) + "," + std::to_string(arg) + ")");
    }
    void ZeroCounter() override {
        Record("ZeroCounter");
        if (OnZeroCounter) OnZeroCounter();
    }
    // Recorded as the sign button it presses.
    void ReverseSign() override {
        // The text is chosen before the flag flips: the first call records "SignMinus" and sets
        // the flag, the second records "SignPlus" and clears it.
        Record(SignMinus ? "SignPlus" : "SignMinus");
        SignMinus = !SignMinus;
    }
    void PositioningCycleEnded() override {
        // Recording before the hook keeps the list in causal order: when the hook itself finishes
        // the run, "FinishPositioningMeasurement" follows this entry.
        Record("PositioningCycleEnded");
        if (OnCycleEnded) OnCycleEnded();
    }
    void FinishPositioningMeasurement() override {
        Record("FinishPositioningMeasurement");
        if (OnFinish) OnFinish();
    }
    void SetPositioningChartTitles(int cycle, int point) override {
        Record("SetPositioningChartTitles(" + std::to_string(cycle) + "," + std::to_string(point) + ")");
    }
    void AddPositioningPointToChart(int cycle, int point, bool backward) override {
        // The name comes first and the arguments after it, which lets CountPrefix count stored
        // points whatever their cycle, point or direction.
        Record("AddPositioningPointToChart(" + std::to_string(cycle) + "," + std::to_string(point) +
               (backward ? ",backward)" : ",forward)"));
    }
    void RedrawPositioningChart(bool automaticErrorAxis) override {
        Record(std::string("RedrawPositioningChart(") + (automaticErrorAxis ? "true" : "false") + ")");
    }

    // Compares the whole text, arguments included; each match adds 1 through the bool.
    int Count(std::string_view call) const {
        int n = 0;
        for (const auto& c : Calls) n += c == call;
        return n;
    }
    int CountPrefix(std::string_view prefix) const {
        int n = 0;
        // A recorded call shorter than the prefix compares unequal and is not counted; an empty
        // prefix counts every call.
        for (const auto& c : Calls) n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

private:
    void Record(std::string call) { Calls.push_back(std::move(call)); }
};

}  // namespace qmx
