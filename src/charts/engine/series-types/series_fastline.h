// The fast line: one polyline through many points with one pen, no pointer,
// fill or 3D ribbon. With DrawAllPoints off it makes at most one step per
// pixel column (daFirst) or one vertical extent and one step (daMinMax), so a
// pass costs the chart's width rather than the number of points. With
// DrawAllPoints on, a pass of more points than pixel columns with a solid
// one-pixel pen onto a bitmap draws per column only what sets pixels (see
// TPixelColumn), the same pixels as every point. With
// AutoRepaint off an added point is drawn at once instead of repainting the
// chart: on a chart panel the new segment goes into the panel's off-screen
// image and only the rectangle it touched is copied to the window; without a
// valid image (never drawn, resized, another pass pending) the chart is
// invalidated instead. Window thread only.
#pragma once

#include <cstdint>

#include "charts/engine/series-types/custom_line_series.h"
#include "charts/engine/series.h"

namespace qmx {

// What is drawn of the points that share a pixel column when DrawAllPoints
// is off: the first one, or their vertical extent.
enum TDrawAllPointsStyle : uint8_t { daFirst, daMinMax };
QMX_ENUM_NAMES(TDrawAllPointsStyle, "daFirst", "daMinMax")

// Derives from the series base until the line series base (TreatNulls and
// LinePen shared with the line types) is on main; the two members it would
// give are here.
class TFastLineSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TFastLineSeries)
public:
    explicit TFastLineSeries(TComponent* owner = nullptr);
    ~TFastLineSeries() override;

    // From a fast line: AutoRepaint, DrawAllPoints, IgnoreNulls,
    // InvertedStairs and Stairs (not DrawAllPointsStyle); TreatNulls; then
    // the series base.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TFastLineSeriesEditor"; }

    // ---- published settings ----
    // A plain field: changing it repaints nothing.
    bool GetAutoRepaint() const { return autoRepaint_; }
    void SetAutoRepaint(bool v) { autoRepaint_ = v; }
    bool GetDrawAllPoints() const { return drawAllPoints_; }
    void SetDrawAllPoints(bool v) { SetBooleanField(drawAllPoints_, v); }
    TDrawAllPointsStyle GetDrawAllPointsStyle() const { return drawAllPointsStyle_; }
    void SetDrawAllPointsStyle(TDrawAllPointsStyle v);
    // Stored, copied and streamed; the drawing follows TreatNulls.
    bool GetIgnoreNulls() const { return ignoreNulls_; }
    void SetIgnoreNulls(bool v) { SetBooleanField(ignoreNulls_, v); }
    bool GetInvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool v) { SetBooleanField(invertedStairs_, v); }
    bool GetStairs() const { return stairs_; }
    void SetStairs(bool v) { SetBooleanField(stairs_, v); }
    TTreatNullsStyle GetTreatNulls() const { return treatNulls_; }
    void SetTreatNulls(TTreatNullsStyle v);
    // The series pen; setting it copies the pen and makes SeriesColor its
    // colour.
    TChartPen& LinePen() const { return Pen(); }
    void SetPen(const TChartPen* v) override;
    // Inherited, then LinePen takes the colour.
    void SetSeriesColor(TColor color) override;

    // ---- drawing ----
    // Screen position of point i through the series' axes.
    TPoint PointPosition(int index) const;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void DrawVisiblePoints() override;
    void DrawPoint(int index) override;
    // The callout moves the mark off its point first.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    int PointIndexAt(int x, int y) override;

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;

    // The pen position and the current column's extent, carried from point
    // to point during a pass and by each point drawn at once.
    int LastX = 0;
    int LastY = 0;
    int ColumnMinY = 0;
    int ColumnMaxY = 0;

protected:
    // The pen pixels W widen each axis end: W - (W - 2) div 2.
    int PenMargin() const;
    void NotifyValueAdded(int index) override;
    // A pen change keeps SeriesColor equal to the pen colour.
    void StyleChanged() override;

private:
    void PreparePen();
    void MovePen(int x, int y);
    void LineToPen(int x, int y);
    // The step of point i to (x, y) by the null rules; x and y become where
    // the pen went.
    void StepTo(int index, int& x, int& y);
    // Points start..last with DrawAllPoints off, a pixel column at a time.
    bool ColumnsAreRuns() const;
    // The last index of the run of points from a that share a's pixel
    // column c; hint: the last run's length less one, updated.
    int ColumnRunEnd(int a, int last, int c, int& hint) const;
    void DrawColumns(int start, int last);
    // Whether a pass of points first..last with DrawAllPoints on may draw
    // only what sets pixels: the same pixels as every point.
    bool CanMergeColumns(int first, int last) const;
    // Points start..last with DrawAllPoints on through the column merge, a
    // pixel column at a time (ColumnsAreRuns, no stairs).
    void DrawMergedColumns(int start, int last);
    // The pen's moves and lines while merging.
    void MergeMove(int x, int y);
    void MergeLine(int x, int y);
    // Draws the open column's path: at most three vertical pieces.
    void FlushColumn();
    // Draws point i at once on the chart (AutoRepaint off).
    void DrawAddedPoint(int index);
    // Draws point i from point i - 1 with the pen prepared.
    void DrawFromPrevious(int index);
    void Track(int x, int y);

    bool autoRepaint_ = true;
    bool drawAllPoints_ = true;
    bool ignoreNulls_ = true;
    bool invertedStairs_ = false;
    bool stairs_ = false;
    TDrawAllPointsStyle drawAllPointsStyle_ = daFirst;
    TTreatNullsStyle treatNulls_ = tnIgnore;
    // The pen colour last made equal to SeriesColor.
    TColor penColor_;
    // Set while a pass or an added point draws: the chart's 3D state and
    // depth, and (for an added point) the screen extent touched.
    bool in3D_ = false;
    bool tracking_ = false;
    bool touchedAny_ = false;
    TRect touched_{};
    // Set while a pass draws through the column merge.
    bool merging_ = false;
    // The pen's path within the open pixel column while merging.
    TPixelColumn column_;
};

}  // namespace qmx
