// A positioning report view that writes down the state the rebuild leaves.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/positioning_report.h"

namespace qmx {

// Records the state the calls leave and the order of the coarse calls.
class TRecordingReportView : public IPositioningReportView {
public:
    // What one series holds after the rebuild. Active is kept apart from the contents, so a series
    // can be switched off and still have points.
    struct Series {
        bool Active = false;
        std::vector<std::pair<double, double>> Points;
        // Each arrow is stored as start x, start y, end x, end y.
        std::vector<std::array<double, 4>> Arrows;
    };
    std::array<std::array<Series, kReportSeriesKinds>, kReportCharts> Charts{};
    std::array<bool, kReportCharts> LegendVisible{};
    std::array<std::string, kReportCharts> Titles{};
    std::array<std::pair<std::string, std::string>, kReportCharts> AxisTitles{};
    std::array<std::map<std::pair<int, int>, std::string>, kReportCharts> Cells{};  // (column, row)
    std::array<int, kReportCharts> RowCounts{};
    struct AxesCall {
        bool AutoMin, AutoMax;
        double MinY, MaxY;
        bool AnyPoint, PointNumberAxis;
    };
    // Holds the arguments of each ScaleMainAxes call; the list of coarse calls gets only the name,
    // so the nth entry here belongs to the nth "ScaleMainAxes" there.
    std::vector<AxesCall> AxesCalls;
    int SpanCalls = 0;
    int BarSkipMoves = 0;
    int ShowProgressCalls = 0;
    std::vector<std::string> Calls;  // coarse calls in order

    // Returns a reference into Charts, through which the series methods below make their changes.
    // Neither index is checked, so both must be within the array sizes.
    Series& Of(int chart, TReportSeriesKind kind) { return Charts[chart][static_cast<int>(kind)]; }
    std::string Cell(int table, int column, int row) const;

    void ClearSeries(int chart, TReportSeriesKind kind) override;
    void SetSeriesActive(int chart, TReportSeriesKind kind, bool active) override;
    void AddXY(int chart, TReportSeriesKind kind, double x, double y) override;
    void AddArrow(int chart, TReportSeriesKind kind, double x0, double y0, double x1, double y1) override;
    void SetLegendVisible(int chart, bool visible) override { LegendVisible[chart] = visible; }
    void SetChartTitle(int chart, const std::string& title) override { Titles[chart] = title; }
    void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) override {
        AxisTitles[chart] = {left, bottom};
    }
    void ClearTable(int table) override;
    // Writing a cell again replaces its text, so only the last value of a rebuild can be read
    // back.
    void SetCell(int table, int column, int row, const std::string& text) override {
        Cells[table][{column, row}] = text;
    }
    // Independent of the cells: a smaller count removes none of them, and the call is not listed
    // in Calls.
    void SetRowCount(int table, int rows) override { RowCounts[table] = rows; }
    void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                       bool pointNumberAxis) override;
    void ShowSideAxisSpans() override;
    void SetBarSkipMoves(int moves) override { BarSkipMoves = moves; }
    void ShowProgress() override { ++ShowProgressCalls; }
};

inline std::string TRecordingReportView::Cell(int table, int column, int row) const {
    // Looks up without inserting, as the method is const; an unwritten cell reads as empty, just
    // like a cleared one.
    auto it = Cells[table].find({column, row});
    return it == Cells[table].end() ? std::string() : it->second;
}

inline void TRecordingReportView::ClearSeries(int chart, TReportSeriesKind kind) {
    Series& s = Of(chart, kind);
    // Drops points and arrows together but leaves Active alone, so clearing a series does not
    // switch it off.
    s.Points.clear();
    s.Arrows.clear();
}

inline void TRecordingReportView::SetSeriesActive(int chart, TReportSeriesKind kind, bool active) {
    Of(chart, kind).Active = active;
}

inline void TRecordingReportView::AddXY(int chart, TReportSeriesKind kind, double x, double y) {
    // Points stay in the order of the calls, with no sorting by X.
    Of(chart, kind).Points.emplace_back(x, y);
}

inline void TRecordingReportView::AddArrow(int chart, TReportSeriesKind kind, double x0, double y0, double x1, double y1) {
    Of(chart, kind).Arrows.push_back({x0, y0, x1, y1});
}

inline void TRecordingReportView::ClearTable(int table) {
    // The keys survive with empty texts, so the size of the map does not tell how many cells are
    // filled. The row count is not reset either.
    for (auto& [key, text] : Cells[table]) text.clear();
    // Logged with the table number, so a test can see that a table was cleared before or after the
    // scaling.
    Calls.push_back("ClearTable(" + std::to_string(table) + ")");
}

inline void TRecordingReportView::ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                                         bool pointNumberAxis) {
    AxesCalls.push_back({autoMin, autoMax, minY, maxY, anyPoint, pointNumberAxis});
    Calls.push_back("ScaleMainAxes");
}

inline void TRecordingReportView::ShowSideAxisSpans() {
    // The counter always equals the number of "ShowSideAxisSpans" entries in Calls as long as a
    // test resets neither; the list adds the position among the other coarse calls.
    ++SpanCalls;
    Calls.push_back("ShowSideAxisSpans");
}

}  // namespace qmx
