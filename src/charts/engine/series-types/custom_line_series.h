// The base of the series types that draw a line through their points (the
// line, point and area series of series_line.h, and the fast line): how null
// points break the line, and the element pen published as LinePen.
// Window thread only.
#pragma once

#include <cstdint>

#include "charts/engine/series.h"

namespace qmx {

// How null points (colour clNone) break the line.
enum TTreatNullsStyle : uint8_t { tnDontPaint, tnSkip, tnIgnore };
QMX_ENUM_NAMES(TTreatNullsStyle, "tnDontPaint", "tnSkip", "tnIgnore")

// A one-pixel solid pen in copy mode on a bitmap sets, for each piece, the
// pixels its two ends give, the end pixel left out, whatever came before: a
// pass's pixels are the union of its pieces. The pieces within one pixel
// column cover every row between the column's extreme rows, and an extreme
// row unless only the last point of the column reached it, so a pass that
// merges them draws the same pixels with at most three pieces a column.
// The path within the open column: the row it entered at, its extremes, the
// row it is at, and whether each extreme was left again.
struct TPixelColumn {
    bool Open = false;
    int X = 0, First = 0, Last = 0, Low = 0, High = 0;
    bool LowLeft = false, HighLeft = false;
    void Start(int x, int y) { *this = {true, x, y, y, y, y, false, false}; }
    // The pen goes on to row y within the column.
    void Add(int y);
    // The rows after First of a path that sets the same pixels; returns
    // their count (at most three).
    int Path(int rows[3]) const;
};

// The series types that draw a line through their points (the line, point
// and area series and the fast line).
class TCustomLineSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TCustomLineSeries)
public:
    explicit TCustomLineSeries(TComponent* owner) : TChartSeries(owner) {}
    void Assign(const TPersistent& source) override;

    TChartPen& LinePen() const { return Pen(); }
    void SetLinePen(const TChartPen* v) { SetPen(v); }
    TTreatNullsStyle GetTreatNulls() const { return treatNulls_; }
    void SetTreatNulls(TTreatNullsStyle v);

private:
    TTreatNullsStyle treatNulls_ = tnDontPaint;
};

}  // namespace qmx
