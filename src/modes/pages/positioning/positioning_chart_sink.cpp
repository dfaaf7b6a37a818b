/*
 * Carries the live positioning data into the charts and tables of the page. The constructor makes
 * one series per chart and kind, and each later access goes through a followed slot, so calls for
 * a series that is gone do nothing. Point batches can be nested and tell the series to hold back
 * their updates until the outermost batch ends. Tables take either stored cells or a source that
 * makes the text of a row on request.
 */
#include "modes/pages/positioning/positioning_chart_sink.h"

#include <exception>
#include <utility>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "modes/pages/common/chart_step.h"
#include "platform/controls/grids.h"

namespace qmx {

namespace {

using K = TLiveSeriesKind;
constexpr TColor kBlue = 0xFF0000;  // 0xBBGGRR
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGrey = 0x808080;

// The component owner owns the series; the slot only follows it. The sort order is set while the
// series is still empty, before any point can arrive.
void MakeSeries(TFollowedSeries& slot, TComponent& owner, TChart& chart, int c, K kind) {
    TCustomSeries* s = nullptr;
    if (kind == K::ForwardPoints || kind == K::BackwardPoints) s = new TPointSeries(&owner);
    else s = new TLineSeries(&owner);
    s->SetName(LiveSeriesName(c, kind));
    const bool backward = kind == K::BackwardLine || kind == K::BackwardPoints;
    if (kind == K::ZeroLine) {
        // The zero line is only a reference, so it has no legend entry and no point marks.
        s->SetSeriesColor(kGrey);
        s->SetShowInLegend(false);
        s->Pointer().SetVisible(false);
    } else {
        s->SetSeriesColor(backward ? kRed : kBlue);
        s->Pointer().SetVisible(true);
        s->Pointer().SetStyle(backward ? psTriangle : psCircle);
        s->Pointer().SetHorizSize(3);
        s->Pointer().SetVertSize(3);
    }
    // The lines keep their points in X order: an added point is inserted.
    if (kind == K::ForwardLine || kind == K::BackwardLine || kind == K::ZeroLine) s->XValues().SetOrder(loAscending);
    else s->XValues().SetOrder(loNone);
    chart.AttachSeries(*s);
    slot.Follow(*s);
}

}  // namespace

TPositioningChartSink::TPositioningChartSink(TComponent& owner, const std::array<TChart*, kLiveCharts>& charts,
                                             const std::array<TStringGrid*, kLiveCharts>& grids)
    : charts_(charts), grids_(grids) {
    // The cast from the counter needs the kinds to be numbered from 0 without gaps.
    for (int c = 0; c < kLiveCharts; ++c)
        for (int k = 0; k < kLiveSeriesKinds; ++k) MakeSeries(series_[c][k], owner, *charts_[c], c, static_cast<K>(k));
}

TPositioningChartSink::~TPositioningChartSink() = default;

TChartSeries* TPositioningChartSink::Series(int chart, TLiveSeriesKind kind) {
    // A series the editor replaced: its replacement, under its name.
    return series_[chart][static_cast<int>(kind)].Get();
}

void TPositioningChartSink::ClearSeries(int chart, TLiveSeriesKind kind) {
    if (TChartSeries* s = Series(chart, kind)) s->ClearPoints();
}

void TPositioningChartSink::AddXY(int chart, TLiveSeriesKind kind, double x, double y) {
    if (TChartSeries* s = Series(chart, kind)) s->AddPointXY(x, y);
}

// The number is what will be added to the points already there: with 100 present and 50 expected,
// room is made for 150. It reserves memory only and adds no point.
void TPositioningChartSink::ExpectPoints(int chart, TLiveSeriesKind kind, int points) {
    TChartSeries* s = Series(chart, kind);
    if (!s || points <= 0) return;
    s->XValues().Reserve(s->XValues().Count() + points);
    s->YValues().Reserve(s->YValues().Count() + points);
}

// Only the outermost call opens the series. Each one opened is noted in bracketed_, so
// EndPointBatch closes exactly these, and a slot without a series stays null.
void TPositioningChartSink::BeginPointBatch() {
    if (batchDepth_++ > 0) return;
    for (int c = 0; c < kLiveCharts; ++c)
        for (int k = 0; k < kLiveSeriesKinds; ++k)
            if (TChartSeries* s = Series(c, static_cast<K>(k))) {
                s->BeginPointUpdate();
                bracketed_[c][k] = s;
            }
}

// Every bracket is closed even when a series' announcement throws; the first
// fault is passed on afterwards.
void TPositioningChartSink::EndPointBatch() {
    // An end without a begin is ignored, so the depth cannot fall below zero. After two begins the
    // first end only lowers the depth from 2 to 1; the second closes the series.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::exception_ptr fault;
    for (auto& chart : bracketed_)
        for (TChartSeries*& s : chart) {
            if (!s) continue;
            try {
                // The entry is emptied before the call, so a series whose update throws is not
                // closed a second time by a later batch.
                std::exchange(s, nullptr)->EndPointUpdate();
            } catch (...) {
                if (!fault) fault = std::current_exception();
            }
        }
    if (fault) std::rethrow_exception(fault);
}

int TPositioningChartSink::SeriesCount(int chart, TLiveSeriesKind kind) const {
    return series_[chart][static_cast<int>(kind)].PointCount();
}

// Changes an existing point in place; an index outside the series is ignored. The values go
// straight into the two lists, so one repaint is requested after both are set.
void TPositioningChartSink::SetXY(int chart, TLiveSeriesKind kind, int index, double x, double y) {
    TChartSeries* s = Series(chart, kind);
    if (!s || index < 0 || index >= s->PointCount()) return;
    s->XValues().SetValueAt(index, x);
    s->YValues().SetValueAt(index, y);
    s->Repaint();
}

void TPositioningChartSink::SetChartTitle(int chart, const std::vector<std::string>& lines) {
    TStrings& text = charts_[chart]->Title().Text();
    text.Clear();
    for (const std::string& l : lines) text.Add(l);
}

void TPositioningChartSink::SetAxisTitles(int chart, const std::string& left, const std::string& bottom) {
    charts_[chart]->LeftAxis().Title().SetCaption(left);
    charts_[chart]->BottomAxis().Title().SetCaption(bottom);
}

// The source has to go along with the stored text, or the grid would continue to make the old rows
// from it.
void TPositioningChartSink::ClearTable(int table) {
    TStringGrid& g = *grids_[table];
    g.SetCellSource(nullptr);
    g.ClearColumns(0, 2);
}

// The grid makes these rows' cells when it shows them: a run of a million
// points holds no text per row. Rows written before give way to them.
void TPositioningChartSink::SetComputedRows(int table, int rows, const TCellSource& cell) {
    // rows counts the heading row 0: with 11, the source serves rows 1 to 10. The grid only grows
    // here; rows beyond the count come out blank, as do those the callback refuses. The callback
    // is copied because the grid calls it long after this returns, so whatever it refers to must
    // live until the source is replaced or cleared.
    TStringGrid& g = *grids_[table];
    if (rows > g.GetRowCount()) g.SetRowCount(rows);
    g.ForgetRows(1);
    g.SetCellSource([cell, rows](int col, int row) {
        std::string text;
        if (row < 1 || row >= rows || !cell(col, row, text)) text.clear();
        return text;
    });
}

void TPositioningChartSink::SetCell(int table, int column, int row, const std::string& text) {
    TStringGrid& g = *grids_[table];
    // Writing to row 5 of a shorter grid makes it 6 rows long.
    if (row >= g.GetRowCount()) g.SetRowCount(row + 1);
    g.SetCells(column, row, text);
}

void TPositioningChartSink::SetRowCount(int table, int rows) { grids_[table]->SetRowCount(rows); }

// The step too: one set for an earlier range (1 for an empty run, as the
// point-number item leaves it at start-up) would hold a sub-micron run's
// axis to a single "0" label.
void TPositioningChartSink::SetLeftAxisAutomatic() {
    TChartAxis& left = charts_[0]->LeftAxis();
    left.SetAutomatic(true);
    left.SetIncrement(0);
}

// Only chart 0 is scaled with the given limits; the others just get their zero line drawn again. A
// chart whose zero line was deleted is left out, for chart 0 including its scaling.
void TPositioningChartSink::ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                                          bool pointNumberAxis) {
    const auto messages = [this] { ShowProgress(); };
    TChartSeries* zero = Series(0, K::ZeroLine);
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    if (zero) qmx::ScaleMainAxes(*charts_[0], *zero, autoMin, autoMax, minY, maxY, anyPoint, pointNumberAxis, messages);
    for (int c = 1; c < kLiveCharts; ++c)
        if (TChartSeries* z = Series(c, K::ZeroLine)) DrawZeroLine(*charts_[c], *z, messages);
}

}  // namespace qmx
