// The live charts and grids of the positioning page as the live display
// writes them: three charts, each with its zero line, forward and backward
// lines (pointers, X ascending) and forward and backward point series, and
// three deviation grids. The chart editor may delete a series or change its
// class: the sink follows its series (TFollowedSeries), so a removed series
// is no longer written, and a replaced one (which takes the old name) is
// found again by its name. Window thread only.
#pragma once

#include <array>
#include <functional>

#include "charts/engine/followed_series.h"
#include "evaluation/positioning_live_chart.h"

namespace qmx {

class TChart;
class TChartSeries;
class TComponent;
class TStringGrid;

class TPositioningChartSink : public IPositioningLiveSink {
public:
    // Makes the series on the charts (owned by owner, named by
    // LiveSeriesName) and follows them.
    TPositioningChartSink(TComponent& owner, const std::array<TChart*, kLiveCharts>& charts,
                          const std::array<TStringGrid*, kLiveCharts>& grids);
    ~TPositioningChartSink() override;
    TPositioningChartSink(const TPositioningChartSink&) = delete;
    TPositioningChartSink& operator=(const TPositioningChartSink&) = delete;

    // The series now written for a slot; nullptr when it was removed.
    TChartSeries* Series(int chart, TLiveSeriesKind kind);
    TChart& Chart(int chart) const { return *charts_[chart]; }
    TStringGrid& Grid(int table) const { return *grids_[table]; }
    std::function<void()> OnProcessMessages;

    void ClearSeries(int chart, TLiveSeriesKind kind) override;
    void AddXY(int chart, TLiveSeriesKind kind, double x, double y) override;
    void ExpectPoints(int chart, TLiveSeriesKind kind, int points) override;
    // Inside a batch every series is in an update bracket: it hears of its
    // points once, when the outermost batch ends, instead of repainting per point.
    void BeginPointBatch() override;
    void EndPointBatch() override;
    int SeriesCount(int chart, TLiveSeriesKind kind) const override;
    void SetXY(int chart, TLiveSeriesKind kind, int index, double x, double y) override;
    void SetChartTitle(int chart, const std::vector<std::string>& lines) override;
    void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) override;
    void ClearTable(int table) override;
    void SetCell(int table, int column, int row, const std::string& text) override;
    void SetRowCount(int table, int rows) override;
    void SetComputedRows(int table, int rows, const TCellSource& cell) override;
    void SetLeftAxisAutomatic() override;
    void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                       bool pointNumberAxis) override;
    void SetBarSkipMoves(int moves) override { BarSkipMoves = moves; }
    void ShowProgress() override {
        if (OnProcessMessages) OnProcessMessages();
    }
    int BarSkipMoves = 0;

private:
    std::array<TChart*, kLiveCharts> charts_;
    std::array<TStringGrid*, kLiveCharts> grids_;
    std::array<std::array<TFollowedSeries, kLiveSeriesKinds>, kLiveCharts> series_;
    int batchDepth_ = 0;
    // The series in an update bracket of the open batch.
    std::array<std::array<TChartSeries*, kLiveSeriesKinds>, kLiveCharts> bracketed_{};
};

}  // namespace qmx
