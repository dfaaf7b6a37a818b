// The bar series: one bar per point from an origin to the point's value, in
// one of fifteen shapes, flat or in 3D. TBarSeries stands its bars on the
// horizontal axis (values up the vertical axis), THorizBarSeries lays them
// along the vertical axis. All bar series of one kind on a chart share the
// categories: side by side, stacked (also to 100 %), one series after the
// other along the axis, or a series stacked on itself (MultiBar, which a
// change copies to every series of the setter's class). Before each drawing
// the series counts the bars of its kind (BeforeChartDraw); the bar width
// follows when the chart lays out its margins. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/series.h"

namespace qmx {

class TChartEngineContext;

enum TBarStyle : uint8_t {
    bsRectangle,
    bsPyramid,
    bsInvPyramid,
    bsCilinder,
    bsEllipse,
    bsArrow,
    bsRectGradient,
    bsCone,
    bsBevel,
    bsSlantCube,
    bsDiamond,
    bsInvArrow,
    bsInvCone,
    bsCustom,
    bsRoundRectangle
};
QMX_ENUM_NAMES(TBarStyle, "bsRectangle", "bsPyramid", "bsInvPyramid", "bsCilinder", "bsEllipse", "bsArrow",
               "bsRectGradient", "bsCone", "bsBevel", "bsSlantCube", "bsDiamond", "bsInvArrow", "bsInvCone", "bsCustom",
               "bsRoundRectangle")

enum TMultiBar : uint8_t { mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack };
QMX_ENUM_NAMES(TMultiBar, "mbNone", "mbSide", "mbStacked", "mbStacked100", "mbSideAll", "mbSelfStack")

enum TBarRound : uint8_t { brNone, brAtValue, brBothEnds };
QMX_ENUM_NAMES(TBarRound, "brNone", "brAtValue", "brBothEnds")

enum TMarksLocation : uint8_t { mlStart, mlCenter, mlEnd };
QMX_ENUM_NAMES(TMarksLocation, "mlStart", "mlCenter", "mlEnd")

class TCustomBarSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TCustomBarSeries)
public:
    explicit TCustomBarSeries(TComponent* owner);
    ~TCustomBarSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TBarSeriesEditor"; }

    // ---- published settings ----
    bool GetAutoBarSize() const { return autoBarSize_; }
    void SetAutoBarSize(bool v) { SetBooleanField(autoBarSize_, v); }
    bool GetAutoMarkPosition() const { return autoMarkPosition_; }
    void SetAutoMarkPosition(bool v) { SetBooleanField(autoMarkPosition_, v); }
    TChartBrush& BarBrush() const { return Brush(); }
    void SetBarBrush(const TChartBrush* v) { SetBrush(v); }
    TChartPen& BarPen() const { return Pen(); }
    TBarRound GetBarRound() const { return barRound_; }
    void SetBarRound(TBarRound v) { SetSmallField(barRound_, v); }
    TBarStyle GetBarStyle() const { return barStyle_; }
    void SetBarStyle(TBarStyle v) { SetSmallField(barStyle_, v); }
    int GetBarWidthPercent() const { return barWidthPercent_; }
    void SetBarWidthPercent(int v) { SetIntegerField(barWidthPercent_, v); }
    int GetBevelSize() const { return bevelSize_; }
    void SetBevelSize(int v) { SetIntegerField(bevelSize_, v); }
    // A fixed bar width (height of horizontal bars) in pixels; 0: computed.
    int GetCustomBarWidth() const { return customBarWidth_; }
    void SetCustomBarWidth(int v) { SetIntegerField(customBarWidth_, v); }
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { SetBooleanField(dark3D_, v); }
    int GetDarkPen() const { return darkPen_; }
    void SetDarkPen(int v) { SetIntegerField(darkPen_, v); }
    int GetDepthPercent() const { return depthPercent_; }
    void SetDepthPercent(int v) { SetIntegerField(depthPercent_, v); }
    TPlotEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    // The bar brush's gradient (created on first read).
    TPlotGradient& Gradient() const;
    void SetGradient(const TPersistent* v);
    bool GradientStored() const { return Brush().GradientIfAny() != nullptr; }
    bool GetGradientRelative() const { return gradientRelative_; }
    void SetGradientRelative(bool v) { SetBooleanField(gradientRelative_, v); }
    TMultiBar GetMultiBar() const { return multiBar_; }
    // A change reaches every bar series of the chart of this class.
    void SetMultiBar(TMultiBar v);
    int GetOffsetPercent() const { return offsetPercent_; }
    void SetOffsetPercent(int v) { SetIntegerField(offsetPercent_, v); }
    TPlotShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    bool GetSideMargins() const { return sideMargins_; }
    // Reaches every bar series of the chart of this class.
    void SetSideMargins(bool v);
    int GetStackGroup() const { return stackGroup_; }
    void SetStackGroup(int v) { SetIntegerField(stackGroup_, v); }
    TChartHiddenPen& TickLines() const { return *tickLines_; }
    void SetTickLines(const TChartPen* v);
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { SetSmallField(transparency_, v); }
    bool GetUseYOrigin() const { return useYOrigin_; }
    void SetUseYOrigin(bool v) { SetBooleanField(useYOrigin_, v); }
    double GetYOrigin() const { return yOrigin_; }
    void SetYOrigin(double v) { SetDoubleField(yOrigin_, v); }
    bool GetMarksOnBar() const { return marksOnBar_; }
    void SetMarksOnBar(bool v) { SetBooleanField(marksOnBar_, v); }
    TMarksLocation GetMarksLocation() const { return marksLocation_; }
    void SetMarksLocation(TMarksLocation v) { SetSmallField(marksLocation_, v); }
    // Asked for the style of each bar (series, point index, style).
    TEvent<void(TCustomBarSeries&, int, TBarStyle&)> OnGetBarStyle;

    // ---- the layout of the last drawing ----
    int NumBars() const { return numBars_; }
    int BarOrder() const { return barOrder_; }
    int MaxBarPoints() const { return maxBarPoints_; }
    int PreviousPointCount() const { return previousPointCount_; }
    int BarWidth() const { return barWidth_; }
    const TRect& BarBounds() const { return barBounds_; }
    TColor BarColor() const { return barColor_; }
    static constexpr int RoundSize = 16;
    static constexpr int ConeTopPercent = 0;

    // The counts of bars of this kind in the chart's list.
    void BeforeChartDraw() override;
    // BarWidth from the category axis' length.
    void CalcBarWidth();
    // The width rule on given figures: a fixed width, else BarWidthPercent
    // of the slot (axis length over the axis range + 2 with AutoBarSize,
    // else over MaxBarPoints) shared by NumBars, made even.
    int BarWidthFor(int axisPixels, double axisRange) const;
    // Room of the bars at both ends of the category axis.
    int BarMargin() const;
    // Room for the marks beyond the bar ends; 0 without marks.
    int MarkSpace();
    virtual int MarkExtent() { return 0; }

    // ---- values and positions ----
    // Where the bar of point index starts; with wholeStack, the same-sign
    // total of its stack.
    virtual double StackOriginValue(int index, bool wholeStack) const;
    // Pixel of the origin end and of the value end along the value axis.
    int OriginPosition(int index) const;
    int ValueEndPosition(int index) const;
    // Left (top) edge of the bar along the category axis.
    int CategoryPosition(int index) const;
    int ScreenXOfPoint(int index) const override;
    int ScreenYOfPoint(int index) const override;
    void ScreenPosOfPoint(int index, int& x, int& y) const override;
    virtual TRect CalcBarBounds(int index) const;
    // The series of the stack at one point in their drawing order: those
    // below YOrigin from the last back, then the others.
    std::vector<int> StackedSeriesOrder(int from, int to, int point) const;
    // The chart's list position of this series.
    int SeriesIndexInChart() const;

    // ---- extremes ----
    double StackedMaxValue() const;
    double StackedMinValue() const;

    // ---- depth ----
    void AssignZOrder() override;
    void ComputeDepthRange() override;

    // ---- drawing ----
    void CalcVisiblePointRange() override;
    bool PointInChartRect(int index) const override;
    bool SeriesDrawnForward() const override;
    void DrawPoint(int index) override;
    TBarStyle BarStyleOfPoint(int index);
    // The shape of point index between the value-axis pixels a < b.
    void DrawBar(int index, int a, int b);
    virtual bool OffersStacking() const { return true; }
    // The pixel of every tick of the value axis strictly between a and b.
    std::vector<int> TickPositionsBetween(int a, int b) const;
    // The colour the outline takes: the point's colour darkened by
    // 255 - DarkPen when DarkPen > 0.
    TColor BarPenColor(int index) const;
    // The gradient's end colour for point index (SetRelativeGradient) in its
    // own colour, or in bar (a shadow's or emboss's colour).
    TColor RelativeGradientEnd(int index) const;
    TColor RelativeGradientEnd(int index, TColor bar) const;
    // Whether the gradient of point index is drawn with its ends exchanged.
    bool GradientSwapped(int index) const;

    // ---- mouse ----
    virtual bool BarHit(int index, int x, int y);
    int PointIndexAt(int x, int y) override;

    // ---- legend ----
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- samples and gallery ----
    int SamplePointCount() const override;
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;

protected:
    void Added() override;
    bool Vertical() const { return YIsMandatory(); }
    TChartAxis* CategoryAxis() const { return Vertical() ? HorizAxisRef() : VertAxisRef(); }
    int CategoryPixelOf(double v) const { return Vertical() ? ScreenXOfValue(v) : ScreenYOfValue(v); }
    // The value's pixel, or 0 without a chart.
    int ValuePixelOf(double v) const { return ScreenOfMandatoryValue(v); }
    // One line across the bar at value-axis pixel p.
    virtual void DrawTickLine(int p, TBarStyle style) {}
    void DrawTickLines(int a, int b, TBarStyle style);
    // Margins of the category axis and room for marks on the value axis.
    void AddCategoryMargins(int& low, int& high);
    // The mark placements of both orientations.
    void PlaceVerticalMark(int index, TSeriesMarkPosition& position);
    void PlaceHorizontalMark(int index, TSeriesMarkPosition& position);

private:
    template <class T>
    void SetSmallField(T& field, T v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    void PropagateMultiBar();
    void DrawBarWithEffects(int index);
    void DrawBarTransparent(int index, int transparency);
    void SelectBarBrush(int index);
    void DrawBarRectangle(TCanvas3D& canvas, TBarStyle style);
    void DrawBevel(TCanvas3D& canvas);
    void OffsetBounds(const TPlotShadow& effect, int sign);

    bool autoBarSize_ = false;
    bool autoMarkPosition_ = true;
    TBarRound barRound_ = brNone;
    TBarStyle barStyle_ = bsRectangle;
    int barWidthPercent_ = 70;
    int bevelSize_ = 1;
    int customBarWidth_ = 0;
    bool dark3D_ = true;
    int darkPen_ = 0;
    int depthPercent_ = 100;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TPlotShadow> shadow_;
    std::unique_ptr<TChartHiddenPen> tickLines_;
    bool gradientRelative_ = false;
    TMultiBar multiBar_ = mbSide;
    int offsetPercent_ = 0;
    bool sideMargins_ = true;
    int stackGroup_ = 0;
    TPlotTransparency transparency_ = 0;
    bool useYOrigin_ = true;
    double yOrigin_ = 0;
    bool marksOnBar_ = false;
    TMarksLocation marksLocation_ = mlEnd;

    int numBars_ = 0;
    int barOrder_ = 1;
    int maxBarPoints_ = -1;
    int previousPointCount_ = 0;
    int barWidth_ = 0;
    TRect barBounds_;
    TColor barColor_ = clDefault;
    // The outline colour of a shadow or emboss pass; clNone: the bar's own.
    TColor penColorOverride_ = clNone;
};

class TBarSeries : public TCustomBarSeries {
    QMX_DECLARE_CLASS(TBarSeries)
public:
    explicit TBarSeries(TComponent* owner);
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    bool SharesZOrder() const override;
    int MarkExtent() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;

protected:
    void DrawTickLine(int p, TBarStyle style) override;
};

class THorizBarSeries : public TCustomBarSeries {
    QMX_DECLARE_CLASS(THorizBarSeries)
public:
    explicit THorizBarSeries(TComponent* owner);
    int GetCustomBarHeight() const { return GetCustomBarWidth(); }
    void SetCustomBarHeight(int v) { SetCustomBarWidth(v); }
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    int MarkExtent() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;

protected:
    void DrawTickLine(int p, TBarStyle style) override;
};

// Puts "Bar" and "Horizontal\rBar" at places 2 and 3 of the standard types
// (after the line); a second call adds nothing.
void RegisterBarSeriesTypes(TChartEngineContext& context);
void UnregisterBarSeriesTypes(TChartEngineContext& context);

}  // namespace qmx
