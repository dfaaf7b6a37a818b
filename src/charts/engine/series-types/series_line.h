// The line, point and area series: one class, TCustomSeries, draws a line
// between consecutive points, fills the area between that line and an
// origin, and draws a pointer at each point; the published types switch
// these on. Several series of a chart may stack their values (negatives on
// negatives), the line may go in stairs, and null points break, bridge or
// join the line as TreatNulls says. Drawing is in series_line_draw.cpp.
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "charts/canvas/effects.h"
#include "charts/engine/series-types/custom_line_series.h"
#include "charts/engine/series.h"

namespace qmx {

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
    bool IsLastDrawn(int index) const { return index == LastDrawnIndex(); }
    int PrevDrawnIndex(int index) const { return ValuesDrawnForward() ? index - 1 : index + 1; }
    bool RepeatedPointersCovered() const;
    std::vector<bool> CoveredPointers() const;
    bool PointerCovered(int index) const;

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
    // While the series' own pass draws: per visible point, whether a later
    // pointer covers its pointer (CoveredPointers).
    std::vector<bool> coveredPointers_;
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

}  // namespace qmx
