// The pie series: each point a slice of the circle (or ellipse) whose angle
// is proportional to the point's magnitude, flat or as a 3D pie. Slices can
// be moved out from the centre (explode), small values grouped into one
// "other" slice with a legend of its own, several pies of a chart laid out
// side by side, and marks placed around the circle with an elbow.
//
// The points are sorted and the other slice is made again before every
// drawing (BeforeChartDraw): it lives only from then to the next stream
// write, which removes it, so it is never stored. While it exists, X holds
// each point's index, -1 for a grouped point and kOtherSliceX for the
// other slice itself. The slice angles are computed on demand and dropped
// whenever the points change that way. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/series-types/series_circled.h"

namespace qmx {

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
    // Sorts by the Pie list's order, drops the other slice, numbers the
    // points and groups them again (runs before every drawing).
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
    bool drawSliceSides_ = false;
    TRect savedChartRect_{};
    bool chartRectSaved_ = false;
    // The other-slice legend while it draws.
    const TChartLegend* currentLegend_ = nullptr;
};

}  // namespace qmx
