// Series that plot values on a circle: the polar series (each point an
// angle and a radius value), the radar (points spread evenly around the
// circle, polygon rings) and the polar bar (spokes from the centre). All
// series of one class in a chart share one circle, one background, one
// grid and one set of angle labels, drawn by the first active one (or, with
// the axes in front, by the last); the chart's axes are drawn along radii.
// The circularity page shows its profiles as polar series.
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/series-types/custom_line_series.h"
#include "charts/engine/series-types/series_circled.h"
#include "charts/engine/series.h"

namespace qmx {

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
