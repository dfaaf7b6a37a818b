// The positioning page's live display without its window: the three live
// charts (measured axis, second and third axis of a three-axis run) and
// their deviation tables, extended point by point while a run is measured
// and rebuilt from the run's cycles after a read, a deleted point or a
// change of display option. Charts and tables are reached through
// IPositioningLiveSink, shaped like the report page's view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/units.h"
#include "evaluation/positioning_run.h"
#include "evaluation/positioning_view.h"

namespace qmx {

class TMainState;

// Charts and tables of the live page: 0 measured axis, 1 second, 2 third.
inline constexpr int kLiveCharts = 3;

enum class TLiveSeriesKind : uint8_t { ZeroLine, ForwardLine, BackwardLine, ForwardPoints, BackwardPoints };
inline constexpr int kLiveSeriesKinds = 5;

// Component name of a live series ("PozycjonowaniePomiarDoPrzoduXLineSeries").
std::string LiveSeriesName(int chart, TLiveSeriesKind kind);

// What the live display does to the page's charts and tables.
class IPositioningLiveSink {
public:
    virtual ~IPositioningLiveSink() = default;
    virtual void ClearSeries(int chart, TLiveSeriesKind kind) = 0;
    // Line series insert by X (their X values stay ascending); point series append.
    virtual void AddXY(int chart, TLiveSeriesKind kind, double x, double y) = 0;
    // About this many points more are coming to the series: a sink may make
    // room for them at once (a long run's series grow once, to their size).
    virtual void ExpectPoints(int chart, TLiveSeriesKind kind, int points) {}
    // Between these (they nest) a sink may hold back the announcement of
    // added points and tell each series once, at the latest by the outermost
    // EndPointBatch.
    virtual void BeginPointBatch() {}
    virtual void EndPointBatch() {}
    virtual int SeriesCount(int chart, TLiveSeriesKind kind) const = 0;
    // Overwrites point index of a series in place.
    virtual void SetXY(int chart, TLiveSeriesKind kind, int index, double x, double y) = 0;
    // One line per element; an empty list empties the title.
    virtual void SetChartTitle(int chart, const std::vector<std::string>& lines) = 0;
    virtual void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) = 0;
    // Empty texts into columns 0-2 of every row.
    virtual void ClearTable(int table) = 0;
    virtual void SetCell(int table, int column, int row, const std::string& text) = 0;
    virtual void SetRowCount(int table, int rows) = 0;
    // Rows 1 .. rows - 1 of a table whose cells `cell` computes (false: the
    // cell stays empty). A sink may keep the function and make each cell when
    // it is shown (valid until the table's next ClearTable; a cell written
    // later takes its place); this one writes every cell in row order.
    using TCellSource = std::function<bool(int column, int row, std::string& text)>;
    virtual void SetComputedRows(int table, int rows, const TCellSource& cell) {
        std::string text;
        for (int r = 1; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                if (text.clear(), cell(c, r, text)) SetCell(table, c, r, text);
    }
    // The main chart's left axis follows the data again: its range and its
    // label step.
    virtual void SetLeftAxisAutomatic() = 0;
    // The main chart's left axis fixed at minY..maxY widened by 5 % where the
    // flags say so, the zero lines drawn, the axis formats chosen for the
    // ranges (anyPoint false: increments 1).
    virtual void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                               bool pointNumberAxis) = 0;
    virtual void SetBarSkipMoves(int moves) = 0;
    // A step of the drawing is done: the page lets the window show it.
    virtual void ShowProgress() = 0;
};

// Display options the live display reads.
struct TPositioningLiveOptions {
    bool PointNumberAxis = false;  // "&Numer punktu": the main chart's X is the point number
    bool ShowTargetColumn = false;  // the tables' first column shows the target
    // The main chart's error axis pair: minimum and maximum follow the data.
    bool AutoMinimum = true;
    bool AutoMaximum = true;
    TUnitSettings Units;
    TFormatSettings Format = LocaleFormatSettings();
    // Language text of a key; unset gives the key itself.
    std::function<std::string(std::string_view key)> Text;
    // Today in the short date format; unset gives an empty text.
    std::function<std::string()> Today;
};

// The detection's live chart (IPositioningLiveChart) and the page's redraws.
class TPositioningLiveChart final : public IPositioningLiveChart {
public:
    TPositioningLiveChart(const TMainState& state, const TPositioningRun& run, IPositioningLiveSink& sink)
        : state_(state), run_(run), sink_(sink) {}

    TPositioningLiveOptions Options;

    void SetPositioningChartTitles(int cycle, int point) override;
    void SetPositioningAxisTitles();
    void AddPositioningPointToChart(int cycle, int point, bool backward) override;
    void RedrawPositioningChart(bool automaticErrorAxis) override;

private:
    std::string Text(std::string_view key) const;
    int PositionUnit() const;
    int DeviationUnit() const;
    double Pos(double v) const;
    double Dev(double v) const;
    std::string Txt(double v) const;
    std::string General(double v) const;
    std::string MainTargetCell(double shown, int point) const;
    void SetRows(int rows);
    bool Pilgrim() const;
    // Writes one direction of point p of cycle c (live add and redraw).
    void Show(int c, int p, bool backward, bool redraw, int sideCycle);
    // The lines of one direction of point p of cycle c as a redraw of a
    // one-way run draws them.
    void ShowLines(int c, int p, bool backward);
    // The tables' rows of cycle c as a redraw writes them, made when shown.
    IPositioningLiveSink::TCellSource CycleCells(int table, int c) const;

    const TMainState& state_;
    const TPositioningRun& run_;
    IPositioningLiveSink& sink_;
    std::array<int, kLiveCharts> rows_{2, 2, 2};
    double minY_ = 0, maxY_ = 0;
};

}  // namespace qmx
