// The Gantt series: each point is a task drawn as a bar from its start
// (the X list, mandatory: the series is horizontal) to its end date on the
// row given by its Y value; a task may lead to another (NextTask, an index,
// -1 for none), drawn as a connecting line from the end of one bar to the
// start of the other. Window thread only.
#pragma once

#include <string>

#include "charts/engine/series-types/series_line.h"

namespace qmx {

class TChartEngineContext;

class TGanttSeries : public TPointSeries {
    QMX_DECLARE_CLASS(TGanttSeries)
public:
    explicit TGanttSeries(TComponent* owner);
    // From another Gantt series also the connecting pen.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TGanttSeriesEditor"; }
    // Only another Gantt series.
    bool CanCopyFrom(const TComponent& source) const override;

    // ---- published ----
    // The line pen.
    TChartPen& ConnectingPen() const { return LinePen(); }
    void SetConnectingPen(const TChartPen* v) { SetLinePen(v); }
    // The X list.
    TChartValueList& StartValues() const { return XValues(); }
    void SetStartValues(const TChartValueList* v);
    TChartValueList& EndValues() const { return *endValues_; }
    void SetEndValues(const TChartValueList* v);
    TChartValueList& NextTask() const { return *nextTask_; }
    void SetNextTask(const TChartValueList* v);

    // End is stored as the pending value of EndValues, then (start, y) is
    // added; the index (-1 when OnBeforeAdd refused it).
    int AddGanttColor(double start, double end, double y, const std::string& label, TColor color);
    int AddGantt(double start, double end, double y, const std::string& label = {}) {
        return AddGanttColor(start, end, y, label, clDefault);
    }
    // A task enters with no next task (-1) unless NextTask's PendingValue
    // was set for it (as the "Data" stream reader does).
    int AddPointXY(double x, double y, const std::string& label = {}, TColor color = clDefault) override;
    // Point by point: each addition resets the pending next task.
    void AddPointsXY(const double* x, const double* y, size_t stride, int n) override;

    // The task the nearest integer to NextTask[index] names; -1 when that
    // is no task (negative, past the last, or not a number).
    int NextTaskIndex(int index) const;

    // ---- ranges: the ends widen X ----
    double LargestXValue() const override;

    // ---- drawing and mouse ----
    void DrawPoint(int index) override;
    // Between the start and the end of the bar (both included) and within
    // the pointer's VertSize of the row.
    bool PointerHit(int index, int x, int y, int pointX, int pointY) override;
    // The mark moves right by half the bar and down by half its height.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;

    // ---- samples and gallery ----
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    void DrawConnector(int index, int x1, int y);

    TChartValueList* endValues_;
    TChartValueList* nextTask_;
};

// Offers the Gantt series on the gallery page "Standard" (once).
void RegisterGanttSeriesType(TChartEngineContext& context);

}  // namespace qmx
