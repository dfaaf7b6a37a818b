// The series types face of the chart engine: the standard series types
// pages, reports and the editor use. It holds, in this order: the line
// series base (TCustomLineSeries); line, area, point and their horizontal
// forms; the fast line; the 3D point and bubble series; arrow, bubble and
// Gantt; the shape; the circled series base and the pie; the polar and
// radar series. Further types are in charts/series. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/components/strings.h"

namespace qmx {

// The base of the series types that draw a line through their points (the
// line, point and area series of series_line.h, and the fast line): how null
// points break the line, and the element pen published as LinePen.
// Window thread only.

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

// The line, point and area series: one class, TCustomSeries, draws a line
// between consecutive points, fills the area between that line and an
// origin, and draws a pointer at each point; the published types switch
// these on. Several series of a chart may stack their values (negatives on
// negatives), the line may go in stairs, and null points break, bridge or
// join the line as TreatNulls says. Drawing is in series_line_draw.cpp.
// Window thread only.

// Overlap shares the depth slot only; Stack adds the values of the series
// below; Stack100 shows each point as its percentage of the total.
enum TCustomSeriesStack : uint8_t { cssNone, cssOverlap, cssStack, cssStack100 };
QMX_ENUM_NAMES(TCustomSeriesStack, "cssNone", "cssOverlap", "cssStack", "cssStack100")

// The area series' view of Stacked.
enum TMultiArea : uint8_t { maNone, maStacked, maStacked100 };
QMX_ENUM_NAMES(TMultiArea, "maNone", "maStacked", "maStacked100")

class TCustomSeries : public TCustomLineSeries {
    QMX_DECLARE_CLASS(TCustomSeries)
public:
    explicit TCustomSeries(TComponent* owner);
    ~TCustomSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TCustomSeriesEditor"; }
    void Added() override;
    void Removed() override;

    // ---- settings; a change repaints ----
    TChartBrush& AreaChartBrush() const { return *areaChartBrush_; }
    void SetAreaChartBrush(const TChartBrush* v);
    TBrushStyle GetAreaBrush() const { return areaChartBrush_->GetStyle(); }
    void SetAreaBrush(TBrushStyle v) { areaChartBrush_->SetStyle(v); }
    TColor GetAreaColor() const { return areaColor_; }
    void SetAreaColor(TColor v) { SetColorField(areaColor_, v); }
    TChartPen& AreaLinesPen() const { return *areaLinesPen_; }
    void SetAreaLinesPen(const TChartPen* v);
    // Stored without repainting: the line only answers the mouse.
    bool GetClickableLine() const { return clickableLine_; }
    void SetClickableLine(bool v) { clickableLine_ = v; }
    bool GetColorEachLine() const { return colorEachLine_; }
    void SetColorEachLine(bool v) { SetBooleanField(colorEachLine_, v); }
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { SetBooleanField(dark3D_, v); }
    bool GetDrawArea() const { return drawArea_; }
    void SetDrawArea(bool v) { SetBooleanField(drawArea_, v); }
    bool GetDrawLine() const { return drawLine_; }
    void SetDrawLine(bool v) { SetBooleanField(drawLine_, v); }
    TPlotEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    TPlotShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    bool GetInvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool v) { SetBooleanField(invertedStairs_, v); }
    int GetLineHeight() const { return lineHeight_; }
    void SetLineHeight(int v) { SetIntegerField(lineHeight_, v); }
    // The element brush's style.
    TBrushStyle GetLineBrush() const { return Brush().GetStyle(); }
    void SetLineBrush(TBrushStyle v) { Brush().SetStyle(v); }
    TChartHiddenPen& OutLine() const { return *outLine_; }
    void SetOutLine(const TChartPen* v);
    TSeriesPointer& Pointer() const { return *pointer_; }
    void SetPointer(const TSeriesPointer* v);
    bool GetStairs() const { return stairs_; }
    void SetStairs(bool v) { SetBooleanField(stairs_, v); }
    // The gradient of the element brush (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    bool GradientStored() const { return Brush().GradientIfAny() != nullptr; }
    virtual TPlotTransparency GetTransparency() const { return transparency_; }
    virtual void SetTransparency(TPlotTransparency v);

    // ---- stacking ----
    TCustomSeriesStack GetStacked() const { return stacked_; }
    // Sets the same value on every series of the chart whose class is this
    // series' class or one of its ancestors from TCustomSeries on, so all
    // line series of a chart stack together.
    void SetStacked(TCustomSeriesStack v);
    // Stores the value alone, without repainting.
    void StoreStacked(TCustomSeriesStack v) { stacked_ = v; }
    bool IsStacked() const { return stacked_ == cssStack || stacked_ == cssStack100; }
    virtual bool StacksWith(const TCustomSeries& other) const { return IsSameKind(other); }
    // Sum of the values at index of the series below (with includeSelf: of
    // all) that stack with this one: positives when this series' value is
    // not negative, else negatives. 0 without a chart.
    double StackedSum(int index, bool includeSelf) const;
    int StackedPosition(int index, double value) const;
    // Screen position along the value axis the point's area goes down to.
    virtual int OriginPosition(int index) const;
    void AssignZOrder() override;

    // ---- value ranges and margins ----
    // Smallest or largest mandatory value, nulls skipped unless tnIgnore;
    // 0 without any.
    virtual double MandatoryExtreme(bool smallest) const;
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;

    // ---- marks ----
    // How far the marks stand off their points: the callout's Length and
    // Distance.
    virtual int MarksOffset();
    // The marks sit at the series' front; vertical series move them up by
    // the callout.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;

    // ---- positions, visible range, mouse ----
    int ScreenXOfPoint(int index) const override;
    int ScreenYOfPoint(int index) const override;
    void CalcVisiblePointRange() override;
    // The pointer rectangle around the point meets the chart rectangle.
    bool PointInChartRect(int index) const override;
    // Per-point pointer sizing of descendants; nothing here.
    virtual void PreparePointerFor(int index) {}
    TSeriesPointerStyle PointerStyleFor(int index);
    bool PointerHit(int index, int x, int y, int pointX, int pointY) override;
    int PointIndexAt(int x, int y) override;
    bool HasClickEvents() const override;
    TEvent<void(TCustomSeries&, int, int, int)> OnClickPointer;
    TEvent<TSeriesPointerStyle(TChartSeries&, int)> OnGetPointerStyle;

    // ---- colours ----
    // color when ColorEachPoint or AreaColor is clDefault, else AreaColor.
    TColor AreaColorFor(TColor color) const;

    // ---- smoothing ----
    // A smoothed series keeps its points in a hidden source series it owns
    // and shows the curve a smoothing function computes from them. The
    // function comes with the functions library through the engine
    // context's factory: without a context, or with no factory installed,
    // Smoothed is stored but the points stay as they are.
    bool GetSmoothed() const { return smoothed_; }
    virtual void SetSmoothed(bool v) { SetBooleanField(smoothed_, v); }
    // Set when the points are cleared: the next smoothing copies them anew.
    bool SmoothRefresh = false;
    // Called at the end of every drawing pass; only the line and area types
    // smooth.
    virtual void UpdateSmoothing() {}
    // The hidden series holding the unsmoothed points, and the function
    // made for it; nullptr while not smoothed.
    TCustomSeries* SmoothSource() const { return smoothSource_; }
    TPlotFunction* SmoothFunction() const { return smoothFunction_; }
    void ClearPoints() override;

    // ---- drawing (series_line_draw.cpp) ----
    void DrawVisiblePoints() override;
    void DrawPoint(int index) override;
    virtual void DrawPointerAt(int x, int y, int index, TColor color);
    void DrawPointAgainstAxis(int index, int size, const TChartAxis& axis, double value0, double value1) override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    void PrepareLinePen(TPlotCanvas& canvas, TColor color);
    // A line series' own 2D pass with a one-pixel solid pen on a bitmap
    // draws the pieces within one pixel column as at most three (see
    // TPixelColumn): the same pixels. Off: every piece is drawn as it comes.
    bool MergeColumns = true;

protected:
    // The colour drawing uses for the series: a pass' colour while the
    // shadow, emboss or outline pass runs.
    TColor DrawSeriesColor() const { return passColor_ != clNone ? passColor_ : GetSeriesColor(); }
    TColor DrawPointColor(int index) const;
    void DrawLegendLine(const TRect& r, TColor color);

    // Creates the source and function while Smoothed, puts the unsmoothed
    // points back and frees the source once Smoothed is off.
    void SmoothPoints();
    // The smoothing source or function going away.
    void Notification(TComponent* component, TOperation operation) override;

    // The drawing state of one pass (also read by the hit test).
    int OriginPos = 0;
    int PrevOriginPos = 0;
    int PrevX = 0;
    int PrevY = 0;
    TColor PrevColor = clNone;
    double SlopeLimit = 0;
    bool HasVisualTemplate = false;

private:
    class TPointerOwner : public ISeriesPointerOwner {
    public:
        explicit TPointerOwner(TCustomSeries& s) : s_(s) {}
        TCustomPlotPanel* PointerChart() const override;
        int DepthStart() const override { return s_.DepthStart(); }
        int DepthMiddle() const override { return s_.DepthMiddle(); }
        int DepthEnd() const override { return s_.DepthEnd(); }

    private:
        TCustomSeries& s_;
    };
    friend class TPointerOwner;

    void LineMargins(int& a, int& b) const;
    void DrawPiece(int index, int x, int y, TColor color, bool pointers);
    void DrawContinuation(int index, int x, int y, TColor color);
    int InterpolatedY(int index, int prevX) const;
    void DrawLine2D(int index, int x, int y, TColor color);
    void DrawArea(int index, int x, int y, TColor fill);
    void DrawRibbon3D(int index, int x, int y);
    void DrawStairs3D(int x, int y);
    void RunShadowPass(TPlotShadow& effect, int direction);
    void RunOutlinePass();
    // The drawing order of the visible points: the pass' own while the
    // series draws (worked out once, not per point), else worked out now.
    struct TDrawOrder {
        bool Known = false;
        bool Forward = true;
        int First = -1;
        int Last = -1;
    };
    TDrawOrder DrawOrder() const {
        if (passOrder_.Known) return passOrder_;
        const bool forward = ValuesDrawnForward();
        return {true, forward, forward ? FirstVisibleIndex : LastVisibleIndex,
                forward ? LastVisibleIndex : FirstVisibleIndex};
    }
    bool IsLastDrawn(int index) const { return index == DrawOrder().Last; }
    int PrevDrawnIndex(int index) const { return DrawOrder().Forward ? index - 1 : index + 1; }
    bool RepeatedPointersCovered() const;
    // Fills screenPoints_ when pointers may be covered.
    std::vector<bool> CoveredPointers();
    // The visible point's position, from screenPoints_ while it is filled.
    void ScreenPointOf(int index, int& x, int& y) const;
    bool PointerCovered(int index) const;
    bool CanMergeLineColumns() const;
    // Draws the open column's merged pieces.
    void FlushLineColumn();

    TPointerOwner pointerOwner_{*this};
    std::unique_ptr<TChartBrush> areaChartBrush_;
    TColor areaColor_ = clDefault;
    std::unique_ptr<TChartPen> areaLinesPen_;
    bool clickableLine_ = true;
    bool colorEachLine_ = true;
    bool dark3D_ = true;
    bool drawArea_ = false;
    bool drawLine_ = false;
    std::unique_ptr<TPlotEmboss> emboss_;
    bool invertedStairs_ = false;
    int lineHeight_ = 0;
    std::unique_ptr<TChartHiddenPen> outLine_;
    std::unique_ptr<TSeriesPointer> pointer_;
    std::unique_ptr<TPlotShadow> shadow_;
    bool smoothed_ = false;
    TCustomSeries* smoothSource_ = nullptr;
    TPlotFunction* smoothFunction_ = nullptr;
    // HasOwnPoints before the function took over the points.
    bool hadOwnPoints_ = true;
    TCustomSeriesStack stacked_ = cssNone;
    bool stairs_ = false;
    TPlotTransparency transparency_ = 0;
    // clNone outside the shadow, emboss and outline passes.
    TColor passColor_ = clNone;
    TDrawOrder passOrder_;
    // While the series' own pass draws: per visible point, whether a later
    // pointer covers its pointer (CoveredPointers).
    std::vector<bool> coveredPointers_;
    // While the series' own pass works out covered pointers: the position of
    // each visible point, worked out once for that and for drawing.
    std::vector<TPoint> screenPoints_;
    // While the series' own pass merges its line pieces: the open pixel
    // column and the colour of its pieces.
    bool mergingLines_ = false;
    TPixelColumn lineColumn_;
    TColor lineColumnColor_ = clNone;
};

class TLineSeries : public TCustomSeries {
    QMX_DECLARE_CLASS(TLineSeries)
public:
    explicit TLineSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void UpdateSmoothing() override { SmoothPoints(); }
};

class THorizLineSeries : public TLineSeries {
    QMX_DECLARE_CLASS(THorizLineSeries)
public:
    explicit THorizLineSeries(TComponent* owner);
    // The widest mark text of the visible points.
    int MarksOffset() override;
    // The mark beside its point, on the side away from the origin.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
};

class TPointSeries : public TCustomSeries {
    QMX_DECLARE_CLASS(TPointSeries)
public:
    explicit TPointSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TSeriesPointerEditor"; }
    virtual bool OffersPointerStyles() const { return true; }
    void SetColorEachPoint(bool v) override;
    // The pointer's transparency.
    TPlotTransparency GetTransparency() const override { return Pointer().GetTransparency(); }
    void SetTransparency(TPlotTransparency v) override { Pointer().SetTransparency(v); }
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
};

class TAreaSeries : public TCustomSeries {
    QMX_DECLARE_CLASS(TAreaSeries)
public:
    explicit TAreaSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TAreaSeriesEditor"; }
    void UpdateSmoothing() override { SmoothPoints(); }

    TMultiArea GetMultiArea() const;
    void SetMultiArea(TMultiArea v);
    int GetStackGroup() const { return stackGroup_; }
    void SetStackGroup(int v) { SetIntegerField(stackGroup_, v); }
    bool GetUseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool v) { SetBooleanField(useYOrigin_, v); }
    double GetYOrigin() const { return yOrigin_; }
    void SetYOrigin(double v) { SetDoubleField(yOrigin_, v); }

    bool StacksWith(const TCustomSeries& other) const override;
    int OriginPosition(int index) const override;
    void AssignZOrder() override;
    bool SeriesDrawnForward() const override;
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    int stackGroup_ = 0;
    bool useYOrigin_ = false;
    double yOrigin_ = 0;
};

class THorizAreaSeries : public TAreaSeries {
    QMX_DECLARE_CLASS(THorizAreaSeries)
public:
    explicit THorizAreaSeries(TComponent* owner);
    int SamplePointCount() const override { return 10; }
    // The mark right of its point.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
};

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

// Series whose points carry their own depth. TCustom3DSeries adds a third
// value list, ZValues, plotted along the chart's depth axis, and keeps the
// points in the order they were added; TPoint3DSeries draws a pointer at
// each point's own depth, joins the points by a line in drawing order and
// may drop a base line to the floor; TBubble3DSeries sizes each pointer by
// a radius of its own. The flatness map and the MPS view draw with them.
// Window thread only.

class TChartEngineContext;

class TCustom3DSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TCustom3DSeries)
public:
    explicit TCustom3DSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;

    TChartValueList& ZValues() const { return *zValues_; }
    // Copies into the owned list.
    void SetZValues(const TChartValueList* v);
    // What the chart's depth-slot counter is set to once this series took
    // its slot.
    int GetTimesZOrder() const { return timesZOrder_; }
    void SetTimesZOrder(int v) { SetIntegerField(timesZOrder_, v); }

    // The new point's index, -1 when OnBeforeAdd refused it (no list then
    // changes).
    int AppendXYZ(double x, double y, double z) { return AddPointXYZ(x, y, z); }
    virtual int AddPointXYZ(double x, double y, double z, const std::string& label = {}, TColor color = clDefault);

    // The chart's depth axis; nullptr without an axis panel.
    TChartAxis* DepthAxisRef() const;
    // Screen depth of point index along the depth axis (0 without one).
    int CalcZPos(int index) const;
    // The depth axis runs against the viewer: its Inverted flag, negated
    // while the view is turned strictly between 90 and 270 degrees.
    bool DepthAxisReversed() const;

    TChartValueList* ValueListOfAxis(const TChartAxis& axis) const override;
    bool UsesAxis(const TChartAxis& axis) const override;
    double LargestZValue() const override { return zValues_->LargestValue(); }
    double SmallestZValue() const override { return zValues_->SmallestValue(); }
    // The mark stands at the point's own depth.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void AssignZOrder() override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    bool CanCopyFrom(const TComponent& source) const override;

private:
    TChartValueList* zValues_;
    int timesZOrder_ = 3;
};

class TPoint3DSeries : public TCustom3DSeries {
    QMX_DECLARE_CLASS(TPoint3DSeries)
public:
    explicit TPoint3DSeries(TComponent* owner);
    ~TPoint3DSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TPoint3DSeriesEditor"; }
    void Added() override;
    void Removed() override;

    // ---- published settings ----
    TSeriesPointer& Pointer() const { return *pointer_; }
    void SetPointer(const TSeriesPointer* v);
    TChartHiddenPen& BaseLine() const { return *baseLine_; }
    void SetBaseLine(const TChartPen* v);
    // Depth of each pointer in units of the depth axis.
    double GetDepthSize() const { return depthSize_; }
    void SetDepthSize(double v) { SetDoubleField(depthSize_, v); }
    bool DepthSizeStored() const { return depthSize_ != 0; }
    TChartPen& LinePen() const { return Pen(); }
    void SetLinePen(const TChartPen* v) { SetPen(v); }

    TEvent<void(TPoint3DSeries&, int, int, int)> OnClickPointer;
    TEvent<TSeriesPointerStyle(TChartSeries&, int)> OnGetPointerStyle;

    // ---- per-point depth ----
    // DepthStart, DepthMiddle and DepthEnd of point index.
    virtual void CalcPointDepth(int index);
    // Half the depth of point index in pixels.
    virtual int PointDepthHalfSize(int index) const;
    // The gallery offers the pointer-style sub-types.
    virtual bool OffersPointerStyles() const { return true; }

    // ---- ranges and margins ----
    // The pointers' depth reaches beyond the largest Z.
    double LargestZValue() const override;
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;

    // ---- drawing ----
    void DrawVisiblePoints() override;
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    int PointIndexAt(int x, int y) override;
    bool HasClickEvents() const override;

    // ---- samples and gallery ----
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    TSeriesPointerStyle PointerStyleFor(int index);

private:
    class TPointerOwner : public ISeriesPointerOwner {
    public:
        explicit TPointerOwner(TPoint3DSeries& s) : s_(s) {}
        TCustomPlotPanel* PointerChart() const override;
        int DepthStart() const override { return s_.DepthStart(); }
        int DepthMiddle() const override { return s_.DepthMiddle(); }
        int DepthEnd() const override { return s_.DepthEnd(); }

    private:
        TPoint3DSeries& s_;
    };

    TPointerOwner pointerOwner_{*this};
    std::unique_ptr<TSeriesPointer> pointer_;
    std::unique_ptr<TChartHiddenPen> baseLine_;
    double depthSize_ = 0;
    // The end of the last line piece drawn, during one drawing pass.
    int prevX_ = 0;
    int prevY_ = 0;
    int prevZ_ = 0;
    bool havePrev_ = false;
    // Whether the pass gathers the line's screen points into runs drawn as
    // one polyline each (see DrawVisiblePoints), and the run so far.
    bool batchLine_ = false;
    std::vector<TPoint> lineRun_;
    void FlushLineRun();
};

class TBubble3DSeries : public TPoint3DSeries {
    QMX_DECLARE_CLASS(TBubble3DSeries)
public:
    explicit TBubble3DSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;

    TChartValueList& RadiusValues() const { return *radiusValues_; }
    void SetRadiusValues(const TChartValueList* v);
    // The new point's index, -1 when OnBeforeAdd refused it.
    int AddBubble(double x, double y, double z, double radius, const std::string& label = {}, TColor color = clDefault);

    void CalcPointDepth(int index) override;
    int PointDepthHalfSize(int index) const override;
    bool OffersPointerStyles() const override { return false; }

    double LargestYValue() const override;
    double SmallestYValue() const override;
    double LargestZValue() const override;
    double SmallestZValue() const override;

    void DrawPoint(int index) override;
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    TChartValueList* radiusValues_;
};

// The gallery entries of the two 3D point types (page "3D") and their
// removal.
void RegisterPoint3DSeriesTypes(TChartEngineContext& context);
void UnregisterPoint3DSeriesTypes(TChartEngineContext& context);

// The arrow series: each point is an arrow from its start (X, Y) to its end
// (EndX, EndY), both in axis values. The point series' pointer is the
// arrow's head and pen: HorizSize the head width, VertSize the head length.
// A 2D chart draws line arrows in the pointer pen, a 3D chart filled
// polygons in the pointer pen and brush. The end lists are value lists of
// the series, so insertions, deletions and sorting keep them beside their
// start values. Window thread only.

class TChartEngineContext;

class TArrowSeries : public TPointSeries {
    QMX_DECLARE_CLASS(TArrowSeries)
public:
    explicit TArrowSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TArrowSeriesEditor"; }
    bool OffersPointerStyles() const override { return false; }
    // Only another arrow series.
    bool CanCopyFrom(const TComponent& source) const override;

    // Adds the arrow where its X0 belongs in the X order, its end values at
    // the same index; the index, -1 when OnBeforeAdd refused it.
    int AppendArrow(double x0, double y0, double x1, double y1, const std::string& label = {},
                    TColor color = clDefault);

    // ---- value lists ----
    // The start values are the series' X and Y lists.
    TChartValueList& GetStartXValues() const { return XValues(); }
    TChartValueList& GetStartYValues() const { return YValues(); }
    TChartValueList& EndXValues() const { return *endX_; }
    TChartValueList& EndYValues() const { return *endY_; }
    // Copy the settings of v into the owned list.
    void SetEndXValues(const TChartValueList* v);
    void SetEndYValues(const TChartValueList* v);

    // ---- settings ----
    // The pointer's sizes.
    int GetArrowWidth() const { return Pointer().GetHorizSize(); }
    void SetArrowWidth(int v) { Pointer().SetHorizSize(v); }
    int GetArrowHeight() const { return Pointer().GetVertSize(); }
    void SetArrowHeight(int v) { Pointer().SetVertSize(v); }
    // Body width in percent of the head width.
    int GetArrowPercent() const { return arrowPercent_; }
    void SetArrowPercent(int v) { SetIntegerField(arrowPercent_, v); }
    // The arrows' own, not the pointer's.
    TPlotTransparency GetTransparency() const override { return transparency_; }
    void SetTransparency(TPlotTransparency v) override { SetIntegerLikeField(transparency_, v); }

    // ---- extremes: both ends of every arrow ----
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;

    // ---- drawing and mouse ----
    // The screen positions of arrow index's start and end.
    TPoint StartScreenPoint(int index) const;
    TPoint EndScreenPoint(int index) const;
    void DrawPoint(int index) override;
    // The first arrow, in index order, under (x, y); -1 when none.
    int PointIndexAt(int x, int y) override;

    // ---- samples and gallery ----
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    template <class T>
    void SetIntegerLikeField(T& field, T v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    // The outline of the arrow between the screen points, at the middle
    // depth; empty without a chart or for a zero-length arrow.
    std::vector<TPoint> ArrowPolygon(const TPoint& start, const TPoint& end) const;

    TChartValueList* endX_;
    TChartValueList* endY_;
    int arrowPercent_ = 50;
    TPlotTransparency transparency_ = 0;
};

// Offers the arrow series in the gallery (page "Extended", two series); a
// second call adds nothing.
void RegisterArrowSeriesType(TChartEngineContext& context);

// The bubble series: a point series whose pointer at each point takes its
// size from a third value, the radius, in axis units: as high as the radius
// spans on the vertical axis and, unless Squared, as wide as it spans on the
// horizontal one (an ellipse on axes of different scales). The radii widen
// the vertical range the axes take. Window thread only.

class TChartEngineContext;

class TBubbleSeries : public TPointSeries {
    QMX_DECLARE_CLASS(TBubbleSeries)
public:
    explicit TBubbleSeries(TComponent* owner);
    // From another bubble series also Squared.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TBubbleSeriesEditor"; }
    // Only another bubble series.
    bool CanCopyFrom(const TComponent& source) const override;

    // ---- published ----
    TChartValueList& RadiusValues() const { return *radiusValues_; }
    // Copies the settings into the owned list.
    void SetRadiusValues(const TChartValueList* v);
    // The width follows the height (a circle on screen) instead of the
    // horizontal axis; a change repaints.
    bool GetSquared() const { return squared_; }
    void SetSquared(bool v) { SetBooleanField(squared_, v); }

    // The radius is stored as the pending value of RadiusValues, then the
    // point is added; its index (-1 when OnBeforeAdd refused it).
    int AddBubble(double x, double y, double radius, const std::string& label = {}, TColor color = clDefault);

    // The half sizes the pointer of point index has: the radius in pixels
    // of the vertical axis, and of the horizontal one unless Squared.
    void BubbleSizes(int index, int& horizSize, int& vertSize) const;
    // Writes them into the pointer without repainting.
    void PreparePointerFor(int index) override;

    // ---- ranges: the radii widen Y; a 3D pointer takes the depth ----
    double LargestYValue() const override;
    double SmallestYValue() const override;
    double LargestZValue() const override;
    double SmallestZValue() const override;

    // ---- drawing and mouse ----
    void DrawPoint(int index) override;
    bool PointInChartRect(int index) const override;
    // Inside the pointer's shape, sized for the point.
    bool PointerHit(int index, int x, int y, int pointX, int pointY) override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- samples and gallery ----
    int SamplePointCount() const override { return 8; }
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    TChartValueList* radiusValues_;
    bool squared_ = true;
};

// Offers the bubble series on the gallery page "Standard" (once).
void RegisterBubbleSeriesType(TChartEngineContext& context);

// The Gantt series: each point is a task drawn as a bar from its start
// (the X list, mandatory: the series is horizontal) to its end date on the
// row given by its Y value; a task may lead to another (NextTask, an index,
// -1 for none), drawn as a connecting line from the end of one bar to the
// start of the other. Window thread only.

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

// The shape series: one figure (rectangle, ellipse, line, triangle, cube,
// ...) with optional lines of text inside, spanned by two corners. The
// corners are the series' first two points; their values are axis values,
// pixels, or a start in axis values with a size in pixels. Pages move a
// shape by writing X0, Y0, X1 and Y1. Window thread only.

class TChartEngineContext;

enum TChartShapeStyle : uint8_t {
    chasRectangle,
    chasCircle,
    chasVertLine,
    chasHorizLine,
    chasTriangle,
    chasInvertTriangle,
    chasLine,
    chasDiamond,
    chasCube,
    chasCross,
    chasDiagCross,
    chasStar,
    chasPyramid,
    chasInvertPyramid
};
QMX_ENUM_NAMES(TChartShapeStyle, "chasRectangle", "chasCircle", "chasVertLine", "chasHorizLine", "chasTriangle",
               "chasInvertTriangle", "chasLine", "chasDiamond", "chasCube", "chasCross", "chasDiagCross", "chasStar",
               "chasPyramid", "chasInvertPyramid")

// What the corner values are: pixels, axis values, or corner 0 in axis
// values with X1 and Y1 a width and height in pixels.
enum TChartShapeXYStyle : uint8_t { xysPixels, xysAxis, xysAxisOrigin };
QMX_ENUM_NAMES(TChartShapeXYStyle, "xysPixels", "xysAxis", "xysAxisOrigin")

enum TPlotVertAlign : uint8_t { vaTop, vaCenter, vaBottom };
QMX_ENUM_NAMES(TPlotVertAlign, "vaTop", "vaCenter", "vaBottom")

class TChartShape : public TChartSeries {
    QMX_DECLARE_CLASS(TChartShape)
public:
    explicit TChartShape(TComponent* owner);
    ~TChartShape() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TChartShapeEditor"; }
    // Only another shape.
    bool CanCopyFrom(const TComponent& source) const override;

    // ---- settings; a change repaints ----
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { Store(alignment_, v); }
    TPlotFont& Font() const { return *font_; }
    void SetFont(const TPlotFont* v);
    bool GetRoundRectangle() const { return roundRectangle_; }
    void SetRoundRectangle(bool v) { Store(roundRectangle_, v); }
    TChartShapeStyle GetStyle() const { return style_; }
    void SetStyle(TChartShapeStyle v) { Store(style_, v); }
    TStrings& Text() const { return *text_; }
    TStrings* GetText() const { return text_.get(); }
    // Copies v into the owned lines.
    virtual void SetText(const TStrings* v);
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    // No fill.
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v) { Store(transparent_, v); }
    TPlotVertAlign GetVertAlign() const { return vertAlign_; }
    void SetVertAlign(TPlotVertAlign v) { Store(vertAlign_, v); }
    TChartShapeXYStyle GetXYStyle() const { return xyStyle_; }
    void SetXYStyle(TChartShapeXYStyle v) { Store(xyStyle_, v); }
    // The brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    // The brush follows the series colour.
    void SetSeriesColor(TColor color) override;

    // ---- corners ----
    // Readers and writers first add (0, 0) points until the corner exists,
    // one attempt per missing point; when OnBeforeAdd refuses one, a reader
    // answers 0 and a writer changes nothing. A write goes straight into
    // the point's value: no re-sort, no notice to dependent series.
    double GetX0();
    void SetX0(double v) { SetCorner(0, true, v); }
    double GetY0();
    void SetY0(double v) { SetCorner(0, false, v); }
    double GetX1();
    void SetX1(double v) { SetCorner(1, true, v); }
    double GetY1();
    void SetY1(double v) { SetCorner(1, false, v); }
    // The value of a corner already present, 0 for a missing one; adds
    // nothing (the form writer reads the corners this way).
    double StoredCorner(int index, bool x) const;
    // The points are the series' own (stored with it); repaints.
    void PointsChanged();

    // ---- geometry ----
    // The corner rectangle in screen pixels as the corners give it (not
    // normalized); empty while the shape has fewer than two points.
    virtual TRect GetShapeBounds() const;
    // The bounds normalized, at least one pixel wide and high.
    TRect CalcShapeRect() const;

    // ---- series overrides ----
    bool UsesAxes() const override { return xyStyle_ != xysPixels; }
    void AssignZOrder() override;
    bool SharesZOrder() const override { return false; }
    // The whole figure at index 0, only while the shape has exactly two
    // points.
    void DrawPoint(int index) override;
    // 0 on the figure, else -1.
    int PointIndexAt(int x, int y) override;
    // The figure flat in r.
    void DrawLegendSymbol(int index, const TRect& r) override;
    // Two points, the number asked for aside.
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;

    // ---- drawing parts ----
    void DrawShape(bool is3D, const TRect& r);
    void DrawShapeText(const TRect& r);

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    // Form reading is over: the corners read keep their places.
    void Loaded() override;

private:
    template <class T>
    void Store(T& field, T v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    // Adds (0, 0) points until index exists; false when one was refused.
    bool EnsureCorner(int index);
    double GetCorner(int index, bool x);
    void SetCorner(int index, bool x, double v);
    void AddDefaultPoints();

    TAlignment alignment_ = taCenter;
    std::unique_ptr<TPlotFont> font_;
    bool roundRectangle_ = false;
    TChartShapeStyle style_ = chasCircle;
    std::unique_ptr<TStringList> text_;
    TPlotTransparency transparency_ = 0;
    bool transparent_ = false;
    TPlotVertAlign vertAlign_ = vaCenter;
    TChartShapeXYStyle xyStyle_ = xysAxis;
    // The corners read from a form (X0, Y0, X1, Y1) and which of them were.
    double loadedValues_[4] = {};
    int loadedCorners_ = 0;
};

// Offers the shape in the gallery (page "Standard", two series); a second
// call adds nothing.
void RegisterShapeSeriesType(TChartEngineContext& context);

// The base of the series drawn inside a circle or ellipse (pie, polar,
// radar, polar bar). Before each drawing pass it fits the circle into the
// chart rectangle (leaving room for marks, optionally corrected to look round
// on the screen), keeps its centre and radii for the drawing, marks and hit
// tests of the series type, and turns an angle and two radii into a screen
// point. While it is active in a chart it keeps the chart's 3D view options
// aside and gives them back when it leaves, is deactivated or goes.
// Window thread only.

class TCustomPlotPanel;

// The circle's shadow and emboss: grey 0xA0A0A0 by default.
class TCircledShadow : public TPlotShadow {
    QMX_DECLARE_CLASS(TCircledShadow)
public:
    using TPlotShadow::TPlotShadow;
};

class TCircledEmboss : public TPlotEmboss {
    QMX_DECLARE_CLASS(TCircledEmboss)
public:
    using TPlotEmboss::TPlotEmboss;
};

class TCircledSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TCircledSeries)
public:
    explicit TCircledSeries(TComponent* owner);
    ~TCircledSeries() override;

    // From a circled series: Circled, RotationAngle, the custom radii,
    // CircleBackColor, Emboss and Shadow; then the series base.
    void Assign(const TPersistent& source) override;

    // ---- settings ----
    TColor GetCircleBackColor() const { return circleBackColor_; }
    void SetCircleBackColor(TColor v) { SetColorField(circleBackColor_, v); }
    bool GetCircled() const { return circled_; }
    // Every series of the chart whose class is this one's or an ancestor of
    // it takes the value, and (unless it is being read) computed radii.
    void SetCircled(bool v);
    int GetCustomXRadius() const { return customXRadius_; }
    int GetCustomYRadius() const { return customYRadius_; }
    // Shared likewise by every such series of the chart.
    void SetCustomXRadius(int v);
    void SetCustomYRadius(int v);
    // Degrees, stored modulo 360.
    int GetRotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(int v);
    double RotationRadians() const { return rotationRadians_; }
    TCircledEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    TCircledShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    // The element brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    bool GradientStored() const { return Brush().GradientIfAny() != nullptr; }
    // Leave room around the circle for visible marks.
    bool ShrinkForMarks = true;

    // ---- the circle of the current pass ----
    int XRadius() const { return xRadius_; }
    int YRadius() const { return yRadius_; }
    int CircleWidth() const { return circleWidth_; }
    int CircleHeight() const { return circleHeight_; }
    int CircleXCenter() const { return circleXCenter_; }
    int CircleYCenter() const { return circleYCenter_; }
    const TRect& CircleRect() const { return circleRect_; }
    // The chart's 3D options as they were when this series took them;
    // nullptr while it holds none.
    const TView3DOptions* Saved3DOptions() const { return saved3DOptions_.get(); }

    // Angle in radians (0 right, counter-clockwise, RotationAngle added) at
    // the two radii from the centre; saturated to screen coordinates.
    void AngleToPos(double angle, double radiusX, double radiusY, int& x, int& y) const;
    TPoint AngleToPoint(double angle, double radiusX, double radiusY) const;
    // CircleBackColor, else white while printing, else the back wall's
    // colour when it is not transparent, else the chart's colour.
    TColor EffectiveBackColor() const;
    bool HasBackColor() const { return circleBackColor_ != clDefault && circleBackColor_ != clNone; }

    // ---- the series base ----
    void SetActive(bool v) override;
    void Added() override;
    void Removed() override;
    // The inherited notices, then the circle of this pass.
    void FireBeforeDrawValues() override;
    bool PointInChartRect(int index) const override { return true; }
    // The effective circle back colour.
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    bool UsesAxis(const TChartAxis& axis) const override { return true; }
    bool UsesAxes() const override { return false; }

    // The ellipse of the circle with the canvas' pen and brush, after the
    // shadow and emboss; nothing in a rotated 3D chart.
    virtual void DrawCircle();
    // The circle of the first active series of the same kind with visible
    // marks (computed first when it comes later in the chart).
    virtual void AdoptMarkedCircle();
    // The view a series type wants while it holds the chart's options.
    virtual void Apply3DViewDefaults() {}
    // Takes the chart's 3D options aside (restore false, or active and
    // staying) or gives them back.
    virtual void HoldOrRestore3DOptions(bool restore);

    // The panel of the chart; nullptr without one.
    TCustomPlotPanel* ChartPanelOf() const;

protected:
    // The circle of this pass from the chart rectangle (what
    // FireBeforeDrawValues does after the inherited notices).
    void CalcCircleGeometry();
    // Width and height even and at least 4, centre from CircleRect.
    void CalcCircleSize();
    // The custom radii, or half the circle's size; CircleRect around the
    // centre.
    void ApplyRadius();
    // Screen width over height as the aspect correction reads it; 0 when
    // the chart belongs to no application.
    virtual double ScreenRatio() const;
    void SetCircleRect(const TRect& r) { circleRect_ = r; }

private:
    // Every series of the chart this series' settings are shared with.
    template <class F>
    void ForEachSharing(F f);
    void Restore3DOptions();
    // The chart is there and neither going nor on a true 3D canvas.
    bool CanHold3DOptions() const;

    TColor circleBackColor_ = clDefault;
    bool circled_ = false;
    int customXRadius_ = 0;
    int customYRadius_ = 0;
    int rotationAngle_ = 0;
    double rotationRadians_ = 0;
    std::unique_ptr<TCircledEmboss> emboss_;
    std::unique_ptr<TCircledShadow> shadow_;
    std::unique_ptr<TView3DOptions> saved3DOptions_;

    int xRadius_ = 0;
    int yRadius_ = 0;
    int circleWidth_ = 0;
    int circleHeight_ = 0;
    int circleXCenter_ = 0;
    int circleYCenter_ = 0;
    TRect circleRect_{};
};

// The pie series: each point a slice of the circle (or ellipse) whose angle
// is proportional to the point's magnitude, flat or as a 3D pie. Slices can
// be moved out from the centre (explode), small values grouped into one
// "other" slice with a legend of its own, several pies of a chart laid out
// side by side, and marks placed around the circle with an elbow.
//
// The points are sorted and the other slice is made again before every
// drawing (BeforeChartDraw): it lives only from then to the next stream
// write, which removes it, so it is never stored; its X is kOtherSliceX.
// The points keep their own X values, which a pie does not draw by, so
// that a series changed to a pie and on to another type keeps them; which
// points were grouped into the other slice is kept beside them. The slice angles are computed on demand and dropped
// whenever the points change that way. Window thread only.

class TChartLegend;
class TCustomAxisPanel;
class TCustomPlotGradient;
class TPieSeries;

// The X value that marks the other slice.
inline constexpr double kOtherSliceX = 2147483647.0;

enum TPieOtherStyle : uint8_t { poNone, poBelowPercent, poBelowValue };
QMX_ENUM_NAMES(TPieOtherStyle, "poNone", "poBelowPercent", "poBelowValue")
enum TMultiPie : uint8_t { mpAutomatic, mpDisabled };
QMX_ENUM_NAMES(TMultiPie, "mpAutomatic", "mpDisabled")
// The rim of a 3D slice.
enum TEdgeStyle : uint8_t { edFlat, edCurved, edNone };
QMX_ENUM_NAMES(TEdgeStyle, "edFlat", "edCurved", "edNone")

// One integer per point (explosion or depth percentages); points beyond the
// list count 0.
class TSliceValueList {
public:
    explicit TSliceValueList(TPieSeries* pie = nullptr) : pie_(pie) {}
    int Count() const { return static_cast<int>(values_.size()); }
    // 0 for an index outside the list.
    int GetValue(int index) const;
    // Appends zeros up to index, stores v and repaints the pie when it
    // changed. A negative index is refused (nothing happens).
    void SetValue(int index, int v);
    void Clear() { values_.clear(); }
    // Removes entry index when present.
    void Delete(int index);
    // Fills up with zeros to count entries.
    void GrowTo(int count);
    void Exchange(int a, int b);
    void Assign(const TSliceValueList& source) { values_ = source.values_; }
    const std::vector<int>& Values() const { return values_; }

private:
    TPieSeries* pie_;
    std::vector<int> values_;
};

// Which points go into the other slice and how it looks.
class TPieOtherSlice : public TPersistent {
    QMX_DECLARE_CLASS(TPieOtherSlice)
public:
    explicit TPieOtherSlice(TPieSeries* owner = nullptr);
    ~TPieOtherSlice() override;
    TPieSeries* Owner() const { return owner_; }
    void Assign(const TPersistent& source) override;

    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    TPieOtherStyle GetStyle() const { return style_; }
    void SetStyle(TPieOtherStyle v);
    // The stored text ("" for the default).
    const std::string& GetText() const { return text_; }
    // The text, "Other" when none is set.
    std::string SliceText() const;
    void SetText(const std::string& v);
    double GetValue() const { return value_; }
    void SetValue(double v);
    bool TextStored() const { return !text_.empty(); }

    // The legend of the grouped points: made on first use on the pie's
    // chart, hidden, showing the pie. nullptr frees it.
    TChartLegend* GetLegend() const;
    TChartLegend* LegendIfAny() const { return legend_.get(); }
    void SetLegend(const TChartLegend* v);
    // The pie moved to another chart (nullptr: none): the legend follows.
    void MoveLegendTo(TCustomAxisPanel* chart);

private:
    void Changed();
    TPieSeries* owner_;
    TColor color_ = clDefault;
    TPieOtherStyle style_ = poNone;
    std::string text_;
    double value_ = 0;
    mutable std::unique_ptr<TChartLegend> legend_;
};

// How the pie places its marks.
class TPieMarks : public TPersistent {
    QMX_DECLARE_CLASS(TPieMarks)
public:
    explicit TPieMarks(TPieSeries* series = nullptr) : series_(series) {}
    void Assign(const TPersistent& source) override;
    // The horizontal elbow of a mark's line in pixels; 0: a straight line.
    int GetLegSize() const { return legSize_; }
    void SetLegSize(int v);
    // The line ends at the box's vertical centre.
    bool GetVertCenter() const { return vertCenter_; }
    void SetVertCenter(bool v);

private:
    TPieSeries* series_;
    int legSize_ = 0;
    bool vertCenter_ = false;
};

// Start, middle and end angle of a slice in radians, counter-clockwise from
// the right before the rotation.
struct TPieAngle {
    double StartAngle = 0;
    double MidAngle = 0;
    double EndAngle = 0;
};

class TPieSeries : public TCircledSeries {
    QMX_DECLARE_CLASS(TPieSeries)
public:
    explicit TPieSeries(TComponent* owner = nullptr);
    ~TPieSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TPieSeriesEditor"; }
    void Added() override;
    void Removed() override;

    // ---- settings; a change repaints ----
    int GetAngleSize() const { return angleSize_; }
    void SetAngleSize(int v) { SetIntegerField(angleSize_, v); }
    bool GetAutoMarkPosition() const { return autoMarkPosition_; }
    void SetAutoMarkPosition(bool v) { SetBooleanField(autoMarkPosition_, v); }
    int GetBevelPercent() const { return bevelPercent_; }
    void SetBevelPercent(int v) { SetIntegerField(bevelPercent_, v); }
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { SetBooleanField(dark3D_, v); }
    int GetDarkPen() const { return darkPen_; }
    void SetDarkPen(int v) { SetIntegerField(darkPen_, v); }
    TEdgeStyle GetEdgeStyle() const { return edgeStyle_; }
    void SetEdgeStyle(TEdgeStyle v);
    TSliceValueList& ExplodePercents() { return explodePercents_; }
    const TSliceValueList& ExplodePercents() const { return explodePercents_; }
    TSliceValueList& SliceDepths() { return sliceDepths_; }
    const TSliceValueList& SliceDepths() const { return sliceDepths_; }
    int GetExplodeBiggest() const { return explodeBiggest_; }
    // Stores and gives the largest slice that explosion at once.
    void SetExplodeBiggest(int v);
    int GetGradientBright() const { return gradientBright_; }
    // Stores; 0 also makes the gradient start white again.
    void SetGradientBright(int v);
    TMultiPie GetMultiPie() const { return multiPie_; }
    void SetMultiPie(TMultiPie v);
    TPieOtherSlice& OtherSlice() const { return *otherSlice_; }
    void SetOtherSlice(const TPieOtherSlice* v);
    TPieMarks& PieMarks() const { return *pieMarks_; }
    void SetPieMarks(const TPieMarks* v);
    TChartPen& PiePen() const { return Pen(); }
    TChartValueList& PieValues() const { return YValues(); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v);
    bool GetUsePatterns() const { return usePatterns_; }
    void SetUsePatterns(bool v) { SetBooleanField(usePatterns_, v); }
    // The element brush's gradient as the effects layer makes it.
    TCustomPlotGradient* PieGradient() const;

    // ---- the other slice and the angles ----
    // Point i was grouped into the other slice in the last regrouping.
    bool IsGrouped(int index) const;
    // Sorts by the Pie list's order, drops the other slice and groups the
    // points again (runs before every drawing).
    void BeforeChartDraw() override;
    // Deletes the other slice, when there is one.
    void RemoveOtherSlice();
    // Computes the angles when they are not current; one entry per point.
    void CalcAngles();
    const std::vector<TPieAngle>& Angles() const { return angles_; }
    // The active series of the chart of the same kind (1 without a chart).
    int ActivePieCount() const;

    // ---- slice geometry of the current pass ----
    TBrushStyle SlicePattern(int index) const;
    int SliceDepth(int index) const;
    void ExplodedRadii(int index, int& rx, int& ry) const;
    // (dx, dy) the slice moves by (dx, -dy) on screen; (0, 0) unless the
    // slice sides are drawn and the slice is exploded.
    void ExplodeOffset(int index, int& dx, int& dy) const;
    bool DrawSliceSides() const { return drawSliceSides_; }
    // The slice's outline: the series pen in its own colour, or with DarkPen
    // in the slice colour darkened by 255 - DarkPen.
    void PreparePiePen(int index);
    // EndColor := color; GradientBright darkens (< 0) or brightens (> 0)
    // the start colour from it.
    void SetGradientColors(TCustomPlotGradient& gradient, TColor color) const;

    // ---- drawing ----
    void AssignZOrder() override { ZOrderIndex = -1; }
    bool SharesZOrder() const override { return false; }
    void FireBeforeDrawValues() override;
    void FireAfterDrawValues() override;
    void CalcVisiblePointRange() override;
    void DrawVisiblePoints() override;
    void DrawPoint(int index) override;
    virtual void DrawSlice(int index);
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void AdoptMarkedCircle() override {}
    void Apply3DViewDefaults() override;
    // The gallery's view of a pie.
    void ApplyGalleryView();
    // The gallery switched 3D on or off.
    void GalleryChanged3D(bool is3D);

    // ---- positions, extremes, hit test ----
    void ScreenPosOfPoint(int index, int& x, int& y) const override;
    int ScreenXOfPoint(int index) const override;
    // The axes keep the range they have.
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    int PointIndexAt(int x, int y) override;

    // ---- points ----
    void ClearPoints() override;
    void DeletePoint(int index) override;
    void SwapValueIndex(int a, int b) override;
    void SortByOrder() override;
    int SamplePointCount() const override { return 8; }
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    // The other slice is removed first: it is never stored.
    void WriteData(TStream& stream, std::string_view codePage = kDefaultAnsiCodePage) override;

    // ---- legend ----
    // Grouped points while the other-slice legend draws, else the others.
    int GetPointCount() const override;
    int LegendIndexToValueIndex(int index) const override;
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- gallery ----
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;

private:
    friend class TSliceValueList;
    void ApplyExplodeBiggest();
    void GroupSmallSlices();
    void MultiPieLayout();
    // The visible indexes in the order 3D slices are drawn: from the back.
    std::vector<int> DrawOrder() const;
    bool Monochrome() const;
    TCustomPlotPanel* Panel() const;

    int angleSize_ = 360;
    bool autoMarkPosition_ = true;
    int bevelPercent_ = 0;
    bool dark3D_ = true;
    int darkPen_ = 0;
    TEdgeStyle edgeStyle_ = edNone;
    TSliceValueList explodePercents_{this};
    int explodeBiggest_ = 0;
    int gradientBright_ = 0;
    TMultiPie multiPie_ = mpAutomatic;
    std::unique_ptr<TPieOtherSlice> otherSlice_;
    std::unique_ptr<TPieMarks> pieMarks_;
    TSliceValueList sliceDepths_{this};
    TPlotTransparency transparency_ = 0;
    bool usePatterns_ = false;

    std::vector<TPieAngle> angles_;
    std::vector<uint8_t> grouped_;  // per point, 1: grouped by the last regrouping
    bool drawSliceSides_ = false;
    TRect savedChartRect_{};
    bool chartRectSaved_ = false;
    // The other-slice legend while it draws.
    const TChartLegend* currentLegend_ = nullptr;
};

// Series that plot values on a circle: the polar series (each point an
// angle and a radius value), the radar (points spread evenly around the
// circle, polygon rings) and the polar bar (spokes from the centre). All
// series of one class in a chart share one circle, one background, one
// grid and one set of angle labels, drawn by the first active one (or, with
// the axes in front, by the last); the chart's axes are drawn along radii.
// The circularity page shows its profiles as polar series.
// Window thread only.

class TCustomPolarSeries;
class TChartEngineContext;

// May change the text of an angle label.
using TOnGetPolarLabel = TEvent<void(TCustomPolarSeries&, double angle, int index, std::string& text)>;

class TCustomPolarSeries : public TCircledSeries {
    QMX_DECLARE_CLASS(TCustomPolarSeries)
public:
    explicit TCustomPolarSeries(TComponent* owner);
    ~TCustomPolarSeries() override;

    // From another polar series: labels, circle pen, pointer, LabelsMargin,
    // ClockWiseLabels, CloseCircle, Transparency and TreatNulls; then the
    // circled base.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TPolarSeriesEditor"; }
    void Added() override;
    void Removed() override;

    // ---- settings; a change repaints ----
    // The horizontal axis' Increment: 10 without a chart or while it is 0
    // or less; writing without a chart does nothing.
    double GetAngleIncrement() const;
    void SetAngleIncrement(double v);
    // The vertical axis' Increment (0 without a chart).
    double GetRadiusIncrement() const;
    void SetRadiusIncrement(double v);
    bool GetCircleLabels() const { return circleLabels_; }
    void SetCircleLabels(bool v) { SetBooleanField(circleLabels_, v); }
    TPlotFont& CircleLabelsFont() const { return *circleLabelsFont_; }
    void SetCircleLabelsFont(const TPlotFont* v);
    bool GetCircleLabelsInside() const { return circleLabelsInside_; }
    void SetCircleLabelsInside(bool v) { SetBooleanField(circleLabelsInside_, v); }
    bool GetCircleLabelsRotated() const { return circleLabelsRotated_; }
    void SetCircleLabelsRotated(bool v) { SetBooleanField(circleLabelsRotated_, v); }
    TChartPen& CirclePen() const { return *circlePen_; }
    void SetCirclePen(const TChartPen* v);
    bool GetClockWiseLabels() const { return clockWiseLabels_; }
    // Mirrors the angles (360 - angle) when the value changes.
    void SetClockWiseLabels(bool v);
    bool GetCloseCircle() const { return closeCircle_; }
    void SetCloseCircle(bool v) { SetBooleanField(closeCircle_, v); }
    int GetLabelsMargin() const { return labelsMargin_; }
    void SetLabelsMargin(int v) { SetIntegerField(labelsMargin_, v); }
    TSeriesPointer& Pointer() const { return *pointer_; }
    void SetPointer(const TSeriesPointer* v);
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v);
    TTreatNullsStyle GetTreatNulls() const { return treatNulls_; }
    void SetTreatNulls(TTreatNullsStyle v);
    // The Y list, "Radius".
    TChartValueList& RadiusValues() const { return YValues(); }
    void SetRadiusValues(const TChartValueList* v);
    bool RadiusValuesStored() const;
    // With a clear brush the pen follows the series colour.
    void SetSeriesColor(TColor color) override;

    TOnGetPolarLabel OnGetCircleLabel;
    TEvent<TSeriesPointerStyle(TChartSeries&, int)> OnGetPointerStyle;

    // ---- the angles ----
    // The list holding the angles: the X list here.
    virtual TChartValueList& GetAngleValues() const { return XValues(); }
    virtual void SetAngleValues(const TChartValueList* v);
    // The angle in degrees point index is drawn at.
    virtual double PointAngle(int index) const;
    // Sides of the rings: 0 draws circles.
    int RingCount() const { return ringCount_; }

    // ---- positions ----
    // The distance from the centre of value along axis for a circle radius
    // of radius; false when the point lies at the centre (no span, a value
    // below the range, or outside a logarithmic axis' domain). Saturated.
    static bool RadialDistance(double value, double radius, const TChartAxis& axis, double& distance);
    // The screen point of value at angle (degrees) along the axes.
    TPoint RadialPosition(double angle, double value, const TChartAxis* horizAxis, const TChartAxis* vertAxis) const;
    int ScreenXOfPoint(int index) const override;
    int ScreenYOfPoint(int index) const override;
    void ScreenPosOfPoint(int index, int& x, int& y) const override;
    // Always in index order.
    bool ValuesDrawnForward() const override { return true; }

    // ---- colours ----
    // The point colour; a null point drawn as an ordinary one (tnIgnore)
    // takes the palette or series colour.
    TColor DrawColorOf(int index) const;
    TColor LegendItemColor(int index) const override { return DrawColorOf(index); }

    // ---- drawing ----
    void FireBeforeDrawValues() override;
    void FireAfterDrawValues() override;
    void DrawVisiblePoints() override;
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    // The rings: an ellipse with no ring count, else a polygon of ring
    // count sides (sectors filled first when the canvas brush is not clear).
    virtual void DrawRing(int radiusX, int radiusY, int z);
    // The text of the angle label at index (angle in degrees).
    virtual std::string GetCircleLabel(int index, double angle);
    // The line (and sector) from the previous point to (x, y).
    virtual void LinePolarTo(int index, int x, int y);
    // The background circle, and the grid and axes along radii.
    void DrawPolarCircle();
    void DrawPolarGrid();
    // Whether the chart draws the axes behind the series in this pass.
    bool AxesBehind() const;

    // ---- mouse ----
    int PointIndexAt(int x, int y) override;

    // ---- samples and gallery ----
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    // The first (last) active series of this series' class, or of one
    // derived from it, in the chart.
    TCustomPolarSeries* FirstOfClass() const;
    TCustomPolarSeries* LastOfClass() const;
    void StyleChanged() override;
    // The radar's ring count.
    void SetRingCount(int v) { ringCount_ = v; }
    // Right axis drawn with the vertical axis' Inverted flag.
    virtual bool RightAxisFollowsInverted() const { return false; }
    void MirrorAngles();

private:
    class TPointerOwner : public ISeriesPointerOwner {
    public:
        explicit TPointerOwner(TCustomPolarSeries& s) : s_(s) {}
        TCustomPlotPanel* PointerChart() const override { return s_.ChartPanelOf(); }
        int DepthStart() const override { return s_.DepthStart(); }
        int DepthMiddle() const override { return s_.DepthMiddle(); }
        int DepthEnd() const override { return s_.DepthEnd(); }

    private:
        TCustomPolarSeries& s_;
    };

    void SelectLinePen(TColor pointColor, bool forLegend);
    void FillSector(int index, const TPoint& from, const TPoint& to);
    void DrawAngleLabel(int index, double angle);
    void DrawRadiusGrid();
    void DrawPolarAxes();
    TSeriesPointerStyle PointerStyleFor(int index);
    void ClosePolygon();

    TPointerOwner pointerOwner_{*this};
    bool circleLabels_ = false;
    std::unique_ptr<TPlotFont> circleLabelsFont_;
    bool circleLabelsInside_ = false;
    bool circleLabelsRotated_ = false;
    std::unique_ptr<TChartPen> circlePen_;
    bool clockWiseLabels_ = false;
    bool closeCircle_ = true;
    int labelsMargin_ = 3;
    std::unique_ptr<TSeriesPointer> pointer_;
    TPlotTransparency transparency_ = 0;
    TTreatNullsStyle treatNulls_ = tnIgnore;
    int ringCount_ = 0;
    // The screen position of the last point drawn.
    int oldX_ = 0;
    int oldY_ = 0;
    // The screen positions of the visible points during a pass
    // (FirstVisibleIndex on); empty outside it.
    std::vector<TPoint> positions_;
    // The position of point index, from the pass' table when it has one.
    TPoint DrawnPosition(int index) const;
    // ClipPoints of a polar series: what is drawn about a point that may
    // reach past the circle is clipped to the ellipse; lines, sectors and
    // pointers well inside it are drawn without (an elliptic clip costs a
    // region test per pixel). Same pixels either way.
    void PrepareClip(const TRect& r);
    // p lies inside the clip ellipse by more than a pen and a pointer.
    bool WellInside(const TPoint& p) const;
    // Sets or removes the clip for the next step.
    void ClipFor(bool needed);
    void EndClip();
    bool clipPoints_ = false;
    bool clipOn_ = false;
    TRect clipRect_{};
    double clipCX_ = 0, clipCY_ = 0, clipRX_ = 0, clipRY_ = 0;
};

class TPolarSeries : public TCustomPolarSeries {
    QMX_DECLARE_CLASS(TPolarSeries)
public:
    explicit TPolarSeries(TComponent* owner = nullptr);

    // Adds (Value, Value) and writes angle into AngleValues at the new
    // index; -1 (nothing written) when the point was refused.
    virtual int AddPolar(double angle, double value, const std::string& label = {}, TColor color = clDefault);

    TChartValueList& GetAngleValues() const override { return *angleValues_; }
    void SetAngleValues(const TChartValueList* v) override;
    TChartValueList& AngleValues() const { return *angleValues_; }

    bool SupportsAxisZoom() const override { return true; }
    TPoint PositionOfPoint(int index) const;
    int ScreenXOfPoint(int index) const override;
    int ScreenYOfPoint(int index) const override;
    void ScreenPosOfPoint(int index, int& x, int& y) const override;
    // On the mirrored value (maximum + minimum - value).
    int ScreenYOfValue(double v) const override;
    double ValueAtScreenX(int pixel) const override;
    double ValueAtScreenY(int pixel) const override;

    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;

private:
    TChartValueList* angleValues_;
};

class TRadarSeries : public TCustomPolarSeries {
    QMX_DECLARE_CLASS(TRadarSeries)
public:
    explicit TRadarSeries(TComponent* owner = nullptr);

    // RotationAngle 90, the ring count and AngleIncrement from the largest
    // point count of the chart's active series.
    void BeforeChartDraw() override;
    // 360 / ring count × index, counted from the end with ClockWiseLabels.
    double PointAngle(int index) const override;
    // The label of the point (the index when it has none).
    std::string GetCircleLabel(int index, double angle) override;
    int SamplePointCount() const override { return 5; }
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    bool RightAxisFollowsInverted() const override { return true; }
};

class TPolarBarSeries : public TPolarSeries {
    QMX_DECLARE_CLASS(TPolarBarSeries)
public:
    explicit TPolarBarSeries(TComponent* owner = nullptr);
    // A spoke from the centre in the point colour.
    void LinePolarTo(int index, int x, int y) override;
};

// The gallery entries "Polar", "Radar" and "Polar Bar" (page "Extended",
// two series each), once; and their removal.
void RegisterPolarSeriesTypes(TChartEngineContext& context);
void UnregisterPolarSeriesTypes(TChartEngineContext& context);

}  // namespace qmx
