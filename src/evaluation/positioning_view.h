// What the positioning point detection and the reading store reach of the
// positioning page, split by who answers: the indicators the page's window
// shows, the run control the page itself does, and the live chart that
// extends its charts. Each part is implemented directly by its owner; the
// session holds them while the page lives.
#pragma once

#include <string_view>

namespace qmx {

enum class TPositioningLabel { Searching, InWindow, Accepted };

// What the detection shows: the window implements it over its controls.
class IPositioningIndicators {
public:
    virtual ~IPositioningIndicators() = default;
    // Target n on the target display; 0 for n < 0 or out of range.
    virtual void ShowTargetValue(int n) = 0;
    virtual void DrawTargetPictogram(bool left) = 0;
    virtual void SetLabelVisible(TPositioningLabel label, bool visible) = 0;
    virtual void ShowAveragingBar(int maximum, int position) = 0;
    virtual void StepAveragingBarDown() = 0;
    virtual void HideAveragingBar() = 0;
    // The manual acceptance's accept control.
    virtual void SetAcceptState(bool enabled, bool visible) = 0;
    virtual void SetZeroVisible(bool visible) = 0;
    // A point was accepted: the page sounds it.
    virtual void AnnounceAcceptedPoint() = 0;
    // An error box under "ErrInfo": the text of key formatted with arg.
    virtual void ShowFormattedError(std::string_view key, int arg) = 0;
};

// What the detection asks the page to do to the run.
class IPositioningRunControl {
public:
    virtual ~IPositioningRunControl() = default;
    // Zeroes the counter as the page's zero does (the signal thread then
    // skips the next 30 frames).
    virtual void ZeroCounter() = 0;
    // The start was left in the plus direction: the readout's sign is the
    // wrong way round and the page turns it.
    virtual void ReverseSign() = 0;
    // Adds the next cycle or ends the run (stop after each cycle, count reached).
    virtual void PositioningCycleEnded() = 0;
    // Ends the run (clears MeasurementRunning); the detection may still
    // store the reading it is accepting.
    virtual void FinishPositioningMeasurement() = 0;
};

// What the detection adds to the page's live charts and tables.
class IPositioningLiveChart {
public:
    virtual ~IPositioningLiveChart() = default;
    virtual void SetPositioningChartTitles(int cycle, int point) = 0;
    // Shows the point just stored (cycle, point, direction).
    virtual void AddPositioningPointToChart(int cycle, int point, bool backward) = 0;
    // Rebuilds charts and tables from the run's cycles.
    virtual void RedrawPositioningChart(bool automaticErrorAxis) = 0;
};

// The page's parts, not owned. A part left null takes no calls: before the
// page exists and after it leaves, nothing shows what the detection does.
struct TPositioningPageParts {
    IPositioningIndicators* Indicators = nullptr;
    IPositioningRunControl* Control = nullptr;
    IPositioningLiveChart* Chart = nullptr;
};

// Answers for a part no page holds: every call does nothing.
class TAbsentPositioningPage final : public IPositioningIndicators,
                                     public IPositioningRunControl,
                                     public IPositioningLiveChart {
public:
    void ShowTargetValue(int) override {}
    void DrawTargetPictogram(bool) override {}
    void SetLabelVisible(TPositioningLabel, bool) override {}
    void ShowAveragingBar(int, int) override {}
    void StepAveragingBarDown() override {}
    void HideAveragingBar() override {}
    void SetAcceptState(bool, bool) override {}
    void SetZeroVisible(bool) override {}
    void AnnounceAcceptedPoint() override {}
    void ShowFormattedError(std::string_view, int) override {}
    void ZeroCounter() override {}
    void ReverseSign() override {}
    void PositioningCycleEnded() override {}
    void FinishPositioningMeasurement() override {}
    void SetPositioningChartTitles(int, int) override {}
    void AddPositioningPointToChart(int, int, bool) override {}
    void RedrawPositioningChart(bool) override {}
};

}  // namespace qmx
