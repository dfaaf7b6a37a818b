// What the positioning point detection and the reading store do to the
// positioning page: indicators, buttons, the averaging bar and timer, the
// page's run control (zero, sign, cycle end, finish) and the live chart. The
// page implements it; tests use the recording stand-in below.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

enum class TPositioningLabel { Searching, InWindow, Accepted };

class IPositioningView {
public:
    virtual ~IPositioningView() = default;

    // ---- indicators ----
    // Target n on the target display; 0 for n < 0 or out of range.
    virtual void ShowTargetValue(int n) = 0;
    virtual void DrawTargetPictogram(bool left) = 0;
    virtual void SetLabelVisible(TPositioningLabel label, bool visible) = 0;
    virtual void ShowAveragingBar(int maximum, int position) = 0;
    virtual void StepAveragingBarDown() = 0;
    virtual void HideAveragingBar() = 0;
    virtual void SetStartButtonEnabled(bool enabled) = 0;
    virtual void SetAcceptButton(bool enabled, bool visible) = 0;
    virtual void HideZeroButton() = 0;
    // A point was accepted: the page sounds it.
    virtual void AnnounceAcceptedPoint() = 0;
    // An error box under "ErrInfo": the text of key formatted with arg.
    virtual void ShowFormattedError(std::string_view key, int arg) = 0;

    // ---- run control of the page ----
    // The page's zero button: zeroes the counter (the signal thread then
    // skips the next 30 frames).
    virtual void ZeroCounter() = 0;
    // The start was left in the plus direction: the readout's sign is the
    // wrong way round and the page turns it.
    virtual void ReverseSign() = 0;
    // Adds the next cycle or ends the run (stop after each cycle, count reached).
    virtual void PositioningCycleEnded() = 0;
    // Ends the run (clears MeasurementRunning); the detection may still
    // store the reading it is accepting.
    virtual void FinishPositioningMeasurement(int flag) = 0;

    // ---- live chart ----
    virtual void SetPositioningChartTitles(int cycle, int point) = 0;
    virtual void AddPositioningPointToChart(int cycle, int point, bool backward) = 0;
    virtual void RedrawPositioningChart(bool automaticErrorAxis) = 0;
};

// Passes every call to the view in force: the page once it exists, the
// fallback until then (and again after the page leaves).
class TPositioningViewRelay final : public IPositioningView {
public:
    explicit TPositioningViewRelay(IPositioningView& fallback) : fallback_(fallback) {}
    // nullptr: back to the fallback. Not owned.
    void SetTarget(IPositioningView* target) { target_ = target; }
    IPositioningView& Target() const { return target_ ? *target_ : fallback_; }

    void ShowTargetValue(int n) override { Target().ShowTargetValue(n); }
    void DrawTargetPictogram(bool left) override { Target().DrawTargetPictogram(left); }
    void SetLabelVisible(TPositioningLabel label, bool visible) override { Target().SetLabelVisible(label, visible); }
    void ShowAveragingBar(int maximum, int position) override { Target().ShowAveragingBar(maximum, position); }
    void StepAveragingBarDown() override { Target().StepAveragingBarDown(); }
    void HideAveragingBar() override { Target().HideAveragingBar(); }
    void SetStartButtonEnabled(bool enabled) override { Target().SetStartButtonEnabled(enabled); }
    void SetAcceptButton(bool enabled, bool visible) override { Target().SetAcceptButton(enabled, visible); }
    void HideZeroButton() override { Target().HideZeroButton(); }
    void AnnounceAcceptedPoint() override { Target().AnnounceAcceptedPoint(); }
    void ShowFormattedError(std::string_view key, int arg) override { Target().ShowFormattedError(key, arg); }
    void ZeroCounter() override { Target().ZeroCounter(); }
    void ReverseSign() override { Target().ReverseSign(); }
    void PositioningCycleEnded() override { Target().PositioningCycleEnded(); }
    void FinishPositioningMeasurement(int flag) override { Target().FinishPositioningMeasurement(flag); }
    void SetPositioningChartTitles(int cycle, int point) override { Target().SetPositioningChartTitles(cycle, point); }
    void AddPositioningPointToChart(int cycle, int point, bool backward) override {
        Target().AddPositioningPointToChart(cycle, point, backward);
    }
    void RedrawPositioningChart(bool automaticErrorAxis) override {
        Target().RedrawPositioningChart(automaticErrorAxis);
    }

private:
    IPositioningView& fallback_;
    IPositioningView* target_ = nullptr;
};

// Records every call as text ("ShowTargetValue(3)") in order; the run-control
// calls also run the hooks a test or replay sets.
class TRecordingPositioningView : public IPositioningView {
public:
    std::vector<std::string> Calls;
    bool SignMinus = false;  // toggled by the sign clicks
    int AveragingBarSteps = 0;

    std::function<void()> OnZeroCounter;
    std::function<void()> OnCycleEnded;
    std::function<void()> OnFinish;

    void ShowTargetValue(int n) override { Record("ShowTargetValue(" + std::to_string(n) + ")"); }
    void DrawTargetPictogram(bool left) override {
        Record(left ? "DrawTargetPictogram(left)" : "DrawTargetPictogram(right)");
    }
    void SetLabelVisible(TPositioningLabel label, bool visible) override {
        static constexpr const char* kNames[] = {"Searching", "InWindow", "Accepted"};
        Record(std::string(visible ? "Show" : "Hide") + kNames[static_cast<int>(label)] + "Label");
    }
    void ShowAveragingBar(int maximum, int position) override {
        Record("ShowAveragingBar(" + std::to_string(maximum) + "," + std::to_string(position) + ")");
    }
    void StepAveragingBarDown() override { ++AveragingBarSteps; }  // counted, not listed: one per tick
    void HideAveragingBar() override { Record("HideAveragingBar"); }
    void SetStartButtonEnabled(bool enabled) override {
        Record(std::string("StartButton(") + (enabled ? "enabled" : "disabled") + ")");
    }
    void SetAcceptButton(bool enabled, bool visible) override {
        Record(std::string("AcceptButton(") + (enabled ? "enabled," : "disabled,") +
               (visible ? "visible)" : "hidden)"));
    }
    void HideZeroButton() override { Record("HideZeroButton"); }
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
        Record(SignMinus ? "SignPlus" : "SignMinus");
        SignMinus = !SignMinus;
    }
    void PositioningCycleEnded() override {
        Record("PositioningCycleEnded");
        if (OnCycleEnded) OnCycleEnded();
    }
    void FinishPositioningMeasurement(int flag) override {
        Record("FinishPositioningMeasurement(" + std::to_string(flag) + ")");
        if (OnFinish) OnFinish();
    }
    void SetPositioningChartTitles(int cycle, int point) override {
        Record("SetPositioningChartTitles(" + std::to_string(cycle) + "," + std::to_string(point) + ")");
    }
    void AddPositioningPointToChart(int cycle, int point, bool backward) override {
        Record("AddPositioningPointToChart(" + std::to_string(cycle) + "," + std::to_string(point) +
               (backward ? ",backward)" : ",forward)"));
    }
    void RedrawPositioningChart(bool automaticErrorAxis) override {
        Record(std::string("RedrawPositioningChart(") + (automaticErrorAxis ? "true" : "false") + ")");
    }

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
    void Record(std::string call) { Calls.push_back(std::move(call)); }
};

}  // namespace qmx
