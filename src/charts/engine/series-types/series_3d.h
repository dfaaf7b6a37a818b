// Series whose points carry their own depth. TCustom3DSeries adds a third
// value list, ZValues, plotted along the chart's depth axis, and keeps the
// points in the order they were added; TPoint3DSeries draws a pointer at
// each point's own depth, joins the points by a line in drawing order and
// may drop a base line to the floor; TBubble3DSeries sizes each pointer by
// a radius of its own. The flatness map and the MPS view draw with them.
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/series.h"

namespace qmx {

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

}  // namespace qmx
