// A positioning live display sink that writes down what the display sends.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/positioning_live_chart.h"

namespace qmx {

// The live display's sink that keeps what the calls leave.
class TRecordingLiveSink : public IPositioningLiveSink {
public:
    using Points = std::vector<std::pair<double, double>>;
    // Indexed by chart, then by the numeric value of the series kind; go through Of() to avoid
    // repeating the cast.
    std::array<std::array<Points, kLiveSeriesKinds>, kLiveCharts> Series{};
    std::array<std::vector<std::string>, kLiveCharts> Titles{};
    std::array<std::pair<std::string, std::string>, kLiveCharts> AxisTitles{};
    // Holds just the cells that were written, so a table needs no size in advance.
    std::array<std::map<std::pair<int, int>, std::string>, kLiveCharts> Cells{};  // (column, row)
    std::array<int, kLiveCharts> RowCounts{};
    std::array<int, kLiveCharts> RowCountCalls{};  // how often each table's row count was set
    struct AxesCall {
        bool AutoMin, AutoMax;
        double MinY, MaxY;
        bool AnyPoint, PointNumberAxis;
    };
    // One entry per ScaleMainAxes call, oldest first, so a test can check both the latest scaling
    // and how often it was asked for.
    std::vector<AxesCall> AxesCalls;
    int AutomaticCalls = 0;
    int BarSkipMoves = 0;
    int ShowProgressCalls = 0;

    Points& Of(int chart, TLiveSeriesKind kind) { return Series[chart][static_cast<int>(kind)]; }
    const Points& Of(int chart, TLiveSeriesKind kind) const { return Series[chart][static_cast<int>(kind)]; }
    // Uses find because operator[] would insert an entry and is not available on a const map. A
    // cell never written and a cleared one both read as an empty string.
    std::string Cell(int table, int column, int row) const {
        auto it = Cells[table].find({column, row});
        return it == Cells[table].end() ? std::string() : it->second;
    }

    void ClearSeries(int chart, TLiveSeriesKind kind) override { Of(chart, kind).clear(); }
    void AddXY(int chart, TLiveSeriesKind kind, double x, double y) override {
        using K = TLiveSeriesKind;
        Points& p = Of(chart, kind);
        if (kind == K::ForwardLine || kind == K::BackwardLine || kind == K::ZeroLine) {
            // Lines keep their X values ascending: the point goes after every
            // point with an X not above its own.
            auto at = std::upper_bound(p.begin(), p.end(), x, [](double v, const auto& q) { return v < q.first; });
            // With X values 0, 10 and 20 stored, a new point at 10 lands after the existing 10 and
            // before 20, so points with equal X keep the order they were added in.
            p.insert(at, {x, y});
        } else {
            // The other kinds keep call order, whatever their X.
            p.emplace_back(x, y);
        }
    }
    int SeriesCount(int chart, TLiveSeriesKind kind) const override { return static_cast<int>(Of(chart, kind).size()); }
    void SetXY(int chart, TLiveSeriesKind kind, int index, double x, double y) override {
        Points& p = Of(chart, kind);
        // The index is the place in the stored order, which for lines may differ from the order of
        // adding. An index out of range is ignored, and the point is not moved, so a line stays
        // ascending only if the new X fits between its neighbours.
        if (index >= 0 && index < static_cast<int>(p.size())) p[static_cast<size_t>(index)] = {x, y};
    }
    void SetChartTitle(int chart, const std::vector<std::string>& lines) override { Titles[chart] = lines; }
    void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) override {
        AxisTitles[chart] = {left, bottom};
    }
    void ClearTable(int table) override {
        // Empties the texts but keeps the keys; the row count is left as it was, since it has its
        // own call.
        for (auto& [key, text] : Cells[table]) text.clear();
    }
    void SetCell(int table, int column, int row, const std::string& text) override {
        Cells[table][{column, row}] = text;
    }
    void SetRowCount(int table, int rows) override {
        // Only the number is stored: lowering it does not remove cells beyond the new count.
        RowCounts[table] = rows;
        ++RowCountCalls[table];
    }
    void SetLeftAxisAutomatic() override { ++AutomaticCalls; }
    void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                       bool pointNumberAxis) override {
        AxesCalls.push_back({autoMin, autoMax, minY, maxY, anyPoint, pointNumberAxis});
    }
    void SetBarSkipMoves(int moves) override { BarSkipMoves = moves; }
    void ShowProgress() override { ++ShowProgressCalls; }
};

}  // namespace qmx
