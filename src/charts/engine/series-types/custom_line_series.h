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
