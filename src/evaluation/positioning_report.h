// The positioning report page's rebuild: three report charts (the measured
// axis and the straightness of the two side axes of a three-axis run) with
// their deviation tables, in the statistics view (means, ±3 sigma bands,
// bidirectional, VDI and reversal curves, and the evaluation against the
// chosen standard) or in the cycle view (one cycle with direction arrows).
//
// The rebuild is not read-only: it writes the targets into the side lists'
// Dystans, recomputes the mean and sigma lists and leaves the straightness
// lists of the side axes (span labels, table report and saved files read
// them). Charts and tables are reached through IPositioningReportView.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/units.h"
#include "evaluation/point_batch.h"
#include "evaluation/point_statistics.h"

namespace qmx {

class TMainState;
class IResultsList;
struct TEvaluationEnvironment;

// Charts and tables of the report page: 0 measured axis, 1 second, 2 third.
inline constexpr int kReportCharts = 3;

// The series every report chart holds.
enum class TReportSeriesKind : uint8_t {
    ZeroLine,
    MeasurementForward,  // one cycle (cycle view); side charts also the mean side deviations
    MeasurementBackward,
    ReadingsForward,  // single readings of the cycles (point series)
    ReadingsBackward,
    ArrowForward,  // direction arrows of the shown cycle
    ArrowBackward,
    MeanForward,
    PlusForward,  // mean + 3 sigma
    MinusForward,  // mean - 3 sigma
    BandForward,  // legend entry of the band, holds no points
    MeanBackward,
    PlusBackward,
    MinusBackward,
    BandBackward,
    MeanBidirectional,
    PlusBidirectional,
    MinusBidirectional,
    BandBidirectional,
    VdiMean,
    VdiPlusU,
    VdiMinusU,
    VdiPlusA,
    VdiMinusA,
    VdiU,  // legend entries of the U and A curves
    VdiA,
    Reversal,
};
inline constexpr int kReportSeriesKinds = static_cast<int>(TReportSeriesKind::Reversal) + 1;

// Component name of a series on a chart ("PozycjonowanieRaportSredniaDoPrzoduXLineSeries").
std::string ReportSeriesName(int chart, TReportSeriesKind kind);

// What the rebuild does to the report page; the page implements it.
class IPositioningReportView {
public:
    virtual ~IPositioningReportView() = default;
    // Removes every point of the series.
    virtual void ClearSeries(int chart, TReportSeriesKind kind) = 0;
    virtual void SetSeriesActive(int chart, TReportSeriesKind kind, bool active) = 0;
    virtual void AddXY(int chart, TReportSeriesKind kind, double x, double y) = 0;
    virtual void AddArrow(int chart, TReportSeriesKind kind, double x0, double y0, double x1, double y1) = 0;
    // About this many points more are coming to the series: a view may make
    // room for them at once (a long file's series grow once, to their size).
    virtual void ExpectPoints(int chart, TReportSeriesKind kind, int points) {}
    virtual void SetLegendVisible(int chart, bool visible) = 0;
    virtual void SetChartTitle(int chart, const std::string& title) = 0;
    virtual void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) = 0;
    // Writes empty texts into columns 0-2 of every row of a table.
    virtual void ClearTable(int table) = 0;
    virtual void SetCell(int table, int column, int row, const std::string& text) = 0;
    virtual void SetRowCount(int table, int rows) = 0;
    // Rows 1 .. rows - 1 of a table whose cells `cell` computes: false for a
    // cell the rebuild leaves as cleared. A view may keep the function and
    // make each cell when it is shown (it stays valid until the next
    // ClearTable of the table); this one writes every row through
    // SetRowCount and SetCell, in row order.
    using TCellSource = std::function<bool(int column, int row, std::string& text)>;
    virtual void SetComputedRows(int table, int rows, const TCellSource& cell) {
        std::string text;
        for (int r = 1; r < rows; ++r) {
            SetRowCount(table, r + 1);
            for (int c = 0; c < 3; ++c)
                if (text.clear(), cell(c, r, text)) SetCell(table, c, r, text);
        }
    }
    // The main chart's axes: the left axis set to minY..maxY widened by a
    // margin where the flags say so, the zero line drawn, the axis formats
    // chosen for the ranges (anyPoint false: increments 1).
    virtual void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                               bool pointNumberAxis) = 0;
    // The span labels of the side charts (from StraightnessXPoints/YPoints).
    virtual void ShowSideAxisSpans() = 0;
    // The measuring bar skips this many mouse moves before drawing again.
    virtual void SetBarSkipMoves(int moves) = 0;
    // A step of the drawing is done: the page lets the window show it.
    virtual void ShowProgress() = 0;
    // Between these (they nest) a view may hold back the announcement of added
    // points and tell each series once; it tells them at the latest by the
    // outermost EndPointBatch and before it runs messages or scales axes.
    virtual void BeginPointBatch() {}
    virtual void EndPointBatch() {}
};

using TReportPointBatch = TPointBatch<IPositioningReportView>;

// Options and services the rebuild reads.
struct TPositioningReportOptions {
    bool ShowTargetColumn = false;  // tables show targets instead of point numbers
    bool PointNumberAxis = false;  // X axes by point number instead of position
    bool AllCycles = false;  // show the single readings of all cycles
    // The main chart's error axis: minimum and maximum follow the data.
    bool AutoMinimum = true;
    bool AutoMaximum = true;
    TUnitSettings Units;
    TFormatSettings Format = LocaleFormatSettings();
    // Language text of a key; unset gives the key itself.
    std::function<std::string(std::string_view key)> Text;
    // The run's backward values were measured
    // (TPositioningReportCopy::BackwardMeasured): when not, the cycle view
    // lists and draws no backward value, whatever the prepared lists hold.
    bool BackwardMeasured = true;
};

// The evaluation the statistics view runs, one results list and standard
// choice per axis. Without an environment nothing is evaluated.
struct TReportEvaluation {
    TEvaluationEnvironment* Environment = nullptr;
    std::array<IResultsList*, kReportCharts> Lists{};
    std::array<int, kReportCharts> StandardIndex{};  // item index of each axis' standard list
};

// A target cell of the tables: the position in the position unit; in rotary
// mode degrees and minutes for arc seconds, else three decimals.
std::string PositioningTargetCell(const TPositioningReportOptions& options, bool rotary, double dystans);

class TPositioningReport {
public:
    TPositioningReport(TMainState& state, TPositioningRun& run, IPositioningReportView& view)
        : TPositioningReport(state, run, run.ReportState, view) {}
    // run: what the rebuild reads and computes on (the report page's prepared
    // copy); reportState: the measured run's, which the page's clicks change.
    TPositioningReport(TMainState& state, TPositioningRun& run, TPositioningReportState& reportState,
                       IPositioningReportView& view)
        : State(reportState), state_(state), run_(run), view_(view) {}

    TPositioningReportState& State;  // the run's
    TPositioningReportOptions Options;
    TReportEvaluation Evaluation;
    // The MPS page's memo: every straightness deviation computed is written to it.
    TMemoSink Memo;

    // Rebuilds the three charts and tables. view: 0 cycle view, 1 statistics
    // view, 2 keep the view of the previous call; cycle: the cycle shown by
    // the cycle view.
    void WykresRaportuPozycjonowania(int cycle, int view);
    void SetPositioningReportChartTitles(int cycle, int view);
    void SetPositioningReportAxisTitles();

private:
    std::string Text(std::string_view key) const;
    int PositionUnit() const;
    int DeviationUnit() const;
    double Pos(double v) const;
    double Dev(double v) const;
    std::string Txt(double v) const;
    void Widen(double y);
    void AddMain(TReportSeriesKind kind, double x, double y);
    // A point of a statistics line: kept only when the line is shown.
    void AddLine(int chart, TReportSeriesKind kind, double x, double y);
    void WriteHeaders();
    // The statistics lines the report's settings hide on each chart: they
    // take no points (a large run would hold every hidden line's values).
    std::array<std::array<bool, kReportSeriesKinds>, kReportCharts> hidden_{};
    void ExpectReadings(bool forwardOnly);
    void StatisticsView(bool forwardOnly);
    void CycleView(int cycle, bool forwardOnly);
    // The side axes' straightness lists from their mean lists and reference
    // points (Y first, then X).
    void SideStraightness();
    // Whether the measured-run series of that kind show on the chart (the
    // operator's choice; none backward for a run without backward values).
    bool RunsShown(int chart, TReportSeriesKind kind) const;
    IPositioningReportView::TCellSource CycleCells(int shown, bool forwardOnly) const;
    IPositioningReportView::TCellSource SideCells(int axis, bool forwardOnly) const;

    TMainState& state_;
    TPositioningRun& run_;
    IPositioningReportView& view_;
    double minY_ = 0, maxY_ = 0;
    // The run rebuilt holds no backward value to show: no backward run on
    // the chart, whatever the operator chose.
    bool noBackward_ = false;
    // The position and deviation units of the rebuild running (Pos, Dev).
    int posUnit_ = 0, devUnit_ = 1;
};

}  // namespace qmx
